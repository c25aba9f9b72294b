#pragma once
// Calculating a worksheet formula into its cell. A formula's references are
// brought up to date first; the formulas a long chain of references reaches
// are calculated in dependency order, one after the other, so that the
// depth of the calculation does not grow with the length of the chain. A
// result is stored as a reader stores a value under the cell's format: a
// number under a date format is the date its serial stands for in the
// workbook's date system (see TsEngineDatesScope).
#include <cstdint>
#include <string>
#include <vector>

#include "sheet/CellTrees.h"

class TsWorksheet;
class TsWorkbook;

// Beyond this nesting of formula calculations a reference that would need
// one more gives an error value instead (reached only inside a cycle, which
// the dependency order cannot flatten).
constexpr int MaxFormulaCalcDepth = 200;

// Evaluates the formula and writes its value into its cell; the formula
// stays. Raises ECalcEngine "CalcFormula: no formula specified." for a record
// without text and parser, and the circular-reference error of the
// evaluation. Does nothing when the workbook ignores formulas.
void CalcFormula(TsWorksheet& sheet, TsFormula& formula);
// Every formula of every sheet of the workbook.
void CalcFormulas(TsWorkbook& workbook);
// Nesting of formula calculations running on this thread.
int FormulaCalcDepth();
// For the cell and range nodes: brings the formula of a referenced cell up to
// date. Raises the circular-reference error for a formula being calculated.
// False when the nesting is too deep to calculate it here.
bool UpdateReferencedFormula(TsWorksheet& sheet, TsFormula& formula);

// A formula for CalcGivenFormulas.
struct TsGivenFormula {
  TsWorksheet* Sheet = nullptr;
  TsFormula* Formula = nullptr;
};
// A given formula that was not calculated (its place in the list), and why.
struct TsFormulaFailure {
  size_t Index = 0;
  std::string Why;
};

// Calculates the given formulas into their cells, each after the given
// formulas it refers to, and no other formula of the workbook: a reference
// to another formula's cell reads the value the cell holds. A formula that
// cannot be calculated leaves its cell as it is and says why: its text does
// not parse, its evaluation fails or gives the error of what the engine does
// not support, or a formula it refers to cannot be calculated; and so does
// every formula from the one on whose ranges' cells (as far as their sheets
// hold any), added up in the order of the list, pass maxRangeCells: a
// workbook cannot make the calculation take without bound. Each formula's
// parser is freed once the formula is done. Returns the failures in the
// order of the list.
std::vector<TsFormulaFailure> CalcGivenFormulas(const std::vector<TsGivenFormula>& formulas, uint64_t maxRangeCells);
