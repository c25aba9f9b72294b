#include "dac/DacConnection.h"

#include <algorithm>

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
}

void TDacConnection::Disconnect() {
  if (!FSession) return;
  auto clients = FClients;
  for (auto* c : clients) c->ConnectionClosing();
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
  if (s.InTransaction()) throw EDacError("A transaction is already active.");
  s.StartTransaction();
}

void TDacConnection::Commit() {
  if (InTransaction())
    FSession->Commit();
  else if (Lost())
    // The server rolled the open work back when the session ended: saying
    // nothing here would report it as saved.
    throw EDacError("The connection to the server was lost: the work since the last commit is not saved.");
}

void TDacConnection::Rollback() {
  if (InTransaction()) FSession->Rollback();
}

int64_t TDacConnection::ExecSQL(const std::string& sql) { return Session().ExecuteDirect(sql); }

void TDacConnection::AddClient(TDacConnectionClient* client) {
  if (std::find(FClients.begin(), FClients.end(), client) == FClients.end()) FClients.push_back(client);
}

void TDacConnection::RemoveClient(TDacConnectionClient* client) {
  FClients.erase(std::remove(FClients.begin(), FClients.end(), client), FClients.end());
}
