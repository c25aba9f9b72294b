#include "db/SqlMruList.h"

#include <filesystem>
#include <system_error>

#include "app/Utils.h"

TSqlMruList::TSqlMruList() : TSqlMruList(GetConfigFolder() + "sql_file_list.txt") {}

TSqlMruList::TSqlMruList(const std::string& fileName) : FStore(fileName, MaxCount) {}

void TSqlMruList::Add(const std::string& fileName) {
  std::error_code ec;  // a folder that cannot be made shows in the store's save error
  std::filesystem::create_directories(std::filesystem::path(FStore.FileName()).parent_path(), ec);
  FStore.Add(fileName);
}
