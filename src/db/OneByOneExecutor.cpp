#include "db/OneByOneExecutor.h"

#include <sstream>
#include <utility>

#include "app/DBTypes.h"
#include "app/Log.h"
#include "app/SysUtils.h"
#include "dac/DacQuery.h"
#include "dac/DacSession.h"
#include "db/DBHelper.h"
#include "db/SqlCreator.h"
#include "engine/TableStruct.h"

TOneByOneExecutor::TOneByOneExecutor() = default;
TOneByOneExecutor::~TOneByOneExecutor() = default;

void TOneByOneExecutor::SetQuery(TDacQuery* query) {
  TDBWriteExecutor::SetQuery(query);
  FDBHelper = NewDBHelper(query && query->Connection() ? query->Connection()->ProviderName() : std::string());
}

bool TOneByOneExecutor::UseTransaction() const {
  return FRowSavepoints || (FDBHelper ? FDBHelper->UseTransaction() : true);
}

void TOneByOneExecutor::Prepare() {
  try {
    FDateValues.clear();
    TDacConnection* connection = FQuery->Connection();
    FProvider = LowerCase(connection ? connection->ProviderName() : std::string());
    // A failing statement spoils a PostgreSQL transaction: each row runs in
    // a savepoint of it, so that a failing row undoes only itself and the
    // rows are committed together rather than one by one.
    FRowSavepoints = FDBHelper && !FDBHelper->UseTransaction() && (FProvider == "postgresql" || FProvider == "redshift");
    FBatchSize = FDBHelper ? FDBHelper->CommitInterval() : 1000;
    if (FBatchSize < 1) FBatchSize = 1;
    FWideText = ReadWideTextFlag();
    if (UseTransaction() && connection && connection->InTransaction()) connection->Rollback();
    FUncommittedRows = 0;
    if (FQuery->Prepared()) FQuery->UnPrepare();
    FInsert.reset();
    FInsertParams.clear();
    FRunning = FQuery;
    FQuery->SetSQL(FSqlCreator->BuildSql());
    if (FSqlCreator->UpsertUpdatesThenInserts()) {
      FQuery->SetSQL(FSqlCreator->BuildUpdateSql());
      FInsert = std::make_unique<TDacQuery>(connection);
      FInsert->SetSQL(FSqlCreator->BuildInsertSql());
      TLog::GetGlobalLogger()->Info("The key " + FSqlCreator->GetTableStruct()->Key + " of " +
                                    FSqlCreator->GetQualifiedTableName() +
                                    " has no primary key or unique index: each row is updated by key, and inserted "
                                    "when no row was updated.");
    }
    if (!FSqlCreator->HasLobFields()) {
      FQuery->Prepare();
      if (FInsert) {
        FRunning = FInsert.get();
        FInsert->Prepare();
        FRunning = FQuery;
      }
    }
    if (UseTransaction()) connection->StartTransaction();
    PrepareColumns();
    FParams.clear();
    FColumnTypes.clear();
    for (int i = 0; i < FFieldNames->Count(); ++i) {
      FParams.push_back(&FQuery->ParamByName(FSqlCreator->GetParamName(i)));
      if (FInsert) FInsertParams.push_back(&FInsert->ParamByName(FSqlCreator->GetParamName(i)));
      FColumnTypes.push_back(FSqlCreator->GetFieldType(i));
    }
  } catch (const std::exception&) {
    // The reason is the user's; the statement, with its parameter names, the debug log's.
    TLog::GetGlobalLogger()->Debug("TOneByOneExecutor.Prepare: " + (FRunning ? FRunning : FQuery)->SQL());
    throw;
  }
}

void TOneByOneExecutor::SetValue(int, int columnIndex, const std::string& value) { SetParamValue(columnIndex, value); }

void TOneByOneExecutor::SetParamValue(int c, const std::string& v) {
  TDacParam& p = *FParams[static_cast<size_t>(c)];
  TFieldType t = FColumnTypes[static_cast<size_t>(c)];
  const std::string& n = FieldName(c);
  p.Clear();
  // A date goes as text into the kind's text-to-date conversion, and so does
  // its NULL: typed as a date it would ask for a conversion of a date.
  const TFieldType nullType = IsDateTimeFieldType(t) ? ftString : t;
  if (IsNullText(v) || IsNullIf(c, v)) {
    p.SetDataType(nullType);
    if (IsLobFieldType(t)) p.SetParamType(ptInput);
    return;
  }
  if (IsMemoFieldType(t) && v.empty() && FProvider != "sql server" && FProvider != "dbf") {
    p.SetAsString(std::string());
    return;
  }
  if (IsLobFieldType(t)) {
    p.SetParamType(ptInput);
    if (FProvider == "dbf") {
      p.SetDataType(t);
      if (v.empty()) return;
    }
    if (IsMemoFieldType(t)) {
      if (FWideText || t == ftWideMemo || t == ftOraClob)
        p.SetAsWideMemo(v);
      else
        p.SetAsMemo(v);
      return;
    }
    if (t == ftVarBytes) {
      p.SetAsString(v);
      return;
    }
    std::istringstream stream(v);
    p.LoadFromStream(stream, t);
    return;
  }
  if (t == ftBoolean) {
    if (TrimmedView(v).empty() || SameText(TrimmedView(v), "N/A")) {
      p.SetDataType(t);
      return;
    }
    p.SetAsBoolean(BooleanOf(v));
    return;
  }
  if (IsIntegerColumnType(t) || IsFloatColumnType(t)) {
    std::string_view trimmed = TrimmedView(v);
    if (IsEmptyNumberText(trimmed)) {
      p.SetDataType(t);
      return;
    }
    TFieldType paramType = NumberParamType(t);
    p.SetDataType(paramType);
    SetNumberValue(p.Value(), paramType, NumberText(c, trimmed), false);
    // A whole number beyond 32 bits goes as text: the column decides what it takes.
    if (paramType == ftInteger && p.Value().Kind() == TDacValue::TKind::Text) p.SetDataType(ftString);
    return;
  }
  if (IsDateTimeFieldType(t)) {
    std::string trimmed = Trim(v);
    FDateValues += n + "=>\"" + trimmed + "\"    ";
    if (TSqlCreator::IsNullDateText(trimmed)) {
      p.SetDataType(nullType);
      return;
    }
    p.SetAsString(DateText(c, trimmed));
    return;
  }
  std::string text = FProvider == "sql server" && v.size() > 4000 ? v.substr(0, Utf8PrefixBytes(v, 4000)) : v;
  if (FWideText)
    p.SetAsWideString(std::move(text));
  else
    p.SetAsString(std::move(text));
}

void TOneByOneExecutor::EndRow(int rowIndex) {
  FRowIndex = rowIndex;
  try {
    TDacConnection* connection = FQuery->Connection();
    if (FRowSavepoints) {
      TDacAtomicScope row(connection->Session());
      ExecuteRow();
      row.Commit();
    } else {
      ExecuteRow();
    }
    if (!UseTransaction()) {
      ++FCommittedRows;
    } else {
      ++FUncommittedRows;
      if ((rowIndex + 1) % FBatchSize == 0) {
        connection->Commit();
        FCommittedRows += std::exchange(FUncommittedRows, 0);
        connection->StartTransaction();
      }
    }
  } catch (const std::exception& e) {
    if (rowIndex <= 20 && !FDateValues.empty()) {
      TLog::GetGlobalLogger()->Debug("In TDacDBWriter.Write, All Date: " + FDateValues);
      FDateValues.clear();
    }
    throw ERowRejected(e.what(), FRunning->SQL());
  }
  FDateValues.clear();
}

void TOneByOneExecutor::ExecuteRow() {
  FRunning = FQuery;
  FQuery->Execute();
  if (!FInsert || FQuery->RowsAffected() > 0) return;
  for (size_t i = 0; i < FParams.size(); ++i) {
    TDacParam& from = *FParams[i];
    TDacParam& to = *FInsertParams[i];
    to.SetDataType(from.DataType());
    to.SetParamType(from.ParamType());
    to.Value() = from.Value();
  }
  FRunning = FInsert.get();
  FInsert->Execute();
  FRunning = FQuery;
}

void TOneByOneExecutor::Finish() {
  if (UseTransaction()) {
    FQuery->Connection()->Commit();
    FCommittedRows += std::exchange(FUncommittedRows, 0);
  }
  if (!FSqlCreator->HasLobFields() && FQuery->Prepared()) FQuery->UnPrepare();
  FInsert.reset();
  FInsertParams.clear();
  FDateValues.clear();
}
