#include "engine/CmdLineProcessor.h"

#include <cstdio>

#include "app/FileLogAppender.h"
#include "app/Log.h"
#include "app/Logger.h"
#include "app/SysUtils.h"
#include "app/Utils.h"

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
  if (!PrepareCommandLine()) {
    NoteExitStatus(ExitStatusFailed);
    return false;
  }
  bool done = ExecuteCommands();
  if (!done) NoteExitStatus(ExitStatusFailed);
  return done;
}

std::string TCmdLineProcessor::ParamValue(const std::string& name) const {
  int index = FParams.IndexOfName(name);
  if (index < 0) return std::string();
  const std::string& param = FParams[index];
  return Trim(std::string_view(param).substr(param.find('=') + 1));
}

bool TCmdLineProcessor::PrepareCommandLine() {
  if (FArgs.empty()) return false;
  for (const std::string& arg : FArgs) FParams.Add(arg);
  FLogFileName = ParamValue("logfile");
  FAppender = std::make_unique<TFileLogAppender>(FLogFileName);
  FAppender->SetLevelInfo();
  FLogger->AddAppender(FAppender.get());
  return true;
}

void TCmdLineProcessor::LogError(const std::string& text) {
  FLogger->Error(text);
  std::fprintf(stderr, "%s: %s\n", GetApplicationName().c_str(), text.c_str());
  NoteExitStatus(ExitStatusFailed);
}
