/*
 * Implements the logon window's checks and its conversions to and from TOracleDBLogonOption. It
 * works only on a plain TOracleLogonInput. Validation returns the first broken rule, together with
 * the field to focus and whether that field is on the SSH page. The two conversions apply the
 * protocol's split between the alias and the server, port and SID triple.
 */
#include "db/OracleLogonInput.h"

#include "app/SysUtils.h"
#include "db/OracleDBLogonOption.h"

TOracleLogonInputError ValidateOracleLogonInput(const TOracleLogonInput& in) {
  using F = TOracleLogonField;
  if (in.Username.empty()) return {"Please enter Oracle Username", F::Username};
  if (in.Password.empty()) return {"Please enter Oracle Password", F::Password};
  if (in.Protocol == OracleProtocolTCP) {
    if (in.Server.empty()) return {"Please enter Oracle Server IP", F::Server};
    if (in.Port.empty()) return {"Please enter Oracle Port", F::Port};
    if (in.Sid.empty()) return {"Please enter Oracle Database", F::Sid};
    // The bracketed proxy-user form of the username is refused only under TCP/IP, and only after
    // all TCP/IP fields are present.
    if (in.Username.find('[') != std::string::npos && in.Username.find(']') != std::string::npos)
      return {"Only \"OCI Connect\" suport Proxy User", F::Username};
  } else if (in.Alias.empty()) {
    return {"Please select or input Database", F::Alias};
  }
  if (in.UseSSH) {
    if (Trim(in.SSHHost).empty()) return {"Please input SSH Host Address.", F::SSHHost, true};
    if (Trim(in.SSHUserName).empty()) return {"Please input SSH Username.", F::SSHUserName, true};
    if (Trim(in.SSHPassword).empty()) return {"Please input SSH Password.", F::SSHPassword, true};
  }
  // An error with an empty message and field None means every check passed.
  return {};
}

void OracleLogonInputToOption(const TOracleLogonInput& in, TOracleDBLogonOption& o) {
  o.Username = Trim(in.Username);
  o.Password = Trim(in.Password);
  o.SavePassword = in.SavePassword;
  o.Protocol = in.Protocol;
  if (in.Protocol == OracleProtocolOCI) {
    o.Server.clear();
    o.Port.clear();
    o.Database = in.Alias;
  } else {
    o.Server = Trim(in.Server);
    o.Port = in.Port;
    o.Database = Trim(in.Sid);
  }
  o.Mode = in.ConnectAs;
  o.UseUnicode = in.UseUnicode ? "True" : "False";
  o.UseSSH = in.UseSSH;
  o.SSHOption.Host = Trim(in.SSHHost);
  o.SSHOption.Port = in.SSHPort;
  o.SSHOption.UserName = Trim(in.SSHUserName);
  o.SSHOption.Password = Trim(in.SSHPassword);
  o.SSHOption.SavePassword = in.SSHSavePassword;
}

TOracleLogonInput OracleLogonInputFromOption(const TOracleDBLogonOption& o) {
  TOracleLogonInput in;
  in.Username = o.Username;
  in.Password = o.Password;
  in.SavePassword = o.SavePassword;
  // Any protocol other than TCP/IP, including an empty one, is treated as OCI. The option's
  // database then fills the alias; otherwise it fills the SID.
  in.Protocol = o.Protocol == OracleProtocolTCP ? OracleProtocolTCP : OracleProtocolOCI;
  in.Server = o.Server;
  in.Port = o.Port;
  (in.Protocol == OracleProtocolOCI ? in.Alias : in.Sid) = o.Database;
  for (std::string_view mode : OracleConnectAsModes)
    if (SameText(mode, o.Mode)) in.ConnectAs = std::string(mode);
  bool unicode = false;
  // Unicode is on only when the option's text parses as a boolean and is true. An empty or
  // unparsable value therefore switches it off, despite the input's default of true.
  in.UseUnicode = TryStrToBool(o.UseUnicode, unicode) && unicode;
  in.UseSSH = o.UseSSH;
  in.SSHHost = o.SSHOption.Host;
  in.SSHPort = o.SSHOption.Port;
  in.SSHUserName = o.SSHOption.UserName;
  in.SSHPassword = o.SSHOption.Password;
  in.SSHSavePassword = o.SSHOption.SavePassword;
  return in;
}

std::string OracleConnectFailureHint(const std::string& protocol) {
  // Only an OCI failure gets a hint, one suggesting TCP/IP. A TCP/IP failure adds nothing.
  return protocol == OracleProtocolOCI ? "\r\nCannot connect. You can try with protocol \"TCP/IP Connect\"." : "";
}
