// Pictures of the main window's small dialogs (the window itself, the
// start-task and select-source dialogs and the wizard are pictured on the
// walk through the running program).
#include <QDialog>
#include <QLineEdit>

#include "Screenshots.h"
#include "ui/AboutBoxDialog.h"
#include "ui/LoadOptionDlg.h"
#include "ui/LogViewerForm.h"
#include "ui/TabRenameDlg.h"

namespace {
void ShootDialog(QDialog& dialog, const TScreenshotContext& ctx, const std::string& name) {
  dialog.show();
  SaveScreenshot(dialog, ctx.out, name);
  dialog.hide();
}

void ShootMain(const TScreenshotContext& ctx) {
  TAboutBoxDialog about;
  ShootDialog(about, ctx, "main-about");
  TLoadOptionDlg options;
  ShootDialog(options, ctx, "main-options");
  TLogViewerForm log;
  ShootDialog(log, ctx, "main-log");
  TTabRenameDlg rename;
  rename.edtNewName->setText(" Query");
  ShootDialog(rename, ctx, "main-rename-tab");
}

[[maybe_unused]] bool registered = RegisterScreenshots("main", &ShootMain);
}  // namespace
