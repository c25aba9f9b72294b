#pragma once
// Saving a load session from the windows: the question whether a changed
// session should be saved, and the save dialog with the save itself.
#include "ui/Prompter.h"

class TTaskSession;

class TSessionSaver {
public:
  explicit TSessionSaver(TTaskSession& session) : FSession(session) {}

  // True when the session is not empty, is modified and the user answers Yes
  // to "Save changed session now?" and its name.
  bool AskSaveChanged();
  // The same question with Cancel, which means going back to what the user
  // was doing; No where there is nothing to save.
  TPrompter::TYesNoCancel AskSaveChangedOrCancel();
  // Whether the last save dialog ended with the session saved (not cancelled).
  static bool LastDialogSaved();
  // Runs the save dialog; when it ends with a file the session is saved
  // there. A failed save leaves no file the dialog created.
  void ShowSaveDialog();
  // "Save && Make Batch File" was chosen.
  bool MakeBatchFile() const { return FMakeBatchFile; }

private:
  TTaskSession& FSession;
  bool FMakeBatchFile = false;
};

// The main window's "Save Session": the save dialog for the session, then,
// when asked and saved, the batch-file dialog (through the session manager).
// True when the session's file exists afterwards.
bool SaveSessionWithDialog(TTaskSession& session);
