#pragma once
// Everything one database kind needs to log on: the provider, the
// connection, the SSH tunnel and the logon option. A side logs on from an
// INI section (the "SourceDB"/"TargetDB" sections of a session file), from
// command-line parameters, or through the logon window, which only binds its
// widgets to the option and calls ConnectWithOption.
#include <memory>
#include <string>

#include "db/DBLogonOption.h"
#include "db/SSHConnection.h"

class TDacConnection;
class TDacProvider;
class TStringList;

class TDBLogon {
public:
  explicit TDBLogon(std::string dbType);
  // Logs on the given connection (a side's own, borrowed) instead of one of its own.
  TDBLogon(std::string dbType, TDacConnection& connection);
  // Closes the tunnel; the connection goes last.
  ~TDBLogon();
  TDBLogon(const TDBLogon&) = delete;
  TDBLogon& operator=(const TDBLogon&) = delete;

  const std::string& DBType() const { return FDBType; }
  TDacConnection* Connection() const { return FConnection; }
  TSSHConnection* SSHConnection() const { return FSSHConnection.get(); }
  // None for a kind without a logon.
  TDBLogonOption* GetLogonOption() const { return FLogonOption.get(); }
  std::string GetConnectionDescription() const;

  // Connects with the settings the connection holds (the logon window puts
  // them there first), lets the option finish the session; true when connected.
  bool Logon();
  // Disconnects and closes the tunnel.
  void Logoff();
  // Loads the option from the section, writes it into the connection, opens
  // the tunnel when it asks for one and connects. Errors come as "Can not via
  // ini login database " + database + ". " (+ "At SSH connect: ") + reason.
  bool LogonViaIni(const std::string& fileName, const std::string& section);
  // The same from name=value parameters, without a tunnel; errors as "Can
  // not via cmd login database " + database + ". " + reason.
  bool LogonViaCmd(const TStringList& params);
  // For MySQL the schema is the connection's database; other kinds keep theirs.
  void SetSchema(const std::string& schema);

  // The logon window's connect, after it has put its widgets into the option:
  // writes the option into the connection, opens the tunnel when asked,
  // connects, and on success saves the logon in the recent list and logs
  // the option's log text. Errors go to the caller unchanged.
  bool ConnectWithOption();

private:
  void Init();
  void RequireOption() const;
  // Points the connection at the tunnel's local end.
  void OpenTunnel();
  std::string DatabaseText() const;
  // Connects; a failure is raised as "Can not via " + way + " login database ...".
  bool ConnectVia(const char* way);

  std::string FDBType;
  std::unique_ptr<TDacProvider> FProvider;
  std::unique_ptr<TDacConnection> FOwnedConnection;
  TDacConnection* FConnection = nullptr;
  std::unique_ptr<TSSHConnection> FSSHConnection;
  std::unique_ptr<TDBLogonOption> FLogonOption;
};

// The logon option of a kind: Oracle's, SQLite's, ODBC's, and
// the server option for the other server kinds; none for any other kind.
std::unique_ptr<TDBLogonOption> NewDBLogonOption(const std::string& dbType);

// The target side's logon of the running command line (not owned; none
// outside a command-line run). Destinations describe their target with it.
TDBLogon* GetTargetLogon();
void SetTargetLogon(TDBLogon* logon);
