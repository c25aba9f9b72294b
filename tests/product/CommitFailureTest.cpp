// Loads whose transaction the database refuses to commit, run as a user
// runs them: a row breaking a key that PostgreSQL checks at commit is the
// only row rejected and counted as such, and is told by its place in the
// workbook, its column and value; an SQLite COMMIT refused while a
// report holds a read transaction fails the run with the rows it committed,
// and a Replace then keeps the table's old rows.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/PasswordCipher.h"
#include "dac/DacQuery.h"
#include "db/TestTableName.h"
#include "product/LoadRun.h"
#include "product/ProgramRun.h"

namespace {

// The program's run, ended by force when it takes longer than the deadline:
// that is a hang (a wait on a lock that never ends), so the deadline lies far
// past what a run takes on a busy machine, whose waits for SQLite's lock
// alone last 5 s each.
TRunResult RunWithin(std::unique_ptr<TProgramProcess> run, std::chrono::seconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!run->Ended() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const bool late = !run->Ended();
  if (late) run->Kill(SIGKILL);
  TRunResult r = run->Wait();
  if (late) ADD_FAILURE() << "the program did not end within " << deadline.count() << " seconds";
  return r;
}

std::string Csv(int rows, int badRow) {
  std::string csv = "id;pid;name\n";
  for (int i = 0; i < rows; ++i)
    csv += std::to_string(i) + ";" + (i == badRow ? "999" : "2") + ";n" + std::to_string(i) + "\n";
  return csv;
}

}  // namespace

TEST(CommitFailure, ARowBreakingAKeyCheckedAtCommitIsTheOnlyOneRejected) {
  const TDacTarget target = DacTargetNamed("PostgreSQL");
  if (std::string why = DacTargetMissing(target); !why.empty()) GTEST_FAIL() << why;
  TDacTestDb db(target);
  const std::string table = TestTableName(target);
  const std::string parent = table + "_p";
  TempDir dir("tallowin-commit-failure");
  const std::string home = dir.File("home");
  // Append, Upsert, and Replace (whose one transaction commits at the end of
  // the work; of more rows than memory holds, the rest wait in a file).
  struct Case {
    const char* loadType;
    int rows;
  };
  const Case cases[] = {
      {"LoadType=0", 2500}, {"LoadType=3\r\nUpdateKey=id", 2500}, {"LoadType=1", 2500}, {"LoadType=1", 20500}};
  for (const auto& [loadType, rows] : cases) {
    SCOPED_TRACE(std::string(loadType) + ", " + std::to_string(rows) + " rows");
    WriteFileText(dir.File("rows.csv"), Csv(rows, 1500));
    db.DropTable(table);
    db.DropTable(parent);
    db.Connection.ExecSQL("CREATE TABLE " + parent + " (id integer PRIMARY KEY)");
    db.Connection.ExecSQL("INSERT INTO " + parent + " VALUES (1), (2)");
    db.Connection.ExecSQL("CREATE TABLE " + table + " (id integer PRIMARY KEY, pid integer REFERENCES " + parent +
                          " (id) DEFERRABLE INITIALLY DEFERRED, name varchar(20))");
    db.Connection.ExecSQL("INSERT INTO " + table + " VALUES (-1, 1, 'old')");
    std::filesystem::remove_all(home);
    std::filesystem::create_directory(home);
    WriteFileText(home + "/config.ini", "[DBImport]\r\nTargetDBType=PostgreSQL\r\n");
    const std::string session = dir.File("load.xlf");
    WriteFileText(session,
                  "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nSourceFile=" +
                      dir.File("rows.csv") + "\r\nSheet=rows\r\nHeader=1\r\nDestTable=" + table + "\r\n" + loadType +
                      "\r\nDestFields=id***|pid***|name***\r\n[TargetDB]\r\nDBType=PostgreSQL\r\nServer=" +
                      PgSetting("host") + "\r\nPort=" + PgSetting("port") + "\r\nDatabase=" + PgSetting("dbname") +
                      "\r\nUsername=" + PgSetting("user") + "\r\nSavePassword=1\r\nPasswordEncrypted=1\r\nPassword=" +
                      EncryptPassword(PgSetting("password")) + "\r\n");
    std::filesystem::remove(dir.File("run.log"));
    TRunResult r = RunWithin(StartTallowin({"session=" + session, "logfile=" + dir.File("run.log")}, home, {}),
                             std::chrono::seconds(180));
    const std::string log = ReadFileText(dir.File("run.log"));
    EXPECT_EQ(r.ExitStatus, 2) << r.Err << log;
    EXPECT_NE(log.find(std::to_string(rows - 1) + " records    Elapsed: "), std::string::npos) << log;
    EXPECT_NE(log.find(".  1 rows can not convert."), std::string::npos) << log;
    TDacQuery q(&db.Connection);
    q.SetSQL("SELECT count(*), count(CASE WHEN id = 1500 THEN 1 END) FROM " + table);
    // (The old row stays unless the load replaces it.)
    q.Open();
    const bool replace = std::string(loadType) == "LoadType=1";
    EXPECT_EQ(q.Fields(0).AsLargeInt(), replace ? rows - 1 : rows);
    EXPECT_EQ(q.Fields(1).AsLargeInt(), 0);
    q.Close();
    // The rejected row is the bad one, and only it, once.
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(home))
      if (e.path().stem() == "rows_bad") files.push_back(e.path().string());
    ASSERT_EQ(files.size(), 1u);
    const std::string bad = ReadFileText(files[0]);
    const size_t badAt = bad.find("\"1500\",\"999\",\"n1500\"");
    EXPECT_NE(badAt, std::string::npos) << bad;
    EXPECT_EQ(bad.find("\"1500\"", badAt + 1), std::string::npos) << bad;
    EXPECT_EQ(bad.find("n1999"), std::string::npos) << bad;
    // Told by its row in the file (id 1500 is on line 1502, below the
    // header), though the commit refused it only after the rows were read
    // (a Replace's after the last of them): with the column, value and
    // reason the database gives, and the rejected-rows file; no statement.
    const std::string told = "Row 1502 of sheet rows in " + dir.File("rows.csv") +
                             " was rejected by the database, column \"pid\", value \"999\":\r\n";
    const size_t at = log.find(told);
    ASSERT_NE(at, std::string::npos) << told << "\n" << log;
    const size_t reasonEnd = log.find("\r\n", at + told.size());
    ASSERT_NE(reasonEnd, std::string::npos) << log;
    EXPECT_NE(log.substr(at + told.size(), reasonEnd - at - told.size()).find("foreign key"), std::string::npos)
        << log;
    const std::string fileLine = "\r\nThe row is in the rejected-rows file " + files[0] + ".\r\n";
    EXPECT_EQ(log.compare(reasonEnd, fileLine.size(), fileLine), 0) << log;
    EXPECT_EQ(log.find(" was rejected by the database", at + told.size()), std::string::npos) << log;
    for (const char* inner : {":p_", "insert into", "TBatchOperateExecutor", "TOneByOneExecutor", "At: ", "Col: "})
      EXPECT_EQ(log.find(inner), std::string::npos) << inner << "\n" << log;
  }
  db.DropTable(table);
  db.DropTable(parent);
}

TEST(CommitFailure, ACommitRefusedForAReaderFailsTheRunAndAReplaceKeepsTheOldRows) {
  TLoadRun run;
  run.Exec("CREATE TABLE t (id integer PRIMARY KEY, pid integer, name text); INSERT INTO t VALUES (-1, 1, 'old');");
  WriteFileText(run.Dir.File("rows.csv"), Csv(1500, -1));
  // The same rows as two files of a folder, loaded in one transaction.
  std::string second = Csv(1500, -1);
  second.erase(second.find('\n') + 1, second.find("\n700;") - second.find('\n'));
  const std::string folder = run.Folder({{"a.csv", Csv(700, -1)}, {"b.csv", second}});
  struct Case {
    const char* loadType;
    const char* replaceLine;
    bool folder;
  };
  const Case cases[] = {
      {"LoadType=0", nullptr, false},
      {"LoadType=1", "Table [t] keeps its previous rows: the Replace was undone.", false},
      {"LoadType=1", "Table [t] keeps its previous rows: the Replace was undone.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.loadType) + (c.folder ? " folder" : ""));
    // A report reading the database: its read transaction holds the file.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(run.Db.c_str(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM t;", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string keys =
        std::string("Header=1\r\nDestTable=t\r\n") + c.loadType + "\r\nDestFields=id***|pid***|name***";
    const std::string session =
        c.folder ? run.FolderSession("load.xln", folder, "Filter=*.csv\r\n" + keys)
                 : run.Session("load.xlf", "SourceFile=" + run.Dir.File("rows.csv") + "\r\nSheet=rows\r\n" + keys);
    std::filesystem::remove(run.Dir.File("run.log"));
    TRunResult r = RunWithin(StartTallowin({"session=" + session, "logfile=" + run.Dir.File("run.log")}, run.Home, {}),
                             std::chrono::seconds(180));
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    const std::string log = run.Log();
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << log;
    EXPECT_NE(r.Err.find("rows committed before the failure: 0"), std::string::npos) << r.Err;
    EXPECT_NE(log.find("Rows committed in total: 0"), std::string::npos) << log;
    EXPECT_EQ(log.find("1500 records"), std::string::npos) << log;
    if (c.folder) {
      // Both files fail with the one transaction they were written in.
      EXPECT_NE(log.find("Failed: " + folder + "/a.csv, rows committed before the failure: 0\r\n"), std::string::npos)
          << log;
      EXPECT_NE(log.find("Failed: " + folder + "/b.csv, rows committed before the failure: 0\r\n"), std::string::npos)
          << log;
    }
    if (c.replaceLine) {
      // Told once for the work, whatever number of files it held.
      const size_t at = log.find(c.replaceLine);
      EXPECT_NE(at, std::string::npos) << log;
      EXPECT_EQ(log.find(c.replaceLine, at + 1), std::string::npos) << log;
      EXPECT_NE(r.Err.find(c.replaceLine), std::string::npos) << r.Err;
    }
    EXPECT_EQ(run.Query("SELECT id, name FROM t"), (TRows{{"-1", "old"}}));
    EXPECT_EQ(run.RejectedFiles(), std::vector<std::string>{});
  }
}

TEST(CommitFailure, TwoNewRowsNamingEachOtherGoInWhenTheCommitRefusesAnotherRowOfTheirs) {
  // Rows 10 and 11 name each other, by a key checked at commit; row 1 breaks
  // no key but a check of the table's own refuses it at commit. Written
  // again after their commit was refused, the two go in together, row by
  // row (Upsert) and by a batch (Append): only row 1 is rejected.
  const TDacTarget target = DacTargetNamed("PostgreSQL");
  if (std::string why = DacTargetMissing(target); !why.empty()) GTEST_FAIL() << why;
  TDacTestDb db(target);
  const std::string table = TestTableName(target);
  struct TDropCheck {
    TDacTestDb& Db;
    std::string Table;
    ~TDropCheck() {
      Db.DropTable(Table);
      try {
        Db.Connection.ExecSQL("DROP FUNCTION IF EXISTS " + Table + "_check() CASCADE");
      } catch (const std::exception&) {
      }
    }
  } dropCheck{db, table};
  db.Connection.ExecSQL("CREATE OR REPLACE FUNCTION " + table +
                        "_check() RETURNS trigger AS $$ BEGIN IF NEW.name = 'bad' THEN RAISE EXCEPTION "
                        "'row % is refused', NEW.id; END IF; RETURN NULL; END $$ LANGUAGE plpgsql");
  TLoadRun run;
  WriteFileText(run.Home + "/config.ini", "[DBImport]\r\nTargetDBType=PostgreSQL\r\n");
  WriteFileText(run.Dir.File("rows.csv"), "id;pid;name\n1;;bad\n10;11;ten\n11;10;eleven\n12;;twelve\n");
  for (const char* loadType : {"LoadType=3\r\nUpdateKey=id", "LoadType=0"}) {
    SCOPED_TRACE(loadType);
    db.DropTable(table);
    db.Connection.ExecSQL("CREATE TABLE " + table + " (id integer PRIMARY KEY, pid integer REFERENCES " + table +
                          " (id) DEFERRABLE INITIALLY DEFERRED, name varchar(20))");
    db.Connection.ExecSQL("CREATE CONSTRAINT TRIGGER check_name AFTER INSERT OR UPDATE ON " + table +
                          " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION " + table + "_check()");
    for (const std::string& file : run.RejectedFiles()) std::filesystem::remove(file);
    const std::string session = run.Dir.File("load.xlf");
    WriteFileText(session, "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nSourceFile=" +
                               run.Dir.File("rows.csv") + "\r\nSheet=rows\r\nHeader=1\r\nDestTable=" + table + "\r\n" +
                               loadType + "\r\nDestFields=id***|pid***|name***\r\n" + PgTargetSection());
    std::filesystem::remove(run.Dir.File("run.log"));
    TRunResult r = RunWithin(StartTallowin({"session=" + session, "logfile=" + run.Dir.File("run.log")}, run.Home, {}),
                             std::chrono::seconds(180));
    const std::string log = run.Log();
    EXPECT_EQ(r.ExitStatus, 2) << r.Err << log;
    EXPECT_NE(log.find(".  1 rows can not convert."), std::string::npos) << log;
    TDacQuery q(&db.Connection);
    q.SetSQL("SELECT id, coalesce(pid, 0), name FROM " + table + " ORDER BY id");
    q.Open();
    std::vector<std::string> rows;
    for (; !q.Eof(); q.Next())
      rows.push_back(q.Fields(0).AsString() + "|" + q.Fields(1).AsString() + "|" + q.Fields(2).AsString());
    q.Close();
    EXPECT_EQ(rows, (std::vector<std::string>{"10|11|ten", "11|10|eleven", "12|0|twelve"}));
    const std::vector<std::string> rejected = run.RejectedFiles();
    ASSERT_EQ(rejected.size(), 1u);
    const std::string bad = ReadFileText(rejected[0]);
    EXPECT_NE(bad.find("\r\n\"1\",\"\",\"bad\"\r\n"), std::string::npos) << bad;
    for (const char* other : {"ten", "eleven", "twelve"}) EXPECT_EQ(bad.find(other), std::string::npos) << bad;
  }
}
