// A signal that comes while the server refuses a commit, or while the rows
// of the refused transaction or of a failed batch are written again one by
// one: the rows of that transaction are never counted, no row after them is
// written (nor any batch after a replay stopped in the middle of the load),
// and the rows the replay found bad so far are told in the log and in the
// rejected-rows file. The moment is held by a lock the test's own session
// keeps on a parent row, a key or the table, which the program waits for
// (seen in pg_stat_activity) until the signal's cancel ends the wait.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/SysUtils.h"
#include "dac/DacQuery.h"
#include "dac/DacTestSupport.h"
#include "db/TestTableName.h"
#include "product/LoadRun.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

namespace {

struct TParentedTable {
  TDacTarget Target = DacTargetNamed("PostgreSQL");
  TDacTestDb Db{Target};
  std::string Table = TestTableName(Target);
  std::string Parent = Table + "_p";
  TempDir Dir{"tallowin-interrupted-replay"};
  std::string Home = Dir.File("home");

  TParentedTable() {
    std::filesystem::create_directory(Home);
    WriteFileText(Home + "/config.ini", "[DBImport]\r\nTargetDBType=PostgreSQL\r\n");
  }
  ~TParentedTable() {
    Db.DropTable(Table);
    Db.DropTable(Parent);
  }
  // Fresh tables: parents 2 and 3; the table's key to them checked at commit.
  void Create() {
    Db.DropTable(Table);
    Db.DropTable(Parent);
    Db.Connection.ExecSQL("CREATE TABLE " + Parent + " (id integer PRIMARY KEY)");
    Db.Connection.ExecSQL("INSERT INTO " + Parent + " VALUES (2), (3)");
    Db.Connection.ExecSQL("CREATE TABLE " + Table + " (id integer PRIMARY KEY, pid integer REFERENCES " + Parent +
                          " (id) DEFERRABLE INITIALLY DEFERRED, name varchar(20))");
  }
  // An Append of rows 1..rows, each naming parent 2 unless told otherwise
  // (parent 0: the name is too long for its column).
  std::string Session(int rows, const std::vector<std::pair<int, int>>& parents) {
    std::string csv = "id;pid;name\n";
    for (int i = 1; i <= rows; ++i) {
      int pid = 2;
      for (const auto& [row, parent] : parents)
        if (row == i) pid = parent;
      csv += std::to_string(i) + ";" + std::to_string(pid ? pid : 2) + ";" + Name(i, pid == 0) + "\n";
    }
    WriteFileText(Dir.File("rows.csv"), csv);
    const std::string session = Dir.File("load.xlf");
    WriteFileText(session, "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nSourceFile=" +
                               Dir.File("rows.csv") + "\r\nSheet=rows\r\nHeader=1\r\nDestTable=" + Table +
                               "\r\nLoadType=0\r\nDestFields=id***|pid***|name***\r\n" + PgTargetSection());
    std::filesystem::remove(Dir.File("run.log"));
    std::filesystem::remove(Home + "/rows_bad.txt");
    return session;
  }
  static std::string Name(int id, bool tooLong) { return "n" + std::to_string(id) + (tooLong ? std::string(30, 'x') : ""); }
  int64_t Count(const std::string& where = std::string()) {
    TDacQuery q(&Db.Connection);
    q.SetSQL("SELECT count(*) FROM " + Table + where);
    q.Open();
    return q.Fields(0).AsLargeInt();
  }
};

}  // namespace

TEST(InterruptedReplay, ASignalAtARefusedCommitOrItsReplayKeepsOnlyTheRowsCommittedBefore) {
  // 40,000 rows, row 10 naming no parent: the first 20,000 are committed
  // together, which the server refuses; they are written again one by one,
  // a commit every 1,000 rows, the bad row rejected.
  //  - The commit itself waits for parent 2 when the signal comes: it ends
  //    without its rows (cancelled once its grace is over), and nothing is
  //    written again nor after.
  //  - The commit is refused; before its rows are written again, another
  //    session takes the table (it asked while the commit waited for parent
  //    2): the replay waits for it when the signal comes. Nothing is written
  //    again, nor after.
  //  - The replay's block of rows 8,001-9,000 is refused too (row 8,218
  //    names no parent), and is written again a row at a time, checked at
  //    once: row 8,219 waits for parent 3 when the signal comes. Rows 1-8,000
  //    less row 10 are in, rows 10 and 8,218 rejected; nothing after them.
  //  - The first batch fails (row 10's name is too long for its column) and
  //    is written again row by row: row 500 waits for the key another
  //    session inserted when the signal comes. Rows 1-499 less row 10 are
  //    in, none of the batches after the first.
  struct Case {
    const char* what;
    int lockedParent;                          // 0: the other session holds the key 500 instead
    bool tableTaken;                           // the other session takes the table once the commit is refused
    std::vector<std::pair<int, int>> parents;  // rows naming another parent than 2 (0: a name too long)
    const char* waitingQuery;                  // what the program waits in when the signal comes
    int64_t committed;
    std::vector<int> rejected;  // ids, in order
  };
  const Case cases[] = {
      {"the refused commit", 2, false, {{10, 999}}, "COMMIT", 0, {}},
      {"between the refused commit and its replay", 2, true, {{10, 999}}, "", 0, {}},
      {"the replay", 3, false, {{10, 999}, {8218, 999}, {8219, 3}}, "insert", 7999, {10, 8218}},
      {"the replay of the first batch", 0, false, {{10, 0}}, "insert", 498, {10}},
  };
  TParentedTable t;
  const std::string appName = "tallowin_replay_" + std::to_string(::getpid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.Create();
    const std::string session = t.Session(40000, c.parents);
    TDacConnection holder, taker;
    for (TDacConnection* other : {&holder, &taker}) {
      t.Target.Setup(*other, t.Db.Folder.Path());
      other->Connect();
    }
    holder.StartTransaction();
    holder.ExecSQL(c.lockedParent ? "SELECT * FROM " + t.Parent + " WHERE id = " + std::to_string(c.lockedParent) +
                                        " FOR UPDATE"
                                  : "INSERT INTO " + t.Table + " VALUES (500, 2, 'held')");
    auto run = StartTallowin({"session=" + session, "logfile=" + t.Dir.File("run.log")}, t.Home,
                             {"PGAPPNAME=" + appName});
    // What a session waits in, once it waits for a lock.
    auto waitingIn = [&](const std::string& who, const char* besides) {
      TDacQuery q(&t.Db.Connection);
      q.SetSQL("SELECT query FROM pg_stat_activity WHERE " + who + " AND wait_event_type = 'Lock' AND query <> '" +
               besides + "'");
      std::string query;
      const bool waits = WaitFor(
          [&] {
            q.Open();
            if (!q.Eof()) query = q.Fields(0).AsString();
            q.Close();
            return !query.empty() || run->Ended();
          },
          std::chrono::seconds(60));
      return waits ? query : std::string();
    };
    const std::string program = "application_name = '" + appName + "'";
    std::string waiting = waitingIn(program, "");
    ASSERT_NE(waiting, "") << "the load did not wait for the row held within 60 s";
    std::thread taking;
    struct TJoin {
      std::thread& Thread;
      ~TJoin() {
        if (Thread.joinable()) Thread.join();
      }
    } joinTaking{taking};
    if (c.tableTaken) {
      ASSERT_TRUE(StartsText("COMMIT", waiting)) << waiting;
      taker.StartTransaction();
      taking = std::thread([&] { taker.ExecSQL("LOCK TABLE " + t.Table + " IN ACCESS EXCLUSIVE MODE"); });
      ASSERT_NE(waitingIn("query LIKE 'LOCK TABLE%'", ""), "") << "the other session did not ask for the table";
      holder.Rollback();
      waiting = waitingIn(program, "COMMIT");
      taking.join();
      ASSERT_NE(waiting, "") << "the rows of the refused commit were not written again within 60 s";
    }
    ASSERT_TRUE(run->Kill(SIGTERM)) << "the load ended before it waited for the lock";
    EXPECT_TRUE(StartsText(c.waitingQuery, waiting)) << waiting;
    // The locks stay until the program ended: what it waits for is cancelled
    // (a commit after its grace), whatever the machine's pace.
    const bool ended = run->EndsWithin(std::chrono::seconds(30));
    if (holder.InTransaction()) holder.Rollback();
    if (taker.InTransaction()) taker.Rollback();
    ASSERT_TRUE(ended) << "the load did not end within 30 s of SIGTERM";
    TRunResult r = run->Wait();
    const std::string log = ReadFileText(t.Dir.File("run.log"));
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << log;
    EXPECT_EQ(t.Count(), c.committed) << log;
    EXPECT_EQ(t.Count(" WHERE id > " + std::to_string(c.lockedParent ? 8000 : 499)), 0)
        << "rows after those not written again were written";
    const std::string item = t.Dir.File("rows.csv") + " sheet: rows";
    for (const std::string& text : {log, ReplaceAll(r.Err, "\n", "\r\n")}) {
      EXPECT_NE(text.find("Failed: " + item + ", rows committed before the failure: " + std::to_string(c.committed) +
                          "\r\n"),
                std::string::npos)
          << text;
      EXPECT_NE(text.find("Rows committed in total: " + std::to_string(c.committed) + "\r\n"), std::string::npos)
          << text;
    }
    // The rows found bad, each by its row in the file (below the header).
    std::string bad = "\xEF\xBB\xBF\"id\",\"pid\",\"name\"\r\n";
    for (int id : c.rejected) {
      const bool tooLong = !c.lockedParent;
      const std::string name = TParentedTable::Name(id, tooLong);
      // (PostgreSQL names no column of a value too long for it.)
      const std::string column = tooLong ? "" : ", column \"pid\", value \"999\"";
      EXPECT_NE(log.find("Row " + std::to_string(id + 1) + " of sheet rows in " + t.Dir.File("rows.csv") +
                         " was rejected by the database" + column + ":\r\n"),
                std::string::npos)
          << id << "\n" << log;
      bad += "\"" + std::to_string(id) + "\",\"" + (tooLong ? "2" : "999") + "\",\"" + name + "\"\r\n";
    }
    if (c.rejected.empty()) {
      EXPECT_FALSE(std::filesystem::exists(t.Home + "/rows_bad.txt"));
      EXPECT_EQ(log.find("was rejected by the database"), std::string::npos) << log;
    } else {
      EXPECT_EQ(ReadFileText(t.Home + "/rows_bad.txt"), bad);
    }
  }
}
