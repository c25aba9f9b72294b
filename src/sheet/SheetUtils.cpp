/*
 * Converts between cell-reference texts and zero-based rows and columns in A1, R1C1 and
 * OpenDocument forms, and also handles sheet-name quoting, error-value texts, lengths and colours.
 * The parsers record which parts were relative in a TsRelFlags set. Range parsers store the second
 * corner's relative bits as rfRelRow2/rfRelCol2, and the formatters move them back with
 * SecondCornerFlags before writing that corner. Single-cell parses through the sheet-aware
 * functions set row2 and col2 to NoIndex to show there is no second corner. ScreenPixelsPerInch is
 * shared state read by the "px" length conversion.
 */
#include "sheet/SheetUtils.h"

#include <algorithm>
#include <array>

#include "app/SysUtils.h"
#include "sheet/Cell.h"
#include "sheet/NumFormatRender.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/Workbook.h"

// Read by LengthTextToPoints for "px" lengths, so changing it changes every later pixel
// conversion.
int32_t ScreenPixelsPerInch = 96;

namespace {

constexpr uint32_t MaxColumnValue = 65534;  // largest column number (one-based) of a reference
// Marks "no index": the missing second corner of a single-cell parse and an empty TsRowColRange.
constexpr uint32_t NoIndex = 0xFFFFFFFFu;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Column letters (either case) at p to a one-based column; false above the limit.
bool ReadLetters(std::string_view s, size_t& p, uint32_t& col) {
  col = 0;
  while (p < s.size() && IsLetter(s[p])) {
    // Bijective base 26: "AB" gives 1, then 1*26+2 = 28, which is one-based column 28 and index
    // 27. The limit is checked after each letter, so col cannot overflow.
    col = col * 26 + static_cast<uint32_t>(UpCase(s[p]) - 'A' + 1);
    if (col > MaxColumnValue) return false;
    ++p;
  }
  return true;
}

// One-based row digits from p to the end.
bool ReadRowDigits(std::string_view s, size_t p, uint32_t& row) {
  if (p >= s.size()) return false;
  uint64_t v = 0;
  for (; p < s.size(); ++p) {
    if (!IsDigit(s[p])) return false;
    v = v * 10 + static_cast<uint64_t>(s[p] - '0');
    // Checking after each digit keeps v from overflowing and rejects any row above 4294967295.
    if (v > 0xFFFFFFFFull) return false;
  }
  // Rows are one-based, so "A0" fails.
  if (v == 0) return false;
  row = static_cast<uint32_t>(v);
  return true;
}

std::string QuoteSheetName(std::string_view name) {
  if (!SheetNameNeedsQuotes(name)) return std::string(name);
  return QuotedStr(name, '\'');
}

// Splits "sheets!reference"; the sheet part into one or two unquoted names.
std::string_view SplitSheetPart(std::string_view text, std::string& sheet1, std::string& sheet2) {
  sheet1.clear();
  sheet2.clear();
  // The last '!' separates the sheet part from the reference.
  const size_t bang = text.rfind('!');
  if (bang == std::string_view::npos) return text;
  const std::string_view sheets = text.substr(0, bang);
  // A colon in the sheet part gives a sheet span such as "Sheet1:Sheet3!A1".
  const size_t colon = sheets.find(':');
  if (colon == std::string_view::npos) {
    sheet1 = UnquoteSheetName(sheets);
  } else {
    sheet1 = UnquoteSheetName(sheets.substr(0, colon));
    sheet2 = UnquoteSheetName(sheets.substr(colon + 1));
  }
  return text.substr(bang + 1);
}

// Row or column of an R1C1 part: number text, whether it was in brackets.
bool FinishR1C1Part(const std::string& number, bool bracketed, uint32_t base, uint32_t& value) {
  if (number.empty()) {
    value = base;
    return true;
  }
  int64_t n;
  if (!TryStrToInt64(number, n)) return false;
  // A bracketed number is an offset from base; a plain one is one-based. With base 5, "[2]" gives
  // 7, "3" gives 2 and "0" gives -1, which is rejected.
  const int64_t v = bracketed ? int64_t{base} + n : n - 1;
  if (v < 0 || v > int64_t{0xFFFFFFFE}) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

std::string R1C1Part(char letter, uint32_t index, bool relative, uint32_t base) {
  std::string s(1, letter);
  // An absolute part is written one-based. A relative part with zero offset is the bare letter, so
  // "R" means the base row.
  if (!relative) return s + std::to_string(uint64_t{index} + 1);
  const int64_t offset = int64_t{index} - int64_t{base};
  if (offset != 0) s += "[" + std::to_string(offset) + "]";
  return s;
}

// Moves the second-corner bits into the first-corner positions, so FormatCellAddress and
// FormatR1C1Cell can read them.
TsRelFlags SecondCornerFlags(TsRelFlags flags) {
  TsRelFlags f;
  if (flags.Contains(rfRelRow2)) f.Include(rfRelRow);
  if (flags.Contains(rfRelCol2)) f.Include(rfRelCol);
  return f;
}

}  // namespace

// --- A1 ---

bool TryParseCellTextFlags(std::string_view text, uint32_t& row, uint32_t& col, TsRelFlags& flags) {
  // The outputs are zeroed up front and again by fail, so a failed parse never leaves partial
  // values.
  row = 0;
  col = 0;
  flags.Clear();
  auto fail = [&] {
    row = 0;
    col = 0;
    flags.Clear();
    return false;
  };
  if (text.empty()) return false;
  size_t p = 0;
  const bool absCol = text[0] == '$';
  if (absCol) ++p;
  const size_t lettersAt = p;
  uint32_t c;
  // At least one letter is required; p still at lettersAt means none was read.
  if (!ReadLetters(text, p, c) || p == lettersAt) return fail();
  // After the letters only a digit or '$' may follow, so "A:1" fails. A text of letters only, such
  // as "AB", fails on the next line.
  if (p < text.size() && !IsDigit(text[p]) && text[p] != '$') return fail();
  if (p >= text.size()) return fail();
  const bool absRow = text[p] == '$';
  if (absRow) ++p;
  uint32_t r;
  if (!ReadRowDigits(text, p, r)) return fail();
  // To zero-based: "$B$3" gives row 2, col 1 and no flags, while "B3" marks both parts relative.
  row = r - 1;
  col = c - 1;
  if (!absCol) flags.Include(rfRelCol);
  if (!absRow) flags.Include(rfRelRow);
  return true;
}

bool TryParseCellText(std::string_view text, uint32_t& row, uint32_t& col) {
  TsRelFlags flags;
  return TryParseCellTextFlags(text, row, col, flags);
}

bool TryParseCellRangeTextFlags(std::string_view text, uint32_t& row1, uint32_t& col1, uint32_t& row2,
                                uint32_t& col2, TsRelFlags& flags) {
  flags.Clear();
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  TsRelFlags f1, f2;
  if (!TryParseCellTextFlags(text.substr(colon + 1), row2, col2, f2)) return false;
  if (!TryParseCellTextFlags(text.substr(0, colon), row1, col1, f1)) return false;
  flags = f1;
  // The second corner's relative parts become the Row2/Col2 bits: "A1:$B2" gives {rfRelCol,
  // rfRelRow, rfRelRow2}.
  if (f2.Contains(rfRelRow)) flags.Include(rfRelRow2);
  if (f2.Contains(rfRelCol)) flags.Include(rfRelCol2);
  return true;
}

bool TryParseCellRangeText(std::string_view text, uint32_t& row1, uint32_t& col1, uint32_t& row2,
                           uint32_t& col2) {
  TsRelFlags flags;
  return TryParseCellRangeTextFlags(text, row1, col1, row2, col2, flags);
}

bool TryParseSheetCellText(std::string_view text, char separator, std::string& sheetName, uint32_t& row,
                           uint32_t& col) {
  // The split is at the first separator, and the sheet name is returned as written, quotes
  // included.
  const size_t p = text.find(separator);
  if (p == std::string_view::npos) {
    sheetName.clear();
    return TryParseCellText(text, row, col);
  }
  sheetName = std::string(text.substr(0, p));
  return TryParseCellText(text.substr(p + 1), row, col);
}

bool TryParseSheetA1RangeText(std::string_view text, std::string& sheet1, std::string& sheet2, uint32_t& row1,
                              uint32_t& col1, uint32_t& row2, uint32_t& col2, TsRelFlags& flags) {
  const std::string_view ref = SplitSheetPart(text, sheet1, sheet2);
  if (ref.find(':') == std::string_view::npos) {
    // A single cell: NoIndex in the second corner tells the caller there was no range.
    row2 = col2 = NoIndex;
    return TryParseCellTextFlags(ref, row1, col1, flags);
  }
  return TryParseCellRangeTextFlags(ref, row1, col1, row2, col2, flags);
}

bool TryParseRowText(std::string_view text, uint32_t& row) {
  // One leading '$' is allowed: "$5" gives row 4.
  if (!text.empty() && text[0] == '$') text.remove_prefix(1);
  uint32_t r;
  if (!ReadRowDigits(text, 0, r)) return false;
  row = r - 1;
  return true;
}

bool TryParseColumnLetters(std::string_view text, uint32_t& col) {
  if (!text.empty() && text[0] == '$') text.remove_prefix(1);
  size_t p = 0;
  uint32_t c;
  // The whole text must be letters, so "AB1" fails.
  if (text.empty() || !ReadLetters(text, p, c) || p != text.size()) return false;
  col = c - 1;
  return true;
}

std::string SheetPlaceText(std::string_view sheetName, int64_t row, int64_t col) {
  // Negative values choose the wording: both non-negative gives a cell, a negative col gives a
  // row, and otherwise a column.
  if (row >= 0 && col >= 0)
    return Format("cell %s of sheet \"%s\"",
                  FormatCellAddress(static_cast<uint32_t>(row), static_cast<uint32_t>(col), rfAllRel), sheetName);
  if (col < 0) return Format("row %d of sheet \"%s\"", row + 1, sheetName);
  return Format("column %s of sheet \"%s\"", ColumnLetters(static_cast<uint32_t>(col)), sheetName);
}

std::string ColumnLetters(uint32_t col) {
  char buf[8];
  size_t n = 0;
  // Bijective base 26: col 27 gives v 28, then d 1 ('B') and v 1, then d 0 ('A') and v 0, so "AB".
  // Eight chars hold the at most seven letters a 32-bit column needs.
  uint64_t v = uint64_t{col} + 1;
  while (v > 0) {
    const uint64_t d = (v - 1) % 26;
    buf[n++] = static_cast<char>('A' + d);
    v = (v - d) / 26;
  }
  std::reverse(buf, buf + n);
  return std::string(buf, n);
}

std::string FormatCellAddress(uint32_t row, uint32_t col, TsRelFlags flags) {
  std::string s;
  // '$' marks absolute parts: row 2, col 1 with no flags gives "$B$3".
  if (!flags.Contains(rfRelCol)) s += '$';
  s += ColumnLetters(col);
  if (!flags.Contains(rfRelRow)) s += '$';
  s += std::to_string(uint64_t{row} + 1);
  return s;
}

std::string FormatCellRange(uint32_t row1, uint32_t col1, uint32_t row2, uint32_t col2, TsRelFlags flags,
                            bool compact) {
  const std::string first = FormatCellAddress(row1, col1, flags);
  // With compact, a single-cell range is written as just its cell.
  if (compact && row1 == row2 && col1 == col2) return first;
  return first + ":" + FormatCellAddress(row2, col2, SecondCornerFlags(flags));
}

std::string FormatSheetCellRange(std::string_view sheet1, std::string_view sheet2, uint32_t row1, uint32_t col1,
                                 uint32_t row2, uint32_t col2, TsRelFlags flags, bool compact) {
  const std::string range = FormatCellRange(row1, col1, row2, col2, flags, compact);
  if (sheet1.empty() && sheet2.empty()) return range;
  // One sheet name is written when the second is empty or, with compact, equal to the first. Names
  // are quoted only where SheetNameNeedsQuotes asks.
  if (sheet2.empty() || (compact && sheet1 == sheet2)) return QuoteSheetName(sheet1) + "!" + range;
  return QuoteSheetName(sheet1) + ":" + QuoteSheetName(sheet2) + "!" + range;
}

// --- R1C1 ---

bool TryParseR1C1CellText(std::string_view text, uint32_t baseRow, uint32_t baseCol, uint32_t& row,
                          uint32_t& col, TsRelFlags& flags) {
  flags.Clear();
  // Accepts R[n]C[n] in either case. Digits and '-' collect into number until the next letter or
  // the end decides the part.
  int state = 0;  // 0 start, 1 after R, 2 after C
  std::string number;
  bool open = false, rowBracket = false, colBracket = false;
  uint32_t r = 0, c = 0;
  for (char ch : text) {
    switch (ch) {
      case 'R':
      case 'r':
        if (state != 0) return false;
        state = 1;
        number.clear();
        break;
      case 'C':
      case 'c':
        if (state != 1 || open) return false;
        // An R with no number means the base row, which is relative.
        if (number.empty()) flags.Include(rfRelRow);
        if (!FinishR1C1Part(number, rowBracket, baseRow, r)) return false;
        state = 2;
        number.clear();
        break;
      case '[':
        // '[' must follow R or C and cannot nest.
        if (open || state == 0) return false;
        if (state == 1) {
          flags.Include(rfRelRow);
          rowBracket = true;
        } else {
          flags.Include(rfRelCol);
          colBracket = true;
        }
        open = true;
        break;
      case ']':
        if (!open) return false;
        open = false;
        break;
      default:
        // The number is only collected here; FinishR1C1Part validates it. With base row 4, col 2,
        // "R[-1]C3" gives row 3, col 2 and {rfRelRow}.
        if (ch != '-' && !IsDigit(ch)) return false;
        if (state == 0) return false;
        number += ch;
    }
  }
  // The text must end after the C part with no bracket open, so "R1" alone fails.
  if (open || state != 2) return false;
  // A C with no number means the base column.
  if (number.empty()) flags.Include(rfRelCol);
  if (!FinishR1C1Part(number, colBracket, baseCol, c)) return false;
  row = r;
  col = c;
  return true;
}

bool TryParseR1C1RangeText(std::string_view text, uint32_t baseRow, uint32_t baseCol, uint32_t& row1,
                           uint32_t& col1, uint32_t& row2, uint32_t& col2, TsRelFlags& flags) {
  flags.Clear();
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  TsRelFlags f1, f2;
  if (!TryParseR1C1CellText(text.substr(colon + 1), baseRow, baseCol, row2, col2, f2)) return false;
  if (!TryParseR1C1CellText(text.substr(0, colon), baseRow, baseCol, row1, col1, f1)) return false;
  flags = f1;
  if (f2.Contains(rfRelRow)) flags.Include(rfRelRow2);
  if (f2.Contains(rfRelCol)) flags.Include(rfRelCol2);
  return true;
}

bool TryParseSheetCellRangeText(std::string_view text, uint32_t baseRow, uint32_t baseCol, std::string& sheet1,
                                std::string& sheet2, uint32_t& row1, uint32_t& col1, uint32_t& row2,
                                uint32_t& col2, TsRelFlags& flags) {
  const std::string_view ref = SplitSheetPart(text, sheet1, sheet2);
  if (ref.find(':') == std::string_view::npos) {
    row2 = col2 = NoIndex;
    return TryParseR1C1CellText(ref, baseRow, baseCol, row1, col1, flags);
  }
  return TryParseR1C1RangeText(ref, baseRow, baseCol, row1, col1, row2, col2, flags);
}

std::string FormatR1C1Cell(uint32_t row, uint32_t col, TsRelFlags flags, uint32_t baseRow, uint32_t baseCol) {
  return R1C1Part('R', row, flags.Contains(rfRelRow), baseRow) +
         R1C1Part('C', col, flags.Contains(rfRelCol), baseCol);
}

std::string FormatR1C1Range(uint32_t row1, uint32_t col1, uint32_t row2, uint32_t col2, TsRelFlags flags,
                            uint32_t baseRow, uint32_t baseCol) {
  const std::string a = FormatR1C1Cell(row1, col1, flags, baseRow, baseCol);
  const std::string b = FormatR1C1Cell(row2, col2, SecondCornerFlags(flags), baseRow, baseCol);
  // Equal corners are written once: the same cell gives "R1C1" instead of "R1C1:R1C1".
  return a == b ? a : a + ":" + b;
}

std::string FormatSheetR1C1Range(std::string_view sheet1, std::string_view sheet2, uint32_t row1, uint32_t col1,
                                 uint32_t row2, uint32_t col2, TsRelFlags flags, uint32_t baseRow,
                                 uint32_t baseCol) {
  const std::string range = FormatR1C1Range(row1, col1, row2, col2, flags, baseRow, baseCol);
  if (sheet1.empty() && sheet2.empty()) return range;
  // Unlike the A1 formatter, sheet names are not quoted here.
  if (!sheet2.empty() && sheet1 != sheet2) return std::string(sheet1) + ":" + std::string(sheet2) + "!" + range;
  return std::string(sheet1) + "!" + range;
}

// --- OpenDocument ---

std::string FormatOdsCellRange(std::string_view sheet1, std::string_view sheet2, uint32_t row1, uint32_t col1,
                               uint32_t row2, uint32_t col2, TsRelFlags flags) {
  // Sheet and address are joined with '.', and the whole reference is bracketed: no sheet, two
  // cells gives "[.A1:.B2]".
  const std::string a = FormatCellAddress(row1, col1, flags);
  const std::string b = FormatCellAddress(row2, col2, SecondCornerFlags(flags));
  const bool single = row1 == row2 && col1 == col2;
  const std::string s1(sheet1), s2(sheet2);
  if (sheet1.empty() && sheet2.empty()) return single ? "[." + a + "]" : "[." + a + ":." + b + "]";
  // Different sheets: each corner carries its own sheet name.
  if (!sheet2.empty() && sheet1 != sheet2) return "[" + s1 + "." + a + ":" + s2 + "." + b + "]";
  return single ? "[" + s1 + "." + a + "]" : "[" + s1 + "." + a + ":." + b + "]";
}

std::string FormatOdsRange(uint32_t row1, uint32_t col1, uint32_t row2, uint32_t col2, TsRelFlags flags,
                           bool compact) {
  const std::string a = FormatCellAddress(row1, col1, flags);
  if (compact && row1 == row2 && col1 == col2) return "[." + a + "]";
  return "[." + a + ":." + FormatCellAddress(row2, col2, SecondCornerFlags(flags)) + "]";
}

// --- sheet names ---

bool SheetNameNeedsQuotes(std::string_view name) {
  // An empty name is never quoted.
  if (name.empty()) return false;
  if (name[0] == '.' || IsDigit(name[0])) return true;
  // Only a plain identifier reads back unquoted: letters (any non-ASCII
  // character counts as one), digits and "_". An apostrophe is left to the
  // callers, which double it where they quote.
  size_t letters = 0;
  bool lettersThenDigits = true;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // Any other ASCII character needs quotes. Bytes from 0x80 up pass as letters.
    if (!letter && !IsDigit(name[i]) && c != '_' && c != '\'' && c < 0x80) return true;
    // letters counts the leading run of ASCII letters. lettersThenDigits stays true only while
    // each later character is a digit: "AB12" gives 2 and true.
    if (letter && letters == i) ++letters;
    else if (!IsDigit(name[i])) lettersThenDigits = false;
  }
  // A name such as "A1", "XFD9" or "R1C1" would read as a cell reference.
  if (letters > 0 && letters <= 3 && letters < name.size() && lettersThenDigits) return true;
  // An R…C name of only R, C and digits, such as "R1C1" or "RC", also needs quotes.
  return name.size() > 1 && (name[0] == 'R' || name[0] == 'r') && name.find_first_of("Cc") != std::string_view::npos &&
         name.find_first_not_of("RrCc0123456789") == std::string_view::npos;
}

std::string UnquoteSheetName(std::string_view text) {
  // Strips one matching pair of single or double quotes; a doubled apostrophe inside stays
  // doubled.
  if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front())
    return std::string(text.substr(1, text.size() - 2));
  return std::string(text);
}

// --- error values ---

namespace {
// The array position is the TsErrorValue ordinal used by both lookups below.
constexpr std::array<std::string_view, 9> ErrorTexts = {
    "", "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "<FMLA?>"};
}

bool TryTextToErrorValue(std::string_view text, TsErrorValue& value) {
  for (size_t i = 0; i < ErrorTexts.size(); ++i) {
    if (ErrorTexts[i] == text) {
      value = static_cast<TsErrorValue>(i);
      return true;
    }
  }
  return false;
}

std::string ErrorValueText(TsErrorValue value) {
  const auto i = static_cast<size_t>(value);
  // An ordinal outside the table gets a fixed fallback text instead of an index out of range.
  if (i < ErrorTexts.size()) return std::string(ErrorTexts[i]);
  return "#UNKNWON!";
}

// --- lengths ---

int64_t PtsToPx(double pts, int32_t resolution) { return RoundAwayFromZero(resolution * pts / 72.0); }

double LengthTextToPoints(std::string_view text, std::string_view defaultUnit) {
  std::string unit;
  std::string_view number = text;
  // The unit is the last two characters, taken only when the last one is a letter: "2.5cm" gives
  // "cm" and "2.5".
  if (text.size() >= 2 && IsLetter(text.back())) {
    unit = LowerCase(text.substr(text.size() - 2));
    number = text.substr(0, text.size() - 2);
  } else {
    unit = LowerCase(defaultUnit);
  }
  TFormatSettings fs = TFormatSettings::Iso();
  // '.' is the decimal separator whatever the locale.
  fs.DecimalSeparator = '.';
  double v;
  if (!TryStrToFloat(number, v, fs))
    throw ESpreadsheetError(Format("No valid number or units (%s)", std::string(text)));
  if (unit.empty() || unit == "pt") return v;
  if (unit == "in") return v * 72.0;
  if (unit == "cm") return v * 72.0 / 2.54;
  if (unit == "mm") return v * 72.0 / 25.4;
  // Pixels are rounded first: 96 px at 96 per inch is 72 pt. 2.54 cm is also 72 pt.
  if (unit == "px") return static_cast<double>(RoundAwayFromZero(v)) / ScreenPixelsPerInch * 72.0;
  throw ESpreadsheetError("Unknown length units");
}

// --- colours ---

TsColor RGBToColor(uint32_t rgb) {
  // Swaps the outer bytes, so 0x112233 becomes 0x332211, matching the model's red-in-low-byte
  // layout.
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

TsColor ColorTextToColor(std::string_view text) {
  if (text.empty()) return scNotDefined;
  // The hex digits after '#' are read with a "$" prefix, then swapped into the model layout.
  if (text[0] == '#') return RGBToColor(static_cast<uint32_t>(StrToInt("$" + std::string(text.substr(1)))));
  static const std::array<std::pair<std::string_view, TsColor>, 14> names = {{
      {"red", 0x0000FF}, {"cyan", 0xFFFF00}, {"blue", 0xFF0000}, {"purple", 0x800080},
      {"yellow", 0x00FFFF}, {"lime", 0x00FF00}, {"white", 0xFFFFFF}, {"black", 0x000000},
      {"gray", 0x808080}, {"grey", 0x808080}, {"silver", 0xC0C0C0}, {"maroon", 0x000080},
      {"green", 0x008000}, {"olive", 0x008080},
  }};
  const std::string lower = LowerCase(text);
  // The name is compared in lower case, so "Red" and "RED" both match.
  for (const auto& [name, color] : names)
    if (lower == name) return color;
  int v;
  // Last, the whole text is tried as bare hex. Anything else is scNotDefined.
  if (TryStrToInt("$" + std::string(text), v)) return RGBToColor(static_cast<uint32_t>(v));
  return scNotDefined;
}

std::string ColorToHexText(TsColor color, bool argb) {
  // Red is written first: scRed (0x0000FF) gives "#FF0000". The argb form has no '#' and starts
  // with "00".
  return Format(argb ? "00%.2X%.2X%.2X" : "#%.2X%.2X%.2X", color & 0xFF, (color >> 8) & 0xFF,
                (color >> 16) & 0xFF);
}

// The high bit marks a palette index held in the low 24 bits.
TsColor MakePaletteIndexColor(uint32_t index) { return (index & 0xFFFFFF) | 0x80000000u; }

TsColor ApplyColorTint(TsColor color, double tint) {
  // A zero tint, or any flag in the high byte (palette, not defined, transparent), returns the
  // colour unchanged.
  if (tint == 0 || (color & 0xFF000000u) != 0) return color;
  const int r = static_cast<int>(color & 0xFF), g = static_cast<int>((color >> 8) & 0xFF),
            b = static_cast<int>((color >> 16) & 0xFF);
  // To hue, lightness and saturation (0 .. 255).
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  int h = 0, s = 0;
  // Lightness is the rounded midpoint of max and min. Hue runs 0 to 255, with 43 steps for each
  // sixth of the circle.
  int l = (mx + mn + 1) / 2;
  if (mx != mn) {
    const int d = mx - mn;
    s = l <= 128 ? d * 255 / (mx + mn) : d * 255 / (510 - mx - mn);
    if (r == mx) h = (g - b) * 43 / d;
    else if (g == mx) h = (b - r) * 43 / d + 85;
    else h = (r - g) * 43 / d + 170;
    h &= 0xFF;
  }
  // New lightness.
  const double nl = tint < 0 ? l * (1 + tint) : l * (1 - tint) + 255 - 255 * (1 - tint);
  l = static_cast<int>(std::min<int64_t>(RoundAwayFromZero(nl), 255));
  // Back to red, green and blue.
  if (s == 0) return static_cast<TsColor>(l | (l << 8) | (l << 16));
  int m1, m2;
  if (l < 128) {
    m2 = l + l * s / 255;
    m1 = 2 * l - m2;
  } else {
    m2 = l + s - l * s / 255;
    m1 = 2 * l - m2 - 1;
  }
  // Maps a hue to one channel: m2 on the plateau, m1 at the bottom and a linear ramp between.
  auto f = [&](int hue) {
    if (hue >= 256) hue -= 255;
    else if (hue < 0) hue += 255;
    if (hue < 43) return m1 + (m2 - m1) * hue / 43;
    if (hue <= 127) return m2;
    if (hue <= 169) return m1 + (m2 - m1) * (170 - hue) / 43;
    return m1;
  };
  // Red and blue use hues shifted by a third of the circle in each direction.
  const int nr = f(h + 85), ng = f(h), nb = f(h - 85);
  return static_cast<TsColor>((nr & 0xFF) | ((ng & 0xFF) << 8) | ((nb & 0xFF) << 16));
}

// --- other ---

TsCompareOperation ParseCompareOperatorPrefix(std::string_view text, std::string& rest) {
  // A text shorter than two characters is taken as equality against the whole text.
  if (text.size() < 2) {
    rest = std::string(text);
    return coEqual;
  }
  // Each two-character operator comes before its one-character prefix, so "<=" is not read as "<"
  // followed by "=".
  static const std::array<std::pair<std::string_view, TsCompareOperation>, 6> ops = {{
      {"<=", coLessEqual}, {"<>", coNotEqual}, {"<", coLess}, {"=", coEqual}, {">=", coGreaterEqual},
      {">", coGreater},
  }};
  for (const auto& [op, kind] : ops) {
    if (text.starts_with(op)) {
      rest = std::string(text.substr(op.size()));
      return kind;
    }
  }
  rest = std::string(text);
  return coEqual;
}

void SplitHyperlinkTarget(std::string_view target, std::string& location, std::string& bookmark) {
  // Splits at the first '#': "book.xlsx#Sheet1!A1" gives location "book.xlsx" and bookmark
  // "Sheet1!A1".
  const size_t p = target.find('#');
  if (p == std::string_view::npos) {
    location = std::string(target);
    bookmark.clear();
  } else {
    location = std::string(target.substr(0, p));
    bookmark = std::string(target.substr(p + 1));
  }
}

bool StreamStartsWithZipSignature(std::istream& stream) {
  // Saves the state and position, reads the first four bytes from the start and restores both, so
  // the caller's stream is left as it was. "PK" 3 4 is the ZIP local-header signature.
  const std::ios::iostate state = stream.rdstate();
  stream.clear();
  const std::streampos pos = stream.tellg();
  char buf[4] = {};
  stream.seekg(0, std::ios::beg);
  stream.read(buf, 4);
  const bool ok = stream.gcount() == 4 && buf[0] == 'P' && buf[1] == 'K' && buf[2] == 3 && buf[3] == 4;
  stream.clear();
  // tellg gives -1 when no position is available; then there is nothing to seek back to.
  if (pos != std::streampos(-1)) stream.seekg(pos);
  stream.clear(state);
  return ok;
}

// A null cell counts as having no formula.
bool HasFormula(const TCell* cell) { return cell && cell->Flags.Contains(flFormula); }

bool SameFont(const TsFont* font, std::string_view name, double size, TsFontStyles style, TsColor color,
              int32_t position) {
  // Sizes within 0.001 point count as equal; every other field must match exactly.
  return font && SameText(font->FontName, name) && std::abs(font->Size - size) < 0.001 && font->Style == style &&
         font->Color == color && font->Position == position;
}

void ClearCell(TCell& cell) {
  cell.FormatIndex = 0;
  cell.ContentKind = ckEmpty;
  cell.Flags.Clear();
  cell.NumberValue = 0;
}

void ResetCellFormat(TsCellFormat& format) { format = TsCellFormat(); }

void ClearCryptoInfo(TsCryptoInfo& info) { info = TsCryptoInfo(); }

void InitImage(TsImage& image, uint32_t row, uint32_t col, double offsetX, double offsetY, double scaleX,
               double scaleY) {
  // Defaults come first, so Index is -1, Tag 0 and the hyperlink texts are empty.
  image = TsImage();
  image.Row = row;
  image.Col = col;
  image.OffsetX = offsetX;
  image.OffsetY = offsetY;
  image.ScaleX = scaleX;
  image.ScaleY = scaleY;
}

// Only FirstIndex is reset; NoIndex there means the range is empty.
void ClearRowColRange(TsRowColRange& range) { range.FirstIndex = NoIndex; }

TFormatSettings FormulaFormatSettings(const TsWorkbook* workbook) {
  // The separators are fixed so formula text reads the same in every locale. Only the date and
  // time separators and formats come from the workbook, when one is given.
  TFormatSettings fs = DefaultFormatSettings();
  fs.DecimalSeparator = '.';
  fs.ThousandSeparator = ',';
  fs.ListSeparator = ',';
  if (workbook) {
    const TFormatSettings& w = workbook->FormatSettings();
    fs.DateSeparator = w.DateSeparator;
    fs.TimeSeparator = w.TimeSeparator;
    fs.ShortDateFormat = w.ShortDateFormat;
    fs.ShortTimeFormat = w.ShortTimeFormat;
    fs.LongTimeFormat = w.LongTimeFormat;
  }
  return fs;
}
