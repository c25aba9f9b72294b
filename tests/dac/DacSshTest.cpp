// The SSH client, its local port forward and the host-key storage, against
// a real SSH server (libssh's server side) and the test PostgreSQL server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>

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
  DacTargets()[1].Setup(db, Folder.Path());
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
  EXPECT_EQ(Storage.FindKey("127.0.0.1"), Asked[0]);

  TScSSHClient second;
  Prepare(second, server);
  second.Connect();
  EXPECT_TRUE(second.Connected());
  EXPECT_EQ(Asked.size(), 1u) << "a stored key is not asked about again";
}

TEST_F(DacSsh, AChangedHostKeyIsRefused) {
  {
    TSshTestServer original("tunnel", "s3cret");
    TScSSHClient c;
    Prepare(c, original);
    c.Connect();
  }
  TSshTestServer impostor("tunnel", "s3cret");  // the same host name, another key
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

TEST_F(DacSsh, RefusedKeyOrWrongPasswordLeaveItUnconnected) {
  TSshTestServer server("tunnel", "s3cret");
  TScSSHClient c;
  AcceptNewKeys = false;
  Prepare(c, server);
  EXPECT_THROW(c.Connect(), EDacError);
  EXPECT_FALSE(c.Connected());
  EXPECT_TRUE(Storage.FindKey("127.0.0.1").IsEmpty());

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

}  // namespace
