#pragma once
// Runs a script on a connection. It stops at the first failing statement and
// raises the database's message; the statements before it stay executed.
#include <string>

#include "dac/DacScript.h"
#include "db/SqlExecutor.h"

class TDacConnection;

class TDacSqlExecutor : public TSqlExecutor {
public:
  TDacSqlExecutor();
  void SetConnection(TDacConnection* connection);  // not owned
  TDacConnection* GetConnection() const { return FConnection; }
  bool Execute(const std::string& sql) override;

private:
  TDacScript FScript;
  TDacConnection* FConnection = nullptr;
  bool FSuccess = true;
};
