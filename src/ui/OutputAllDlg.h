#pragma once
// The run page of a set of items (the files of a folder): the run page with
// a second progress display for the items of the set.
#include <memory>

#include "ui/OutputDlg.h"

class TProgressBatchOutputer;

class TOutputAllDlg : public TOutputDlg {
  Q_OBJECT
public:
  TOutputAllDlg();
  ~TOutputAllDlg() override;

  void LoadFromSession() override;

  QProgressBar* pbBatch;
  QLabel* lblBatchPercent;
  QLabel* lblBatchMessage;
  QLabel* lblBatchNotify;

private:
  std::unique_ptr<TProgressBatchOutputer> FBatchOutputer;
  std::unique_ptr<TProgressBarWidget> FBatchBar;
  std::unique_ptr<TLabelWidget> FBatchMessage, FBatchNotify, FBatchPercent;
};
