// Number formats a file names by id alone, as East Asian Excel saves its
// default dates and times: an xlsx (elsewhere/make-fixtures.py) shows them as
// LibreOffice shows them where the package names no language; an Excel 95
// file (xls/make-implied-95.py) as its code page's language defines them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "biff/BIFFTestSupport.h"
#include "sheet/formats/biff/BIFF5Reader.h"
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

// An Excel 95 file of Chinese or Korean Excel without a COUNTRY record
// (xls/make-implied-95.py) tells its language by its code page alone: ids
// 27-36 show as that language defines them, not as another East Asian one
// (Simplified Chinese shows no years of the Republic of China). LibreOffice
// knows no language by code page and shows them all as its short date or
// time: the texts are those the language's Excel shows.
TEST(ImpliedFormatsTest, Excel95DatesAndTimesByIdFollowTheCodePagesLanguage) {
  const std::string dir = TALLOWIN_TEST_DATA "/xls/";
  // 23 March 1964 at 18:00 under each id.
  const struct {
    const char* File;
    std::vector<std::string> Shown;  // ids 27 to 36
  } cases[] = {
      {"implied-936-95.xls",
       {"1964\u5E743\u6708", "3\u670823\u65E5", "3\u670823\u65E5", "3-23-64", "1964\u5E743\u670823\u65E5",
        "18\u65F600\u5206", "18\u65F600\u520600\u79D2", "\u4E0B\u53486\u65F600\u5206",
        "\u4E0B\u53486\u65F600\u520600\u79D2", "1964\u5E743\u6708"}},
      {"implied-949-95.xls",
       {"1964\u5E74 03\u6708 23\u65E5", "03-23", "03-23", "03-23-64", "1964\uB144 03\uC6D4 23\uC77C",
        "18\uC2DC 00\uBD84", "18\uC2DC 00\uBD84 00\uCD08", "1964-03-23", "1964-03-23", "1964\u5E74 03\u6708 23\u65E5"}},
      {"implied-950-95.xls",
       {"53/3/23", "53\u5E743\u670823\u65E5", "53\u5E743\u670823\u65E5", "3/23/64", "1964\u5E743\u670823\u65E5",
        "18\u664200\u5206", "18\u664200\u520600\u79D2", "\u4E0B\u534806\u664200\u5206",
        "\u4E0B\u534806\u664200\u520600\u79D2", "53/3/23"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TsWorkbook workbook;
    workbook.FormatSettings() = EnglishSettings();
    ReadBytesWith<TsSpreadBIFF5Reader>(workbook, ReadFileText(dir + c.File));
    const auto shown = DisplayTexts(*workbook.WorksheetAt(0));
    ASSERT_EQ(shown.size(), c.Shown.size());
    for (size_t r = 0; r < shown.size(); ++r) {
      ASSERT_EQ(shown[r].size(), 2u) << "row " << r + 1;
      EXPECT_EQ(shown[r][0], std::to_string(27 + r));
      EXPECT_EQ(shown[r][1], c.Shown[r]) << "id " << 27 + r;
    }
    EXPECT_EQ(workbook.ErrorMsg().Text(), "");
  }
}
