// A statement that waits on another session's lock is cancelled from
// another thread (as a signal's watcher does) on every kind the layer
// speaks to: the server's cancel request, KILL QUERY, SQLite's lock wait,
// SQLCancel through ODBC. The statement fails at once and the connection
// goes on working. Statements begun after the signal (the run's ending
// work) have a longer grace; a cancel that takes long to reach the server keeps no lock the
// connections need, and spares the statement after the one it was meant for.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <mutex>
#include <stdexcept>
#include <vector>

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "dac/DacConnection.h"
#include "dac/DacError.h"
#include "dac/DacQuery.h"
#include "dac/DacTestSupport.h"
#include "support/WaitFor.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A table of one row on the target, which another session holds locked
// (SQLite: the whole file) until Release.
struct TLockedRow {
  // name: the test's own, as the tests of one server run side by side.
  TLockedRow(const TDacTarget& target, const std::string& name)
      : Target(target), Db(target), Table("cancel_" + name + "_" + target.Name) {
    Db.DropTable(Table);
    Db.Connection.ExecSQL("CREATE TABLE " + Table + " (id integer primary key, v varchar(20))");
    Db.Connection.ExecSQL("INSERT INTO " + Table + " VALUES (1, 'a')");
    Target.Setup(Other, Db.Folder.Path());
    Other.Connect();
    Hold();
  }
  ~TLockedRow() {
    Release();
    Other.Disconnect();
    Db.DropTable(Table);
  }
  void Hold() {
    Other.StartTransaction();
    Other.ExecSQL("UPDATE " + Table + " SET v = 'held' WHERE id = 1");
  }
  void Release() {
    if (Other.InTransaction()) Other.Rollback();
  }
  bool Sqlite() const { return Target.Name.find("SQLite") != std::string::npos; }
  // The server's number of the connection's session (0 on SQLite).
  int64_t SessionOf(TDacConnection& connection) { return Sqlite() ? 0 : SessionIdOf(connection); }
  // Whether the server shows the session's statement waiting for the row,
  // asked through the holder's connection (idle meanwhile). No server shows
  // SQLite's wait: there, once the statement surely waits by the clock
  // (SQLite's cancel ends its waits whenever they began).
  bool Waits(int64_t session, steady_clock::time_point begun) {
    if (Sqlite()) return steady_clock::now() >= begun + milliseconds(100);
    if (!FHolderId) FHolderId = SessionIdOf(Other);
    return WaitsForLock(Other, session, FHolderId);
  }
  // The statement that waits for the row.
  std::string Waiting(const std::string& value) const {
    return "UPDATE " + Table + " SET v = '" + value + "' WHERE id = 1";
  }
  TDacTarget Target;
  TDacTestDb Db;
  std::string Table;
  TDacConnection Other;

private:
  int64_t FHolderId = 0;
};

class DacCancel : public ::testing::TestWithParam<TDacTarget> {
protected:
  void SetUp() override {
    std::string missing = DacTargetMissing(GetParam());
    if (!missing.empty()) GTEST_SKIP() << missing;
    // SQLCancel reaches the driver, but Debian's SQLite ODBC driver goes on
    // waiting for the lock (its own time-out, 100 s).
    if (GetParam().Name == "OdbcSQLite") GTEST_SKIP() << "the SQLite ODBC driver does not end a lock wait on SQLCancel";
  }
};

TEST_P(DacCancel, AStatementWaitingOnALockIsCancelledAndTheConnectionGoesOn) {
  TLockedRow row(GetParam(), "wait");
  // The lock goes only after this: a statement that ends before did not wait
  // for it (however slow the machine, the deadline is no part of that).
  constexpr auto Deadline = std::chrono::seconds(30);
  const int64_t session = row.SessionOf(row.Db.Connection);
  std::atomic<bool> done{false}, released{false};
  std::thread canceller([&] {
    const auto begun = steady_clock::now();
    const auto end = begun + Deadline;
    // The signal comes while the statement waits for the lock.
    while (!done && steady_clock::now() < end && !row.Waits(session, begun))
      std::this_thread::sleep_for(milliseconds(5));
    const auto signalAt = steady_clock::now();
    while (!done && steady_clock::now() < end) {
      CancelLongDacCalls(signalAt, milliseconds(100), milliseconds(5000));
      std::this_thread::sleep_for(milliseconds(20));
    }
    // Not cancelled in time: the lock goes, so that the test ends.
    if (!done) {
      released = true;
      row.Release();
    }
  });
  const auto start = steady_clock::now();
  bool failed = false;
  std::string message;
  try {
    row.Db.Connection.ExecSQL(row.Waiting("waiting"));
  } catch (const EDacError& e) {
    failed = true;
    message = e.what();
  }
  const auto waited = steady_clock::now() - start;
  done = true;
  canceller.join();
  EXPECT_FALSE(released) << "the statement waiting on the other session's lock was not cancelled within 30 s";
  EXPECT_TRUE(failed) << "the cancelled statement did not fail";
  EXPECT_LT(waited, Deadline) << message;
  if (!released) row.Release();

  // The connection goes on, and the cancelled statement changed nothing.
  EXPECT_EQ(row.Db.Connection.ExecSQL("UPDATE " + row.Table + " SET v = 'b' WHERE id = 1"), 1);
  EXPECT_EQ(row.Db.Count(row.Table), 1);
}

TEST_P(DacCancel, AStatementBegunAfterTheSignalHasItsGraceBeforeItIsCancelled) {
  // The run's own ending work (the commit of the rows before the signal)
  // may take longer than the cancel's threshold for statements begun before
  // it: released within its grace it goes on and succeeds; still waiting
  // after it (a lock that does not go), it is cancelled too. SQLite's cancel
  // ends only a wait for a lock, never work under way: its waits are ended
  // as soon as any.
  const bool graced = GetParam().Name != "SQLite";
  struct Case {
    const char* value;
    bool released;  // the lock goes half-way through the grace
  };
  const Case cases[] = {{"ending work", true}, {"stuck", false}};
  constexpr auto Grace = milliseconds(2000);
  // Still waiting then, the statement is released: it was not cancelled.
  constexpr auto End = std::chrono::seconds(30);
  TLockedRow row(GetParam(), "grace");
  const int64_t session = row.SessionOf(row.Db.Connection);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    if (!row.Other.InTransaction()) row.Hold();
    const auto signalAt = steady_clock::now();
    std::atomic<bool> done{false};
    std::thread canceller([&] {
      const auto end = steady_clock::now() + End;
      while (!done && steady_clock::now() < end) {
        CancelLongDacCalls(signalAt, milliseconds(100), Grace);
        // The lock goes once the server shows the statement waiting for it,
        // well within the grace (SQLite's wait is cancelled before).
        if (c.released && graced && row.Other.InTransaction() && row.Waits(session, signalAt)) row.Release();
        std::this_thread::sleep_for(milliseconds(20));
      }
      row.Release();
    });
    const auto start = steady_clock::now();
    std::string message;
    try {
      EXPECT_EQ(row.Db.Connection.ExecSQL(row.Waiting(c.value)), 1);
    } catch (const EDacError& e) {
      message = e.what();
    }
    const auto waited = steady_clock::now() - start;
    done = true;
    canceller.join();
    if (!graced) {
      EXPECT_NE(message, "") << "SQLite's wait begun after the signal was not cancelled";
      EXPECT_LT(waited, Grace);
    } else if (c.released) {
      EXPECT_EQ(message, "") << "the statement begun after the signal was cancelled within its grace";
    } else {
      EXPECT_NE(message, "") << "the statement begun after the signal was not cancelled after its grace";
      EXPECT_GE(waited, Grace);
      EXPECT_LT(waited, End);
    }
  }
  if (!graced) return;
  TDacQuery q(&row.Db.Connection);
  q.SetSQL("SELECT v FROM " + row.Table);
  q.Open();
  EXPECT_EQ(q.Fields(0).AsString(), "ending work");
}

INSTANTIATE_TEST_SUITE_P(Targets, DacCancel, ::testing::ValuesIn(DacTargets()),
                         [](const auto& info) { return info.param.Name; });

TEST(DacCancelCommit, ACommitRunningWhenTheSignalComesHasTheGraceOfEndingWork) {
  // The commit of the rows written before the signal may already run when
  // the signal comes (a key checked at commit waits for a parent row that
  // another session holds): it is the run's ending work all the same, with
  // its grace counted from the signal, and cancelled once that is over.
  // (Through ODBC a commit is no statement that SQLCancel reaches.)
  const TDacTarget target = DacTargetNamed("PostgreSQL");
  TDacTestDb db(target);
  const std::string parent = "cancel_commit_p", child = "cancel_commit_c";
  db.DropTable(child);
  db.DropTable(parent);
  struct TDrop {
    TDacTestDb& Db;
    std::string Child, Parent;
    ~TDrop() {
      Db.DropTable(Child);
      Db.DropTable(Parent);
    }
  } drop{db, child, parent};
  db.Connection.ExecSQL("CREATE TABLE " + parent + " (id integer primary key)");
  db.Connection.ExecSQL("INSERT INTO " + parent + " VALUES (1)");
  db.Connection.ExecSQL("CREATE TABLE " + child + " (pid integer REFERENCES " + parent +
                        " (id) DEFERRABLE INITIALLY DEFERRED)");
  TDacConnection holder;
  target.Setup(holder, db.Folder.Path());
  holder.Connect();
  TDacConnection load;
  target.Setup(load, db.Folder.Path());
  load.Connect();
  TDacQuery waiting(&db.Connection);
  waiting.SetSQL("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND pid <> pg_backend_pid() "
                 "AND upper(query) LIKE 'COMMIT%'");
  for (const bool graceOver : {false, true}) {
    SCOPED_TRACE(graceOver ? "grace over" : "within its grace");
    holder.StartTransaction();
    holder.ExecSQL("SELECT * FROM " + parent + " WHERE id = 1 FOR UPDATE");
    load.StartTransaction();
    load.ExecSQL("INSERT INTO " + child + " VALUES (1)");
    std::string error;
    std::atomic<bool> done{false};
    std::thread commit([&] {
      try {
        load.Commit();
      } catch (const EDacError& e) {
        error = e.what();
      }
      done = true;
    });
    const bool waits = WaitFor([&] {
      waiting.Open();
      const bool seen = waiting.Fields(0).AsLargeInt() > 0;
      waiting.Close();
      return seen || done;
    });
    // The signal comes now, long after the commit began.
    const auto signalAt = steady_clock::now();
    const milliseconds grace = graceOver ? milliseconds(0) : std::chrono::hours(1);
    if (waits && !done) CancelLongDacCalls(signalAt, milliseconds(0), grace);
    // Cancelled, it ends while the parent row is still held.
    if (graceOver) {
      EXPECT_TRUE(WaitFor([&] { return done.load(); })) << "the commit was not cancelled within 5 s";
    }
    holder.Rollback();
    commit.join();
    EXPECT_TRUE(waits) << "the commit did not wait for the parent row within 5 s";
    if (graceOver) {
      EXPECT_NE(error, "") << "the commit still running after its grace was not cancelled";
      if (load.InTransaction()) load.Rollback();
    } else {
      EXPECT_EQ(error, "");
    }
    EXPECT_EQ(db.Count(child), 1);
  }
}

// A TCP relay on loopback in front of a server: each connection it takes is
// relayed both ways. While it holds, connections it takes are parked, their
// clients waiting for the server's first words, until it lets go.
class TRelay {
public:
  TRelay(const std::string& host, const std::string& port) : FHost(host), FPort(port) {
    FListener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (FListener < 0 || ::bind(FListener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(FListener, 8) != 0 || ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        ::pipe(FWake) != 0)
      throw std::runtime_error("the relay could not listen on loopback");
    FListenPort = ntohs(address.sin_port);
    FAcceptor = std::thread([this] { Accept(); });
  }
  ~TRelay() {
    Wake('q');
    FAcceptor.join();
    {
      std::lock_guard<std::mutex> hold(FLock);
      for (int fd : FSockets) ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& pump : FPumps) pump.join();
    for (int fd : FSockets) ::close(fd);
    for (int fd : FParked) ::close(fd);
    ::close(FListener);
    ::close(FWake[0]);
    ::close(FWake[1]);
  }
  int Port() const { return FListenPort; }
  void Hold(bool held) {
    FHeld = held;
    Wake('h');
  }
  int Parked() const { return FParkedCount; }

private:
  void Wake(char c) { (void)!::write(FWake[1], &c, 1); }
  void Accept() {
    for (;;) {
      if (!FHeld) {
        for (int client : FParked) Relay(client);
        FParked.clear();
        FParkedCount = 0;
      }
      pollfd p[2] = {{FWake[0], POLLIN, 0}, {FListener, POLLIN, 0}};
      if (::poll(p, 2, -1) < 0) return;
      if (p[0].revents) {
        char c = 0;
        if (::read(FWake[0], &c, 1) <= 0 || c == 'q') return;
      }
      if (!(p[1].revents & POLLIN)) continue;
      const int client = ::accept(FListener, nullptr, nullptr);
      if (client < 0) continue;
      if (FHeld) {
        FParked.push_back(client);
        FParkedCount = static_cast<int>(FParked.size());
      } else {
        Relay(client);
      }
    }
  }
  void Relay(int client) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int server = -1;
    if (::getaddrinfo(FHost.c_str(), FPort.c_str(), &hints, &found) == 0) {
      server = ::socket(found->ai_family, found->ai_socktype, 0);
      if (server >= 0 && ::connect(server, found->ai_addr, found->ai_addrlen) != 0) {
        ::close(server);
        server = -1;
      }
      ::freeaddrinfo(found);
    }
    if (server < 0) {
      ::close(client);
      return;
    }
    std::lock_guard<std::mutex> hold(FLock);
    FSockets.push_back(client);
    FSockets.push_back(server);
    FPumps.emplace_back([client, server] { Pump(client, server); });
  }
  static void Pump(int a, int b) {
    char buffer[16384];
    for (;;) {
      pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
      if (::poll(p, 2, -1) < 0) break;
      for (int i = 0; i < 2; ++i) {
        if (!p[i].revents) continue;
        const ssize_t n = ::read(p[i].fd, buffer, sizeof buffer);
        if (n <= 0) {
          ::shutdown(a, SHUT_RDWR);
          ::shutdown(b, SHUT_RDWR);
          return;
        }
        for (ssize_t sent = 0; sent < n;) {
          // The far side may have closed meanwhile: a plain write would
          // end the test program with SIGPIPE.
          const ssize_t w = ::send(p[1 - i].fd, buffer + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
          if (w <= 0) return;
          sent += w;
        }
      }
    }
  }

  std::string FHost, FPort;
  int FListener = -1;
  int FListenPort = 0;
  int FWake[2] = {-1, -1};
  std::atomic<bool> FHeld{false};
  std::atomic<int> FParkedCount{0};
  std::vector<int> FParked;  // of the acceptor thread
  std::mutex FLock;
  std::vector<int> FSockets;
  std::vector<std::thread> FPumps;
  std::thread FAcceptor;
};

// A statement of a load, run on a thread of its own.
struct TStatement {
  std::thread Thread;
  std::atomic<bool> Done{false};
  std::string Error;
  void Run(TDacConnection& c, const std::string& sql) {
    Thread = std::thread([this, &c, sql] {
      try {
        c.ExecSQL(sql);
      } catch (const EDacError& e) {
        Error = e.what();
      }
      Done = true;
    });
  }
  ~TStatement() {
    if (Thread.joinable()) Thread.join();
  }
};

// A load connected to the target through a relay: its first statement
// waits for the locked row, and the signal comes then, whose cancel opens a
// connection of its own that the relay holds.
struct TCancelHeldByRelay {
  TCancelHeldByRelay(const TDacTarget& target, const std::string& host, const std::string& port,
                     const std::string& name)
      : Relay(host, port), Row(target, name) {
    target.Setup(Load, Row.Db.Folder.Path());
    Load.SetServer("127.0.0.1");
    Load.SetPort(Relay.Port());
    Load.Connect();
    LoadSession = SessionIdOf(Load);
  }
  ~TCancelHeldByRelay() {
    Relay.Hold(false);
    Row.Release();
    if (Canceller.joinable()) Canceller.join();
  }
  // The load's statement waits for the row, as the server shows.
  bool Waits() {
    return WaitFor([&] { return Row.Waits(LoadSession, steady_clock::now()); });
  }
  // Runs the first statement and sends the cancel once it waits; says why not when the relay holds none.
  std::string Start() {
    First.Run(Load, Row.Waiting("first"));
    if (!Waits()) return "the load's first statement did not wait for the lock within 5 s";
    const auto signalAt = steady_clock::now();
    Relay.Hold(true);
    Canceller = std::thread([this, signalAt] {
      CancelLongDacCalls(signalAt, milliseconds(0), milliseconds(0));
      Cancelled = true;
    });
    if (!WaitFor([&] { return Relay.Parked() == 1; })) return "the cancel did not open its connection within 5 s";
    return std::string();
  }
  // The first statement ends by itself (the row goes) and the next one
  // begins, on the row held again.
  std::string NextBegins(TStatement& next) {
    Row.Release();
    if (!WaitFor([&] { return First.Done.load(); })) return "the first statement did not end within 5 s";
    if (!First.Error.empty()) return "the first statement failed: " + First.Error;
    Row.Hold();
    next.Run(Load, Row.Waiting("next"));
    return std::string();
  }
  TRelay Relay;
  TLockedRow Row;
  TDacConnection Load;
  int64_t LoadSession = 0;
  TStatement First;
  std::atomic<bool> Cancelled{false};
  std::thread Canceller;
};

TEST(DacCancelMySql, ACancelSlowToConnectHoldsNoLockAndSparesTheNextStatement) {
  // KILL QUERY goes over a connection of its own, which here the server is
  // slow to answer (a relay holds it). Meanwhile another connection opens
  // and closes at once; the statement it was meant for ends by itself and
  // the next one begins: once through, the cancel sees that and leaves the
  // next statement alone.
  const TDacTarget target = DacTargetNamed("MySQL");
  if (std::string why = DacTargetMissing(target); !why.empty()) GTEST_SKIP() << why;
  TCancelHeldByRelay held(target, MySqlSetting("host"), MySqlSetting("port"), "relay");
  // The signal comes while the first statement waits.
  ASSERT_EQ(held.Start(), "");

  // Another connection opens and closes while the cancel waits for its own.
  const TDacTarget sqlite = DacTargetNamed("SQLite");
  std::atomic<bool> connected{false};
  std::thread connecting([&] {
    TDacConnection c;
    sqlite.Setup(c, held.Row.Db.Folder.Path());
    c.Connect();
    c.Disconnect();
    connected = true;
  });
  // While the relay holds the cancel's connection, which it does until this
  // test lets it go.
  const bool inTime = WaitFor([&] { return connected.load(); }, std::chrono::seconds(20));
  if (!inTime) held.Relay.Hold(false);  // the cancel goes on, and the connection with it
  connecting.join();
  EXPECT_TRUE(inTime) << "a connection waited for the cancel's own connection to open";
  ASSERT_FALSE(held.Cancelled) << "the cancel was through before the relay let it go";

  // The first statement ends by itself; the next one waits for the lock.
  TStatement next;
  ASSERT_EQ(held.NextBegins(next), "");
  ASSERT_TRUE(held.Waits()) << "the load's next statement did not wait for the lock within 5 s";
  held.Relay.Hold(false);
  ASSERT_TRUE(WaitFor([&] { return held.Cancelled.load(); })) << "the cancel did not end within 5 s of getting through";
  EXPECT_FALSE(next.Done) << "the cancel ended the statement after the one it was meant for: " << next.Error;
  held.Row.Release();
  ASSERT_TRUE(WaitFor([&] { return next.Done.load(); })) << "the next statement did not end within 5 s";
  EXPECT_EQ(next.Error, "");
}

TEST(DacCancelPostgreSQL, ACancelSlowToReachTheServerHoldsBackTheNextStatementAndSparesIt) {
  // PostgreSQL's cancel request is sent as soon as its connection opens,
  // which here the server is slow to answer (a relay holds it): whether the
  // statement still runs can only be asked before. The statement it was
  // meant for ends by itself meanwhile; the next one (the commit of the rows
  // written before the signal) begins only once the cancel is through,
  // which then finds nothing to end, and is not cancelled.
  const TDacTarget target = DacTargetNamed("PostgreSQL");
  TCancelHeldByRelay held(target, PgSetting("host"), PgSetting("port"), "pgrelay");
  ASSERT_EQ(held.Start(), "");

  // The first statement ends by itself while the cancel is on its way.
  TStatement next;
  ASSERT_EQ(held.NextBegins(next), "");
  // It does not reach the server while the relay holds the cancel (the
  // cancel would end it): looked for as long as a statement takes to
  // arrive, and not seen.
  EXPECT_FALSE(held.Waits()) << "the next statement ran while a cancel meant for the one before was on its way";
  ASSERT_FALSE(held.Cancelled) << "the cancel was through before the relay let it go";
  held.Relay.Hold(false);
  ASSERT_TRUE(WaitFor([&] { return held.Cancelled.load(); })) << "the cancel did not end within 5 s of getting through";
  ASSERT_TRUE(held.Waits()) << "the next statement did not wait for the lock within 5 s of the cancel";
  EXPECT_FALSE(next.Done) << "the cancel ended the statement after the one it was meant for: " << next.Error;
  held.Row.Release();
  ASSERT_TRUE(WaitFor([&] { return next.Done.load(); })) << "the next statement did not end within 5 s";
  EXPECT_EQ(next.Error, "");
}

}  // namespace
