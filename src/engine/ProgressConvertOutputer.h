#pragma once
// Shows the rows of the current item on a run page: progress monitor,
// status and message lines, and the page's output memo.
#include <memory>

#include "engine/ConvertOutputer.h"
#include "engine/GUIProgressMonitor.h"

class TProgressConvertOutputer : public TConvertOutputer {
public:
  TProgressConvertOutputer();

  void BindControls(TProgressBarControl* progressBar, TLabelControl* statusLabel, TLabelControl* messageLabel,
                    TLabelControl* percentLabel, TMemoControl* outputMemo);

  void OnErrorText(TConvertStatus& status) override;
  // Every message is a line of its own, as the command line's log writes
  // it (a warning, the count of NA texts read as NULL); the stop message
  // also reaches the page's message line through OnItemEnd.
  void OnMessage(TConvertStatus& status) override;
  void OnItemStart(TConvertStatus& status) override;
  void OnItemEnd(TConvertStatus& status) override;
  void OnProgress(TConvertStatus& status) override;

  // A line of the memo (when bound), then the run's log file.
  void WriteMessage(const std::string& text) override;
  void ResetDisplay() override;

  TGUIProgressMonitor* GetMonitor() const { return FMonitor.get(); }

private:
  std::unique_ptr<TGUIProgressMonitor> FMonitor;
  TMemoControl* FOutputMemo = nullptr;  // borrowed
};
