// Dates of other date systems and calendars through every container that
// holds them (numformat-files/make-calendar-fixtures.py and
// make-serial-fixtures.py): formats that mix date and number sections in a
// 1904 workbook and in Excel's 1900 system, years of three and more 'y',
// Japanese weekdays and eras, numeral tags, and date-times within a
// microsecond of a half second.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixtureReading.h"
#include "biff/BIFFTestSupport.h"
#include "support/TempDir.h"

namespace {

const std::string Dir = TALLOWIN_TEST_DATA "/numformat-files/";
using TTable = std::vector<std::vector<std::string>>;

// Where the rules here decide otherwise than the producer shows: the row of
// the format's code, the column, the text.
struct TDifference {
  const char* Code;
  size_t Column;
  const char* Shown;
};

void ExpectShown(const std::string& file, const std::string& csv, const std::vector<TDifference>& differences = {}) {
  SCOPED_TRACE(file);
  TsWorkbook workbook;
  workbook.FormatSettings() = EnglishExportSettings();
  ReadFixtureByName(workbook, Dir + file);
  const TTable actual = Trimmed(DisplayTexts(*workbook.WorksheetAt(0)));
  TTable expected = Trimmed(ParseCsv(ReadFileText(Dir + csv)));
  for (const TDifference& d : differences)
    for (auto& row : expected)
      if (!row.empty() && row[0] == d.Code && d.Column < row.size()) row[d.Column] = d.Shown;
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(actual[r], expected[r]) << "row " << r + 1;
}

// A cell of the fixture's first sheet: what it holds.
struct THeld {
  uint32_t Row, Col;
  TCellContentKind Kind;
  double Value;
};

void ExpectHeld(const std::string& file, const std::vector<THeld>& cases) {
  SCOPED_TRACE(file);
  TsWorkbook workbook;
  ReadFixtureByName(workbook, Dir + file);
  const TsWorksheet& sheet = *workbook.WorksheetAt(0);
  for (const THeld& c : cases) {
    const TCell* cell = sheet.LookupCell(c.Row, c.Col);
    ASSERT_NE(cell, nullptr) << c.Row << "," << c.Col;
    EXPECT_EQ(cell->ContentKind, c.Kind) << c.Row << "," << c.Col;
    EXPECT_EQ(cell->NumberValue, c.Value) << c.Row << "," << c.Col;
  }
}

}  // namespace

// A 1904 workbook's format chooses its section on the value the file holds
// and moves it to its date in date sections only: '[>=45000]yyyy-mm-dd;0.00'
// of 1234.5678 is 1234.57, 'yyyy-mm-dd;0.00' of -1234.5678 is 1234.57 and of
// 0 is 1904-01-01, '0.00;yyyy-mm-dd' of -1234.5678 is 1907-05-19.
// Decided otherwise: a negative value shown by a section chosen by its
// condition keeps its minus, as Excel shows it (LibreOffice drops it).
TEST(CalendarFixturesTest, A1904WorkbookChoosesSectionsOnItsSerials) {
  for (const char* kind : {"xlsx", "xls", "95", "ods"}) {
    const std::string k = kind;
    const std::string file = k == "95" ? "sections1904-95.xls" : "sections1904." + k;
    ExpectShown(file, "sections1904-" + k + "-Sections.csv", {{"[>=45000]yyyy-mm-dd;0.00", 4, "-5.00"}});
  }
}

// A date field takes the date a cell shows: 0 and 0.5 under
// 'yyyy-mm-dd;0.00' are 1904-01-01 and its noon; a value its number section
// shows is the number the file holds, to its last digit.
TEST(CalendarFixturesTest, A1904WorkbookHoldsTheDatesItsDateSectionsShow) {
  for (const char* file : {"sections1904.xlsx", "sections1904.xls", "sections1904-95.xls", "sections1904.ods"})
    ExpectHeld(file, {{2, 1, ckNumber, -1234.5678},  // 'yyyy-mm-dd;0.00'
                      {2, 2, ckDateTime, 1462},      // 1904-01-01
                      {2, 3, ckDateTime, 1462.5},    // 1904-01-01 12:00
                      {2, 4, ckDateTime, 46462.25},  // 2027-03-16 06:00
                      {3, 3, ckDateTime, 1462.5},    // 'yyyy-mm-dd hh:mm;0.00'
                      {0, 1, ckNumber, 1234.5678},   // '[>=45000]yyyy-mm-dd;0.00'
                      {0, 2, ckDateTime, 46462.5},
                      {8, 1, ckNumber, -0.1},   // 'yyyy-mm-dd;General'
                      {7, 3, ckDateTime, 0.5},  // 'hh:mm;0.00': a time of day
                      {9, 1, ckDateTime, 1.5}});  // '[h]:mm;0.00': elapsed
}

// In Excel's 1900 system a format chooses its section on the serial the file
// holds, and a date section shows the serials before 1900-03-01 on Excel's
// day: '[>=45000]yyyy-mm-dd;0.00' of 30 is 30.00 and '[<31]yyyy-mm-dd;0.00'
// of 30 is 1900-01-30, as Gnumeric shows them (LibreOffice counts those
// serials from 1899-12-30, in its ods too). Excel 2003 XML holds the same
// sheet: dates as the days they show, the rest as numbers.
TEST(CalendarFixturesTest, A1900WorkbookChoosesSectionsOnItsSerials) {
  for (const char* kind : {"xlsx", "xls", "95", "ods", "xml"}) {
    const std::string k = kind;
    const std::string file = k == "95" ? "serials1900-95.xls" : "serials1900." + k;
    ExpectShown(file, "serials1900-" + (k == "xml" ? std::string("xlsx") : k) + "-Serials.csv");
  }
}

// A number section's number stays the serial the file holds, and a date is
// the day Excel counts: '[>=45000]yyyy-mm-dd;0.00' of 30 is a number cell of
// 30, '[<31]yyyy-mm-dd;0.00' of 30 a date cell of 1900-01-30, and Excel's
// 1900-02-29 (60) the number 60. Excel 2003 XML holds the days its dates
// show.
TEST(CalendarFixturesTest, A1900WorkbookHoldsTheNumbersItsNumberSectionsShow) {
  for (const char* file : {"serials1900.xlsx", "serials1900.xls", "serials1900-95.xls"})
    ExpectHeld(file, {{0, 1, ckNumber, 30},  // '[>=45000]yyyy-mm-dd;0.00'
                      {0, 3, ckNumber, 59.5},
                      {0, 4, ckDateTime, 45000.5},
                      {1, 3, ckNumber, 60},    // '[>=45000]yyyy-mm-dd;0%'
                      {2, 1, ckDateTime, 31},  // '[<31]yyyy-mm-dd;0.00'
                      {2, 2, ckNumber, 31}});
  ExpectHeld("serials1900.xml", {{0, 1, ckDateTime, 31}, {1, 3, ckNumber, 60}, {2, 1, ckDateTime, 31}});
}

// Three or more 'y' are the four-digit year ('d mmmm yyy' of 2004-08-01 is
// 1 August 2004), one or two the year of the century, as Excel and Gnumeric
// show them (LibreOffice reads 'yyy' as 'yy' and a letter y).
TEST(CalendarFixturesTest, ThreeOrMoreYearLettersAreTheWholeYear) {
  ExpectShown("years.xlsx", "years-xlsx-Years.csv");
  ExpectShown("years.xls", "years-xls-Years.csv");
  ExpectShown("years-95.xls", "years-95-Years.csv");
  ExpectShown("years.xml", "years-xlsx-Years.csv");
}

// Japanese weekdays ('aaa') and eras, an AM/PM marker without an hour, and
// the numeral tags show as LibreOffice shows them, in every container.
// Decided otherwise: '[DBNum1]' shows the digits as they are (LibreOffice
// writes kanji numerals, which differ between producers), and the locales
// named by their tags ('[$-ja-JP]', '[$-zh-TW]', which LibreOffice does not
// read and shows the serial for) take the calendar of their codes.
TEST(CalendarFixturesTest, EastAsianWeekdaysErasAndNumeralTags) {
  const std::vector<TDifference> excel = {
      {"[DBNum1][$-411]yyyy\"\u5E74\"m\"\u6708\"d\"\u65E5\"", 1, "1903\u5E745\u670818\u65E5"},
      {"[DBNum1][$-411]yyyy\"\u5E74\"m\"\u6708\"d\"\u65E5\"", 2, "2023\u5E743\u670815\u65E5"},
      {"[$-ja-JP]ggge\"\u5E74\"m\"\u6708\"d\"\u65E5\"", 1, "\u4EE4\u548C5\u5E743\u670815\u65E5"},
      {"[$-ja-JP]ggge\"\u5E74\"m\"\u6708\"d\"\u65E5\"", 2, "\u660E\u6CBB36\u5E745\u670818\u65E5"},
      {"[$-ja-JP]ggge\"\u5E74\"m\"\u6708\"d\"\u65E5\"", 3, "\u5E73\u62102\u5E745\u67087\u65E5"},
      {"[$-ja-JP]ggge\"\u5E74\"m\"\u6708\"d\"\u65E5\"", 4, "\u4EE4\u548C1\u5E745\u67081\u65E5"},
      // The first year of an era is 元 (gannen) where the tag asks for it.
      {"[$-ja-JP-x-gannen]ggge\"\u5E74\"m\"\u6708\"d\"\u65E5\"", 1, "\u4EE4\u548C5\u5E743\u670815\u65E5"},
      {"[$-ja-JP-x-gannen]ggge\"\u5E74\"m\"\u6708\"d\"\u65E5\"", 2, "\u660E\u6CBB36\u5E745\u670818\u65E5"},
      {"[$-ja-JP-x-gannen]ggge\"\u5E74\"m\"\u6708\"d\"\u65E5\"", 3, "\u5E73\u62102\u5E745\u67087\u65E5"},
      {"[$-ja-JP-x-gannen]ggge\"\u5E74\"m\"\u6708\"d\"\u65E5\"", 4, "\u4EE4\u548C\u5143\u5E745\u67081\u65E5"},
      {"[$-zh-TW]e/m/d", 1, "112/3/15"},
      {"[$-zh-TW]e/m/d", 2, "1903/5/18"},
      {"[$-zh-TW]e/m/d", 3, "79/5/7"},
      {"[$-zh-TW]e/m/d", 4, "108/5/1"},
  };
  ExpectShown("eastasian.xlsx", "eastasian-xlsx-Cases.csv", excel);
  // The Excel 97-2003 and OpenDocument files hold the formats LibreOffice
  // reads (General for the tags it does not know); its numeral styles name
  // a transliteration, which shows the digits as they are.
  const std::vector<TDifference> numerals(excel.begin(), excel.begin() + 2);
  ExpectShown("eastasian.xls", "eastasian-xls-Cases.csv", numerals);
  ExpectShown("eastasian.ods", "eastasian-ods-Cases.csv", numerals);
}

// A date-time rounds once, at the second its format shows: 23:59:59.4999996
// is still that day, 23:59:59.5 the next, as Gnumeric (and Excel) show them.
TEST(CalendarFixturesTest, HalfSecondsRoundOnce) {
  ExpectShown("halfseconds.xlsx", "halfseconds-gnumeric-Times.csv");
}
