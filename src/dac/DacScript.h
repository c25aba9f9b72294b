#pragma once
// A script of several statements run one after the other on a connection.
// It stops at the first failing statement (the ones before it stay
// executed; no transaction is opened), unless the error handler says go on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dac/DacConnection.h"
#include "dac/DacError.h"
#include "dac/DacParams.h"
#include "dac/DacSqlText.h"

class TDacQuery;

// What the script does after a failing statement: stop quietly (the handler
// has reported it), stop and raise the error, or go on with the next one.
enum TErrorAction { eaAbort, eaFail, eaContinue };

class TDacScript : private TDacConnectionClient {
public:
  using TErrorEvent = std::function<void(TDacScript& sender, const EDacError& error, const std::string& statement,
                                         TErrorAction& action)>;
  // After each statement: its affected rows, or -1 when it gave a result set.
  using TAfterExecuteEvent = std::function<void(TDacScript& sender, const std::string& statement, int64_t rowsAffected)>;

  TDacScript();
  explicit TDacScript(TDacConnection* connection);

  using TDacConnectionClient::Connection;
  using TDacConnectionClient::SetConnection;  // not owned

  const std::string& SQL() const { return FSQL; }
  // The parameter list follows the ":name" parameters of the plain statements.
  void SetSQL(std::string sql);
  TDacParams& Params() { return FParams; }

  // Where a statement that gives records opens them (not owned); without
  // one, such records are read and dropped.
  TDacQuery* DataSet() const { return FDataSet; }
  void SetDataSet(TDacQuery* dataSet) { FDataSet = dataSet; }

  // Called with action eaFail preset; the handler may change it or raise.
  TErrorEvent OnError;
  TAfterExecuteEvent AfterExecute;

  // Runs every statement; with no handler, or action eaFail, the failing
  // statement's EDacError leaves Execute.
  void Execute();

private:
  using TStatements = std::vector<TDacScriptStatement>;
  // The statements of the text as the dialect reads them, split once per
  // text and dialect.
  std::shared_ptr<const TStatements> Statements(const TDacSqlDialect& dialect);
  std::string FSQL;
  std::shared_ptr<const TStatements> FStatements;  // none until split
  TDacSqlDialect FSplitDialect;                    // the reading FStatements follows
  TDacParams FParams;
  TDacQuery* FDataSet = nullptr;
};
