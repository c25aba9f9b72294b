// The application chain with test stand-ins for the upper layers' objects.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppSettings.h"
#include "app/DBConvertApp.h"
#include "app/IniFile.h"
#include "app/Log.h"
#include "app/MemoryLogAppender.h"
#include "app/SysUtils.h"
#include "app/Utils.h"

// Stand-ins: the real classes live in the database and engine layers.
class TDBObjectFactory {
public:
  explicit TDBObjectFactory(std::string kind) : Kind(std::move(kind)) {}
  std::string Kind;
  bool Open = false;
};
class TDBConvertObjectFactory {};
class TSessionManager {};
class TBatchFileCreator {};

namespace {
struct TTestApp : TDBConvertApp {
  static TTestApp* Create() {
    auto* app = new TTestApp;
    app->Construct();
    return app;
  }
  void CreateSessionObjectFactory() override {}
  TOwned<TBatchFileCreator> NewBatchFileCreator() override { return MakeOwned(new TBatchFileCreator); }
  TOwned<TSessionManager> NewSessionManager(TBatchFileCreator*) override { return MakeOwned(new TSessionManager); }
  TOwned<TDBObjectFactory> NewDBObjectFactory(const std::string& kind) override {
    return MakeOwned(new TDBObjectFactory(kind));
  }
  TOwned<TDBConvertObjectFactory> NewDBConvertObjectFactory(TDBObjectFactory*) override {
    return MakeOwned(new TDBConvertObjectFactory);
  }
  TDacConnection* ConnectionOf(TDBObjectFactory*) override { return nullptr; }
  bool IsConnectionOpen(TDBObjectFactory* side) override { return side->Open; }
  std::string ServerVersionOf(TDBObjectFactory*) override { return "15.1"; }
  std::string DBTypeOf(TDBObjectFactory* side) override { return side->Kind; }
  int RunCommandLineProcessor() override {
    ++CommandLineRuns;
    return 2;
  }
  int RunGui() override {
    GuiSeen = IsGuiMode();
    return 0;
  }
  inline static int CommandLineRuns = 0;
  inline static bool GuiSeen = false;
};

class AppChain : public ::testing::Test {
protected:
  void SetUp() override {
    TTestApp::CommandLineRuns = 0;
    TTestApp::GuiSeen = false;
    TApp::SetCommandLine("/opt/tallowin/tallowin", {});
  }
  void TearDown() override {
    if (TApp::HasInstance()) delete TApp::Instance();
    TApp::SetCommandLine("tallowin", {});
  }
};

std::string ErrorOf(void (*f)()) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "no error";
}
}  // namespace

TEST_F(AppChain, AccessorsRaiseTheirMessagesWithoutAnInstance) {
  EXPECT_EQ(ErrorOf([] { TApp::Instance(); }), "TApp not create.");
  EXPECT_EQ(ErrorOf([] { TDataApp::Instance(); }), "TDataApp not create.");
  EXPECT_EQ(ErrorOf([] { TConvertApp::Instance(); }), "TConvertApp not create.");
  EXPECT_EQ(ErrorOf([] { TDBConvertApp::Instance(); }), "TDBConvertApp not create.");
  EXPECT_FALSE(TApp::IsGuiMode());
}

TEST_F(AppChain, ApplicationNameDropsOnlyTheExactExeExtension) {
  const std::pair<const char*, const char*> cases[] = {
    {"/usr/bin/tallowin", "tallowin"},
    {"C:/tools/Tallowin.exe", "Tallowin"},
    {"tallowin.EXE", "tallowin.EXE"},
    {"my.exe.tool", "my.tool"},
  };
  for (auto [path, name] : cases) EXPECT_EQ(ApplicationNameFromExe(path), name) << path;
}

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
}

TEST_F(AppChain, SystemInfoAndDBInfoNameOnlyOpenSides) {
  TTestApp* app = TTestApp::Create();
  EXPECT_EQ(app->GetSystemInfo(), GetOsName());
  EXPECT_EQ(app->GetDestDBInfo(), "");
  app->GetDestDBObjectFactory()->Open = true;
  EXPECT_EQ(app->GetSystemInfo(), GetOsName() + "\r\nDest DB Version: 15.1");
  EXPECT_EQ(app->GetDestDBInfo(), "DB Type: Oracle\r\nVersion: 15.1");
  EXPECT_EQ(app->GetSourceDBInfo(), "");
}

TEST_F(AppChain, AnyArgumentRunsTheCommandLineAndRunFreesTheInstance) {
  TApp::SetCommandLine("tallowin", {"whatever"});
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
}

TEST_F(AppChain, WithoutArgumentsRunTakesTheWindowBranchWithTheExceptionLog) {
  TTestApp* app = TTestApp::Create();
  EXPECT_EQ(app->Run(), 0);
  EXPECT_TRUE(TTestApp::GuiSeen);
  EXPECT_EQ(TTestApp::CommandLineRuns, 0);
  EXPECT_FALSE(TApp::HasInstance());
}

TEST_F(AppChain, HandleExceptionLogsAtErrorLevel) {
  TTestApp* app = TTestApp::Create();
  TMemoryLogAppender log;
  log.SetLevelError();
  TLog::GetGlobalLogger()->AddAppender(&log);
  app->HandleException(Exception("boom"));
  EXPECT_NE(log.GetText().find("[error]\tboom"), std::string::npos);
}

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
    TApp::SetCommandLine("tallowin", c.args);
    TTestApp* app = TTestApp::Create();
    EXPECT_EQ(app->GetDestDBType(), c.kind);
    EXPECT_EQ(app->GetDestDBObjectFactory()->Kind, c.kind);
    delete app;
  }
  std::filesystem::remove(GetConfigIniPath());
}
