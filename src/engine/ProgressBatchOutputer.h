#pragma once
// Shows the items of a multi-item run on a run page's second progress display.
#include <memory>
#include <string>

#include "engine/BatchOutputer.h"
#include "engine/GUIProgressMonitor.h"

class TProgressBatchOutputer : public TBatchOutputer {
public:
  TProgressBatchOutputer();

  // Binds the monitor, then takes the unit word and a step of 1.
  void BindControls(TProgressBarControl* progressBar, TLabelControl* statusLabel, TLabelControl* messageLabel,
                    TLabelControl* percentLabel, const std::string& unitWord);

  void StartItem(const std::string& name) override;
  // Every item counts as gone through; a "Failed" one is counted as failed too.
  void ItemDone(const std::string& result) override;
  void SetCurrentValue(int n) override;
  void SetCurrentText(const std::string& text) override;
  void StartBatch() override;
  void SetItemTotal(int n) override;
  // Appends "Total Records: <n>" to the status line; says how many failed
  // and how many were not moved.
  void FinishBatch(int totalRecords, int notProcessed) override;
  void WriteMessage(const std::string& text) override;

  TGUIProgressMonitor* GetMonitor() const { return FMonitor.get(); }
  int GetItemsDone() const { return FItemsDone; }
  int GetItemsFailed() const { return FItemsFailed; }

private:
  void UpdateDisplay();

  std::string FCurrentItemName;
  std::string FCurrentText;
  int FItemsDone = 0;
  int FItemsFailed = 0;
  int FCurrentValue = 0;
  int FItemTotal = 0;
  std::unique_ptr<TGUIProgressMonitor> FMonitor;
};
