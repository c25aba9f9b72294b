// Elapsed times, dates, clock times and exponents as the programs that made
// the workbooks show them, through every container that holds the formats
// (numformat-files/make-times.py): elapsed seconds with decimals, negative
// elapsed times, negative serials, rounding at the smallest unit of seconds
// shown, AM/PM markers before the hour, exponents with '#' digits, and the
// elapsed formats of two sections in a 1904 workbook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixtureReading.h"
#include "biff/BIFFTestSupport.h"
#include "support/TempDir.h"

namespace {

const std::string Dir = TALLOWIN_TEST_DATA "/numformat-files/";
using TTable = std::vector<std::vector<std::string>>;

// The fixture <stem>.<ext>; the container "95" is the Excel 95 file <stem>-95.xls.
std::string FixtureFile(const std::string& stem, const std::string& ext) {
  return ext == "95" ? stem + "-95.xls" : stem + "." + ext;
}

// Reads a fixture with the reader its extension names (Excel 95 for a name
// ending in -95.xls); the sheets' texts.
std::vector<TTable> ShownSheets(const std::string& file) {
  TsWorkbook workbook;
  workbook.FormatSettings() = TFormatSettings::Iso();
  ReadFixtureByName(workbook, Dir + file);
  std::vector<TTable> sheets;
  for (int i = 0; i < workbook.SheetCount(); ++i) sheets.push_back(Trimmed(DisplayTexts(*workbook.WorksheetAt(i))));
  return sheets;
}

// Gnumeric writes its minus signs as U+2212.
std::string AsciiMinus(std::string text) {
  for (size_t at; (at = text.find("\xE2\x88\x92")) != std::string::npos;) text.replace(at, 3, "-");
  return text;
}

TTable Exported(const std::string& csv) {
  TTable table = Trimmed(ParseCsv(ReadFileText(Dir + csv)));
  for (auto& row : table)
    for (auto& text : row) text = AsciiMinus(text);
  return table;
}

void ExpectTables(const TTable& actual, const TTable& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(actual[r], expected[r]) << "row " << r + 1;
}

// The one sheet of <stem>.<ext> shows <stem>-<ext>-<sheet>.csv, for each
// container.
void ExpectSheetAsExported(const std::string& stem, std::initializer_list<const char*> exts,
                           const std::string& sheet) {
  for (const std::string ext : exts) {
    SCOPED_TRACE(ext);
    const std::vector<TTable> sheets = ShownSheets(FixtureFile(stem, ext));
    ASSERT_EQ(sheets.size(), 1u);
    ExpectTables(sheets[0], Exported(stem + "-" + ext + "-" + sheet + ".csv"));
  }
}

// Cells (row and column from 0, as in the export) where LibreOffice cuts the
// seconds or their decimals that the format does not show. A value rounds at
// the smallest unit of seconds its format shows and carries upwards, as
// Excel and Gnumeric show it: these cells show Gnumeric's text.
struct TCellAt {
  size_t Row, Col;
};
const TCellAt RoundedWhereLibreOfficeCuts[] = {
    {8, 2}, {8, 4},  // 'yyyy-mm-dd hh:mm:ss' of 00:00:59.6 and 00:59:59.6
    {9, 1}, {9, 2},  // 'hh:mm' of 23:59:59.914 and 12:00:59.6
    {10, 1},         // 'yyyy-mm-dd' of 23:59:59.568
    {11, 1},         // 'ss.00' of 59.996 seconds
    {12, 1}, {12, 2},  // 'hh:mm:ss.0' of 23:59:59.96 and 12:00:00.95
    {16, 1}, {17, 1}, {18, 3},  // 23:58:59.52 under AM/PM formats
};

}  // namespace

// '[ss].000', '[s].00' and '[ss].0' show the elapsed seconds and their
// decimals, also of negative values, in xlsx, xls, Excel 95 and Excel 2003
// XML. LibreOffice cannot read these formats, so the texts are Gnumeric's.
TEST(TimeFormatFixturesTest, ElapsedSecondsWithDecimals) {
  ExpectSheetAsExported("seconds", {"xlsx", "xls", "95", "xml"}, "Seconds");
}

// Negative elapsed times keep their minus, negative serials count back from
// the base date, values round at the smallest unit of seconds shown, an
// AM/PM marker before the hour makes a 12-hour clock, and exponents with '#'
// and '?' digits are scientific: in xlsx, xls, Excel 95, ods and Excel 2003
// XML. The Excel 2003 XML file holds the workbook of times.xlsx and shows its
// texts.
TEST(TimeFormatFixturesTest, TimesDatesAndExponentsShowAsProduced) {
  const TTable gnumericTimes = Exported("times-gnumeric-Times.csv");
  for (const std::string ext : {"xlsx", "xls", "95", "ods", "xml"}) {
    SCOPED_TRACE(ext);
    const std::string shownAs = "times-" + (ext == "xml" ? "xlsx" : ext);
    const std::vector<TTable> sheets = ShownSheets(FixtureFile("times", ext));
    ASSERT_EQ(sheets.size(), 2u);
    TTable times = Exported(shownAs + "-Times.csv");
    for (const TCellAt& at : RoundedWhereLibreOfficeCuts) {
      ASSERT_NE(times[at.Row][at.Col], gnumericTimes[at.Row][at.Col]) << "row " << at.Row + 1;
      times[at.Row][at.Col] = gnumericTimes[at.Row][at.Col];
    }
    ExpectTables(sheets[0], times);
    ExpectTables(sheets[1], Exported(shownAs + "-Exponents.csv"));
  }
}

// In a 1904 workbook an elapsed format of two sections ('[h]:mm;-[h]:mm',
// '[h]:mm;@') counts from 0 as the one-section form does, in xlsx, xls,
// Excel 95 and ods; dates of both forms count from 1904-01-01, negative ones
// backwards.
TEST(TimeFormatFixturesTest, ElapsedFormatsOfTwoSectionsInA1904Workbook) {
  ExpectSheetAsExported("elapsed1904", {"xlsx", "xls", "95", "ods"}, "Elapsed");
}
