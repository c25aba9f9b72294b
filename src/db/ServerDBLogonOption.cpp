/*
 * Logon settings for server databases. They are read from an INI section, command-line parameters
 * or a DAC connection, and written back to any of them. The kind given at construction sets the
 * provider name and the default port. The SQLite and ODBC subclasses need less in Check and refuse
 * an SSH tunnel.
 */
#include "db/ServerDBLogonOption.h"

#include "app/DBTypes.h"
#include "app/IniFile.h"
#include "app/StringList.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"

TServerDBLogonOption::TServerDBLogonOption(std::string dbType) : FDBType(std::move(dbType)) {}

bool TServerDBLogonOption::Check() {
  // The first missing value is the one reported, the user name before the database.
  if (Username.empty()) return CheckFailed("Please enter Username.");
  if (Database.empty()) return CheckFailed("Please enter Database.");
  return true;
}

void TServerDBLogonOption::LoadFromIni(const TCustomIniFile& ini, const std::string& section) {
  // The base part is loaded first, and then this part's keys.
  TDBLogonOption::LoadFromIni(ini, section);
  Username = ini.ReadString(section, "Username", "");
  Server = ini.ReadString(section, "Server", "");
  Port = ini.ReadString(section, "Port", "");
  Database = ini.ReadString(section, "Database", "");
}

void TServerDBLogonOption::SaveToIni(TCustomIniFile& ini, const std::string& section) {
  TDBLogonOption::SaveToIni(ini, section);
  ini.WriteString(section, "Username", Username);
  ini.WriteString(section, "Server", Server);
  ini.WriteString(section, "Port", Port);
  ini.WriteString(section, "Database", Database);
}

void TServerDBLogonOption::LoadFromParams(const TStringList& params) {
  Username = Trim(params.Values("username"));
  // Password and UseUnicode are inherited members, set here along with this class's own fields.
  Password = Trim(params.Values("password"));
  Server = Trim(params.Values("server"));
  Port = Trim(params.Values("port"));
  Database = Trim(params.Values("database"));
  UseUnicode = Trim(params.Values("unicode"));
  if (UseUnicode.empty()) UseUnicode = "False";
}

std::string TServerDBLogonOption::ToParams() const {
  // Each value goes into double quotes as it is, and the text starts with a space so it can follow
  // other parameters: user sa gives ` username="sa" ...`.
  return Format(" username=\"%s\" password=\"%s\" server=\"%s\" port=\"%s\" database=\"%s\" unicode=\"%s\"", Username,
                Password, Server, Port, Database, UseUnicode);
}

void TServerDBLogonOption::ReadConnectionSettings(const TDacConnection& connection) {
  Username = connection.Username();
  Password = connection.Password();
  Server = connection.Server();
  // A port of 0 or less becomes empty text, which stands for the kind's usual port; 5432 becomes
  // "5432".
  Port = connection.Port() > 0 ? IntToStr(connection.Port()) : std::string();
  Database = connection.Database();
  // UseUnicode makes its way both ways through the connection's "UseUnicode" option.
  UseUnicode = connection.SpecificOptions().Values("UseUnicode");
}

void TServerDBLogonOption::WriteConnectionSettings(TDacConnection& connection) const {
  connection.SetUsername(Username);
  connection.SetPassword(Password);
  connection.SetServer(Server);
  // An empty or non-numeric Port gives 0.
  connection.SetPort(StrToIntDef(Trim(Port), 0));
  connection.SetDatabase(Database);
  connection.SpecificOptions().SetValue("UseUnicode", UseUnicode);
}

// MySQL gives 3306, while a kind not listed here, such as SQLite or ODBC, gives 0.
int TServerDBLogonOption::DefaultPort() const {
  if (FDBType == DBTypePostgreSQL) return 5432;
  if (FDBType == DBTypeRedshift) return 5439;
  if (FDBType == DBTypeMySQL) return 3306;
  if (FDBType == DBTypeSqlServer || FDBType == DBTypeAzureSql) return 1433;
  if (FDBType == DBTypeDB2) return 50000;
  return 0;
}

namespace {
// Marked noreturn, so the PrepareTunnel overrides need no return.
[[noreturn]] void NoTunnel(const std::string& dbType) {
  throw Exception(Format("An SSH tunnel leads to a database server; a %s database is not reached through one.", dbType));
}
}  // namespace

TSQLiteDBLogonOption::TSQLiteDBLogonOption() : TServerDBLogonOption(std::string(DBTypeSQLite)) {}

bool TSQLiteDBLogonOption::Check() {
  // SQLite needs only the database file, with no user name.
  if (Database.empty()) return CheckFailed("Please enter Database.");
  return true;
}

void TSQLiteDBLogonOption::PrepareTunnel(const TDacConnection&, TSSHConnection&) const { NoTunnel(GetDBType()); }

TODBCDBLogonOption::TODBCDBLogonOption() : TServerDBLogonOption(std::string(DBTypeODBC)) {}

bool TODBCDBLogonOption::Check() {
  // Either value is enough, since a data source name or connection string can sit in either one.
  if (Database.empty() && Server.empty()) return CheckFailed("Please enter Database.");
  return true;
}

void TODBCDBLogonOption::PrepareTunnel(const TDacConnection&, TSSHConnection&) const { NoTunnel(GetDBType()); }
