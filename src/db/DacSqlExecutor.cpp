/*
 * Runs SQL scripts through one reusable script object on the connection that was set. Its error
 * handler marks the run failed and rethrows the database's error, so a failing statement raises
 * from Execute instead of returning false.
 */
#include "db/DacSqlExecutor.h"

#include "app/Log.h"
#include "dac/DacConnection.h"

TDacSqlExecutor::TDacSqlExecutor() {
  FScript.OnError = [this](TDacScript&, const EDacError& error, const std::string&, TErrorAction& action) {
    action = eaAbort;
    FSuccess = false;
    throw EDacError(error.Message(), error.SqlState(), error.NativeCode());
  };
}

void TDacSqlExecutor::SetConnection(TDacConnection* connection) { FConnection = connection; }

bool TDacSqlExecutor::Execute(const std::string& sql) {
  TLog::GetGlobalLogger()->Debug(sql);
  FSuccess = true;
  FScript.SetConnection(FConnection);
  FScript.SetSQL(sql);
  FScript.Execute();
  // A DBF connection is closed and opened again after every script, whether or not it succeeded.
  if (FConnection && FConnection->ProviderName() == "DBF") {
    FConnection->Disconnect();
    FConnection->Connect();
  }
  return FSuccess;
}
