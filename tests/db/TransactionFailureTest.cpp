// Rows count as written only once their transaction committed: a commit the
// server refuses (a key checked at commit), a commit refused for another
// session's lock, and a deadlock that undoes the open transaction, on every
// kind that has them. The rows are written again so that only the bad row is
// rejected, or the work fails with the rows committed before it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/SysUtils.h"
#include "dac/DacQuery.h"
#include "db/TestTableName.h"
#include "db/WriteTestSupport.h"

namespace {

std::vector<TDacTarget> Targets(std::initializer_list<const char*> names) {
  std::vector<TDacTarget> targets;
  for (const auto& t : DacTargets())
    for (const char* name : names)
      if (t.Name == name) targets.push_back(t);
  return targets;
}

// Drops a second table of a test on the way out.
struct TDropTable {
  TWriteDb& Db;
  std::string Table;
  ~TDropTable() { Db.DropTable(Table); }
};

class TransactionFailureTest : public TServerTableTest {
protected:
  std::unique_ptr<TDacDBWriter> Writer(const std::string& loadType) {
    auto writer = TableWriter(*Db, Struct, Name, loadType);
    writer->SetModeByLoadType(true);
    return writer;
  }
  std::unique_ptr<TDBTableStruct> Struct;
};

// A key checked at commit (the default of several web frameworks): the
// commit of the block that holds the row naming no parent fails and undoes
// the block. Its rows are written again alone; the bad one is rejected and
// every other row is in the table, counted as committed.
using DeferredCheckTest = TransactionFailureTest;

TEST_P(DeferredCheckTest, OnlyTheRowThatBreaksACheckAtCommitIsRejected) {
  const std::string parent = Name + "_p";
  Db->DropTable(parent);
  TDropTable dropParent{*Db, parent};
  const bool sqlite = GetParam().Name == "SQLite";
  // SQLite checks keys only when asked, and cannot check a deferred one at
  // once: the commit itself finds the row.
  if (sqlite) Db->Exec("PRAGMA foreign_keys = ON");
  Db->Exec("create table " + parent + " (id integer primary key)");
  Db->Exec("insert into " + parent + " (id) values (1), (2)");
  constexpr int Rows = 2500;
  constexpr int Bad = 1500;
  // An Upsert into a table without a unique key on the key column writes
  // each row again as an update by key and, when it found no row, an insert.
  // A Replace goes row by row with binary columns.
  struct Case {
    const char* LoadType;
    const char* Key;
    const char* Mode = "";  // the write mode asked for; empty: by the load type
  };
  const Case cases[] = {{"Append", " primary key"},  {"Upsert", " primary key"},
                        {"Upsert", ""},              {"Update", " primary key"},
                        {"Replace", " primary key"}, {"Replace", " primary key", "one_by_one"}};
  for (const Case& c : cases) {
    const char* loadType = c.LoadType;
    SCOPED_TRACE(std::string(loadType) + (*c.Key ? "" : " without a unique key") + " " + c.Mode);
    Db->DropTable(Name);
    Db->Exec("create table " + Name + " (id integer" + c.Key + ", pid integer references " + parent +
             "(id) deferrable initially deferred, name varchar(20))");
    const bool update = std::string(loadType) == "Update";
    // Update finds every row; Replace finds old rows it must remove.
    std::string old;
    for (int i = 0; i < Rows; ++i) old += (old.empty() ? "" : ",") + std::string("(") + IntToStr(i) + ",1,'old')";
    if (update) Db->Exec("insert into " + Name + " (id, pid, name) values " + old);
    if (std::string(loadType) == "Replace") Db->Exec("insert into " + Name + " (id, pid, name) values (9999, 1, 'old')");
    std::vector<TRow> rows;
    for (int i = 0; i < Rows; ++i) rows.push_back({IntToStr(i), i == Bad ? "999" : "2", "n" + IntToStr(i)});
    auto writer = Writer(loadType);
    writer->SetWriteMode(c.Mode);
    TWriteResult r = WriteRows(*writer, rows);
    if (sqlite && (std::string(loadType) == "Replace" || std::string(loadType) == "Append")) {
      // SQLite finds the row only by committing, which a Replace cannot do
      // in parts; and batches into SQLite hold no rows to write again (this
      // program checks no foreign keys there): the work fails and the table
      // keeps what it had.
      EXPECT_TRUE(writer->TargetLost());
      EXPECT_EQ(writer->GetCommittedRows(), 0);
      EXPECT_EQ(Db->Rows("select id, name from " + Name),
                std::string(loadType) == "Replace" ? std::vector<std::string>{"9999|old"} : std::vector<std::string>{});
      continue;
    }
    EXPECT_EQ(r.FailedRows, 1) << (r.Errors.empty() ? "" : r.Errors[0]);
    EXPECT_EQ(r.BadRows, "\"1500\",\"999\",\"n1500\"\r\n");
    // Told by its place among the rows written, also when its transaction
    // was committed only after the flush (a Replace's batches).
    EXPECT_EQ(r.Rejected, std::vector<int>{Bad});
    EXPECT_FALSE(writer->TargetLost());
    EXPECT_EQ(writer->GetCommittedRows(), Rows - 1);
    EXPECT_EQ(Db->Rows("select count(*) from " + Name + " where pid = 2"), std::vector<std::string>{"2499"});
    EXPECT_EQ(Db->Count(Name), update ? Rows : Rows - 1);
    if (update) {
      EXPECT_EQ(Db->Rows("select name from " + Name + " where id = 1500"), std::vector<std::string>{"old"});
    }
  }
}

// A key checked at commit lets a row name a parent that comes later in the
// same transaction (a table whose rows refer to each other). When a commit
// fails and the rows are written again with the checks made at once, such a
// row must still go in: only the row naming no parent at all is rejected.
TEST_P(DeferredCheckTest, RowsNamingALaterRowOfTheirTransactionAreNotRejected) {
  if (GetParam().Name == "SQLite") GTEST_SKIP() << "SQLite checks no key of this program's connections";
  for (const char* loadType : {"Append", "Update", "Replace"}) {
    SCOPED_TRACE(loadType);
    Db->DropTable(Name);
    Db->Exec("create table " + Name + " (id integer primary key, pid integer references " + Name +
             "(id) deferrable initially deferred, name varchar(20))");
    const bool update = std::string(loadType) == "Update";
    constexpr int Rows = 2500;
    if (update) {
      std::string old;
      for (int i = 0; i < Rows; ++i) old += (old.empty() ? "" : ",") + std::string("(") + IntToStr(i) + ",null,'old')";
      Db->Exec("insert into " + Name + " (id, pid, name) values " + old);
    }
    // Each even row names the odd row after it; row 1500 names none there is.
    std::vector<TRow> rows;
    for (int i = 0; i < Rows; ++i)
      rows.push_back({IntToStr(i), i == 1500 ? "99999" : i % 2 ? "null" : IntToStr(i + 1), "n" + IntToStr(i)});
    auto writer = Writer(loadType);
    TWriteResult r = WriteRows(*writer, rows);
    EXPECT_EQ(r.FailedRows, 1) << (r.Errors.empty() ? "" : r.Errors[0]);
    EXPECT_EQ(r.BadRows, "\"1500\",\"99999\",\"n1500\"\r\n");
    EXPECT_EQ(writer->GetCommittedRows(), Rows - 1);
    EXPECT_EQ(Db->Rows("select count(*) from " + Name + " where pid = id + 1"), std::vector<std::string>{"1249"});
  }
}

// Rows that name their boss, checked at commit: an Upsert commits every
// 1,000 rows, and the last row of a block names the first row of the next.
// Its block's commit is refused; the row is tried again with the next block
// and goes in then. Only the row naming no boss there is is rejected.
TEST_P(DeferredCheckTest, AnUpsertRowNamingARowOfTheNextBlockGoesInWithIt) {
  if (GetParam().Name == "SQLite") GTEST_SKIP() << "SQLite checks no key of this program's connections";
  Db->Exec("create table " + Name + " (id integer primary key, boss integer references " + Name +
           "(id) deferrable initially deferred, name varchar(20))");
  constexpr int Rows = 2500;
  std::vector<TRow> rows;
  for (int i = 0; i < Rows; ++i) {
    // A row of its own, naming no boss there is, among them.
    if (i == 1500) rows.push_back({"5000", "99999", "bad"});
    // The last rows of the first two blocks (the second holds the row of key 5000).
    rows.push_back({IntToStr(i), i == 999 || i == 1998 ? IntToStr(i + 1) : "null", "n" + IntToStr(i)});
  }
  auto writer = Writer("Upsert");
  TWriteResult r = WriteRows(*writer, rows);
  EXPECT_EQ(r.FailedRows, 1) << (r.Errors.empty() ? "" : r.Errors[0].substr(0, 200));
  EXPECT_EQ(r.BadRows.substr(0, 200), "\"5000\",\"99999\",\"bad\"\r\n");
  EXPECT_FALSE(writer->TargetLost());
  EXPECT_EQ(writer->GetCommittedRows(), Rows);
  EXPECT_EQ(Db->Rows("select id from " + Name + " where boss = id + 1 order by id"),
            (std::vector<std::string>{"999", "1998"}));
  EXPECT_EQ(Db->Count(Name), Rows);
}

// A Replace's one transaction goes on past the flushes (each item written
// into it flushes its rows) to the end of the work, whose commit the server
// refuses: every row is written again and only the bad one is rejected, told
// by its place among the rows before the last flush, however many flushes
// came between. Rows of different flushes never share a place. A Replace of
// more rows than memory holds keeps the rest in a temporary file to the end.
TEST_P(DeferredCheckTest, AReplaceRefusedAtItsEndRejectsOnlyItsBadRowOfAnEarlierFlush) {
  if (GetParam().Name == "SQLite") GTEST_SKIP() << "SQLite checks no key of this program's connections";
  if (GetParam().Name != "PostgreSQL") GTEST_SKIP() << "a Replace through ODBC clears the table before its rows";
  const std::string parent = Name + "_p";
  Db->DropTable(parent);
  TDropTable dropParent{*Db, parent};
  Db->Exec("create table " + parent + " (id integer primary key)");
  Db->Exec("insert into " + parent + " (id) values (1), (2)");
  struct Case {
    int Parts;
    int PartRows;
    int Bad;
  };
  const Case cases[] = {{2, 10, 3}, {1, 20500, 1500}};
  for (const Case& c : cases) {
    for (const char* mode : {"batch_operate", "one_by_one"}) {
      SCOPED_TRACE(std::string(mode) + " " + IntToStr(c.Parts * c.PartRows) + " rows");
      Db->DropTable(Name);
      Db->Exec("create table " + Name + " (id integer primary key, pid integer references " + parent +
               "(id) deferrable initially deferred, name varchar(20))");
      Db->Exec("insert into " + Name + " (id, pid, name) values (-1, 1, 'old')");
      auto writer = Writer("Replace");
      writer->SetWriteMode(mode);
      writer->BeforeWork();
      for (int part = 0; part < c.Parts; ++part) {
        for (int i = 0; i < c.PartRows; ++i) {
          const int id = part * c.PartRows + i;
          writer->BeginRow();
          writer->SetValue(0, IntToStr(id));
          writer->SetValue(1, id == c.Bad ? "999" : "2");
          writer->SetValue(2, "n" + IntToStr(id));
          writer->Write();
        }
        writer->FlushBatch();
      }
      EXPECT_THROW(writer->AfterWork(), std::exception);
      const int rows = c.Parts * c.PartRows;
      EXPECT_EQ(writer->GetErrorCount(), 1);
      const std::vector<TRejectedRow> rejected = writer->GetRejectedRows();
      ASSERT_EQ(rejected.size(), 1u);
      EXPECT_EQ(rejected[0].RowNumber, c.Bad - rows);
      EXPECT_EQ(rejected[0].Values, (std::vector<std::string>{IntToStr(c.Bad), "999", "n" + IntToStr(c.Bad)}));
      EXPECT_NE(rejected[0].Reason.find("foreign key"), std::string::npos) << rejected[0].Reason;
      EXPECT_EQ(writer->GetBadRowsText(), "\"" + IntToStr(c.Bad) + "\",\"999\",\"n" + IntToStr(c.Bad) + "\"\r\n");
      EXPECT_FALSE(writer->TargetLost());
      EXPECT_EQ(writer->GetReplaceOutcome(), TDataWriter::TReplaceOutcome::Replaced);
      EXPECT_EQ(writer->GetCommittedRows(), rows - 1);
      EXPECT_EQ(Db->Rows("select count(*) from " + Name + " where pid = 2"),
                std::vector<std::string>{IntToStr(rows - 1)});
      EXPECT_EQ(Db->Count(Name), rows - 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, DeferredCheckTest,
                         ::testing::ValuesIn(Targets({"SQLite", "PostgreSQL", "OdbcPostgreSQL"})),
                         [](const auto& info) { return info.param.Name; });

// Another connection holds a read transaction on the SQLite file (a report
// reading it; rollback-journal mode): the load's COMMIT is refused once the
// busy wait is over. No row is committed or counted, the failed transaction
// is rolled back rather than left open for a later commit, and a Replace
// leaves the table's old rows.
using SqliteReaderTest = TransactionFailureTest;

TEST_P(SqliteReaderTest, ACommitRefusedForAReaderFailsTheWorkAndLeavesNothingOpen) {
  for (const char* loadType : {"Append", "Upsert", "Replace"}) {
    SCOPED_TRACE(loadType);
    Db->DropTable(Name);
    Db->Exec("create table " + Name + " (id integer primary key, name varchar(20))");
    Db->Exec("insert into " + Name + " values (-1, 'old')");
    auto reader = Db->OtherConnection();
    reader->ExecSQL("BEGIN");
    reader->ExecSQL("SELECT count(*) FROM " + Name);
    std::vector<TRow> rows;
    for (int i = 0; i < 1200; ++i) rows.push_back({IntToStr(i), "n" + IntToStr(i)});
    auto writer = Writer(loadType);
    const auto start = std::chrono::steady_clock::now();
    TWriteResult r = WriteRows(*writer, rows);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "one busy wait, not one a row";
    reader->ExecSQL("COMMIT");
    ASSERT_FALSE(r.Errors.empty());
    EXPECT_NE(r.Errors[0].find("locked"), std::string::npos) << r.Errors[0];
    EXPECT_TRUE(writer->TargetLost());
    EXPECT_EQ(writer->GetCommittedRows(), 0);
    EXPECT_FALSE(Db->Connection().InTransaction());
    // Nothing of the load is left to be committed later.
    Db->Exec("insert into " + Name + " values (-2, 'later')");
    EXPECT_EQ(Db->Rows("select id from " + Name + " order by id"), (std::vector<std::string>{"-2", "-1"}));
    EXPECT_EQ(writer->GetReplaceOutcome(), std::string(loadType) == "Replace"
                                               ? TDataWriter::TReplaceOutcome::OldRowsKept
                                               : TDataWriter::TReplaceOutcome::None);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, SqliteReaderTest, ::testing::ValuesIn(Targets({"SQLite"})),
                         [](const auto& info) { return info.param.Name; });

// Two sessions lock the same rows in opposite orders: the server undoes the
// load's open transaction (MariaDB rolls back the whole transaction of the
// victim; PostgreSQL fails the statement). The load writes the undone rows
// again once the other session is through: none is lost, and only rows
// that then fail by themselves are rejected.
using DeadlockTest = TransactionFailureTest;

TEST_P(DeadlockTest, ALoadChosenAsADeadlockVictimWritesItsRowsAgain) {
  const bool mysql = GetParam().Name == "MySQL";
  const std::string side = Name + "_w";
  TDropTable dropSide{*Db, side};
  // Upsert (row by row) meets rows the other session updates; Append meets
  // keys the other session inserts, which it then keeps, in its second
  // batch (the first, written in the same transaction, is undone with it).
  struct Case {
    const char* LoadType;
    const char* Other;  // the other session's statement for a key
    int Rejected;
  };
  const Case cases[] = {
      {"Upsert", "update %s set name = 'other' where id = %d", 0},
      {"Append", "insert into %s (id, name) values (%d, 'other')", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.LoadType);
    const bool upsert = std::string(c.LoadType) == "Upsert";
    Db->DropTable(Name);
    Db->DropTable(side);
    Db->Exec("create table " + Name + " (id integer primary key, name varchar(20))");
    Db->Exec("create table " + side + " (id integer)");
    const int count = upsert ? 40 : 1040;
    const int first = count - 30, second = count - 10;  // keys the sessions meet at
    std::string values;
    for (int i = 1; i <= count; ++i) values += (values.empty() ? "" : ",") + std::string("(") + IntToStr(i) + ",'old')";
    if (upsert) Db->Exec("insert into " + Name + " (id, name) values " + values);
    auto otherSql = [&](int id) { return Format(c.Other, Name, id); };

    // The other session: a transaction heavier than the load's rows (the
    // victim MariaDB picks is the lighter one) takes the second key; once
    // the load waits for it, it asks for the first, which the load holds.
    auto other = Db->OtherConnection();
    other->StartTransaction();
    other->ExecSQL(mysql ? "insert into " + side + " (id) select seq from seq_1_to_5000"
                         : "insert into " + side + " (id) select g from generate_series(1, 5000) as g");
    other->ExecSQL(otherSql(second));
    // The server's own count of deadlocks shows that one happened.
    auto deadlocks = [&]() -> int64_t {
      TDacQuery q(&Db->Connection());
      q.SetSQL("SHOW GLOBAL STATUS LIKE 'Innodb_deadlocks'");
      q.Open();
      return q.Fields(1).AsLargeInt();
    };
    const int64_t deadlocksBefore = mysql ? deadlocks() : 0;
    std::atomic<bool> loadWaited{false};
    std::string otherError;
    std::thread session([&] {
      try {
        // MariaDB lists the wait of a prepared statement in no lock table:
        // the load's statement is seen executing twice in a row, 100 ms
        // apart, where one row takes well under a millisecond.
        auto watcher = Db->OtherConnection();
        TDacQuery q(watcher.get());
        q.SetSQL(mysql ? "select count(*) from information_schema.PROCESSLIST where command = 'Execute' and info "
                         "like '%" + Name + "%'"
                       : "select count(*) from pg_stat_activity where wait_event_type = 'Lock' and query like '%" +
                             Name + "%'");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int seen = 0;
        while (std::chrono::steady_clock::now() < deadline && !loadWaited) {
          q.Open();
          seen = q.Fields(0).AsLargeInt() > 0 ? seen + 1 : 0;
          q.Close();
          loadWaited = seen >= (mysql ? 2 : 1);
          if (!loadWaited) std::this_thread::sleep_for(std::chrono::milliseconds(mysql ? 100 : 20));
        }
        if (loadWaited) other->ExecSQL(otherSql(first));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other->Commit();
      } catch (const std::exception& e) {
        otherError = e.what();
        try {
          other->Rollback();
        } catch (const std::exception&) {
        }
      }
    });
    std::vector<TRow> rows;
    for (int i = 1; i <= count; ++i) rows.push_back({IntToStr(i), "n" + IntToStr(i)});
    auto writer = Writer(c.LoadType);
    TWriteResult r = WriteRows(*writer, rows);
    session.join();
    ASSERT_TRUE(loadWaited) << "the load did not wait for the other session's lock within 5 seconds " << otherError;
    EXPECT_EQ(otherError, "") << "the other session was not the one undone";
    if (mysql) {
      EXPECT_GT(deadlocks(), deadlocksBefore);
    }
    EXPECT_EQ(r.FailedRows, c.Rejected) << (r.Errors.empty() ? "" : r.Errors[0]);
    EXPECT_EQ(writer->GetCommittedRows(), count - c.Rejected);
    EXPECT_FALSE(writer->TargetLost());
    const std::vector<std::string> others =
        upsert ? std::vector<std::string>{}
               : std::vector<std::string>{IntToStr(first) + "|other", IntToStr(second) + "|other"};
    EXPECT_EQ(Db->Rows("select id, name from " + Name + " where name <> concat('n', id) order by id"), others);
    EXPECT_EQ(Db->Count(Name), count);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, DeadlockTest, ::testing::ValuesIn(Targets({"PostgreSQL", "MySQL"})),
                         [](const auto& info) { return info.param.Name; });

// Row by row, the values of the open transaction are held until it commits
// (to be written again if the commit fails): rows of large values commit
// once those pass 16 MB, well before the commit interval, so that a load of
// multi-megabyte texts never holds gigabytes, and the rows are in the table.
using LargeValuesTest = TransactionFailureTest;

TEST_P(LargeValuesTest, RowsOfLargeValuesCommitOnceTheirHeldValuesPassTheLimit) {
  Db->Exec("create table " + Name + " (id integer primary key, body " + GetParam().Text + ")");
  constexpr int Rows = 40;
  const std::string body(1 << 20, 'b');
  auto writer = Writer("Upsert");
  writer->BeforeWork();
  ASSERT_EQ(writer->GetWriteMode(), "one_by_one");
  for (int i = 0; i < Rows; ++i) {
    writer->BeginRow();
    writer->SetValue(0, IntToStr(i));
    writer->SetValue(1, body);
    writer->Write();
  }
  // 16 rows of 1 MB pass the limit: two commits so far, seen by another
  // session (on SQLite the open transaction's spilled pages lock the file).
  EXPECT_EQ(writer->GetCommittedRows(), 32);
  if (GetParam().Name != "SQLite") {
    auto other = Db->OtherConnection();
    TDacQuery q(other.get());
    q.SetSQL("select count(*), min(length(body)) from " + Name);
    q.Open();
    EXPECT_EQ(q.Fields(0).AsLargeInt(), 32);
    EXPECT_EQ(q.Fields(1).AsLargeInt(), 1 << 20);
  }
  writer->AfterWork();
  EXPECT_EQ(writer->GetCommittedRows(), Rows);
  EXPECT_EQ(Db->Count(Name), Rows);
}

INSTANTIATE_TEST_SUITE_P(Targets, LargeValuesTest, ::testing::ValuesIn(Targets({"SQLite", "PostgreSQL", "MySQL"})),
                         [](const auto& info) { return info.param.Name; });

// A Replace clears the table in the transaction of its rows where the
// server undoes both together (SQLite, PostgreSQL, InnoDB): stopped part-way,
// the table keeps its old rows. A MyISAM table keeps nothing a statement
// did: there the writer clears it before the load, and says so.
using ReplaceTest = TransactionFailureTest;

TEST_P(ReplaceTest, AReplaceStoppedPartWayKeepsTheOldRowsWhereTheServerCanUndoTheClearing) {
  const bool mysql = GetParam().Name == "MySQL";
  for (const char* engine : {"", " ENGINE=MyISAM"}) {
    if (*engine && !mysql) continue;
    SCOPED_TRACE(engine);
    Db->DropTable(Name);
    Db->Exec("create table " + Name + " (id integer primary key, name varchar(20))" + engine);
    Db->Exec("insert into " + Name + " values (-1, 'old'), (-2, 'old')");
    std::vector<TRow> rows;
    for (int i = 0; i < 2500; ++i) rows.push_back({IntToStr(i), "n" + IntToStr(i)});
    auto writer = Writer("Replace");
    WriteGoodRows(*writer, rows);
    writer->CancelWork();
    if (*engine) {
      EXPECT_EQ(writer->GetReplaceOutcome(), TDataWriter::TReplaceOutcome::OldRowsDeleted);
      EXPECT_EQ(writer->GetCommittedRows(), 2500);
      EXPECT_EQ(Db->Count(Name), 2500);
      continue;
    }
    EXPECT_EQ(writer->GetReplaceOutcome(), TDataWriter::TReplaceOutcome::OldRowsKept);
    EXPECT_EQ(writer->GetCommittedRows(), 0);
    EXPECT_EQ(Db->Rows("select id from " + Name + " order by id"), (std::vector<std::string>{"-2", "-1"}));
    // Not stopped, the same load replaces the rows.
    TWriteResult r = WriteRows(*Writer("Replace"), rows);
    EXPECT_TRUE(r.Errors.empty()) << r.Errors[0];
    EXPECT_EQ(Db->Count(Name), 2500);
  }
}

// Clearing the table for a Replace removes the rows of the tables that refer
// to it with ON DELETE CASCADE (SQLite's only where its connection checks
// keys): the writer names them and the rows removed, once the clearing is done.
TEST_P(ReplaceTest, TheClearingTellsTheRowsOfOtherTablesItRemoved) {
  const std::string child = Name + "_c";
  Db->DropTable(child);
  TDropTable dropChild{*Db, child};
  for (const bool keysChecked : {false, true}) {
    SCOPED_TRACE(keysChecked ? "keys checked" : "keys not checked");
    if (GetParam().Name == "SQLite") Db->Exec(keysChecked ? "PRAGMA foreign_keys = ON" : "PRAGMA foreign_keys = OFF");
    else if (!keysChecked) continue;
    Db->DropTable(child);
    Db->DropTable(Name);
    Db->Exec("create table " + Name + " (id integer primary key, name varchar(20))");
    Db->Exec("create table " + child + " (pid integer, foreign key (pid) references " + Name +
             " (id) on delete cascade)");
    Db->Exec("insert into " + Name + " values (1, 'old'), (2, 'old')");
    Db->Exec("insert into " + child + " values (1), (1), (2)");
    auto writer = Writer("Replace");
    TWriteResult r = WriteRows(*writer, {{"1", "new"}});
    EXPECT_TRUE(r.Errors.empty()) << r.Errors[0];
    const std::vector<std::string> warnings = writer->TakeWarnings();
    EXPECT_EQ(Db->Count(child), keysChecked ? 0 : 3);
    if (!keysChecked) {
      EXPECT_EQ(warnings, std::vector<std::string>{});
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("for the Replace also removed rows of the tables that refer to it with ON DELETE "
                               "CASCADE: "),
              std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[0].find(child), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(" (3 rows)."), std::string::npos) << warnings[0];
  }
  if (GetParam().Name == "SQLite") Db->Exec("PRAGMA foreign_keys = OFF");
}

INSTANTIATE_TEST_SUITE_P(Targets, ReplaceTest, ::testing::ValuesIn(Targets({"SQLite", "PostgreSQL", "MySQL"})),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
