#include "db/DestTableOptions.h"

#include <array>

#include "app/IniFile.h"

namespace {
constexpr std::array<const char*, 4> LoadTypes = {"Append", "Replace", "Update", "Upsert"};
}  // namespace

std::string LoadTypeOfNumber(int n) {
  return n >= 0 && n < static_cast<int>(LoadTypes.size()) ? LoadTypes[static_cast<size_t>(n)] : "";
}

int LoadTypeNumber(const std::string& loadType) {
  for (size_t i = 0; i < LoadTypes.size(); ++i)
    if (loadType == LoadTypes[i]) return static_cast<int>(i);
  return -1;
}

void TDestTableOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  ini.WriteString(section, "DestTable", DestTable);
  if (LoadType.empty()) LoadType = "Replace";
  int number = LoadTypeNumber(LoadType);
  if (number >= 0) {
    ini.WriteInteger(section, "LoadType", number);
    if (LoadType == "Update" || LoadType == "Upsert") ini.WriteString(section, "UpdateKey", UpdateKey);
  }
  ini.WriteString(section, "SaveTo", SaveTo);
  ini.WriteString(section, "SaveToSqlFile", SaveToSqlFile);
  ini.WriteString(section, "SqlToSqlEncoding", SqlToSqlEncoding);
  ini.UpdateFile();
}

void TDestTableOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  DestTable = ini.ReadString(section, "DestTable", "");
  if (DestTable.empty()) DestTable = ini.ReadString(section, "Table", "");
  std::string loadType = LoadTypeOfNumber(ini.ReadInteger(section, "LoadType", 0));
  if (!loadType.empty()) LoadType = loadType;
  UpdateKey = ini.ReadString(section, "UpdateKey", "");
  SaveTo = ini.ReadString(section, "SaveTo", SaveToDatabaseTable);
  if (ini.ReadBool(section, "SaveToSql", false)) SaveTo = SaveToSqlFileText;
  SaveToSqlFile = ini.ReadString(section, "SaveToSqlFile", "");
  SqlToSqlEncoding = ini.ReadString(section, "SqlToSqlEncoding", "");
}

bool TDestTableOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TDestTableOptions*>(&other);
  return o && DestTable == o->DestTable && LoadType == o->LoadType && UpdateKey == o->UpdateKey &&
         SaveTo == o->SaveTo && SaveToSqlFile == o->SaveToSqlFile && SqlToSqlEncoding == o->SqlToSqlEncoding;
}
