/*
 * Moves an Oracle logon between its stored forms: ini keys, command parameters, and the server
 * text and specific options of the data-access connection. Everything turns on the protocol. For
 * "TCP/IP Connect", server, port and SID are joined as host:port:SID and the connection runs
 * direct. For "OCI Connect", the database is a net service name passed through unchanged. SSH
 * tunnelling must call PrepareTunnel before UseTunnel, because both take apart the same server
 * text.
 */
#include "db/OracleDBLogonOption.h"

#include "app/IniFile.h"
#include "app/StringList.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "dac/DacConnection.h"
#include "db/SSHConnection.h"

// The first two colons split the text; any further colons stay in the SID. "db1:1521:ORCL" gives
// db1, 1521 and ORCL, while "db1:1521" or a text without colons returns false and leaves the
// outputs untouched.
bool SplitOracleServerText(const std::string& text, std::string& host, std::string& port, std::string& sid) {
  size_t a = text.find(':');
  size_t b = a == std::string::npos ? a : text.find(':', a + 1);
  if (b == std::string::npos) return false;
  host = text.substr(0, a);
  port = text.substr(a + 1, b - a - 1);
  sid = text.substr(b + 1);
  return true;
}

bool TOracleDBLogonOption::Check() {
  if (Username.empty()) return CheckFailed("Please enter Username.");
  if (Password.empty()) return CheckFailed("Please enter Password.");
  if (Database.empty()) return CheckFailed("Please enter Oracle Database");
  return true;
}

void TOracleDBLogonOption::LoadFromIni(const TCustomIniFile& ini, const std::string& section) {
  TDBLogonOption::LoadFromIni(ini, section);
  Username = ini.ReadString(section, "Username", "");
  Protocol = ini.ReadString(section, "Protocol", "");
  Server = ini.ReadString(section, "Server", "");
  // When the key is missing, the port defaults to 1521, the same as DefaultPort.
  Port = ini.ReadString(section, "Port", "1521");
  Database = ini.ReadString(section, "Database", "");
  Mode = ini.ReadString(section, "Mode", "");
}

void TOracleDBLogonOption::SaveToIni(TCustomIniFile& ini, const std::string& section) {
  TDBLogonOption::SaveToIni(ini, section);
  ini.WriteString(section, "Username", Username);
  ini.WriteString(section, "Protocol", Protocol);
  ini.WriteString(section, "Server", Server);
  ini.WriteString(section, "Port", Port);
  ini.WriteString(section, "Database", Database);
  ini.WriteString(section, "Mode", Mode);
}

namespace {
// The value of the first name given, else of the second (both trimmed).
std::string ParamOr(const TStringList& params, const char* name, const char* fallback, bool lowerFirst = false) {
  std::string v = Trim(params.Values(name));
  if (!v.empty()) return lowerFirst ? LowerCase(v) : v;
  return Trim(params.Values(fallback));
}
}  // namespace

void TOracleDBLogonOption::LoadFromParams(const TStringList& params) {
  Username = ParamOr(params, "oracle_username", "username");
  Password = ParamOr(params, "oracle_password", "password");
  std::string database = ParamOr(params, "oracle_database", "database");
  // host:port:SID is a direct logon; anything else names a net service,
  // which the client resolves itself.
  std::string host, port, sid;
  if (SplitOracleServerText(database, host, port, sid)) {
    Protocol = OracleProtocolTCP;
    Server = host;
    Port = port;
    Database = sid;
  } else {
    Protocol = OracleProtocolOCI;
    Server.clear();
    Port.clear();
    Database = database;
  }
  Mode = ParamOr(params, "oracle_mode", "mode", true);
  UseUnicode = ParamOr(params, "oracle_unicode", "unicode", true);
  // When neither oracle_unicode nor unicode is given, Unicode is explicitly off rather than left
  // empty.
  if (UseUnicode.empty()) UseUnicode = "False";
}

std::string TOracleDBLogonOption::GetDatabaseText() const {
  if (Protocol == OracleProtocolOCI) return Database;
  return Server + ":" + Port + ":" + Database;
}

std::string TOracleDBLogonOption::ToParams() const {
  return Format(" oracle_username=\"%s\" oracle_password=\"%s\" oracle_database=\"%s\" oracle_mode=\"%s\" "
                "oracle_unicode=\"%s\"",
                Username, Password, GetDatabaseText(), Mode, UseUnicode);
}

void TOracleDBLogonOption::ReadConnectionSettings(const TDacConnection& connection) {
  Username = connection.Username();
  Password = connection.Password();
  Server.clear();
  Port.clear();
  Database.clear();
  const std::string& text = connection.Server();
  // Any colon at all selects TCP/IP. A text with exactly one colon then fails the split and
  // raises, instead of being read as a service name.
  if (text.find(':') == std::string::npos) {
    Protocol = OracleProtocolOCI;
    Database = text;
  } else {
    Protocol = OracleProtocolTCP;
    if (!SplitOracleServerText(text, Server, Port, Database))
      throw Exception(Format("The Oracle server text \"%s\" is not valid: host:port:SID expected.", text));
  }
  // The connect mode is stored as "cm" plus the mode, so "cmSYSDBA" reads back as "sysdba". When
  // the option is absent, the mode falls back to "normal".
  Mode = LowerCase(TextAfter(connection.SpecificOptions().Values("ConnectMode"), "cm"));
  if (Mode.empty()) Mode = "normal";
  UseUnicode = connection.SpecificOptions().Values("UseUnicode");
}

void TOracleDBLogonOption::WriteConnectionSettings(TDacConnection& connection) const {
  connection.SetUsername(Username);
  connection.SetPassword(Password);
  // When Database already holds a full host:port:SID text, it is used as the server text as is.
  // Otherwise GetDatabaseText builds one for TCP/IP or passes the service name for OCI.
  connection.SetServer(CountOccurrences(":", Database) >= 2 ? Database : GetDatabaseText());
  // A net service name goes through the client, not direct, also after a
  // direct logon on the same connection.
  connection.SpecificOptions().SetValue("Direct",
                                        CountOccurrences(":", connection.Server()) >= 2 ? "True" : "False");
  connection.SpecificOptions().SetValue("UseUnicode", UseUnicode);
  // A character length of 0 accompanies Unicode, and 1 otherwise. The Unicode comparison ignores
  // case, so only "true" in some casing counts.
  connection.SpecificOptions().SetValue("CharLength", LowerCase(UseUnicode) == "true" ? "0" : "1");
  // The mode is prefixed with "cm" as typed: "sysdba" becomes "cmsysdba". An empty mode becomes
  // "cmNormal".
  connection.SpecificOptions().SetValue("ConnectMode", Mode.empty() ? "cmNormal" : "cm" + Mode);
}

void TOracleDBLogonOption::PrepareTunnel(const TDacConnection& connection, TSSHConnection& ssh) const {
  std::string host, port, sid;
  if (!SplitOracleServerText(connection.Server(), host, port, sid))
    throw Exception("An Oracle logon through an SSH tunnel needs \"TCP/IP Connect\" (server, port and SID).");
  ssh.RemoteHost = host;
  // A port that does not parse, or is zero or negative, falls back to DefaultPort (1521), so the
  // tunnel always has a positive remote port.
  ssh.RemotePort = StrToIntDef(Trim(port), 0);
  if (ssh.RemotePort <= 0) ssh.RemotePort = DefaultPort();
}

void TOracleDBLogonOption::UseTunnel(TDacConnection& connection, const TSSHConnection& ssh) const {
  std::string host, port, sid;
  SplitOracleServerText(connection.Server(), host, port, sid);
  // Only the SID of the old server text is kept; the host and port are replaced by the local end
  // of the tunnel. Port 0 is set because the port travels inside the server text. The split result
  // is not checked here, so this relies on PrepareTunnel having accepted the same text first.
  connection.SetServer("127.0.0.1:" + IntToStr(ssh.LocalPort) + ":" + sid);
  connection.SetPort(0);
}
