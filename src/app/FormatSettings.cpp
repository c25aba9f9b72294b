/*
 * Builds TFormatSettings from the C library's locale data and keeps the process default. Current
 * holds the default, which starts as a copy of the ISO set. FormatSettingsFromLocale opens a named
 * locale with newlocale and reads separators, currency, date and time patterns and names through
 * nl_langinfo_l. It turns strftime patterns into tokens such as "dd", "mmm" and "nn" with
 * ConvertStrftime. InitDefaultFormatSettings queries LC_NUMERIC, LC_MONETARY and LC_TIME of the
 * process locale one by one and copies only the fields each category governs, so it must run after
 * setlocale.
 */
#include "FormatSettings.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace {
TFormatSettings& Current() {
  // A function-local static built on first use, so the default is usable even before
  // InitDefaultFormatSettings runs.
  static TFormatSettings fs = TFormatSettings::Iso();
  return fs;
}

bool IsCLocaleName(const char* name) {
  // A null name counts as C, and so does any name with the "C." prefix, such as "C.UTF-8".
  return !name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
         std::strncmp(name, "C.", 2) == 0;
}

// The locale's separator as one byte; a no-break or thin space becomes a blank,
// other non-ASCII separators fall back to the given default.
char SeparatorChar(const char* s, char def) {
  if (!s || !*s) return def;
  unsigned char c = static_cast<unsigned char>(s[0]);
  if (c < 0x80) return static_cast<char>(c);
  // These are the UTF-8 bytes of U+00A0 and U+202F.
  if (std::strcmp(s, "\xC2\xA0") == 0 || std::strcmp(s, "\xE2\x80\xAF") == 0) return ' ';
  return def;
}

// strftime date/time pattern -> classic pattern. The first separator met
// between the fields ('/', '.' or '-' in a date, ':' or '.' in a time) is
// returned in sep and written as the classic '/' or ':' token; literal letters
// are quoted so that they cannot turn into tokens.
std::string ConvertStrftime(const char* f, bool date, char& sep) {
  std::string out;
  bool sepSeen = false;
  auto timeFields = [&](const char* classic) {
    out += classic;
    // %T, %R and %r write ':' tokens themselves, so in a time pattern they fix ':' as the
    // separator if none has been seen yet.
    if (!date && !sepSeen) sep = ':', sepSeen = true;
  };
  for (const char* p = f; *p; ++p) {
    if (*p == '%' && p[1]) {
      ++p;
      while (*p == 'E' || *p == 'O' || *p == '-' || *p == '_' || *p == '0' || *p == '^' || *p == '#') ++p;
      switch (*p) {
        case 'd': out += "dd"; break;
        case 'e': out += "d"; break;
        case 'm': out += "mm"; break;
        case 'b': case 'h': out += "mmm"; break;
        case 'B': out += "mmmm"; break;
        case 'Y': out += "yyyy"; break;
        case 'y': out += "yy"; break;
        case 'a': out += "ddd"; break;
        case 'A': out += "dddd"; break;
        case 'H': out += "hh"; break;
        case 'k': out += "h"; break;
        case 'I': out += "hh"; break;
        case 'l': out += "h"; break;
        case 'M': out += "nn"; break;
        case 'S': out += "ss"; break;
        case 'p': case 'P': out += "AMPM"; break;
        case 'T': timeFields("hh:nn:ss"); break;
        case 'R': timeFields("hh:nn"); break;
        case 'r': timeFields("hh:nn:ss AMPM"); break;
        case 'D': out += "mm/dd/yy"; if (date && !sepSeen) sep = '/', sepSeen = true; break;
        // %F writes '/' tokens but records '-' as the date separator.
        case 'F': out += "yyyy/mm/dd"; if (date && !sepSeen) sep = '-', sepSeen = true; break;
        case '%': out += '%'; break;
        // Other conversions, such as %Z or %j, produce nothing.
        default: break;
      }
      // For a pattern ending in "%E", p now points at the terminator, and stopping here keeps the
      // loop's ++p from passing it.
      if (!*p) break;
      continue;
    }
    char c = *p;
    bool isSep = date ? (c == '/' || c == '.' || c == '-') : (c == ':' || c == '.');
    if (isSep && !sepSeen) {
      sep = c;
      sepSeen = true;
    }
    // Only the first separator becomes a token: "%d.%m.%Y" gives "dd/mm/yyyy" with '.' in sep, and
    // "%H:%M:%S" gives "hh:nn:ss".
    if (sepSeen && c == sep) {
      out += date ? '/' : ':';
    } else if (c == '"') {
      // A double quote cannot quote itself, so it is wrapped in single quotes.
      out += "'\"'";
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'' || c == '/' || c == ':') {
      out += '"';
      out += c;
      out += '"';
    } else {
      out += c;
    }
  }
  return out;
}
}  // namespace

const TFormatSettings& TFormatSettings::Iso() {
  // Built once on the first call; only the name arrays differ from the member defaults.
  static const TFormatSettings iso = [] {
    TFormatSettings fs;
    fs.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    fs.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};
    fs.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    fs.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return fs;
  }();
  return iso;
}

const TFormatSettings& DefaultFormatSettings() { return Current(); }

void SetDefaultFormatSettings(const TFormatSettings& fs) { Current() = fs; }

bool FormatSettingsFromLocale(const std::string& localeName, TFormatSettings& out) {
  out = TFormatSettings::Iso();
  // Under C or POSIX the ISO set is the result, and no locale is opened.
  if (IsCLocaleName(localeName.c_str())) return true;
  locale_t loc = newlocale(LC_ALL_MASK, localeName.c_str(), static_cast<locale_t>(nullptr));
  if (!loc) return false;

  out.DecimalSeparator = SeparatorChar(nl_langinfo_l(RADIXCHAR, loc), '.');
  // An empty THOUSEP falls back to the opposite of the decimal separator: '.' when the decimal is
  // ',', else ','.
  out.ThousandSeparator = SeparatorChar(nl_langinfo_l(THOUSEP, loc), out.DecimalSeparator == ',' ? '.' : ',');
  // Equal separators could not be told apart in a number, so the thousands separator is swapped.
  if (out.ThousandSeparator == out.DecimalSeparator) out.ThousandSeparator = out.DecimalSeparator == ',' ? '.' : ',';
  // A list cannot be separated by the decimal comma.
  out.ListSeparator = out.DecimalSeparator == ',' ? ';' : ',';

  // Currency: CRNCYSTR is the symbol prefixed by '-' (before the number),
  // '+' (after it) or '.' (in place of the decimal point).
  const char* cur = nl_langinfo_l(CRNCYSTR, loc);
  if (cur && *cur) {
    // Both '-' and '.' count as a symbol before the number.
    bool before = cur[0] != '+';
    out.CurrencyString = cur + 1;
    const char* sepBySpace = nl_langinfo_l(__P_SEP_BY_SPACE, loc);
    // The item's first byte is a number, not a digit character; 1 means a space between the symbol
    // and the value.
    bool space = sepBySpace && *sepBySpace == 1;
    // CRNCYSTR "+EUR" with a space gives CurrencyFormat 1 + 2 = 3 and NegCurrFormat 8.
    out.CurrencyFormat = static_cast<uint8_t>((before ? 0 : 1) + (space ? 2 : 0));
    out.NegCurrFormat = before ? (space ? 9 : 1) : (space ? 8 : 5);
  }
  const char* frac = nl_langinfo_l(__FRAC_DIGITS, loc);
  // Values above 10, such as CHAR_MAX for an unspecified count, keep the default of 2.
  if (frac && static_cast<unsigned char>(*frac) <= 10) out.CurrencyDecimals = static_cast<uint8_t>(*frac);

  char dsep = '/';
  const char* dfmt = nl_langinfo_l(D_FMT, loc);
  if (dfmt && *dfmt) {
    out.ShortDateFormat = ConvertStrftime(dfmt, true, dsep);
    out.DateSeparator = dsep;
    // Long form in the same day/month/year order as the short one.
    auto d = out.ShortDateFormat.find('d'), m = out.ShortDateFormat.find('m'), y = out.ShortDateFormat.find('y');
    if (y < m && y < d)
      out.LongDateFormat = "yyyy mmmm d, dddd";
    else if (d < m)
      out.LongDateFormat = "dddd d mmmm yyyy";
    else
      out.LongDateFormat = "dddd, mmmm d, yyyy";
  }
  char tsep = ':';
  const char* tfmt = nl_langinfo_l(T_FMT, loc);
  if (tfmt && *tfmt) {
    out.LongTimeFormat = ConvertStrftime(tfmt, false, tsep);
    out.TimeSeparator = tsep;
    std::string s = out.LongTimeFormat;
    // Drops the first ":ss": "hh:nn:ss AMPM" gives "hh:nn AMPM"; it works for any separator, as
    // ConvertStrftime writes ':' tokens.
    auto p = s.find(":ss");
    if (p != std::string::npos) s.erase(p, 3);
    out.ShortTimeFormat = s;
  }
  const char* am = nl_langinfo_l(AM_STR, loc);
  const char* pm = nl_langinfo_l(PM_STR, loc);
  if (am && *am) out.TimeAMString = am;
  if (pm && *pm) out.TimePMString = pm;
  for (int i = 0; i < 12; ++i) {
    const char* ab = nl_langinfo_l(static_cast<nl_item>(ABMON_1 + i), loc);
    const char* full = nl_langinfo_l(static_cast<nl_item>(MON_1 + i), loc);
    // Empty names keep the English names of the ISO set.
    if (ab && *ab) out.ShortMonthNames[i] = ab;
    if (full && *full) out.LongMonthNames[i] = full;
  }
  for (int i = 0; i < 7; ++i) {
    // DAY_1 is Sunday, which matches the arrays' Sunday-first order.
    const char* ab = nl_langinfo_l(static_cast<nl_item>(ABDAY_1 + i), loc);
    const char* full = nl_langinfo_l(static_cast<nl_item>(DAY_1 + i), loc);
    if (ab && *ab) out.ShortDayNames[i] = ab;
    if (full && *full) out.LongDayNames[i] = full;
  }
  freelocale(loc);
  return true;
}

void InitDefaultFormatSettings() {
  // Each category may be set apart; the date/time part follows LC_TIME and the
  // numbers follow LC_NUMERIC and LC_MONETARY.
  TFormatSettings fs = TFormatSettings::Iso();
  // With nullptr, setlocale only reports the current name and changes nothing.
  const char* num = std::setlocale(LC_NUMERIC, nullptr);
  const char* mon = std::setlocale(LC_MONETARY, nullptr);
  const char* tim = std::setlocale(LC_TIME, nullptr);
  // Each call starts part from the ISO set again, so no values carry over from one category to the
  // next.
  TFormatSettings part;
  // A category whose locale cannot be opened keeps the ISO values.
  if (!IsCLocaleName(num) && FormatSettingsFromLocale(num, part)) {
    fs.DecimalSeparator = part.DecimalSeparator;
    fs.ThousandSeparator = part.ThousandSeparator;
    fs.ListSeparator = part.ListSeparator;
  }
  if (!IsCLocaleName(mon) && FormatSettingsFromLocale(mon, part)) {
    fs.CurrencyString = part.CurrencyString;
    fs.CurrencyFormat = part.CurrencyFormat;
    fs.NegCurrFormat = part.NegCurrFormat;
    fs.CurrencyDecimals = part.CurrencyDecimals;
  }
  if (!IsCLocaleName(tim) && FormatSettingsFromLocale(tim, part)) {
    fs.DateSeparator = part.DateSeparator;
    fs.TimeSeparator = part.TimeSeparator;
    fs.ShortDateFormat = part.ShortDateFormat;
    fs.LongDateFormat = part.LongDateFormat;
    fs.ShortTimeFormat = part.ShortTimeFormat;
    fs.LongTimeFormat = part.LongTimeFormat;
    fs.TimeAMString = part.TimeAMString;
    fs.TimePMString = part.TimePMString;
    fs.ShortMonthNames = part.ShortMonthNames;
    fs.LongMonthNames = part.LongMonthNames;
    fs.ShortDayNames = part.ShortDayNames;
    fs.LongDayNames = part.LongDayNames;
  }
  // The default is replaced in one assignment, after all three categories are merged.
  Current() = fs;
}
