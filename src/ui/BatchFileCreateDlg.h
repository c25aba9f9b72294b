#pragma once
// The base of the batch-file dialogs: the session (or task) file, the log
// file and the batch file, the options that check them and write the batch
// file, and the result of the dialog.
#include <QDialog>

#include <memory>
#include <string>

#include "engine/BatchFileCreator.h"
#include "engine/BatchOptions.h"

class QLabel;
class TFileNameEdit;

class TBatchFileCreateDlg : public QDialog, public TBatchFileDialog {
  Q_OBJECT
public:
  TBatchFileCreateDlg();
  ~TBatchFileCreateDlg() override;

  void SetOptions(std::unique_ptr<TBatchOptions> options) { FOptions = std::move(options); }
  TBatchOptions* Options() const { return FOptions.get(); }
  // "task" (any letter case) labels the file "Task File" and makes the options' kind "task".
  void SetKind(const std::string& kind);
  // The session edit gets the file, the log and batch edits the names made
  // from it; then PrepareDialog.
  void SetSessionFile(const std::string& fileName) override;
  bool Result() const { return FResult; }

  virtual void PrepareDialog() = 0;

protected:
  // The edits' names into the options, their check and, when it passes,
  // the write; a failed check shows its text and answers false, and so does
  // a batch or log file of another kind that the user does not want written.
  bool Apply();
  // The log and batch edits get the names made from the session edit's
  // file (when it holds one); then PrepareDialog.
  void SessionFileChosen();

  QLabel* FSessionLabel = nullptr;
  TFileNameEdit* FSessionEdit = nullptr;
  TFileNameEdit* FLogEdit = nullptr;
  TFileNameEdit* FBatchEdit = nullptr;
  bool FResult = false;

private:
  std::unique_ptr<TBatchOptions> FOptions;
};
