#include "engine/SessionManager.h"

#include <filesystem>

#include "app/FileUtils.h"
#include "app/Utils.h"
#include "engine/BatchFileCreator.h"
#include "engine/SessionUI.h"
#include "engine/TaskSession.h"

namespace {
TSessionManager* ApplicationManager = nullptr;
}  // namespace

TSessionManager* GetSessionManager() { return ApplicationManager; }

void SetSessionManager(TSessionManager* manager) { ApplicationManager = manager; }

TSessionManager::TSessionManager()
    : FRecentTasks(std::make_unique<TMRUListFileStore>(GetConfigFolder() + "saved_tasks.txt", RecentTaskCount)) {
  // The start task lists the sessions of each kind apart: a few saves of
  // one kind do not push the other kind's sessions out.
  FRecentTasks->SetKindOf([](const std::string& item) { return ExtractFileExt(item); });
}

TSessionManager::~TSessionManager() = default;

bool TSessionManager::PromptSaveChanges(TTaskSession& session) {
  if (session.IsEmpty() || !session.IsModified()) return false;
  return GetSessionUI().AskSaveChanged(session);
}

bool TSessionManager::SaveSessionAs(TTaskSession& session) {
  bool makeBatchFile = false;
  GetSessionUI().ShowSaveDialog(session, makeBatchFile);
  std::error_code ec;
  bool saved = !session.FileName.empty() && std::filesystem::exists(session.FileName, ec);
  if (saved && makeBatchFile && FBatchFileCreator) FBatchFileCreator->CreateForSession(session.FileName);
  return saved;
}
