/*
 * Keeps two flags and stores them as booleans under keys of the same names; missing keys load as
 * false.
 */
#include "engine/LobConvertOptions.h"

#include "app/IniFile.h"

void TLobConvertOptions::Assign(const TLobConvertOptions& other) {
  ExportClob = other.ExportClob;
  ExportBlob = other.ExportBlob;
}

void TLobConvertOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  ini.WriteBool(section, "ExportBlob", ExportBlob);
  ini.WriteBool(section, "ExportClob", ExportClob);
  // The keys reach the file only here.
  ini.UpdateFile();
}

void TLobConvertOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  ExportBlob = ini.ReadBool(section, "ExportBlob", false);
  ExportClob = ini.ReadBool(section, "ExportClob", false);
}

bool TLobConvertOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TLobConvertOptions*>(&other);
  // The typeid test makes a subclass unequal to a base object with the same flags.
  return o && typeid(*o) == typeid(*this) && ExportClob == o->ExportClob && ExportBlob == o->ExportBlob;
}
