#pragma once
// A database reached through an SSH server: an SSH session and a local
// listening port on 127.0.0.1 that forwards to the database port as the SSH
// server sees it. Accepted server host keys are kept in the per-user folder.
#include <functional>
#include <string>

#include "dac/ScFileStorage.h"
#include "dac/ScSSHChannel.h"
#include "dac/ScSSHClient.h"

class TSSHConnection {
public:
  // Asked for a server host key not seen before: the question, and whether
  // the user trusts the key. Only a window sets it.
  using TConfirmHostKeyEvent = std::function<bool(const std::string& question)>;

  TSSHConnection();
  // Closes the tunnel.
  ~TSSHConnection();
  TSSHConnection(const TSSHConnection&) = delete;
  TSSHConnection& operator=(const TSSHConnection&) = delete;

  std::string HostName;
  int Port = 22;
  std::string UserName;
  std::string Authentication = "Password";
  std::string Password;
  // The local listening port: raised by one after every failed bind.
  int LocalPort = 4217;
  // The database port to forward to, and its host as the SSH server sees it
  // (empty: the SSH host itself).
  int RemotePort = 0;
  std::string RemoteHost;

  TConfirmHostKeyEvent OnConfirmHostKey;

  // Logs on to the SSH server and binds the local port: up to three ports
  // from LocalPort on. Raises "Can not use SSH tunneling: bind listen port
  // error." when none could be bound, and the client's error when the SSH
  // logon fails. A host key not seen before is refused unless
  // OnConfirmHostKey accepts it; a key that differs from the stored one is
  // always refused.
  void Connect();
  void Disconnect();
  bool IsConnected() const { return FChannel.Connected(); }

  TScSSHClient& Client() { return FClient; }
  TScSSHChannel& Channel() { return FChannel; }
  TScFileStorage& KeyStorage() { return FKeyStorage; }

private:
  void BeforeClientConnect(TScSSHClient& client);
  void ValidateServerKey(const std::string& hostName, const TScKey& key, bool& accept);

  TScFileStorage FKeyStorage;
  TScSSHClient FClient;
  TScSSHChannel FChannel;
};
