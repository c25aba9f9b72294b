#include "engine/ProgressBatchOutputer.h"

#include <algorithm>
#include <cmath>

#include "app/SysUtils.h"
#include "engine/ConvertTypeOptions.h"

TProgressBatchOutputer::TProgressBatchOutputer() : FMonitor(std::make_unique<TGUIProgressMonitor>()) {}

void TProgressBatchOutputer::BindControls(TProgressBarControl* progressBar, TLabelControl* statusLabel,
                                          TLabelControl* messageLabel, TLabelControl* percentLabel,
                                          const std::string& unitWord) {
  FMonitor->BindControls(progressBar, statusLabel, messageLabel, percentLabel);
  FMonitor->SetUnitWord(unitWord);
  FMonitor->SetStep(1);
}

void TProgressBatchOutputer::StartBatch() {
  FMonitor->Reset();
  FMonitor->StartTiming();
  FCurrentItemName.clear();
  FCurrentText.clear();
  FItemsDone = 0;
  FItemsFailed = 0;
  FCurrentValue = 0;
}

void TProgressBatchOutputer::SetItemTotal(int n) {
  FItemTotal = n;
  FMonitor->SetTotal(n);
  if (n > 1000) FMonitor->SetStep(static_cast<int>(std::nearbyint(n / 100.0)));
}

void TProgressBatchOutputer::StartItem(const std::string& name) {
  FCurrentItemName = name;
  FCurrentText.clear();
  FCurrentValue = 0;
}

void TProgressBatchOutputer::ItemDone(const std::string& result) {
  // A failed item is gone through as well: the bar is full once every item
  // had its turn, and the failures are counted beside it.
  ++FItemsDone;
  if (result == "Failed") ++FItemsFailed;
  UpdateDisplay();
}

void TProgressBatchOutputer::SetCurrentValue(int n) {
  FCurrentValue = n;
  UpdateDisplay();
}

void TProgressBatchOutputer::SetCurrentText(const std::string& text) {
  FCurrentText = text;
  UpdateDisplay();
}

void TProgressBatchOutputer::UpdateDisplay() {
  // The monitor shows every step-th count only.
  if (FItemsDone % std::max(1, FMonitor->GetStep()) != 0) return;
  FMonitor->Progress(FItemsDone);
  if (FItemsFailed > 0) FMonitor->AppendStatus("Failed: " + IntToStr(FItemsFailed));
}

void TProgressBatchOutputer::FinishBatch(int totalRecords, int notProcessed) {
  // The last count as it is, whatever the step.
  FMonitor->SetStep(1);
  UpdateDisplay();
  if (notProcessed > 0) FMonitor->AppendStatus("Not moved: " + IntToStr(notProcessed));
  FMonitor->AppendStatus("Total Records: " + IntToStr(totalRecords));
  std::string told;
  if (FItemsFailed > 0)
    told = IntToStr(FItemsFailed) + " of " + IntToStr(FItemsDone) + " " + FMonitor->GetUnitWord() + " failed";
  // A file loaded but left in the folder is loaded again by the next run.
  if (notProcessed > 0)
    told += (told.empty() ? "" : ", ") + CountOfSetItems(notProcessed, FMonitor->GetUnitWord()) + " not moved";
  if (!told.empty()) FMonitor->ShowMessage(told + "; the output below says why.");
}

void TProgressBatchOutputer::WriteMessage(const std::string& text) { FMonitor->ShowMessage(text); }
