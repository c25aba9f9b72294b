// Element chains of formulas in reverse Polish order.
#include "sheet/formula/RpnFormula.h"

// Builds formulas as singly linked chains of elements and flattens them into arrays. Each builder
// allocates one item, sets its kind and fields, and takes ownership of the chain passed as next,
// so the new item becomes the head. ChainToRpnFormula consumes the chain, and by default it
// reverses it, so the first item built ends up first in the array. TokenIds maps each element kind
// to a record-format id.
const uint16_t TokenIds[ElementKindCount] = {
    0x44, 0x24, 0x25, 0x4C, 0x5A, 0x3A, 0x3B, 0x1F, 0x1E, 0x17, 0x1D, 0x1C, 0x16, 0x03, 0x04, 0x05,
    0x06, 0x14, 0x07, 0x13, 0x12, 0x08, 0x0B, 0x0D, 0x0C, 0x09, 0x0A, 0x0E, 0x10, 0x15, 0xFFFF};

TRPNItem::~TRPNItem() {
  // Each successor is detached before its predecessor dies, so every item is destroyed with Next
  // already empty and the stack depth stays constant however long the chain is.
  TRPNChain next = std::move(Next);
  while (next) next = std::move(next->Next);
}

namespace {
// Every builder goes through here, and the new item owns next, so building in evaluation order
// leaves the final element at the head.
TRPNChain NewItem(TsElementKind kind, TRPNChain next) {
  auto item = std::make_unique<TRPNItem>();
  item->FE.Kind = kind;
  item->Next = std::move(next);
  return item;
}

TRPNChain NewReferenceItem(TsElementKind kind, uint32_t row, uint32_t col, TsRelFlags flags, TRPNChain next) {
  TRPNChain item = NewItem(kind, std::move(next));
  item->FE.Row = row;
  item->FE.Col = col;
  item->FE.RelFlags = flags;
  return item;
}
}  // namespace

TRPNChain NewBoolItem(bool value, TRPNChain next) {
  TRPNChain item = NewItem(ekBool, std::move(next));
  // A boolean is stored as 1.0 or 0.0 in DoubleValue, not in IntValue.
  item->FE.DoubleValue = value ? 1.0 : 0.0;
  return item;
}

TRPNChain NewCellItem(uint32_t row, uint32_t col, TsRelFlags flags, TRPNChain next) {
  return NewReferenceItem(ekCell, row, col, flags, std::move(next));
}

TRPNChain NewCellRefItem(uint32_t row, uint32_t col, TsRelFlags flags, TRPNChain next) {
  return NewReferenceItem(ekCellRef, row, col, flags, std::move(next));
}

TRPNChain NewRangeItem(uint32_t row, uint32_t col, uint32_t row2, uint32_t col2, TsRelFlags flags, TRPNChain next) {
  TRPNChain item = NewReferenceItem(ekCellRange, row, col, flags, std::move(next));
  item->FE.Row2 = row2;
  item->FE.Col2 = col2;
  return item;
}

TRPNChain NewCell3DItem(int32_t sheet, uint32_t row, uint32_t col, TsRelFlags flags, TRPNChain next) {
  TRPNChain item = NewReferenceItem(ekCell3D, row, col, flags, std::move(next));
  // Sheet2 keeps its default of -1 for single-sheet 3D references; only NewRange3DItem sets it.
  item->FE.Sheet = sheet;
  return item;
}

TRPNChain NewCellRef3DItem(int32_t sheet, uint32_t row, uint32_t col, TsRelFlags flags, TRPNChain next) {
  TRPNChain item = NewReferenceItem(ekCellRef3D, row, col, flags, std::move(next));
  item->FE.Sheet = sheet;
  return item;
}

TRPNChain NewRange3DItem(int32_t sheet, uint32_t row, uint32_t col, int32_t sheet2, uint32_t row2, uint32_t col2,
                         TsRelFlags flags, TRPNChain next) {
  TRPNChain item = NewReferenceItem(ekCellRange3D, row, col, flags, std::move(next));
  item->FE.Sheet = sheet;
  item->FE.Sheet2 = sheet2;
  item->FE.Row2 = row2;
  item->FE.Col2 = col2;
  return item;
}

TRPNChain NewErrorItem(TsErrorValue error, TRPNChain next) {
  TRPNChain item = NewItem(ekError, std::move(next));
  // The error code is kept in IntValue.
  item->FE.IntValue = error;
  return item;
}

TRPNChain NewIntegerItem(int64_t value, TRPNChain next) {
  TRPNChain item = NewItem(ekInteger, std::move(next));
  item->FE.IntValue = value;
  return item;
}

TRPNChain NewNumberItem(double value, TRPNChain next) {
  TRPNChain item = NewItem(ekNumber, std::move(next));
  item->FE.DoubleValue = value;
  return item;
}

TRPNChain NewStringItem(std::string_view text, TRPNChain next) {
  TRPNChain item = NewItem(ekString, std::move(next));
  item->FE.StringValue = std::string(text);
  return item;
}

TRPNChain NewMissingArgItem(TRPNChain next) { return NewItem(ekMissingArg, std::move(next)); }

TRPNChain NewParenItem(TRPNChain next) { return NewItem(ekParen, std::move(next)); }

// The kind is not checked, so the caller must pass an operator kind.
TRPNChain NewOperatorItem(TsElementKind kind, TRPNChain next) { return NewItem(kind, std::move(next)); }

TRPNChain NewFunctionItem(std::string_view name, uint8_t count, TRPNChain next) {
  TRPNChain item = NewItem(ekFunc, std::move(next));
  item->FE.FuncName = std::string(name);
  item->FE.ParamsNum = count;
  return item;
}

TRPNChain NewFunctionItemByName(std::string_view name, TRPNChain next) {
  // A count of 255 defers the argument count to the function's definition.
  return NewFunctionItem(name, ParamsFromDefinition, std::move(next));
}

// Example: building 1, then 2, then ekAdd gives the chain Add→2→1 with n=3; with reverse, Add goes
// to index 2, 2 to index 1 and 1 to index 0, giving [1, 2, Add].
TsRPNFormula ChainToRpnFormula(TRPNChain chain, bool reverse) {
  size_t n = 0;
  for (const TRPNItem* p = chain.get(); p; p = p->Next.get()) ++n;
  TsRPNFormula formula(n);
  size_t i = 0;
  while (chain) {
    formula[reverse ? n - 1 - i : i] = std::move(chain->FE);
    // Moving Next out before the old head is released frees one item at a time without recursion;
    // the moved-from elements are left empty.
    chain = std::move(chain->Next);
    ++i;
  }
  return formula;
}

// Resetting runs the looping destructor over the whole chain.
void FreeRpnChain(TRPNChain chain) { chain.reset(); }
