#include "dac/SshTestServer.h"

#include <arpa/inet.h>
#include <libssh/libssh.h>
#include <libssh/server.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

TSshTestServer::TSshTestServer(std::string user, std::string password)
    : FUser(std::move(user)), FPassword(std::move(password)) {
  if (ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &FHostKey) != SSH_OK) throw std::runtime_error("host key");
  FBind = ssh_bind_new();
  int port = 0;
  ssh_bind_options_set(FBind, SSH_BIND_OPTIONS_BINDADDR, "127.0.0.1");
  ssh_bind_options_set(FBind, SSH_BIND_OPTIONS_BINDPORT, &port);
  ssh_bind_options_set(FBind, SSH_BIND_OPTIONS_IMPORT_KEY, FHostKey);
  FHostKey = nullptr;  // the bind owns it now
  if (ssh_bind_listen(FBind) != SSH_OK) throw std::runtime_error(ssh_get_error(FBind));
  sockaddr_in a{};
  socklen_t len = sizeof a;
  getsockname(ssh_bind_get_fd(FBind), reinterpret_cast<sockaddr*>(&a), &len);
  FPort = ntohs(a.sin_port);
  FAcceptThread = std::thread([this] { AcceptLoop(); });
}

TSshTestServer::~TSshTestServer() {
  FStop = true;
  FAcceptThread.join();
  {
    // Sessions a client left open end with their sockets.
    std::lock_guard<std::mutex> g(FLock);
    for (int fd : FSessionSockets) shutdown(fd, SHUT_RDWR);
  }
  for (auto& t : FSessionThreads) t.join();
  ssh_bind_free(FBind);
}

void TSshTestServer::AcceptLoop() {
  while (!FStop) {
    pollfd p{ssh_bind_get_fd(FBind), POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    ssh_session s = ssh_new();
    if (ssh_bind_accept(FBind, s) != SSH_OK) {
      ssh_free(s);
      continue;
    }
    std::lock_guard<std::mutex> g(FLock);
    FSessionSockets.push_back(ssh_get_fd(s));
    FSessionThreads.emplace_back([this, s] { Serve(s); });
  }
}

namespace {
void Pump(ssh_session s, ssh_channel ch, int sock) {
  char buf[32768];
  for (;;) {
    pollfd fds[2] = {{sock, POLLIN, 0}, {ssh_get_fd(s), POLLIN, 0}};
    poll(fds, 2, 20);
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = recv(sock, buf, sizeof buf, 0);
      if (n <= 0 || ssh_channel_write(ch, buf, static_cast<uint32_t>(n)) != n) break;
    }
    int n = ssh_channel_read_nonblocking(ch, buf, sizeof buf, 0);
    if (n > 0) {
      if (send(sock, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n) break;
      continue;
    }
    if (n < 0 || ssh_channel_is_eof(ch) || ssh_channel_is_closed(ch)) break;
  }
}
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void TSshTestServer::Serve(void* session) {
  auto s = static_cast<ssh_session>(session);
  bool authenticated = false;
  if (ssh_handle_key_exchange(s) == SSH_OK) {
    while (ssh_message m = ssh_message_get(s)) {
      bool ok = false;
      if (!authenticated && ssh_message_type(m) == SSH_REQUEST_AUTH &&
          ssh_message_subtype(m) == SSH_AUTH_METHOD_PASSWORD) {
        const char* u = ssh_message_auth_user(m);
        const char* p = ssh_message_auth_password(m);
        if (u && p && FUser == u && FPassword == p) {
          ssh_message_auth_reply_success(m, 0);
          authenticated = ok = true;
        }
      } else if (authenticated && ssh_message_type(m) == SSH_REQUEST_CHANNEL_OPEN &&
                 ssh_message_subtype(m) == SSH_CHANNEL_DIRECT_TCPIP) {
        int sock = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(ssh_message_channel_request_open_destination_port(m)));
        inet_pton(AF_INET, ssh_message_channel_request_open_destination(m), &a.sin_addr);
        if (connect(sock, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
          if (ssh_channel ch = ssh_message_channel_request_open_reply_accept(m)) {
            ok = true;
            ++FForwards;
            ssh_message_free(m);
            m = nullptr;
            Pump(s, ch, sock);
            ssh_channel_send_eof(ch);
            ssh_channel_close(ch);
            ssh_channel_free(ch);
          }
        }
        close(sock);
      }
      if (m) {
        if (!ok) {
          ssh_message_auth_set_methods(m, SSH_AUTH_METHOD_PASSWORD);
          ssh_message_reply_default(m);
        }
        ssh_message_free(m);
      }
    }
  }
  {
    std::lock_guard<std::mutex> g(FLock);
    std::erase(FSessionSockets, ssh_get_fd(s));
  }
  ssh_disconnect(s);
  ssh_free(s);
}
#pragma GCC diagnostic pop
