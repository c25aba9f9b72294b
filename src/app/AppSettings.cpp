#include "AppSettings.h"

#include <filesystem>

#include "IniFile.h"
#include "SysUtils.h"
#include "Utils.h"

namespace {
const char* const AppSection = "App";
}

std::string GetConfIniPath() { return GetConfigFolder() + "conf.ini"; }

std::string GetConfigIniPath() { return GetConfigFolder() + "config.ini"; }

std::string ReadAppSetting(const std::string& key) {
  TIniFile ini(GetConfIniPath());
  return ini.ReadString(AppSection, key, std::string());
}

void WriteAppSetting(const std::string& key, const std::string& value) {
  // conf.ini is usually the first file written to the per-user folder.
  std::string folder = GetConfigFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw EInOutError(Format("Cannot create the folder \"%s\": %s", folder, ec.message()));
  TIniFile ini(GetConfIniPath());
  ini.WriteString(AppSection, key, value);
}

void SetLastOpenFolder(const std::string& folder) { WriteAppSetting("LastOpenFolder", folder); }

std::string GetLastOpenFolder() {
  std::string folder = ReadAppSetting("LastOpenFolder");
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return GetDocumentsFolder();
  return folder;
}

bool ReadIniBool(const TCustomIniFile& ini, const std::string& section, const std::string& key, bool defaultValue) {
  // The stored text decides whenever it is a boolean text; the INI class's own
  // reading alone would turn "False" into the default.
  bool v;
  if (TryStrToBool(ini.ReadString(section, key, std::string()), v)) return v;
  return defaultValue;
}
