#include "db/NumberFormatParser.h"

#include <algorithm>

#include "app/FormatSettings.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "db/DBImportSettings.h"

namespace {
constexpr std::string_view CjkYes = "\xE6\x98\xAF";  // U+662F
constexpr std::string_view CjkNo = "\xE5\x90\xA6";   // U+5426

// The length of the blank at s[i]: a space, tab or line break, or a no-break
// space (U+00A0, U+202F, the thousands separators of French and other
// locales); 0 for anything else.
size_t BlankAt(std::string_view s, size_t i) {
  char c = s[i];
  if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return 1;
  if (c == '\xC2' && i + 1 < s.size() && s[i + 1] == '\xA0') return 2;
  if (c == '\xE2' && i + 2 < s.size() && s[i + 1] == '\x80' && s[i + 2] == '\xAF') return 3;
  return 0;
}

std::string_view TrimBlanks(std::string_view s) {
  size_t b = 0;
  while (b < s.size()) {
    size_t w = BlankAt(s, b);
    if (!w) break;
    b += w;
  }
  std::string_view rest = s.substr(b);
  for (;;) {
    if (!rest.empty() && BlankAt(rest, rest.size() - 1) == 1)
      rest.remove_suffix(1);
    else if (EndsStr("\xC2\xA0", rest))
      rest.remove_suffix(2);
    else if (EndsStr("\xE2\x80\xAF", rest))
      rest.remove_suffix(3);
    else
      return rest;
  }
}

// 1 for a yes word, 0 for a no word (any case), -1 for any other text.
int YesNoWord(std::string_view word) {
  // The longest is "false": most texts are told by their length alone.
  if (word.empty() || word.size() > 5) return -1;
  for (std::string_view yes : {"true", "yes", "y", "t", "on"})
    if (SameText(word, yes)) return 1;
  for (std::string_view no : {"false", "no", "n", "f", "off"})
    if (SameText(word, no)) return 0;
  if (word == CjkYes) return 1;
  if (word == CjkNo) return 0;
  return -1;
}

char OtherSeparator(char decimal) { return decimal == ',' ? '.' : ','; }

// The code point of the UTF-8 character at s[i] and its length; 0 for a
// byte that starts none.
char32_t CodePointAt(std::string_view s, size_t i, size_t& length) {
  const auto c = static_cast<unsigned char>(s[i]);
  length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (length == 0 || i + length > s.size()) return length = 0;
  char32_t cp = length == 1 ? c : c & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return length = 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  return cp;
}

// Unicode's currency symbols (general category Sc).
bool IsCurrencySymbol(char32_t cp) {
  if (cp == U'$' || (cp >= 0xA2 && cp <= 0xA5) || (cp >= 0x20A0 && cp <= 0x20C0)) return true;
  switch (cp) {
    case 0x058F: case 0x060B: case 0x07FE: case 0x07FF: case 0x09F2: case 0x09F3: case 0x09FB: case 0x0AF1:
    case 0x0BF9: case 0x0E3F: case 0x17DB: case 0xA838: case 0xFDFC: case 0xFE69: case 0xFF04: case 0xFFE0:
    case 0xFFE1: case 0xFFE5: case 0xFFE6:
      return true;
    default:
      return false;
  }
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A plain decimal divided by 100: the point moves two digits to the left
// (an exponent goes down by 2 instead), so no digit is lost.
std::string HundredthOf(const std::string& number) {
  std::string out;
  size_t i = 0;
  if (!number.empty() && number[0] == '-') out += '-', i = 1;
  const size_t e = number.find_first_of("eE", i);
  if (e != std::string::npos) {
    out.append(number, i, e - i);
    int exponent = 0;
    TryStrToInt(std::string_view(number).substr(e + 1), exponent);
    return out + "e" + std::to_string(exponent - 2);
  }
  const size_t point = number.find('.', i);
  std::string integer = number.substr(i, point == std::string::npos ? std::string::npos : point - i);
  const std::string fraction = point == std::string::npos ? std::string() : number.substr(point + 1);
  if (integer.size() < 3) integer.insert(0, 3 - integer.size(), '0');
  out.append(integer, 0, integer.size() - 2);
  out += '.';
  out.append(integer, integer.size() - 2, 2);
  out += fraction;
  return out;
}
}  // namespace

std::string NumberFormatName(TNumberFormat format) {
  static const char* const names[] = {"nfUndefined", "nfNethedland", "nfBoolean",    "nfHex",
                                      "nfDollar",    "nfNumberInt",  "nfNumberLong", "nfNormal"};
  return names[static_cast<int>(format)];
}

TNumberFormatParser::TNumberFormatParser()
    : TNumberFormatParser(GetLocaleDecimalSeparator(), TDBImportSettings::DecimalSeparator(),
                          DefaultFormatSettings().ThousandSeparator, DefaultFormatSettings().CurrencyString) {}

TNumberFormatParser::TNumberFormatParser(char systemSeparator, char importSeparator)
    : TNumberFormatParser(systemSeparator, importSeparator, OtherSeparator(systemSeparator)) {}

TNumberFormatParser::TNumberFormatParser(char systemSeparator, char importSeparator, char groupSeparator,
                                         std::string currencyText)
    : FSystemSeparator(systemSeparator), FImportSeparator(importSeparator), FGroupSeparator(groupSeparator) {
  // A currency text of digits, separators, signs or blanks would be read
  // inside the number itself.
  if (currencyText.find_first_of("0123456789.,+-()% \t") == std::string::npos) FCurrencyText = std::move(currencyText);
}

size_t TNumberFormatParser::CurrencyAt(std::string_view s, size_t i, bool& dollar) const {
  dollar = false;
  // "$", and the dollars written with letters before it ("US$", "R$", "HK$").
  size_t letters = 0;
  while (letters < 3 && i + letters < s.size() && IsAsciiLetter(s[i + letters])) ++letters;
  if (i + letters < s.size() && s[i + letters] == '$') {
    // The American dollar's notation; other dollars write theirs (R$ 12,50).
    dollar = letters == 0 || (letters == 2 && s.substr(i, 2) == "US");
    return letters + 1;
  }
  size_t length = 0;
  if (IsCurrencySymbol(CodePointAt(s, i, length)) && length > 0) return length;
  if (!FCurrencyText.empty() && s.substr(i, FCurrencyText.size()) == FCurrencyText) return FCurrencyText.size();
  return 0;
}

TNumberFormat TNumberFormatParser::GetNumberFormat(std::string_view text) const {
  std::string_view trimmed = TrimBlanks(text);
  if (StartsStr("$", trimmed) || StartsStr("US$", trimmed)) return nfDollar;
  if (EndsStr("-", trimmed)) return nfNethedland;
  size_t comma = trimmed.find(',');
  if (comma != std::string_view::npos && trimmed.find('.', comma) == std::string_view::npos) {
    std::string_view after = trimmed.substr(comma + 1);
    if ((after.size() != 3 && after.find(',') == std::string_view::npos) || FSystemSeparator == ',') return nfNethedland;
  }
  if (YesNoWord(trimmed) >= 0) return nfBoolean;
  if (StartsStr("NumberInt", trimmed)) return nfNumberInt;
  if (StartsStr("NumberLong", trimmed)) return nfNumberLong;
  return nfNormal;
}

bool TNumberFormatParser::IsPlainNumber(std::string_view s) const {
  size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
  const size_t intStart = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  const size_t intDigits = i - intStart;
  if (intDigits == 0) return false;
  if (i == s.size()) return true;
  if (s[i] != '.') return false;
  const size_t point = i++;
  while (i < s.size() && IsDigit(s[i])) ++i;
  const size_t fraction = i - point - 1;
  if (i != s.size() || fraction == 0) return false;
  // "1.234" is 1234 where the point groups thousands.
  return FImportSeparator == '.' || fraction != 3 || intDigits > 3 || (intDigits == 1 && s[intStart] == '0');
}

bool TNumberFormatParser::ReadNumber(std::string_view text, std::string& out) const {
  return ReadNumber(text, out, FImportSeparator);
}

bool TNumberFormatParser::ReadNumber(std::string_view text, std::string& out, char decimalMark) const {
  out.clear();
  return Read(text, decimalMark, &out, nullptr);
}

TDecimalMarkShown TNumberFormatParser::ShownDecimalMark(std::string_view text) const {
  // Most number texts are told by their shape, as Read tells them.
  TDecimalMarkShown shown;
  if (DecimalMarkShownByShape(text, shown)) return shown;
  if (!Read(text, FImportSeparator, nullptr, &shown)) shown = TDecimalMarkShown();
  return shown;
}

bool TNumberFormatParser::Read(std::string_view text, char decimalMark, std::string* number,
                               TDecimalMarkShown* shown) const {
  // Quotes around a number, or grouping its thousands (1'234), are no part
  // of it. A loop of its own: find_first_of looks up each character in the set.
  if (std::any_of(text.begin(), text.end(), [](char c) { return c == '\'' || c == '"'; })) {
    std::string bare;
    bare.reserve(text.size());
    for (char c : text)
      if (c != '\'' && c != '"') bare += c;
    return Read(bare, decimalMark, number, shown);
  }
  std::string_view s = TrimBlanks(text);
  if (int word = YesNoWord(s); word >= 0) {
    if (number) *number = word ? "1" : "0";
    return true;
  }
  for (std::string_view wrapper : {std::string_view("NumberInt("), std::string_view("NumberLong(")}) {
    if (!StartsStr(wrapper, s)) continue;
    s.remove_prefix(wrapper.size());
    if (EndsStr(")", s)) s.remove_suffix(1);
    s = TrimBlanks(s);
    break;
  }
  const size_t n = s.size();
  size_t i = 0;

  // Before the digits: one sign, an opening bracket, a currency sign, in any order.
  bool minus = false, plus = false, open = false, currency = false, dollar = false;
  while (i < n) {
    size_t w = 0;
    if ((w = BlankAt(s, i))) {
      i += w;
    } else if ((s[i] == '-' || s[i] == '+') && !minus && !plus) {
      (s[i] == '-' ? minus : plus) = true;
      ++i;
    } else if (s[i] == '(' && !open) {
      open = true;
      ++i;
    } else if (!currency && (w = CurrencyAt(s, i, dollar))) {
      currency = true;
      i += w;
    } else {
      break;
    }
  }

  // The digits: runs of digits between separators (".", "," or a blank
  // between two digits).
  constexpr int MaxGroups = 32;
  size_t groupStart[MaxGroups], groupLength[MaxGroups];
  char separator[MaxGroups];
  int groups = 0;
  size_t digits = 0;
  for (;;) {
    if (groups == MaxGroups) return false;
    size_t j = i;
    while (j < n && IsDigit(s[j])) ++j;
    groupStart[groups] = i;
    groupLength[groups] = j - i;
    digits += j - i;
    ++groups;
    i = j;
    if (i >= n) break;
    char kind = 0;
    size_t width = 1;
    if (s[i] == '.' || s[i] == ',') {
      kind = s[i];
    } else if (size_t w = BlankAt(s, i); w && s[i] != '\t' && s[i] != '\r' && s[i] != '\n' &&
                                          groupLength[groups - 1] > 0 && i + w < n && IsDigit(s[i + w])) {
      kind = ' ';
      width = w;
    }
    if (!kind) break;
    separator[groups - 1] = kind;
    i += width;
  }
  if (digits == 0) return false;

  size_t exponentStart = i, exponentEnd = i;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
    const size_t first = j;
    while (j < n && IsDigit(s[j])) ++j;
    if (j == first) return false;
    exponentEnd = i = j;
  }

  // After the digits: the closing bracket, a trailing minus, a currency
  // sign (when none came before) and a percent sign.
  bool close = false, trailingMinus = false, percent = false;
  while (i < n) {
    size_t w = 0;
    if ((w = BlankAt(s, i))) {
      i += w;
    } else if (s[i] == ')' && open && !close) {
      close = true;
      ++i;
    } else if (s[i] == '-' && !minus && !plus && !trailingMinus) {
      trailingMinus = true;
      ++i;
    } else if (s[i] == '%' && !percent && !currency) {
      percent = true;
      ++i;
    } else if (!currency && !percent && (w = CurrencyAt(s, i, dollar))) {
      currency = true;
      i += w;
    } else {
      return false;
    }
  }
  if (open != close) return false;

  // Which separator is the decimal mark, and which groups thousands.
  const int separators = groups - 1;
  int decimalAt = -1;
  bool grouped = false, twoWays = false;
  if (separators > 0) {
    int dots = 0, commas = 0, blanks = 0;
    for (int k = 0; k < separators; ++k) (separator[k] == '.' ? dots : separator[k] == ',' ? commas : blanks)++;
    const int kinds = (dots > 0) + (commas > 0) + (blanks > 0);
    const char last = separator[separators - 1];
    const int lastCount = last == '.' ? dots : last == ',' ? commas : blanks;
    if (kinds > 2) return false;
    if (kinds == 2) {
      // "1.234,5", "1,234.5", "1 234,5": the last one marks the decimals.
      if (last == ' ' || lastCount != 1) return false;
      decimalAt = separators - 1;
      grouped = true;
    } else if (last == ' ' || lastCount > 1) {
      grouped = true;
    } else {
      // One "." or "," alone: a thousands separator only where three digits
      // follow it, after one to three digits other than a lone 0, and no
      // exponent; such a text reads two ways, and the decimal mark decides.
      twoWays = groupLength[1] == 3 && groupLength[0] >= 1 && groupLength[0] <= 3 &&
                !(groupLength[0] == 1 && s[groupStart[0]] == '0') && exponentEnd == exponentStart;
      bool decimal;
      if (dollar)  // a dollar amount groups with "," and marks its cents with "."
        decimal = last == '.';
      else
        decimal = !twoWays || last == decimalMark;
      if (decimal)
        decimalAt = 0;
      else
        grouped = true;
    }
  }
  const int integerGroups = decimalAt >= 0 ? decimalAt + 1 : groups;
  if (grouped) {
    if (groupLength[0] < 1 || groupLength[0] > 3) return false;
    for (int k = 1; k < integerGroups; ++k) {
      size_t length = groupLength[k];
      if (k == integerGroups - 1 ? length != 3 : length < 2 || length > 3) return false;
    }
  }

  if (shown) {
    // What the text shows of its decimal mark, whatever mark reads it.
    if (twoWays) {
      if (!dollar) *shown = {TDecimalMarkShown::TwoWays, separator[0]};
    } else if (decimalAt >= 0) {
      *shown = {TDecimalMarkShown::Shows, separator[decimalAt]};
    } else if (grouped && separator[0] != ' ') {
      // Thousands grouped by one mark: the other marks the decimals.
      *shown = {TDecimalMarkShown::Shows, OtherSeparator(separator[0])};
    }
  }
  if (!number) return true;
  std::string& out = *number;
  if (minus || open || trailingMinus) out += '-';
  size_t integerDigits = 0;
  for (int k = 0; k < integerGroups; ++k) {
    out.append(s, groupStart[k], groupLength[k]);
    integerDigits += groupLength[k];
  }
  if (integerDigits == 0) out += '0';
  if (decimalAt >= 0 && groupLength[groups - 1] > 0) {
    out += '.';
    out.append(s, groupStart[groups - 1], groupLength[groups - 1]);
  }
  out.append(s, exponentStart, exponentEnd - exponentStart);
  if (percent) out = HundredthOf(out);
  return true;
}

bool TNumberFormatParser::WholeNumberText(std::string_view number, std::string& out) {
  out.clear();
  size_t i = 0;
  const bool negative = !number.empty() && number[0] == '-';
  if (negative) ++i;
  // The digits without the point, and where the point stands among them.
  std::string_view integer, fraction;
  size_t j = i;
  while (j < number.size() && IsDigit(number[j])) ++j;
  integer = number.substr(i, j - i);
  if (j < number.size() && number[j] == '.') {
    size_t k = ++j;
    while (j < number.size() && IsDigit(number[j])) ++j;
    fraction = number.substr(k, j - k);
  }
  long exponent = 0;
  if (j < number.size() && (number[j] == 'e' || number[j] == 'E')) {
    int e = 0;
    if (!TryStrToInt(number.substr(j + 1), e)) return false;
    exponent = e;
    j = number.size();
  }
  if (j != number.size() || integer.size() + fraction.size() == 0) return false;
  const long point = static_cast<long>(integer.size()) + exponent;
  const long total = static_cast<long>(integer.size() + fraction.size());
  auto digit = [&](long k) { return k < static_cast<long>(integer.size()) ? integer[k] : fraction[k - integer.size()]; };
  // Every digit after the point is a zero.
  for (long k = std::max(point, 0L); k < total; ++k)
    if (digit(k) != '0') return false;
  if (point > 40) {
    for (long k = 0; k < total; ++k)
      if (digit(k) != '0') return false;
  }
  if (negative) out += '-';
  bool leading = true;
  for (long k = 0; k < std::min(point, 40L); ++k) {
    char c = k < total ? digit(k) : '0';
    if (leading && c == '0') continue;
    leading = false;
    out += c;
  }
  if (leading) out = "0";
  return true;
}

std::string TNumberFormatParser::ToNumberText(std::string_view text) const {
  std::string number;
  if (!ReadNumber(text, number)) throw EConvertError(Format("'%s' is not a valid number", std::string(text)));
  return number;
}

bool TNumberFormatParser::ReadBoolean(std::string_view text, bool& value) const {
  std::string_view s = TrimBlanks(text);
  if (s.size() == 1 && (s[0] == '0' || s[0] == '1')) {
    value = s[0] == '1';
    return true;
  }
  if (int word = YesNoWord(s); word >= 0) {
    value = word == 1;
    return true;
  }
  std::string number;
  if (!ReadNumber(s, number)) return false;
  value = false;
  for (char c : number) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') value = true;
  }
  return true;
}
