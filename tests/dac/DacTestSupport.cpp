#include "dac/DacTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "app/StringList.h"
#include "app/SysUtils.h"
#include "dac/DacError.h"
#include "dac/DacQuery.h"

namespace {
void UseTestOdbcConfig() {
  setenv("ODBCSYSINI", TALLOWIN_ODBC_SYSINI, 1);
  setenv("ODBCINI", TALLOWIN_ODBC_SYSINI "/odbc.ini", 1);
}

// Logs on to a fixture's server with the settings its function reads.
void SetupServer(TDacConnection& c, const char* provider, std::string (*setting)(const std::string&)) {
  c.SetProviderName(provider);
  c.SetServer(setting("host"));
  c.SetPort(StrToInt(setting("port")));
  c.SetDatabase(setting("dbname"));
  c.SetUsername(setting("user"));
  c.SetPassword(setting("password"));
}
}  // namespace

namespace {
// The settings file a fixture wrote, read once.
const TStringList& ServerSettings(const std::string& path, const char* script) {
  static std::map<std::string, TStringList> cache;
  auto it = cache.find(path);
  if (it != cache.end()) return it->second;
  std::string text = ReadFileText(path);
  if (text.empty())
    throw std::runtime_error("The test database server is not running (" + path +
                             " is missing): run the tests through ctest, or start it with tests/support/" + script +
                             " start " + path.substr(0, path.rfind('/')));
  TStringList s;
  s.SetText(text);
  return cache.emplace(path, s).first->second;
}
}  // namespace

std::string PgSetting(const std::string& name) {
  return ServerSettings(std::string(TALLOWIN_PG_STATE_DIR) + "/pg.env", "pg-server").Values(name);
}

std::string MySqlSetting(const std::string& name) {
  return ServerSettings(std::string(TALLOWIN_MYSQL_STATE_DIR) + "/mysql.env", "mariadb-server").Values(name);
}

std::string DacTargetMissing(const TDacTarget& target) {
  if (target.Name != "MySQL") return std::string();
  std::string file = std::string(TALLOWIN_MYSQL_STATE_DIR) + "/mysql.env";
  return std::filesystem::exists(file) ? std::string()
                                       : "no MariaDB test server (" + file + " is missing): MySQL is not tested";
}

std::vector<TDacTarget> DacTargets() {
  TDacTarget sqlite{"SQLite", "bigint", "text", "double", "boolean", "varchar(100)", "text", "date", "datetime",
                    "blob", true, false, true, nullptr};
  sqlite.Setup = [](TDacConnection& c, const std::string& folder) {
    c.SetProviderName("SQLite");
    c.SetDatabase(folder + "/test.db");
  };
  TDacTarget pg{"PostgreSQL", "bigint", "numeric(20,2)", "double precision", "boolean", "varchar(100)", "text",
                "date", "timestamp(3)", "bytea", true, true, true, nullptr};
  pg.Setup = [](TDacConnection& c, const std::string&) { SetupServer(c, "PostgreSQL", PgSetting); };
  TDacTarget odbcSqlite = sqlite;
  odbcSqlite.Name = "OdbcSQLite";
  odbcSqlite.SavepointInTransaction = false;
  odbcSqlite.SqlTextTransactions = false;
  odbcSqlite.ExactDoubles = false;
  odbcSqlite.Setup = [](TDacConnection& c, const std::string& folder) {
    UseTestOdbcConfig();
    c.SetProviderName("ODBC");
    c.SetDatabase("Driver={SQLite3};Database=" + folder + "/test.db;");
  };
  TDacTarget odbcPg = pg;
  odbcPg.Name = "OdbcPostgreSQL";
  odbcPg.SavepointInTransaction = false;
  odbcPg.SqlTextTransactions = false;
  odbcPg.TypedParameters = false;
  odbcPg.Setup = [](TDacConnection& c, const std::string&) {
    UseTestOdbcConfig();
    c.SetProviderName("ODBC");
    c.SetServer("Driver={PostgreSQL Unicode};Server=" + PgSetting("host") + ";Port=" + PgSetting("port") +
                ";Database=" + PgSetting("dbname") + ";BoolsAsChar=0");
    c.SetUsername(PgSetting("user"));
    c.SetPassword(PgSetting("password"));
  };
  TDacTarget mysql{"MySQL", "bigint", "decimal(20,2)", "double", "boolean", "varchar(100)", "longtext", "date",
                   "datetime(3)", "longblob", true, true, true, nullptr};
  mysql.Setup = [](TDacConnection& c, const std::string&) { SetupServer(c, "MySQL", MySqlSetting); };
  return {sqlite, pg, odbcSqlite, odbcPg, mysql};
}

TDacTarget DacTargetNamed(const std::string& name) {
  for (auto& t : DacTargets())
    if (t.Name == name) return t;
  throw std::runtime_error("No data-access test target \"" + name + "\"");
}

TDacTestDb::TDacTestDb(const TDacTarget& target) : Folder("tallowin-dac") {
  target.Setup(Connection, Folder.Path());
  Connection.Connect();
}

void TDacTestDb::DropTable(const std::string& name) {
  try {
    Connection.ExecSQL("DROP TABLE " + name);
  } catch (const EDacError&) {
  }
}

int64_t TDacTestDb::Count(const std::string& table) {
  TDacQuery q(&Connection);
  q.SetSQL("SELECT COUNT(*) FROM " + table);
  q.Open();
  return q.Fields(0).AsLargeInt();
}
