#include "ui/SessionUI.h"

#include "app/SysUtils.h"
#include "app/Utils.h"
#include "engine/TaskSession.h"
#include "ui/OpenExcelDlg.h"
#include "ui/OutputDlg.h"
#include "ui/Prompter.h"
#include "ui/SetTableDlg.h"
#include "ui/SummaryDlg.h"
#include "ui/TableDestDataViewer.h"

namespace {
[[noreturn]] void NotInWindowYet(const std::string& page) {
  throw ENotSupportedError("The " + page + " page is not available in the window yet.");
}
}  // namespace

std::unique_ptr<TWizardDlg> TWindowSessionUI::NewOpenFolderDlg(const std::string&) { NotInWindowYet("folder"); }

std::unique_ptr<TWizardDlg> TWindowSessionUI::NewOpenExcelDlg() { return std::make_unique<TOpenExcelDlg>(); }

std::unique_ptr<TWizardDlg> TWindowSessionUI::NewSetTableDlg() { return std::make_unique<TSetTableDlg>(); }

std::unique_ptr<TWizardDlg> TWindowSessionUI::NewItemMapDlg() { NotInWindowYet("item map"); }

std::unique_ptr<TWizardDlg> TWindowSessionUI::NewPreviewSummaryDlg() { return std::make_unique<TPreviewSummaryDlg>(); }

std::unique_ptr<TWizardDlg> TWindowSessionUI::NewSimpleSummaryDlg() { return std::make_unique<TSimpleSummaryDlg>(); }

std::unique_ptr<TWizardDlg> TWindowSessionUI::NewOutputDlg() { return std::make_unique<TOutputDlg>(); }

std::unique_ptr<TWizardDlg> TWindowSessionUI::NewOutputAllDlg() { NotInWindowYet("multi-file run"); }

std::unique_ptr<TDestDataViewer> TWindowSessionUI::NewTableDestDataViewer() {
  return std::make_unique<TTableDestDataViewer>();
}

bool TWindowSessionUI::AskSaveChanged(TTaskSession& session) {
  return Prompter().AskYesNo("Save changed session now?\n" + session.GetDisplayName());
}

void TWindowSessionUI::ShowSaveDialog(TTaskSession& session, bool& makeBatchFile) {
  makeBatchFile = false;
  TFileDialogRequest request{"Save Session", session.Filter, GetDocumentsFolder(), session.FileName,
                             session.DefaultExt};
  std::string file = Prompter().SaveFileName(request);
  if (!file.empty()) session.SaveToFile(file);
}

TSessionUIRegistration::TSessionUIRegistration() { SetSessionUI(&FUI); }

TSessionUIRegistration::~TSessionUIRegistration() { SetSessionUI(nullptr); }
