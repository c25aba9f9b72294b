#include "db/ValuesArrayExecutor.h"

#include "app/Log.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "db/SqlCreator.h"

void TValuesArrayExecutor::Prepare() {
  PrepareColumns();
  FProvider = LowerCase(FQuery->Connection()->ProviderName());
  std::string q = FSqlCreator->BuildSql();
  if (FProvider == "oracle") {
    FHead = "insert all";
    size_t at = q.find("insert ");
    FTemplate = "\r\n" + (at == std::string::npos ? q : q.substr(at + 7));
  } else {
    if (FProvider == "mysql" && StartsStr("insert into", q)) q.replace(0, 11, "insert ignore into");
    // The values list follows the column list; a table or column name never
    // holds this line break.
    size_t at = q.find("\r\n  values");
    if (at == std::string::npos) throw Exception("TValuesArrayExecutor.Prepare: no values list in\r\n" + q);
    at += 10;
    FHead = q.substr(0, at);
    FTemplate = "\r\n" + q.substr(at) + ",";
  }
  FCollected.clear();
  FRows.clear();
  FBatchSize = RowsPerStatement;
  FOwnQuery.SetConnection(FQuery->Connection());
}

void TValuesArrayExecutor::BeginRow() {
  FCurrent = FTemplate;
  FCurrentValues.clear();
}

void TValuesArrayExecutor::SetValue(int, int columnIndex, const std::string& value) {
  // BuildValue refuses a number text that is no literal: nothing unchecked reaches the SQL.
  FCurrent = FSqlCreator->BuildValue(FCurrent, columnIndex, value);
  FCurrentValues.push_back(value);
}

void TValuesArrayExecutor::EndRow(int rowIndex) {
  FRowIndex = rowIndex;
  FCollected += FCurrent;
  FRows.push_back({FCurrent, FCurrentValues, LoadRow(rowIndex)});
  if (static_cast<int>(FRows.size()) >= FBatchSize) RunBatchSql();
}

void TValuesArrayExecutor::Flush() {
  if (!FRows.empty()) RunBatchSql();
}

std::string TValuesArrayExecutor::RowStatement(const std::string& row) const {
  if (FProvider == "oracle") return "insert " + row;
  std::string_view r = row;
  if (!r.empty() && r.back() == ',') r.remove_suffix(1);
  return FHead + std::string(r);
}

void TValuesArrayExecutor::RunBatchSql() {
  if (!FCollected.empty() && FCollected.back() == ',') FCollected.pop_back();
  std::string sql = FHead + FCollected;
  if (FProvider == "oracle") sql += "\r\nselect 1 from dual";
  TDacConnection* connection = FQuery->Connection();
  bool failed = false;
  try {
    FQuery->SetSQL(std::move(sql));
    if (IgnoresBadRows()) {
      connection->StartTransaction();
      FQuery->Execute();
      if (FQuery->RowsAffected() < static_cast<int64_t>(FRows.size())) {
        connection->Rollback();
        failed = true;
      } else {
        connection->Commit();
        FCommittedRows += static_cast<int64_t>(FRows.size());
      }
    } else {
      FQuery->Execute();
      FCommittedRows += static_cast<int64_t>(FRows.size());
    }
  } catch (const std::exception& e) {
    if (IgnoresBadRows() && connection->InTransaction()) connection->Rollback();
    TLog::GetGlobalLogger()->Debug(std::string("TValuesArrayExecutor.RunBatchSql \r\n") + e.what());
    failed = true;
  }
  try {
    if (failed) RetryRows();
  } catch (...) {
    FCollected.clear();
    FRows.clear();
    throw;
  }
  FCollected.clear();
  FRows.clear();
}

void TValuesArrayExecutor::RetryRows() {
  StartRetry();
  for (const TPendingRow& row : FRows) {
    std::string statement = RowStatement(row.Text);
    try {
      FOwnQuery.SetSQL(statement);
      FOwnQuery.Execute();
      if (IgnoresBadRows() && FOwnQuery.RowsAffected() == 0)
        throw Exception("The database dropped the row without an error (a duplicate key or a value it cannot take).");
      ++FCommittedRows;
    } catch (const std::exception& e) {
      RejectRow(row.Index, row.Values, e, statement);
    }
  }
  EndRetry();
}
