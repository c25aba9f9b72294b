// Excel's built-in number formats, which files name by id only (openpyxl and
// Excel write the id, Gnumeric's Excel 95 files most ids too), and custom
// formats whose texts are easily another number, show what the program that
// made the files shows.
#include <gtest/gtest.h>

#include "FixtureReading.h"
#include "biff/BIFFTestSupport.h"
#include "sheet/formats/biff/BIFF5Reader.h"
#include "sheet/formats/biff/BIFF8Reader.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "support/TempDir.h"

namespace {

const std::string Dir = TALLOWIN_TEST_DATA "/numformat-files/";

using TTable = std::vector<std::vector<std::string>>;

// Rows where this program shows other texts than the exporting program: the
// format's id and the texts of its row as shown here.
struct TKnownDifference {
  const char* Id;
  std::vector<std::string> Shown;
};

// The short date, alone and with a time, follows this program's format
// settings, not the exporting program's locale.
const TKnownDifference ShortDate = {
    "14", {"14", "mm-dd-yy", "1903/05/18", "1899/12/30", "1899/12/30", "1899/12/30", "2023/03/15"}};
const TKnownDifference ShortDateTime = {
    "22",
    {"22", "m/d/yy h:mm", "1903/05/18 12:00", "1899/12/30 10:22", "1899/12/30 00:00", "1899/12/30 06:00",
     "2023/03/15 15:42"}};

// 15:42:11.52 rounds to the whole second (as Excel and Gnumeric show it, and
// LibreOffice its elapsed '[h]:mm:ss'); LibreOffice cuts its clock times.
const TKnownDifference RoundedSeconds[] = {
    {"19", {"19", "h:mm:ss AM/PM", "12:00:00 PM", "10:22:13 AM", "12:00:00 AM", "6:00:00 AM", "3:42:12 PM"}},
    {"21", {"21", "h:mm:ss", "12:00:00", "10:22:13", "0:00:00", "6:00:00", "15:42:12"}},
    {"45", {"45", "mm:ss", "00:00", "22:13", "00:00", "00:00", "42:12"}},
};

template <class T>
TTable Shown(const std::string& file) {
  TsWorkbook workbook;
  workbook.FormatSettings() = EnglishExportSettings();
  ReadBytesWith<T>(workbook, ReadFileText(Dir + file));
  return Trimmed(DisplayTexts(*workbook.WorksheetAt(0)));
}

void ExpectMatches(const TTable& actual, const std::string& csv, std::initializer_list<TKnownDifference> known) {
  TTable expected = Trimmed(ParseCsv(ReadFileText(Dir + csv)));
  for (auto& row : expected)
    for (const TKnownDifference& d : known)
      if (!row.empty() && row[0] == d.Id) row = d.Shown;
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(actual[r], expected[r]) << "row " << r + 1;
}

}  // namespace

TEST(BuiltInBiffFormatsTest, XlsxShowsWhatLibreOfficeShows) {
  ExpectMatches(Shown<TsSpreadOOXMLReader>("builtin.xlsx"), "builtin-Builtin.csv",
                {ShortDate, ShortDateTime, RoundedSeconds[0], RoundedSeconds[1], RoundedSeconds[2]});
}

// The currency formats 5-8 and the formats 37-44 pad their amounts with
// the room of a bracket ('$1,235 ', '1,234.50 ', ' 1,235 '): the texts keep
// those blanks as LibreOffice shows them.
TEST(BuiltInBiffFormatsTest, PaddedFormatsKeepTheirBlanks) {
  TsWorkbook workbook;
  workbook.FormatSettings() = EnglishExportSettings();
  ReadBytesWith<TsSpreadOOXMLReader>(workbook, ReadFileText(Dir + "builtin.xlsx"));
  const TTable actual = DisplayTexts(*workbook.WorksheetAt(0));
  const TTable expected = ParseCsv(ReadFileText(Dir + "builtin-Builtin.csv"));
  size_t compared = 0;
  for (size_t r = 0; r < expected.size() && r < actual.size(); ++r) {
    const int id = std::atoi(expected[r][0].c_str());
    if (!((id >= 5 && id <= 8) || (id >= 37 && id <= 44))) continue;
    ++compared;
    EXPECT_EQ(actual[r], expected[r]) << "id " << id;
  }
  EXPECT_EQ(compared, 12u);
}

TEST(BuiltInBiffFormatsTest, Excel95ShowsWhatLibreOfficeShows) {
  ExpectMatches(Shown<TsSpreadBIFF5Reader>("builtin-95.xls"), "builtin-95-Builtin.csv",
                {ShortDate, RoundedSeconds[0], RoundedSeconds[1], RoundedSeconds[2]});
}

// Conditions with negative values, scientific formats and fractions, in an
// openpyxl workbook and LibreOffice's Excel 97-2003 copy of it.
TEST(BuiltInBiffFormatsTest, CustomFormatsShowWhatExcelShows) {
  // LibreOffice drops the minus of a negative value that a section chosen by
  // conditions shows; Excel (and Gnumeric) keep it.
  const TKnownDifference signs[] = {
      {"[>999999]0.00;[<-999999]-0.00;0.00",
       {"[>999999]0.00;[<-999999]-0.00;0.00", "-0.50", "-104729.50", "-2000000.00", "1234567.00"}},
      {"[>=1000000]0.0,,\"M\";[>=1000]0.0,\"K\";0",
       {"[>=1000000]0.0,,\"M\";[>=1000]0.0,\"K\";0", "-5000", "-2500000", "5.0K", "2.5M"}},
  };
  ExpectMatches(Shown<TsSpreadOOXMLReader>("custom.xlsx"), "custom-xlsx-Custom.csv", {signs[0], signs[1]});
  ExpectMatches(Shown<TsSpreadBIFF8Reader>("custom.xls"), "custom-xls-Custom.csv", {signs[0], signs[1]});
}
