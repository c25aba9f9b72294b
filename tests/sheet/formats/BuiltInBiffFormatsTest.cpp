// Excel's built-in number formats, which files name by id only (openpyxl and
// Excel write the id, Gnumeric's Excel 95 files most ids too), show what the
// program that made the files shows.
#include <gtest/gtest.h>

#include "biff/BIFFTestSupport.h"
#include "sheet/formats/biff/BIFF5Reader.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "support/TempDir.h"

namespace {

const std::string Dir = TALLOWIN_TEST_DATA "/numformat-files/";

using TTable = std::vector<std::vector<std::string>>;

// The settings the exports were made with (en-US): '/' between date parts.
TFormatSettings EnglishSettings() {
  TFormatSettings fs = TFormatSettings::Iso();
  fs.DateSeparator = '/';
  return fs;
}

// Rows where this program shows other texts than the exporting program: the
// format's id and the texts of its row as shown here.
struct TKnownDifference {
  const char* Id;
  std::vector<std::string> Shown;
};

// "?" placeholders of a fraction pad the numerator and denominator in place.
const TKnownDifference FractionPadding = {
    "13", {"13", "# ?\?/?\?", "1234  1/ 2", "-1234 55/97", "0", "1/ 4", "45000 53/81"}};
// The short date, alone and with a time, follows this program's format
// settings, not the exporting program's locale.
const TKnownDifference ShortDate = {
    "14", {"14", "mm-dd-yy", "1903/05/18", "1899/12/30", "1899/12/30", "1899/12/30", "2023/03/15"}};
const TKnownDifference ShortDateTime = {
    "22",
    {"22", "m/d/yy h:mm", "1903/05/18 12:00", "1899/12/30 10:22", "1899/12/30 00:00", "1899/12/30 06:00",
     "2023/03/15 15:42"}};
// The mantissa of a scientific format has one integer digit, padded to the
// placeholders (no steps of three in the exponent).
const TKnownDifference Engineering = {"48", {"48", "##0.0E+0", "1.2E+3", "-1.2E+3", "0.0E+0", "2.5E-1", "4.5E+4"}};

template <class T>
TTable Shown(const std::string& file) {
  TsWorkbook workbook;
  workbook.FormatSettings() = EnglishSettings();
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
  // The accounting formats 41 and 43 carry the settings' currency symbol
  // here, 42 and 44 none.
  const TKnownDifference accounting[] = {
      {"41", {"41", "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)", "$1,235", "$(1,235)", "$-", "$0", "$45,001"}},
      {"42",
       {"42", "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)", "1,235", "(1,235)", "-", "0", "45,001"}},
      {"43",
       {"43", "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)", "$1,234.50", "$(1,234.57)", "$-", "$0.25",
        "$45,000.65"}},
      {"44",
       {"44", "_(\"$\"* #,##0.00_)_(\"$\"* \\(#,##0.00\\)_(\"$\"* \"-\"??_)_(@_)", "1,234.50", "(1,234.57)", "-",
        "0.25", "45,000.65"}},
  };
  ExpectMatches(Shown<TsSpreadOOXMLReader>("builtin.xlsx"), "builtin-Builtin.csv",
                {FractionPadding, ShortDate, ShortDateTime, Engineering, accounting[0], accounting[1], accounting[2],
                 accounting[3]});
}

TEST(BuiltInBiffFormatsTest, Excel95ShowsWhatLibreOfficeShows) {
  ExpectMatches(Shown<TsSpreadBIFF5Reader>("builtin-95.xls"), "builtin-95-Builtin.csv",
                {FractionPadding, ShortDate, Engineering});
}
