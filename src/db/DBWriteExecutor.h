#pragma once
// How converted rows reach the table: one executor per run of the database
// writer, which forwards every row to it. The base keeps the error books:
// at most 50 detailed errors per run, the rows that failed in the last
// replay of a batch, and those rows as comma-separated text.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/FieldTypes.h"
#include "app/StringList.h"
#include "db/NumberFormatParser.h"
#include "db/RecordList.h"
#include "engine/DataWriter.h"
#include "engine/DateFormatParser.h"

class TDacConnection;
class TDacQuery;
class TDacValue;
class TSqlCreator;

// What a failed statement or commit did to the rows of the open transaction.
enum class TWriteFailure {
  Row,       // the statement's own failure (a value, a key): the transaction goes on
  Retry,     // the server undid the transaction to end a conflict with another
             // session (deadlock, serialization): written again, the rows may go in
  Data,      // a commit refused for the rows' sake (a constraint checked at commit)
  Stop,      // the work cannot go on: the connection is gone, another session
             // holds a lock past the wait, the statement was cancelled, the disk
             // is full, or a signal asked the run to end
};

class TDBWriteExecutor {
public:
  TDBWriteExecutor();
  virtual ~TDBWriteExecutor();
  TDBWriteExecutor(const TDBWriteExecutor&) = delete;
  TDBWriteExecutor& operator=(const TDBWriteExecutor&) = delete;

  virtual void Flush() {}
  virtual void Prepare() = 0;
  virtual void Finish() = 0;
  virtual void EndRow(int rowIndex) = 0;
  virtual void SetValue(int rowIndex, int columnIndex, const std::string& value) = 0;
  virtual void BeginRow() {}
  virtual void SetQuery(TDacQuery* query);  // not owned

  // Both borrowed from the writer.
  void SetSqlCreator(TSqlCreator* creator) { FSqlCreator = creator; }
  void SetFieldNames(const TStringList* fieldNames) { FFieldNames = fieldNames; }

  // "At: " + row + ", " + message; after 50 of them one "Write Error
  // Count>50" and nothing more. The statement goes to the debug log only
  // (unless an ORA-12899, whose text is long enough).
  void AddError(int rowNumber, const std::string& message, const std::string& statement);
  std::string GetErrorText() const { return FErrors.Text(); }
  int GetErrorCount() const { return FFailedRowCount; }
  // The rows of the last replay that failed alone, with the database's reason.
  const std::vector<TRejectedRow>& GetRejectedRows() const { return FRejectedRows; }
  const std::string& GetBadRowsText() const { return FBadRowsText; }
  int GetBatchSize() const { return FBatchSize; }
  // Rows of this run in the table for good: written and committed (or
  // written outside any transaction). A run that fails keeps these.
  int64_t GetCommittedRows() const { return FCommittedRows; }
  // Rows of an Update whose statement found no row with their key: written
  // without an error, counted among the committed rows, yet no row of the
  // table changed for them.
  int64_t GetUnmatchedRows() const { return FUnmatchedRows; }
  // The work failed in a way that is not a row's: the rows of its open
  // transaction are gone and no later row can be written (the item fails).
  bool WorkFailed() const { return FWorkFailed; }
  // The load type Replace clears the table inside the load's one
  // transaction with this statement (empty: the writer cleared it before).
  void SetClearSql(std::string sql) { FClearSql = std::move(sql); }
  bool SingleTransaction() const { return !FClearSql.empty(); }
  // The table keeps what a statement wrote before it failed (MyISAM): a
  // failed statement of many rows is not undone.
  void SetTableKeepsCutStatements(bool keeps) { FTableKeepsCutStatements = keeps; }
  // The rows it may still reject before the load stops (below 0: no limit):
  // rows written again one by one stop at the row past them.
  void SetRefusalsAllowed(int64_t rows) { FRefusalsAllowed = rows; }
  int64_t GetRefusalsAllowed() const { return FRefusalsAllowed; }
  // The books reject more rows than allowed.
  bool PastRefusalsAllowed() const { return FRefusalsAllowed >= 0 && FFailedRowCount > FRefusalsAllowed; }
  // Rows written again one by one stopped at the row past the refusals
  // allowed: the rows after it were not written, and none of the same
  // source is written after.
  bool StoppedAtRefusals() const { return FStoppedAtRefusals; }
  // The rows of the next source follow (the next file of a folder): the
  // stop held for the rows of the source before only.
  void StartNextSource() { FStoppedAtRefusals = false; }
  // The allowance of a helper that writes rows for this one, after the rows
  // these books reject already.
  int64_t RefusalsLeft() const {
    return FRefusalsAllowed < 0 ? -1 : std::max<int64_t>(FRefusalsAllowed - FFailedRowCount, 0);
  }
  // For each of the rows, whether the books reject it (by its place in the
  // work, see LoadRow).
  std::vector<char> RejectedAmong(const TRecordList& rows) const;
  // Adds another executor's rejected rows to these books.
  void TakeRejections(const TDBWriteExecutor& other);

  // The writer numbers the rows it hands over from each flush. A row kept
  // past a flush (in a transaction not yet committed) is known by its place
  // in the work, which stays: the rows handed over before the last flush
  // plus its number since then. Its number when it is rejected is its place
  // less the rows before the last flush (below 0 for a row before it), as
  // the writer's caller counts the rows it posted.
  void RowsFlushed(int rows) { FRowsBeforeFlush += rows; }
  int RowsBeforeFlush() const { return FRowsBeforeFlush; }
  void SetRowsBeforeFlush(int rows) { FRowsBeforeFlush = rows; }
  int LoadRow(int rowIndex) const { return FRowsBeforeFlush + rowIndex; }

  // What a failure did to the open work (atCommit: it was the commit's).
  // Once a signal asked the run to end, every failure stops the work: it
  // is most likely the statement cancelled for it, and none is retried.
  static TWriteFailure ClassifyFailure(const std::exception& error, TDacConnection* connection, bool atCommit,
                                       bool hadTransaction);
  // The rows a table holds now (SELECT count(*)).
  static int64_t CountRows(TDacConnection* connection, const std::string& table);
  // The kind of server behind a connection, as the native kinds are named:
  // an ODBC driver's by the product it names; another server's "ODBC".
  static std::string ServerKindOf(TDacConnection* connection);

protected:
  // Ends the work for good: the open transaction is rolled back and the
  // error raised names what happened; no row is written after it.
  [[noreturn]] void FailWork(const std::string& message);
  // The open transaction is gone: the rows it held are neither kept nor
  // counted (called by FailWork after the rollback).
  virtual void ForgetOpenRows() {}
  // Rows that reached the table for good: counted for the run, and for the
  // process's last words should a second signal end it.
  void CountCommitted(int64_t rows);
  // A commit of these rows runs while it lives (told by a second signal).
  class TCommitUnderWay {
  public:
    explicit TCommitUnderWay(int64_t rows);
    ~TCommitUnderWay();
    TCommitUnderWay(const TCommitUnderWay&) = delete;
    TCommitUnderWay& operator=(const TCommitUnderWay&) = delete;
  };
  // A signal asked the run to end and the statement that failed (cancelled
  // while it waited on a lock) left the open transaction as it was: the run
  // stops at its rows, which are neither bad nor written again, and the rows
  // before them stay for the end of the work to commit, as at any row where
  // a signal stops the run. Not in a Replace's one transaction, which is not
  // committed without all its rows.
  bool StoppedBySignal(bool hadTransaction) const;
  // Rolls the open transaction back; a failure of that is not raised (the
  // error that led here matters).
  void RollbackQuietly();
  // PostgreSQL checks deferred constraints at once in a transaction that
  // writes rows again, so a row breaking one fails at its own statement.
  // False where there is no such thing (the commit finds the rows then).
  bool CheckConstraintsAtOnce();
  // A held row's values, in field order.
  static std::vector<std::string> ValuesOf(const TRecordList& rows, int record);
  // Moves a Replace's rows held in memory to their file; false (told in the
  // log) when none takes them, which are then no longer to be held.
  static bool SpillReplaceRows(TRecordList& held);
  // Rows a transaction holds in memory until it commits (where they could
  // be written again): at most these many, or this much text. Past them a
  // Replace's one transaction keeps its rows in a temporary file; other
  // loads commit.
  static constexpr int HeldRowsLimit = 20000;
  static constexpr size_t HeldTextLimit = size_t(16) << 20;
  // Held rows, the batch being filled and the batch sent before are what a
  // writer may still reject: its caller knows where each of them came from
  // (a Replace's rows before them it names by their order).
  static_assert(HeldRowsLimit + 4 * 1000 <= TDataWriter::MaxRowsHandedBack);

  // The books of rows that failed when tried alone after their batch failed:
  // StartRetry empties them, RejectRow notes one row (its place in the work,
  // values, the database's reason from the error or as text, the statement
  // for the debug log), EndRetry raises "Write error at index: " with the
  // rows when any failed.
  void StartRetry();
  void RejectRow(int loadRow, const std::vector<std::string>& values, const std::exception& error,
                 const std::string& statement = std::string());
  void RejectRow(int loadRow, const std::vector<std::string>& values, const std::string& reason,
                 const std::string& statement);
  void EndRetry();
  // The value as the next field of a CSV line, inner quotes doubled.
  static void AppendCsvField(std::string& line, std::string_view value);

  // The connection's "UseUnicode" option read as a boolean.
  bool ReadWideTextFlag() const;
  const std::string& FieldName(int columnIndex) const;

  // Number binding that never goes through a double where the column holds
  // integers or decimals: the parameter type a number column's values take,
  // and one value set from a number text (any decimal separator of the
  // parsed text already made a point). An integer column takes whole
  // numbers only. strictInteger: a 32-bit column takes only 32-bit values;
  // otherwise a wider whole number goes as its digits' text.
  TFieldType NumberParamType(TFieldType columnType) const;
  static void SetNumberValue(TDacValue& value, TFieldType paramType, std::string_view text, bool strictInteger);
  // The same, a refusal quoting the source's text the number was read from.
  static void SetNumberValue(TDacValue& value, TFieldType paramType, std::string_view text, bool strictInteger,
                             std::string_view source);
  static void SetIntegerValue(TDacValue& value, TFieldType paramType, int64_t n, std::string_view text,
                              bool strictInteger);
  // The number a trimmed value of a column shows, as a plain decimal with a
  // point (the notation the parameters take); EConvertError when it shows
  // none. A text that reads two ways ("1.234") is read by config.ini's or
  // the running settings' decimal mark (one that its column reads otherwise
  // reaches the executor written one way). A plain decimal text ("-12.5") goes
  // as it is (the value itself is handed back); any other text is kept by
  // the executor until its next call.
  std::string_view NumberText(int columnIndex, std::string_view value);
  // The boolean a value reads as (true/false, yes/no, y/n, t/f, on/off,
  // numbers); EConvertError for any other text.
  bool BooleanOf(std::string_view value) const;
  // Per run: the columns' NULLIF texts and number notations start afresh.
  void PrepareColumns();
  // The date text of a column prepared for the database's conversion under
  // the column's format, as the statement builder prepares it; EConvertError
  // for a value the program does not read as a date. Each date
  // column has a parser of its own, so that columns of different formats do
  // not make one parser settle its format again for every value.
  // The text is kept by the executor until its next call.
  const std::string& DateText(int columnIndex, const std::string& value);
  // Whether the value is the column's NULLIF text.
  bool IsNullIf(int columnIndex, std::string_view value) const;

  int FRowIndex = 0;
  std::string FBadRowsText;
  TDacQuery* FQuery = nullptr;
  int FBatchSize = 1000;
  int64_t FCommittedRows = 0;
  int64_t FUnmatchedRows = 0;
  bool FTableKeepsCutStatements = false;
  TStringList FErrors;
  int FFailedRowCount = 0;
  int FRecordedErrorCount = 0;
  int64_t FRefusalsAllowed = -1;
  bool FStoppedAtRefusals = false;
  bool FWorkFailed = false;
  std::string FClearSql;
  bool FWideText = false;
  // Every integer column holds 64 bits (SQLite's do, whatever their declared type).
  bool FWideIntegers = false;
  const TStringList* FFieldNames = nullptr;
  TSqlCreator* FSqlCreator = nullptr;

private:
  std::string FRetryFailedRows;
  std::vector<TRejectedRow> FRejectedRows;
  int FRowsBeforeFlush = 0;
  std::vector<std::optional<std::string>> FNullIfs;  // per column, when it has one
  TNumberFormatParser FNumberParser;
  struct TDateColumn {
    std::unique_ptr<TDateFormatParser> Parser;
    std::string Format;
    TDateFormatParser::TDateField Field;  // how the column takes its texts (TSqlCreator::DateFieldOf)
    TDateOrder Order = TDateOrder::Unknown;  // how the source writes the column's dates, where it knows
    bool KeepsZone = false;  // the column keeps a time's UTC offset
    std::string ServerKind;  // of a time column: what elapsed times it holds (TSqlCreator::ElapsedTimeText)
    bool YearFirst = false;  // its format's dates go year first (TSqlCreator::HandsFormatDatesYearFirst)
    // The one shape of the column's date texts, where its kind keeps them
    // as texts (TSqlCreator::ShapesDateText).
    enum class TShape : char { AsRead, Date, DateTime } Shape = TShape::AsRead;
  };
  std::vector<TDateColumn> FDateColumns;  // per column; no parser for other columns
  std::string FDateText;  // DateText's text when the statement builder made it
  std::string FShapedDate;  // DateText's text in its column's shape
  std::string FYearFirst;  // DateText's text read year first
  std::string FNumberText;  // NumberText's text when it is not the value itself
};

// The text without the blanks, tabs and line breaks around it.
std::string_view TrimmedView(std::string_view s);

// The column types of the parameters, and the dialect kinds the executors tell apart.
bool IsIntegerColumnType(TFieldType t);  // ftSmallint, ftInteger, ftWord, ftAutoInc
bool IsFloatColumnType(TFieldType t);    // ftFloat, ftCurrency, ftBCD, ftLargeint, ftFMTBcd
