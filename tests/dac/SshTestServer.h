#pragma once
// An SSH server for the tunnel tests on 127.0.0.1 with a port of its own:
// one user with a password, a fresh host key per server, and direct-tcpip
// forwarding (the client's local port forward).
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ssh_bind_struct;
struct ssh_key_struct;

class TSshTestServer {
public:
  TSshTestServer(std::string user, std::string password);
  ~TSshTestServer();
  TSshTestServer(const TSshTestServer&) = delete;
  TSshTestServer& operator=(const TSshTestServer&) = delete;

  int Port() const { return FPort; }
  int ForwardsOpened() const { return FForwards; }

private:
  void AcceptLoop();
  void Serve(void* session);
  std::string FUser, FPassword;
  ssh_bind_struct* FBind = nullptr;
  ssh_key_struct* FHostKey = nullptr;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<int> FForwards{0};
  std::thread FAcceptThread;
  std::mutex FLock;
  std::vector<std::thread> FSessionThreads;
  std::vector<int> FSessionSockets;
};
