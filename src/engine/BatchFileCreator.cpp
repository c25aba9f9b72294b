/*
 * Each call builds a fresh dialog through the subclass's NewDialog and runs it; CreateForSession
 * sets the session file before the dialog is shown.
 */
#include "engine/BatchFileCreator.h"

void TBatchFileCreator::Show() {
  std::unique_ptr<TBatchFileDialog> dialog = NewDialog();
  dialog->Execute();
}

void TBatchFileCreator::CreateForSession(const std::string& sessionFileName) {
  std::unique_ptr<TBatchFileDialog> dialog = NewDialog();
  dialog->SetSessionFile(sessionFileName);
  dialog->Execute();
}
