/*
 * Ties an SSH client and a port-forwarding channel to one key store in the config folder. The
 * client's callbacks call BeforeClientConnect, which applies the public fields, and
 * ValidateServerKey, which checks host keys. Connect logs on and then binds the local port.
 */
#include "db/SSHConnection.h"

#include <filesystem>

#include "app/SysUtils.h"
#include "app/Utils.h"

TSSHConnection::TSSHConnection() {
  FKeyStorage.SetPath(GetConfigFolder());
  FClient.SetKeyStorage(&FKeyStorage);
  // The fields are copied at each connect, so a change to HostName or Password counts from the
  // next Connect on.
  FClient.BeforeConnect = [this](TScSSHClient& client) { BeforeClientConnect(client); };
  FClient.OnServerKeyValidate = [this](TScSSHClient&, const std::string& hostName, const TScKey& key,
                                       bool& accept) { ValidateServerKey(hostName, key, accept); };
  FChannel.SetClient(&FClient);
  // Only this machine may use the forwarded port: on other interfaces it
  // would open the database to anyone who can reach this host.
  FChannel.SetGatewayPorts(false);
  FChannel.SetTimeout(15);
}

TSSHConnection::~TSSHConnection() { Disconnect(); }

void TSSHConnection::BeforeClientConnect(TScSSHClient& client) {
  // The channel and client are closed first, so every connect starts a new session.
  FChannel.Disconnect();
  client.Disconnect();
  // Only "Password" sets an authentication kind; any other value leaves the client's own setting.
  if (Authentication == "Password") client.SetAuthentication(atPassword);
  client.SetHostName(HostName);
  client.SetPort(Port);
  client.SetUser(UserName);
  client.SetPassword(Password);
}

void TSSHConnection::ValidateServerKey(const std::string& hostName, const TScKey& key, bool& accept) {
  // A stored key is compared by the client itself: a changed one is refused.
  if (!FKeyStorage.FindKey(hostName).IsEmpty()) return;
  if (!OnConfirmHostKey) {
    throw Exception(Format(
        "The host key of the SSH server %s is not known yet (fingerprint %s, %d bits), and without a window "
        "nobody can be asked to trust it. To accept it, log on once through the logon window and confirm the "
        "key, or add this line to %s:\r\n%s %s %s",
        hostName, key.Fingerprint(), key.BitCount(), FKeyStorage.FileName(), hostName, key.Algorithm(),
        key.Base64()));
  }
  std::string question = "The authenticity of server can not be verified.\r\nFingerprint for the key received from "
                         "server: " +
                         key.Fingerprint() + ".\r\n" + "Key length: " + IntToStr(key.BitCount()) + " bits.\r\n" +
                         "Are you sure you want to continue connecting?";
  // When the user declines, accept stays false and the key is not stored.
  if (!OnConfirmHostKey(question)) return;
  std::error_code ec;
  // The folder is made first because the storage writes its file there; a failure here is ignored.
  std::filesystem::create_directories(FKeyStorage.Path(), ec);
  FKeyStorage.AddKey(hostName, key);
  accept = true;
}

void TSSHConnection::Connect() {
  FClient.Connect();
  FChannel.SetDestPort(RemotePort);
  FChannel.SetDestHost(RemoteHost.empty() ? HostName : RemoteHost);
  // With 4217 taken, the loop tries 4218 and then 4219. Any failure of the channel counts as a
  // failed bind, and LocalPort keeps its raised value.
  for (int attempt = 0; attempt < 3 && !FChannel.Connected(); ++attempt) {
    FChannel.SetSourcePort(LocalPort);
    try {
      FChannel.Connect();
    } catch (const std::exception&) {
      ++LocalPort;
    }
  }
  // The SSH session stays logged on here until Disconnect.
  if (!FChannel.Connected()) throw Exception("Can not use SSH tunneling: bind listen port error.");
}

void TSSHConnection::Disconnect() {
  FChannel.Disconnect();
  FClient.Disconnect();
}
