/*
 * Shows the about, start-task and update dialogs, and limits the start-task dialog at launch to a
 * single showing.
 */
#include "ui/DialogFactory.h"

#include "ui/AboutBoxDialog.h"
#include "ui/NotifyUpdateDlg.h"
#include "ui/StartTaskDlg.h"

void TDialogFactory::ShowAbout() {
  TAboutBoxDialog dialog;
  dialog.exec();
}

std::string TDialogFactory::ShowStartTask() {
  TStartTaskDlg dialog;
  dialog.exec();
  return dialog.Choice();
}

std::string TDialogFactory::ShowStartTaskOnLaunch() {
  // The flag is set before showing, so a later call returns "".
  if (!ShowTaskListOnLaunch() || FStartTaskShown) return "";
  FStartTaskShown = true;
  return ShowStartTask();
}

void TDialogFactory::CheckUpdate() { TNotifyUpdateDlg::CheckUpdate(); }

void TDialogFactory::AutoCheckUpdate() { TNotifyUpdateDlg::AutoCheckUpdate(); }
