// Number formats an xlsx names by id alone, as East Asian Excel saves its
// default dates and times (elsewhere/make-fixtures.py): dates and times,
// shown as LibreOffice shows them where the package names no language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "biff/BIFFTestSupport.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "support/TempDir.h"

namespace {

const std::string Dir = TALLOWIN_TEST_DATA "/elsewhere/";

// The settings the export was made with (en-US).
TFormatSettings EnglishSettings() {
  TFormatSettings fs = TFormatSettings::Iso();
  fs.DateSeparator = '/';
  fs.ShortDateFormat = "m/d/yyyy";
  fs.LongTimeFormat = "h:nn:ss";
  return fs;
}

}  // namespace

TEST(ImpliedFormatsTest, XlsxDatesAndTimesByIdShowWhatLibreOfficeShows) {
  TsWorkbook workbook;
  workbook.FormatSettings() = EnglishSettings();
  ReadBytesWith<TsSpreadOOXMLReader>(workbook, ReadFileText(Dir + "implied.xlsx"));
  TsWorksheet& sheet = *workbook.WorksheetAt(0);
  const auto expected = Trimmed(ParseCsv(ReadFileText(Dir + "implied-Cases.csv")));
  const auto actual = Trimmed(DisplayTexts(sheet));
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(actual[r], expected[r]) << "row " << r + 1;

  // A date field takes the date: the cells of a date or time id hold date-times.
  for (uint32_t r = 0; r < expected.size(); ++r) {
    const int id = std::stoi(expected[r][0]);
    const bool dateTime = (id >= 27 && id <= 36) || (id >= 50 && id <= 58) || (id >= 71 && id <= 81);
    EXPECT_EQ(sheet.LookupCell(r, 1)->ContentKind, dateTime ? ckDateTime : ckNumber) << "id " << id;
  }
  // The ids no Excel defines are said once, with the first cell of each.
  EXPECT_EQ(workbook.ErrorMsg().Text(),
            "The cell format 1 of the part \"xl/styles.xml\" (used first by cell B1 of sheet \"Cases\") names the "
            "number format 23, which the part does not define: its cells show their values as General.\r\n"
            "The cell format 31 of the part \"xl/styles.xml\" (used first by cell B31 of sheet \"Cases\") names the "
            "number format 82, which the part does not define: its cells show their values as General.\r\n");
}
