/*
 * Implements the shared part of every database kind's logon option: its INI section on top of the
 * common logon keys, copying SSH and connection settings to and from a live connection, where an
 * SSH tunnel leads, and saved logons kept in a per-user recent list. Subclasses supply the
 * provider name and the connection settings, and WriteToConnection and ReadFromConnection call
 * them after the SSH part. The recent list exists only after CreateRecentList, or after SaveRecent
 * makes one with no side key; LoadRecent and FillRecentItems do nothing without it.
 * MaskConnectionPassword is a free helper that hides PWD and Password values in connection-string
 * text.
 */
#include "db/DBLogonOption.h"

#include <filesystem>

#include "app/AppSettings.h"
#include "app/DBTypes.h"
#include "app/DateUtils.h"
#include "app/IniFile.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "dac/DacConnection.h"
#include "db/SSHConnection.h"

TDBLogonOption::TDBLogonOption() = default;
TDBLogonOption::~TDBLogonOption() = default;

void TDBLogonOption::LoadFromIni(const TCustomIniFile& ini, const std::string& section) {
  TLogonOption::LoadFromIni(ini, section);
  // UseUnicode is held as the text "True" or "False" but stored in the INI as a boolean; SaveToIni
  // turns it back.
  UseUnicode = ReadIniBool(ini, section, "UseUnicode", false) ? "True" : "False";
  UseSSH = ReadIniBool(ini, section, "UseSSH", false);
  // Without UseSSH the SSH keys are not read, and SSHOption keeps the values it had.
  if (UseSSH) SSHOption.LoadFromIni(ini, section);
}

void TDBLogonOption::SaveToIni(TCustomIniFile& ini, const std::string& section) {
  TLogonOption::SaveToIni(ini, section);
  bool unicode = false;
  // A UseUnicode text that does not parse as a boolean is saved as false, not raised.
  if (!TryStrToBool(UseUnicode, unicode)) unicode = false;
  ini.WriteBool(section, "UseUnicode", unicode);
  ini.WriteBool(section, "UseSSH", UseSSH);
  ini.WriteString(section, "DBType", GetDBType());
  if (UseSSH) SSHOption.SaveToIni(ini, section);
}

std::string TDBLogonOption::GetLogText() const {
  // UseSSH is logged as "-1" or "0", so a tunnelled Unicode logon logs "UseSSH: -1, UseUnicode:
  // True".
  return Format("DBType: %s, UseSSH: %s, UseUnicode: %s", GetDBType(), UseSSH ? "-1" : "0", UseUnicode);
}

void TDBLogonOption::ReadFromConnection(const TDacConnection& connection, const TSSHConnection& ssh) {
  // UseSSH follows whether the tunnel is connected now, not what was last saved.
  UseSSH = ssh.IsConnected();
  SSHOption.CopyFromConnection(ssh);
  ReadConnectionSettings(connection);
}

void TDBLogonOption::WriteToConnection(TDacConnection& connection, TSSHConnection& ssh) const {
  SSHOption.CopyToConnection(ssh);
  WriteConnectionSettings(connection);
}

std::string TDBLogonOption::GetConnectionDescription(const TDacConnection& connection) const {
  return MaskConnectionPassword(
      ConnectionDisplayText(connection.Username(), connection.Server(), connection.Port(), connection.Database()));
}

void TDBLogonOption::PrepareTunnel(const TDacConnection& connection, TSSHConnection& ssh) const {
  // The remote port is the connection's, or DefaultPort() when the connection has none: a port of
  // 0 with a DefaultPort of 1234 forwards to 1234.
  ssh.RemoteHost.clear();
  ssh.RemotePort = connection.Port() > 0 ? connection.Port() : DefaultPort();
}

void TDBLogonOption::UseTunnel(TDacConnection& connection, const TSSHConnection& ssh) const {
  // The connection's own server and port are overwritten with the tunnel's local end.
  connection.SetServer("127.0.0.1");
  connection.SetPort(ssh.LocalPort);
}

std::string TDBLogonOption::RecentSection() const { return NormalizeDBTypeName(GetDBType()); }

void TDBLogonOption::CreateRecentList(const std::string& sideKey) {
  std::string key = LowerCase(RecentSection());
  // A section of "Kind" with the side key "Source" gives the key "source_kind"; an empty side key
  // gives "kind".
  if (!sideKey.empty()) key = LowerCase(sideKey) + "_" + key;
  FRecentList = std::make_unique<TStoreInfoMRUList>(key, 20);
}

void TDBLogonOption::FillRecentItems(TStringList& items) const {
  items.Clear();
  if (!FRecentList) return;
  // Descriptions go in the list's own order.
  for (int i = 0; i < FRecentList->Count(); ++i) items.Add(FRecentList->GetItem(i).Description);
}

void TDBLogonOption::LoadRecent(const std::string& description) {
  if (!FRecentList) return;
  std::string file = FRecentList->GetIniFileName(description);
  // An unknown description gives an empty file name, and nothing is loaded; a listed one loads
  // from the same section it was saved under.
  if (!file.empty()) LoadFromIni(file, RecentSection());
}

void TDBLogonOption::SaveRecent(const std::string& description) {
  // A save before CreateRecentList still lands in a list, one without a side key.
  if (!FRecentList) CreateRecentList("");
  std::string section = RecentSection();
  TDateTime now = Now();
  std::string folder = GetConfigFolder();
  std::error_code ec;
  // The error-code form keeps a failure to create the folder from throwing here.
  std::filesystem::create_directories(folder, ec);
  // Two saves within one second would share a name, and replacing the older
  // entry would then delete the file just written.
  std::string stem = folder + section + "_" + FormatDateTime("yyyy_mm_dd_hh_nn_ss", now);
  std::string file = stem + ".ini";
  // If stem.ini exists, stem_2.ini, stem_3.ini and so on are tried until a name is free.
  for (int n = 2; std::filesystem::exists(file); ++n) file = stem + "_" + IntToStr(n) + ".ini";
  SaveToIni(file, section);
  // The saved time is the same moment as the one in the file name, in a readable format.
  StoreInfo.SaveTime = FormatDateTime("yyyy-mm-dd hh:nn:ss", now);
  StoreInfo.IniFileName = file;
  StoreInfo.Description = description;
  // StoreInfo keeps the entry just added, as the entry saved last.
  FRecentList->Add(StoreInfo);
}

// Walks the text as key=value pairs split by ";". A text without any "=" comes back unchanged.
std::string MaskConnectionPassword(const std::string& text) {
  if (text.find('=') == std::string::npos) return text;
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t eq = text.find('=', i);
    size_t semi = text.find(';', i);
    // A piece with no "=" before its ";", or none at all, is copied unchanged, ";" included.
    if (eq == std::string::npos || (semi != std::string::npos && semi < eq)) {
      size_t end = semi == std::string::npos ? text.size() : semi + 1;
      out.append(text, i, end - i);
      i = end;
      continue;
    }
    // The key is trimmed and compared without regard to case, so " pwd " is masked too.
    std::string key = Trim(std::string_view(text).substr(i, eq - i));
    // A value in braces runs to its closing brace, ";" included.
    size_t v = eq + 1;
    while (v < text.size() && text[v] == ' ') ++v;
    // Traced: "UID=a;PWD={x;y};DSN=d" becomes "UID=a;PWD=***;DSN=d", because the braced value runs
    // past its inner ";".
    size_t end = v < text.size() && text[v] == '{' ? text.find('}', v) : text.find(';', v);
    // After the closing brace the value still runs to the next ";", so any text between them stays
    // in the value.
    if (end != std::string::npos && text[end] == '}') end = text.find(';', end);
    if (end == std::string::npos) end = text.size();
    out.append(text, i, eq + 1 - i);
    if (SameText(key, "PWD") || SameText(key, "Password"))
      out += "***";
    else
      out.append(text, eq + 1, end - eq - 1);
    // A ";" is written back only where one followed the value, so a last pair without ";" ends the
    // text without one.
    if (end < text.size()) out += ';';
    i = end + 1;
  }
  return out;
}
