#include "dac/ScSSHChannel.h"

#include <arpa/inet.h>
#include <libssh/libssh.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "app/SysUtils.h"
#include "dac/DacError.h"
#include "dac/ScSSHClient.h"

TScSSHChannel::TScSSHChannel(TScSSHClient* client) { SetClient(client); }

TScSSHChannel::~TScSSHChannel() {
  Disconnect();
  if (FClient) FClient->RemoveChannel(this);
}

void TScSSHChannel::SetClient(TScSSHClient* client) {
  if (client == FClient) return;
  Disconnect();
  if (FClient) FClient->RemoveChannel(this);
  FClient = client;
  if (FClient) FClient->AddChannel(this);
}

void TScSSHChannel::Connect() {
  if (Connected()) return;
  if (!FClient || !FClient->Connected()) throw EDacError("The SSH client is not connected.");
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw EDacError(Format("Cannot open a listening socket: %s", std::strerror(errno)));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(FSourcePort));
  a.sin_addr.s_addr = htonl(FGatewayPorts ? INADDR_ANY : INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0) {
    int e = errno;
    close(fd);
    throw EDacError(Format("Cannot listen on local port %d: %s", FSourcePort, std::strerror(e)));
  }
  FListener = fd;
  FStop = false;
  FThread = std::thread([this] { Run(); });
}

void TScSSHChannel::Disconnect() {
  if (FThread.joinable()) {
    FStop = true;
    FThread.join();
  }
  if (FListener >= 0) {
    close(FListener);
    FListener = -1;
  }
}

namespace {
// One forwarded connection: a local socket and its SSH channel.
struct TLink {
  int Socket = -1;
  ssh_channel Channel = nullptr;
  bool Done = false;
};

bool SendAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t k = send(fd, p, n, MSG_NOSIGNAL);
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

bool WriteAll(ssh_channel ch, const char* p, size_t n) {
  while (n > 0) {
    int k = ssh_channel_write(ch, p, static_cast<uint32_t>(n));
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

void CloseLink(TLink& l) {
  if (l.Channel) {
    ssh_channel_close(l.Channel);
    ssh_channel_free(l.Channel);
    l.Channel = nullptr;
  }
  if (l.Socket >= 0) {
    close(l.Socket);
    l.Socket = -1;
  }
  l.Done = true;
}
}  // namespace

void TScSSHChannel::Run() {
  ssh_session session = FClient->Session();
  long timeout = FTimeout > 0 ? FTimeout : 15;
  ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &timeout);
  std::vector<TLink> links;
  std::vector<char> buf(32768);
  while (!FStop) {
    std::vector<pollfd> fds;
    fds.push_back({FListener, POLLIN, 0});
    fds.push_back({ssh_get_fd(session), POLLIN, 0});
    for (auto& l : links) fds.push_back({l.Socket, POLLIN, 0});
    poll(fds.data(), fds.size(), 20);

    for (size_t i = 0; i < links.size(); ++i) {
      TLink& l = links[i];
      if (l.Done) continue;
      if (fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) {
        ssize_t n = recv(l.Socket, buf.data(), buf.size(), 0);
        if (n <= 0 || !WriteAll(l.Channel, buf.data(), static_cast<size_t>(n))) {
          CloseLink(l);
          continue;
        }
      }
      for (;;) {
        int n = ssh_channel_read_nonblocking(l.Channel, buf.data(), static_cast<uint32_t>(buf.size()), 0);
        if (n > 0) {
          if (!SendAll(l.Socket, buf.data(), static_cast<size_t>(n))) {
            CloseLink(l);
            break;
          }
          continue;
        }
        if (n < 0 || ssh_channel_is_eof(l.Channel) || ssh_channel_is_closed(l.Channel)) CloseLink(l);
        break;
      }
    }
    std::erase_if(links, [](const TLink& l) { return l.Done; });
    // New connections last: they have no poll entry in this round.
    if (fds[0].revents & POLLIN) {
      int s = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
      if (s >= 0) {
        TLink l;
        l.Socket = s;
        l.Channel = ssh_channel_new(session);
        if (!l.Channel || ssh_channel_open_forward(l.Channel, FDestHost.c_str(), FDestPort, "127.0.0.1",
                                                   FSourcePort) != SSH_OK)
          CloseLink(l);  // the local side sees the connection closed
        else
          links.push_back(l);
      }
    }
  }
  for (auto& l : links) CloseLink(l);
}
