#pragma once
// The spreadsheet source reader: one sheet of a workbook, or all its sheets
// one after another ("ALL"), as rows of display texts.
#include <memory>
#include <string>
#include <vector>

#include "files/FileReader.h"
#include "files/WorkbookExcelObject.h"

class TExcelReader : public TFileReader {
public:
  TExcelReader();
  ~TExcelReader() override;

  std::string GetPositionText() override;  // " Sheet <name> Row <n>"
  // The sheet's index and its row (1-based, as the spreadsheet shows it).
  int64_t GetPositionKey() override;
  // "row <n> of sheet <name> in <file>".
  std::string PositionTextOf(int64_t key) override;
  void Open() override;
  void Close() override;
  void GotoIndex(int rowIndex) override;
  bool HasNext() override;
  void Next() override;
  int GetRowCount() override;
  std::string GetDesc() override;  // "From File: <file> Sheet <sheet>"
  // The workbook's error log of its last read, each line after the file's name.
  std::vector<std::string> GetReadProblems() override;
  // What the read says of the sheet read (of each sheet for "ALL"): how
  // many of the formulas its workbook asks to be calculated on opening were
  // calculated, and which kept the values the file holds and why; each line
  // after the file's name.
  std::vector<TReadNote> GetReadNotes() override;
  // Of all sheets: each sheet whose columns are not the first sheet's (by
  // their names, in any order, with a header; by their number without).
  std::vector<std::string> GetUnreadParts() override;
  std::string GetCellText(int columnIndex) override;
  std::string_view GetCellTextView(int columnIndex, std::string& buffer) override;
  // The layout the cell's number format gives its date, for a workbook whose
  // cells carry the number formats of their file (xls, xlsx, ods, Excel 2003
  // XML); none for delimited text, HTML and wiki tables, whose cells are
  // texts the reading typed.
  TDateLayout GetValueDateLayout(int columnIndex) override;
  // The date of a date cell, for the same workbooks: their date cells hold
  // the day itself, whatever their format shows.
  bool GetValueDateTime(int columnIndex, double& value) override;
  // The value of a date or time cell, for the same workbooks.
  bool GetValueTime(int columnIndex, double& value, bool& duration) override;
  // The number of a number cell, for the same workbooks: their number cells
  // hold the number itself, whatever their format shows.
  bool GetValueNumber(int columnIndex, double& value) override;
  // The kind of the cell, for the same workbooks (the file-name column is a
  // text); Unknown for the workbooks of texts.
  TValueKind GetValueKind(int columnIndex) override;
  // How a number cell's format shows it, for the same workbooks.
  TNumberShow GetValueNumberShow(int columnIndex) override;
  // The row of the sheet, as the spreadsheet numbers it.
  int64_t SourceRowNumber() override { return CurrentSheetRow(); }
  // The texts of the columns over the rows read (of every sheet read for
  // "ALL"); a number, date or time cell of a workbook that holds them is
  // passed over, and so is the file-name column.
  bool ScanColumnTexts(const std::vector<int>& columns, int64_t firstRow, int64_t maxRows,
                       const TColumnTextVisit& visit) override;
  // The marks the reading of delimited text, HTML and wiki tables noted for
  // every sheet read, its header row left out (the file-name column's value
  // counts as one only the parser tells); none for other workbooks.
  bool NotedDecimalMarks(const std::vector<int>& columns, std::vector<uint8_t>& marks) override;
  virtual void OpenWorkbook(const std::string& fileName);

  void SetSheetName(const std::string& name) { FSheetName = name; }
  const std::string& GetSheetName() const { return FSheetName; }
  // Opens the workbook; true when it has the sheet (letter case ignored).
  bool HasSheet(const std::string& name);
  // Opens the workbook and takes its first sheet's name.
  void SelectFirstSheet();
  // Opens the workbook; true when it was read as delimited text, whose one
  // sheet bears the file's own name rather than a name anyone chose.
  bool IsSheetNamedAfterFile();
  // The workbook last read was delimited text (no reading: false before one).
  bool ReadsDelimitedText() const;
  const TStringList& GetSheetNames() const { return FExcel->GetSheetNames(); }
  // Chooses the sheet ("ALL": every sheet; "": the first), also by the name
  // the file writes where the sheet had to be renamed. A sheet the
  // workbook lacks fails naming it; for a file of a folder, when a text file
  // beside it bears that name, the failure says the name came from there.
  void OpenSheet(const std::string& name);
  // The reader reads one file of a folder, whose sheet name the session
  // holds for every file.
  void SetFolderMember(bool member) { FFolderMember = member; }
  bool GuessHeaderRow() const { return FExcel->GuessHeaderRow(); }
  bool IsAllSheets() const { return FAllSheets; }
  // The sheet of the current row when every sheet loads.
  int64_t CurrentPart() override { return FAllSheets ? FExcel->GetCurrentSheetIndex() : 0; }
  TWorkbookExcelObject& GetExcelObject() { return *FExcel; }

private:
  void SelectSheet(int index);
  // The sheet of that name (letter case ignored), or of that name as the
  // file writes it where the sheet had to be named otherwise; -1 when none.
  int IndexOfSheet(const std::string& name) const;
  // ": the sheet name came from <file>: ..." when a text file of the
  // folder bears the missing sheet's name; "" otherwise.
  std::string SheetOriginHint(const std::string& name) const;
  // The first-row texts the columns are named by: the chosen sheet's; for
  // all sheets the first sheet's that holds a row.
  const TStringList& ColumnNamesSheet() const;
  // Of all sheets: whether sheet k gives the columns of the sheet they are
  // named by (its own order of them noted in FSheetColumns); the reason why
  // not goes to FUnreadSheets.
  bool SheetGivesColumns(int k, int firstSheet);
  // The 1-based column of the current sheet that holds a column's cells.
  int SheetColumn(int columnIndex) const {
    if (!FAllSheets) return columnIndex + 1;
    return SheetColumnOf(static_cast<size_t>(FExcel->GetCurrentSheetIndex()), columnIndex);
  }
  // The same of a sheet of all sheets.
  int SheetColumnOf(size_t sheet, int columnIndex) const {
    if (sheet >= FSheetColumns.size() || FSheetColumns[sheet].empty() || columnIndex < 0 ||
        static_cast<size_t>(columnIndex) >= FSheetColumns[sheet].size())
      return columnIndex + 1;
    return FSheetColumns[sheet][static_cast<size_t>(columnIndex)] + 1;
  }
  // The rows of the current sheet the walk of all sheets passes.
  int WalkedRows() const;
  int HeaderRowsPassed() const;
  int ConsumedRows() const { return HeaderRowsPassed() + FRowIndex; }
  int CurrentSheetRow() const;

  std::unique_ptr<TWorkbookExcelObject> FExcel;
  std::string FSheetName;
  int FSheetIndex = -1;
  bool FAllSheets = false;
  int FColumnCount = 0;
  int FDataRowCount = 0;
  int FTotalRows = 0;
  int FSheetStart = 0;
  std::vector<int> FHeaderRowsTo;  // header rows of the sheets 0..k, by k
  std::vector<int> FSheetRows;     // rows of each sheet read (none for one left out)
  // Of all sheets: for a sheet of the same columns in another order, its
  // 0-based column of each column read; empty where the order is the same.
  std::vector<std::vector<int>> FSheetColumns;
  std::vector<std::string> FUnreadSheets;  // the sheets left out, and why
  int FHeaderRows = 0;             // of the sheets read
  bool FFolderMember = false;
};
