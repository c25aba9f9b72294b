#include "db/DBFacade.h"

#include "dac/DacConnection.h"
#include "db/DBLogon.h"
#include "db/DBObjectFactory.h"

bool TDBFacade::Logoff() {
  if (FFactory) FFactory->GetLogon()->Logoff();
  return !IsConnected();
}

bool TDBFacade::Logon() {
  Logoff();
  return FFactory && FFactory->GetLogon()->Logon();
}

bool TDBFacade::IsConnected() const {
  TDacConnection* c = FFactory ? FFactory->GetConnection() : nullptr;
  return c && c->Connected();
}
