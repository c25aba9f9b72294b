/*
 * Drives TConvertSessionExecutor over in-memory sessions: either one file, or a folder of three
 * files loaded into one table. A test writer counts the begin and end of work, flushes and rows,
 * and can be told to fail at chosen points; a fake clock makes the elapsed times in the log fixed.
 * Each run goes through Run, which binds the session and the log outputer before Executor.Run. The
 * outcome is then read from the item results, the total records, the writer's counters, the
 * folder's processed list and the run log with its time stamps stripped. WindowModeExecutorTest
 * adds window mode and an exception-check hook for the wizard's template and log-file rules.
 */
#include <functional>
#include <regex>

#include <gtest/gtest.h>

#include "SessionTestSupport.h"
#include "app/App.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "engine/ConvertMiscOptions.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/DBExportSettings.h"
#include "engine/ExceptionCheck.h"
#include "engine/GridDataConverter.h"
#include "engine/LogConvertOutputer.h"
#include "engine/ProgressBatchOutputer.h"

namespace {
// A batch outputer bound to plain controls.
struct TBatchDisplay {
  // Binding the outputer to plain controls lets tests read the bar's Max and Position and the
  // status caption after a run.
  TBatchDisplay() { Outputer.BindControls(&Bar, &Status, &Message, &Percent, "files"); }
  TProgressBatchOutputer Outputer;
  TPlainProgressBar Bar;
  TPlainLabel Status, Message, Percent;
};

// Records what the executor tells a batch display about the items.
class TRecordingBatchOutputer : public TBatchOutputer {
public:
  void StartItem(const std::string&) override {}
  // Only item results and the end of the batch are recorded; the other callbacks do nothing. The
  // list therefore shows that each item is told exactly once.
  void ItemDone(const std::string& result) override { Calls.push_back("ItemDone " + result); }
  void SetCurrentValue(int) override {}
  void SetCurrentText(const std::string&) override {}
  void StartBatch() override {}
  void SetItemTotal(int) override {}
  void FinishBatch(int totalRecords, int notProcessed) override {
    // " not moved <n>" is appended only when notProcessed is nonzero. An expected "FinishBatch 0"
    // therefore also means no file was reported as unmoved.
    Calls.push_back("FinishBatch " + IntToStr(totalRecords) + (notProcessed ? " not moved " + IntToStr(notProcessed) : ""));
  }
  void WriteMessage(const std::string&) override {}
  std::vector<std::string> Calls;
};

class ExecutorTest : public SessionTest {
protected:
  void SetUp() override {
    SessionTest::SetUp();
    // Using the fake clock as the converter's tick source makes elapsed times depend only on what
    // tests add to Clock.Now.
    Executor.GetConverter().SetTickSource(Clock.Source());
    Outputer.SetLogFile(Path("run.log"));
  }
  void TearDown() override {
    // The empty-export setting is static, so it is reset after every test to keep one test's
    // setting from leaking into the next.
    TDBExportSettings::SetNotCreateEmptyExportFile(false);
    SessionTest::TearDown();
  }

  // The run's log file without the time stamps (a message of several lines
  // carries the stamp on its first line only).
  std::vector<std::string> LogFileLines() const {
    std::vector<std::string> lines;
    TStringList raw;
    raw.SetText(ReadFileText(Path("run.log")));
    // Matches a leading "[YYYY-MM-DD HH.MM.SS.mmm] " stamp. Only the first line must carry a
    // stamp. The stamp is stripped from every line that has one, so the continuation lines of a
    // multi-line message compare as plain text.
    const std::regex stamp(R"(^\[\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.\d{3}\] )");
    if (!raw.Empty()) {
      EXPECT_TRUE(std::regex_search(raw[0], stamp)) << raw[0];
    }
    for (const auto& line : raw) lines.push_back(std::regex_replace(line, stamp, ""));
    return lines;
  }

  bool Run(TConvertSession& session) {
    // Session and outputer are bound again on each call, because a test may have changed or
    // cleared them between runs.
    Executor.SetSession(&session);
    Executor.SetOutputer(&Outputer);
    return Executor.Run();
  }

  // A folder session over in/a.xls, in/b.xls, in/c.xls (n rows each) into one table.
  std::unique_ptr<TConvertSession> FolderSession(int rows) {
    // Each file is a two-column table whose cells read r<row>c<col> and restart for each file; the
    // OnWrite checks on "r1c1" rely on this to find the first row of each file.
    for (const char* name : {"in/a.xls", "in/b.xls", "in/c.xls"}) MemoryFiles()[name] = MakeTable(2, rows);
    auto session = NewSession("ExcelSetToTable");
    FolderOf(*session).DataFolder = "in";
    FolderOf(*session).AfterLoad();
    TMemoryDestOptions& dest = DestOf(*session);
    dest.Table = "T";
    // All three files go to the one table T with columns A and B, so a single writer's work spans
    // every item of the run.
    dest.AddDestItem(TDestItemInfo{"A", "", "", false});
    dest.AddDestItem(TDestItemInfo{"B", "", "", false});
    dest.PrepareConvert();
    session->MiscOptions()->ErrorsToAllow = 0;
    return session;
  }

  std::vector<std::string> Results() const {
    std::vector<std::string> results;
    // Each entry reads "<item>: <result>", for example "in/a.xls sheet: Sheet1: Success".
    for (const auto& item : Executor.GetItemResults()) results.push_back(item.ItemName + ": " + item.Result);
    return results;
  }

  TFakeClock Clock;
  TConvertSessionExecutor Executor;
  TLogConvertOutputer Outputer;
};
}  // namespace

TEST_F(ExecutorTest, OneItemWithRejectedRows) {
  MemoryFiles()["in/a.xls"] = MakeTable(2, 100);
  auto session = NewFileSession("in/a.xls", {"A", "B"});
  DestOf(*session).PrepareConvert();
  // Each written row adds 10 ms to the clock, and rows 20, 40 and 60 are rejected. 100 rows take
  // 1000 ms, hence "00:00:01.000", and 100 - 3 = 97 records. The item is Partly, not Failed, and
  // the first rejection is logged with its row number and the bad-file name.
  DestOf(*session).Writer()->OnWrite = [this](const TSampleRow& row) {
    Clock.Now += 10;
    if (row[0] == "r20c1" || row[0] == "r40c1" || row[0] == "r60c1") throw Exception("Rejected " + row[0]);
  };
  ASSERT_TRUE(Run(*session));
  std::vector<std::string> lines = LogFileLines();
  std::vector<std::string> expected = {
      "Converting...",
      "Start Convert",
      "Row 20 could not be written:",
      "Rejected r20c1",
      "The row is in the rejected-rows file a_bad.csv.",
  };
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), expected);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 6, lines.end()),
            (std::vector<std::string>{"Please see the Bad File: a_bad.csv.",
                                      "Memory file in/a.xls", "Memory table",
                                      "97 records    Elapsed: 00:00:01.000.  3 rows can not convert.",
                                      "Total Convert Records: 97", "End Convert"}));
  EXPECT_EQ(Results(), (std::vector<std::string>{"in/a.xls sheet: Sheet1: Partly"}));
  EXPECT_EQ(Executor.GetTotalRecords(), 97);
}

TEST_F(ExecutorTest, OneCleanItemWritesNoTotals) {
  MemoryFiles()["in/a.xls"] = MakeTable(2, 3);
  auto session = NewFileSession("in/a.xls", {"A", "B"});
  ASSERT_TRUE(Run(*session));
  // A clean single item has no bad-file lines, no "rows can not convert" suffix and no per-file
  // totals after End Convert.
  EXPECT_EQ(LogFileLines(), (std::vector<std::string>{"Converting...", "Start Convert", "Memory file in/a.xls",
                                                      "Memory table", "3 records    Elapsed: 00:00:00.000",
                                                      "Total Convert Records: 3", "End Convert"}));
  EXPECT_EQ(Results(), (std::vector<std::string>{"in/a.xls sheet: Sheet1: Success"}));
}

TEST_F(ExecutorTest, FolderIntoOneTable) {
  auto session = FolderSession(12);
  std::vector<std::string> flags;
  TMemoryDestOptions& dest = DestOf(*session);
  // At the first row of each file the writer records IsNTo1Mode, IsFirstItem and IsLastItem: "110"
  // for the first file, "100" for the middle one, "101" for the last. Work begins once and ends
  // once across the three files, 3 × 12 = 36 rows.
  dest.Writer()->OnWrite = [&](const TSampleRow& row) {
    if (row[0] == "r1c1")
      flags.push_back(Format("%d%d%d", dest.IsNTo1Mode, dest.IsFirstItem, dest.IsLastItem));
  };
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(flags, (std::vector<std::string>{"110", "100", "101"}));
  TTestTableWriter* writer = dest.Writer();
  EXPECT_EQ(writer->Rows.size(), 36u);
  EXPECT_EQ(writer->BeforeWorkCount, 1);
  EXPECT_EQ(writer->AfterWorkCount, 1);
  EXPECT_EQ(Executor.GetTotalRecords(), 36);
  std::vector<std::string> lines = LogFileLines();
  EXPECT_EQ(std::vector<std::string>(lines.end() - 6, lines.end()),
            (std::vector<std::string>{"Total Convert Records: 36", "End Convert", "Total 3 files", "Converted 3 files",
                                      "Succeeded 3 files", "Failed (partly) 0 files"}));
  // The files themselves go to the set's after-run step, not the source texts.
  EXPECT_EQ(FolderOf(*session).Processed, (TStringList{"in/a.xls", "in/b.xls", "in/c.xls"}));
}

TEST_F(ExecutorTest, EachRunTakesTheFolderAsItIsAndSaysWhichFilesItCouldNotMove) {
  // A second run of the same session (the window's Run again) loads the
  // files there are then: one moved away by the first run, one new. A file
  // the set could not process afterwards is told, and fails the run.
  auto session = FolderSession(2);
  TMemoryFolderChoiceOptions& folder = FolderOf(*session);
  // ScansAgain makes the folder be read afresh at each run. The NotProcessed line set here passes
  // through to GetUnprocessedItems and ends the log, followed by a count line.
  folder.ScansAgain = true;
  folder.NotProcessed = TStringList{"File in/b.xls was not moved to out: a file of that name is there already."};
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(Executor.GetUnprocessedItems(), folder.NotProcessed);
  std::vector<std::string> lines = LogFileLines();
  // The summary's last line says it apart from a clean run's.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"File in/b.xls was not moved to out: a file of that name is there already.",
                                      "1 file not moved"}));

  // For the second run a.xls is gone and d.xls is new, so the items follow the folder as it is
  // now. Clearing NotProcessed leaves the unprocessed list empty.
  MemoryFiles().erase("in/a.xls");
  MemoryFiles()["in/d.xls"] = MakeTable(2, 2);
  folder.NotProcessed.Clear();
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(Results(), (std::vector<std::string>{"in/b.xls sheet: Sheet1: Success", "in/c.xls sheet: Sheet1: Success",
                                                 "in/d.xls sheet: Sheet1: Success"}));
  EXPECT_EQ(folder.Processed, (TStringList{"in/b.xls", "in/c.xls", "in/d.xls"}));
  EXPECT_TRUE(Executor.GetUnprocessedItems().Empty());
}

TEST_F(ExecutorTest, AnItemThatCannotBeSelectedFailsAlone) {
  auto session = FolderSession(12);
  // b.xls is removed after the session listed it, so selecting item 1 (the second file) fails, and
  // the log names ConfigOne(1). a and c still write 12 rows each, 24 in all, within one begin and
  // end of work, and only those two are processed.
  MemoryFiles().erase("in/b.xls");
  ASSERT_TRUE(Run(*session));
  std::vector<std::string> lines = LogFileLines();
  auto failure = std::find(lines.begin(), lines.end(), "Convert Failed");
  ASSERT_NE(failure, lines.end());
  EXPECT_EQ(*(failure + 1), "ConvertSessionExecutor.Convert ConvertSession.ConfigOne(1) Exception");
  EXPECT_EQ(*(failure + 2), "Can not find file: in/b.xls");
  // The run ends with what the failed item kept, and the total.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 8, lines.end()),
            (std::vector<std::string>{"Total 3 files", "Converted 3 files", "Succeeded 2 files",
                                      "Failed (partly) 1 files", "Failed (partly) files:", "in/b.xls sheet: Sheet1",
                                      "Failed: in/b.xls sheet: Sheet1, rows committed before the failure: 0",
                                      "Rows committed in total: 24"}));
  // The file that failed while it was read is named by itself.
  EXPECT_EQ(Results(), (std::vector<std::string>{"in/a.xls sheet: Sheet1: Success", "in/b.xls sheet: Sheet1: Failed",
                                                 "in/c.xls sheet: Sheet1: Success"}));
  std::vector<std::string> errors = LoggedLines(LogLevelError);
  EXPECT_NE(std::find(errors.begin(), errors.end(), "In ConvertSession.ConfigOne(1), Can not find file: in/b.xls"),
            errors.end());
  TTestTableWriter* writer = DestOf(*session).Writer();
  EXPECT_EQ(writer->Rows.size(), 24u);
  EXPECT_EQ(writer->BeforeWorkCount, 1);
  EXPECT_EQ(writer->AfterWorkCount, 1);
  EXPECT_EQ(FolderOf(*session).Processed, (TStringList{"in/a.xls", "in/c.xls"}));
}

TEST_F(ExecutorTest, TheRowsOfAFolderAreCommittedWhenTheLastFileFails) {
  struct Case {
    const char* what;
    bool failSelect;      // the last file disappears
    int failBeginRowAt;   // or its conversion fails at this row (1-based over the run)
  };
  // Row 30 of the run is the 6th row of c.xls (12 + 12 + 6). In either case the work begun by the
  // first two files must still end exactly once, and the converter must not be left with an open
  // writer.
  const Case cases[] = {{"selecting the last file", true, -1}, {"converting the last file", false, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto session = FolderSession(12);
    if (c.failSelect) MemoryFiles().erase("in/c.xls");
    TTestTableWriter* writer = DestOf(*session).Writer();
    writer->FailBeginRowAt = c.failBeginRowAt;
    ASSERT_TRUE(Run(*session));
    EXPECT_EQ(writer->BeforeWorkCount, 1);
    EXPECT_EQ(writer->AfterWorkCount, 1);
    EXPECT_EQ(Executor.GetConverter().GetOpenWriter(), nullptr);
    EXPECT_EQ(Results().back(), "in/c.xls sheet: Sheet1: Failed");
  }
}

TEST_F(ExecutorTest, AFileWhoseBatchFailsUncountedIsNotASuccess) {
  auto session = FolderSession(12);
  TTestTableWriter* writer = DestOf(*session).Writer();
  // In batch mode each file is flushed once. At each file's first row FailFlush is set only when
  // one flush has already happened: false for a (0 flushes), true for b (1), false for c (2). So
  // only b's flush fails; b is Partly and not processed.
  writer->BatchMode = true;
  // The second file's batch fails.
  writer->OnWrite = [writer](const TSampleRow& row) {
    if (row[0] == "r1c1") writer->FailFlush = writer->FlushCount == 1;
  };
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(writer->FlushCount, 3);
  EXPECT_EQ(Results(), (std::vector<std::string>{"in/a.xls sheet: Sheet1: Success", "in/b.xls sheet: Sheet1: Partly",
                                                 "in/c.xls sheet: Sheet1: Success"}));
  EXPECT_EQ(FolderOf(*session).Processed, (TStringList{"in/a.xls", "in/c.xls"}));
}

TEST_F(ExecutorTest, AFileThatFailsFlushesItsBatchIntoTheOpenWork) {
  auto session = FolderSession(12);
  TTestTableWriter* writer = DestOf(*session).Writer();
  writer->BatchMode = true;
  // Run row 16 is b's 4th row (12 + 4). b's first three rows are still flushed with b's own batch.
  // Rows then holds a's 12 rows, b's 3 (index 14 is r3c1) and c's 12 starting at index 15, 27 in
  // all, and every one of them is present when the work ends.
  writer->FailBeginRowAt = 16;  // the second file's 4th row
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(Results(), (std::vector<std::string>{"in/a.xls sheet: Sheet1: Success", "in/b.xls sheet: Sheet1: Failed",
                                                 "in/c.xls sheet: Sheet1: Success"}));
  // One flush per file: the failed file's rows are not carried into the next file's batch.
  EXPECT_EQ(writer->FlushCount, 3);
  ASSERT_EQ(writer->Rows.size(), 27u);
  EXPECT_EQ(writer->Rows[14], (TSampleRow{"r3c1", "r3c2"}));
  EXPECT_EQ(writer->Rows[15], (TSampleRow{"r1c1", "r1c2"}));
  EXPECT_EQ(writer->AfterWorkCount, 1);
  EXPECT_EQ(writer->RowsAtAfterWork, 27u);
  EXPECT_EQ(FolderOf(*session).Processed, (TStringList{"in/a.xls", "in/c.xls"}));
}

TEST_F(ExecutorTest, StopEndsTheRunAndCommitsTheFolderRows) {
  auto session = FolderSession(12);
  TMemoryDestOptions& dest = DestOf(*session);
  // Each row adds 600 ms. The message pump below stops the run once more than 14 rows are written,
  // which happens during b.xls.
  dest.Writer()->OnWrite = [&](const TSampleRow& row) {
    Clock.Now += 600;
    (void)row;
  };
  Executor.SetProcessMessages([&] {
    if (dest.Writer()->Rows.size() > 14) Executor.Stop();
  });
  ASSERT_TRUE(Run(*session));
  // a succeeds, b is Partly and c never starts ("Converted 2 files"). The work still ends once.
  EXPECT_EQ(Results(), (std::vector<std::string>{"in/a.xls sheet: Sheet1: Success", "in/b.xls sheet: Sheet1: Partly"}));
  EXPECT_EQ(dest.Writer()->AfterWorkCount, 1);
  EXPECT_LT(dest.Writer()->Rows.size(), 24u);
  std::vector<std::string> lines = LogFileLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Stopped"), lines.end());
  EXPECT_EQ(std::vector<std::string>(lines.end() - 6, lines.end()),
            (std::vector<std::string>{"Total 3 files", "Converted 2 files", "Succeeded 1 files",
                                      "Failed (partly) 1 files", "Failed (partly) files:",
                                      "in/b.xls sheet: Sheet1"}));
  // Only files that loaded fully are processed (moved) afterwards.
  EXPECT_EQ(FolderOf(*session).Processed, (TStringList{"in/a.xls"}));
  // The next run starts afresh.
  Executor.SetProcessMessages(nullptr);
  // With the pump cleared, a rerun must handle all three items, so the earlier stop does not carry
  // over.
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(Executor.GetItemResults().size(), 3u);
}

TEST_F(ExecutorTest, SharingViolationHint) {
  struct Case {
    const char* message;
    bool hint;
  };
  // The cases show that the hint follows the message "I/O error 32" even with spaces around it,
  // but not a message where the number runs on, as in 321.
  const Case cases[] = {{"I/O error 32", true}, {"  I/O error 32 ", true}, {"I/O error 321", false}};
  MemoryFiles()["in/a.xls"] = MakeTable(2, 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // run.log is removed each round so that the search below finds this round's failure and not an
    // earlier one.
    std::remove(Path("run.log").c_str());
    auto session = NewFileSession("in/a.xls", {"A", "B"});
    DestOf(*session).PrepareConvert();
    // FailBeginRowAt = 1 makes the very first row fail with the case's message.
    DestOf(*session).Writer()->FailBeginRowAt = 1;
    DestOf(*session).Writer()->FailBeginRowMessage = c.message;
    ASSERT_TRUE(Run(*session));
    std::vector<std::string> lines = LogFileLines();
    auto failure = std::find(lines.begin(), lines.end(), "Convert Failed");
    ASSERT_NE(failure, lines.end());
    EXPECT_EQ(*(failure + 1), "ConvertSessionExecutor.Convert GridDataConverter.Execute Exception");
    EXPECT_EQ(*(failure + 2), c.message);
    bool hinted = *(failure + 3) == "Please close data file if it is opened in other application.";
    EXPECT_EQ(hinted, c.hint);
  }
}

TEST_F(ExecutorTest, BatchOutputerFollowsTheItems) {
  auto session = FolderSession(12);
  // With b.xls missing, the batch outputer counts 3 items done and 1 failed, the bar reaches 3 of
  // 3, and the status ends with the failure count and 24 records.
  MemoryFiles().erase("in/b.xls");
  TBatchDisplay batch;
  Executor.SetBatchOutputer(&batch.Outputer);
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(batch.Outputer.GetItemsDone(), 3);
  EXPECT_EQ(batch.Outputer.GetItemsFailed(), 1);
  EXPECT_EQ(batch.Bar.Max, 3);
  EXPECT_EQ(batch.Bar.Position, 3);
  EXPECT_TRUE(EndsStr("    Failed: 1    Total Records: 24", batch.Status.Caption)) << batch.Status.Caption;
}

TEST_F(ExecutorTest, WithoutAnOutputerTheRunFails) {
  MemoryFiles()["in/a.xls"] = MakeTable(2, 3);
  auto session = NewFileSession("in/a.xls", {"A", "B"});
  // The fixture's Run is bypassed, so no outputer is bound. Executor.Run then returns false and
  // logs an error prefixed with the method's name.
  Executor.SetSession(session.get());
  EXPECT_FALSE(Executor.Run());
  std::vector<std::string> errors = LoggedLines(LogLevelError);
  ASSERT_FALSE(errors.empty());
  EXPECT_TRUE(StartsStr("In TConvertSessionExecutor.Execute, ", errors.back()));
}

TEST_F(ExecutorTest, LogOutputerWritesNothingWithoutALogFile) {
  // An outputer with no log file drops every message. The run still succeeds, and run.log is never
  // created.
  TLogConvertOutputer outputer;
  outputer.WriteMessage("nothing");
  MemoryFiles()["in/a.xls"] = MakeTable(2, 3);
  auto session = NewFileSession("in/a.xls", {"A", "B"});
  Executor.SetSession(session.get());
  Executor.SetOutputer(&outputer);
  EXPECT_TRUE(Executor.Run());
  EXPECT_FALSE(std::filesystem::exists(Path("run.log")));
}

TEST_F(ExecutorTest, LaterFilesBeginTheWritersWorkWhenTheFirstFileFails) {
  auto session = FolderSession(12);
  // When the first file cannot be selected, b begins the writer's work instead; work still begins
  // once and ends once, with 24 rows.
  MemoryFiles().erase("in/a.xls");
  ASSERT_TRUE(Run(*session));
  TTestTableWriter* writer = DestOf(*session).Writer();
  EXPECT_EQ(writer->Rows.size(), 24u);
  EXPECT_EQ(writer->BeforeWorkCount, 1);
  EXPECT_EQ(writer->AfterWorkCount, 1);
  EXPECT_EQ(Results(), (std::vector<std::string>{"in/a.xls sheet: Sheet1: Failed", "in/b.xls sheet: Sheet1: Success",
                                                 "in/c.xls sheet: Sheet1: Success"}));
}

TEST_F(ExecutorTest, ARerunWhoseFirstFileFailsPreparesTheWriterAfresh) {
  auto session = FolderSession(12);
  ASSERT_TRUE(Run(*session));
  TMemoryDestOptions& dest = DestOf(*session);
  // After a full run the destination fields become X and Y and a.xls is removed. b then begins the
  // work, and the writer must take this run's field names instead of keeping the previous run's.
  dest.ClearDestItems();
  dest.AddDestItem(TDestItemInfo{"X", "", "", false});
  dest.AddDestItem(TDestItemInfo{"Y", "", "", false});
  MemoryFiles().erase("in/a.xls");
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(Results(), (std::vector<std::string>{"in/a.xls sheet: Sheet1: Failed", "in/b.xls sheet: Sheet1: Success",
                                                 "in/c.xls sheet: Sheet1: Success"}));
  // The writer of this run follows this run's settings.
  EXPECT_EQ(dest.Writer()->FieldNames, (TStringList{"X", "Y"}));
}

// The end of the work fails after the run ended early: every item written
// into it fails, and the failure is told in plain words whatever raised it
// (never the C++ library's text).
TEST_F(ExecutorTest, AFailedCommitAfterAnEarlyEndFailsTheItemsThatShareTheWriter) {
  struct Case {
    bool library;        // the C++ library raised, not the writer
    const char* reason;  // as the user reads it
  };
  // FailAfterWork makes the writer raise its own "Commit failed"; FailAfterWorkInLibrary raises a
  // C++ library error instead, which must reach the log as the generic internal-error text. c.xls
  // is removed so the run ends after b. All three items share the work that failed to end, so all
  // three fail and no file is processed.
  const Case cases[] = {{false, "Commit failed"}, {true, "The program met an internal error."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    std::remove(Path("run.log").c_str());
    auto session = FolderSession(12);
    MemoryFiles().erase("in/c.xls");
    (c.library ? DestOf(*session).Writer()->FailAfterWorkInLibrary : DestOf(*session).Writer()->FailAfterWork) = true;
    ASSERT_TRUE(Run(*session));
    std::vector<std::string> lines = LogFileLines();
    auto failure =
        std::find(lines.begin(), lines.end(), "ConvertSessionExecutor.Convert DataWriter.AfterWork Exception");
    ASSERT_NE(failure, lines.end());
    EXPECT_EQ(*(failure + 1), c.reason);
    // No logged line may contain "vector", so the library's own message text never reaches the
    // log.
    for (const std::string& line : lines) EXPECT_EQ(line.find("vector"), std::string::npos) << line;
    std::vector<std::string> errors = LoggedLines(LogLevelError);
    EXPECT_NE(std::find(errors.begin(), errors.end(), std::string("In DataWriter.AfterWork, ") + c.reason),
              errors.end());
    EXPECT_EQ(Results(), (std::vector<std::string>{"in/a.xls sheet: Sheet1: Failed", "in/b.xls sheet: Sheet1: Failed",
                                                   "in/c.xls sheet: Sheet1: Failed"}));
    EXPECT_TRUE(FolderOf(*session).Processed.Empty());
  }
}

TEST_F(ExecutorTest, TheRowsAFailedWorkCommittedGoToItsItemsInTheirOrder) {
  // Three files of 12 rows into one writer whose end fails after 20 rows
  // were committed: the first file kept all, the second 8, the third none.
  auto session = FolderSession(12);
  TTestTableWriter* writer = DestOf(*session).Writer();
  writer->FailAfterWork = true;
  // The end of work fails but reports 20 rows kept. The total records follow that number, 20
  // instead of 36, and the rows are shared out 12, 8 and 0 in item order.
  writer->CommittedRows = 20;
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(Executor.GetTotalRecords(), 20);
  std::vector<std::string> lines = LogFileLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Total Convert Records: 20"), lines.end());
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{"Failed: in/a.xls sheet: Sheet1, rows committed before the failure: 12",
                                      "Failed: in/b.xls sheet: Sheet1, rows committed before the failure: 8",
                                      "Failed: in/c.xls sheet: Sheet1, rows committed before the failure: 0",
                                      "Rows committed in total: 20"}));
}

TEST_F(ExecutorTest, AnItemWhoseWorkKeptFewerRowsThanItWroteHasFailed) {
  // The writer's work ended without an error but kept only 4 of the 12 rows
  // handed to it (a Replace undone when it was stopped): the item did not
  // load its rows, and the run says what it kept.
  MemoryFiles()["in/a.xls"] = MakeTable(2, 12);
  auto session = NewFileSession("in/a.xls", {"A", "B"});
  DestOf(*session).PrepareConvert();
  // Only 4 of the 12 written rows are kept. That makes the item Failed rather than Partly, and
  // makes the total 4.
  DestOf(*session).Writer()->CommittedRows = 4;
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(Executor.GetTotalRecords(), 4);
  EXPECT_EQ(Results(), (std::vector<std::string>{"in/a.xls sheet: Sheet1: Failed"}));
  std::vector<std::string> lines = LogFileLines();
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"Failed: in/a.xls sheet: Sheet1, rows committed before the failure: 4",
                                      "Rows committed in total: 4"}));
}

// Each case makes the end of work fail at a different point. The context is where the commit
// failure is reported: GridDataConverter.Execute when the item being converted triggers the
// commit, DataWriter.AfterWork when the last item ended before writing. batchCalls show that the
// first items were told Success at their time, even though all of them end Failed.
TEST_F(ExecutorTest, AFailedCommitFailsEveryFileWrittenSinceTheWorkBegan) {
  struct Case {
    const char* what;
    std::function<void(TConvertSession&)> arrange;
    const char* context;  // where the commit failure is reported
    std::vector<std::string> results;
    std::vector<std::string> batchCalls;
  };
  const std::string a = "in/a.xls sheet: Sheet1", b = "in/b.xls sheet: Sheet1", c = "in/c.xls sheet: Sheet1";
  const Case cases[] = {
      {"commit at the end of the last file", [](TConvertSession&) {}, "GridDataConverter.Execute",
       {a + ": Failed", b + ": Failed", c + ": Failed"},
       {"ItemDone Success", "ItemDone Success", "ItemDone Failed", "FinishBatch 0"}},
      {"commit after a stop in the second file",
       [this](TConvertSession& session) {
         TTestTableWriter* writer = DestOf(session).Writer();
         writer->OnWrite = [this](const TSampleRow&) { Clock.Now += 600; };
         Executor.SetProcessMessages([this, writer] {
           if (writer->Rows.size() > 14) Executor.Stop();
         });
       },
       "GridDataConverter.Execute", {a + ": Failed", b + ": Failed"},
       {"ItemDone Success", "ItemDone Failed", "FinishBatch 0"}},
      {"commit after the last file failed to open",
       [](TConvertSession&) {  // its columns are not those selected
         // c.xls gets columns P and Q instead of the selected A and B, so it fails before writing
         // any row.
         TMemoryTable other = MakeTable(2, 12);
         other.Columns = TStringList{"P", "Q"};
         MemoryFiles()["in/c.xls"] = other;
       },
       "DataWriter.AfterWork", {a + ": Failed", b + ": Failed", c + ": Failed"},
       {"ItemDone Success", "ItemDone Success", "ItemDone Failed", "FinishBatch 0"}},
      {"commit after the last file could not be selected", [](TConvertSession&) { MemoryFiles().erase("in/c.xls"); },
       "DataWriter.AfterWork", {a + ": Failed", b + ": Failed", "in/c.xls sheet: Sheet1: Failed"},
       {"ItemDone Success", "ItemDone Success", "ItemDone Failed", "FinishBatch 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(Path("run.log").c_str());
    // The log and the message pump are reset each round, so error counts and the second case's
    // stop do not carry into later cases.
    Log.Clear();
    Executor.SetProcessMessages(nullptr);
    auto session = FolderSession(12);
    TTestTableWriter* writer = DestOf(*session).Writer();
    writer->FailAfterWork = true;
    c.arrange(*session);
    TRecordingBatchOutputer batch;
    Executor.SetBatchOutputer(&batch);
    ASSERT_TRUE(Run(*session));
    Executor.SetBatchOutputer(nullptr);

    EXPECT_EQ(Results(), c.results);
    EXPECT_EQ(batch.Calls, c.batchCalls);  // every item is told once
    EXPECT_EQ(Executor.GetTotalRecords(), 0);
    EXPECT_TRUE(FolderOf(*session).Processed.Empty());  // no file is moved
    EXPECT_EQ(writer->AfterWorkCount, 1);
    EXPECT_EQ(Executor.GetConverter().GetOpenWriter(), nullptr);
    // The failure is in the run's log once, with its context.
    std::vector<std::string> lines = LogFileLines();
    ASSERT_EQ(std::count(lines.begin(), lines.end(), "Commit failed"), 1);
    auto failure = std::find(lines.begin(), lines.end(), "Commit failed");
    ASSERT_GE(failure - lines.begin(), 2);
    EXPECT_EQ(*(failure - 2), "Convert Failed");
    EXPECT_EQ(*(failure - 1), "ConvertSessionExecutor.Convert " + std::string(c.context) + " Exception");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Total Convert Records: 0"), lines.end());
    // The failed list, then what each failed item kept (this writer cannot
    // tell what it committed; an item that wrote nothing kept nothing).
    std::vector<std::string> failedList = {"Failed (partly) files:"};
    for (const auto& result : c.results) failedList.push_back(result.substr(0, result.rfind(": Failed")));
    for (size_t i = 1; i < c.results.size() + 1; ++i) {
      // failedList[i] is the item name added above; index 0 is the header. Every item reports
      // "unknown" rows kept, except the third item in the AfterWork cases, which wrote nothing and
      // so kept 0.
      bool wroteNothing = i == 3 && std::string(c.context) == "DataWriter.AfterWork";
      failedList.push_back("Failed: " + failedList[i] + ", rows committed before the failure: " +
                           (wroteNothing ? "0" : "unknown"));
    }
    // The total joins the known count (0) with the unknown part.
    failedList.push_back("Rows committed in total: 0 and an unknown number");
    ASSERT_GE(lines.size(), failedList.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(failedList.size()), lines.end()), failedList);
    std::vector<std::string> errors = LoggedLines(LogLevelError);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "In " + std::string(c.context) + ", Commit failed"), 1);
  }
}

TEST_F(ExecutorTest, ALogFileThatCannotBeWrittenMidRunStillEndsTheWritersWork) {
  auto session = FolderSession(12);
  TTestTableWriter* writer = DestOf(*session).Writer();
  writer->OnWrite = [this, writer](const TSampleRow&) {
    // When a's 12 rows are written and b's first row arrives, run.log is replaced by a folder, so
    // the next log write fails. The run returns false, yet both files' 24 rows are committed by
    // one end of work and no writer stays open.
    if (writer->Rows.size() == 12) {  // the second file's first row: the log becomes unwritable
      std::filesystem::remove(Path("run.log"));
      std::filesystem::create_directory(Path("run.log"));
    }
  };
  EXPECT_FALSE(Run(*session));
  EXPECT_EQ(writer->Rows.size(), 24u);
  EXPECT_EQ(writer->AfterWorkCount, 1);  // the rows written so far are committed
  EXPECT_EQ(Executor.GetConverter().GetOpenWriter(), nullptr);
  std::vector<std::string> errors = LoggedLines(LogLevelError);
  ASSERT_FALSE(errors.empty());
  EXPECT_TRUE(StartsStr("In TConvertSessionExecutor.Execute, ", errors.back())) << errors.back();

  // The next run, into another session's writer, starts clean.
  session.reset();
  std::filesystem::remove(Path("run.log"));
  auto next = FolderSession(12);
  ASSERT_TRUE(Run(*next));
  EXPECT_EQ(DestOf(*next).Writer()->Rows.size(), 36u);
  EXPECT_EQ(DestOf(*next).Writer()->AfterWorkCount, 1);
}

TEST_F(ExecutorTest, AnItemThatWritesNoDataAddsNoRows) {
  MemoryFiles()["in/a.xls"] = MakeTable(2, 3);
  auto session = NewFileSession("in/a.xls", {"A", "B"});
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(Executor.GetTotalRecords(), 3);
  // With WriteData false the second run adds no rows: the total is 0, the writer still holds the 3
  // rows from the first run, and the item counts as Success.
  DestOf(*session).WriteData = false;
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(Executor.GetTotalRecords(), 0);
  EXPECT_EQ(Results(), (std::vector<std::string>{"in/a.xls sheet: Sheet1: Success"}));
  EXPECT_EQ(DestOf(*session).Writer()->Rows.size(), 3u);
}

TEST_F(ExecutorTest, AStopWhileNoRunIsGoingDoesNotStopTheNextRun) {
  auto session = FolderSession(12);
  Executor.SetOutputer(&Outputer);
  // A stop while no run is going is ignored: all three items succeed with 36 records.
  Executor.Stop();
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(Results(), (std::vector<std::string>{"in/a.xls sheet: Sheet1: Success", "in/b.xls sheet: Sheet1: Success",
                                                 "in/c.xls sheet: Sheet1: Success"}));
  EXPECT_EQ(Executor.GetTotalRecords(), 36);
}

TEST_F(ExecutorTest, ASkippedEmptyItemIsZeroRowsAndSuccess) {
  // With this setting an empty file is skipped. One of a's cells holds "bad", which the writer
  // rejects, so a keeps 2 rows and is Partly. b has 0 rows and is Success, and c gives 3 rows: 2 +
  // 0 + 3 = 5.
  TDBExportSettings::SetNotCreateEmptyExportFile(true);
  auto session = FolderSession(3);
  MemoryFiles()["in/a.xls"].Rows[1][1] = "bad";  // one rejected row before the empty file
  MemoryFiles()["in/b.xls"] = MakeTable(2, 0);
  DestOf(*session).Writer()->FailSetValueOn = "bad";
  TBatchDisplay batch;
  Executor.SetBatchOutputer(&batch.Outputer);
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(Results(), (std::vector<std::string>{"in/a.xls sheet: Sheet1: Partly", "in/b.xls sheet: Sheet1: Success",
                                                 "in/c.xls sheet: Sheet1: Success"}));
  EXPECT_EQ(Executor.GetTotalRecords(), 5);
  EXPECT_TRUE(EndsStr("    Total Records: 5", batch.Status.Caption)) << batch.Status.Caption;

  // A stop pressed before the run does not make the skipped item "Partly".
  MemoryFiles()["in/a.xls"] = MakeTable(2, 0);
  auto single = NewFileSession("in/a.xls", {"A", "B"});
  Executor.SetBatchOutputer(nullptr);
  Executor.SetOutputer(&Outputer);
  // A stop pressed before the run, together with an empty single file, must still give Success
  // with 0 records.
  Executor.Stop();
  ASSERT_TRUE(Run(*single));
  EXPECT_EQ(Results(), (std::vector<std::string>{"in/a.xls sheet: Sheet1: Success"}));
  EXPECT_EQ(Executor.GetTotalRecords(), 0);
}

namespace {
// The run as the wizard's run page starts it: window mode, with the error
// memory check of the window layer registered.
class WindowModeExecutorTest : public ExecutorTest {
protected:
  // Window mode is on and the check hook records each title. The recent template is removed both
  // before and after each test, so every test starts without one.
  void SetUp() override {
    ExecutorTest::SetUp();
    TApp::SetGuiModeForTesting(true);
    SetExceptionCheckProc([this](const std::string& title) { CheckTitles.push_back(title); });
    std::filesystem::remove_all(TemplatePath());
  }
  void TearDown() override {
    SetExceptionCheckProc(nullptr);
    TApp::SetGuiModeForTesting(false);
    std::filesystem::remove_all(TemplatePath());
    ExecutorTest::TearDown();
  }
  // The template path is recent.xlf in the config folder.
  static std::string TemplatePath() { return GetConfigFolder() + "recent.xlf"; }

  std::vector<std::string> CheckTitles;
};
}  // namespace

TEST_F(WindowModeExecutorTest, TheRunSavesTheSessionAsTheRecentTemplate) {
  MemoryFiles()["in/a.xls"] = MakeTable(2, 3);
  // Only a window-mode run saves the template. The saved text must equal what SaveModels wrote
  // before the run, and the same text is also logged at debug level.
  for (bool gui : {false, true}) {
    SCOPED_TRACE(gui);
    TApp::SetGuiModeForTesting(gui);
    auto session = NewFileSession("in/a.xls", {"A", "B"});
    session->MiscOptions()->LogFile = Path("window.log");
    session->SaveModels(Path("expected.xlf"));  // the settings the run starts with
    ASSERT_TRUE(Run(*session));
    ASSERT_EQ(std::filesystem::exists(TemplatePath()), gui);
    if (!gui) continue;
    std::string text = ReadFileText(TemplatePath());
    EXPECT_EQ(text, ReadFileText(Path("expected.xlf")));
    std::vector<std::string> lines = LoggedLines(LogLevelDebug);
    EXPECT_NE(std::find(lines.begin(), lines.end(), text), lines.end());
  }
}

TEST_F(WindowModeExecutorTest, AFailedTemplateSaveDoesNotStopTheRun) {
  // A folder at the template path makes the save fail. The run still writes its 3 rows and logs
  // exactly one debug line that names the path.
  std::filesystem::create_directories(TemplatePath());  // a folder where the file should go
  MemoryFiles()["in/a.xls"] = MakeTable(2, 3);
  auto session = NewFileSession("in/a.xls", {"A", "B"});
  session->MiscOptions()->LogFile = Path("window.log");
  ASSERT_TRUE(Run(*session));
  EXPECT_EQ(DestOf(*session).Writer()->Rows.size(), 3u);
  std::vector<std::string> lines = LoggedLines(LogLevelDebug);
  std::string prefix = "Cannot create template session file \"" + TemplatePath() + "\": ";
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return StartsStr(prefix, l); }), 1);
}

TEST_F(WindowModeExecutorTest, TheSessionsLogFileTakesTheRunsMessages) {
  struct Case {
    bool gui;
    const char* sessionLog;  // the misc options' LogFile
    const char* written;     // where the messages go; "" for nowhere
  };
  // In window mode the session's LogFile takes the place of the outputer's file, and an empty
  // LogFile means no log at all. On the command line the outputer's run.log stays in use.
  const Case cases[] = {
      {true, "window.log", "window.log"},
      {true, "", ""},  // a windowed run without a log file writes none
      {false, "window.log", "run.log"},  // the command line keeps its own
  };
  MemoryFiles()["in/a.xls"] = MakeTable(2, 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.gui ? "window " : "command line ") + c.sessionLog);
    TApp::SetGuiModeForTesting(c.gui);
    // Both files are deleted and the outputer's file reset each round, so whichever file exists
    // afterwards was written by this round.
    for (const char* name : {"window.log", "run.log"}) std::filesystem::remove(Path(name));
    Outputer.SetLogFile(Path("run.log"));
    auto session = NewFileSession("in/a.xls", {"A", "B"});
    session->MiscOptions()->LogFile = *c.sessionLog ? Path(c.sessionLog) : "";
    ASSERT_TRUE(Run(*session));
    for (const char* name : {"window.log", "run.log"}) {
      bool expected = std::string(name) == c.written;
      EXPECT_EQ(std::filesystem::exists(Path(name)), expected) << name;
      if (expected) {
        EXPECT_NE(ReadFileText(Path(name)).find("] End Convert"), std::string::npos);
      }
    }
  }
}

TEST_F(WindowModeExecutorTest, EveryRunEndsWithTheExceptionCheck) {
  MemoryFiles()["in/a.xls"] = MakeTable(2, 3);
  auto session = NewFileSession("in/a.xls", {"A", "B"});
  session->MiscOptions()->LogFile = Path("window.log");
  ASSERT_TRUE(Run(*session));
  Executor.SetOutputer(nullptr);
  // A run that fails because no outputer is bound still calls the hook, with the same title as the
  // successful run.
  EXPECT_FALSE(Executor.Run());  // a run that fails outside the items is checked too
  EXPECT_EQ(CheckTitles, (std::vector<std::string>{"Convert Has Exception.", "Convert Has Exception."}));
}
