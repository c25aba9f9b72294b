/*
 * Keeps the DBImport settings in file-scope variables that every TDBImportSettings call shares.
 * Load resets them and reads config.ini. The getters fall back to the locale's separator, and the
 * setters mark a value as configured. A separator the file names wrongly is not applied: its
 * message is held until CheckDecimalSeparator raises it.
 */
#include "db/DBImportSettings.h"

#include <filesystem>

#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "app/SysUtils.h"
#include "app/Utils.h"

namespace {
std::string DefaultFieldTypeValue;
char DecimalSeparatorValue = 0;  // 0 until Load: the system's then
bool DecimalSeparatorConfigured = false;
std::string DecimalSeparatorRefusal;  // why config.ini's separator is not taken

constexpr const char* AcceptedSeparators = "\".\" or \",\"";
}  // namespace

void TDBImportSettings::Load() {
  // Every Load starts again from the locale and clears any earlier refusal, so a reload leaves no
  // stale value behind.
  DecimalSeparatorValue = GetLocaleDecimalSeparator();
  DecimalSeparatorConfigured = false;
  DecimalSeparatorRefusal.clear();
  DefaultFieldTypeValue.clear();
  std::string path = GetConfigIniPath();
  // With no config.ini every setting stays at its default.
  if (!std::filesystem::exists(path)) return;
  TMemIniFile ini(path);
  DefaultFieldTypeValue = ini.ReadString("DBImport", "DefaultFieldType", "");
  std::string separator = ini.ReadString("DBImport", "DecimalSeparator", "");
  // Only an exact "." or "," is taken, with no trimming, so " ." is refused.
  // DecimalSeparatorOfText trims its text instead.
  if (separator == "." || separator == ",") {
    DecimalSeparatorValue = separator[0];
    DecimalSeparatorConfigured = true;
  } else if (!separator.empty()) {
    // The separator stays the locale's, and the message waits for CheckDecimalSeparator.
    DecimalSeparatorRefusal = "Unknown value \"" + separator + "\" of the key \"DecimalSeparator\" in the section " +
                              "[DBImport] of " + path + ". The accepted values are: " + AcceptedSeparators + ".";
  }
}

void TDBImportSettings::Save() {
  TMemIniFile ini(GetConfigIniPath());
  ini.WriteString("DBImport", "DefaultFieldType", DefaultFieldTypeValue);
  // Writes the separator in effect, so after a save the file names the locale's separator even
  // when none was configured.
  ini.WriteString("DBImport", "DecimalSeparator", std::string(1, DecimalSeparator()));
  ini.UpdateFile();
}

const std::string& TDBImportSettings::DefaultFieldType() { return DefaultFieldTypeValue; }

void TDBImportSettings::SetDefaultFieldType(const std::string& type) { DefaultFieldTypeValue = type; }

char TDBImportSettings::DecimalSeparator() {
  // Before Load the value is 0, so the locale's separator is read each time.
  return DecimalSeparatorValue ? DecimalSeparatorValue : GetLocaleDecimalSeparator();
}

char TDBImportSettings::ConfiguredDecimalSeparator() { return DecimalSeparatorConfigured ? DecimalSeparatorValue : 0; }

void TDBImportSettings::SetDecimalSeparator(char separator) {
  DecimalSeparatorValue = separator;
  DecimalSeparatorConfigured = true;
  // A separator set here replaces any refused file value, so CheckDecimalSeparator passes
  // afterwards.
  DecimalSeparatorRefusal.clear();
}

char TDBImportSettings::DecimalSeparatorOfText(const std::string& text) {
  const std::string separator = Trim(text);
  if (separator.empty()) return 0;
  if (separator != "." && separator != ",")
    throw Exception("\"" + text + "\" is no decimal separator. The accepted values are: " + AcceptedSeparators + ".");
  return separator[0];
}

void TDBImportSettings::CheckDecimalSeparator() {
  if (!DecimalSeparatorRefusal.empty()) throw Exception(DecimalSeparatorRefusal);
}
