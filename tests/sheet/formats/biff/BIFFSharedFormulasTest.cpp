// Shared formulas of a LibreOffice-made Excel 97-2003 file: every cell of a
// filled-down range reads back as the formula LibreOffice shows and
// calculates to the value LibreOffice shows.
#include <gtest/gtest.h>

#include <regex>

#include "BIFFTestSupport.h"
#include "sheet/SheetUtils.h"
#include "sheet/Worksheet.h"
#include "sheet/formats/biff/BIFF8Reader.h"
#include "sheet/formula/ExprResults.h"
#include "support/TempDir.h"

namespace {

const std::string Dir = TALLOWIN_TEST_DATA "/formula/copies/";

// The text as this program prints what LibreOffice shows: it quotes a sheet
// name that begins with a letter outside ASCII, which LibreOffice shows
// bare, and prints a one-cell range whose corners carry the same flags as
// that cell (K1:K1 as K1).
std::string AsPrinted(std::string text) {
  for (const std::string name : {"Лист1", "Ünï"}) {
    const std::string bare = name + "!", quoted = "'" + name + "'!";
    for (size_t p = text.find(bare); p != std::string::npos; p = text.find(bare, p + quoted.size()))
      if (p == 0 || text[p - 1] != '\'') text.replace(p, bare.size(), quoted);
  }
  static const std::regex oneCell(R"(\b([A-Z]+[0-9]+):\1\b)");
  return std::regex_replace(text, oneCell, "$1");
}

// A calculated value as LibreOffice shows it in General format.
std::string Shown(const TsExpressionResult& r) {
  switch (r.ResultType) {
    case rtError: return ErrorValueText(r.ResError);
    case rtInteger: return std::to_string(r.ResInteger);
    case rtFloat: return NumberResultText(r.ResFloat);
    default: return ResultAsString(r);
  }
}

}  // namespace

TEST(BIFFSharedFormulasTest, FilledDownFormulasReadAndCalculateAsLibreOfficeShowsThem) {
  TFormulaEngineScope engine;
  TsWorkbook workbook;
  workbook.Options.Include(woReadFormulas);
  ReadBytesWith<TsSpreadBIFF8Reader>(workbook, ReadFileText(Dir + "copies.xls"));
  ASSERT_EQ(workbook.SheetCount(), 2);
  EXPECT_EQ(workbook.ErrorMsg().Text(), "");
  size_t formulas = 0;
  for (int i = 0; i < workbook.SheetCount(); ++i) {
    TsWorksheet* sheet = workbook.WorksheetAt(i);
    SCOPED_TRACE(sheet->Name());
    const auto texts = ParseCsv(ReadFileText(Dir + "copies-formulas-" + sheet->Name() + ".csv"));
    const auto values = ParseCsv(ReadFileText(Dir + "copies-" + sheet->Name() + ".csv"));
    for (size_t r = 0; r < texts.size(); ++r)
      for (size_t c = 0; c < texts[r].size(); ++c) {
        const std::string& shown = texts[r][c];
        if (shown.empty() || shown[0] != '=') continue;
        const auto row = static_cast<uint32_t>(r), col = static_cast<uint32_t>(c);
        const std::string address = FormatCellAddress(row, col, rfAllRel);
        SCOPED_TRACE(address);
        const TCell* cell = sheet->LookupCell(row, col);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(sheet->ReadFormula(cell), AsPrinted(shown.substr(1)));
        ++formulas;
        TsFormula* formula = sheet->Formulas().FormulaOfCell(cell);
        ASSERT_NE(formula, nullptr);
        auto* parser = dynamic_cast<TsExpressionParser*>(formula->Parser.get());
        ASSERT_NE(parser, nullptr);
        TsExpressionResult result;
        try {
          result = parser->Evaluate();
        } catch (const Exception& e) {
          ADD_FAILURE() << e.what();
          continue;
        }
        EXPECT_EQ(Shown(result), values[r][c]);
      }
  }
  EXPECT_EQ(formulas, 34u);
}
