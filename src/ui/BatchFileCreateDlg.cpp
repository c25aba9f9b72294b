/*
 * Gives the batch-file dialogs their shared steps: switching to the task kind, filling the log and
 * batch names from a chosen session file, and Apply, which copies the edits' names into the owned
 * options, checks them, asks before writing over existing files, and writes. The label and the
 * three edits are used here without null checks, so they must be created before any of these
 * methods runs.
 */
#include "ui/BatchFileCreateDlg.h"

#include <QLabel>

#include "app/SysUtils.h"
#include "ui/FileNameEdit.h"
#include "ui/OutputFileCheck.h"
#include "ui/Prompter.h"

TBatchFileCreateDlg::TBatchFileCreateDlg() = default;

TBatchFileCreateDlg::~TBatchFileCreateDlg() = default;

void TBatchFileCreateDlg::SetKind(const std::string& kind) {
  // The comparison ignores letter case, so "Task" also counts; any other kind leaves both the
  // label and the options as they are.
  if (!SameText(kind, "task")) return;
  FSessionLabel->setText("Task File");
  // If no options are set yet, only the label changes, and options passed in later do not get the
  // "task" kind.
  if (FOptions) FOptions->Kind = "task";
}

void TBatchFileCreateDlg::SetSessionFile(const std::string& fileName) {
  FSessionEdit->SetFileName(fileName);
  SessionFileChosen();
}

void TBatchFileCreateDlg::SessionFileChosen() {
  const std::string fileName = FSessionEdit->FileName();
  // With an empty session name, the log and batch names stay as they are and PrepareDialog is not
  // called.
  if (fileName.empty()) return;
  FLogEdit->SetFileName(ReplaceSessionExt(fileName, ".log"));
  FBatchEdit->SetFileName(ReplaceSessionExt(fileName, BatchFileExt));
  PrepareDialog();
}

bool TBatchFileCreateDlg::Apply() {
  // SetOptions must come before Apply; without options, Apply throws instead of answering false.
  if (!FOptions) throw Exception("TBatchFileCreateDlg: no batch options.");
  FOptions->SessionFile = FSessionEdit->FileName();
  FOptions->LogFile = FLogEdit->FileName();
  FOptions->BatchFile = FBatchEdit->FileName();
  if (!FOptions->Check()) {
    Prompter().ShowMessage(FOptions->ErrorText);
    return false;
  }
  // The names follow the session's unless chosen: a file of the user's own
  // of that name is written over (or, the log, added to) only when asked.
  if (!MayWriteFile(FOptions->BatchFile, TOutputFileKind::BatchFile,
                    FOptions->BatchFile == FBatchEdit->ConfirmedName()) ||
      !MayWriteFile(FOptions->LogFile, TOutputFileKind::Log))
    return false;
  // The write is reached only after the check and both overwrite questions pass.
  FOptions->Write();
  return true;
}
