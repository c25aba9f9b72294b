#include "db/DacDBWriter.h"

#include <utility>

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

bool TDacDBWriter::IsReplace() { return LowerCase(GetLoadType()) == "replace"; }

void TDacDBWriter::BeforeWork() {
  FRowIndex = 0;
  FRefused = false;
  FCommittedRows = 0;
  FUnmatchedRows = 0;
  FEndErrorCount = 0;
  FEndErrorText.clear();
  FEndBadRows.clear();
  FEndRejectedRows.clear();
  FWorkFailed = false;
  FReplaceOutcome = TReplaceOutcome::None;
  FFieldNames = GetFieldNames();
  if (FFieldNames.Empty()) throw Exception("FieldNames is not init.");
  CheckColumnTypes();
  if (FRefused) return;
  BeforeCreateExecutor();
  DetermineWriteMode();
  FExecutor = NewExecutor(FWriteMode);
  // The table's keys may have changed since the last work.
  SqlCreator()->ForgetTableKeys();
  FExecutor->SetSqlCreator(SqlCreator());
  FExecutor->SetFieldNames(&FFieldNames);
  FExecutor->SetQuery(&FQuery);
  std::string clearSql;
  if (IsReplace()) {
    CheckFieldsBeforeClearing();
    clearSql = ClearInTransactionSql();
  }
  // A Replace clears the table in the executor's one transaction where the
  // server can undo that with the rows; else here once the load can start.
  FExecutor->SetClearSql(clearSql);
  FExecutor->Prepare();
  if (!clearSql.empty()) {
    FReplaceOutcome = TReplaceOutcome::OldRowsKept;
  } else if (IsReplace()) {
    ClearTableForReplace();
    FReplaceOutcome = TReplaceOutcome::OldRowsDeleted;
  }
}

void TDacDBWriter::CheckFieldsBeforeClearing() {
  // Not every server checks a statement when it is prepared: the table and
  // its fields are read once before anything is removed.
  TDacQuery query(FQuery.Connection());
  query.SetParamCheck(false);
  std::string fields;
  TDBHelper* helper = SqlCreator()->GetDBHelper();
  for (const auto& name : FFieldNames) fields += (fields.empty() ? "" : ",") + (helper ? helper->QuoteName(name) : name);
  query.SetSQL("select " + fields + " from " + SqlCreator()->GetQualifiedTableName() + " where 1=0");
  query.Open();
  query.Close();
}

std::string TDacDBWriter::ClearInTransactionSql() {
  // Only the executors that keep the rows of their transaction write a Replace in one.
  if (FWriteMode != "batch_operate" && FWriteMode != "one_by_one") return std::string();
  TDacConnection* connection = FQuery.Connection();
  const std::string provider = connection ? connection->ProviderName() : std::string();
  // DELETE rather than TRUNCATE: the one is undone with the transaction
  // everywhere, and never refused for the keys that refer to the table.
  if (provider == "SQLite" || provider == "PostgreSQL" || provider == "Redshift") return SqlCreator()->BuildDeleteSql();
  if (provider != "MySQL") return std::string();
  // MyISAM and the other engines without transactions keep what a DELETE removed.
  TTableStruct* st = SqlCreator()->GetTableStruct();
  TDacQuery query(connection);
  query.SetSQL("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = COALESCE(NULLIF(:s, ''), DATABASE()) "
               "AND TABLE_NAME = :t");
  query.ParamByName("s").SetAsString(st ? st->SchemaName : std::string());
  query.ParamByName("t").SetAsString(st ? st->TableName : std::string());
  query.Open();
  const bool innodb = !query.Eof() && SameText(query.Fields(0).AsString(), "InnoDB");
  query.Close();
  return innodb ? SqlCreator()->BuildDeleteSql() : std::string();
}

void TDacDBWriter::ClearTableForReplace() {
  // The executor's query keeps its prepared statement; the clearing runs apart.
  TDacQuery query(FQuery.Connection());
  query.SetParamCheck(false);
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
    int64_t& Unmatched;
    TDBWriteExecutor& Executor;
    ~TKeepCount() {
      Count = Executor.GetCommittedRows();
      Unmatched = Executor.GetUnmatchedRows();
    }
  };
  try {
    TKeepCount keep{FCommittedRows, FUnmatchedRows, *executor};
    executor->Finish();
  } catch (...) {
    // The rows the last commit rejected, and whether the work failed, stay known.
    FEndErrorCount = executor->GetErrorCount();
    FEndErrorText = executor->GetErrorText();
    FEndBadRows = executor->GetBadRowsText();
    FEndRejectedRows = executor->GetRejectedRows();
    FWorkFailed = executor->WorkFailed();
    executor.reset();
    SettleReplace(FWorkFailed);
    AfterFreeExecutor();
    throw;
  }
  FWorkFailed = executor->WorkFailed();
  executor.reset();
  SettleReplace(FWorkFailed);
  AfterFreeExecutor();
}

void TDacDBWriter::SettleReplace(bool workFailed) {
  if (FReplaceOutcome != TReplaceOutcome::OldRowsKept) return;
  TDacConnection* connection = FQuery.Connection();
  bool open = false;
  try {
    open = connection && connection->InTransaction();
    if (open) connection->Rollback();
  } catch (const std::exception&) {
    // The session is gone, and its transaction with it.
  }
  if (!workFailed && !open) FReplaceOutcome = TReplaceOutcome::Replaced;
}

void TDacDBWriter::CancelWork() {
  if (FReplaceOutcome != TReplaceOutcome::OldRowsKept || !FExecutor) {
    AfterWork();
    return;
  }
  // The Replace's transaction is undone: nothing of it was committed.
  std::unique_ptr<TDBWriteExecutor> executor = std::move(FExecutor);
  TDacConnection* connection = FQuery.Connection();
  FCommittedRows = executor->GetCommittedRows();
  FUnmatchedRows = executor->GetUnmatchedRows();
  executor.reset();
  if (connection && connection->InTransaction()) connection->Rollback();
  AfterFreeExecutor();
}

TDataWriter::TReplaceOutcome TDacDBWriter::GetReplaceOutcome() { return FReplaceOutcome; }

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
  // Rows the flush rejects are numbered among those it closes; rows it
  // keeps (a Replace's) are told later as rows before it.
  struct TNextRows {
    TDBWriteExecutor& Executor;
    int Rows;
    ~TNextRows() { Executor.RowsFlushed(Rows); }
  } next{*FExecutor, std::exchange(FRowIndex, 0)};
  FExecutor->Flush();
}

bool TDacDBWriter::TargetLost() {
  if (FExecutor ? FExecutor->WorkFailed() : FWorkFailed) return true;
  TDacConnection* connection = FQuery.Connection();
  return connection && connection->Lost();
}

int64_t TDacDBWriter::GetCommittedRows() {
  return FExecutor ? FExecutor->GetCommittedRows() : FCommittedRows;
}

int64_t TDacDBWriter::GetUnmatchedRows() { return FExecutor ? FExecutor->GetUnmatchedRows() : FUnmatchedRows; }

bool TDacDBWriter::IsBatchMode() { return FWriteMode != "one_by_one" && FWriteMode != "simple_upsert"; }

std::string TDacDBWriter::GetErrorText() { return FExecutor ? FExecutor->GetErrorText() : FEndErrorText; }

int TDacDBWriter::GetErrorCount() { return FExecutor ? FExecutor->GetErrorCount() : FEndErrorCount; }

std::vector<TRejectedRow> TDacDBWriter::GetRejectedRows() {
  return FExecutor ? FExecutor->GetRejectedRows() : FEndRejectedRows;
}

std::string TDacDBWriter::GetBadRowsText() { return FExecutor ? FExecutor->GetBadRowsText() : FEndBadRows; }

std::string TDacDBWriter::GetDesc() { return "To Table: " + SqlCreator()->GetQualifiedTableName(); }
