#pragma once
// An SQL statement on a connection: parameters, prepare, execution (also of
// parameter arrays), and the records of a result set.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/StringList.h"
#include "dac/DacConnection.h"
#include "dac/DacDataSet.h"
#include "dac/DacParams.h"
#include "dac/DacSqlText.h"

class TDacStatement;
class TDacCursor;

class TDacQuery : public TDacDataSet, private TDacConnectionClient {
public:
  TDacQuery();
  explicit TDacQuery(TDacConnection* connection);
  ~TDacQuery() override;

  using TDacConnectionClient::Connection;
  using TDacConnectionClient::SetConnection;  // not owned

  const std::string& SQL() const { return FSQL; }
  // Closes and unprepares; the parameter list follows the new text (values of
  // surviving names are kept).
  void SetSQL(std::string sql);
  // When off, ":name" is not a parameter (text sent as written).
  bool ParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool v);

  // The parameters as the connected server reads the text (as a neutral
  // reading until then); values stay with their names when that changes.
  TDacParams& Params();
  const TDacParams& Params() const { return FParams; }
  TDacParam& ParamByName(std::string_view name) { return Params().ParamByName(name); }

  // Prepares the statement; later executions reuse it until UnPrepare, a new
  // SQL text or the connection's end. (PostgreSQL prepares on the server at
  // the first execution, when the parameters' types are known: errors of
  // the text show there.)
  void Prepare();
  void UnPrepare();
  bool Prepared() const { return FStatement != nullptr && FPreparedByUser; }

  // Runs the statement once with the parameters' scalar values.
  void Execute();
  void ExecSQL() { Execute(); }
  // Runs it for array rows offset .. offset+iters-1 of every parameter, as
  // one unit of work: when a row fails, none of these rows stays written and
  // EDacError carries the failing row's message (in a transaction the caller
  // opened on an ODBC connection, which has no savepoints, the caller's
  // rollback undoes them). EDacError when a parameter's array is shorter
  // than offset + iters.
  void Execute(int iters, int offset = 0);
  // Deferred execution of a prepared statement. StageExecute takes array
  // rows offset .. offset+iters-1 of the parameters for an execution that
  // StartExecute sends later, and returns true: the parameters' values may
  // change at once, and an execution started before may be waited for in
  // between. false: nothing was taken (the statement is not prepared or its
  // kind cannot defer: Execute runs the rows). StartExecute sends the staged
  // rows; the server writes them while the caller prepares the next.
  // WaitExecute completes the started execution: its rows in RowsAffected,
  // or its error raised (nothing happens when none is pending). An outcome
  // not waited for is raised by the query's next execution.
  bool StageExecute(int iters, int offset = 0);
  void StartExecute();
  void WaitExecute();
  bool ExecutePending() const { return FExecutePending; }
  // Rows written by the last execution (all array rows together).
  int64_t RowsAffected() const { return FRowsAffected; }

  // Record counting: on Open, a count query over the statement gives
  // RecordCount at once (its error reaches the caller of Open).
  bool QueryRecCount() const { return FQueryRecCount; }
  void SetQueryRecCount(bool v) { FQueryRecCount = v; }
  // "FetchAll": "True" (the default) reads every record on Open; "False"
  // reads them as the records are visited.
  TStringList& SpecificOptions() { return FSpecificOptions; }
  int RecordCount() const override;

  // Cached updates (chosen while the query is closed): records are edited,
  // inserted and deleted in memory, and ApplyUpdates writes the changes to
  // the updating table in one transaction, each row found by its key fields
  // through bound parameters. A failed apply leaves every change pending.
  bool CachedUpdates() const { return TrackUpdates(); }
  void SetCachedUpdates(bool v) { SetTrackUpdates(v); }
  // The table the changes go to, as SQL text; empty: the one table named in
  // a plain "SELECT ... FROM table" statement.
  const std::string& UpdatingTable() const { return FUpdatingTable; }
  void SetUpdatingTable(std::string v);
  // Key field names separated by ";"; empty: the table's primary key.
  const std::string& KeyFields() const { return FKeyFields; }
  void SetKeyFields(std::string v);
  // Whether records may be changed: open, buffered, with cached updates,
  // and a table to write to.
  bool CanModify() const;
  // The table the changes would go to (empty when there is none).
  std::string ResolvedUpdatingTable() const;
  // Record editing (EDacError when CanModify is false). Edit and Delete
  // also need the key: a table without one refuses them, as a change could
  // not be written to its one row.
  void Append();
  void Insert() { Append(); }
  void Edit();
  void Post() { TDacDataSet::Post(); }
  void Cancel() { TDacDataSet::Cancel(); }
  void Delete();
  void ApplyUpdates();
  void CancelUpdates() { CancelCachedUpdates(); }

protected:
  void InternalOpen() override;
  void InternalClose() override;
  bool FetchRow(std::vector<TDacValue>& row) override;
  bool FetchAllOnOpen() const override;

private:
  void ConnectionClosing() override;
  TDacConnection& CheckConnection() const;
  void Reparse();
  TDacParsedSql ParseForSession(TDacConnection& c);
  TDacStatement& EnsureStatement();
  void DropTemporaryStatement();
  void CheckArrayRows(int iters, int offset) const;
  void DropStatement();
  bool FExecutePending = false;  // StartExecute's outcome is still to be read
  bool FStaged = false;          // StageExecute took rows not sent yet
  std::string FSQL;
  bool FParamCheck = true;
  TDacParams FParams;
  std::unique_ptr<TDacStatement> FStatement;
  bool FPreparedByUser = false;
  std::unique_ptr<TDacCursor> FCursor;
  int64_t FRowsAffected = 0;
  bool FQueryRecCount = false;
  int FCountedRecords = -1;
  TStringList FSpecificOptions;
  TDacSqlDialect FParsedDialect;  // the reading FParams follows
  std::string FUpdatingTable;
  std::string FKeyFields;
  // The key's field indexes, read once per open (-1: not read yet).
  std::vector<int> FKeyIndexes;
  bool FKeyRead = false;
  std::string FSelectedTable;  // DacSelectedTable of the open statement
  void CheckModify() const;
  const std::vector<int>& KeyIndexes();
};

// The one table a plain "SELECT ... FROM table [alias] [WHERE ...]" reads,
// as written in the text (qualified and quoted as there); empty for joins,
// several tables, grouping, DISTINCT, set operations and anything else.
std::string DacSelectedTable(std::string_view sql, const TDacSqlDialect& dialect);
