#pragma once
// What the sessions, their factories and the session manager need of the
// windows: wizard pages, the viewer of converted data and the session-saving
// questions. The window layer implements it and registers it at start-up;
// the command line never needs it.
#include <memory>
#include <string>

class TTaskSession;

// A wizard page (created without an owner; the caller frees it).
class TWizardDlg {
public:
  virtual ~TWizardDlg() = default;
};

// A viewer that opens the converted data.
class TDestDataViewer {
public:
  virtual ~TDestDataViewer() = default;
};

class TSessionUI {
public:
  virtual ~TSessionUI() = default;

  // Choose a data folder; the ";"-separated masks are offered, the first selected.
  virtual std::unique_ptr<TWizardDlg> NewOpenFolderDlg(const std::string& fileFilters) = 0;
  virtual std::unique_ptr<TWizardDlg> NewOpenExcelDlg() = 0;
  virtual std::unique_ptr<TWizardDlg> NewSetTableDlg() = 0;
  virtual std::unique_ptr<TWizardDlg> NewItemMapDlg() = 0;
  virtual std::unique_ptr<TWizardDlg> NewPreviewSummaryDlg() = 0;
  virtual std::unique_ptr<TWizardDlg> NewSimpleSummaryDlg() = 0;
  virtual std::unique_ptr<TWizardDlg> NewOutputDlg() = 0;
  virtual std::unique_ptr<TWizardDlg> NewOutputAllDlg() = 0;
  virtual std::unique_ptr<TDestDataViewer> NewTableDestDataViewer() = 0;

  // Asks "Save changed session now?", a line break and the session's display
  // name with Yes and No; true for Yes.
  virtual bool AskSaveChanged(TTaskSession& session) = 0;
  // Shows the save-session dialog; on confirmation saves the session to the
  // chosen file. makeBatchFile tells whether "Save && Make Batch File" was chosen.
  virtual void ShowSaveDialog(TTaskSession& session, bool& makeBatchFile) = 0;
};

// Registers the window layer's implementation (not owned; null removes it).
void SetSessionUI(TSessionUI* ui);
// The registered implementation; raises a clear error when there is none.
TSessionUI& GetSessionUI();
bool HasSessionUI();
