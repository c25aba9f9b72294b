/*
 * Binds the application core to this product's layers. CreateSessionObjectFactory makes the owned
 * session object factory and registers the option model makers. PublishGlobals publishes that
 * factory, so it must run after it. NewSessionManager publishes the manager it returns, and the
 * destructor clears both globals. The database hooks accept a null side, meaning no database
 * there, and answer with null or empty values. Window and error-log behaviour depends on whether
 * TALLOWIN_WITH_UI is defined.
 */
#include "Corbelo.h"

#include <cstdio>

#include "app/Log.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "db/DBConvertCmdLineProcessor.h"
#include "db/DBConvertObjectFactory.h"
#include "db/DBObjectFactory.h"
#include "db/TableDestOptions.h"
#include "engine/CorbeloSessionObjectFactory.h"
#include "engine/SessionManager.h"
#include "files/ExcelSourceOptions.h"
#include "files/FolderChoiceOptions.h"
#include "files/FolderScanner.h"
#ifdef TALLOWIN_WITH_UI
#include "ui/ExceptionReportDlg.h"
#include "ui/ExceptionStat.h"
#include "ui/LogonBatchFileCreator.h"
#include "ui/MainForm.h"
#include "ui/OracleLoadOptionDlg.h"
#endif

// Only the name before the first '=' is tested, so "db_password=x" is logged as
// "db_password=******". An argument without '=' is logged whole, and arguments are joined by
// single spaces.
std::string CommandLineForLog(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& arg : args) {
    if (!text.empty()) text += ' ';
    auto eq = arg.find('=');
    if (eq != std::string::npos && ContainsText(arg.substr(0, eq), "password"))
      text += arg.substr(0, eq + 1) + "******";
    else
      text += arg;
  }
  return text;
}

TCorbelo::~TCorbelo() {
  // The globals must not outlive the objects they point to.
  SetSessionManager(nullptr);
  SetSessionObjectFactory(nullptr);
}

void RegisterProductModelMakers() {
  TCorbeloModelMakers makers;
  makers.ExcelSourceOptions = [] { return std::make_unique<TExcelSourceOptions>(); };
  makers.FolderChoiceOptions = [] { return std::make_unique<TFolderChoiceOptions>(); };
  makers.TableDestOptions = [] { return std::make_unique<TTableDestOptions>(); };
  makers.FolderFileMasks = [] { return WorkbookFileMasks(); };
  RegisterCorbeloModelMakers(makers);
}

void TCorbelo::CreateSessionObjectFactory() {
  FSessionObjectFactory = MakeOwned<TSessionObjectFactory>(new TCorbeloSessionObjectFactory);
  RegisterProductModelMakers();
}

void TCorbelo::PublishGlobals() {
  // Before CreateSessionObjectFactory has run, the owned pointer is null, and null is what gets
  // published.
  SetSessionObjectFactory(static_cast<TConvertSessionObjectFactory*>(FSessionObjectFactory.get()));
}

// The batch-file dialog belongs to the window.
TOwned<TBatchFileCreator> TCorbelo::NewBatchFileCreator() {
#ifdef TALLOWIN_WITH_UI
  return MakeOwned<TBatchFileCreator>(new TLogonBatchFileCreator);
#else
  // Without a window there is no batch-file creator: the result is a null object whose deleter
  // does nothing.
  return NoOwned<TBatchFileCreator>();
#endif
}

TOwned<TSessionManager> TCorbelo::NewSessionManager(TBatchFileCreator* batchFileCreator) {
  auto manager = MakeOwned(new TSessionManager);
  manager->SetBatchFileCreator(batchFileCreator);
  // The global points at the object the returned owner holds; the destructor clears it.
  SetSessionManager(manager.get());
  return manager;
}

// A kind the database layer does not know is refused here, at start: a typo
// in config.ini or dest_dbtype must not leave a run without its target.
TOwned<TDBObjectFactory> TCorbelo::NewDBObjectFactory(const std::string& kind) {
  TDBObjectFactory::CheckDBType(kind);
  return MakeOwned(new TDBObjectFactory(kind));
}

TOwned<TDBConvertObjectFactory> TCorbelo::NewDBConvertObjectFactory(TDBObjectFactory* side) {
  // A side with no database factory gets no convert factory either: the result is null with a
  // no-op deleter.
  if (!side) return NoOwned<TDBConvertObjectFactory>();
  auto factory = MakeOwned(new TDBConvertObjectFactory);
  // The convert factory works on the same connection as its database factory.
  factory->SetConnection(side->GetConnection());
  return factory;
}

TDacConnection* TCorbelo::ConnectionOf(TDBObjectFactory* side) { return side ? side->GetConnection() : nullptr; }

bool TCorbelo::IsConnectionOpen(TDBObjectFactory* side) {
  TDacConnection* connection = ConnectionOf(side);
  return connection && connection->Connected();
}

std::string TCorbelo::ServerVersionOf(TDBObjectFactory* side) {
  // The server is asked only over an open connection; otherwise the version is empty.
  return IsConnectionOpen(side) ? ConnectionOf(side)->ServerVersion() : std::string();
}

// Without a database factory, the configured target kind is the answer.
std::string TCorbelo::DBTypeOf(TDBObjectFactory* side) { return side ? side->GetDBType() : GetDestDBType(); }

int TCorbelo::RunCommandLineProcessor() {
  TLog::GetGlobalLogger()->Info("Command line: " + CommandLineForLog(CommandLineArgs()));
  // The :: names the free GetSessionObjectFactory. The processor also gets all four database
  // sides, any of which may be null.
  TDBConvertCmdLineProcessor processor(CommandLineArgs(), ::GetSessionObjectFactory());
  processor.SetDBFactories(GetSourceDBObjectFactory(), GetDestDBObjectFactory(), GetSourceConvertObjectFactory(),
                           GetDestConvertObjectFactory());
  processor.Process();
  return processor.GetExitStatus();
}

int TCorbelo::RunGui() {
#ifdef TALLOWIN_WITH_UI
  TMainForm::THooks hooks;
  // This product's options are the Oracle target's.
  hooks.MakeLoadOptionDlg = [] { return std::make_unique<TOracleLoadOptionDlg>(); };
  // A new user's first logon is Oracle's: its window offers the other kinds.
  hooks.ChangeTargetKind = [this](const std::string& kind) { return ChangeDestDBType(kind); };
  // Exceptions the window loop reports go to HandleException, which logs them and shows the report
  // in window mode.
  return RunMainWindow(std::move(hooks), [this](const std::exception& error) { HandleException(error); });
#else
  std::fprintf(stderr,
               "%s: this build has no window; run with name=value parameters, or build the window: "
               "./scripts/install-deps && make (it needs Qt 6; cmake -DTALLOWIN_UI=ON).\n",
               GetAppName().c_str());
  return 1;
#endif
}

#ifdef TALLOWIN_WITH_UI
void TCorbelo::StartErrorMemoryLog() { TExceptionStat::Init(); }
void TCorbelo::StopErrorMemoryLog() { TExceptionStat::Done(); }
void TCorbelo::ClearErrorMemoryLog() { TExceptionStat::Clear(); }
// The :: is needed: unqualified, the name would call this member itself.
void TCorbelo::ShowExceptionReport(const std::string& message) { ::ShowExceptionReport(message); }
#else
void TCorbelo::StartErrorMemoryLog() {}
void TCorbelo::StopErrorMemoryLog() {}
void TCorbelo::ClearErrorMemoryLog() {}
void TCorbelo::ShowExceptionReport(const std::string& message) { (void)message; }
#endif
