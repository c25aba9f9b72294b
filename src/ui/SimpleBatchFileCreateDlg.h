#pragma once
// "Create Batch File": the session, log and batch file names (chosen with
// the browse buttons only), OK, "Create && Schedule Task" (which also hands
// the batch file to the task scheduler) and Cancel.
#include "ui/BatchFileCreateDlg.h"

class QFrame;
class QPushButton;

class TSimpleBatchFileCreateDlg : public TBatchFileCreateDlg {
  Q_OBJECT
public:
  TSimpleBatchFileCreateDlg();

  void PrepareDialog() override;
  bool Execute() override;

  void BtnOKClick();
  void BtnScheduleTaskClick();
  void BtnCancelClick();

  // The task scheduler's command, searched on PATH.
  std::string SchedulerProgram = "Tickmoor";

  QFrame* Bevel1;
  QLabel* lblSessionFile;
  TFileNameEdit* edtSessionFile;
  QLabel* lblLogFile;
  TFileNameEdit* edtLogFile;
  QLabel* LblBatchFile;
  TFileNameEdit* edtBatchFile;
  QPushButton* BtnOK;
  QPushButton* BtnScheduleTask;
  QPushButton* BtnCancel;
};
