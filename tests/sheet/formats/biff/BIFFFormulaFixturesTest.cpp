// Formulas of workbooks written by LibreOffice (Excel 97-2003) and Gnumeric
// (Excel 95): cell formulas, shared formulas from filled-down cells, 3-D
// references and the print names, printed back as LibreOffice shows them.
#include <gtest/gtest.h>

#include "BIFFTestSupport.h"
#include "sheet/PageLayout.h"
#include "sheet/SheetUtils.h"
#include "sheet/formats/biff/BIFF5Reader.h"
#include "sheet/formats/biff/BIFF8Reader.h"
#include "support/TempDir.h"

namespace {

const std::string Dir = TALLOWIN_TEST_DATA "/xls/";

// Formulas this program does not read: a defined name's use (only built-in
// names are read). Their cells keep the cached value and log the formula.
const std::pair<const char*, const char*> UnreadFormulas[] = {{"Calc", "B16"}};

// The file holds the boolean constant TRUE, which LibreOffice shows as its
// function TRUE(); this program prints the constant.
const std::pair<const char*, const char*> PrintedOtherwise[] = {{"B20", "NOT(TRUE)"}};

template <class T>
void ExpectFormulasMatchExports(const std::string& file) {
  SCOPED_TRACE(file);
  TFormulaEngineScope engine;
  TsWorkbook workbook;
  workbook.Options.Include(woReadFormulas);
  ReadBytesWith<T>(workbook, ReadFileText(Dir + file));
  ASSERT_EQ(workbook.SheetCount(), 3);
  const std::string base = file.substr(0, file.size() - 4);
  size_t formulas = 0;
  for (int i = 0; i < workbook.SheetCount(); ++i) {
    TsWorksheet* sheet = workbook.WorksheetAt(i);
    SCOPED_TRACE(sheet->Name());
    const auto table = ParseCsv(ReadFileText(Dir + base + "-formulas-" + sheet->Name() + ".csv"));
    for (size_t r = 0; r < table.size(); ++r)
      for (size_t c = 0; c < table[r].size(); ++c) {
        const std::string& shown = table[r][c];
        if (shown.empty() || shown[0] != '=') continue;
        const std::string address = FormatCellAddress(static_cast<uint32_t>(r), static_cast<uint32_t>(c), rfAllRel);
        TCell* cell = sheet->LookupCell(static_cast<uint32_t>(r), static_cast<uint32_t>(c));
        ASSERT_NE(cell, nullptr) << address;
        bool unread = false;
        for (const auto& [s, a] : UnreadFormulas) unread |= sheet->Name() == s && address == a;
        if (unread) {
          EXPECT_EQ(sheet->ReadFormula(cell), "") << address;
          EXPECT_NE(workbook.ErrorMsg().IndexOf("The formula in cell " + address +
                                                " is not supported by this file format: .xls"),
                    -1);
          continue;
        }
        std::string expected = shown.substr(1);
        for (const auto& [a, text] : PrintedOtherwise)
          if (sheet->Name() == "Calc" && address == a) expected = text;
        EXPECT_EQ(sheet->ReadFormula(cell), expected) << address;
        ++formulas;
      }
  }
  EXPECT_EQ(formulas, 33u);

  // Print range and titles of the built-in names.
  const TsPageLayout& data = workbook.WorksheetAt(0)->PageLayout();
  ASSERT_EQ(data.PrintRanges.size(), 1u);
  EXPECT_EQ(data.PrintRanges[0], (TsCellRange{0, 0, 3, 1}));
  EXPECT_EQ(data.RepeatedRows.FirstIndex, 0u);
  EXPECT_EQ(data.RepeatedRows.LastIndex, 0u);
  EXPECT_EQ(data.RepeatedCols.FirstIndex, 0xFFFFFFFFu);
  const TsPageLayout& calc = workbook.WorksheetAt(1)->PageLayout();
  ASSERT_EQ(calc.PrintRanges.size(), 1u);
  EXPECT_EQ(calc.PrintRanges[0], (TsCellRange{0, 0, 4, 3}));
  EXPECT_TRUE(workbook.WorksheetAt(2)->PageLayout().PrintRanges.empty());
}

}  // namespace

TEST(BIFFFormulaFixturesTest, Excel97FormulasReadAsLibreOfficeShowsThem) {
  ExpectFormulasMatchExports<TsSpreadBIFF8Reader>("formulas.xls");
}

TEST(BIFFFormulaFixturesTest, Excel95FormulasReadAsLibreOfficeShowsThem) {
  ExpectFormulasMatchExports<TsSpreadBIFF5Reader>("formulas-95.xls");
}

// Without the option the readers take formulas by their cached values only.
TEST(BIFFFormulaFixturesTest, CellFormulasAreReadOnlyOnRequest) {
  TFormulaEngineScope engine;
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadBIFF8Reader>(workbook, ReadFileText(Dir + "formulas.xls"));
  TsWorksheet* calc = workbook.WorksheetAt(1);
  EXPECT_EQ(calc->ReadFormula(calc->LookupCell(0, 1)), "");
  EXPECT_EQ(workbook.WorksheetAt(0)->PageLayout().PrintRanges.size(), 1u);
}

// An Excel 5 record holds 2080 bytes at most: Gnumeric writes the tokens of
// A1+A2+...+A450 (2249 bytes) on into a CONTINUE record. The formula is read
// whole, never as a shorter one.
TEST(BIFFFormulaFixturesTest, TokensGoingOnInAContinueRecordAreReadWhole) {
  TFormulaEngineScope engine;
  TsWorkbook workbook;
  workbook.Options.Include(woReadFormulas);
  ReadBytesWith<TsSpreadBIFF5Reader>(workbook, ReadFileText(Dir + "longformula-95.xls"));
  TsWorksheet* sheet = workbook.WorksheetAt(0);
  EXPECT_EQ(Trimmed(DisplayTexts(*sheet)), Trimmed(ParseCsv(ReadFileText(Dir + "longformula-95-Sum.csv"))));
  std::string sum = "A1";
  for (int i = 2; i <= 450; ++i) sum += "+A" + std::to_string(i);
  EXPECT_EQ(sheet->ReadFormula(sheet->LookupCell(0, 1)), sum);
  EXPECT_EQ(sheet->ReadFormula(sheet->LookupCell(1, 1)), "A1*2");
  EXPECT_EQ(workbook.ErrorMsg().Count(), 0) << workbook.ErrorMsg().Text();
}
