#pragma once
// Writes every row with one execution of the load type's statement, inside
// transactions committed every CommitInterval rows where the kind uses them
// (on PostgreSQL each row in a savepoint of its own). A failing row raises
// with the statement in front; the rows before it stay. An upsert that the
// kind cannot write as one statement for the table (SQLite without a unique
// key on the key column) updates the row by key and inserts it when no row
// was updated.
#include <memory>
#include <string>
#include <vector>

#include "db/DBWriteExecutor.h"

class TDBHelper;
class TDacParam;
class TDacQuery;

class TOneByOneExecutor : public TDBWriteExecutor {
public:
  TOneByOneExecutor();
  ~TOneByOneExecutor() override;

  void SetQuery(TDacQuery* query) override;
  void Prepare() override;
  void SetValue(int rowIndex, int columnIndex, const std::string& value) override;
  void EndRow(int rowIndex) override;
  void Finish() override;

private:
  void SetParamValue(int columnIndex, const std::string& value);
  bool UseTransaction() const;
  // Runs the row's statement (and the insert of an update that found no row).
  void ExecuteRow();

  std::string FDateValues;
  int64_t FUncommittedRows = 0;  // written since the last commit
  std::string FProvider;  // lower case
  bool FRowSavepoints = false;  // each row in a savepoint of the open transaction
  std::unique_ptr<TDBHelper> FDBHelper;
  std::vector<TDacParam*> FParams;
  std::unique_ptr<TDacQuery> FInsert;  // an upsert's insert after its update, when it takes two statements
  std::vector<TDacParam*> FInsertParams;
  TDacQuery* FRunning = nullptr;  // the statement of the row that runs
  std::vector<TFieldType> FColumnTypes;
};
