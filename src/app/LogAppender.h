#pragma once
// Base of every log sink: a level threshold and one Append operation. An
// appender remembers the loggers it was added to and leaves them when it is
// destroyed, so a logger never calls into a freed appender.
#include <string>
#include <vector>

class TLogger;

// Log levels, lowest first.
constexpr int LogLevelDebug = 0;
constexpr int LogLevelInfo = 1;
constexpr int LogLevelWarn = 2;
constexpr int LogLevelError = 3;
constexpr int LogLevelFatal = 4;

// "[debug]", "[info]", "[warn]", "[error]" or "[fatal]" followed by a TAB;
// any level outside 1..4 gets the debug tag.
std::string LogLevelTag(int level);

class TLogAppender {
public:
  TLogAppender() = default;
  virtual ~TLogAppender();
  TLogAppender(const TLogAppender&) = delete;
  TLogAppender& operator=(const TLogAppender&) = delete;

  // Receives the level tag followed by the text.
  virtual void Append(const std::string& text) = 0;

  int Level() const { return FLevel; }
  void SetLevel(int level) { FLevel = level; }
  // Each returns the appender so that calls can be chained.
  TLogAppender* SetLevelDebug();
  TLogAppender* SetLevelInfo();
  TLogAppender* SetLevelError();

  // Removes the appender from every logger it was added to.
  void DetachFromLoggers();

private:
  friend class TLogger;
  std::vector<TLogger*> FLoggers;  // one entry per logger holding this appender
  int FLevel = LogLevelDebug;
};
