#include "engine/ProgressBatchOutputer.h"

#include <cmath>

#include "app/SysUtils.h"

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
  if (result != "Failed") ++FItemsDone;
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
  if (!FCurrentItemName.empty() && !FCurrentText.empty()) FMonitor->Progress(FItemsDone);
}

void TProgressBatchOutputer::FinishBatch(int totalRecords) {
  FMonitor->AppendStatus("Total Records: " + IntToStr(totalRecords));
}

void TProgressBatchOutputer::WriteMessage(const std::string& text) { FMonitor->ShowMessage(text); }
