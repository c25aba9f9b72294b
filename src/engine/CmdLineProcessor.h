#pragma once
// Runs the program's command line: the name=value parameters, the run's log
// file (attached to the "cmdline" logger) and the commands. Besides the
// processor's own result it keeps the run's exit status: 0 when everything
// succeeded, 2 when rows were rejected, 1 when a logon, a file, a session or
// an item failed.
#include <memory>
#include <string>
#include <vector>

#include "app/StringList.h"

class TConvertSessionObjectFactory;
class TFileLogAppender;
class TLogger;

inline constexpr int ExitStatusSuccess = 0;
inline constexpr int ExitStatusFailed = 1;
inline constexpr int ExitStatusPartly = 2;

// The worse of two exit statuses (failed over partly over success).
int WorseExitStatus(int a, int b);

class TCmdLineProcessor {
public:
  // args: every command-line argument in order; factory: not owned.
  TCmdLineProcessor(std::vector<std::string> args, TConvertSessionObjectFactory* factory);
  virtual ~TCmdLineProcessor();
  TCmdLineProcessor(const TCmdLineProcessor&) = delete;
  TCmdLineProcessor& operator=(const TCmdLineProcessor&) = delete;

  // PrepareCommandLine, then ExecuteCommands; false when either failed.
  bool Process();
  int GetExitStatus() const { return FExitStatus; }
  const TStringList& GetParams() const { return FParams; }
  const std::string& GetLogFileName() const { return FLogFileName; }
  // The value of a parameter (name without regard to case, blanks and
  // control characters around the value removed); "" when absent.
  std::string ParamValue(const std::string& name) const;
  // Whether a parameter of that name (without regard to case) was given.
  bool HasParam(const std::string& name) const;

protected:
  // Every argument must be name=value with one of the accepted names: a
  // typo would otherwise run nothing, or something else, and end "done".
  virtual bool PrepareCommandLine();
  // The names this processor reads, in the order the message lists them.
  virtual std::vector<std::string> AcceptedParamNames() const;
  virtual bool ExecuteCommands() { return false; }
  // Logs at error level on "cmdline", repeats the line on stderr (a
  // scheduled run's log may not be read) and fails the run.
  void LogError(const std::string& text);
  void NoteExitStatus(int status) { FExitStatus = WorseExitStatus(FExitStatus, status); }

  TConvertSessionObjectFactory* FSessionObjectFactory;
  TLogger* FLogger;

private:
  std::vector<std::string> FArgs;
  TStringList FParams;
  std::string FLogFileName;
  std::unique_ptr<TFileLogAppender> FAppender;
  int FExitStatus = ExitStatusSuccess;
};
