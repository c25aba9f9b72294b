// Result setters and operand conversions of the formula engine.
#include "sheet/formula/ExprResults.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cwctype>
#include <limits>
#include <locale.h>

#include "app/DateUtils.h"
#include "app/SysUtils.h"
#include "sheet/Cell.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formula/ExpressionParser.h"

namespace {

// The workbook of the evaluation running on this thread, for its serials.
thread_local const TsWorkbook* DatesWorkbook = nullptr;
// The cell of the formula being calculated on this thread.
thread_local bool FormulaCellSet = false;
// FormulaCellRow and FormulaCellCol mean something only while FormulaCellSet is true.
// TsFormulaCellScope sets all three together and restores them together.
thread_local uint32_t FormulaCellRow = 0, FormulaCellCol = 0;

// Falls back to the default settings when the result has no worksheet, or when its worksheet
// reports no workbook.
const TFormatSettings& WorkbookSettingsOf(const TsExpressionResult& r) {
  const TsWorkbook* book = r.Worksheet ? r.Worksheet->Workbook() : nullptr;
  return book ? book->FormatSettings() : DefaultFormatSettings();
}

// Text that TryStrToInt rejects yields 0 and raises no error, so callers cannot tell such text
// from a real zero.
int32_t TextAsInteger(std::string_view text) {
  int v = 0;
  return TryStrToInt(text, v) ? v : 0;
}

// Truncates toward zero and saturates instead of failing. For example, 3e9 gives 2147483647, -3e9
// gives the int32 minimum, and NaN gives 0.
int32_t ClampToInt32(double x) {
  int32_t v = 0;
  if (TruncToInt32(x, v)) return v;
  if (std::isnan(x)) return 0;
  return x < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
}

// The value of a boolean, integer, float or date/time result (its serial).
bool PlainNumber(const TsExpressionResult& r, double& v) {
  // A date/time goes through EngineSerial, so under a shifting workbook scope it yields that
  // workbook's serial. Strings, cells and every other kind return false.
  switch (r.ResultType) {
    case rtBoolean: v = r.ResBoolean ? 1.0 : 0.0; return true;
    case rtInteger: v = static_cast<double>(r.ResInteger); return true;
    case rtFloat: v = r.ResFloat; return true;
    case rtDateTime: v = EngineSerial(r.ResFloat); return true;
    default: return false;
  }
}

// Keeps the text after the first marker. A string with no marker is returned whole.
std::string_view HyperlinkShownText(std::string_view s) {
  const size_t p = s.find(HyperlinkNameMarker);
  return p == std::string_view::npos ? s : s.substr(p + HyperlinkNameMarker.size());
}

// A plain number under the settings: digits may be grouped by their
// thousands separator (1,000), and the settings' currency may stand before
// it ($5).
bool PlainNumberText(std::string_view t, const TFormatSettings& fs, double& value) {
  // The whole text is tried as an ordinary float first. The grouping and currency handling below
  // is reached only when that fails.
  if (TryStrToFloat(t, value, fs)) return true;
  bool negative = false;
  // One leading sign is taken off here and applied again at the end, so "-$1,000" yields -1000.
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negative = t[0] == '-';
    t = TrimView(t.substr(1));
  }
  // A currency string counts only at the very start, after the optional sign.
  const bool currency = !fs.CurrencyString.empty() && StartsStr(fs.CurrencyString, t);
  if (currency) t = TrimView(t.substr(fs.CurrencyString.size()));
  // Groups of three digits between the separators, before any decimal mark.
  std::string plain;
  size_t digits = 0;
  bool grouped = false, point = false;
  for (char c : t) {
    // A thousands separator counts only before the decimal mark, and only when it differs from
    // that mark. The first group may have 1 to 3 digits and each later group exactly 3. So
    // "12,345" passes, while "1234,567" fails here because the first group has 4 digits.
    if (!point && c == fs.ThousandSeparator && c != fs.DecimalSeparator) {
      if (digits == 0 || digits > 3 || (grouped && digits != 3)) return false;
      grouped = true;
      digits = 0;
      continue;
    }
    // The decimal mark closes the grouping, so the group just before it must also have exactly 3
    // digits.
    if (!point && c == fs.DecimalSeparator) {
      if (grouped && digits != 3) return false;
      point = true;
    } else if (!point && c >= '0' && c <= '9') {
      ++digits;
    }
    // Any other character is kept, and the final TryStrToFloat rejects it.
    plain += c;
  }
  // This path succeeds only for grouped or currency text; other forms were already decided by the
  // first TryStrToFloat. The last group still needs 3 digits, so "1,23" fails.
  if ((grouped && !point && digits != 3) || (!grouped && !currency)) return false;
  // A second sign is refused, so "--5" and "$-5" are not numbers.
  if (plain.empty() || plain[0] == '-' || plain[0] == '+' || !TryStrToFloat(plain, value, fs)) return false;
  if (negative) value = -value;
  return true;
}

// A number text read under the settings first (a cell's text as its
// workbook writes numbers), then with "." as the decimal mark; a trailing
// "%" makes it a percentage.
bool NumberText(std::string_view t, const TFormatSettings& fs, double& value) {
  // The given settings are tried first, then the engine's own settings, so "1.5" can still be read
  // under a comma-decimal workbook.
  if (PlainNumberText(t, fs, value) || PlainNumberText(t, EngineFormatSettings(), value)) return true;
  // The size check keeps a lone "%" from being read. Only one "%" is removed, so "50%" gives 0.5.
  if (t.size() > 1 && t.back() == '%') {
    const std::string_view n = TrimView(t.substr(0, t.size() - 1));
    if (PlainNumberText(n, fs, value) || PlainNumberText(n, EngineFormatSettings(), value)) {
      value /= 100;
      return true;
    }
  }
  return false;
}

bool TextNumberUnder(std::string_view text, const TFormatSettings& fs, double& value) {
  const std::string_view t = TrimView(text);
  // Empty or all-blank text is never a number.
  if (t.empty()) return false;
  if (NumberText(t, fs, value)) return true;
  // Only a text with a date's or a time's separator can be one.
  if (t.find_first_of("-/.: ") == std::string_view::npos && t.find(fs.DateSeparator) == std::string_view::npos)
    return false;
  TDateTime d = 0;
  // ISO form is tried before the engine settings. The parsed value becomes a serial through
  // EngineSerial, so it follows the active dates scope.
  if (!TryStrToDateTime(t, d, TFormatSettings::Iso()) && !TryStrToDateTime(t, d, EngineFormatSettings())) return false;
  value = EngineSerial(d);
  return true;
}

// NaN marks unreadable text. ResultsToFloatArray turns it into errWrongType, and SetFloatResult
// does the same.
double TextNumberOr(std::string_view text, const TFormatSettings& fs) {
  double v = 0;
  return TextNumberUnder(text, fs, v) ? v : std::nan("");
}

// The text is trimmed and compared without case. Any other text gives errWrongType and leaves
// value unchanged.
TsErrorValue TextCondition(std::string_view text, bool& value) {
  const std::string_view t = TrimView(text);
  if (SameText(t, "TRUE")) value = true;
  else if (SameText(t, "FALSE")) value = false;
  else return errWrongType;
  return errOK;
}

// Language-neutral Unicode lower case.
locale_t Utf8Locale() {
  // The locale is built once and shared by every caller. When "C.UTF-8" cannot be created, the "C"
  // locale is used instead.
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return loc;
}

// The next code point of a UTF-8 text from p (a stray byte stands for itself).
char32_t NextCodePoint(std::string_view s, size_t& p) {
  // Decodes by masking the lead byte's marker bits and then adding 6 bits per continuation byte.
  // For example, 0xC3 0xA9 gives (0x03<<6)|0x29 = 0xE9. Decoding stops early at the end of the
  // text or at a byte IsUtf8LeadByte accepts, keeping the bits gathered so far.
  const auto b = static_cast<unsigned char>(s[p++]);
  if (b < 0x80) return b;
  int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  char32_t c = more == 3 ? b & 0x07 : more == 2 ? b & 0x0F : b & 0x1F;
  // A continuation byte met on its own is returned as its byte value.
  if (more == 0) return b;
  for (; more > 0 && p < s.size() && !IsUtf8LeadByte(s[p]); --more) c = (c << 6) | (static_cast<unsigned char>(s[p++]) & 0x3F);
  return c;
}

char32_t FoldCase(char32_t c) {
  // ASCII letters are folded directly without the locale call. Other code points go through
  // towlower_l.
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), Utf8Locale()));
}

std::u32string FoldedCodePoints(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  // Each code point produces exactly one folded value. The byte count used for reserve is an upper
  // bound on their number.
  for (size_t p = 0; p < s.size();) out.push_back(FoldCase(NextCodePoint(s, p)));
  return out;
}

}  // namespace

// The previous workbook is saved so nested scopes restore it. Only a workbook whose ShiftsSerials
// is true is installed; otherwise the serial conversions below act as the identity.
TsEngineDatesScope::TsEngineDatesScope(const TsWorkbook* workbook) : FSaved(DatesWorkbook) {
  DatesWorkbook = workbook && workbook->ShiftsSerials() ? workbook : nullptr;
}

// Restores the outer scope's workbook, or null at the outermost level.
TsEngineDatesScope::~TsEngineDatesScope() { DatesWorkbook = FSaved; }

// With no shifting workbook in scope, a date-time value is already its serial.
double EngineSerial(double dateTime) {
  return DatesWorkbook ? DatesWorkbook->SerialOfDateTime(dateTime, nullptr) : dateTime;
}

// Goes from serial back to date-time by adding the workbook's shift for that serial. The shift is
// 0 outside a shifting scope.
double EngineDateTime(double serial) { return serial + EngineDateShift(serial); }

double EngineDateShift(double serial) { return DatesWorkbook ? DatesWorkbook->DateShiftOfSerial(serial) : 0; }

// True only under a workbook with 1900 serials and only for values in [0, 1).
bool EngineExcelDayZero(double dateTime) {
  return DatesWorkbook && DatesWorkbook->Excel1900Serials() && dateTime >= 0 && dateTime < 1;
}

// The outer cell is saved first, so a nested formula calculation restores it on exit.
TsFormulaCellScope::TsFormulaCellScope(uint32_t row, uint32_t col)
    : FSavedSet(FormulaCellSet), FSavedRow(FormulaCellRow), FSavedCol(FormulaCellCol) {
  FormulaCellSet = true;
  FormulaCellRow = row;
  FormulaCellCol = col;
}

TsFormulaCellScope::~TsFormulaCellScope() {
  FormulaCellSet = FSavedSet;
  FormulaCellRow = FSavedRow;
  FormulaCellCol = FSavedCol;
}

// Row and column are always written, even when no cell is set. The return value alone tells
// whether they are meaningful.
bool FormulaCell(uint32_t& row, uint32_t& col) {
  row = FormulaCellRow;
  col = FormulaCellCol;
  return FormulaCellSet;
}

// Only a date/time cell under a shifting workbook is converted, using the number format of the
// cell's format. Every other cell returns its stored number unchanged.
double CellNumber(const TCell& cell) {
  if (cell.ContentKind != ckDateTime || !DatesWorkbook) return cell.NumberValue;
  const TsWorkbook& book = *DatesWorkbook;
  return book.SerialOfDateTime(cell.NumberValue,
                               book.NumberFormatAt(book.GetPointerToCellFormat(cell.FormatIndex)->NumberFormatIndex));
}

// Truncates toward zero, so -1.7 gives -1. The range test is written so that NaN fails it.
bool TruncToInt32(double x, int32_t& out) {
  const double t = std::trunc(x);
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) return false;  // also NaN
  out = static_cast<int32_t>(t);
  return true;
}

// Converts a float to text with an exponent always signed and at least two digits, so "1E20"
// becomes "1E+20" and "1.5E-7" becomes "1.5E-07". Text with no "E" is returned unchanged.
std::string NumberResultText(double value) {
  std::string s = FloatToStr(value, DefaultFormatSettings());
  // A spreadsheet writes an exponent with its sign and two digits at least:
  // 1E+20, 1.5E-07.
  const size_t e = s.find('E');
  if (e == std::string::npos) return s;
  std::string exponent = s.substr(e + 1);
  const char sign = exponent[0] == '-' ? '-' : '+';
  if (exponent[0] == '-' || exponent[0] == '+') exponent.erase(0, 1);
  if (exponent.size() < 2) exponent.insert(0, 1, '0');
  return s.substr(0, e + 1) + sign + exponent;
}

// Each setter changes only the type tag and its own value field; other fields keep whatever they
// held.
void SetBooleanResult(TsExpressionResult& r, bool value) {
  r.ResultType = rtBoolean;
  r.ResBoolean = value;
}

void SetIntegerResult(TsExpressionResult& r, int64_t value) {
  r.ResultType = rtInteger;
  r.ResInteger = value;
}

// NaN becomes errWrongType and infinity becomes errOverflow, so a finite float is never stored as
// one of those values.
void SetFloatResult(TsExpressionResult& r, double value) {
  if (std::isnan(value)) return SetErrorResult(r, errWrongType);
  if (std::isinf(value)) return SetErrorResult(r, errOverflow);
  r.ResultType = rtFloat;
  r.ResFloat = value;
}

void SetPowerResult(TsExpressionResult& r, double base, double exponent) {
  // 0^0 gives errOverflow, and 0 raised to a negative power gives errDivideByZero.
  if (base == 0 && exponent <= 0) return SetErrorResult(r, exponent == 0 ? errOverflow : errDivideByZero);
  // A negative base with a fractional exponent is refused, so (-8)^(1/3) is an error rather than a
  // real root. A pow overflow to infinity becomes errOverflow through SetFloatResult.
  if (base < 0 && exponent != std::trunc(exponent)) return SetErrorResult(r, errOverflow);
  const double v = std::pow(base, exponent);
  if (std::isnan(v)) return SetErrorResult(r, errOverflow);
  SetFloatResult(r, v);
}

// Unlike SetFloatResult, this setter stores the value without checking for NaN or infinity.
void SetDateTimeResult(TsExpressionResult& r, double value) {
  r.ResultType = rtDateTime;
  r.ResFloat = value;
}

// A string's byte count is at least its code-point count, so Utf8Length runs only when the bytes
// already exceed the limit.
void SetStringResult(TsExpressionResult& r, std::string value) {
  // A code point takes at least one byte: only a long text is counted.
  if (value.size() > MaxResultTextLength && Utf8Length(value) > MaxResultTextLength)
    return SetErrorResult(r, errWrongType);
  r.ResultType = rtString;
  r.ResString = std::move(value);
}

void SetErrorResult(TsExpressionResult& r, TsErrorValue value) {
  r.ResultType = rtError;
  r.ResError = value;
}

void SetEmptyResult(TsExpressionResult& r) { r.ResultType = rtEmpty; }

// Returns null for anything but a cell reference with a worksheet, or when LookupCell finds no
// cell there.
TCell* ResultCell(const TsExpressionResult& r) {
  if (r.ResultType != rtCell || !r.Worksheet) return nullptr;
  return r.Worksheet->LookupCell(r.ResRow, r.ResCol);
}

// A referenced cell that is missing, empty, or holds empty text counts as empty, as does an empty
// string.
bool ResultIsEmpty(const TsExpressionResult& r) {
  switch (r.ResultType) {
    case rtEmpty: return true;
    case rtString: return r.ResString.empty();
    case rtCell: {
      const TCell* cell = ResultCell(r);
      return !cell || cell->ContentKind == ckEmpty || (cell->ContentKind == ckText && cell->Text().empty());
    }
    default: return false;
  }
}

// Only a string result or a cell holding text counts. A number cell does not.
bool ResultIsString(const TsExpressionResult& r) {
  if (r.ResultType == rtString) return true;
  const TCell* cell = ResultCell(r);
  return cell && cell->ContentKind == ckText;
}

// Only a real boolean gives true. A number cell holding 1 gives false.
bool ResultAsBoolean(const TsExpressionResult& r) {
  if (r.ResultType == rtBoolean) return r.ResBoolean;
  const TCell* cell = ResultCell(r);
  return cell && cell->ContentKind == ckBoolean && cell->BoolValue;
}

// An error cell whose value is errOK is not reported as an error.
bool ResultError(const TsExpressionResult& r, TsErrorValue& error) {
  if (r.ResultType == rtError) {
    error = r.ResError;
    return true;
  }
  if (r.ResultType != rtCell) return false;
  const TCell* cell = ResultCell(r);
  if (!cell || cell->ContentKind != ckError || cell->ErrorValue == errOK) return false;
  error = cell->ErrorValue;
  return true;
}

TsErrorValue ResultAsCondition(const TsExpressionResult& r, bool& value) {
  // Value is reset first, so every error, empty and missing-argument path leaves it false.
  value = false;
  switch (r.ResultType) {
    case rtError: return r.ResError;
    case rtBoolean: value = r.ResBoolean; return errOK;
    case rtInteger: value = r.ResInteger != 0; return errOK;
    case rtFloat:
    case rtDateTime: value = r.ResFloat != 0; return errOK;
    case rtEmpty:
    case rtMissingArg: return errOK;
    case rtString: return TextCondition(r.ResString, value);
    case rtHyperlink: return TextCondition(HyperlinkShownText(r.ResString), value);
    case rtCell: {
      const TCell* cell = ResultCell(r);
      if (!cell) return errOK;
      switch (cell->ContentKind) {
        case ckNumber:
        case ckDateTime: value = cell->NumberValue != 0; return errOK;
        case ckBoolean: value = cell->BoolValue; return errOK;
        case ckText: return cell->Text().empty() ? errOK : TextCondition(cell->Text(), value);
        case ckError: return cell->ErrorValue == errOK ? errOK : cell->ErrorValue;
        default: return errOK;
      }
    }
    // Ranges and any other kinds cannot be a single condition.
    default: return errWrongType;
  }
}

// Never fails: 64-bit integers and floats saturate to int32, date/times use their serial, and
// unreadable text gives 0.
int32_t ResultAsInteger(const TsExpressionResult& r) {
  switch (r.ResultType) {
    case rtBoolean: return r.ResBoolean ? 1 : 0;
    case rtInteger:
      return static_cast<int32_t>(std::clamp<int64_t>(r.ResInteger, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
    case rtFloat: return ClampToInt32(r.ResFloat);
    case rtDateTime: return ClampToInt32(EngineSerial(r.ResFloat));
    case rtString: return TextAsInteger(r.ResString);
    case rtHyperlink: return TextAsInteger(r.ResString);
    case rtCell: {
      const TCell* cell = ResultCell(r);
      if (!cell) return 0;
      switch (cell->ContentKind) {
        case ckNumber:
        case ckDateTime: return ClampToInt32(CellNumber(*cell));
        case ckText: return TextAsInteger(cell->Text());
        case ckBoolean: return cell->BoolValue ? 1 : 0;
        default: return 0;
      }
    }
    default: return 0;
  }
}

// Only numeric values can fail here, when they are NaN or out of int32 range. Every other kind is
// handed to ResultAsInteger and succeeds.
bool TryResultAsInteger(const TsExpressionResult& r, int32_t& value) {
  double x = 0;
  switch (r.ResultType) {
    case rtInteger: x = static_cast<double>(r.ResInteger); break;
    case rtFloat: x = r.ResFloat; break;
    case rtDateTime: x = EngineSerial(r.ResFloat); break;
    case rtCell: {
      const TCell* cell = ResultCell(r);
      if (!cell || (cell->ContentKind != ckNumber && cell->ContentKind != ckDateTime)) {
        value = ResultAsInteger(r);
        return true;
      }
      x = CellNumber(*cell);
      break;
    }
    default: value = ResultAsInteger(r); return true;
  }
  return TruncToInt32(x, value);
}

// String results are read with the default settings, but a text cell is read with its workbook's
// settings. Errors, ranges and unreadable text give NaN.
double ResultAsFloat(const TsExpressionResult& r) {
  double plain = 0;
  if (PlainNumber(r, plain)) return plain;
  switch (r.ResultType) {
    case rtString: return TextNumberOr(r.ResString, DefaultFormatSettings());
    case rtHyperlink: return TextNumberOr(HyperlinkShownText(r.ResString), DefaultFormatSettings());
    case rtCell: {
      const TCell* cell = ResultCell(r);
      if (!cell) return 0.0;
      switch (cell->ContentKind) {
        case ckNumber:
        case ckDateTime: return CellNumber(*cell);
        case ckText: return cell->Text().empty() ? 0.0 : TextNumberOr(cell->Text(), WorkbookSettingsOf(r));
        case ckBoolean: return cell->BoolValue ? 1.0 : 0.0;
        case ckError: return std::nan("");
        default: return 0.0;
      }
    }
    // A range where one value is wanted is none.
    case rtCellRange:
    case rtError: return std::nan("");
    default: return 0.0;
  }
}

// Values that are already date/times are passed through unconverted. Anything else is taken as a
// serial and shifted into a date-time, with NaN kept as NaN.
double ResultAsDateTime(const TsExpressionResult& r) {
  if (r.ResultType == rtDateTime) return r.ResFloat;
  if (const TCell* cell = ResultCell(r); cell && cell->ContentKind == ckDateTime) return cell->NumberValue;
  const double x = ResultAsFloat(r);
  return std::isnan(x) ? x : EngineDateTime(x);
}

std::string ResultAsString(const TsExpressionResult& r) {
  switch (r.ResultType) {
    case rtBoolean: return r.ResBoolean ? "TRUE" : "FALSE";
    // An integer is written with std::to_string, while floats go through NumberResultText.
    case rtInteger: return std::to_string(r.ResInteger);
    case rtFloat: return NumberResultText(r.ResFloat);
    // A date or time joined to a text shows as its day serial, not as nothing.
    case rtDateTime: return NumberResultText(EngineSerial(r.ResFloat));
    case rtString: return r.ResString;
    case rtHyperlink: return std::string(HyperlinkShownText(r.ResString));
    case rtCell: {
      const TCell* cell = ResultCell(r);
      if (!cell) return {};
      switch (cell->ContentKind) {
        case ckNumber:
        case ckDateTime: return NumberResultText(CellNumber(*cell));
        case ckText: return std::string(cell->Text());
        case ckBoolean: return cell->BoolValue ? "TRUE" : "FALSE";
        default: return {};
      }
    }
    default: return {};
  }
}

// Values are cleared at the start. After a failure they hold whatever was gathered before the
// error.
bool ResultsToFloatArray(const TsExprParameterArray& args, std::vector<double>& values, TsErrorValue& error) {
  error = errOK;
  values.clear();
  // Only the cells that hold numbers count; the first error is the answer.
  const auto addCell = [&](const TCell& cell) {
    switch (cell.ContentKind) {
      case ckNumber:
      case ckDateTime: values.push_back(CellNumber(cell)); return true;
      case ckError:
        if (cell.ErrorValue == errOK) return true;
        error = cell.ErrorValue;
        return false;
      default: return true;
    }
  };
  for (const TsExpressionResult& a : args) {
    switch (a.ResultType) {
      case rtError: error = a.ResError; return false;
      case rtCellRange: {
        const TsWorkbook* book = a.Worksheet ? a.Worksheet->Workbook() : nullptr;
        if (!book) break;
        // Walks the sheets ResSheet through ResSheet2 of a 3-D reference. A sheet index with no
        // worksheet is skipped.
        for (int32_t s = a.ResSheet; s <= a.ResSheet2; ++s) {
          const TsWorksheet* sheet = book->WorksheetAt(s);
          if (!sheet) continue;
          for (const TCell* cell : sheet->Cells().RangeEnumerator(a.ResRow, a.ResCol, a.ResRow2, a.ResCol2))
            if (!addCell(*cell)) return false;
        }
        break;
      }
      case rtCell:
        if (const TCell* cell = ResultCell(a); cell && !addCell(*cell)) return false;
        break;
      case rtBoolean:
      case rtInteger:
      case rtFloat:
      case rtDateTime:
      case rtString:
      case rtHyperlink: {
        const double x = ResultAsFloat(a);
        // A directly passed string that cannot be read as a number fails the whole array with
        // errWrongType.
        if (std::isnan(x)) {
          error = errWrongType;
          return false;
        }
        values.push_back(x);
        break;
      }
      default: break;
    }
  }
  return true;
}

bool TextAsNumber(std::string_view text, double& value) {
  return TextNumberUnder(text, DefaultFormatSettings(), value);
}

bool NumbersEqual(double x, double y) {
  // The tolerance is 2^-48 of the larger magnitude, so 1 and 1+2^-50 compare equal. The exact test
  // handles equal infinities.
  return x == y || std::fabs(x - y) <= std::max(std::fabs(x), std::fabs(y)) * 0x1p-48;
}

// Folded code points are compared one by one. When one text runs out first it sorts first, so
// "abc" against "ABCD" gives -1.
int CompareTextNoCase(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = FoldCase(NextCodePoint(a, i)), y = FoldCase(NextCodePoint(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  return j < b.size() ? -1 : 0;
}

bool WildcardMatch(std::string_view pattern, std::string_view text) {
  // The pattern as items: a plain code point, or "*" or "?" unescaped.
  struct TItem {
    char32_t Char;
    bool Wild;
  };
  std::vector<TItem> items;
  for (size_t p = 0; p < pattern.size();) {
    char32_t c = NextCodePoint(pattern, p);
    // "~" takes the next code point as a plain character, so "~*" matches a literal star. A "~" at
    // the end of the pattern is itself a plain character.
    if (c == '~' && p < pattern.size()) items.push_back({FoldCase(NextCodePoint(pattern, p)), false});
    else items.push_back({FoldCase(c), c == '*' || c == '?'});
  }
  const std::u32string t = FoldedCodePoints(text);
  size_t pi = 0, ti = 0, star = std::string::npos, mark = 0;
  while (ti < t.size()) {
    // The latest star and the text position it starts at are recorded, so a later mismatch can
    // return there.
    if (pi < items.size() && items[pi].Wild && items[pi].Char == '*') {
      star = pi++;
      mark = ti;
    } else if (pi < items.size() && (items[pi].Wild || items[pi].Char == t[ti])) {
      ++pi;
      ++ti;
    } else if (star != std::string::npos) {
      // On a mismatch, the last star takes one more code point and matching resumes just after it.
      pi = star + 1;
      ti = ++mark;
    } else {
      return false;
    }
  }
  while (pi < items.size() && items[pi].Wild && items[pi].Char == '*') ++pi;
  return pi == items.size();
}
