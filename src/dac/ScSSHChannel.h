#pragma once
// A local port forward through an SSH client: connections to the local
// listening port (SourcePort) are carried to DestHost:DestPort as the SSH
// server sees them. The forwarding runs on a thread of its own.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

class TScSSHClient;

class TScSSHChannel {
public:
  explicit TScSSHChannel(TScSSHClient* client = nullptr);
  // Disconnects.
  ~TScSSHChannel();
  TScSSHChannel(const TScSSHChannel&) = delete;
  TScSSHChannel& operator=(const TScSSHChannel&) = delete;

  TScSSHClient* Client() const { return FClient; }
  void SetClient(TScSSHClient* client);  // not owned

  int SourcePort() const { return FSourcePort; }
  void SetSourcePort(int v) { FSourcePort = v; }
  const std::string& DestHost() const { return FDestHost; }
  void SetDestHost(std::string v) { FDestHost = std::move(v); }
  int DestPort() const { return FDestPort; }
  void SetDestPort(int v) { FDestPort = v; }
  // Listen on every interface instead of the loopback one only.
  bool GatewayPorts() const { return FGatewayPorts; }
  void SetGatewayPorts(bool v) { FGatewayPorts = v; }
  // Seconds to wait for the server to open a forward.
  int Timeout() const { return FTimeout; }
  void SetTimeout(int seconds) { FTimeout = seconds; }

  // Binds the listening port and starts forwarding; EDacError when the
  // client is not connected or the port cannot be bound.
  void Connect();
  // Stops forwarding and closes every forwarded connection; it never waits
  // for the local side to read what is on its way.
  void Disconnect();
  // False also once the SSH session has ended: the forward then stops by
  // itself and the local port refuses new connections.
  bool Connected() const { return FListener >= 0 && FRunning; }

private:
  void Run();
  TScSSHClient* FClient = nullptr;
  int FSourcePort = 0;
  std::string FDestHost;
  int FDestPort = 0;
  bool FGatewayPorts = false;
  int FTimeout = 15;
  int FListener = -1;
  int FWake = -1;  // an eventfd that wakes the forward thread to stop
  std::atomic<bool> FStop{false};
  std::atomic<bool> FRunning{false};
  std::thread FThread;
};
