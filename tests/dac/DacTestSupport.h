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
