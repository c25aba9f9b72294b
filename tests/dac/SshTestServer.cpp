/*
 * Runs an SSH server inside the test process, on the loopback address, for the tunnel tests. The
 * constructor makes a host key, binds and listens, learns the real port, and starts an accept
 * thread that gives each session its own thread running Serve. Serve performs the key exchange and
 * password logon, then polls the session and its forwards: channel-open requests go through
 * OnMessage, and each TScSSHLink is pumped. FStop ends every loop, FLock guards the lists of
 * session sockets and threads, and the session threads update the atomic counters. The destructor
 * calls Stop before freeing the bind.
 */
#include "dac/SshTestServer.h"

#include <arpa/inet.h>
#include <libssh/libssh.h>
#include <libssh/server.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "dac/ScSSHLink.h"

TSshTestServer::TSshTestServer(std::string user, std::string password, int port)
    : FUser(std::move(user)), FPassword(std::move(password)) {
  if (ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &FHostKey) != SSH_OK) throw std::runtime_error("host key");
  FBind = ssh_bind_new();
  ssh_bind_options_set(FBind, SSH_BIND_OPTIONS_BINDADDR, "127.0.0.1");
  // The option takes a pointer to an int; a value of 0 lets the system pick a free port.
  ssh_bind_options_set(FBind, SSH_BIND_OPTIONS_BINDPORT, &port);
  ssh_bind_options_set(FBind, SSH_BIND_OPTIONS_IMPORT_KEY, FHostKey);
  FHostKey = nullptr;  // the bind owns it now
  if (ssh_bind_listen(FBind) != SSH_OK) throw std::runtime_error(ssh_get_error(FBind));
  sockaddr_in a{};
  socklen_t len = sizeof a;
  // Reads back the port actually bound, which is the only way to learn it when port 0 was asked
  // for.
  getsockname(ssh_bind_get_fd(FBind), reinterpret_cast<sockaddr*>(&a), &len);
  FPort = ntohs(a.sin_port);
  // Started last, once FPort and FBind are set, because the thread reads them.
  FAcceptThread = std::thread([this] { AcceptLoop(); });
}

TSshTestServer::~TSshTestServer() {
  Stop();
  ssh_bind_free(FBind);
}

void TSshTestServer::Stop() {
  FStop = true;
  // The accept thread is joined first, so no session thread is added while FSessionThreads is
  // walked below without the lock.
  if (FAcceptThread.joinable()) FAcceptThread.join();
  {
    // Sessions a client left open end with their sockets.
    std::lock_guard<std::mutex> g(FLock);
    // Shutting a socket down makes its Serve loop see a hang-up and leave, so the joins below can
    // return.
    for (int fd : FSessionSockets) shutdown(fd, SHUT_RDWR);
  }
  for (auto& t : FSessionThreads)
    if (t.joinable()) t.join();
}

void TSshTestServer::AcceptLoop() {
  while (!FStop) {
    pollfd p{ssh_bind_get_fd(FBind), POLLIN, 0};
    // The 50 ms timeout bounds how long Stop waits for this loop to notice FStop.
    if (poll(&p, 1, 50) <= 0) continue;
    ssh_session s = ssh_new();
    // A failed accept frees only that session; the loop keeps listening.
    if (ssh_bind_accept(FBind, s) != SSH_OK) {
      ssh_free(s);
      continue;
    }
    // Taken for both pushes together; Serve removes its socket under the same lock.
    std::lock_guard<std::mutex> g(FLock);
    FSessionSockets.push_back(ssh_get_fd(s));
    FSessionThreads.emplace_back([this, s] { Serve(s); });
  }
}

namespace {
// The forwards of one session.
struct TForwards {
  std::vector<std::unique_ptr<TScSSHLink>> Links;
  // These point to the server's counters, which every session shares.
  std::atomic<int>* Opened;
  std::atomic<int>* MostAtOnce;
};

// Direct-tcpip requests of an authenticated session: connect and pump.
int OnMessage(ssh_session, ssh_message m, void* data) {
  auto* f = static_cast<TForwards*>(data);
  if (ssh_message_type(m) != SSH_REQUEST_CHANNEL_OPEN || ssh_message_subtype(m) != SSH_CHANNEL_DIRECT_TCPIP)
    return 1;  // the default answer: refused
  int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(ssh_message_channel_request_open_destination_port(m)));
  inet_pton(AF_INET, ssh_message_channel_request_open_destination(m), &a.sin_addr);
  // When the destination cannot be reached, returning 1 refuses the channel.
  if (connect(sock, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(sock);
    return 1;
  }
  ssh_channel ch = ssh_message_channel_request_open_reply_accept(m);
  if (!ch) {
    close(sock);
    // If accepting the channel fails, the socket is closed and the message still counts as
    // handled.
    return 0;
  }
  f->Links.push_back(std::make_unique<TScSSHLink>(sock, ch));
  ++*f->Opened;
  int now = static_cast<int>(f->Links.size());
  // For example, with two links in the record and a third just opened, the record becomes 3.
  if (now > *f->MostAtOnce) *f->MostAtOnce = now;
  return 0;
}
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void TSshTestServer::Serve(void* session) {
  auto s = static_cast<ssh_session>(session);
  bool authenticated = false;
  if (ssh_handle_key_exchange(s) == SSH_OK) {
    // Loops until the logon succeeds or no message comes, which means the client is gone.
    while (!authenticated) {
      ssh_message m = ssh_message_get(s);
      if (!m) break;
      if (ssh_message_type(m) == SSH_REQUEST_AUTH && ssh_message_subtype(m) == SSH_AUTH_METHOD_PASSWORD) {
        const char* u = ssh_message_auth_user(m);
        const char* p = ssh_message_auth_password(m);
        // Both strings must be present and match exactly. Any other logon method leaves
        // authenticated false.
        authenticated = u && p && FUser == u && FPassword == p;
      }
      if (authenticated) {
        ssh_message_auth_reply_success(m, 0);
      } else {
        // A refusal advertises password logon as the only method.
        ssh_message_auth_set_methods(m, SSH_AUTH_METHOD_PASSWORD);
        ssh_message_reply_default(m);
      }
      ssh_message_free(m);
    }
  }
  if (authenticated) {
    // Any number of forwards at once, each pumped without blocking the others.
    TForwards forwards{{}, &FForwards, &FMostForwardsAtOnce};
    ssh_set_message_callback(s, OnMessage, &forwards);
    ssh_event event = ssh_event_new();
    ssh_event_add_session(event, s);
    std::vector<pollfd> fds;
    while (!FStop && ssh_is_connected(s)) {
      // Drops the wait to 0 while a link has data ready, so it is pumped without a 50 ms pause.
      int wait = 50;
      for (auto& l : forwards.Links)
        if (l->Ready()) wait = 0;
      fds.clear();
      fds.push_back({ssh_get_fd(s), POLLIN, 0});
      for (auto& l : forwards.Links) {
        short events = l->PollEvents();
        // A descriptor of -1 makes poll skip the entry while keeping fds[i + 1] matched to
        // Links[i].
        fds.push_back({events ? l->Socket() : -1, events, 0});
      }
      poll(fds.data(), fds.size(), wait);
      // A hang-up on the session socket, such as the one Stop causes, ends the loop.
      if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) break;
      // Counted before dispatch, because OnMessage may append links that have no poll entry this
      // round.
      size_t before = forwards.Links.size();
      if (fds[0].revents) ssh_event_dopoll(event, 0);
      for (size_t i = 0; i < before; ++i)
        if (!forwards.Links[i]->Pump(fds[i + 1].revents)) forwards.Links[i].reset();
      std::erase(forwards.Links, nullptr);
    }
    // The links are closed before the event is freed.
    forwards.Links.clear();
    ssh_event_remove_session(event, s);
    ssh_event_free(event);
  }
  {
    std::lock_guard<std::mutex> g(FLock);
    // The socket is removed before the session is freed, so Stop never shuts down a descriptor
    // this session has let go.
    std::erase(FSessionSockets, ssh_get_fd(s));
  }
  ssh_disconnect(s);
  ssh_free(s);
}
#pragma GCC diagnostic pop
