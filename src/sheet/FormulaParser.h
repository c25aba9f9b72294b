#pragma once
// What the worksheet needs of the formula engine: a parser bound to a sheet
// that parses a formula text, gives its canonical text, tells whether it
// refers to another sheet, and moves a formula to another cell as a token
// list. The engine installs a factory at start-up; without one a formula is
// kept as its text only (formulas are never calculated, only the cached
// values a reader stores reach a database).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/CellTrees.h"

class TsWorksheet;

// One token of an exported formula. Only three-dimensional references are
// looked into by the worksheet (their sheet indexes are mapped when a formula
// is copied to another workbook); the rest is the engine's own payload.
struct TsFormulaToken {
  bool Is3DReference = false;
  int32_t SheetIndex = -1;
  int32_t SheetIndex2 = -1;  // -1 when the reference names one sheet
  int32_t Kind = 0;          // engine's token kind
  std::string Data;          // engine's token payload
};
using TsFormulaTokens = std::vector<TsFormulaToken>;

// The dialect the alternative-dialect flag of SetCellFormula selects.
constexpr int AlternativeFormulaDialect = 3;

class TsSpreadsheetParser : public TsFormulaParser {
public:
  // Each parse raises an Exception descendant with a message when the text
  // does not parse.
  virtual void ParseA1(std::string_view text) = 0;
  virtual void ParseR1C1(std::string_view text, uint32_t baseRow, uint32_t baseCol) = 0;
  virtual void ParseDialect(std::string_view text, int dialect) = 0;
  // The formula as it is stored (A1 notation, without "=").
  virtual std::string CanonicalText() const = 0;
  virtual bool RefersToOtherSheet() const = 0;
  // References of an export are shifted from the source to the destination cell.
  virtual void SetShift(uint32_t sourceRow, uint32_t sourceCol, uint32_t destRow, uint32_t destCol) = 0;
  virtual TsFormulaTokens ExportTokens() const = 0;
  virtual void ImportTokens(const TsFormulaTokens& tokens) = 0;
};

using TsFormulaParserFactory = std::function<std::unique_ptr<TsSpreadsheetParser>(TsWorksheet& sheet)>;

// Installs (or, with an empty factory, removes) the engine's parser factory.
void SetFormulaParserFactory(TsFormulaParserFactory factory);
// A new parser bound to the sheet; none while no engine is installed.
std::unique_ptr<TsSpreadsheetParser> CreateFormulaParser(TsWorksheet& sheet);
