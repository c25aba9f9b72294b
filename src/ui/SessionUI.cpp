/*
 * Supplies the window's wizard pages and data viewer as TSessionUI factory methods, each returning
 * a newly made object owned by the caller, and routes the save questions through TSessionSaver.
 * TSessionUIRegistration sets FUI as the session UI for its lifetime. It also lends its own
 * batch-file creator to a session manager that has none. Its destructor takes the creator back
 * only when that same manager still holds it.
 */
#include "ui/SessionUI.h"

#include "app/SysUtils.h"
#include "app/Utils.h"
#include "engine/SessionManager.h"
#include "engine/TaskSession.h"
#include "ui/ItemMapDlg.h"
#include "ui/LogonBatchFileCreator.h"
#include "ui/OpenFolderDlg.h"
#include "ui/OutputAllDlg.h"
#include "ui/OpenExcelDlg.h"
#include "ui/OutputDlg.h"
#include "ui/Prompter.h"
#include "ui/SessionSaver.h"
#include "ui/SetTableDlg.h"
#include "ui/SummaryDlg.h"
#include "ui/TableDestDataViewer.h"

std::unique_ptr<TWizardDlg> TWindowSessionUI::NewOpenFolderDlg(const std::string& fileFilters) {
  auto page = std::make_unique<TOpenFolderDlg>();
  page->SetFileFilters(fileFilters);
  return page;
}

std::unique_ptr<TWizardDlg> TWindowSessionUI::NewOpenExcelDlg() { return std::make_unique<TOpenExcelDlg>(); }

std::unique_ptr<TWizardDlg> TWindowSessionUI::NewSetTableDlg() { return std::make_unique<TSetTableDlg>(); }

std::unique_ptr<TWizardDlg> TWindowSessionUI::NewItemMapDlg() { return std::make_unique<TItemMapDlg>(); }

std::unique_ptr<TWizardDlg> TWindowSessionUI::NewPreviewSummaryDlg() { return std::make_unique<TPreviewSummaryDlg>(); }

std::unique_ptr<TWizardDlg> TWindowSessionUI::NewSimpleSummaryDlg() { return std::make_unique<TSimpleSummaryDlg>(); }

std::unique_ptr<TWizardDlg> TWindowSessionUI::NewOutputDlg() { return std::make_unique<TOutputDlg>(); }

std::unique_ptr<TWizardDlg> TWindowSessionUI::NewOutputAllDlg() { return std::make_unique<TOutputAllDlg>(); }

std::unique_ptr<TDestDataViewer> TWindowSessionUI::NewTableDestDataViewer() {
  return std::make_unique<TTableDestDataViewer>();
}

bool TWindowSessionUI::AskSaveChanged(TTaskSession& session) { return TSessionSaver(session).AskSaveChanged(); }

// Cleared first, so the caller reads false when the dialog or the save throws before the last
// line.
void TWindowSessionUI::ShowSaveDialog(TTaskSession& session, bool& makeBatchFile) {
  makeBatchFile = false;
  TSessionSaver saver(session);
  saver.ShowSaveDialog();
  makeBatchFile = saver.MakeBatchFile();
}

TSessionUIRegistration::TSessionUIRegistration() : FBatchFileCreator(std::make_unique<TLogonBatchFileCreator>()) {
  SetSessionUI(&FUI);
  // "Save && Make Batch File" needs the window's batch-file dialog; the
  // session manager gets it unless it has one of its own.
  if (TSessionManager* manager = GetSessionManager(); manager && !manager->GetBatchFileCreator()) {
    manager->SetBatchFileCreator(FBatchFileCreator.get());
    FManager = manager;
  }
}

TSessionUIRegistration::~TSessionUIRegistration() {
  // Three conditions must all hold: the manager is still the current one, and it still holds this
  // creator. Otherwise the call would clear a creator set by someone else. The creator is freed
  // with this object, so the manager must not keep the pointer.
  if (FManager && GetSessionManager() == FManager && FManager->GetBatchFileCreator() == FBatchFileCreator.get())
    FManager->SetBatchFileCreator(nullptr);
  // Cleared last, after the batch-file creator is taken back; FUI is destroyed with this object.
  SetSessionUI(nullptr);
}
