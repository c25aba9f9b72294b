/*
 * Saves, loads and compares the table chosen for a database-table source; only SourceTable is
 * written to the INI section and compared.
 */
#include "db/SourceTableOptions.h"

#include "app/IniFile.h"

void TSourceTableOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  ini.WriteString(section, "SourceTable", SourceTable);
  ini.UpdateFile();
}

void TSourceTableOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  SourceTable = ini.ReadString(section, "SourceTable", "");
  if (SourceTable.empty()) SourceTable = ini.ReadString(section, "Table", "");
}

bool TSourceTableOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TSourceTableOptions*>(&other);
  // An object of another model type is never equal.
  return o && SourceTable == o->SourceTable;
}
