#pragma once
// Formulas in reverse Polish order, the neutral form of the token lists of
// the Excel record formats: the element record, builders of element chains
// and the conversion of a chain to an array.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/SheetTypes.h"

enum TsElementKind : int32_t {
  ekCell, ekCellRef, ekCellRange, ekCellOffset, ekCell3D, ekCellRef3D, ekCellRange3D, ekNumber, ekInteger,
  ekString, ekBool, ekError, ekMissingArg, ekAdd, ekSub, ekMul, ekDiv, ekPercent, ekPower, ekUMinus, ekUPlus,
  ekConcat, ekEqual, ekGreater, ekGreaterEqual, ekLess, ekLessEqual, ekNotEqual, ekList, ekParen, ekFunc
};
constexpr int32_t ElementKindCount = ekFunc + 1;

// The record formats' token id of each element kind (0xFFFF: function tokens).
extern const uint16_t TokenIds[ElementKindCount];

// A function element whose argument count comes from the function's definition.
constexpr uint8_t ParamsFromDefinition = 255;

struct TsFormulaElement {
  TsElementKind Kind = ekCell;
  uint32_t Row = 0;
  uint32_t Row2 = 0;
  uint32_t Col = 0;
  uint32_t Col2 = 0;
  int32_t Sheet = 0;
  int32_t Sheet2 = -1;
  std::string SheetNames;
  double DoubleValue = 0;
  int64_t IntValue = 0;
  std::string StringValue;
  TsRelFlags RelFlags;
  std::string FuncName;
  uint8_t ParamsNum = 0;

  bool operator==(const TsFormulaElement&) const = default;
};
using TsRPNFormula = std::vector<TsFormulaElement>;

// One element of a chain; the head is the element that comes last in order.
struct TRPNItem {
  TsFormulaElement FE;
  std::unique_ptr<TRPNItem> Next;
  TRPNItem() = default;
  TRPNItem(const TRPNItem&) = delete;
  TRPNItem& operator=(const TRPNItem&) = delete;
  // Long chains are freed in a loop, not by recursion.
  ~TRPNItem();
};
using TRPNChain = std::unique_ptr<TRPNItem>;

TRPNChain NewBoolItem(bool value, TRPNChain next);
TRPNChain NewCellItem(uint32_t row, uint32_t col, TsRelFlags flags, TRPNChain next);
TRPNChain NewCellRefItem(uint32_t row, uint32_t col, TsRelFlags flags, TRPNChain next);
TRPNChain NewRangeItem(uint32_t row, uint32_t col, uint32_t row2, uint32_t col2, TsRelFlags flags, TRPNChain next);
TRPNChain NewCell3DItem(int32_t sheet, uint32_t row, uint32_t col, TsRelFlags flags, TRPNChain next);
TRPNChain NewCellRef3DItem(int32_t sheet, uint32_t row, uint32_t col, TsRelFlags flags, TRPNChain next);
TRPNChain NewRange3DItem(int32_t sheet, uint32_t row, uint32_t col, int32_t sheet2, uint32_t row2, uint32_t col2,
                         TsRelFlags flags, TRPNChain next);
TRPNChain NewErrorItem(TsErrorValue error, TRPNChain next);
TRPNChain NewIntegerItem(int64_t value, TRPNChain next);
TRPNChain NewNumberItem(double value, TRPNChain next);
TRPNChain NewStringItem(std::string_view text, TRPNChain next);
TRPNChain NewMissingArgItem(TRPNChain next);
TRPNChain NewParenItem(TRPNChain next);
TRPNChain NewOperatorItem(TsElementKind kind, TRPNChain next);
TRPNChain NewFunctionItem(std::string_view name, uint8_t count, TRPNChain next);
TRPNChain NewFunctionItemByName(std::string_view name, TRPNChain next);

// The chain as an array; with reverse the head becomes the last element.
TsRPNFormula ChainToRpnFormula(TRPNChain chain, bool reverse = true);
void FreeRpnChain(TRPNChain chain);
