// Values as the database receives them, on SQLite, PostgreSQL and MariaDB:
// blank dates under a date format, and the same rows through every path
// that writes them (row by row, batches, the replay of a failed batch).
#include <gtest/gtest.h>

#include "app/SysUtils.h"
#include "db/TestTableName.h"
#include "db/WriteTestSupport.h"
#include "db/ServerTargets.h"

namespace {

class WriteValuesTest : public TServerTableTest {
protected:
  std::unique_ptr<TDacDBWriter> Writer(const std::string& loadType, bool batch) {
    auto writer = TableWriter(*Db, Struct, Name, loadType);
    writer->SetModeByLoadType(batch);
    return writer;
  }

  std::unique_ptr<TDBTableStruct> Struct;
};

// Every text that stands for no date loads as NULL under the date formats
// the column map proposes, whichever path writes the row: the NULL must not
// reach the date conversion typed as a date.
TEST_P(WriteValuesTest, BlankDatesUnderADateFormatLoadAsNullOnEveryPath) {
  const TDacTarget& t = GetParam();
  Db->Exec("create table " + Name + " (id " + t.BigInt + " primary key, d " + t.Date + ", ts " + t.DateTime +
           ", note " + t.VarChar + ")");
  const std::vector<TRow> blanks = {{"1", "", "", "a"},
                                    {"2", "null", "null", "b"},
                                    {"3", "1900-01-01", "1900-01-01 00:00:00", "c"},
                                    {"4", "none", "NONE", "d"},
                                    {"5", " ", "--", "e"}};
  struct TCase {
    const char* LoadType;
    bool Batch;
  };
  for (const TCase& c : {TCase{"Update", false}, TCase{"Upsert", false}, TCase{"Append", true}}) {
    SCOPED_TRACE(c.LoadType);
    Db->Exec("delete from " + Name);
    for (int id = 1; id <= 5; ++id)
      Db->Exec("insert into " + Name + " values (" + IntToStr(id) + ", '2020-02-0" + IntToStr(id) +
               "', '2020-02-01 10:00:00', 'old')");
    std::vector<TRow> rows = blanks;
    if (std::string(c.LoadType) == "Append") {
      // The first five ids are there: the batch fails and its rows are replayed alone.
      for (auto& row : rows) row[0] = IntToStr(StrToInt(row[0]) + 10);
      rows.push_back({"1", "2021-01-01", "2021-01-01 00:00:00", "dup"});
    }
    auto writer = Writer(c.LoadType, c.Batch);
    Struct->DateFormats = {"d=yyyy-mm-dd", "ts=yyyy-mm-dd hh24:mi:ss"};
    Struct->NullIfs = {"d=none", "ts=none"};
    TWriteResult r = WriteRows(*writer, rows);
    if (c.Batch) {
      ASSERT_EQ(r.Errors.size(), 1u);
      EXPECT_EQ(r.Errors[0], "Write error at index:  5");
      EXPECT_EQ(r.FailedRows, 1);
    } else {
      EXPECT_TRUE(r.Errors.empty()) << r.Errors[0];
    }
    const int first = c.Batch ? 11 : 1;
    EXPECT_EQ(Db->Rows("select id, note from " + Name + " where d is null and ts is null and id >= " +
                       IntToStr(first) + " order by id"),
              (std::vector<std::string>{IntToStr(first) + "|a", IntToStr(first + 1) + "|b", IntToStr(first + 2) + "|c",
                                        IntToStr(first + 3) + "|d", IntToStr(first + 4) + "|e"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, WriteValuesTest, ::testing::ValuesIn(DBServerTargets()), DBServerTargetName);

}  // namespace
