/*
 * Tests the progress display. The monitor draws counts, times, percent and bar onto plain
 * controls, timed by a fake clock that the tests advance by hand. The convert outputer drives a
 * monitor from a TConvertStatus's Start, Fire calls and Finish, and the batch outputer drives one
 * from items started and done. The fixture binds the controls and starts timing before each test,
 * so elapsed times are exactly the clock advances made in the test.
 */
#include <gtest/gtest.h>

#include "SessionTestSupport.h"
#include "app/SysUtils.h"
#include "engine/ConvertStatus.h"
#include "engine/GUIProgressMonitor.h"
#include "engine/ProgressBatchOutputer.h"
#include "engine/ProgressConvertOutputer.h"

namespace {
class ProgressTest : public ::testing::Test {
protected:
  void SetUp() override {
    Monitor.SetTickSource(Clock.Source());
    Monitor.BindControls(&Bar, &Status, &Message, &Percent);
    Monitor.StartTiming();
  }

  TFakeClock Clock;
  TGUIProgressMonitor Monitor;
  TPlainProgressBar Bar;
  TPlainLabel Status, Message, Percent;
};
}  // namespace

// Below 100 the step is 1, below 1000 it is 10, and below 10000 it is 100. From there it is the
// total over 100, with halves rounded to even (10050 gives 100, 10150 gives 102), capped at 1000.
TEST(ProgressStep, GrowsWithTheTotalUpToTheCap) {
  const std::pair<int, int> cases[] = {{-1, 1},     {0, 1},       {99, 1},      {100, 10},   {999, 10},
                                       {1000, 100}, {9999, 100},  {10000, 100}, {10050, 100}, {10150, 102},
                                       {50000, 500}, {200000, 1000}, {500000, 1000}};
  for (const auto& [total, step] : cases) EXPECT_EQ(ProgressStepForTotal(total), step) << total;
}

TEST_F(ProgressTest, BindingPreparesTheControls) {
  // Binding alone colours the message blue, shows the labels and uses records as the unit word.
  EXPECT_EQ(Message.Color, ColorBlue);
  EXPECT_TRUE(Message.Visible);
  EXPECT_TRUE(Status.Visible);
  EXPECT_EQ(Monitor.GetUnitWord(), "records");
  EXPECT_EQ(Bar.Position, 0);
}

TEST_F(ProgressTest, StatusTextsOfAKnownTotal) {
  Monitor.SetTotal(200);
  Monitor.SetStep(10);
  Clock.Now += 1000;
  // Remaining is projected from the pace: 1 s for 50 of 200 leaves 3 s for the other 150.
  Monitor.Progress(50);
  EXPECT_EQ(Status.Caption, "50 records / 200 records    Elapsed: 00:00:01    Remaining: 00:00:03");
  EXPECT_EQ(Status.Hint, Status.Caption);
  EXPECT_EQ(Percent.Caption, "25 %");
  EXPECT_EQ(Bar.Max, 200);
  EXPECT_EQ(Bar.Position, 50);

  // Counts between steps draw nothing.
  Monitor.Progress(55);
  EXPECT_EQ(Bar.Position, 50);

  // Estimated changes only the total's text; 2 s for 100 of 200 projects 2 s more.
  Monitor.SetEstimated(true);
  Clock.Now += 1000;
  Monitor.Progress(100);
  EXPECT_EQ(Status.Caption, "100 records / 200 (estimated) records    Elapsed: 00:00:02    Remaining: 00:00:02");
  EXPECT_EQ(Percent.Caption, "50 %");
}

TEST_F(ProgressTest, StatusTextsOfAnUnknownTotal) {
  Monitor.SetTotal(-1);
  EXPECT_TRUE(Monitor.IsGrowingBar());
  EXPECT_EQ(Bar.Max, 0);
  // A step of 0 becomes 1, so every count draws.
  Monitor.SetStep(0);
  EXPECT_EQ(Monitor.GetStep(), 1);
  Clock.Now += 500;
  Monitor.Progress(7);
  // Without a total, the text shows more than the count and a zero remaining time, and the percent
  // is empty.
  EXPECT_EQ(Status.Caption, "7 records / > 7 records    Elapsed: 00:00:00    Remaining: 00:00:00");
  EXPECT_EQ(Percent.Caption, "");
  // Progress keeps the maximum one past the count (7 gives 8), while SetPosition sets it to the
  // position (9 gives 9).
  EXPECT_EQ(Bar.Max, 8);
  EXPECT_EQ(Bar.Position, 7);
  Monitor.SetPosition(9);
  EXPECT_EQ(Bar.Max, 9);
  EXPECT_EQ(Bar.Position, 9);
  // An end without rows leaves an empty bar, not one of maximum 0 (a busy bar).
  Monitor.SetTotal(-1);
  Monitor.SetPosition(0);
  EXPECT_EQ(Bar.Max, 1);
  EXPECT_EQ(Bar.Position, 0);
}

TEST_F(ProgressTest, ProgressZeroAlwaysDrawsAndResetEmpties) {
  Monitor.SetTotal(5000);
  Monitor.SetStep(100);
  // Progress(0) draws whatever the step.
  Monitor.Progress(0);
  EXPECT_EQ(Status.Caption, "0 records / 5000 records    Elapsed: 00:00:00    Remaining: 00:00:00");
  Monitor.SetPosition(6000);  // clamped to the bar
  EXPECT_EQ(Bar.Position, 5000);
  // The percent is not clamped: 6000 of 5000 gives 120 %.
  EXPECT_EQ(Percent.Caption, "120 %");
  Monitor.ShowMessage("Stopped");
  EXPECT_EQ(Message.Hint, "Stopped");
  Monitor.AppendStatus("more");
  // AppendStatus joins its text with four spaces, the separator between the status fields.
  EXPECT_TRUE(EndsStr("    more", Status.Caption));
  Monitor.Reset();
  EXPECT_EQ(Status.Caption, "");
  EXPECT_EQ(Message.Caption, "");
  EXPECT_EQ(Percent.Caption, "");
  EXPECT_EQ(Bar.Position, 0);
}

TEST(ProgressConvertOutputer, FollowsTheStatusOfAnItem) {
  TFakeClock clock;
  TConvertStatus status;
  status.SetTickSource(clock.Source());
  TProgressConvertOutputer outputer;
  outputer.GetMonitor()->SetTickSource(clock.Source());
  TPlainProgressBar bar;
  TPlainLabel statusLabel, message, percent;
  TPlainMemo memo;
  outputer.BindControls(&bar, &statusLabel, &message, &percent, &memo);
  outputer.BindStatus(&status);

  status.Total = 50000;
  status.Start();
  // Start passes the total to the monitor, and 50000 gives a step of 500 as in
  // ProgressStepForTotal.
  EXPECT_EQ(outputer.GetMonitor()->GetStep(), 500);
  EXPECT_EQ(statusLabel.Caption, "0 records / 50000 records    Elapsed: 00:00:00    Remaining: 00:00:00");
  clock.Now += 2500;
  status.Converted = 499;
  status.FireProgress();
  EXPECT_EQ(bar.Position, 0);  // between steps
  status.Converted = 500;
  status.FireProgress();
  EXPECT_EQ(bar.Position, 500);
  EXPECT_EQ(percent.Caption, "1 %");

  status.ErrorText = "Write Data Error, at:  Row 3";
  status.FireErrorText();
  status.Total = 600;
  status.Converted = 597;
  status.Errors = 3;
  status.ReaderDesc = "From Table: A";
  status.WriterDesc = "To File: b.sql";
  status.Message = "Maximum error count (2) exceeded. ";
  status.FireMessage();  // a line of its own, as the command line's log has it
  status.Finish();
  // The end text gives the converted rows, the elapsed time to the millisecond (the 2500 ms
  // advanced), the reader and writer descriptions, then the rows that failed.
  const std::string endText =
      "597 records,    Elapsed: 00:00:02.500.    From Table: A,    To File: b.sql.    3 rows can not convert.";
  EXPECT_EQ(statusLabel.Caption, endText);
  EXPECT_EQ(memo.Lines,
            (std::vector<std::string>{"Write Data Error, at:  Row 3", "Maximum error count (2) exceeded. ", endText}));
  // Errors make the message point to the log and then repeat the status message.
  EXPECT_EQ(message.Caption, "Error, please see log.    Maximum error count (2) exceeded. ");
  // The rejected rows were read too: the bar ends at the rows the run got through.
  EXPECT_EQ(bar.Max, 600);
  // 597 converted plus 3 errors reach the total of 600.
  EXPECT_EQ(bar.Position, 600);
  EXPECT_EQ(percent.Caption, "100 %");

  outputer.ResetDisplay();
  EXPECT_TRUE(memo.Lines.empty());
  status.WriterDesc.clear();  // descriptions are shown only in pairs
  status.Start();
  status.Converted = 5;
  status.Finish();
  // This end text carries no error sentence, and the message is empty.
  EXPECT_EQ(statusLabel.Caption, "5 records,    Elapsed: 00:00:00.000.    ");
  EXPECT_EQ(message.Caption, "");

  // An Update's rows whose key found no row are told apart, not counted as records.
  status.Start();
  status.Converted = 5;
  status.Unmatched = 2;
  status.Finish();
  // 5 converted less 2 unmatched gives 3 records.
  EXPECT_EQ(statusLabel.Caption,
            "3 records,    Elapsed: 00:00:00.000.    2 rows found no row with their key (nothing updated for them).    ");
}

TEST(ProgressBatchOutputer, CountsTheItemsDone) {
  TFakeClock clock;
  TProgressBatchOutputer batch;
  batch.GetMonitor()->SetTickSource(clock.Source());
  TPlainProgressBar bar;
  TPlainLabel status, message, percent;
  // The unit word given here replaces records in the texts.
  batch.BindControls(&bar, &status, &message, &percent, "files");
  batch.StartBatch();
  batch.SetItemTotal(4);
  EXPECT_EQ(batch.GetMonitor()->GetStep(), 1);

  batch.StartItem("a");
  batch.ItemDone("Success");
  EXPECT_EQ(bar.Position, 1);
  batch.SetCurrentValue(10);
  batch.SetCurrentText("T");
  // Current values and texts leave the bar alone; only ItemDone moves it.
  EXPECT_EQ(bar.Position, 1);
  EXPECT_EQ(status.Caption, "1 files / 4 files    Elapsed: 00:00:00    Remaining: 00:00:00");

  // A failed item has had its turn too: it advances, and is counted beside.
  batch.StartItem("b");
  batch.ItemDone("Failed");
  batch.SetCurrentText("");
  EXPECT_EQ(batch.GetItemsDone(), 2);
  EXPECT_EQ(batch.GetItemsFailed(), 1);
  EXPECT_EQ(bar.Position, 2);
  batch.StartItem("c");
  batch.ItemDone("Partly");
  batch.SetCurrentText("T");
  EXPECT_EQ(bar.Position, 3);
  batch.StartItem("d");
  batch.ItemDone("Success");
  batch.SetCurrentText("T");
  EXPECT_EQ(bar.Position, 4);
  // The first argument is the record total shown at the end. The files not moved, 0 here, are told
  // only when above 0.
  batch.FinishBatch(25, 0);
  EXPECT_EQ(status.Caption,
            "4 files / 4 files    Elapsed: 00:00:00    Remaining: 00:00:00    Failed: 1    Total Records: 25");
  EXPECT_EQ(message.Caption, "1 of 4 files failed; the output below says why.");
  // Files loaded but left in the folder (not moved) are told beside the failed ones.
  batch.FinishBatch(25, 2);
  EXPECT_EQ(message.Caption, "1 of 4 files failed, 2 files not moved; the output below says why.");
  batch.WriteMessage("done");
  // WriteMessage replaces the message outright.
  EXPECT_EQ(message.Caption, "done");

  batch.SetItemTotal(5050);
  EXPECT_EQ(batch.GetMonitor()->GetStep(), 50);  // 50.5 rounds to even
}
