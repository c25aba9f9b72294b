// Logons through an SSH tunnel: the host-key rules, the local port and its
// retries, and real logons to the test PostgreSQL server through the test
// SSH server and through an OpenSSH server started for the test.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "app/PasswordCipher.h"
#include "app/StringList.h"
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "dac/DacTestSupport.h"
#include "dac/ScFileStorage.h"
#include "dac/SshTestServer.h"
#include "db/DBLogon.h"
#include "db/SSHConnection.h"
#include "support/TempDir.h"

namespace {

// The credentials SetUp starts the test SSH server with, and which Setup gives the tunnel.
const char* const kUser = "tunnel";
const char* const kPassword = "s3cret";

// A TCP socket on a loopback address; port 0 lets the system choose.
class TLoopbackListener {
public:
  // Port 0 lets the system pick a port, and getsockname reads back the one bound. Ok() is false
  // when bind or listen fails, for example when the port is taken. The destructor closes the
  // socket, which frees the port again.
  explicit TLoopbackListener(int port = 0) {
    FFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    FOk = bind(FFd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(FFd, 1) == 0;
    socklen_t len = sizeof a;
    getsockname(FFd, reinterpret_cast<sockaddr*>(&a), &len);
    FPort = ntohs(a.sin_port);
  }
  ~TLoopbackListener() { close(FFd); }
  bool Ok() const { return FOk; }
  int Port() const { return FPort; }

private:
  int FFd = -1;
  int FPort = 0;
  bool FOk = false;
};

// A first port of a run of count free ports.
int FreePortRun(int count) {
  // Takes a system-chosen port as the base and checks base+1 to base+count-1 by binding each one.
  // For count 3 and base 40000, that means 40001 and 40002. The listeners close at once, so the
  // ports are only known to be free at the moment of the check. After 50 failed attempts it
  // throws.
  for (int attempt = 0; attempt < 50; ++attempt) {
    int base = TLoopbackListener().Port();
    // Keeps the whole run below 65536.
    bool free = base + count < 65536;
    for (int i = 1; i < count && free; ++i) free = TLoopbackListener(base + i).Ok();
    if (free) return base;
  }
  throw std::runtime_error("no run of free ports");
}

// Whether a TCP connection to the address and port is taken.
bool Accepts(const char* address, int port) {
  // The connect succeeds only when something listens on that address and port, which shows where
  // the tunnel accepts connections.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, address, &a.sin_addr);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// The tunnel settings of a logon to the PostgreSQL test server through an
// SSH server, as a session file's section.
std::string TunnelSection(int sshPort, const std::string& user, const std::string& sshPassword) {
  return "[TargetDB]\nSavePassword=1\nPasswordEncrypted=1\nPassword=" + EncryptPassword(PgSetting("password")) +
         "\nServer=" + PgSetting("host") + "\nPort=" + PgSetting("port") + "\nUsername=" + PgSetting("user") +
         "\nDatabase=" + PgSetting("dbname") + "\nUseSSH=1\nSSHHost=127.0.0.1\nSSHPort=" + std::to_string(sshPort) +
         "\nSSHUserName=" + user + "\nSSHSavePassword=1\nSSHPasswordEncrypted=1\nSSHPassword=" +
         EncryptPassword(sshPassword) + "\n";
}

// current_database() only matches the setting if the connection really reached the PostgreSQL test
// server.
void ExpectPostgresWorks(TDacConnection& c) {
  ASSERT_TRUE(c.Connected());
  TDacQuery q(&c);
  q.SetSQL("SELECT current_database()");
  q.Open();
  EXPECT_EQ(q.Fields(0).AsString(), PgSetting("dbname"));
}

// Follows the advice of the refusal: the line it names goes into the file it names.
void AcceptKeyAsTheMessageSays(const std::string& message) {
  size_t fileAt = message.find("add this line to ");
  ASSERT_NE(fileAt, std::string::npos) << message;
  size_t fileEnd = message.find(":\r\n", fileAt);
  std::string file = message.substr(fileAt + 17, fileEnd - fileAt - 17);
  std::string line = message.substr(fileEnd + 3);
  WriteFileText(file, ReadFileText(file) + line + "\n");
}

class SSHTunnelTest : public ::testing::Test {
protected:
  // With a fresh per-user folder no host key is known yet. Each test gets its own test SSH server
  // that accepts kUser and kPassword.
  void SetUp() override {
    FOldHome = std::getenv("TALLOWIN_HOME");
    setenv("TALLOWIN_HOME", (FHome.Path() + "/").c_str(), 1);
    FServer = std::make_unique<TSshTestServer>(kUser, kPassword);
  }
  void TearDown() override {
    // The server is stopped before the per-user folder setting is restored.
    FServer.reset();
    setenv("TALLOWIN_HOME", FOldHome.c_str(), 1);
  }
  // A tunnel to the PostgreSQL server, its local ports from the given one.
  void Setup(TSSHConnection& ssh, int localPort) {
    // The tunnel goes to the test SSH server, and its remote end is the PostgreSQL port.
    ssh.HostName = "127.0.0.1";
    ssh.Port = FServer->Port();
    ssh.UserName = kUser;
    ssh.Password = kPassword;
    ssh.RemotePort = std::stoi(PgSetting("port"));
    ssh.LocalPort = localPort;
  }

  TempDir FHome{"tallowin-ssh"};
  std::string FOldHome;
  std::unique_ptr<TSshTestServer> FServer;
};

// Without OnConfirmHostKey an unknown key is refused and nothing is stored. Once the line from the
// message is appended, the same object connects, so the known keys are read again on each Connect.
TEST_F(SSHTunnelTest, UnknownHostKeyWithoutAWindowIsRefusedSayingHowToAcceptIt) {
  TSSHConnection ssh;
  Setup(ssh, FreePortRun(3));
  std::string message;
  try {
    ssh.Connect();
    ADD_FAILURE() << "connected";
  } catch (const Exception& e) {
    message = e.what();
  }
  // Keys are kept per host and port, so the message names the server by both.
  const std::string keyName = SshHostKeyName("127.0.0.1", FServer->Port());
  EXPECT_NE(message.find("The host key of the SSH server " + keyName + " is not known yet"), std::string::npos)
      << message;
  EXPECT_FALSE(ssh.IsConnected());
  EXPECT_TRUE(ssh.KeyStorage().FindKey(keyName).IsEmpty());
  AcceptKeyAsTheMessageSays(message);
  ssh.Connect();
  EXPECT_TRUE(ssh.IsConnected());
}

TEST_F(SSHTunnelTest, AWindowIsAskedOnceAndItsAnswerKept) {
  // A "no" asks once, throws and stores nothing. A "yes" asks once across a reconnect, and a new
  // connection then needs no window because the key is kept in the per-user folder.
  for (bool answer : {false, true}) {
    SCOPED_TRACE(answer);
    TSSHConnection ssh;
    Setup(ssh, FreePortRun(3));
    int asked = 0;
    ssh.OnConfirmHostKey = [&](const std::string& question) {
      ++asked;
      // rfind(..., 0) == 0 checks that the question starts with this text.
      EXPECT_EQ(question.rfind("The authenticity of server can not be verified.\r\n"
                               "Fingerprint for the key received from server: ",
                               0),
                0u);
      EXPECT_NE(question.find(".\r\nKey length: 256 bits.\r\nAre you sure you want to continue connecting?"),
                std::string::npos)
          << question;
      return answer;
    };
    if (!answer) {
      EXPECT_THROW(ssh.Connect(), Exception);
      EXPECT_TRUE(ssh.KeyStorage().FindKey(SshHostKeyName("127.0.0.1", FServer->Port())).IsEmpty());
      EXPECT_EQ(asked, 1);
      continue;
    }
    ssh.Connect();
    ssh.Disconnect();
    ssh.Connect();
    EXPECT_TRUE(ssh.IsConnected());
    EXPECT_EQ(asked, 1);
    TSSHConnection later;
    Setup(later, FreePortRun(3));
    later.Connect();  // no window: the key is known now
    EXPECT_TRUE(later.IsConnected());
  }
}

TEST_F(SSHTunnelTest, AChangedHostKeyIsRefusedEvenWithAWindow) {
  TSSHConnection ssh;
  Setup(ssh, FreePortRun(3));
  // The folder is created so AddKey can write its file. The stored key is not the server's, so
  // Connect refuses without asking, even though the handler would say yes.
  std::filesystem::create_directories(FHome.Path());
  ssh.KeyStorage().AddKey(SshHostKeyName("127.0.0.1", FServer->Port()),
                          TScKey("ssh-ed25519", "AAAAC3NzaC1lZDI1NTE5AAAAIBfVfhLcAT8tVJ3QH5cFeAU4c1oGqWnVtd0kV3iV0Fpi"));
  int asked = 0;
  ssh.OnConfirmHostKey = [&](const std::string&) { return ++asked > 0; };
  try {
    ssh.Connect();
    ADD_FAILURE() << "connected";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("differs from the key accepted before"), std::string::npos) << e.what();
  }
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(ssh.IsConnected());
}

TEST_F(SSHTunnelTest, LocalPortMovesOnPastPortsInUse) {
  TSSHConnection fresh;
  // 4217 is the default local port.
  EXPECT_EQ(fresh.LocalPort, 4217);

  int base = FreePortRun(6);
  TSSHConnection ssh;
  Setup(ssh, base);
  ssh.OnConfirmHostKey = [](const std::string&) { return true; };
  {
    // With base and base+1 taken, Connect settles on base+2 and writes it back into LocalPort.
    // FreePortRun(6) leaves room up to base+5.
    TLoopbackListener a(base), b(base + 1);
    ssh.Connect();
    EXPECT_EQ(ssh.LocalPort, base + 2);
    EXPECT_TRUE(ssh.IsConnected());
  }
  ssh.Disconnect();
  Setup(ssh, base);
  {
    // With three ports taken in this run, Connect fails with the bind error, and LocalPort is left
    // at base+3.
    TLoopbackListener a(base), b(base + 1), c(base + 2);
    try {
      ssh.Connect();
      ADD_FAILURE() << "connected";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Can not use SSH tunneling: bind listen port error.");
    }
    EXPECT_EQ(ssh.LocalPort, base + 3);
  }
  // The next attempt goes on from where the last one stopped.
  TLoopbackListener a(base);
  ssh.Connect();
  EXPECT_EQ(ssh.LocalPort, base + 3);
  EXPECT_TRUE(Accepts("127.0.0.1", base + 3));
}

// The forwarded port leads to the database without an SSH logon: it must not
// be reachable from any other address than the loopback one.
TEST_F(SSHTunnelTest, TheForwardedPortListensOnLoopbackOnly) {
  TSSHConnection ssh;
  Setup(ssh, FreePortRun(3));
  ssh.OnConfirmHostKey = [](const std::string&) { return true; };
  ssh.Connect();
  EXPECT_TRUE(Accepts("127.0.0.1", ssh.LocalPort));
  EXPECT_FALSE(Accepts("127.0.0.2", ssh.LocalPort));
  EXPECT_FALSE(ssh.Channel().GatewayPorts());
}

TEST_F(SSHTunnelTest, SessionSectionLogsOnThroughTheTunnel) {
  std::string session = FHome.File("load.xlf");
  WriteFileText(session, TunnelSection(FServer->Port(), kUser, kPassword));
  TDBLogon logon("PostgreSQL");
  logon.SSHConnection()->LocalPort = FreePortRun(3);
  logon.SSHConnection()->OnConfirmHostKey = [](const std::string&) { return true; };
  ASSERT_TRUE(logon.LogonViaIni(session, "TargetDB"));
  EXPECT_EQ(logon.Connection()->Server(), "127.0.0.1");
  EXPECT_EQ(logon.Connection()->Port(), logon.SSHConnection()->LocalPort);
  EXPECT_EQ(logon.SSHConnection()->RemotePort, std::stoi(PgSetting("port")));
  ExpectPostgresWorks(*logon.Connection());
  EXPECT_GE(FServer->ForwardsOpened(), 1);
  EXPECT_TRUE(logon.GetLogonOption()->UseSSH);
  // Logoff closes both the database connection and the SSH tunnel.
  logon.Logoff();
  EXPECT_FALSE(logon.SSHConnection()->IsConnected());
  EXPECT_FALSE(logon.Connection()->Connected());
}

TEST_F(SSHTunnelTest, SshFailuresOfASessionLogonSayWhere) {
  std::string session = FHome.File("load.xlf");
  // A wrong SSH password makes the logon fail. The error names the database and says "At SSH
  // connect:" before the SSH error, and the database connection is never made.
  WriteFileText(session, TunnelSection(FServer->Port(), kUser, "wrong"));
  TDBLogon logon("PostgreSQL");
  logon.SSHConnection()->LocalPort = FreePortRun(3);
  logon.SSHConnection()->OnConfirmHostKey = [](const std::string&) { return true; };
  try {
    logon.LogonViaIni(session, "TargetDB");
    ADD_FAILURE() << "logged on";
  } catch (const Exception& e) {
    std::string prefix = "Can not via ini login database " + PgSetting("dbname") + ". At SSH connect: ";
    EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix) << e.what();
    EXPECT_NE(std::string(e.what()).find("authentication failed"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(logon.Connection()->Connected());
}

// ---- OpenSSH ----

// An OpenSSH server of the test's own (tests/support/openssh-server).
class TOpenSshServer {
public:
  // Picks a free loopback port and runs the server script with "start", its run folder and that
  // port, sending all output to start.log. On exit status 0, ssh.env is read as name=value lines,
  // which Setting() looks up (port, user, password).
  TOpenSshServer() : FState("tallowin-sshd") {
    FPort = TLoopbackListener().Port();
    std::string cmd = std::string("'") + TALLOWIN_OPENSSH_SERVER + "' start '" + FState.Path() + "/run' " +
                      std::to_string(FPort) + " >'" + FState.Path() + "/start.log' 2>&1";
    int rc = std::system(cmd.c_str());
    FStatus = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    if (FStatus == 0) FSettings.SetText(ReadFileText(FState.Path() + "/run/ssh.env"));
  }
  ~TOpenSshServer() {
    // Runs "stop" whatever the start status was.
    std::string cmd = std::string("'") + TALLOWIN_OPENSSH_SERVER + "' stop '" + FState.Path() + "/run'";
    [[maybe_unused]] int rc = std::system(cmd.c_str());
  }
  // 0 started, 77 not available here, else failed.
  int Status() const { return FStatus; }
  std::string StartLog() const { return ReadFileText(FState.Path() + "/start.log"); }
  std::string Setting(const std::string& name) const { return FSettings.Values(name); }

private:
  TempDir FState;
  int FPort = 0;
  int FStatus = -1;
  TStringList FSettings;
};

TEST(OpenSshTunnelTest, SessionSectionLogsOnThroughOpenSsh) {
  TempDir home("tallowin-openssh-home");
  std::string oldHome = std::getenv("TALLOWIN_HOME");
  // The per-user folder is a fresh temporary one, so the OpenSSH server's key is unknown at first.
  setenv("TALLOWIN_HOME", (home.Path() + "/").c_str(), 1);
  TOpenSshServer sshd;
  if (sshd.Status() == 77) {
    // GTEST_SKIP returns from the test, so TALLOWIN_HOME is restored before it.
    setenv("TALLOWIN_HOME", oldHome.c_str(), 1);
    GTEST_SKIP() << "no OpenSSH server here (the tunnel is tested through the test SSH server): " << sshd.StartLog();
  }
  ASSERT_EQ(sshd.Status(), 0) << sshd.StartLog();
  std::string session = home.File("load.xlf");
  WriteFileText(session, TunnelSection(std::stoi(sshd.Setting("port")), sshd.Setting("user"), sshd.Setting("password")));
  {
    // From a session file nobody can be asked about the server's key.
    TDBLogon logon("PostgreSQL");
    // This first logon sets no OnConfirmHostKey, so the unknown key must be refused. It is scoped
    // so it is destroyed before the second logon.
    logon.SSHConnection()->LocalPort = FreePortRun(3);
    std::string message;
    try {
      logon.LogonViaIni(session, "TargetDB");
      ADD_FAILURE() << "logged on";
    } catch (const Exception& e) {
      message = e.what();
    }
    EXPECT_NE(message.find("At SSH connect: The host key of the SSH server " +
                           SshHostKeyName("127.0.0.1", std::stoi(sshd.Setting("port"))) + " is not known yet"),
              std::string::npos)
        << message;
    AcceptKeyAsTheMessageSays(message);
  }
  // A new logon after the key was added: the key is now known, so it logs on and reaches the
  // database through the tunnel.
  TDBLogon logon("PostgreSQL");
  logon.SSHConnection()->LocalPort = FreePortRun(3);
  ASSERT_TRUE(logon.LogonViaIni(session, "TargetDB"));
  EXPECT_EQ(logon.Connection()->Port(), logon.SSHConnection()->LocalPort);
  ExpectPostgresWorks(*logon.Connection());
  logon.Logoff();
  setenv("TALLOWIN_HOME", oldHome.c_str(), 1);
}

}  // namespace
