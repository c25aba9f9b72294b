#pragma once
// The row writer the converter talks to: database tables, SQL scripts and
// text files are subclasses.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/DecimalMarks.h"
#include "app/StringList.h"
#include "app/SysUtils.h"
#include "engine/SampleRows.h"

class TTableStruct;

// A row the target refused after it was handed over (a batch's rows are
// tried alone when their batch fails, a transaction's when its commit fails).
struct TRejectedRow {
  // 0-based among the rows written since the writer's last flush; below 0
  // for a row written before that flush and kept in a transaction it did
  // not commit (-1: the last row before it).
  int RowNumber = 0;
  std::string Reason;               // the target's own words
  std::vector<std::string> Values;  // the row's values as written, in field order
  // The writer's own number of the row, which stays across its flushes.
  int LoadRow = 0;
};

// The target refused one row: what() is the target's own reason alone; the
// statement it refused is kept for the debug log, never shown to the user.
class ERowRejected : public Exception {
public:
  ERowRejected(std::string reason, std::string statement)
      : Exception(std::move(reason)), FStatement(std::move(statement)) {}
  const std::string& Statement() const { return FStatement; }

private:
  std::string FStatement;
};

class TDataWriter {
public:
  TDataWriter() = default;
  virtual ~TDataWriter() = default;
  TDataWriter(const TDataWriter&) = delete;
  TDataWriter& operator=(const TDataWriter&) = delete;

  // Virtual operations in the order the converter's contract lists them.
  virtual TStringList GetFieldNames() = 0;  // destination field names, in write order
  virtual void BeforeWork();                // once before the first row
  virtual void AfterWork();                 // once after the last row
  // Instead of AfterWork, when the work failed or was stopped: what a load
  // that is all or nothing (a Replace) did is undone; others end as AfterWork.
  virtual void CancelWork();
  virtual void BeginRow();
  virtual void SetValue(int columnIndex, const std::string& value);
  // Whether the column is a date field that takes the date a source holds
  // (TDataReader::GetValueDateTime) rather than its shown text; false by default.
  virtual bool TakesDateValue(int columnIndex);
  // Sets such a column from the date (days since 1899-12-30); shown is the
  // source's text of it. By default the shown text.
  virtual void SetDateValue(int columnIndex, double value, const std::string& shown);
  // Whether the column is a time field that takes the time a source holds
  // (TDataReader::GetValueTime) rather than its shown text; false by default.
  virtual bool TakesTimeValue(int columnIndex);
  // Sets a time field, or a date field that was handed a time without a
  // date (which it refuses), from the value of a source's date or time cell
  // (duration: an elapsed time); shown is the source's text of it. By
  // default the shown text.
  virtual void SetTimeValue(int columnIndex, double value, bool duration, const std::string& shown);
  // Whether the column is a numeric field that takes the number a source
  // holds (TDataReader::GetValueNumber) rather than its shown text, which
  // its format may round: it is set by SetValue with the number's plain
  // text then. False by default.
  virtual bool TakesNumberValue(int columnIndex);
  // The column's NULLIF text: a value of it, or a cell that shows it, loads
  // NULL. Empty (the default): none.
  virtual std::string GetNullIfText(int columnIndex);
  // A value of a date column (TakesDateValue) as the rejected-rows file
  // holds it: year first, read as the column reads it, with its time where
  // it has one, so that the file loads again the same without the column's
  // date format and under any settings. False for a value the column reads
  // as no date, and by default.
  virtual bool RejectedDateText(int columnIndex, const std::string& value, std::string& text);
  // Number texts that read two ways in a numeric field ("1.234", "1,250":
  // one "." or "," followed by exactly three digits). What a text shows of
  // its decimal mark, as the column reads number texts; nothing by default
  // (a writer that reads no numbers).
  virtual TDecimalMarkShown ShownDecimalMark(int columnIndex, std::string_view text);
  // The decimal mark the column's values show (0: none, or both), which
  // reads its texts of two ways; set before such a text is handed over.
  virtual void SetColumnDecimalMark(int columnIndex, char mark);
  // The session's decimal separator (0: the session names none), which
  // reads such texts in a column whose values show no mark; else
  // config.ini's import setting, else the running settings'.
  virtual void SetSessionDecimalSeparator(char separator);
  // The mark such a text of the column is read with, and whether the
  // running settings chose it. By default ".", chosen by no settings.
  virtual char TwoWayDecimalMark(int columnIndex, bool& byRunningSettings);
  // A text value of a numeric field (TakesNumberValue) as the rejected-rows
  // file holds it: the number the field reads, with a "." and no grouping,
  // so that the file loads again the same under any settings. False for a
  // value the field reads as no number, and by default.
  virtual bool RejectedNumberText(int columnIndex, const std::string& value, std::string& text);
  virtual void Write();                     // posts the row begun by BeginRow
  // True when rows are posted in batches, so failures are known only at flush time.
  virtual bool IsBatchMode();
  // Rows the writer itself rejected: comma-separated lines, each ended by CR LF.
  virtual std::string GetBadRowsText();
  virtual std::string GetErrorText();       // text of the last batch failure
  virtual int GetErrorCount();              // rows that failed in the last batch
  // The rows the last batch failure rejected, each with its number and the
  // target's reason, where the writer can tell them; none by default.
  virtual std::vector<TRejectedRow> GetRejectedRows();
  // A writer rejects only rows among the last these many it was handed
  // (its batches and the rows of its open transaction): the caller keeps
  // where that many came from.
  static constexpr int MaxRowsHandedBack = 32768;
  virtual void FlushBatch();
  // The rows the writer may still reject before the load stops (its errors
  // to allow less those counted; below 0: no limit). A writer that writes a
  // refused batch again row by row stops at the row past it: the rows after
  // that one are neither written nor rejected. Ignored by default.
  virtual void SetRefusalsAllowed(int64_t rows);
  // The writer stopped so since its work began, or since the source it
  // stopped in gave way to the next (StartNextSource).
  virtual bool StoppedAtRefusals();
  // The rows of a further source follow in the same work (the next file of
  // a folder): a stop at the refusals allowed ended the rows of the source
  // it came in, not those of the sources after it. Nothing by default.
  virtual void StartNextSource();
  // After a failed write: the failure is not the row's, and no later row
  // can be written: the target itself is gone (a database connection ended
  // by the server), or the work lost what it had not committed and cannot
  // go on (a commit refused for a lock, a cancelled statement).
  virtual bool TargetLost();
  // Rows of the current (or last) work that reached the target for good:
  // committed to a database, written to a file. -1 when the writer cannot tell.
  virtual int64_t GetCommittedRows();
  // Rows of the current (or last) work among those written whose update
  // found no row with their key (load type Update): no row of the target
  // changed for them. They are neither loaded nor rejected. 0 by default.
  virtual int64_t GetUnmatchedRows();
  // How a table whose rows a load replaces stands: once its work ended, as
  // that end left it.
  enum class TReplaceOutcome {
    None,            // the load replaces nothing
    OldRowsKept,     // cleared in the load's transaction, which was undone (or is still open)
    OldRowsDeleted,  // cleared for good before the load (the new rows are those committed)
    Replaced         // cleared in the load's transaction, which committed with the new rows
  };
  virtual TReplaceOutcome GetReplaceOutcome();
  // What the writer warns of since it was last asked (BeforeWork's
  // clearing of a Replace that removed rows of other tables), handed out once.
  virtual std::vector<std::string> TakeWarnings();
  virtual std::string GetDesc();
  virtual bool NeedInitBySourceTableStruct();  // true
  virtual void InitBySourceTableStruct(TTableStruct* sourceStruct);
  virtual bool NeedReadSourceSample();      // false
  virtual void ReadSourceSample(const TSampleRows& rows);

  // "DataWriter class <name>\r\n Desc: " + GetDesc.
  std::string Describe();
  // Number of GetFieldNames.
  int GetColumnCount();
  std::string ClassName() const;
};
