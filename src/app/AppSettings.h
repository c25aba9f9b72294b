#pragma once
// The per-user settings files: conf.ini (section "App") and config.ini.
#include <string>

class TCustomIniFile;

// GetConfigFolder() + "conf.ini"
std::string GetConfIniPath();
// GetConfigFolder() + "config.ini"
std::string GetConfigIniPath();

// The value of key in section "App" of conf.ini; empty when the file, section
// or key is missing.
std::string ReadAppSetting(const std::string& key);
// Writes key=value in section "App" of conf.ini, creating the per-user folder
// when it is missing. EInOutError when the file cannot be written.
void WriteAppSetting(const std::string& key, const std::string& value);

// "LastOpenFolder" in conf.ini.
void SetLastOpenFolder(const std::string& folder);
// The stored folder, or GetDocumentsFolder() when it is empty or no longer exists.
std::string GetLastOpenFolder();

// A boolean stored as "1"/"0", any integer (non-zero true) or "True"/"False"
// in any letter case; any other text, or a missing key, gives the default.
bool ReadIniBool(const TCustomIniFile& ini, const std::string& section, const std::string& key, bool defaultValue);
