// Pictures of the main window after logon, of its dialogs, and of the load
// wizard started from it.
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include "Screenshots.h"
#include "app/AppSettings.h"
#include "engine/ConvertTypeOptions.h"
#include "ui/AboutBoxDialog.h"
#include "ui/ConvertWizard.h"
#include "ui/LoadOptionDlg.h"
#include "ui/LogViewerForm.h"
#include "ui/MDIPager.h"
#include "ui/MainForm.h"
#include "ui/SelectSourceFileTypeDlg.h"
#include "ui/StartTaskDlg.h"
#include "ui/TabRenameDlg.h"

namespace {
void ShootDialog(QDialog& dialog, const TScreenshotContext& ctx, const std::string& name) {
  dialog.show();
  SaveScreenshot(dialog, ctx.out, name);
  dialog.hide();
}

void ShootMain(const TScreenshotContext& ctx) {
  TMainForm::THooks hooks;
  hooks.AutoCheckUpdate = false;
  TMainForm window(std::move(hooks));
  // The wizard the window starts is pictured instead of run.
  window.OnRunWizard = [&](std::unique_ptr<TConvertTypeOptions> options) {
    auto wizard = TConvertWizardFactory::NewWizard(std::move(options));
    wizard->Start();
    SaveScreenshot(*wizard->Dialog(), ctx.out, "main-wizard-from-window");
    wizard->Close();
  };
  // The start-task dialog would come up modally over the window; it is pictured on its own below.
  WriteAppSetting("ShowTaskListOnLaunch", "0");
  // Logged on to the demo database as it is set up, without the logon form.
  window.OnLogon = [&window] { return window.Facade().Logon(); };
  window.actLogon->trigger();
  window.show();
  window.tvDB->expandAll();
  window.actQuery->trigger();
  SaveScreenshot(window, ctx.out, "main-window");

  TStartTaskDlg startTask;
  ShootDialog(startTask, ctx, "main-start-task");
  TAboutBoxDialog about;
  ShootDialog(about, ctx, "main-about");
  TLoadOptionDlg options;
  ShootDialog(options, ctx, "main-options");
  TLogViewerForm log;
  ShootDialog(log, ctx, "main-log");
  TTabRenameDlg rename;
  rename.edtNewName->setText(" Query");
  ShootDialog(rename, ctx, "main-rename-tab");
  TSelectSourceFileTypeDlg& source = *window.SelectSourceDlg();
  source.HideFormat();
  ShootDialog(source, ctx, "main-select-source");

  // The 1-to-1 import from the window: "From" answered by OK.
  QTimer::singleShot(300, &source, [&source] { source.btnNextClick(); });
  window.act1To1Execute();
}

[[maybe_unused]] bool registered = RegisterScreenshots("main", &ShootMain);
}  // namespace
