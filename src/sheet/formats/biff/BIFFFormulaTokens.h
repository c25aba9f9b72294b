#pragma once
// Token arrays of formulas in the Excel record formats to the engine's RPN
// element lists. The operand layouts differ by version: the base forms are
// the Excel 5 ones, Excel 97 overrides them; a reader of another version
// derives and overrides the operand readers it needs. Every read is checked
// against the end of the array: a short or damaged array is an unsupported
// formula, never a read past its bytes.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "sheet/SheetTypes.h"
#include "sheet/formula/RpnFormula.h"

struct TCell;
class TsWorksheet;

enum class TsBiffTokenLayout { Biff5, Biff8 };

// Stores a formula read from tokens on the cell: the imported tree is kept,
// its A1 text is what the cell shows. A list the parser cannot take is logged
// as that cell's formula error (the cell keeps no formula) and the answer is
// false.
bool StoreCellRpnFormula(TsWorksheet& sheet, TCell* cell, const TsRPNFormula& formula);

class TsBiffFormulaTokenReader {
public:
  explicit TsBiffFormulaTokenReader(TsBiffTokenLayout layout) : FLayout(layout) {}
  virtual ~TsBiffFormulaTokenReader() = default;

  // Parses one token array. Relative references resolve against base (the
  // formula's cell). other is the first cell of a shared formula, whose 3-D
  // references then hold offsets; without it they hold positions. False (and
  // an empty formula) when a token is not supported or the array is short.
  bool ReadRPNTokens(std::span<const uint8_t> tokens, TsRPNFormula& formula, const TsCellRange* base = nullptr,
                     const TsCellRange* other = nullptr);

  // Why the last token array could not be read; empty when it could.
  std::string Unsupported;

  // Whether the last token array referred to a shared formula (its exp
  // token), and that formula's first cell.
  bool ReferredToShared(uint32_t& row, uint32_t& col) const {
    row = FExpRow;
    col = FExpCol;
    return FExpSeen;
  }

  // Excel 5 strings are in the workbook's code page; default Latin-1.
  std::function<std::string(std::string_view bytes)> ConvertCodePage;
  // The workbook's error log.
  std::function<void(std::string_view text)> LogError;
  // Book name and sheet range of a 3-D reference's sheet operand; the base
  // form reads nothing and names no sheet.
  std::function<void(TsBiffFormulaTokenReader& reader, std::string& book, int32_t& first, int32_t& last)>
      SheetIndexReader;

  // Operand reads for the sheet-index hook (checked like all reads).
  uint8_t ReadByte();
  uint16_t ReadWord();

  // Record-format error code to the model's error value.
  static TsErrorValue ErrorCodeToValue(uint8_t code);

protected:
  virtual void ReadRPNAttr(uint8_t attr);
  virtual void ReadRPNCellAddress(uint32_t& row, uint32_t& col, TsRelFlags& flags);
  virtual void ReadRPNCellAddressOffset(int32_t& rowOffset, int32_t& colOffset, TsRelFlags& flags);
  virtual void ReadRPNCellRangeAddress(uint32_t& row, uint32_t& row2, uint32_t& col, uint32_t& col2,
                                       TsRelFlags& flags);
  virtual void ReadRPNCellRangeOffset(int32_t& row, int32_t& row2, int32_t& col, int32_t& col2, TsRelFlags& flags);
  virtual uint16_t ReadRPNFunctionIndex() { return ReadWord(); }
  virtual void ReadRPNSharedFormulaBase(uint32_t& row, uint32_t& col);
  virtual void ReadRPNSheetIndex(std::string& book, int32_t& first, int32_t& last);
  virtual std::string ReadTokenString();

  void Skip(size_t n);
  double ReadDouble();
  TsBiffTokenLayout Layout() const { return FLayout; }

private:
  // Reads the operand of a reference to nothing (a cell's or an area's) and
  // puts #REF! in its place.
  TRPNChain SkipErrorReference(bool area, TRPNChain chain);

  TsBiffTokenLayout FLayout;
  std::span<const uint8_t> FData;
  size_t FPos = 0;
  bool FExpSeen = false;
  uint32_t FExpRow = 0, FExpCol = 0;
};
