// Formulas whose writers calculated nothing and marked their results to be
// calculated when the workbook is opened (XlsxWriter, openpyxl,
// Spreadsheet::WriteExcel, JExcelApi): the readers calculate them and load
// what a program that calculates them shows (Gnumeric's "as shown" export
// beside each fixture, data/formula/standins/make-fixtures.sh); a formula
// that cannot be calculated here keeps the value the file holds, logged once
// per sheet. Hand-built files cover the marks of each container and version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixtureReading.h"
#include "sheet/formats/biff/BIFFRecordBuilder.h"
#include "biff/BIFFTestSupport.h"
#include "sheet/formats/ole/CompoundFileBuilder.h"
#include "sheet/SheetTestSupport.h"
#include "sheet/ZipTestSupport.h"
#include "sheet/formats/biff/BIFF2Reader.h"
#include "sheet/formats/biff/BIFF5Reader.h"
#include "sheet/formats/biff/BIFF8Reader.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "support/TempDir.h"

namespace {

const std::string Dir = TALLOWIN_TEST_DATA "/formula/standins/";
using TTable = std::vector<std::vector<std::string>>;

const char* const Remedy =
    "open the file in a spreadsheet program that calculates formulas and save it there to keep their values.";

std::string OneFailure(const std::string& sheet, const std::string& cell, const std::string& why) {
  return "Sheet \"" + sheet + "\": the workbook's formulas are to be calculated when it is opened, but the formula of "
         "cell " + cell + " cannot be calculated here (" + why + "), so the cell keeps the value the file holds for "
         "it, which its writer did not calculate: " + Remedy;
}

std::string Failures(const std::string& sheet, int count, const std::string& cell, const std::string& why) {
  return "Sheet \"" + sheet + "\": the workbook's formulas are to be calculated when it is opened, but " +
         std::to_string(count) + " of them cannot be calculated here (the first " + cell + ": " + why +
         "), so their cells keep the values the file holds for them, which its writer did not calculate: " + Remedy;
}

std::string Shown(TsWorksheet* sheet, uint32_t row, uint32_t col) {
  const TCell* cell = sheet->LookupCell(row, col);
  return cell ? sheet->GetDisplayText(cell) : "(none)";
}

}  // namespace

TEST(StandInFormulasTest, WorkbooksOfWritersThatCalculateNothingShowWhatACalculationShows) {
  TFormulaEngineScope engine;
  // A cell that keeps the file's stand-in where Gnumeric calculates: row,
  // column (from 0), the text shown.
  struct TKept {
    size_t Row, Col;
    const char* Shown;
  };
  const struct {
    const char* File;
    std::vector<const char*> Sheets;
    std::vector<TKept> Kept;  // of the first sheet
    std::vector<std::string> Logged;
  } cases[] = {
      // XlsxWriter's tutorial loaded Total 0: a newer function and an array
      // formula are not calculated here.
      {"standins-xlsxwriter.xlsx",
       {"Budget", "Summary"},
       {{11, 4, "0"}, {12, 4, "0"}},
       {Failures("Budget", 2, "E12", "Unknown identifier: _xlfn.STDEV.S")}},
      // Spreadsheet::WriteExcel's statistics loaded 0 for each; the engine has
      // no VLOOKUP.
      {"standins-writeexcel.xls",
       {"Statistics", "Summary"},
       {{9, 1, "0"}},
       {OneFailure("Statistics", "B10", "it calls the Excel function number 102, which the formula engine does not have")}},
      // JExcelApi, new and copied (each formula then a record 0x0406).
      {"standins-jxl.xls", {"Rows"}, {}, {}},
      {"standins-jxl-copy.xls", {"Rows"}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TsWorkbook workbook;
    workbook.FormatSettings() = EnglishExportSettings();
    ReadFixtureByName(workbook, Dir + c.File);
    for (size_t i = 0; i < c.Sheets.size(); ++i) {
      SCOPED_TRACE(c.Sheets[i]);
      const std::string base = std::string(c.File).substr(0, std::string(c.File).rfind('.'));
      TTable expected = Trimmed(ParseCsv(ReadFileText(Dir + base + "-" + c.Sheets[i] + ".csv")));
      if (i == 0)
        for (const TKept& k : c.Kept) expected[k.Row][k.Col] = k.Shown;
      EXPECT_EQ(Trimmed(DisplayTexts(*workbook.WorksheetNamed(c.Sheets[i]))), expected);
    }
    EXPECT_EQ(workbook.ErrorMsg().Items(), c.Logged);
    // The formulas are gone again: a load passes values only.
    for (int s = 0; s < workbook.SheetCount(); ++s)
      EXPECT_EQ(workbook.WorksheetAt(s)->Formulas().Count(), 0u) << s;
  }
  // The kinds of the results: numbers, a date of the cell's date format, a
  // text and a boolean, as a reader stores values of those kinds.
  TsWorkbook workbook;
  ReadFixtureByName(workbook, Dir + "standins-xlsxwriter.xlsx");
  TsWorksheet* budget = workbook.WorksheetNamed("Budget");
  EXPECT_EQ(budget->LookupCell(4, 1)->ContentKind, ckNumber);
  EXPECT_EQ(budget->LookupCell(8, 4)->ContentKind, ckDateTime);
  EXPECT_EQ(budget->LookupCell(9, 4)->ContentKind, ckDateTime);
  EXPECT_EQ(budget->LookupCell(6, 4)->ContentKind, ckText);
  EXPECT_EQ(budget->LookupCell(7, 4)->ContentKind, ckBoolean);
}
