// The SSH client, its local port forward and the host-key storage, against
// a real SSH server (libssh's server side) and the test PostgreSQL server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <regex>
#include <thread>

#include "dac/DacError.h"
#include "dac/DacQuery.h"
#include "dac/DacTestSupport.h"
#include "dac/ScSSHChannel.h"
#include "dac/ScSSHClient.h"
#include "dac/SshTestServer.h"

namespace {

// A loopback socket listening on a port the system picked.
struct TListeningSocket {
  TListeningSocket() {
    Fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(Fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(Fd, 1);
    socklen_t len = sizeof a;
    getsockname(Fd, reinterpret_cast<sockaddr*>(&a), &len);
    Port = ntohs(a.sin_port);
  }
  ~TListeningSocket() { close(Fd); }
  int Fd = -1;
  int Port = 0;
};

int FreePort() { return TListeningSocket().Port; }

// Ends the test program with a message when a step that must end does not,
// so that a hang shows as a failure instead of a test that never returns.
class TWatchdog {
public:
  explicit TWatchdog(const char* what)
      : FThread([this, what] {
          std::unique_lock<std::mutex> lock(FLock);
          if (!FDone.wait_for(lock, std::chrono::seconds(60), [this] { return FFinished; })) {
            std::fprintf(stderr, "hung: %s\n", what);
            std::abort();
          }
        }) {}
  ~TWatchdog() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FFinished = true;
    }
    FDone.notify_all();
    FThread.join();
  }

private:
  std::mutex FLock;
  std::condition_variable FDone;
  bool FFinished = false;
  std::thread FThread;
};

// Whether a connection to the local port is refused.
bool ConnectionRefused(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool refused = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno == ECONNREFUSED;
  close(fd);
  return refused;
}

class DacSsh : public ::testing::Test {
protected:
  DacSsh() { Storage.SetPath(Folder.Path()); }
  // The key handler of the logon: asks once per host, then trusts the storage.
  void Prepare(TScSSHClient& c, const TSshTestServer& server, const std::string& password = "s3cret") {
    c.SetHostName("127.0.0.1");
    c.SetPort(server.Port());
    c.SetUser("tunnel");
    c.SetPassword(password);
    c.SetKeyStorage(&Storage);
    c.OnServerKeyValidate = [this](TScSSHClient&, const std::string& host, const TScKey& key, bool& accept) {
      if (!Storage.FindKey(host).IsEmpty()) return;
      Asked.push_back(key);
      if (AcceptNewKeys) {
        Storage.AddKey(host, key);
        accept = true;
      }
    };
  }
  // A forward from a free local port to the test PostgreSQL server.
  void Forward(TScSSHChannel& channel) {
    channel.SetSourcePort(FreePort());
    channel.SetDestHost("127.0.0.1");
    channel.SetDestPort(std::stoi(PgSetting("port")));
    channel.Connect();
  }
  // An SSH server, a client logged on to it and a forward through it to the
  // test PostgreSQL server.
  struct TTunnel {
    explicit TTunnel(DacSsh& test) : Server("tunnel", "s3cret"), Channel(&Client) {
      test.Prepare(Client, Server);
      Client.Connect();
      test.Forward(Channel);
    }
    TSshTestServer Server;
    TScSSHClient Client;
    TScSSHChannel Channel;
  };
  // A database connection through the forward.
  void ConnectThrough(TDacConnection& db, const TScSSHChannel& channel) {
    DacTargetNamed("PostgreSQL").Setup(db, Folder.Path());
    db.SetServer("127.0.0.1");
    db.SetPort(channel.SourcePort());
    db.Connect();
  }
  TempDir Folder;
  TScFileStorage Storage;
  std::vector<TScKey> Asked;
  bool AcceptNewKeys = true;
};

TEST_F(DacSsh, TunnelCarriesADatabaseSession) {
  TSshTestServer server("tunnel", "s3cret");
  TScSSHClient client;
  Prepare(client, server);
  client.Connect();
  ASSERT_TRUE(client.Connected());
  TScSSHChannel channel(&client);
  channel.SetSourcePort(FreePort());
  channel.SetDestHost("127.0.0.1");
  channel.SetDestPort(std::stoi(PgSetting("port")));
  channel.Connect();
  ASSERT_TRUE(channel.Connected());

  TDacConnection db;
  DacTargetNamed("PostgreSQL").Setup(db, Folder.Path());
  db.SetServer("127.0.0.1");
  db.SetPort(channel.SourcePort());
  db.Connect();
  TDacQuery q(&db);
  q.SetSQL("SELECT count(*) FROM generate_series(1, 50000)");
  q.Open();
  EXPECT_EQ(q.Fields(0).AsInteger(), 50000);
  db.Disconnect();
  EXPECT_EQ(server.ForwardsOpened(), 1);

  client.Disconnect();  // stops the forward first
  EXPECT_FALSE(channel.Connected());
  EXPECT_FALSE(client.Connected());
}

TEST_F(DacSsh, HostKeyIsAskedOnceThenRemembered) {
  TSshTestServer server("tunnel", "s3cret");
  {
    TScSSHClient first;
    Prepare(first, server);
    first.Connect();
  }
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_TRUE(std::regex_match(Asked[0].Fingerprint(), std::regex("([0-9a-f]{2}:){15}[0-9a-f]{2}")))
      << Asked[0].Fingerprint();
  EXPECT_EQ(Asked[0].BitCount(), 256);
  EXPECT_EQ(Storage.FindKey(SshHostKeyName("127.0.0.1", server.Port())), Asked[0]);

  TScSSHClient second;
  Prepare(second, server);
  second.Connect();
  EXPECT_TRUE(second.Connected());
  EXPECT_EQ(Asked.size(), 1u) << "a stored key is not asked about again";
}

TEST_F(DacSsh, AChangedHostKeyIsRefused) {
  int port = 0;
  {
    TSshTestServer original("tunnel", "s3cret");
    port = original.Port();
    TScSSHClient c;
    Prepare(c, original);
    c.Connect();
  }
  TSshTestServer impostor("tunnel", "s3cret", port);  // the same host and port, another key
  TScSSHClient c;
  Prepare(c, impostor);
  try {
    c.Connect();
    ADD_FAILURE() << "a changed host key was accepted";
  } catch (const EDacError& e) {
    EXPECT_NE(e.Message().find("differs from the key accepted before"), std::string::npos) << e.Message();
  }
  EXPECT_FALSE(c.Connected());
}

TEST_F(DacSsh, ServersOnOneHostAtDifferentPortsKeepTheirOwnKeys) {
  TSshTestServer first("tunnel", "s3cret"), second("tunnel", "s3cret");
  for (TSshTestServer* server : {&first, &second, &first, &second}) {
    TScSSHClient c;
    Prepare(c, *server);
    c.Connect();
    EXPECT_TRUE(c.Connected()) << server->Port();
  }
  EXPECT_EQ(Asked.size(), 2u) << "each server's key is asked about once";
  EXPECT_FALSE(Storage.FindKey(SshHostKeyName("127.0.0.1", first.Port())) ==
               Storage.FindKey(SshHostKeyName("127.0.0.1", second.Port())));
  EXPECT_TRUE(Storage.FindKey("127.0.0.1").IsEmpty());
  EXPECT_EQ(SshHostKeyName("db.example", 22), "db.example");
  EXPECT_EQ(SshHostKeyName("db.example", 0), "db.example");
  EXPECT_EQ(SshHostKeyName("db.example", 2222), "[db.example]:2222");
}

TEST_F(DacSsh, RefusedKeyOrWrongPasswordLeaveItUnconnected) {
  TSshTestServer server("tunnel", "s3cret");
  TScSSHClient c;
  AcceptNewKeys = false;
  Prepare(c, server);
  EXPECT_THROW(c.Connect(), EDacError);
  EXPECT_FALSE(c.Connected());
  EXPECT_TRUE(Storage.FindKey(SshHostKeyName("127.0.0.1", server.Port())).IsEmpty());

  AcceptNewKeys = true;
  Prepare(c, server, "not-the-password");
  try {
    c.Connect();
    ADD_FAILURE() << "a wrong password logged on";
  } catch (const EDacError& e) {
    EXPECT_EQ(e.Message().find("not-the-password"), std::string::npos);
  }
  EXPECT_FALSE(c.Connected());
}

TEST_F(DacSsh, ABusyLocalPortFailsTheForward) {
  TSshTestServer server("tunnel", "s3cret");
  TScSSHClient client;
  Prepare(client, server);
  TScSSHChannel channel(&client);
  EXPECT_THROW(channel.Connect(), EDacError) << "no session yet";
  client.Connect();
  TListeningSocket busy;
  channel.SetSourcePort(busy.Port);
  channel.SetDestHost("127.0.0.1");
  channel.SetDestPort(busy.Port);
  EXPECT_THROW(channel.Connect(), EDacError);
  EXPECT_FALSE(channel.Connected());
  channel.SetSourcePort(FreePort());
  channel.Connect();
  EXPECT_TRUE(channel.Connected());
}

TEST_F(DacSsh, TwoLinksAtOnceCarryLargeTransfersBothWays) {
  TTunnel tunnel(*this);
  TDacConnection reader, writer;
  ConnectThrough(reader, tunnel.Channel);
  ConnectThrough(writer, tunnel.Channel);

  // A large result streamed on one link while the other sends large values.
  const int rows = 10000;
  TDacQuery big(&reader);
  big.SpecificOptions().SetValue("FetchAll", "False");
  big.SetUniDirectional(true);
  big.SetSQL("SELECT i, repeat(chr(65 + i % 26), 200) AS s FROM generate_series(1, " + std::to_string(rows) + ") i");
  big.Open();
  // The upload is the list "0,1,2,...,n-1," for a few n; the server compares it with its own.
  std::string upload;
  std::vector<size_t> end;  // end[n]: the length of the list of n numbers
  for (int k = 0; upload.size() < 1500000; ++k) {
    end.push_back(upload.size());
    upload += std::to_string(k) + ",";
  }
  TDacQuery up(&writer);
  up.SetSQL("SELECT length(:t::text) AS n, md5(:t::text) = md5(string_agg(k::text || ',', '' ORDER BY k)) AS same "
            "FROM generate_series(0, :n - 1) k");
  int seen = 0;
  for (; !big.Eof(); big.Next()) {
    ++seen;
    ASSERT_EQ(big.Fields(0).AsInteger(), seen);
    ASSERT_EQ(big.Fields(1).AsString(), std::string(200, static_cast<char>('A' + seen % 26)));
    if (seen % 5000 == 1) {
      int n = static_cast<int>(end.size()) - seen;
      up.Close();
      up.ParamByName("t").SetAsString(upload.substr(0, end[static_cast<size_t>(n)]));
      up.ParamByName("n").SetAsInteger(n);
      up.Open();
      EXPECT_EQ(up.FieldByName("n").AsInteger(), static_cast<int>(end[static_cast<size_t>(n)]));
      EXPECT_TRUE(up.FieldByName("same").AsBoolean());
    }
  }
  EXPECT_EQ(seen, rows);
  EXPECT_EQ(tunnel.Server.MostForwardsAtOnce(), 2);
}

TEST_F(DacSsh, ClosingTheTunnelDuringALargeResultReturnsAtOnce) {
  TTunnel tunnel(*this);
  TScSSHChannel& channel = tunnel.Channel;
  TDacConnection db;
  ConnectThrough(db, channel);
  TDacQuery q(&db);
  q.SetSQL("SELECT pg_backend_pid()");
  q.Open();
  const std::string backend = q.Fields(0).AsString();
  q.Close();
  q.SpecificOptions().SetValue("FetchAll", "False");
  q.SetUniDirectional(true);
  // Far more than every buffer on the way holds; the records are not read.
  q.SetSQL("SELECT generate_series(1, 5000000) AS i, repeat('x', 200) AS s");
  q.Open();
  // Every buffer on the way is full once the server keeps waiting to write
  // (short waits happen while the tunnel is merely slower than the server).
  TDacTestDb direct(DacTargetNamed("PostgreSQL"));
  TDacQuery state(&direct.Connection);
  state.SetSQL("SELECT wait_event FROM pg_stat_activity WHERE pid = " + backend);
  int waiting = 0;
  for (int i = 0; i < 3000 && waiting < 30; ++i) {
    state.Close();
    state.Open();
    waiting = state.Fields(0).AsString() == "ClientWrite" ? waiting + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(waiting, 30) << "the transfer never filled the tunnel";
  {
    TWatchdog watchdog("closing the tunnel while the local side does not read");
    channel.Disconnect();
  }
  EXPECT_FALSE(channel.Connected());
  EXPECT_TRUE(ConnectionRefused(channel.SourcePort()));
  // The stream ends with an error instead of waiting for ever.
  EXPECT_THROW(
      {
        while (!q.Eof()) q.Next();
      },
      EDacError);
}

TEST_F(DacSsh, TheForwardEndsWhenTheServerGoesAway) {
  for (bool openLink : {false, true}) {
    SCOPED_TRACE(openLink ? "with a forwarded connection open" : "without forwarded connections");
    TempDir keys;  // each server has a key of its own
    Storage.SetPath(keys.Path());
    TTunnel tunnel(*this);
    TScSSHChannel& channel = tunnel.Channel;
    TDacConnection db;
    if (openLink) ConnectThrough(db, channel);
    tunnel.Server.Stop();
    for (int i = 0; i < 3000 && channel.Connected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(channel.Connected()) << "the forward still runs on a session that ended";
    EXPECT_TRUE(ConnectionRefused(channel.SourcePort()));
  }
}

}  // namespace
