#include "sheet/NumFormatRender.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "app/DateUtils.h"
#include "app/SysUtils.h"
#include "sheet/ReadLimits.h"
#include "sheet/SpreadsheetErrors.h"

int64_t RoundAwayFromZero(double x) {
  return static_cast<int64_t>(x > 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5));
}

namespace {

constexpr double MaxInt64AsDouble = 9.223372036854776e18;
// 0001-01-01 and 32767-12-31: days outside show as their plain serial number.
constexpr int64_t FirstDayShownAsDate = -693593;
constexpr int64_t LastDayShownAsDate = 11274306;

template <typename T>
T FloorDiv(T a, T b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// The decimal digits of a positive finite double rounded to 15 significant
// digits, as spreadsheet programs keep numbers: value = 0.D1D2..Dn x 10^(Exp+1),
// no trailing zeros.
struct TDecimal {
  char Digits[24];
  int Count = 0;
  int Exp = 0;  // decimal exponent of the first digit
};

// Reads to_chars' scientific text "d.ddde-05".
void ParseScientific(const char* p, const char* end, TDecimal& d) {
  d.Count = 0;
  for (; p < end && *p != 'e'; ++p)
    if (*p != '.') d.Digits[d.Count++] = *p;
  ++p;  // 'e'
  bool neg = *p == '-';
  ++p;
  int e = 0;
  for (; p < end; ++p) e = e * 10 + (*p - '0');
  d.Exp = neg ? -e : e;
  while (d.Count > 1 && d.Digits[d.Count - 1] == '0') --d.Count;
}

void ToDecimal(double v, TDecimal& d) {
  char buf[40];
  // The shortest text that reads back as v has the same digits as v rounded
  // to 15 digits whenever it has at most 15 of them (any 15-digit decimal
  // survives the trip through a normal double): the common, fast case.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  ParseScientific(buf, r.ptr, d);
  // Subnormal numbers carry fewer than 15 digits of precision: round them.
  if (d.Count > 15 || v < std::numeric_limits<double>::min()) {
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    ParseScientific(buf, r.ptr, d);
  }
}

// The digits of v (positive, finite) when v is an integer below 10^15 over
// 10^k for a small k, as amounts and measures are: no search for the shortest
// text. Two decimals of at most 15 significant digits never read back as the
// same double, so these are the digits ToDecimal finds. False otherwise.
bool FewDecimalsToDecimal(double v, TDecimal& d) {
  static constexpr double Pow10[] = {1, 1E1, 1E2, 1E3, 1E4, 1E5, 1E6, 1E7, 1E8};
  for (int k = 1; k < static_cast<int>(std::size(Pow10)); ++k) {
    const double scaled = v * Pow10[k];
    if (!(scaled < 1E15)) return false;
    const double n = std::round(scaled);
    if (n / Pow10[k] != v) continue;
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(n));
    const int len = static_cast<int>(r.ptr - buf);
    int count = len;
    while (count > 1 && buf[count - 1] == '0') --count;
    std::memcpy(d.Digits, buf, static_cast<size_t>(count));
    d.Count = count;
    d.Exp = len - 1 - k;
    return true;
  }
  return false;
}

// Keeps the digits down to position 10^lowestExp, rounding half away from
// zero; may leave no digit (the value rounded to 0).
void RoundDecimalAt(TDecimal& d, int lowestExp) {
  int keep = d.Exp - lowestExp + 1;
  if (keep >= d.Count) return;
  if (keep < 0) {
    d.Count = 0;
    return;
  }
  bool up = d.Digits[keep] >= '5';
  d.Count = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.Digits[i] == '9') --i;
    if (i < 0) {
      // 999.5 -> 1000: one digit '1' a place higher.
      d.Digits[0] = '1';
      d.Count = 1;
      d.Exp += 1;
      return;
    }
    d.Digits[i]++;
    d.Count = i + 1;
  }
  while (d.Count > 0 && d.Digits[d.Count - 1] == '0') --d.Count;
}

// The digits of v (positive, finite) rounded half up at position
// 10^lowestExp, or with significant > 0 to that many significant digits. As
// spreadsheet programs show it, the rounding works on the shortest text that
// reads back as v ('1.005' gives '1.01'); digits from the 16th significant
// one on are those of v rounded to 15 digits (zeros).
void RoundedDecimal(double v, int lowestExp, int significant, TDecimal& d) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  ParseScientific(buf, r.ptr, d);
  if (significant > 0) lowestExp = d.Exp - significant + 1;
  if (d.Exp - lowestExp + 1 >= 15 && (d.Count > 15 || v < std::numeric_limits<double>::min())) {
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    ParseScientific(buf, r.ptr, d);
    if (significant > 0) lowestExp = d.Exp - significant + 1;
  }
  RoundDecimalAt(d, lowestExp);
}

char DigitAt(const TDecimal& d, int exp) {
  int idx = d.Exp - exp;
  return idx >= 0 && idx < d.Count ? d.Digits[idx] : '0';
}

// v >= 0 rounded to n decimals in positional notation: integer digits into
// intPart, the n decimals into frac.
void FixedDigits(double v, int n, std::string& intPart, std::string& frac) {
  intPart.clear();
  frac.clear();
  TDecimal d;
  if (v == 0 || !std::isfinite(v)) {
    d.Count = 0;
  } else {
    RoundedDecimal(v, -n, 0, d);
  }
  if (d.Count == 0 || d.Exp < 0) {
    intPart = "0";
  } else {
    for (int e = d.Exp; e >= 0; --e) intPart += DigitAt(d, e);
  }
  for (int e = -1; e >= -n; --e) frac += d.Count == 0 ? '0' : DigitAt(d, e);
}

std::string IntegerText(double v) {
  std::string i, f;
  FixedDigits(std::fabs(v), 0, i, f);
  return i;
}

}  // namespace

size_t FormatGeneralNumberTo(char* buf, double value, char decimalSeparator) {
  char* p = buf;
  if (std::isnan(value)) return 0;
  if (value < 0) *p++ = '-';
  double v = std::fabs(value);
  if (std::isinf(v)) {
    std::memcpy(p, "INF", 3);
    return static_cast<size_t>(p + 3 - buf);
  }
  if (v == 0) {
    buf[0] = '0';
    return 1;
  }
  // Whole numbers below 10^15 show all their digits: no rounding to do.
  if (v < 1E15 && v == std::trunc(v)) return static_cast<size_t>(std::to_chars(p, p + 16, static_cast<int64_t>(v)).ptr - buf);
  TDecimal d;
  if (!FewDecimalsToDecimal(v, d)) ToDecimal(v, d);
  if (d.Exp > -6 && d.Exp < 15) {
    if (d.Exp >= 0) {
      for (int e = d.Exp; e >= 0; --e) *p++ = DigitAt(d, e);
      if (d.Count > d.Exp + 1) {
        *p++ = decimalSeparator;
        for (int i = d.Exp + 1; i < d.Count; ++i) *p++ = d.Digits[i];
      }
    } else {
      *p++ = '0';
      *p++ = decimalSeparator;
      for (int e = -1; e > d.Exp; --e) *p++ = '0';
      for (int i = 0; i < d.Count; ++i) *p++ = d.Digits[i];
    }
  } else {
    *p++ = d.Digits[0];
    if (d.Count > 1) {
      *p++ = decimalSeparator;
      for (int i = 1; i < d.Count; ++i) *p++ = d.Digits[i];
    }
    // The exponent as spreadsheet programs write it: its sign, and two
    // digits at least ('1E+20', '1.5E-07').
    *p++ = 'E';
    *p++ = d.Exp < 0 ? '-' : '+';
    const int e = d.Exp < 0 ? -d.Exp : d.Exp;
    if (e < 10) *p++ = '0';
    p = std::to_chars(p, p + 4, e).ptr;
  }
  return static_cast<size_t>(p - buf);
}

std::string FormatGeneralNumber(double value, const TFormatSettings& settings) {
  char buf[GeneralNumberBufSize];
  return std::string(buf, FormatGeneralNumberTo(buf, value, settings.DecimalSeparator));
}

void ApproximateFraction(double value, int64_t maxDenominator, int64_t& numerator, int64_t& denominator) {
  if (std::fabs(value) > MaxInt64AsDouble) throw ESpreadsheetError("Range error");
  const bool negative = value < 0;
  const long double x = std::fabs(value);
  const int64_t m = std::max<int64_t>(1, maxDenominator - 1);  // denominators below maxDenominator
  // Convergents p1/q1 (and the one before, p0/q0) of the continued fraction
  // of x, as long as their denominators fit.
  int64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  long double r = x;
  for (;;) {
    const long double a = std::floor(r);
    if (q1 != 0 && a > static_cast<long double>((m - q0) / q1)) break;
    if (a * static_cast<long double>(p1) + static_cast<long double>(p0) > static_cast<long double>(MaxInt64AsDouble)) break;
    const auto n = static_cast<int64_t>(a);
    const int64_t p2 = n * p1 + p0, q2 = n * q1 + q0;
    p0 = p1;
    q0 = q1;
    p1 = p2;
    q1 = q2;
    const long double f = r - a;
    if (f <= 0) break;
    r = 1 / f;
  }
  // The closest fraction with a denominator that fits is that convergent or
  // the semiconvergent between it and the one before, whose denominator is
  // the largest that fits; of two as close, the smaller denominator.
  int64_t p = p1, q = q1;
  if (q1 != 0) {  // always: the first step fits
    int64_t t = (m - q0) / q1;
    // A numerator beyond 64 bits (a large value over many denominator digits) is no choice.
    if (static_cast<long double>(t) * static_cast<long double>(p1) + static_cast<long double>(p0) >
        static_cast<long double>(MaxInt64AsDouble))
      t = 0;
    const int64_t ps = t * p1 + p0, qs = t * q1 + q0;
    const long double e1 = std::fabs(x * static_cast<long double>(q1) - static_cast<long double>(p1)) / static_cast<long double>(q1);
    const long double es = std::fabs(x * static_cast<long double>(qs) - static_cast<long double>(ps)) / static_cast<long double>(qs);
    if (es < e1 || (es == e1 && qs < q1)) {
      p = ps;
      q = qs;
    }
  }
  numerator = negative ? -p : p;
  denominator = q;
}

namespace {

bool IsIntDigit(TsNumFormatToken k) { return k == feIntOptional || k == feIntZero || k == feIntSpace; }
bool IsIntDigitOrGrouped(TsNumFormatToken k) { return IsIntDigit(k) || k == feIntGrouped; }
bool IsDecDigit(TsNumFormatToken k) { return k == feDecZero || k == feDecOptional || k == feDecSpace; }
bool IsNumDigit(TsNumFormatToken k) { return k == feNumOptional || k == feNumSpace || k == feNumZero; }
bool IsDenominator(TsNumFormatToken k) {
  return k == feDenOptional || k == feDenSpace || k == feDenZero || k == feDenFixed;
}
bool IsTextLike(TsNumFormatToken k) {
  return k == feText || k == feSign || k == feSignBracket || k == fePercent || k == feCurrency || k == feSpace ||
         k == feEscaped;
}
bool IsZeroFilling(TsNumFormatToken k) {
  return k == feIntZero || k == feIntGrouped || k == feDecZero || k == feNumZero || k == feDenZero;
}
bool IsSpaceFilling(TsNumFormatToken k) {
  return k == feIntSpace || k == feDecSpace || k == feNumSpace || k == feDenSpace;
}
bool IsOptional(TsNumFormatToken k) {
  return k == feIntOptional || k == feIntSpace || k == feDecOptional || k == feDecSpace || k == feNumOptional ||
         k == feNumSpace || k == feDenOptional || k == feDenSpace;
}

using TGroup = bool (*)(TsNumFormatToken);

// The renderer of one value by one section.
class TSectionRenderer {
public:
  TSectionRenderer(const TsNumFormatSection& section, const TFormatSettings& fs) : S(section), El(section.Elements), FS(fs) {}

  // v >= 0; negative: the section shows the value's minus (or counts a
  // date back); dateShift moves the value of a date or time.
  void Render(double v, bool negative, double dateShift, std::string& out);

private:
  const TsNumFormatSection& S;
  const TsNumFormatElements& El;
  const TFormatSettings& FS;
  double V = 0;
  // Parts of a date/time value.
  int64_t Days = 0;
  int64_t RoundedMSecs = 0;  // the value as rounded for the format, in milliseconds
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, MSec = 0;
  bool PM = false;

  std::string Fit(std::string t, size_t& i, TGroup group, bool decimal, bool grouping) const;
  std::string TextsOf(size_t& i) const;
  std::string IntegerRuns(std::string t, size_t& i, bool grouping);
  std::string FixedRun(size_t& i);
  std::string DecimalOnlyRun(size_t& i);
  bool StartsExponentRun(size_t i) const;
  std::string ExponentRun(size_t& i);
  bool StartsFractionRun(size_t i, int& denominator) const;
  std::string FractionRun(size_t& i, int denominator, bool& zero);
  std::string FitKeepingZero(std::string t, size_t& i, TGroup group) const;
  std::string Denominator(std::string t, size_t& i) const;
  void SplitDateTime(double t);
  bool ShowsDate() const { return Days >= FirstDayShownAsDate && Days <= LastDayShownAsDate; }
  void AppendDateTimeElement(std::string& out, const TsNumFormatElement& e) const;
};

// Fits a digit text to the placeholder run that starts at i.
std::string TSectionRenderer::Fit(std::string t, size_t& i, TGroup group, bool decimal, bool grouping) const {
  size_t first = i;
  size_t end = i;
  while (end < El.size() && group(El[end].Kind)) ++end;
  i = end;
  if (first == end) return t;
  if (!decimal) {
    if (t == "0" && end - first == 1 && IsOptional(El[first].Kind)) t.clear();
    size_t w = 0;
    for (size_t k = end; k-- > first;) {
      const auto& e = El[k];
      if (IsZeroFilling(e.Kind) || IsSpaceFilling(e.Kind)) {
        w += static_cast<size_t>(std::max(0, e.IntValue));
        if (t.size() < w) t.insert(0, w - t.size(), IsZeroFilling(e.Kind) ? '0' : ' ');
      }
    }
    if (grouping && FS.ThousandSeparator != 0) {
      std::string g;
      size_t n = t.size();
      for (size_t k = 0; k < n; ++k) {
        size_t fromRight = n - k;
        if (k > 0 && fromRight % 3 == 0 && t[k - 1] != ' ' && t[k] != ' ') g += FS.ThousandSeparator;
        g += t[k];
      }
      t = std::move(g);
    }
  } else {
    if (t == "0" && IsOptional(El[first].Kind)) t.clear();
    while (!t.empty() && t.back() == '0') t.pop_back();
    size_t w = 0;
    for (size_t k = first; k < end; ++k) {
      const auto& e = El[k];
      if (IsZeroFilling(e.Kind) || IsSpaceFilling(e.Kind)) {
        w += static_cast<size_t>(std::max(0, e.IntValue));
        if (t.size() < w) t.append(w - t.size(), IsZeroFilling(e.Kind) ? '0' : ' ');
      }
    }
  }
  return t;
}

// The texts of the text-like elements from i on.
std::string TSectionRenderer::TextsOf(size_t& i) const {
  std::string s;
  while (i < El.size() && IsTextLike(El[i].Kind)) s += El[i++].TextValue;
  return s;
}

int SumRunLengths(const TsNumFormatElements& el, size_t i, TGroup group) {
  int n = 0;
  for (; i < el.size() && group(el[i].Kind); ++i) n += std::max(0, el[i].IntValue);
  return n;
}

// Literal elements that may stand between integer placeholders ('000-0000').
bool IsPlaceholderLiteral(TsNumFormatToken k) {
  return k == feText || k == feSign || k == feSignBracket || k == feSpace || k == feEscaped || k == feCharWidth;
}

std::string LiteralText(const TsNumFormatElement& e) { return e.Kind == feCharWidth ? std::string(" ") : e.TextValue; }

// The integer digits t over the integer placeholders from i. Placeholder runs
// split by literal text ('00000-0000', '(###) ###-####') share the one
// number: the digits fill the runs from the right and the first run takes
// what is left, so no digit is printed twice.
std::string TSectionRenderer::IntegerRuns(std::string t, size_t& i, bool grouping) {
  struct TRun {
    size_t Start, End;
  };
  TRun runs[8];
  size_t count = 0;
  size_t j = i;
  for (;;) {
    size_t start = j;
    while (j < El.size() && IsIntDigitOrGrouped(El[j].Kind)) ++j;
    runs[count++] = {start, j};
    size_t k = j;
    while (k < El.size() && IsPlaceholderLiteral(El[k].Kind)) ++k;
    if (k == j || k >= El.size() || !IsIntDigit(El[k].Kind) || count == std::size(runs)) break;
    j = k;
  }
  if (count == 1) return Fit(std::move(t), i, IsIntDigitOrGrouped, false, grouping);

  std::string pieces[std::size(runs)];
  size_t left = t.size();
  for (size_t r = count; r-- > 0;) {
    size_t take = left;
    if (r > 0) take = std::min(left, static_cast<size_t>(SumRunLengths(El, runs[r].Start, IsIntDigitOrGrouped)));
    size_t at = runs[r].Start;
    std::string piece = t.substr(left - take, take);
    // A run left without digits shows only its '0' and '?' fill.
    if (piece.empty()) piece = "0";
    pieces[r] = Fit(std::move(piece), at, IsIntDigitOrGrouped, false, r == 0 && grouping);
    left -= take;
  }
  std::string out;
  for (size_t r = 0; r < count; ++r) {
    out += pieces[r];
    if (r + 1 < count)
      for (size_t k = runs[r].End; k < runs[r + 1].Start; ++k) out += LiteralText(El[k]);
  }
  i = runs[count - 1].End;
  return out;
}

std::string TSectionRenderer::FixedRun(size_t& i) {
  bool grouping = El[i].Kind == feIntGrouped;
  size_t p = i;
  while (p < El.size() && El[p].Kind != feDecimalSep) ++p;
  std::string intPart, frac;
  if (p < El.size()) {
    int n = std::min(SumRunLengths(El, p + 1, IsDecDigit), 18);
    FixedDigits(V, n, intPart, frac);
    std::string result = IntegerRuns(std::move(intPart), i, grouping);
    if (n > 0) {
      i = p + 1;
      std::string f = Fit(frac, i, IsDecDigit, true, false);
      if (!f.empty()) {
        result += FS.DecimalSeparator;
        result += f;
      }
    }
    return result;
  }
  return IntegerRuns(IntegerText(V), i, grouping);
}

// A number whose placeholders start at the decimal separator ('.00'): the
// integer digits show when they are not 0.
std::string TSectionRenderer::DecimalOnlyRun(size_t& i) {
  int n = std::min(SumRunLengths(El, i + 1, IsDecDigit), 18);
  std::string intPart, frac;
  FixedDigits(V, n, intPart, frac);
  if (intPart == "0") intPart.clear();
  ++i;
  return intPart + FS.DecimalSeparator + Fit(frac, i, IsDecDigit, true, false);
}

bool TSectionRenderer::StartsExponentRun(size_t i) const {
  size_t j = i;
  while (j < El.size() && IsIntDigitOrGrouped(El[j].Kind)) ++j;
  if (j == i || j >= El.size()) return false;
  auto expAt = [&](size_t k) {
    if (k >= El.size() || El[k].Kind != feExpChar) return false;
    if (k + 1 < El.size() && El[k + 1].Kind == feExpSign) ++k;
    return k + 1 < El.size() && El[k + 1].Kind == feExpDigits;
  };
  if (expAt(j)) return true;
  if (El[j].Kind != feDecimalSep) return false;
  ++j;
  while (j < El.size() && IsDecDigit(El[j].Kind)) ++j;
  return expAt(j);
}

// Scientific notation as spreadsheet programs show it: n integer
// placeholders make the exponent a multiple of n ('##0.0E+0' is the
// engineering form 132.6E-6), the mantissa has as many decimals as there are
// decimal placeholders of any kind, and the placeholders fit the digits as in
// a fixed format ('#' decimals show the digits there are, '?' pads blanks).
std::string TSectionRenderer::ExponentRun(size_t& i) {
  size_t j = i;
  int places = 0;
  bool grouping = false;
  for (; j < El.size() && IsIntDigitOrGrouped(El[j].Kind); ++j) {
    if (El[j].Kind == feIntGrouped) {
      grouping = true;
      places += std::max(1, static_cast<int>(El[j].FloatValue));
    } else {
      places += std::max(0, El[j].IntValue);
    }
  }
  places = std::clamp(places, 1, 30);
  size_t decStart = 0;
  int decimals = 0;
  size_t e = j;
  if (El[j].Kind == feDecimalSep) {
    decStart = j + 1;
    for (e = decStart; e < El.size() && IsDecDigit(El[e].Kind); ++e) decimals += std::max(0, El[e].IntValue);
    decimals = std::min(decimals, 30);
  }
  size_t after = e + 1;
  std::string_view expSign;
  if (El[after].Kind == feExpSign) expSign = El[after++].TextValue;
  int k = 0;
  for (; after < El.size() && El[after].Kind == feExpDigits; ++after) k += std::max(0, El[after].IntValue);
  k = std::clamp(k, 1, 4);

  // The mantissa's digits from 10^(exp10 + places - 1) down to 10^(exp10 - decimals).
  std::string mantInt, mantDec;
  int exp10 = 0;
  if (V == 0 || !std::isfinite(V)) {
    mantInt = "0";
    mantDec.assign(static_cast<size_t>(decimals), '0');
  } else {
    TDecimal d;
    ToDecimal(V, d);
    exp10 = FloorDiv(d.Exp, places) * places;
    const int first = d.Exp;
    RoundedDecimal(V, exp10 - decimals, 0, d);
    // Rounded up to the next power of ten (999.96 by '0.0E+0' is 1.0E+3):
    // a single digit '1' that may start the next step of the exponent.
    if (d.Exp > first) exp10 = FloorDiv(d.Exp, places) * places;
    for (int x = std::max(d.Exp, exp10); x >= exp10; --x) mantInt += DigitAt(d, x);
    for (int x = exp10 - 1; x >= exp10 - decimals; --x) mantDec += DigitAt(d, x);
  }
  std::string x = El[e].TextValue;
  if (exp10 < 0) x += '-';
  else if (expSign == "+") x += '+';
  char digits[16];
  const int written = static_cast<int>(std::to_chars(digits, digits + sizeof digits, exp10 < 0 ? -exp10 : exp10).ptr - digits);
  if (written < k) x.append(static_cast<size_t>(k - written), '0');
  x.append(digits, static_cast<size_t>(written));

  size_t r = i;
  std::string result = Fit(mantInt, r, IsIntDigitOrGrouped, false, grouping);
  // The mantissa of zero keeps its digit where '#' or '?' would drop it.
  if (result.find_first_of("0123456789") == std::string::npos) {
    if (result.empty()) result = "0";
    else result.back() = '0';
  }
  if (decStart > 0) {
    r = decStart;
    std::string f = Fit(mantDec, r, IsDecDigit, true, false);
    if (!f.empty()) {
      result += FS.DecimalSeparator;
      result += f;
    }
  }
  i = after;
  return result + x;
}

bool TSectionRenderer::StartsFractionRun(size_t i, int& denominator) const {
  size_t j = i;
  while (j < El.size() && IsIntDigitOrGrouped(El[j].Kind)) ++j;
  while (j < El.size() && IsTextLike(El[j].Kind)) ++j;
  size_t num = j;
  while (j < El.size() && IsNumDigit(El[j].Kind)) ++j;
  if (j == num) return false;
  while (j < El.size() && IsTextLike(El[j].Kind)) ++j;
  if (j >= El.size() || El[j].Kind != feFractionBar) return false;
  ++j;
  while (j < El.size() && IsTextLike(El[j].Kind)) ++j;
  size_t den = j;
  denominator = 0;
  for (; j < El.size() && IsDenominator(El[j].Kind); ++j) {
    if (El[j].Kind == feDenFixed) denominator = -El[j].IntValue;
    else denominator += El[j].IntValue;
  }
  return j > den;
}

std::string TSectionRenderer::FractionRun(size_t& i, int denominatorDigits, bool& zero) {
  int64_t maxDen = denominatorDigits >= 0 ? RoundAwayFromZero(std::pow(10.0, std::min(denominatorDigits, 18))) : 0;
  double v = V;
  const bool mixed = IsIntDigitOrGrouped(El[i].Kind);
  double whole = 0;
  if (mixed) {
    whole = v < 1 ? 0 : std::trunc(v);
    v -= whole;
  }
  int64_t num = 0, den = 1;
  zero = false;
  if (v * std::max<double>(1.0, static_cast<double>(-denominatorDigits)) >= MaxInt64AsDouble) {
    // No fraction of this size exists: the value shows as General rather
    // than failing the whole text.
    i = El.size();
    return FormatGeneralNumber(V, FS);
  }
  if (denominatorDigits < 0) {
    den = -denominatorDigits;
    num = RoundAwayFromZero(static_cast<double>(den) * v);
  } else {
    ApproximateFraction(v, maxDen, num, den);
  }
  std::string w, s1;
  if (mixed) {
    // Only a fraction that rounds to a whole one carries into the whole
    // number ('# ?/?' of 99.9999 is 100, not 99 1/1).
    if (num != 0 && num >= den) {
      whole += 1;
      num = 0;
    }
    w = Fit(IntegerText(whole), i, IsIntDigitOrGrouped, false, El[i].Kind == feIntGrouped);
    s1 = TextsOf(i);
  }
  zero = num == 0 && whole == 0;
  bool numeratorPads = false;
  for (size_t k = i; k < El.size() && IsNumDigit(El[k].Kind); ++k) numeratorPads |= El[k].Kind == feNumSpace;
  // A fraction without a whole part shows its numerator also when it is 0 ('0/1').
  std::string n = mixed || num != 0 ? Fit(IntToStr(num), i, IsNumDigit, false, false)
                                    : FitKeepingZero(IntToStr(num), i, IsNumDigit);
  std::string s2 = TextsOf(i);
  std::string bar = "/";
  ++i;  // the fraction bar
  std::string s3 = TextsOf(i);
  std::string d = Denominator(IntToStr(den), i);
  if (mixed && num == 0) {
    if (n.empty()) {
      s1.clear();
      s2.clear();
      s3.clear();
      d.clear();
      bar.clear();
    } else if (n.find_first_not_of(' ') == std::string::npos) {
      d.assign(d.size(), ' ');
      bar = " ";
    }
  }
  // The blank after a whole part that shows nothing stays where the
  // numerator pads with blanks too ('# ??/??' of 0.5 is '  1/2 ').
  if (w.empty() && !numeratorPads) s1.clear();
  std::string r = n + s2 + bar + s3 + d;
  if (w.empty() && r.find_first_not_of(' ') == std::string::npos) w = "0";
  return w.empty() && s1.empty() ? r : w + s1 + r;
}

// The numerator of a fraction without a whole part: its digits, 0 included,
// padded to the placeholders.
std::string TSectionRenderer::FitKeepingZero(std::string t, size_t& i, TGroup group) const {
  std::string fitted = Fit(t, i, group, false, false);
  if (fitted.find_first_of("0123456789") == std::string::npos) {
    if (fitted.empty()) fitted = t;
    else fitted.back() = t.back();
  }
  return fitted;
}

// A denominator over its placeholders: '0' pads zeros on the left and '?'
// blanks on the right ('# ?/??' of 0.5 is ' 1/2 '), as the numerator's blanks
// stand on its left, so that the bars of a column line up.
std::string TSectionRenderer::Denominator(std::string t, size_t& i) const {
  size_t zeros = 0, blanks = 0;
  for (; i < El.size() && IsDenominator(El[i].Kind); ++i) {
    const auto width = static_cast<size_t>(std::max(0, El[i].IntValue));
    if (El[i].Kind == feDenZero) zeros += width;
    else if (El[i].Kind == feDenSpace) blanks += width;
  }
  if (t.size() < zeros) t.insert(0, zeros - t.size(), '0');
  if (t.size() < zeros + blanks) t.append(zeros + blanks - t.size(), ' ');
  return t;
}

// One rule rounds every date and time format, elapsed ones too: the value is
// rounded once, half up, at the smallest unit of seconds the format shows:
// the last decimal of its seconds, else the whole second, also where no
// seconds show ('hh:mm' of 23:59:59.6 is 00:00 of the next day, 'yyyy-mm-dd'
// of it the next day; of 23:59:59.4999996 the same day). A double stands for
// the values within half its last bit, and arithmetic leaves a little more
// noise (12:00:00.95 as a duration of 43200.95 seconds is 12:00:00.9499999999):
// a value within half its last bit or a nanosecond of a half unit is the
// half.
// The carry runs through the seconds, minutes and hours into the date, but
// never past 9999-12-31: the parts are then cut, never rounded again. Dates
// and clock times of negative values count back from day 0 (-0.25 is
// 1899-12-29 18:00); elapsed times take the magnitude, and their minus is
// shown by the caller.
void TSectionRenderer::SplitDateTime(double t) {
  static constexpr int64_t MSecsOfUnit[] = {1000, 100, 10, 1};
  static constexpr int64_t DayMSecs = 86400000;
  // 10000-01-01.
  static constexpr int64_t EndDay = 2958466;
  int digits = 0;
  for (const auto& e : El)
    if (e.Kind == feMilliseconds) digits = std::max(digits, std::clamp(e.IntValue, 1, 3));
  const int64_t unit = MSecsOfUnit[digits];
  int64_t ms = 0;
  if (std::fabs(t) < 1E11) {
    // The whole days and the fraction are exact; the fraction in units is
    // exact to far below a microsecond.
    // Integer conversions, not floor(): this runs for every date cell.
    auto day = static_cast<int64_t>(t);
    if (static_cast<double>(day) > t) --day;
    const int64_t unitsPerDay = DayMSecs / unit;
    const double x = (t - static_cast<double>(day)) * static_cast<double>(unitsPerDay);
    const auto whole = static_cast<int64_t>(x);
    // Half of t's last bit: t's power of two (its exponent bits alone) over
    // 2^53, without the cost of ilogb() and ldexp().
    const double halfBit = std::bit_cast<double>(std::bit_cast<uint64_t>(t) & 0x7FF0000000000000ULL) * 0x1p-53;
    const double noise = std::max(halfBit, 1E-9 / 86400) * static_cast<double>(unitsPerDay);
    const int64_t units = whole + (x - static_cast<double>(whole) + noise >= 0.5 ? 1 : 0);
    ms = (day * unitsPerDay + units) * unit;
    if (!S.Kinds.Contains(skTimeInterval) && t < static_cast<double>(EndDay) && ms >= EndDay * DayMSecs)
      ms = EndDay * DayMSecs - unit;
  } else {
    // Some 270 million years and more: the milliseconds suffice.
    constexpr double Limit = 9e18;
    const double total = t * MSecsPerDay;
    ms = std::fabs(total) < Limit ? RoundAwayFromZero(total) : static_cast<int64_t>(total < 0 ? -Limit : Limit);
    ms = FloorDiv(ms + unit / 2, unit) * unit;
  }
  RoundedMSecs = ms;
  Days = FloorDiv(ms, DayMSecs);
  const int64_t rest = ms - Days * DayMSecs;
  Hour = static_cast<int>(rest / 3600000);
  Minute = static_cast<int>(rest / 60000 % 60);
  Second = static_cast<int>(rest / 1000 % 60);
  MSec = static_cast<int>(rest % 1000);
  PM = rest >= 43200000;
  // Days after 9999-12-31 have five-digit years ('10004-01-01'), as
  // spreadsheet programs show them up to the year 32767.
  if (S.Kinds.Contains(skDate) && ShowsDate()) DecodeDayNumber(Days, Year, Month, Day);
}

// The calendars of the locale a section names ('[$-411]', or by name
// '[$-ja-JP]'): the Japanese eras (whose first year shows as '元' where the
// name asks for it, '[$-ja-JP-x-gannen]'), the years of the Republic of
// China; else the Gregorian one.
enum class TCalendar { Gregorian, JapaneseEra, JapaneseEraGannen, Taiwan };

TCalendar CalendarOfLocale(std::string_view t) {
  unsigned code = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), code, 16);
  if (r.ec == std::errc() && (r.ptr == t.data() + t.size() || *r.ptr == ',')) {
    if ((code & 0xFFFF) == 0x0411) return TCalendar::JapaneseEra;
    if ((code & 0xFFFF) == 0x0404) return TCalendar::Taiwan;
    return TCalendar::Gregorian;
  }
  // A language tag, with options after a comma ('ja-JP-x-gannen,80').
  const std::string tag = LowerCase(t.substr(0, t.find(',')));
  if (tag == "ja" || tag.starts_with("ja-jp"))
    return tag.find("-x-gannen") != std::string::npos ? TCalendar::JapaneseEraGannen : TCalendar::JapaneseEra;
  if (tag == "zh-tw" || tag.starts_with("zh-tw-") || tag.starts_with("zh-hant-tw")) return TCalendar::Taiwan;
  return TCalendar::Gregorian;
}

TCalendar CalendarOf(const TsNumFormatElements& el) {
  for (const auto& e : el)
    if (e.Kind == feLocale) return CalendarOfLocale(e.TextValue);
  return TCalendar::Gregorian;
}

bool IsJapanese(TCalendar c) { return c == TCalendar::JapaneseEra || c == TCalendar::JapaneseEraGannen; }

struct TJapaneseEra {
  int Year, Month, Day;  // its first day
  const char* Letter;
  const char* Initial;
  const char* Name;
};
constexpr TJapaneseEra JapaneseEras[] = {
    {2019, 5, 1, "R", "\u4EE4", "\u4EE4\u548C"},   // Reiwa
    {1989, 1, 8, "H", "\u5E73", "\u5E73\u6210"},   // Heisei
    {1926, 12, 25, "S", "\u662D", "\u662D\u548C"}, // Showa
    {1912, 7, 30, "T", "\u5927", "\u5927\u6B63"},  // Taisho
    {1868, 9, 8, "M", "\u660E", "\u660E\u6CBB"},   // Meiji
};

// The era of a date; none before the first.
const TJapaneseEra* JapaneseEraOf(int year, int month, int day) {
  for (const auto& era : JapaneseEras)
    if (year * 10000 + month * 100 + day >= era.Year * 10000 + era.Month * 100 + era.Day) return &era;
  return nullptr;
}

void AppendPadded(std::string& out, int64_t n, int width) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  const auto len = static_cast<size_t>(r.ptr - buf);
  if (len < static_cast<size_t>(width)) out.append(static_cast<size_t>(width) - len, '0');
  out.append(buf, len);
}

void TSectionRenderer::AppendDateTimeElement(std::string& out, const TsNumFormatElement& e) const {
  int run = e.IntValue;
  switch (e.Kind) {
    case feYear:
      // Three letters and more are the whole year ('yyy', 'yyyyy'), as in Excel.
      if (run == 1 || run == 2) AppendPadded(out, Year % 100, 2);
      else if (run >= 3) AppendPadded(out, Year, 4);
      break;
    case feMonth:
      if (Month < 1 || Month > 12) break;
      if (run == 1 || run == 2) AppendPadded(out, Month, run);
      else if (run == 3) out += FS.ShortMonthNames[static_cast<size_t>(Month - 1)];
      else if (run == 4) out += FS.LongMonthNames[static_cast<size_t>(Month - 1)];
      else if (run == 5) {
        // The month's first letter, a whole UTF-8 character ("Ä" of "Äpril").
        const std::string& name = FS.LongMonthNames[static_cast<size_t>(Month - 1)];
        out.append(name, 0, Utf8PrefixBytes(name, 1));
      }
      break;
    case feDay:
      if (run == 1 || run == 2) {
        AppendPadded(out, Day, run);
      } else if (run == 3 || run == 4) {
        // Day 0, 1899-12-30, was a Saturday.
        const auto dow = static_cast<size_t>(((Days + 6) % 7 + 7) % 7);
        out += run == 3 ? FS.ShortDayNames[dow] : FS.LongDayNames[dow];
      }
      break;
    case feHour: {
      int64_t h = Hour;
      if (run < 0) h = Days * 24 + Hour;
      else if (e.TextValue == "AM") h = Hour % 12 == 0 ? 12 : Hour % 12;
      AppendPadded(out, h, run == 2 || run == -2 ? 2 : 1);
      break;
    }
    case feMinute:
      AppendPadded(out, run < 0 ? Days * 1440 + Hour * 60 + Minute : Minute, run == 2 || run == -2 ? 2 : 1);
      break;
    case feSecond:
      AppendPadded(out, run < 0 ? Days * 86400 + Hour * 3600 + Minute * 60 + Second : Second,
                   run == 2 || run == -2 ? 2 : 1);
      break;
    case feMilliseconds:
      if (run == 1) AppendPadded(out, MSec / 100, 1);
      else if (run == 2) AppendPadded(out, MSec / 10, 2);
      else if (run == 3) AppendPadded(out, MSec, 3);
      break;
    case feEra:
      // Only the Japanese calendar names its eras.
      if (IsJapanese(CalendarOf(El))) {
        if (const TJapaneseEra* era = JapaneseEraOf(Year, Month, Day))
          out += run <= 1 ? era->Letter : run == 2 ? era->Initial : era->Name;
      }
      break;
    case feEraYear: {
      int64_t year = Year;
      if (e.TextValue == "b") {
        year += 543;
        if (run == 2) {
          AppendPadded(out, year % 100, 2);
          break;
        }
      } else if (const TCalendar calendar = CalendarOf(El); IsJapanese(calendar)) {
        if (const TJapaneseEra* era = JapaneseEraOf(Year, Month, Day)) year = Year - era->Year + 1;
        if (year == 1 && calendar == TCalendar::JapaneseEraGannen) {
          out += "\u5143";  // 元, the era's first year
          break;
        }
      } else if (calendar == TCalendar::Taiwan && Year > 1911) {
        year = Year - 1911;
      }
      AppendPadded(out, year, run >= 2 && e.TextValue != "b" ? 2 : 1);
      break;
    }
    case feWeekday: {
      // Day 0, 1899-12-30, was a Saturday; Japanese names under a Japanese
      // locale, else the settings' ones.
      const auto dow = static_cast<size_t>(((Days + 6) % 7 + 7) % 7);
      if (IsJapanese(CalendarOf(El))) {
        static constexpr const char* Names[] = {"\u65E5", "\u6708", "\u706B", "\u6C34",
                                                "\u6728", "\u91D1", "\u571F"};
        out += Names[dow];
        if (run >= 4) out += "\u66DC\u65E5";  // 曜日
      } else {
        out += run >= 4 ? FS.LongDayNames[dow] : FS.ShortDayNames[dow];
      }
      break;
    }
    case feAmPm: {
      size_t slash = e.TextValue.find('/');
      if (SameText(e.TextValue, "ampm")) out += PM ? FS.TimePMString : FS.TimeAMString;
      // 'am/pm' in any letter case shows AM and PM; 'a/p' its own letters.
      else if (SameText(e.TextValue, "am/pm")) out += PM ? "PM" : "AM";
      else if (slash != std::string::npos) out += PM ? e.TextValue.substr(slash + 1) : e.TextValue.substr(0, slash);
      else out += PM ? "PM" : "AM";
      break;
    }
    default: break;
  }
}

bool ShowsOnlyZeros(std::string_view t) {
  for (char c : t) {
    if (c == 'E' || c == 'e') break;
    if (c >= '1' && c <= '9') return false;
  }
  return true;
}

void TSectionRenderer::Render(double v, bool negative, double dateShift, std::string& out) {
  V = v;
  if (S.Kinds.Contains(skPercent)) V *= 100;
  if (S.Kinds.Contains(skScale)) V *= S.Factor;
  const bool dateTime = S.Kinds.Contains(skTime) || S.Kinds.Contains(skDate);
  const bool elapsed = S.Kinds.Contains(skTimeInterval);
  if (dateTime) SplitDateTime((negative && !elapsed ? -V : V) + (elapsed ? 0 : dateShift));

  out.clear();
  if (S.Kinds.Contains(skDate) && !ShowsDate()) {
    // No calendar reaches that far: the serial shows, not a made-up date.
    if (negative) out += '-';
    out += FormatGeneralNumber(V, FS);
    return;
  }
  bool minusDone = !negative;
  if (dateTime && negative) {
    // An elapsed time shows its minus unless it rounds to nothing; a date or
    // clock time has counted back instead.
    minusDone = true;
    if (elapsed && RoundedMSecs != 0) out += '-';
  }
  // The minus of a negative value leads the whole text ('-$5.00').
  auto minus = [&](const std::string& runText, bool unlessZeros) {
    if (minusDone) return;
    minusDone = true;
    if (unlessZeros && ShowsOnlyZeros(runText)) return;
    out.insert(out.begin(), '-');
  };
  size_t i = 0;
  while (i < El.size()) {
    const auto& e = El[i];
    switch (e.Kind) {
      case feGeneral: {
        out += FormatGeneralNumber(V, FS);
        minus(out, false);
        ++i;
        break;
      }
      case feIntOptional: case feIntZero: case feIntSpace: case feIntGrouped: {
        int den = 0;
        std::string run;
        if (StartsExponentRun(i)) {
          run = ExponentRun(i);
          out += run;
          minus(run, true);
        } else if (bool zero = false; StartsFractionRun(i, den)) {
          out += FractionRun(i, den, zero);
          if (zero) minusDone = true;
          minus(out, false);
        } else {
          run = FixedRun(i);
          out += run;
          minus(run, true);
        }
        break;
      }
      case feNumOptional: case feNumSpace: case feNumZero: {
        int den = 0;
        if (bool zero = false; StartsFractionRun(i, den)) {
          out += FractionRun(i, den, zero);
          // A fraction that rounds to 0 shows no minus ('?/?' of -0.001 is 0/1).
          if (zero) minusDone = true;
          minus(out, false);
        } else {
          ++i;
        }
        break;
      }
      case feDecimalSep:
        if (i + 1 < El.size() && IsDecDigit(El[i + 1].Kind)) {
          std::string run = DecimalOnlyRun(i);
          out += run;
          minus(run, true);
        } else {
          out += FS.DecimalSeparator;
          ++i;
        }
        break;
      case feText: case feSign: case feSignBracket: case fePercent: case feCurrency: case feSpace: case feEscaped:
        out += e.TextValue;
        ++i;
        break;
      case feGroupSep:
        out += FS.ThousandSeparator;
        ++i;
        break;
      case feDateTimeSep:
        if (e.TextValue == "/") out += FS.DateSeparator;
        else if (e.TextValue == ":") out += FS.TimeSeparator;
        else out += e.TextValue;
        ++i;
        break;
      case feCharWidth:
        out += ' ';
        ++i;
        break;
      default:
        AppendDateTimeElement(out, e);
        ++i;
        break;
    }
  }
}

// A condition element of a section, or none.
const TsNumFormatElement* ConditionOf(const TsNumFormatSection& s) {
  for (const auto& e : s.Elements)
    if (e.Kind == feCondition) return &e;
  return nullptr;
}

// A digit placeholder of the number a section shows (or its General).
bool IsNumberPart(TsNumFormatToken k) {
  return IsIntDigitOrGrouped(k) || IsDecDigit(k) || IsNumDigit(k) || IsDenominator(k) || k == feExpDigits ||
         k == feGeneral;
}

// The first character of a literal's text that is not a blank, or 0.
char FirstShown(const TsNumFormatElement& e) {
  for (char c : e.TextValue)
    if (c != ' ') return c;
  return 0;
}

bool IsLiteral(TsNumFormatToken k) { return k == feSign || k == feSignBracket || k == feText || k == feEscaped; }

// The section writes a minus or brackets of its own: a literal '-', or a
// '(' closed after it, as written, quoted or escaped, that leads the number
// ('[<-999999]-0.00', '"("0")"', '"- "0'); or a lone '-' right after the
// number ('0-', which reads as a negative number too). A '-' within other
// text is no sign: '0.0,"K-EUR"' still shows its number's minus.
bool WritesSign(const TsNumFormatSection& s) {
  const auto& el = s.Elements;
  size_t first = 0;
  while (first < el.size() && !IsNumberPart(el[first].Kind)) ++first;
  if (first == el.size()) return false;
  for (size_t i = 0; i < first; ++i) {
    if (!IsLiteral(el[i].Kind)) continue;
    const char c = FirstShown(el[i]);
    if (c == '-') return true;
    if (c == '(')
      for (size_t j = i + 1; j < el.size(); ++j)
        if (IsLiteral(el[j].Kind) && el[j].TextValue.find(')') != std::string::npos) return true;
  }
  size_t after = el.size();
  while (after > first && !IsNumberPart(el[after - 1].Kind)) --after;
  while (after < el.size() && el[after].Kind == feSpace) ++after;
  if (after == el.size()) return false;
  const TsNumFormatElement& e = el[after];
  if (!IsLiteral(e.Kind)) return false;
  size_t from = e.TextValue.find_first_not_of(' ');
  size_t to = e.TextValue.find_last_not_of(' ');
  return from != std::string::npos && from == to && e.TextValue[from] == '-';
}

bool Satisfies(const TsNumFormatElement& c, double v) {
  const std::string& op = c.TextValue;
  double x = c.FloatValue;
  if (op == "<") return v < x;
  if (op == "<=" || op == "=<") return v <= x;
  if (op == ">") return v > x;
  if (op == ">=" || op == "=>") return v >= x;
  if (op == "<>" || op == "><") return v != x;
  return v == x;
}

}  // namespace

namespace {

// The section that shows texts; nullptr when the format has none or it
// shows the text as it is.
const TsNumFormatSection* TextSectionOf(const TsNumFormatParams* params) {
  if (!params) return nullptr;
  const auto& sections = params->Sections;
  const TsNumFormatSection* section = sections.size() >= 4 ? &sections[3] : nullptr;
  for (size_t i = 0; !section && i < sections.size(); ++i)
    if (sections[i].Kinds.Contains(skText)) section = &sections[i];
  if (!section) return nullptr;
  const auto& el = section->Elements;
  if (el.size() == 1 && el[0].Kind == feTextAt) return nullptr;
  return section;
}

// Calls onText for each '@' of the section and onLiteral with each piece of
// literal text it shows.
template <class OnText, class OnLiteral>
void WalkTextSection(const TsNumFormatSection& section, OnText onText, OnLiteral onLiteral) {
  for (const auto& e : section.Elements) {
    switch (e.Kind) {
      case feTextAt: onText(); break;
      case feText: case feEscaped: case feSpace: case feSign: case feSignBracket: case fePercent: case feCurrency:
      case feDateTimeSep: case feGroupSep: case feDecimalSep:
        onLiteral(std::string_view(e.TextValue));
        break;
      case feCharWidth: onLiteral(std::string_view(" ")); break;
      default: break;
    }
  }
}

}  // namespace

bool TextSectionShape(const TsNumFormatParams* params, uint64_t& repeats, uint64_t& added) {
  const TsNumFormatSection* section = TextSectionOf(params);
  if (!section) return false;
  repeats = 0;
  added = 0;
  WalkTextSection(*section, [&] { ++repeats; }, [&](std::string_view literal) { added += literal.size(); });
  return true;
}

uint64_t TextSectionLength(uint64_t repeats, uint64_t added, uint64_t textBytes) {
  if (repeats != 0 && textBytes > (UINT64_MAX - added) / repeats) return UINT64_MAX;
  return repeats * textBytes + added;
}

bool FormatTextByParams(std::string_view text, const TsNumFormatParams* params, std::string& out) {
  const TsNumFormatSection* section = TextSectionOf(params);
  if (!section) return false;
  // A section that repeats its text ('@@@...') makes the text as long as it
  // would be: never beyond what a cell may hold.
  uint64_t repeats = 0, added = 0;
  TextSectionShape(params, repeats, added);
  const uint64_t length = TextSectionLength(repeats, added, text.size());
  const uint64_t limit = DefaultReadLimits().MaxTextCellSize;
  if (length > limit)
    throw ESpreadsheetError(Format("A number format's text section would show a text of %s bytes, more than %s, the "
                                   "limit of a cell.",
                                   length == UINT64_MAX ? std::string("too many") : std::to_string(length),
                                   std::to_string(limit)));
  out.clear();
  out.reserve(length);
  WalkTextSection(*section, [&] { out += text; }, [&](std::string_view literal) { out += literal; });
  return true;
}

std::string FormatNumberByParams(double value, const TsNumFormatParams* params, const TFormatSettings& settings,
                                 double dateShift) {
  std::string out;
  FormatNumberByParams(value, params, settings, out, dateShift);
  return out;
}

namespace {

// The section of the format a number takes, and whether it shows the
// number's minus; none for a format that shows numbers as General.
const TsNumFormatSection* SectionFor(double value, const TsNumFormatParams* params, bool& negative) {
  negative = value < 0;
  if (!params || params->Sections.empty() || std::isinf(value) || std::isnan(value)) return nullptr;
  const auto& sections = params->Sections;
  // A General-only format: the common case, kept free of the walk.
  if (sections.size() == 1 && sections[0].Elements.size() == 1 && sections[0].Elements[0].Kind == feGeneral)
    return nullptr;

  // Text sections ('@') show text cells; numbers take the sections before the
  // first of them, and a format of text sections only shows the number as
  // General.
  size_t n = 0;
  while (n < sections.size() && !sections[n].Kinds.Contains(skText)) ++n;
  if (n == 0) return nullptr;

  // Sections with conditions ('[>100]') are chosen by them; a second section
  // without one takes the negative values when a third follows.
  const TsNumFormatElement* c1 = ConditionOf(sections[0]);
  const TsNumFormatElement* c2 = n >= 2 ? ConditionOf(sections[1]) : nullptr;
  size_t index = 0;
  if (!c1 && !c2) {
    if (value < 0 && n >= 2) index = 1;
    else if (value == 0 && n >= 3) index = 2;
  } else if (n >= 2 && !(c1 ? Satisfies(*c1, value) : value >= 0)) {
    if (n == 2) index = !c2 || Satisfies(*c2, value) ? 1 : 0;
    else index = (c2 ? Satisfies(*c2, value) : value < 0) ? 1 : 2;
  }
  // Without conditions the second section is the one for negative values and
  // writes their sign itself ('0.00;(0.00)'), and so is a second section
  // without a condition before a third; the first shows the minus. Sections
  // chosen by conditions show it too ('[>=1000]0.0,"K";0' of -5000 is
  // -5000), unless the section writes a sign of its own. Taking only values
  // below zero is no sign ('[<0]0;0' of -3 is -3, as '[<-1]0;0' shows it):
  // a negative number never shows as a positive one.
  if (negative && !c1 && !c2)
    negative = index == 0;
  else if (negative)
    negative = !(index == 1 && !c2 && n >= 3) && !WritesSign(sections[index]);
  return &sections[index];
}

}  // namespace

bool TakesDateOrTimeSection(double value, const TsNumFormatParams* params) {
  bool negative = false;
  const TsNumFormatSection* section = SectionFor(value, params, negative);
  return section && (section->Kinds.Contains(skDate) || section->Kinds.Contains(skTime));
}

void FormatNumberByParams(double value, const TsNumFormatParams* params, const TFormatSettings& settings,
                          std::string& out, double dateShift) {
  if (std::isnan(value)) {
    out.clear();
    return;
  }
  bool negative = false;
  const TsNumFormatSection* section = SectionFor(value, params, negative);
  if (!section) {
    char buf[GeneralNumberBufSize];
    out.assign(buf, FormatGeneralNumberTo(buf, value, settings.DecimalSeparator));
    return;
  }
  TSectionRenderer renderer(*section, settings);
  renderer.Render(std::fabs(value), negative, dateShift, out);
}
