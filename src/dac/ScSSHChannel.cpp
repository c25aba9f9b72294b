/*
 * Forwards a local TCP port through an SSH client's session. Connect binds a listening socket and
 * starts a worker thread; Disconnect wakes that thread through an eventfd and joins it before
 * closing both descriptors. The worker polls the wake fd, the listener, the session socket and
 * each open link. For every accepted connection it opens a forward channel to the destination and
 * lets TScSSHLink move the data. The channel registers itself with its client and uses that
 * client's session from the worker thread.
 */
#include "dac/ScSSHChannel.h"

#include <arpa/inet.h>
#include <libssh/libssh.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "app/SysUtils.h"
#include "dac/DacError.h"
#include "dac/ScSSHClient.h"
#include "dac/ScSSHLink.h"

TScSSHChannel::TScSSHChannel(TScSSHClient* client) { SetClient(client); }

// Disconnect joins the worker before the channel leaves its client.
TScSSHChannel::~TScSSHChannel() {
  Disconnect();
  if (FClient) FClient->RemoveChannel(this);
}

void TScSSHChannel::SetClient(TScSSHClient* client) {
  if (client == FClient) return;
  // Switching clients first stops any forward running on the old session.
  Disconnect();
  if (FClient) FClient->RemoveChannel(this);
  FClient = client;
  if (FClient) FClient->AddChannel(this);
}

void TScSSHChannel::Connect() {
  if (Connected()) return;
  Disconnect();  // what is left of a forward whose session ended
  if (!FClient || !FClient->Connected()) throw EDacError("The SSH client is not connected.");
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw EDacError(Format("Cannot open a listening socket: %s", std::strerror(errno)));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(FSourcePort));
  // Without gateway ports only this machine can connect; with them, every interface listens.
  a.sin_addr.s_addr = htonl(FGatewayPorts ? INADDR_ANY : INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0) {
    int e = errno;
    close(fd);
    throw EDacError(Format("Cannot listen on local port %d: %s", FSourcePort, std::strerror(e)));
  }
  FWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (FWake < 0) {
    int e = errno;
    close(fd);
    throw EDacError(Format("Cannot start the port forward: %s", std::strerror(e)));
  }
  FListener = fd;
  FStop = false;
  // The listener is stored only once setup has succeeded; each failure above closes the socket
  // itself.
  FRunning = true;
  FThread = std::thread([this] { Run(); });
}

void TScSSHChannel::Disconnect() {
  if (FThread.joinable()) {
    // Setting the flag and then signalling the eventfd ends the worker's poll at once, not after
    // its 1-second wait.
    FStop = true;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(FWake, &one, sizeof one);
    FThread.join();
  }
  FRunning = false;
  // Closing only after the join keeps the worker from polling closed descriptors. The -1 marks
  // make a second call harmless.
  for (int* fd : {&FListener, &FWake}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

void TScSSHChannel::Run() {
  ssh_session session = FClient->Session();
  // Falls back to 15 when the timeout is unset or negative; the value is set on the shared
  // session.
  long timeout = FTimeout > 0 ? FTimeout : 15;
  ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &timeout);
  // The event takes in what the server sends while no forwarded connection
  // reads it: window updates, and the end of the session.
  ssh_event event = ssh_event_new();
  if (event && ssh_event_add_session(event, session) != SSH_OK) {
    ssh_event_free(event);
    event = nullptr;
  }
  std::vector<std::unique_ptr<TScSSHLink>> links;
  std::vector<pollfd> fds;
  // Entries 0 to 2 are the wake fd, listener and session, so link i sits at entry i + 3.
  constexpr size_t kFirstLink = 3;
  while (!FStop) {
    int wait = 1000;
    // A link holding buffered data makes poll return at once.
    for (auto& l : links)
      if (l->Ready()) wait = 0;
    fds.clear();
    short sshEvents = POLLIN | ((ssh_get_poll_flags(session) & SSH_WRITE_PENDING) ? POLLOUT : 0);
    fds.push_back({FWake, POLLIN, 0});
    fds.push_back({FListener, POLLIN, 0});
    fds.push_back({ssh_get_fd(session), sshEvents, 0});
    for (auto& l : links) {
      short events = l->PollEvents();
      // A link with nothing to wait for gets fd -1, which poll ignores while keeping its index
      // aligned.
      fds.push_back({events ? l->Socket() : -1, events, 0});
    }
    if (poll(fds.data(), fds.size(), wait) < 0 && errno != EINTR) break;
    if (FStop) break;
    // A hung-up or failed session socket ends every forward.
    if (fds[2].revents & (POLLHUP | POLLERR | POLLNVAL)) break;
    if (fds[2].revents && event) ssh_event_dopoll(event, 0);
    if (!ssh_is_connected(session)) break;
    for (size_t i = 0; i < links.size(); ++i)
      if (!links[i]->Pump(fds[i + kFirstLink].revents)) links[i].reset();
    std::erase(links, nullptr);
    // New connections last: they have no poll entry in this round.
    if (fds[1].revents & POLLIN) {
      int s = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (s >= 0) {
        ssh_channel channel = ssh_channel_new(session);
        if (channel && ssh_channel_open_forward(channel, FDestHost.c_str(), FDestPort, "127.0.0.1", FSourcePort) ==
                           SSH_OK) {
          links.push_back(std::make_unique<TScSSHLink>(s, channel));
        } else {
          // The local side sees the connection closed.
          if (channel) ssh_channel_free(channel);
          close(s);
        }
      }
    }
  }
  links.clear();
  if (event) {
    ssh_event_remove_session(event, session);
    ssh_event_free(event);
  }
  // When the session ended by itself, the local port refuses connections
  // from now on instead of taking them in without an answer.
  if (!FStop) shutdown(FListener, SHUT_RDWR);
  // FRunning is cleared only here and in Disconnect, so it tells whether the worker is still
  // forwarding.
  FRunning = false;
}
