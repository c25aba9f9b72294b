/*
 * Turns parsed format sections back into format-code text, and builds format strings from a format
 * kind plus locale settings. ComposeSectionsFormatString writes each section element by element
 * and joins the sections with ';'. BuildNumberFormatString covers number kinds and hands currency
 * kinds to MakeCurrencyFormatString, while BuildDateTimeFormatSstring derives date and time kinds
 * from the settings' date and time formats. ResetFormatSettingsToUnset writes sentinel values
 * (255, 0, empty, 0xFFFF) that MergeUnsetFormatSettings looks for when it fills fields from
 * defaults, so the two must keep the same sentinels.
 */
#include "sheet/NumFormatStrings.h"

#include <algorithm>

#include "app/SysUtils.h"
#include "sheet/SpreadsheetErrors.h"

namespace {
// A count of zero or below gives empty text, so negative element counts never reach the size_t
// conversion.
std::string Repeat(char c, int n) { return n > 0 ? std::string(static_cast<size_t>(n), c) : std::string(); }

// '#,##0'-style grouped integer with the given number of zeros: at least four
// placeholders, a ',' before every third from the right.
std::string GroupedPattern(int zeros) {
  // Fewer than four placeholders are padded with '#'. With zeros=1 the digits are "###0", and a
  // ',' goes before i=1 because (4-1)%3==0, giving "#,##0". With zeros=5 the result is "00,000".
  int total = zeros > 3 ? zeros : 4;
  std::string digits = Repeat('#', total - zeros) + Repeat('0', zeros);
  std::string out;
  for (int i = 0; i < total; ++i) {
    if (i > 0 && (total - i) % 3 == 0) out += ',';
    out += digits[static_cast<size_t>(i)];
  }
  return out;
}

std::string ColorName(int32_t color) {
  // Only the eight pure colours have names; any other value is written as "[ColorN]" with its
  // signed decimal value.
  const std::string_view name = NamedColorCode(static_cast<uint32_t>(color));
  return name.empty() ? Format("[Color%d]", color) : std::string(name);
}

// Indexed by the positive currency format 0..3. In each pattern, %0$s is the number and %1$s is
// the symbol.
const char* const PositiveCurrencyPatterns[] = {"%1$s%0$s", "%0$s%1$s", "%1$s %0$s", "%0$s %1$s"};
// Indexed by the negative currency format 0..15; the table has exactly 16 entries, matching the
// clamp in MakeCurrencyFormatString.
const char* const NegativeCurrencyPatterns[] = {
    "(%1$s%0$s)", "-%1$s%0$s",  "%1$s-%0$s",  "%1$s%0$s-",  "(%0$s%1$s)", "-%0$s%1$s",
    "%0$s-%1$s",  "%0$s%1$s-",  "-%0$s %1$s", "-%1$s %0$s", "%0$s %1$s-", "%1$s %0$s-",
    "%1$s -%0$s", "%0$s- %1$s", "(%1$s %0$s)", "(%0$s %1$s)"};

// A currency pattern with its number (%0$s) and symbol (%1$s) filled in.
std::string FillPattern(std::string_view pattern, std::string_view number, std::string_view symbol) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A '%' with at least three more characters is read as a four-character placeholder "%N$s".
    // The digit '0' selects the number and any other digit selects the symbol. A '%' too close to
    // the end is copied as it is.
    if (pattern[i] == '%' && i + 3 < pattern.size()) {
      out += pattern[i + 1] == '0' ? number : symbol;
      // This skips "N$s"; the loop's ++i then moves past the whole placeholder.
      i += 3;
    } else {
      out += pattern[i];
    }
  }
  return out;
}
}  // namespace

std::string_view NamedColorCode(uint32_t color) {
  // Red is in the low byte: 0x0000FF is red and 0xFF0000 is blue. Any other value gives an empty
  // view.
  switch (color) {
    case 0x000000: return "[black]";
    case 0x0000FF: return "[red]";
    case 0x00FF00: return "[green]";
    case 0x00FFFF: return "[yellow]";
    case 0xFF0000: return "[blue]";
    case 0xFF00FF: return "[magenta]";
    case 0xFFFF00: return "[cyan]";
    case 0xFFFFFF: return "[white]";
    default: return {};
  }
}

std::string ComposeSectionFormatString(const TsNumFormatSection& section) {
  std::string out;
  for (const auto& e : section.Elements) {
    switch (e.Kind) {
      case feGeneral: out += "General"; break;
      case feText:
        // Empty literal text writes nothing at all, not even an empty pair of quotes.
        if (!e.TextValue.empty()) out += '"' + e.TextValue + '"';
        break;
      case feGroupSep: case feDecimalSep: out += e.TextValue; break;
      case feYear: out += Repeat('y', e.IntValue); break;
      case feMonth: out += Repeat('m', e.IntValue); break;
      case feDay: out += Repeat('d', e.IntValue); break;
      case feHour: case feMinute: case feSecond: {
        char c = e.Kind == feHour ? 'h' : e.Kind == feMinute ? 'm' : 's';
        // A negative count marks elapsed time and is written in brackets, so -2 hours gives
        // "[hh]".
        out += e.IntValue < 0 ? '[' + Repeat(c, -e.IntValue) + ']' : Repeat(c, e.IntValue);
        break;
      }
      case feMilliseconds: out += Repeat('0', e.IntValue); break;
      // The stored "ampm" marker, in any letter case, is written back as "AM/PM"; any other marker
      // text is kept as it is.
      case feAmPm: out += SameText(e.TextValue, "ampm") ? std::string("AM/PM") : e.TextValue; break;
      case feDateTimeSep: case feSign: case feSignBracket: case feExpChar: case feExpSign: out += e.TextValue; break;
      case feIntOptional: case feDecOptional: case feNumOptional: case feDenOptional:
        out += Repeat('#', e.IntValue);
        break;
      case feIntSpace: case feDecSpace: case feNumSpace: case feDenSpace: out += Repeat('?', e.IntValue); break;
      case feIntZero: case feDecZero: case feExpDigits: case feNumZero: case feDenZero:
        out += Repeat('0', e.IntValue);
        break;
      case feIntGrouped:
        // A negative count writes nothing, because GroupedPattern takes only counts of zero or
        // more.
        if (e.IntValue >= 0) out += GroupedPattern(e.IntValue);
        break;
      case fePercent: out += '%'; break;
      case feScale:
        // The scale text is repeated IntValue times, one copy for each thousands step.
        for (int i = 0; i < e.IntValue; ++i) out += e.TextValue;
        break;
      case feFractionBar: out += '/'; break;
      case feDenFixed: out += IntToStr(e.IntValue); break;
      case feCurrency:
        if (!e.TextValue.empty()) out += "[$" + e.TextValue + ']';
        break;
      case feColor: out += ColorName(e.IntValue); break;
      case feSpace: out += ' '; break;
      case feEscaped: out += '\\' + e.TextValue; break;
      case feFill: out += '*' + e.TextValue; break;
      case feTextAt: out += '@'; break;
      case feEra: out.append(static_cast<size_t>(std::max(0, e.IntValue)), 'g'); break;
      // The letter is 'b' only when the text is exactly "b"; every other text gives 'e'.
      case feEraYear: out.append(static_cast<size_t>(std::max(0, e.IntValue)), e.TextValue == "b" ? 'b' : 'e'); break;
      case feWeekday: out.append(static_cast<size_t>(std::max(0, e.IntValue)), 'a'); break;
      // These kinds write nothing back.
      case feMonthOrMinute: case feLocale: case feCondition: case feCharWidth: break;
    }
  }
  return out;
}

std::string ComposeSectionsFormatString(const TsNumFormatSections& sections) {
  std::string result;
  for (size_t i = 0; i < sections.size(); ++i) {
    // An empty list of sections gives an empty string.
    if (i > 0) result += ';';
    result += ComposeSectionFormatString(sections[i]);
  }
  return result;
}

std::string BuildNumberFormatString(TsNumberFormat kind, const TFormatSettings& settings, int decimals,
                                    int minIntDigits) {
  // Date and time kinds must go through BuildDateTimeFormatSstring instead.
  if (IsDateTimeKind(kind))
    throw ESpreadsheetError(
        "BuildNumberFormatString: Use BuildDateTimeFormatSstring to create a format string for date/time values.");
  // A minimum of zero or below gives a single optional '#'.
  std::string intPart = minIntDigits < 1 ? std::string("#") : Repeat('0', minIntDigits);
  // -1 means "use the locale's currency decimals". Any count below 1 after that gives no decimal
  // part.
  if (decimals == -1) decimals = settings.CurrencyDecimals;
  std::string decPart = decimals < 1 ? std::string() : "." + Repeat('0', decimals);
  switch (kind) {
    case nfFixed: return intPart + decPart;
    case nfFixedTh:
      while (intPart.size() <= 3) intPart.insert(intPart.begin(), '#');
      intPart.insert(intPart.size() - 3, ",");
      return intPart + decPart;
    case nfExp: return intPart + decPart + "E+00";
    case nfPercentage: return intPart + decPart + "%";
    case nfFraction:
      if (decimals == 0) return "# ?\?/??";
      return "# " + Repeat('?', decimals) + "/" + Repeat('?', decimals);
    case nfCurrency: case nfCurrencyRed:
      // Currency kinds use the locale's positive and negative patterns, its currency string and no
      // accounting padding.
      return MakeCurrencyFormatString(kind, settings, decimals, settings.CurrencyFormat, settings.NegCurrFormat,
                                      settings.CurrencyString, false);
    case nfText: return "@";
    default: return {};
  }
}

namespace {
// The short date format reduced to day and month or to month and year, the
// month shown as a short name.
std::string PartialDateFormat(const std::string& shortDate, bool keepDay) {
  std::string s;
  for (char c : shortDate) {
    char u = UpCase(c);
    // keepDay drops the year letters, otherwise the day letters. Any separators are kept at first.
    if ((keepDay && u == 'Y') || (!keepDay && u == 'D')) continue;
    s += c;
  }
  auto isPart = [](char c) {
    char u = UpCase(c);
    return u == 'D' || u == 'M' || u == 'Y';
  };
  size_t b = 0;
  while (b < s.size() && !isPart(s[b])) ++b;
  size_t e = s.size();
  while (e > b && !isPart(s[e - 1])) --e;
  s = s.substr(b, e - b);
  size_t m = s.find_first_of("Mm");
  if (m != std::string::npos) {
    size_t run = 0;
    while (m + run < s.size() && UpCase(s[m + run]) == 'M') ++run;
    // The first month run is widened to three letters, repeating its own case, so the month shows
    // as a short name. "dd/MM" becomes "dd/MMM".
    if (run < 3) s.insert(m, 3 - run, s[m]);
  }
  return s;
}
}  // namespace

std::string BuildDateTimeFormatSstring(TsNumberFormat kind, const TFormatSettings& settings,
                                       std::string_view intervalHint) {
  switch (kind) {
    case nfShortDateTime: return settings.ShortDateFormat + " " + settings.ShortTimeFormat;
    case nfShortDate: return settings.ShortDateFormat;
    case nfLongDate: return settings.LongDateFormat;
    // The plain time kinds drop any AM/PM marker the locale format holds.
    case nfShortTime: return StripAmPmMarkers(settings.ShortTimeFormat);
    case nfLongTime: return StripAmPmMarkers(settings.LongTimeFormat);
    case nfShortTimeAM: case nfLongTimeAM: {
      const std::string& f = kind == nfShortTimeAM ? settings.ShortTimeFormat : settings.LongTimeFormat;
      // A marker is added only when the format has no 'A' or 'a' yet.
      return f.find_first_of("Aa") == std::string::npos ? AppendAmPmMarker(f) : f;
    }
    case nfDayMonth: return PartialDateFormat(settings.ShortDateFormat, true);
    case nfMonthYear: return PartialDateFormat(settings.ShortDateFormat, false);
    // Without a hint, the interval shows elapsed hours.
    case nfTimeInterval: return intervalHint.empty() ? std::string("[h]:nn:ss") : BracketLeadingTimePart(intervalHint);
    default: return {};
  }
}

std::string MakeCurrencyFormatString(TsNumberFormat kind, const TFormatSettings& settings, int decimals,
                                     int positiveCurrencyFormat, int negativeCurrencyFormat,
                                     std::string_view currencySymbol, bool accounting) {
  // A negative argument takes the locale value instead.
  int p = positiveCurrencyFormat < 0 ? settings.CurrencyFormat : positiveCurrencyFormat;
  int q = negativeCurrencyFormat < 0 ? settings.NegCurrFormat : negativeCurrencyFormat;
  if (decimals < 0) decimals = settings.CurrencyDecimals;
  // Indices beyond the tables, such as the 255 "unset" sentinel, fall back to pattern 0.
  if (p > 3) p = 0;
  if (q > 15) q = 0;
  // "?" stands for the locale's currency string. A non-empty symbol is then wrapped as
  // "[$symbol]".
  std::string symbol = currencySymbol == "?" ? settings.CurrencyString : std::string(currencySymbol);
  if (!symbol.empty()) symbol = "[$" + symbol + "]";
  std::string d = decimals > 0 ? "." + Repeat('0', decimals) : std::string();
  bool red = kind == nfCurrencyRed;

  std::string pos = PositiveCurrencyPatterns[p];
  std::string neg = NegativeCurrencyPatterns[q];
  if (accounting) {
    // Room for the negative pattern's brackets or sign in the positive one.
    switch (q) {
      case 0: case 14: pos += "_)"; break;
      case 3: case 11: pos += "_-"; break;
      case 4: case 15: pos = "_(" + pos; break;
      case 5: case 8: pos = "_-" + pos; break;
      default: break;
    }
  }
  if (!symbol.empty()) {
    // This builds three sections: positive, negative (optionally red) and zero, where the zero
    // section uses "0" instead of "#,##0". With p=0, q=1, symbol "€" and 2 decimals, the result is
    // "[$€]#,##0.00;-[$€]#,##0.00;[$€]0.00".
    return FillPattern(pos, "#,##0" + d, symbol) + ";" + (red ? "[red]" : "") + FillPattern(neg, "#,##0" + d, symbol) +
           ";" + FillPattern(pos, "0" + d, symbol);
  }
  std::string negPart;
  // Without a symbol, only the negative format decides the sign's form: brackets, a leading '-' or
  // a trailing '-'.
  switch (q) {
    case 0: case 14: case 15: negPart = "(#,##0" + d + ")"; break;
    case 1: case 2: case 5: case 6: case 8: case 9: case 12: negPart = "-#,##0" + d; break;
    default: negPart = "#,##0" + d + "-"; break;
  }
  return "#,##0" + d + (red ? ";[red]" : ";") + negPart + ";0" + d;
}

std::string MakeFractionFormatString(bool mixed, int numeratorDigits, int denominatorDigits) {
  std::string s = denominatorDigits < 0 ? Repeat('?', numeratorDigits) + "/" + IntToStr(-denominatorDigits)
                                        : Repeat('?', numeratorDigits) + "/" + Repeat('?', denominatorDigits);
  return mixed ? "# " + s : s;
}

std::string StripAmPmMarkers(std::string_view format) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == 'A' || format[i] == 'a') {
      while (i + 1 < format.size() && std::string_view("/MPmp").find(format[i + 1]) != std::string_view::npos) ++i;
      continue;
    }
    out += format[i];
  }
  return out;
}

// Stripping first leaves only one marker in the result.
std::string AppendAmPmMarker(std::string_view format) { return StripAmPmMarkers(format) + " AM/PM"; }

std::string BracketLeadingTimePart(std::string_view format) {
  // A format that already starts with a bracket is returned unchanged. Otherwise the part before
  // the first colon is bracketed: "h:nn:ss" becomes "[h]:nn:ss", and text with no colon is
  // bracketed whole.
  if (!format.empty() && format[0] == '[') return std::string(format);
  size_t colon = format.find(':');
  if (colon == std::string_view::npos) return "[" + std::string(format) + "]";
  return "[" + std::string(format.substr(0, colon)) + "]" + std::string(format.substr(colon));
}

void ResetFormatSettingsToUnset(TFormatSettings& settings) {
  // These sentinels are exactly what MergeUnsetFormatSettings tests for: 255 for byte fields, 0
  // for characters, empty for strings and 0xFFFF for the century window.
  settings.CurrencyFormat = 255;
  settings.NegCurrFormat = 255;
  settings.CurrencyDecimals = 255;
  settings.ThousandSeparator = 0;
  settings.DecimalSeparator = 0;
  settings.DateSeparator = 0;
  settings.TimeSeparator = 0;
  settings.ListSeparator = 0;
  settings.CurrencyString.clear();
  settings.ShortDateFormat.clear();
  settings.LongDateFormat.clear();
  settings.TimeAMString.clear();
  settings.TimePMString.clear();
  settings.ShortTimeFormat.clear();
  settings.LongTimeFormat.clear();
  for (auto& s : settings.ShortMonthNames) s.clear();
  for (auto& s : settings.LongMonthNames) s.clear();
  for (auto& s : settings.ShortDayNames) s.clear();
  for (auto& s : settings.LongDayNames) s.clear();
  settings.TwoDigitYearCenturyWindow = 0xFFFF;
}

// Only fields that still hold their "unset" sentinel take the default; values already set are
// kept.
void MergeUnsetFormatSettings(TFormatSettings& settings, const TFormatSettings& defaults) {
  auto byte = [](uint8_t& v, uint8_t d) {
    if (v == 255) v = d;
  };
  auto chr = [](char& v, char d) {
    if (v == 0) v = d;
  };
  auto str = [](std::string& v, const std::string& d) {
    if (v.empty()) v = d;
  };
  byte(settings.CurrencyFormat, defaults.CurrencyFormat);
  byte(settings.NegCurrFormat, defaults.NegCurrFormat);
  byte(settings.CurrencyDecimals, defaults.CurrencyDecimals);
  chr(settings.ThousandSeparator, defaults.ThousandSeparator);
  chr(settings.DecimalSeparator, defaults.DecimalSeparator);
  chr(settings.DateSeparator, defaults.DateSeparator);
  chr(settings.TimeSeparator, defaults.TimeSeparator);
  chr(settings.ListSeparator, defaults.ListSeparator);
  str(settings.CurrencyString, defaults.CurrencyString);
  str(settings.ShortDateFormat, defaults.ShortDateFormat);
  str(settings.LongDateFormat, defaults.LongDateFormat);
  str(settings.TimeAMString, defaults.TimeAMString);
  str(settings.TimePMString, defaults.TimePMString);
  str(settings.ShortTimeFormat, defaults.ShortTimeFormat);
  str(settings.LongTimeFormat, defaults.LongTimeFormat);
  // There are 12 month names and 7 day names, each in a short and a long form.
  for (size_t i = 0; i < 12; ++i) {
    str(settings.ShortMonthNames[i], defaults.ShortMonthNames[i]);
    str(settings.LongMonthNames[i], defaults.LongMonthNames[i]);
  }
  for (size_t i = 0; i < 7; ++i) {
    str(settings.ShortDayNames[i], defaults.ShortDayNames[i]);
    str(settings.LongDayNames[i], defaults.LongDayNames[i]);
  }
  if (settings.TwoDigitYearCenturyWindow == 0xFFFF)
    settings.TwoDigitYearCenturyWindow = defaults.TwoDigitYearCenturyWindow;
}
