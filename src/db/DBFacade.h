#pragma once
// The log-on and log-off front of one side, as the main window uses it.
class TDBObjectFactory;

class TDBFacade {
public:
  void SetDBObjectFactory(TDBObjectFactory* factory) { FFactory = factory; }  // not owned
  // Logs off, then connects with the connection's logon settings; true when connected.
  bool Logon();
  // Disconnects; true when no longer connected.
  bool Logoff();
  bool IsConnected() const;

private:
  TDBObjectFactory* FFactory = nullptr;
};
