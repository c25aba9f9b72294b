#include "dac/DacConnection.h"

#include <algorithm>
#include <functional>
#include <mutex>

#include "app/ScopeExit.h"
#include "app/SysUtils.h"
#include "dac/DacError.h"
#include "dac/DacProvider.h"
#include "dac/DacSession.h"

TDacConnectionClient::~TDacConnectionClient() {
  if (FConnection) FConnection->RemoveClient(this);
}

void TDacConnectionClient::SetConnection(TDacConnection* connection) {
  if (connection == FConnection) return;
  ConnectionClosing();
  if (FConnection) FConnection->RemoveClient(this);
  FConnection = connection;
  if (FConnection) FConnection->AddClient(this);
}

void TDacConnectionClient::ConnectionDestroying() {
  ConnectionClosing();
  FConnection = nullptr;
}

namespace {
// The connected connections, for CancelLongDacCalls on another thread: a
// session is in the list only while it exists, and leaves it (waiting for a
// cancel in progress) before it goes.
std::mutex& LiveLock() {
  static std::mutex lock;
  return lock;
}
std::vector<TDacConnection*>& Live() {
  static std::vector<TDacConnection*> live;
  return live;
}

int64_t Ticks() { return std::chrono::steady_clock::now().time_since_epoch().count(); }
}  // namespace

TDacConnection::TDacConnection() = default;

TDacConnection::~TDacConnection() {
  try {
    Disconnect();
  } catch (...) {
  }
  // Clients may unregister themselves while being told; work on a copy.
  auto clients = FClients;
  FClients.clear();
  for (auto* c : clients) c->ConnectionDestroying();
}

bool TDacConnection::UseUnicode() const {
  std::string v = Trim(FSpecificOptions.Values("UseUnicode"));
  bool b = false;
  return !v.empty() && TryStrToBool(v, b) && b;
}

void TDacConnection::Connect() {
  if (FSession) return;
  if (FProviderName.empty()) throw EDacError("The connection has no provider name.");
  const TDacProvider* provider = FindDacProvider(FProviderName);
  if (!provider) throw EDacError(Format("Unknown provider \"%s\".", FProviderName));
  FSession = provider->Connect(*this);
  std::lock_guard<std::mutex> hold(LiveLock());
  Live().push_back(this);
}

void TDacConnection::Disconnect() {
  if (!FSession) return;
  auto clients = FClients;
  for (auto* c : clients) c->ConnectionClosing();
  {
    std::lock_guard<std::mutex> hold(LiveLock());
    Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end());
  }
  std::unique_ptr<TDacSession> session = std::move(FSession);
  // Work not committed is given up, never committed on the way out.
  if (session->InTransaction()) {
    try {
      session->Rollback();
    } catch (...) {
    }
  }
}

TDacSession& TDacConnection::Session() const {
  if (!FSession) throw EDacError("Connection is not connected.");
  return *FSession;
}

std::string TDacConnection::ServerVersion() const { return Session().ServerVersion(); }

std::string TDacConnection::GetCurrentSchema() const { return Session().CurrentSchema(); }

bool TDacConnection::InTransaction() const { return FSession && FSession->InTransaction(); }

bool TDacConnection::Lost() { return FSession && FSession->Lost(); }

void TDacConnection::StartTransaction() {
  TDacSession& s = Session();
  TCall call(*this);
  if (s.InTransaction()) throw EDacError("A transaction is already active.");
  s.StartTransaction();
}

void TDacConnection::Commit() {
  TCall call(*this, true);
  if (InTransaction())
    FSession->Commit();
  else if (Lost())
    // The server rolled the open work back when the session ended: saying
    // nothing here would report it as saved.
    throw EDacError("The connection to the server was lost: the work since the last commit is not saved.");
}

void TDacConnection::Rollback() {
  TCall call(*this);
  if (InTransaction()) FSession->Rollback();
}

int64_t TDacConnection::ExecSQL(const std::string& sql) {
  TDacSession& s = Session();
  TCall call(*this);
  return s.ExecuteDirect(sql);
}

void TDacConnection::AddClient(TDacConnectionClient* client) {
  if (std::find(FClients.begin(), FClients.end(), client) == FClients.end()) FClients.push_back(client);
}

void TDacConnection::RemoveClient(TDacConnectionClient* client) {
  FClients.erase(std::remove(FClients.begin(), FClients.end(), client), FClients.end());
}

TDacConnection::TCall::TCall(TDacConnection& connection, bool commit) : FConnection(connection) {
  if (FConnection.FCallDepth++ == 0) {
    // A cancel on its way for the call before goes first.
    std::lock_guard<std::mutex> wait(FConnection.FCalls->Cancelling);
    // The number first: a reader that sees this start sees this call's number.
    FConnection.FCalls->Number.fetch_add(1);
    FConnection.FCalls->Commit.store(commit);
    FConnection.FCalls->Start.store(Ticks());
  }
}

TDacConnection::TCall::~TCall() {
  if (--FConnection.FCallDepth == 0) FConnection.FCalls->Start.store(0);
}

void CancelLongDacCalls(std::chrono::steady_clock::time_point signalAt, std::chrono::milliseconds minimum,
                        std::chrono::milliseconds ending) {
  using std::chrono::steady_clock;
  const int64_t now = Ticks();
  const int64_t signal = signalAt.time_since_epoch().count();
  const int64_t least = std::chrono::duration_cast<steady_clock::duration>(minimum).count();
  const int64_t grace = std::chrono::duration_cast<steady_clock::duration>(ending).count();
  const int64_t again = std::chrono::duration_cast<steady_clock::duration>(std::chrono::seconds(1)).count();
  struct TCancel {
    std::unique_ptr<TDacCancelRequest> Request;
    std::shared_ptr<TDacConnection::TCalls> Calls;
    uint64_t Call;
  };
  std::vector<TCancel> cancels;
  {
    std::lock_guard<std::mutex> hold(LiveLock());
    for (TDacConnection* c : Live()) {
      const std::shared_ptr<TDacConnection::TCalls>& calls = c->FCalls;
      const uint64_t call = calls->Number.load();
      const int64_t start = calls->Start.load();
      const bool commit = calls->Commit.load();
      if (start == 0 || calls->Number.load() != call) continue;
      if (start <= signal ? now - signal < least : now - start < least) continue;
      // A cancel that came before the server saw the statement (or that the
      // statement did not heed) is sent again.
      if (call == c->FCancelledCall && now - c->FCancelledAt < again) continue;
      std::unique_ptr<TDacCancelRequest> request = c->FSession->CancelRequest();
      if (!request) continue;
      // Ending work that does more than wait is not cut short before its
      // grace: a commit's, begun before the signal, counts from the signal.
      if ((start > signal || commit) && !request->EndsOnlyWaits() && now - std::max(start, signal) < grace) continue;
      c->FCancelledCall = call;
      c->FCancelledAt = now;
      cancels.push_back({std::move(request), calls, call});
    }
  }
  // Sent without the lock: opening a connection for a cancel may take
  // seconds, while the runs' threads connect and disconnect.
  for (TCancel& cancel : cancels) {
    // Still this call: one runs, and no other began since. Once it said so,
    // the next call waits until the cancel is sent.
    std::unique_lock<std::mutex> held(cancel.Calls->Cancelling, std::defer_lock);
    cancel.Request->Send([&cancel, &held] {
      if (!held.owns_lock()) held.lock();
      return cancel.Calls->Start.load() != 0 && cancel.Calls->Number.load() == cancel.Call;
    });
  }
}

namespace {
std::function<void()>& LockWaitHook() {
  static std::function<void()> hook;
  return hook;
}
thread_local bool InLockWaitHook = false;
}  // namespace

void SetDacLockWaitHook(std::function<void()> hook) { LockWaitHook() = std::move(hook); }

void RunDacLockWaitHook() {
  if (!LockWaitHook() || InLockWaitHook) return;
  InLockWaitHook = true;
  TScopeExit reset([] { InLockWaitHook = false; });
  LockWaitHook()();
}

bool InDacLockWait() { return InLockWaitHook; }
