#pragma once
// The window's side of the engine's page and dialog interface: the wizard
// pages, the data viewer and the session-saving questions. Registered while
// the window runs (RegisterWindowSessionUI).
#include "engine/SessionUI.h"

class TBatchFileCreator;
class TSessionManager;

class TWindowSessionUI : public TSessionUI {
public:
  std::unique_ptr<TWizardDlg> NewOpenFolderDlg(const std::string& fileFilters) override;
  std::unique_ptr<TWizardDlg> NewOpenExcelDlg() override;
  std::unique_ptr<TWizardDlg> NewSetTableDlg() override;
  std::unique_ptr<TWizardDlg> NewItemMapDlg() override;
  std::unique_ptr<TWizardDlg> NewPreviewSummaryDlg() override;
  std::unique_ptr<TWizardDlg> NewSimpleSummaryDlg() override;
  std::unique_ptr<TWizardDlg> NewOutputDlg() override;
  std::unique_ptr<TWizardDlg> NewOutputAllDlg() override;
  std::unique_ptr<TDestDataViewer> NewTableDestDataViewer() override;
  // "Save changed session now?", a line break and the session's name; Yes/No.
  bool AskSaveChanged(TTaskSession& session) override;
  // The "Save Session" dialog, then the save.
  void ShowSaveDialog(TTaskSession& session, bool& makeBatchFile) override;
};

// The window's implementation, registered with the engine for the scope;
// a session manager without a batch-file creator gets the window's.
class TSessionUIRegistration {
public:
  TSessionUIRegistration();
  ~TSessionUIRegistration();
  TSessionUIRegistration(const TSessionUIRegistration&) = delete;
  TSessionUIRegistration& operator=(const TSessionUIRegistration&) = delete;

private:
  TWindowSessionUI FUI;
  std::unique_ptr<TBatchFileCreator> FBatchFileCreator;
  TSessionManager* FManager = nullptr;
};
