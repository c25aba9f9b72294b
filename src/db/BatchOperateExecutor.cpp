#include "db/BatchOperateExecutor.h"

#include <algorithm>
#include <utility>

#include "app/DBTypes.h"
#include "app/Log.h"
#include "app/SysUtils.h"
#include "dac/DacSession.h"
#include "db/SqlCreator.h"

TBatchOperateExecutor::TBatchOperateExecutor() = default;
TBatchOperateExecutor::~TBatchOperateExecutor() = default;

int TBatchOperateExecutor::BatchSizeFor(const std::vector<TFieldType>& columnTypes) {
  int w = 0;
  for (TFieldType t : columnTypes) w += IsDateTimeFieldType(t) ? 2 : IsLobFieldType(t) ? 5 : 1;
  if (w <= 19) return 1000;
  if (w <= 24) return 800;
  if (w <= 29) return 600;
  if (w <= 34) return 500;
  if (w <= 39) return 400;
  if (w <= 44) return 300;
  if (w <= 49) return 200;
  return 100;
}

bool TBatchOperateExecutor::OwnTransaction() const { return FProvider == "SQL Server" || FProvider == "Oracle"; }

bool TBatchOperateExecutor::SharesTransaction() const {
  return FProvider == "SQLite" || FProvider == "PostgreSQL" || FProvider == "Redshift" || FProvider == "MySQL";
}

void TBatchOperateExecutor::CommitShared() {
  if (!FSharedOpen) return;
  FSharedOpen = false;
  TDacConnection* connection = FQuery->Connection();
  try {
    TCommitUnderWay underWay(FUncommittedRows);
    connection->Commit();
  } catch (const std::exception& e) {
    RecoverShared(e, ClassifyFailure(e, connection, true, true), nullptr, true);
    return;
  }
  CountCommitted(std::exchange(FUncommittedRows, 0));
  FHeld.Clear();
}

void TBatchOperateExecutor::ForgetOpenRows() {
  FSharedOpen = false;
  FUncommittedRows = 0;
  FHeld.Clear();
}

template <typename F>
void TBatchOperateExecutor::WithReplay(F&& work) {
  const int64_t before = FReplayExecutor.GetCommittedRows();
  // The replay tells its rejected rows by the same numbers as this executor,
  // and stops where these books would.
  FReplayExecutor.SetRowsBeforeFlush(RowsBeforeFlush());
  FReplayExecutor.SetRefusalsAllowed(RefusalsLeft());
  // The replay tells the process's count of its commits itself.
  try {
    work();
  } catch (...) {
    FCommittedRows += FReplayExecutor.GetCommittedRows() - before;
    TakeRejections(FReplayExecutor);
    // The rows it could not write again are lost with their transaction,
    // and no later row may be written before them.
    FWorkFailed = true;
    RollbackQuietly();
    ForgetOpenRows();
    throw;
  }
  FCommittedRows += FReplayExecutor.GetCommittedRows() - before;
  TakeRejections(FReplayExecutor);
  // A signal stopped it before its last rows: no later row is written, so
  // that the rows committed are the first ones, less the rejected. Past the
  // refusals allowed, no later row of the source is.
  if (FReplayExecutor.StoppedAtRefusals())
    FStoppedAtRefusals = true;
  else if (FReplayExecutor.StoppedEarly())
    FStopped = true;
}

void TBatchOperateExecutor::RecoverShared(const std::exception& error, TWriteFailure kind,
                                          const TRecordList* failedBatch, bool commit) {
  try {
    WriteSharedAgain(error, kind, failedBatch, commit);
  } catch (...) {
    // Rows that could not be written again are lost with their transaction.
    if (!FWorkFailed) {
      FWorkFailed = true;
      RollbackQuietly();
      ForgetOpenRows();
    }
    throw;
  }
}

void TBatchOperateExecutor::WriteSharedAgain(const std::exception& error, TWriteFailure kind,
                                             const TRecordList* failedBatch, bool commit) {
  RollbackQuietly();
  FSharedOpen = false;
  const std::string what = "The rows written since the last commit were rolled back";
  if (kind == TWriteFailure::Stop || FHeldOverflow || FHeld.Count() != FUncommittedRows) {
    FHeld.Clear();
    FUncommittedRows = 0;
    FailWork(what + ": " + ErrorReason(error));
  }
  if (failedBatch) FHeld.Append(*failedBatch);
  TLog::GetGlobalLogger()->Log(LogLevelWarn, "The database did not keep the open transaction (" + ErrorReason(error) +
                                "); its " + IntToStr(FHeld.Count()) + " rows are written again one by one.");
  if (!SingleTransaction()) {
    // Rows failing alone are rejected; the replay commits the others.
    WithReplay([&] { FReplayExecutor.WriteAlone(FHeld, false); });
    FHeld.Clear();
    FUncommittedRows = 0;
    return;
  }
  // A Replace: the clearing and every row again, in one transaction.
  TDacConnection* connection = FQuery->Connection();
  for (int attempt = 1;; ++attempt) {
    connection->StartTransaction();
    const bool atOnce = CheckConstraintsAtOnce();
    connection->ExecSQL(FClearSql);
    WithReplay([&] { FReplayExecutor.WriteAlone(FHeld, true, atOnce); });
    // Stopped past the refusals allowed: the Replace is not committed
    // without its other rows; its transaction stays for the end to undo.
    if (FStoppedAtRefusals) {
      FSharedOpen = true;
      return;
    }
    if (!commit) break;
    try {
      TCommitUnderWay underWay(FHeld.Count());
      connection->Commit();
      break;
    } catch (const std::exception& e) {
      kind = ClassifyFailure(e, connection, true, true);
      RollbackQuietly();
      if (kind != TWriteFailure::Retry || attempt >= 5) {
        FHeld.Clear();
        FUncommittedRows = 0;
        FailWork(what + ": " + ErrorReason(e));
      }
      // The rows of this attempt's rejections are tried again too.
      StartRetry();
    }
  }
  // The rejected rows are not the transaction's.
  const std::vector<char> rejected = RejectedAmong(FHeld);
  if (commit) {
    FUncommittedRows = 0;
    CountCommitted(static_cast<int64_t>(std::count(rejected.begin(), rejected.end(), 0)));
    FHeld.Clear();
    return;
  }
  TRecordList kept;
  kept.SetFieldCount(FHeld.FieldCount());
  for (int j = 0; j < FHeld.Count(); ++j) {
    if (rejected[static_cast<size_t>(j)]) continue;
    kept.NewRecord(FHeld.RowNumber(j));
    for (int c = 0; c < kept.FieldCount(); ++c) kept.SetValue(c, FHeld.GetValue(j, c));
    if (kept.MemoryCount() >= HeldRowsLimit || kept.TextSize() >= HeldTextLimit) kept.Spill();
  }
  FHeld = std::move(kept);
  FUncommittedRows = FHeld.Count();
  FSharedOpen = true;
}

void TBatchOperateExecutor::SpillHeld() {
  if (SpillReplaceRows(FHeld)) return;
  FHeldOverflow = true;
  FHeld.Clear();
}

void TBatchOperateExecutor::Finish() {
  StartRetry();
  CompleteSent();
  if (FWorkFailed)
    RollbackQuietly();
  else
    CommitShared();
  EndRetry();
}

void TBatchOperateExecutor::Prepare() {
  FWideText = ReadWideTextFlag();
  TDacConnection* connection = FQuery->Connection();
  FProvider = connection ? connection->ProviderName() : std::string();
  FQuery->SetSQL(FSqlCreator->BuildParamInsertSql());
  int fieldCount = FFieldNames->Count();
  FColumnTypes.clear();
  FParamTypes.clear();
  FParams.clear();
  for (int i = 0; i < fieldCount; ++i) {
    TFieldType t = FSqlCreator->GetFieldType(i);
    FColumnTypes.push_back(t);
    TFieldType paramType = IsIntegerColumnType(t) || IsFloatColumnType(t) ? NumberParamType(t)
                           : IsDateTimeFieldType(t)                        ? ftString
                                                                           : t;
    if (paramType == ftUnknown || ((paramType == ftString || paramType == ftWideString) && !IsDateTimeFieldType(t)))
      paramType = FWideText ? ftWideString : ftString;
    FParamTypes.push_back(paramType);
    TDacParam& p = FQuery->ParamByName(FSqlCreator->GetParamName(i));
    p.SetDataType(paramType);
    p.SetParamType(ptInput);
    FParams.push_back(&p);
  }
  FBatchSize = BatchSizeFor(FColumnTypes);
  for (TDacParam* p : FParams) p->SetArraySize(FBatchSize);
  FQuery->Prepare();
  PrepareColumns();
  FRecordList.SetFieldCount(fieldCount);
  FRecordList.Clear();
  FHeld.SetFieldCount(fieldCount);
  FHeld.Clear();
  FHeldOverflow = !HoldsSharedRows();
  FWorkFailed = false;
  FStopped = false;
  FStoppedAtRefusals = false;
  FSent = TSentBatch();
  FSent.Records.SetFieldCount(fieldCount);
  FOwnQuery.SetConnection(connection);
  FReplayExecutor.SetSqlCreator(FSqlCreator);
  FReplayExecutor.SetFieldNames(FFieldNames);
  FReplayExecutor.SetQuery(&FOwnQuery);
  FPending = 0;
  FNextSlot = 0;
  FRowOpen = false;
  FUncommittedRows = 0;
  FSharedOpen = false;
  if (SingleTransaction()) {
    // A Replace clears the table in the transaction of its rows.
    if (connection->InTransaction()) connection->Rollback();
    connection->StartTransaction();
    FSharedOpen = true;
    connection->ExecSQL(FClearSql);
  }
}

void TBatchOperateExecutor::BeginRow() {
  // A row given up after a failed value was never ended: its record and its
  // array row are taken by this row, so nothing of it is written or replayed.
  if (FRowOpen)
    FRecordList.ResetRecord();
  else
    FRecordList.NewRecord();
  FRowOpen = true;
  for (TDacParam* p : FParams) p->Item(FNextSlot).Clear();
}

void TBatchOperateExecutor::SetValue(int rowIndex, int columnIndex, const std::string& value) {
  FRecordList.SetValue(columnIndex, value);
  SetItem(rowIndex % FBatchSize, columnIndex, value);
}

void TBatchOperateExecutor::SetItem(int slot, int c, const std::string& v) {
  TDacValue& item = FParams[static_cast<size_t>(c)]->Item(slot);
  item.Clear();
  TFieldType t = FColumnTypes[static_cast<size_t>(c)];
  if (IsNullText(v) || IsNullIf(c, v)) return;
  if (t == ftBoolean) {
    // As a row-by-row write takes it: no text is no value.
    std::string_view trimmed = TrimmedView(v);
    if (IsNoBooleanText(trimmed)) return;
    item.SetBoolean(BooleanOf(trimmed));
    return;
  }
  if (IsIntegerColumnType(t) || IsFloatColumnType(t)) {
    std::string_view trimmed = TrimmedView(v);
    if (IsEmptyNumberText(trimmed)) return;
    SetNumberValue(item, FParamTypes[static_cast<size_t>(c)], NumberText(c, trimmed), true, trimmed);
    return;
  }
  if (IsDateTimeFieldType(t)) {
    // The texts that stand for no date reach here as the null word (the
    // writer reads them), so that a date it writes itself is never one.
    if (TrimmedView(v).empty()) return;
    item.AssignText(DateText(c, v));
    return;
  }
  if (t == ftBlob || t == ftGraphic || t == ftOraBlob || t == ftVarBytes)
    item.AssignBytes(v);
  else
    item.AssignText(v);
}

void TBatchOperateExecutor::EndRow(int rowIndex) {
  if (FWorkFailed) throw Exception("The load's work failed: no more rows are written.");
  FRowIndex = rowIndex;
  // The row keeps its place in the work across flushes (a Replace holds its
  // rows to the end), so that no two held rows share a number.
  if (FRowOpen) FRecordList.SetRowNumber(FRecordList.Count() - 1, LoadRow(rowIndex));
  FRowOpen = false;
  ++FPending;
  FNextSlot = (rowIndex + 1) % FBatchSize;
  if ((rowIndex + 1) % FBatchSize == 0) ExecureBatch(FBatchSize);
}

void TBatchOperateExecutor::Flush() {
  // A row given up just before the flush belongs to no batch.
  if (FRowOpen) {
    FRecordList.DropRecord();
    FRowOpen = false;
  }
  // After a failure of the work, or a stop that left rows unwritten,
  // nothing more is written (of the source stopped at its refusals allowed).
  if (FWorkFailed || FStopped || FStoppedAtRefusals) {
    FRecordList.Clear();
    FPending = 0;
    FNextSlot = 0;
    FRowIndex = -1;
    return;
  }
  int k = (FRowIndex + 1) % FBatchSize;
  // Whatever the flush meets, the next row starts a new batch at the first
  // array row: the rows of this one are never run again.
  struct TNextBatch {
    TBatchOperateExecutor& E;
    ~TNextBatch() {
      E.FPending = 0;
      E.FNextSlot = 0;
      E.FRowIndex = -1;
    }
  } next{*this};
  StartRetry();
  std::exception_ptr earlier;
  if (FPending > 0 && k > 0) {
    earlier = SendNext(k);
    const bool earlierRejectedRows = GetErrorCount() > 0;
    try {
      CompleteSent();
    } catch (const std::exception&) {
      // Both batches' rejected rows are in the books; an earlier error that
      // was not about rows (a failed commit) must not be lost behind them.
      if (earlier && !earlierRejectedRows) std::rethrow_exception(earlier);
      throw;
    }
  } else {
    try {
      CompleteSent();
    } catch (const std::exception&) {
      earlier = std::current_exception();
    }
  }
  // A Replace's one transaction goes on to the end of the work.
  if (!SingleTransaction()) CommitShared();
  if (earlier) std::rethrow_exception(earlier);
  EndRetry();
}

void TBatchOperateExecutor::ExecureBatch(int n) {
  StartRetry();
  std::exception_ptr earlier = SendNext(n);
  // This batch's outcome is then dealt with at the next batch, flush or end,
  // after the caller has taken the earlier report.
  if (earlier) std::rethrow_exception(earlier);
  if (!FSent.Deferred) CompleteSent();
}

std::exception_ptr TBatchOperateExecutor::SendNext(int n) {
  FPending = 0;
  // The rows are made ready to send while the server still writes the
  // batch before; that batch then completes first, so rows reach the table
  // in their order and a failed batch is replayed before the next is sent.
  bool staged = false;
  std::exception_ptr stageError;
  if (SharesTransaction()) {
    try {
      staged = FQuery->StageExecute(n, 0);
    } catch (const std::exception& e) {
      stageError = std::current_exception();
      LogBatchError(e);
    }
  }
  std::exception_ptr earlier;
  try {
    CompleteSent();
  } catch (const std::exception&) {
    earlier = std::current_exception();
  }
  // The work failed, or a signal (or the refusals allowed of their source)
  // stopped the rows before these: they are not written.
  if (FWorkFailed || FStopped || FStoppedAtRefusals) {
    FRecordList.Clear();
    return earlier;
  }
  SendBatch(n, staged, stageError);
  return earlier;
}

void TBatchOperateExecutor::SendBatch(int n, bool staged, std::exception_ptr stageError) {
  std::swap(FSent.Records, FRecordList);
  FRecordList.Clear();
  FSent.Active = true;
  FSent.Deferred = false;
  FSent.Count = n;
  FSent.Error = stageError;
  FSent.TableRowsBefore = -1;
  if (stageError) return;
  TDacConnection* connection = FQuery->Connection();
  if (FTableKeepsCutStatements && !SingleTransaction()) {
    try {
      FSent.TableRowsBefore = CountRows(connection, FSqlCreator->GetQualifiedTableName());
    } catch (const std::exception& e) {
      TLog::GetGlobalLogger()->Debug("TBatchOperateExecutor.SendBatch: " + std::string(e.what()));
    }
  }
  try {
    if (SharesTransaction() && !FSharedOpen && !connection->InTransaction()) {
      connection->StartTransaction();
      FSharedOpen = true;
    }
    if (OwnTransaction()) {
      connection->StartTransaction();
      FQuery->Execute(n, 0);
      connection->Commit();
    } else if (staged) {
      FQuery->StartExecute();
      FSent.Deferred = true;
    } else if (n == 1 && connection->InTransaction()) {
      // A batch of one row is one statement, which on PostgreSQL would spoil
      // the open transaction when it fails: it goes in a unit of its own
      // (a savepoint), undone alone as a batch of many is.
      TDacAtomicScope row(connection->Session());
      FQuery->Execute(n, 0);
      row.Commit();
    } else {
      FQuery->Execute(n, 0);
    }
  } catch (const std::exception& e) {
    FSent.Error = std::current_exception();
    LogBatchError(e);
  }
}

void TBatchOperateExecutor::LogBatchError(const std::exception& e) const {
  TLog::GetGlobalLogger()->Debug(std::string("TBatchOperateExecutor.ExecureBatch \r\n") + e.what());
  TLog::GetGlobalLogger()->Debug(FQuery->SQL());
}

void TBatchOperateExecutor::CompleteSent() {
  if (!FSent.Active) return;
  FSent.Active = false;
  if (FSent.Deferred) {
    FSent.Deferred = false;
    try {
      FQuery->WaitExecute();
    } catch (const std::exception& e) {
      FSent.Error = std::current_exception();
      LogBatchError(e);
    }
  }
  TRecordList& records = FSent.Records;
  if (!FSent.Error) {
    // Written in a transaction the failure of the work undoes.
    if (FWorkFailed) {
      records.Clear();
      return;
    }
    if (!FSharedOpen) {
      // Its own transaction (committed when sent) or none: the rows are in.
      records.Clear();
      CountCommitted(FSent.Count);
      return;
    }
    FUncommittedRows += FSent.Count;
    if (!FHeldOverflow)
      FHeld.Take(records);
    else
      records.Clear();
    if (SingleTransaction()) {
      if (!FHeldOverflow && HeldFull()) SpillHeld();
    } else if (HoldsSharedRows() ? HeldFull() : FUncommittedRows >= UnheldCommitRows) {
      CommitShared();
      EndRetry();
    }
    return;
  }
  std::exception_ptr error = std::exchange(FSent.Error, nullptr);
  struct TClear {
    TRecordList& Records;
    ~TClear() { Records.Clear(); }
  } clear{records};
  if (OwnTransaction()) FQuery->Connection()->Rollback();
  TWriteFailure kind = TWriteFailure::Row;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    kind = ClassifyFailure(e, FQuery->Connection(), false, FSharedOpen);
    // Cancelled for a signal: the batch's rows are not loaded, not replayed
    // and not blamed, nor any row after them; the batches before it stay
    // in the open transaction.
    if (StoppedBySignal(FSharedOpen)) {
      FStopped = true;
      return;
    }
    // The transaction the batches share is gone: all its rows go again.
    if (kind != TWriteFailure::Row && FSharedOpen) {
      RecoverShared(e, kind, &records, false);
      EndRetry();
      return;
    }
    if (kind == TWriteFailure::Stop) FailWork(ErrorReason(e));
  }
  if (!SingleTransaction()) {
    // The batches before this one are good: they stay, whatever the replay meets.
    CommitShared();
  }
  // A table that keeps what the failed statement wrote (MyISAM) holds its
  // first rows: they are in for good, and only the others are written again.
  if (const int kept = RowsKeptOfFailedBatch(); kept > 0) {
    CountCommitted(kept);
    TRecordList rest;
    rest.SetFieldCount(records.FieldCount());
    for (int j = kept; j < records.Count(); ++j) rest.AppendRecord(records, j);
    ReplayBatch(rest);
    return;
  }
  ReplayBatch(records);
}

int TBatchOperateExecutor::RowsKeptOfFailedBatch() {
  if (FSent.TableRowsBefore < 0) return 0;
  int64_t now = -1;
  try {
    now = CountRows(FQuery->Connection(), FSqlCreator->GetQualifiedTableName());
  } catch (const std::exception& e) {
    TLog::GetGlobalLogger()->Debug("TBatchOperateExecutor.RowsKeptOfFailedBatch: " + std::string(e.what()));
    return 0;
  }
  const int64_t kept = now - FSent.TableRowsBefore;
  // Not all of them, the row that failed being one: else another session
  // wrote into the table meanwhile, and every row is written again.
  if (kept <= 0 || kept >= FSent.Count) return 0;
  return static_cast<int>(kept);
}

void TBatchOperateExecutor::ReplayBatch(const TRecordList& records) {
  // Inside a Replace's one transaction the rows stay in it, held with the others.
  const bool inTransaction = SingleTransaction() && FSharedOpen;
  WithReplay([&] { FReplayExecutor.WriteAlone(records, inTransaction); });
  if (inTransaction && !FStoppedAtRefusals) {
    const std::vector<char> rejected = FReplayExecutor.RejectedAmong(records);
    for (int j = 0; j < records.Count(); ++j) {
      if (rejected[static_cast<size_t>(j)]) continue;
      ++FUncommittedRows;
      if (FHeldOverflow) continue;
      FHeld.NewRecord(records.RowNumber(j));
      for (int c = 0; c < records.FieldCount(); ++c) FHeld.SetValue(c, records.GetValue(j, c));
    }
    if (!FHeldOverflow && HeldFull()) SpillHeld();
  }
  EndRetry();
}
