/*
 * Batches rows into multi-row insert statements. Prepare splits the SQL creator's one-row insert
 * into a head and a per-row template. For each row, BeginRow, SetValue and EndRow fill a copy of
 * the template and append it to FCollected, recording its offset and length in FRows. When FRows
 * reaches FBatchSize the batch runs, and Flush runs what remains. A failed batch is retried row by
 * row through FOwnQuery on the same connection, rejecting the rows that still fail.
 */
#include "db/ValuesArrayExecutor.h"

#include "app/Log.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "db/SqlCreator.h"

void TValuesArrayExecutor::Prepare() {
  PrepareColumns();
  FProvider = LowerCase(FQuery->Connection()->ProviderName());
  std::string q = FSqlCreator->BuildSql();
  // For Oracle each row becomes its own "into ... values (...)" clause after "insert all", and the
  // batch ends with "select 1 from dual".
  if (FProvider == "oracle") {
    FHead = "insert all";
    size_t at = q.find("insert ");
    FTemplate = "\r\n" + (at == std::string::npos ? q : q.substr(at + 7));
  } else {
    // MySQL's insert ignore skips bad rows silently; RunBatchSql detects them by the affected-row
    // count.
    if (FProvider == "mysql" && StartsStr("insert into", q)) q.replace(0, 11, "insert ignore into");
    // The values list follows the column list; a table or column name never
    // holds this line break.
    size_t at = q.find("\r\n  values");
    if (at == std::string::npos) throw Exception("TValuesArrayExecutor.Prepare: no values list in\r\n" + q);
    // 10 is the length of "\r\n  values", so the head ends just after "values". The template is
    // the parenthesised row plus a trailing comma, and that comma is stripped from the last row.
    at += 10;
    FHead = q.substr(0, at);
    FTemplate = "\r\n" + q.substr(at) + ",";
  }
  FValues.SetFieldCount(FFieldNames->Count());
  ClearRows();
  FBatchSize = RowsPerStatement;
  // The retry query shares the batch's connection.
  FOwnQuery.SetConnection(FQuery->Connection());
}

void TValuesArrayExecutor::BeginRow() {
  FCurrent = FTemplate;
  // A row given up after a failed value was never ended: this row takes its record.
  if (FValues.Count() > static_cast<int>(FRows.size()))
    FValues.ResetRecord();
  else
    FValues.NewRecord();
}

void TValuesArrayExecutor::SetValue(int, int columnIndex, const std::string& value) {
  // BuildValue refuses a number text that is no literal: nothing unchecked reaches the SQL.
  // The writer has read the texts that stand for no date.
  FCurrent = FSqlCreator->BuildValue(FCurrent, columnIndex, value, false);
  FValues.SetValue(columnIndex, value);
}

// Each entry keeps the row's start and length in FCollected, so RetryRows can cut out any single
// row.
void TValuesArrayExecutor::EndRow(int rowIndex) {
  FRowIndex = rowIndex;
  FRows.push_back({FCollected.size(), FCurrent.size(), LoadRow(rowIndex)});
  FCollected += FCurrent;
  if (static_cast<int>(FRows.size()) >= FBatchSize) RunBatchSql();
}

void TValuesArrayExecutor::ClearRows() {
  FCollected.clear();
  FRows.clear();
  FValues.Clear();
}

void TValuesArrayExecutor::Flush() {
  if (!FRows.empty()) RunBatchSql();
}

std::string TValuesArrayExecutor::RowStatement(std::string_view row) const {
  if (FProvider == "oracle") return "insert " + std::string(row);
  if (!row.empty() && row.back() == ',') row.remove_suffix(1);
  return FHead + std::string(row);
}

// Example: 100 rows of which the database takes 98 under IgnoresBadRows. The transaction is rolled
// back and all 100 are retried singly. The rows are cleared whether or not the retry throws.
void TValuesArrayExecutor::RunBatchSql() {
  std::string_view collected = FCollected;
  if (!collected.empty() && collected.back() == ',') collected.remove_suffix(1);
  std::string sql;
  sql.reserve(FHead.size() + collected.size() + 20);
  sql.append(FHead).append(collected);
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
        CountCommitted(static_cast<int64_t>(FRows.size()));
      }
    } else {
      FQuery->Execute();
      CountCommitted(static_cast<int64_t>(FRows.size()));
    }
  } catch (const std::exception& e) {
    if (IgnoresBadRows() && connection->InTransaction()) connection->Rollback();
    TLog::GetGlobalLogger()->Debug(std::string("TValuesArrayExecutor.RunBatchSql \r\n") + e.what());
    failed = true;
  }
  try {
    if (failed) RetryRows();
  } catch (...) {
    ClearRows();
    throw;
  }
  ClearRows();
}

void TValuesArrayExecutor::RetryRows() {
  StartRetry();
  for (size_t j = 0; j < FRows.size(); ++j) {
    const TPendingRow& row = FRows[j];
    std::string statement = RowStatement(std::string_view(FCollected).substr(row.Start, row.Size));
    try {
      FOwnQuery.SetSQL(statement);
      FOwnQuery.Execute();
      // Zero affected rows counts as a failure, catching rows that insert ignore drops.
      if (IgnoresBadRows() && FOwnQuery.RowsAffected() == 0)
        throw Exception("The database dropped the row without an error (a duplicate key or a value it cannot take).");
      CountCommitted(1);
    } catch (const std::exception& e) {
      // FValues holds records in row order, so j picks this row's values.
      RejectRow(row.Index, ValuesOf(FValues, static_cast<int>(j)), e, statement);
    }
  }
  EndRetry();
}
