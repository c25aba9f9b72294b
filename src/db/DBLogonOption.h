#pragma once
// The logon of one database kind: the shared logon keys, the SSH tunnel
// settings, the connection settings it writes and reads back, and the saved
// logons of the recent list.
#include <memory>
#include <string>

#include "db/LogonOption.h"
#include "db/SSHConnectionOption.h"
#include "db/StoreInfoDesc.h"
#include "db/StoreInfoMRUList.h"

class TDacConnection;
class TSSHConnection;

class TDBLogonOption : public TLogonOption {
public:
  TDBLogonOption();
  ~TDBLogonOption() override;

  TStoreInfoDesc StoreInfo;  // the entry saved last
  std::string UseUnicode = "False";  // "True" or "False"
  bool UseSSH = false;
  TSSHConnectionOption SSHOption;

  using TLogonOption::LoadFromIni;
  using TLogonOption::SaveToIni;
  // Then "UseUnicode", "UseSSH" and, with UseSSH, the SSH keys; saving also
  // writes "DBType".
  void LoadFromIni(const TCustomIniFile& ini, const std::string& section) override;
  void SaveToIni(TCustomIniFile& ini, const std::string& section) override;
  std::string GetDBType() const override { return GetProviderName(); }
  // "DBType: %s, UseSSH: %s, UseUnicode: %s"
  std::string GetLogText() const override;

  virtual void ReadConnectionSettings(const TDacConnection& connection) = 0;
  virtual void WriteConnectionSettings(TDacConnection& connection) const = 0;
  virtual std::string GetProviderName() const = 0;
  // UseSSH and the SSH settings from the tunnel, then the connection's settings.
  virtual void ReadFromConnection(const TDacConnection& connection, const TSSHConnection& ssh);
  // The SSH settings into the tunnel, then the connection's settings.
  virtual void WriteToConnection(TDacConnection& connection, TSSHConnection& ssh) const;
  virtual void AttachConnection(TDacConnection&) {}
  virtual void AfterConnect(TDacConnection&) {}
  // user@server:port:database, never a password.
  virtual std::string GetConnectionDescription(const TDacConnection& connection) const;

  // Where the tunnel leads (set on the tunnel before it opens) and how the
  // connection reaches the database through it afterwards. The base forwards
  // to the connection's port (the kind's usual port when none is set) on the
  // SSH host, and points the connection at 127.0.0.1 and the local port.
  virtual void PrepareTunnel(const TDacConnection& connection, TSSHConnection& ssh) const;
  virtual void UseTunnel(TDacConnection& connection, const TSSHConnection& ssh) const;
  // The port the kind's server listens on by default (0: none).
  virtual int DefaultPort() const { return 0; }

  // Recent logons. The list's key is the lower-cased kind name, with the
  // lower-cased side key and "_" in front when a side key is given.
  void CreateRecentList(const std::string& sideKey);
  TStoreInfoMRUList* RecentList() const { return FRecentList.get(); }
  // Clears the list, then adds every recent description, newest first.
  void FillRecentItems(TStringList& items) const;
  // Loads the option from the saved logon of the description (nothing
  // happens for one that is not listed).
  void LoadRecent(const std::string& description);
  // Saves the option as a new saved logon in the per-user folder and puts it
  // at the top of the recent list.
  void SaveRecent(const std::string& description);
  // The section of a saved logon, and the kind part of the list's key.
  std::string RecentSection() const;

private:
  std::unique_ptr<TStoreInfoMRUList> FRecentList;
};

// Connection strings (ODBC) may carry a password: its value is masked.
std::string MaskConnectionPassword(const std::string& text);
