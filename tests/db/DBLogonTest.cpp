// Logons from command-line parameters and from a session file's section,
// against SQLite, the throwaway PostgreSQL and MariaDB servers and ODBC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/PasswordCipher.h"
#include "app/StringList.h"
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "dac/DacTestSupport.h"
#include "db/DBLogon.h"
#include "db/ServerDBLogonOption.h"
#include "support/TempDir.h"

namespace {

// One logon target. Params builds name=value parameters from the test folder, and DatabaseText
// gives the database text the failure messages must show.
struct TLogonTarget {
  std::string Name;  // test-name suffix
  std::string Kind;
  // name=value logon parameters (username, password, server, port, database).
  std::function<TStringList(const std::string& folder)> Params;
  // The database text of the failure messages.
  std::function<std::string(const TStringList& params)> DatabaseText;
  // False for kinds that take no password, which drops the wrong-password case.
  bool HasPassword = true;
  // Substrings of the client's reason for a wrong password and a missing database.
  std::string WrongPasswordReason, MissingDatabaseReason;
};

// Lets gtest print a parameter as its target name.
void PrintTo(const TLogonTarget& t, std::ostream* os) { *os << t.Name; }

// Takes a setting lookup such as PgSetting or MySqlSetting and maps host, port, user, password and
// dbname onto the logon's parameter names.
TStringList ServerParams(std::string (*setting)(const std::string&)) {
  return TStringList{"server=" + setting("host"), "port=" + setting("port"), "username=" + setting("user"),
                     "password=" + setting("password"), "database=" + setting("dbname")};
}

std::string PlainDatabase(const TStringList& p) { return p.Values("database"); }

// Points the ODBC configuration variables at the test's configuration folder, overwriting any
// values already set.
void UseTestOdbcConfig() {
  setenv("ODBCSYSINI", TALLOWIN_ODBC_SYSINI, 1);
  setenv("ODBCINI", TALLOWIN_ODBC_SYSINI "/odbc.ini", 1);
}

std::vector<TLogonTarget> LogonTargets() {
  return {
      {"SQLite", "SQLite", [](const std::string& f) { return TStringList{"database=" + f + "/logon.db"}; },
       PlainDatabase, false, "", "unable to open database file"},
      {"PostgreSQL", "PostgreSQL", [](const std::string&) { return ServerParams(PgSetting); }, PlainDatabase, true,
       "password authentication failed", "does not exist"},
      {"MySQL", "MySQL", [](const std::string&) { return ServerParams(MySqlSetting); }, PlainDatabase, true,
       "Access denied", "Unknown database"},
      {"OdbcSQLite", "ODBC",
       [](const std::string& f) {
         // The configuration is set inside Params, so it is in place whenever a test builds the
         // ODBC parameters.
         UseTestOdbcConfig();
         // The driver is told not to create a missing file: an empty one is a database.
         if (ReadFileText(f + "/odbc.db").empty()) WriteFileText(f + "/odbc.db", "");
         return TStringList{"database=Driver={SQLite3};Database=" + f + "/odbc.db;NoCreat=1;"};
       },
       PlainDatabase, false, "", "connect failed"},
      {"OdbcPostgreSQL", "ODBC",
       [](const std::string&) {
         UseTestOdbcConfig();
         // The username and password stay separate parameters instead of going into the connection
         // string.
         return TStringList{"database=Driver={PostgreSQL Unicode};Server=" + PgSetting("host") +
                                ";Port=" + PgSetting("port") + ";Database=" + PgSetting("dbname") + ";",
                            "username=" + PgSetting("user"), "password=" + PgSetting("password")};
       },
       PlainDatabase, true, "password authentication failed", "does not exist"},
  };
}

// A section of a session file with the same logon as the parameters.
std::string IniSection(const std::string& section, const TStringList& p) {
  // The password is written encrypted with PasswordEncrypted=1, or left empty when the parameters
  // have none.
  std::string s = "[" + section + "]\nSavePassword=1\nPasswordEncrypted=1\nPassword=" +
                  (p.Values("password").empty() ? "" : EncryptPassword(p.Values("password"))) + "\n";
  for (const char* key : {"Server", "Port", "Username", "Database"}) s += std::string(key) + "=" + p.Values(key) + "\n";
  return s;
}

class DBLogonTest : public ::testing::TestWithParam<TLogonTarget> {
protected:
  // A target holding only the name is enough for DacTargetMissing to decide whether to skip.
  void SetUp() override {
    TDacTarget target;
    target.Name = GetParam().Name;
    std::string missing = DacTargetMissing(target);
    if (!missing.empty()) GTEST_SKIP() << missing;
  }
  // Each test gets its own temporary folder for database and session files.
  TempDir Folder{"tallowin-logon"};

  static void ExpectWorks(TDBLogon& logon) {
    ASSERT_TRUE(logon.Connection()->Connected());
    TDacQuery q(logon.Connection());
    q.SetSQL("SELECT 1");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
  }
};

TEST_P(DBLogonTest, FromParametersAndFromASessionSection) {
  const TLogonTarget& t = GetParam();
  TStringList params = t.Params(Folder.Path());
  {
    TDBLogon logon(t.Kind);
    EXPECT_TRUE(logon.LogonViaCmd(params));
    ExpectWorks(logon);
    std::string password = params.Values("password");
    if (!password.empty()) {
      // The connection description must not reveal the password.
      EXPECT_EQ(logon.GetConnectionDescription().find(password), std::string::npos);
    }
    logon.Logoff();
    EXPECT_FALSE(logon.Connection()->Connected());
  }
  std::string session = Folder.File("load.xlf");
  // The session file also holds an unrelated Load section, and LogonViaIni must read only the
  // section it is named.
  WriteFileText(session, "[Load]\nConvertType=ExcelToTable\n" + IniSection("TargetDB", params));
  TDBLogon logon(t.Kind);
  EXPECT_TRUE(logon.LogonViaIni(session, "TargetDB"));
  ExpectWorks(logon);
  // The option holds the decrypted password, equal to the plain parameter.
  EXPECT_EQ(logon.GetLogonOption()->Password, params.Values("password"));
}

TEST_P(DBLogonTest, WrongPasswordAndMissingDatabaseFailWithTheirReason) {
  const TLogonTarget& t = GetParam();
  struct TCase {
    std::string What, Name, Value, Reason;
  };
  std::vector<TCase> cases;
  TStringList good = t.Params(Folder.Path());
  if (t.HasPassword) cases.push_back({"wrong password", "password", "wrong-" + good.Values("password"), t.WrongPasswordReason});
  std::string db = good.Values("database");
  // A missing database is built per target: a SQLite file in a folder that does not exist, the
  // ODBC SQLite file renamed inside the connection string, the ODBC PostgreSQL database name
  // replaced, or "nosuchdb" for a server.
  std::string missingDb = t.Name == "SQLite"        ? Folder.File("no/such/folder.db")
                          : t.Name == "OdbcSQLite"  ? ReplaceAll(db, "/odbc.db", "/no/such.db")
                          : t.Kind == "ODBC"        ? ReplaceAll(db, "Database=" + PgSetting("dbname"), "Database=nosuchdb")
                                                    : std::string("nosuchdb");
  cases.push_back({"missing database", "database", missingDb, t.MissingDatabaseReason});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TStringList p = good;
    p.SetValue(c.Name, c.Value);
    std::string database = t.DatabaseText(p);
    {
      TDBLogon logon(t.Kind);
      try {
        logon.LogonViaCmd(p);
        ADD_FAILURE() << "logged on";
      } catch (const Exception& e) {
        // The message starts with the route, cmd here, and the database text, followed by the
        // client's reason.
        std::string prefix = "Can not via cmd login database " + database + ". ";
        EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what();
      }
      // A failed logon must leave the connection closed.
      EXPECT_FALSE(logon.Connection()->Connected());
    }
    std::string session = Folder.File("bad.xlf");
    WriteFileText(session, IniSection("SourceDB", p));
    TDBLogon logon(t.Kind);
    try {
      logon.LogonViaIni(session, "SourceDB");
      ADD_FAILURE() << "logged on";
    } catch (const Exception& e) {
      // The same failure through a session section must say "via ini" instead.
      std::string prefix = "Can not via ini login database " + database + ". ";
      EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, DBLogonTest, ::testing::ValuesIn(LogonTargets()),
                         [](const auto& info) { return info.param.Name; });

TEST(DBLogonKindTest, SchemaIsTheDatabaseForMySQLOnly) {
  for (std::string kind : {"MySQL", "PostgreSQL", "Oracle", "SQLite"}) {
    TDBLogon logon(kind);
    logon.Connection()->SetDatabase("before");
    logon.SetSchema("  sales ");
    // SetSchema trims the name, and only MySQL makes it the connection's database. The other kinds
    // keep "before".
    EXPECT_EQ(logon.Connection()->Database(), kind == "MySQL" ? "sales" : "before") << kind;
  }
}

TEST(DBLogonKindTest, ConnectionsAndOptionsByKind) {
  struct TCase {
    std::string Kind, Provider;
    bool HasOption;
  } cases[] = {{"Oracle", "Oracle", true}, {"Azure SQL", "SQL Server", true}, {"SQLite", "SQLite", true},
               {"DBF", "DBF", false}};
  for (const auto& c : cases) {
    TDBLogon logon(c.Kind);
    EXPECT_EQ(logon.Connection()->ProviderName(), c.Provider);
    EXPECT_FALSE(logon.Connection()->LoginPrompt());
    EXPECT_EQ(logon.GetLogonOption() != nullptr, c.HasOption) << c.Kind;
    EXPECT_EQ(logon.SSHConnection()->LocalPort, 4217);
  }
  TDBLogon none("DBF");
  // Without a logon option, LogonViaCmd throws.
  EXPECT_THROW(none.LogonViaCmd(TStringList{"database=x"}), Exception);
}

// A database path whose text carries an ODBC password: the failure message
// masks it.
TEST(DBLogonKindTest, FailureMessagesMaskConnectionStringPasswords) {
  UseTestOdbcConfig();
  TempDir folder;
  TDBLogon logon("ODBC");
  try {
    // PWD=hush sits inside the database text, and the driver fails because the folder does not
    // exist.
    logon.LogonViaCmd(TStringList{"database=Driver={SQLite3};Database=" + folder.File("no/x.db") + ";NoCreat=1;PWD=hush"});
    ADD_FAILURE() << "logged on";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()).find("hush"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("PWD=***"), std::string::npos) << e.what();
  }
}

// The logon window's connect: a logon that works is saved at the top of the
// recent list; one that fails raises and saves nothing.
TEST(DBLogonKindTest, WindowConnectSavesWorkingLogonsOnly) {
  TempDir home("tallowin-window-home"), data("tallowin-window-data");
  std::string oldHome = std::getenv("TALLOWIN_HOME");
  // The home path is set with a trailing slash, and the recent-list file name is built under it.
  setenv("TALLOWIN_HOME", (home.Path() + "/").c_str(), 1);
  {
    TDBLogon logon("SQLite");
    auto* option = dynamic_cast<TSQLiteDBLogonOption*>(logon.GetLogonOption());
    ASSERT_TRUE(option);
    option->CreateRecentList("Dest");
    option->Database = data.File("no/such/folder.db");
    // A database in a folder that does not exist makes the connect throw and adds nothing to the
    // recent list.
    EXPECT_THROW(logon.ConnectWithOption(), Exception);
    EXPECT_EQ(option->RecentList()->Count(), 0);
    option->Database = data.File("window.db");
    ASSERT_TRUE(logon.ConnectWithOption());
    EXPECT_TRUE(logon.Connection()->Connected());
    ASSERT_EQ(option->RecentList()->Count(), 1);
    EXPECT_EQ(option->RecentList()->GetItem(0).Description, data.File("window.db"));
    // The list file is named from the list name and the kind and lies under the home folder.
    EXPECT_EQ(option->RecentList()->FileName(), home.File("recent_dest_sqlite_list.txt"));
  }
  // A fresh option that loads the recent entry by its description gets its Database back.
  TSQLiteDBLogonOption later;
  later.CreateRecentList("Dest");
  later.LoadRecent(data.File("window.db"));
  EXPECT_EQ(later.Database, data.File("window.db"));
  // Restores the home variable for the tests that follow.
  setenv("TALLOWIN_HOME", oldHome.c_str(), 1);
}

}  // namespace
