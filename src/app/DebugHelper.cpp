/*
 * Keeps the process-wide debug memory log and the seen-key set in two file-level pointers that
 * Init creates and Done frees. Init calls Done first, so a repeated Init starts from a fresh log
 * and an empty set. MarkSeen creates the set on demand, so keys can be marked before Init. IsSeen
 * and the log accessors treat a missing object as empty or absent.
 */
#include "DebugHelper.h"

#include <memory>
#include <unordered_set>

#include "Log.h"
#include "MemoryLogAppender.h"
#include "SysUtils.h"

namespace {
std::unique_ptr<TMemoryLogAppender> DebugLog;
// Keys are kept lower-cased: the set ignores ASCII letter case.
std::unique_ptr<std::unordered_set<std::string>> Seen;
}  // namespace

void TDebugHelper::Init() {
  Done();
  DebugLog = std::make_unique<TMemoryLogAppender>();
  DebugLog->SetLevelDebug();
  DebugLog->SetMaxSize(DebugLogMaxSize);
  // The logger gets only a raw pointer, and DebugLog keeps ownership.
  TLog::GetGlobalLogger()->AddAppender(DebugLog.get());
  Seen = std::make_unique<std::unordered_set<std::string>>();
}

void TDebugHelper::Done() {
  DebugLog.reset();  // leaves "Global" as it dies
  Seen.reset();
}

std::string TDebugHelper::GetLogText() { return DebugLog ? DebugLog->GetText() : std::string(); }

void TDebugHelper::ClearLog() {
  if (DebugLog) DebugLog->Clear();
  if (Seen) Seen->clear();
}

void TDebugHelper::MarkSeen(const std::string& key) {
  if (!Seen) Seen = std::make_unique<std::unordered_set<std::string>>();
  Seen->insert(LowerCase(key));
}

bool TDebugHelper::IsSeen(const std::string& key) { return Seen && Seen->count(LowerCase(key)) > 0; }

TMemoryLogAppender* TDebugHelper::GetLogAppender() { return DebugLog.get(); }
