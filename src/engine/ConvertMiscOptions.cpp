/*
 * Saves, loads and compares the session's rejected-row limit, log file and decimal separator in
 * one INI section. Loading checks the limit and the separator, and saving writes back the same
 * keys.
 */
#include "engine/ConvertMiscOptions.h"

#include "app/IniFile.h"
#include "engine/SessionKeys.h"

void TConvertMiscOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  ini.WriteString(section, "ErrorsToAllow", IntToStr(ErrorsToAllow));
  ini.WriteString(section, "LogFile", LogFile);
  // A zero separator is deleted rather than written, so a later load reads it as empty and keeps
  // 0, meaning the session names none.
  if (DecimalSeparator)
    ini.WriteString(section, "DecimalSeparator", std::string(1, DecimalSeparator));
  else
    ini.DeleteKey(section, "DecimalSeparator");
  ini.UpdateFile();
}

void TConvertMiscOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  // A mistyped limit ("abc", "-1", "5.5") never runs as the default of 50.
  ErrorsToAllow = ReadCountKey(ini, section, "ErrorsToAllow", 50, "a whole number from 0 on (0 for no limit)");
  LogFile = ini.ReadString(section, "LogFile", "");
  const std::string separator = ini.ReadString(section, "DecimalSeparator", "");
  if (!separator.empty() && separator != "." && separator != ",")
    throw ESessionKeyError(UnknownKeyValueText("DecimalSeparator", separator, "\".\" or \",\""));
  // After the check the text is empty, "." or ",", so its first character is the whole value, or 0
  // when it is empty.
  DecimalSeparator = separator.empty() ? 0 : separator[0];
}

bool TConvertMiscOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TConvertMiscOptions*>(&other);
  return o && ErrorsToAllow == o->ErrorsToAllow && LogFile == o->LogFile && DecimalSeparator == o->DecimalSeparator;
}
