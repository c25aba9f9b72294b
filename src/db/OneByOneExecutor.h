#pragma once
// Writes every row with one execution of the load type's statement, inside
// transactions committed every CommitInterval rows where the kind uses them,
// or sooner once their values pass 16 MB (on PostgreSQL each row in a
// savepoint of its own). A failing row raises
// ERowRejected with the database's reason; the rows before it stay. An upsert that the
// kind cannot write as one statement for the table (see
// TSqlCreator::UpsertUpdatesThenInserts) updates the row by key and inserts
// it when no row was updated.
//
// A row counts as written only once its transaction committed. The rows of
// the open transaction are held until then: when the commit fails, or the
// server undoes the transaction (a deadlock), they are written again, alone
// where needed, so that only rows that fail by themselves are rejected; when
// that cannot be (the connection is gone, a lock is held past the wait), the
// work fails and the rows committed before are what it kept. Past the
// refusals allowed, rows written again stop at the refusal that passes them
// in the order of the rows, where no row after it is committed yet: the rows
// before it are written, those after it are not. Once a signal
// asked the run to end no row is written again: a statement cancelled for it
// stops the run at its row, and the rows before it are committed at the end
// of the work where the server kept their transaction.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/DBWriteExecutor.h"
#include "db/RecordList.h"

class TDBHelper;
class TDacParam;
class TDacQuery;

class TOneByOneExecutor : public TDBWriteExecutor {
public:
  TOneByOneExecutor();
  ~TOneByOneExecutor() override;

  void SetQuery(TDacQuery* query) override;
  void Prepare() override;
  void BeginRow() override;
  void SetValue(int rowIndex, int columnIndex, const std::string& value) override;
  void EndRow(int rowIndex) override;
  // Commits the rows written so far (a Replace's one transaction goes on).
  void Flush() override;
  void Finish() override;

  // The rows written alone, as the replay of a batch: prepared, written,
  // and committed. Rows that fail alone are rejected (the books keep them,
  // nothing is raised for them); a failure of the work raises. With
  // inTransaction the rows go into the caller's open transaction, each
  // undone alone when it fails, and nothing is committed. With
  // constraintsAtOnce the caller made deferred constraints be checked at
  // each statement: a row breaking one is tried again after the others, and
  // rows that need each other go in together.
  // The rows' numbers are their places in the work (see LoadRow).
  void WriteAlone(const TRecordList& rows, bool inTransaction, bool constraintsAtOnce = false);
  // A signal stopped the last WriteAlone before all its rows were written.
  bool StoppedEarly() const { return FStoppedEarly; }

private:
  void SetParamValue(int columnIndex, const std::string& value);
  bool UseTransaction() const;
  // The statement for the row whose values are set (and the insert of an
  // upsert's update that found no row); in a savepoint where rows have one.
  void ExecuteRow();
  // The row at loadRow (its place in the work): executed, held, and
  // committed with the rows before it when the commit interval is reached.
  // Raises a row's own failure.
  void WriteRow(int loadRow);
  // Commits the held rows; then a new transaction (unless last).
  void CommitHeld(bool last);
  // The transaction of the rows after a commit; when it cannot be started,
  // the work fails at the next row.
  void StartNextTransaction();
  // The held rows are written again after the open transaction failed
  // (failure of the kind given); rows failing alone are rejected, except
  // rows that need rows not written yet, which wait for the next commit
  // unless it was the last.
  void RecoverHeld(const std::exception& error, TWriteFailure kind, bool last);
  // The held rows in transactions of their own, as RecoverHeld; then no row is held.
  void WriteHeldAgain(TWriteFailure kind, bool last);
  // The waiting rows, written again after a commit (last: the last one; what
  // still fails is rejected).
  void RetryWaiting(bool last);
  // Moves the waiting rows to the end of the held rows, their failures so
  // far with them: a stop before they are written again tells them.
  void HoldWaitingRows();
  struct THeldFailure {
    int Record;  // in the held rows
    std::string Reason;     // the database's
    std::string Statement;  // for the debug log; empty for a refused commit
    bool MayWait = false;   // it names a row that may come later (a key checked at commit)
  };
  // The held rows at lo..hi-1 of their order not settled yet, in a
  // transaction of their own that is committed; on a refused commit the
  // halves are tried apart, down to the single row that the commit refuses.
  // Raises a failure of the work.
  void WriteHeldAlone(int lo, int hi);
  // Writes the held rows again after a failed commit (last: the last one),
  // stopping at the refusal that passes the refusals allowed (see FStop).
  void WriteHeldRows(bool last);
  enum class THeldTry { Committed, Refused, Stopped };
  // One transaction of the held records, constraints checked at each row
  // where asked and possible: Committed when it committed. Rows failing by
  // themselves go to rejected; rows breaking a constraint checked at once
  // (they may need a later row) to late. Refused: the commit was refused
  // for the rows' sake (refusal says why). With mayStop, Stopped: the rows
  // are refused more often than allowed, and FStop is the refusal that
  // passes the allowance; the transaction is undone, but a Replace's, which
  // stays for the end of the work to undo, rejected then holding the
  // refusals up to the stop in the order of the rows. Raises a failure of
  // the work.
  THeldTry TryHeldRows(const std::vector<int>& records, bool atOnce, std::vector<THeldFailure>& rejected,
                       std::vector<THeldFailure>& late, std::string& refusal, bool mayStop = false);
  // Whether the refusals of a try, before it commits, pass the refusals
  // allowed at a row after every row in the table: then FStop is set, and
  // told holds the refusals up to it in the order of the rows.
  bool FindStop(const std::vector<THeldFailure>& rejected, const std::vector<THeldFailure>& late,
                std::vector<THeldFailure>& told);
  // A held row's refusal for the books; the refusal the rows stopped at
  // goes first once the books hold the refusals allowed.
  void RejectHeld(int record, const std::string& reason, const std::string& statement);
  void TellStop();
  // After a commit of the records: the rejected ones are rejected, the late
  // ones wait, the others are committed.
  void SettleCommitted(const std::vector<int>& records, const std::vector<THeldFailure>& rejected,
                       const std::vector<THeldFailure>& late);
  bool IsLate(int record) const;
  // The rows that could not go in before rows written after them: alone
  // again, then together; what still fails is rejected, or, with
  // keepWaiting, waits when it may need a row not written yet.
  void WriteLateRows(bool keepWaiting);
  // Rows of the open transaction that broke a constraint checked at once
  // (they may need each other, in a circle, beside a row that is bad):
  // written together with the checks deferred to a savepoint's end, and
  // undone to it when the check fails; then, for a few rows, without each
  // one in turn, so that one bad row does not keep the others out. write
  // writes one row and says whether its statement went through. Gives the
  // rows that went in; a failure of the work is raised.
  std::vector<int> WriteTogether(const std::vector<int>& rows, const std::function<bool(int)>& write);
  void SetHeldValues(int record);
  [[noreturn]] void FailWith(const std::string& what, const std::string& message);
  void ForgetOpenRows() override;
  // A held row failed by itself while written again (it may still go in
  // later); at a stop the rows not settled since are rejected for it.
  void NoteFailure(int record, const std::string& reason, const std::string& statement);
  void RejectFoundBad();

  std::string FDateValues;
  std::string FProvider;  // lower case
  bool FRowSavepoints = false;  // each row in a savepoint of the open transaction
  bool FInCallerTransaction = false;  // WriteAlone into the caller's transaction
  bool FRowOpen = false;  // a row was begun and not ended
  bool FHeldOverflow = false;  // a Replace's rows outgrew what can be held
  std::unique_ptr<TDBHelper> FDBHelper;
  std::vector<TDacParam*> FParams;
  std::unique_ptr<TDacQuery> FInsert;  // an upsert's insert after its update, when it takes two statements
  std::vector<TDacParam*> FInsertParams;
  TDacQuery* FRunning = nullptr;  // the statement of the row that runs
  std::vector<TFieldType> FColumnTypes;
  TRecordList FHeld;  // rows of the open transaction
  std::vector<char> FSettled;  // per held row while they are written again
  // The held rows in the order of their places in the work (rows back from
  // waiting come first), while they are written again.
  std::vector<int> FOrder;
  // While the held rows are written again: the refusal that passed the
  // refusals allowed (Record -1: none). The rows after it are not written,
  // those before it are written again without them, and it is told after
  // the refusals allowed. Where it cannot be told so (the rows before it
  // are refused fewer times without the rows after it), the rows from it on
  // are written after all, and no later refusal stops them (FNoStop).
  THeldFailure FStop{-1, {}, {}};
  int FStopRow = -1;  // its place in the work
  bool FStopTold = false;
  bool FNoStop = false;
  bool FLastRewrite = false;  // the held rows are written again at the last commit
  // The last place in the work of a row committed: a refusal before it
  // cannot stop the rows, which are in the table after it.
  int FLastCommittedRow = -1;
  std::vector<THeldFailure> FLate;  // held rows to try again after the others
  // Rows refused only for naming rows not written yet (a key checked at
  // commit, a parent in a later block): tried again after the next commit.
  TRecordList FWaiting;
  std::vector<THeldFailure> FWaitingWhy;  // the failure of each waiting row (Record: its index there)
  std::vector<THeldFailure> FCarriedBad;  // those of the waiting rows just held, for FFoundBad
  std::vector<THeldFailure> FFoundBad;  // every failure of a held row while they are written again
  bool FStoppedEarly = false;  // see StoppedEarly
  std::string FValue;  // a held value handed to the parameters
  std::string FLastRowState;  // SQLSTATE of the last row's own failure
  std::string FWorkFailure;  // why the work failed after its last commit, raised at the next row
  int64_t FUncommitted = 0;  // rows written since the last commit
  // An Update's rows whose statement found no row: the last row's, those
  // since the last commit, and per held row while they are written again.
  bool FCountsUnmatched = false;  // the statement is an Update's
  bool FLastUnmatched = false;
  int64_t FUnmatchedUncommitted = 0;
  std::vector<char> FHeldUnmatched;
};
