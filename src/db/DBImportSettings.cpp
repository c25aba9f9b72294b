#include "db/DBImportSettings.h"

#include <filesystem>

#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "app/Utils.h"

namespace {
std::string DefaultFieldTypeValue;
char DecimalSeparatorValue = 0;  // 0 until Load: the system's then
bool DecimalSeparatorConfigured = false;
}  // namespace

void TDBImportSettings::Load() {
  DecimalSeparatorValue = GetLocaleDecimalSeparator();
  DecimalSeparatorConfigured = false;
  DefaultFieldTypeValue.clear();
  std::string path = GetConfigIniPath();
  if (!std::filesystem::exists(path)) return;
  TMemIniFile ini(path);
  DefaultFieldTypeValue = ini.ReadString("DBImport", "DefaultFieldType", "");
  std::string separator = ini.ReadString("DBImport", "DecimalSeparator", "");
  if (!separator.empty()) {
    DecimalSeparatorValue = separator[0];
    DecimalSeparatorConfigured = true;
  }
}

void TDBImportSettings::Save() {
  TMemIniFile ini(GetConfigIniPath());
  ini.WriteString("DBImport", "DefaultFieldType", DefaultFieldTypeValue);
  ini.WriteString("DBImport", "DecimalSeparator", std::string(1, DecimalSeparator()));
  ini.UpdateFile();
}

const std::string& TDBImportSettings::DefaultFieldType() { return DefaultFieldTypeValue; }

void TDBImportSettings::SetDefaultFieldType(const std::string& type) { DefaultFieldTypeValue = type; }

char TDBImportSettings::DecimalSeparator() {
  return DecimalSeparatorValue ? DecimalSeparatorValue : GetLocaleDecimalSeparator();
}

char TDBImportSettings::ConfiguredDecimalSeparator() { return DecimalSeparatorConfigured ? DecimalSeparatorValue : 0; }

void TDBImportSettings::SetDecimalSeparator(char separator) {
  DecimalSeparatorValue = separator;
  DecimalSeparatorConfigured = true;
}
