#pragma once
// The Oracle logon: "OCI Connect" names a net service of the Oracle client,
// "TCP/IP Connect" gives server, port and SID, which the connection carries
// as one server text host:port:SID (direct mode).
#include <string>

#include "db/DBLogonOption.h"

inline constexpr const char* OracleProtocolOCI = "OCI Connect";
inline constexpr const char* OracleProtocolTCP = "TCP/IP Connect";

class TOracleDBLogonOption : public TDBLogonOption {
public:
  std::string Username;
  std::string Protocol;  // OracleProtocolOCI or OracleProtocolTCP
  std::string Server;
  std::string Port = "1521";
  std::string Database;  // the SID for TCP/IP, the net service name for OCI
  std::string Mode;      // connect as: "Normal", "SYSDBA" ...

  std::string GetProviderName() const override { return "Oracle"; }
  // Username, Password and Database, in that order.
  bool Check() override;
  using TDBLogonOption::LoadFromIni;
  using TDBLogonOption::SaveToIni;
  // Then "Username", "Protocol", "Server", "Port" ("1521"), "Database", "Mode".
  void LoadFromIni(const TCustomIniFile& ini, const std::string& section) override;
  void SaveToIni(TCustomIniFile& ini, const std::string& section) override;
  // oracle_username / username, oracle_password / password, oracle_database /
  // database (host:port:SID or a net service name), oracle_mode / mode,
  // oracle_unicode / unicode; values trimmed.
  void LoadFromParams(const TStringList& params) override;
  // oracle_username, oracle_password, oracle_database, oracle_mode,
  // oracle_unicode, each as a blank, name="value".
  std::string ToParams() const override;
  // The OCI net service name, or Server:Port:Database for TCP/IP.
  std::string GetDatabaseText() const;
  // Takes the server text apart; raises for a text with ":" but fewer than
  // three parts.
  void ReadConnectionSettings(const TDacConnection& connection) override;
  void WriteConnectionSettings(TDacConnection& connection) const override;
  // The tunnel leads to the host and port of the server text; the
  // connection then uses 127.0.0.1, the local port and the same SID.
  void PrepareTunnel(const TDacConnection& connection, TSSHConnection& ssh) const override;
  void UseTunnel(TDacConnection& connection, const TSSHConnection& ssh) const override;
  int DefaultPort() const override { return 1521; }
};

// host, port and SID of a server text host:port:SID; false for any other text.
bool SplitOracleServerText(const std::string& text, std::string& host, std::string& port, std::string& sid);
