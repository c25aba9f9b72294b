// Pictures of the session-save and batch-file dialogs and of the first
// pages of the folder and URL loads.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Screenshots.h"
#include "engine/BatchOptions.h"
#include "engine/ConvertTypeOptions.h"
#include "ui/ConvertWizard.h"
#include "ui/FileNameEdit.h"
#include "ui/OpenFolderDlg.h"
#include "ui/OpenUrlDlg.h"
#include "ui/SessionSaveDlg.h"
#include "ui/SimpleBatchFileCreateDlg.h"

namespace {
void ShootSession(const TScreenshotContext& ctx) {
  // One session path serves both dialogs, so the batch dialog names the same file the save dialog
  // shows.
  std::string session = (ctx.out / "home" / "customers.xlf").string();
  {
    // Each dialog sits in its own block, so it is destroyed, and goes off screen, before the next
    // one is built.
    TSessionSaveDlg dialog;
    dialog.LblSessionDesc->setText(QString::fromStdString(
        "Save Session (From : " + (ctx.examples / "customers.xlsx").string() + "  To : customers)"));
    dialog.edtSessionFile->SetFileName(session);
    dialog.show();
    SaveScreenshot(dialog, ctx.out, "session-save-dialog");
  }
  {
    TSimpleBatchFileCreateDlg dialog;
    // The dialog takes ownership of a fresh set of default batch options.
    dialog.SetOptions(std::make_unique<TBatchOptions>());
    dialog.SetSessionFile(session);
    dialog.show();
    SaveScreenshot(dialog, ctx.out, "batch-file-dialog");
  }
  {
    // The page current right after Start is taken to be the folder page.
    auto wizard = TConvertWizardFactory::NewWizard(TConvertTypeOptions::CreateByConvertType("ExcelSetToTable"));
    wizard->Start();
    auto* page = dynamic_cast<TOpenFolderDlg*>(wizard->CurrentPage());
    page->edtDataFolder->SetFileName(ctx.examples.string());
    page->cbbFilter->setCurrentText("*.xlsx");
    // Preview is called only after the folder and filter are set, so it works from those values.
    page->Preview();
    SaveScreenshot(*wizard->Dialog(), ctx.out, "folder-page");
    wizard->Close();
  }
  {
    auto options = TConvertTypeOptions::CreateByConvertType("ExcelToTable");
    // The source kind is changed before the options are moved into the wizard; after the move they
    // are not touched.
    options->SourceStoreType = "Url";
    auto wizard = TConvertWizardFactory::NewWizard(std::move(options));
    wizard->Start();
    auto* page = dynamic_cast<TOpenUrlDlg*>(wizard->CurrentPage());
    page->edtUrl->setText("https://example.com/data/customers.xlsx?v=2");
    SaveScreenshot(*wizard->Dialog(), ctx.out, "url-page");
    wizard->Close();
  }
}

[[maybe_unused]] bool registered = RegisterScreenshots("session", &ShootSession);
}  // namespace
