/*
 * Drives a run page's progress monitor, status and message lines and output memo from the
 * converter's status events. OnItemStart starts timing and sizes the bar, and OnProgress moves it.
 * OnItemEnd sets the bar's last position and builds the result line, which goes to the status line
 * and, through WriteMessage, to the memo and the log. Without BindControls the memo is skipped.
 */
#include "engine/ProgressConvertOutputer.h"

#include "app/SysUtils.h"
#include "engine/ConvertStatus.h"
#include "engine/TimeTexts.h"

TProgressConvertOutputer::TProgressConvertOutputer() : FMonitor(std::make_unique<TGUIProgressMonitor>()) {}

void TProgressConvertOutputer::BindControls(TProgressBarControl* progressBar, TLabelControl* statusLabel,
                                            TLabelControl* messageLabel, TLabelControl* percentLabel,
                                            TMemoControl* outputMemo) {
  FMonitor->BindControls(progressBar, statusLabel, messageLabel, percentLabel);
  FOutputMemo = outputMemo;
}

void TProgressConvertOutputer::OnErrorText(TConvertStatus& status) { WriteMessage(status.ErrorText); }

void TProgressConvertOutputer::OnMessage(TConvertStatus& status) { WriteMessage(status.Message); }

void TProgressConvertOutputer::OnItemStart(TConvertStatus& status) {
  FMonitor->StartTiming();
  FMonitor->SetTotal(status.Total);
  FMonitor->SetEstimated(status.Estimated);
  // The monitor's display step is chosen from the item's total row count.
  FMonitor->SetStepForTotal(status.Total);
  FMonitor->Progress(0);
}

void TProgressConvertOutputer::OnProgress(TConvertStatus& status) { FMonitor->Progress(status.Converted); }

void TProgressConvertOutputer::OnItemEnd(TConvertStatus& status) {
  FMonitor->SetTotal(status.Total);
  // The bar ends where the run got to: rows rejected were read as well, so
  // a run through every row ends full whatever it rejected.
  FMonitor->SetPosition(status.Converted + status.Errors);
  // The line is built from the loaded count and the elapsed time, then both descriptions only when
  // both are set, then the unmatched and error counts, each followed by its own spacing.
  std::string text = IntToStr(status.Loaded()) + " " + FMonitor->GetUnitWord() +
                     ",    Elapsed: " + FormatElapsedTime(status.ElapsedMs(), true);
  if (!status.ReaderDesc.empty() && !status.WriterDesc.empty())
    text += ".    " + status.ReaderDesc + ",    " + status.WriterDesc;
  text += ".    ";
  if (status.Unmatched > 0) text += status.UnmatchedText() + "    ";
  if (status.Errors > 0) text += IntToStr(status.Errors) + " rows can not convert.";
  FMonitor->ShowStatus(text);
  WriteMessage(text);
  // An error puts only a pointer to the log on the message line, ahead of any message; with
  // neither, the message line keeps what it showed before.
  std::string message = status.ErrorText.empty() ? std::string() : std::string("Error, please see log.    ");
  message += status.Message;
  if (!message.empty()) FMonitor->ShowMessage(message);
}

void TProgressConvertOutputer::WriteMessage(const std::string& text) {
  if (FOutputMemo) FOutputMemo->AddLine(text);
  // The memo gets the line first, then the base outputer writes it.
  TConvertOutputer::WriteMessage(text);
}

void TProgressConvertOutputer::ResetDisplay() {
  if (FOutputMemo) FOutputMemo->Clear();
  FMonitor->Reset();
}
