/*
 * Describes the databases the data-access tests run against and gives the helpers those tests use
 * on them. DacTargets gives each target its column type names, its flags and a Setup callback.
 * TDacTestDb runs Setup with its temporary folder and then connects. The server targets read their
 * logon settings through PgSetting and MySqlSetting, which read a fixture's env file once per path
 * and keep it for the rest of the process. The lock helpers use a separate watcher connection to
 * ask whether a session waits for a lock: pg_stat_activity answers on PostgreSQL, and the InnoDB
 * status text answers on MariaDB.
 */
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
// Points unixODBC at the test configuration, overwriting any value already in the environment.
// Each ODBC Setup calls it before the connection is made.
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
  // Keyed by path and kept for the whole process; a std::map node never moves on insert, so the
  // references handed out stay valid.
  static std::map<std::string, TStringList> cache;
  auto it = cache.find(path);
  if (it != cache.end()) return it->second;
  std::string text = ReadFileText(path);
  // An empty read counts as a missing file. The message names the folder to start the server in:
  // the path cut before its last '/', so "dir/pg.env" gives "dir".
  if (text.empty())
    throw std::runtime_error("The test database server is not running (" + path +
                             " is missing): run the tests through ctest, or start it with tests/support/" + script +
                             " start " + path.substr(0, path.rfind('/')));
  TStringList s;
  s.SetText(text);
  // The list is copied into the map, and the caller gets the map's copy, not the local one.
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
  // Only the two MariaDB targets can be reported missing. Every other target returns "", so a
  // missing PostgreSQL server surfaces later as PgSetting's exception.
  if (target.Name != "MySQL" && target.Name != "OdbcMySQL") return std::string();
  std::string file = std::string(TALLOWIN_MYSQL_STATE_DIR) + "/mysql.env";
  return std::filesystem::exists(file) ? std::string()
                                       : "no MariaDB test server (" + file + " is missing): MySQL is not tested";
}

std::vector<TDacTarget> DacTargets() {
  // The fields follow the struct order: Name, the nine column types, SavepointInTransaction,
  // ExactDecimalColumn, ExactDoubles, Setup. Here ExactDecimalColumn is false and Setup is filled
  // below; SqlTextTransactions and TypedParameters keep their default of true.
  TDacTarget sqlite{"SQLite", "bigint", "text", "double", "boolean", "varchar(100)", "text", "date", "datetime",
                    "blob", true, false, true, nullptr};
  sqlite.Setup = [](TDacConnection& c, const std::string& folder) {
    c.SetProviderName("SQLite");
    c.SetDatabase(folder + "/test.db");
  };
  TDacTarget pg{"PostgreSQL", "bigint", "numeric(20,2)", "double precision", "boolean", "varchar(100)", "text",
                "date", "timestamp(3)", "bytea", true, true, true, nullptr};
  pg.Setup = [](TDacConnection& c, const std::string&) { SetupServer(c, "PostgreSQL", PgSetting); };
  // The ODBC variants copy the native target's column types and flags, turn off what the ODBC path
  // lacks, and replace Setup so the copy does not open through the native provider.
  TDacTarget odbcSqlite = sqlite;
  odbcSqlite.Name = "OdbcSQLite";
  odbcSqlite.SavepointInTransaction = false;
  odbcSqlite.SqlTextTransactions = false;
  odbcSqlite.ExactDoubles = false;
  odbcSqlite.Setup = [](TDacConnection& c, const std::string& folder) {
    UseTestOdbcConfig();
    c.SetProviderName("ODBC");
    // The whole ODBC connection string goes in as the database and names the same test.db in the
    // private folder.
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
    // psqlodbc takes everything in one connection string; BoolsAsChar=0 makes booleans arrive as
    // booleans, not as character text.
    c.SetServer("Driver={PostgreSQL Unicode};Server=" + PgSetting("host") + ";Port=" + PgSetting("port") +
                ";Database=" + PgSetting("dbname") + ";BoolsAsChar=0");
    c.SetUsername(PgSetting("user"));
    c.SetPassword(PgSetting("password"));
  };
  TDacTarget mysql{"MySQL", "bigint", "decimal(20,2)", "double", "boolean", "varchar(100)", "longtext", "date",
                   "datetime(3)", "longblob", true, true, true, nullptr};
  mysql.Setup = [](TDacConnection& c, const std::string&) { SetupServer(c, "MySQL", MySqlSetting); };
  // This order is the order of the parameterised tests. OdbcMySQL is left out and is reachable
  // only through DacTargetNamed.
  return {sqlite, pg, odbcSqlite, odbcPg, mysql};
}

namespace {
// MariaDB through Debian's MariaDB Connector/ODBC: only for the tests that
// name it, of what a server's ODBC target gets or lacks.
TDacTarget OdbcMySqlTarget() {
  // The MariaDB ODBC target starts from the native MySQL target and keeps its column types. The
  // lookup cannot recurse, because the name asked for is not "OdbcMySQL".
  TDacTarget t = DacTargetNamed("MySQL");
  t.Name = "OdbcMySQL";
  t.SavepointInTransaction = false;
  t.SqlTextTransactions = false;
  t.Setup = [](TDacConnection& c, const std::string&) {
    UseTestOdbcConfig();
    c.SetProviderName("ODBC");
    c.SetServer("Driver={MariaDB Unicode};Server=" + MySqlSetting("host") + ";Port=" + MySqlSetting("port") +
                ";Database=" + MySqlSetting("dbname"));
    c.SetUsername(MySqlSetting("user"));
    c.SetPassword(MySqlSetting("password"));
  };
  return t;
}
}  // namespace

TDacTarget DacTargetNamed(const std::string& name) {
  // Checked first because DacTargets does not list this target.
  if (name == "OdbcMySQL") return OdbcMySqlTarget();
  // Every call builds the full list afresh and returns a copy of the match.
  for (auto& t : DacTargets())
    if (t.Name == name) return t;
  throw std::runtime_error("No data-access test target \"" + name + "\"");
}

// Folder is declared before Connection, so it exists when Setup reads its path and is removed only
// after the connection is destroyed. Setup must run before Connect because it fills in the logon
// settings.
TDacTestDb::TDacTestDb(const TDacTarget& target) : Folder("tallowin-dac") {
  target.Setup(Connection, Folder.Path());
  Connection.Connect();
}

// Only EDacError is swallowed, so any failing drop is silent, not just a drop of a missing table;
// other exceptions still propagate.
void TDacTestDb::DropTable(const std::string& name) {
  try {
    Connection.ExecSQL("DROP TABLE " + name);
  } catch (const EDacError&) {
  }
}

int64_t TDacTestDb::Count(const std::string& table) {
  TDacQuery q(&Connection);
  // The table name is pasted into the SQL, so it must be a plain identifier.
  q.SetSQL("SELECT COUNT(*) FROM " + table);
  q.Open();
  return q.Fields(0).AsLargeInt();
}

int64_t SessionIdOf(TDacConnection& connection) {
  TDacQuery q(&connection);
  // Any provider other than MySQL is asked pg_backend_pid(), so this serves only the PostgreSQL
  // and MySQL connections.
  q.SetSQL(connection.ProviderName() == "MySQL" ? "SELECT connection_id()" : "SELECT pg_backend_pid()");
  q.Open();
  return q.Fields(0).AsLargeInt();
}

namespace {
// PostgreSQL: the sessions the holder blocks (waiter 0: any).
bool PgBlocks(TDacConnection& watcher, int64_t holder, int64_t waiter) {
  TDacQuery q(&watcher);
  // pg_blocking_pids(pid) lists the sessions blocking pid. With holder 4711 and waiter 0 the query
  // is "... WHERE 4711 = ANY(pg_blocking_pids(pid))", which counts every session that 4711 blocks.
  q.SetSQL("SELECT count(*) FROM pg_stat_activity WHERE " + IntToStr(holder) + " = ANY(pg_blocking_pids(pid))" +
           (waiter ? " AND pid = " + IntToStr(waiter) : std::string()));
  q.Open();
  return q.Fields(0).AsLargeInt() > 0;
}

// MariaDB: whether a transaction InnoDB lists as waiting for a lock holds
// the text in its entry (its session's "thread id N,", the table's name as
// the lock names it). Its status is made afresh for each asking, unlike the
// information_schema tables of InnoDB, whose cache is not renewed while
// anyone reads it less than 0.1 s apart (as a test waiting for them does).
bool InnoDbWaitHolds(TDacConnection& watcher, const std::string& text) {
  TDacQuery q(&watcher);
  q.SetSQL("SHOW ENGINE INNODB STATUS");
  q.Open();
  // SHOW ENGINE INNODB STATUS returns Type, Name and Status; the report text is the third column.
  const std::string status = q.Fields(2).AsString();
  // Cuts the report into entries, each running from one "---TRANSACTION " to the next, or to the
  // end for the last one. Searching from at + 1 skips the marker the entry starts with.
  for (size_t at = status.find("---TRANSACTION "); at != std::string::npos;) {
    const size_t next = status.find("---TRANSACTION ", at + 1);
    const std::string entry = status.substr(at, next == std::string::npos ? std::string::npos : next - at);
    // An entry counts only when it both waits for a lock and contains the text.
    if (entry.find("\nLOCK WAIT ") != std::string::npos && entry.find(text) != std::string::npos) return true;
    at = next;
  }
  return false;
}
}  // namespace

bool WaitsForLock(TDacConnection& watcher, int64_t waiter, int64_t holder) {
  // The trailing comma keeps waiter 12 from matching "thread id 123,". The holder is not used on
  // MariaDB.
  if (watcher.ProviderName() == "MySQL") return InnoDbWaitHolds(watcher, " thread id " + IntToStr(waiter) + ",");
  // PgBlocks takes the holder first, the reverse of this function's order.
  return PgBlocks(watcher, holder, waiter);
}

bool LockWaitOnTable(TDacConnection& watcher, const std::string& table, int64_t holder) {
  // For table "orders" the text is "`.`orders` ", which matches `db`.`orders` but not `orders2`.
  // The holder is not used on MariaDB.
  if (watcher.ProviderName() == "MySQL") return InnoDbWaitHolds(watcher, "`.`" + table + "` ");
  // A waiter of 0 counts any session that the holder blocks.
  return PgBlocks(watcher, holder, 0);
}
