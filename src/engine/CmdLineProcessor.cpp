#include "engine/CmdLineProcessor.h"

#include <algorithm>
#include <cstdio>

#include "app/FileLogAppender.h"
#include "app/Log.h"
#include "app/Logger.h"
#include "app/SysUtils.h"
#include "app/TextEncoding.h"
#include "app/Utils.h"
#include "engine/Interrupt.h"

int WorseExitStatus(int a, int b) {
  if (a == ExitStatusFailed || b == ExitStatusFailed) return ExitStatusFailed;
  if (a == ExitStatusPartly || b == ExitStatusPartly) return ExitStatusPartly;
  return ExitStatusSuccess;
}

TCmdLineProcessor::TCmdLineProcessor(std::vector<std::string> args, TConvertSessionObjectFactory* factory)
    : FSessionObjectFactory(factory), FLogger(TLog::GetLogger("cmdline")), FArgs(std::move(args)) {}

TCmdLineProcessor::~TCmdLineProcessor() {
  if (FAppender) FAppender->DetachFromLoggers();
}

bool TCmdLineProcessor::Process() {
  // Ctrl-C or a scheduler's time-out ends the load at a row boundary, with
  // what was kept reported, instead of killing it mid-write.
  TInterruptGuard interrupts;
  if (!PrepareCommandLine()) {
    NoteExitStatus(ExitStatusFailed);
    return false;
  }
  bool done = ExecuteCommands();
  if (!done) NoteExitStatus(ExitStatusFailed);
  // A run asked to end is not reported as done, also when the signal came
  // after its last row (a failure that came of it has said so already).
  if (InterruptRequested() && FExitStatus != ExitStatusFailed) LogError(InterruptText());
  return done;
}

std::string TCmdLineProcessor::ParamValue(const std::string& name) const {
  int index = FParams.IndexOfName(name);
  if (index < 0) return std::string();
  const std::string& param = FParams[index];
  return Trim(std::string_view(param).substr(param.find('=') + 1));
}

bool TCmdLineProcessor::HasParam(const std::string& name) const { return FParams.IndexOfName(name) >= 0; }

std::vector<std::string> TCmdLineProcessor::AcceptedParamNames() const { return {"logfile", "session", "workspace"}; }

bool TCmdLineProcessor::PrepareCommandLine() {
  if (FArgs.empty()) return false;
  for (const std::string& arg : FArgs) FParams.Add(arg);
  FLogFileName = ParamValue("logfile");
  // A second signal's last words go to the same log.
  SetInterruptLogFile(FLogFileName);
  FAppender = std::make_unique<TFileLogAppender>(FLogFileName);
  FAppender->SetLevelInfo();
  FLogger->AddAppender(FAppender.get());

  const std::vector<std::string> accepted = AcceptedParamNames();
  for (const std::string& arg : FArgs) {
    size_t eq = arg.find('=');
    // Only the name is shown: the value of a mistyped "pasword" is a password.
    std::string name = eq == std::string::npos ? arg : Trim(std::string_view(arg).substr(0, eq));
    bool known = eq != std::string::npos &&
                 std::any_of(accepted.begin(), accepted.end(), [&](const std::string& a) { return SameText(a, name); });
    if (known) continue;
    LogError("Unknown parameter \"" + name + "\". The accepted parameters are (each as name=value): " +
             JoinStrings(accepted, ", ") + ".");
    return false;
  }
  return true;
}

void TCmdLineProcessor::LogError(const std::string& text) {
  FLogger->Error(text);
  std::fprintf(stderr, "%s: %s\n", GetApplicationName().c_str(), LocalBytesAsUtf8(text).c_str());
  NoteExitStatus(ExitStatusFailed);
}
