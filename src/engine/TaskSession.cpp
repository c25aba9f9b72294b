#include "engine/TaskSession.h"

#include <filesystem>

#include "app/Log.h"
#include "app/MRUListFileStore.h"
#include "app/SysUtils.h"
#include "engine/OutputFileKinds.h"

void TTaskSession::SetFileSetting(const TSessionFileSetting& setting) {
  Filter = setting.Filter;
  DefaultExt = setting.DefaultExt;
  Section = setting.Section;
}

void TTaskSession::AddToRecentList(const std::string& given) {
  if (!RecentList) return;
  // The window opens the list's sessions from wherever it starts: a name
  // relative to this run's folder would find another file there, or none.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(given, ec);
  const std::string fileName = ec ? given : absolute.lexically_normal().string();
  if (RecentList->Contains(fileName)) return;
  // The list only helps the window's start: a list that cannot be written
  // never fails the session's load or save.
  try {
    RecentList->Add(fileName);
  } catch (const std::exception& e) {
    FWarnings.push_back("Warning: the list of recent sessions cannot be written: " + ErrorReason(e));
    TLog::GetGlobalLogger()->Log(LogLevelWarn, FWarnings.back());
  }
}

void TTaskSession::SaveToFile(const std::string& fileName) {
  // Keys merged into a workbook or a CSV would spoil it: a session goes only
  // into a session file (or a new one), and a refused file is not remembered.
  if (std::string refusal = SessionFileRefusal(fileName); !refusal.empty()) throw Exception(refusal);
  FileName = fileName;
  std::error_code ec;
  if (std::filesystem::exists(fileName, ec))
    // A backup that cannot be made does not stop the save.
    std::filesystem::copy_file(fileName, fileName + ".bak", std::filesystem::copy_options::overwrite_existing, ec);
  AddToRecentList(fileName);
}

void TTaskSession::LoadFromFile(const std::string& fileName) {
  FileName = fileName;
  FFileSummary.clear();
}

bool TTaskSession::IsModified() {
  if (FileName.empty()) return true;
  try {
    std::unique_ptr<TTaskSession> copy = Clone();
    copy->LoadFromFile(FileName);
    return !copy->IsEqual(*this);
  } catch (const std::exception& e) {
    // A file that no longer loads no longer holds this session.
    TLog::GetGlobalLogger()->Debug("TTaskSession.IsModified: " + std::string(e.what()));
    return true;
  }
}

std::string TTaskSession::GetDisplayName() { return FileName.empty() ? GetSummary() : FileName; }

std::string TTaskSession::OtherLoadInFile() {
  if (FileName.empty() || FFileSummary.empty()) return std::string();
  return GetSummary() == FFileSummary ? std::string() : FFileSummary;
}
