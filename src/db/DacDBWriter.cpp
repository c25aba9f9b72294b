#include "db/DacDBWriter.h"

#include <algorithm>
#include <set>
#include <utility>

#include "app/DBTypes.h"
#include "app/Log.h"
#include "app/SysUtils.h"
#include "db/BatchOperateExecutor.h"
#include "db/DBHelper.h"
#include "db/DBWriteExecutor.h"
#include "db/LoaderExecutor.h"
#include "db/OneByOneExecutor.h"
#include "db/SimpleUpsertExecutor.h"
#include "db/ValuesArrayExecutor.h"
#include "db/SqlCreator.h"
#include "engine/Interrupt.h"
#include "engine/TableStruct.h"

namespace {
std::string ServerKindOf(TDacConnection& connection) { return TDBWriteExecutor::ServerKindOf(&connection); }
}  // namespace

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
  FEndStoppedAtRefusals = false;
  FReplaceOutcome = TReplaceOutcome::None;
  FRowsBefore = -1;
  FWarnings.clear();
  // Through ODBC, names are quoted as the driver quotes them.
  if (TDBHelper* helper = SqlCreator()->GetDBHelper()) helper->TakeQuoteOf(FQuery.Connection());
  FFieldNames = GetFieldNames();
  if (FFieldNames.Empty()) throw Exception("FieldNames is not init.");
  CheckColumnTypes();
  if (FRefused) return;
  BeforeCreateExecutor();
  DetermineWriteMode();
  FExecutor = NewExecutor(FWriteMode);
  FDateColumns.assign(static_cast<size_t>(FFieldNames.Count()), 0);
  for (int i = 0; i < FFieldNames.Count(); ++i)
    FDateColumns[static_cast<size_t>(i)] = IsDateTimeFieldType(SqlCreator()->GetFieldType(i));
  RefreshTwoWayRewrites();
  // The table's keys may have changed since the last work.
  SqlCreator()->ForgetTableKeys();
  FExecutor->SetSqlCreator(SqlCreator());
  FExecutor->SetFieldNames(&FFieldNames);
  FExecutor->SetQuery(&FQuery);
  FExecutor->SetRefusalsAllowed(FRefusalsAllowed);
  std::string clearSql;
  std::vector<TCascaded> cascaded;
  if (IsReplace()) {
    CheckFieldsBeforeClearing();
    clearSql = ClearInTransactionSql();
    cascaded = CascadedTables();
  }
  // A Replace clears the table in the executor's one transaction where the
  // server can undo that with the rows; else here once the load can start.
  FExecutor->SetClearSql(clearSql);
  FExecutor->Prepare();
  if (!clearSql.empty()) {
    FReplaceOutcome = TReplaceOutcome::OldRowsKept;
  } else if (IsReplace()) {
    ClearTableForReplace();
    // Cleared in the transaction a row-by-row executor opened for its first
    // rows, the table would get its rows back when their commit is refused
    // and they are written again: the clearing is committed first.
    TDacConnection* connection = FQuery.Connection();
    if (connection && connection->InTransaction()) {
      connection->Commit();
      connection->StartTransaction();
    }
    FReplaceOutcome = TReplaceOutcome::OldRowsDeleted;
  }
  if (!cascaded.empty()) WarnOfCascades(cascaded);
  // A table that keeps what a statement did before it was cut short (a
  // cancelled or failed statement of many rows) is counted, so that the
  // rows such a statement left can be known when the work ends; a failed
  // batch's rows that it holds are not written again.
  const bool undoes = TableUndoesStatements();
  FExecutor->SetTableKeepsCutStatements(!undoes);
  if (!undoes) {
    try {
      FRowsBefore = CountRows(FQuery.Connection(), SqlCreator()->GetQualifiedTableName());
    } catch (const std::exception& e) {
      TLog::GetGlobalLogger()->Debug("TDacDBWriter.BeforeWork: " + std::string(e.what()));
      FRowsBefore = -2;
    }
  }
}

int64_t TDacDBWriter::CountRows(TDacConnection* connection, const std::string& table) {
  return TDBWriteExecutor::CountRows(connection, table);
}

bool TDacDBWriter::TableUndoesStatements() {
  TDacConnection* connection = FQuery.Connection();
  if (!connection || ServerKindOf(*connection) != "MySQL") return true;
  // MyISAM and the other engines without transactions keep what a
  // statement wrote before it failed, and what a DELETE removed.
  TTableStruct* st = SqlCreator()->GetTableStruct();
  TDacQuery query(connection);
  query.SetSQL("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = COALESCE(NULLIF(:s, ''), DATABASE()) "
               "AND TABLE_NAME = :t");
  query.ParamByName("s").SetAsString(st ? st->SchemaName : std::string());
  query.ParamByName("t").SetAsString(st ? st->TableName : std::string());
  query.Open();
  const bool innodb = !query.Eof() && SameText(query.Fields(0).AsString(), "InnoDB");
  query.Close();
  return innodb;
}

void TDacDBWriter::CountCutRows(bool cut) {
  if (FRowsBefore == -1 || !cut) return;
  // A statement cut short may have left rows no commit counted: the table
  // tells what the work added; unknown where it cannot be asked.
  int64_t rows = -1;
  if (FRowsBefore >= 0) {
    try {
      rows = CountRows(FQuery.Connection(), SqlCreator()->GetQualifiedTableName());
    } catch (const std::exception& e) {
      TLog::GetGlobalLogger()->Debug("TDacDBWriter.CountCutRows: " + std::string(e.what()));
    }
  }
  if (rows < 0) {
    FCommittedRows = -1;
    return;
  }
  // Fewer than the work's own count: another session removed rows, and the
  // work's count stands.
  FCommittedRows = std::max(FCommittedRows, rows - FRowsBefore);
}

std::vector<TDacDBWriter::TCascaded> TDacDBWriter::CascadedTables() {
  std::vector<TCascaded> found;
  TDacConnection* connection = FQuery.Connection();
  TDBHelper* helper = SqlCreator()->GetDBHelper();
  TTableStruct* st = SqlCreator()->GetTableStruct();
  if (!connection || !helper || !st) return found;
  // Through ODBC the server's own catalog is asked as on its native kind.
  const std::string provider = ServerKindOf(*connection);
  // Each referring table once: (schema, table, whether in the target's schema).
  std::set<std::pair<std::string, std::string>> seen;
  auto add = [&](const std::string& schema, const std::string& table, bool here) {
    if (!seen.insert({LowerCase(schema), LowerCase(table)}).second) return false;
    found.push_back({helper->QualifiedName(schema, table), here ? helper->QuoteName(table)
                                                               : helper->QualifiedName(schema, table), 0});
    return true;
  };
  try {
    TDacQuery query(connection);
    if (provider == "PostgreSQL") {
      query.SetSQL(
          "WITH RECURSIVE refs(id) AS (SELECT conrelid FROM pg_constraint WHERE contype = 'f' AND confdeltype = 'c' "
          "AND confrelid = to_regclass(:t) UNION SELECT c.conrelid FROM pg_constraint c JOIN refs ON c.confrelid = "
          "refs.id WHERE c.contype = 'f' AND c.confdeltype = 'c') SELECT n.nspname, c.relname, n.nspname = "
          "current_schema() FROM refs JOIN pg_class c ON c.oid = refs.id JOIN pg_namespace n ON n.oid = "
          "c.relnamespace WHERE refs.id <> to_regclass(:t) ORDER BY 1, 2");
      query.ParamByName("t").SetAsString(SqlCreator()->GetQualifiedTableName());
      query.Open();
      for (; !query.Eof(); query.Next())
        add(query.Fields(0).AsString(), query.Fields(1).AsString(), query.Fields(2).AsBoolean());
      query.Close();
    } else if (provider == "MySQL" || provider == "SQLite") {
      const bool sqlite = provider == "SQLite";
      // SQLite removes nothing of another table unless its connection checks keys.
      if (sqlite) {
        query.SetSQL("PRAGMA foreign_keys");
        query.Open();
        const bool checked = !query.Eof() && query.Fields(0).AsInteger() == 1;
        query.Close();
        if (!checked) return found;
      }
      query.SetSQL(sqlite ? "SELECT '', m.name, 1 FROM sqlite_master m, pragma_foreign_key_list(m.name) f WHERE "
                            "m.type = 'table' AND f.\"table\" = :t COLLATE NOCASE AND upper(f.on_delete) = 'CASCADE' "
                            "ORDER BY 2"
                          : "SELECT CONSTRAINT_SCHEMA, TABLE_NAME, CONSTRAINT_SCHEMA = DATABASE() FROM "
                            "information_schema.REFERENTIAL_CONSTRAINTS WHERE UNIQUE_CONSTRAINT_SCHEMA = "
                            "COALESCE(NULLIF(:s, ''), DATABASE()) AND REFERENCED_TABLE_NAME = :t AND DELETE_RULE = "
                            "'CASCADE' ORDER BY 1, 2");
      // The tables that refer to the table, then to those, and so on.
      std::vector<std::pair<std::string, std::string>> next{{st->SchemaName, st->TableName}};
      seen.insert({LowerCase(st->SchemaName), LowerCase(st->TableName)});
      while (!next.empty()) {
        const auto [schema, table] = next.back();
        next.pop_back();
        if (!sqlite) query.ParamByName("s").SetAsString(schema);
        query.ParamByName("t").SetAsString(table);
        query.Open();
        for (; !query.Eof(); query.Next()) {
          const std::string referring = query.Fields(1).AsString();
          const std::string referringSchema = sqlite ? std::string() : query.Fields(0).AsString();
          if (add(referringSchema, referring, query.Fields(2).AsInteger() != 0))
            next.push_back({referringSchema, referring});
        }
        query.Close();
      }
    }
  } catch (const std::exception& e) {
    // Without the server's own account nothing is told; the load goes on.
    TLog::GetGlobalLogger()->Debug("TDacDBWriter.CascadedTables: " + std::string(e.what()));
    return {};
  }
  // Their rows before the clearing; a table this session may not read is left out.
  std::vector<TCascaded> counted;
  for (TCascaded& table : found) {
    try {
      table.Rows = CountRows(connection, table.Name);
      counted.push_back(table);
    } catch (const std::exception& e) {
      TLog::GetGlobalLogger()->Debug("TDacDBWriter.CascadedTables: " + std::string(e.what()));
    }
  }
  return counted;
}

void TDacDBWriter::WarnOfCascades(const std::vector<TCascaded>& tables) {
  std::string removed;
  for (const TCascaded& table : tables) {
    int64_t after = table.Rows;
    try {
      after = CountRows(FQuery.Connection(), table.Name);
    } catch (const std::exception& e) {
      TLog::GetGlobalLogger()->Debug("TDacDBWriter.WarnOfCascades: " + std::string(e.what()));
    }
    if (after >= table.Rows) continue;
    removed += (removed.empty() ? "" : ", ") + table.Shown + " (" + IntToStr(table.Rows - after) + " rows)";
  }
  if (removed.empty()) return;
  FWarnings.push_back("Clearing table " + SqlCreator()->GetQualifiedTableName() +
                      " for the Replace also removed rows of the tables that refer to it with ON DELETE CASCADE: " +
                      removed + ".");
}

std::vector<std::string> TDacDBWriter::TakeWarnings() { return std::exchange(FWarnings, {}); }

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
  return TableUndoesStatements() ? SqlCreator()->BuildDeleteSql() : std::string();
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
    bool& Stopped;
    ~TKeepCount() {
      Count = Executor.GetCommittedRows();
      Unmatched = Executor.GetUnmatchedRows();
      Stopped = Executor.StoppedAtRefusals();
    }
  };
  try {
    TKeepCount keep{FCommittedRows, FUnmatchedRows, *executor, FEndStoppedAtRefusals};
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
    CountCutRows(true);
    AfterFreeExecutor();
    throw;
  }
  FWorkFailed = executor->WorkFailed();
  executor.reset();
  SettleReplace(FWorkFailed);
  // A signal cancels the statement under way; a failed work may have cut one.
  CountCutRows(FWorkFailed || InterruptRequested());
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
  FEndStoppedAtRefusals = executor->StoppedAtRefusals();
  executor.reset();
  if (connection && connection->InTransaction()) connection->Rollback();
  AfterFreeExecutor();
}

TDataWriter::TReplaceOutcome TDacDBWriter::GetReplaceOutcome() { return FReplaceOutcome; }

void TDacDBWriter::BeginRow() { FExecutor->BeginRow(); }

void TDacDBWriter::SetValue(int columnIndex, const std::string& value) {
  const auto column = static_cast<size_t>(columnIndex);
  if (column < FLookedAtColumns.size() && FLookedAtColumns[column])
    SetLookedAtValue(columnIndex, value);
  else
    FExecutor->SetValue(FRowIndex, columnIndex, value);
}

void TDacDBWriter::SetLookedAtValue(int columnIndex, const std::string& value) {
  const auto column = static_cast<size_t>(columnIndex);
  // The executor takes the null word for NULL also when it writes the row
  // again: a text that stands for no date is one before it is handed over.
  if (column < FDateColumns.size() && FDateColumns[column] && TSqlCreator::IsNullDateText(TrimmedView(value))) {
    static const std::string nullWord = "null";
    FExecutor->SetValue(FRowIndex, columnIndex, nullWord);
    return;
  }
  if (const char mark = FTwoWayRewrites[column]) {
    const std::string_view read = SqlCreator()->ReadingWith(mark, value, FRewritten);
    if (read.data() == FRewritten.data()) {
      FExecutor->SetValue(FRowIndex, columnIndex, FRewritten);
      return;
    }
  }
  FExecutor->SetValue(FRowIndex, columnIndex, value);
}

TDecimalMarkShown TDacDBWriter::ShownDecimalMark(int, std::string_view text) {
  return SqlCreator()->ShownDecimalMark(text);
}

void TDacDBWriter::SetColumnDecimalMark(int columnIndex, char mark) {
  SqlCreator()->SetFieldDecimalMark(columnIndex, mark);
  RefreshTwoWayRewrites();
}

void TDacDBWriter::SetSessionDecimalSeparator(char separator) {
  SqlCreator()->SetSessionDecimalSeparator(separator);
  RefreshTwoWayRewrites();
}

char TDacDBWriter::TwoWayDecimalMark(int columnIndex, bool& byRunningSettings) {
  return SqlCreator()->TwoWayDecimalMark(columnIndex, byRunningSettings);
}

bool TDacDBWriter::RejectedNumberText(int columnIndex, const std::string& value, std::string& text) {
  return SqlCreator()->RejectedNumberText(columnIndex, TrimmedView(value), text);
}

void TDacDBWriter::RefreshTwoWayRewrites() {
  const int fields = FFieldNames.Count();
  FTwoWayRewrites.assign(static_cast<size_t>(fields), 0);
  FLookedAtColumns.assign(static_cast<size_t>(fields), 0);
  for (int i = 0; i < fields; ++i) {
    const auto column = static_cast<size_t>(i);
    FTwoWayRewrites[column] = TakesNumberValue(i) ? SqlCreator()->TwoWayRewriteMark(i) : 0;
    FLookedAtColumns[column] = FTwoWayRewrites[column] || (column < FDateColumns.size() && FDateColumns[column]);
  }
}

void TDacDBWriter::SetDateValue(int columnIndex, double value, const std::string& shown) {
  FExecutor->SetValue(FRowIndex, columnIndex, FTableStruct->DateValueText(columnIndex, value, shown));
}

void TDacDBWriter::SetTimeValue(int columnIndex, double value, bool duration, const std::string& shown) {
  FExecutor->SetValue(FRowIndex, columnIndex, FTableStruct->TimeValueText(columnIndex, value, duration, shown));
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

void TDacDBWriter::SetRefusalsAllowed(int64_t rows) {
  FRefusalsAllowed = rows;
  if (FExecutor) FExecutor->SetRefusalsAllowed(rows);
}

bool TDacDBWriter::StoppedAtRefusals() { return FExecutor ? FExecutor->StoppedAtRefusals() : FEndStoppedAtRefusals; }

void TDacDBWriter::StartNextSource() {
  if (FExecutor) FExecutor->StartNextSource();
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
