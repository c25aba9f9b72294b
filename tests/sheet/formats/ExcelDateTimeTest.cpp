#include <gtest/gtest.h>

#include "biff/BIFFTestSupport.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/formats/ExcelDateTime.h"
#include "sheet/formats/biff/BIFF8Reader.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "support/TempDir.h"

TEST(ExcelDateTimeTest, SerialsOfBothDateSystems) {
  const struct {
    double Serial;
    int Mode;
    double Expected;
  } cases[] = {
      {0.25, edm1900, 0.25},  // a time without a date
      {0.25, edm1904, 0.25},
      {0.0, edm1904, 0.0},
      {1.0, edm1904, 1463.0},  // 1904-01-02
      {1.5, edm1904, 1463.5},
      // Excel's 1 is 1900-01-01 (day 2 here) up to its 59, 1900-02-28; its
      // phantom 1900-02-29 stays 60, the day before 1900-03-01.
      {1.0, edm1900, 2.0},
      {1.75, edm1900, 2.75},
      {59.0, edm1900, 60.0},
      {60.0, edm1900, 60.0},
      // Before 1900 (LibreOffice's and openpyxl's serials): days back from 1899-12-30.
      {-17999.5, edm1900, -17999.5},
      {-1.0, edm1900, -1.0},
      // Serial 61 is 1900-03-01 in Excel, and day 61 is that day here too;
      // the producing program's own export shows it so (1900-system fixture).
      {61.0, edm1900, 61.0},
      {45292.75, edm1900, 45292.75},
      {-1.0, edm1904, 1461.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Serial << " mode " << c.Mode);
    EXPECT_DOUBLE_EQ(ConvertExcelDateTimeToDateTime(c.Serial, c.Mode), c.Expected);
  }
  int y, m, d;
  DecodeDate(ConvertExcelDateTimeToDateTime(1.0, edm1904), y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 19040102);
  DecodeDate(ConvertExcelDateTimeToDateTime(61.0, edm1900), y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 19000301);
  DecodeDate(ConvertExcelDateTimeToDateTime(1.0, edm1900), y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 19000101);
  DecodeDate(ConvertExcelDateTimeToDateTime(59.0, edm1900), y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 19000228);
}

// In the 1904 system a value below 1 under a format that shows a date is a
// time on 1904-01-01; a format of time parts only keeps it a time.
TEST(ExcelDateTimeTest, ValuesBelowOneOfThe1904SystemUnderDateFormats) {
  TsNumFormatList formats(TFormatSettings::Iso(), true);
  auto format = [&](const char* code) { return formats[formats.AddFormatString(code)]; };
  const struct {
    double Serial;
    int Mode;
    const char* Format;
    double Expected;
  } cases[] = {
      {0.5, edm1904, "yyyy-mm-dd hh:mm", 1462.5},
      {0.0, edm1904, "d mmm yyyy", 1462.0},
      {0.5, edm1904, "hh:mm:ss", 0.5},
      {0.5, edm1904, "[h]:mm", 0.5},
      {0.5, edm1904, "0.00", 0.5},
      {0.5, edm1900, "yyyy-mm-dd hh:mm", 0.5},
      {1.5, edm1904, "hh:mm", 1463.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Serial << " mode " << c.Mode << " " << c.Format);
    EXPECT_DOUBLE_EQ(ConvertExcelDateTimeToDateTime(c.Serial, c.Mode, format(c.Format)), c.Expected);
  }
  EXPECT_DOUBLE_EQ(ConvertExcelDateTimeToDateTime(0.5, edm1904, nullptr), 0.5);
}

TEST(ExcelDateTimeTest, UnknownDateModeFails) {
  try {
    ConvertExcelDateTimeToDateTime(2.0, 5);
    FAIL() << "no error";
  } catch (const ESpreadsheetError& e) {
    EXPECT_EQ(e.Message(), "[ConvertExcelDateTimeToDateTime] Unknown datemode 5. Please correct the source code. ");
  }
}

namespace {

// Reads the file with a reader of class T; the sheet's texts and the
// workbook's error log.
template <class T>
void ExpectLateDates(const std::string& file, const std::string& csv) {
  SCOPED_TRACE(file);
  const std::string dir = TALLOWIN_TEST_DATA "/numformat-files/";
  TsWorkbook workbook;
  workbook.FormatSettings() = TFormatSettings::Iso();
  ReadBytesWith<T>(workbook, ReadFileText(dir + file));
  const auto expected = Trimmed(ParseCsv(ReadFileText(dir + csv)));
  const auto actual = Trimmed(DisplayTexts(*workbook.WorksheetAt(0)));
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(actual[r], expected[r]) << "row " << r + 1;
  // Every date/time cell of the two rows after 9999-12-31 is logged, no other.
  std::vector<std::string> logged;
  for (int i = 0; i < workbook.ErrorMsg().Count(); ++i) logged.push_back(workbook.ErrorMsg()[i]);
  std::vector<std::string> wanted;
  for (const char* serial : {"4 2958466", "5 2959927.99998843"})
    for (char col : std::string("BCDEF"))
      wanted.push_back(Format("Sheet \"Dates\", cell %c%c: the date serial %s lies after 9999-12-31.", col, serial[0],
                              std::string(serial + 2)));
  EXPECT_EQ(logged, wanted);
}

}  // namespace

// Dates after 9999-12-31 show five-digit years as LibreOffice shows them,
// never zeros that look like a date, and leave a line in the error log.
TEST(ExcelDateTimeTest, DatesAfterTheYear9999ShowTheirYearAndAreLogged) {
  ExpectLateDates<TsSpreadOOXMLReader>("latedates.xlsx", "latedates-xlsx-Dates.csv");
  ExpectLateDates<TsSpreadBIFF8Reader>("latedates.xls", "latedates-xls-Dates.csv");
}

// A 1904 workbook (openpyxl, and LibreOffice's Excel 97-2003 copy) shows its
// values below 1 under date formats on 1904-01-01, under time formats as times.
TEST(ExcelDateTimeTest, A1904WorkbookShowsValuesBelowOneOnItsFirstDay) {
  const std::string dir = TALLOWIN_TEST_DATA "/numformat-files/";
  for (const bool xlsx : {true, false}) {
    const std::string file = xlsx ? "date1904.xlsx" : "date1904.xls";
    SCOPED_TRACE(file);
    TsWorkbook workbook;
    workbook.FormatSettings() = TFormatSettings::Iso();
    if (xlsx) ReadBytesWith<TsSpreadOOXMLReader>(workbook, ReadFileText(dir + file));
    else ReadBytesWith<TsSpreadBIFF8Reader>(workbook, ReadFileText(dir + file));
    const auto expected = Trimmed(ParseCsv(ReadFileText(dir + (xlsx ? "date1904-xlsx-Dates.csv" : "date1904-xls-Dates.csv"))));
    const auto actual = Trimmed(DisplayTexts(*workbook.WorksheetAt(0)));
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(actual[r], expected[r]) << "row " << r + 1;
  }
}
