// Formula token arrays of the Excel record formats.
#include "sheet/formats/biff/BIFFFormulaTokens.h"

#include <cstring>

#include "app/SysUtils.h"
#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formats/biff/BIFFFunctionNames.h"
#include "sheet/formats/biff/BIFFValues.h"
#include "sheet/formula/ExprIdentifiers.h"
#include "sheet/formula/ExpressionParser.h"

namespace {

// A read beyond the token array: the formula is not supported.
struct TShortTokenArray {};

// Stands for an open end of a 3-D area: ReadRPNTokens puts it in place of a last row or column
// that reaches the edge mask.
constexpr uint32_t NoIndex = 0xFFFFFFFF;

// Bit 15 marks the row as relative and bit 14 the column; second picks the flags of an area's
// other corner. Flags are only added, so callers clear them first.
void FlagsFromWord(uint16_t w, TsRelFlags& flags, bool second) {
  if (w & 0x8000) flags.Include(second ? rfRelRow2 : rfRelRow);
  if (w & 0x4000) flags.Include(second ? rfRelCol2 : rfRelCol);
}

// Bits 0-13 as a signed 14-bit number.
int32_t Signed14(uint16_t w) {
  const int32_t v = w & 0x3FFF;
  // The top two bits hold flags, so 0x2000 and above are negative: 0x3FFF gives 0x3FFF - 0x4000 =
  // -1, while 0x1FFF stays 8191.
  return v >= 0x2000 ? v - 0x4000 : v;
}

// A relative part adds the offset to the base, wrapping round the sheet as
// the offsets' width makes them do; an absolute one is the value as stored.
uint32_t Resolve(int32_t value, bool relative, uint32_t base, uint32_t mask) {
  // Example: base column 5, offset -7, relative, mask 0xFF gives -2, cast to 0xFFFFFFFE and masked
  // to 254, wrapping round to the sheet's last columns.
  const int64_t v = relative ? static_cast<int64_t>(base) + value : value;
  return static_cast<uint32_t>(v) & mask;
}

// Takes each byte as a Latin-1 code point: bytes below 0x80 pass through, and others become two
// UTF-8 bytes, e.g. 0xE9 gives 0xC3 0xA9.
std::string Latin1ToUtf8(std::string_view bytes) {
  std::string s;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      s += ch;
    } else {
      s += static_cast<char>(0xC0 | (c >> 6));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return s;
}

// What a token the reader does not read stands for, in the words of the
// formula's user.
std::string UnreadTokenWhy(uint8_t id) {
  // Operand tokens come in three classes (0x2?/0x3?, 0x4?/0x5?, 0x6?/0x7?).
  const int base = id >= 0x20 ? (id & 0x1F) | 0x20 : id;
  switch (base) {
    case 0x02: return "a data table, which this program does not calculate";
    case 0x0F:
    case 0x11: return "an intersection or a range joined by an operator, which this program does not calculate";
    case 0x20: return "an array of constants, which this program does not calculate";
    case 0x23: return "a defined name, which this program does not calculate";
    case 0x26:
    case 0x27:
    case 0x28:
    case 0x29: return "a range that the formula works out, which this program does not calculate";
    case 0x39: return "a name or function of an add-in or another workbook, which this program does not calculate";
    case 0x24:
    case 0x25:
    case 0x2C:
    case 0x2D:
    case 0x3A:
    case 0x3B:
      // Only ids with both 0x60 bits set get the array wording; the other reference kinds report
      // their raw token.
      if ((id & 0x60) == 0x60) return "a reference taken as an array, which this program does not calculate";
      return Format("a reference of a kind this program does not read (its token 0x%.2X)", static_cast<int>(id));
    default:
      return Format("a part of a formula this program does not read (its token 0x%.2X)", static_cast<int>(id));
  }
}

}  // namespace

TsErrorValue TsBiffFormulaTokenReader::ErrorCodeToValue(uint8_t code) {
  return BIFFErrorCodeToValue(code, errFormulaNotSupported);
}

// Every read checks the bounds. Running past the token array throws TShortTokenArray, which
// ReadRPNTokens catches and reports as an unsupported formula.
uint8_t TsBiffFormulaTokenReader::ReadByte() {
  if (FPos >= FData.size()) throw TShortTokenArray{};
  return FData[FPos++];
}

uint16_t TsBiffFormulaTokenReader::ReadWord() {
  // The low byte comes first. The two reads are separate statements, so their order is fixed.
  const uint16_t lo = ReadByte();
  return static_cast<uint16_t>(lo | (ReadByte() << 8));
}

double TsBiffFormulaTokenReader::ReadDouble() {
  // FPos only grows through checked reads and never passes the size, so this subtraction cannot
  // wrap.
  if (FData.size() - FPos < 8) throw TShortTokenArray{};
  double v;
  std::memcpy(&v, FData.data() + FPos, 8);
  FPos += 8;
  return v;
}

void TsBiffFormulaTokenReader::Skip(size_t n) {
  if (FData.size() - FPos < n) throw TShortTokenArray{};
  FPos += n;
}

// Skips an attribute token's payload by its attribute byte. Most attributes take 2 bytes. 0x04
// holds a count word and then 2*count+2 bytes, so a count of 3 skips 8 more. Unknown attributes
// take none.
void TsBiffFormulaTokenReader::ReadRPNAttr(uint8_t attr) {
  switch (attr) {
    case 0x01:
    case 0x02:
    case 0x08:
    case 0x10:
    case 0x20:
    case 0x40:
    case 0x41: Skip(2); break;
    case 0x04: Skip(2 * size_t{ReadWord()} + 2); break;
    default: break;
  }
}

// Biff8 holds a 16-bit row and a column word with the column in its low byte and the flags in its
// top bits. Older layouts hold a 14-bit row with the flags in the row word, followed by a column
// byte.
void TsBiffFormulaTokenReader::ReadRPNCellAddress(uint32_t& row, uint32_t& col, TsRelFlags& flags) {
  flags.Clear();
  if (FLayout == TsBiffTokenLayout::Biff8) {
    row = ReadWord();
    const uint16_t c = ReadWord();
    col = c & 0xFF;
    FlagsFromWord(c, flags, false);
  } else {
    const uint16_t r = ReadWord();
    row = r & 0x3FFF;
    FlagsFromWord(r, flags, false);
    col = ReadByte();
  }
}

// Same layouts as ReadRPNCellAddress, but the parts are signed offsets: a Biff8 column word of
// 0x40FF gives offset -1 with the column marked relative.
void TsBiffFormulaTokenReader::ReadRPNCellAddressOffset(int32_t& rowOffset, int32_t& colOffset, TsRelFlags& flags) {
  flags.Clear();
  if (FLayout == TsBiffTokenLayout::Biff8) {
    rowOffset = static_cast<int16_t>(ReadWord());
    const uint16_t c = ReadWord();
    colOffset = static_cast<int8_t>(c & 0xFF);
    FlagsFromWord(c, flags, false);
  } else {
    const uint16_t r = ReadWord();
    rowOffset = Signed14(r);
    FlagsFromWord(r, flags, false);
    colOffset = static_cast<int8_t>(ReadByte());
  }
}

// Both rows come before both columns. The first corner's flags go into rfRelRow/rfRelCol and the
// second corner's into the ...2 flags.
void TsBiffFormulaTokenReader::ReadRPNCellRangeAddress(uint32_t& row, uint32_t& row2, uint32_t& col, uint32_t& col2,
                                                       TsRelFlags& flags) {
  flags.Clear();
  if (FLayout == TsBiffTokenLayout::Biff8) {
    row = ReadWord();
    row2 = ReadWord();
    const uint16_t c1 = ReadWord(), c2 = ReadWord();
    col = c1 & 0xFF;
    col2 = c2 & 0xFF;
    FlagsFromWord(c1, flags, false);
    FlagsFromWord(c2, flags, true);
  } else {
    const uint16_t r1 = ReadWord(), r2 = ReadWord();
    row = r1 & 0x3FFF;
    row2 = r2 & 0x3FFF;
    FlagsFromWord(r1, flags, false);
    FlagsFromWord(r2, flags, true);
    col = ReadByte();
    col2 = ReadByte();
  }
}

void TsBiffFormulaTokenReader::ReadRPNCellRangeOffset(int32_t& row, int32_t& row2, int32_t& col, int32_t& col2,
                                                      TsRelFlags& flags) {
  flags.Clear();
  if (FLayout == TsBiffTokenLayout::Biff8) {
    row = static_cast<int16_t>(ReadWord());
    row2 = static_cast<int16_t>(ReadWord());
    const uint16_t c1 = ReadWord(), c2 = ReadWord();
    col = static_cast<int8_t>(c1 & 0xFF);
    col2 = static_cast<int8_t>(c2 & 0xFF);
    FlagsFromWord(c1, flags, false);
    FlagsFromWord(c2, flags, true);
  } else {
    const uint16_t r1 = ReadWord(), r2 = ReadWord();
    row = Signed14(r1);
    row2 = Signed14(r2);
    FlagsFromWord(r1, flags, false);
    FlagsFromWord(r2, flags, true);
    col = static_cast<int8_t>(ReadByte());
    col2 = static_cast<int8_t>(ReadByte());
  }
}

// Two plain 16-bit words, row then column, with no flag bits.
void TsBiffFormulaTokenReader::ReadRPNSharedFormulaBase(uint32_t& row, uint32_t& col) {
  row = ReadWord();
  col = ReadWord();
}

// Without a SheetIndexReader this yields an empty book and sheets -1, which ReadRPNTokens takes as
// a reference to no sheet.
void TsBiffFormulaTokenReader::ReadRPNSheetIndex(std::string& book, int32_t& first, int32_t& last) {
  book.clear();
  first = last = -1;
  if (SheetIndexReader) SheetIndexReader(*this, book, first, last);
}

// The length byte counts characters. Older layouts hold code-page bytes, converted by
// ConvertCodePage when it is set and as Latin-1 otherwise. Biff8 adds an option byte: bit 0
// selects 16-bit characters, bit 3 adds a run count and bit 2 an extended size. Runs and extended
// data are skipped after the text.
std::string TsBiffFormulaTokenReader::ReadTokenString() {
  const size_t n = ReadByte();
  if (FLayout != TsBiffTokenLayout::Biff8) {
    if (FData.size() - FPos < n) throw TShortTokenArray{};
    const std::string_view bytes(reinterpret_cast<const char*>(FData.data() + FPos), n);
    FPos += n;
    return ConvertCodePage ? ConvertCodePage(bytes) : Latin1ToUtf8(bytes);
  }
  const uint8_t options = ReadByte();
  const size_t runs = (options & 0x08) ? ReadWord() : 0;
  const size_t ext = (options & 0x04) ? (size_t{ReadWord()} | (size_t{ReadWord()} << 16)) : 0;
  std::string s;
  if (options & 0x01) {
    std::u16string w;
    for (size_t i = 0; i < n; ++i) w += static_cast<char16_t>(ReadWord());
    s = Utf16ToUtf8(w);
  } else {
    if (FData.size() - FPos < n) throw TShortTokenArray{};
    s = Latin1ToUtf8(std::string_view(reinterpret_cast<const char*>(FData.data() + FPos), n));
    FPos += n;
  }
  // Each run takes 4 bytes, so 2 runs skip 8.
  Skip(runs * 4);
  Skip(ext);
  return s;
}

// Consumes the address bytes so the next token starts in the right place, and puts an
// illegal-reference error in place of the reference.
TRPNChain TsBiffFormulaTokenReader::SkipErrorReference(bool area, TRPNChain chain) {
  uint32_t r, r2, c, c2;
  TsRelFlags f;
  if (area) ReadRPNCellRangeAddress(r, r2, c, c2, f);
  else ReadRPNCellAddress(r, c, f);
  return NewErrorItem(errIllegalRef, std::move(chain));
}

// Walks the tokens in order, building a chain of items that becomes formula. base gives the origin
// for relative 2-D references, and other gives the origin for relative 3-D parts. On an
// unsupported token or a short array, it frees the chain, leaves the reason in Unsupported and
// returns false.
bool TsBiffFormulaTokenReader::ReadRPNTokens(std::span<const uint8_t> tokens, TsRPNFormula& formula,
                                             const TsCellRange* base, const TsCellRange* other) {
  formula.clear();
  FData = tokens;
  FPos = 0;
  FExpSeen = false;
  Unsupported.clear();
  TRPNChain chain;
  bool supported = true;
  // Relative tokens without a base cell take their offsets as positions.
  const uint32_t baseRow = base ? base->Row1 : 0, baseCol = base ? base->Col1 : 0;
  // Relative rows wrap within 16 bits in Biff8 and 14 bits otherwise; columns wrap within 0xFF.
  const uint32_t rowMask = FLayout == TsBiffTokenLayout::Biff8 ? 0xFFFF : 0x3FFF;
  try {
    // Stops at the end of the array or after the first token that sets supported to false.
    while (FPos < FData.size() && supported) {
      const uint8_t id = ReadByte();
      switch (id) {
        case 0x01:
          // Stores the base cell in FExpRow/FExpCol and sets FExpSeen; no item is added to the
          // chain.
          ReadRPNSharedFormulaBase(FExpRow, FExpCol);
          FExpSeen = true;
          break;
        case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0A:
        case 0x0B: case 0x0C: case 0x0D: case 0x0E: case 0x10: case 0x12: case 0x13: case 0x14: {
          // Each kind from ekAdd to ekList whose TokenIds entry equals the id adds an operator
          // item.
          for (int32_t k = ekAdd; k <= ekList; ++k)
            if (TokenIds[k] == id) chain = NewOperatorItem(static_cast<TsElementKind>(k), std::move(chain));
          break;
        }
        case 0x15: chain = NewParenItem(std::move(chain)); break;
        case 0x16: chain = NewMissingArgItem(std::move(chain)); break;
        case 0x17: chain = NewStringItem(ReadTokenString(), std::move(chain)); break;
        case 0x19: {
          const uint8_t attr = ReadByte();
          ReadRPNAttr(attr);
          // Of the attributes only 0x10 adds an item, a SUM of one argument; the rest are skipped.
          if (attr == 0x10) chain = NewFunctionItem("SUM", 1, std::move(chain));
          break;
        }
        case 0x1C: chain = NewErrorItem(ErrorCodeToValue(ReadByte()), std::move(chain)); break;
        case 0x1D: chain = NewBoolItem(ReadByte() == 1, std::move(chain)); break;
        case 0x1E: chain = NewIntegerItem(ReadWord(), std::move(chain)); break;
        case 0x1F: chain = NewNumberItem(ReadDouble(), std::move(chain)); break;
        case 0x21: case 0x41: case 0x61:
        case 0x22: case 0x42: case 0x62: {
          // Ids ending in 2 carry their own argument-count byte; the others take
          // ParamsFromDefinition. The function index follows and is looked up by its Excel code.
          const bool variable = (id & 0x0F) == 0x02;
          const uint8_t count = variable ? ReadByte() : ParamsFromDefinition;
          const uint16_t function = ReadRPNFunctionIndex();
          const TsExprIdentifierDef* def = BuiltinIdentifiers().FindIdentifierByExcelCode(function);
          // An unknown function stops the reading. The reason names it through ExcelFunctionName
          // when that is not empty, and by its number otherwise.
          if (!def) {
            const std::string_view name = ExcelFunctionName(function);
            Unsupported = name.empty() ? Format("the Excel function number %d, which this program does not calculate",
                                                static_cast<int>(function))
                                       : "the function " + std::string(name) + ", which this program does not calculate";
            supported = false;
            break;
          }
          chain = NewFunctionItem(def->Name(), count, std::move(chain));
          break;
        }
        case 0x24:
        case 0x44:
        case 0x2C:
        case 0x4C: {
          // Reference class (0x2?) or value class (0x4?); absolute or relative.
          uint32_t r, c;
          TsRelFlags f;
          // Ids ending in 4 hold an address. Ids ending in C hold offsets resolved against base:
          // base column 3 with a relative offset of -1 gives column 2.
          if ((id & 0x0F) == 0x04) {
            ReadRPNCellAddress(r, c, f);
          } else {
            int32_t dr, dc;
            ReadRPNCellAddressOffset(dr, dc, f);
            r = Resolve(dr, f.Contains(rfRelRow), baseRow, rowMask);
            c = Resolve(dc, f.Contains(rfRelCol), baseCol, 0xFF);
          }
          // A high nibble of 2 makes a reference item; 0x4? makes a value item.
          chain = (id & 0xF0) == 0x20 ? NewCellRefItem(r, c, f, std::move(chain))
                                      : NewCellItem(r, c, f, std::move(chain));
          break;
        }
        case 0x25:
        case 0x45:
        case 0x2D:
        case 0x4D: {
          // Areas, absolute or relative; the relative value-class area is dropped.
          uint32_t r, r2, c, c2;
          TsRelFlags f;
          if ((id & 0x0F) == 0x05) {
            ReadRPNCellRangeAddress(r, r2, c, c2, f);
          } else {
            int32_t o[4];
            ReadRPNCellRangeOffset(o[0], o[1], o[2], o[3], f);
            r = Resolve(o[0], f.Contains(rfRelRow), baseRow, rowMask);
            r2 = Resolve(o[1], f.Contains(rfRelRow2), baseRow, rowMask);
            c = Resolve(o[2], f.Contains(rfRelCol), baseCol, 0xFF);
            c2 = Resolve(o[3], f.Contains(rfRelCol2), baseCol, 0xFF);
          }
          if (id != 0x4D) chain = NewRangeItem(r, c, r2, c2, f, std::move(chain));
          break;
        }
        case 0x3A:
        case 0x5A:
        case 0x3B:
        case 0x3C: case 0x5C: case 0x7C:
        case 0x3D: case 0x5D: case 0x7D: {
          std::string book;
          int32_t first, last;
          ReadRPNSheetIndex(book, first, last);
          if (!book.empty()) {
            if (LogError) LogError("External links are not supported.");
            Unsupported = "a reference to another workbook";
            supported = false;
            break;
          }
          // A shared formula's 3-D references hold offsets from its first
          // cell where they are relative; a cell's or a name's own formula
          // holds positions.
          TsRelFlags f;
          // The error tokens of a reference and an area, and a sheet this
          // workbook does not name (one deleted): a reference to nothing.
          if ((id & 0x0F) == 0x0C || (id & 0x0F) == 0x0D || (first == -1 && last == -1)) {
            // Ids 0x3B and those ending in D read an area; the rest read a single address, so the
            // right number of bytes is consumed.
            chain = SkipErrorReference(id == 0x3B || (id & 0x0F) == 0x0D, std::move(chain));
            break;
          }
          if (id == 0x3B) {
            uint32_t r, r2, c, c2;
            if (other) {
              int32_t o[4];
              ReadRPNCellRangeOffset(o[0], o[1], o[2], o[3], f);
              r = Resolve(o[0], f.Contains(rfRelRow), other->Row1, rowMask);
              r2 = Resolve(o[1], f.Contains(rfRelRow2), other->Row1, rowMask);
              c = Resolve(o[2], f.Contains(rfRelCol), other->Col1, 0xFF);
              c2 = Resolve(o[3], f.Contains(rfRelCol2), other->Col1, 0xFF);
            } else {
              ReadRPNCellRangeAddress(r, r2, c, c2, f);
            }
            // A last row or column at the mask's top is kept open-ended as NoIndex, so Biff8 rows
            // 0 to 0xFFFF become 0 to NoIndex. A relative last part resolved against other is kept
            // as resolved.
            if (r2 == rowMask && !(other && f.Contains(rfRelRow2))) r2 = NoIndex;
            if (c2 == 0xFF && !(other && f.Contains(rfRelCol2))) c2 = NoIndex;
            chain = NewRange3DItem(first, r, c, last, r2, c2, f, std::move(chain));
          } else {
            uint32_t r, c;
            if (other) {
              int32_t dr, dc;
              ReadRPNCellAddressOffset(dr, dc, f);
              r = Resolve(dr, f.Contains(rfRelRow), other->Row1, rowMask);
              c = Resolve(dc, f.Contains(rfRelCol), other->Col1, 0xFF);
            } else {
              ReadRPNCellAddress(r, c, f);
            }
            // 0x3A makes a reference item; the value-class ids make value items.
            chain = id == 0x3A ? NewCellRef3DItem(first, r, c, f, std::move(chain))
                               : NewCell3DItem(first, r, c, f, std::move(chain));
          }
          break;
        }
        // The error tokens of a reference and an area (cells that are gone).
        case 0x2A: case 0x4A: case 0x6A:
        case 0x2B: case 0x4B: case 0x6B:
          // Ids ending in B consume an area's address, those ending in A a cell's.
          chain = SkipErrorReference((id & 0x0F) == 0x0B, std::move(chain));
          break;
        default:  // includes 0x6C, whose meaning is not settled
          Unsupported = UnreadTokenWhy(id);
          supported = false;
      }
    }
  } catch (const TShortTokenArray&) {
    Unsupported = "a formula whose tokens end inside a token";
    supported = false;
  }
  // Drops the view of the caller's span, so the reader keeps no pointer into it after returning.
  FData = {};
  if (!supported) {
    FreeRpnChain(std::move(chain));
    return false;
  }
  // The chain is handed over to ChainToRpnFormula, which turns it into the formula.
  formula = ChainToRpnFormula(std::move(chain), true);
  return true;
}

// Imports the RPN formula into a parser tree for the cell and attaches it together with its
// canonical text. Returns false for a null cell, an empty formula or an import that throws, which
// is logged with the cell's address. Under woIgnoreFormulas it stores nothing and returns true.
bool StoreCellRpnFormula(TsWorksheet& sheet, TCell* cell, const TsRPNFormula& formula) {
  if (!cell || formula.empty()) return false;
  TsWorkbook& book = *sheet.Workbook();
  if (book.Options.Contains(woIgnoreFormulas)) return true;
  // The imported tree is kept: its text is what the cell shows, but a text
  // read back need not give the same tree.
  auto parser = std::make_unique<TsExpressionParser>(&sheet);
  std::string text;
  try {
    parser->ImportRpnFormula(formula);
    text = parser->CanonicalText();
  } catch (const Exception& e) {
    book.LogErrorFormatted("Formula error in cell \"%s!%s\": %s", sheet.Name(),
                           FormatCellAddress(cell->Row, cell->Col, rfAllRel), std::string(e.what()));
    return false;
  }
  // The parser moves into the stored formula, so the imported tree stays with the text.
  sheet.AttachFormula(cell, sheet.Formulas().StoreFormula(cell->Row, cell->Col, text, std::move(parser)));
  return true;
}
