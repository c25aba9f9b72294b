/*
 * Tests the TDateTime calendar: days counted from 1899-12-30, with the time as the fraction, and
 * negative values keep the time as the absolute fraction. Covered are encoding and decoding with
 * range checks, rounding to the millisecond, formatting tokens and parsing under ISO, German and
 * US settings. DT encodes through TryEncodeDateTime and marks the test failed if the parts are
 * refused.
 */
#include <cmath>
#include <ctime>

#include <gtest/gtest.h>

#include "app/DateUtils.h"
#include "app/SysUtils.h"

namespace {
TFormatSettings IsoSet() { return TFormatSettings::Iso(); }

// Day-first with '.' dates, ',' decimals and German month names.
TFormatSettings GermanSet() {
  // Starting from Iso keeps ISO's time formats and century window. Emptying the AM/PM strings
  // means this set prints no 12-hour marker.
  TFormatSettings fs = TFormatSettings::Iso();
  fs.DecimalSeparator = ',';
  fs.ThousandSeparator = '.';
  fs.DateSeparator = '.';
  fs.ShortDateFormat = "dd/mm/yyyy";
  fs.LongDateFormat = "dddd, d. mmmm yyyy";
  fs.TimeAMString = "";
  fs.TimePMString = "";
  fs.ShortMonthNames = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
  fs.LongMonthNames = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                       "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  fs.ShortDayNames = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
  fs.LongDayNames = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
  return fs;
}

// Month-first with a 12-hour clock.
TFormatSettings UsSet() {
  // The AM/PM strings stay those of Iso, which the AMPM token prints as "PM" in the expected
  // texts.
  TFormatSettings fs = TFormatSettings::Iso();
  fs.DateSeparator = '/';
  fs.ShortDateFormat = "m/d/yyyy";
  fs.LongDateFormat = "dddd, mmmm d, yyyy";
  fs.ShortTimeFormat = "h:nn AMPM";
  fs.LongTimeFormat = "h:nn:ss AMPM";
  return fs;
}

TDateTime DT(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  // A refused encoding returns 0, so the test goes on after recording the failure.
  TDateTime v = 0;
  EXPECT_TRUE(TryEncodeDateTime(y, mo, d, h, mi, s, ms, v)) << y << "-" << mo << "-" << d;
  return v;
}

int CurrentYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r is the POSIX thread-safe form. The two-digit-year test needs the current year
  // because the century window moves with it.
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}
}  // namespace

TEST(DateUtils, EncodeDateGivesDaysSince18991230) {
  // Expected day numbers computed apart from this code (proleptic Gregorian calendar).
  struct Case { int y, m, d; double serial; int dayOfWeek; };
  const Case cases[] = {
    {1, 1, 1, -693593, 2},      {1582, 10, 15, -115858, 6}, {1600, 2, 29, -109512, 3},
    {1800, 1, 1, -36522, 4},    {1899, 12, 29, -1, 6},      {1899, 12, 30, 0, 7},
    {1899, 12, 31, 1, 1},       {1900, 1, 1, 2, 2},         {1900, 3, 1, 61, 5},
    {2000, 1, 1, 36526, 7},     {2000, 2, 29, 36585, 3},    {2024, 1, 1, 45292, 2},
    {2024, 3, 5, 45356, 3},     {9999, 12, 31, 2958465, 6},
  };
  for (const auto& c : cases) {
    // Day of week runs from 1 for Sunday to 7 for Saturday: serial 0 gives 7 and serial 1 gives 1.
    // A time of day must not change it; for a negative serial the time is subtracted, so -1
    // becomes -1.75.
    TDateTime dt = EncodeDate(c.y, c.m, c.d);
    EXPECT_EQ(dt, c.serial) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    DecodeDate(dt, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.serial;
    EXPECT_EQ(DayOfWeek(dt), c.dayOfWeek) << c.serial;
    // A time of day keeps the weekday; before 1899-12-30 the time is subtracted.
    EXPECT_EQ(DayOfWeek(dt < 0 ? dt - 0.75 : dt + 0.75), c.dayOfWeek) << c.serial;
  }
}

TEST(DateUtils, EveryDayRoundTrips) {
  int prevY = 0, prevM = 0, prevD = 0;
  // Goes through every serial in the calendar, about 3.65 million days; ASSERT stops at the first
  // mismatch instead of flooding the output.
  for (int serial = -693593; serial <= 2958465; ++serial) {
    int y, m, d;
    DecodeDate(serial, y, m, d);
    TDateTime back;
    ASSERT_TRUE(TryEncodeDate(y, m, d, back)) << serial;
    ASSERT_EQ(back, serial);
    // Consecutive serials are consecutive calendar days.
    if (serial > -693593) {
      bool nextDay = (y == prevY && m == prevM && d == prevD + 1) ||
                     (y == prevY && m == prevM + 1 && d == 1 && prevD == DaysInAMonth(prevY, prevM)) ||
                     (y == prevY + 1 && m == 1 && d == 1 && prevM == 12 && prevD == 31);
      ASSERT_TRUE(nextDay) << serial;
    }
    prevY = y, prevM = m, prevD = d;
  }
}

TEST(DateUtils, InvalidDatesAndTimesAreRefused) {
  struct Case { int y, m, d; };
  const Case badDates[] = {{2023, 2, 29}, {1900, 2, 29}, {2024, 2, 30}, {2024, 4, 31}, {2024, 13, 1},
                           {2024, 0, 1},  {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1}, {-5, 1, 1}};
  for (const auto& c : badDates) {
    // The output must stay 123 when encoding is refused. The leap-year sum is 2 because 2000 and
    // 2024 are leap years and 1900 and 2023 are not.
    TDateTime dt = 123;
    EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, dt)) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(dt, 123);
  }
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_EQ(IsLeapYear(2000) + IsLeapYear(2024) + IsLeapYear(1900) + IsLeapYear(2023), 2);

  struct TimeCase { int h, n, s, ms; };
  const TimeCase badTimes[] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const auto& c : badTimes) {
    TDateTime t;
    EXPECT_FALSE(TryEncodeTime(c.h, c.n, c.s, c.ms, t)) << c.h << ":" << c.n << ":" << c.s << "." << c.ms;
  }
  try {
    EncodeTime(25, 0, 0, 0);
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Invalid argument to time encode");
  }
}

TEST(DateUtils, DecodeRoundsToTheMillisecondWithoutReaching24Hours) {
  struct Case { TDateTime dt; int y, m, d, h, n, s, ms; };
  const double day = 45356;  // 2024-03-05
  const Case cases[] = {
    {day + 0.5, 2024, 3, 5, 12, 0, 0, 0},
    {day + 86399999.0 / MSecsPerDay, 2024, 3, 5, 23, 59, 59, 999},
    {day + 86399999.6 / MSecsPerDay, 2024, 3, 6, 0, 0, 0, 0},  // rounds into the next day
    {day + 59999.7 / MSecsPerDay, 2024, 3, 5, 0, 1, 0, 0},     // never 60 seconds
    {0.99999999999, 1899, 12, 31, 0, 0, 0, 0},
    {0, 1899, 12, 30, 0, 0, 0, 0},
    // Before 1899-12-30 the integer part is the day and |fraction| the time.
    {-1.25, 1899, 12, 29, 6, 0, 0, 0},
    {-0.5, 1899, 12, 30, 12, 0, 0, 0},
    {-0.99999999999, 1899, 12, 31, 0, 0, 0, 0},
    {-36522.75, 1800, 1, 1, 18, 0, 0, 0},
  };
  for (const auto& c : cases) {
    int y, m, d, h, n, s, ms;
    // Decoding rounds to whole milliseconds and then carries. 86399999.6 ms rounds to 86400000,
    // which becomes midnight of the next day, never 24:00. 59999.7 ms becomes 00:01:00, never 60
    // seconds. For -1.25 the day is -1 and the time is the fraction 0.25, which is 06:00.
    DecodeDateTime(c.dt, y, m, d, h, n, s, ms);
    EXPECT_EQ(Format("%04d-%02d-%02d %02d:%02d:%02d.%03d", y, m, d, h, n, s, ms),
              Format("%04d-%02d-%02d %02d:%02d:%02d.%03d", c.y, c.m, c.d, c.h, c.n, c.s, c.ms))
        << Format("%.12f", c.dt);
  }
  // Encoding a time before day zero subtracts it: day -1 at 06:00 is -1 - 0.25 = -1.25. DateOf
  // then keeps -1, and TimeOf returns the absolute fraction.
  EXPECT_EQ(DT(1899, 12, 29, 6), -1.25);
  EXPECT_EQ(DT(1800, 1, 1, 18), -36522.75);
  EXPECT_EQ(DateOf(-1.25), -1);
  EXPECT_EQ(TimeOf(-1.25), 0.25);
  EXPECT_EQ(TimeOf(45356.75), 0.75);
}

TEST(DateUtils, ValuesOutsideTheCalendarDecodeToZeros) {
  // NaN, infinities and values beyond the calendar decode to all zeros. DayOfWeek still returns
  // 1..7, and formatting does not throw.
  for (double v : {double(NAN), double(INFINITY), -1e9, 1e9, -693595.0, 2958466.5}) {
    int y = 1, m = 1, d = 1, h = 1, n = 1, s = 1, ms = 1;
    DecodeDateTime(v, y, m, d, h, n, s, ms);
    EXPECT_EQ(y + m + d + h + n + s + ms, 0) << v;
    int dow = DayOfWeek(v);
    EXPECT_TRUE(dow >= 1 && dow <= 7) << v;
    EXPECT_NO_THROW(FormatDateTime("dddd mmmm c", v, IsoSet())) << v;
  }
}

TEST(DateUtils, RangeOfTheCalendar) {
  struct Case { double dt; bool inRange; };
  const Case cases[] = {
      {0, true},
      {-693593.0, true},            // 0001-01-01
      {-693593.5, true},            // noon of that day: the fraction is the time whatever the sign
      {-693594.0, false},
      {2958465.0, true},            // 9999-12-31
      {2958465.99999999, true},     // 23:59:59.999
      {2958465.9999999999, false},  // rounds to 10000-01-01
      {2958466.0, false},
      {double(NAN), false},
      {double(INFINITY), false},
      {-double(INFINITY), false},
  };
  // The fraction is the time whatever the sign, so -693593.5 is still day one. 2958465.9999999999
  // rounds past 23:59:59.999 into a day outside the calendar.
  for (const Case& c : cases) EXPECT_EQ(IsDateTimeInRange(c.dt), c.inRange) << Format("%.10f", c.dt);
}

TEST(DateUtils, FormatDateTimeTokens) {
  const TFormatSettings iso = IsoSet(), de = GermanSet(), us = UsSet();
  const TDateTime morning = DT(2024, 3, 5, 7, 8, 9, 45);
  struct Case { const char* format; TDateTime dt; const TFormatSettings* fs; const char* expected; };
  const Case cases[] = {
    {"yyyy-mm-dd hh:nn:ss.zzz", morning, &iso, "2024-03-05 07:08:09.045"},
    {"yyyy_mm_dd_hh_nn_ss", morning, &iso, "2024_03_05_07_08_09"},
    {"d/m/yy", morning, &iso, "5-3-24"},
    {"y yyy", morning, &iso, "24 2024"},
    {"YYYY-MM-DD", morning, &iso, "2024-03-05"},
    {"ddd dddd mmm mmmm", morning, &iso, "Tue Tuesday Mar March"},
    {"ddddd", morning, &iso, "2024-03-05"},
    {"dddddd", morning, &iso, "Tuesday, March 5, 2024"},
    {"h:m", morning, &iso, "7:8"},          // m after h is minutes
    {"hh:mm", morning, &iso, "07:08"},
    {"hh mm", morning, &iso, "07 08"},
    {"mm/dd hh", morning, &iso, "03-05 07"},
    {"n nn s ss", morning, &iso, "8 08 9 09"},
    {"z zz zzz", morning, &iso, "45 45 045"},
    {"t|tt", morning, &iso, "07:08|07:08:09"},
    {"c", morning, &iso, "2024-03-05 07:08:09"},
    {"c", DT(2024, 3, 5), &iso, "2024-03-05"},
    {"", morning, &iso, "2024-03-05 07:08:09"},
    {"\"yyyy\" 'mm' yyyy", morning, &iso, "yyyy mm 2024"},
    {"'unterminated", morning, &iso, "unterminated"},
    {"x# [q]", morning, &iso, "x# [q]"},
    {"dd.mm.yyyy", morning, &de, "05.03.2024"},
    {"ddddd", morning, &de, "05.03.2024"},
    {"dddddd", morning, &de, "Dienstag, 5. März 2024"},
    {"hh:nn", DT(2024, 3, 5, 19, 5), &de, "19:05"},
    {"c", DT(2024, 3, 5, 13), &us, "3/5/2024 1:00:00 PM"},
    {"t", DT(2024, 3, 5, 0, 30), &us, "12:30 AM"},
    {"yyyy", DT(5, 6, 7), &iso, "0005"},
    {"yyyy-mm-dd hh:nn", -1.25, &iso, "1899-12-29 06:00"},
    {"yyyy-mm-dd hh:nn:ss.zzz", DT(2024, 3, 5) + 86399999.6 / MSecsPerDay, &iso, "2024-03-06 00:00:00.000"},
  };
  // "m" right after an hour token means minutes, "/" prints the DateSeparator ("-" under ISO), and
  // tokens match in any case. "c" prints the short date plus the long time, leaving the time out
  // at midnight, and an empty format acts as "c". Quoted text is literal, an unclosed quote runs
  // to the end, and unknown characters are copied.
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.format, c.dt, *c.fs), c.expected) << c.format;
}

TEST(DateUtils, TwelveHourClockMarkers) {
  const TFormatSettings iso = IsoSet();
  struct Case { const char* format; int hour; const char* expected; };
  const Case cases[] = {
    {"h:nn am/pm", 0, "12:00 am"},  {"h:nn am/pm", 11, "11:00 am"}, {"h:nn am/pm", 12, "12:00 pm"},
    {"h:nn AM/PM", 13, "1:00 PM"},  {"hh a/p", 23, "11 p"},         {"hh A/P", 1, "01 A"},
    {"h ampm", 0, "12 AM"},         {"h ampm", 12, "12 PM"},        {"h AMPM", 18, "6 PM"},
    {"ampm h", 15, "PM 3"},          // a marker before the hour also sets the 12-hour clock
    {"h \"am/pm\"", 15, "15 am/pm"}, // quoted text is no marker
    {"h:nn", 15, "15:00"},
    {"h h am/pm", 15, "15 3 pm"},    // only the hour right before the marker
  };
  // A marker turns the hour token nearest before it into a 12-hour hour, where 0 becomes 12; a
  // marker placed first acts on the hour after it. "am/pm" and "a/p" copy their own letter case,
  // while "ampm" prints TimeAMString or TimePMString.
  for (const auto& c : cases)
    EXPECT_EQ(FormatDateTime(c.format, DT(2024, 3, 5, c.hour), iso), c.expected) << c.format << " @" << c.hour;
  TFormatSettings local = iso;
  local.TimeAMString = "vorm.";
  local.TimePMString = "nachm.";
  EXPECT_EQ(FormatDateTime("h ampm", DT(2024, 3, 5, 14), local), "2 nachm.");
}

TEST(DateUtils, DateTimeToStrAndFriends) {
  const TFormatSettings iso = IsoSet(), de = GermanSet(), us = UsSet();
  const TDateTime v = DT(2024, 12, 31, 23, 4, 5);
  // DateTimeToStr joins the short date and the long time with a blank, and leaves the time out
  // when it is zero.
  EXPECT_EQ(DateToStr(v, iso), "2024-12-31");
  EXPECT_EQ(TimeToStr(v, iso), "23:04:05");
  EXPECT_EQ(DateTimeToStr(v, iso), "2024-12-31 23:04:05");
  EXPECT_EQ(DateTimeToStr(v, de), "31.12.2024 23:04:05");
  EXPECT_EQ(DateTimeToStr(v, us), "12/31/2024 11:04:05 PM");
  EXPECT_EQ(DateTimeToStr(DateOf(v), us), "12/31/2024");
}

TEST(DateUtils, StrToDateTimeReadsTheSettingsOrder) {
  const TFormatSettings iso = IsoSet(), de = GermanSet(), us = UsSet();
  const double d = 45356;  // 2024-03-05
  const double h1020 = (10 * 60 + 20) / 1440.0;
  struct Case { const char* text; const TFormatSettings* fs; bool ok; double value; };
  const Case cases[] = {
    {"2024-03-05", &iso, true, d},
    {" 2024-3-5 ", &iso, true, d},
    {"2024/03/05", &iso, true, d},
    {"2024.03.05", &iso, true, d},
    {"2024 - 03 - 05", &iso, true, d},
    {"2024-Mar-05", &iso, true, d},
    {"2024-march-05", &iso, true, d},
    {"2024-03-05 10:20", &iso, true, d + h1020},
    {"2024-03-05 10:20:30", &iso, true, d + h1020 + 30 / 86400.0},
    {"2024-03-05 10:20:30.5", &iso, true, d + h1020 + 30.5 / 86400.0},
    {"2024-03-05 10:20:30.123456", &iso, true, d + h1020 + 30.123 / 86400.0},
    {"2024-03-05 10:20 pm", &iso, true, d + h1020 + 0.5},
    {"2024-03-05 12:00 AM", &iso, true, d},
    {"2024-03-05 12:00PM", &iso, true, d + 0.5},
    {"2024-02-29", &iso, true, 45351},
    {"2000-02-29", &iso, true, 36585},
    {"1899-12-30", &iso, true, 0},
    {"1899-12-29 06:00", &iso, true, -1.25},
    {"0001-01-01", &iso, true, -693593},
    {"9999-12-31", &iso, true, 2958465},
    {"10:20", &iso, true, h1020},
    {"12:30 PM", &iso, true, 0.5 + 30 / 1440.0},
    {"05.03.2024", &de, true, d},
    {"5.3.2024 10:20:30,25", &de, true, d + h1020 + 30.25 / 86400.0},
    {"5.März.2024", &de, true, d},
    {"5.mär.2024", &de, true, d},
    {"05-03-2024", &de, true, d},
    {"3/5/2024 7:08 PM", &us, true, d + (19 * 60 + 8) / 1440.0},
    {"12/31/1999 12:00 AM", &us, true, 36525},
    {"3/5/2024 12:30 pm", &us, true, d + 0.5 + 30 / 1440.0},
    // refused
    {"", &iso, false, 0},
    {"   ", &iso, false, 0},
    {"2024-03-05x", &iso, false, 0},
    {"2024-03-05T10:20", &iso, false, 0},
    {"2024-03-05 10", &iso, false, 0},
    {"2024-03-05 10:20:", &iso, false, 0},
    {"2024-03-05 10:20:30.", &iso, false, 0},
    {"2024-03/05", &iso, false, 0},   // mixed separators
    {"2024-03", &iso, false, 0},      // no year is made up
    {"03-05", &iso, false, 0},
    {"2023-02-29", &iso, false, 0},
    {"1900-02-29", &iso, false, 0},
    {"2024-02-30", &iso, false, 0},
    {"2024-04-31", &iso, false, 0},
    {"2024-13-01", &iso, false, 0},
    {"2024-00-10", &iso, false, 0},
    {"0000-01-01", &iso, false, 0},
    {"12024-01-01", &iso, false, 0},
    {"2024-003-05", &iso, false, 0},
    {"-2024-03-05", &iso, false, 0},
    {"2024-Mars-05", &iso, false, 0},
    {"24:00", &iso, false, 0},
    {"10:60", &iso, false, 0},
    {"10:20:60", &iso, false, 0},
    {"13:00 PM", &iso, false, 0},
    {"0:30 AM", &iso, false, 0},
    {"2024.03.05", &de, false, 0},    // day-first order
    {"31.04.2024", &de, false, 0},
    {"29.02.2023", &de, false, 0},
    {"13/5/2024", &us, false, 0},
    {"1.5", &iso, false, 0},
    {"1.2.3.4", &iso, false, 0},
  };
  for (const auto& c : cases) {
    TDateTime v = -99;
    // The order of day, month and year comes from ShortDateFormat. The separators "-", "/" and "."
    // may be used but not mixed, blanks around them are allowed, and short or long month names
    // match in any case. A time needs hours and minutes, with optional seconds and a fraction
    // after DecimalSeparator, kept to the millisecond. With AM/PM the hour must be 1..12. A failed
    // parse leaves -99 in place.
    EXPECT_EQ(TryStrToDateTime(c.text, v, *c.fs), c.ok) << "'" << c.text << "'";
    if (c.ok)
      EXPECT_NEAR(v, c.value, 1e-9) << c.text;
    else
      EXPECT_EQ(v, -99) << c.text;
  }
}

TEST(DateUtils, StrToDateAndStrToTimeTakeOnlyTheirPart) {
  const TFormatSettings iso = IsoSet();
  TDateTime v = 0;
  // TryStrToDate refuses any time part, TryStrToTime refuses a date, and StrToDateTime throws
  // EConvertError quoting the text.
  EXPECT_TRUE(TryStrToDate("2024-03-05", v, iso));
  EXPECT_EQ(v, 45356);
  EXPECT_FALSE(TryStrToDate("2024-03-05 10:20", v, iso));
  EXPECT_FALSE(TryStrToDate("10:20", v, iso));
  EXPECT_TRUE(TryStrToTime(" 23:59:59.999 ", v, iso));
  EXPECT_NEAR(v, 86399.999 / 86400, 1e-12);
  EXPECT_FALSE(TryStrToTime("2024-03-05", v, iso));
  EXPECT_FALSE(TryStrToTime("", v, iso));
  try {
    StrToDateTime("31.02.2024", iso);
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'31.02.2024' is not a valid date and time");
  }
}

TEST(DateUtils, TwoDigitYearsFollowTheCenturyWindow) {
  const int cy = CurrentYear();
  TFormatSettings fs = IsoSet();
  fs.TwoDigitYearCenturyWindow = 50;
  struct Case { int twoDigits; int year; };
  // With a window of 50 a two-digit year lands in [now - 50, now + 49].
  const Case cases[] = {{(cy + 10) % 100, cy + 10}, {(cy + 49) % 100, cy + 49}, {(cy - 30) % 100, cy - 30},
                        {(cy - 50) % 100, cy - 50}, {cy % 100, cy}};
  for (const auto& c : cases) {
    TDateTime v;
    // With a window of 50, two digits map into the hundred years from cy - 50 to cy + 49. For
    // example (cy + 10) % 100 reads as cy + 10.
    ASSERT_TRUE(TryStrToDate(Format("%02d-06-15", c.twoDigits), v, fs)) << c.twoDigits;
    EXPECT_EQ(v, EncodeDate(c.year, 6, 15)) << c.twoDigits;
  }
  // Three or more digits are taken as written.
  TDateTime v;
  // "024" has three digits, so it stays the year 24.
  ASSERT_TRUE(TryStrToDate("024-06-15", v, fs));
  EXPECT_EQ(v, EncodeDate(24, 6, 15));
  // Without a window the year stays in the current century.
  fs.TwoDigitYearCenturyWindow = 0;
  ASSERT_TRUE(TryStrToDate(Format("%02d-06-15", cy % 100), v, fs));
  EXPECT_EQ(v, EncodeDate(cy, 6, 15));
}

TEST(DateUtils, ShortDateTextRoundTripsUnderEachSettingsSet) {
  for (const TFormatSettings& fs : {IsoSet(), GermanSet(), UsSet()}) {
    // The sampling starts below the first day and skips forward to it. Every 997th day is written
    // with the set's short date and must parse back to the same serial.
    for (int serial = -700000 + 7; serial < 2958465; serial += 997) {
      if (serial < -693593) continue;
      TDateTime back = 0;
      std::string text = DateToStr(serial, fs);
      ASSERT_TRUE(TryStrToDate(text, back, fs)) << text;
      ASSERT_EQ(back, serial) << text;
    }
    // Samples the day every 3599993 ms. "tt" drops the milliseconds, so the parsed time is
    // compared with the whole second.
    for (int ms = 0; ms < 86400000; ms += 3599993) {
      TDateTime t = ms / MSecsPerDay, back = 0;
      std::string text = FormatDateTime("tt", t, fs);
      ASSERT_TRUE(TryStrToTime(text, back, fs)) << text;
      EXPECT_NEAR(back, (ms / 1000) / SecsPerDay, 1e-12) << text;
    }
  }
}

TEST(DateUtils, ClocksMove) {
  TDateTime now = Now();
  EXPECT_GT(now, 45000);  // after 2023
  TDateTime today = Date();
  // Date has no time part and never runs ahead of Now; the tick counter never goes backwards.
  EXPECT_EQ(today, std::trunc(today));
  EXPECT_LE(today, Now());
  EXPECT_GT(today, now - 1);
  uint64_t t1 = GetTickCount64();
  uint64_t t2 = GetTickCount64();
  EXPECT_GE(t2, t1);
}
