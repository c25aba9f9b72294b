#pragma once
// What the Oracle logon window holds, without its widgets: the rules that
// check it, and how it goes into the logon option and back. The window only
// copies its widgets into a TOracleLogonInput and back.
#include <array>
#include <string>
#include <string_view>

class TOracleDBLogonOption;

// The "Connect as" choices, "Normal" first.
inline constexpr std::array<std::string_view, 7> OracleConnectAsModes = {"Normal",    "SYSOPER", "SYSDBA", "SYSASM",
                                                                         "SYSBACKUP", "SYSDG",   "SYSKM"};

struct TOracleLogonInput {
  std::string Username, Password;  // as typed
  bool SavePassword = false;
  std::string Protocol = "OCI Connect";
  std::string Server = "127.0.0.1", Port = "1521", Sid;  // TCP/IP
  std::string Alias;                                     // OCI: a net service name
  std::string ConnectAs = "Normal";
  bool UseUnicode = true;
  bool UseSSH = false;
  std::string SSHHost;
  int SSHPort = 22;
  std::string SSHUserName, SSHPassword;
  bool SSHSavePassword = false;
};

// The widgets a failed check points at.
enum class TOracleLogonField { None, Username, Password, Server, Port, Sid, Alias, SSHHost, SSHUserName, SSHPassword };

struct TOracleLogonInputError {
  std::string Message;  // empty: the input is complete
  TOracleLogonField Field = TOracleLogonField::None;
  bool OnSSHPage = false;  // the field is on the "SSH" page, else on "Oracle"
};

// The first rule the input breaks, in the window's order.
TOracleLogonInputError ValidateOracleLogonInput(const TOracleLogonInput& input);
// Into the option: names and SSH texts trimmed, server and port empty for
// "OCI Connect", whose database is the net service name.
void OracleLogonInputToOption(const TOracleLogonInput& input, TOracleDBLogonOption& option);
// From the option: its database is the alias or the SID by protocol; the
// connect-as choice matches the option's mode without case ("Normal" when none does).
TOracleLogonInput OracleLogonInputFromOption(const TOracleDBLogonOption& option);
// What a failed connect adds to its message.
std::string OracleConnectFailureHint(const std::string& protocol);
