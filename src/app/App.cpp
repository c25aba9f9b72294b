#include "App.h"

#include <filesystem>

#include "FileLogAppender.h"
#include "Log.h"
#include "ScopeExit.h"
#include "SysUtils.h"
#include "Utils.h"

int ProgressStepCap = 1000;
TApp* TApp::FInstance = nullptr;
bool TApp::FGuiModeForTesting = false;

namespace {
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

void TApp::SetCommandLine(std::vector<std::string> args) { Args() = std::move(args); }

const std::vector<std::string>& TApp::CommandLineArgs() { return Args(); }

TApp::TApp() : FAppName(GetApplicationName()) {}

TApp::~TApp() {
  if (FInstance == this) FInstance = nullptr;
}

TApp* TApp::Instance() {
  if (!FInstance) throw Exception("TApp not create.");
  return FInstance;
}

bool TApp::IsGuiMode() { return FGuiModeForTesting || (FInstance && FInstance->FGuiMode); }

void TApp::SetGuiModeForTesting(bool on) { FGuiModeForTesting = on; }

void TApp::FreeInstance() { delete FInstance; }

bool TApp::HasCommandLine() const { return !Args().empty(); }

std::string TApp::GetSystemInfo() { return GetOsName(); }

int TApp::Run() {
  TLog::GetGlobalLogger()->Debug("Start " + FAppName);
  // A new user has no per-user folder yet: the command line needs it as
  // the window does (recent sessions, rejected-rows files). A failure shows
  // where a file of it is written.
  std::error_code ec;
  std::filesystem::create_directories(GetConfigFolder(), ec);
  InitDefaults();
  if (HasCommandLine()) {
    ProcessCommandLine();
    return FExitCode;
  }
  FGuiMode = true;
  // The logs are undone however the window ends, so that "Global" lists no
  // appender of a freed application.
  TScopeExit doneLogs([this] { DoneLogs(); });
  InitLogs();
  return RunGui();
}

int TApp::RunGui() { return 0; }

void TApp::InitLogs() {
  // The per-user folder was made at the start (Run); where it could not be,
  // the appender's own report says so on its first line.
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
  std::string message = ErrorReason(error);
  // The library's own words stay in the debug log, for whoever mends the fault.
  if (message != error.what()) TLog::GetGlobalLogger()->Debug(std::string("The C++ library reports: ") + error.what());
  TLog::GetGlobalLogger()->Error(message);
  if (FGuiMode) ShowExceptionReport(message);
  ClearErrorMemoryLog();
}
