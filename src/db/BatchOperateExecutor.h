#pragma once
// Writes rows by executing the parameter insert for an array of rows at a
// time. The array execution applies all its rows or none; when it fails, the
// buffered rows are replayed one by one, so the good ones are written and
// only the rows that fail alone are reported.
//
// Against a server in a process of its own (PostgreSQL) a batch runs on a
// worker thread while the rows of the next one are converted into a second
// set of parameters; the next batch starts only when the previous one has
// ended, so the batches still apply in order and a failed one is replayed
// before anything after it is sent.
#include <future>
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

  void SetQuery(TDacQuery* query) override;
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

  // Waits until no batch is running on the connection (its outcome is kept
  // for the next row, flush or finish).
  void WaitForWork() override;

protected:
  // Runs the first n buffered rows; a failure is replayed row by row.
  void ExecureBatch(int n);

private:
  void SetItem(int slot, int columnIndex, const std::string& value);
  void PrepareQuery(TDacQuery& query, std::vector<TDacParam*>& params);
  void ReplayBatch(int firstRowNumber);
  // The rows of a failed batch one by one, noted in the open retry books.
  void ReplayRows(const TRecordList& records, int firstRowNumber);
  // Overlapped runs: the batch of the rows just ended goes to the worker and
  // the rows that follow fill the other set of parameters.
  void StartRunning(int n, int firstRow);
  // Waits for the running batch; when it failed its rows are replayed into
  // the retry books (opened anew unless booksOpen) and true is returned
  // (EndRetry is the caller's).
  bool CompleteRunning(bool booksOpen);
  // After n rows of a batch were written.
  void CountWritten(int n);
  void LogFailedBatch(const std::exception& e) const;
  bool OwnTransaction() const;
  // Batches share one transaction, committed every SharedCommitRows rows, at
  // a flush and at the end, on the kinds whose array execution undoes only
  // its own rows inside a transaction (not through ODBC, which has no
  // savepoints; Oracle and SQL Server commit every batch).
  bool SharesTransaction() const;
  bool OverlapsServer() const;
  void CommitShared();
  static constexpr int SharedCommitRows = 100000;

  std::vector<TFieldType> FColumnTypes;
  std::vector<TFieldType> FParamTypes;
  std::vector<TDacParam*> FParams;
  TDacQuery FOwnQuery;
  TRecordList FRecordList;
  TOneByOneExecutor FReplayExecutor;
  std::string FProvider;
  int FPending = 0;       // rows ended since the last array execution
  int FNextSlot = 0;      // the array row the next row fills
  bool FRowOpen = false;  // a row was begun and not ended
  int FDoneRows = 0;      // rows of the load before the current batch
  int FUncommittedRows = 0;
  bool FSharedOpen = false;  // the shared transaction was started here

  bool FOverlap = false;  // batches run on the worker while the next one fills
  TDacQuery* FWriterQuery = nullptr;  // the query given; FQuery is the one being filled
  TDacQuery FSecondQuery;
  std::vector<TDacParam*> FOtherParams;  // the set not being filled
  TDacQuery* FOtherQuery = nullptr;
  TRecordList FRunningRecords;  // the rows of the running batch
  int FRunningRows = 0;
  int FRunningFirstRow = 0;
  std::future<void> FRunning;  // last: it ends before the queries it runs
};
