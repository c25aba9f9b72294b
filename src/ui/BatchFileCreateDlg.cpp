#include "ui/BatchFileCreateDlg.h"

#include <QLabel>

#include "app/SysUtils.h"
#include "ui/FileNameEdit.h"
#include "ui/Prompter.h"

TBatchFileCreateDlg::TBatchFileCreateDlg() = default;

TBatchFileCreateDlg::~TBatchFileCreateDlg() = default;

void TBatchFileCreateDlg::SetKind(const std::string& kind) {
  if (!SameText(kind, "task")) return;
  FSessionLabel->setText("Task File");
  if (FOptions) FOptions->Kind = "task";
}

void TBatchFileCreateDlg::SetSessionFile(const std::string& fileName) {
  FSessionEdit->SetFileName(fileName);
  SessionFileChosen();
}

void TBatchFileCreateDlg::SessionFileChosen() {
  const std::string fileName = FSessionEdit->FileName();
  if (fileName.empty()) return;
  FLogEdit->SetFileName(ReplaceSessionExt(fileName, ".log"));
  FBatchEdit->SetFileName(ReplaceSessionExt(fileName, BatchFileExt));
  PrepareDialog();
}

bool TBatchFileCreateDlg::Apply() {
  if (!FOptions) throw Exception("TBatchFileCreateDlg: no batch options.");
  FOptions->SessionFile = FSessionEdit->FileName();
  FOptions->LogFile = FLogEdit->FileName();
  FOptions->BatchFile = FBatchEdit->FileName();
  if (!FOptions->Check()) {
    Prompter().ShowMessage(FOptions->ErrorText);
    return false;
  }
  FOptions->Write();
  return true;
}
