/*
 * Moves the SSH tunnel settings between this option, a TSSHConnection and an INI section. The
 * copies carry only host, port, user and password; authentication and the forwarded ports are left
 * as they are.
 */
#include "db/SSHConnectionOption.h"

#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "app/PasswordCipher.h"
#include "db/SSHConnection.h"

void TSSHConnectionOption::CopyFromConnection(const TSSHConnection& connection) {
  Host = connection.HostName;
  Port = connection.Port;
  UserName = connection.UserName;
  Password = connection.Password;
}

void TSSHConnectionOption::CopyToConnection(TSSHConnection& connection) const {
  connection.HostName = Host;
  connection.Port = Port;
  connection.UserName = UserName;
  connection.Password = Password;
}

void TSSHConnectionOption::LoadFromIni(const TCustomIniFile& ini, const std::string& section) {
  Host = ini.ReadString(section, "SSHHost", "");
  Port = ini.ReadInteger(section, "SSHPort", 22);
  UserName = ini.ReadString(section, "SSHUserName", "");
  SavePassword = ReadIniBool(ini, section, "SSHSavePassword", false);
  PasswordEncrypted = ReadIniBool(ini, section, "SSHPasswordEncrypted", false);
  Password = ini.ReadString(section, "SSHPassword", "");
  // A password stored in plain text is taken as it is, and an empty one is never decrypted.
  if (PasswordEncrypted && !Password.empty()) Password = DecryptPassword(Password);
}

void TSSHConnectionOption::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  ini.WriteString(section, "SSHHost", Host);
  ini.WriteInteger(section, "SSHPort", Port);
  ini.WriteString(section, "SSHUserName", UserName);
  ini.WriteBool(section, "SSHSavePassword", SavePassword);
  // The flag is always true, because the only password written is an encrypted one or an empty
  // one.
  ini.WriteBool(section, "SSHPasswordEncrypted", true);
  // With SavePassword off the key is written empty, which drops a password saved earlier.
  ini.WriteString(section, "SSHPassword", SavePassword && !Password.empty() ? EncryptPassword(Password) : "");
}
