#pragma once
// The table of formulas and the results Excel's documentation gives for
// them (data/formula/excel-results.txt): each case a formula in its cell,
// the cells it reads, and its result. Each case stands on a sheet of its own.
#include <string>
#include <vector>

#include "sheet/SheetTypes.h"

class TsWorksheet;
struct TCell;

struct TExcelInput {
  uint32_t Row = 0, Col = 0;
  std::string Value;  // as the table writes it: 5, "x", TRUE, #N/A, 2024-03-05
};

struct TExcelCase {
  int Line = 0;  // in the table file
  uint32_t Row = 0, Col = 0;
  std::string Formula;  // with its "="
  std::vector<TExcelInput> Inputs;
  std::string Result;  // n:2, s:x, b:TRUE, e:#N/A, d:2025-01-01

  std::string Name() const;  // line, formula and inputs, for a failure
};

std::vector<TExcelCase> ReadExcelResults();
// The error value an error text names; errOK for none.
TsErrorValue ErrorValueNamed(std::string_view text);
// Writes the inputs into the sheet, as the readers store such values.
void WriteExcelInputs(TsWorksheet& sheet, const TExcelCase& c);
// Empty when the cell holds the case's result, else what it holds.
std::string ExcelResultMismatch(const TExcelCase& c, const TCell* cell);
