// Rows count as written only once their transaction committed: a commit the
// server refuses (a key checked at commit), a commit refused for another
// session's lock, and a deadlock that undoes the open transaction, on every
// kind that has them. The rows are written again so that only the bad row is
// rejected, or the work fails with the rows committed before it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <new>
#include <stdexcept>
#include <thread>

#include "app/Log.h"
#include "app/SysUtils.h"
#include "dac/DacError.h"
#include "dac/DacQuery.h"
#include "db/DBWriteExecutor.h"
#include "db/TestTableName.h"
#include "db/WriteTestSupport.h"
#include "support/WaitFor.h"

namespace {

std::vector<TDacTarget> Targets(std::initializer_list<const char*> names) {
  std::vector<TDacTarget> targets;
  for (const char* name : names) targets.push_back(DacTargetNamed(name));
  return targets;
}

// Drops a second table of a test on the way out.
struct TDropTable {
  TWriteDb& Db;
  std::string Table;
  ~TDropTable() { Db.DropTable(Table); }
};

// The table of the parent keys 1 and 2 that a test's rows name, dropped on
// the way out. SQLite checks keys only when asked, and cannot check a
// deferred one at once: the commit itself finds a row naming no parent.
struct TParents {
  TParents(TWriteDb& db, const std::string& name, bool sqlite) : Drop{db, name + "_p"} {
    db.DropTable(Drop.Table);
    if (sqlite) db.Exec("PRAGMA foreign_keys = ON");
    db.Exec("create table " + Drop.Table + " (id integer primary key)");
    db.Exec("insert into " + Drop.Table + " (id) values (1), (2)");
  }
  TDropTable Drop;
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

// Rows of id and name ("n" and the id) for the ids from to to.
std::vector<TRow> NamedRows(int from, int to) {
  std::vector<TRow> rows;
  for (int i = from; i <= to; ++i) rows.push_back({IntToStr(i), "n" + IntToStr(i)});
  return rows;
}

// A session of the test's own beside the load, on a connection of its own,
// that meets the load in a deadlock the load loses. MariaDB undoes the
// transaction of fewer rows: this one first writes many rows into a table
// of its own. PostgreSQL undoes the session whose deadlock check, made once
// deadlock_timeout after it began to wait, finds the circle: this session
// waits for the load first, and checks long after the load does.
class TOtherSession {
public:
  TOtherSession(TWriteDb& db, std::string side)
      : FConnection(db.OtherConnection()), FSide(std::move(side)), Id(SessionIdOf(*FConnection)) {
    if (!Mysql()) FConnection->ExecSQL("SET deadlock_timeout = '20s'");
    // Whatever goes wrong, no wait of this session outlasts the test.
    FConnection->ExecSQL(Mysql() ? "SET innodb_lock_wait_timeout = 60" : "SET lock_timeout = '60s'");
  }
  ~TOtherSession() {
    if (FAsked.valid()) FAsked.wait();
  }
  // A transaction heavier than the load's (on MariaDB, of many rows in the
  // table side) that takes what the statement takes.
  void Take(const std::string& sql) {
    FConnection->StartTransaction();
    if (Mysql()) FConnection->ExecSQL("insert into " + FSide + " (id) select seq from seq_1_to_20000");
    FConnection->ExecSQL(sql);
  }
  // The statement, on a thread of its own (it waits for the load); once it
  // went through, the transaction commits.
  void AskThenCommit(const std::string& sql) {
    FAsked = std::async(std::launch::async, [this, sql]() -> std::string {
      try {
        FConnection->ExecSQL(sql);
        FConnection->Commit();
        return std::string();
      } catch (const std::exception& e) {
        try {
          FConnection->Rollback();
        } catch (const std::exception&) {
        }
        return e.what();
      }
    });
  }
  // How the statement asked for last ended: "" when it and the commit went
  // through, else the error.
  std::string Asked() {
    if (!FAsked.valid()) return "nothing was asked";
    if (FAsked.wait_for(std::chrono::seconds(90)) != std::future_status::ready)
      return "the statement asked for did not end within 90 s";
    return FAsked.get();
  }

private:
  bool Mysql() const { return FConnection->ProviderName() == "MySQL"; }
  std::unique_ptr<TDacConnection> FConnection;
  std::string FSide;
  std::future<std::string> FAsked;

public:
  const int64_t Id;
};

// Runs an action, once, in the thread that logs a line holding a text: the
// load's own thread, at the point it logs that line.
class TOnLogLine : public TLogAppender {
public:
  TOnLogLine(std::string part, std::function<void()> action) : FPart(std::move(part)), FAction(std::move(action)) {
    TLog::GetGlobalLogger()->AddAppender(this);
  }
  void Append(const std::string& text) override {
    if (Fired || text.find(FPart) == std::string::npos) return;
    Fired = true;
    FAction();
  }
  bool Fired = false;

private:
  std::string FPart;
  std::function<void()> FAction;
};

// Waits, within a deadline, until the server shows the session waiter
// waiting for a lock of holder; what is not seen is noted in missed.
void AwaitLockWait(TDacConnection& watcher, int64_t waiter, int64_t holder, const std::string& what,
                   std::vector<std::string>& missed) {
  if (!WaitFor([&] { return WaitsForLock(watcher, waiter, holder); }, std::chrono::seconds(30)))
    missed.push_back(what + " (not seen within 30 s)");
}

// A key checked at commit (the default of several web frameworks): the
// commit of the block that holds the row naming no parent fails and undoes
// the block. Its rows are written again alone; the bad one is rejected and
// every other row is in the table, counted as committed.
using DeferredCheckTest = TransactionFailureTest;

TEST_P(DeferredCheckTest, OnlyTheRowThatBreaksACheckAtCommitIsRejected) {
  const bool sqlite = GetParam().Name == "SQLite";
  const TParents parents(*Db, Name, sqlite);
  const std::string& parent = parents.Drop.Table;
  constexpr int Rows = 2500;
  constexpr int Bad = 1500;
  // A row given up for a text in its integer column, written in the same
  // transaction as the bad row: it is no row of that transaction when its
  // commit is refused and its rows are written again.
  constexpr int GivenUp = 1200;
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
    // Update finds every row but those of the keys 1400 to 1409, of the
    // block whose commit is refused: each is counted once as a row that
    // found none, however often its block is written. Replace finds old rows
    // it must remove.
    constexpr int Unmatched = 10;
    std::string old;
    for (int i = 0; i < Rows; ++i)
      if (i < 1400 || i >= 1400 + Unmatched)
        old += (old.empty() ? "" : ",") + std::string("(") + IntToStr(i) + ",1,'old')";
    if (update) Db->Exec("insert into " + Name + " (id, pid, name) values " + old);
    if (std::string(loadType) == "Replace") Db->Exec("insert into " + Name + " (id, pid, name) values (9999, 1, 'old')");
    std::vector<TRow> rows;
    for (int i = 0; i < Rows; ++i)
      rows.push_back({IntToStr(i), i == Bad ? "999" : i == GivenUp ? "x" : "2", "n" + IntToStr(i)});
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
    // The row given up and the row the commit refused.
    EXPECT_EQ(r.FailedRows, 2) << (r.Errors.empty() ? "" : r.Errors.back());
    EXPECT_EQ(r.BadRows, "\"1500\",\"999\",\"n1500\"\r\n");
    // Told by its place among the rows written, also when its transaction
    // was committed only after the flush (a Replace's batches).
    EXPECT_EQ(r.Rejected, std::vector<int>{Bad - 1});
    EXPECT_FALSE(writer->TargetLost());
    EXPECT_EQ(writer->GetCommittedRows(), Rows - 2);
    EXPECT_EQ(writer->GetUnmatchedRows(), update ? Unmatched : 0);
    EXPECT_EQ(Db->Rows("select count(*) from " + Name + " where pid = 2"),
              std::vector<std::string>{IntToStr(update ? 2498 - Unmatched : 2498)});
    EXPECT_EQ(Db->Count(Name), update ? Rows - Unmatched : Rows - 2);
    if (update) {
      EXPECT_EQ(Db->Rows("select name from " + Name + " where id in (1200, 1500)"),
                (std::vector<std::string>{"old", "old"}));
    }
  }
}

// A key checked at commit lets a row name a parent that comes later in the
// same transaction (a table whose rows refer to each other). When a commit
// fails and the rows are written again with the checks made at once, such a
// row must still go in: only the row naming no parent at all is rejected.
// An Upsert's rows are written again row by row, the others' in batches.
// The bad row breaks the key, or breaks no key and is refused at commit by a
// check of the table's own: then the rows naming each other are the only
// ones left waiting, and go in only when written together.
TEST_P(DeferredCheckTest, RowsNamingALaterRowOfTheirTransactionAreNotRejected) {
  if (GetParam().Name == "SQLite") GTEST_SKIP() << "SQLite checks no key of this program's connections";
  struct TDropCheck {
    TWriteDb& Db;
    std::string Name;
    ~TDropCheck() {
      try {
        Db.Exec("drop function if exists " + Name + "_check() cascade");
      } catch (const std::exception&) {
      }
    }
  } dropCheck{*Db, Name};
  // Refuses a row named "bad", not as a constraint violation.
  Db->Exec("create function " + Name + "_check() returns trigger as $$ begin if new.name = 'bad' then raise "
           "exception 'row % is refused', new.id; end if; return null; end $$ language plpgsql");
  struct Case {
    const char* LoadType;
    bool Check;             // the bad row is refused by the check, not by the key
    const char* Mode = "";  // the write mode asked for; empty: by the load type
  };
  const Case cases[] = {{"Append", false},  {"Update", false}, {"Replace", false}, {"Upsert", false},
                        {"Append", true},   {"Update", true},  {"Replace", true},  {"Upsert", true},
                        {"Replace", false, "one_by_one"}, {"Replace", true, "one_by_one"}};
  for (const Case& c : cases) {
    const char* loadType = c.LoadType;
    SCOPED_TRACE(std::string(loadType) + " " + c.Mode + (c.Check ? " refused by the check" : " refused by the key"));
    Db->DropTable(Name);
    Db->Exec("create table " + Name + " (id integer primary key, pid integer references " + Name +
             "(id) deferrable initially deferred, name varchar(20))");
    if (c.Check)
      Db->Exec("create constraint trigger " + Name + "_check after insert or update on " + Name +
               " deferrable initially deferred for each row execute function " + Name + "_check()");
    const bool update = std::string(loadType) == "Update";
    constexpr int Rows = 2500;
    if (update) {
      std::string old;
      for (int i = 0; i < Rows; ++i) old += (old.empty() ? "" : ",") + std::string("(") + IntToStr(i) + ",null,'old')";
      Db->Exec("insert into " + Name + " (id, pid, name) values " + old);
    }
    // Each even row names the odd row after it, and rows 10 and 11 name each
    // other (neither goes in without the other), as do rows 1510 and 1511,
    // of the same transaction as row 1500, which names none there is (or
    // row 0, and is the bad one for the check).
    const TRow bad = c.Check ? TRow{"1500", "0", "bad"} : TRow{"1500", "99999", "n1500"};
    std::vector<TRow> rows;
    for (int i = 0; i < Rows; ++i)
      rows.push_back(i == 1500 ? bad
                               : TRow{IntToStr(i),
                                      i == 11 || i == 1511 ? IntToStr(i - 1)
                                      : i % 2              ? "null"
                                                           : IntToStr(i + 1),
                                      "n" + IntToStr(i)});
    auto writer = Writer(loadType);
    writer->SetWriteMode(c.Mode);
    TWriteResult r = WriteRows(*writer, rows);
    EXPECT_EQ(r.FailedRows, 1) << (r.Errors.empty() ? "" : r.Errors[0]);
    EXPECT_EQ(r.BadRows, "\"" + bad[0] + "\",\"" + bad[1] + "\",\"" + bad[2] + "\"\r\n");
    EXPECT_EQ(writer->GetCommittedRows(), Rows - 1);
    EXPECT_EQ(Db->Rows("select count(*) from " + Name + " where pid = id + 1"), std::vector<std::string>{"1249"});
    EXPECT_EQ(Db->Rows("select id, pid, name from " + Name + " where id in (10, 11, 1510, 1511) order by id"),
              (std::vector<std::string>{"10|11|n10", "11|10|n11", "1510|1511|n1510", "1511|1510|n1511"}));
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

// A Replace refused at its end is written again in one transaction. A
// deadlock at that transaction's commit undoes it, and it is written again
// once more: only the bad row is rejected and every other row is committed.
// The deadlock: a check of the table's own, deferred to the commit (a
// trigger sees to it that it stays deferred while the rows are written
// again), waits first for a row a third session holds; meanwhile the other
// session waits for a parent row the load's rows named; then the check asks
// for a row the other session holds.
TEST_P(DeferredCheckTest, AReplaceWrittenAgainAfterADeadlockAtItsCommitKeepsOnlyItsBadRowOut) {
  if (GetParam().Name != "PostgreSQL") GTEST_SKIP() << "a check deferred to the commit that waits for a lock";
  const std::string parent = Name + "_p", gates = Name + "_g";
  for (const std::string& table : {parent, gates}) Db->DropTable(table);
  TDropTable dropParent{*Db, parent}, dropGates{*Db, gates};
  struct TDropFunctions {
    TWriteDb& Db;
    std::string Name;
    ~TDropFunctions() {
      for (const char* f : {"_check", "_defer"}) {
        try {
          Db.Exec("drop function if exists " + Name + f + "() cascade");
        } catch (const std::exception&) {
        }
      }
    }
  } dropFunctions{*Db, Name};
  Db->Exec("create table " + parent + " (id integer primary key)");
  Db->Exec("insert into " + parent + " (id) values (1), (2)");
  Db->Exec("create table " + gates + " (id integer primary key)");
  Db->Exec("insert into " + gates + " (id) values (1), (2)");
  constexpr int Rows = 20;
  constexpr int Bad = 3;
  // Once the rows hold no bad one (written again, the bad row rejected at
  // once), the check of the last row locks the gate rows 1 and 2.
  Db->Exec("create function " + Name + "_check() returns trigger as $$ begin if new.id = " + IntToStr(Rows - 1) +
           " and not exists (select 1 from " + Name + " where pid = 999) then perform 1 from " + gates +
           " where id = 1 for update; perform 1 from " + gates +
           " where id = 2 for update; end if; return null; end $$ language plpgsql");
  Db->Exec("create function " + Name + "_defer() returns trigger as $$ begin set constraints " + Name +
           "_check deferred; return new; end $$ language plpgsql");
  for (const char* mode : {"batch_operate", "one_by_one"}) {
    SCOPED_TRACE(mode);
    Db->DropTable(Name);
    Db->Exec("create table " + Name + " (id integer primary key, pid integer references " + parent +
             "(id) deferrable initially deferred, name varchar(20))");
    Db->Exec("create constraint trigger " + Name + "_check after insert on " + Name +
             " deferrable initially deferred for each row execute function " + Name + "_check()");
    Db->Exec("create trigger " + Name + "_defer before insert on " + Name + " for each row execute function " + Name +
             "_defer()");
    Db->Exec("insert into " + Name + " (id, pid, name) values (9999, 1, 'old')");
    std::vector<TRow> rows;
    for (int i = 0; i < Rows; ++i) rows.push_back({IntToStr(i), i == Bad ? "999" : "2", "n" + IntToStr(i)});
    const int64_t load = SessionIdOf(Db->Connection());
    auto writer = Writer("Replace");
    writer->SetWriteMode(mode);
    TRowFeeder feeder(*writer);
    feeder.Write(rows);
    auto gate = Db->OtherConnection();
    const int64_t gateId = SessionIdOf(*gate);
    gate->StartTransaction();
    gate->ExecSQL("select id from " + gates + " where id = 1 for update");
    TOtherSession other(*Db, "");
    other.Take("select id from " + gates + " where id = 2 for update");
    std::vector<std::string> missed;
    std::thread arranger([&] {
      try {
        auto watcher = Db->OtherConnection();
        AwaitLockWait(*watcher, load, gateId, "the commit of the rows written again waiting at the gate", missed);
        other.AskThenCommit("select id from " + parent + " where id = 2 for update");
        AwaitLockWait(*watcher, other.Id, load, "the other session waiting for the load's parent row", missed);
      } catch (const std::exception& e) {
        missed.push_back(e.what());
      }
      gate->Rollback();
    });
    TWriteResult r = feeder.End();
    arranger.join();
    EXPECT_EQ(missed, std::vector<std::string>{});
    EXPECT_EQ(other.Asked(), "") << "the other session was undone";
    EXPECT_EQ(r.FailedRows, 1) << (r.Errors.empty() ? "" : r.Errors[0]);
    EXPECT_EQ(r.BadRows, "\"3\",\"999\",\"n3\"\r\n");
    EXPECT_FALSE(writer->TargetLost());
    EXPECT_EQ(writer->GetCommittedRows(), Rows - 1);
    EXPECT_EQ(Db->Rows("select count(*) from " + Name + " where pid = 2"), std::vector<std::string>{IntToStr(Rows - 1)});
    EXPECT_EQ(Db->Count(Name), Rows - 1);
  }
}

// Past the refusals allowed, the rows written again after a refused commit
// stop at the refusal that passes them, in the order of the rows: the rows
// before it are committed or refused, it is told after the refusals
// allowed (as the converter counts them), and the rows after it are not
// written. A deferred unique key stops every load type, also at a flush (a
// Replace is then not committed; through ODBC it cleared the table first,
// for good, and goes on as an Append); a key naming no row stops an Append,
// whose batches are written again as a whole. A row naming no row that an
// Upsert flushed past waits for the rows of later blocks: refused only at
// the end of the work, after the rows after it were committed, it stops
// nothing, and every such row is refused, as where SQLite, which checks a
// deferred key only by committing, refuses rows.
TEST_P(DeferredCheckTest, RefusalsFoundWhileRowsAreWrittenAgainStopAtTheRefusalsAllowed) {
  const bool sqlite = GetParam().Name == "SQLite";
  const TParents parents(*Db, Name, sqlite);
  const std::string& parent = parents.Drop.Table;
  constexpr int Rows = 900;
  const std::vector<int> bad{100, 300, 500, 700};
  struct Case {
    const char* LoadType;
    bool Unique;  // the bad rows break a deferred unique key, else a deferred foreign key
    const char* Mode = "";  // the write mode asked for; empty: by the load type
    bool Flush = false;     // the rows are flushed before the end of the work
  };
  std::vector<Case> cases;
  if (!sqlite) {
    cases = {{"Append", true},  {"Upsert", true},  {"Update", true, "", true}, {"Replace", true},
             {"Replace", true, "one_by_one"}, {"Append", false}, {"Upsert", false, "", true}};
  } else {
    cases = {{"Upsert", false}, {"Update", false}};
  }
  for (const Case& c : cases) {
    const std::string loadType = c.LoadType;
    SCOPED_TRACE(loadType + " " + c.Mode + (c.Unique ? " unique" : " foreign") + (c.Flush ? " flushed" : ""));
    Db->DropTable(Name);
    Db->Exec("create table " + Name + " (id integer primary key, pid integer references " + parent +
             "(id) deferrable initially deferred, name varchar(20)" + (c.Unique ? " unique deferrable initially deferred" : "") +
             ")");
    const bool update = loadType == "Update", replace = loadType == "Replace";
    // Through ODBC a Replace clears the table before its rows, as an Append.
    const bool undone = replace && GetParam().Name != "OdbcPostgreSQL";
    if (update) {
      std::string old;
      for (int i = 0; i < Rows; ++i) old += (i ? ",(" : "(") + IntToStr(i) + ",1,'o" + IntToStr(i) + "')";
      Db->Exec("insert into " + Name + " (id, pid, name) values " + old);
    }
    if (replace) Db->Exec("insert into " + Name + " (id, pid, name) values (9999, 1, 'old')");
    // Row 0 and the bad rows share a name; or the bad rows name no parent.
    std::vector<TRow> rows;
    for (int i = 0; i < Rows; ++i) {
      const bool isBad = std::find(bad.begin(), bad.end(), i) != bad.end();
      rows.push_back({IntToStr(i), !c.Unique && isBad ? "999" : "2",
                      c.Unique && (isBad || i == 0) ? "dup" : "n" + IntToStr(i)});
    }
    auto writer = Writer(loadType);
    writer->SetWriteMode(c.Mode);
    writer->SetRefusalsAllowed(2);
    TRowFeeder feeder(*writer);
    feeder.Write(rows);
    if (c.Flush) feeder.Flush();
    TWriteResult r = feeder.End();
    EXPECT_FALSE(writer->TargetLost());
    const std::string written = "select count(*) from " + Name + " where pid = 2";
    if (sqlite || (c.Flush && !c.Unique)) {
      // Every bad row is refused, and nothing stops.
      EXPECT_FALSE(writer->StoppedAtRefusals());
      EXPECT_EQ(r.FailedRows, 4) << (r.Errors.empty() ? "" : r.Errors.back());
      for (int i : bad)
        EXPECT_NE(r.BadRows.find("\"" + IntToStr(i) + "\",\"999\""), std::string::npos) << i << "\n" << r.BadRows;
      EXPECT_EQ(writer->GetCommittedRows(), Rows - 4);
      EXPECT_EQ(Db->Rows(written), std::vector<std::string>{IntToStr(Rows - 4)});
      continue;
    }
    EXPECT_TRUE(writer->StoppedAtRefusals());
    // The third refusal, after the two allowed, is where the rows stopped.
    EXPECT_EQ(r.Rejected, std::vector<int>(bad.begin(), bad.begin() + 3)) << (r.Errors.empty() ? "" : r.Errors.back());
    if (undone) {
      EXPECT_EQ(writer->GetCommittedRows(), 0);
      EXPECT_EQ(writer->GetReplaceOutcome(), TDataWriter::TReplaceOutcome::OldRowsKept);
      EXPECT_EQ(Db->Rows("select id, name from " + Name), std::vector<std::string>{"9999|old"});
      continue;
    }
    // The rows before the third bad row less the two before it.
    EXPECT_EQ(writer->GetCommittedRows(), 498);
    EXPECT_EQ(Db->Rows(written), std::vector<std::string>{"498"});
    EXPECT_EQ(Db->Rows(written + " and id > 500"), std::vector<std::string>{"0"});
    EXPECT_EQ(Db->Count(Name), update ? Rows : 498);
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

// A statement error that ends the whole transaction (a key declared ON
// CONFLICT ROLLBACK, a trigger's RAISE(ROLLBACK)) is no row's own failure:
// the rows written before it in the transaction are gone with it. The work
// fails, row by row and in batches alike; no row after it is written, and
// the rows counted as committed are those the table holds.
using StatementRollbackTest = TransactionFailureTest;

TEST_P(StatementRollbackTest, AStatementErrorThatUndoesTheTransactionFailsTheWork) {
  constexpr int Rows = 2500;
  constexpr int Bad = 1500;
  struct Case {
    const char* What;
    const char* Key;      // after the id column
    const char* Trigger;  // made after the table ("": none)
    const char* BadRow;   // the values of row Bad
  };
  const Case cases[] = {
      {"a key on conflict rollback", " primary key on conflict rollback", "", "1|dup"},
      {"a trigger raising rollback", " primary key",
       "create trigger %s_t before insert on %s when new.name = 'bad' begin select raise(rollback, 'refused'); end",
       "1500|bad"},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"one_by_one", "batch_operate"}) {
      SCOPED_TRACE(std::string(c.What) + " " + mode);
      Db->DropTable(Name);
      Db->Exec("create table " + Name + " (id integer" + c.Key + ", name varchar(20))");
      if (*c.Trigger) Db->Exec(Format(c.Trigger, Name, Name));
      std::vector<TRow> rows = NamedRows(1, Rows);
      const std::vector<std::string> bad = SplitString(c.BadRow, "|");
      rows[Bad - 1] = {bad[0], bad[1]};
      auto writer = Writer("Append");
      writer->SetWriteMode(mode);
      TWriteResult r = WriteRows(*writer, rows);
      EXPECT_FALSE(r.Errors.empty());
      EXPECT_TRUE(writer->TargetLost());
      EXPECT_EQ(writer->GetCommittedRows(), Db->Count(Name));
      EXPECT_LT(Db->Count(Name), Bad - 1) << "the rows of the undone transaction are gone";
      EXPECT_EQ(Db->Rows("select count(*) from " + Name + " where id >= " + IntToStr(Bad)),
                std::vector<std::string>{"0"});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, StatementRollbackTest, ::testing::ValuesIn(Targets({"SQLite"})),
                         [](const auto& info) { return info.param.Name; });

// Two sessions lock the same rows in opposite orders: the server undoes the
// load's open transaction (MariaDB rolls back the whole transaction of the
// victim; PostgreSQL fails the statement). The load writes the undone rows
// again once the other session is through: none is lost, and only rows that
// then fail by themselves are rejected. A second deadlock met while the rows
// are written again is met the same way, and the rows after them go into a
// transaction of their own again. Each step waits for the server to show the
// lock wait it needs, and the load is always the session undone.
using DeadlockTest = TransactionFailureTest;

TEST_P(DeadlockTest, ALoadChosenAsADeadlockVictimWritesItsRowsAgain) {
  const std::string side = Name + "_w";
  TDropTable dropSide{*Db, side};
  // Upsert (row by row) meets rows the other session updates; Append meets
  // keys the other session inserts, which it then keeps, in its third
  // batch (the batches before, written in the same transaction, are undone
  // with it).
  struct Case {
    const char* LoadType;
    const char* Other;  // a statement that takes the key %d
    int Rows;
    int First, Second;  // the load holds the first key, the other session the second
    int Held;           // once these rows are written the load holds the first key (its batch completed)
    int Replayed;       // the last row written again
    // While the rows are written again they wait at this key, held by a
    // third session, so that the other session can wait for the key before
    // it; it holds the key after. No commit of the rows falls between them.
    int Gate;
    int Past;  // rows written before those after the replay are looked for from another session
    int Rejected;
  };
  const Case cases[] = {
      {"Upsert", "update %s set name = 'other' where id = %d", 40, 5, 20, 5, 20, 10, 25, 0},
      {"Append", "insert into %s (id, name) values (%d, 'other')", 6000, 990, 2990, 2000, 3000, 1026, 5000, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.LoadType);
    const bool upsert = std::string(c.LoadType) == "Upsert";
    Db->DropTable(Name);
    Db->DropTable(side);
    Db->Exec("create table " + Name + " (id integer primary key, name varchar(20))");
    Db->Exec("create table " + side + " (id integer)");
    if (upsert) {
      std::string values;
      for (int i = 1; i <= c.Rows; ++i) values += (values.empty() ? "" : ",") + std::string("(") + IntToStr(i) + ",'old')";
      Db->Exec("insert into " + Name + " (id, name) values " + values);
    }
    auto key = [&](int id) { return Format(c.Other, Name, id); };
    const int64_t load = SessionIdOf(Db->Connection());
    auto watcher = Db->OtherConnection();
    TOtherSession other(*Db, side);
    auto gate = Db->OtherConnection();
    const int64_t gateId = SessionIdOf(*gate);
    std::vector<std::string> missed;   // steps not seen as arranged (the main thread's)
    std::vector<std::string> missed2;  // the same of the second deadlock
    std::string firstAsked = "(the rows were not written again)", secondAsked = "(no second deadlock was arranged)";
    std::thread arranger;
    // The second deadlock, once the load says it writes the rows again: a
    // third session holds the gate; the other session takes the key after
    // it and, once the rows wait at the gate, asks for the key before it.
    TOnLogLine again("written again", [&] {
      firstAsked = other.Asked();
      try {
        gate->StartTransaction();
        gate->ExecSQL(key(c.Gate));
        other.Take(key(c.Gate + 1));
      } catch (const std::exception& e) {
        missed2.push_back(std::string("the second deadlock could not be arranged: ") + e.what());
        if (gate->InTransaction()) gate->Rollback();
        return;
      }
      arranger = std::thread([&] {
        try {
          auto watcher2 = Db->OtherConnection();
          AwaitLockWait(*watcher2, load, gateId, "the rows written again waiting at the gate", missed2);
          other.AskThenCommit(key(c.Gate - 1));
          AwaitLockWait(*watcher2, other.Id, load, "the other session waiting for the rows written again", missed2);
        } catch (const std::exception& e) {
          missed2.push_back(e.what());
        }
        gate->Rollback();
      });
    });

    other.Take(key(c.Second));
    auto writer = Writer(c.LoadType);
    TRowFeeder feeder(*writer);
    feeder.Write(NamedRows(1, c.Held));
    other.AskThenCommit(key(c.First));
    AwaitLockWait(*watcher, other.Id, load, "the other session waiting for the load's first key", missed);
    feeder.Write(NamedRows(c.Held + 1, c.Past));
    if (arranger.joinable()) {
      arranger.join();
      secondAsked = other.Asked();
    }
    // The rows after those written again are in a transaction of their own:
    // another session does not see them before the writer commits.
    TDacQuery q(watcher.get());
    q.SetSQL("select count(*) from " + Name + " where id > " + IntToStr(c.Replayed) + " and name = concat('n', id)");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsLargeInt(), 0) << "rows after the replay were committed before the writer's commit";
    q.Close();
    feeder.Write(NamedRows(c.Past + 1, c.Rows));
    TWriteResult r = feeder.End();
    again.DetachFromLoggers();

    EXPECT_EQ(missed, std::vector<std::string>{});
    EXPECT_EQ(missed2, std::vector<std::string>{});
    EXPECT_TRUE(again.Fired) << "the load did not write its rows again";
    EXPECT_EQ(firstAsked, "") << "the other session was undone in the first deadlock";
    EXPECT_EQ(secondAsked, "") << "the other session was undone in the second deadlock";
    EXPECT_EQ(r.FailedRows, c.Rejected) << (r.Errors.empty() ? "" : r.Errors[0]);
    EXPECT_EQ(writer->GetCommittedRows(), c.Rows - c.Rejected);
    EXPECT_FALSE(writer->TargetLost());
    const std::vector<std::string> others =
        upsert ? std::vector<std::string>{}
               : std::vector<std::string>{IntToStr(c.First) + "|other", IntToStr(c.Gate - 1) + "|other",
                                          IntToStr(c.Gate + 1) + "|other", IntToStr(c.Second) + "|other"};
    EXPECT_EQ(Db->Rows("select id, name from " + Name + " where name <> concat('n', id) order by id"), others);
    EXPECT_EQ(Db->Count(Name), c.Rows);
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
// keys): the writer names them and the rows removed, once the clearing is
// done; not a table that lost no row. Through ODBC as well, where the
// driver names the server.
using ReplaceCascadeTest = TransactionFailureTest;

TEST_P(ReplaceCascadeTest, TheClearingTellsTheRowsOfOtherTablesItRemoved) {
  const std::string child = Name + "_c", empty = Name + "_e";
  Db->DropTable(child);
  Db->DropTable(empty);
  TDropTable dropChild{*Db, child}, dropEmpty{*Db, empty};
  const bool sqlite = GetParam().Name == "SQLite";
  for (const bool keysChecked : {false, true}) {
    SCOPED_TRACE(keysChecked ? "keys checked" : "keys not checked");
    if (sqlite) Db->Exec(keysChecked ? "PRAGMA foreign_keys = ON" : "PRAGMA foreign_keys = OFF");
    else if (!keysChecked) continue;
    Db->DropTable(child);
    Db->DropTable(empty);
    Db->DropTable(Name);
    Db->Exec("create table " + Name + " (id integer primary key, name varchar(20))");
    for (const std::string& referring : {child, empty})
      Db->Exec("create table " + referring + " (pid integer, foreign key (pid) references " + Name +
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
    EXPECT_EQ(warnings[0].find(empty), std::string::npos) << warnings[0];
  }
  if (sqlite) Db->Exec("PRAGMA foreign_keys = OFF");
}

INSTANTIATE_TEST_SUITE_P(Targets, ReplaceTest, ::testing::ValuesIn(Targets({"SQLite", "PostgreSQL", "MySQL"})),
                         [](const auto& info) { return info.param.Name; });
INSTANTIATE_TEST_SUITE_P(Targets, ReplaceCascadeTest,
                         ::testing::ValuesIn(Targets({"SQLite", "PostgreSQL", "MySQL", "OdbcPostgreSQL", "OdbcMySQL"})),
                         [](const auto& info) { return info.param.Name; });

}  // namespace

TEST(WriteFailureKind, MemoryRunOutStopsTheWorkAndRejectsNoRow) {
  // However it is reported (the C++ library's std::bad_alloc, a server's or
  // driver's out-of-memory state), no row is at fault and none would go in
  // written again: the work stops.
  struct Case {
    const char* what;
    std::function<void()> raise;
  };
  const Case cases[] = {
      {"std::bad_alloc", [] { throw std::bad_alloc(); }},
      {"std::length_error", [] { throw std::length_error("basic_string::_M_create"); }},
      {"PostgreSQL out_of_memory", [] { throw EDacError("out of memory", "53200"); }},
      {"ODBC memory allocation error", [] { throw EDacError("[unixODBC]Memory allocation error", "HY001"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.raise();
    } catch (const std::exception& e) {
      for (bool atCommit : {false, true})
        EXPECT_EQ(TDBWriteExecutor::ClassifyFailure(e, nullptr, atCommit, true), TWriteFailure::Stop);
    }
  }
  // A row's own failure stays the row's.
  try {
    throw EDacError("value too long for type character varying(3)", "22001");
  } catch (const std::exception& e) {
    EXPECT_EQ(TDBWriteExecutor::ClassifyFailure(e, nullptr, false, true), TWriteFailure::Row);
  }
}

TEST(WriteFailureKind, MariaDbOutOfMemoryStopsTheWork) {
  // MariaDB's ER_OUTOFMEMORY, ER_OUT_OF_SORTMEMORY, ER_OUT_OF_RESOURCES and
  // the client's CR_OUT_OF_MEMORY name no row either (told by the
  // connection's provider; no server is asked).
  TDacConnection connection;
  connection.SetProviderName("MySQL");
  for (int code : {1037, 1038, 1041, 2008}) {
    SCOPED_TRACE(code);
    try {
      throw EDacError("Out of memory", "HY000", code);
    } catch (const std::exception& e) {
      EXPECT_EQ(TDBWriteExecutor::ClassifyFailure(e, &connection, false, false), TWriteFailure::Stop);
    }
  }
  try {
    throw EDacError("Data too long for column 'v' at row 1", "22001", 1406);
  } catch (const std::exception& e) {
    EXPECT_EQ(TDBWriteExecutor::ClassifyFailure(e, &connection, false, false), TWriteFailure::Row);
  }
}
