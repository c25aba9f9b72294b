// The write modes a writer takes only when asked (values arrays, simple
// upserts, the bulk loader) on SQLite, PostgreSQL and MySQL: each loads the
// same table as the array inserts, reports the same failing rows, and never
// lets a number text that is no number into the SQL.
#include <gtest/gtest.h>

#include <set>

#include "app/SysUtils.h"
#include "db/LoaderExecutor.h"
#include "db/TestTableName.h"
#include "db/WriteTestSupport.h"

namespace {

std::vector<TDacTarget> ModeTargets() {
  std::vector<TDacTarget> targets;
  for (auto& t : DacTargets())
    if (t.Name == "SQLite" || t.Name == "PostgreSQL" || t.Name == "MySQL") targets.push_back(t);
  return targets;
}

class WriteModesTest : public TServerTableTest {
protected:
  void SetUp() override {
    TServerTableTest::SetUp();
    if (IsSkipped()) return;
    const TDacTarget& t = GetParam();
    Db->Exec("create table " + Name + " (id " + t.BigInt + " primary key, name " + t.VarChar + ", amount " + t.Decimal +
             ", qty integer, note " + t.VarChar + ")");
  }

  std::unique_ptr<TDacDBWriter> Writer(const std::string& mode, const std::string& loadType = "Append") {
    auto writer = TableWriter(*Db, Struct, Name, loadType);
    writer->SetWriteMode(mode);
    return writer;
  }

  std::vector<std::string> Table() { return Db->Rows("select id, name, amount, qty, note from " + Name + " order by id"); }

  // The row numbers named by "Write error at index: ..." messages.
  static std::set<int> FailedIndices(const TWriteResult& r) {
    std::set<int> rows;
    for (const auto& e : r.Errors) {
      if (!StartsStr("Write error at index: ", e)) continue;
      TStringList parts;
      parts.SetDelimitedText(Trim(e.substr(22)), ' ');
      for (int i = 0; i < parts.Count(); ++i)
        if (!parts[i].empty()) rows.insert(StrToInt(parts[i]));
    }
    return rows;
  }

  std::unique_ptr<TDBTableStruct> Struct;
};

// 450 rows over several values statements; ids 3 and 250 are there already,
// so the statement (or load) that carries them fails and its rows go alone.
// Row 7's and row 8's quantities are no numbers (one of them is SQL):
// they are refused before any statement is built. MySQL's "insert ignore"
// would drop the two duplicates quietly; they must come out as rejected.
TEST_P(WriteModesTest, EveryModeLoadsTheSameTableAndReportsTheSameRows) {
  std::vector<TRow> rows;
  for (int i = 0; i < 450; ++i) rows.push_back({IntToStr(i), "n" + IntToStr(i), "1.50", IntToStr(i % 7), "x\"q"});
  rows[7][3] = "7x";
  rows[8][3] = "1); drop table " + Name + "; --";
  std::vector<std::string> expected;
  for (const char* mode : {"batch_operate", "values_array", "loader"}) {
    SCOPED_TRACE(mode);
    Db->Exec("delete from " + Name);
    Db->Exec("insert into " + Name + " (id, name) values (3, 'there')");
    Db->Exec("insert into " + Name + " (id, name) values (250, 'there')");
    auto writer = Writer(mode);
    TWriteResult r = WriteRows(*writer, rows);
    EXPECT_EQ(writer->GetWriteMode(), mode);
    // The writer numbers the rows it was handed: after the two refused rows, id 250 is row 248.
    EXPECT_EQ(FailedIndices(r), (std::set<int>{3, 248}));
    EXPECT_EQ(r.FailedRows, 4);  // the two duplicates and the two refused rows
    EXPECT_NE(r.BadRows.find("\"250\",\"n250\",\"1.50\",\"5\",\"x\"\"q\""), std::string::npos) << r.BadRows;
    EXPECT_NE(r.ErrorText.find("At: 248, "), std::string::npos) << r.ErrorText;
    EXPECT_EQ(Db->Count(Name), 448);
    EXPECT_EQ(Db->Rows("select name from " + Name + " where id in (3, 7, 8, 250, 449) order by id"),
              (std::vector<std::string>{"there", "there", "n449"}));
    if (expected.empty())
      expected = Table();
    else
      EXPECT_EQ(Table(), expected);
  }
}

// A row refused while its values are taken is given up; the row after it
// in the same statement, rejected by the database, is reported with its
// own values, not with those the given-up row had taken.
TEST_P(WriteModesTest, ARejectedRowIsReportedWithItsOwnValuesAfterARowGivenUp) {
  for (const char* mode : {"batch_operate", "values_array"}) {
    SCOPED_TRACE(mode);
    Db->Exec("delete from " + Name);
    Db->Exec("insert into " + Name + " (id, name) values (5, 'there')");
    auto writer = Writer(mode);
    TWriteResult r = WriteRows(*writer, {{"1", "a", "1.00", "1", "x"},
                                         {"2", "given up", "2.00", "2x", "y"},
                                         {"5", "c", "3.00", "3", "z"},
                                         {"6", "d", "4.00", "4", "w"}});
    EXPECT_EQ(r.FailedRows, 2);
    EXPECT_NE(r.BadRows.find("\"5\",\"c\",\"3.00\",\"3\",\"z\""), std::string::npos) << r.BadRows;
    EXPECT_EQ(r.BadRows.find("given up"), std::string::npos) << r.BadRows;
    EXPECT_EQ(Db->Rows("select id, name from " + Name + " order by id"),
              (std::vector<std::string>{"1|a", "5|there", "6|d"}));
  }
}

TEST_P(WriteModesTest, SimpleUpsertUpdatesKnownKeysAndInsertsTheOthers) {
  Db->Exec("insert into " + Name + " values (1, 'old1', '1.00', 1, 'a')");
  Db->Exec("insert into " + Name + " values (2, 'old2', '2.00', 2, 'b')");
  auto writer = Writer("simple_upsert", "Upsert");
  // The third row is refused while its statements are built: the fourth
  // starts from clean statements and carries none of its values.
  TWriteResult r = WriteRows(*writer, {{"2", "new2", "2.50", "20", "null"},
                                       {"3", "new3", "3.50", "30", "c"},
                                       {"1", "bad", "1.25", "1; delete from " + Name, "z"},
                                       {"4", "new4", "4.50", "40", ""}});
  EXPECT_FALSE(writer->IsBatchMode());
  ASSERT_EQ(r.Errors.size(), 1u);
  EXPECT_EQ(r.FailedRows, 1);
  std::vector<std::string> expected{"1|old1|1.00|1|a", "2|new2|2.50|20|NULL", "3|new3|3.50|30|c", "4|new4|4.50|40|"};
  EXPECT_EQ(Table(), expected);
}

// A row whose values are already in the table is found by its update (on
// MySQL too, which otherwise counts only changed rows): no insert is tried,
// so no duplicate-key error.
TEST_P(WriteModesTest, SimpleUpsertOfAnUnchangedRowIsNoFailure) {
  Db->Exec("insert into " + Name + " values (1, 'same', '1.00', 1, 'a')");
  auto writer = Writer("simple_upsert", "Upsert");
  TWriteResult r = WriteRows(*writer, {{"1", "same", "1.00", "1", "a"}, {"2", "new", "2.00", "2", "b"}});
  EXPECT_TRUE(r.Errors.empty()) << r.Errors[0];
  EXPECT_EQ(r.FailedRows, 0);
  EXPECT_EQ(Table(), (std::vector<std::string>{"1|same|1.00|1|a", "2|new|2.00|2|b"}));
}

// The loader holds 2000 rows at a time: 4500 rows are three loads.
TEST_P(WriteModesTest, LoaderLoadsTwoThousandRowsAtATime) {
  std::vector<TRow> rows;
  for (int i = 0; i < 4500; ++i) rows.push_back({IntToStr(i), "n" + IntToStr(i), "-12.25", "3", "null"});
  auto writer = Writer("loader");
  WriteGoodRows(*writer, rows);
  auto* loader = dynamic_cast<TLoaderExecutor*>(writer->GetExecutor());
  ASSERT_TRUE(loader);
  EXPECT_EQ(loader->GetLoadCount(), 3);
  writer->AfterWork();
  EXPECT_EQ(Db->Count(Name), 4500);
  EXPECT_EQ(Db->Rows("select count(*) from " + Name + " where note is null and amount = -12.25 and qty = 3"),
            (std::vector<std::string>{"4500"}));
}

// Id 2100 is there already: the second load fails and its rows go alone.
// The rejected row is numbered by its place in the whole load.
TEST_P(WriteModesTest, LoaderNumbersARejectedRowOfTheSecondLoadInTheWholeLoad) {
  Db->Exec("insert into " + Name + " (id, name) values (2100, 'there')");
  std::vector<TRow> rows;
  for (int i = 0; i < 2500; ++i) rows.push_back({IntToStr(i), "n" + IntToStr(i), "1.50", "2", "x"});
  auto writer = Writer("loader");
  TWriteResult r = WriteRows(*writer, rows);
  EXPECT_EQ(r.Errors, (std::vector<std::string>{"Write error at index:  2100"}));
  EXPECT_TRUE(StartsStr("At: 2100, ", r.ErrorText)) << r.ErrorText;
  EXPECT_EQ(Db->Count(Name), 2500);
}

INSTANTIATE_TEST_SUITE_P(Targets, WriteModesTest, ::testing::ValuesIn(ModeTargets()),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
