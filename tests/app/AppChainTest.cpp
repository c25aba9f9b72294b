// The application chain with test stand-ins for the upper layers' objects.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ScopedEnv.h"
#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/DBConvertApp.h"
#include "app/IniFile.h"
#include "app/Log.h"
#include "app/MemoryLogAppender.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "support/TempDir.h"

// Stand-ins: the real classes live in the database and engine layers.
class TDBObjectFactory {
public:
  explicit TDBObjectFactory(std::string kind) : Kind(std::move(kind)) {}
  // Kind keeps the kind text the app passed to NewDBObjectFactory, so a test can read which target
  // kind construction chose.
  std::string Kind;
  // IsConnectionOpen below returns this flag, so a side counts as connected only after a test sets
  // it to true.
  bool Open = false;
};
class TDBConvertObjectFactory {};
// Notes whether the application could still be reached while it was freeing
// its parts.
class TSessionManager {
public:
  // HasInstance is checked first because Instance throws "not create." when no instance exists,
  // and a destructor must not throw. The flag is set only if the application still answers while
  // this object is being destroyed.
  ~TSessionManager() {
    if (TApp::HasInstance() && TConvertApp::Instance()) AppReachableWhileFreed = true;
  }
  // Static, so it outlives both this object and the application that Run frees; SetUp resets it
  // before each test.
  inline static bool AppReachableWhileFreed = false;
};
class TBatchFileCreator {};

namespace {
struct TTestApp : TDBConvertApp {
  // Construct is called only after new has finished, so the virtual factory hooks it reaches run
  // these overrides. Virtual calls made from a base-class constructor would not reach them.
  static TTestApp* Create() {
    auto* app = new TTestApp;
    app->Construct();
    return app;
  }
  // Left empty so that no session object factory is built during construction.
  void CreateSessionObjectFactory() override {}
  TOwned<TBatchFileCreator> NewBatchFileCreator() override { return MakeOwned(new TBatchFileCreator); }
  TOwned<TSessionManager> NewSessionManager(TBatchFileCreator*) override { return MakeOwned(new TSessionManager); }
  TOwned<TDBObjectFactory> NewDBObjectFactory(const std::string& kind) override {
    return MakeOwned(new TDBObjectFactory(kind));
  }
  TOwned<TDBConvertObjectFactory> NewDBConvertObjectFactory(TDBObjectFactory*) override {
    return MakeOwned(new TDBConvertObjectFactory);
  }
  // With no connection, GetSourceConnection stays null, as the construction test expects.
  TDacConnection* ConnectionOf(TDBObjectFactory*) override { return nullptr; }
  bool IsConnectionOpen(TDBObjectFactory* side) override { return side->Open; }
  // A fixed server version, so the expected info texts can spell out "15.1".
  std::string ServerVersionOf(TDBObjectFactory*) override { return "15.1"; }
  std::string DBTypeOf(TDBObjectFactory* side) override { return side->Kind; }
  // Counts the runs and runs the optional action, which may throw. Returns 2 so a test can see
  // that Run passes on the processor's result unchanged.
  int RunCommandLineProcessor() override {
    ++CommandLineRuns;
    if (CommandLineAction) CommandLineAction();
    return 2;
  }
  // Records IsGuiMode as it stands inside the window branch. GuiAction lets a test log, throw or
  // handle an exception while the window is running.
  int RunGui() override {
    GuiSeen = IsGuiMode();
    if (GuiAction) GuiAction(*this);
    return 0;
  }
  bool UseStandardDateTimeText() const override { return StandardDateTimeText; }
  // The window layer's hooks, recorded in call order.
  void StartErrorMemoryLog() override { Calls.push_back("start error log"); }
  void StopErrorMemoryLog() override { Calls.push_back("stop error log"); }
  void ClearErrorMemoryLog() override { Calls.push_back("clear error log"); }
  void ShowExceptionReport(const std::string& message) override { Calls.push_back("report: " + message); }

  // All test state is static because Run deletes the instance itself, and the results must be read
  // afterwards; SetUp clears every one.
  inline static int CommandLineRuns = 0;
  inline static bool GuiSeen = false;
  inline static bool StandardDateTimeText = false;
  inline static std::function<void()> CommandLineAction;
  inline static std::function<void(TTestApp&)> GuiAction;
  inline static std::vector<std::string> Calls;
};

class AppChain : public ::testing::Test {
protected:
  // Resets every hook and flag, and clears the command line. With no arguments, Run takes the
  // window branch unless a test sets arguments.
  void SetUp() override {
    InitLogUnit();
    TTestApp::CommandLineRuns = 0;
    TTestApp::GuiSeen = false;
    TTestApp::StandardDateTimeText = false;
    TTestApp::CommandLineAction = nullptr;
    TTestApp::GuiAction = nullptr;
    TTestApp::Calls.clear();
    TSessionManager::AppReachableWhileFreed = false;
    TApp::SetCommandLine({});
  }
  // Deletes any instance a test left alive; HasInstance guards this because Instance throws
  // otherwise. Restores the command line and the "tallowin" name, since one test changes the
  // process-wide name, then pairs DoneLogUnit with InitLogUnit.
  void TearDown() override {
    if (TApp::HasInstance()) delete TApp::Instance();
    TApp::SetCommandLine({});
    SetApplicationName("tallowin");
    DoneLogUnit();
  }
};

// Returns the Message of an Exception thrown by f, or "no error" when nothing is thrown. Other
// exception types propagate to the test.
std::string ErrorOf(void (*f)()) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "no error";
}
}  // namespace

// Without an instance, each accessor throws a message naming its own class, and IsGuiMode reports
// false.
TEST_F(AppChain, AccessorsRaiseTheirMessagesWithoutAnInstance) {
  EXPECT_EQ(ErrorOf([] { TApp::Instance(); }), "TApp not create.");
  EXPECT_EQ(ErrorOf([] { TDataApp::Instance(); }), "TDataApp not create.");
  EXPECT_EQ(ErrorOf([] { TConvertApp::Instance(); }), "TConvertApp not create.");
  EXPECT_EQ(ErrorOf([] { TDBConvertApp::Instance(); }), "TDBConvertApp not create.");
  EXPECT_FALSE(TApp::IsGuiMode());
}

// Only the lowercase ".exe" text is removed, and it is removed even in the middle of a name:
// "my.exe.tool" becomes "my.tool". "tallowin.EXE" is kept whole because the case differs.
TEST_F(AppChain, ApplicationNameDropsOnlyTheExactExeExtension) {
  const std::pair<const char*, const char*> cases[] = {
    {"/usr/bin/tallowin", "tallowin"},
    {"C:/tools/Tallowin.exe", "Tallowin"},
    {"tallowin.EXE", "tallowin.EXE"},
    {"my.exe.tool", "my.tool"},
  };
  for (auto [path, name] : cases) EXPECT_EQ(ApplicationNameFromExe(path), name) << path;
}

// The process-wide name is set before Create because the app takes it at construction; Run then
// logs "Start loader" at debug level.
TEST_F(AppChain, TheApplicationTakesTheProcessWideName) {
  SetApplicationName("loader");
  TApp::SetCommandLine({"x"});
  TTestApp* app = TTestApp::Create();
  EXPECT_EQ(app->GetAppName(), "loader");
  TMemoryLogAppender log;
  TLog::GetGlobalLogger()->AddAppender(&log);
  app->Run();
  EXPECT_NE(log.GetText().find("[debug]\tStart loader"), std::string::npos) << log.GetText();
}

// A second Create throws EAbort. The first instance stays published, and so do its factories, so
// unwinding the aborted object cleared none of the globals.
TEST_F(AppChain, ConstructionPublishesTheSidesAndASecondOneAbortsSilently) {
  TTestApp* app = TTestApp::Create();
  EXPECT_EQ(TDBConvertApp::Instance(), app);
  EXPECT_EQ(app->GetAppName(), "tallowin");
  EXPECT_EQ(app->GetSourceDBType(), "");
  EXPECT_EQ(app->GetSourceDBObjectFactory(), nullptr);
  EXPECT_EQ(app->GetSourceConnection(), nullptr);
  ASSERT_NE(app->GetDestDBObjectFactory(), nullptr);
  EXPECT_EQ(app->GetDestDBType(), "Oracle");
  EXPECT_NE(app->GetSessionManager(), nullptr);
  EXPECT_NE(app->GetBatchFileCreator(), nullptr);
  EXPECT_THROW(TTestApp::Create(), EAbort);
  EXPECT_EQ(TApp::Instance(), app);
  EXPECT_EQ(DestDBObjectFactory(), app->GetDestDBObjectFactory());  // the aborted one cleared nothing
}

// The loop runs both values so that the true case also proves delete resets the choice to false.
// Construction publishes the factories, DoneConvert clears them, InitConvert publishes them again,
// and delete clears all of them.
TEST_F(AppChain, TheFactoriesAndTheDateTimeChoiceArePublishedWhileTheInstanceLives) {
  for (bool standard : {false, true}) {
    TTestApp::StandardDateTimeText = standard;
    TTestApp* app = TTestApp::Create();
    EXPECT_EQ(UseStandardDateTimeText(), standard);
    EXPECT_EQ(SourceDBObjectFactory(), nullptr);  // the source is a file
    ASSERT_NE(DestDBObjectFactory(), nullptr);
    EXPECT_EQ(DestDBObjectFactory(), app->GetDestDBObjectFactory());
    ASSERT_NE(SourceConvertObjectFactory(), nullptr);
    EXPECT_EQ(SourceConvertObjectFactory(), app->GetSourceConvertObjectFactory());
    ASSERT_NE(DestConvertObjectFactory(), nullptr);
    EXPECT_EQ(DestConvertObjectFactory(), app->GetDestConvertObjectFactory());
    app->DoneConvert();
    EXPECT_EQ(DestDBObjectFactory(), nullptr);
    EXPECT_EQ(SourceConvertObjectFactory(), nullptr);
    EXPECT_EQ(DestConvertObjectFactory(), nullptr);
    app->InitConvert();
    EXPECT_EQ(DestDBObjectFactory(), app->GetDestDBObjectFactory());
    delete app;
    EXPECT_FALSE(UseStandardDateTimeText());
    EXPECT_EQ(SourceDBObjectFactory(), nullptr);
    EXPECT_EQ(DestDBObjectFactory(), nullptr);
    EXPECT_EQ(SourceConvertObjectFactory(), nullptr);
    EXPECT_EQ(DestConvertObjectFactory(), nullptr);
  }
}

// Open only the destination, then "\r\nDest DB Version: " plus the server version is appended to
// the OS name. The source info stays empty because there is no source factory.
TEST_F(AppChain, SystemInfoAndDBInfoNameOnlyOpenSides) {
  TTestApp* app = TTestApp::Create();
  EXPECT_EQ(app->GetSystemInfo(), GetOsName());
  EXPECT_EQ(app->GetDestDBInfo(), "");
  app->GetDestDBObjectFactory()->Open = true;
  EXPECT_EQ(app->GetSystemInfo(), GetOsName() + "\r\nDest DB Version: 15.1");
  EXPECT_EQ(app->GetDestDBInfo(), "DB Type: Oracle\r\nVersion: 15.1");
  EXPECT_EQ(app->GetSourceDBInfo(), "");
}

// Any argument at all selects the command-line branch. Run returns the processor's 2, logs its
// start, frees the instance and leaves the progress cap at 1000, and none of the error-log hooks
// run.
TEST_F(AppChain, AnyArgumentRunsTheCommandLineAndRunFreesTheInstance) {
  TApp::SetCommandLine({"whatever"});
  TTestApp* app = TTestApp::Create();
  TMemoryLogAppender log;
  TLog::GetGlobalLogger()->AddAppender(&log);
  int status = app->Run();
  EXPECT_EQ(status, 2);
  EXPECT_EQ(TTestApp::CommandLineRuns, 1);
  EXPECT_FALSE(TTestApp::GuiSeen);
  EXPECT_NE(log.GetText().find("[debug]\tStart tallowin"), std::string::npos);
  EXPECT_EQ(ErrorOf([] { TApp::Instance(); }), "TApp not create.");
  EXPECT_EQ(ProgressStepCap, 1000);
  EXPECT_TRUE(TTestApp::Calls.empty());  // no error memory log outside the window
}

// TALLOWIN_HOME names a folder that does not exist yet, so the exception log must be written there
// regardless. It takes error-level lines only, and only while the window runs. Once Run returns,
// its appender is gone, so a later error leaves the file unchanged.
TEST_F(AppChain, WithoutArgumentsRunTakesTheWindowBranchWithTheExceptionLog) {
  // A fresh machine: the per-user folder does not exist yet.
  TempDir home;
  ScopedEnv env("TALLOWIN_HOME", (home.Path() + "/fresh").c_str());
  const std::string exceptionLog = GetExceptionLogPath();
  std::string logDuringRun;
  TTestApp::GuiAction = [&](TTestApp&) {
    TLog::GetGlobalLogger()->Info("an info line");
    TLog::GetGlobalLogger()->Error("an error in the window");
    logDuringRun = ReadFileText(exceptionLog);
  };
  int appendersBefore = TLog::GetGlobalLogger()->AppenderCount();
  TTestApp* app = TTestApp::Create();
  EXPECT_EQ(app->Run(), 0);
  EXPECT_TRUE(TTestApp::GuiSeen);
  EXPECT_EQ(TTestApp::CommandLineRuns, 0);
  EXPECT_FALSE(TApp::HasInstance());
  EXPECT_NE(logDuringRun.find("] [error]\tan error in the window\r\n"), std::string::npos) << logDuringRun;
  EXPECT_EQ(logDuringRun.find("an info line"), std::string::npos) << logDuringRun;
  EXPECT_EQ(TTestApp::Calls, (std::vector<std::string>{"start error log", "stop error log"}));

  // The appender left "Global" with the window.
  EXPECT_EQ(TLog::GetGlobalLogger()->AppenderCount(), appendersBefore);
  TLog::GetGlobalLogger()->Error("after the window");
  EXPECT_EQ(ReadFileText(exceptionLog), logDuringRun);
}

// Both branches throw. Run still rethrows, yet it frees the instance, clears the published factory
// and removes the appenders it added. The window branch still calls "stop error log" after the
// failure.
TEST_F(AppChain, AFailingRunStillFreesTheInstanceAndUndoesTheWindowLogs) {
  struct Case { const char* what; std::vector<std::string> args; std::vector<std::string> calls; };
  const Case cases[] = {
      {"window", {}, {"start error log", "stop error log"}},
      {"command line", {"session=a.xlf"}, {}},
  };
  for (const auto& c : cases) {
    TTestApp::Calls.clear();
    TApp::SetCommandLine(c.args);
    TTestApp::GuiAction = [](TTestApp&) { throw Exception("the window failed"); };
    TTestApp::CommandLineAction = [] { throw Exception("the command line failed"); };
    int appendersBefore = TLog::GetGlobalLogger()->AppenderCount();
    TTestApp* app = TTestApp::Create();
    EXPECT_THROW(app->Run(), Exception) << c.what;
    EXPECT_FALSE(TApp::HasInstance()) << c.what;
    EXPECT_EQ(DestDBObjectFactory(), nullptr) << c.what;
    EXPECT_EQ(TLog::GetGlobalLogger()->AppenderCount(), appendersBefore) << c.what;
    EXPECT_EQ(TTestApp::Calls, c.calls) << c.what;
  }
}

// The flag proves TConvertApp::Instance still answered while the session manager was being
// destroyed, so the instance pointer is cleared only after the parts are freed.
TEST_F(AppChain, TheInstanceStaysReachableWhileItFreesItsPartsAndIsClearedLast) {
  TApp::SetCommandLine({"x"});
  TTestApp::Create()->Run();
  EXPECT_TRUE(TSessionManager::AppReachableWhileFreed);
  EXPECT_FALSE(TApp::HasInstance());
}

// HandleException always logs at error level and then clears the error log. Only inside the
// window, where IsGuiMode holds, does it first call ShowExceptionReport with the message.
TEST_F(AppChain, HandleExceptionLogsThenReportsOnlyInTheWindowAndClearsTheErrorLog) {
  TMemoryLogAppender log;
  log.SetLevelError();
  TLog::GetGlobalLogger()->AddAppender(&log);

  // Outside the window: logged and cleared, no report.
  TTestApp* app = TTestApp::Create();
  app->HandleException(Exception("boom"));
  EXPECT_NE(log.GetText().find("[error]\tboom"), std::string::npos);
  EXPECT_EQ(TTestApp::Calls, std::vector<std::string>{"clear error log"});

  // In the window: the report comes before the error log is cleared.
  TTestApp::Calls.clear();
  TTestApp::GuiAction = [](TTestApp& a) { a.HandleException(Exception("in the window")); };
  app->Run();
  EXPECT_NE(log.GetText().find("[error]\tin the window"), std::string::npos);
  EXPECT_EQ(TTestApp::Calls, (std::vector<std::string>{"start error log", "report: in the window", "clear error log",
                                                       "stop error log"}));
}

// The command-line dest_dbtype wins over config.ini's DBImport/TargetDBType; the key's case is
// ignored and the value is trimmed, so " My " gives "MySQL". With neither set, the kind is
// "Oracle". Abbreviations are expanded and normalized, for example "PG" to "PostgreSQL". The ini
// file is removed before each case and at the end, so no case sees another's file.
TEST_F(AppChain, TargetKindComesFromTheCommandLineThenConfigIni) {
  std::filesystem::create_directories(GetConfigFolder());
  std::filesystem::remove(GetConfigIniPath());
  const struct { const char* config; std::vector<std::string> args; const char* kind; } cases[] = {
    {nullptr, {}, "Oracle"},
    {"PG", {}, "PostgreSQL"},
    {"Sqlite", {}, "SQLite"},
    {"SQLite", {"dest_dbtype= My "}, "MySQL"},
    {"", {"DEST_DBTYPE=Sql"}, "SQL Server"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(GetConfigIniPath());
    if (c.config) TIniFile(GetConfigIniPath()).WriteString("DBImport", "TargetDBType", c.config);
    TApp::SetCommandLine(c.args);
    TTestApp* app = TTestApp::Create();
    EXPECT_EQ(app->GetDestDBType(), c.kind);
    EXPECT_EQ(app->GetDestDBObjectFactory()->Kind, c.kind);
    delete app;
  }
  std::filesystem::remove(GetConfigIniPath());
}
