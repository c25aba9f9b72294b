#pragma once
// The main window's small service dialogs: the about box, the start-task
// dialog (once per run at start, or on request) and the update checks.
#include <string>

class TDialogFactory {
public:
  void ShowAbout();
  // The start-task dialog's choice ("" when closed without one).
  std::string ShowStartTask();
  // As ShowStartTask, but only the first time in the run and only while
  // "ShowTaskListOnLaunch" is on; "" otherwise.
  std::string ShowStartTaskOnLaunch();
  void CheckUpdate();
  void AutoCheckUpdate();

  bool StartTaskShown() const { return FStartTaskShown; }

private:
  bool FStartTaskShown = false;
};
