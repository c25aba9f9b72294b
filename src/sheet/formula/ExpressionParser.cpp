// Formula scanner and recursive-descent parser.
#include "sheet/formula/ExpressionParser.h"

#include <cstring>
#include <cwctype>
#include <locale.h>

#include "app/ScopeExit.h"
#include "app/StackRoom.h"
#include "app/SysUtils.h"
#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formula/BuiltinFunctions.h"
#include "sheet/formula/FormulaErrors.h"

namespace {

// Stands for an absent second row or column: the Row2 and Column2 of a single cell, and an open
// corner of a 3-D range read from a token list.
constexpr uint32_t NoIndex = 0xFFFFFFFF;

// The engine's own format settings live in a function-local static, so they are built on first use
// by MutableEngineFormatSettings and dropped by DoneFormulaEngine.
std::unique_ptr<TFormatSettings>& EngineSettingsPtr() {
  static std::unique_ptr<TFormatSettings> settings;
  return settings;
}

bool IsLetterChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The '\0' test matters because std::strchr also finds the terminating null of its set, so without
// it the end of the text would count as an operator.
bool IsOperatorChar(char c) { return c != '\0' && std::strchr("%&()*+-/<=>^", c) != nullptr; }
// The characters that make up the known error texts. DoError collects a run of them, then cuts it
// back to the known text it starts with.
bool IsErrorChar(char c) { return c != '\0' && std::strchr("!#/0?ADEFILMNORUV", c) != nullptr; }

// Whether the UTF-8 sequence at the start of s is a letter outside ASCII
// (a sheet name such as "Лист1" begins with one).
bool StartsWithNonAsciiLetter(std::string_view s) {
  // Bytes below 0xC0 are ASCII or UTF-8 continuation bytes, and neither can begin a multibyte
  // letter.
  if (s.empty() || static_cast<unsigned char>(s[0]) < 0xC0) return false;
  const auto b0 = static_cast<unsigned char>(s[0]);
  // The lead byte gives the length of the sequence: four bytes from 0xF0, three from 0xE0,
  // otherwise two.
  const size_t n = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
  if (s.size() < n) return false;
  // 0x7F >> n keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
  // for four. For "Л" (bytes 0xD0 0x9B), 0xD0 & 0x1F = 0x10, and (0x10 << 6) | 0x1B = 0x41B.
  char32_t c = b0 & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return false;
    c = (c << 6) | (b & 0x3F);
  }
  // The locale is made once and kept for the life of the process. When "C.UTF-8" cannot be made,
  // it falls back to "C".
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return iswalpha_l(static_cast<wint_t>(c), loc) != 0;
}

// A reference whose sheet names its workbook in brackets ('[prices.xlsx]Sheet1'!A1,
// [1]Sheet1!A1 of an xlsx's first external link, 'C:\data\[prices.xlsx]Sheet1'!A1):
// no sheet name holds a bracket.
bool NamesOtherWorkbook(std::string_view token) {
  // The last "!" separates the sheet part from the cells, so a bracket anywhere before it marks a
  // workbook part.
  const size_t bang = token.rfind('!');
  return bang != std::string_view::npos && token.substr(0, bang).find('[') != std::string_view::npos;
}

// Whole columns (B:B, $B:$D) or whole rows (1:1, $2:$5), with or without a
// sheet: the user's words of such a range, empty for any other text.
std::string WholeRangeWhy(std::string_view token) {
  const size_t bang = token.rfind('!');
  const std::string_view range = bang == std::string_view::npos ? token : token.substr(bang + 1);
  const size_t colon = range.find(':');
  if (colon == std::string_view::npos) return {};
  // A part is an optional "$" followed by 1 to 3 letters or 1 to 7 digits. "A1:B2" has parts that
  // mix both kinds, so it is no whole range and gives an empty text.
  const auto part = [](std::string_view s, bool letters) {
    if (!s.empty() && s.front() == '$') s.remove_prefix(1);
    if (s.empty() || s.size() > (letters ? 3 : 7)) return false;
    for (char c : s)
      if (letters ? !IsLetterChar(c) : !IsDigit(c)) return false;
    return true;
  };
  const std::string_view first = range.substr(0, colon), second = range.substr(colon + 1);
  if (part(first, true) && part(second, true))
    return "a whole-column range (" + std::string(token) + "), which this program does not calculate";
  if (part(first, false) && part(second, false))
    return "a whole-row range (" + std::string(token) + "), which this program does not calculate";
  return {};
}

// The user's words of an identifier the engine does not know: a function
// (named without the prefix newer Excel functions carry), a range of whole
// columns or rows, or a defined name.
std::string UnknownIdentifierWhy(std::string_view name, bool called) {
  // The checks run in order, so "B:B" or "Sheet1!1:3" is reported as a whole range even when it
  // stands before "(".
  if (std::string why = WholeRangeWhy(name); !why.empty()) return why;
  if (NamesOtherWorkbook(name)) return "a reference to another workbook";
  if (!called) return "the name " + std::string(name) + ", which this program does not calculate";
  // "_xlfn._xlws." is tried before "_xlfn.", so "_xlfn._xlws.SORT" loses both parts at once. Only
  // one prefix is removed, and a name that is nothing but the prefix keeps it.
  for (std::string_view prefix : {"_xlfn._xlws.", "_xlfn.", "_xlws.", "_xll."}) {
    if (name.size() > prefix.size() && SameText(name.substr(0, prefix.size()), prefix)) {
      name.remove_prefix(prefix.size());
      break;
    }
  }
  return "the function " + std::string(name) + ", which this program does not calculate";
}

// A quoted sheet name keeps doubled quotes once the outer ones are gone.
void UndoubleQuotes(std::string& name) {
  // Each pair found loses one quote, and the search resumes past the quote that stays: "It''s"
  // becomes "It's", and "a''''b" becomes "a''b".
  for (size_t p = name.find("''"); p != std::string::npos; p = name.find("''", p + 1)) name.erase(p, 1);
}

}  // namespace

// Goes through the mutable accessor so that the settings exist on the very first read too.
const TFormatSettings& EngineFormatSettings() { return MutableEngineFormatSettings(); }

TFormatSettings& MutableEngineFormatSettings() {
  auto& s = EngineSettingsPtr();
  // Built from FormulaFormatSettings(nullptr) on first use, and built again after
  // DoneFormulaEngine has reset them.
  if (!s) s = std::make_unique<TFormatSettings>(FormulaFormatSettings(nullptr));
  return *s;
}

void InitFormulaEngine() {
  // Called only so that the engine settings exist before any parser takes their address.
  MutableEngineFormatSettings();
  TsBuiltInExpressionManager& registry = BuiltinIdentifiers();
  // Functions are registered only into an empty registry, so calling InitFormulaEngine a second
  // time does not register each function twice.
  if (registry.IdentifierCount() == 0) RegisterBuiltinFunctions(registry);
  // From here on, each worksheet that asks the factory gets a new TsExpressionParser bound to it.
  SetFormulaParserFactory([](TsWorksheet& sheet) { return std::make_unique<TsExpressionParser>(&sheet); });
}

void DoneFormulaEngine() {
  // Teardown runs in the reverse order of InitFormulaEngine: the factory goes first, then the
  // built-ins, then the settings.
  SetFormulaParserFactory({});
  FreeBuiltinIdentifiers();
  EngineSettingsPtr().reset();
}

// --- scanner ---

void TsExpressionScanner::SetSource(std::string_view text) {
  // The scanner keeps its own copy of the text, so the caller's string_view need not outlive the
  // scan.
  FSource = std::string(text);
  FPos = 0;
  FTokenKind = tokEnd;
  FTokenText.clear();
}

bool TsExpressionScanner::IsDelimiter(char c) const {
  // The list separator comes from the parser, because it depends on the dialect: ',' or ';', or
  // the workbook's own separator in the local dialect.
  return c == '\0' || IsBlankChar(c) || IsOperatorChar(c) || c == FParser->ListSeparator();
}

TsTokenKind TsExpressionScanner::GetToken() {
  while (!AtEnd() && IsBlankChar(Cur())) ++FPos;
  FTokenText.clear();
  const char c = Cur();
  const TFormatSettings& fs = FParser->FormatSettings();
  // In OpenDocument a '[' opens a bracketed cell reference such as [.A1]. This test has to come
  // before the general '[' case below. A number may start with the decimal separator, so ".5" is a
  // number and not an identifier.
  if (AtEnd()) FTokenKind = tokEnd;
  else if (c == '[' && FParser->Dialect() == dlOpenDocument) FTokenKind = DoOdsReference();
  // Elsewhere a bracket opens the workbook part of a reference to another
  // workbook ([1]Sheet1!A1), which the identifier's scan reads whole.
  else if (c == '[') FTokenKind = DoIdentifier();
  else if (c == FParser->ListSeparator() || IsOperatorChar(c)) FTokenKind = DoOperator();
  else if (c == '"') FTokenKind = DoString();
  else if (IsDigit(c) || c == fs.DecimalSeparator) FTokenKind = DoNumber();
  else if (c == '#') FTokenKind = DoError();
  else if (IsLetterChar(c) || c == '_' || c == '$' || c == '\'' || StartsWithNonAsciiLetter(std::string_view(FSource).substr(FPos)))
    FTokenKind = DoIdentifier();
  else {
    // The whole UTF-8 sequence, so the message stays valid text.
    size_t n = 1;
    while (FPos + n < FSource.size() && (static_cast<unsigned char>(FSource[FPos + n]) & 0xC0) == 0x80) ++n;
    // The offending character is cut from the source together with its continuation bytes, so a
    // character such as "é" appears whole in the message.
    throw EExprScanner(Format("Unknown character at pos %d: \"%s\"", Position(), FSource.substr(FPos, n)));
  }
  return FTokenKind;
}

TsTokenKind TsExpressionScanner::DoOperator() {
  const char c = Cur();
  // The next character is read before the position moves, so it is the one that follows the
  // operator.
  const char n = Peek();
  ++FPos;
  FTokenText = std::string(1, c);
  if (c == FParser->ListSeparator()) return tokListSep;
  // The two-character operators are "<>", "<=" and ">=". "=<" and "=>" stay as two separate
  // tokens.
  if (c == '<' && (n == '>' || n == '=')) {
    ++FPos;
    FTokenText += n;
    return n == '>' ? tokNotEqual : tokLessEqual;
  }
  if (c == '>' && n == '=') {
    ++FPos;
    FTokenText += n;
    return tokGreaterEqual;
  }
  switch (c) {
    case '%': return tokPercent;
    case '&': return tokConcat;
    case '(': return tokLeftParen;
    case ')': return tokRightParen;
    case '*': return tokMul;
    case '+': return tokPlus;
    case '-': return tokMinus;
    case '/': return tokDiv;
    case '<': return tokLess;
    case '=': return tokEqual;
    case '>': return tokGreater;
    // GetToken calls this only for the list separator or a character from IsOperatorChar's set.
    // Every one of those except '^' is handled above, so the default case is the power operator.
    default: return tokPower;
  }
}

TsTokenKind TsExpressionScanner::DoString() {
  // Skips the opening quote; the collected text holds neither of the two quotes.
  ++FPos;
  for (;;) {
    if (AtEnd()) throw EExprScanner("Unterminated string");
    if (Cur() == '"') {
      // A doubled quote stands for one quote in the text, so "a""b" gives a"b. A single quote ends
      // the string.
      if (Peek() != '"') break;
      ++FPos;
    }
    FTokenText += Cur();
    ++FPos;
  }
  // Steps past the closing quote.
  ++FPos;
  return tokString;
}

TsTokenKind TsExpressionScanner::DoNumber() {
  const char dec = FParser->FormatSettings().DecimalSeparator;
  for (;;) {
    const char c = Cur();
    const char prev = FTokenText.empty() ? '\0' : FTokenText.back();
    const bool afterE = prev == 'e' || prev == 'E';
    // An 'e' or 'E' is taken only after at least one character, and a sign only right after it. So
    // "1.5E-3" is read whole, while "1-3" stops at the "-".
    if (IsDigit(c) || c == dec || ((c == 'e' || c == 'E') && !FTokenText.empty()) ||
        ((c == '+' || c == '-') && afterE)) {
      FTokenText += c;
      ++FPos;
      continue;
    }
    // A number must end at a blank, an operator, the list separator or the end of the text.
    // "12abc" is therefore an error, not a number followed by a name.
    if (IsDelimiter(c)) break;
    const std::string message = Format("Unexpected character in number : %s", std::string(1, c));
    if (c == ':') {
      // Whole rows (1:3) begin as a number.
      size_t end = FPos + 1;
      while (end < FSource.size() && !IsDelimiter(FSource[end])) ++end;
      // The rest of the text up to the next delimiter is added, so "1:3" is tested whole.
      // Something like "1:A" gives only the scanner error.
      const std::string range = FTokenText + FSource.substr(FPos, end - FPos);
      if (std::string why = WholeRangeWhy(range); !why.empty()) throw EExprUnsupported(message, why);
    }
    throw EExprScanner(message);
  }
  double v;
  // This is only a check: ParseNumber converts the text again and chooses between integer and
  // float. It catches runs that passed the character test but are not numbers, such as "1e2e3" or
  // "1..2".
  if (!TryStrToFloat(FTokenText, v, FParser->FormatSettings()))
    throw EExprScanner(Format("Invalid numerical value : %s", FTokenText));
  return tokNumber;
}

TsTokenKind TsExpressionScanner::DoError() {
  FTokenText += '#';
  ++FPos;
  // start is the position of the '#'.
  const size_t start = FPos - 1;
  while (IsErrorChar(Cur())) FTokenText += FSource[FPos++];
  // A known error text ends the constant: "/", "0" and "!" may begin what
  // follows it, as in #REF!/2.
  static constexpr std::string_view known[] = {"#FORMULA?", "#DIV/0!", "#VALUE!", "#NULL!", "#NAME?",
                                               "#REF!",     "#NUM!",   "#N/A"};
  // "#REF!/2" is first collected as "#REF!/" ('2' is not an error character). It starts with
  // "#REF!", so the token is cut to five characters and the scan resumes at '/', which becomes the
  // division operator.
  for (std::string_view k : known) {
    if (FTokenText.starts_with(k)) {
      FTokenText.resize(k.size());
      FPos = start + k.size();
      break;
    }
  }
  // A reference to a sheet that is gone is written #REF! and the cells
  // (#REF!A1, #REF!$A$1:B2): it refers to nothing.
  if (FTokenText == "#REF!")
    while (IsLetterChar(Cur()) || (Cur() >= '0' && Cur() <= '9') || Cur() == '$' || Cur() == ':') ++FPos;
  // A text that matches none of the known errors keeps whatever was collected and is still
  // returned as tokError.
  return tokError;
}

bool TsExpressionScanner::IsSheetReference(std::string_view text, const std::string& sheet1,
                                           const std::string& sheet2, uint32_t row1, uint32_t col1, uint32_t row2,
                                           uint32_t col2) {
  // A sheet prefix names a sheet: ''!A1 is no reference to the own sheet.
  const size_t bang = text.rfind('!');
  // The sheet part is the text before the last "!". A 3-D prefix such as Sheet1:Sheet3!A1 also
  // needs its second sheet name.
  if (bang != std::string_view::npos &&
      (sheet1.empty() || (text.substr(0, bang).find(':') != std::string_view::npos && sheet2.empty())))
    return false;
  // A1048577 or XFE1 lies beyond the sheet: a name, not a reference.
  const auto inside = [](uint32_t v, uint32_t limit, bool optional) { return v < limit || (optional && v == NoIndex); };
  return inside(row1, MaxReferenceRows, false) && inside(col1, MaxReferenceCols, false) &&
         inside(row2, MaxReferenceRows, true) && inside(col2, MaxReferenceCols, true);
}

TsTokenKind TsExpressionScanner::DoIdentifier() {
  // In R1C1, brackets hold relative offsets such as R[-1]C[2], where "-" belongs to the reference
  // and is not the minus operator.
  const bool r1c1 = FParser->Dialect() == dlExcelR1C1;
  bool inBracket = false;
  while (!AtEnd()) {
    const char c = Cur();
    if (c == '\'') {
      // A quoted sheet name may hold blanks and operators; '' is a quote.
      FTokenText += c;
      ++FPos;
      // The loop ends at a quote that is not followed by another quote. A doubled quote is copied
      // as both characters, and UndoubleQuotes reduces it later.
      while (!AtEnd() && !(Cur() == '\'' && Peek() != '\'')) {
        if (Cur() == '\'') FTokenText += FSource[FPos++];
        FTokenText += FSource[FPos++];
      }
      // The closing quote is kept in the token. A quoted name that is never closed runs to the end
      // of the text.
      if (!AtEnd()) FTokenText += FSource[FPos++];
      continue;
    }
    // inBracket is set on "[" and cleared on "]", so only a "-" between the two is kept in the
    // token.
    if (r1c1 && (c == '[' || c == ']')) inBracket = c == '[';
    else if (!(r1c1 && inBracket && c == '-') && IsDelimiter(c)) break;
    FTokenText += c;
    ++FPos;
  }
  // This check comes before the reference parse, so [1]Sheet1!A1 is reported in the user's words
  // and not as an unknown name.
  if (NamesOtherWorkbook(FTokenText))
    throw EExprUnsupported("External links are not supported.", "a reference to another workbook");
  std::string s1, s2;
  uint32_t r1, c1, r2, c2;
  TsRelFlags flags;
  const bool isRef =
      r1c1 ? TryParseSheetCellRangeText(FTokenText, FParser->R1C1BaseRow(), FParser->R1C1BaseCol(), s1, s2, r1, c1,
                                        r2, c2, flags)
           : TryParseSheetA1RangeText(FTokenText, s1, s2, r1, c1, r2, c2, flags);
  // A reference followed by "(" is a function call. LOG10 reads as column LOG, row 10, which is a
  // cell inside the sheet, yet LOG10(100) must call the function.
  if (isRef && Cur() != '(' && IsSheetReference(FTokenText, s1, s2, r1, c1, r2, c2)) {
    // The sheet names taken from the token still hold doubled quotes; here they become single
    // quotes.
    UndoubleQuotes(s1);
    UndoubleQuotes(s2);
    SheetName = std::move(s1);
    SheetName2 = std::move(s2);
    Row = r1;
    Column = c1;
    Row2 = r2;
    Column2 = c2;
    RelFlags = flags;
    return tokCell;
  }
  // TRUE or FALSE followed by "(" calls the function of that name instead of giving a constant.
  if (Cur() != '(') {
    if (SameText(FTokenText, "true")) return tokTrue;
    if (SameText(FTokenText, "false")) return tokFalse;
  }
  // Anything else is a name. The parser decides, through LookupIdentifier, whether the name is
  // known.
  return tokIdentifier;
}

TsTokenKind TsExpressionScanner::DoOdsReference() {
  FTokenText += Cur();
  ++FPos;
  const auto illegal = [] { return EExprScanner("Illegal structure of an OpenDocument cell range."); };
  // take adds each consumed character to the token text, so messages and CurrentTokenText show
  // what was read.
  const auto take = [this] {
    if (AtEnd()) throw EExprScanner("Unexpected end of expression");
    FTokenText += FSource[FPos];
    return FSource[FPos++];
  };
  // Both corners start out relative. Each "$" removes one flag, and a single cell drops the second
  // corner's flags at the end.
  RelFlags = rfAllRel;
  SheetName.clear();
  SheetName2.clear();
  // The second corner is NoIndex, marking a single cell, until a ":" supplies one.
  Row2 = Column2 = NoIndex;
  // One corner: optional sheet name and ".", then column letters and row digits.
  const auto corner = [&](bool second, std::string& sheet, uint32_t& row, uint32_t& col) {
    if (AtEnd()) throw EExprScanner("Unexpected end of expression");
    // A '$' before the sheet name only goes into the token text; no flag records it.
    if (Cur() == '$') take();
    // A quoted sheet name runs to a quote that is not followed by another, and doubled quotes
    // become one. It must be followed by ".".
    if (Cur() == '\'') {
      take();
      for (;;) {
        const char c = take();
        if (c == '\'') {
          if (Cur() != '\'') break;
          take();
        }
        sheet += c;
      }
      if (Cur() != '.') throw illegal();
    } else {
      // An unquoted sheet name is whatever comes before a "." that precedes any ":" or "]":
      // "Sheet1" in [Sheet1.A1], and nothing in [.A1].
      size_t j = FPos;
      while (j < FSource.size() && FSource[j] != '.' && FSource[j] != ':' && FSource[j] != ']') ++j;
      if (j < FSource.size() && FSource[j] == '.') {
        sheet = FSource.substr(FPos, j - FPos);
        FTokenText += sheet;
        FPos = j;
      }
    }
    if (Cur() == '.') take();
    else if (!second) throw illegal();
    if (Cur() == '$') {
      take();
      RelFlags.Exclude(second ? rfRelCol2 : rfRelCol);
    }
    uint64_t c = 0;
    size_t letters = 0;
    while (!AtEnd() && IsLetterChar(Cur())) {
      // Letters count in bijective base 26: "AB" is 1*26 + 2 = 28, which is stored as column 27.
      c = c * 26 + static_cast<uint64_t>(UpCase(take()) - 'A' + 1);
      // At most seven letters and ten digits are taken, which keeps c and r well inside uint64_t
      // before the range test.
      if (++letters > 7) throw illegal();
    }
    if (Cur() == '$') {
      take();
      RelFlags.Exclude(second ? rfRelRow2 : rfRelRow);
    }
    uint64_t r = 0;
    size_t digits = 0;
    while (!AtEnd() && IsDigit(Cur())) {
      r = r * 10 + static_cast<uint64_t>(take() - '0');
      if (++digits > 10) throw illegal();
    }
    // Reaching the end here means the closing "]" is missing.
    if (AtEnd()) throw EExprScanner("Unexpected end of expression");
    // Rows are 1-based in the text, so "1" becomes row 0. Row 0, or a corner without letters or
    // without digits, is illegal.
    if (letters == 0 || digits == 0 || r < 1 || r > MaxReferenceRows || c > MaxReferenceCols) throw illegal();
    row = static_cast<uint32_t>(r - 1);
    col = static_cast<uint32_t>(c - 1);
  };
  corner(false, SheetName, Row, Column);
  if (Cur() == ':') {
    take();
    corner(true, SheetName2, Row2, Column2);
  } else {
    // Without a second corner, its relative flags would claim relative parts that do not exist.
    RelFlags.Exclude(rfRelRow2);
    RelFlags.Exclude(rfRelCol2);
  }
  if (Cur() != ']')
    throw EExprScanner(
        Format("Expected right square bracket at positon %d, but got %s", Position(), std::string(1, Cur())));
  take();
  return tokCell;
}

// --- parser ---

TsExpressionParser::TsExpressionParser(TsWorksheet* worksheet, TsBuiltInExprCategories categories)
    : FWorksheet(worksheet), FCategories(categories), FScanner(this), FIdentifiers(this),
      FFormatSettings(&EngineFormatSettings()) {
  // The parser starts with the engine's settings, so the workbook's date and time formats are
  // copied into them for reading dates from text.
  CopyWorkbookDateFormats();
}

TsExpressionParser::~TsExpressionParser() = default;

void TsExpressionParser::SetCategories(TsBuiltInExprCategories categories) {
  FCategories = categories;
  // The next LookupIdentifier rebuilds its index from the new categories.
  FIndexDirty = true;
}

void TsExpressionParser::SetDialect(TsFormulaDialect dialect) {
  if (dialect == FDialect) return;
  FDialect = dialect;
  // The local dialect reads numbers and separators the way the workbook writes them, so it points
  // at the workbook's own settings, which already hold its date formats.
  if (dialect == dlLocal && FWorksheet && FWorksheet->Workbook()) {
    FFormatSettings = &FWorksheet->Workbook()->FormatSettings();
    FListSeparator = FFormatSettings->ListSeparator;
    return;
  }
  // The other dialects share the engine settings. Arguments are separated by ';' in OpenDocument
  // and by ',' in the Excel dialects.
  FFormatSettings = &EngineFormatSettings();
  FListSeparator = dialect == dlOpenDocument ? ';' : ',';
  CopyWorkbookDateFormats();
}

void TsExpressionParser::CopyWorkbookDateFormats() const {
  const TsWorkbook* book = FWorksheet ? FWorksheet->Workbook() : nullptr;
  if (!book) return;
  // All parsers share one engine settings object, so each copy overwrites the date and time
  // formats that the previous parser's workbook put there.
  TFormatSettings& fs = MutableEngineFormatSettings();
  fs.ShortDateFormat = book->FormatSettings().ShortDateFormat;
  fs.ShortTimeFormat = book->FormatSettings().ShortTimeFormat;
  fs.LongTimeFormat = book->FormatSettings().LongTimeFormat;
}

uint32_t TsExpressionParser::ShiftRow(uint32_t row, bool relative) const {
  // The offset is unsigned, so a move upward wraps around, and adding it wraps back: origin row 5,
  // destination row 2 and row 7 give 7 + (2 - 5) = 4 modulo 2^32. Absolute parts, and parsers
  // without a base, stay where they are.
  return relative && FHasBase ? row + (FDestRow - FOriginRow) : row;
}

uint32_t TsExpressionParser::ShiftCol(uint32_t col, bool relative) const {
  return relative && FHasBase ? col + (FDestCol - FOriginCol) : col;
}

void TsExpressionParser::SetBaseCells(const TsCellRange* origin, const TsCellRange* destination) {
  // Both ranges are needed, and a null one switches the shift off. Only their top-left corners
  // count.
  FHasBase = origin && destination;
  if (!FHasBase) return;
  FOriginRow = origin->Row1;
  FOriginCol = origin->Col1;
  FDestRow = destination->Row1;
  FDestCol = destination->Col1;
}

void TsExpressionParser::SetShift(uint32_t sourceRow, uint32_t sourceCol, uint32_t destRow, uint32_t destCol) {
  FHasBase = true;
  FOriginRow = sourceRow;
  FOriginCol = sourceCol;
  FDestRow = destRow;
  FDestCol = destCol;
}

const TsExprIdentifierDef* TsExpressionParser::LookupIdentifier(std::string_view name) {
  // Lookup ignores case: the key is the name in upper case, cut to its first 255 characters.
  const std::string key = UpperCase(name.substr(0, 255));
  // The usual parser sees every built-in and defines nothing of its own: it
  // shares the registry's index instead of building one per formula.
  if (FIdentifiers.Count() == 0 && FCategories == AllBuiltInCategories) {
    const auto& index = BuiltinIdentifiers().NameIndex();
    const auto it = index.find(key);
    return it == index.end() ? nullptr : it->second;
  }
  // The private index is rebuilt only when marked dirty (SetCategories sets the mark). Built-ins
  // of the chosen categories go in first, then the parser's own identifiers, so an own identifier
  // replaces a built-in of the same name.
  if (FIndexDirty) {
    FIndex.clear();
    // With no category chosen, no built-in is visible and only the parser's own identifiers can be
    // found.
    if (!FCategories.Empty()) {
      const TsBuiltInExpressionManager& registry = BuiltinIdentifiers();
      for (int i = 0; i < registry.IdentifierCount(); ++i) {
        const TsExprIdentifierDef* def = registry.Identifiers(i);
        if (FCategories.Contains(def->Category)) FIndex[UpperCase(def->Name())] = def;
      }
    }
    for (int i = 0; i < FIdentifiers.Count(); ++i) FIndex[UpperCase(FIdentifiers.Items(i)->Name())] = FIdentifiers.Items(i);
    FIndexDirty = false;
  }
  const auto it = FIndex.find(key);
  return it == FIndex.end() ? nullptr : it->second;
}

void TsExpressionParser::SetFormulaText(TsFormulaDialect dialect, std::string_view text) {
  // An R1C1 text needs a base cell for its offsets to count from, and only SetFormulaTextR1C1
  // supplies one.
  if (dialect == dlExcelR1C1) throw Exception("Please use R1C1Expression");
  ParseFormulaText(dialect, text);
}

void TsExpressionParser::SetFormulaTextR1C1(uint32_t baseRow, uint32_t baseCol, std::string_view text) {
  const TsCellRange base{baseRow, baseCol, baseRow, baseCol};
  // Origin and destination are the same cell, so relative offsets resolve against it without
  // anything being moved.
  SetBaseCells(&base, &base);
  // The base is cleared on every way out, including a thrown parse error, so it cannot shift later
  // texts.
  TScopeExit clear([this] { ClearBaseCells(); });
  ParseFormulaText(dlExcelR1C1, text);
}

void TsExpressionParser::ParseDialect(std::string_view text, int dialect) {
  // The int comes from outside the enum type, so it is checked against the first and last dialect
  // before the cast.
  if (dialect < dlExcelA1 || dialect > dlLocal) throw Exception(Format("Unknown formula dialect %d", dialect));
  SetFormulaText(static_cast<TsFormulaDialect>(dialect), text);
}

std::string TsExpressionParser::GetFormulaText(TsFormulaDialect dialect) {
  if (dialect == dlExcelR1C1) throw Exception("Please use R1C1Expression");
  const TsFormulaDialect old = FDialect;
  // The text of the nodes depends on the parser's dialect, so the dialect is switched for the call
  // and switched back on return or throw.
  SetDialect(dialect);
  TScopeExit restore([this, old] { SetDialect(old); });
  // With no tree (an empty or failed text) the result is an empty string.
  return FRoot ? FRoot->AsString() : std::string();
}

std::string TsExpressionParser::GetFormulaTextR1C1(uint32_t baseRow, uint32_t baseCol) {
  const TsFormulaDialect old = FDialect;
  SetDialect(dlExcelR1C1);
  const TsCellRange base{baseRow, baseCol, baseRow, baseCol};
  // Relative parts are written against this base cell. The base and the dialect are both undone on
  // exit.
  SetBaseCells(&base, &base);
  TScopeExit restore([this, old] {
    ClearBaseCells();
    SetDialect(old);
  });
  return FRoot ? FRoot->AsString() : std::string();
}

std::string TsExpressionParser::CanonicalText() const {
  // The const_cast lets a const caller get the A1 text; GetFormulaText changes the dialect only
  // for the call and restores it afterwards.
  return const_cast<TsExpressionParser*>(this)->GetFormulaText(dlExcelA1);
}

std::string TsExpressionParser::CurrentTokenText() const {
  // Used in messages, so an absent token reads "end of formula" instead of an empty quote.
  if (Token() == tokEnd || FScanner.TokenText().empty()) return "end of formula";
  return FScanner.TokenText();
}

void TsExpressionParser::ParseFormulaText(TsFormulaDialect dialect, std::string_view text) {
  // A leading "=" is dropped, so "=1+2" and "1+2" are the same formula.
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  // The same text is not parsed again; but a text that failed has no tree and
  // must fail again rather than pass as parsed.
  if (FParsedOk && text == FFormulaText && dialect == FDialect && !FHasBase) return;
  FFormulaText = std::string(text);
  // The parse counts as failed until the end, so any throw below leaves FParsedOk false and the
  // next call parses again.
  FParsedOk = false;
  SetDialect(dialect);
  FRoot.reset();
  FScanner.SetSource(text);
  // The depth and the operator and node counts start over, so the limits apply to each formula
  // separately.
  FDepth = 0;
  FOperators = 0;
  FNodes = 0;
  // An empty formula is a valid parse with no tree: GetFormulaText then gives "" and
  // ExportRpnFormula an empty list.
  if (text.empty()) {
    FParsedOk = true;
    return;
  }
  // The parser always looks one token ahead, so the first token is loaded before the descent
  // starts.
  NextToken();
  FRoot = ParseComparison();
  // A parse that stops before the end has left tokens it could not place, as in "1 2" or "(1))".
  if (Token() != tokEnd)
    throw EExprParser(Format("Badly terminated expression. Found token at position %d : %s", FScanner.Position(),
                             FScanner.TokenText()));
  try {
    // On failure the tree is dropped, so a tree that fails validation is never kept.
    FRoot->Validate();
  } catch (...) {
    FRoot.reset();
    throw;
  }
  FParsedOk = true;
}

void TsExpressionParser::VisitTextReferences(std::string_view text, const TsExprNode::TReferenceVisitor& visitor) {
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  // The scan always uses the A1 dialect and leaves the parser in it.
  SetDialect(dlExcelA1);
  FScanner.SetSource(text);
  // Every token in turn, as the parse takes them: a reference is a token of
  // its own wherever it stands.
  for (TsTokenKind t = NextToken(); t != tokEnd; t = NextToken())
    if (t == tokCell) visitor(*ParseReference());
}

void TsExpressionParser::CheckEnd() const {
  // Guards the operand after an operator: "1+" fails here instead of parsing an operand that is
  // absent.
  if (Token() == tokEnd) throw EExprParser("Unexpected end of expression");
}

// Both the nesting count and the remaining stack room are checked, so a deeply nested formula
// fails with an error before the stack runs out.
void TsExpressionParser::Deeper(int& depth) {
  // Every turn of the recursion passes here.
  if (++depth > MaxFormulaDepth || StackRoomLeft() < FormulaStackReserve)
    throw EExprUnsupported("Formula is nested too deeply", TooDeepWhy);
}

// Each operator, bracket and call adds a node above others: their count
// bounds how deep the tree is.
void TsExpressionParser::CountOperator() {
  if (++FOperators > MaxFormulaOperators) throw EExprUnsupported("Formula is nested too deeply", TooDeepWhy);
}

TsExprNodePtr TsExpressionParser::ParseComparison() {
  // Each parse function restores FDepth on exit, so the count follows the current chain of calls,
  // not the total: "(1)+(2)" goes no deeper than "(1)".
  const int saved = FDepth;
  TScopeExit restore([this, saved] { FDepth = saved; });
  Deeper(FDepth);
  TsExprNodePtr left = ParseConcat();
  const TsTokenKind t = Token();
  // Only one comparison is taken. In "1<2<3" the second "<" is left over, and the parse fails as
  // badly terminated.
  if (t != tokLess && t != tokGreater && t != tokEqual && t != tokNotEqual && t != tokLessEqual &&
      t != tokGreaterEqual)
    return left;
  NextToken();
  CheckEnd();
  TsExprNodePtr right = ParseConcat();
  switch (t) {
    case tokLess: return std::make_unique<TsLessExprNode>(this, std::move(left), std::move(right));
    case tokGreater: return std::make_unique<TsGreaterExprNode>(this, std::move(left), std::move(right));
    case tokEqual: return std::make_unique<TsEqualExprNode>(this, std::move(left), std::move(right));
    case tokNotEqual: return std::make_unique<TsNotEqualExprNode>(this, std::move(left), std::move(right));
    case tokLessEqual: return std::make_unique<TsLessEqualExprNode>(this, std::move(left), std::move(right));
    default: return std::make_unique<TsGreaterEqualExprNode>(this, std::move(left), std::move(right));
  }
}

// "&" binds less tightly than "+" and "-": "a"&1+1 is "a2".
TsExprNodePtr TsExpressionParser::ParseConcat() {
  const int saved = FDepth;
  TScopeExit restore([this, saved] { FDepth = saved; });
  TsExprNodePtr left = ParseAdditive();
  // Concatenation groups to the left: "a"&"b"&"c" builds ("a"&"b")&"c".
  while (Token() == tokConcat) {
    CountOperator();
    NextToken();
    CheckEnd();
    left = std::make_unique<TsConcatExprNode>(this, std::move(left), ParseAdditive());
  }
  return left;
}

TsExprNodePtr TsExpressionParser::ParseAdditive() {
  const int saved = FDepth;
  TScopeExit restore([this, saved] { FDepth = saved; });
  TsExprNodePtr left = ParseMultiplicative();
  // Operators group to the left: 1-2-3 is (1-2)-3 = -4.
  for (TsTokenKind t = Token(); t == tokPlus || t == tokMinus; t = Token()) {
    CountOperator();
    NextToken();
    CheckEnd();
    TsExprNodePtr right = ParseMultiplicative();
    if (t == tokPlus) left = std::make_unique<TsAddExprNode>(this, std::move(left), std::move(right));
    else left = std::make_unique<TsSubtractExprNode>(this, std::move(left), std::move(right));
  }
  return left;
}

TsExprNodePtr TsExpressionParser::ParseMultiplicative() {
  const int saved = FDepth;
  TScopeExit restore([this, saved] { FDepth = saved; });
  TsExprNodePtr left = ParsePower();
  // The same grouping holds here: 8/4/2 is (8/4)/2 = 1.
  for (TsTokenKind t = Token(); t == tokMul || t == tokDiv; t = Token()) {
    CountOperator();
    NextToken();
    TsExprNodePtr right = ParsePower();
    if (t == tokMul) left = std::make_unique<TsMultiplyExprNode>(this, std::move(left), std::move(right));
    else left = std::make_unique<TsDivideExprNode>(this, std::move(left), std::move(right));
  }
  return left;
}

TsExprNodePtr TsExpressionParser::ParsePower() {
  const int saved = FDepth;
  TScopeExit restore([this, saved] { FDepth = saved; });
  TsExprNodePtr left = ParseUnary();
  // Power also groups to the left: 2^3^2 is (2^3)^2 = 64. Signs bind more tightly because
  // ParseUnary takes them first, so -2^2 is 4.
  while (Token() == tokPower) {
    CountOperator();
    NextToken();
    left = std::make_unique<TsPowerExprNode>(this, std::move(left), ParseUnary());
  }
  return left;
}

TsExprNodePtr TsExpressionParser::ParseUnary() {
  const int saved = FDepth;
  TScopeExit restore([this, saved] { FDepth = saved; });
  std::vector<TsTokenKind> signs;
  // Signs are collected in a loop rather than by recursion, but each one still counts a depth
  // level and an operator, because each adds a node.
  while (Token() == tokPlus || Token() == tokMinus) {
    Deeper(FDepth);
    CountOperator();
    signs.push_back(Token());
    NextToken();
  }
  TsExprNodePtr node = ParseParenthesised();
  // The sign nearest the operand wraps it first.
  for (auto it = signs.rbegin(); it != signs.rend(); ++it) {
    if (*it == tokMinus) node = std::make_unique<TsUMinusExprNode>(this, std::move(node));
    else node = std::make_unique<TsUPlusExprNode>(this, std::move(node));
  }
  // Percent applies after the signs: -50% is percent of (minus 50), and "5%%" applies it twice.
  while (Token() == tokPercent) {
    Deeper(FDepth);
    CountOperator();
    node = std::make_unique<TsPercentExprNode>(this, std::move(node));
    NextToken();
  }
  return node;
}

TsExprNodePtr TsExpressionParser::ParseParenthesised() {
  // A parenthesis node keeps the brackets in the tree, so the text written from it keeps them too.
  if (Token() != tokLeftParen) return ParsePrimary();
  CountOperator();
  NextToken();
  // A full expression may stand inside brackets, comparisons included.
  TsExprNodePtr inner = ParseComparison();
  if (Token() != tokRightParen)
    throw EExprParser(
        Format("Expected right bracket at position %d, but got %s", FScanner.Position(), CurrentTokenText()));
  NextToken();
  return std::make_unique<TsParenthesisExprNode>(this, std::move(inner));
}

TsExprNodePtr TsExpressionParser::ParseNumber() {
  int64_t i;
  double v;
  const std::string& text = FScanner.TokenText();
  // An integer text becomes an integer constant. "1.5", or an integer beyond the int64_t range,
  // falls through to float.
  if (TryStrToInt64(text, i)) return TsConstExprNode::CreateInteger(this, i);
  if (TryStrToFloat(text, v, FormatSettings())) return TsConstExprNode::CreateFloat(this, v);
  throw EExprParser(Format("%s is not a valid floating-point value", text));
}

TsExprNodePtr TsExpressionParser::ParseReference() {
  const TsExpressionScanner& s = FScanner;
  // A second sheet or a second corner makes a range. A single cell has NoIndex for both second
  // coordinates and no second sheet.
  if (!s.SheetName2.empty() || s.Row2 != NoIndex || s.Column2 != NoIndex)
    return std::make_unique<TsCellRangeExprNode>(this, FWorksheet, s.SheetName, s.SheetName2, s.Row, s.Column,
                                                 s.Row2, s.Column2, s.RelFlags);
  return std::make_unique<TsCellExprNode>(this, FWorksheet, s.SheetName, s.Row, s.Column, s.RelFlags);
}

TsExprNodePtr TsExpressionParser::ParsePrimary() {
  TsExprNodePtr node;
  switch (Token()) {
    case tokNumber: node = ParseNumber(); break;
    case tokTrue:
    case tokFalse: node = TsConstExprNode::CreateBoolean(this, Token() == tokTrue); break;
    case tokString: node = TsConstExprNode::CreateString(this, FScanner.TokenText()); break;
    case tokCell: node = ParseReference(); break;
    case tokError: node = TsConstExprNode::CreateErrorText(this, FScanner.TokenText()); break;
    case tokIdentifier: {
      const TsExprIdentifierDef* def = LookupIdentifier(FScanner.TokenText());
      if (!def)
        throw EExprUnsupported(Format("Unknown identifier: %s", FScanner.TokenText()),
                               UnknownIdentifierWhy(FScanner.TokenText(), FScanner.NextChar() == '('));
      // ParseFunctionCall consumes everything up to and including ")", so it returns here without
      // the NextToken below.
      if (def->IdentifierType != itVariable) return ParseFunctionCall(def);
      node = std::make_unique<TsVariableExprNode>(this, def);
      break;
    }
    default:
      throw EExprParser(Format("Unknown token at pos %d : %s", FScanner.Position(), FScanner.TokenText()));
  }
  // Every other primary is a single token, stepped past here.
  NextToken();
  return node;
}

TsExprNodePtr TsExpressionParser::ParseFunctionCall(const TsExprIdentifierDef* def) {
  CountOperator();
  // An ArgumentCount of 0 takes no arguments, a positive one is a fixed count whose trailing
  // optional arguments may be left out, and a negative one allows any number. Its magnitude only
  // reserves room.
  const int n = def->ArgumentCount();
  const auto expect = [this](TsTokenKind kind, const char* what) {
    if (Token() != kind)
      throw EExprParser(Format("Expected %s bracket at position %d, but got %s", what, FScanner.Position(),
                               CurrentTokenText()));
  };
  // The current token is still the name; this moves on to the "(" that must follow it.
  NextToken();
  expect(tokLeftParen, "left");
  TsExprArgumentArray args;
  if (n == 0) {
    NextToken();
    expect(tokRightParen, "right");
  } else {
    const size_t want = static_cast<size_t>(n < 0 ? -n : n);
    args.reserve(want);
    TsTokenKind passed = tokLeftParen;
    NextToken();
    for (;;) {
      // An empty slot right after "(" or a separator becomes a missing-argument node. IF(A1,,2)
      // has three arguments with the middle one missing, and F() with one expected argument gets a
      // single missing argument.
      if ((passed == tokLeftParen || passed == tokListSep) && (Token() == tokRightParen || Token() == tokListSep))
        args.push_back(std::make_unique<TsMissingArgExprNode>());
      else
        args.push_back(ParseComparison());
      const int count = static_cast<int>(args.size());
      // The token lists of a formula count arguments in one byte.
      if (count > MaxFunctionArguments)
        throw EExprParser(Format("Too many arguments for function %s", def->Name()));
      // A fixed count ends the loop once it is reached, so a surplus argument is reported as a
      // missing right bracket.
      if (n > 0 && count == n) break;
      // A ")" ends the list early when the count is variable or the next argument is optional.
      if (Token() == tokRightParen && (n < 0 || def->IsOptionalArgument(count + 1))) break;
      // Arguments are separated by the list separator: anything else between
      // two arguments is an error, not an argument of its own.
      if (Token() != tokListSep)
        throw EExprParser(
            Format("Expected comma (,) at position %d, but got %s", FScanner.Position(), CurrentTokenText()));
      passed = tokListSep;
      NextToken();
    }
    expect(tokRightParen, "right");
  }
  NextToken();
  return TsFunctionExprNode::CreateCall(this, def, std::move(args));
}

// --- RPN ---

TsRPNFormula TsExpressionParser::ExportRpnFormula() const {
  // With no tree, the token list is empty.
  if (!FRoot) return {};
  return ChainToRpnFormula(FRoot->ToRpnItems(nullptr), true);
}

void TsExpressionParser::ImportRpnFormula(const TsRPNFormula& formula) {
  FFormulaText.clear();
  // Until decoding succeeds the parser holds no tree and no text, so a failed import leaves it
  // empty instead of holding the previous formula.
  FParsedOk = false;
  FRoot.reset();
  if (formula.empty()) return;
  // The token list is in reverse Polish order, so its last element is the root. Decoding starts at
  // the end, and index counts the elements not yet used.
  size_t index = formula.size();
  FOperators = 0;
  FNodes = 0;
  TsExprNodePtr root = DecodeRpn(formula, index, 0);
  // Validation runs before the tree is stored, so a tree that fails it is discarded.
  root->Validate();
  FRoot = std::move(root);
  FParsedOk = true;
}

namespace {

bool IsBinaryElement(TsElementKind kind) {
  // The binary operator kinds lie from ekAdd to ekNotEqual in the element enum, except the unary
  // percent, minus and plus that sit among them.
  return (kind >= ekAdd && kind <= ekNotEqual) && kind != ekPercent && kind != ekUMinus && kind != ekUPlus;
}

}  // namespace

TsExprNodePtr TsExpressionParser::NewBinaryNode(TsElementKind kind, TsExprNodePtr left, TsExprNodePtr right) {
  switch (kind) {
    case ekAdd: return std::make_unique<TsAddExprNode>(this, std::move(left), std::move(right));
    case ekSub: return std::make_unique<TsSubtractExprNode>(this, std::move(left), std::move(right));
    case ekMul: return std::make_unique<TsMultiplyExprNode>(this, std::move(left), std::move(right));
    case ekDiv: return std::make_unique<TsDivideExprNode>(this, std::move(left), std::move(right));
    case ekPower: return std::make_unique<TsPowerExprNode>(this, std::move(left), std::move(right));
    case ekConcat: return std::make_unique<TsConcatExprNode>(this, std::move(left), std::move(right));
    case ekEqual: return std::make_unique<TsEqualExprNode>(this, std::move(left), std::move(right));
    case ekGreater: return std::make_unique<TsGreaterExprNode>(this, std::move(left), std::move(right));
    case ekGreaterEqual: return std::make_unique<TsGreaterEqualExprNode>(this, std::move(left), std::move(right));
    case ekLess: return std::make_unique<TsLessExprNode>(this, std::move(left), std::move(right));
    case ekLessEqual: return std::make_unique<TsLessEqualExprNode>(this, std::move(left), std::move(right));
    // Only binary kinds reach this function, so the default case is ekNotEqual.
    default: return std::make_unique<TsNotEqualExprNode>(this, std::move(left), std::move(right));
  }
}

TsExprNodePtr TsExpressionParser::DecodeRpn(const TsRPNFormula& formula, size_t& index, int depth) {
  if (depth > MaxFormulaDepth || StackRoomLeft() < FormulaStackReserve)
    throw EExprUnsupported("Formula is nested too deeply", TooDeepWhy);
  // A token list may end before an operator has all its operands.
  if (index == 0) throw EExprParser("Missing operand in token list");
  const TsFormulaElement& e = formula[--index];
  const TsWorkbook* book = FWorksheet ? FWorksheet->Workbook() : nullptr;
  // A 3-D reference to a sheet the workbook does not have refers to nothing.
  const auto hasSheet = [&](int32_t sheet) { return book && book->WorksheetAt(sheet); };
  // Called only after hasSheet has confirmed that the sheet exists.
  const auto sheetName = [&](int32_t sheet) { return book->WorksheetAt(sheet)->Name(); };
  // An operand nests one level deeper, but the left operand of a binary
  // operator continues its chain at the same level.
  const auto decode = [&] { return DecodeRpn(formula, index, depth + 1); };
  const auto decodeLeft = [&] { return DecodeRpn(formula, index, depth); };
  // Every kind from ekAdd on (operators, brackets, functions) counts against MaxFormulaOperators,
  // just as in the text parse.
  if (e.Kind >= ekAdd) CountOperator();
  switch (e.Kind) {
    case ekCell:
    case ekCellRef:
    case ekCell3D:
    case ekCellRef3D: {
      // A position before the first or beyond the last row or column (a
      // relative reference moved off the sheet) refers to nothing.
      const bool is3D = e.Kind == ekCell3D || e.Kind == ekCellRef3D;
      // Such a reference becomes a #REF! constant instead of failing the import.
      if (e.Row >= MaxReferenceRows || e.Col >= MaxReferenceCols || (is3D && !hasSheet(e.Sheet)))
        return TsConstExprNode::CreateError(this, errIllegalRef);
      return std::make_unique<TsCellExprNode>(this, FWorksheet, is3D ? sheetName(e.Sheet) : std::string(), e.Row,
                                              e.Col, e.RelFlags);
    }
    case ekCellRange:
    case ekCellRange3D: {
      // An absolute second corner of a 3-D area may be open (whole rows or
      // columns of a name); a relative one there has moved off the sheet.
      const auto open = [&](uint32_t v, TsRelFlag relative) {
        return e.Kind == ekCellRange3D && v == NoIndex && !e.RelFlags.Contains(relative);
      };
      if (e.Row >= MaxReferenceRows || e.Col >= MaxReferenceCols ||
          (e.Row2 >= MaxReferenceRows && !open(e.Row2, rfRelRow2)) ||
          (e.Col2 >= MaxReferenceCols && !open(e.Col2, rfRelCol2)) ||
          (e.Kind == ekCellRange3D && (!hasSheet(e.Sheet) || (e.Sheet2 != -1 && !hasSheet(e.Sheet2)))))
        return TsConstExprNode::CreateError(this, errIllegalRef);
      // A Sheet2 of -1 means a single sheet, passed on as an empty second sheet name.
      if (e.Kind == ekCellRange3D)
        return std::make_unique<TsCellRangeExprNode>(this, FWorksheet, sheetName(e.Sheet),
                                                     e.Sheet2 == -1 ? std::string() : sheetName(e.Sheet2), e.Row,
                                                     e.Col, e.Row2, e.Col2, e.RelFlags);
      return std::make_unique<TsCellRangeExprNode>(this, FWorksheet, "", "", e.Row, e.Col, e.Row2, e.Col2,
                                                   e.RelFlags);
    }
    case ekNumber: return TsConstExprNode::CreateFloat(this, e.DoubleValue);
    case ekInteger: return TsConstExprNode::CreateInteger(this, e.IntValue);
    case ekString: return TsConstExprNode::CreateString(this, e.StringValue);
    // A boolean is held as a number in DoubleValue; any value other than zero is TRUE.
    case ekBool: return TsConstExprNode::CreateBoolean(this, e.DoubleValue != 0);
    case ekError: {
      // Only the low 32 bits carry the error code, and values outside errOK to
      // errFormulaNotSupported are refused.
      const auto err = static_cast<int32_t>(e.IntValue & 0xFFFFFFFF);
      if (err < errOK || err > errFormulaNotSupported) throw EExprParser("Unknown error type.");
      return TsConstExprNode::CreateError(this, static_cast<TsErrorValue>(err));
    }
    case ekMissingArg: return std::make_unique<TsMissingArgExprNode>();
    case ekPercent: return std::make_unique<TsPercentExprNode>(this, decode());
    case ekUMinus: return std::make_unique<TsUMinusExprNode>(this, decode());
    case ekUPlus: return std::make_unique<TsUPlusExprNode>(this, decode());
    case ekParen: return std::make_unique<TsParenthesisExprNode>(this, decode());
    case ekAdd:
    case ekSub:
    case ekMul:
    case ekDiv:
    case ekPower:
    case ekConcat:
    case ekEqual:
    case ekGreater:
    case ekGreaterEqual:
    case ekLess:
    case ekLessEqual:
    case ekNotEqual: {
      // A chain of operators (A1+A2+...) is walked down its left operands in
      // a loop: only the right operands nest.
      std::vector<std::pair<TsElementKind, TsExprNodePtr>> chain;
      // For A1 A2 + A3 + the last "+" decodes A3 as its right operand. The element before A3 is
      // "+", so A2 is decoded as that operator's right operand, and A1 ends the chain as the left
      // operand. Building from the back then gives (A1+A2)+A3.
      chain.emplace_back(e.Kind, decode());
      while (index > 0 && IsBinaryElement(formula[index - 1].Kind)) {
        const TsElementKind kind = formula[--index].Kind;
        CountOperator();
        chain.emplace_back(kind, decode());
      }
      // The leftmost operand decodes at the chain's own depth, so A1+A2+...+A1000 does not nest a
      // thousand levels deep.
      TsExprNodePtr left = decodeLeft();
      for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        left = NewBinaryNode(it->first, std::move(left), std::move(it->second));
      return left;
    }
    case ekFunc: {
      const TsExprIdentifierDef* def = LookupIdentifier(e.FuncName);
      if (!def)
        throw EExprUnsupported(Format("Unknown identifier: %s", e.FuncName), UnknownIdentifierWhy(e.FuncName, true));
      // A variable takes no operands.
      if (def->IdentifierType == itVariable) return std::make_unique<TsVariableExprNode>(this, def);
      // A function with a fixed count takes exactly that many operands, whatever ParamsNum says;
      // otherwise ParamsNum gives the count.
      const int count = def->HasFixedArgumentCount() ? def->ArgumentCount() : e.ParamsNum;
      TsExprArgumentArray args(static_cast<size_t>(count));
      // The operands lie in order in the list, so taking them from the end fills the arguments
      // from last to first.
      for (int i = count - 1; i >= 0; --i) args[static_cast<size_t>(i)] = decode();
      return TsFunctionExprNode::CreateCall(this, def, std::move(args));
    }
    default:
      // No node stands for a cell offset or the list operator.
      throw EExprParser(Format("Unsupported element kind %d in token list", static_cast<int>(e.Kind)));
  }
}

// --- tokens of the worksheet's formula copy ---

namespace {

// The element's fields as the token's payload.
template <typename T>
void Put(std::string& out, const T& v) {
  // Writes the raw bytes of the value in the machine's own layout, which Get reads back the same
  // way.
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void PutText(std::string& out, const std::string& s) {
  // A text is written as its length in 4 bytes, followed by its bytes.
  Put(out, static_cast<uint32_t>(s.size()));
  out += s;
}
template <typename T>
void Get(std::string_view& in, T& v) {
  // A payload that is too short throws instead of reading past the token's data.
  if (in.size() < sizeof v) throw EExprParser("Damaged formula token");
  std::memcpy(&v, in.data(), sizeof v);
  in.remove_prefix(sizeof v);
}
void GetText(std::string_view& in, std::string& s) {
  uint32_t n;
  Get(in, n);
  if (in.size() < n) throw EExprParser("Damaged formula token");
  s = std::string(in.substr(0, n));
  in.remove_prefix(n);
}

}  // namespace

TsFormulaTokens TsExpressionParser::ExportTokens() const {
  // The shift serves this export only: the parser's own text stays unshifted.
  TScopeExit unshift([this] { const_cast<TsExpressionParser*>(this)->ClearBaseCells(); });
  TsFormulaTokens tokens;
  // Each element becomes one token, with its fields in a fixed order that ImportTokens must read
  // back in the same order and sizes.
  for (const TsFormulaElement& e : ExportRpnFormula()) {
    TsFormulaToken t;
    t.Kind = e.Kind;
    t.Is3DReference = e.Kind == ekCell3D || e.Kind == ekCellRef3D || e.Kind == ekCellRange3D;
    t.SheetIndex = e.Sheet;
    // SheetIndex2 is -1 for every kind except a 3-D range.
    t.SheetIndex2 = e.Kind == ekCellRange3D ? e.Sheet2 : -1;
    Put(t.Data, e.Row);
    Put(t.Data, e.Row2);
    Put(t.Data, e.Col);
    Put(t.Data, e.Col2);
    Put(t.Data, e.DoubleValue);
    Put(t.Data, e.IntValue);
    Put(t.Data, e.RelFlags.ToBits());
    Put(t.Data, e.ParamsNum);
    PutText(t.Data, e.StringValue);
    PutText(t.Data, e.FuncName);
    tokens.push_back(std::move(t));
  }
  return tokens;
}

void TsExpressionParser::ImportTokens(const TsFormulaTokens& tokens) {
  TsRPNFormula formula;
  formula.reserve(tokens.size());
  for (const TsFormulaToken& t : tokens) {
    // The stored kind is range-checked before it is cast to the enum.
    if (t.Kind < 0 || t.Kind >= ElementKindCount) throw EExprParser("Damaged formula token");
    TsFormulaElement e;
    e.Kind = static_cast<TsElementKind>(t.Kind);
    e.Sheet = t.SheetIndex;
    e.Sheet2 = t.SheetIndex2;
    std::string_view in = t.Data;
    uint8_t flags;
    Get(in, e.Row);
    Get(in, e.Row2);
    Get(in, e.Col);
    Get(in, e.Col2);
    Get(in, e.DoubleValue);
    Get(in, e.IntValue);
    Get(in, flags);
    Get(in, e.ParamsNum);
    GetText(in, e.StringValue);
    GetText(in, e.FuncName);
    // The flags were read as one byte and are turned back into the set here.
    e.RelFlags = TsRelFlags::FromBits(flags);
    formula.push_back(std::move(e));
  }
  // Decoding and validation are left to ImportRpnFormula, which leaves the parser without a tree
  // when either one fails.
  ImportRpnFormula(formula);
}
