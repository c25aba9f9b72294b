#pragma once
// The row reader the converter talks to: every source (spreadsheet, database
// table or query, decorators over them) is a subclass.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DateLayout.h"
#include "engine/ValueKind.h"

class TDataReader {
public:
  TDataReader() = default;
  virtual ~TDataReader() = default;
  TDataReader(const TDataReader&) = delete;
  TDataReader& operator=(const TDataReader&) = delete;

  // Virtual operations in the order the converter's contract lists them.
  virtual int GetRowIndex();                 // the row index field
  virtual std::string GetPositionText();     // " Row " + row index; goes into every row error
  // A number naming the current row's place, for PositionTextOf later (the
  // converter keeps it for rows whose fate a batch tells after they were
  // read): the row index by default.
  virtual int64_t GetPositionKey();
  // The place of a row by its key as the user finds it ("row 3 of sheet
  // Data in /data/book.xlsx"); "row " + key by default.
  virtual std::string PositionTextOf(int64_t key);
  virtual bool HasHeader();
  virtual std::string Describe();            // "DataReader class <name>\r\n Desc: " + GetDesc
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual void OpenAll();                    // Open
  virtual void OpenFirst(int rowCount);      // Open; a database reader reads only the first rows
  virtual void GotoIndex(int rowIndex) = 0;  // positions before the given 0-based data row
  virtual bool HasNext() = 0;
  virtual void Next() = 0;
  virtual std::string GetColumnName(int columnIndex) = 0;
  // The column's number in the source as the user counts it (from 1), for
  // a message about a source without a header; 0 for a column the source
  // has no number for. By default columnIndex + 1.
  virtual int SourceColumnNumber(int columnIndex);
  virtual std::string GetValue(int columnIndex) = 0;  // raw text of a cell of the current row
  virtual std::string FilteredValue(int columnIndex);  // what the converter writes; GetValue
  // FilteredValue for the row loop, which must not make a string per cell:
  // the text is in buffer or wherever the reader keeps it, valid until the
  // next call on this reader. By default FilteredValue into buffer; a reader
  // overrides it only together with the FilteredValue it stands for.
  virtual std::string_view FilteredValueView(int columnIndex, std::string& buffer);
  virtual int GetRowCount() = 0;             // data rows, -1 when unknown
  virtual int GetColumnCount() = 0;
  virtual bool IsRowCountEstimated();        // false
  virtual std::string GetDesc() = 0;         // one line describing the source
  virtual std::string GetBadFileName() = 0;  // path of the rejected-rows file
  // What the source's reading met and dropped without failing (a value out
  // of range, a cell beyond the grid), one line each; none by default.
  virtual std::vector<std::string> GetReadProblems();
  // What the source's reading says of the part being read, each line for
  // the log in full (a workbook's formulas it calculated for the sheet
  // read); a warning where values did not come as the source asks. None by
  // default.
  struct TReadNote {
    std::string Text;
    bool Warning = false;
  };
  virtual std::vector<TReadNote> GetReadNotes();
  // What of the source the reader leaves out as it cannot deliver it under
  // the source's columns (a sheet of other columns among all the sheets of
  // a workbook), one sentence each: the item fails with them once its other
  // rows are through. None by default.
  virtual std::vector<std::string> GetUnreadParts();
  // The layout of the date behind the current row's value in the column,
  // where the source knows more than the text (a spreadsheet's date cell by
  // its number format); Unknown order by default. Asked for the sample rows
  // only, never in the row loop.
  virtual TDateLayout GetValueDateLayout(int columnIndex);
  // The date and time the current row's value in the column holds, where
  // the source holds a date itself rather than a text (a spreadsheet's date
  // cell): days since 1899-12-30, the fraction the time of day. False by
  // default and for any other value. A date field takes this instead of the
  // shown text, which depends on the cell's own format and the settings.
  virtual bool GetValueDateTime(int columnIndex, double& value);
  // The time the current row's value in the column holds, where the source
  // holds a date or time itself (a spreadsheet's date or time cell): the
  // value as GetValueDateTime gives a date (below 1 for a time without a
  // date), or, where the source shows it as an elapsed time (duration set),
  // its length in days. False by default and for any other value. A time
  // field takes this instead of the shown text, which may hide the seconds.
  virtual bool GetValueTime(int columnIndex, double& value, bool& duration);
  // The number the current row's value in the column holds, where the
  // source holds a number itself rather than a text (a spreadsheet's number
  // cell): all its digits, whatever its format shows (a percentage as its
  // fraction). False by default and for any other value. A numeric field
  // takes this instead of the shown text, which its format may round.
  virtual bool GetValueNumber(int columnIndex, double& value);
  // The part of the source the current row belongs to (the sheet of a
  // workbook whose every sheet loads); a source of one part has part 0.
  virtual int64_t CurrentPart() { return 0; }
  // The kind of the current row's value in the column where the source
  // holds values of its own (a workbook's cells); Unknown by default, for a
  // source of texts. Asked for the sample rows only, never in the row loop.
  virtual TValueKind GetValueKind(int columnIndex);
  // How the format of the current row's number in the column shows it,
  // where the source knows (a workbook's number cell); Unknown by default
  // and for any other value. Asked by the proposal of a table's types.
  virtual TNumberShow GetValueNumberShow(int columnIndex);
  // The current row's number as the user finds it in the source (a
  // sheet's row, its header rows counted); the row index by default.
  virtual int64_t SourceRowNumber();
  // Hands visit the text of each of the columns' values (k: the column's
  // place among them) in each row the reader delivers, from data row
  // firstRow (0-based) on, at most maxRows of them (below 0: to the last),
  // until visit returns false; the current row stays where it is. A value
  // the source holds itself (a workbook's number or date cell) is no text
  // and is passed over. False when the reader cannot go over its rows apart
  // from the row loop (the default).
  using TColumnTextVisit = std::function<bool(size_t k, std::string_view text)>;
  virtual bool ScanColumnTexts(const std::vector<int>& columns, int64_t firstRow, int64_t maxRows,
                               const TColumnTextVisit& visit);
  // What the texts of each of the columns show of their decimal marks over
  // the rows the reader delivers (their DecimalMarkBits or-ed, one entry a
  // column in marks), where the source noted it as it was read: no walk over
  // the rows needed. False when it did not (the default).
  virtual bool NotedDecimalMarks(const std::vector<int>& columns, std::vector<uint8_t>& marks);

  // Sets the has-header flag (the first row holds the field names).
  TDataReader* SetHasHeader(bool flag);
  // The dynamic class name, as descriptions print it.
  std::string ClassName() const;

protected:
  bool FHasHeader = false;
  int FRowIndex = 0;
};
