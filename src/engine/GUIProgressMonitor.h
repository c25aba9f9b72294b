#pragma once
// The progress display of the run pages: a bar, a status line (counts,
// elapsed and remaining time), a message line and a percentage. It draws on
// controls the page binds; the texts are built here.
#include <string>

#include "engine/ProgressControls.h"
#include "engine/ProgressMonitor.h"

class TGUIProgressMonitor : public TProgressMonitor {
public:
  // Keeps the controls (not owned), colours the message blue, shows the
  // status and message labels, sets the unit word "records" and resets.
  void BindControls(TProgressBarControl* progressBar, TLabelControl* statusLabel, TLabelControl* messageLabel,
                    TLabelControl* percentLabel);

  // -1 is an unknown total: the bar then grows with the position.
  void SetTotal(int n) override;
  // Redraws only when n is a multiple of the step.
  void Progress(int n) override;
  void SetPosition(int n) override;
  void Reset() override;
  void ShowMessage(const std::string& text) override;
  void ShowStatus(const std::string& text) override;
  // The status line + "    " + text.
  void AppendStatus(const std::string& text);

  int GetTotal() const { return FTotal; }
  bool IsGrowingBar() const { return FGrowingBar; }

private:
  void BarPosition(int n);
  void ShowPercent(int n);
  static void SetLabel(TLabelControl* label, const std::string& text, bool withHint);

  TProgressBarControl* FProgressBar = nullptr;
  TLabelControl* FStatusLabel = nullptr;
  TLabelControl* FMessageLabel = nullptr;
  TLabelControl* FPercentLabel = nullptr;
  int FTotal = -1;
  bool FGrowingBar = false;
};
