/*
 * Reads, writes and compares which rows each item loads: the LoadRowsType choice and the LoadRows
 * and SkipRows counts, all in one INI section.
 */
#include "engine/ConvertRowsSelectOptions.h"

#include "app/IniFile.h"
#include "engine/SessionKeys.h"

// The test ignores case, so "part" or "PART" also selects the window; any other text, empty
// included, loads every row.
bool TConvertRowsSelectOptions::IsPartRows() const { return LowerCase(LoadRowsType) == "part"; }

void TConvertRowsSelectOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  ini.WriteString(section, "LoadRowsType", LoadRowsType);
  ini.WriteString(section, "LoadRows", IntToStr(LoadRows));
  ini.WriteString(section, "SkipRows", IntToStr(SkipRows));
  ini.UpdateFile();
}

void TConvertRowsSelectOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  // "All" or "Part"; a model the program made may write it empty (all rows).
  LoadRowsType = ReadChoiceKey(ini, section, "LoadRowsType", {{"All", {}}, {"Part", {}}}, "", true);
  const char* const rows = "a whole number from 0 on";
  // Part loads the rows LoadRows names: without it the load would take none.
  if (IsPartRows() && !ini.ValueExists(section, "LoadRows"))
    throw ESessionKeyError("The session key \"LoadRowsType\" is \"Part\" but the key \"LoadRows\", the number of "
                           "rows to load, is missing: set LoadRows, or LoadRowsType=All to load every row.");
  // LoadRowsType is read first so that the Part check above can see it. LoadRows can therefore
  // fall back to its default of 0 only when the type is not Part.
  LoadRows = ReadCountKey(ini, section, "LoadRows", 0, rows);
  SkipRows = ReadCountKey(ini, section, "SkipRows", 0, rows);
}

bool TConvertRowsSelectOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TConvertRowsSelectOptions*>(&other);
  return o && LoadRowsType == o->LoadRowsType && LoadRows == o->LoadRows && SkipRows == o->SkipRows;
}
