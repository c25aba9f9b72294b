#pragma once
// The row work for a reader/writer pair prepared by a convert item: every
// column value of a row is read and set, the row is posted, and rejected rows
// go to the rejected-rows file and the status.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "app/StringList.h"

#include "engine/DataWriter.h"
#include "engine/IterativeConverter.h"

class TConvertItem;
class TDataReader;
class TCustomBadFileCreator;

class TGridDataConverter : public TIterativeConverter {
public:
  // The item is set by the session executor; not owned.
  void SetConvertItem(TConvertItem* item) { FConvertItem = item; }
  TConvertItem* GetConvertItem() const { return FConvertItem; }

  void Init() override;
  void StartConvert() override;
  void FlushPending() override;
  void EndConvert() override;
  void Finish() override;
  bool SkipEmptySource() override;
  bool HasNext() override;
  bool Next() override;
  void ConvertOneRecord() override;
  void CalcTotalRows() override;

  // Runs the end of work (commit and release) of a writer whose work began
  // and has not ended: after a run of items into one writer that ended early
  // (stop, failure of the last item). Nothing when no writer is open.
  // cancel: the work failed or was stopped (a Replace is undone).
  void EndOpenWork(bool cancel = false);
  // The current item's writer.
  TDataWriter* GetWriter() const { return FWriter; }
  // The writer whose work began and has not ended, if any.
  TDataWriter* GetOpenWriter() const { return FOpenWriter; }
  // The current item began the writer's work (its BeforeWork ran), and the
  // current item wrote into the writer's open work (began it or joined it).
  bool BeganWork() const { return FBeganWork; }
  bool JoinedWork() const { return FJoinedWork; }
  // A failed end of work since the current item began (raised or, when the
  // item had already failed, only kept here), handed out once: the rows of
  // every item written into that work are lost with it.
  std::exception_ptr TakeEndWorkError();
  // The rows the writer's last ended work committed (-1: it cannot tell),
  // and how that end left a table whose rows it replaces.
  int64_t GetEndedWorkCommitted() const { return FEndedWorkCommitted; }
  TDataWriter::TReplaceOutcome GetEndedWorkReplace() const { return FEndedWorkReplace; }
  // The item's errors ended its rows early: the item fails, and in a load
  // that replaces a table's rows its work is undone where it can be.
  bool FailsAtErrorLimit() const { return FErrorLimitReached; }

  static constexpr int DetailedErrorCount = 5;
  // Lines of one kind of read problem written in full; the rest are counted.
  static constexpr size_t ReadProblemsInFull = 3;
  static constexpr int DebugWriteErrorCount = 20;

private:
  // The item is not the last of a run that writes every item into one writer.
  bool KeepsWorkOpen() const;
  // Posts the rows the writer holds (a batch, an open transaction);
  // failures are the rows' errors.
  void FlushBatch();
  // Ends the item's work at the end of the item; rows the last commit
  // rejected are the rows' errors.
  void EndItemWork();
  // Sets the status's error text and tells the outputers; the first few
  // of an item also go to the log at error level.
  void ReportError(const std::string& text);
  void ReportError(const std::string& text, const std::exception& error);
  // The writer is told how many more rows it may reject before the item
  // stops (none once it stopped).
  void TellRefusalsAllowed();
  // One more rejected row, the current one.
  void CountRowError();
  // The item's rows end at the errors to allow: a Replace is undone.
  bool UndoesAtErrorLimit() const;
  void ReportReadError(const std::exception& error);
  void ReportSetValueError(int column, const std::string& value, const std::exception& error);
  void ReportWriteError(const std::exception& error);
  // The writer's work failed, or a signal stopped it: the rows it rejected
  // before (failing alone) are told and reach the rejected-rows file.
  void ReportRejectedBeforeFailure(const std::exception& error);
  // What the writer warns of when its work begins (rows of other tables a
  // Replace's clearing removed).
  void ReportWriterWarnings();
  // Told where the user looks, also on the command line's stderr.
  void ReportWarning(const std::string& text);
  // A Replace that ended well without a row has emptied its table: a run
  // whose source came out empty is not taken for a load.
  void ReportEmptyReplace(TDataWriter& writer);
  // One row the target refused: its place in the source, the column and
  // value the target's reason names (column -1: none), the reason, and the
  // rejected-rows file it went to; byDatabase: a database refused it.
  void ReportRejectedRow(const std::string& place, int column, const std::string& value, const std::string& reason,
                         bool byDatabase);
  // The place of the current row, and of the row written n-th since the
  // last flush, below 0 before it (the row's place as the user finds it in
  // the source).
  std::string CurrentPlace();
  std::string PostedPlace(int rowNumber);
  // "column "name"", with the table's field when it is named otherwise;
  // without a header "column 3 (field name)", by the column's number.
  std::string ColumnText(int column);
  // The column whose field the target's reason names, -1 when none or several.
  int ColumnNamedIn(const std::string& reason) const;
  void ReportRecordNotice(const std::string& notice);
  // How the source's columns met the writer's fields, where the item says.
  void ReportColumnNote();
  // A note to the log and the progress window, as a warning or not.
  void ReportNote(const std::string& text, bool warning);
  void ReportReadProblems();
  // The current row into the rejected-rows file: each value as its field
  // takes it, so that the file reloads the same under any settings.
  void AddBadRow();
  // The text of the current row's value in the column as its field takes
  // it: the number or date a source holds for a numeric or date field (the
  // program's own notation), else the source's text.
  std::string RejectedValue(int column);
  // The value the column's field takes NULL for, where it has a NULLIF
  // text that the value or the cell's shown text (blanks around it aside)
  // is: then value becomes that text, which the writer loads as NULL.
  bool TakeNullIf(int column, std::string& value, bool heldValue);
  // A text of a numeric field that may read two ways ("1.234", "1,250"):
  // where it does, the column's values are looked over once, all of them
  // whatever rows the load has reached, for the decimal mark they show,
  // which then reads every such text of the column; where they show none
  // (or both), the session's, config.ini's or the running settings' mark
  // reads them, and the texts the running settings read are counted. A
  // column whose marks the reader noted as it read the source is settled
  // as the item starts.
  void NoteTwoWayText(int column, const std::string& value);
  // Counts a text of a date or time field that stands for no date.
  void NoteNoDateText(int column, const std::string& value);
  // Looks over the values of every numeric column not looked over yet.
  void ScanDecimalMarks();
  // Hands the writer the column's mark, once its values were looked over.
  void SettleTwoWayColumn(int column);
  // Whether any column's texts are still looked at (FWatchesTwoWays).
  void NoteWatchedColumns();
  // Tells, once per column and once an item's rows are through, how many
  // cells of a numeric field held a text that stands for no number ("NA",
  // "-", "null" ...) and so loaded NULL, how many of a date or time field
  // held one for no date, and how many texts of two ways the running
  // settings read (and how the user pins their reading).
  void ReportColumnCounts();
  // One such line about the column, at the log level.
  void TellColumn(int column, const std::string& text, int level);

  TConvertItem* FConvertItem = nullptr;
  int FColumnCount = 0;
  TDataReader* FReader = nullptr;
  TDataWriter* FWriter = nullptr;
  TCustomBadFileCreator* FBadFileCreator = nullptr;
  // Kept across the items of a run: the writer whose BeforeWork ran and
  // whose AfterWork has not.
  TDataWriter* FOpenWriter = nullptr;
  bool FBeganWork = false;
  bool FJoinedWork = false;
  // The item's rows may wait in the writer's batch: the work began and the
  // batch was not flushed since.
  bool FNeedFlush = false;
  bool FBadFileNoticed = false;  // the item named its rejected-rows file
  std::exception_ptr FEndWorkError;
  int64_t FEndedWorkCommitted = 0;
  TDataWriter::TReplaceOutcome FEndedWorkReplace = TDataWriter::TReplaceOutcome::None;
  std::string FValue;  // the cell value being written, reused across cells
  // Per column: what the writer's field takes of a source that holds more
  // than texts (asked once an item, not per cell).
  enum TValueKind : char { vkText, vkDate, vkTime, vkNumber };
  std::vector<TValueKind> FValueKinds;
  // Per column: the field's NULLIF text (empty: none), and whether any has one.
  std::vector<std::string> FNullIfs;
  bool FHasNullIfs = false;
  std::string FShown;  // a cell's shown text, for a NULLIF of a held value
  // Per column of a numeric field: cells that held a text for no number.
  std::vector<int64_t> FNoNumberCells;
  bool FNoNumbersReported = false;
  // Per column of a numeric field: its texts that read two ways.
  struct TTwoWayColumn {
    bool Watch = false;              // its texts are still looked at
    bool Scanned = false;            // its values were looked over
    char Shown = 0;                  // the decimal mark they show (0: none, or both)
    bool Settled = false;            // the writer reads its texts of two ways so
    bool ByRunningSettings = false;  // the running settings read its texts of two ways
    int64_t Count = 0;               // texts they read so
    std::string Example;             // the first of them
  };
  std::vector<TTwoWayColumn> FTwoWayColumns;
  bool FWatchesTwoWays = false;  // a column's Watch is set
  // Per column of a date or time field: cells whose text stands for no date
  // (IsNoDateText: "1900-01-01", "-" ...) and so loaded NULL, and the first
  // such text.
  struct TNoDateColumn {
    int64_t Cells = 0;
    std::string Example;
  };
  std::vector<TNoDateColumn> FNoDateColumns;
  int64_t FUnmatchedBefore = 0;  // the writer's unmatched rows as the item started
  TStringList FFieldNames;  // the writer's fields, in column order
  // Where the item's rows written came from (the reader's position keys),
  // for the rows a batch or a refused commit rejects after they were read:
  // a ring of the last PostedKeyCount rows, as many as a writer may reject.
  static constexpr int64_t PostedKeyCount = TDataWriter::MaxRowsHandedBack;
  std::vector<int64_t> FPostedKeys;
  int64_t FPostedRows = 0;
  int64_t FFlushedRows = 0;  // the rows written before the last flush
  // The bytes of the values posted since the last flush: rows of huge texts
  // are written before a batch of them fills.
  size_t FPostedText = 0;
  static constexpr size_t FlushedTextLimit = size_t(64) << 20;
  int64_t FPart = 0;  // the reader's part of the last row read
};
