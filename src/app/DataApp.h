#pragma once
// Adds the start-up defaults and the two sides' connections.
#include "App.h"

class TDacConnection;

class TDataApp : public TApp {
public:
  // The singleton as TDataApp; raises "TDataApp not create." when none exists.
  static TDataApp* Instance();

  void InitDefaults() override;
  virtual TDacConnection* GetSourceConnection() = 0;
  virtual TDacConnection* GetDestConnection() = 0;
};
