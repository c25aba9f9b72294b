/*
 * Keeps a newest-first list in memory and saves the whole list to the file after every Add or
 * Delete; an optional kind function turns the one maximum into a maximum per kind.
 */
#include "MRUListFileStore.h"

#include <filesystem>

TMRUListFileStore::TMRUListFileStore(std::string fileName, int maxCount, bool load)
    : FFileName(std::move(fileName)), FMaxCount(maxCount) {
  std::error_code ec;
  if (load && std::filesystem::exists(FFileName, ec)) FItems.LoadFromFile(FFileName);
}

void TMRUListFileStore::Add(const std::string& item) {
  FItems.Insert(0, item);
  if (!FKindOf) {
    if (FItems.Count() > FMaxCount) FItems.Delete(FItems.Count() - 1);
  } else {
    const std::string kind = FKindOf(item);
    int count = 0;
    // Counts the new item's kind from the top; each one past the maximum is deleted, and i--
    // revisits the slot the next item moved into.
    for (int i = 0; i < FItems.Count(); ++i)
      if (FKindOf(FItems[i]) == kind && ++count > FMaxCount) FItems.Delete(i--);
  }
  Save();
}

void TMRUListFileStore::Delete(int index) {
  FItems.Delete(index);
  Save();
}

bool TMRUListFileStore::Contains(const std::string& item) const { return FItems.Contains(item); }

void TMRUListFileStore::Save() const { FItems.SaveToFile(FFileName); }
