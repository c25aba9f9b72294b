// Numbers and dates to text by their number formats.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "app/SysUtils.h"
#include "sheet/NumFormatParser.h"
#include "sheet/NumFormatRender.h"
#include "sheet/NumFormatStrings.h"
#include "sheet/ReadLimits.h"
#include "sheet/SpreadsheetErrors.h"

namespace {

// English names, '.' decimal, ',' thousands, '/' date and ':' time separator:
// the settings LibreOffice shows its en-US texts with.
TFormatSettings EnglishSettings() {
  TFormatSettings fs = TFormatSettings::Iso();
  fs.DateSeparator = '/';
  return fs;
}

// German-style separators: the settings' characters, not the format's, show.
TFormatSettings GermanSettings() {
  TFormatSettings fs = EnglishSettings();
  fs.DecimalSeparator = ',';
  fs.ThousandSeparator = '.';
  fs.DateSeparator = '.';
  fs.ShortMonthNames[2] = "Mrz";
  fs.LongMonthNames[2] = "M\xC3\xA4rz";
  fs.ShortDayNames[3] = "Mi";
  fs.LongDayNames[3] = "Mittwoch";
  fs.TimeAMString = "vorm.";
  fs.TimePMString = "nachm.";
  return fs;
}

std::string Render(double value, const std::string& format, const TFormatSettings& fs) {
  TsNumFormatParser parser(format, fs);
  EXPECT_EQ(parser.Status(), 0) << format;
  TsNumFormatParams params;
  params.Sections = parser.Sections();
  return FormatNumberByParams(value, &params, fs);
}

struct TCase {
  double Value;
  const char* Format;
  const char* Shown;
};

// A value, a format and the text it shows.
struct TRenderCase {
  double Value;
  std::string Format;
  std::string Text;
};

template <size_t N>
void ExpectRendered(const TRenderCase (&cases)[N], const TFormatSettings& fs) {
  for (const auto& c : cases) EXPECT_EQ(Render(c.Value, c.Format, fs), c.Text) << c.Format << " with " << c.Value;
}

// What LibreOffice shows for each case (its "as shown" export).
const TCase LibreOfficeCases[] = {
#include "data/numformats-cases.inc"
};

// Where the rules here decide otherwise than LibreOffice shows.
struct TDifference {
  const char* Format;
  double Value;
  const char* Expected;
};
const TDifference Differences[] = {
    // General switches to scientific notation from 15 integer digits and below 1E-5.
    {"General", 1E15, "1E+15"},
    {"General", 0.000001, "1E-06"},
    {"General", -2.5E-7, "-2.5E-07"},
    // Clock times round at the smallest unit of seconds they show and carry
    // into the seconds, minutes and date (LibreOffice cuts them; Excel and
    // Gnumeric round).
    {"hh:mm:ss.0", 0.5000109953703704, "12:00:01.0"},
    {"hh:mm:ss", 0.9999999, "00:00:00"},
    {"h:mm:ss", 0.5000069444, "12:00:01"},
    // An 'A/P' marker shows its own letters.
    {"hh:mm A/P", 0.6, "02:24 P"},
    // '[$-F400]' asks for the program's own long time format: the format as written holds here.
    {"[$-F400]h:mm:ss\\ AM/PM", 45000.25, "6:00:00 AM"},
    // The thousands separator of a grouped run stays in that run.
    {"#,##0 \"and\" 000.00", 1234567.891, "1,234 and 567.89"},
    // A date beyond the year 32767 shows its serial number (LibreOffice shows an error mark).
    {"yyyy-mm-dd", 1E10, "10000000000"},
    // A negative value shown by a section chosen by conditions keeps its minus, as Excel shows it.
    {"[>100]\"big\";0", -50, "-50"},
    {"[>999999]0.00;[<-999999]-0.00;0.00", -0.5, "-0.50"},
    {"[>999999]0.00;[<-999999]-0.00;0.00", -104729.5, "-104729.50"},
    {"[>=1000000]0.0,,\"M\";[>=1000]0.0,\"K\";0", -5000, "-5000"},
    {"[>=1000000]0.0,,\"M\";[>=1000]0.0,\"K\";0", -2500000, "-2500000"},
    {"[>0]0;0", -5, "-5"},
    {"[<-1]0.0;0", -0.5, "-1"},
    {"[=0]\"zero\";0.0", -5, "-5.0"},
    {"[<-1000]0.0,\"K-EUR\";0", -500, "-500"},
    {"[>=1000]0.0,\"K\";\"(EUR) \"0", -5, "-(EUR) 5"},
    {"[>=1000]0.0,\"K\";0\" - net\"", -5, "-5 - net"},
    // So does one that takes only values below zero: no negative number shows as a positive one.
    {"[>100]0;[<0]0;0.00", -3, "-3"},
    {"[<0]\"neg\"0;0", -3, "-neg3"},
    {"[<=0]0;0.0", -5, "-5"},
    {"[<0]0;0", -3, "-3"},
    {"[<=0]0;0", -3, "-3"},
    // A section whose own minus leads its number shows that one alone.
    {"[<-1000]\"-\"0.0,\"K\";0", -5000, "-5.0K"},
    {"[<-1000]\\-0.0,\"K\";0", -5000, "-5.0K"},
    {"[<-1000]\"- \"0.0,\"K\";0", -5000, "- 5.0K"},
};

const char* DifferenceFor(const TCase& c) {
  for (const auto& d : Differences)
    if (std::string(d.Format) == c.Format && d.Value == c.Value) return d.Expected;
  return nullptr;
}

}  // namespace

TEST(NumFormatRender, ShowsWhatLibreOfficeShows) {
  TFormatSettings fs = EnglishSettings();
  for (const auto& c : LibreOfficeCases) {
    std::string got = Render(c.Value, c.Format, fs);
    if (const char* expected = DifferenceFor(c)) {
      EXPECT_EQ(got, expected) << c.Format << " with " << c.Value;
    } else {
      // Blanks at either end are padding ('_)', '?/?') and may differ.
      EXPECT_EQ(Trim(got), Trim(c.Shown)) << c.Format << " with " << c.Value;
    }
  }
}

TEST(NumFormatRender, GeneralNumbers) {
  const TFormatSettings& fs = EnglishSettings();
  const struct {
    double Value;
    const char* Text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {0.1, "0.1"},
      {9876543.21, "9876543.21"},
      {1E15, "1E+15"},
      {999999999999999, "999999999999999"},
      {999999999999999.9, "1E+15"},  // rounding to 15 digits moves the exponent
      {0.00001, "0.00001"},
      {0.000001, "1E-06"},
      {-0.5, "-0.5"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      // The exponent has its sign and two digits at least, as Excel writes
      // it; the mantissa keeps 15 digits.
      {1E20, "1E+20"},
      {1.5E-7, "1.5E-07"},
      {-2.5E15, "-2.5E+15"},
      {4503599627370496.0, "4.5035996273705E+15"},
      {1.5E-10, "1.5E-10"},
      {1E100, "1E+100"},
      {-1.23E-100, "-1.23E-100"},
      {123456789012345678.0, "1.23456789012346E+17"},
      {1.7976931348623157E308, "1.79769313486232E+308"},
      {5E-324, "4.94065645841247E-324"},
      {0.1 + 0.2, "0.3"},
      {100, "100"},
      {1234.5, "1234.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatGeneralNumber(c.Value, fs), c.Text) << c.Value;
    // Without a format, and with "General", a number shows the same.
    EXPECT_EQ(FormatNumberByParams(c.Value, nullptr, fs), c.Text) << c.Value;
    EXPECT_EQ(Render(c.Value, "General", fs), c.Text) << c.Value;
  }
  EXPECT_EQ(FormatGeneralNumber(1234.5, GermanSettings()), "1234,5");
  EXPECT_EQ(FormatGeneralNumber(1.5E-7, GermanSettings()), "1,5E-07");
  EXPECT_EQ(FormatNumberByParams(std::nan(""), nullptr, fs), "");
  EXPECT_EQ(Render(std::nan(""), "0.00", fs), "");
}

// Rendering into a caller's text replaces what it held.
TEST(NumFormatRender, IntoReusedText) {
  const TFormatSettings fs = EnglishSettings();
  TsNumFormatParser parser("#,##0.00;(#,##0.00)", fs);
  TsNumFormatParams params;
  params.Sections = parser.Sections();
  std::string text = "old text that is longer than any result";
  FormatNumberByParams(-1234.5, &params, fs, text);
  EXPECT_EQ(text, "(1,234.50)");
  FormatNumberByParams(2.5, nullptr, fs, text);
  EXPECT_EQ(text, "2.5");
  FormatNumberByParams(std::nan(""), &params, fs, text);
  EXPECT_EQ(text, "");
}

TEST(NumFormatRender, GeneralNumberIntoBufferMatchesText) {
  char buf[GeneralNumberBufSize];
  for (double v : {-1.23456789012345E-100, -0.0000123456789012345, 123456789012345.0, 0.5, -7.0}) {
    size_t n = FormatGeneralNumberTo(buf, v, '.');
    ASSERT_LE(n, GeneralNumberBufSize);
    EXPECT_EQ(std::string(buf, n), FormatGeneralNumber(v, EnglishSettings()));
  }
}

// Numbers with a few decimals (the common cells) show the same digits as a
// 15-digit rounding does, also where a decimal has no exact double ('0.1',
// '2725183.11') and where the double is the next one beside such a decimal.
TEST(NumFormatRender, GeneralNumbersWithFewDecimalsMatchFifteenDigitRounding) {
  std::mt19937_64 rng(15);
  auto expected = [](double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string text = buf;
    if (text.find('.') != std::string::npos) {
      while (text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
    }
    return text;
  };
  const double pow10[] = {1, 1E1, 1E2, 1E3, 1E4, 1E5, 1E6, 1E7, 1E8, 1E9};
  for (int i = 0; i < 20000; ++i) {
    const int decimals = static_cast<int>(rng() % 10);
    const int digits = 1 + static_cast<int>(rng() % 15);
    const auto whole = static_cast<double>(rng() % static_cast<uint64_t>(std::pow(10.0, digits)));
    double v = whole / pow10[decimals];
    if (v < 1E-4 || v >= 1E15) continue;  // "%.15g" turns scientific there
    if (i % 3 == 1) v = std::nextafter(v, 2 * v);
    if (i % 3 == 2) v = -v;
    EXPECT_EQ(FormatGeneralNumber(v, EnglishSettings()), expected(v)) << whole << "/10^" << decimals;
  }
}

TEST(NumFormatRender, SettingsSeparatorsAndNames) {
  const TFormatSettings fs = GermanSettings();
  const TRenderCase cases[] = {
      {1234567.891, "#,##0.00", "1.234.567,89"},
      {0.256, "0.0%", "25,6%"},
      {3456, "0.00E+00", "3,46E+03"},
      {45000, "dd/mm/yyyy", "15.03.2023"},
      {45000, "d. mmmm yyyy", "15. M\xC3\xA4rz 2023"},
      {45000, "ddd, d. mmm", "Mi, 15. Mrz"},
      {45000, "mmmmm", "M"},
      {45000, "dddd", "Mittwoch"},
      {0.75, "hh:mm AMPM", "06:00 nachm."},
      {0.25, "hh:mm ampm", "06:00 vorm."},
      {0.5, "hh:mm:ss.000", "12:00:00,000"},
      {1.5, "0.0,", "0,0"},
      {12345678, "#,##0,", "12.346"},
  };
  ExpectRendered(cases, fs);
  // The first letter of a month name is a whole character.
  TFormatSettings greek = fs;
  greek.LongMonthNames[2] = "\xCE\x9C\xCE\xAC\xCF\x81\xCF\x84\xCE\xB9\xCE\xBF\xCF\x82";  // Μάρτιος
  EXPECT_EQ(Render(45000, "mmmmm", greek), "\xCE\x9C");
}

TEST(NumFormatRender, DatesAndTimes) {
  const TFormatSettings fs = EnglishSettings();
  const TRenderCase cases[] = {
      {45000, "yy", "23"},
      {45000, "y", "23"},
      {45000, "yyyy", "2023"},
      {45000, "yyy", "2023"},  // three letters and more are the whole year, as in Excel
      {45000, "yyyyy", "2023"},
      {45000, "m", "3"},
      {45000, "mmm", "Mar"},
      {45000, "d", "15"},
      {45001, "ddd", "Thu"},
      {45000.5, "h:mm", "12:00"},
      {45000.041666666664, "h", "1"},
      {45000.041666666664, "hh", "01"},
      {0.5 + 5.0 / 86400, "s", "5"},
      {0.5 + 5.0 / 86400, "ss", "05"},
      {0.5 + 5.25 / 86400, "ss.00", "05.25"},
      {0.5 + 5.25 / 86400, "ss.0", "05.3"},
      {0, "h:mm AM/PM", "12:00 AM"},
      {0.5, "h:mm AM/PM", "12:00 PM"},
      {0.75, "h:mm am/pm", "6:00 PM"},  // 'am/pm' in any letter case shows AM and PM
      {0.75, "h:mm A/P", "6:00 P"},
      {0.25, "AM/PM h", "AM 6"},  // a marker before the hour makes a 12-hour clock too
      {0.75, "AM/PM h", "PM 6"},
      {0.9993, "am/pm h:mm", "PM 11:59"},
      {0.5, "am/pm hh:mm:ss", "PM 12:00:00"},
      {0.75, "[h] AM/PM", "18 PM"},  // elapsed hours stay elapsed
      {1.5, "[h]:mm:ss", "36:00:00"},
      {0.0625, "[mm]:ss", "90:00"},
      {0.0625, "[ss]", "5400"},
      {3.0 + 1.0 / 24, "[hh]", "73"},
      {1.0 / 1440, "[h]:mm", "0:01"},
      {45000.75, "yyyy-mm-dd hh:mm:ss", "2023-03-15 18:00:00"},
      {45000, "yyyy\\-mm", "2023-03"},
      // A month name beside an hour or a second is the month, as LibreOffice shows it.
      {45000 + 14.0 / 24, "h mmm", "14 Mar"},
      {45000 + 14.0 / 24 + 5.0 / 86400, "mmm ss", "Mar 05"},
      {45000 + 14.0 / 24, "hh:mm mmm", "14:00 Mar"},
      // An AM/PM marker without an hour shows the half of the day.
      {0.75, "AM/PM", "PM"},
      {0.25, "AM/PM", "AM"},
      {0.5, "AM/PM", "PM"},
      {45000.9, "AM/PM", "PM"},
      {0.75, "A/P", "P"},
      {45000, "dd.mm.yyyy", "15.03.2023"},
      // Elapsed seconds with decimals.
      {45000.5205, "[ss].000", "3888044971.200"},
      {2.75, "[ss].000", "237600.000"},
      {0.5 / 86400, "[ss].000", "00.500"},
      {1.2345 / 86400, "[s].00", "1.23"},
      {0.96 / 86400, "[ss].0", "01.0"},
      {1, "[s].000", "86400.000"},
      // Negative elapsed times show their minus, unless they round to nothing.
      {-1, "[h]:mm:ss", "-24:00:00"},
      {-0.5, "[h]:mm:ss", "-12:00:00"},
      {-1, "[mm]:ss.00", "-1440:00.00"},
      {-1.5 / 86400, "[mm]:ss.00", "-00:01.50"},
      {-1, "[ss]", "-86400"},
      {-0.2, "[ss]", "-17280"},
      {-2.75, "[ss].000", "-237600.000"},
      {-1.5, "[h]:mm;@", "-36:00"},
      {-0.864 / 86400, "[h]:mm", "-0:00"},  // -1 second
      {-0.25 / 86400, "[h]:mm:ss", "0:00:00"},
      {-0.04 / 86400, "[ss].0", "00.0"},
      {-0.25, "[h]:mm;-[h]:mm", "-6:00"},  // the second section writes its own
      // Negative dates and clock times count back from day 0, 1899-12-30.
      {-45000.25, "yyyy-mm-dd hh:mm", "1776-10-14 18:00"},
      {-1, "yyyy-mm-dd hh:mm", "1899-12-29 00:00"},
      {-0.5, "yyyy-mm-dd hh:mm", "1899-12-29 12:00"},
      {-1, "ddd yyyy-mm-dd", "Fri 1899-12-29"},
      {-7, "dddd", "Saturday"},
      {-0.5, "hh:mm:ss", "12:00:00"},
      {-1.25, "hh:mm:ss", "18:00:00"},
      {-0.25, "h:mm AM/PM", "6:00 PM"},
      {-0.00001, "yyyy-mm-dd", "1899-12-29"},  // 1 second before day 0
      {-0.000001, "yyyy-mm-dd", "1899-12-30"},  // rounds to day 0
      {-693593, "yyyy-mm-dd", "0001-01-01"},
      {-693594, "yyyy-mm-dd", "-693594"},  // before the year 1: the serial
      // A section for negative values shows their magnitude.
      {-1, "yyyy-mm-dd;-yyyy-mm-dd", "-1899-12-31"},
      {-0.25, "hh:mm;-hh:mm", "-06:00"},
  };
  ExpectRendered(cases, fs);
}

// A date or time rounds at the smallest unit of seconds its format shows
// (whole seconds when it shows none), and the carry reaches the seconds,
// minutes, hours and the date, instead of showing a two-digit tenth ("10"),
// a 60th second or the day before.
TEST(NumFormatRender, MillisecondRoundingCarries) {
  const TFormatSettings fs = EnglishSettings();
  const double noon = 0.5;
  const TRenderCase cases[] = {
      {noon + 0.95 / 86400, "hh:mm:ss.0", "12:00:01.0"},
      {noon + 0.949 / 86400, "hh:mm:ss.0", "12:00:00.9"},
      {noon + 0.996 / 86400, "hh:mm:ss.00", "12:00:01.00"},
      {noon + 59.96 / 86400, "hh:mm:ss.0", "12:01:00.0"},
      {noon + 0.9996 / 86400, "hh:mm:ss.000", "12:00:01.000"},
      {45000 + 86399.97 / 86400, "yyyy-mm-dd hh:mm:ss.0", "2023-03-16 00:00:00.0"},
      {1 + 86399.97 / 86400, "[h]:mm:ss.0", "48:00:00.0"},
      {noon + 0.95 / 86400, "ss.0", "01.0"},
      {noon + 0.95 / 86400, "hh:mm:ss", "12:00:01"},
      {noon + 0.4 / 86400, "hh:mm:ss", "12:00:00"},
      {45000 + 86399.914 / 86400, "yyyy-mm-dd hh:mm:ss", "2023-03-16 00:00:00"},
      {45000 + 59.6 / 86400, "yyyy-mm-dd hh:mm:ss", "2023-03-15 00:01:00"},
      {45000 + 86399.914 / 86400, "hh:mm", "00:00"},
      {noon + 59.6 / 86400, "hh:mm", "12:01"},
      {noon + 29.4 / 86400, "h:mm", "12:00"},
      {45000.999995, "yyyy-mm-dd", "2023-03-16"},
      {45000.99999, "yyyy-mm-dd", "2023-03-15"},
      {noon + 59.996 / 86400, "ss.00", "00.00"},
      {noon + 1.2351 / 86400, "ss.00", "01.24"},
      {1 + 59.6 / 86400, "[h]:mm", "24:01"},
      {0.99999, "[h]:mm", "23:59"},
      {0.9999999, "[h]:mm:ss", "24:00:00"},
      {0.999999, "[mm]:ss", "1440:00"},
      {0.9993, "h:mm AM/PM", "11:59 PM"},
      // Rounded once: 23:59:59.4999996 is still that day, 23:59:59.5 the next.
      {45292 + 86399.4999996 / 86400, "yyyy-mm-dd", "2024-01-01"},
      {45292 + 86399.4999996 / 86400, "yyyy-mm-dd hh:mm:ss", "2024-01-01 23:59:59"},
      {45292 + 86399.5 / 86400, "yyyy-mm-dd", "2024-01-02"},
      {0.5 + 0.4999996 / 86400, "hh:mm:ss", "12:00:00"},
      {0.5 + 0.0499996 / 86400, "hh:mm:ss.0", "12:00:00.0"},
      {45000.5 + 0.4999 / 86400, "yyyy-mm-dd hh:mm:ss", "2023-03-15 12:00:00"},
      // A half unit written through arithmetic that leaves it a little below.
      {43200.95 / 86400, "hh:mm:ss.0", "12:00:01.0"},
      {(43200 + 0.125) / 86400, "ss.00", "00.13"},
      // Never past 9999-12-31.
      {2958465.9999999, "yyyy-mm-dd", "9999-12-31"},
      {2958465.9999999, "yyyy-mm-dd hh:mm:ss", "9999-12-31 23:59:59"},
      {2958465.99999999, "yyyy-mm-dd hh:mm:ss.000", "9999-12-31 23:59:59.999"},
      {2958465.9999999, "hh:mm", "23:59"},
      {2958466, "yyyy-mm-dd", "10000-01-01"},
      {2958465.9999999, "[h]", "71003184"},
  };
  ExpectRendered(cases, fs);
}

// In a date system whose serials count from another day (1904: serial 0 is
// 1904-01-01, 1462 days after 1899-12-30) the section is chosen on the
// serial and only date sections show it moved, as LibreOffice and Gnumeric
// show a 1904 workbook.
TEST(NumFormatRender, DateSectionsOfAnotherDateSystem) {
  const TFormatSettings fs = EnglishSettings();
  const struct {
    double Value;
    const char* Format;
    const char* In1900;
    const char* In1904;
  } cases[] = {
      {1234.5678, "[>=45000]yyyy-mm-dd;0.00", "1234.57", "1234.57"},
      {45000.5, "[>=45000]yyyy-mm-dd;0.00", "2023-03-15", "2027-03-16"},
      {45000.5, "[<45000]0.00;yyyy-mm-dd", "2023-03-15", "2027-03-16"},
      {1234.5678, "[<45000]0.00;yyyy-mm-dd", "1234.57", "1234.57"},
      {-1234.5678, "yyyy-mm-dd;0.00", "1234.57", "1234.57"},
      {0, "yyyy-mm-dd;0.00", "1899-12-30", "1904-01-01"},
      {0.5, "yyyy-mm-dd hh:mm;0.00", "1899-12-30 12:00", "1904-01-01 12:00"},
      {-1234.5678, "0.00;yyyy-mm-dd", "1903-05-18", "1907-05-19"},
      {0, "0.00;yyyy-mm-dd;\"zero\"", "zero", "zero"},
      {45000.25, "0.00;yyyy-mm-dd", "45000.25", "45000.25"},
      {-0.1, "yyyy-mm-dd;General", "0.1", "0.1"},
      {-1234.5678, "hh:mm;0.00", "1234.57", "1234.57"},
      {45000.25, "hh:mm;0.00", "06:00", "06:00"},
      // One date section counts a negative serial back from the system's first day.
      {-5, "yyyy-mm-dd", "1899-12-25", "1903-12-27"},
      // Elapsed times count from 0 in either system.
      {1.5, "[h]:mm;0.00", "36:00", "36:00"},
      {-1.5, "[h]:mm;0.00", "1.50", "1.50"},
      {45000.5, "[$-411]ge.m.d", "R5.3.15", "R9.3.16"},
  };
  for (const auto& c : cases) {
    TsNumFormatParser parser(c.Format, fs);
    ASSERT_EQ(parser.Status(), 0) << c.Format;
    TsNumFormatParams params;
    params.Sections = parser.Sections();
    EXPECT_EQ(FormatNumberByParams(c.Value, &params, fs), c.In1900) << c.Format << " with " << c.Value;
    EXPECT_EQ(FormatNumberByParams(c.Value, &params, fs, 1462), c.In1904) << c.Format << " with " << c.Value;
  }
}

// Japanese weekdays ('aaa', 'aaaa') under a Japanese locale, by code or by
// name; the settings' names under any other. The numeral tags leave the
// rest of the format to show the digits as they are. A locale named by its
// tag takes the calendar of its code.
TEST(NumFormatRender, EastAsianWeekdaysErasAndNumeralTags) {
  const TFormatSettings fs = EnglishSettings();
  const TRenderCase cases[] = {
      {45000, "[$-411]m/d(aaa)", "3/15(\u6C34)"},
      {45000, "[$-411]aaaa", "\u6C34\u66DC\u65E5"},
      {45004, "[$-ja-JP]aaa", "\u65E5"},
      {45003, "[$-411]aaa", "\u571F"},
      {45000, "aaaa", "Wednesday"},
      {45000, "m/d(aaa)", "3/15(Wed)"},
      {45000, "[$-404]aaa", "Wed"},
      {1234.5678, "[DBNum1][$-411]yyyy\"\u5E74\"m\"\u6708\"d\"\u65E5\"", "1903\u5E745\u670818\u65E5"},
      {1234.5678, "[DBNum1]0", "1235"},
      {1234.5678, "[DBNum2][$-804]#,##0.00", "1,234.57"},
      {-12, "[DBNum3]0", "-12"},
      {45000, "[DBNum4]General", "45000"},
      {45000, "[$-ja-JP]ggge\"\u5E74\"", "\u4EE4\u548C5\u5E74"},
      {43586, "[$-ja-JP]ggge\"\u5E74\"", "\u4EE4\u548C1\u5E74"},
      {43586, "[$-ja-JP-x-gannen]ggge\"\u5E74\"", "\u4EE4\u548C\u5143\u5E74"},
      {43586, "[$-ja-JP-x-gannen,80]ge.m.d", "R\u5143.5.1"},
      {43585, "[$-ja-JP-x-gannen]ge.m.d", "H31.4.30"},
      {45000, "[$-zh-TW]e/m/d", "112/3/15"},
      {45000, "[$-zh-Hant-TW]e", "112"},
      {45000, "[$-de-DE]e", "2023"},
  };
  ExpectRendered(cases, fs);
}

TEST(NumFormatRender, NumberFormats) {
  const TFormatSettings fs = EnglishSettings();
  const TRenderCase cases[] = {
      {2.5, "0.00", "2.50"},
      {1234.5678, "0.00", "1234.57"},
      {-9876543, "#,##0", "-9,876,543"},
      {-5, "#,##0;(#,##0)", "(5)"},
      {-0.001, "0.00", "0.00"},
      {0, "#", ""},
      {0, "0;-0;\"zero\"", "zero"},
      {0.256, "0%", "26%"},
      {9876543, "0.0,,", "9.9"},
      {3456, "0.00E+00", "3.46E+03"},
      {3456, "0.00E-00", "3.46E03"},
      {0.000123, "0.00E-00", "1.23E-04"},
      {3456, "00E+0", "35E+2"},
      {3456, "0.0#E+00", "3.46E+03"},
      // Exponents written with '#' or '?' digits are scientific too.
      {1234.5678, "#.##E+##", "1.23E+03"},
      {0.0625, "#.##E+##", "6.25E-02"},
      {0.000123, "#.##E+##", "1.23E-04"},
      {0, "#.##E+##", "0E+00"},
      {0.0625, "0.0E+##", "6.3E-02"},
      {0.000132626, "##0.0E+#", "132.6E-6"},
      {1e100, "0.00E+??", "1.00E+100"},
      {1234.5678, "#E+#", "1E+3"},
      {1.25, "# ?/?", "1 1/4"},
      {2, "# ?/?", "2    "},
      {0.3, "# ?/8", " 2/8"},
      {0, "?/?", "0/1"},
      {0.75, "0/4", "3/4"},
      {1.5, "?/?", "3/2"},
      {-1.5, "# ?/?", "-1 1/2"},
      {1234.5, "#,### ?/?", "1,234 1/2"},
      {0.5, "# #/#", "1/2"},
      {3, "# #/#", "3"},
      {5, "0 \"items\"", "5 items"},
      {5, "\\$0", "$5"},
      {5, "0_)", "5 "},
      {5, "*-0", "5"},
      {-5, "\"Total: \"0", "-Total: 5"},
      {-5, "0.00 \"EUR\"", "-5.00 EUR"},
      {5, "+0;-0", "+5"},
      {-5, "+0;-0", "-5"},
      {0.5, "0.", "1."},
      {7, "000", "007"},
      {7.25, "??0.0", "  7.3"},
      {1234567, "#,###", "1,234,567"},
      {1234, "#,#00", "1,234"},
      {12, "#,000", "012"},
  };
  ExpectRendered(cases, fs);
}

// Grouping commas anywhere in the integer placeholders group the one value,
// placeholder runs split by literal text share it, and placeholders that
// begin after the decimal point still show the integer part: no repeated
// digits, no dropped decimals.
TEST(NumFormatRender, IrregularPlaceholderPatterns) {
  const TFormatSettings fs = EnglishSettings();
  const TRenderCase cases[] = {
      {1234567, "##,##0", "1,234,567"},
      {1234567.5, "##,##0.00", "1,234,567.50"},
      {12, "0,000", "0,012"},
      {1234567, "0,000", "1,234,567"},
      {12345, "#,#0", "12,345"},
      {12345, "#,####", "12,345"},
      {-1234567, "##,##0;(##,##0)", "(1,234,567)"},
      {12345678, "##,##0,", "12,346"},
      {0.5, ".00", ".50"},
      {12.5, ".00", "12.50"},
      {-0.5, ".00", "-.50"},
      {-0.001, ".00", ".00"},
      {1234.5, ".0", "1234.5"},
      // Placeholder runs split by literal text share the one number.
      {123456789, "00000-0000", "12345-6789"},
      {42, "00000-0000", "00000-0042"},
      {5551234, "###-####", "555-1234"},
      {5105551234, "(###) ###-####", "(510) 555-1234"},
      {1234.5, "0 000.00", "1 234.50"},
      {-1234567, "0\\.000\\.000", "-1.234.567"},
  };
  ExpectRendered(cases, fs);
}

// A number too large for a format's digits still shows every integer digit.
TEST(NumFormatRender, LargeNumbersKeepAllIntegerDigits) {
  const TFormatSettings fs = EnglishSettings();
  const TRenderCase cases[] = {
      {1E20, "0", "100000000000000000000"},
      {-1E20, "0", "-100000000000000000000"},
      {1E20, "#,##0.00", "100,000,000,000,000,000,000.00"},
      {1.5E19, "0.0", "15000000000000000000.0"},
      {123456789012345678.0, "0", "123456789012346000"},
      {1E25, "#,##0", "10,000,000,000,000,000,000,000,000"},
      {9.3E18, "# ?/?", "9300000000000000000    "},
      {1E300, "0", "1" + std::string(300, '0')},
  };
  ExpectRendered(cases, fs);
  // A fraction of no possible size shows General instead of failing the text.
  EXPECT_EQ(Render(1E20, "?/?", fs), "1E+20");
}

// Sections with conditions are chosen by their conditions; a negative value
// keeps its minus unless its section writes a sign before its number ('-',
// '(' closed after it, quoted or escaped, or a lone '-' right after it), or
// is a second section without a condition before a third. A section taking
// only values below zero shows the minus like any other ('[<0]' as '[<-1]').
TEST(NumFormatRender, ConditionalSections) {
  const TFormatSettings fs = EnglishSettings();
  const TRenderCase cases[] = {
      {150, "[>100]\"big\";0", "big"},
      {3, "[>100]\"big\";0", "3"},
      {-50, "[>100]\"big\";0", "-50"},
      {150, "[>100]0;[<0]0;0.00", "150"},
      {-3, "[>100]0;[<0]0;0.00", "-3"},
      {3, "[>100]0;[<0]0;0.00", "3.00"},
      {-3, "[<-1]0.0;0", "-3.0"},
      {-0.5, "[<-1]0.0;0", "-1"},
      {3, "[>100]0;0.0;0.00", "3.00"},
      {-3, "[>100]0;0.0;0.00", "3.0"},
      {0, "[>100]0;0.0;0.00", "0.00"},
      {-3, "[<0]\"neg\"0;0", "-neg3"},
      {0, "[=0]\"zero\";0.0", "zero"},
      {-5, "[=0]\"zero\";0.0", "-5.0"},
      // The common thousands and millions format, and a section writing its own minus.
      {-5000, "[>=1000000]0.0,,\"M\";[>=1000]0.0,\"K\";0", "-5000"},
      {-2500000, "[>=1000000]0.0,,\"M\";[>=1000]0.0,\"K\";0", "-2500000"},
      {2500000, "[>=1000000]0.0,,\"M\";[>=1000]0.0,\"K\";0", "2.5M"},
      {-0.5, "[>999999]0.00;[<-999999]-0.00;0.00", "-0.50"},
      {-104729.5, "[>999999]0.00;[<-999999]-0.00;0.00", "-104729.50"},
      {-2000000, "[>999999]0.00;[<-999999]-0.00;0.00", "-2000000.00"},
      {-5, "[>=1000]0.0,\"K\";(0)", "(5)"},
      {-5, "[>=1000]0.0,\"K\";\\-0", "-5"},
      {-0.001, "[>=1000]0.0,\"K\";0.00", "0.00"},
      {5, "[<=0]0;0.0", "5.0"},
      {-5, "[<=0]0;0.0", "-5"},
      {100, "[>=100]0;0.0", "100"},
      {99, "[>=100]0;0.0", "99.0"},
      {5, "[<>5]0;0.0", "5.0"},
      {6, "[<>5]0;0.0", "6"},
      {5, "[>100]0;[<0]0.0", "5"},
      {1500, "[Red][>=1000]#,##0;[Blue]0", "1,500"},
      // A '-' within a section's text is no sign of its own.
      {-5000, "[<-1000]0.0,\"K-EUR\";0", "-5.0K-EUR"},
      {-500, "[<-1000]0.0,\"K-EUR\";0", "-500"},
      {-5, "[>=1000]0.0,\"K\";0\" - net\"", "-5 - net"},
      {-5, "[>=1000]0.0,\"K-\";0", "-5"},
      {-5000, "[<-1000]\"K-\"0.0;0", "-K-5000.0"},
      // A sign leading the number, quoted or escaped, or a lone '-' after it, is.
      {-5000, "[<-1000]\"-\"0.0,\"K\";0", "-5.0K"},
      {-5000, "[<-1000]\\-0.0,\"K\";0", "-5.0K"},
      {-5000, "[<-1000]\"- \"0.0,\"K\";0", "- 5.0K"},
      {-5000, "[<-1000]\"EUR \"-0.0,\"K\";0", "EUR -5.0K"},
      {-5, "[>=1000]0.0,\"K\";\"(\"0\")\"", "(5)"},
      {-5, "[>=1000]0.0,\"K\";\"(EUR) \"0", "-(EUR) 5"},
      {-5, "[>=1000]0.0,\"K\";0-", "5-"},
      {-5, "[>=1000]0.0,\"K\";0\\-", "5-"},
      // Below zero, below -1: the same rule.
      {-3, "[<0]0;0", "-3"},
      {-3, "[<=0]0;0", "-3"},
      {-3, "[<-1]0;0", "-3"},
      {-3, "[<0](0);0", "(3)"},
      {-3, "[<0]\\-0;0", "-3"},
  };
  ExpectRendered(cases, fs);
}

// A text section ('@') is for text cells: a number in a cell formatted as
// text shows as General, and never lands in a text section.
TEST(NumFormatRender, TextFormatShowsNumbersAsGeneral) {
  const TFormatSettings fs = EnglishSettings();
  const TRenderCase cases[] = {
      {5, "@", "5"},
      {-5, "@", "-5"},
      {0.1, "@", "0.1"},
      {1E20, "@", "1E+20"},
      {-5, "\"neg \"@", "-5"},
      {-5, "0.00;@", "-5.00"},
      {0, "0;0;@", "0"},
      {-5, "0;0.0;0.00;@", "5.0"},
  };
  ExpectRendered(cases, fs);
}

// The text section of a format dresses a text: the fourth section, or the
// first that holds '@'; '@' alone leaves it as it is.
TEST(NumFormatRender, TextSectionsShowTexts) {
  const TFormatSettings fs = EnglishSettings();
  const struct {
    const char* Format;
    const char* Shown;  // nullptr: the text as it is
  } cases[] = {
      {"@", nullptr},
      {"0.00", nullptr},
      {"0;-0;0", nullptr},
      {"\"KABA:\"@", "KABA:ASC"},
      {"_(@_)", " ASC "},
      {"0;\"N\"@", "NASC"},
      {"0;-0;0;\"T:\"@\" end\"", "T:ASC end"},
      {"0;-0;0;\"none\"", "none"},
      {"@\\-@", "ASC-ASC"},
      {"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)", " ASC "},
  };
  for (const auto& c : cases) {
    TsNumFormatList list(fs, true);
    std::string out = "unchanged";
    const bool dressed = FormatTextByParams("ASC", list[list.AddFormatString(c.Format)], out);
    EXPECT_EQ(dressed, c.Shown != nullptr) << c.Format;
    EXPECT_EQ(out, c.Shown ? c.Shown : "unchanged") << c.Format;
  }
}

// What a text section makes of a text, before it is made: the times it
// shows the text and the bytes it adds; never a text beyond a cell's limit.
TEST(NumFormatRender, ATextSectionsTextIsKnownAheadAndHeldToACellsLimit) {
  const TFormatSettings fs = EnglishSettings();
  const struct {
    const char* Format;
    bool Shows;
    uint64_t Repeats, Added;
  } cases[] = {
      {"@", false, 0, 0},           {"0.00", false, 0, 0},          {"\"KABA:\"@", true, 1, 5},
      {"@\\-@", true, 2, 1},         {"0;-0;0;\"none\"", true, 0, 4}, {"_(@_)", true, 1, 2},
      {"@@@@@@@@@@", true, 10, 0},
  };
  for (const auto& c : cases) {
    TsNumFormatList list(fs, true);
    uint64_t repeats = 99, added = 99;
    EXPECT_EQ(TextSectionShape(list[list.AddFormatString(c.Format)], repeats, added), c.Shows) << c.Format;
    if (c.Shows) {
      EXPECT_EQ(std::make_pair(repeats, added), std::make_pair(c.Repeats, c.Added)) << c.Format;
    }
  }
  EXPECT_EQ(TextSectionLength(10, 3, 100), 1003u);
  EXPECT_EQ(TextSectionLength(UINT64_MAX / 2, 0, 3), UINT64_MAX);
  TsReadLimits limits;
  limits.MaxTextCellSize = 29;
  SetDefaultReadLimits(limits);
  TsNumFormatList list(fs, true);
  const TsNumFormatParams* params = list[list.AddFormatString("@@@@@@@@@@")];
  std::string out;
  EXPECT_TRUE(FormatTextByParams("ab", params, out));
  EXPECT_EQ(out, "abababababababababab");
  try {
    FormatTextByParams("abc", params, out);
    ADD_FAILURE() << "30 bytes made";
  } catch (const ESpreadsheetError& e) {
    EXPECT_EQ(e.Message(), "A number format's text section would show a text of 30 bytes, more than 29, the limit of a "
                           "cell.");
  }
  SetDefaultReadLimits(TsReadLimits());
}

TEST(NumFormatRender, CurrencyFormats) {
  const TFormatSettings fs = EnglishSettings();
  const std::string euro = "\xE2\x82\xAC";
  const TRenderCase cases[] = {
      {1234.5, "[$$]#,##0.00;[red]-[$$]#,##0.00;[$$]0.00", "$1,234.50"},
      {-1234.5, "[$$]#,##0.00;[red]-[$$]#,##0.00;[$$]0.00", "-$1,234.50"},
      {0, "[$$]#,##0.00;[red]-[$$]#,##0.00;[$$]0.00", "$0.00"},
      {-5, "#,##0.00 [$" + euro + "-407];(#,##0.00 [$" + euro + "-407])", "(5.00 " + euro + ")"},
      {1234.5, "[$USD] #,##0.00", "USD 1,234.50"},
      {-1234.5, "\"USD\" #,##0.00", "-USD 1,234.50"},
      {-5, "\"$\"#,##0.00_);(\"$\"#,##0.00)", "($5.00)"},
      {-5, "#,##0.00 [$" + euro + "];#,##0.00- [$" + euro + "]", "5.00- " + euro},
  };
  ExpectRendered(cases, fs);
}

// Every negative currency pattern of the settings, built and shown.
TEST(NumFormatRender, CurrencyNegativePatterns) {
  const TFormatSettings fs = EnglishSettings();
  const char* const shown[] = {"($1,234.50)", "-$1,234.50",  "$-1,234.50",  "$1,234.50-",   "(1,234.50$)",  "-1,234.50$",
                               "1,234.50-$",  "1,234.50$-",  "-1,234.50 $", "-$ 1,234.50",  "1,234.50 $-",  "$ 1,234.50-",
                               "$ -1,234.50", "1,234.50- $", "($ 1,234.50)", "(1,234.50 $)"};
  for (int q = 0; q < 16; ++q) {
    std::string format = MakeCurrencyFormatString(nfCurrency, fs, 2, 0, q, "$", false);
    EXPECT_EQ(Render(-1234.5, format, fs), shown[q]) << format;
    EXPECT_EQ(Render(1234.5, format, fs), "$1,234.50") << format;
    EXPECT_EQ(Render(0, format, fs), "$0.00") << format;
  }
  // Positive patterns, and the accounting space a negative bracket leaves.
  const char* const positive[] = {"$7.00", "7.00$", "$ 7.00", "7.00 $"};
  for (int p = 0; p < 4; ++p)
    EXPECT_EQ(Render(7, MakeCurrencyFormatString(nfCurrency, fs, 2, p, 1, "$", false), fs), positive[p]);
  EXPECT_EQ(Render(7, MakeCurrencyFormatString(nfCurrency, fs, 2, 0, 0, "$", true), fs), "$7.00 ");
  EXPECT_EQ(Render(-7, MakeCurrencyFormatString(nfCurrency, fs, 0, 0, 0, "", false), fs), "(7)");
}

TEST(NumFormatRender, RoundAwayFromZero) {
  const struct {
    double Value;
    int64_t Rounded;
  } cases[] = {{2.5, 3}, {-2.5, -3}, {2.4999, 2}, {-2.4999, -2}, {0, 0}, {0.5, 1}, {-0.5, -1}, {1E15 + 0.5, 1000000000000001}};
  for (const auto& c : cases) EXPECT_EQ(RoundAwayFromZero(c.Value), c.Rounded) << c.Value;
}

TEST(NumFormatRender, ApproximateFraction) {
  const struct {
    double Value;
    int64_t MaxDenominator, Numerator, Denominator;
  } cases[] = {
      {0.25, 10, 1, 4},     {0.3333, 10, 1, 3},  {3.14159, 100, 311, 99}, {0.01, 10, 0, 1},
      {0.5, 2, 0, 1},       {2.5, 10, 5, 2},     {0.1, 100, 1, 10},       {0.999, 10, 1, 1},
      // The closest fraction, also where it is no convergent: 8/9 and 14/99
      // lie between the convergents 1/1 and 13/14, 1/7 and 15/106.
      {0.93, 10, 8, 9},     {0.14159265358979, 100, 14, 99},             {-0.75, 10, -3, 4},
      {0.123, 1000, 100, 813}, {1.0 / 3, 1000000, 1, 3},                  {0, 100, 0, 1},
      // Numerators stay within 64 bits.
      {1E15 + 0.5, 100000000, 2000000000000001, 2}, {9E18, 1000000000000000000, 9000000000000000000, 1},
  };
  for (const auto& c : cases) {
    int64_t n = -1, d = -1;
    ApproximateFraction(c.Value, c.MaxDenominator, n, d);
    EXPECT_EQ(n, c.Numerator) << c.Value;
    EXPECT_EQ(d, c.Denominator) << c.Value;
  }
  int64_t n, d;
  try {
    ApproximateFraction(1E19, 10, n, d);
    FAIL() << "no error";
  } catch (const ESpreadsheetError& e) {
    EXPECT_STREQ(e.what(), "Range error");
  }
}

// Any format text parses and renders without failing or reading out of
// bounds, whatever its status.
TEST(NumFormatRender, ArbitraryFormatsRenderSafely) {
  const std::string alphabet = "#0?.,;:/%Ee+-()[]$<=>\"\\*_@ GgeneralAMPamphHmMsSdDyYnNzZ123459 \xE2\x82\xAC";
  const double values[] = {0, -0.5, 1.25, -1234.5678, 45000.75, 1E20, -1E-7, 0.99999999, 9.3E18};
  const TFormatSettings fs = EnglishSettings();
  uint64_t seed = 12345;
  auto next = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<size_t>(seed >> 33);
  };
  for (int n = 0; n < 20000; ++n) {
    std::string format;
    size_t len = 1 + next() % 14;
    for (size_t k = 0; k < len; ++k) format += alphabet[next() % alphabet.size()];
    TsNumFormatParser parser(format, fs);
    TsNumFormatParams params;
    params.Sections = parser.Sections();
    for (double v : values) {
      std::string text = FormatNumberByParams(v, &params, fs);
      ASSERT_LT(text.size(), 4000u) << format;
    }
    (void)parser.FormatString();
  }
}
