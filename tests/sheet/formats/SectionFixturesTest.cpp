// Number formats of workbooks other programs wrote, through every container
// that holds them (elsewhere/make-fixtures.py): text sections on text cells,
// months before minutes, the built-in format 37, scientific formats with few
// exponent digits or a grouped mantissa, and fractions of whole numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixtureReading.h"
#include "biff/BIFFTestSupport.h"
#include "support/TempDir.h"

namespace {

const std::string Dir = TALLOWIN_TEST_DATA "/elsewhere/";
using TTable = std::vector<std::vector<std::string>>;

// The first sheet's texts, read with the reader the file's name names.
TTable Shown(const std::string& file) {
  TsWorkbook workbook;
  workbook.FormatSettings() = TFormatSettings::Iso();
  ReadFixtureByName(workbook, Dir + file);
  return DisplayTexts(*workbook.WorksheetAt(0));
}

// A row of the table whose first text is the format's code.
const std::vector<std::string>& RowOf(const TTable& table, const std::string& code) {
  for (const auto& row : table)
    if (!row.empty() && row[0] == code) return row;
  static const std::vector<std::string> none;
  ADD_FAILURE() << "no row " << code;
  return none;
}

}  // namespace

// Each container shows what LibreOffice shows for it; blanks at either end
// are checked apart below.
TEST(SectionFixturesTest, EveryContainerShowsWhatLibreOfficeShows) {
  const struct {
    const char* File;
    const char* Csv;
  } cases[] = {
      {"sections.xlsx", "sections-xlsx-Cases.csv"},  {"sections.xls", "sections-xls-Cases.csv"},
      {"sections-95.xls", "sections-95-Cases.csv"},  {"sections.ods", "sections-ods-Cases.csv"},
      {"sections-gnumeric.ods", "sections-gnumeric-Cases.csv"},
      // LibreOffice's own import of Excel 2003 XML loses custom formats.
      {"sections.xml", "sections-xlsx-Cases.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const TTable actual = Trimmed(Shown(c.File));
    TTable expected = Trimmed(ParseCsv(ReadFileText(Dir + c.Csv)));
    // Excel counts its serial 1 as 1 January 1900, in the numbers of its
    // 2003 XML too; LibreOffice counts the serials before 1900-03-01 from
    // 1899-12-30 and shows 1 as 31 December.
    const std::string file = c.File;
    if (file == "sections.xlsx" || file == "sections.xls" || file == "sections-95.xls" || file == "sections.xml") {
      ASSERT_GE(expected.size(), 17u);
      expected[14][3] = "1-Jan 00:00";
      expected[15][3] = "1-01 00:00";
      expected[16][3] = "Mon 1-Jan 00:00";
    }
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(actual[r], expected[r]) << "row " << r + 1;
  }
}

// The padding of '_(@_)' and of '#,##0 ;(#,##0)' (no blank before the
// number) is part of the text.
TEST(SectionFixturesTest, PaddingOfTextSectionsAndOfFormat37) {
  for (const char* file : {"sections.xlsx", "sections.xls", "sections-95.xls", "sections.ods", "sections.xml"}) {
    SCOPED_TRACE(file);
    const TTable shown = Shown(file);
    EXPECT_EQ(RowOf(shown, "_(@_)").at(1), " ASC ");
    const std::vector<std::string> accounting = {"#,##0 ;(#,##0)", "123,456 ", "(123,456)", "0 ", "2 "};
    EXPECT_EQ(RowOf(shown, "#,##0 ;(#,##0)"), accounting);
  }
}
