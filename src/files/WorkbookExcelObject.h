#pragma once
// The workbook facade over the workbook model. A file that has not changed
// since it was last read here (same path, size and modification time) is not
// parsed again: a load opens its source several times.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/DateLayout.h"
#include "engine/ValueKind.h"
#include "files/ExcelObject.h"

class TCell;
class TsWorkbook;
class TsWorksheet;

class TWorkbookExcelObject : public TExcelObject {
public:
  TWorkbookExcelObject();
  ~TWorkbookExcelObject() override;

  void LoadWorkbook() override;
  bool IsEmptySheet(int index) override;
  void LoadSheetNames() override;
  int GetSheetRowCount(int index) override;
  TStringList GetSheetFirstRow(int index) override;
  void SetSheetIndex(int index) override;
  void AfterOpenSheet() override {}
  void CloseWorkbook() override {}
  std::string GetCellValue(int row, int column) override;
  std::string GetCellText(int row, int column) override;
  std::string GetCellString(int row, int column) override;
  // GetCellText as a view: into buffer, or the cell's text in the workbook's
  // text table (valid while the workbook is).
  std::string_view CellTextView(int row, int column, std::string& buffer);
  // The layout of the date a cell of the current sheet (1-based row and
  // column) shows, by its number format: where the day, the month and the
  // year stand and whether a time follows. Unknown order for a cell that
  // shows no whole date (a text, a plain number, a time alone).
  TDateLayout CellDateLayout(int row, int column) const;
  // The date a date cell of the current sheet (1-based row and column)
  // holds, as the row loop reads it (from 0001-01-01 on, before 1900 too),
  // whatever section of its format shows it: a date cell's date-time, the
  // date of an elapsed time's serial from 1 on, the date of a number cell's
  // serial under a format that shows dates or times in some section. False
  // for any other cell, for a time alone (no day), an elapsed time below 0
  // and a date past 9999-12-31, which keep their shown text.
  bool CellDateTime(int row, int column, double& value);
  // The value a date or time cell of the current sheet holds, for a time
  // field: a date's, a time's without a date (below 1), or, where its format
  // shows an elapsed time (duration set), that length in days; false for
  // any other cell and for a date out of the years 1 to 9999.
  bool CellTime(int row, int column, double& value, bool& duration);
  // The number a number cell of the current sheet holds (a formula's too),
  // as the row loop reads it, and the serial of a date cell whose format
  // shows it in a number section; false for any other cell.
  bool CellNumber(int row, int column, double& value);
  // The kind of the value a cell of the current sheet (1-based row and
  // column) holds, as the row loop reads it: a date only where CellDateTime
  // reads one, a number only where CellNumber does.
  TValueKind CellValueKind(int row, int column);
  // How a number cell of the current sheet (1-based row and column) is
  // shown by the section of its format that its number takes: Plain for
  // the general format and digits alone, ZeroPadded for two or more
  // leading "0" placeholders without decimals ("00000"), Dressed for
  // anything more (decimals, grouping, a percentage, an exponent, a
  // currency, words); Unknown for any other cell.
  TNumberShow CellNumberShow(int row, int column);
  // Every cell of the current sheet's first row is a text, no two alike,
  // and some column holds a number or a date in the rows below its text
  // (the first ten): the first row names columns of values.
  bool FirstRowNamesValueColumns() override;

  TsWorkbook& GetWorkbook() { return *FWorkbook; }
  // The lines of the workbook's error log from the last read of the file.
  const TStringList& GetReadProblems() const;
  // What the read says of the formulas of the sheet at the index that its
  // workbook asks to be calculated on opening (empty for most); warning set
  // where some kept the values the file holds.
  std::string SheetCalculationNote(int index, bool& warning) const;
  // Times the workbook file was actually parsed (the rest were reused).
  int GetParseCount() const { return FParseCount; }

private:
  std::unique_ptr<TsWorkbook> FWorkbook;
  TsWorksheet* FSheet = nullptr;  // the worksheet at the current index
  std::string FBuffer;            // display texts of non-text cells
  // The row entry of the current sheet whose next row's texts were prefetched.
  ptrdiff_t FPrefetchedEntry = -1;
  const TCell* FindCell(uint32_t row, uint32_t col);
  // What the workbook holds: the file read and its size and time then.
  std::string FLoadedPath;
  int64_t FLoadedSize = -1;
  int64_t FLoadedMTimeNs = -1;
  int FParseCount = 0;
};
