/*
 * Checks how TFormatSettings is filled from the ISO set, from named locales and as the process
 * default. Each test compares fields one by one or formats fixed moments and compares the text.
 * ExpectDateTimeTextRoundTrips then requires that text written under a set is read back to the
 * same moment under that set. Locale-dependent tests skip when the locale is not installed, and
 * the default-settings test puts the ISO set back because the default is global.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/DateUtils.h"
#include "app/FormatSettings.h"
#include "support/TestLocale.h"

namespace {
// Compares every field that the locale tests set, so one mismatch names the exact field.
void ExpectSameSettings(const TFormatSettings& a, const TFormatSettings& b) {
  EXPECT_EQ(a.CurrencyFormat, b.CurrencyFormat);
  EXPECT_EQ(a.NegCurrFormat, b.NegCurrFormat);
  EXPECT_EQ(a.ThousandSeparator, b.ThousandSeparator);
  EXPECT_EQ(a.DecimalSeparator, b.DecimalSeparator);
  EXPECT_EQ(a.CurrencyDecimals, b.CurrencyDecimals);
  EXPECT_EQ(a.DateSeparator, b.DateSeparator);
  EXPECT_EQ(a.TimeSeparator, b.TimeSeparator);
  EXPECT_EQ(a.ListSeparator, b.ListSeparator);
  EXPECT_EQ(a.CurrencyString, b.CurrencyString);
  EXPECT_EQ(a.ShortDateFormat, b.ShortDateFormat);
  EXPECT_EQ(a.LongDateFormat, b.LongDateFormat);
  EXPECT_EQ(a.TimeAMString, b.TimeAMString);
  EXPECT_EQ(a.TimePMString, b.TimePMString);
  EXPECT_EQ(a.ShortTimeFormat, b.ShortTimeFormat);
  EXPECT_EQ(a.LongTimeFormat, b.LongTimeFormat);
  EXPECT_EQ(a.ShortMonthNames, b.ShortMonthNames);
  EXPECT_EQ(a.LongMonthNames, b.LongMonthNames);
  EXPECT_EQ(a.ShortDayNames, b.ShortDayNames);
  EXPECT_EQ(a.LongDayNames, b.LongDayNames);
  EXPECT_EQ(a.TwoDigitYearCenturyWindow, b.TwoDigitYearCenturyWindow);
}

// What the machine's settings write must read back under the same settings.
void ExpectDateTimeTextRoundTrips(const TFormatSettings& fs) {
  // The moments cover single-digit parts, the last second of a century year, noon (12 on a
  // twelve-hour clock) and a leap day with no time part.
  for (TDateTime v : {EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 0), EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 1, 0),
                      EncodeDate(2024, 1, 1) + EncodeTime(12, 0, 30, 0), EncodeDate(2024, 2, 29)}) {
    std::string text = DateTimeToStr(v, fs);
    TDateTime back = 0;
    EXPECT_TRUE(TryStrToDateTime(text, back, fs)) << text;
    // The moment is a sum of floating date and time parts, so the check allows a tiny difference
    // instead of exact equality.
    EXPECT_NEAR(back, v, 1e-9) << text;
  }
}
}  // namespace

TEST(FormatSettings, IsoSetFields) {
  const TFormatSettings fs = TFormatSettings::Iso();
  EXPECT_EQ(fs.DecimalSeparator, '.');
  EXPECT_EQ(fs.ThousandSeparator, ',');
  EXPECT_EQ(fs.DateSeparator, '-');
  EXPECT_EQ(fs.TimeSeparator, ':');
  EXPECT_EQ(fs.ListSeparator, ',');
  EXPECT_EQ(fs.ShortDateFormat, "yyyy/mm/dd");
  EXPECT_EQ(fs.LongDateFormat, "dddd, mmmm d, yyyy");
  EXPECT_EQ(fs.ShortTimeFormat, "hh:nn");
  EXPECT_EQ(fs.LongTimeFormat, "hh:nn:ss");
  EXPECT_EQ(fs.TimeAMString, "AM");
  EXPECT_EQ(fs.TimePMString, "PM");
  EXPECT_EQ(fs.CurrencyString, "$");
  EXPECT_EQ(fs.CurrencyFormat, 0);
  EXPECT_EQ(fs.NegCurrFormat, 1);
  EXPECT_EQ(fs.CurrencyDecimals, 2);
  EXPECT_EQ(fs.TwoDigitYearCenturyWindow, 50);
  EXPECT_EQ(fs.ShortMonthNames[0], "Jan");
  EXPECT_EQ(fs.ShortMonthNames[11], "Dec");
  EXPECT_EQ(fs.LongMonthNames[8], "September");
  EXPECT_EQ(fs.ShortDayNames[0], "Sun");
  EXPECT_EQ(fs.LongDayNames[6], "Saturday");
  // The short format uses "/" to stand for DateSeparator, which gives "2024-03-05" here.
  EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 5), fs), "2024-03-05");
  ExpectDateTimeTextRoundTrips(fs);
}

TEST(FormatSettings, CAndPosixLocalesGiveTheIsoSet) {
  for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
    TFormatSettings fs;
    // A marker value that the call must overwrite, showing that the whole set is replaced and not
    // only some fields.
    fs.DecimalSeparator = '#';
    ASSERT_TRUE(FormatSettingsFromLocale(name, fs)) << name;
    ExpectSameSettings(fs, TFormatSettings::Iso());
  }
  TFormatSettings fs;
  // An unknown locale reports failure instead of falling back to a set.
  EXPECT_FALSE(FormatSettingsFromLocale("xx_NOWHERE.UTF-8", fs));
}

TEST(FormatSettings, DefaultFollowsTheProcessLocale) {
  // The test programs run under the C locale.
  InitDefaultFormatSettings();
  ExpectSameSettings(DefaultFormatSettings(), TFormatSettings::Iso());
  TFormatSettings other = TFormatSettings::Iso();
  other.DecimalSeparator = ',';
  SetDefaultFormatSettings(other);
  EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, ',');
  // Puts the default back so later tests start from the ISO set.
  SetDefaultFormatSettings(TFormatSettings::Iso());
}

TEST(FormatSettings, GermanLocale) {
  auto fs = TestLocaleSettings("de_DE");
  // Skips when the machine lacks the locale, instead of failing.
  if (!fs) GTEST_SKIP() << "de_DE locale not available";
  EXPECT_EQ(fs->DecimalSeparator, ',');
  EXPECT_EQ(fs->ThousandSeparator, '.');
  EXPECT_EQ(fs->ListSeparator, ';');
  EXPECT_EQ(fs->DateSeparator, '.');
  EXPECT_EQ(fs->ShortDateFormat, "dd/mm/yyyy");
  EXPECT_EQ(fs->LongTimeFormat, "hh:nn:ss");
  EXPECT_EQ(fs->ShortTimeFormat, "hh:nn");
  EXPECT_EQ(fs->CurrencyString, "€");
  EXPECT_EQ(fs->LongMonthNames[2], "März");
  EXPECT_EQ(fs->ShortDayNames[0], "So");
  const TDateTime v = EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 0);
  // The separators replace "/" and ":" in the patterns, so "dd/mm/yyyy" gives "05.03.2024".
  EXPECT_EQ(DateTimeToStr(v, *fs), "05.03.2024 07:08:09");
  ExpectDateTimeTextRoundTrips(*fs);
}

TEST(FormatSettings, UsLocaleHasTwelveHourTimes) {
  auto fs = TestLocaleSettings("en_US");
  if (!fs) GTEST_SKIP() << "en_US locale not available";
  EXPECT_EQ(fs->ShortDateFormat, "mm/dd/yyyy");
  EXPECT_EQ(fs->DateSeparator, '/');
  // The locale's time pattern is "%r": it must not come out empty.
  EXPECT_EQ(fs->LongTimeFormat, "hh:nn:ss AMPM");
  EXPECT_EQ(fs->ShortTimeFormat, "hh:nn AMPM");
  EXPECT_EQ(fs->ListSeparator, ',');
  const TDateTime v = EncodeDate(2024, 3, 5) + EncodeTime(19, 8, 9, 0);
  // 19 hours is shown as 07 with the PM string under the twelve-hour pattern.
  EXPECT_EQ(TimeToStr(v, *fs), "07:08:09 PM");
  EXPECT_EQ(DateTimeToStr(v, *fs), "03/05/2024 07:08:09 PM");
  ExpectDateTimeTextRoundTrips(*fs);
}

TEST(FormatSettings, FinnishLocaleSeparatesTimeWithDots) {
  auto fs = TestLocaleSettings("fi_FI");
  if (!fs) GTEST_SKIP() << "fi_FI locale not available";
  // The time separator takes the place of ":" in the patterns, so 19:08:09 is written "19.08.09"
  // below.
  EXPECT_EQ(fs->TimeSeparator, '.');
  EXPECT_EQ(fs->LongTimeFormat, "hh:nn:ss");
  EXPECT_EQ(fs->ShortTimeFormat, "hh:nn");
  EXPECT_EQ(fs->DateSeparator, '.');
  EXPECT_EQ(fs->ShortDateFormat, "dd/mm/yyyy");
  const TDateTime v = EncodeDate(2024, 3, 5) + EncodeTime(19, 8, 9, 0);
  EXPECT_EQ(DateTimeToStr(v, *fs), "05.03.2024 19.08.09");
  ExpectDateTimeTextRoundTrips(*fs);
}
