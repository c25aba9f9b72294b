#pragma once
// The SSH part of a logon: the tunnel's server and login, kept in the
// logon's INI section.
#include <string>

class TCustomIniFile;
class TSSHConnection;

class TSSHConnectionOption {
public:
  std::string Host;
  int Port = 22;
  std::string UserName;
  bool SavePassword = false;
  std::string Password;  // plain in memory only
  bool PasswordEncrypted = false;

  // Host, port, user name and password from and to the tunnel.
  void CopyFromConnection(const TSSHConnection& connection);
  void CopyToConnection(TSSHConnection& connection) const;

  // "SSHHost", "SSHPort" (22), "SSHUserName", "SSHSavePassword",
  // "SSHPasswordEncrypted", "SSHPassword" (decrypted when stored encrypted).
  void LoadFromIni(const TCustomIniFile& ini, const std::string& section);
  // The password only encrypted and only with "Save Password" on.
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const;
};
