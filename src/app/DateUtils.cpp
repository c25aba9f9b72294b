/*
 * Converts between TDateTime values (days since 1899-12-30 as a double, whose fraction is the time
 * of day) and calendar fields. It formats values with letter patterns and parses date and time
 * texts, both under a TFormatSettings. DaysFromCivil and CivilFromDays do proleptic Gregorian
 * arithmetic on days since 1970-01-01, and UnixDay shifts between the two day origins.
 * SplitDateTime is where a double is split, rounded and range-checked before decoding.
 * TDateFormatter walks a pattern token by token, expanding nested named patterns at most one level
 * deep. TDateScanner reads a text left to right with a cursor, and the Try functions require that
 * cursor to reach the end.
 */
#include "DateUtils.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "SysUtils.h"

// Shifting January and February to the end of the previous year puts the leap day last, so the day
// of the year has a closed form. 400-year eras of 146097 days make negative years divide
// correctly. Example: 2000-03-01 gives era 5, yoe 0, doy 0, so 5*146097 - 719468 = 11017.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with day 0 as 1970-01-01. yoe removes the leap days already passed
// in the era before dividing by 365, and the March-based month is mapped back to 1..12 at the end.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

namespace {
constexpr int64_t MSecsPerDayI = 86400000;
// 0001-01-01 and 9999-12-31 as day numbers since 1899-12-30.
constexpr int64_t MinDay = -DateDelta + 1;
constexpr int64_t MaxDay = 2958465;
// Day number of 1970-01-01 counted from 1899-12-30.
constexpr int64_t UnixDay = 25569;

// A date-time split into its calendar day (days since 1899-12-30) and the
// time of day in whole milliseconds. The integer part is the day whatever the
// sign, the fraction's absolute value the time. The time is rounded to the
// millisecond and a rounding up to 24:00 moves to the next calendar day, so
// that neither 60 s nor 24 h can come out. False outside 0001..9999.
bool SplitDateTime(TDateTime dt, int64_t& day, int64_t& msec) {
  day = 0;
  msec = 0;
  // A loose pre-filter that also turns away NaN and infinities before trunc and llround. The exact
  // range is checked after rounding, because rounding can move the day.
  if (!std::isfinite(dt) || dt < MinDay - 1 || dt > MaxDay + 1) return false;
  double whole = std::trunc(dt);
  double frac = std::fabs(dt - whole);
  day = static_cast<int64_t>(whole);
  // Example: a fraction of 0.999999999 rounds to 86400000 ms, which becomes 0 ms of the next day.
  // For negative values the time is the fraction's absolute value, so -1.25 is day -1 at 06:00.
  msec = std::llround(frac * MSecsPerDay);
  if (msec >= MSecsPerDayI) {
    msec -= MSecsPerDayI;
    ++day;
  }
  if (day < MinDay || day > MaxDay) {
    day = 0;
    msec = 0;
    return false;
  }
  return true;
}

TDateTime CombineDateTime(TDateTime date, TDateTime time) {
  // Before 1899-12-30 the time is subtracted: the fraction's absolute value is
  // the time of day.
  return date < 0 ? date - time : date + time;
}

// ---- FormatDateTime ----

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

class TDateFormatter {
public:
  // A value outside 0001..9999 leaves every field at 0, so it formats as zeros rather than
  // failing.
  TDateFormatter(TDateTime dt, const TFormatSettings& fs) : FDateTime(dt), FSettings(fs) {
    int64_t day, msec;
    if (SplitDateTime(dt, day, msec)) {
      // SplitDateTime counts days from 1899-12-30 and CivilFromDays from 1970-01-01, hence the
      // UnixDay shift.
      CivilFromDays(day - UnixDay, FYear, FMonth, FDay);
      FHour = static_cast<int>(msec / 3600000);
      FMin = static_cast<int>(msec / 60000 % 60);
      FSec = static_cast<int>(msec / 1000 % 60);
      FMSec = static_cast<int>(msec % 1000);
    }
  }

  std::string Run(std::string_view format) {
    // An empty pattern means "c": the short date, plus the long time when the time is not
    // midnight.
    Append(format.empty() ? std::string_view("c") : format, 0);
    return FOut;
  }

private:
  TDateTime FDateTime;
  const TFormatSettings& FSettings;
  int FYear = 0, FMonth = 0, FDay = 0, FHour = 0, FMin = 0, FSec = 0, FMSec = 0;
  std::string FOut;

  void Number(int value, int digits) { AppendZeroPadded(FOut, value, digits); }

  void Name(const std::string* names, size_t count, int index) {
    // An index outside 1..count appends nothing, which covers month 0 of an out-of-range date.
    if (index >= 1 && static_cast<size_t>(index) <= count) FOut += names[index - 1];
  }

  // Whether an AM/PM marker follows the hour before the next hour token.
  static bool AmPmFollows(std::string_view f, size_t pos) {
    // The first unquoted 'a' decides; an unquoted 'h' first means no marker belongs to this hour.
    // Example: with "hh:nn am/pm", 13:05 prints as "01:05 pm".
    bool quoted = false;
    for (; pos < f.size(); ++pos) {
      char c = f[pos];
      if (c == '"' || c == '\'') {
        quoted = !quoted;
      } else if (!quoted && (c == 'a' || c == 'A')) {
        std::string_view rest = f.substr(pos);
        return StartsText("am/pm", rest) || StartsText("a/p", rest) || StartsText("ampm", rest);
      } else if (!quoted && (c == 'h' || c == 'H')) {
        return false;
      }
    }
    return false;
  }

  // Nested patterns (ddddd, t, c...) go one level deep, so a pattern that
  // names itself cannot recurse for ever.
  void Append(std::string_view f, int level) {
    if (level >= 2) return;
    char lastToken = ' ';
    bool use12Hour = false;
    size_t i = 0;
    while (i < f.size()) {
      const char starter = f[i++];
      char token = UpCase(starter);
      // Only letters update lastToken, so in "hh:mm" the ':' is passed over and the second run is
      // read as minutes (N).
      if (IsAlpha(starter)) {
        if (token == 'M' && lastToken == 'H') token = 'N';
        lastToken = token;
      }
      // Consumes the rest of the run of the starting letter in either case: "yyYY" counts 4.
      auto count = [&]() {
        int n = 1;
        while (i < f.size() && UpCase(f[i]) == UpCase(starter)) ++i, ++n;
        return n;
      };
      switch (token) {
        case 'Y': {
          int n = count();
          // One or two y's print two digits and more print four: 2024 gives "24" or "2024".
          if (n <= 2)
            Number(FYear % 100, 2);
          else
            Number(FYear, 4);
          break;
        }
        case 'M': {
          int n = count();
          // m and mm pad to one or two digits, mmm gives the short name, and mmmm or longer gives
          // the long name.
          if (n <= 2)
            Number(FMonth, n);
          else if (n == 3)
            Name(FSettings.ShortMonthNames.data(), 12, FMonth);
          else
            Name(FSettings.LongMonthNames.data(), 12, FMonth);
          break;
        }
        case 'D': {
          int n = count();
          if (n <= 2)
            Number(FDay, n);
          else if (n == 3)
            Name(FSettings.ShortDayNames.data(), 7, DayOfWeek(FDateTime));
          else if (n == 4)
            Name(FSettings.LongDayNames.data(), 7, DayOfWeek(FDateTime));
          else if (n == 5)
            Append(FSettings.ShortDateFormat, level + 1);
          else
            Append(FSettings.LongDateFormat, level + 1);
          break;
        }
        case 'H': {
          int n = count();
          // Once set, use12Hour stays on for the rest of this pattern level. Hour 0 shows as 12,
          // and 13..23 show as 1..11.
          if (AmPmFollows(f, i)) use12Hour = true;
          int h = FHour;
          if (use12Hour) {
            if (h == 0)
              h = 12;
            else if (h > 12)
              h -= 12;
          }
          Number(h, n > 2 ? 2 : n);
          break;
        }
        case 'N': {
          int n = count();
          Number(FMin, n > 2 ? 2 : n);
          break;
        }
        case 'S': {
          int n = count();
          Number(FSec, n > 2 ? 2 : n);
          break;
        }
        case 'Z': {
          int n = count();
          // zzz pads the milliseconds to three digits; a single z prints 5 ms as "5".
          Number(FMSec, n > 3 ? 3 : n);
          break;
        }
        case 'T': {
          int n = count();
          Append(n == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, level + 1);
          break;
        }
        case 'A': {
          // p points back at the 'a' already consumed, and each marker form moves i past itself.
          size_t p = i - 1;
          if (StartsText("am/pm", f.substr(p))) {
            // The marker keeps the letter case it is written in.
            FOut.append(f.substr(FHour >= 12 ? p + 3 : p, 2));
            i = p + 5;
            use12Hour = true;
          } else if (StartsText("a/p", f.substr(p))) {
            FOut.append(f.substr(FHour >= 12 ? p + 2 : p, 1));
            i = p + 3;
            use12Hour = true;
          } else if (StartsText("ampm", f.substr(p))) {
            FOut += FHour < 12 ? FSettings.TimeAMString : FSettings.TimePMString;
            i = p + 4;
            use12Hour = true;
          } else {
            FOut += starter;
          }
          break;
        }
        case 'C': {
          count();
          Append(FSettings.ShortDateFormat, level + 1);
          // Midnight prints the date alone. Milliseconds are not looked at, so 00:00:00.500 also
          // prints no time.
          if (FHour != 0 || FMin != 0 || FSec != 0) {
            FOut += ' ';
            Append(FSettings.LongTimeFormat, level + 1);
          }
          break;
        }
        case '/':
          if (FSettings.DateSeparator != '\0') FOut += FSettings.DateSeparator;
          break;
        case ':':
          if (FSettings.TimeSeparator != '\0') FOut += FSettings.TimeSeparator;
          break;
        case '"':
        case '\'': {
          // Quoted text is copied literally up to the next quote of the same kind. An unclosed
          // quote runs to the end of the pattern.
          size_t end = f.find(starter, i);
          if (end == std::string_view::npos) end = f.size();
          FOut.append(f.substr(i, end - i));
          i = end < f.size() ? end + 1 : end;
          break;
        }
        default:
          FOut += starter;
      }
    }
  }
};

// ---- text to date-time ----

class TDateScanner {
public:
  TDateScanner(std::string_view s, const TFormatSettings& fs) : FText(s), FSettings(fs) {}

  bool AtEnd() {
    SkipBlanks();
    return FPos >= FText.size();
  }

  // A date in the settings' order. The settings' separator is always taken;
  // '/', '-' and '.' are taken too, as the classic parser does, because texts
  // such as 2024/03/05 are common whatever the machine's settings are. To keep
  // that from reading other things as dates, the two separators of one date
  // must be the same character and all three parts must be there: a day and a
  // month alone are not completed with the current year, so "3.5" or "1-2"
  // never become dates.
  bool ScanDate(TDateTime& out) {
    TShortDatePart order[3];
    // order lists the parts as the short date pattern does. With "dd.mm.yyyy", "05.03.2024" reads
    // as 5 March.
    ShortDateOrder(FSettings.ShortDateFormat, order);
    int year = 0, month = 0, day = 0, yearDigits = 0;
    char sep = 0;
    SkipBlanks();
    for (int k = 0; k < 3; ++k) {
      if (k > 0) {
        SkipBlanks();
        if (FPos >= FText.size()) return false;
        char c = FText[FPos];
        if (k == 1) {
          // The first separator fixes the second: "2024/03-05" fails.
          if (c != FSettings.DateSeparator && c != '/' && c != '-' && c != '.') return false;
          sep = c;
        } else if (c != sep) {
          return false;
        }
        ++FPos;
        SkipBlanks();
      }
      int digits = 0;
      switch (order[k]) {
        case TShortDatePart::Year:
          // A year takes up to 4 digits and a month or day up to 2. A further digit fails the date
          // rather than being left over.
          if (!ScanNumber(year, digits, 4)) return false;
          yearDigits = digits;
          break;
        case TShortDatePart::Month:
          if (!ScanNumber(month, digits, 2) && !ScanMonthName(month)) return false;
          break;
        case TShortDatePart::Day:
          if (!ScanNumber(day, digits, 2)) return false;
          break;
      }
    }
    // Only one- or two-digit years go through the century window. "0024" stays year 24.
    if (yearDigits <= 2) year = ExpandTwoDigitYear(year);
    return TryEncodeDate(year, month, day, out);
  }

  // h:n[:s[.zzz]] with an optional AM/PM word of the settings.
  bool ScanTime(TDateTime& out) {
    SkipBlanks();
    int hour = 0, min = 0, sec = 0, msec = 0, digits = 0;
    if (!ScanNumber(hour, digits, 2)) return false;
    // Minutes are required, so "14" alone is not a time. A '\0' time separator never matches in
    // ScanChar.
    if (!ScanChar(FSettings.TimeSeparator) || !ScanNumber(min, digits, 2)) return false;
    if (ScanChar(FSettings.TimeSeparator)) {
      if (!ScanNumber(sec, digits, 2)) return false;
      // A fraction is read only after seconds, following '.' or the decimal separator.
      if (FPos < FText.size() && (FText[FPos] == '.' || FText[FPos] == FSettings.DecimalSeparator)) {
        ++FPos;
        if (!ScanFraction(msec)) return false;
      }
    }
    SkipBlanks();
    int ampm = ScanAmPm();
    if (ampm >= 0) {
      if (hour < 1 || hour > 12) return false;
      // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
      hour = hour % 12 + (ampm == 1 ? 12 : 0);
    }
    return TryEncodeTime(hour, min, sec, msec, out);
  }

private:
  std::string_view FText;
  const TFormatSettings& FSettings;
  size_t FPos = 0;

  void SkipBlanks() {
    while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\t')) ++FPos;
  }

  bool ScanChar(char c) {
    if (c != '\0' && FPos < FText.size() && FText[FPos] == c) {
      ++FPos;
      return true;
    }
    return false;
  }

  bool ScanNumber(int& value, int& digits, int maxDigits) {
    value = 0;
    digits = 0;
    while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9') {
      if (++digits > maxDigits) return false;
      value = value * 10 + (FText[FPos++] - '0');
    }
    return digits > 0;
  }

  // Fractional seconds: the digits are a decimal fraction (".5" is 500 ms);
  // digits past the millisecond are dropped.
  bool ScanFraction(int& msec) {
    msec = 0;
    int digits = 0;
    while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9') {
      if (digits < 3) msec = msec * 10 + (FText[FPos] - '0');
      ++digits;
      ++FPos;
    }
    // Pads to milliseconds: ".5" gives 500, ".12" gives 120 and ".1234" gives 123.
    for (int k = digits; k < 3; ++k) msec *= 10;
    return digits > 0;
  }

  // The longest of the settings' long and short month names at the position.
  bool ScanMonthName(int& month) {
    size_t best = 0;
    for (const auto* names : {&FSettings.LongMonthNames, &FSettings.ShortMonthNames}) {
      for (int m = 0; m < 12; ++m) {
        const std::string& name = (*names)[m];
        // The longest name in either list wins, so when both "March" and "Mar" are present,
        // "March" is consumed whole.
        if (!name.empty() && name.size() > best && StartsText(name, FText.substr(FPos))) {
          best = name.size();
          month = m + 1;
        }
      }
    }
    FPos += best;
    return best > 0;
  }

  // 0 for AM, 1 for PM, -1 when neither word stands here.
  int ScanAmPm() {
    const std::string* words[2] = {&FSettings.TimeAMString, &FSettings.TimePMString};
    int hit = -1;
    size_t len = 0;
    for (int k = 0; k < 2; ++k) {
      const std::string& w = *words[k];
      if (!w.empty() && w.size() > len && StartsText(w, FText.substr(FPos))) {
        hit = k;
        len = w.size();
      }
    }
    FPos += len;
    return hit;
  }

  int ExpandTwoDigitYear(int year) const { return ::ExpandTwoDigitYear(year, FSettings); }
};
}  // namespace

int ExpandTwoDigitYear(int year, const TFormatSettings& fs) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The year goes into the century of (current year - window) and moves up a century when it falls
  // below that base. In 2024 with window 50 the base is 1974: 30 becomes 1930, which is below the
  // base, so 2030; 80 stays 1980. With window 0 every year lands in the current century.
  int base = local.tm_year + 1900 - fs.TwoDigitYearCenturyWindow;
  year += base / 100 * 100;
  if (fs.TwoDigitYearCenturyWindow > 0 && year < base) year += 100;
  return year;
}

void AppendZeroPadded(std::string& out, int value, int width) {
  char buf[12];
  int n = 0;
  // Digits are collected backwards, then the padding zeros and the digits are written in order. A
  // value longer than width is never cut: 2024 at width 2 stays "2024".
  do {
    buf[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 11);
  for (int k = n; k < width; ++k) out += '0';
  while (n > 0) out += buf[--n];
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 0 for a bad month makes TryEncodeDate reject any day.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) return false;
  // A whole day number since 1899-12-30, with no time part.
  out = static_cast<TDateTime>(DaysFromCivil(year, month, day) + UnixDay);
  return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999) return false;
  // 12:00 gives 0.5 of a day.
  out = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime dt;
  if (!TryEncodeDate(year, month, day, dt)) throw EConvertError("Invalid argument to date encode");
  return dt;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime dt;
  if (!TryEncodeTime(hour, min, sec, msec, dt)) throw EConvertError("Invalid argument to time encode");
  return dt;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& out) {
  TDateTime date, time;
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, min, sec, msec, time)) return false;
  out = CombineDateTime(date, time);
  return true;
}

bool IsDateTimeInRange(TDateTime dt) {
  int64_t day, msec;
  return SplitDateTime(dt, day, msec);
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
  int64_t d, ms;
  if (!SplitDateTime(dt, d, ms)) {
    // An out-of-range value decodes as 0/0/0 instead of raising.
    year = month = day = 0;
    return;
  }
  CivilFromDays(d - UnixDay, year, month, day);
}

void DecodeDayNumber(int64_t dayNumber, int& year, int& month, int& day) {
  CivilFromDays(dayNumber - UnixDay, year, month, day);
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec) {
  int64_t d, ms;
  // Out of range, SplitDateTime leaves ms at 0, so the time decodes as 00:00:00.000.
  SplitDateTime(dt, d, ms);
  hour = static_cast<int>(ms / 3600000);
  min = static_cast<int>(ms / 60000 % 60);
  sec = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec) {
  DecodeDate(dt, year, month, day);
  DecodeTime(dt, hour, min, sec, msec);
}

int DayOfWeek(TDateTime dt) {
  int64_t d, ms;
  SplitDateTime(dt, d, ms);
  // 1899-12-30 was a Saturday.
  return static_cast<int>(((d + 6) % 7 + 7) % 7) + 1;
}

TDateTime DateOf(TDateTime dt) { return std::trunc(dt); }

// Kept non-negative for dates before 1899-12-30 as well, matching CombineDateTime.
TDateTime TimeOf(TDateTime dt) { return std::fabs(dt - std::trunc(dt)); }

TDateTime Now() {
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&secs, &local);
  TDateTime dt = 0;
  // Whole seconds go through localtime_r and the milliseconds are added back. A leap second of 60
  // is clamped to 59 so that TryEncodeTime accepts it.
  TryEncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                    local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(ms % 1000), dt);
  return dt;
}

TDateTime Date() { return std::trunc(Now()); }

uint64_t GetTickCount64() {
  // A monotonic clock with an unspecified start, useful for measuring intervals, not for wall
  // time.
  auto t = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(t).count());
}

std::string FormatDateTime(std::string_view format, TDateTime dt, const TFormatSettings& fs) {
  return TDateFormatter(dt, fs).Run(format);
}

// ddddd expands to ShortDateFormat; tt in TimeToStr expands to LongTimeFormat.
std::string DateToStr(TDateTime dt, const TFormatSettings& fs) { return FormatDateTime("ddddd", dt, fs); }

std::string TimeToStr(TDateTime dt, const TFormatSettings& fs) { return FormatDateTime("tt", dt, fs); }

std::string DateTimeToStr(TDateTime dt, const TFormatSettings& fs) { return FormatDateTime("c", dt, fs); }

int ShortDateOrder(std::string_view pattern, TShortDatePart order[3]) {
  int n = 0;
  int yearDigits = 0;
  bool seen[3] = {false, false, false};
  char quote = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    const char u = UpCase(c);
    const int k = u == 'Y' ? 0 : u == 'M' ? 1 : u == 'D' ? 2 : -1;
    // Only the first Y, M and D outside quotes count. The run of y letters there gives the return
    // value, so "yyyy-mm-dd" orders year, month, day and returns 4.
    if (k < 0 || seen[k] || n >= 3) continue;
    seen[k] = true;
    order[n++] = static_cast<TShortDatePart>(k);
    if (k == 0)
      while (i + static_cast<size_t>(yearDigits) < pattern.size() && UpCase(pattern[i + static_cast<size_t>(yearDigits)]) == 'Y')
        ++yearDigits;
  }
  // A pattern that misses a part falls back to month, day, year, the classic default.
  if (n < 3) {
    order[0] = TShortDatePart::Month;
    order[1] = TShortDatePart::Day;
    order[2] = TShortDatePart::Year;
  }
  return yearDigits;
}

bool TryStrToDate(std::string_view s, TDateTime& out, const TFormatSettings& fs) {
  TDateScanner scan(s, fs);
  TDateTime date;
  // AtEnd allows only trailing blanks, so "2024-03-05x" fails.
  if (!scan.ScanDate(date) || !scan.AtEnd()) return false;
  out = date;
  return true;
}

bool TryStrToTime(std::string_view s, TDateTime& out, const TFormatSettings& fs) {
  TDateScanner scan(s, fs);
  TDateTime time;
  if (!scan.ScanTime(time) || !scan.AtEnd()) return false;
  out = time;
  return true;
}

bool TryStrToDateTime(std::string_view s, TDateTime& out, const TFormatSettings& fs) {
  TDateScanner scan(s, fs);
  TDateTime date, time = 0;
  if (scan.ScanDate(date)) {
    // After a date, either nothing follows or a full time that ends the text. A date followed by
    // anything else fails without trying a time alone.
    if (scan.AtEnd() || (scan.ScanTime(time) && scan.AtEnd())) {
      out = CombineDateTime(date, time);
      return true;
    }
    return false;
  }
  // A time alone is a time on day 0.
  return TryStrToTime(s, out, fs);
}

TDateTime StrToDateTime(std::string_view s, const TFormatSettings& fs) {
  TDateTime dt;
  if (!TryStrToDateTime(s, dt, fs)) throw EConvertError(Format("'%s' is not a valid date and time", std::string(s)));
  return dt;
}
