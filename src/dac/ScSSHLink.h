#pragma once
// One forwarded connection: a TCP socket and the SSH channel that carries it.
// Data moves both ways without ever waiting: the socket is non-blocking, a
// side that cannot take more keeps its data in the link's buffer, and writes
// to the channel never exceed the window the peer granted. End of data on one
// side is passed on to the other (half close); the link ends when both
// directions have ended or either side fails.
#include <cstddef>
#include <string>

struct ssh_channel_struct;

class TScSSHLink {
public:
  // Takes both: the socket is closed and the channel closed and freed with
  // the link.
  TScSSHLink(int socket, ssh_channel_struct* channel);
  ~TScSSHLink();
  TScSSHLink(const TScSSHLink&) = delete;
  TScSSHLink& operator=(const TScSSHLink&) = delete;

  int Socket() const { return FSocket; }
  // The poll events the socket waits for: POLLIN while the link can take
  // more from it, POLLOUT while data for it is waiting.
  short PollEvents() const;
  // Moves whatever can move now (revents: what poll reported for the
  // socket). False once the link has ended.
  bool Pump(short revents);
  // Whether Pump has work without a new poll event: the session took in
  // this link's data or window while another link was being served.
  bool Ready() const;

private:
  int FSocket;
  ssh_channel_struct* FChannel;
  std::string FToChannel, FToSocket;  // waiting data; the Pos members are the parts already sent
  size_t FToChannelPos = 0, FToSocketPos = 0;
  bool FSocketEof = false;   // the socket side sent its last byte
  bool FChannelEof = false;  // the channel side sent its last byte
  bool FEofSent = false;     // ...and the other side was told
  bool FShutSent = false;
};
