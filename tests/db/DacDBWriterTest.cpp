// The database writer on every test database: the load types with both
// executors, commits, the replay of a failed batch, the error cut, exact
// numbers, and the faults a batch could carry over between rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/SysUtils.h"
#include "dac/DacQuery.h"
#include "db/BatchOperateExecutor.h"
#include "db/TestTableName.h"
#include "db/WriteTestSupport.h"

namespace {

class DacDBWriterTest : public TServerTableTest {
protected:
  void SetUp() override {
    TServerTableTest::SetUp();
    if (IsSkipped()) return;
    const TDacTarget& t = GetParam();
    Db->Exec("create table " + Name + " (id " + t.BigInt + " primary key, name " + t.VarChar + ", amount " + t.Decimal +
             ", qty integer, note " + t.VarChar + ")");
  }

  // The table's structure for a load type; batch: the write mode follows the
  // load type (batches for Append and Replace), else every row goes alone.
  std::unique_ptr<TDacDBWriter> Writer(const std::string& loadType, bool batch) {
    auto writer = TableWriter(*Db, Struct, Name, loadType);
    writer->SetModeByLoadType(batch);
    return writer;
  }

  std::vector<std::string> Table() { return Db->Rows("select id, name, amount, qty, note from " + Name + " order by id"); }

  static std::vector<TRow> Numbered(int from, int count, const std::string& name = "n") {
    std::vector<TRow> rows;
    for (int i = from; i < from + count; ++i) rows.push_back({IntToStr(i), name + IntToStr(i), "1.50", "2", "x"});
    return rows;
  }

  std::unique_ptr<TDBTableStruct> Struct;
};

struct TLoadCase {
  const char* LoadType;
  bool Batch;
  std::vector<std::string> Expected;
};

TEST_P(DacDBWriterTest, LoadTypesWriteTheTableAsTheyShould) {
  const TLoadCase cases[] = {
      {"Append", false, {"1|old1|1.00|1|a", "2|old2|2.00|2|b", "3|new3|3.50|30|c", "4|new4|4.50|40|"}},
      {"Append", true, {"1|old1|1.00|1|a", "2|old2|2.00|2|b", "3|new3|3.50|30|c", "4|new4|4.50|40|"}},
      {"Replace", false, {"3|new3|3.50|30|c", "4|new4|4.50|40|"}},
      {"replace", true, {"3|new3|3.50|30|c", "4|new4|4.50|40|"}},
      {"Update", false, {"1|old1|1.00|1|a", "2|new2|2.50|20|NULL"}},
      {"Upsert", false, {"1|old1|1.00|1|a", "2|new2|2.50|20|NULL", "3|new3|3.50|30|c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.LoadType) + (c.Batch ? " batch" : " row by row"));
    Db->Exec("delete from " + Name);
    Db->Exec("insert into " + Name + " values (1, 'old1', '1.00', 1, 'a')");
    Db->Exec("insert into " + Name + " values (2, 'old2', '2.00', 2, 'b')");
    auto writer = Writer(c.LoadType, c.Batch);
    std::vector<TRow> rows = std::string(c.LoadType) == "Update" || std::string(c.LoadType) == "Upsert"
                                 ? std::vector<TRow>{{"2", "new2", "2.50", "20", "null"},
                                                     {"3", "new3", "3.50", "30", "c"}}
                                 : std::vector<TRow>{{"3", "new3", "3.50", "30", "c"}, {"4", "new4", "4.50", "40", ""}};
    TWriteResult r = WriteRows(*writer, rows);
    EXPECT_TRUE(r.Errors.empty()) << (r.Errors.empty() ? "" : r.Errors[0]);
    EXPECT_EQ(writer->GetWriteMode(), c.Batch ? "batch_operate" : "one_by_one");
    EXPECT_EQ(Table(), c.Expected);
  }
}

TEST_P(DacDBWriterTest, BooleanTextsWithoutAValueStoreNull) {
  // "N/A" in any letter case and an empty text: an update or upsert of a set
  // flag, and a batch, leave no value.
  Db->DropTable(Name);
  Db->Exec("create table " + Name + " (id " + GetParam().BigInt + " primary key, flag " + GetParam().Bool + ")");
  const TLoadCase cases[] = {{"Update", false, {}}, {"Upsert", false, {}}, {"Append", true, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.LoadType) + (c.Batch ? " batch" : " row by row"));
    Db->Exec("delete from " + Name);
    if (!c.Batch) Db->Exec("insert into " + Name + " values (1, TRUE), (2, TRUE), (3, TRUE)");
    auto writer = Writer(c.LoadType, c.Batch);
    TWriteResult r = WriteRows(*writer, {{"1", "N/A"}, {"2", "n/a"}, {"3", ""}});
    EXPECT_TRUE(r.Errors.empty()) << (r.Errors.empty() ? "" : r.Errors[0]);
    EXPECT_EQ(Db->Rows("select id, flag from " + Name + " order by id"),
              (std::vector<std::string>{"1|NULL", "2|NULL", "3|NULL"}));
  }
}

TEST_P(DacDBWriterTest, CommitsComeEveryIntervalOfRows) {
  // Rows become visible to another session when they are committed. Row by
  // row: at the kind's commit interval (PostgreSQL too: each row runs in a
  // savepoint of the transaction). Batches share a transaction up to the
  // flush, except through ODBC, where each batch commits on its own.
  auto other = Db->OtherConnection();
  auto visible = [&] {
    TDacQuery q(other.get());
    q.SetSQL("select count(*) from " + Name);
    q.Open();
    return q.Fields(0).AsLargeInt();
  };
  const std::string kind = FactoryKindOf(GetParam());
  const int interval = kind == "MySQL" ? 50 : 1000;
  for (bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "batch" : "row by row");
    Db->Exec("delete from " + Name);
    auto writer = Writer("Append", batch);
    writer->BeforeWork();
    std::vector<TRow> rows = Numbered(0, 1200);
    std::vector<int64_t> seen;
    for (size_t i = 0; i < rows.size(); ++i) {
      writer->BeginRow();
      for (size_t c = 0; c < rows[i].size(); ++c) writer->SetValue(static_cast<int>(c), rows[i][c]);
      writer->Write();
      if (i + 1 == 999 || i + 1 == 1000 || i + 1 == 1170) seen.push_back(visible());
    }
    if (batch) writer->FlushBatch();
    writer->AfterWork();
    seen.push_back(visible());
    std::vector<int64_t> expected;
    if (batch && kind == "ODBC")
      expected = {0, 1000, 1000, 1200};
    else if (batch)
      expected = {0, 0, 0, 1200};
    else
      expected = {999 / interval * interval, 1000 / interval * interval, 1170 / interval * interval, 1200};
    EXPECT_EQ(seen, expected);
  }
}

TEST_P(DacDBWriterTest, ARowFailingRowByRowUndoesOnlyItselfAndTheOthersAreCommitted) {
  // Rows 600 and 1100 repeat ids: each fails with its own error, the rows
  // after it go on in the same transaction and every other row stays.
  auto rows = Numbered(0, 1200);
  rows[600][0] = "5";
  rows[1100][0] = "7";
  for (const char* loadType : {"Append", "Upsert"}) {
    SCOPED_TRACE(loadType);
    Db->Exec("delete from " + Name);
    auto writer = Writer(loadType, false);
    TWriteResult r = WriteRows(*writer, rows);
    if (std::string(loadType) == "Append") {
      ASSERT_EQ(r.Errors.size(), 2u);
      EXPECT_EQ(r.FailedRows, 2);
      EXPECT_EQ(Db->Count(Name), 1198);
      EXPECT_EQ(Db->Rows("select name from " + Name + " where id in (5, 7, 599, 601, 1199) order by id"),
                (std::vector<std::string>{"n5", "n7", "n599", "n601", "n1199"}));
    } else {
      EXPECT_TRUE(r.Errors.empty()) << r.Errors[0];
      EXPECT_EQ(Db->Count(Name), 1198);
      EXPECT_EQ(Db->Rows("select name from " + Name + " where id in (5, 7) order by id"),
                (std::vector<std::string>{"n600", "n1100"}));
    }
  }
}

TEST_P(DacDBWriterTest, AFailedBatchIsReplayedRowByRowAndOnlyItsBadRowsAreReported) {
  // Ids 1003 and 1007 are there already: the second batch fails as a whole
  // and its rows are written one by one.
  Db->Exec("insert into " + Name + " (id, name) values (1003, 'there')");
  Db->Exec("insert into " + Name + " (id, name) values (1007, 'there')");
  auto writer = Writer("Append", true);
  TWriteResult r = WriteRows(*writer, Numbered(0, 2500));
  ASSERT_EQ(r.Errors.size(), 1u);
  EXPECT_EQ(r.Errors[0], "Write error at index:  1003 1007");
  EXPECT_EQ(r.FailedRows, 2);
  EXPECT_EQ(r.BadRows, "\"1003\",\"n1003\",\"1.50\",\"2\",\"x\"\r\n\"1007\",\"n1007\",\"1.50\",\"2\",\"x\"\r\n");
  EXPECT_TRUE(StartsStr("At: 1003, ", r.ErrorText)) << r.ErrorText;
  EXPECT_NE(r.ErrorText.find("At: 1007, "), std::string::npos) << r.ErrorText;
  EXPECT_EQ(Db->Count(Name), 2500);
  EXPECT_EQ(Db->Rows("select name from " + Name + " where id in (1003, 1007, 1999, 2499) order by id"),
            (std::vector<std::string>{"there", "there", "n1999", "n2499"}));
}

TEST_P(DacDBWriterTest, EveryFailedBatchHandsOverItsOwnRejectedRows) {
  // Two batches fail one after the other: the rows rejected by the second
  // are reported as those of the first were, and only they.
  Db->Exec("insert into " + Name + " (id, name) values (5, 'there')");
  Db->Exec("insert into " + Name + " (id, name) values (1500, 'there')");
  auto writer = Writer("Append", true);
  TWriteResult r = WriteRows(*writer, Numbered(0, 2000));
  EXPECT_EQ(r.Errors, (std::vector<std::string>{"Write error at index:  5", "Write error at index:  1500"}));
  EXPECT_EQ(r.FailedRows, 2);
  EXPECT_EQ(r.BadRows, "\"5\",\"n5\",\"1.50\",\"2\",\"x\"\r\n\"1500\",\"n1500\",\"1.50\",\"2\",\"x\"\r\n");
  EXPECT_TRUE(StartsStr("At: 1500, ", r.ErrorText)) << r.ErrorText;
  EXPECT_EQ(Db->Count(Name), 2000);
}

TEST_P(DacDBWriterTest, AFailedBatchAndFailedLastRowsAtTheFlushAreBothReported) {
  // The last full batch and the rows the flush writes both fail: neither
  // batch's rejected rows may get lost, nor their good rows.
  Db->Exec("insert into " + Name + " (id, name) values (5, 'there')");
  Db->Exec("insert into " + Name + " (id, name) values (1200, 'there')");
  auto writer = Writer("Append", true);
  TWriteResult r = WriteRows(*writer, Numbered(0, 1500));
  std::string errors;
  for (const auto& e : r.Errors) errors += e + "\n";
  EXPECT_NE(errors.find(" 5"), std::string::npos) << errors;
  EXPECT_NE(errors.find(" 1200"), std::string::npos) << errors;
  EXPECT_EQ(r.FailedRows, 2);
  EXPECT_EQ(r.BadRows, "\"5\",\"n5\",\"1.50\",\"2\",\"x\"\r\n\"1200\",\"n1200\",\"1.50\",\"2\",\"x\"\r\n");
  EXPECT_NE(r.ErrorText.find("At: 1200, "), std::string::npos) << r.ErrorText;
  EXPECT_EQ(Db->Count(Name), 1500);
  EXPECT_EQ(Db->Rows("select name from " + Name + " where id in (4, 5, 999, 1000, 1200, 1499) order by id"),
            (std::vector<std::string>{"n4", "there", "n999", "n1000", "there", "n1499"}));
}

TEST_P(DacDBWriterTest, AFailedCommitOfSharedBatchesRejectsOnlyTheRowThatBreaksTheCheck) {
  // A key checked only at commit: the commit of the batches that hold the
  // second "5" fails and takes them all back. They are written again one by
  // one with the check made at once: only the duplicate is rejected, the
  // others load, and so do the rows after them.
  if (FactoryKindOf(GetParam()) != "PostgreSQL") GTEST_SKIP() << "a check deferred to the commit";
  Db->DropTable(Name);
  Db->Exec("create table " + Name +
           " (id bigint unique deferrable initially deferred, name varchar(20), amount numeric(12,2), qty integer, "
           "note varchar(20))");
  // Second case: the rows after it fail as a batch too (a name too long),
  // and their report comes in the same call as the failed commit: neither
  // rejected row may get lost.
  for (bool lastBatchFails : {false, true}) {
    SCOPED_TRACE(lastBatchFails ? "the last batch fails too" : "the last batch is good");
    Db->Exec("delete from " + Name);
    auto rows = Numbered(0, 100500);
    rows[99999][0] = "5";
    if (lastBatchFails) rows[100200][1] = std::string(30, 'x');
    auto writer = Writer("Append", true);
    TWriteResult r = WriteRows(*writer, rows);
    EXPECT_EQ(Db->Count(Name), lastBatchFails ? 100498 : 100499);
    EXPECT_EQ(Db->Rows("select count(*) from " + Name + " where id = 5"), std::vector<std::string>{"1"});
    EXPECT_EQ(writer->GetCommittedRows(), Db->Count(Name));
    ASSERT_FALSE(r.Errors.empty());
    EXPECT_EQ(r.FailedRows, lastBatchFails ? 2 : 1);
    EXPECT_NE(r.BadRows.find("\"5\",\"n99999\""), std::string::npos) << r.BadRows;
    if (lastBatchFails) {
      EXPECT_NE(r.BadRows.find("\"100200\",\"" + std::string(30, 'x') + "\",\"1.50\",\"2\",\"x\"\r\n"),
                std::string::npos)
          << r.BadRows;
    }
  }
}

TEST_P(DacDBWriterTest, RowsAfterAFailedFlushAreWrittenOnce) {
  // The flush's batch fails and is replayed; the rows written after it form
  // a new batch, which must not run the flushed rows' array rows again (on a
  // table without a key nothing would stop them).
  Db->DropTable(Name);
  const TDacTarget& t = GetParam();
  Db->Exec("create table " + Name + " (id " + t.BigInt + ", name " + t.VarChar + ", amount " + t.Decimal +
           ", qty integer check (qty < 1000), note " + t.VarChar + ")");
  auto writer = Writer("Append", true);
  writer->BeforeWork();
  auto write = [&](const std::vector<TRow>& rows) {
    for (const auto& row : rows) {
      writer->BeginRow();
      for (size_t c = 0; c < row.size(); ++c) writer->SetValue(static_cast<int>(c), row[c]);
      writer->Write();
    }
  };
  auto rows = Numbered(0, 3);
  rows[1][3] = "5000";  // against the check: the batch fails, the row alone too
  write(rows);
  EXPECT_ANY_THROW(writer->FlushBatch());
  write(Numbered(10, 2));
  writer->FlushBatch();
  writer->AfterWork();
  EXPECT_EQ(Db->Rows("select id from " + Name + " order by id"), (std::vector<std::string>{"0", "2", "10", "11"}));
}

TEST_P(DacDBWriterTest, ARowGivenUpJustBeforeAFlushIsNeitherReplayedNorCarriedOver) {
  // The last row before the flush fails on its quantity and is given up; the
  // flush's batch fails on a key that is there already and is replayed: the
  // given-up row must not be written, and the rows after the flush (the next
  // workbook of a load into one table) start afresh.
  Db->Exec("insert into " + Name + " (id, name) values (3, 'there')");
  auto writer = Writer("Append", true);
  writer->BeforeWork();
  auto write = [&](const TRow& row) {
    writer->BeginRow();
    for (size_t c = 0; c < row.size(); ++c) {
      try {
        writer->SetValue(static_cast<int>(c), row[c]);
      } catch (const std::exception&) {
        return;  // given up, as the converter does
      }
    }
    writer->Write();
  };
  write({"1", "one", "1.00", "1", "a"});
  write({"3", "three", "3.00", "3", "c"});
  write({"4", "four", "4.00", "many", "d"});
  try {
    writer->FlushBatch();
    ADD_FAILURE() << "the batch with id 3 was written";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "Write error at index:  1");
  }
  EXPECT_EQ(writer->GetBadRowsText(), "\"3\",\"three\",\"3.00\",\"3\",\"c\"\r\n");
  write({"6", "six", "6.00", "many", "f"});
  write({"5", "five", "5.00", "5", "e"});
  writer->FlushBatch();
  writer->AfterWork();
  EXPECT_EQ(Table(), (std::vector<std::string>{"1|one|1.00|1|a", "3|there|NULL|NULL|NULL", "5|five|5.00|5|e"}));
}

TEST_P(DacDBWriterTest, DetailedErrorsStopAtFiftyInARun) {
  for (int id = 100; id < 160; ++id) Db->Exec("insert into " + Name + " (id) values (" + IntToStr(id) + ")");
  auto writer = Writer("Append", true);
  TWriteResult r = WriteRows(*writer, Numbered(0, 300));
  EXPECT_EQ(r.FailedRows, 60);
  TStringList lines;
  lines.SetText(r.ErrorText);
  int detailed = 0;
  for (const auto& line : lines) detailed += StartsStr("At: ", line) ? 1 : 0;
  EXPECT_EQ(detailed, 50);
  EXPECT_EQ(lines[lines.Count() - 1], "Write Error Count>50");
  EXPECT_EQ(Db->Count(Name), 300);
}

TEST_P(DacDBWriterTest, LargeIntegersAndDecimalsArriveExactly) {
  // A 19-digit id and a 20-digit decimal: a double would round both.
  const std::string decimal = "123456789012345678.91";
  for (bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "batch" : "row by row");
    Db->Exec("delete from " + Name);
    auto writer = Writer("Append", batch);
    TWriteResult r = WriteRows(*writer, {{"9223372036854775807", "big", decimal, "-2147483648", "y"},
                                         {"-9223372036854775807", "small", "-0.01", "0", "z"}});
    ASSERT_TRUE(r.Errors.empty()) << r.Errors[0];
    EXPECT_EQ(Db->Rows("select id, amount, qty from " + Name + " order by id"),
              (std::vector<std::string>{"-9223372036854775807|-0.01|0",
                                        "9223372036854775807|" + decimal + "|-2147483648"}));
  }
}

TEST_P(DacDBWriterTest, BatchesTakeNumberTextsAsRowByRowWritesDo) {
  // The same number texts in both modes give the same table and the same
  // refusals: signs, exponents, brackets, blanks, no-number texts, NULL
  // texts, a 19-digit integer and a 20-digit decimal.
  const char* amounts[] = {"-12.5", "+3.25", "1.5e2", "2E-2", "(7.25)", " 4.5 ", "-", "", "null", "N/A",
                           "123456789012345678.91", "-0.01", "0", "12a"};
  const char* ids[] = {"9223372036854775807", "-9223372036854775807", "+17", " 18 "};
  std::vector<TRow> rows;
  int id = 100;
  for (const char* amount : amounts) rows.push_back({IntToStr(id++), "a", amount, "-2147483648", "null"});
  for (const char* text : ids) rows.push_back({text, "i", "1.00", "+5", "(null)"});
  std::vector<std::string> tables[2];
  std::vector<std::string> errors[2];
  for (bool batch : {false, true}) {
    Db->Exec("delete from " + Name);
    auto writer = Writer("Append", batch);
    TWriteResult r = WriteRows(*writer, rows);
    for (const std::string& e : r.Errors)
      if (!StartsStr("Write error at index", e)) errors[batch].push_back(e.substr(e.rfind('\n') + 1));
    tables[batch] = Table();
  }
  EXPECT_EQ(tables[1], tables[0]);
  EXPECT_EQ(errors[1], errors[0]);
  // Every row but the one of "12a" arrives (a column of SQLite may take that one too).
  EXPECT_GE(tables[1].size(), std::size(amounts) + std::size(ids) - 1);
}

TEST_P(DacDBWriterTest, ARowGivenUpInABatchLeavesNothingBehind) {
  // Row 1 fails on its quantity and is given up; the batch then fails on a
  // key that is there already and is replayed: the given-up row must not
  // come back, half filled or whole, and no value of it may stay.
  Db->Exec("insert into " + Name + " (id, name) values (3, 'there')");
  auto writer = Writer("Append", true);
  TWriteResult r = WriteRows(*writer, {{"1", "one", "1.00", "1", "a"},
                                       {"2", "two", "2.00", "many", "b"},
                                       {"3", "three", "3.00", "3", "c"},
                                       {"4", "four", "4.00", "4", "null"}});
  ASSERT_EQ(r.Errors.size(), 2u);
  EXPECT_EQ(r.Errors[0], "'many' is not a valid number");
  EXPECT_EQ(r.Errors[1], "Write error at index:  1");
  EXPECT_EQ(Table(), (std::vector<std::string>{"1|one|1.00|1|a", "3|there|NULL|NULL|NULL", "4|four|4.00|4|NULL"}));
}

TEST_P(DacDBWriterTest, RowsGivenUpWhileAFailedBatchIsPendingAreReportedOnceAndNothingElseIsLost) {
  // Where a batch is only sent and its outcome read at the next batch, the
  // first batch's failure (id 5 is there) becomes known after rows of the
  // second were converted and one of them given up; the last batch fails
  // too (id 7 again). Every failure is reported once, every good row
  // written once, whichever comes first in the report.
  Db->Exec("insert into " + Name + " (id, name) values (5, 'there')");
  auto rows = Numbered(0, 2500);
  rows[1200][3] = "many";
  rows[2100][0] = "7";
  auto writer = Writer("Append", true);
  TWriteResult r = WriteRows(*writer, rows);
  ASSERT_EQ(r.Errors.size(), 3u);
  // PostgreSQL reads a batch's outcome at the end of the next one.
  if (FactoryKindOf(GetParam()) == "PostgreSQL") {
    EXPECT_EQ(r.Errors[0], "'many' is not a valid number");
  }
  std::vector<std::string> errors = r.Errors;
  std::sort(errors.begin(), errors.end());
  EXPECT_EQ(errors[0], "'many' is not a valid number");
  // Indexes count the rows handed to the writer: the given-up row is not one.
  EXPECT_EQ(errors[1], "Write error at index:  2099");
  EXPECT_EQ(errors[2], "Write error at index:  5");
  EXPECT_EQ(r.FailedRows, 3);
  EXPECT_EQ(r.BadRows, "\"5\",\"n5\",\"1.50\",\"2\",\"x\"\r\n\"7\",\"n2100\",\"1.50\",\"2\",\"x\"\r\n");
  EXPECT_EQ(Db->Count(Name), 2498);
  EXPECT_EQ(Db->Rows("select count(distinct id) from " + Name), (std::vector<std::string>{"2498"}));
  EXPECT_EQ(Db->Rows("select name from " + Name + " where id in (5, 7, 999, 1000, 1199, 1201, 2099, 2101, 2499) order by id"),
            (std::vector<std::string>{"there", "n7", "n999", "n1000", "n1199", "n1201", "n2099", "n2101", "n2499"}));
}

TEST_P(DacDBWriterTest, EveryBatchSetsEveryArrayRowAnew) {
  // The first row of the second batch has NULLs where the first row of the
  // first batch had values; the replay of a failed second batch as well.
  auto rows = Numbered(0, 1001);
  rows[1000] = {"1000", "null", "null", "-", "null"};
  auto writer = Writer("Append", true);
  TWriteResult r = WriteRows(*writer, rows);
  ASSERT_TRUE(r.Errors.empty()) << r.Errors[0];
  EXPECT_EQ(Db->Rows("select name, amount, qty, note from " + Name + " where id = 1000"),
            (std::vector<std::string>{"NULL|NULL|NULL|NULL"}));
}

TEST_P(DacDBWriterTest, ReplaceClearsTheTableOnlyWhenTheLoadCanStart) {
  Db->Exec("insert into " + Name + " (id, name) values (1, 'kept')");
  auto writer = Writer("Replace", true);
  Struct->FieldNames.Add("no_such_column");
  EXPECT_ANY_THROW(WriteRows(*writer, {{"5", "five", "1", "1", "a", "b"}}));
  EXPECT_EQ(Table(), (std::vector<std::string>{"1|kept|NULL|NULL|NULL"}));

  auto empty = Writer("Replace", false);
  Struct->FieldNames.Clear();
  try {
    empty->BeforeWork();
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "FieldNames is not init.");
  }
  EXPECT_EQ(Db->Count(Name), 1);
}

// Upsert updates the row its key finds and adds a new key; a row whose
// values meet another unique key of the table (another row's name) is
// rejected, and no other row changes. MariaDB's ON DUPLICATE KEY UPDATE
// would settle such a row on the name's key, and a key SQLite declares ON
// CONFLICT REPLACE would remove the other row.
TEST_P(DacDBWriterTest, AnUpsertRowMeetingAnotherUniqueKeyIsRejectedAndChangesNoOtherRow) {
  const TDacTarget& t = GetParam();
  struct TCase {
    const char* What;
    const char* Name;  // the name column's constraint
    const char* Mode;  // the write mode asked for; empty: by the load type
  };
  std::vector<TCase> cases = {{"a unique name", " unique", ""}, {"a unique name, simple upsert", " unique", "simple_upsert"}};
  if (t.Name == "SQLite") cases.push_back({"a unique name that replaces", " unique on conflict replace", ""});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Db->DropTable(Name);
    Db->Exec("create table " + Name + " (code varchar(5) primary key, name varchar(20)" + c.Name + ", qty integer)");
    Db->Exec("insert into " + Name + " values ('A', 'alpha', 1), ('Z', 'zulu', 9)");
    auto writer = TableWriter(*Db, Struct, Name, "Upsert");
    writer->SetWriteMode(c.Mode);
    Struct->Key = "code";
    TWriteResult r =
        WriteRows(*writer, {{"A", "alpha", "10"}, {"N", "zulu", "20"}, {"C", "gamma", "3"}, {"A", "zulu", "11"}});
    EXPECT_EQ(r.FailedRows, 2);
    ASSERT_EQ(r.Errors.size(), 2u);
    for (const std::string& e : r.Errors) EXPECT_NE(LowerCase(e).find("name"), std::string::npos) << e;
    EXPECT_EQ(Db->Rows("select code, name, qty from " + Name + " order by code"),
              (std::vector<std::string>{"A|alpha|10", "C|gamma|3", "Z|zulu|9"}));
  }
}

// An Upsert whose source leaves out a NOT NULL column without a default
// updates the rows whose keys are there (an insert-or-update statement
// would check the new row first and fail them all); only a new key, whose
// row would lack the value, is rejected. With a unique key and without.
TEST_P(DacDBWriterTest, AnUpsertWithoutARequiredColumnUpdatesTheKeysThatAreThere) {
  for (const char* key : {" primary key", ""}) {
    SCOPED_TRACE(*key ? "primary key" : "no key");
    Db->DropTable(Name);
    Db->Exec("create table " + Name + " (id integer" + key + ", name varchar(20) not null, qty integer not null)");
    Db->Exec("insert into " + Name + " values (1, 'a', 1), (2, 'b', 2), (3, 'c', 3)");
    auto writer = TableWriter(*Db, Struct, Name, "Upsert");
    Struct->FieldNames = {"id", "qty"};
    TWriteResult r = WriteRows(*writer, {{"1", "10"}, {"2", "20"}, {"3", "30"}, {"4", "40"}});
    EXPECT_EQ(r.FailedRows, 1);
    ASSERT_EQ(r.Errors.size(), 1u);
    EXPECT_NE(LowerCase(r.Errors[0]).find("name"), std::string::npos) << r.Errors[0];
    EXPECT_EQ(Db->Rows("select id, name, qty from " + Name + " order by id"),
              (std::vector<std::string>{"1|a|10", "2|b|20", "3|c|30"}));
  }
}

// A MariaDB server whose default sql_mode is not strict (older and many
// hosted ones) would store a text cut, a number clipped and a decimal
// rounded to what the column holds: this program's sessions are strict, so
// such a value is its row's rejection in every load type and write mode,
// on InnoDB and MyISAM alike. The test makes the server's default for new
// sessions non-strict while it runs: every other test reaches the server
// through this program's own sessions, which add the strict mode to it.
TEST_P(DacDBWriterTest, AValueTheColumnCannotHoldIsRejectedUnderANonStrictServer) {
  if (GetParam().Name != "MySQL") GTEST_SKIP() << "a MariaDB setting";
  TDacQuery q(&Db->Connection());
  q.SetSQL("select @@GLOBAL.sql_mode");
  q.Open();
  const std::string kept = q.Fields(0).AsString();
  q.Close();
  TStringList modes;
  modes.SetCommaText(kept);
  std::string loose;
  for (const std::string& m : modes)
    if (m != "STRICT_TRANS_TABLES" && m != "STRICT_ALL_TABLES") loose += (loose.empty() ? "" : ",") + m;
  struct TRestore {
    TWriteDb& Db;
    std::string Mode;
    ~TRestore() { Db.Exec("SET GLOBAL sql_mode = '" + Mode + "'"); }
  } restore{*Db, kept};
  Db->Exec("SET GLOBAL sql_mode = '" + loose + "'");
  // Through the native client and MariaDB's ODBC driver alike.
  for (const TDacTarget& target : {GetParam(), DacTargetNamed("OdbcMySQL")}) {
    SCOPED_TRACE(target.Name);
    // A session made now, as the program makes it.
    TWriteDb fresh(target);
    TDacQuery mode(&fresh.Connection());
    mode.SetSQL("select @@GLOBAL.sql_mode, @@SESSION.sql_mode");
    mode.Open();
    EXPECT_EQ(mode.Fields(0).AsString().find("STRICT"), std::string::npos) << mode.Fields(0).AsString();
    EXPECT_NE(mode.Fields(1).AsString().find("STRICT_ALL_TABLES"), std::string::npos) << mode.Fields(1).AsString();
    mode.Close();
    struct TCase {
      const char* LoadType;
      const char* Mode;
    };
    const TCase cases[] = {{"Append", "batch_operate"}, {"Append", "one_by_one"}, {"Replace", "batch_operate"},
                           {"Replace", "one_by_one"},   {"Update", "one_by_one"}, {"Upsert", "one_by_one"}};
    // The good row first: a batch that fails after it must not leave it twice.
    const std::vector<TRow> rows = {{"4", "fine", "8", "9.99"},
                                    {"1", "abcdefghijKLMNOP", "5", "1.5"},
                                    {"2", "ok", "99999999999", "2.5"},
                                    {"3", "ok", "7", "123456.789"}};
    // MyISAM keeps the rows a failed batch wrote before its bad row: only
    // the rows after them are written again.
    for (const char* engine : {"", " ENGINE=MyISAM"}) {
      for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.LoadType) + " " + c.Mode + engine);
        fresh.DropTable(Name);
        fresh.Exec("create table " + Name +
                   " (id integer primary key, name varchar(10), qty integer, amt decimal(5,2))" + engine);
        const bool update = std::string(c.LoadType) == "Update" || std::string(c.LoadType) == "Upsert";
        if (update)
          fresh.Exec("insert into " + Name +
                     " values (1, 'one', 1, 1.00), (2, 'two', 2, 2.00), (3, 'three', 3, 3.00), (4, 'four', 4, 4.00)");
        auto writer = TableWriter(fresh, Struct, Name, c.LoadType);
        writer->SetWriteMode(c.Mode);
        TWriteResult r = WriteRows(*writer, rows);
        std::string errors;
        for (const std::string& e : r.Errors) errors += e + "\n";
        EXPECT_EQ(r.FailedRows, 3) << errors;
        const std::vector<std::string> expected =
            update ? std::vector<std::string>{"1|one|1|1.00", "2|two|2|2.00", "3|three|3|3.00", "4|fine|8|9.99"}
                   : std::vector<std::string>{"4|fine|8|9.99"};
        EXPECT_EQ(fresh.Rows("select id, name, qty, amt from " + Name + " order by id"), expected) << errors;
        EXPECT_EQ(writer->GetCommittedRows(), 1) << errors;
      }
    }
    fresh.DropTable(Name);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, DacDBWriterTest, ::testing::ValuesIn(DacTargets()),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
