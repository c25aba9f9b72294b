#pragma once
// Logons of the kinds other than Oracle, with the keys and parameter names
// the Oracle logon uses where they mean the same: "Username", "Server",
// "Port", "Database" in the INI section, username=, password=, server=,
// port=, database=, unicode= on the command line.
#include <string>

#include "db/DBLogonOption.h"

// A database server (PostgreSQL, MySQL, SQL Server, DB2, Redshift ...):
// server and port (empty: the client's defaults), database, user.
class TServerDBLogonOption : public TDBLogonOption {
public:
  explicit TServerDBLogonOption(std::string dbType);

  std::string Username;
  std::string Server;
  std::string Port;  // empty: the kind's usual port
  std::string Database;

  std::string GetProviderName() const override { return FDBType; }
  // User and database are needed.
  bool Check() override;
  using TDBLogonOption::LoadFromIni;
  using TDBLogonOption::SaveToIni;
  void LoadFromIni(const TCustomIniFile& ini, const std::string& section) override;
  void SaveToIni(TCustomIniFile& ini, const std::string& section) override;
  // Every value trimmed; unicode "False" when not given.
  void LoadFromParams(const TStringList& params) override;
  // username, password, server, port, database, unicode
  std::string ToParams() const override;
  void ReadConnectionSettings(const TDacConnection& connection) override;
  void WriteConnectionSettings(TDacConnection& connection) const override;
  int DefaultPort() const override;

private:
  std::string FDBType;
};

// An SQLite database: "Database" is the file. No user, no tunnel.
class TSQLiteDBLogonOption : public TServerDBLogonOption {
public:
  TSQLiteDBLogonOption();
  // The database file is needed.
  bool Check() override;
  void PrepareTunnel(const TDacConnection& connection, TSSHConnection& ssh) const override;
};

// An ODBC data source: "Server" or "Database" is a data source name or a
// whole connection string.
class TODBCDBLogonOption : public TServerDBLogonOption {
public:
  TODBCDBLogonOption();
  // A data source name or connection string is needed.
  bool Check() override;
  void PrepareTunnel(const TDacConnection& connection, TSSHConnection& ssh) const override;
};
