#include "engine/ConvertMiscOptions.h"

#include "app/IniFile.h"

void TConvertMiscOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  ini.WriteString(section, "ErrorsToAllow", IntToStr(ErrorsToAllow));
  ini.WriteString(section, "LogFile", LogFile);
  ini.UpdateFile();
}

void TConvertMiscOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  ErrorsToAllow = ini.ReadInteger(section, "ErrorsToAllow", 50);
  LogFile = ini.ReadString(section, "LogFile", "");
}

bool TConvertMiscOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TConvertMiscOptions*>(&other);
  return o && ErrorsToAllow == o->ErrorsToAllow && LogFile == o->LogFile;
}
