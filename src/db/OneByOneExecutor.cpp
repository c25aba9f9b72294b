#include "db/OneByOneExecutor.h"

#include <algorithm>
#include <climits>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <utility>

#include "app/DBTypes.h"
#include "app/Log.h"
#include "app/SysUtils.h"
#include "dac/DacError.h"
#include "dac/DacQuery.h"
#include "dac/DacSession.h"
#include "db/DBHelper.h"
#include "db/SqlCreator.h"
#include "engine/Interrupt.h"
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
    if (UseTransaction() && !FInCallerTransaction && connection && connection->InTransaction()) connection->Rollback();
    FWorkFailed = false;
    FWorkFailure.clear();
    FHeldOverflow = false;
    FRowOpen = false;
    FUncommitted = 0;
    FLastCommittedRow = -1;
    FUnmatchedRows = 0;
    FUnmatchedUncommitted = 0;
    FCountsUnmatched = LowerCase(FSqlCreator->GetTableStruct()->LoadType) == "update";
    FHeld.SetFieldCount(FFieldNames->Count());
    FHeld.Clear();
    FWaiting.SetFieldCount(FFieldNames->Count());
    FWaiting.Clear();
    FWaitingWhy.clear();
    FCarriedBad.clear();
    if (FQuery->Prepared()) FQuery->UnPrepare();
    FInsert.reset();
    FInsertParams.clear();
    FRunning = FQuery;
    // An upsert that takes two statements: BuildSql is its update.
    FQuery->SetSQL(FSqlCreator->BuildSql());
    if (FSqlCreator->UpsertUpdatesThenInserts()) {
      FInsert = std::make_unique<TDacQuery>(connection);
      FInsert->SetSQL(FSqlCreator->BuildInsertSql());
      TLog::GetGlobalLogger()->Info(FSqlCreator->UpdateThenInsertReason() +
                                    ": each row is updated by key, and inserted when no row was updated.");
    }
    if (!FSqlCreator->HasLobFields()) {
      FQuery->Prepare();
      if (FInsert) {
        FRunning = FInsert.get();
        FInsert->Prepare();
        FRunning = FQuery;
      }
    }
    if (UseTransaction() && !FInCallerTransaction) {
      connection->StartTransaction();
      // A Replace clears the table in the transaction of its rows.
      if (SingleTransaction()) connection->ExecSQL(FClearSql);
    }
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

void TOneByOneExecutor::BeginRow() {
  // The caller of WriteAlone holds the rows itself; a Replace whose rows
  // outgrew the limit holds none.
  if (!UseTransaction() || FInCallerTransaction || FHeldOverflow) return;
  // A row given up after a failed value was never ended: this one takes its place.
  if (FRowOpen)
    FHeld.ResetRecord();
  else
    FHeld.NewRecord();
  FRowOpen = true;
}

void TOneByOneExecutor::SetValue(int, int columnIndex, const std::string& value) {
  if (FRowOpen) {
    if (FHeld.Takes(value.size())) {
      FHeld.SetValue(columnIndex, value);
    } else {
      // A row too large to hold is written unheld: a failed commit of its
      // transaction then fails the work, as past a Replace's limit.
      FHeld.DropRecord();
      FRowOpen = false;
    }
  }
  SetParamValue(columnIndex, value);
}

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
    if (IsNoBooleanText(TrimmedView(v))) {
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
    SetNumberValue(p.Value(), paramType, NumberText(c, trimmed), false, trimmed);
    // A whole number beyond 32 bits goes as text: the column decides what it takes.
    if (paramType == ftInteger && p.Value().Kind() == TDacValue::TKind::Text) p.SetDataType(ftString);
    return;
  }
  if (IsDateTimeFieldType(t)) {
    std::string trimmed = Trim(v);
    FDateValues += n + "=>\"" + trimmed + "\"    ";
    // The texts that stand for no date reach here as the null word (the
    // writer reads them), so that a date it writes itself is never one.
    if (trimmed.empty()) {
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

void TOneByOneExecutor::ExecuteRow() {
  // An upsert that takes two statements inserts the row its update did not
  // find; in a savepoint both are undone together.
  auto execute = [this] {
    FRunning = FQuery;
    FQuery->Execute();
    FLastUnmatched = FCountsUnmatched && FQuery->RowsAffected() == 0;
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
  };
  if (FRowSavepoints) {
    TDacAtomicScope row(FQuery->Connection()->Session());
    execute();
    row.Commit();
  } else {
    execute();
  }
}

void TOneByOneExecutor::EndRow(int rowIndex) {
  StartRetry();
  WriteRow(LoadRow(rowIndex));
  // Rows of the transaction that failed when written again alone.
  EndRetry();
}

void TOneByOneExecutor::WriteRow(int loadRow) {
  if (FWorkFailed)
    throw Exception(FWorkFailure.empty() ? std::string("The load's work failed: no more rows are written.")
                                         : FWorkFailure);
  FRowIndex = loadRow;
  const bool held = FRowOpen;
  FRowOpen = false;
  if (held) FHeld.SetRowNumber(FHeld.Count() - 1, loadRow);
  TDacConnection* connection = FQuery->Connection();
  try {
    ExecuteRow();
  } catch (const std::exception& e) {
    const TWriteFailure kind =
        ClassifyFailure(e, connection, false, UseTransaction() || FInCallerTransaction);
    if (kind == TWriteFailure::Row) {
      const auto* dac = dynamic_cast<const EDacError*>(&e);
      FLastRowState = dac ? dac->SqlState() : std::string();
      if (held) FHeld.DropRecord();
      if (loadRow <= 20 && !FDateValues.empty()) {
        TLog::GetGlobalLogger()->Debug("In TDacDBWriter.Write, All Date: " + FDateValues);
        FDateValues.clear();
      }
      throw ERowRejected(ErrorReason(e), FRunning->SQL());
    }
    FDateValues.clear();
    if (!FInCallerTransaction && StoppedBySignal(UseTransaction())) {
      if (held) FHeld.DropRecord();
      TLog::GetGlobalLogger()->Debug("TOneByOneExecutor: stopped at " + FRunning->SQL());
      throw Exception(ErrorReason(e));
    }
    // Not the row's failure: the transaction it was written in is gone or
    // must go. A Replace's one transaction cannot be written again in parts.
    if (FInCallerTransaction || !UseTransaction() || SingleTransaction())
      FailWith("The rows written since the last commit were rolled back", ErrorReason(e));
    ++FUncommitted;
    RecoverHeld(e, kind, false);
    // The rows after it go into a transaction of their own again.
    StartNextTransaction();
    return;
  }
  FDateValues.clear();
  if (FLastUnmatched) ++FUnmatchedRows;
  if (!UseTransaction()) {
    CountCommitted(1);
    FLastCommittedRow = std::max(FLastCommittedRow, loadRow);
    return;
  }
  if (FInCallerTransaction) return;
  ++FUncommitted;
  if (FLastUnmatched) ++FUnmatchedUncommitted;
  if (SingleTransaction()) {
    // A Replace holds all its rows, past the memory limits in their file;
    // where none takes them, a failed commit fails the work.
    if (!FHeldOverflow && (FHeld.MemoryCount() > HeldRowsLimit || FHeld.TextSize() > HeldTextLimit) &&
        !SpillReplaceRows(FHeld)) {
      FHeldOverflow = true;
      FHeld.Clear();
    }
    return;
  }
  // Large values (texts, LOBs) are committed sooner: the held rows stay
  // within what can be kept in memory.
  if (FUncommitted >= FBatchSize || FHeld.TextSize() > HeldTextLimit) CommitHeld(false);
}

void TOneByOneExecutor::CommitHeld(bool last) {
  TDacConnection* connection = FQuery->Connection();
  try {
    {
      TCommitUnderWay underWay(FUncommitted);
      connection->Commit();
    }
    CountCommitted(std::exchange(FUncommitted, 0));
    FLastCommittedRow = std::max(FLastCommittedRow, FRowIndex);
    FUnmatchedUncommitted = 0;
    FHeld.Clear();
    // Rows that waited for rows written after them may go in now.
    RetryWaiting(last);
  } catch (const std::exception& e) {
    RecoverHeld(e, ClassifyFailure(e, connection, true, true), last);
  }
  if (!last) StartNextTransaction();
}

void TOneByOneExecutor::StartNextTransaction() {
  try {
    FQuery->Connection()->StartTransaction();
  } catch (const std::exception& e) {
    // The rows before are committed, the row whose write ended their
    // transaction among them: the work fails at the next row, which is not
    // written, rather than at this one, which is in the table.
    FWorkFailed = true;
    FWorkFailure = "The rows before were committed, but no transaction could be started for the next: " +
                   ErrorReason(e);
    RollbackQuietly();
  }
}

namespace {
// The open transaction's rows met a conflict again while written again.
class ERetryWork : public Exception {
public:
  using Exception::Exception;
};
// A signal asked the run to end while the rows were written again.
class EStoppedAgain : public Exception {
public:
  using Exception::Exception;
};
constexpr int MaxWriteAttempts = 5;
// Rounds in which rows that broke a constraint checked at once are tried again.
constexpr int MaxWaitingRounds = 3;
}  // namespace

void TOneByOneExecutor::FailWith(const std::string& what, const std::string& message) {
  FHeld.Clear();
  FUncommitted = 0;
  FUnmatchedRows -= std::exchange(FUnmatchedUncommitted, 0);
  FailWork(what + ": " + message);
}

void TOneByOneExecutor::ForgetOpenRows() {
  FHeld.Clear();
  FUncommitted = 0;
}

void TOneByOneExecutor::NoteFailure(int record, const std::string& reason, const std::string& statement) {
  FFoundBad.push_back({record, reason, statement});
}

void TOneByOneExecutor::RejectFoundBad() {
  // The last reason each row failed for; rows settled since are not told.
  std::vector<const THeldFailure*> told;
  for (auto r = FFoundBad.rbegin(); r != FFoundBad.rend(); ++r) {
    if (FSettled[static_cast<size_t>(r->Record)]) continue;
    FSettled[static_cast<size_t>(r->Record)] = 1;
    told.push_back(&*r);
  }
  // In the order of the rows (those back from waiting stand after the others).
  std::stable_sort(told.begin(), told.end(), [&](const THeldFailure* a, const THeldFailure* b) {
    return FHeld.RowNumber(a->Record) < FHeld.RowNumber(b->Record);
  });
  for (const THeldFailure* r : told) RejectHeld(r->Record, r->Reason, r->Statement);
  FFoundBad.clear();
}

void TOneByOneExecutor::RecoverHeld(const std::exception& error, TWriteFailure kind, bool last) {
  RollbackQuietly();
  const std::string what = "The rows written since the last commit were rolled back";
  if (kind == TWriteFailure::Stop) FailWith(what, ErrorReason(error));
  // Rows no longer held cannot be written again.
  if (FHeldOverflow || FHeld.Count() != FUncommitted) FailWith(what, ErrorReason(error));
  if (kind == TWriteFailure::Retry)
    TLog::GetGlobalLogger()->Log(LogLevelWarn, "The database undid the open transaction (" + ErrorReason(error) +
                                                   "); its " + IntToStr(FHeld.Count()) + " rows are written again.");
  // Rows waiting from earlier blocks are written with these, which they may need.
  HoldWaitingRows();
  WriteHeldAgain(kind, last);
}

void TOneByOneExecutor::HoldWaitingRows() {
  const int base = FHeld.Count();
  FHeld.Append(FWaiting);
  for (THeldFailure& w : FWaitingWhy) {
    w.Record += base;
    FCarriedBad.push_back(std::move(w));
  }
  FWaiting.Clear();
  FWaitingWhy.clear();
}

void TOneByOneExecutor::RetryWaiting(bool last) {
  if (FWaiting.Count() == 0) return;
  // No rows are held once they committed: the waiting rows take their place.
  FHeld.Clear();
  HoldWaitingRows();
  FUncommitted = FHeld.Count();
  WriteHeldAgain(TWriteFailure::Data, last);
}

void TOneByOneExecutor::WriteHeldAgain(TWriteFailure kind, bool last) {
  const std::string what = "The rows written since the last commit were rolled back";
  FSettled.assign(static_cast<size_t>(FHeld.Count()), 0);
  // Which rows found none is known again as they are written again.
  FUnmatchedRows -= std::exchange(FUnmatchedUncommitted, 0);
  FHeldUnmatched.assign(static_cast<size_t>(FHeld.Count()), 0);
  // Rows back from waiting have failed before: a stop tells them so.
  FFoundBad.swap(FCarriedBad);
  FCarriedBad.clear();
  // In the order of the rows, so that no row is committed after a refusal
  // that stops them.
  std::vector<int> rows(static_cast<size_t>(FHeld.Count()));
  for (int j = 0; j < FHeld.Count(); ++j) rows[static_cast<size_t>(j)] = FHeld.RowNumber(j);
  FOrder.resize(rows.size());
  for (size_t j = 0; j < FOrder.size(); ++j) FOrder[j] = static_cast<int>(j);
  std::stable_sort(FOrder.begin(), FOrder.end(),
                   [&](int a, int b) { return rows[static_cast<size_t>(a)] < rows[static_cast<size_t>(b)]; });
  FStop.Record = -1;
  FStopRow = -1;
  FStopTold = false;
  FNoStop = false;
  FLastRewrite = last;
  for (int attempt = 1;; ++attempt) {
    if (kind == TWriteFailure::Retry) {
      // Apart in time from the session it met, so that this one can end first.
      std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt + std::rand() % 50));
    }
    FLate.clear();
    try {
      WriteHeldRows(last);
      break;
    } catch (const ERetryWork& e) {
      if (attempt >= MaxWriteAttempts)
        FailWith(what, std::string(e.what()) + " (" + IntToStr(attempt) + " attempts)");
      kind = TWriteFailure::Retry;
    } catch (const EStoppedAgain& e) {
      // The rows that failed by themselves so far are told, with the
      // database's reason: none of them can be tried again.
      RejectFoundBad();
      FailWith(what, e.what());
    }
  }
  // Stopped past the refusals allowed: the rows after the stop are not
  // written, nor any row after them.
  if (FStop.Record >= 0) FStoppedAtRefusals = true;
  FStop.Record = -1;
  FStopRow = -1;
  FHeld.Clear();
  FSettled.clear();
  FOrder.clear();
  FLate.clear();
  FFoundBad.clear();
  FUncommitted = 0;
  FDateValues.clear();
}

void TOneByOneExecutor::WriteHeldRows(bool last) {
  for (;;) {
    WriteHeldAlone(0, FHeld.Count());
    // Nothing waits for later rows once the rows stopped.
    WriteLateRows(!last && FStop.Record < 0);
    if (FStop.Record < 0 || FStopTold) return;
    if (FFailedRowCount >= FRefusalsAllowed) {
      TellStop();
      return;
    }
    // Without the rows after it, the rows before it were refused fewer
    // times than when it passed the refusals allowed: it is no stop, and
    // the rows from it on are written; no later refusal stops them.
    FSettled[static_cast<size_t>(FStop.Record)] = 0;
    FStop.Record = -1;
    FStopRow = -1;
    FNoStop = true;
  }
}

bool TOneByOneExecutor::FindStop(const std::vector<THeldFailure>& rejected, const std::vector<THeldFailure>& late,
                                 std::vector<THeldFailure>& told) {
  if (FRefusalsAllowed < 0 || FStop.Record >= 0 || FNoStop) return false;
  // The books are past them already: no stop can be told after them.
  if (FFailedRowCount > FRefusalsAllowed) {
    FNoStop = true;
    return false;
  }
  std::vector<const THeldFailure*> refused;
  for (const THeldFailure& r : rejected) refused.push_back(&r);
  // A row that may wait for a later commit is no refusal yet.
  for (const THeldFailure& r : late)
    if (SingleTransaction() || FLastRewrite || !r.MayWait) refused.push_back(&r);
  const int64_t room = FRefusalsAllowed - FFailedRowCount;
  if (static_cast<int64_t>(refused.size()) <= room) return false;
  std::stable_sort(refused.begin(), refused.end(), [&](const THeldFailure* a, const THeldFailure* b) {
    return FHeld.RowNumber(a->Record) < FHeld.RowNumber(b->Record);
  });
  const THeldFailure& stop = *refused[static_cast<size_t>(room)];
  // Rows after it are in the table already (rows that waited for later
  // rows come after theirs): the refusals are told, and the rows stop
  // where the work is.
  if (FHeld.RowNumber(stop.Record) <= FLastCommittedRow) {
    FNoStop = true;
    return false;
  }
  FStop = stop;
  FStopRow = FHeld.RowNumber(stop.Record);
  FStopTold = false;
  told.clear();
  for (size_t k = 0; k <= static_cast<size_t>(room); ++k) told.push_back(*refused[k]);
  return true;
}

void TOneByOneExecutor::RejectHeld(int record, const std::string& reason, const std::string& statement) {
  // The refusal the rows stopped at is told after the refusals allowed, as
  // the rows' caller counts them.
  if (FStop.Record >= 0 && !FStopTold && FFailedRowCount >= FRefusalsAllowed) TellStop();
  RejectRow(FHeld.RowNumber(record), ValuesOf(FHeld, record), reason, statement);
}

void TOneByOneExecutor::TellStop() {
  FStopTold = true;
  RejectRow(FStopRow, ValuesOf(FHeld, FStop.Record), FStop.Reason, FStop.Statement);
}

void TOneByOneExecutor::SetHeldValues(int record) {
  for (int c = 0; c < FHeld.FieldCount(); ++c) {
    FValue.assign(FHeld.GetValue(record, c));
    SetParamValue(c, FValue);
  }
}

TOneByOneExecutor::THeldTry TOneByOneExecutor::TryHeldRows(const std::vector<int>& records, bool atOnce,
                                                           std::vector<THeldFailure>& rejected,
                                                           std::vector<THeldFailure>& late, std::string& refusal,
                                                           bool mayStop) {
  TDacConnection* connection = FQuery->Connection();
  const std::string what = "The rows written since the last commit were rolled back";
  try {
    connection->StartTransaction();
    atOnce = atOnce && CheckConstraintsAtOnce();
    if (SingleTransaction()) connection->ExecSQL(FClearSql);
  } catch (const std::exception& e) {
    // No transaction to write the rows in (the connection is gone): the work fails.
    RollbackQuietly();
    FailWith(what, ErrorReason(e));
  }
  // A row that breaks a constraint checked at once may only come before the
  // row it needs (a parent later in the block): such rows are tried again
  // after the others, each round the other way round.
  auto write = [&](int j) {
    // Once a signal asked the run to end no row is written again: the
    // rows of the undone transaction are not loaded.
    if (InterruptRequested()) {
      RollbackQuietly();
      throw EStoppedAgain(InterruptText());
    }
    try {
      SetHeldValues(j);
      ExecuteRow();
      FHeldUnmatched[static_cast<size_t>(j)] = FLastUnmatched;
    } catch (const std::exception& e) {
      const TWriteFailure kind = ClassifyFailure(e, connection, false, true);
      if (kind == TWriteFailure::Row) {
        const auto* dac = dynamic_cast<const EDacError*>(&e);
        const bool constraint = atOnce && dac && StartsStr("23", dac->SqlState());
        // A row naming one not there yet may go in once that one is written.
        (constraint ? late : rejected).push_back({j, ErrorReason(e), FRunning->SQL(), constraint && dac->SqlState() == "23503"});
        NoteFailure(j, ErrorReason(e), FRunning->SQL());
        return;
      }
      RollbackQuietly();
      if (kind == TWriteFailure::Retry) throw ERetryWork(ErrorReason(e));
      // Cancelled for a signal, most likely.
      if (InterruptRequested()) throw EStoppedAgain(InterruptText());
      FailWith(what, ErrorReason(e));
    }
  };
  for (int j : records) write(j);
  for (int round = 0; round < MaxWaitingRounds && !late.empty(); ++round) {
    const size_t before = late.size();
    std::vector<THeldFailure> again;
    again.swap(late);
    for (auto r = again.rbegin(); r != again.rend(); ++r) write(r->Record);
    if (late.size() == before) break;
  }
  if (late.size() > 1) {
    std::vector<int> waiting;
    for (const THeldFailure& r : late) waiting.push_back(r.Record);
    std::vector<int> in;
    try {
      in = WriteTogether(waiting, [&](int j) {
        try {
          SetHeldValues(j);
          ExecuteRow();
          FHeldUnmatched[static_cast<size_t>(j)] = FLastUnmatched;
          return true;
        } catch (const std::exception& e) {
          if (ClassifyFailure(e, connection, false, true) == TWriteFailure::Row) return false;
          throw;
        }
      });
    } catch (const std::exception& e) {
      RollbackQuietly();
      if (ClassifyFailure(e, connection, false, true) == TWriteFailure::Retry) throw ERetryWork(ErrorReason(e));
      FailWith(what, ErrorReason(e));
    }
    std::erase_if(late, [&](const THeldFailure& r) { return std::find(in.begin(), in.end(), r.Record) != in.end(); });
  }
  // Past the refusals allowed the rows stop: these are not committed.
  std::vector<THeldFailure> told;
  if (mayStop && FindStop(rejected, late, told)) {
    late.clear();
    if (SingleTransaction()) {
      rejected = std::move(told);
    } else {
      rejected.clear();
      RollbackQuietly();
    }
    return THeldTry::Stopped;
  }
  // A Replace's one transaction cannot leave rows for later.
  if (SingleTransaction()) {
    rejected.insert(rejected.end(), late.begin(), late.end());
    late.clear();
  }
  try {
    TCommitUnderWay underWay(static_cast<int64_t>(records.size() - rejected.size() - late.size()));
    connection->Commit();
  } catch (const std::exception& e) {
    const TWriteFailure kind = ClassifyFailure(e, connection, true, true);
    RollbackQuietly();
    if (kind == TWriteFailure::Retry) throw ERetryWork(ErrorReason(e));
    if (InterruptRequested()) throw EStoppedAgain(InterruptText());
    // A Replace's rows go in one transaction or not at all.
    if (kind == TWriteFailure::Stop || SingleTransaction()) FailWith(what, ErrorReason(e));
    refusal = ErrorReason(e);
    return THeldTry::Refused;
  }
  return THeldTry::Committed;
}

void TOneByOneExecutor::SettleCommitted(const std::vector<int>& records, const std::vector<THeldFailure>& rejected,
                                        const std::vector<THeldFailure>& late) {
  for (const THeldFailure& r : rejected) {
    FSettled[static_cast<size_t>(r.Record)] = 1;
    RejectHeld(r.Record, r.Reason, r.Statement);
  }
  // Rows left for later are not in the table yet.
  FLate.insert(FLate.end(), late.begin(), late.end());
  for (int j : records) {
    if (FSettled[static_cast<size_t>(j)] || IsLate(j)) continue;
    FSettled[static_cast<size_t>(j)] = 1;
    CountCommitted(1);
    FLastCommittedRow = std::max(FLastCommittedRow, FHeld.RowNumber(j));
    if (FHeldUnmatched[static_cast<size_t>(j)]) ++FUnmatchedRows;
  }
}

void TOneByOneExecutor::WriteHeldAlone(int lo, int hi) {
  std::vector<int> records;
  for (int p = lo; p < hi; ++p) {
    const int j = FOrder[static_cast<size_t>(p)];
    // The rows after a stop are not written.
    if (!FSettled[static_cast<size_t>(j)] && !IsLate(j) && (FStopRow < 0 || FHeld.RowNumber(j) < FStopRow))
      records.push_back(j);
  }
  if (records.empty()) return;
  std::vector<THeldFailure> rejected, late;
  std::string refusal;
  switch (TryHeldRows(records, true, rejected, late, refusal, true)) {
    case THeldTry::Committed: SettleCommitted(records, rejected, late); return;
    case THeldTry::Stopped:
      FSettled[static_cast<size_t>(FStop.Record)] = 1;
      if (SingleTransaction()) {
        // A Replace is not committed without its other rows: the refusals
        // up to the stop are told, and its transaction stays for the end
        // of the work to undo.
        for (const THeldFailure& r : rejected) {
          FSettled[static_cast<size_t>(r.Record)] = 1;
          RejectRow(FHeld.RowNumber(r.Record), ValuesOf(FHeld, r.Record), r.Reason, r.Statement);
        }
        FStopTold = true;
        return;
      }
      // The rows before it, again without it and the rows after it.
      WriteHeldAlone(lo, hi);
      return;
    case THeldTry::Refused: break;
  }
  // The commit refused the rows: the halves are tried apart, down to the
  // single row it refuses, which may still go in after the rows it needs.
  if (records.size() == 1) {
    FLate.push_back({records[0], refusal, std::string(), true});
    NoteFailure(records[0], refusal, std::string());
    return;
  }
  const int mid = lo + (hi - lo) / 2;
  WriteHeldAlone(lo, mid);
  WriteHeldAlone(mid, hi);
}

bool TOneByOneExecutor::IsLate(int record) const {
  for (const THeldFailure& r : FLate)
    if (r.Record == record) return true;
  return false;
}

std::vector<int> TOneByOneExecutor::WriteTogether(const std::vector<int>& rows,
                                                  const std::function<bool(int)>& write) {
  TDacConnection* connection = FQuery->Connection();
  // All the rows, or all but the one at skip; nothing when the check fails.
  auto attempt = [&](size_t skip, std::vector<int>& in) {
    in.clear();
    connection->ExecSQL("SAVEPOINT tallowin_rows_together");
    try {
      connection->ExecSQL("SET CONSTRAINTS ALL DEFERRED");
      for (size_t k = 0; k < rows.size(); ++k)
        if (k != skip && write(rows[k])) in.push_back(rows[k]);
      // Checks the rows' deferred constraints now.
      connection->ExecSQL("SET CONSTRAINTS ALL IMMEDIATE");
    } catch (const std::exception& e) {
      if (ClassifyFailure(e, connection, true, true) != TWriteFailure::Data) throw;
      // Undoes the rows and the deferral.
      connection->ExecSQL("ROLLBACK TO SAVEPOINT tallowin_rows_together");
      connection->ExecSQL("RELEASE SAVEPOINT tallowin_rows_together");
      in.clear();
      return false;
    }
    connection->ExecSQL("RELEASE SAVEPOINT tallowin_rows_together");
    return true;
  };
  std::vector<int> in;
  if (attempt(rows.size(), in)) return in;
  // One bad row among a few: each left out in turn (each try writes the
  // others again, so only for a few rows).
  constexpr size_t MaxRowsLeftOutInTurn = 16;
  if (rows.size() <= MaxRowsLeftOutInTurn)
    for (size_t skip = 0; skip < rows.size(); ++skip)
      if (attempt(skip, in)) return in;
  return {};
}

void TOneByOneExecutor::WriteLateRows(bool keepWaiting) {
  // Rows that needed rows written after them: each alone again, in
  // rounds, for as long as more of them go in.
  for (int round = 0; round < MaxWaitingRounds && !FLate.empty(); ++round) {
    const size_t before = FLate.size();
    std::vector<THeldFailure> rows;
    rows.swap(FLate);
    for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
      std::vector<THeldFailure> rejected, late;
      std::string refusal;
      if (TryHeldRows({r->Record}, true, rejected, late, refusal) == THeldTry::Committed) {
        SettleCommitted({r->Record}, rejected, late);
      } else {
        FLate.push_back({r->Record, refusal, std::string(), true});
        NoteFailure(r->Record, refusal, std::string());
      }
    }
    if (FLate.size() == before) break;
  }
  if (FLate.size() > 1) {
    // Rows that need each other (in a circle): together, checked at commit.
    std::vector<int> records;
    for (const THeldFailure& r : FLate) records.push_back(r.Record);
    std::vector<THeldFailure> rejected, late;
    std::string refusal;
    if (TryHeldRows(records, false, rejected, late, refusal) == THeldTry::Committed) {
      FLate.clear();
      SettleCommitted(records, rejected, late);
    }
  }
  for (const THeldFailure& r : FLate) {
    FSettled[static_cast<size_t>(r.Record)] = 1;
    // A row that needs rows not written yet waits for the next commit, as
    // long as its caller still knows it (within the rows it may hand back).
    const int row = FHeld.RowNumber(r.Record);
    if (keepWaiting && r.MayWait && FRowIndex - row < HeldRowsLimit && FWaiting.Count() < HeldRowsLimit) {
      FWaiting.AppendRecord(FHeld, r.Record);
      FWaitingWhy.push_back({FWaiting.Count() - 1, r.Reason, r.Statement, true});
      continue;
    }
    RejectHeld(r.Record, r.Reason, r.Statement);
  }
  FLate.clear();
}

void TOneByOneExecutor::Flush() {
  StartRetry();
  // A row given up just before the flush is no row of the transaction.
  if (FRowOpen) {
    FHeld.DropRecord();
    FRowOpen = false;
  }
  if (UseTransaction() && !FInCallerTransaction && !SingleTransaction() && !FWorkFailed && FUncommitted > 0)
    CommitHeld(false);
  EndRetry();
}

void TOneByOneExecutor::Finish() {
  StartRetry();
  if (FRowOpen) {
    FHeld.DropRecord();
    FRowOpen = false;
  }
  if (UseTransaction() && !FInCallerTransaction) {
    if (FWorkFailed)
      RollbackQuietly();
    else
      CommitHeld(true);
  }
  if (!FSqlCreator->HasLobFields() && FQuery->Prepared()) FQuery->UnPrepare();
  FInsert.reset();
  FInsertParams.clear();
  FDateValues.clear();
  EndRetry();
}

void TOneByOneExecutor::WriteAlone(const TRecordList& rows, bool inTransaction, bool constraintsAtOnce) {
  FInCallerTransaction = inTransaction;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{FInCallerTransaction};
  Prepare();
  StartRetry();
  FStoppedEarly = false;
  FStoppedAtRefusals = false;
  // With constraints checked at once, a row may fail only for coming before
  // the row it needs: such rows are tried again after the others. The rows
  // of a round not tried yet are its rest.
  std::vector<THeldFailure> waiting, round;
  size_t roundAt = 0;
  // Once a signal asked the run to end no row is written again (the batch
  // may have failed only because it was cancelled): the rows not written are
  // not loaded, and none of them is bad, but those that failed by themselves
  // so far are told with the database's reason. The caller's one
  // transaction is not committed without them.
  // Past the refusals allowed the rows after the one that passed them are
  // not written either, nor told (those before it that failed are); the
  // caller's transaction is not committed then (a Replace's is undone), nor
  // are the rows before lost elsewhere.
  bool stopped = false;
  auto stop = [&](size_t from, bool signal, int stopRow = INT_MAX) {
    auto tell = [&](const THeldFailure& r) {
      if (signal || rows.RowNumber(r.Record) < stopRow)
        RejectRow(rows.RowNumber(r.Record), ValuesOf(rows, r.Record), r.Reason, r.Statement);
    };
    for (size_t k = from; k < round.size(); ++k) tell(round[k]);
    for (const THeldFailure& r : waiting) tell(r);
    round.clear();
    waiting.clear();
    FStoppedEarly = true;
    if (!signal) FStoppedAtRefusals = true;
    if (signal && inTransaction) FailWith("The rows written since the last commit were rolled back", InterruptText());
    stopped = true;
  };
  // The row j, its values set and the row written; a failure is raised.
  auto writeRecord = [&](int j) {
    const int row = rows.RowNumber(j);
    BeginRow();
    for (int c = 0; c < rows.FieldCount(); ++c) {
      FValue.assign(rows.GetValue(j, c));
      SetValue(row, c, FValue);
    }
    WriteRow(row);
  };
  auto write = [&](int j, bool mayWait) {
    if (!stopped && InterruptRequested()) stop(roundAt, true);
    if (stopped) return;
    const int row = rows.RowNumber(j);
    FLastRowState.clear();
    try {
      writeRecord(j);
      // Its commit's rows, written again, stopped past the refusals allowed.
      if (FStoppedAtRefusals) stop(round.empty() ? 0 : roundAt + 1, false, row);
    } catch (const std::exception& e) {
      if (FWorkFailed) throw;
      if (InterruptRequested()) {
        stop(roundAt, true);
        return;
      }
      if (mayWait && StartsStr("23", FLastRowState)) {
        const auto* rejected = dynamic_cast<const ERowRejected*>(&e);
        waiting.push_back({j, ErrorReason(e), rejected ? rejected->Statement() : std::string()});
        return;
      }
      RejectRow(row, ValuesOf(rows, j), e);
      // The row of a round being written is no longer the round's rest.
      if (PastRefusalsAllowed()) stop(round.empty() ? 0 : roundAt + 1, false, row);
    }
  };
  // Each row of the round in turn; at a stop the rest of it is told.
  auto tryRound = [&](bool mayWait) {
    for (roundAt = 0; roundAt < round.size(); ++roundAt) write(round[roundAt].Record, mayWait);
    round.clear();
  };
  for (int j = 0; j < rows.Count(); ++j) write(j, constraintsAtOnce);
  for (int r = 0; r < MaxWaitingRounds && !waiting.empty(); ++r) {
    const size_t before = waiting.size();
    round.assign(waiting.rbegin(), waiting.rend());
    waiting.clear();
    tryRound(true);
    if (waiting.size() == before) break;
  }
  // Rows that need each other in a circle go in together; the rest are
  // rejected.
  if (waiting.size() > 1 && !stopped) {
    std::vector<int> records;
    for (const THeldFailure& r : waiting) records.push_back(r.Record);
    std::vector<int> in;
    try {
      in = WriteTogether(records, [&](int j) {
        try {
          writeRecord(j);
          return true;
        } catch (const std::exception&) {
          if (FWorkFailed) throw;
          return false;
        }
      });
    } catch (const std::exception& e) {
      if (FWorkFailed) throw;
      FailWith("The rows written since the last commit were rolled back", ErrorReason(e));
    }
    std::erase_if(waiting, [&](const THeldFailure& r) { return std::find(in.begin(), in.end(), r.Record) != in.end(); });
  }
  round.swap(waiting);
  waiting.clear();
  // The last tries in the order of the rows: past the refusals allowed they
  // stop at the row that passes them.
  std::stable_sort(round.begin(), round.end(), [&](const THeldFailure& a, const THeldFailure& b) {
    return rows.RowNumber(a.Record) < rows.RowNumber(b.Record);
  });
  tryRound(false);
  if (FRowOpen) {
    FHeld.DropRecord();
    FRowOpen = false;
  }
  if (UseTransaction() && !inTransaction) CommitHeld(true);
  // Stopped within the last commit's rows: no row after them is written.
  if (FStoppedAtRefusals) FStoppedEarly = true;
  if (!FSqlCreator->HasLobFields() && FQuery->Prepared()) FQuery->UnPrepare();
  FInsert.reset();
  FInsertParams.clear();
  FDateValues.clear();
}
