#include "engine/SessionManager.h"

#include <filesystem>

#include "app/FileUtils.h"
#include "app/Log.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "engine/BatchFileCreator.h"
#include "engine/SessionUI.h"
#include "engine/TaskSession.h"

namespace {
TSessionManager* ApplicationManager = nullptr;
}  // namespace

TSessionManager* GetSessionManager() { return ApplicationManager; }

void SetSessionManager(TSessionManager* manager) { ApplicationManager = manager; }

namespace {
// The list of recent sessions only helps the window's start: one that
// cannot be read starts empty, with a warning in the log.
std::unique_ptr<TMRUListFileStore> LoadRecentTasks(int count) {
  const std::string file = GetConfigFolder() + "saved_tasks.txt";
  try {
    return std::make_unique<TMRUListFileStore>(file, count);
  } catch (const std::exception& e) {
    TLog::GetGlobalLogger()->Log(LogLevelWarn, "Warning: the list of recent sessions cannot be read: " +
                                                   ErrorReason(e));
    return std::make_unique<TMRUListFileStore>(file, count, false);
  }
}
}  // namespace

TSessionManager::TSessionManager() : FRecentTasks(LoadRecentTasks(RecentTaskCount)) {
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
