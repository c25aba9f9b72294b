#pragma once
// A named logger: an ordered list of appenders (not owned) that receive every
// line at or above their own level.
#include <string>
#include <vector>

#include "LogAppender.h"

class TLogger {
public:
  explicit TLogger(std::string name = std::string());
  // Leaves every appender it still holds.
  ~TLogger();
  TLogger(const TLogger&) = delete;
  TLogger& operator=(const TLogger&) = delete;

  const std::string& Name() const { return FName; }

  // Appends the appender to the list; one appender may serve several loggers.
  void AddAppender(TLogAppender* appender);
  // Removes the appender from the list (every occurrence); unknown ones are ignored.
  void RemoveAppender(TLogAppender* appender);
  int AppenderCount() const { return static_cast<int>(FAppenders.size()); }
  bool HasAppender(const TLogAppender* appender) const;

  // Hands the level tag + text to every appender whose level is <= level, in
  // list order. An appender that raises stops the loop; the error reaches the caller.
  void Log(int level, const std::string& text);
  void Debug(const std::string& text) { Log(LogLevelDebug, text); }
  void Info(const std::string& text) { Log(LogLevelInfo, text); }
  void Error(const std::string& text) { Log(LogLevelError, text); }

private:
  friend class TLogAppender;
  friend class TLog;
  void Forget(TLogAppender* appender);  // list removal without touching the appender
  std::string FName;
  std::vector<TLogAppender*> FAppenders;
  bool FInert = false;  // the stand-in logger handed out after the unit ended: drops everything
};
