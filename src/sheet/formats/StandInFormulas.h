#pragma once
// Formulas whose results the file holds only as stand-ins: the program that
// wrote the workbook calculated nothing, stored 0 or some other value as each
// result and marked the formulas to be calculated when the workbook is
// opened (an xlsx's <calcPr fullCalcOnLoad="1"/>, the option flags of an xls
// FORMULA record). A reader notes each such formula as it reads its cell;
// after the last sheet the formula engine calculates them, so that their
// cells load what the program opening the file shows. A formula the engine
// cannot calculate keeps the value the file holds. Each sheet gets a note of
// how many of its formulas were calculated and which kept their values and
// why, for the log of a load of that sheet. Workbooks without such marks pay
// nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TsWorkbook;
class TsWorksheet;
struct TCell;

class TsStandInFormulas {
public:
  // The work of calculating a workbook's stand-in formulas (see
  // CalcGivenFormulas: nodes of their trees made and evaluated, cells the
  // ranges cover), beyond which no further formula is calculated: some
  // seconds, a million formulas of a few operators each well inside.
  static constexpr uint64_t MaxWork = 100'000'000;

  explicit TsStandInFormulas(TsWorkbook& workbook) : FWorkbook(workbook) {}

  // The cell's formula, in Excel's A1 syntax without "=", to be calculated;
  // the cell holds the file's stand-in (or nothing) until then.
  void Add(TsWorksheet& sheet, TCell& cell, std::string_view formula);
  // Stores the formula on the cell as Add does, without noting the cell.
  static void StoreFormula(TsWorksheet& sheet, TCell& cell, std::string_view formula);
  // A cell marked so whose formula the reader stores itself (by the end of
  // the read; a cell still without one keeps its value).
  void Note(TsWorksheet& sheet, uint32_t row, uint32_t col);
  // A cell marked so whose formula cannot be read (why, in the user's words:
  // "an array formula, which this program does not calculate"): it keeps
  // its value.
  void AddUnreadable(TsWorksheet& sheet, uint32_t row, uint32_t col, std::string_view reason);
  bool Empty() const { return FPlaces.empty() && FFailures.empty(); }

  // Calculates the formulas noted (on the workbook's serials, each result
  // stored as a reader stores a value of its kind under the cell's format:
  // see CalcGivenFormulas), notes on each sheet what was calculated and
  // what not, and removes the formulas again unless the workbook keeps
  // formulas.
  void Calculate();

private:
  struct TPlace {
    TsWorksheet* Sheet;
    uint32_t Row, Col;
  };
  struct TFailure {
    TPlace Place;
    std::string Why;
    bool Placed = false;  // among the places noted
  };
  void NoteSheets() const;

  TsWorkbook& FWorkbook;
  std::vector<TPlace> FPlaces;      // a workbook of a million formulas holds a million
  std::vector<TFailure> FFailures;  // those that cannot be calculated
};
