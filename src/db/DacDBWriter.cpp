#include "db/DacDBWriter.h"

#include "app/SysUtils.h"
#include "db/BatchOperateExecutor.h"
#include "db/DBHelper.h"
#include "db/DBWriteExecutor.h"
#include "db/LoaderExecutor.h"
#include "db/OneByOneExecutor.h"
#include "db/SimpleUpsertExecutor.h"
#include "db/ValuesArrayExecutor.h"
#include "db/SqlCreator.h"
#include "engine/TableStruct.h"

TDacDBWriter::TDacDBWriter() : TDBWriter(std::make_unique<TSqlCreator>()) {}

TDacDBWriter::~TDacDBWriter() = default;

void TDacDBWriter::SetConnection(TDacConnection* connection) { FQuery.SetConnection(connection); }

TSqlCreator* TDacDBWriter::SqlCreator() const { return static_cast<TSqlCreator*>(FSqlCreator.get()); }

void TDacDBWriter::DetermineWriteMode() {
  if (!FChosenWriteMode.empty())
    FWriteMode = FChosenWriteMode;
  else
    FWriteMode = FModeByLoadType ? ModeForLoadType() : "one_by_one";
}

std::string TDacDBWriter::ModeForLoadType() {
  SqlCreator()->Prepare();
  if (SqlCreator()->HasBlobFields()) return "one_by_one";
  std::string loadType = LowerCase(GetLoadType());
  return loadType == "append" || loadType == "replace" ? "batch_operate" : "one_by_one";
}

std::unique_ptr<TDBWriteExecutor> TDacDBWriter::NewExecutor(const std::string& writeMode) {
  if (writeMode == "batch_operate") return std::make_unique<TBatchOperateExecutor>();
  if (writeMode == "values_array") return std::make_unique<TValuesArrayExecutor>();
  if (writeMode == "simple_upsert") return std::make_unique<TSimpleUpsertExecutor>();
  if (writeMode == "loader") return std::make_unique<TLoaderExecutor>();
  return std::make_unique<TOneByOneExecutor>();
}

void TDacDBWriter::BeforeWork() {
  FRowIndex = 0;
  FRefused = false;
  FCommittedRows = 0;
  FFieldNames = GetFieldNames();
  if (FFieldNames.Empty()) throw Exception("FieldNames is not init.");
  CheckColumnTypes();
  if (FRefused) return;
  BeforeCreateExecutor();
  DetermineWriteMode();
  FExecutor = NewExecutor(FWriteMode);
  FExecutor->SetSqlCreator(SqlCreator());
  FExecutor->SetFieldNames(&FFieldNames);
  FExecutor->SetQuery(&FQuery);
  FExecutor->Prepare();
  // Only a load that can start clears the table.
  ClearTableForReplace();
}

void TDacDBWriter::ClearTableForReplace() {
  if (LowerCase(GetLoadType()) != "replace") return;
  // The executor's query keeps its prepared statement; the clearing runs apart.
  TDacQuery query(FQuery.Connection());
  query.SetParamCheck(false);
  // Not every server checks a statement when it is prepared: the table and
  // its fields are read once before anything is removed.
  std::string fields;
  TDBHelper* helper = SqlCreator()->GetDBHelper();
  for (const auto& name : FFieldNames) fields += (fields.empty() ? "" : ",") + (helper ? helper->QuoteName(name) : name);
  query.SetSQL("select " + fields + " from " + SqlCreator()->GetQualifiedTableName() + " where 1=0");
  query.Open();
  query.Close();
  query.SetSQL(SqlCreator()->BuildTruncateSql());
  try {
    query.Execute();
    return;
  } catch (const std::exception&) {
    // Not allowed or not known here: delete the rows instead.
  }
  query.SetSQL(SqlCreator()->BuildDeleteSql());
  try {
    query.Execute();
  } catch (const std::exception& e) {
    std::string message = e.what();
    TDacConnection* c = FQuery.Connection();
    if (c && c->ProviderName() == "DBF" && message.find("Cannot open file") != std::string::npos) return;
    throw Exception(query.SQL() + "\r\n" + message);
  }
}

void TDacDBWriter::AfterWork() {
  if (!FExecutor) return;
  std::unique_ptr<TDBWriteExecutor> executor = std::move(FExecutor);
  // What the run committed stays known, also when its end fails.
  struct TKeepCount {
    int64_t& Count;
    TDBWriteExecutor& Executor;
    ~TKeepCount() { Count = Executor.GetCommittedRows(); }
  };
  {
    TKeepCount keep{FCommittedRows, *executor};
    executor->Finish();
  }
  executor.reset();
  AfterFreeExecutor();
}

void TDacDBWriter::BeginRow() { FExecutor->BeginRow(); }

void TDacDBWriter::SetValue(int columnIndex, const std::string& value) {
  FExecutor->SetValue(FRowIndex, columnIndex, value);
}

void TDacDBWriter::Write() {
  // The row is handed over even when its batch fails: the next row takes the
  // next array row, never one of the batch that was just written or replayed.
  int row = FRowIndex++;
  FExecutor->EndRow(row);
}

void TDacDBWriter::FlushBatch() {
  // The rows after a flush start a new batch, even when the flush fails.
  FRowIndex = 0;
  FExecutor->Flush();
}

bool TDacDBWriter::TargetLost() {
  TDacConnection* connection = FQuery.Connection();
  return connection && connection->Lost();
}

int64_t TDacDBWriter::GetCommittedRows() {
  return FExecutor ? FExecutor->GetCommittedRows() : FCommittedRows;
}

bool TDacDBWriter::IsBatchMode() { return FWriteMode != "one_by_one" && FWriteMode != "simple_upsert"; }

std::string TDacDBWriter::GetErrorText() { return FExecutor ? FExecutor->GetErrorText() : std::string(); }

int TDacDBWriter::GetErrorCount() { return FExecutor ? FExecutor->GetErrorCount() : 0; }

std::vector<TRejectedRow> TDacDBWriter::GetRejectedRows() {
  return FExecutor ? FExecutor->GetRejectedRows() : std::vector<TRejectedRow>();
}

std::string TDacDBWriter::GetBadRowsText() { return FExecutor ? FExecutor->GetBadRowsText() : std::string(); }

std::string TDacDBWriter::GetDesc() { return "To Table: " + SqlCreator()->GetQualifiedTableName(); }
