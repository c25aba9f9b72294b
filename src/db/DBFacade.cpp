/*
 * Connects and disconnects the connection of the bound factory, reading it anew on each call. With
 * no factory or no connection, Logon and IsConnected give false and Logoff gives true.
 */
#include "db/DBFacade.h"

#include "dac/DacConnection.h"
#include "db/DBObjectFactory.h"

bool TDBFacade::Logoff() {
  TDacConnection* c = FFactory ? FFactory->GetConnection() : nullptr;
  if (c) c->Disconnect();
  return !IsConnected();
}

bool TDBFacade::Logon() {
  Logoff();
  TDacConnection* c = FFactory ? FFactory->GetConnection() : nullptr;
  if (c) c->Connect();
  return IsConnected();
}

bool TDBFacade::IsConnected() const {
  TDacConnection* c = FFactory ? FFactory->GetConnection() : nullptr;
  return c && c->Connected();
}
