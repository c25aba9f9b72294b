/*
 * Keeps a recent-logon list whose text store and description index stay in step. The constructor
 * fills FIndex from each stored line, and Add and Remove change both and delete the INI files of
 * the entries they drop. DeleteSavedLogonFile removes a file only when its resolved folder is the
 * per-user config folder.
 */
#include "db/StoreInfoMRUList.h"

#include <filesystem>

#include "app/SysUtils.h"
#include "app/Utils.h"

namespace fs = std::filesystem;

namespace {
// The folder with its links resolved, without a trailing separator.
fs::path RealFolder(const fs::path& folder) {
  std::error_code ec;
  // On any error, such as a folder that does not exist, the lexical form at 47 is used instead,
  // which resolves no links.
  fs::path p = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  return ec ? fs::absolute(folder).lexically_normal() : p;
}
}  // namespace

void DeleteSavedLogonFile(const std::string& fileName) {
  if (fileName.empty()) return;
  std::error_code ec;
  fs::path file = fs::absolute(fileName, ec).lexically_normal();
  if (ec || !file.has_filename()) return;
  fs::path configFolder = RealFolder(fs::path(GetConfigFolder()).lexically_normal().parent_path());
  // Both sides are resolved, so a path that reaches the folder through a link still matches, and
  // ".." parts are already gone after lexically_normal.
  if (RealFolder(file.parent_path()) != configFolder) return;
  // A link is removed as a link; the file it points to stays.
  fs::remove(file, ec);
}

TStoreInfoMRUList::TStoreInfoMRUList(const std::string& key, int maxCount) : FMaxCount(maxCount) {
  // Matches the exact comparison that Remove makes, so "Prod" and "prod" are separate entries.
  FIndex.CaseSensitive = true;
  FStore = std::make_unique<TMRUListFileStore>(GetConfigFolder() + "recent_" + key + "_list.txt", maxCount);
  for (int i = 0; i < FStore->Count(); ++i) {
    TStoreInfoDesc d = GetItem(i);
    FIndex.SetValue(DescriptionKey(d.Description), d.IniFileName);
  }
}

std::string TStoreInfoMRUList::DescriptionKey(const std::string& description) {
  return ReplaceAll(description, "=", "~");
}

TStoreInfoDesc TStoreInfoMRUList::GetItem(int index) const { return TStoreInfoDesc::FromText(FStore->GetItem(index)); }

void TStoreInfoMRUList::DeleteIniFile(const std::string& fileName) const { DeleteSavedLogonFile(fileName); }

void TStoreInfoMRUList::Remove(const std::string& description) {
  // Walks backwards so that Delete(i) shifts only entries that were already checked.
  for (int i = FStore->Count() - 1; i >= 0; --i) {
    TStoreInfoDesc d = GetItem(i);
    if (d.Description != description) continue;
    FStore->Delete(i);
    DeleteIniFile(d.IniFileName);
  }
  FIndex.SetValue(DescriptionKey(description), "");
}

void TStoreInfoMRUList::Add(const TStoreInfoDesc& entry) {
  Remove(entry.Description);
  // FMaxCount > 0 keeps GetItem from being asked for index -1. For example, with 10 allowed and 10
  // left after Remove, entry 9 goes.
  if (FStore->Count() >= FMaxCount && FMaxCount > 0) {
    // The oldest entry kept leaves the list in the store's Add below.
    TStoreInfoDesc oldest = GetItem(FMaxCount - 1);
    DeleteIniFile(oldest.IniFileName);
    FIndex.SetValue(DescriptionKey(oldest.Description), "");
  }
  FStore->Add(entry.ToText());
  FIndex.SetValue(DescriptionKey(entry.Description), entry.IniFileName);
}

std::string TStoreInfoMRUList::GetIniFileName(const std::string& description) const {
  return FIndex.Values(DescriptionKey(description));
}
