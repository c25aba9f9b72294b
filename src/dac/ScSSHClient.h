#pragma once
// An SSH client session (libssh) with password authentication and a check of
// the server's host key against the keys a TScFileStorage remembers.
#include <functional>
#include <string>
#include <vector>

#include "dac/ScFileStorage.h"

struct ssh_session_struct;
class TScSSHChannel;

enum TScSSHAuthentication { atPassword };

class TScSSHClient {
public:
  // Runs at the start of every Connect, before anything is sent.
  using TBeforeConnectEvent = std::function<void(TScSSHClient& sender)>;
  // Runs for the server's host key: set accept to trust a key that the key
  // storage does not know yet; the host comes as the storage names it
  // (SshHostKeyName of host and port). A key stored for it is compared by
  // the client itself: the same key passes, another one is refused.
  using TServerKeyValidateEvent =
      std::function<void(TScSSHClient& sender, const std::string& hostName, const TScKey& newServerKey, bool& accept)>;

  TScSSHClient();
  // Disconnects.
  ~TScSSHClient();
  TScSSHClient(const TScSSHClient&) = delete;
  TScSSHClient& operator=(const TScSSHClient&) = delete;

  const std::string& HostName() const { return FHostName; }
  void SetHostName(std::string v) { FHostName = std::move(v); }
  int Port() const { return FPort; }
  void SetPort(int v) { FPort = v; }
  const std::string& User() const { return FUser; }
  void SetUser(std::string v) { FUser = std::move(v); }
  const std::string& Password() const { return FPassword; }
  void SetPassword(std::string v) { FPassword = std::move(v); }
  TScSSHAuthentication Authentication() const { return FAuthentication; }
  void SetAuthentication(TScSSHAuthentication v) { FAuthentication = v; }
  // Seconds to wait for the server.
  int Timeout() const { return FTimeout; }
  void SetTimeout(int seconds) { FTimeout = seconds; }
  TScFileStorage* KeyStorage() const { return FKeyStorage; }
  void SetKeyStorage(TScFileStorage* storage) { FKeyStorage = storage; }  // not owned

  TBeforeConnectEvent BeforeConnect;
  TServerKeyValidateEvent OnServerKeyValidate;

  // Connects, checks the host key and logs on; EDacError with the reason
  // (never the password) when any step fails.
  void Connect();
  // Stops the channels on the session, then closes it.
  void Disconnect();
  bool Connected() const { return FSession != nullptr; }

  // For the channels of this client.
  ssh_session_struct* Session() const { return FSession; }
  void AddChannel(TScSSHChannel* channel);
  void RemoveChannel(TScSSHChannel* channel);

private:
  std::string FHostName, FUser, FPassword;
  int FPort = 22;
  int FTimeout = 15;
  TScSSHAuthentication FAuthentication = atPassword;
  TScFileStorage* FKeyStorage = nullptr;
  ssh_session_struct* FSession = nullptr;
  std::vector<TScSSHChannel*> FChannels;
};
