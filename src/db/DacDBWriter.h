#pragma once
// The row writer of a database table: rows go to one write executor chosen
// by the write mode. Before the first row it checks its fields, clears the
// table for the load type Replace and makes the executor.
#include <memory>
#include <string>
#include <vector>

#include "dac/DacQuery.h"
#include "engine/DBWriter.h"

class TDBWriteExecutor;
class TSqlCreator;

class TDacDBWriter : public TDBWriter {
public:
  TDacDBWriter();
  ~TDacDBWriter() override;

  void SetConnection(TDacConnection* connection);  // not owned
  TDacConnection* GetConnection() const { return FQuery.Connection(); }

  void BeforeWork() override;
  void AfterWork() override;
  void BeginRow() override;
  // A date field's text that stands for no date ("--", "1900-01-01",
  // TSqlCreator::IsNullDateText) goes as NULL.
  void SetValue(int columnIndex, const std::string& value) override;
  // A source's date (or time) goes as the text the structure writes it in,
  // never taken for a text that stands for no date: a date cell of
  // 1900-01-01 loads that day.
  void SetDateValue(int columnIndex, double value, const std::string& shown) override;
  void SetTimeValue(int columnIndex, double value, bool duration, const std::string& shown) override;
  // Number texts that read two ways, as the statement builder reads them;
  // such a text of a field that reads it otherwise than the executors'
  // parsers would reaches them written one way (TSqlCreator::FieldReading),
  // so a row written again reads as it did at first.
  TDecimalMarkShown ShownDecimalMark(int columnIndex, std::string_view text) override;
  void SetColumnDecimalMark(int columnIndex, char mark) override;
  void SetSessionDecimalSeparator(char separator) override;
  char TwoWayDecimalMark(int columnIndex, bool& byRunningSettings) override;
  bool RejectedNumberText(int columnIndex, const std::string& value, std::string& text) override;
  void Write() override;
  bool IsBatchMode() override;
  std::string GetBadRowsText() override;
  std::string GetErrorText() override;
  int GetErrorCount() override;
  std::vector<TRejectedRow> GetRejectedRows() override;
  void FlushBatch() override;
  void SetRefusalsAllowed(int64_t rows) override;
  bool StoppedAtRefusals() override;
  void StartNextSource() override;
  bool TargetLost() override;
  std::string GetDesc() override;
  int64_t GetCommittedRows() override;
  int64_t GetUnmatchedRows() override;
  TReplaceOutcome GetReplaceOutcome() override;
  std::vector<std::string> TakeWarnings() override;
  // Ends a work that failed or was stopped: a Replace's one transaction is
  // undone (the table keeps its previous rows); other loads end as AfterWork.
  void CancelWork() override;

  // "one_by_one", "batch_operate", "values_array", "loader", "simple_upsert".
  const std::string& GetWriteMode() const { return FWriteMode; }
  // The write mode follows the load type as on the product's Oracle target
  // (see ModeForLoadType); otherwise every row goes alone.
  void SetModeByLoadType(bool on) { FModeByLoadType = on; }
  // A write mode the next run takes whatever the load type; empty: chosen as above.
  void SetWriteMode(std::string mode) { FChosenWriteMode = std::move(mode); }
  // Binary LOB columns: "one_by_one"; else "batch_operate" for Append and
  // Replace and "one_by_one" for the other load types.
  std::string ModeForLoadType();
  TSqlCreator* SqlCreator() const;
  TDBWriteExecutor* GetExecutor() const { return FExecutor.get(); }
  // The executor of a write mode (exact comparison; unknown: row by row).
  static std::unique_ptr<TDBWriteExecutor> NewExecutor(const std::string& writeMode);

protected:
  virtual void DetermineWriteMode();  // "one_by_one", or ModeForLoadType when set so
  virtual void CheckColumnTypes() {}
  virtual void BeforeCreateExecutor() {}
  virtual void AfterFreeExecutor() {}
  void ClearTableForReplace();
  // Reads the table's fields once before anything is removed.
  void CheckFieldsBeforeClearing();
  // The statement that clears the table inside the load's one transaction,
  // where the server undoes it with the transaction; empty elsewhere
  // (TRUNCATE that commits, tables without transactions).
  std::string ClearInTransactionSql();
  bool IsReplace();
  // False for a table that keeps what a statement did before it was cut
  // short or failed (MySQL's MyISAM and the other engines without
  // transactions): there rows no commit counted may be in the table.
  bool TableUndoesStatements();
  static int64_t CountRows(TDacConnection* connection, const std::string& table);
  // After the work's end on a table that keeps what a cut statement did
  // (cut: a statement may have been): the rows committed are those the
  // table gained, or unknown when it cannot be counted.
  void CountCutRows(bool cut);
  // The tables whose rows the clearing of a Replace removes with the
  // table's (ON DELETE CASCADE, also through further tables), each with its
  // rows before the clearing; none where the kind keeps no such keys (or
  // SQLite checks none).
  struct TCascaded {
    std::string Name;   // quoted, with its schema
    std::string Shown;  // as the warning names it
    int64_t Rows = 0;
  };
  std::vector<TCascaded> CascadedTables();
  // After the clearing: a warning that names the tables whose rows it
  // removed, and how many.
  void WarnOfCascades(const std::vector<TCascaded>& tables);
  // After the executor's end: whether a Replace's one transaction committed.
  // One it left open is undone, so that the table keeps its previous rows as told.
  void SettleReplace(bool workFailed);

  std::unique_ptr<TDBWriteExecutor> FExecutor;
  TDacQuery FQuery;
  int FRowIndex = 0;
  bool FRefused = false;
  int64_t FRefusalsAllowed = -1;
  bool FEndStoppedAtRefusals = false;  // of the last run, once its executor is gone
  int64_t FCommittedRows = 0;  // of the last run, once its executor is gone
  int64_t FUnmatchedRows = 0;  // likewise
  // The books of the last run's end, once its executor is gone.
  int FEndErrorCount = 0;
  std::string FEndErrorText, FEndBadRows;
  std::vector<TRejectedRow> FEndRejectedRows;
  bool FWorkFailed = false;
  // The table's rows when the work began, on a table that keeps what a cut
  // statement did; -1 elsewhere, -2 where they could not be counted.
  int64_t FRowsBefore = -1;
  TReplaceOutcome FReplaceOutcome = TReplaceOutcome::None;
  bool FModeByLoadType = false;
  std::string FWriteMode = "one_by_one";
  std::string FChosenWriteMode;
  TStringList FFieldNames;  // the executor's field names during a run
  std::vector<char> FDateColumns;  // per field during a run: a date or time field
  // Per field: the decimal mark of a number field whose texts of two ways
  // are written one way before they reach the executor (it reads them
  // otherwise); 0 for any other field.
  std::vector<char> FTwoWayRewrites;
  std::string FRewritten;  // the value so written
  // Per field: the values of a date field or of such a number field are
  // looked at (SetLookedAtValue) before they reach the executor.
  std::vector<char> FLookedAtColumns;
  void RefreshTwoWayRewrites();
  void SetLookedAtValue(int columnIndex, const std::string& value);
  std::vector<std::string> FWarnings;
};
