#pragma once
// An SSH server for the tunnel tests on 127.0.0.1 with a port of its own:
// one user with a password, a fresh host key per server, and direct-tcpip
// forwarding (the client's local port forward), several forwards at once.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ssh_bind_struct;
struct ssh_key_struct;

class TSshTestServer {
public:
  // port 0: a free port of its own.
  TSshTestServer(std::string user, std::string password, int port = 0);
  ~TSshTestServer();
  TSshTestServer(const TSshTestServer&) = delete;
  TSshTestServer& operator=(const TSshTestServer&) = delete;

  int Port() const { return FPort; }
  int ForwardsOpened() const { return FForwards; }
  // The most forwards one session had open at the same time.
  int MostForwardsAtOnce() const { return FMostForwardsAtOnce; }
  // Ends every session as if the server went away; the server takes no new ones.
  void Stop();

private:
  void AcceptLoop();
  void Serve(void* session);
  std::string FUser, FPassword;
  ssh_bind_struct* FBind = nullptr;
  ssh_key_struct* FHostKey = nullptr;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<int> FForwards{0};
  std::atomic<int> FMostForwardsAtOnce{0};
  std::thread FAcceptThread;
  std::mutex FLock;
  std::vector<std::thread> FSessionThreads;
  std::vector<int> FSessionSockets;
};
