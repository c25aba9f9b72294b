#pragma once
// Writes many rows with one statement text whose values are SQL literals:
// "insert all ... select 1 from dual" on Oracle, one insert with a list of
// bracketed rows elsewhere ("insert ignore" on MySQL). A failing statement
// is retried row by row, so only the rows that fail alone are reported.
#include <string>
#include <string_view>
#include <vector>

#include "dac/DacQuery.h"
#include "db/DBWriteExecutor.h"
#include "db/RecordList.h"

class TValuesArrayExecutor : public TDBWriteExecutor {
public:
  static constexpr int RowsPerStatement = 100;

  void Prepare() override;
  void BeginRow() override;
  void SetValue(int rowIndex, int columnIndex, const std::string& value) override;
  void EndRow(int rowIndex) override;
  void Flush() override;
  void Finish() override {}

private:
  void RunBatchSql();
  // MySQL's "insert ignore" drops a row it cannot take without an error; the
  // statement runs in a transaction that is undone when rows went missing,
  // and the rows are then tried alone.
  bool IgnoresBadRows() const { return FProvider == "mysql"; }
  void RetryRows();
  std::string RowStatement(std::string_view row) const;
  void ClearRows();

  std::string FHead;
  std::string FTemplate;
  std::string FCurrent;
  std::string FCollected;  // the rows' parts of the statement, one after another
  std::string FProvider;  // lower case
  struct TPendingRow {
    size_t Start = 0, Size = 0;  // the row's part of FCollected
    int Index = 0;               // in the load
  };
  std::vector<TPendingRow> FRows;
  // The rows' values, for the rejected rows: record j is FRows[j]'s; a
  // record past them is the row being built.
  TRecordList FValues;
  TDacQuery FOwnQuery;
};
