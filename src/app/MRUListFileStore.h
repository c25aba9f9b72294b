#pragma once
// A recent-items list kept in a text file, one item a line, newest first.
#include <functional>
#include <string>

#include "StringList.h"

class TMRUListFileStore {
public:
  // Loads the file when it exists and load is set (EInOutError when it
  // exists but cannot be read).
  TMRUListFileStore(std::string fileName, int maxCount, bool load = true);

  // Inserts the item at the top, drops the last item when the list now holds
  // more than the maximum, and saves. Does not look for an equal item: callers
  // that want no duplicates ask Contains first. With kinds, the maximum is
  // each kind's: the last item of the new item's kind is dropped.
  void Add(const std::string& item);
  // The kind of an item (a list of several kinds keeps the maximum of each).
  void SetKindOf(std::function<std::string(const std::string&)> kindOf) { FKindOf = std::move(kindOf); }
  // Deletes the item and saves.
  void Delete(int index);
  const std::string& GetItem(int index) const { return FItems[index]; }
  int Count() const { return FItems.Count(); }
  // Compared without regard to ASCII letter case.
  bool Contains(const std::string& item) const;

  const std::string& FileName() const { return FFileName; }
  int MaxCount() const { return FMaxCount; }
  const TStringList& Items() const { return FItems; }

private:
  void Save() const;  // EInOutError
  std::string FFileName;
  int FMaxCount;
  TStringList FItems;
  std::function<std::string(const std::string&)> FKindOf;
};
