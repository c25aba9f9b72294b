/*
 * Drives TGridDataConverter over in-memory source tables and a test table writer. It checks how
 * rows are read, mapped and written, how rejected rows are counted and reported, how the skip/load
 * row window and the error limit apply, and the order of setup and teardown steps. Each test
 * stores a table in MemoryFiles and builds a session through the fixture. Where needed it reaches
 * the destination's writer after PrepareConvert to arm failures, then runs item 0 and inspects the
 * status, the writer's record, the rejected-rows record and the log.
 */
#include <algorithm>
#include <climits>
#include <set>

#include <gtest/gtest.h>

#include "SessionTestSupport.h"
#include "app/SysUtils.h"
#include "engine/ConvertItem.h"
#include "engine/ConvertMiscOptions.h"
#include "engine/ConvertRowsSelectOptions.h"
#include "engine/DBExportSettings.h"
#include "engine/GridDataConverter.h"

namespace {
// Fixture shared by the converter tests: one converter per test, with its status events feeding
// the two text lists below.
class ConverterTest : public SessionTest {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    // Every error text and message the converter raises lands here in order, so a test can compare
    // the whole sequence, including the closing bad-file notice.
    Converter.GetStatus().OnErrorText = [this](TConvertStatus& s) { ErrorTexts.push_back(s.ErrorText); };
    Converter.GetStatus().OnMessage = [this](TConvertStatus& s) { Messages.push_back(s.Message); };
  }
  void TearDown() override {
    // The setting is process-wide; resetting it keeps one test's choice from carrying into the
    // next.
    TDBExportSettings::SetNotCreateEmptyExportFile(false);
    SessionTest::TearDown();
  }

  // A table of `rows` rows whose column B is "bad" at the given 1-based rows.
  static TMemoryTable TableWithBadRows(int rows, const std::set<int>& bad) {
    TMemoryTable table = MakeTable(2, rows);
    // r - 1 turns the 1-based row into an index and column 1 is B, so bad = {2} makes row 2 read
    // r2c1, bad.
    for (int r : bad) table.Rows[static_cast<size_t>(r - 1)][1] = "bad";
    return table;
  }

  std::unique_ptr<TConvertSession> Session(const std::string& file = "in/a.xls", TStringList fields = {"A", "B"}) {
    auto session = NewFileSession(file, fields);
    // 0 lets any number of rejected rows through, as the first case of the limit table shows;
    // tests that want a limit set it after this.
    session->MiscOptions()->ErrorsToAllow = 0;
    return session;
  }

  // A session over six rows whose writer posts them in batches.
  std::unique_ptr<TConvertSession> BatchSession() {
    MemoryFiles()["in/a.xls"] = MakeTable(2, 6);
    auto session = Session();
    // The writer exists only after PrepareConvert, and a later PrepareConvert reuses it, so the
    // BatchMode set here is the mode the run writes in.
    DestOf(*session).PrepareConvert();
    DestOf(*session).Writer()->BatchMode = true;
    return session;
  }

  // The writer's batch fails with three rejected rows.
  static void FailBatchWithThreeRows(TTestTableWriter& writer) {
    writer.BatchErrorCount = 3;
    writer.BatchErrorText = "3 rows failed in the batch";
    // Three rows are counted while the bad-rows text holds one line; tests expect Errors of 3 and
    // exactly this text appended to the rejected-rows file.
    writer.BatchBadRows = "r1c1,r1c2\r\n";
  }

  // Runs item 0 of the session; any exception from Execute passes to the caller, which some tests
  // expect.
  bool Run(TConvertSession& session) {
    session.SelectItem(0);
    Converter.SetConvertItem(session.ConvertItem());
    return Converter.Execute();
  }

  TGridDataConverter Converter;
  std::vector<std::string> ErrorTexts;
  std::vector<std::string> Messages;
};
}  // namespace

TEST_F(ConverterTest, RejectedRowsBelowAndAboveTheErrorsAllowed) {
  struct Case {
    int rows;
    std::set<int> bad;
    int allowed;
    int converted;
    int errors;
    int rowsRead;
    bool limitMessage;
  };
  // Fourth case traced: with 3 allowed, rows 2, 4, 6 and 8 fail and the fourth rejection at row 8
  // exceeds the limit, so 8 rows are begun, rows 1, 3, 5 and 7 are written and row 9 is never
  // read. Last case: the 11th failure at row 11 passes the 10 allowed, with nothing written.
  const Case cases[] = {
      {20, {2, 4, 6, 8, 10}, 0, 15, 5, 20, false},  // 0: no limit
      {20, {2, 4, 6, 8, 10}, 10, 15, 5, 20, false},
      {20, {2, 4, 6, 8, 10}, 5, 15, 5, 20, false},  // exactly the errors allowed
      {20, {2, 4, 6, 8, 10}, 3, 4, 4, 8, true},     // the 4th rejected row stops before row 9
      {15, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 10, 0, 11, 11, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.allowed);
    MemoryFiles()["in/a.xls"] = TableWithBadRows(c.rows, c.bad);
    // The rejected-rows record is shared across cases, so each case starts from an empty one.
    BadFileRecord() = TBadFileRecord();
    Messages.clear();
    auto session = Session();
    session->MiscOptions()->ErrorsToAllow = c.allowed;
    DestOf(*session).PrepareConvert();
    // The writer fails on any value equal to bad, which makes that row a rejected row that goes to
    // the bad file.
    DestOf(*session).Writer()->FailSetValueOn = "bad";
    ASSERT_TRUE(Run(*session));
    TConvertStatus& status = Converter.GetStatus();
    EXPECT_EQ(status.Converted, c.converted);
    EXPECT_EQ(status.Errors, c.errors);
    EXPECT_EQ(DestOf(*session).Writer()->RowsBegun, c.rowsRead);
    EXPECT_EQ(static_cast<int>(DestOf(*session).Writer()->Rows.size()), c.converted);
    EXPECT_EQ(static_cast<int>(BadFileRecord().Rows.size()), c.errors);
    EXPECT_FALSE(Converter.IsStopped());
    if (c.limitMessage) {
      // The limit message ends with a space and is raised once through OnMessage.
      std::string message = "Maximum error count (" + IntToStr(c.allowed) + ") exceeded. ";
      EXPECT_EQ(status.Message, message);
      EXPECT_EQ(Messages, std::vector<std::string>{message});
    } else {
      EXPECT_EQ(status.Message, "");
      // Without the limit, Total equals the rows of the table.
      EXPECT_EQ(status.Total, c.rows);
    }
    // The rejected-rows file is started and ended once per run, including a run that the limit
    // ends.
    EXPECT_EQ(BadFileRecord().StartCount, 1);
    EXPECT_EQ(BadFileRecord().EndCount, 1);
  }
}

TEST_F(ConverterTest, ErrorReportTexts) {
  // The failing rows lie after the ten sample rows, which the source reads first.
  TMemoryTable table = TableWithBadRows(14, {11});
  // Row 11 carries the bad value, reading row 12 fails, and row 13 gets leading and trailing
  // whitespace and is refused by the database in OnWrite, so three different kinds of error follow
  // one another.
  table.FailNextAtRow = 12;
  table.Rows[12][0] = "  padded \t";
  MemoryFiles()["in/a.xls"] = table;
  auto session = Session();
  DestOf(*session).PrepareConvert();
  TTestTableWriter* writer = DestOf(*session).Writer();
  writer->FailSetValueOn = "bad";
  writer->OnWrite = [](const TSampleRow& row) {
    if (row[1] == "r13c2") throw ERowRejected("Data too long for column 'B' at row 1", "insert into t values (:p_A_0, :p_B_0)");
  };
  ASSERT_TRUE(Run(*session));
  // Three row errors and the closing bad-file notice.
  ASSERT_EQ(ErrorTexts.size(), 4u);
  // Each names the row's place in the source, the column and its value, and
  // the reason; no statement, no internal names, no 0-based numbers.
  EXPECT_EQ(ErrorTexts[0],
            "Row 11 was not loaded, column \"B\", value \"bad\":\r\nBad value bad\r\n"
            "The row is in the rejected-rows file a_bad.csv.");
  EXPECT_EQ(ErrorTexts[1], "Row 12 could not be read:\r\nBad row 12");
  EXPECT_EQ(ErrorTexts[2],
            "Row 13 was rejected by the database, column \"B\", value \"r13c2\":\r\n"
            "Data too long for column 'B' at row 1\r\nThe row is in the rejected-rows file a_bad.csv.");
  EXPECT_EQ(ErrorTexts[3], "Please see the Bad File: a_bad.csv.");
  TConvertStatus& status = Converter.GetStatus();
  EXPECT_EQ(status.Errors, 3);
  // The 14 rows less rows 11, 12 and 13 leave 11 converted.
  EXPECT_EQ(status.Converted, 11);
  // Rejected rows hold the raw row; a read failure adds none.
  EXPECT_EQ(BadFileRecord().Rows, (TSampleRows{{"r11c1", "bad"}, {"  padded \t", "r13c2"}}));
  EXPECT_EQ(LoggedLines(LogLevelError), (std::vector<std::string>{ErrorTexts[0], ErrorTexts[1], ErrorTexts[2],
                                                                  "Please see the Bad File: a_bad.csv."}));
  // The statement is for the debug log.
  std::vector<std::string> debug = LoggedLines(LogLevelDebug);
  // The debug line joins the row's reason and the rejected statement, which the error texts leave
  // out.
  EXPECT_NE(std::find(debug.begin(), debug.end(),
                      "TGridDataConverter.ConvertOneRecord DataWriter.Write  Row 13: Data too long for column 'B' at row 1\r\n"
                      "insert into t values (:p_A_0, :p_B_0)"),
            debug.end());
}

TEST_F(ConverterTest, AFailedNextDoesNotWriteThePreviousRowAgain) {
  TMemoryTable table = MakeTable(2, 13);
  // With 13 rows and the read of row 12 failing, 12 rows are written: row 11 sits at index 10 and
  // row 13 directly after it, so the failed read posts no copy of row 11 and adds nothing to the
  // bad file.
  table.FailNextAtRow = 12;
  MemoryFiles()["in/a.xls"] = table;
  auto session = Session();
  ASSERT_TRUE(Run(*session));
  const TSampleRows& rows = DestOf(*session).Writer()->Rows;
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[10], (TSampleRow{"r11c1", "r11c2"}));
  EXPECT_EQ(rows[11], (TSampleRow{"r13c1", "r13c2"}));
  EXPECT_EQ(Converter.GetStatus().Converted, 12);
  EXPECT_EQ(Converter.GetStatus().Errors, 1);
  EXPECT_TRUE(BadFileRecord().Rows.empty());
}

TEST_F(ConverterTest, ReadErrorsWhileSamplingFailTheItem) {
  TMemoryTable table = MakeTable(2, 5);
  // Row 3 lies within the ten sample rows read first, so the read failure escapes Execute, and no
  // writer is ever created.
  table.FailNextAtRow = 3;
  MemoryFiles()["in/a.xls"] = table;
  auto session = Session();
  EXPECT_THROW(Run(*session), Exception);
  EXPECT_EQ(DestOf(*session).WriterCreations, 0);
}

TEST_F(ConverterTest, AFailingValueLeavesTheRowUnwrittenAndOutOfTheBadFile) {
  TMemoryTable table = MakeTable(4, 3);
  table.FailValueAtRow = 2;
  // Reading cell 3 of row 2 fails; the row counts as a read error, is neither written nor put in
  // the bad file, and its text carries no bad-file line.
  table.FailValueColumn = 3;
  MemoryFiles()["in/a.xls"] = table;
  auto session = Session("in/a.xls", {"A", "B", "C", "D"});
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(DestOf(*session).Writer()->Rows.size(), 2u);
  EXPECT_EQ(Converter.GetStatus().Errors, 1);
  EXPECT_TRUE(BadFileRecord().Rows.empty());
  EXPECT_EQ(ErrorTexts.front(), "Row 2 could not be read:\r\nBad cell 3");
  EXPECT_EQ(ErrorTexts.back(), "Row 2 could not be read:\r\nBad cell 3");  // no bad-file notice
}

TEST_F(ConverterTest, OnlyFiveErrorsAreLoggedInDetailAndTwentyWriteFailuresAtDebugLevel) {
  MemoryFiles()["in/a.xls"] = MakeTable(2, 25);
  auto session = Session();
  DestOf(*session).PrepareConvert();
  // Every write throws, so all 25 rows are rejected.
  DestOf(*session).Writer()->OnWrite = [](const TSampleRow& row) { throw Exception("No " + row[0]); };
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(Converter.GetStatus().Errors, 25);
  std::vector<std::string> logged;
  for (const char* row : {"1", "2", "3", "4", "5"})
    logged.push_back(std::string("Row ") + row + " could not be written:\r\nNo r" + row +
                     "c1\r\nThe row is in the rejected-rows file a_bad.csv.");
  logged.push_back("Please see the Bad File: a_bad.csv.");
  EXPECT_EQ(LoggedLines(LogLevelError), logged);
  std::vector<std::string> writeLines;
  for (const auto& line : LoggedLines(LogLevelDebug)) {
    if (StartsStr("TGridDataConverter.ConvertOneRecord DataWriter.Write", line)) writeLines.push_back(line);
  }
  // Twenty per-row debug lines for rows 1 to 20, then one line noting that more than 20 errors
  // occurred; rows 21 to 25 log nothing further, and the error log holds detailed texts only for
  // rows 1 to 5.
  ASSERT_EQ(writeLines.size(), 21u);
  EXPECT_EQ(writeLines[0], "TGridDataConverter.ConvertOneRecord DataWriter.Write  Row 1: No r1c1");
  EXPECT_EQ(writeLines[19], "TGridDataConverter.ConvertOneRecord DataWriter.Write  Row 20: No r20c1");
  EXPECT_EQ(writeLines[20], "TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
}

TEST_F(ConverterTest, RowWindow) {
  struct Case {
    const char* type;
    int skip;
    int load;
    int first;  // first row written, 0 for none
    int count;
  };
  // Traced: part with skip 20 and load 10 over 25 rows leaves only rows 21 to 25, so 5 rows; Part
  // with load 0 writes nothing; All, all and an empty type ignore skip and load and write all 25.
  // The lower-case spellings behave as the capitalised ones.
  const Case cases[] = {
      {"Part", 0, 10, 1, 10}, {"part", 20, 10, 21, 5}, {"Part", 0, 0, 0, 0},
      {"All", 20, 10, 1, 25}, {"all", 5, 5, 1, 25},    {"", 3, 3, 1, 25},
  };
  MemoryFiles()["in/a.xls"] = MakeTable(2, 25);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + IntToStr(c.skip) + " " + IntToStr(c.load));
    auto session = Session();
    session->RowsSelectOptions()->LoadRowsType = c.type;
    session->RowsSelectOptions()->SkipRows = c.skip;
    session->RowsSelectOptions()->LoadRows = c.load;
    ASSERT_TRUE(Run(*session));
    const TSampleRows& rows = DestOf(*session).Writer()->Rows;
    ASSERT_EQ(static_cast<int>(rows.size()), c.count);
    if (c.count > 0) {
      EXPECT_EQ(rows.front()[0], Format("r%dc1", c.first));
      EXPECT_EQ(rows.back()[0], Format("r%dc1", c.first + c.count - 1));
    }
    // Total reports the rows of the window, not of the table.
    EXPECT_EQ(Converter.GetStatus().Total, c.count);
  }
}

TEST_F(ConverterTest, SkippingAllRowsIsAnError) {
  MemoryFiles()["in/a.xls"] = MakeTable(2, 25);
  auto session = Session();
  session->RowsSelectOptions()->LoadRowsType = "Part";
  // Skipping 25 of 25 rows leaves nothing, which Execute raises as an error rather than running an
  // empty item.
  session->RowsSelectOptions()->SkipRows = 25;
  session->RowsSelectOptions()->LoadRows = 5;
  session->SelectItem(0);
  Converter.SetConvertItem(session->ConvertItem());
  try {
    Converter.Execute();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Error: Skip rows (25) >= Total rows (25)");
  }
}

TEST_F(ConverterTest, RowWindowWithExtremeSkipRows) {
  struct Case {
    int skip;
    int reportedRows;  // -2: the 25 rows held, -1: unknown
    int count;         // rows written, from row 1
    const char* error;
  };
  // A reported count of -2 keeps the 25 rows held and -1 marks the count unknown. INT_MAX against
  // an unknown or zero count yields an empty window without error, while against the known 25 it
  // raises; negative and INT_MIN skips start at row 1.
  const Case cases[] = {
      {-5, -2, 3, ""},  // a negative count skips nothing
      {INT_MIN, -2, 3, ""},
      {INT_MAX, -1, 0, ""},  // beyond any 32-bit row: an empty window
      {INT_MAX, 0, 0, ""},
      {INT_MAX, -2, 0, "Error: Skip rows (2147483647) >= Total rows (25)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(IntToStr(c.skip) + " over " + IntToStr(c.reportedRows));
    TMemoryTable table = MakeTable(2, 25);
    table.ReportedRowCount = c.reportedRows;
    MemoryFiles()["in/a.xls"] = table;
    auto session = Session();
    session->RowsSelectOptions()->LoadRowsType = "Part";
    session->RowsSelectOptions()->SkipRows = c.skip;
    session->RowsSelectOptions()->LoadRows = 3;
    try {
      Run(*session);
      // Reaching here means Run raised nothing, so only cases expecting no error may pass.
      EXPECT_STREQ(c.error, "");
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.error);
    }
    const TSampleRows& rows = DestOf(*session).Writer()->Rows;
    ASSERT_EQ(static_cast<int>(rows.size()), c.count);
    if (c.count > 0) {
      EXPECT_EQ(rows.front()[0], "r1c1");
    }
  }
}

TEST_F(ConverterTest, RowWindowOverAnUnknownOrEstimatedCount) {
  struct Case {
    int reportedRows;  // of the 25 rows held
    bool estimated;
  };
  // Counts that are unknown, or estimated below (10, 3) or above (40) the 25 rows held, leave the
  // window alone: skip 2 and load 3 yield rows 3 to 5 and a Total of 3 in every case.
  const Case cases[] = {{-1, false}, {10, true}, {40, true}, {3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(IntToStr(c.reportedRows) + (c.estimated ? " estimated" : ""));
    TMemoryTable table = MakeTable(2, 25);
    table.ReportedRowCount = c.reportedRows;
    table.Estimated = c.estimated;
    MemoryFiles()["in/a.xls"] = table;
    auto session = Session();
    session->RowsSelectOptions()->LoadRowsType = "Part";
    session->RowsSelectOptions()->SkipRows = 2;
    session->RowsSelectOptions()->LoadRows = 3;
    ASSERT_TRUE(Run(*session));
    EXPECT_EQ(DestOf(*session).Writer()->Rows, (TSampleRows{{"r3c1", "r3c2"}, {"r4c1", "r4c2"}, {"r5c1", "r5c2"}}));
    EXPECT_EQ(Converter.GetStatus().Total, 3);
    EXPECT_EQ(Converter.GetStatus().Converted, 3);
  }
}

TEST_F(ConverterTest, ColumnMapAndColumnCountCheck) {
  MemoryFiles()["in/a.xls"] = MakeTable(3, 2);
  auto session = Session("in/a.xls", {"X", "Y"});
  TMemorySourceOptions& source = SourceOf(*session);
  // Selected columns feed the fields in the order added: column C (index 2) goes to X and column A
  // (index 0) to Y, so each row is written as c3 then c1.
  source.AddSelectedColumn(2, "C");
  source.AddSelectedColumn(0, "A");
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(DestOf(*session).Writer()->Rows, (TSampleRows{{"r1c3", "r1c1"}, {"r2c3", "r2c1"}}));

  // All three columns into two fields: said in plain words.
  source.ClearSelectedColumns();
  try {
    Run(*session);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "in/a.xls sheet: Sheet1 has 3 columns; the column map (DestFields) names 2 fields of table T.");
  }
  // A field of the map that no column feeds would stay empty: refused, naming it.
  auto wider = Session("in/a.xls", {"X", "Y", "Z", "W"});
  try {
    Run(*wider);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "The table field \"W\" gets no column: the column map names 4 fields, but the source has "
                           "only 3 columns (in/a.xls sheet: Sheet1).");
  }
  // The refusal comes before any row is written.
  EXPECT_TRUE(DestOf(*wider).Writer()->Rows.empty());
}

// The writer hears the samples when it asks for them, and when the source
// knows how some column writes its dates; either way in the order its
// fields receive the columns, with each column's date layout.
TEST_F(ConverterTest, TheWriterHearsTheSamplesAsItsFieldsReceiveTheColumns) {
  const TDateLayout dmy{TDateOrder::DayMonthYear, false}, mdy{TDateOrder::MonthDayYear, true};
  TMemoryTable table = MakeTable(3, 2);
  MemoryFiles()["in/plain.xls"] = table;
  // Set after plain.xls was stored, so only dates.xls carries layouts; column B gets a
  // default-constructed one.
  table.Rows.DateLayouts = {dmy, TDateLayout(), mdy};
  MemoryFiles()["in/dates.xls"] = table;
  struct TCase {
    const char* File;
    bool Asks;
    size_t Heard;
  };
  // plain.xls hears nothing when not asking and one sample set when asking, and dates.xls is heard
  // once even unasked, because its columns know their date layouts.
  for (const TCase& c : {TCase{"in/plain.xls", false, 0}, TCase{"in/plain.xls", true, 1}, TCase{"in/dates.xls", false, 1}}) {
    SCOPED_TRACE(std::string(c.File) + (c.Asks ? " asked" : ""));
    auto session = Session(c.File, {"X", "Y"});
    TMemorySourceOptions& source = SourceOf(*session);
    source.AddSelectedColumn(2, "C");
    source.AddSelectedColumn(0, "A");
    DestOf(*session).PrepareConvert();
    DestOf(*session).Writer()->NeedsSamples = c.Asks;
    ASSERT_TRUE(Run(*session));
    const std::vector<TSampleRows>& heard = DestOf(*session).Writer()->SamplesRead;
    ASSERT_EQ(heard.size(), c.Heard);
    if (heard.empty()) continue;
    EXPECT_EQ(heard[0], (TSampleRows{{"r1c3", "r1c1"}, {"r2c3", "r2c1"}}));
    // Layouts follow the map as the samples do: mdy of column C, then dmy of column A, while
    // unmapped column B drops out.
    const std::vector<TDateLayout> layouts =
        std::string(c.File) == "in/dates.xls" ? std::vector<TDateLayout>{mdy, dmy} : std::vector<TDateLayout>();
    EXPECT_EQ(heard[0].DateLayouts, layouts);
  }
}

TEST_F(ConverterTest, EmptySourceWithNotCreateEmptyExportFile) {
  MemoryFiles()["in/a.xls"] = MakeTable(2, 0);
  for (bool notCreate : {true, false}) {
    TDBExportSettings::SetNotCreateEmptyExportFile(notCreate);
    auto session = Session();
    ASSERT_TRUE(Run(*session));
    TTestTableWriter* writer = DestOf(*session).Writer();
    // With the setting on, an empty source never begins or ends the writer's work; with it off,
    // both run once.
    EXPECT_EQ(writer->BeforeWorkCount, notCreate ? 0 : 1);
    EXPECT_EQ(writer->AfterWorkCount, notCreate ? 0 : 1);
    auto* reader = static_cast<TMemoryFileReader*>(SourceOf(*session).GetPlainDataReader());
    // Either way the reader is closed, exactly once.
    EXPECT_FALSE(reader->Inner()->IsOpen());
    EXPECT_EQ(reader->Inner()->CloseCount, 1);
  }
}

TEST_F(ConverterTest, TotalFollowsTheRowsDelivered) {
  TMemoryTable table = MakeTable(2, 4);
  // Reported as 10 but only 4 delivered: Total follows the 4.
  table.ReportedRowCount = 10;
  MemoryFiles()["in/a.xls"] = table;
  auto session = Session();
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(Converter.GetStatus().Total, 4);
  EXPECT_EQ(Converter.GetStatus().Converted, 4);

  table.ReportedRowCount = -1;  // unknown: the loop runs until the reader ends
  MemoryFiles()["in/a.xls"] = table;
  // The same session runs again on the replaced table.
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(Converter.GetStatus().Total, 4);
}

// An exact count is trusted: a reader that delivers more rows than it said
// gets none written beyond its count, and progress never passes the total.
TEST_F(ConverterTest, AnExactCountBelowTheRowsDeliveredEndsTheLoop) {
  TMemoryTable table = MakeTable(2, 5);
  // Five rows are held and exactly 3 reported, so rows 4 and 5 are never written.
  table.ReportedRowCount = 3;
  MemoryFiles()["in/a.xls"] = table;
  std::vector<std::pair<int, int>> progress;  // converted, total
  // Each progress event is recorded as (Converted, Total) to check that Converted never passes
  // Total.
  Converter.GetStatus().OnProgress = [&](TConvertStatus& s) { progress.emplace_back(s.Converted, s.Total); };
  auto session = Session();
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(DestOf(*session).Writer()->Rows, (TSampleRows{{"r1c1", "r1c2"}, {"r2c1", "r2c2"}, {"r3c1", "r3c2"}}));
  EXPECT_EQ(Converter.GetStatus().Converted, 3);
  ASSERT_FALSE(progress.empty());
  for (const auto& [converted, total] : progress) EXPECT_LE(converted, total);
  EXPECT_EQ(progress.back(), std::make_pair(3, 3));
}

TEST_F(ConverterTest, BatchFailuresCountTheWritersRejectedRows) {
  auto session = BatchSession();
  TTestTableWriter* writer = DestOf(*session).Writer();
  FailBatchWithThreeRows(*writer);
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(writer->FlushCount, 1);
  EXPECT_EQ(Converter.GetStatus().Errors, 3);
  // The 6 rows of the batch less the 3 rejected leave 3 converted, with a single flush.
  EXPECT_EQ(Converter.GetStatus().Converted, 3);
  EXPECT_EQ(ErrorTexts.front(), "3 rows failed in the batch\r\nBatch failed");
  EXPECT_EQ(BadFileRecord().AppendedText, "r1c1,r1c2\r\n");
}

// The rows a failed batch names are reported each by its place in the
// source (the batch holds rows read earlier), with the column and value the
// database's reason names where it names one.
TEST_F(ConverterTest, RowsABatchRejectsAreNamedByTheirPlaceColumnAndValue) {
  auto session = BatchSession();
  TTestTableWriter* writer = DestOf(*session).Writer();
  writer->BatchErrorCount = 3;
  writer->BatchBadRows = "r2c1,r2c2\r\nr5c1,r5c2\r\nr6c1,r6c2\r\n";
  // Indexes are 0-based within the batch, which begins at source row 1: index 1 is row 2, 4 is row
  // 5 and 5 is row 6. The first two reasons yield a column and value in the expected text; the
  // third, naming only the key, yields none.
  writer->BatchRejected = {{1, "UNIQUE constraint failed: t.A", {"r2c1", "r2c2"}},
                           {4, "ERROR:  duplicate key value\nDETAIL:  Key (b)=(r5c2) already exists.", {"r5c1", "r5c2"}},
                           {5, "Duplicate entry 'r6c1' for key 'PRIMARY'", {"r6c1", "r6c2"}}};
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(Converter.GetStatus().Errors, 3);
  const std::string file = "\r\nThe row is in the rejected-rows file a_bad.csv.";
  EXPECT_EQ(ErrorTexts,
            (std::vector<std::string>{
                "Row 2 was rejected by the database, column \"A\", value \"r2c1\":\r\nUNIQUE constraint failed: t.A" + file,
                "Row 5 was rejected by the database, column \"B\", value \"r5c2\":\r\nERROR:  duplicate key value\n"
                "DETAIL:  Key (b)=(r5c2) already exists." + file,
                "Row 6 was rejected by the database:\r\nDuplicate entry 'r6c1' for key 'PRIMARY'" + file,
                "Please see the Bad File: a_bad.csv."}));
  EXPECT_EQ(BadFileRecord().AppendedText, "r2c1,r2c2\r\nr5c1,r5c2\r\nr6c1,r6c2\r\n");
}

TEST_F(ConverterTest, ABatchFailureWithoutACountIsStillAnError) {
  auto session = BatchSession();
  TTestTableWriter* writer = DestOf(*session).Writer();
  writer->FailFlush = true;  // raises, counting no rejected row
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(writer->FlushCount, 1);
  EXPECT_TRUE(writer->Rows.empty());
  EXPECT_EQ(Converter.GetStatus().Errors, 1);
  // Converted 5 is the 6 rows less the single error counted for the failed flush, although no row
  // reached the table.
  EXPECT_EQ(Converter.GetStatus().Converted, 5);
  EXPECT_EQ(ErrorTexts.front(), "\r\nBatch failed");
}

// A row-by-row writer is flushed too (its open transaction commits there),
// and the rows that commit rejected count as the batch's do: earlier rows
// that are not in the table although each was written without an error.
// Rows the commit at the end of the work rejects count the same way and
// do not fail the item.
TEST_F(ConverterTest, RowsARowByRowWritersCommitRejectsAreCountedAsRejected) {
  for (bool atEnd : {false, true}) {
    SCOPED_TRACE(atEnd ? "at the end of the work" : "at the flush");
    MemoryFiles()["in/a.xls"] = MakeTable(2, 6);
    auto session = Session();
    DestOf(*session).PrepareConvert();
    TTestTableWriter* writer = DestOf(*session).Writer();
    // The default writer writes row by row, yet it is still flushed once.
    ASSERT_FALSE(writer->BatchMode);
    FailBatchWithThreeRows(*writer);
    writer->RejectAtEnd = atEnd;
    BadFileRecord() = TBadFileRecord();
    ErrorTexts.clear();
    ASSERT_TRUE(Run(*session));
    EXPECT_EQ(writer->FlushCount, 1);
    EXPECT_EQ(Converter.GetStatus().Errors, 3);
    EXPECT_EQ(Converter.GetStatus().Converted, 3);
    ASSERT_FALSE(ErrorTexts.empty());
    EXPECT_EQ(ErrorTexts.front(),
              std::string("3 rows failed in the batch\r\n") + (atEnd ? "Write error at index: 1" : "Batch failed"));
    EXPECT_EQ(BadFileRecord().AppendedText, "r1c1,r1c2\r\n");
    // Rejected rows do not cancel the work.
    EXPECT_EQ(writer->CancelWorkCount, 0);
  }
}

// The rows a commit after the flush rejects (a Replace's one transaction
// is committed at the end of the work) are numbered by the writer from that
// flush, below 0: each is still told by its place in the source. A row from
// before the item's first row (an earlier item's, in the same transaction)
// is told as such.
TEST_F(ConverterTest, RowsTheEndOfTheWorkRejectsAreToldByTheirPlaceBeforeTheFlush) {
  MemoryFiles()["in/a.xls"] = MakeTable(2, 6);
  auto session = Session();
  DestOf(*session).PrepareConvert();
  TTestTableWriter* writer = DestOf(*session).Writer();
  writer->RejectAtEnd = true;
  writer->BatchErrorCount = 3;
  writer->BatchBadRows = "r0c1,r0c2\r\nr2c1,r2c2\r\nr6c1,r6c2\r\n";
  // Negative indexes count back from the flush after row 6: -1 is row 6, -5 is row 2 and -6 would
  // be row 1, so -7 falls before the item's first row and is told as a row of an earlier source.
  writer->BatchRejected = {{-7, "Key (a)=(r0c1) is not present", {"r0c1", "r0c2"}},
                           {-5, "Key (a)=(r2c1) is not present", {"r2c1", "r2c2"}},
                           {-1, "Key (b)=(r6c2) is not present", {"r6c1", "r6c2"}}};
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(writer->FlushCount, 1);
  EXPECT_EQ(Converter.GetStatus().Errors, 3);
  const std::string file = "\r\nThe row is in the rejected-rows file a_bad.csv.";
  ASSERT_GE(ErrorTexts.size(), 3u);
  EXPECT_EQ(ErrorTexts[0], "A row of an earlier source loaded in the same transaction as " +
                               Converter.GetStatus().ReaderDesc +
                               " was rejected by the database, column \"A\", value \"r0c1\":\r\n"
                               "Key (a)=(r0c1) is not present" + file);
  EXPECT_EQ(ErrorTexts[1], "Row 2 was rejected by the database, column \"A\", value \"r2c1\":\r\n"
                           "Key (a)=(r2c1) is not present" + file);
  EXPECT_EQ(ErrorTexts[2], "Row 6 was rejected by the database, column \"B\", value \"r6c2\":\r\n"
                           "Key (b)=(r6c2) is not present" + file);
  EXPECT_EQ(BadFileRecord().AppendedText, "r0c1,r0c2\r\nr2c1,r2c2\r\nr6c1,r6c2\r\n");
}

// Rows rejected where no row is read next (the batch written at the end,
// the row-by-row writer's last commit, the commit at the end of the work)
// count toward the errors to allow as those of any row do.
TEST_F(ConverterTest, RowsRejectedAtTheLastFlushOrCommitReachTheErrorsToAllow) {
  struct TCase {
    const char* what;
    bool batch;
    bool atEnd;
    int allowed;
    bool limit;
  };
  // Each case rejects 3 rows: a limit of 2 is exceeded, a limit of 3 is exactly met and 0 sets no
  // limit, whether the rows come from a final batch or from a commit.
  const TCase cases[] = {
      {"a batch at the end, 2 allowed", true, false, 2, true},
      {"a batch at the end, 3 allowed", true, false, 3, false},
      {"a batch at the end, no limit", true, false, 0, false},
      {"the last commit, 2 allowed", false, false, 2, true},
      {"the commit at the end of the work, 2 allowed", false, true, 2, true},
      {"the commit at the end of the work, 3 allowed", false, true, 3, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles()["in/a.xls"] = MakeTable(2, 6);
    auto session = Session();
    session->MiscOptions()->ErrorsToAllow = c.allowed;
    DestOf(*session).PrepareConvert();
    TTestTableWriter* writer = DestOf(*session).Writer();
    writer->BatchMode = c.batch;
    FailBatchWithThreeRows(*writer);
    writer->RejectAtEnd = c.atEnd;
    Messages.clear();
    ASSERT_TRUE(Run(*session));
    EXPECT_EQ(Converter.GetStatus().Errors, 3);
    EXPECT_EQ(Converter.ErrorLimitReached(), c.limit);
    const std::string message = "Maximum error count (" + IntToStr(c.allowed) + ") exceeded. ";
    // The limit message is raised at most once.
    EXPECT_EQ(std::count(Messages.begin(), Messages.end(), message), c.limit ? 1 : 0)
        << ::testing::PrintToString(Messages);
  }
}

TEST_F(ConverterTest, EventPumpAtMostOncePerSecondAndStopFromIt) {
  MemoryFiles()["in/a.xls"] = MakeTable(2, 10);
  TFakeClock clock;
  Converter.SetTickSource(clock.Source());
  int pumps = 0;
  Converter.SetProcessMessages([&] { ++pumps; });
  auto session = Session();
  DestOf(*session).PrepareConvert();
  // Each row written moves the fake clock 300 ms, so 10 rows take 3000 ms.
  DestOf(*session).Writer()->OnWrite = [&](const TSampleRow&) { clock.Now += 300; };
  ASSERT_TRUE(Run(*session));
  // The pump needs at least 1000 ms since the start or since the last pump: the first row time at
  // or past 1000 is 1200, the next at or past 2200 is 2400, and 3400 is never reached.
  EXPECT_EQ(pumps, 2);  // after 1200 ms and after 2400 ms
  EXPECT_EQ(Converter.GetStatus().ElapsedMs(), 3000);

  // The window's Stop button, handled by the pump, ends the item at the next row.
  pumps = 0;
  Converter.SetProcessMessages([&] {
    ++pumps;
    // Stop is called inside the pump, as the Stop button would be; the first pump comes after row
    // 4, so 4 rows are converted.
    Converter.Stop();
  });
  ASSERT_TRUE(Run(*session));
  EXPECT_TRUE(Converter.IsStopped());
  EXPECT_EQ(Converter.GetStatus().Converted, 4);
  EXPECT_EQ(Converter.GetStatus().Total, 10);  // not adjusted after a stop
  // The counts add up over both runs of the session: the second run ends the work as well, making
  // 2.
  EXPECT_EQ(DestOf(*session).Writer()->AfterWorkCount, 2);
  // A stopped item's work is cancelled (a Replace is undone), not just ended.
  EXPECT_EQ(DestOf(*session).Writer()->CancelWorkCount, 1);
}

TEST_F(ConverterTest, TheWriterEndsItsWorkWhenTheItemFails) {
  MemoryFiles()["in/a.xls"] = MakeTable(2, 6);
  auto session = Session();
  DestOf(*session).PrepareConvert();
  TTestTableWriter* writer = DestOf(*session).Writer();
  // Beginning row 4 raises, so rows 1 to 3 are written before the item fails.
  writer->FailBeginRowAt = 4;
  EXPECT_THROW(Run(*session), Exception);
  EXPECT_EQ(Converter.GetStepName(), "ConvertOneRecord");
  EXPECT_EQ(Converter.GetRecordCount(), 3);
  EXPECT_EQ(writer->Rows.size(), 3u);
  // The work is begun, ended and cancelled once each, the open writer is dropped and the bad file
  // is closed, even though Execute raised.
  EXPECT_EQ(writer->BeforeWorkCount, 1);
  EXPECT_EQ(writer->AfterWorkCount, 1);
  EXPECT_EQ(writer->CancelWorkCount, 1);
  EXPECT_EQ(Converter.GetOpenWriter(), nullptr);
  EXPECT_EQ(BadFileRecord().EndCount, 1);
}

TEST_F(ConverterTest, MemoryRunOutAtARowFailsTheItemAndRejectsNoRow) {
  // No row is at fault when memory runs out, whether it is setting a value,
  // writing the row or posting a batch: the item fails, nothing goes to the
  // rejected-rows file, and the rows before it stay written.
  struct Case {
    const char* what;
    bool batch;
    // Puts the writer into its case's failing state before the run.
    std::function<void(TTestTableWriter&)> arrange;
  };
  const Case cases[] = {
      {"writing the row", false,
       [](TTestTableWriter& w) {
         w.OnWrite = [](const TSampleRow& row) {
           if (row[0] == "r4c1") throw std::bad_alloc();
         };
       }},
      {"setting a value", false,
       [](TTestTableWriter& w) {
         w.OnWrite = nullptr;
         w.FailSetValueOn = "r4c2";
         w.FailSetValueOutOfMemory = true;
       }},
      {"posting a batch", true,
       [](TTestTableWriter& w) {
         // Captures the writer by reference so that writing row 4 can make its next flush run out
         // of memory.
         w.OnWrite = [&w](const TSampleRow& row) {
           if (row[0] == "r4c1") w.FailFlushOutOfMemory = true;
         };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BadFileRecord() = TBadFileRecord();
    ErrorTexts.clear();
    MemoryFiles()["in/a.xls"] = MakeTable(2, 6);
    auto session = c.batch ? BatchSession() : Session();
    DestOf(*session).PrepareConvert();
    TTestTableWriter* writer = DestOf(*session).Writer();
    c.arrange(*writer);
    try {
      Run(*session);
      ADD_FAILURE() << "the item did not fail";
    } catch (const std::exception& e) {
      // All three end with the same reason text, whichever step ran out.
      EXPECT_EQ(ErrorReason(e), "Not enough memory is available.");
    }
    EXPECT_EQ(Converter.GetStatus().Errors, 0);
    EXPECT_TRUE(ErrorTexts.empty()) << ErrorTexts.front();
    EXPECT_TRUE(BadFileRecord().Rows.empty());
    // The batch case writes nothing because its rows never reach a successful flush; the others
    // keep rows 1 to 3.
    EXPECT_EQ(writer->Rows.size(), c.batch ? 0u : 3u);
  }
}

TEST_F(ConverterTest, AnItemThatFailsFlushesItsBatchBeforeTheWriterEndsItsWork) {
  auto session = BatchSession();
  TTestTableWriter* writer = DestOf(*session).Writer();
  writer->FailBeginRowAt = 4;
  EXPECT_THROW(Run(*session), Exception);
  EXPECT_EQ(writer->FlushCount, 1);
  EXPECT_EQ(writer->Rows, (TSampleRows{{"r1c1", "r1c2"}, {"r2c1", "r2c2"}, {"r3c1", "r3c2"}}));
  EXPECT_EQ(writer->AfterWorkCount, 1);
  // The batch is flushed before AfterWork, which already sees rows 1 to 3.
  EXPECT_EQ(writer->RowsAtAfterWork, 3u);
  EXPECT_EQ(Converter.GetStatus().Errors, 0);

  // A flush that fails there counts its rows like any batch failure.
  BadFileRecord() = TBadFileRecord();
  ErrorTexts.clear();
  // The same writer serves the second run, so its counters are reset by hand; AfterWorkCount is
  // not reset, and reaches 2.
  writer->FlushCount = 0;
  writer->Rows.clear();
  FailBatchWithThreeRows(*writer);
  writer->RowsBegun = 0;
  EXPECT_THROW(Run(*session), Exception);
  EXPECT_EQ(writer->FlushCount, 1);
  EXPECT_TRUE(writer->Rows.empty());
  EXPECT_EQ(writer->AfterWorkCount, 2);
  EXPECT_EQ(Converter.GetStatus().Errors, 3);
  // The item that failed names the rejected-rows file its rows went to.
  EXPECT_EQ(ErrorTexts, (std::vector<std::string>{"3 rows failed in the batch\r\nBatch failed",
                                                  "Please see the Bad File: a_bad.csv."}));
  EXPECT_EQ(BadFileRecord().AppendedText, "r1c1,r1c2\r\n");
}

TEST_F(ConverterTest, StepsAreLoggedInOrder) {
  MemoryFiles()["in/a.xls"] = MakeTable(2, 1);
  auto session = Session();
  ASSERT_TRUE(Run(*session));
  std::vector<std::string> steps;
  for (const auto& line : LoggedLines(LogLevelDebug)) {
    // Keeps only the step lines, chosen by their prefixes, from the debug log.
    if (StartsStr("TGridDataConverter.", line) || StartsStr("CalcTotalRows", line) ||
        StartsStr("SourceOptions.", line) || StartsStr("DestOptions.", line) || StartsStr("FDataWriter.", line) ||
        StartsStr("Config", line))
      steps.push_back(line);
  }
  // For a one-row source, the item and source are prepared and the reader made before the
  // destination and its writer. The row window is applied before the writer learns the source
  // structure, the reader opens before the bad file starts, and the total is counted before the
  // writer's work begins.
  EXPECT_EQ(steps, (std::vector<std::string>{
                       "TGridDataConverter.Init ConvertItem.Prepare",
                       "SourceOptions.PrepareConvert",
                       "SourceOptions.DataReader",
                       "DestOptions.PrepareConvert",
                       "DestOptions.DataWriter",
                       "ConfigDataReaderWithConvertRowsSelectOptions",
                       "FDataWriter.InitBySourceTableStruct",
                       "TGridDataConverter.Init DataReader",
                       "TGridDataConverter.Init DataWriter",
                       "TGridDataConverter.Init BadFileCreator",
                       "TGridDataConverter.SetupNeedDebugOnRecordLevel: -1",
                       "TGridDataConverter.Init DataReader.Open",
                       "TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen",
                       "TGridDataConverter.Init BadFileCreator.StartCreate",
                       "CalcTotalRows: 1",
                       "TGridDataConverter.StartConvert DataWriter.BeforeWork",
                       "TGridDataConverter.StartConvert DataReader.GotoIndex",
                       "TGridDataConverter.StartConvert Done",
                       "TGridDataConverter.EndConvert DataWriter.AfterWork",
                       "TGridDataConverter.EndConvert Done",
                   }));
}
