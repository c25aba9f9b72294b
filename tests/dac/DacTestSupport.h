#pragma once
// The databases the data-access tests run against: embedded SQLite, the
// throwaway PostgreSQL and MariaDB servers of the test fixtures, and SQLite
// and PostgreSQL again through unixODBC with Debian's drivers.
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "dac/DacConnection.h"
#include "support/TempDir.h"

struct TDacTarget {
  std::string Name;  // test-name suffix: "SQLite", "PostgreSQL", "OdbcSQLite", "OdbcPostgreSQL", "MySQL"
  // Column types of the case tables, in this database's words.
  std::string BigInt, Decimal, Float, Bool, VarChar, Text, Date, DateTime, Blob;
  // An array execution that fails inside the caller's transaction leaves
  // that transaction usable with the earlier work in it (savepoints).
  bool SavepointInTransaction = true;
  // Decimals beyond 15 digits survive only in text columns (SQLite).
  bool ExactDecimalColumn = true;
  // Debian's SQLite ODBC driver hands doubles over as 15-digit text.
  bool ExactDoubles = true;
  // Fills the connection's logon settings; folder is a private temporary folder.
  std::function<void(TDacConnection&, const std::string& folder)> Setup;
  // The connection knows of transactions begun and ended by SQL text
  // (through ODBC only the driver's commit mode counts).
  bool SqlTextTransactions = true;
  // Parameters reach the server with their types (psqlodbc sends them untyped).
  bool TypedParameters = true;
};

std::vector<TDacTarget> DacTargets();
// The target of that name (std::runtime_error for an unknown one).
TDacTarget DacTargetNamed(const std::string& name);
// Test output names the target only.
inline void PrintTo(const TDacTarget& t, std::ostream* os) { *os << t.Name; }

// name=value settings of the fixtures' servers (host, port, user, password,
// dbname); raise when the fixture did not start the server.
std::string PgSetting(const std::string& name);
std::string MySqlSetting(const std::string& name);

// Why the target's server is not there to test against, or "" when it is.
// Only the MariaDB server may be missing (its fixture skips when it cannot
// start one); PostgreSQL is required.
std::string DacTargetMissing(const TDacTarget& target);

// A connected connection to a target, with a private temporary folder.
struct TDacTestDb {
  explicit TDacTestDb(const TDacTarget& target);
  TempDir Folder;
  TDacConnection Connection;
  // Drops the table when it exists (quietly otherwise).
  void DropTable(const std::string& name);
  int64_t Count(const std::string& table);
};

// The server's own number of the connection's session: the backend's
// process id on PostgreSQL, the connection id on MariaDB.
int64_t SessionIdOf(TDacConnection& connection);
// Whether the server shows a statement waiting for a lock: the one sure sign
// that it waits, rather than runs slowly on a busy machine. Asked through
// watcher, a connection of its own to the same server. The session waiter
// waits for a lock the session holder holds; MariaDB names no holder (InnoDB
// lists the lock waited for): there the waiter waits for any lock.
bool WaitsForLock(TDacConnection& watcher, int64_t waiter, int64_t holder);
// Whether a session waits for a lock of the table: on PostgreSQL one that
// the session holder holds (the locks it holds name the table), on MariaDB a
// lock of a row or the whole of the table, as InnoDB lists it.
bool LockWaitOnTable(TDacConnection& watcher, const std::string& table, int64_t holder);
