#pragma once
// Workbook facade of the spreadsheet source reader: opens a workbook file,
// keeps its sheet names, the row count of every sheet, the first-row texts
// of each sheet asked for, and a current sheet, and hands out cell texts of
// the current sheet. The workbook access is left to subclasses.
#include <map>
#include <string>

#include "app/StringList.h"

class TExcelObject {
public:
  TExcelObject() = default;
  virtual ~TExcelObject() = default;
  TExcelObject(const TExcelObject&) = delete;
  TExcelObject& operator=(const TExcelObject&) = delete;

  // Reads the workbook and its per-sheet counts; the current sheet stays.
  void Open(const std::string& fileName);
  void NextSheet() { SetSheetIndex(FCurrentSheetIndex + 1); }
  // Of the sheet at the current index; EListError for an unknown name.
  std::string GetCurrentSheetName() const;
  int GetCurrentRowCount() const;
  const TStringList& GetCurrentFirstRow();
  // The current sheet's first row names the fields: one of its texts begins
  // with ID, NAME or DATE, or it names columns of values (below).
  bool GuessHeaderRow();
  // The first row is distinct texts over columns that hold numbers or dates
  // below them; none by default (a facade that cannot tell the cells' kinds).
  virtual bool FirstRowNamesValueColumns() { return false; }
  const TStringList& GetSheetNames() const { return FSheetNames; }
  int GetTotalRows() const { return FTotalRows; }
  int GetCurrentSheetIndex() const { return FCurrentSheetIndex; }
  const std::string& GetFileName() const { return FFileName; }
  int GetRowCountOf(const std::string& sheetName) const;
  // Made at the first asking: the first rows of sheets no load reads are
  // never held.
  const TStringList& GetFirstRowOf(const std::string& sheetName);
  // The first row kept, or else one made into scratch and not kept: for a
  // sheet whose first row is only looked at once (a sheet of huge texts is
  // not held whole for the load).
  const TStringList& PeekFirstRowOf(const std::string& sheetName, TStringList& scratch);

  virtual void LoadWorkbook() = 0;
  virtual bool IsEmptySheet(int index) = 0;
  virtual void LoadSheetNames() = 0;
  virtual void AfterLoadSheetNames() {}
  virtual int GetSheetRowCount(int index) = 0;
  virtual TStringList GetSheetFirstRow(int index) = 0;
  virtual void SetSheetIndex(int index) = 0;
  virtual void AfterOpenSheet() = 0;
  virtual void CloseWorkbook() = 0;
  virtual std::string GetCellValue(int row, int column) = 0;
  // 1-based row and column of the current sheet.
  virtual std::string GetCellText(int row, int column) = 0;
  virtual std::string GetCellString(int row, int column) = 0;

protected:
  std::string FFileName;
  int FCurrentSheetIndex = 0;
  TStringList FSheetNames;
  int FTotalRows = 0;
  std::map<std::string, int> FRowCounts;
  std::map<std::string, int> FSheetIndexes;  // by name: the index GetSheetFirstRow takes
  std::map<std::string, TStringList> FFirstRows;
};
