/*
 * Reads and writes the password part of a logon in an INI section, with the file name made
 * absolute first.
 */
#include "db/LogonOption.h"

#include <filesystem>

#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "app/PasswordCipher.h"

std::string ExpandLogonFileName(const std::string& fileName) {
  if (fileName.empty()) return fileName;
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(fileName, ec);
  // If the path cannot be made absolute, the name is returned as given.
  return ec ? fileName : p.lexically_normal().string();
}

void TLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(ExpandLogonFileName(fileName));
  LoadFromIni(static_cast<const TCustomIniFile&>(ini), section);
}

void TLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(ExpandLogonFileName(fileName));
  SaveToIni(static_cast<TCustomIniFile&>(ini), section);
  ini.UpdateFile();
}

void TLogonOption::LoadFromIni(const TCustomIniFile& ini, const std::string& section) {
  SavePassword = ReadIniBool(ini, section, "SavePassword", false);
  // A stored password is noticed but not read when SavePassword is off.
  PasswordLeftOut = !SavePassword && !ini.ReadString(section, "Password", "").empty();
  if (SavePassword) {
    PasswordEncrypted = ReadIniBool(ini, section, "PasswordEncrypted", false);
    Password = ini.ReadString(section, "Password", "");
    // An empty stored password is never passed to decryption.
    if (PasswordEncrypted && !Password.empty()) Password = DecryptPassword(Password);
  } else {
    Password.clear();
    PasswordEncrypted = false;
  }
}

void TLogonOption::SaveToIni(TCustomIniFile& ini, const std::string& section) {
  ini.WriteBool(section, "SavePassword", SavePassword);
  // Written equal to SavePassword, because a password is only ever written encrypted.
  ini.WriteBool(section, "PasswordEncrypted", SavePassword);
  // With SavePassword off, or no password, an empty value overwrites any older stored password.
  ini.WriteString(section, "Password", SavePassword && !Password.empty() ? EncryptPassword(Password) : "");
}
