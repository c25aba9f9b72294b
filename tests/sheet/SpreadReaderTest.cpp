// Sheet names a file holds but the workbook cannot take: every reader that
// names sheets after the file makes them valid the same way, logs each
// change and loads every sheet.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "sheet/SpreadReader.h"
#include "sheet/PageLayout.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formats/ods/OdsReader.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "sheet/formats/xml2003/ExcelXMLReader.h"

namespace {

const std::string Dir = TALLOWIN_TEST_DATA "/sheet-names/";

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct TNameCase {
  std::string Written, Loaded;
};

// The sheets of names.* (see make-sheet-names.py) in their order.
std::vector<TNameCase> NameCases() {
  return {
      {"Q?1", "Q_1"},
      {"a:b", "a_b"},
      {"[x]", "_x_"},
      {"", "Sheet4"},
      {"Data", "Data"},
      {"DATA", "DATA1"},
      {"a_b", "a_b1"},
      {Repeat("L", 40), Repeat("L", 40)},
      {Repeat("é", 300), Repeat("é", 255)},
      {Repeat("é", 300), Repeat("é", 254) + "1"},
  };
}

struct TNamesFile {
  const char* File;
  TsSpreadFormatID (*Register)();
  int ActiveSheet;
  size_t FirstSheetPrintRanges;
};

void PrintTo(const TNamesFile& f, std::ostream* os) { *os << f.File; }

class SheetNamesOfFile : public testing::TestWithParam<TNamesFile> {};

TEST_P(SheetNamesOfFile, AreMadeValidLoggedAndEverySheetLoads) {
  GetParam().Register();
  TsWorkbook workbook;
  workbook.LoadFromFileAutoDetect(Dir + GetParam().File);
  const std::vector<TNameCase> cases = NameCases();
  ASSERT_EQ(workbook.SheetCount(), static_cast<int>(cases.size()));
  std::vector<std::string> logged;
  for (size_t i = 0; i < cases.size(); ++i) {
    TsWorksheet* sheet = workbook.WorksheetAt(static_cast<int>(i));
    SCOPED_TRACE(cases[i].Written);
    EXPECT_EQ(sheet->Name(), cases[i].Loaded);
    EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 0)), "sheet " + std::to_string(i + 1));
    EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 1)), std::to_string(i + 1));
    if (cases[i].Written != cases[i].Loaded)
      logged.push_back("Sheet name \"" + cases[i].Written + "\" is not valid: the sheet is named \"" +
                       cases[i].Loaded + "\".");
  }
  std::vector<std::string> log;
  for (int i = 0; i < workbook.ErrorMsg().Count(); ++i) log.push_back(workbook.ErrorMsg()[i]);
  EXPECT_EQ(log, logged);
  EXPECT_EQ(workbook.IndexOfWorksheet(workbook.ActiveWorksheet()), GetParam().ActiveSheet);
  EXPECT_EQ(workbook.WorksheetAt(0)->PageLayout().PrintRanges.size(), GetParam().FirstSheetPrintRanges);
}

// The OpenDocument settings name "DATA" active, which became "DATA1", not
// the sheet "Data" that a search by name finds; the print range of "Q?1"
// names that table, which is the sheet "Q_1".
INSTANTIATE_TEST_SUITE_P(Formats, SheetNamesOfFile,
                         testing::Values(TNamesFile{"names.xlsx", RegisterOOXMLFormat, 0, 0},
                                         TNamesFile{"names.ods", RegisterOpenDocumentFormat, 5, 1},
                                         TNamesFile{"names.xml", RegisterExcelXMLFormat, 0, 0}),
                         [](const testing::TestParamInfo<TNamesFile>& info) {
                           return std::string(info.param.File).substr(6);
                         });

}  // namespace
