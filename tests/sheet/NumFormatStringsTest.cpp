// Standard format strings of the number-format kinds.
#include <string>

#include <gtest/gtest.h>

#include "sheet/NumFormatStrings.h"
#include "sheet/SpreadsheetErrors.h"

namespace {
// Settings starts from the ISO settings and overrides the date, time and currency fields that the
// expected strings below rely on. With currency format 3, negative format 8 and "EUR", nfCurrency
// gives "#,##0.00 [$EUR]" for positives and "-#,##0.00 [$EUR]" for negatives.
TFormatSettings Settings() {
  TFormatSettings fs = TFormatSettings::Iso();
  fs.ShortDateFormat = "dd/mm/yyyy";
  fs.LongDateFormat = "dddd d mmmm yyyy";
  fs.ShortTimeFormat = "hh:nn";
  fs.LongTimeFormat = "hh:nn:ss";
  fs.CurrencyString = "EUR";
  fs.CurrencyFormat = 3;
  fs.NegCurrFormat = 8;
  // Two currency decimals are what a Decimals of -1 falls back to: the nfFixed case with -1 yields
  // "0.00".
  fs.CurrencyDecimals = 2;
  return fs;
}
}  // namespace

// Each case passes kind, decimals and minimum integer digits. MinInt 0 puts '#' where a '0' would
// go ("#", "#,###"), and MinInt 5 pads the integer part with zeros that keep the thousands
// grouping ("00,000.00"). nfGeneral and nfCustom yield an empty string.
TEST(NumFormatStrings, BuildNumberFormatString) {
  const TFormatSettings fs = Settings();
  const struct {
    TsNumberFormat Kind;
    int Decimals, MinInt;
    const char* Text;
  } cases[] = {
      {nfFixed, 2, 1, "0.00"},
      {nfFixed, 0, 1, "0"},
      {nfFixed, 0, 0, "#"},
      {nfFixed, -1, 1, "0.00"},  // the settings' currency decimals
      {nfFixedTh, 2, 1, "#,##0.00"},
      {nfFixedTh, 2, 5, "00,000.00"},
      {nfFixedTh, 0, 0, "#,###"},
      {nfExp, 2, 1, "0.00E+00"},
      {nfPercentage, 1, 1, "0.0%"},
      {nfFraction, 0, 1, "# ?\?/??"},
      {nfFraction, 3, 1, "# ??\?/???"},
      {nfCurrency, 2, 1, "#,##0.00 [$EUR];-#,##0.00 [$EUR];0.00 [$EUR]"},
      {nfCurrencyRed, 0, 1, "#,##0 [$EUR];[red]-#,##0 [$EUR];0 [$EUR]"},
      {nfText, 0, 1, "@"},
      {nfGeneral, 2, 1, ""},
      {nfCustom, 2, 1, ""},
  };
  // Streaming the kind and decimals after each check names the failing row.
  for (const auto& c : cases)
    EXPECT_EQ(BuildNumberFormatString(c.Kind, fs, c.Decimals, c.MinInt), c.Text) << c.Kind << " " << c.Decimals;
  // Date/time kinds are refused with ESpreadsheetError rather than given a string, and the message
  // is compared character for character.
  try {
    BuildNumberFormatString(nfShortDate, fs);
    FAIL() << "no error";
  } catch (const ESpreadsheetError& e) {
    EXPECT_STREQ(e.what(),
                 "BuildNumberFormatString: Use BuildDateTimeFormatSstring to create a format string for date/time values.");
  }
}

// Date and time kinds are taken from the settings' formats. nfDayMonth and nfMonthYear are cut
// from the short date "dd/mm/yyyy" with the month widened to "mmm". The AM kinds append " AM/PM".
// nfTimeInterval brackets the leading part of the hint, or of "h:nn:ss" when the hint is empty,
// and an already bracketed hint stays as it is. A non-date kind yields "".
TEST(NumFormatStrings, BuildDateTimeFormatString) {
  TFormatSettings fs = Settings();
  const struct {
    TsNumberFormat Kind;
    const char* Hint;
    const char* Text;
  } cases[] = {
      {nfShortDateTime, "", "dd/mm/yyyy hh:nn"},
      {nfShortDate, "", "dd/mm/yyyy"},
      {nfLongDate, "", "dddd d mmmm yyyy"},
      {nfShortTime, "", "hh:nn"},
      {nfLongTime, "", "hh:nn:ss"},
      {nfShortTimeAM, "", "hh:nn AM/PM"},
      {nfLongTimeAM, "", "hh:nn:ss AM/PM"},
      {nfDayMonth, "", "dd/mmm"},
      {nfMonthYear, "", "mmm/yyyy"},
      {nfTimeInterval, "", "[h]:nn:ss"},
      {nfTimeInterval, "mm:ss", "[mm]:ss"},
      {nfTimeInterval, "h", "[h]"},
      {nfTimeInterval, "[ss]", "[ss]"},
      {nfFixed, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildDateTimeFormatSstring(c.Kind, fs, c.Hint), c.Text) << c.Kind;

  // Time formats that carry their own marker keep it for the AM kinds and
  // lose it for the others.
  fs.ShortTimeFormat = "h:nn ampm";
  // A short time format that already carries "ampm" is returned unchanged for the AM kind; the
  // plain kind strips the marker and keeps the space before it.
  EXPECT_EQ(BuildDateTimeFormatSstring(nfShortTimeAM, fs), "h:nn ampm");
  EXPECT_EQ(BuildDateTimeFormatSstring(nfShortTime, fs), "h:nn ");
  // The day/month and month/year parts follow the order and separator of the short date, so
  // "m/d/yy" gives "mmm/d" and "yyyy-mm-dd" gives "mmm-dd".
  fs.ShortDateFormat = "m/d/yy";
  EXPECT_EQ(BuildDateTimeFormatSstring(nfDayMonth, fs), "mmm/d");
  fs.ShortDateFormat = "d/m/yy";
  EXPECT_EQ(BuildDateTimeFormatSstring(nfMonthYear, fs), "mmm/yy");
  fs.ShortDateFormat = "yyyy-mm-dd";
  EXPECT_EQ(BuildDateTimeFormatSstring(nfDayMonth, fs), "mmm-dd");
}

// Pos and Neg select the layout of the positive and negative sections. Neg 0 and 15 use
// parentheses, and 3 a trailing minus. With an empty symbol the "[$..]" parts vanish but the
// layout stays. Accounting pads the positive and zero sections with "_)" or "_-". When every
// number is -1, the result matches the settings' EUR form even though the symbol is "?".
TEST(NumFormatStrings, CurrencyFormatStrings) {
  const TFormatSettings fs = Settings();
  const struct {
    TsNumberFormat Kind;
    int Decimals, Pos, Neg;
    const char* Symbol;
    bool Accounting;
    const char* Text;
  } cases[] = {
      {nfCurrencyRed, 2, 0, 1, "$", false, "[$$]#,##0.00;[red]-[$$]#,##0.00;[$$]0.00"},
      {nfCurrency, 2, 0, 0, "$", false, "[$$]#,##0.00;([$$]#,##0.00);[$$]0.00"},
      {nfCurrency, 0, 1, 5, "$", false, "#,##0[$$];-#,##0[$$];0[$$]"},
      {nfCurrency, 2, 2, 9, "USD", false, "[$USD] #,##0.00;-[$USD] #,##0.00;[$USD] 0.00"},
      {nfCurrency, 2, 3, 15, "USD", false, "#,##0.00 [$USD];(#,##0.00 [$USD]);0.00 [$USD]"},
      {nfCurrency, 2, 0, 0, "$", true, "[$$]#,##0.00_);([$$]#,##0.00);[$$]0.00_)"},
      {nfCurrency, 2, 3, 8, "$", true, "_-#,##0.00 [$$];-#,##0.00 [$$];_-0.00 [$$]"},
      {nfCurrency, -1, -1, -1, "?", false, "#,##0.00 [$EUR];-#,##0.00 [$EUR];0.00 [$EUR]"},
      {nfCurrency, 2, 0, 0, "", false, "#,##0.00;(#,##0.00);0.00"},
      {nfCurrencyRed, 1, 0, 1, "", false, "#,##0.0;[red]-#,##0.0;0.0"},
      {nfCurrency, 0, 0, 3, "", false, "#,##0;#,##0-;0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MakeCurrencyFormatString(c.Kind, fs, c.Decimals, c.Pos, c.Neg, c.Symbol, c.Accounting), c.Text)
        << c.Pos << " " << c.Neg;
}

// A negative denominator fixes the denominator digits, so -16 gives "/16". The marker helpers
// remove "AM/PM" or "a/p" but leave the surrounding spaces. Bracketing leaves an already bracketed
// part alone.
TEST(NumFormatStrings, FractionAndTimeHelpers) {
  EXPECT_EQ(MakeFractionFormatString(true, 1, 1), "# ?/?");
  EXPECT_EQ(MakeFractionFormatString(false, 2, 3), "?\?/???");
  EXPECT_EQ(MakeFractionFormatString(true, 1, -16), "# ?/16");
  EXPECT_EQ(StripAmPmMarkers("hh:nn AM/PM"), "hh:nn ");
  EXPECT_EQ(StripAmPmMarkers("h:nn a/p x"), "h:nn  x");
  EXPECT_EQ(AppendAmPmMarker("hh:nn ampm"), "hh:nn  AM/PM");
  EXPECT_EQ(BracketLeadingTimePart("h:mm"), "[h]:mm");
  EXPECT_EQ(BracketLeadingTimePart("[h]:mm"), "[h]:mm");
  EXPECT_EQ(BracketLeadingTimePart("ss"), "[ss]");
}

// Resetting marks each field as unset with a sentinel: 255 for the byte-sized currency fields, 0
// for separators, empty strings for names and markers, and 0xFFFF for the century window.
TEST(NumFormatStrings, UnsetFormatSettings) {
  TFormatSettings fs = TFormatSettings::Iso();
  ResetFormatSettingsToUnset(fs);
  EXPECT_EQ(fs.CurrencyFormat, 255);
  EXPECT_EQ(fs.NegCurrFormat, 255);
  EXPECT_EQ(fs.CurrencyDecimals, 255);
  EXPECT_EQ(fs.DecimalSeparator, 0);
  EXPECT_EQ(fs.TimeAMString, "");
  EXPECT_EQ(fs.LongMonthNames[11], "");
  EXPECT_EQ(fs.TwoDigitYearCenturyWindow, 0xFFFF);

  // Set fields stay, unset ones take the defaults.
  fs.DecimalSeparator = ',';
  fs.LongMonthNames[0] = "Januar";
  fs.NegCurrFormat = 5;
  // Merging copies defaults only into fields still holding their unset sentinel. The comma
  // separator, "Januar" and negative format 5 set beforehand survive, while every other field
  // takes the ISO value.
  MergeUnsetFormatSettings(fs, TFormatSettings::Iso());
  EXPECT_EQ(fs.DecimalSeparator, ',');
  EXPECT_EQ(fs.ThousandSeparator, ',');
  EXPECT_EQ(fs.LongMonthNames[0], "Januar");
  EXPECT_EQ(fs.LongMonthNames[1], "February");
  EXPECT_EQ(fs.ShortDayNames[6], "Sat");
  EXPECT_EQ(fs.NegCurrFormat, 5);
  EXPECT_EQ(fs.CurrencyFormat, TFormatSettings::Iso().CurrencyFormat);
  EXPECT_EQ(fs.CurrencyDecimals, 2);
  EXPECT_EQ(fs.TimePMString, "PM");
  EXPECT_EQ(fs.ShortDateFormat, "yyyy/mm/dd");
  EXPECT_EQ(fs.TwoDigitYearCenturyWindow, 50);
}
