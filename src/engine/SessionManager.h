#pragma once
// Keeps the list of recently saved sessions and runs the save-session and
// batch-file dialogs for a session.
#include <memory>

#include "app/MRUListFileStore.h"

class TTaskSession;
class TBatchFileCreator;

class TSessionManager {
public:
  // The saved-tasks list: "saved_tasks.txt" in the per-user folder, 5
  // entries of each kind (by the file's extension: ".xlf", ".xln").
  TSessionManager();
  ~TSessionManager();
  TSessionManager(const TSessionManager&) = delete;
  TSessionManager& operator=(const TSessionManager&) = delete;

  static constexpr int RecentTaskCount = 5;

  TMRUListFileStore& RecentTasks() { return *FRecentTasks; }
  // The application's batch-file creator (not owned).
  void SetBatchFileCreator(TBatchFileCreator* creator) { FBatchFileCreator = creator; }
  TBatchFileCreator* GetBatchFileCreator() const { return FBatchFileCreator; }

  // True when the session is not empty, is modified and the user answers Yes
  // to saving it.
  bool PromptSaveChanges(TTaskSession& session);
  // Runs the save-session dialog; true when the session's file exists
  // afterwards. With "Save && Make Batch File" the batch-file dialog follows.
  bool SaveSessionAs(TTaskSession& session);

private:
  std::unique_ptr<TMRUListFileStore> FRecentTasks;
  TBatchFileCreator* FBatchFileCreator = nullptr;
};

// The application's session manager (not owned; set at start-up). Sessions
// take their recent list from it.
TSessionManager* GetSessionManager();
void SetSessionManager(TSessionManager* manager);
