// Formulas whose writers calculated nothing and marked their results to be
// calculated when the workbook is opened (XlsxWriter, openpyxl,
// Spreadsheet::WriteExcel, JExcelApi): the readers calculate them and load
// what a program that calculates them shows (Gnumeric's "as shown" export
// beside each fixture, data/formula/standins/make-fixtures.sh); a formula
// that cannot be calculated here keeps the value the file holds, and each
// sheet's note says how many were calculated and why the others were not.
// Hand-built files cover the marks of each container and version.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "FixtureReading.h"
#include "app/DateUtils.h"
#include "sheet/SheetUtils.h"
#include "sheet/formula/ExcelResults.h"
#include "sheet/formula/ExpressionParser.h"
#include "sheet/formats/biff/BIFFRecordBuilder.h"
#include "biff/BIFFTestSupport.h"
#include "sheet/formats/ole/CompoundFileBuilder.h"
#include "sheet/SheetTestSupport.h"
#include "sheet/ZipTestSupport.h"
#include "sheet/formats/biff/BIFF2Reader.h"
#include "sheet/formats/biff/BIFF5Reader.h"
#include "sheet/formats/biff/BIFF8Reader.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "support/SmallStack.h"
#include "support/TempDir.h"

namespace {

const std::string Dir = TALLOWIN_TEST_DATA "/formula/standins/";
// Hand-built workbooks of circles, deep formulas and long chains (make_bounds.py).
const std::string BoundsDir = TALLOWIN_TEST_DATA "/formula/bounds/";
using TTable = std::vector<std::vector<std::string>>;

// The note of a sheet whose formulas were all calculated.
std::string AllCalculated(const std::string& sheet, int count) {
  return "Sheet \"" + sheet + "\": the workbook asks for its formulas to be calculated when it is opened, and its " +
         (count == 1 ? std::string("formula was") : std::to_string(count) + " formulas were") + " calculated here.";
}

// The note of a sheet where some keep the values the file holds, and why.
std::string SomeKept(const std::string& sheet, int calculated, int kept, const std::string& reasons) {
  return "Sheet \"" + sheet + "\": the workbook asks for its formulas to be calculated when it is opened: " +
         std::to_string(calculated) + (calculated == 1 ? " was" : " were") + " calculated here, and " +
         std::to_string(kept) +
         (kept == 1 ? " keeps the value the file holds for it: " : " keep the values the file holds for them: ") +
         reasons +
         (kept == 1 ? ". To load its calculated value, open the file in a spreadsheet program and save it there."
                    : ". To load their calculated values, open the file in a spreadsheet program and save it there.");
}

// The texts the cells show, by their A1 addresses.
void ExpectShown(TsWorksheet& sheet, const std::vector<std::pair<const char*, const char*>>& shown) {
  for (const auto& [ref, text] : shown) {
    uint32_t row = 0, col = 0;
    ASSERT_TRUE(TryParseCellText(ref, row, col)) << ref;
    EXPECT_EQ(sheet.GetDisplayText(sheet.LookupCell(row, col)), text) << ref;
  }
}

// --- an Excel 97-2003 file of the table of Excel's results, built here ---

std::string CellHeader(uint32_t row, uint32_t col, uint16_t xf) {
  return LE16(static_cast<uint16_t>(row)) + LE16(static_cast<uint16_t>(col)) + LE16(xf);
}

// Excel's code of an error value in BOOLERR records and error tokens.
uint8_t ExcelErrorCode(TsErrorValue e) {
  switch (e) {
    case errEmptyIntersection: return 0x00;
    case errDivideByZero: return 0x07;
    case errWrongType: return 0x0F;
    case errIllegalRef: return 0x17;
    case errWrongName: return 0x1D;
    case errOverflow: return 0x24;
    default: return 0x2A;
  }
}

std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

// A row and a column of a reference token, "$" flags in the column's top bits.
std::string RefBits(uint32_t row, uint32_t col, bool relRow, bool relCol) {
  return LE16(static_cast<uint16_t>(row)) + LE16(static_cast<uint16_t>(col | (relCol ? 0x4000 : 0) | (relRow ? 0x8000 : 0)));
}

// The formula's token list as Excel 97-2003 writes it; false for a formula
// that calls a function without an Excel function number.
bool TokensOf(TsWorksheet& sheet, const std::string& formula, std::string& out) {
  TsExpressionParser parser(&sheet);
  parser.SetFormulaText(dlExcelA1, formula);
  out.clear();
  for (const TsFormulaElement& e : parser.ExportRpnFormula()) {
    switch (e.Kind) {
      case ekCell:
        out += Byte(0x24) + RefBits(e.Row, e.Col, e.RelFlags.Contains(rfRelRow), e.RelFlags.Contains(rfRelCol));
        break;
      case ekCellRange:
        out += Byte(0x25) + LE16(static_cast<uint16_t>(e.Row)) + LE16(static_cast<uint16_t>(e.Row2)) +
               LE16(static_cast<uint16_t>(e.Col | 0xC000)) + LE16(static_cast<uint16_t>(e.Col2 | 0xC000));
        break;
      case ekInteger:
        if (e.IntValue >= 0 && e.IntValue <= 0xFFFF) out += Byte(0x1E) + LE16(static_cast<uint16_t>(e.IntValue));
        else out += Byte(0x1F) + LEDouble(static_cast<double>(e.IntValue));
        break;
      case ekNumber: out += Byte(0x1F) + LEDouble(e.DoubleValue); break;
      case ekString: {
        const std::u16string u = Utf8ToUtf16(e.StringValue);
        out += Byte(0x17) + Byte(static_cast<int>(u.size())) + Byte(1);
        for (char16_t c : u) out += LE16(c);
        break;
      }
      case ekBool: out += Byte(0x1D) + Byte(e.DoubleValue != 0 ? 1 : 0); break;
      case ekError: out += Byte(0x1C) + Byte(ExcelErrorCode(static_cast<TsErrorValue>(e.IntValue))); break;
      case ekMissingArg: out += Byte(0x16); break;
      case ekFunc: {
        const TsExprIdentifierDef* def = BuiltinIdentifiers().FindIdentifier(e.FuncName);
        if (!def || def->ExcelCode < 0) return false;
        out += Byte(0x42) + Byte(e.ParamsNum) + LE16(static_cast<uint16_t>(def->ExcelCode));
        break;
      }
      default:
        if (e.Kind < ekAdd || e.Kind > ekParen) throw std::runtime_error("no token for " + formula);
        out += Byte(TokenIds[e.Kind]);
    }
  }
  return true;
}

// A workbook of one sheet per case: its inputs, and its formula flagged to
// be calculated on opening (0x0002) with 0 as its stand-in. Cases that call a
// function without an Excel function number are left out (and named).
std::string ExcelResultsXls(const std::vector<TExcelCase>& cases, std::vector<size_t>& leftOut) {
  TsWorkbook scratch;
  TsWorksheet* sheet = scratch.AppendWorksheet("Scratch");
  // XF 0 General, XF 1 the built-in date format 14.
  const auto xf = [](uint16_t format) {
    return Record(0x00E0, LE16(0) + LE16(format) + LE16(1) + Byte(0x20) + std::string(3, '\0') + LE32(0) + LE32(0) +
                              LE16(0x20C0));
  };
  std::string sheets;
  std::string bounds;
  for (size_t i = 0; i < cases.size(); ++i) {
    const TExcelCase& c = cases[i];
    std::string tokens;
    if (!TokensOf(*sheet, c.Formula.substr(1), tokens)) {
      leftOut.push_back(i);
      continue;
    }
    std::string cells;
    for (const TExcelInput& in : c.Inputs) {
      const std::string& v = in.Value;
      if (v.front() == '"')
        cells += Record(0x0204, CellHeader(in.Row, in.Col, 0) + LE16(static_cast<uint16_t>(v.size() - 2)) + Byte(0) +
                                    v.substr(1, v.size() - 2));
      else if (v == "TRUE" || v == "FALSE")
        cells += Record(0x0205, CellHeader(in.Row, in.Col, 0) + Byte(v == "TRUE") + Byte(0));
      else if (v.front() == '#')
        cells += Record(0x0205, CellHeader(in.Row, in.Col, 0) + Byte(ExcelErrorCode(ErrorValueNamed(v))) + Byte(1));
      else if (v.size() == 10 && v[4] == '-')
        cells += Record(0x0203, CellHeader(in.Row, in.Col, 1) +
                                    LEDouble(EncodeDate(std::stoi(v.substr(0, 4)), std::stoi(v.substr(5, 2)),
                                                        std::stoi(v.substr(8, 2)))));
      else
        cells += Record(0x0203, CellHeader(in.Row, in.Col, 0) + LEDouble(std::stod(v)));
    }
    cells += Record(0x0006, CellHeader(c.Row, c.Col, 0) + LEDouble(0) + LE16(0x0002) + LE32(0) +
                                LE16(static_cast<uint16_t>(tokens.size())) + tokens);
    const std::string name = "Case " + std::to_string(i + 1);
    bounds += Record(0x0085, LE32(0) + Byte(0) + Byte(0) + Byte(static_cast<int>(name.size())) + Byte(0) + name);
    sheets += Record(0x0809, LE16(0x0600) + LE16(0x0010) + std::string(12, '\0')) + cells + Record(0x000A, "");
  }
  const std::string stream = Record(0x0809, LE16(0x0600) + LE16(0x0005) + std::string(12, '\0')) + xf(0) + xf(14) +
                             bounds + Record(0x000A, "") + sheets;
  TCompoundFileBuilder builder;
  builder.AddStream("Workbook", stream);
  return builder.Build();
}

}  // namespace

// The table of formulas with the results Excel documents, loaded from
// workbooks whose writers ask for their calculation: openpyxl's xlsx
// (make_excel_results.py) and an Excel 97-2003 file built here, each case on
// a sheet of its own. Every result loads as Excel gives it, and nothing is
// logged.
TEST(StandInFormulasTest, WorkbooksThatAskForCalculationLoadTheResultsExcelDocuments) {
  TFormulaEngineScope engine;
  const std::vector<TExcelCase> cases = ReadExcelResults();
  ASSERT_FALSE(cases.empty());
  std::vector<size_t> leftOut;
  const std::string xls = ExcelResultsXls(cases, leftOut);
  // AVERAGEIF has no number in the Excel 97-2003 function table.
  for (size_t i : leftOut) EXPECT_NE(cases[i].Formula.find("AVERAGEIF("), std::string::npos) << cases[i].Name();
  for (const bool xlsx : {true, false}) {
    SCOPED_TRACE(xlsx ? "xlsx" : "xls");
    TsWorkbook workbook;
    if (xlsx) ReadFixtureByName(workbook, Dir + "excel-results-openpyxl.xlsx");
    else ReadBytesWith<TsSpreadBIFF8Reader>(workbook, xls);
    EXPECT_EQ(workbook.ErrorMsg().Items(), std::vector<std::string>{});
    for (size_t i = 0; i < cases.size(); ++i) {
      if (!xlsx && std::find(leftOut.begin(), leftOut.end(), i) != leftOut.end()) continue;
      const TExcelCase& c = cases[i];
      SCOPED_TRACE(c.Name());
      TsWorksheet* sheet = workbook.WorksheetNamed("Case " + std::to_string(i + 1));
      ASSERT_NE(sheet, nullptr);
      EXPECT_EQ(ExcelResultMismatch(c, sheet->LookupCell(c.Row, c.Col)), "");
    }
  }
}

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
       {SomeKept("Budget", 12, 2,
                 "the function STDEV.S, which this program does not calculate (cell E12); an array formula, which "
                 "this program does not calculate (cell E13)"),
        AllCalculated("Summary", 2)}},
      // Spreadsheet::WriteExcel's statistics loaded 0 for each; the engine has
      // no VLOOKUP.
      {"standins-writeexcel.xls",
       {"Statistics", "Summary"},
       {{9, 1, "0"}},
       {SomeKept("Statistics", 9, 1, "the function VLOOKUP, which this program does not calculate (cell B10)"),
        AllCalculated("Summary", 1)}},
      // JExcelApi, new and copied (each formula then a record 0x0406).
      {"standins-jxl.xls", {"Rows"}, {}, {AllCalculated("Rows", 14)}},
      {"standins-jxl-copy.xls", {"Rows"}, {}, {AllCalculated("Rows", 14)}},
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
    std::vector<std::string> notes;
    for (int s = 0; s < workbook.SheetCount(); ++s)
      if (const auto& note = workbook.WorksheetAt(s)->CalculationNote(); !note.Text.empty()) notes.push_back(note.Text);
    EXPECT_EQ(notes, c.Logged);
    EXPECT_EQ(workbook.ErrorMsg().Items(), std::vector<std::string>{});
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

// A workbook's numbers stand for dates as its serials do: in the 1904 date
// system serial 0 is 1904-01-01, and Excel's 1900 system counts a
// 1900-02-29 that never was. A plain number under a date format (=A2 of
// 45000 loaded 2023-03-15 in a 1904 workbook, four years early), a date taken
// as a number (=A1*1), DATE, TIME and TODAY, a small serial under a format
// whose number section shows it, and elapsed times all show and load as
// Gnumeric calculates them, in xlsx and xls and in both date systems.
TEST(StandInFormulasTest, DatesAndNumbersCountAsTheWorkbooksDateSystemCountsDays) {
  TFormulaEngineScope engine;
  // Where this program shows otherwise than Gnumeric: row (from 0) of column
  // C, the text shown here.
  struct TDiffers {
    size_t Row;
    const char* Shown;
  };
  const struct {
    const char* File;
    double Days;  // what the date system adds to a serial from 61 on
    std::vector<TDiffers> Differs;
  } cases[] = {
      {"standins-dates1904-xlsxwriter.xlsx", 1462, {}},
      {"standins-dates1904-writeexcel.xls", 1462, {}},
      // A time without a date under a date format is on 1899-12-30, as the
      // readers show such a number (Gnumeric shows 1899-12-31).
      {"standins-dates1900-xlsxwriter.xlsx", 0, {{29, "1899-12-30 12:00"}}},
      {"standins-dates1900-writeexcel.xls", 0, {{29, "1899-12-30 12:00"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TsWorkbook workbook;
    workbook.FormatSettings() = EnglishExportSettings();
    ReadFixtureByName(workbook, Dir + c.File);
    TsWorksheet* sheet = workbook.WorksheetNamed("Dates");
    ASSERT_NE(sheet, nullptr);
    const std::string base = std::string(c.File).substr(0, std::string(c.File).rfind('.'));
    TTable expected = Trimmed(ParseCsv(ReadFileText(Dir + base + "-Dates.csv")));
    // A date, and a DATE, under General show as dates (LibreOffice does so;
    // Gnumeric shows the first as its serial), in the settings' short date.
    expected[28][2] = "2024/03/05";
    expected[30][2] = "2024/03/05";
    for (const TDiffers& d : c.Differs) expected[d.Row][2] = d.Shown;
    EXPECT_EQ(Trimmed(DisplayTexts(*sheet)), expected);
    EXPECT_EQ(workbook.ErrorMsg().Items(), std::vector<std::string>{});
    // What loads: dates where a date section shows the number, numbers
    // elsewhere, and elapsed times as spans of the serial's days.
    const double serial = EncodeDate(2024, 3, 5) - c.Days;
    const struct {
      uint32_t Row;
      TCellContentKind Kind;
      double Value;
    } loaded[] = {
        {1, ckDateTime, 45000 + c.Days},          // =A2 under yyyy-mm-dd
        {3, ckDateTime, c.Days ? EncodeDate(1904, 1, 31) : EncodeDate(1900, 1, 30)},  // =A3 of 30
        {4, ckNumber, serial},                    // =A1*1
        {7, ckDateTime, EncodeDate(2024, 3, 5)},  // =DATE(2024,3,5)
        {15, ckNumber, 30},                       // =A3 under [>=45000]yyyy-mm-dd;0.00
        {26, ckDateTime, serial + 0.75},          // =A4 under [h]:mm
        {30, ckDateTime, EncodeDate(2024, 3, 5)},  // =DATE(2024,3,5) under General
    };
    for (const auto& l : loaded) {
      SCOPED_TRACE(l.Row);
      const TCell* cell = sheet->LookupCell(l.Row, 2);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->ContentKind, l.Kind);
      EXPECT_DOUBLE_EQ(cell->NumberValue, l.Value);
    }
  }
}

// A circle of formulas of any length (250 here: from 200 on, a calculation
// nested one formula in the next and gave #VALUE! in each), a formula that
// refers to itself, and a formula that refers to another workbook (by its
// name, by the index of the file's external link, by its path; #REF! and
// #VALUE! loaded) keep the values the file holds, and so does a formula that
// refers to one of them; the sheet's note says why, with the first cell.
TEST(StandInFormulasTest, CirclesOfAnyLengthAndReferencesToOtherWorkbooksKeepTheValuesTheFileHolds) {
  TFormulaEngineScope engine;
  TsWorkbook workbook;
  ReadFixtureByName(workbook, BoundsDir + "circle.xlsx");
  TsWorksheet& ring = *workbook.WorksheetNamed("Ring");
  ExpectShown(ring, {{"A1", "1"}, {"A2", "2"}, {"A200", "200"}, {"A201", "201"}, {"A250", "250"}, {"B1", "7"},
                     {"C1", "5"}, {"D1", "11"}, {"D2", "12"}, {"E1", "3"}, {"F1", "42"}, {"F2", "84"}, {"F3", "43"},
                     {"F4", "100"}, {"G1", "45"}});
  EXPECT_EQ(ring.CalculationNote().Text,
            SomeKept("Ring", 1, 259,
                     "a circle of formulas that refer to each other (253 formulas, the first in cell A1); a reference "
                     "to a formula that keeps its value (2 formulas, the first in cell B1); a reference to another "
                     "workbook (4 formulas, the first in cell F1)"));
  EXPECT_EQ(workbook.ErrorMsg().Items(), std::vector<std::string>{});
}

// A chain of 4,000 operators is calculated, and neither it, nor a circle of
// 200 formulas of 100 operators each (which ended the program with a stack
// overflow), nor brackets nested 600 deep exhaust a thread's stack of
// 512 KiB: the circle and the brackets keep the values the file holds.
TEST(StandInFormulasTest, LongChainsAndDeepNestingKeepWithinASmallStack) {
  TFormulaEngineScope engine;
  TsWorkbook workbook;
  RunOnStackOf(512 << 10, [&] { ReadFixtureByName(workbook, BoundsDir + "deep.xlsx"); });
  TsWorksheet& deep = *workbook.WorksheetNamed("Deep");
  ExpectShown(deep, {{"A1", "7"}, {"A100", "7"}, {"A200", "7"}, {"B1", "4000"}, {"B2", "9"}});
  EXPECT_EQ(deep.CalculationNote().Text,
            SomeKept("Deep", 1, 201,
                     "a circle of formulas that refer to each other (200 formulas, the first in cell A1); brackets, "
                     "functions or signs nested too deeply to be calculated here (cell B2)"));
}

// Long formulas, each on the next (as 2,000 of 4,000 operators each, a
// 43 KB file that took 1.44 GB and 23 s; bench/FormulaCalcBench measures
// those): every one is calculated, from the far end of the chain up.
TEST(StandInFormulasTest, AChainOfLongFormulasIsCalculated) {
  TFormulaEngineScope engine;
  TsWorkbook workbook;
  ReadFixtureByName(workbook, BoundsDir + "chain.xlsx");
  TsWorksheet& chain = *workbook.WorksheetNamed("Chain");
  ExpectShown(chain, {{"A1", "1"}, {"A100", "1"}, {"A200", "1"}, {"A201", "1"}});
  EXPECT_EQ(chain.CalculationNote().Text, AllCalculated("Chain", 200));
  EXPECT_FALSE(chain.CalculationNote().Warning);
}
