#include "engine/DateTextReader.h"

#include <array>

#include "app/SysUtils.h"

namespace {
// ASCII letters and the bytes of other UTF-8 characters (month names of
// the settings' language).
bool IsLetter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') || u >= 0x80;
}

// A run of digits at pos of at least minDigits and at most maxDigits.
bool ReadNumber(std::string_view t, size_t& pos, int minDigits, int maxDigits, int& value, int* count = nullptr) {
  size_t start = pos;
  value = 0;
  while (pos < t.size() && IsDigit(t[pos])) {
    if (static_cast<int>(pos - start) == maxDigits) return false;
    value = value * 10 + (t[pos++] - '0');
  }
  const int n = static_cast<int>(pos - start);
  if (count) *count = n;
  return n >= minDigits;
}

void SkipBlanks(std::string_view t, size_t& pos) {
  while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t')) ++pos;
}

// The word at pos whose text, in any letter case, is one of the names or
// their first three letters, followed by no further letter; its 0-based
// index, or -1.
template <size_t N>
int ReadName(std::string_view t, size_t& pos, const std::array<std::string, N>* local,
             const std::array<std::string, N>& english) {
  size_t end = pos;
  while (end < t.size() && IsLetter(t[end])) ++end;
  std::string_view word = t.substr(pos, end - pos);
  if (word.empty()) return -1;
  for (size_t k = 0; k < N; ++k) {
    std::string_view name = english[k];
    bool hit = SameText(word, name) || SameText(word, name.substr(0, 3));
    if (!hit && local) hit = SameText(word, (*local)[k]);
    if (hit) {
      pos = end;
      if (pos < t.size() && t[pos] == '.') ++pos;  // "Mar."
      return static_cast<int>(k);
    }
  }
  return -1;
}

int ReadMonthName(std::string_view t, size_t& pos, const TFormatSettings& fs) {
  size_t at = pos;
  const auto& english = TFormatSettings::Iso().LongMonthNames;
  int month = ReadName(t, at, &fs.LongMonthNames, english);
  if (month < 0) month = ReadName(t, at, &fs.ShortMonthNames, english);
  if (month >= 0) pos = at;
  return month;
}

bool ReadDayName(std::string_view t, size_t& pos, const TFormatSettings& fs) {
  size_t at = pos;
  const auto& english = TFormatSettings::Iso().LongDayNames;
  if (ReadName(t, at, &fs.LongDayNames, english) < 0 && ReadName(t, at, &fs.ShortDayNames, english) < 0)
    return false;
  pos = at;
  return true;
}

// The date separators between a named month and the numbers around it.
bool SkipSeparators(std::string_view t, size_t& pos) {
  size_t start = pos;
  while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t' || t[pos] == '-' || t[pos] == '/' || t[pos] == '.' ||
                            t[pos] == ','))
    ++pos;
  return pos > start;
}

struct TTimeParts {
  int Hour = 0, Minute = 0, Second = 0;
  std::string_view Fraction;  // the digits as written
  std::string_view Zone;      // as written, with nothing before it
};

// The word at pos that is the settings' or the English AM or PM word:
// 0 for AM, 1 for PM, -1 for none.
int ReadAmPm(std::string_view t, size_t& pos, const TFormatSettings& fs) {
  const std::string_view words[2][2] = {{fs.TimeAMString, "AM"}, {fs.TimePMString, "PM"}};
  for (int k = 0; k < 2; ++k)
    for (std::string_view w : words[k])
      if (!w.empty() && t.size() - pos >= w.size() && SameText(t.substr(pos, w.size()), w)) {
        pos += w.size();
        return k;
      }
  return -1;
}

// hh:mm[:ss[.fraction]] [AM/PM] [zone] at pos, up to the end of the text.
bool ReadTime(std::string_view t, size_t& pos, const TFormatSettings& fs, TTimeParts& time) {
  auto separator = [&](char c) { return c == ':' || c == fs.TimeSeparator; };
  if (!ReadNumber(t, pos, 1, 2, time.Hour)) return false;
  if (pos >= t.size() || !separator(t[pos++])) return false;
  if (!ReadNumber(t, pos, 2, 2, time.Minute)) return false;
  if (pos < t.size() && separator(t[pos])) {
    ++pos;
    if (!ReadNumber(t, pos, 2, 2, time.Second)) return false;
    if (pos < t.size() && (t[pos] == '.' || t[pos] == ',' || t[pos] == fs.DecimalSeparator)) {
      size_t start = ++pos;
      // Up to nanoseconds; the digits are kept as written.
      while (pos < t.size() && IsDigit(t[pos])) ++pos;
      if (pos == start || pos - start > 9) return false;
      time.Fraction = t.substr(start, pos - start);
    }
  }
  size_t beforeWord = pos;
  SkipBlanks(t, pos);
  const int ampm = ReadAmPm(t, pos, fs);
  if (ampm >= 0) {
    if (time.Hour < 1 || time.Hour > 12) return false;
    time.Hour = time.Hour % 12 + (ampm == 1 ? 12 : 0);
  } else {
    pos = beforeWord;
  }
  if (pos < t.size() && (t[pos] == 'Z' || t[pos] == 'z' || t[pos] == '+' || t[pos] == '-')) {
    size_t start = pos;
    if (t[pos] == 'Z' || t[pos] == 'z') {
      ++pos;
    } else {
      ++pos;
      int hours = 0, minutes = 0;
      if (!ReadNumber(t, pos, 2, 2, hours) || hours > 14) return false;
      if (pos < t.size() && t[pos] == ':') ++pos;
      if (pos < t.size() && !ReadNumber(t, pos, 2, 2, minutes)) return false;
      if (minutes > 59) return false;
    }
    time.Zone = t.substr(start, pos - start);
  }
  return pos == t.size() && time.Hour <= 23 && time.Minute <= 59 && time.Second <= 59;
}

// "yyyy-mm-dd" and "hh:nn:ss", appended.
void AppendDay(std::string& out, int year, int month, int day) {
  AppendZeroPadded(out, year, 4);
  out += '-';
  AppendZeroPadded(out, month, 2);
  out += '-';
  AppendZeroPadded(out, day, 2);
}

void AppendClock(std::string& out, int hour, int minute, int second) {
  AppendZeroPadded(out, hour, 2);
  out += ':';
  AppendZeroPadded(out, minute, 2);
  out += ':';
  AppendZeroPadded(out, second, 2);
}

// "yyyy-mm-dd", then " hh:nn:ss" with the fraction and zone as written.
bool WriteDate(int year, int month, int day, const TTimeParts* time, std::string& out, TDateTextValue* value) {
  TDateTime date = 0;
  if (!TryEncodeDate(year, month, day, date)) return false;
  TDateTime clock = 0;
  if (time && !TryEncodeTime(time->Hour, time->Minute, time->Second, 0, clock)) return false;
  out.clear();
  AppendDay(out, year, month, day);
  if (time) {
    out += ' ';
    AppendClock(out, time->Hour, time->Minute, time->Second);
    if (!time->Fraction.empty()) (out += '.') += time->Fraction;
    out += time->Zone;
  }
  if (value) {
    int msec = 0;
    if (time && !time->Fraction.empty()) msec = StrToInt((std::string(time->Fraction) + "00").substr(0, 3));
    value->Value = date + (clock >= 0 ? clock : 0) + msec / 86400000.0;
    value->HasDate = true;
    value->HasTime = time != nullptr;
  }
  return true;
}

// After a date at pos: the end, or a time (after a blank, or "T" where tee).
bool ReadTimeAfterDate(std::string_view t, size_t pos, const TFormatSettings& fs, bool tee, TTimeParts& time,
                       bool& hasTime) {
  hasTime = false;
  if (pos == t.size()) return true;
  if (tee && (t[pos] == 'T' || t[pos] == 't')) {
    ++pos;
  } else {
    size_t start = pos;
    SkipBlanks(t, pos);
    if (pos == start) return false;
  }
  hasTime = true;
  return ReadTime(t, pos, fs, time);
}

bool ReadYearFirst(std::string_view t, const TFormatSettings& fs, std::string& out, TDateTextValue* value) {
  size_t pos = 0;
  int year = 0, month = 0, day = 0, digits = 0;
  if (!ReadNumber(t, pos, 4, 8, year, &digits)) return false;
  if (digits == 8) {
    // yyyymmdd of this century or the last.
    if (pos != t.size() || (year / 1000000 != 19 && year / 1000000 != 20)) return false;
    return WriteDate(year / 10000, year / 100 % 100, year % 100, nullptr, out, value);
  }
  if (digits != 4 || pos >= t.size()) return false;
  const char separator = t[pos];
  if (separator != '-' && separator != '/' && separator != '.') return false;
  ++pos;
  if (!ReadNumber(t, pos, 1, 2, month) || pos >= t.size() || t[pos++] != separator) return false;
  if (!ReadNumber(t, pos, 1, 2, day)) return false;
  TTimeParts time;
  bool hasTime = false;
  if (!ReadTimeAfterDate(t, pos, fs, true, time, hasTime)) return false;
  return WriteDate(year, month, day, hasTime ? &time : nullptr, out, value);
}

// A year after a named month: four digits, or two in the century window.
bool ReadYear(std::string_view t, size_t& pos, const TFormatSettings& fs, int& year) {
  int digits = 0;
  if (!ReadNumber(t, pos, 2, 4, year, &digits) || digits == 3) return false;
  if (digits == 2) year = ExpandTwoDigitYear(year, fs);
  return true;
}

bool ReadNamedMonth(std::string_view t, const TFormatSettings& fs, std::string& out, TDateTextValue* value) {
  size_t pos = 0;
  if (ReadDayName(t, pos, fs)) {
    if (pos < t.size() && t[pos] == ',') ++pos;
    SkipBlanks(t, pos);
  }
  int year = 0, month = -1, day = 0;
  if (pos < t.size() && IsDigit(t[pos])) {
    // 1 March 2024, 01-Mar-24, 1. März 2024
    if (!ReadNumber(t, pos, 1, 2, day) || !SkipSeparators(t, pos)) return false;
    if ((month = ReadMonthName(t, pos, fs)) < 0 || !SkipSeparators(t, pos)) return false;
  } else {
    // Mar 1, 2024; March 1 2024
    if ((month = ReadMonthName(t, pos, fs)) < 0 || !SkipSeparators(t, pos)) return false;
    if (!ReadNumber(t, pos, 1, 2, day) || !SkipSeparators(t, pos)) return false;
  }
  if (!ReadYear(t, pos, fs, year)) return false;
  TTimeParts time;
  bool hasTime = false;
  if (!ReadTimeAfterDate(t, pos, fs, false, time, hasTime)) return false;
  return WriteDate(year, month + 1, day, hasTime ? &time : nullptr, out, value);
}

// The order of day, month and year in the settings' short date. It is
// resolved once for each short date format met (a load runs under one),
// not for every value.
const TShortDatePart* SettingsOrder(const TFormatSettings& fs) {
  struct TResolved {
    bool Done = false;
    std::string ShortDateFormat;
    TShortDatePart Order[3] = {};
  };
  thread_local TResolved resolved;
  if (!resolved.Done || resolved.ShortDateFormat != fs.ShortDateFormat) {
    resolved.ShortDateFormat = fs.ShortDateFormat;
    ShortDateOrder(fs.ShortDateFormat, resolved.Order);
    resolved.Done = true;
  }
  return resolved.Order;
}

bool SettingsPutYearFirst(const TFormatSettings& fs) { return SettingsOrder(fs)[0] == TShortDatePart::Year; }

// The longest of the settings' long and short month names that the text
// at pos starts with (in any letter case); its 1-based month, or 0.
int ReadSettingsMonthName(std::string_view t, size_t& pos, const TFormatSettings& fs) {
  size_t best = 0;
  int month = 0;
  for (const auto* names : {&fs.LongMonthNames, &fs.ShortMonthNames})
    for (size_t m = 0; m < names->size(); ++m) {
      const std::string& name = (*names)[m];
      if (name.size() > best && StartsText(name, t.substr(pos))) {
        best = name.size();
        month = static_cast<int>(m) + 1;
      }
    }
  pos += best;
  return month;
}

// h:n[:s[.fraction]] with the settings' time separator and AM/PM words,
// up to the end of the text; the fraction counts to the millisecond.
bool ReadSettingsTime(std::string_view t, size_t& pos, const TFormatSettings& fs, int& hour, int& minute, int& second,
                      int& msec) {
  auto separator = [&] {
    if (fs.TimeSeparator == '\0' || pos >= t.size() || t[pos] != fs.TimeSeparator) return false;
    ++pos;
    return true;
  };
  SkipBlanks(t, pos);
  if (!ReadNumber(t, pos, 1, 2, hour) || !separator() || !ReadNumber(t, pos, 1, 2, minute)) return false;
  if (separator()) {
    if (!ReadNumber(t, pos, 1, 2, second)) return false;
    if (pos < t.size() && (t[pos] == '.' || t[pos] == fs.DecimalSeparator)) {
      const size_t start = ++pos;
      while (pos < t.size() && IsDigit(t[pos])) {
        if (pos - start < 3) msec = msec * 10 + (t[pos] - '0');
        ++pos;
      }
      if (pos == start) return false;
      for (size_t k = pos - start; k < 3; ++k) msec *= 10;
    }
  }
  SkipBlanks(t, pos);
  int ampm = -1;
  size_t word = 0;
  for (int k = 0; k < 2; ++k) {
    const std::string& w = k == 0 ? fs.TimeAMString : fs.TimePMString;
    if (!w.empty() && w.size() > word && StartsText(w, t.substr(pos))) {
      ampm = k;
      word = w.size();
    }
  }
  pos += word;
  if (ampm >= 0) {
    if (hour < 1 || hour > 12) return false;
    hour = hour % 12 + (ampm == 1 ? 12 : 0);
  }
  SkipBlanks(t, pos);
  return pos == t.size();
}

// The settings' own layout: their order of the parts and their separator
// (the second separator the same as the first), the year of one or two
// digits in the century window, a time after it or not.
bool ReadSettingsLayout(std::string_view t, const TFormatSettings& fs, std::string& out, TDateTextValue* value) {
  const TShortDatePart* order = SettingsOrder(fs);
  if (order[0] == TShortDatePart::Year) return false;  // read year first already, or no date
  size_t pos = 0;
  int year = 0, month = 0, day = 0, yearDigits = 0;
  for (int k = 0; k < 3; ++k) {
    if (k == 1) {
      // Right after the first part.
      if (pos >= t.size() || t[pos] != fs.DateSeparator) return false;
      ++pos;
      SkipBlanks(t, pos);
    } else if (k == 2) {
      SkipBlanks(t, pos);
      if (pos >= t.size() || t[pos] != fs.DateSeparator) return false;
      ++pos;
      SkipBlanks(t, pos);
    }
    switch (order[k]) {
      case TShortDatePart::Year:
        if (!ReadNumber(t, pos, 1, 4, year, &yearDigits)) return false;
        break;
      case TShortDatePart::Month:
        if (!ReadNumber(t, pos, 1, 2, month) && (month = ReadSettingsMonthName(t, pos, fs)) == 0) return false;
        break;
      case TShortDatePart::Day:
        if (!ReadNumber(t, pos, 1, 2, day)) return false;
        break;
    }
  }
  if (yearDigits <= 2) year = ExpandTwoDigitYear(year, fs);
  size_t end = pos;
  SkipBlanks(t, end);
  const bool dateOnly = end == t.size();
  int hour = 0, minute = 0, second = 0, msec = 0;
  if (!dateOnly && !ReadSettingsTime(t, pos, fs, hour, minute, second, msec)) return false;
  TDateTime dt = 0;
  if (!TryEncodeDateTime(year, month, day, hour, minute, second, msec, dt)) return false;
  out.clear();
  AppendDay(out, year, month, day);
  if (!dateOnly) {
    out += ' ';
    AppendClock(out, hour, minute, second);
    if (msec) {
      out += '.';
      AppendZeroPadded(out, msec, 3);
    }
  }
  if (value) {
    value->Value = dt;
    value->HasDate = true;
    value->HasTime = !dateOnly;
  }
  return true;
}

// Day, month and year in the order the source gave (never Unknown).
bool ReadInOrder(std::string_view t, TDateOrder order, const TFormatSettings& fs, std::string& out,
                 TDateTextValue* value) {
  size_t pos = 0;
  int numbers[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  const size_t yearAt = order == TDateOrder::YearMonthDay ? 0 : 2;
  char separator = 0;
  for (size_t k = 0; k < 3; ++k) {
    if (k > 0) {
      if (pos >= t.size()) return false;
      if (k == 1) {
        separator = t[pos];
        if (separator != '-' && separator != '/' && separator != '.' && separator != fs.DateSeparator) return false;
      } else if (t[pos] != separator) {
        return false;
      }
      ++pos;
    }
    if (!ReadNumber(t, pos, 1, k == yearAt ? 4 : 2, numbers[k], &digits[k])) return false;
  }
  int year = numbers[yearAt];
  if (digits[yearAt] == 2) year = ExpandTwoDigitYear(year, fs);
  else if (digits[yearAt] != 4) return false;
  const int month = order == TDateOrder::MonthDayYear ? numbers[0] : numbers[1];
  const int day = order == TDateOrder::DayMonthYear ? numbers[0] : order == TDateOrder::MonthDayYear ? numbers[1] : numbers[2];
  TTimeParts time;
  bool hasTime = false;
  if (!ReadTimeAfterDate(t, pos, fs, false, time, hasTime)) return false;
  return WriteDate(year, month, day, hasTime ? &time : nullptr, out, value);
}

bool ReadTimeAlone(std::string_view t, const TFormatSettings& fs, std::string& out, TDateTextValue* value) {
  size_t pos = 0;
  TTimeParts time;
  if (!ReadTime(t, pos, fs, time)) return false;
  out.clear();
  AppendClock(out, time.Hour, time.Minute, time.Second);
  if (!time.Fraction.empty()) (out += '.') += time.Fraction;
  // As after a date: a column with a time zone keeps it, another refuses it.
  out += time.Zone;
  if (value) {
    int msec = time.Fraction.empty() ? 0 : StrToInt((std::string(time.Fraction) + "00").substr(0, 3));
    TDateTime clock = 0;
    TryEncodeTime(time.Hour, time.Minute, time.Second, msec, clock);
    value->Value = clock;
    value->HasDate = false;
    value->HasTime = true;
  }
  return true;
}
}  // namespace

bool ReadDateText(std::string_view text, const TFormatSettings& fs, bool timeAlone, std::string& out,
                  TDateTextValue* value, TDateOrder order) {
  const std::string_view t = TrimView(text);
  if (t.size() < 4) return false;
  // Most dates of a load come year first: they are read without anything else tried.
  if (IsDigit(t[0]) && IsDigit(t[1]) && IsDigit(t[2]) && IsDigit(t[3])) return ReadYearFirst(t, fs, out, value);
  bool letters = false;
  for (char c : t) letters = letters || IsLetter(c);
  if (letters && ReadNamedMonth(t, fs, out, value)) return true;
  // The source's order of the parts, where it knows it, is no guess: the
  // settings' order is one only where the source does not know.
  if (order != TDateOrder::Unknown ? ReadInOrder(t, order, fs, out, value) : ReadSettingsLayout(t, fs, out, value))
    return true;
  return timeAlone && ReadTimeAlone(t, fs, out, value);
}

std::string TimeWithoutDateText(std::string_view text, const std::string& fieldName, bool duration) {
  return "'" + std::string(text) + "' is not a date for the field " + fieldName + ": it is " +
         (duration ? "an elapsed time" : "a time of day") + " without a date, which loads into a time field.";
}

bool ReadDurationText(std::string_view text, TDuration& duration) {
  const std::string_view t = TrimView(text);
  size_t pos = 0;
  duration = TDuration();
  if (pos < t.size() && t[pos] == '-') {
    duration.Negative = true;
    ++pos;
  }
  const size_t start = pos;
  while (pos < t.size() && IsDigit(t[pos]) && pos - start < 12) duration.Hours = duration.Hours * 10 + (t[pos++] - '0');
  if (pos == start || pos >= t.size() || t[pos] != ':') return false;
  ++pos;
  if (!ReadNumber(t, pos, 2, 2, duration.Minutes) || pos >= t.size() || t[pos] != ':') return false;
  ++pos;
  if (!ReadNumber(t, pos, 2, 2, duration.Seconds)) return false;
  if (pos < t.size() && t[pos] == '.') {
    const size_t digits = ++pos;
    while (pos < t.size() && IsDigit(t[pos])) ++pos;
    if (pos == digits || pos - digits > 9) return false;
    duration.Fraction = t.substr(digits, pos - digits);
  }
  if (pos != t.size() || duration.Minutes > 59 || duration.Seconds > 59) return false;
  return duration.Hours > 23 || (duration.Negative && (duration.Hours | duration.Minutes | duration.Seconds) != 0);
}

std::string NoDateText(std::string_view text, const std::string& fieldName, const TFormatSettings& fs) {
  const std::string_view t = TrimView(text);
  // A time alone: the reason is that it has no date, whatever else it lacks.
  std::string clock;
  TDuration duration;
  if (ReadDurationText(t, duration)) return TimeWithoutDateText(text, fieldName, true);
  if (ReadTimeAlone(t, fs, clock, nullptr)) return TimeWithoutDateText(text, fieldName, false);
  const std::string head = "'" + std::string(text) + "' is not a date for the field " + fieldName + ": ";
  if (t.size() > 4 && IsDigit(t[0]) && IsDigit(t[1]) && IsDigit(t[2]) && IsDigit(t[3]) &&
      (t[4] == '-' || t[4] == '/' || t[4] == '.'))
    return head + "it is written year first, but no such day (or time of day) exists.";
  const TDateTime example = EncodeDate(2024, 3, 5);
  std::string ways = "written year first (2024-03-05), nor with its month named (5 Mar 2024)";
  if (!SettingsPutYearFirst(fs))
    ways = "written year first (2024-03-05), nor with its month named (5 Mar 2024), nor as the running settings write "
           "dates (" + FormatDateTime(fs.ShortDateFormat, example, fs) + ")";
  return head + "it is neither " + ways +
         ", so its day, month and year would be guessed. A date format of the field reads dates written otherwise.";
}
