#pragma once
// A connection to one database through the provider named by ProviderName
// ("SQLite", "PostgreSQL", "Redshift", "MySQL", "ODBC", "Oracle",
// "SQL Server", "DB2", "Access"; "DBF" is refused on this platform).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/StringList.h"

class TDacConnection;
class TDacSession;

// Objects that work on a connection (queries, scripts, metadata reads,
// loaders): they use it without owning it, and hear of its disconnection
// and destruction.
class TDacConnectionClient {
public:
  TDacConnectionClient(const TDacConnectionClient&) = delete;
  TDacConnectionClient& operator=(const TDacConnectionClient&) = delete;

  TDacConnection* Connection() const { return FConnection; }
  // Works on another connection from now on (none: detached); what was
  // bound to the old one is dropped first (ConnectionClosing).
  void SetConnection(TDacConnection* connection);

protected:
  TDacConnectionClient() = default;
  // Detaches from the connection.
  virtual ~TDacConnectionClient();
  // The session ends, or the client moves to another connection: drop
  // everything bound to the session (prepared statements, open results).
  virtual void ConnectionClosing() {}

private:
  friend class TDacConnection;
  // The connection object itself goes away: close and forget it.
  void ConnectionDestroying();
  TDacConnection* FConnection = nullptr;
};

class TDacConnection {
public:
  TDacConnection();
  // Disconnects (an open transaction is rolled back) and detaches every client.
  ~TDacConnection();
  TDacConnection(const TDacConnection&) = delete;
  TDacConnection& operator=(const TDacConnection&) = delete;

  // Logon settings; they take effect at the next Connect.
  const std::string& ProviderName() const { return FProviderName; }
  void SetProviderName(std::string v) { FProviderName = std::move(v); }
  const std::string& Server() const { return FServer; }
  void SetServer(std::string v) { FServer = std::move(v); }
  int Port() const { return FPort; }  // 0: the client's default
  void SetPort(int v) { FPort = v; }
  const std::string& Database() const { return FDatabase; }
  void SetDatabase(std::string v) { FDatabase = std::move(v); }
  const std::string& Username() const { return FUsername; }
  void SetUsername(std::string v) { FUsername = std::move(v); }
  const std::string& Password() const { return FPassword; }
  void SetPassword(std::string v) { FPassword = std::move(v); }
  // There is no interactive prompt here; kept for the callers that set it.
  bool LoginPrompt() const { return FLoginPrompt; }
  void SetLoginPrompt(bool v) { FLoginPrompt = v; }
  // name=value options: "UseUnicode" ("True" gives wide text field kinds),
  // "ODBCDriver" (driver of the ODBC-based kinds), and the options callers
  // keep here for themselves ("DBFFormat", "Direct", "CharLength", "ConnectMode").
  TStringList& SpecificOptions() { return FSpecificOptions; }
  const TStringList& SpecificOptions() const { return FSpecificOptions; }
  // True when "UseUnicode" is set and reads as true.
  bool UseUnicode() const;

  // Errors raise EDacError with the client's message (no password in it).
  void Connect();
  void Disconnect();
  bool Connected() const { return FSession != nullptr; }
  void SetConnected(bool v) { v ? Connect() : Disconnect(); }

  // Server product and version, e.g. "PostgreSQL 15.4", "SQLite 3.40.1",
  // "Microsoft SQL Server 16.00.1000" (ODBC: DBMS name and version).
  std::string ServerVersion() const;
  // The schema unqualified names resolve to ("main" for SQLite, the current
  // database for MySQL).
  std::string GetCurrentSchema() const;

  // Transactions. StartTransaction raises EDacError when one is active;
  // Commit and Rollback without one do nothing (Commit raises when the session
  // was lost, as its work is gone). InTransaction is what the
  // client reports, so it also sees "BEGIN" and "COMMIT" run as SQL text
  // (ODBC: the driver's manual commit mode only).
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;
  // Connected, but the server ended the session or the link broke.
  bool Lost();

  // Runs a statement without parameters; returns the affected rows (0 when
  // the statement reports none), or -1 when it gave records (dropped).
  int64_t ExecSQL(const std::string& sql);

  // The live session; raises EDacError "Connection is not connected." when
  // there is none. For the layer's own classes.
  TDacSession& Session() const;
  void AddClient(TDacConnectionClient* client);
  void RemoveClient(TDacConnectionClient* client);

  // Marks a call into the session that may wait on the server (a statement,
  // a fetch, a commit), so that CancelLongDacCalls can find it; calls inside
  // it count as part of it. On the connection's own thread.
  class TCall {
  public:
    // commit: the call commits (the grace of ending work, whenever it began).
    explicit TCall(TDacConnection& connection, bool commit = false);
    ~TCall();
    TCall(const TCall&) = delete;
    TCall& operator=(const TCall&) = delete;

  private:
    TDacConnection& FConnection;
  };

private:
  friend void CancelLongDacCalls(std::chrono::steady_clock::time_point, std::chrono::milliseconds,
                                 std::chrono::milliseconds);
  std::string FProviderName, FServer, FDatabase, FUsername, FPassword;
  int FPort = 0;
  bool FLoginPrompt = false;
  TStringList FSpecificOptions;
  std::unique_ptr<TDacSession> FSession;
  std::vector<TDacConnectionClient*> FClients;
  int FCallDepth = 0;
  // Read by the thread that cancels, also after the connection is gone (a
  // cancel request asks whether its call still runs): which call runs and
  // when the outermost call began (steady clock ticks, 0 while none runs).
  struct TCalls {
    std::atomic<int64_t> Start{0};
    std::atomic<uint64_t> Number{0};
    std::atomic<bool> Commit{false};  // the call running commits
    // Held by a cancel from the moment it found its call still running
    // until it is sent: no new call begins meanwhile, so that a cancel slow
    // to reach the server ends the call it was meant for or nothing, never
    // the next one (the commit of the rows written before the signal).
    std::mutex Cancelling;
  };
  std::shared_ptr<TCalls> FCalls = std::make_shared<TCalls>();
  // Of that thread alone (under the list's lock): the call last cancelled and when.
  uint64_t FCancelledCall = 0;
  int64_t FCancelledAt = 0;
};

// For a thread of its own that ends a run on request (a signal) while the
// run's thread waits: cancels every call of this process's connections that
// began before the signal and still runs minimum after it, such as a
// statement waiting on a lock, and again every second while it still runs.
// Calls that end within minimum of the signal end by themselves. Calls
// begun after the signal are the run's own ending work (the commit of the
// rows written before it, which may take a while to check): they are
// cancelled only once they have run for ending, when they too wait on
// something that does not come (at minimum where the cancel ends only lock
// waits, never work under way). A commit is ending work also when it began
// before the signal: its grace counts from the signal. The cancel is sent
// outside any lock the connections' threads take, except that a
// connection's next call waits for a cancel that found its call running.
void CancelLongDacCalls(std::chrono::steady_clock::time_point signalAt, std::chrono::milliseconds minimum,
                        std::chrono::milliseconds ending);

// Run again and again, on the waiting thread, while a statement waits for a
// lock that another connection holds on the database file (SQLite's wait):
// the window repaints there instead of standing still. It must not use the
// database (the waiting connection is inside its call). Null: the wait only
// sleeps.
void SetDacLockWaitHook(std::function<void()> hook);
// Runs the hook, when one is set and is not running already (the providers'
// wait loops call it).
void RunDacLockWaitHook();
// True while the hook runs: whatever would read from a database then waits
// (a grid reads its next rows later).
bool InDacLockWait();
