#include "dac/ScSSHLink.h"

#include <fcntl.h>
#include <libssh/libssh.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {
// Data waiting for the socket beyond which the channel is not read: the
// peer's window then runs out and it stops sending.
constexpr size_t kSocketBacklog = 256 * 1024;
constexpr size_t kChunk = 32 * 1024;

bool WouldBlock(int e) { return e == EAGAIN || e == EWOULDBLOCK || e == EINTR; }
}  // namespace

TScSSHLink::TScSSHLink(int socket, ssh_channel channel) : FSocket(socket), FChannel(channel) {
  int flags = fcntl(FSocket, F_GETFL, 0);
  if (flags >= 0) fcntl(FSocket, F_SETFL, flags | O_NONBLOCK);
}

TScSSHLink::~TScSSHLink() {
  if (FChannel) {
    ssh_channel_close(FChannel);
    ssh_channel_free(FChannel);
  }
  if (FSocket >= 0) close(FSocket);
}

short TScSSHLink::PollEvents() const {
  short events = 0;
  if (!FSocketEof && FToChannelPos == FToChannel.size()) events |= POLLIN;
  if (FToSocketPos < FToSocket.size()) events |= POLLOUT;
  return events;
}

bool TScSSHLink::Ready() const {
  if (FToChannelPos < FToChannel.size() && ssh_channel_window_size(FChannel) > 0) return true;
  return !FChannelEof && FToSocket.size() - FToSocketPos < kSocketBacklog && ssh_channel_poll(FChannel, 0) != 0;
}

bool TScSSHLink::Pump(short revents) {
  if (revents & POLLERR) return false;
  char buf[kChunk];

  // Socket to channel: read only when the last piece has gone on.
  if (!FSocketEof && FToChannelPos == FToChannel.size() && (revents & (POLLIN | POLLHUP))) {
    ssize_t n = recv(FSocket, buf, sizeof buf, 0);
    if (n > 0) {
      FToChannel.assign(buf, static_cast<size_t>(n));
      FToChannelPos = 0;
    } else if (n == 0) {
      FSocketEof = true;
    } else if (!WouldBlock(errno)) {
      return false;
    }
  }
  while (FToChannelPos < FToChannel.size()) {
    // Within the window the write never waits for the peer.
    uint32_t window = ssh_channel_window_size(FChannel);
    if (window == 0) break;
    size_t n = std::min<size_t>(window, FToChannel.size() - FToChannelPos);
    int k = ssh_channel_write(FChannel, FToChannel.data() + FToChannelPos, static_cast<uint32_t>(n));
    if (k < 0) return false;
    if (k == 0) break;
    FToChannelPos += static_cast<size_t>(k);
  }
  if (FSocketEof && FToChannelPos == FToChannel.size() && !FEofSent) {
    if (ssh_channel_send_eof(FChannel) != SSH_OK) return false;
    FEofSent = true;
  }

  // Channel to socket: read only while the socket keeps up.
  while (!FChannelEof && FToSocket.size() - FToSocketPos < kSocketBacklog) {
    int n = ssh_channel_read_nonblocking(FChannel, buf, sizeof buf, 0);
    if (n > 0) {
      if (FToSocketPos == FToSocket.size()) {
        FToSocket.clear();
        FToSocketPos = 0;
      }
      FToSocket.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && n != SSH_EOF) return false;
    if (n == SSH_EOF || ssh_channel_is_eof(FChannel) || ssh_channel_is_closed(FChannel)) FChannelEof = true;
    break;
  }
  while (FToSocketPos < FToSocket.size()) {
    ssize_t k = send(FSocket, FToSocket.data() + FToSocketPos, FToSocket.size() - FToSocketPos,
                     MSG_NOSIGNAL | MSG_DONTWAIT);
    if (k > 0) {
      FToSocketPos += static_cast<size_t>(k);
      continue;
    }
    if (k < 0 && WouldBlock(errno)) break;
    return false;
  }
  if (FChannelEof && FToSocketPos == FToSocket.size()) {
    // A closed channel takes nothing more: the link is over.
    if (ssh_channel_is_closed(FChannel)) return false;
    if (!FShutSent) {
      shutdown(FSocket, SHUT_WR);
      FShutSent = true;
    }
  }
  return !(FEofSent && FShutSent);
}
