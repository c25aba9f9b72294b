#pragma once
// The query window's recent SQL files: "sql_file_list.txt" in the per-user
// configuration folder, newest first, at most 10.
#include <memory>
#include <string>

#include "app/MRUListFileStore.h"

class TSqlMruList {
public:
  static constexpr int MaxCount = 10;
  // The list in the per-user configuration folder.
  TSqlMruList();
  // The list kept in that file (the tests' own).
  explicit TSqlMruList(const std::string& fileName);
  // Puts the file at the top and saves at once (the same file twice is two
  // entries); the configuration folder is made when missing.
  void Add(const std::string& fileName);
  const TMRUListFileStore& Store() const { return FStore; }

private:
  TMRUListFileStore FStore;
};
