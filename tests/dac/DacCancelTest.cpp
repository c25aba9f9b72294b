// A statement that waits on another session's lock is cancelled from
// another thread (as a signal's watcher does) on every kind the layer
// speaks to: the server's cancel request, KILL QUERY, SQLite's lock wait,
// SQLCancel through ODBC. The statement fails at once and the connection
// goes on working.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dac/DacConnection.h"
#include "dac/DacError.h"
#include "dac/DacTestSupport.h"

namespace {

class DacCancel : public ::testing::TestWithParam<TDacTarget> {};

TEST_P(DacCancel, AStatementWaitingOnALockIsCancelledAndTheConnectionGoesOn) {
  const TDacTarget& target = GetParam();
  std::string missing = DacTargetMissing(target);
  if (!missing.empty()) GTEST_SKIP() << missing;
  // SQLCancel reaches the driver, but Debian's SQLite ODBC driver goes on
  // waiting for the lock (its own time-out, 100 s).
  if (target.Name == "OdbcSQLite") GTEST_SKIP() << "the SQLite ODBC driver does not end a lock wait on SQLCancel";
  TDacTestDb db(target);
  const std::string table = "cancel_" + target.Name;
  db.DropTable(table);
  db.Connection.ExecSQL("CREATE TABLE " + table + " (id integer primary key, v varchar(20))");
  db.Connection.ExecSQL("INSERT INTO " + table + " VALUES (1, 'a')");
  // Another session of the same database holds the row (SQLite: the whole
  // file) until it ends its transaction.
  TDacConnection other;
  target.Setup(other, db.Folder.Path());
  other.Connect();
  other.StartTransaction();
  other.ExecSQL("UPDATE " + table + " SET v = 'held' WHERE id = 1");

  constexpr auto Deadline = std::chrono::seconds(3);
  std::atomic<bool> done{false}, released{false};
  std::thread canceller([&] {
    const auto end = std::chrono::steady_clock::now() + Deadline;
    while (!done && std::chrono::steady_clock::now() < end) {
      CancelLongDacCalls(std::chrono::milliseconds(100));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Not cancelled in time: the lock goes, so that the test ends.
    if (!done) {
      released = true;
      other.Rollback();
    }
  });
  const auto start = std::chrono::steady_clock::now();
  bool failed = false;
  std::string message;
  try {
    db.Connection.ExecSQL("UPDATE " + table + " SET v = 'waiting' WHERE id = 1");
  } catch (const EDacError& e) {
    failed = true;
    message = e.what();
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  done = true;
  canceller.join();
  EXPECT_FALSE(released) << "the statement waiting on the other session's lock was not cancelled within 3 s";
  EXPECT_TRUE(failed) << "the cancelled statement did not fail";
  EXPECT_LT(waited, Deadline) << message;
  if (!released) other.Rollback();

  // The connection goes on, and the cancelled statement changed nothing.
  EXPECT_EQ(db.Connection.ExecSQL("UPDATE " + table + " SET v = 'b' WHERE id = 1"), 1);
  EXPECT_EQ(db.Count(table), 1);
  other.Disconnect();
  db.DropTable(table);
}

INSTANTIATE_TEST_SUITE_P(Targets, DacCancel, ::testing::ValuesIn(DacTargets()),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
