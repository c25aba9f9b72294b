/*
 * Holds a table destination's target, load type and script output settings. It writes them to an
 * INI section and reads them back with checks. The load type is stored as its index in LoadTypes.
 */
#include "db/DestTableOptions.h"

#include <array>

#include "app/IniFile.h"
#include "engine/SessionKeys.h"

namespace {
// The position is the number written: Append 0, Replace 1, Update 2, Upsert 3.
constexpr std::array<const char*, 4> LoadTypes = {"Append", "Replace", "Update", "Upsert"};
}  // namespace

int LoadTypeNumber(const std::string& loadType) {
  // The match is exact and case-sensitive, so "append" gives -1.
  for (size_t i = 0; i < LoadTypes.size(); ++i)
    if (loadType == LoadTypes[i]) return static_cast<int>(i);
  return -1;
}

std::string NoSqlFileText() {
  return "The session key \"SaveTo\" is \"SQL File\" but the key \"SaveToSqlFile\", the SQL script to write, is "
         "missing or empty: set SaveToSqlFile, or SaveTo=Database Table to load into the database.";
}

void TDestTableOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  ini.WriteString(section, "DestTable", DestTable);
  if (LoadType.empty()) LoadType = "Replace";
  int number = LoadTypeNumber(LoadType);
  // A name that is not in LoadTypes writes no LoadType key, so reading that section back gives
  // "Append".
  if (number >= 0) {
    ini.WriteInteger(section, "LoadType", number);
    // UpdateKey is written only for the two load types that use it.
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
  // The four load types by name or by the number the program writes; a
  // session without the key appends.
  LoadType = ReadChoiceKey(ini, section, "LoadType",
                           {{"Append", {"0"}}, {"Replace", {"1"}}, {"Update", {"2"}}, {"Upsert", {"3"}}}, "Append");
  UpdateKey = ini.ReadString(section, "UpdateKey", "");
  // A model the program made may write these two empty (the database, the
  // script's default encoding): they stay so.
  SaveTo = ReadChoiceKey(ini, section, "SaveTo", {{SaveToDatabaseTable, {}}, {SaveToSqlFileText, {}}},
                         SaveToDatabaseTable, true);
  // The older boolean key, when true, overrides whatever SaveTo said.
  if (ReadBoolKey(ini, section, "SaveToSql", false)) SaveTo = SaveToSqlFileText;
  SaveToSqlFile = ini.ReadString(section, "SaveToSqlFile", "");
  // SaveToSqlFile must be read before this check. The check makes a load fail instead of leaving a
  // model that would write to the database.
  if (SaveTo == SaveToSqlFileText && Trim(SaveToSqlFile).empty()) throw ESessionKeyError(NoSqlFileText());
  SqlToSqlEncoding = ReadChoiceKey(
      ini, section, "SqlToSqlEncoding",
      {{"ANSI", {}}, {"UTF-8", {}}, {"UTF-8 + BOM", {}}, {"Unicode", {}}, {"Unicode Big Endian", {}}}, "", true);
}

bool TDestTableOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TDestTableOptions*>(&other);
  // Schema is deliberately left out.
  return o && DestTable == o->DestTable && LoadType == o->LoadType && UpdateKey == o->UpdateKey &&
         SaveTo == o->SaveTo && SaveToSqlFile == o->SaveToSqlFile && SqlToSqlEncoding == o->SqlToSqlEncoding;
}
