#pragma once
// Calculating a worksheet formula into its cell. A formula's references are
// brought up to date first; the formulas a long chain of references reaches
// are calculated in dependency order, one after the other, so that the
// depth of the calculation does not grow with the length of the chain, and
// formulas that refer to one another in a circle, of any length, are found
// before any of them is evaluated. A result is stored as a reader stores a
// value under the cell's format: a number under a date format is the date
// its serial stands for in the workbook's date system (see
// TsEngineDatesScope).
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "sheet/CellTrees.h"

class TsWorksheet;
class TsWorkbook;

// Beyond this nesting of formula calculations a reference that would need
// one more gives an error value instead (reached only where the dependency
// order misses a reference).
constexpr int MaxFormulaCalcDepth = 200;

// Evaluates the formula and writes its value into its cell; the formula
// stays. Raises ECalcEngine "CalcFormula: no formula specified." for a record
// without text and parser, and "Circular reference found when calculating
// worksheet formula in cell %s" for a formula in a circle of references,
// naming the first of the circle met. Does nothing when the workbook ignores
// formulas.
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
// A given formula that was not calculated (its place in the list), and why,
// in its user's words: what the formula holds or does that keeps it from
// being calculated here ("a circle of formulas that refer to each other").
struct TsFormulaFailure {
  size_t Index = 0;
  std::string Why;
};

// Why a formula is not calculated, in its user's words, of an exception its
// parse or calculation raised: what the engine names itself, else a formula
// it cannot read (with the parser's message).
std::string NotCalculatedWhy(const std::exception& error);

// Calculates the given formulas into their cells, each after the given
// formulas it refers to, and no other formula of the workbook: a reference
// to another formula's cell reads the value the cell holds. A formula that
// cannot be calculated leaves its cell as it is and says why: its text does
// not parse or holds what the engine does not calculate, its evaluation
// fails or gives the error of what the engine does not support, it belongs
// to a circle of formulas that refer to one another, or a formula it refers
// to cannot be calculated. The work is bounded: each node of a formula's
// tree made and each evaluated counts one, so does a byte in eight of each
// text scanned or parsed, each cell reference, and each cell a range covers
// (as far as its sheets hold cells); every formula from the one whose work
// passes maxWork on is left as it is: a workbook cannot make the
// calculation take time or memory without bound. A formula's tree is made
// when the formula is calculated and freed after: the references of the
// formulas a calculation waits for come from scans of their texts, so that
// one tree is held at a time.
// Returns the failures in the order of the list.
std::vector<TsFormulaFailure> CalcGivenFormulas(const std::vector<TsGivenFormula>& formulas, uint64_t maxWork);
