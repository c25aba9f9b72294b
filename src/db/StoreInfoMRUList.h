#pragma once
// The recent logons of one database kind: a list file in the per-user folder
// ("recent_" + key + "_list.txt"), newest first, each entry pointing to its
// saved-logon INI file. A description is listed once.
#include <memory>
#include <string>

#include "app/MRUListFileStore.h"
#include "app/StringList.h"
#include "db/StoreInfoDesc.h"

class TStoreInfoMRUList {
public:
  // Loads the list file when it exists.
  TStoreInfoMRUList(const std::string& key, int maxCount);

  int MaxCount() const { return FMaxCount; }
  int Count() const { return FStore->Count(); }
  TStoreInfoDesc GetItem(int index) const;
  // Puts the entry at the top: an older entry of the same description goes
  // with its INI file, and with the list full, the oldest entry and its file.
  void Add(const TStoreInfoDesc& entry);
  // Deletes every entry of the description, and its INI file.
  void Remove(const std::string& description);
  // The INI file of the description; empty when it is not listed.
  std::string GetIniFileName(const std::string& description) const;
  const std::string& FileName() const { return FStore->FileName(); }

  // The index key of a description: "=" becomes "~".
  static std::string DescriptionKey(const std::string& description);

private:
  void DeleteIniFile(const std::string& fileName) const;
  int FMaxCount;
  std::unique_ptr<TMRUListFileStore> FStore;
  TStringList FIndex;  // description key=INI file
};

// Deletes a saved-logon file, but only one that lies in the per-user folder:
// the list file is plain text that anyone may have edited.
void DeleteSavedLogonFile(const std::string& fileName);
