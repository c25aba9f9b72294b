#pragma once
// Writes many rows with one statement text whose values are SQL literals:
// "insert all ... select 1 from dual" on Oracle, one insert with a list of
// bracketed rows elsewhere ("insert ignore" on MySQL). A failing statement
// is retried row by row, so only the rows that fail alone are reported.
#include <string>
#include <vector>

#include "dac/DacQuery.h"
#include "db/DBWriteExecutor.h"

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
  std::string RowStatement(const std::string& row) const;

  std::string FHead;
  std::string FTemplate;
  std::string FCurrent;
  std::string FCollected;
  std::string FProvider;  // lower case
  struct TPendingRow {
    std::string Text;    // the row's part of the statement
    std::vector<std::string> Values;  // the row's values, for the rejected rows
    int Index = 0;       // in the load
  };
  std::vector<TPendingRow> FRows;
  std::vector<std::string> FCurrentValues;
  TDacQuery FOwnQuery;
};
