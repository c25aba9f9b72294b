/*
 * Opens a libssh session to the configured host, takes the server's host key as a TScKey, decides
 * whether to trust it, logs on with the password and only then keeps the session in FSession.
 * Channels register with AddChannel and RemoveChannel, and Disconnect stops every registered
 * channel before it closes the session. TSessionCloser is the one routine that ends a session,
 * both for a connect that fails and for Disconnect.
 */
#include "dac/ScSSHClient.h"

#include <libssh/libssh.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "app/SysUtils.h"
#include "dac/DacError.h"
#include "dac/ScSSHChannel.h"

namespace {
// Ends and frees a libssh session.
struct TSessionCloser {
  // The session is disconnected before it is freed, and each session this file creates ends
  // through here.
  void operator()(ssh_session s) const {
    ssh_disconnect(s);
    ssh_free(s);
  }
};
using TSessionHolder = std::unique_ptr<ssh_session_struct, TSessionCloser>;
}  // namespace

TScSSHClient::TScSSHClient() = default;

TScSSHClient::~TScSSHClient() {
  Disconnect();
  // The loop runs over a copy of the list, so it does not rely on FChannels staying unchanged
  // while each channel is detached from this client.
  for (auto* c : std::vector<TScSSHChannel*>(FChannels)) c->SetClient(nullptr);
}

void TScSSHClient::AddChannel(TScSSHChannel* channel) {
  // Adding a channel that is already registered does nothing, so it is listed only once.
  if (std::find(FChannels.begin(), FChannels.end(), channel) == FChannels.end()) FChannels.push_back(channel);
}

void TScSSHClient::RemoveChannel(TScSSHChannel* channel) {
  // Every occurrence is erased; a channel that was never added leaves the list unchanged.
  FChannels.erase(std::remove(FChannels.begin(), FChannels.end(), channel), FChannels.end());
}

void TScSSHClient::Disconnect() {
  // The channels use the session on their own thread: they stop first.
  for (auto* c : std::vector<TScSSHChannel*>(FChannels)) c->Disconnect();
  // FSession is nulled before the close, so Connected turns false and a second Disconnect does
  // nothing.
  if (FSession) TSessionCloser()(std::exchange(FSession, nullptr));
}

namespace {
// The session's own error; the holder of the session lets it go.
[[noreturn]] void Fail(ssh_session s, const std::string& what) {
  // With what "Cannot connect" and reason "timeout", the message is "Cannot connect: timeout"; an
  // empty reason leaves what alone.
  std::string reason = ssh_get_error(s);
  throw EDacError(reason.empty() ? what : what + ": " + reason);
}
}  // namespace

void TScSSHClient::Connect() {
  if (BeforeConnect) BeforeConnect(*this);
  // Runs after BeforeConnect, so the event can still change the settings; an earlier session and
  // its channels are closed first.
  Disconnect();
  if (FHostName.empty()) throw EDacError("The SSH server is not set.");
  // Until it is logged on, every way out ends and frees the session.
  TSessionHolder holder(ssh_new());
  ssh_session s = holder.get();
  if (!s) throw EDacError("The SSH client could not be started.");
  // A port of 0 or below becomes 22, and a timeout of 0 or below becomes 15 seconds.
  unsigned port = static_cast<unsigned>(FPort > 0 ? FPort : 22);
  long timeout = FTimeout > 0 ? FTimeout : 15;
  int no = 0;
  // The user's own ssh configuration and known-hosts files stay out of it:
  // host keys are checked against the key storage only.
  ssh_options_set(s, SSH_OPTIONS_PROCESS_CONFIG, &no);
  ssh_options_set(s, SSH_OPTIONS_KNOWNHOSTS, "/dev/null");
  ssh_options_set(s, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null");
  ssh_options_set(s, SSH_OPTIONS_HOST, FHostName.c_str());
  ssh_options_set(s, SSH_OPTIONS_PORT, &port);
  ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &timeout);
  if (!FUser.empty()) ssh_options_set(s, SSH_OPTIONS_USER, FUser.c_str());
  if (ssh_connect(s) != SSH_OK) Fail(s, Format("Cannot connect to the SSH server %s:%d", FHostName, FPort));

  ssh_key raw = nullptr;
  if (ssh_get_server_publickey(s, &raw) != SSH_OK) Fail(s, "The SSH server sent no host key");
  char* b64 = nullptr;
  ssh_pki_export_pubkey_base64(raw, &b64);
  // If the export gives no text, the key is built with empty base64 text.
  TScKey key(ssh_key_type_to_char(ssh_key_type(raw)), b64 ? b64 : "");
  ssh_string_free_char(b64);
  ssh_key_free(raw);

  bool accept = false;
  // The resolved port goes into the name, so FPort values of 0 and 22 name the same stored key.
  std::string keyName = SshHostKeyName(FHostName, static_cast<int>(port));
  if (OnServerKeyValidate) OnServerKeyValidate(*this, keyName, key, accept);
  TScKey stored = FKeyStorage ? FKeyStorage->FindKey(keyName) : TScKey();
  // When a key is stored, only equality counts and accept is ignored; when none is stored, or
  // there is no storage, accept decides. Connect never writes the key to the storage.
  if (!stored.IsEmpty() ? !(stored == key) : !accept) {
    throw EDacError(stored.IsEmpty()
                        ? Format("The host key of the SSH server %s was not accepted.", FHostName)
                        : Format("The host key of the SSH server %s differs from the key accepted before; "
                                 "the connection is refused.",
                                 FHostName));
  }

  if (ssh_userauth_password(s, nullptr, FPassword.c_str()) != SSH_AUTH_SUCCESS)
    Fail(s, Format("SSH authentication failed for user \"%s\"", FUser));
  // The session is released only after logon; any throw before this point lets the holder close
  // it, and FSession stays null.
  FSession = holder.release();
}
