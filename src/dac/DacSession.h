#pragma once
// What a provider implements over its client library: a live session, the
// statements prepared on it and the result streams they open. The public
// classes (TDacConnection, TDacQuery ...) are written against these.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/StringList.h"
#include "dac/DacFields.h"
#include "dac/DacParams.h"
#include "dac/DacSqlText.h"
#include "dac/DacValue.h"

class TDacDataSet;

// What it takes to cancel a session's statement from another thread: made
// while the session exists (copies of its logon, handles it shares), sent
// later without it, so that a slow cancel (a connection of its own to open)
// keeps no lock the session's own thread needs.
class TDacCancelRequest {
public:
  virtual ~TDacCancelRequest() = default;
  // Asks the server to stop the statement, when stillRunning() holds as
  // close to the request as the client library allows: a statement that
  // ended meanwhile is not cancelled, nor the one after it (which begins
  // only once Send has returned, when stillRunning() said it still runs).
  virtual void Send(const std::function<bool()>& stillRunning) = 0;
  // The cancel ends a wait for another session's lock and never work under
  // way (a commit's checks), so it may come as early as for any statement.
  virtual bool EndsOnlyWaits() const { return false; }
};

// A stream of result records.
class TDacCursor {
public:
  virtual ~TDacCursor() = default;
  virtual const std::vector<TDacFieldDef>& FieldDefs() const = 0;
  // The next record into row (resized to the field count); false at the end.
  virtual bool Fetch(std::vector<TDacValue>& row) = 0;
};

// Records held in memory (metadata results, drained streams).
class TDacMemCursor : public TDacCursor {
public:
  explicit TDacMemCursor(std::vector<TDacFieldDef> defs) : FDefs(std::move(defs)) {}
  const std::vector<TDacFieldDef>& FieldDefs() const override { return FDefs; }
  bool Fetch(std::vector<TDacValue>& row) override;
  std::vector<TDacValue>& AddRow();  // a new record of NULLs

private:
  std::vector<TDacFieldDef> FDefs;
  std::deque<std::vector<TDacValue>> FRows;
};

// A statement prepared on a session.
class TDacStatement {
public:
  virtual ~TDacStatement() = default;
  // Runs the statement for rows offset .. offset+iters-1 of the parameters'
  // arrays (iters 1, offset 0: the scalar values). Several rows are one unit
  // of work: when one fails, none of them stays applied and the error
  // raised is that row's. Returns the affected rows in total.
  virtual int64_t Execute(const TDacParams& params, int iters, int offset) = 0;
  // Runs the statement once and returns its result stream, or none when the
  // statement gives no result set (then its affected rows are in AffectedRows).
  virtual std::unique_ptr<TDacCursor> Open(const TDacParams& params, int fetchRows) = 0;
  int64_t AffectedRows() const { return FAffectedRows; }
  // Deferred execution, in three steps. StageExecute takes rows offset ..
  // offset+iters-1 of the parameters for an execution sent later and returns
  // true (the parameters' values may change at once); false: this statement
  // cannot defer them (Execute runs them). StartStaged sends them; the
  // server works while the caller goes on. WaitExecute gives the outcome:
  // the affected rows, or the error raised. At most one execution is pending
  // on a session; any other use of the session completes it first and keeps
  // its outcome for WaitExecute. Rows may be staged while an execution is
  // pending.
  virtual bool StageExecute(const TDacParams&, int /*iters*/, int /*offset*/) { return false; }
  virtual void StartStaged();
  virtual int64_t WaitExecute();

protected:
  int64_t FAffectedRows = 0;
};

// The metadata kinds and their columns.
extern const char* const kDacMetaTables;        // "Tables"
extern const char* const kDacMetaColumns;       // "Columns"
extern const char* const kDacMetaIndexes;       // "Indexes"
extern const char* const kDacMetaIndexColumns;  // "IndexColumns"
// A MariaDB/MySQL session's statement that makes it strict, keeping the
// server's other modes: a server whose default is not strict (older ones,
// many hosted ones) stores a value a column cannot hold cut, rounded or
// clipped, with a warning nobody reads; strict, it refuses it with its row.
extern const char* const kDacMySqlStrictSession;
// The columns of a metadata kind (EDacError for an unknown kind).
std::vector<TDacFieldDef> DacMetaDataFields(const std::string& kind);

// A live session of one provider.
class TDacSession {
public:
  virtual ~TDacSession() = default;

  virtual TDacSqlDialect Dialect() const { return {}; }
  virtual std::string ServerVersion() = 0;
  virtual std::string CurrentSchema() = 0;

  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // Whether a transaction is open, as the client knows it: also one begun or
  // ended by SQL text ("BEGIN", "COMMIT") rather than by these calls.
  virtual bool InTransaction() const = 0;
  // The server ended the session or the link to it broke: nothing more can
  // run on it. Asked after a failure, so it may cost a round trip.
  virtual bool Lost() { return false; }
  // What asks the server to stop the statement the session's own thread
  // waits on (a lock, a long query): that call then fails with the server's
  // message, and the session stays usable. Made on another thread while the
  // session is in use; none where the kind cannot cancel (the base).
  virtual std::unique_ptr<TDacCancelRequest> CancelRequest() { return nullptr; }

  virtual std::unique_ptr<TDacStatement> Prepare(const TDacParsedSql& sql) = 0;
  // One statement without parameters; result rows are read and dropped.
  // Returns the affected rows, or -1 when the statement gave a result set.
  virtual int64_t ExecuteDirect(const std::string& sql) = 0;

  // Fills out with the records of a metadata kind (its columns are
  // DacMetaDataFields(kind)); restrictions are name=value (TABLE_SCHEMA,
  // TABLE_NAME, TABLE_TYPE, INDEX_NAME), empty values ignored.
  virtual void ReadMetaData(const std::string& kind, const TStringList& restrictions, TDacMemCursor& out) = 0;

  // Inserts every record of data into table (a name as the SQL text takes
  // it, possibly qualified and quoted), matching columns to the fields by
  // name; all records or none. The base runs a prepared insert as array
  // executions inside one transaction.
  virtual int64_t BulkLoad(const std::string& table, TDacDataSet& data);

  // name in the server's identifier quotes, inner quotes doubled.
  virtual std::string QuoteIdentifier(const std::string& name) const;
  // The primary key's columns, in key order, of a table named as SQL text
  // takes it (possibly qualified and quoted); empty when it has none or the
  // server cannot say.
  virtual std::vector<std::string> PrimaryKeyColumns(const std::string& table);
  // The columns that alone hold a unique key of the table (primary key or
  // unique index) that an insert's conflict clause can name: the server
  // settles a conflicting row on it (INSERT ... ON CONFLICT). Empty when
  // there is none, or the server has no such clause or cannot say.
  virtual std::vector<std::string> UniqueKeyColumns(const std::string& table);
  // The columns an insert must give a value (NOT NULL, without a default,
  // not numbered or computed by the server), in table order; empty when
  // there is none or the server cannot say.
  virtual std::vector<std::string> RequiredColumns(const std::string& table);

  // A unit of work that must apply wholly or not at all: its own
  // transaction, or a savepoint inside the caller's. ownTransaction tells
  // EndAtomic which of the two BeginAtomic opened.
  virtual void BeginAtomic(bool& ownTransaction);
  virtual void EndAtomic(bool ownTransaction, bool commit);
  // Whether a unit of work is open on the session.
  bool InAtomicUnit() const { return FAtomicDepth > 0; }

private:
  friend class TDacAtomicScope;
  int FAtomicDepth = 0;  // units of work open on the session
};

// BeginAtomic on construction; EndAtomic with commit on Commit(), with
// rollback when it goes out of scope before a Commit succeeded (errors of
// that rollback are dropped: the original error matters). A unit inside
// another on the same session does nothing of its own: the outer one
// covers it (a bulk load's chunks take no savepoint each).
class TDacAtomicScope {
public:
  explicit TDacAtomicScope(TDacSession& session);
  ~TDacAtomicScope();
  TDacAtomicScope(const TDacAtomicScope&) = delete;
  TDacAtomicScope& operator=(const TDacAtomicScope&) = delete;
  void Commit();

private:
  TDacSession& FSession;
  bool FOuter;  // the outermost unit open on the session
  bool FOwn = false;
  bool FDone = false;
};

// The prepared loop of an array execution: runRow(k) for each array row k
// from offset on; several rows run as one unit of work. Returns the sum of
// runRow's affected-row counts.
template <typename F>
int64_t RunRowsAsUnit(TDacSession& session, int iters, int offset, F&& runRow) {
  if (iters == 1) return runRow(offset);
  TDacAtomicScope work(session);
  int64_t total = 0;
  for (int k = offset; k < offset + iters; ++k) total += runRow(k);
  work.Commit();
  return total;
}
