#pragma once
// The last wizard step: asks "Start Converting?", runs the session with a
// progress bar, status lines and an output memo, and offers Stop while it
// runs; afterwards the loaded data can be viewed, the session saved, or the
// wizard closed. While the load runs only Stop works and the wizard does not
// close; the window handles its events through the converter's event pump.
#include <memory>

#include "ui/WizardDlg.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TConvertSessionExecutor;
class TProgressConvertOutputer;
class TProgressBarWidget;
class TLabelWidget;
class TMemoWidget;

class TOutputDlg : public TWizardPage {
  Q_OBJECT
public:
  TOutputDlg();
  ~TOutputDlg() override;

  void LoadFromSession() override;
  void SaveToSession() override {}
  void Activated() override;
  bool CanClose() const override { return !FRunning; }
  // As Close: a changed session is offered for saving first.
  void CloseRequested() override;

  // Runs the load now (no question); nothing while one runs.
  void StartRun();
  bool IsRunning() const { return FRunning; }
  bool IsArmed() const { return FArmed; }
  TConvertSessionExecutor& Executor() const { return *FExecutor; }

  QPushButton* btnStop;
  QPushButton* btnClose;
  QPushButton* btnSaveConfig;
  QPushButton* btnView;
  QPushButton* btnStart;
  QLabel* lblNotify;
  QProgressBar* pbConvert;
  QLabel* lblPercent;
  QLabel* lblMessage;
  QPlainTextEdit* memOutput;

private:
  void AskStart();
  bool ReplacesRows() const;
  // The rows the table a Replace empties holds now; -1 when they cannot be counted.
  int64_t RowsToReplace() const;
  // Says how many rows a Replace that went through deleted.
  void ReportReplacedRows(int64_t rows);
  void StopClick();
  void ViewClick();
  void SaveConfigClick();
  void CloseClick();
  void SetRunningButtons(bool running);
  // After "Start Converting?" was declined: Start offered, the bars empty.
  void ShowStartButton(bool shown);
  void ShowResults();
  void StopBusyBars();

  std::unique_ptr<TConvertSessionExecutor> FExecutor;
  std::unique_ptr<TProgressConvertOutputer> FOutputer;
  std::unique_ptr<TProgressBarWidget> FBar;
  std::unique_ptr<TLabelWidget> FNotify, FMessage, FPercent;
  std::unique_ptr<TMemoWidget> FMemo;
  std::unique_ptr<TDestDataViewer> FViewer;
  bool FArmed = false;
  bool FPrompting = false;
  bool FRunning = false;
  bool FCloseWhenEnded = false;
};
