#pragma once
// Writes rows by executing the parameter insert for an array of rows at a
// time. The array execution applies all its rows or none; when it fails, the
// buffered rows are replayed one by one, so the good ones are written and
// only the rows that fail alone are reported.
//
// Where batches share a transaction, their rows are held until it commits:
// when the commit fails or the server undoes the transaction, they are
// written again one by one (rows failing alone rejected), or, when that
// cannot be, the work fails with the rows committed before. A Replace
// clears the table and writes every row in one transaction, holding all its
// rows (past the memory limits in a temporary file). Once a signal asked
// the run to end, no row is written again, nor any row after one it left
// unwritten.
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "dac/DacQuery.h"
#include "db/DBWriteExecutor.h"
#include "db/OneByOneExecutor.h"
#include "db/RecordList.h"

class TBatchOperateExecutor : public TDBWriteExecutor {
public:
  TBatchOperateExecutor();
  ~TBatchOperateExecutor() override;

  void Prepare() override;
  void BeginRow() override;
  void SetValue(int rowIndex, int columnIndex, const std::string& value) override;
  void EndRow(int rowIndex) override;
  void Flush() override;
  // Commits what the batches wrote, where they share a transaction.
  void Finish() override;

  // Rows per array execution for the column types: date-time columns weigh
  // 2, LOB columns 5, others 1; the heavier the row, the smaller the batch.
  static int BatchSizeFor(const std::vector<TFieldType>& columnTypes);

protected:
  // Runs the first n buffered rows; a failure is replayed row by row. The
  // books of rejected rows start afresh with each batch, flush and finish,
  // so a raise hands over the rows that call rejected, all of them. Where
  // the connection can defer an execution, the batch is only sent: its
  // outcome is read before the next batch is sent, at a flush and at the end,
  // so the next rows are converted while the server writes these; a batch
  // that failed is then replayed before anything else reaches the table.
  void ExecureBatch(int n);

private:
  void SetItem(int slot, int columnIndex, const std::string& value);
  // Takes the first n buffered rows as the next batch: stages them where
  // the connection can defer, completes the batch sent before, and runs or
  // sends this one. Returns the earlier batch's error, to be raised once
  // this batch is on its way.
  std::exception_ptr SendNext(int n);
  void SendBatch(int n, bool staged, std::exception_ptr stageError);
  // Learns the sent batch's outcome; replays it when it failed.
  void CompleteSent();
  void LogBatchError(const std::exception& e) const;
  void ReplayBatch(const TRecordList& records);
  // The first rows of the failed batch sent that a table keeping what a
  // failed statement wrote holds (0: none, or not known).
  int RowsKeptOfFailedBatch();
  // The shared transaction failed (kind): its held rows, and those of the
  // failed batch when given, are written again; commit: as the end of a
  // Replace's one transaction.
  void RecoverShared(const std::exception& error, TWriteFailure kind, const TRecordList* failedBatch, bool commit);
  void WriteSharedAgain(const std::exception& error, TWriteFailure kind, const TRecordList* failedBatch, bool commit);
  // Runs the replay executor; its failure of the work is this one's.
  template <typename F>
  void WithReplay(F&& work);
  bool OwnTransaction() const;
  // Batches share one transaction, committed every SharedCommitRows rows, at
  // a flush and at the end, on the kinds whose array execution undoes only
  // its own rows inside a transaction (not through ODBC, which has no
  // savepoints; Oracle and SQL Server commit every batch).
  bool SharesTransaction() const;
  void CommitShared();
  // Rows held in memory since the last commit beyond the limits: a
  // Replace's rows move to the held rows' file; other loads commit.
  bool HeldFull() const { return FHeld.MemoryCount() >= HeldRowsLimit || FHeld.TextSize() >= HeldTextLimit; }
  // A Replace's rows held in memory go to their file; where none takes
  // them they are no longer held (a failed commit then fails the work).
  void SpillHeld();
  // Whether the shared transaction's rows are held to be written again. Not
  // on SQLite: nothing there refuses a commit for the rows' sake (this
  // program's connections check no foreign keys) nor undoes a transaction
  // to end a deadlock, so a failed commit fails the work anyway, and its
  // batches share a transaction of up to UnheldCommitRows rows (each commit
  // costs a sync of the file).
  bool HoldsSharedRows() const { return FProvider != "SQLite"; }
  void ForgetOpenRows() override;
  static constexpr int UnheldCommitRows = 100000;

  std::vector<TFieldType> FColumnTypes;
  std::vector<TFieldType> FParamTypes;
  std::vector<TDacParam*> FParams;
  TDacQuery FOwnQuery;
  TRecordList FRecordList;
  // The batch last sent, until its outcome has been dealt with.
  struct TSentBatch {
    bool Active = false;
    bool Deferred = false;  // its outcome comes from the query's WaitExecute
    int Count = 0;
    std::exception_ptr Error;  // it failed
    TRecordList Records;
    // The table's rows before it was sent, where the table keeps what a
    // failed statement wrote (-1: not counted).
    int64_t TableRowsBefore = -1;
  } FSent;
  TOneByOneExecutor FReplayExecutor;
  std::string FProvider;
  int FPending = 0;       // rows ended since the last array execution
  int FNextSlot = 0;      // the array row the next row fills
  bool FRowOpen = false;  // a row was begun and not ended
  int FUncommittedRows = 0;
  bool FSharedOpen = false;  // the shared transaction was started here
  TRecordList FHeld;  // rows of the shared transaction's completed batches
  bool FHeldOverflow = false;
  // A signal stopped a batch or a replay before all its rows were written:
  // no later row is written (those before stay for the end of the work).
  bool FStopped = false;
};
