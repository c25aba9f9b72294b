#include "App.h"

#include "FileLogAppender.h"
#include "Log.h"
#include "SysUtils.h"
#include "Utils.h"

int ProgressStepCap = 1000;
TApp* TApp::FInstance = nullptr;
bool TApp::FGuiModeForTesting = false;

namespace {
std::string& ExePath() {
  static std::string path = "tallowin";
  return path;
}
std::vector<std::string>& Args() {
  static std::vector<std::string> args;
  return args;
}
}  // namespace

std::string ApplicationNameFromExe(const std::string& exePath) {
  std::string name = exePath;
  auto slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  auto exe = name.find(".exe");
  if (exe != std::string::npos) name.erase(exe, 4);
  return name;
}

void TApp::SetCommandLine(const std::string& exePath, std::vector<std::string> args) {
  ExePath() = exePath;
  Args() = std::move(args);
}

const std::vector<std::string>& TApp::CommandLineArgs() { return Args(); }

TApp::TApp() : FAppName(ApplicationNameFromExe(ExePath())) {}

TApp::~TApp() {
  if (FInstance == this) FInstance = nullptr;
}

TApp* TApp::Instance() {
  if (!FInstance) throw Exception("TApp not create.");
  return FInstance;
}

bool TApp::IsGuiMode() { return FGuiModeForTesting || (FInstance && FInstance->FGuiMode); }

void TApp::SetGuiModeForTesting(bool on) { FGuiModeForTesting = on; }

void TApp::FreeInstance() {
  TApp* app = FInstance;
  FInstance = nullptr;
  delete app;
}

bool TApp::HasCommandLine() const { return !Args().empty(); }

std::string TApp::GetSystemInfo() { return GetOsName(); }

int TApp::Run() {
  TLog::GetGlobalLogger()->Debug("Start " + FAppName);
  InitDefaults();
  if (HasCommandLine()) {
    ProcessCommandLine();
    return FExitCode;
  }
  FGuiMode = true;
  InitLogs();
  int status = RunGui();
  DoneLogs();
  return status;
}

int TApp::RunGui() { return 0; }

void TApp::InitLogs() {
  FExceptionLogAppender = std::make_unique<TFileLogAppender>(GetExceptionLogPath());
  FExceptionLogAppender->SetLevelError();
  TLog::GetGlobalLogger()->AddAppender(FExceptionLogAppender.get());
  StartErrorMemoryLog();
}

void TApp::DoneLogs() {
  // The appender leaves "Global" as it is freed.
  FExceptionLogAppender.reset();
  StopErrorMemoryLog();
}

void TApp::HandleException(const std::exception& error) {
  std::string message = error.what();
  TLog::GetGlobalLogger()->Error(message);
  if (FGuiMode) ShowExceptionReport(message);
  ClearErrorMemoryLog();
}
