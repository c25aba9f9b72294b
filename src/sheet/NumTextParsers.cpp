#include "sheet/NumTextParsers.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <tuple>
#include <utility>

#include "app/DateUtils.h"
#include "app/SysUtils.h"
#include "sheet/CurrencyRegistry.h"
#include "sheet/NumFormatStrings.h"

namespace {
// The significant digits of a number text before its exponent: from the
// first non-zero digit on, trailing zeros included (they were written).
int MantissaDigits(std::string_view text) {
  int digits = 0;
  for (char c : text) {
    if (c == 'E' || c == 'e') break;
    if (c >= '1' && c <= '9') ++digits;
    else if (c == '0' && digits > 0) ++digits;
  }
  return digits;
}
}  // namespace

bool TryTextToNumberWithKind(std::string_view text, bool autoSeparators, const TFormatSettings& settings,
                             double& value, TsNumberFormat& kind, int& decimals, std::string& currencySymbol,
                             std::string& warning) {
  std::string s(text);
  currencySymbol = settings.CurrencyString;
  if (!currencySymbol.empty() && s.find(currencySymbol) != std::string::npos) {
    RemoveCurrencySymbol(currencySymbol, s);
    if (TakeNegativeMarks(s)) {
      if (s.empty()) return false;
      s.insert(s.begin(), '-');
    }
  } else {
    currencySymbol.clear();
  }

  char decSep = 0;
  char thSep = 0;
  bool ok;
  if (autoSeparators) {
    ok = TryTextToFloatAutoSeparators(s, value, decSep, thSep, warning);
  } else {
    ok = TryStrToFloat(s, value, settings);
    decSep = settings.DecimalSeparator;
    thSep = settings.ThousandSeparator;
  }
  if (!ok) {
    currencySymbol.clear();
    return false;
  }
  bool hasDec = decSep != 0 && s.find(decSep) != std::string::npos;
  bool hasTh = thSep != 0 && s.find(thSep) != std::string::npos;
  kind = hasTh ? nfFixedTh : nfGeneral;
  decimals = 0;
  if (!hasDec) {
    if (!s.empty() && s.back() == '%') kind = nfPercentage;
  } else {
    for (size_t i = s.find(decSep) + 1; i < s.size(); ++i) {
      char c = s[i];
      if (c == '+' || c == '-' || c == 'E' || c == 'e') {
        // Scientific notation shows every significant digit the mantissa
        // was written with ('12.3E4' is 1.23E+05, not 1.2E+05).
        kind = nfExp;
        decimals = std::max(0, MantissaDigits(s) - 1);
        break;
      }
      if (c == '%') {
        kind = nfPercentage;
        break;
      }
      ++decimals;
    }
  }
  if (kind == nfGeneral && decimals >= 1 && decimals <= 8) kind = nfFixed;
  return true;
}

bool TryTextToFloatAutoSeparators(std::string_view text, double& value, char& decimalSeparator,
                                  char& thousandSeparator, std::string& warning) {
  // Only the separators of these settings are read below; a copy of the
  // whole record (month and day names) per call would cost more than the
  // parse.
  static thread_local TFormatSettings fs = DefaultFormatSettings();
  fs.DecimalSeparator = DefaultFormatSettings().DecimalSeparator;
  fs.ThousandSeparator = DefaultFormatSettings().ThousandSeparator;
  decimalSeparator = 0;
  thousandSeparator = 0;
  warning.clear();
  if (text.empty()) return false;
  auto other = [](char c) { return c == '.' ? ',' : '.'; };
  // Digits after an exponent letter are the exponent's ('1,5e3'): a separator
  // is then the mantissa's decimal separator, never one between groups of
  // three digits.
  const size_t expAt = text.find_first_of("Ee");
  const bool exponent = expAt != std::string_view::npos;
  bool percent = false;
  long lastDigit = -1;
  long candidate = -1;
  bool paired = false;
  for (long i = static_cast<long>(text.size()) - 1; i >= 0 && !paired; --i) {
    char c = text[static_cast<size_t>(i)];
    if (c == '%') {
      percent = true;
      while (i > 0 && text[static_cast<size_t>(i - 1)] == ' ') --i;
    } else if (c == '+' || c == '-' || c == 'E' || c == 'e') {
      continue;
    } else if (c >= '0' && c <= '9') {
      if (lastDigit < 0 && (!exponent || static_cast<size_t>(i) < expAt)) lastDigit = i;
    } else if (c == ',' || c == '.') {
      candidate = i;
      char cand = c;
      for (long k = i - 1; k >= 0; --k) {
        char d = text[static_cast<size_t>(k)];
        if (d >= '0' && d <= '9') continue;
        if (d == '+' || d == '-') continue;
        if (d != ',' && d != '.') return false;
        // A grouped mantissa with an exponent is no number anyone writes.
        if (candidate - k != 4 || exponent) return false;
        if (d == cand) {
          thousandSeparator = cand;
          fs.DecimalSeparator = other(cand);
        } else {
          decimalSeparator = cand;
          thousandSeparator = d;
          fs.DecimalSeparator = cand;
        }
        paired = true;
        break;
      }
      if (!paired) {
        decimalSeparator = cand;
        thousandSeparator = other(cand);
        fs.DecimalSeparator = cand;
        if (lastDigit - candidate == 3 && !percent && !exponent)
          warning = Format("Assuming usage of decimal separator in \"%s\".", std::string(text));
      }
      break;
    } else {
      return false;
    }
  }
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (thousandSeparator == 0 || c != thousandSeparator) s += c;
  if (percent) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (!s.empty() && s.back() == '%') s.pop_back();
  }
  fs.ThousandSeparator = 0;
  if (!TryStrToFloat(s, value, fs)) return false;
  if (percent) value *= 0.01;
  return true;
}

bool TryFractionTextToNumber(std::string_view text, double& value, bool& mixed, int& denominatorDigits) {
  // Without a bar there is no denominator (most texts typed entry sees).
  if (text.find('/') == std::string_view::npos) return false;
  std::string t = Trim(text);
  std::string whole, numerator, denominator;
  bool afterBar = false;
  for (char c : t) {
    if (c >= '0' && c <= '9') {
      (afterBar ? denominator : numerator) += c;
    } else if (c == ' ') {
      if (afterBar || !whole.empty()) return false;
      whole = std::move(numerator);
      numerator.clear();
    } else if (c == '/') {
      if (afterBar) return false;
      afterBar = true;
    } else {
      return false;
    }
  }
  int64_t w = 0, n, d;
  if (numerator.empty() || denominator.empty() || !TryStrToInt64(numerator, n) || !TryStrToInt64(denominator, d) ||
      d == 0)
    return false;
  mixed = !whole.empty();
  if (mixed && !TryStrToInt64(whole, w)) return false;
  value = static_cast<double>(n) / static_cast<double>(d) + static_cast<double>(w);
  denominatorDigits = static_cast<int>(denominator.size());
  return true;
}

bool RemoveCurrencySymbol(std::string_view symbol, std::string& text) {
  size_t p = symbol.empty() ? std::string::npos : text.find(symbol);
  if (p == std::string::npos) return false;
  text.erase(p, symbol.size());
  text = Trim(text);
  return true;
}

bool TakeNegativeMarks(std::string& text) {
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    text = Trim(std::string_view(text).substr(1, text.size() - 2));
    return true;
  }
  if (!text.empty() && text.front() == '-') {
    text = Trim(std::string_view(text).substr(1));
    return true;
  }
  if (!text.empty() && text.back() == '-') {
    text = Trim(std::string_view(text).substr(0, text.size() - 1));
    return true;
  }
  return false;
}

bool TryTextToCurrency(std::string_view text, const TFormatSettings& settings, double& value,
                       std::string& currencySymbol) {
  for (const auto& symbol : RegisteredCurrenciesView()) {
    // Copied only when the symbol is there (most texts hold none).
    if (text.find(symbol) == std::string_view::npos) continue;
    std::string s(text);
    if (!RemoveCurrencySymbol(symbol, s)) continue;
    bool negative = TakeNegativeMarks(s);
    double v;
    if (TryStrToFloat(s, v, settings)) {
      value = negative ? -v : v;
      currencySymbol = symbol;
      return true;
    }
  }
  value = 0;
  currencySymbol.clear();
  return false;
}

bool TryTextToDateTimeKind(std::string_view text, const TFormatSettings& settings, double& value,
                           TsNumberFormat& kind) {
  if (!TryStrToDateTime(text, value, settings)) return false;
  kind = nfCustom;
  static constexpr TsNumberFormat timeKinds[] = {nfLongTimeAM, nfLongTime, nfShortTimeAM, nfShortTime};
  static constexpr TsNumberFormat dateKinds[] = {nfShortDateTime, nfLongDate, nfShortDate, nfMonthYear, nfDayMonth};
  auto tryKinds = [&](const auto& kinds) {
    for (TsNumberFormat k : kinds) {
      if (FormatDateTime(BuildDateTimeFormatSstring(k, settings), value, settings) == text) {
        kind = k;
        return;
      }
    }
  };
  if (std::abs(value) <= 1) tryKinds(timeKinds);
  else tryKinds(dateKinds);
  return true;
}

bool TryTextToBoolean(std::string_view text, std::string_view trueText, std::string_view falseText, bool& value) {
  if (SameText(text, trueText)) {
    value = true;
    return true;
  }
  if (SameText(text, falseText)) {
    value = false;
    return true;
  }
  return false;
}

bool OccursTwice(std::string_view text, char c) { return std::count(text.begin(), text.end(), c) == 2; }

bool NumberWouldLoseDigits(std::string_view text, char decimalSeparator) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t intStart = i;
  while (i < text.size() && (text[i] >= '0' && text[i] <= '9')) ++i;
  const size_t intEnd = i;
  size_t fracStart = i, fracEnd = i;
  if (i < text.size() && text[i] == decimalSeparator) {
    fracStart = ++i;
    while (i < text.size() && (text[i] >= '0' && text[i] <= '9')) ++i;
    fracEnd = i;
  }
  if (i != text.size() || intEnd == intStart) return false;  // not a plain decimal number
  if (intEnd - intStart > 1 && text[intStart] == '0') return true;
  // Significant digits of the integer and fraction digits taken as one run:
  // from the first non-zero digit to the last digit, trailing zeros of a
  // fraction not counted.
  const size_t intLen = intEnd - intStart;
  const size_t count = intLen + (fracEnd - fracStart);
  auto digitAt = [&](size_t k) { return k < intLen ? text[intStart + k] : text[fracStart + k - intLen]; };
  size_t last = count;
  if (fracEnd > fracStart)
    while (last > intLen && digitAt(last - 1) == '0') --last;
  size_t first = 0;
  while (first < count && digitAt(first) == '0') ++first;
  return first < count && last - first > 15;
}

bool TryPlainDecimalToNumber(std::string_view text, char decimalSeparator, double& value) {
  // Powers of ten a double holds exactly: a quotient of two exact values is
  // rounded once, as reading the decimal text rounds it.
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (text.empty() || text.size() > 40 || decimalSeparator == '-' || (decimalSeparator >= '0' && decimalSeparator <= '9'))
    return false;
  const size_t n = text.size();
  size_t i = text[0] == '-' ? 1 : 0;
  const size_t intStart = i;
  uint64_t mantissa = 0;
  int significant = 0;  // digits from the first non-zero one
  auto take = [&](char c) {
    mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
    if (mantissa != 0) ++significant;
  };
  while (i < n && text[i] >= '0' && text[i] <= '9') {
    take(text[i++]);
    if (significant > 15) return false;
  }
  const size_t intLen = i - intStart;
  // A leading zero keeps the text as written ("007", zip codes).
  if (intLen == 0 || (intLen > 1 && text[intStart] == '0')) return false;
  size_t fracDigits = 0;
  if (i < n) {
    if (text[i] != decimalSeparator) return false;
    const size_t fracStart = ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
    if (i != n || i == fracStart) return false;
    size_t fracEnd = n;  // trailing zeros change nothing
    while (fracEnd > fracStart && text[fracEnd - 1] == '0') --fracEnd;
    fracDigits = fracEnd - fracStart;
    if (fracDigits >= std::size(kPow10)) return false;
    for (size_t k = fracStart; k < fracEnd; ++k) {
      take(text[k]);
      if (significant > 15) return false;
    }
  }
  const double v = static_cast<double>(mantissa) / kPow10[fracDigits];
  value = intStart == 1 ? -v : v;
  return true;
}

bool NumberTextHasTooManyDigits(std::string_view text) {
  int significant = 0;
  int zeros = 0;  // zeros since the last other digit, once a digit was met
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The exponent follows the mantissa's last digit or decimal separator.
    if ((c == 'E' || c == 'e') && significant > 0 && i > 0 &&
        ((text[i - 1] >= '0' && text[i - 1] <= '9') || text[i - 1] == '.' || text[i - 1] == ','))
      break;
    if (c < '0' || c > '9') continue;
    if (c == '0') {
      if (significant > 0) ++zeros;
      continue;
    }
    significant += zeros + 1;
    zeros = 0;
    if (significant > 15) return true;
  }
  return false;
}

int DecimalsWritten(std::string_view text, char decimalSeparator) {
  const size_t at = text.find(decimalSeparator);
  if (at == std::string_view::npos) return 0;
  int n = 0;
  for (size_t i = at + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++n;
  return n;
}

namespace {

// Walks a date or time text and writes the number format of its layout:
// parts as tokens with the number of digits written, every other character
// as itself (escaped, so that no setting replaces it).
class TDateLayoutScanner {
public:
  TDateLayoutScanner(std::string_view text, const TFormatSettings& settings) : FText(text), FSettings(settings) {}

  const std::string& Format() const { return FFormat; }
  bool AtEnd() const { return FPos == FText.size(); }
  bool AtBlank() const { return FPos < FText.size() && FText[FPos] == ' '; }

  void Blanks() {
    while (AtBlank()) {
      FFormat += ' ';
      ++FPos;
    }
  }

  // Three parts in the short date's order, the same separator between them.
  bool Date() {
    TShortDatePart order[3];
    const int yearDigits = ShortDateOrder(FSettings.ShortDateFormat, order);
    const bool twoDigitYear = yearDigits == 1 || yearDigits == 2;
    char separator = 0;
    for (int k = 0; k < 3; ++k) {
      if (k > 0) {
        Blanks();
        if (FPos >= FText.size()) return false;
        const char c = FText[FPos];
        if (k == 1 && c != FSettings.DateSeparator && c != '/' && c != '-' && c != '.') return false;
        if (k == 1) separator = c;
        else if (c != separator) return false;
        Literal(c);
        Blanks();
      }
      const size_t digits = Digits();
      switch (order[k]) {
        case TShortDatePart::Year:
          if (digits == 4) FFormat += "yyyy";
          else if (digits == 2 && twoDigitYear) FFormat += "yy";
          else return false;
          break;
        case TShortDatePart::Month:
          if (digits == 1 || digits == 2) FFormat.append(digits, 'm');
          else if (digits != 0 || !MonthName()) return false;
          break;
        case TShortDatePart::Day:
          if (digits != 1 && digits != 2) return false;
          FFormat.append(digits, 'd');
          break;
      }
    }
    return true;
  }

  // Hours and minutes, optional seconds with a fraction of up to three
  // digits (what a time holds), optional AM/PM word.
  bool Time() {
    size_t digits = Digits();
    if (digits < 1 || digits > 2) return false;
    FFormat.append(digits, 'h');
    if (!TimeSeparator()) return false;
    digits = Digits();
    if (digits < 1 || digits > 2) return false;
    FFormat.append(digits, 'n');
    if (TimeSeparator()) {
      digits = Digits();
      if (digits < 1 || digits > 2) return false;
      FFormat.append(digits, 's');
      if (FPos < FText.size() && FText[FPos] == FSettings.DecimalSeparator) {
        ++FPos;
        digits = Digits();
        if (digits < 1 || digits > 3) return false;
        FFormat += '.';
        FFormat.append(digits, '0');
      }
    }
    Blanks();
    return AmPm();
  }

private:
  std::string_view FText;
  const TFormatSettings& FSettings;
  size_t FPos = 0;
  std::string FFormat;

  void Literal(char c) {
    FFormat += '\\';
    FFormat += c;
    ++FPos;
  }

  size_t Digits() {
    const size_t start = FPos;
    while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9') ++FPos;
    return FPos - start;
  }

  bool TimeSeparator() {
    if (FPos >= FText.size() || FText[FPos] != FSettings.TimeSeparator || FSettings.TimeSeparator == 0) return false;
    Literal(FText[FPos]);
    return true;
  }

  // The longest month name of the settings written here, letter case as
  // the settings write it.
  bool MonthName() {
    size_t best = 0;
    const char* token = "";
    for (const auto& [names, tokenOf] : {std::pair{&FSettings.LongMonthNames, "mmmm"}, std::pair{&FSettings.ShortMonthNames, "mmm"}}) {
      for (const std::string& name : *names) {
        if (name.size() > best && FText.substr(FPos).starts_with(name)) {
          best = name.size();
          token = tokenOf;
        }
      }
    }
    if (best == 0) return false;
    FPos += best;
    FFormat += token;
    return true;
  }

  // An AM/PM word as the settings write it, or as "AM"/"PM" in either case;
  // true also when none follows.
  bool AmPm() {
    if (AtEnd()) return true;
    const std::string_view rest = FText.substr(FPos);
    for (const std::string* word : {&FSettings.TimeAMString, &FSettings.TimePMString}) {
      if (!word->empty() && rest.starts_with(*word)) {
        FPos += word->size();
        FFormat += "AMPM";
        Blanks();
        return true;
      }
    }
    // 'am/pm' shows AM and PM in capitals as 'AM/PM' does: the small
    // letters are 'a/p' and a literal 'm'.
    for (const auto& [am, pm, token] : {std::tuple{"AM", "PM", "AM/PM"}, std::tuple{"am", "pm", "a/p\\m"}}) {
      if (rest.starts_with(am) || rest.starts_with(pm)) {
        FPos += 2;
        FFormat += token;
        Blanks();
        return true;
      }
    }
    return true;  // whatever follows makes the text no time (AtEnd fails)
  }
};

}  // namespace

std::string DateTimeLayoutFormat(std::string_view text, const TFormatSettings& settings) {
  {
    TDateLayoutScanner date(text, settings);
    date.Blanks();
    if (date.Date()) {
      if (date.AtEnd()) return date.Format();
      if (date.AtBlank()) {
        date.Blanks();
        if (date.Time() && date.AtEnd()) return date.Format();
      }
      return {};
    }
  }
  TDateLayoutScanner time(text, settings);
  time.Blanks();
  if (time.Time() && time.AtEnd()) return time.Format();
  return {};
}
