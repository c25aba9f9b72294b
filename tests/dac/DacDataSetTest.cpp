/*
 * Tests for data sets and value conversion. An in-memory virtual table is driven through append,
 * edit, cancel, delete and navigation. Queries against a SQLite test database check unidirectional
 * mode, lazy fetching under the FetchAll option, and refusal of multi-statement SQL. The remaining
 * tests compare grid text helpers, ISO date parsing, date text by field type and value conversions
 * against fixed strings. Each test builds its own table or database, so no state is shared between
 * tests.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "app/DateUtils.h"
#include "app/SysUtils.h"
#include "dac/DacDBTypes.h"
#include "dac/DacError.h"
#include "dac/DacMetaData.h"
#include "dac/DacQuery.h"
#include "dac/DacTestSupport.h"
#include "dac/VirtualTable.h"

namespace {

// Calls First, so the data set must allow moving back. It leaves the cursor at Eof.
std::vector<int> Ids(TDacDataSet& ds) {
  std::vector<int> r;
  for (ds.First(); !ds.Eof(); ds.Next()) r.push_back(ds.FieldByName("id").AsInteger());
  return r;
}

TEST(DacVirtualTable, AppendEditDeleteAndNavigate) {
  TVirtualTable vt;
  vt.AddField("id", ftInteger);
  vt.AddField("name", ftString, 20);
  // "ID" clashes with "id", so duplicate field names are detected without regard to case.
  EXPECT_THROW(vt.AddField("ID", ftInteger), EDacError);
  vt.Open();
  EXPECT_TRUE(vt.Eof());
  EXPECT_TRUE(vt.IsEmpty());
  EXPECT_THROW(vt.FieldByName("id").SetAsInteger(1), EDacError) << "not in insert mode";
  // Fields can be added only before Open.
  EXPECT_THROW(vt.AddField("late", ftInteger), EDacError);
  for (int i = 1; i <= 4; ++i) {
    vt.Append();
    vt.FieldByName("id").SetAsString(std::to_string(i));  // converted to the field's kind
    vt.Post();
  }
  EXPECT_EQ(vt.FieldByName("id").Value().Kind(), TDacValue::TKind::Integer);
  EXPECT_EQ(Ids(vt), (std::vector<int>{1, 2, 3, 4}));
  // After Last, Eof is true while RecNo still reports the fourth record.
  vt.Last();
  EXPECT_TRUE(vt.Eof());
  EXPECT_EQ(vt.RecNo(), 4);
  // Two Prior steps from record 4 land on id 2.
  vt.Prior();
  vt.Prior();
  EXPECT_EQ(vt.FieldByName("id").AsInteger(), 2);
  vt.Edit();
  vt.FieldByName("name").SetAsString("two");
  // Cancel discards the edit, so name stays null for id 2.
  vt.Cancel();
  EXPECT_TRUE(vt.FieldByName("name").IsNull());
  vt.Edit();
  vt.FieldByName("name").SetAsString("two");
  vt.Post();
  // Deleting id 2 makes the following record, id 3, current.
  vt.Delete();
  EXPECT_EQ(vt.FieldByName("id").AsInteger(), 3);
  EXPECT_EQ(Ids(vt), (std::vector<int>{1, 3, 4}));
  vt.Append();
  // Text that cannot become an integer raises EConvertError. The Cancel after it drops the
  // appended row.
  EXPECT_THROW(vt.FieldByName("id").SetAsString("seven"), EConvertError);
  vt.Cancel();
  // Clear removes every row but leaves the table open.
  vt.Clear();
  EXPECT_EQ(vt.RecordCount(), 0);
  EXPECT_TRUE(vt.Active());
}

// Once the cursor has moved in unidirectional mode, First, Prior and Last all throw. RecordCount
// still counts the five records passed.
TEST(DacDataSets, UnidirectionalKeepsOnlyTheCurrentRecord) {
  TDacTestDb db(DacTargetNamed("SQLite"));
  TDacQuery q(&db.Connection);
  q.SetUniDirectional(true);
  q.SetSQL("WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM n WHERE id < 5) SELECT id FROM n");
  q.Open();
  EXPECT_NO_THROW(q.First());
  q.Next();
  EXPECT_THROW(q.First(), EDacError);
  EXPECT_THROW(q.Prior(), EDacError);
  EXPECT_THROW(q.Last(), EDacError);
  while (!q.Eof()) q.Next();
  EXPECT_EQ(q.FieldByName("id").AsInteger(), 5) << "the last record stays current at the end";
  EXPECT_EQ(q.RecordCount(), 5);
  // The mode can change only while the query is closed.
  EXPECT_THROW(q.SetUniDirectional(false), EDacError);
  q.Close();
  q.SetUniDirectional(false);
  // With FetchAll False, Open fetches only the first row, giving a count of 1. Last then fetches
  // the rest, giving 5.
  q.SpecificOptions().SetValue("FetchAll", "False");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 1) << "records are read as they are visited";
  q.Last();
  EXPECT_EQ(q.RecordCount(), 5);
  EXPECT_EQ(Ids(q), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(DacDataSets, RecordCountRightAfterOpen) {
  TDacTestDb db(DacTargetNamed("SQLite"));
  struct TCase {
    const char* FetchAll;
    int Count;
  };
  // An empty FetchAll behaves like "True". Every case starts at RecNo 1 and still walks all five
  // ids.
  for (const TCase& c : {TCase{"", 5}, TCase{"True", 5}, TCase{"False", 1}}) {
    SCOPED_TRACE(std::string("FetchAll=") + c.FetchAll);
    TDacQuery q(&db.Connection);
    q.SpecificOptions().SetValue("FetchAll", c.FetchAll);
    q.SetSQL("WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM n WHERE id < 5) SELECT id FROM n");
    q.Open();
    EXPECT_EQ(q.RecordCount(), c.Count);
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_EQ(Ids(q), (std::vector<int>{1, 2, 3, 4, 5}));
  }
  // The Columns metadata set yields one row per column, so the three-column table gives 3.
  db.Connection.ExecSQL("CREATE TABLE three (a integer, b text, c real)");
  TDacMetaData md(&db.Connection);
  md.SetMetaDataKind("Columns");
  md.Restrictions().SetValue("TABLE_NAME", "three");
  md.Open();
  EXPECT_EQ(md.RecordCount(), 3);
}

TEST(DacDataSets, OpenNeedsAResultSet) {
  TDacTestDb db(DacTargetNamed("SQLite"));
  db.Connection.ExecSQL("CREATE TABLE t (id integer)");
  TDacQuery q(&db.Connection);
  q.SetSQL("INSERT INTO t VALUES (1)");
  // Open refuses a statement without a result set, yet the insert has already run, as RowsAffected
  // 1 shows.
  EXPECT_THROW(q.Open(), EDacError);
  EXPECT_EQ(q.RowsAffected(), 1);
  q.SetSQL("SELECT 1; SELECT 2");
  EXPECT_THROW(q.Execute(), EDacError) << "a second statement is never dropped silently";
  // Refused before anything runs, also when the rest would not prepare on its own.
  for (const char* sql : {"CREATE TABLE px(a int); INSERT INTO px VALUES(1)", "INSERT INTO t VALUES (2); garbage here",
                          "INSERT INTO t VALUES (3); INSERT INTO t VALUES (4)"}) {
    SCOPED_TRACE(sql);
    q.SetSQL(sql);
    EXPECT_THROW(q.Execute(), EDacError);
    EXPECT_THROW(q.Open(), EDacError);
  }
  // t holds only the row from the first insert, so none of the inserts of 2, 3 or 4 took place.
  EXPECT_EQ(db.Count("t"), 1);
  EXPECT_THROW(db.Count("px"), EDacError) << "the first statement ran";
  // Blanks, comments and semicolons after the statement are no statement.
  q.SetSQL("SELECT 7 AS seven; -- done\n ; /* end */ ;");
  q.Open();
  EXPECT_EQ(q.FieldByName("seven").AsInteger(), 7);
}

TEST(DacDataSets, GridHelpersFormatByFieldKind) {
  TVirtualTable vt;
  vt.AddField("i", ftInteger);
  vt.AddField("f", ftFloat);
  vt.AddField("n", ftBCD);
  vt.AddField("d", ftDate);
  vt.AddField("dt", ftDateTime);
  vt.AddField("t", ftTime);
  vt.AddField("s", ftString, 10);
  vt.Open();
  vt.Append();
  // Date fields accept a date-time value. The time field accepts text and the string field accepts
  // an integer.
  vt.FieldByName("d").SetAsDateTime(EncodeDate(2024, 3, 5));
  vt.FieldByName("dt").SetAsDateTime(EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 0));
  vt.FieldByName("t").SetAsString("13:14:15");
  vt.FieldByName("s").SetAsInteger(42);
  vt.Post();
  EXPECT_EQ(DateTimeFieldToText(vt.FieldByName("d")), "2024-03-05");
  EXPECT_EQ(DateTimeFieldToText(vt.FieldByName("dt")), "2024-03-05 07:08:09");
  EXPECT_EQ(DateTimeFieldToText(vt.FieldByName("t")), "13:14:15");
  EXPECT_EQ(DateTimeFieldToText(vt.FieldByName("s")), "42");
  // Field i was never assigned in this record, so it is null.
  EXPECT_EQ(DateTimeFieldToText(vt.FieldByName("i")), "");
  // NULL dates, times and date-times show blank, never as day zero (1899-12-30).
  vt.Append();
  vt.Post();
  for (const char* name : {"d", "dt", "t"}) {
    ASSERT_TRUE(vt.FieldByName(name).IsNull()) << name;
    EXPECT_EQ(DateTimeFieldToText(vt.FieldByName(name)), "") << name;
  }
  vt.Close();

  TVirtualTable sized;
  sized.AddField("i", ftSmallint);
  sized.AddField("n", ftBCD, 3);
  sized.AddField("s", ftString, 10);
  sized.Open();
  // An integer field gets "#0" and a BCD field of size 3 gets three optional decimals. A string
  // field gets no format.
  SetNumericDisplayFormats(sized);
  EXPECT_EQ(sized.FieldByName("i").DisplayFormat(), "#0");
  EXPECT_EQ(sized.FieldByName("n").DisplayFormat(), "#0.###");
  EXPECT_EQ(sized.FieldByName("s").DisplayFormat(), "");
}

// One parse case. Formatted is read only when Ok is true.
struct TDateTextCase {
  const char* Name;
  const char* Text;
  bool Ok;
  const char* Formatted;  // as yyyy-mm-dd hh:nn:ss.zzz
};
// Lets gtest print the case by its Name.
void PrintTo(const TDateTextCase& c, std::ostream* os) { *os << c.Name; }

class DacDateTexts : public ::testing::TestWithParam<TDateTextCase> {};

TEST_P(DacDateTexts, ReadsTheServersIsoForms) {
  // d is checked only when the parse is expected to succeed.
  TDateTime d = 0;
  ASSERT_EQ(TryDacTextToDateTime(GetParam().Text, d), GetParam().Ok);
  if (GetParam().Ok) {
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", d), GetParam().Formatted);
  }
}

// The name lambda labels each instance after Name. A time alone lands on day zero, 1899-12-30, and
// a fraction of .1234 is cut to .123 milliseconds.
INSTANTIATE_TEST_SUITE_P(Cases, DacDateTexts,
                         ::testing::Values(
                             TDateTextCase{"Date", "2024-02-29", true, "2024-02-29 00:00:00.000"},
                             TDateTextCase{"FractionBeyondMilliseconds", "2024-02-29 23:59:58.1234", true,
                                           "2024-02-29 23:59:58.123"},
                             TDateTextCase{"TSeparatorNoSeconds", "2024-02-29T01:02", true, "2024-02-29 01:02:00.000"},
                             TDateTextCase{"ZoneIgnored", "2024-02-29 01:02:03+05:30", true, "2024-02-29 01:02:03.000"},
                             TDateTextCase{"Time", "13:14:15.5", true, "1899-12-30 13:14:15.500"},
                             TDateTextCase{"NoSuchDay", "2023-02-29", false, ""},
                             TDateTextCase{"ZeroDate", "0000-00-00 00:00:00", false, ""},
                             TDateTextCase{"Infinity", "infinity", false, ""},
                             TDateTextCase{"NoSuchHour", "2024-01-01 25:00", false, ""}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The text form follows the field type: ftDate gives the date only and ftTime gives the time with
// milliseconds. ftDateTime and ftTimeStamp give both parts. ftString gives both parts without
// milliseconds.
TEST(DacValues, DateTimeTextFollowsTheDataType) {
  struct TCase {
    TDateTime Value;
    TFieldType Type;
    const char* Text;
  };
  TDateTime stamp = 0;
  // Year 987 with 10 ms, so the text must pad the year to 0987 and show .010.
  ASSERT_TRUE(TryEncodeDateTime(987, 6, 5, 4, 3, 2, 10, stamp));
  for (const TCase& c : {TCase{stamp, ftDate, "0987-06-05"}, TCase{stamp, ftTime, "04:03:02.010"},
                         TCase{stamp, ftDateTime, "0987-06-05 04:03:02.010"},
                         TCase{stamp, ftTimeStamp, "0987-06-05 04:03:02.010"},
                         TCase{EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 0), ftDateTime, "9999-12-31 23:59:59"},
                         TCase{EncodeTime(0, 0, 0, 999), ftTime, "00:00:00.999"},
                         TCase{EncodeDate(2024, 2, 29), ftString, "2024-02-29 00:00:00"}}) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(DacDateTimeText(c.Value, c.Type), c.Text);
  }
}

TEST(DacValues, ConversionsRefuseWhatTheyCannotRead) {
  TDacValue v;
  // "12.0" reads as the integer 12 because its fraction is zero.
  v.SetText("12.0");
  EXPECT_EQ(v.AsInt64(), 12);
  // 1e400 is beyond double range, so AsFloat throws.
  v.SetText("1e400");
  EXPECT_THROW(v.AsFloat(), EConvertError);
  v.SetText("abc");
  EXPECT_THROW(v.AsInt64(), EConvertError);
  EXPECT_THROW(ConvertDacValue(v, ftFMTBcd), EConvertError);
  // 1e300 is beyond Int64 range, so AsInt64 throws.
  v.SetFloat(1e300);
  EXPECT_THROW(v.AsInt64(), EConvertError);
  // BCD conversion trims the blanks and the plus sign but keeps all twenty integer digits and the
  // trailing zero.
  v.SetText(" +12345678901234567890.50 ");
  EXPECT_EQ(ConvertDacValue(v, ftFMTBcd).AsText(), "12345678901234567890.50");
  // A date-time at midnight prints as the date alone. Otherwise it prints with milliseconds.
  v.SetDateTime(EncodeDate(2020, 1, 2));
  EXPECT_EQ(v.AsText(), "2020-01-02");
  v.SetDateTime(EncodeDate(2020, 1, 2) + EncodeTime(3, 4, 5, 6));
  EXPECT_EQ(v.AsText(), "2020-01-02 03:04:05.006");
}

}  // namespace
