/*
 * Keeps the Oracle date language in a single file-scope string. Load, Save and the setter all
 * share this string, and DateLanguageSql turns it into an ALTER SESSION statement. Load clears the
 * string first, so a missing config file leaves no language set.
 */
#include "db/OracleSettings.h"

#include <filesystem>

#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "app/SysUtils.h"

namespace {
std::string DateLanguage;

// Accepts only ASCII letters, blanks, underscores and hyphens. No apostrophe can get through, so
// the value cannot end the quoted literal it is placed into.
bool IsLanguageName(const std::string& s) {
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ' || c == '_' || c == '-')) return false;
  return true;
}
}  // namespace

void TOracleSettings::Load() {
  DateLanguage.clear();
  std::string path = GetConfigIniPath();
  if (!std::filesystem::exists(path)) return;
  TMemIniFile ini(path);
  DateLanguage = ini.ReadString("Oracle", "NLS_DATE_LANGUAGE", "");
  // The "Load" section is read only when the "Oracle" section gives an empty value.
  if (DateLanguage.empty()) DateLanguage = ini.ReadString("Load", "NLS_DATE_LANGUAGE", "");
}

void TOracleSettings::Save() {
  TMemIniFile ini(GetConfigIniPath());
  ini.WriteString("Oracle", "NLS_DATE_LANGUAGE", DateLanguage);
  // The in-memory ini writes nothing to disk until UpdateFile is called.
  ini.UpdateFile();
}

const std::string& TOracleSettings::NLS_DATE_LANGUAGE() { return DateLanguage; }

void TOracleSettings::SetNLS_DATE_LANGUAGE(const std::string& language) { DateLanguage = language; }

std::string TOracleSettings::DateLanguageSql() {
  std::string language = Trim(DateLanguage);
  if (language.empty()) return {};
  if (!IsLanguageName(language)) throw Exception("Invalid NLS_DATE_LANGUAGE: " + language);
  return "ALTER SESSION SET NLS_DATE_LANGUAGE='" + language + "'";
}
