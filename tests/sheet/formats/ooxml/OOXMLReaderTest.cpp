// The .xlsx reader: fixtures made by LibreOffice, Gnumeric and openpyxl
// against the as-shown CSV of LibreOffice, and packages built here for the
// cell rules, the damaged cases and the package caps.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "sheet/SheetTestSupport.h"
#include "sheet/ZipTestSupport.h"
#include "app/SysUtils.h"
#include "sheet/MemoryStream.h"
#include "sheet/PageLayout.h"
#include "sheet/Workbook.h"
#include "sheet/formats/csv/CSVParser.h"
#include "sheet/formats/ods/OdsReader.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "sheet/formula/ExpressionParser.h"
#include "support/TempDir.h"

namespace {

using namespace std::string_view_literals;

// The trailing slash lets a fixture's file name be appended directly.
const std::string DataDir = std::string(TALLOWIN_TEST_DATA) + "/xlsx/";

// Binary mode keeps the bytes as stored, with no translation of line ends; a file that cannot be
// opened gives an empty text.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The CSV of LibreOffice's export: rows of texts.
std::vector<std::vector<std::string>> ReadCsv(const std::string& path) {
  const std::string bytes = ReadAll(path);
  TCSVParser p;
  p.ChangeDelimiter(',');
  p.LineEnding = "\n";
  p.AttachBytes(bytes);
  // Rows and cells grow as the parser reports their positions, so each row is as long as its own
  // last cell and rows can differ in length; positions never reported stay empty texts.
  std::vector<std::vector<std::string>> rows;
  while (p.ReadNextCell()) {
    const auto r = static_cast<size_t>(p.CurrentRow());
    const auto c = static_cast<size_t>(p.CurrentCol());
    if (rows.size() <= r) rows.resize(r + 1);
    if (rows[r].size() <= c) rows[r].resize(c + 1);
    rows[r][c] = std::string(p.CurrentCellText());
  }
  return rows;
}

// A named wrapper, so the display text and the CSV text go through the same trimming before they
// are compared.
std::string Trimmed(const std::string& s) { return Trim(s); }

// Loads the bytes as xlsx through the reader directly, with no format detection; BeginReading is
// always matched by EndReading, with false when the reader throws, and the exception is rethrown
// unchanged for ErrorOf to catch.
void LoadXlsx(TsWorkbook& wb, const std::string& bytes) {
  wb.PrepareBeforeReading();
  wb.BeginReading();
  TsSpreadOOXMLReader reader(wb);
  // Registers the built-in number formats, which StylesXml's xf 2 names by id 49 without defining
  // it.
  reader.RegisterStandardNumberFormats();
  TsMemoryStream stream(bytes);
  try {
    reader.ReadFromStream(stream, {}, {});
  } catch (...) {
    wb.EndReading(false);
    throw;
  }
  wb.EndReading(true);
}

// --- fixtures against the producing program's shown texts ---

struct TFixtureSheet {
  const char* File;
  const char* Sheet;
  const char* Csv;
};

class XlsxFixture : public ::testing::TestWithParam<TFixtureSheet> {};

TEST_P(XlsxFixture, ShowsWhatTheProducingProgramShows) {
  // Registration lets auto-detection choose the OOXML reader, and FormatID shows that it did.
  RegisterOOXMLFormat();
  const TFixtureSheet& f = GetParam();
  TsWorkbook wb;
  wb.LoadFromFileAutoDetect(DataDir + f.File);
  EXPECT_EQ(wb.FormatID, sfidOOXML);
  TsWorksheet* sheet = wb.WorksheetNamed(f.Sheet);
  ASSERT_NE(sheet, nullptr) << f.Sheet;
  const auto rows = ReadCsv(DataDir + f.Csv);
  size_t compared = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      // LookupCell yields null where no cell is stored; GetDisplayText gives "" for null, which
      // the empty expectations throughout rely on.
      const TCell* cell = sheet->LookupCell(static_cast<uint32_t>(r), static_cast<uint32_t>(c));
      // LibreOffice 7.4 writes General numbers of 1E20 and beyond with a
      // three-digit exponent; the General form here is the renderer's.
      if (rows[r][c] == "1.5E+020") continue;
      EXPECT_EQ(Trimmed(sheet->GetDisplayText(cell)), Trimmed(rows[r][c]))
          << f.File << " " << f.Sheet << "!" << FormatCellAddress(r, c, rfAllRel);
      ++compared;
    }
  }
  // Guards against a pass that checked nothing, as when the CSV is empty or every cell was
  // skipped.
  EXPECT_GT(compared, 0u);
  // Nothing beyond what the program shows.
  for (const TCell* cell : sheet->Cells().WholeEnumerator()) {
    // The CSV rows differ in length, so the bounds are checked row by row; a stored cell outside
    // them may only be a formatted blank with no text.
    const bool inCsv = cell->Row < rows.size() && cell->Col < rows[cell->Row].size();
    if (!inCsv) {
      EXPECT_EQ(sheet->GetDisplayText(cell), "") << FormatCellAddress(cell->Row, cell->Col, rfAllRel);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, XlsxFixture,
    ::testing::Values(TFixtureSheet{"book.xlsx", "Values", "book-Values.csv"},
                      TFixtureSheet{"book.xlsx", "Formats", "book-Formats.csv"},
                      TFixtureSheet{"book.xlsx", "Merged", "book-Merged.csv"},
                      TFixtureSheet{"book.xlsx", "Hidden", "book-Hidden.csv"},
                      TFixtureSheet{"book-gnumeric.xlsx", "Values", "book-gnumeric-Values.csv"},
                      TFixtureSheet{"book-gnumeric.xlsx", "Formats", "book-gnumeric-Formats.csv"},
                      TFixtureSheet{"book-gnumeric.xlsx", "Merged", "book-gnumeric-Merged.csv"},
                      TFixtureSheet{"escapes-openpyxl.xlsx", "Inline", "escapes-openpyxl-Inline.csv"},
                      TFixtureSheet{"empty-openpyxl.xlsx", "Cells", "empty-openpyxl-Cells.csv"},
                      TFixtureSheet{"date1904.xlsx", "Dates", "date1904-Dates.csv"},
                      TFixtureSheet{"date1904-gnumeric.xlsx", "Dates", "date1904-gnumeric-Dates.csv"},
                      TFixtureSheet{"wide.xlsx", "Wide", "wide-Wide.csv"},
                      TFixtureSheet{"special.xlsx", "Data", "special-Data.csv"},
                      TFixtureSheet{"special.xlsx", "More", "special-More.csv"}));

TEST(XlsxFixtures, SheetsMergedCellsCommentsLinksAndHiddenSheets) {
  RegisterOOXMLFormat();
  TsWorkbook wb;
  wb.LoadFromFileAutoDetect(DataDir + "book.xlsx");
  ASSERT_EQ(wb.SheetCount(), 4);
  EXPECT_EQ(wb.WorksheetAt(0)->Name(), "Values");
  EXPECT_EQ(wb.WorksheetAt(3)->Name(), "Hidden");
  EXPECT_TRUE(wb.WorksheetAt(3)->Options.Contains(soHidden));
  EXPECT_FALSE(wb.WorksheetAt(0)->Options.Contains(soHidden));
  TsWorksheet* merged = wb.WorksheetNamed("Merged");
  uint32_t r1, c1, r2, c2;
  // FindMergedRange gives zero-based corners, so 0,0 to 1,1 is A1:B2; the comment sits on A3 and
  // the link on B3.
  ASSERT_TRUE(merged->FindMergedRange(merged->LookupCell(0, 0), r1, c1, r2, c2));
  EXPECT_EQ((std::vector<uint32_t>{r1, c1, r2, c2}), (std::vector<uint32_t>{0, 0, 1, 1}));
  EXPECT_EQ(merged->ReadComment(merged->LookupCell(2, 0)), "a note");
  EXPECT_EQ(merged->ReadHyperlink(merged->LookupCell(2, 1)).Target, "https://example.com/");
}

TEST(XlsxFixtures, ChartSheetAndRenumberedPartsKeepEachSheetsCells) {
  RegisterOOXMLFormat();
  TsWorkbook wb;
  wb.LoadFromFileAutoDetect(DataDir + "special.xlsx");
  ASSERT_EQ(wb.SheetCount(), 3);
  EXPECT_EQ(wb.WorksheetAt(1)->Name(), "Chart");
  // The chart sheet still takes index 1 in the sheet list but has no cells, and the sheet after it
  // keeps the cells of its own part.
  EXPECT_EQ(wb.WorksheetAt(1)->Cells().Count(), 0u);
  EXPECT_EQ(wb.WorksheetNamed("More")->GetDisplayText(wb.WorksheetNamed("More")->LookupCell(0, 0)), "more");
}

TEST(XlsxFixtures, WideSheetReachesTheLastColumn) {
  RegisterOOXMLFormat();
  TsWorkbook wb;
  wb.LoadFromFileAutoDetect(DataDir + "wide.xlsx");
  TsWorksheet* sheet = wb.WorksheetAt(0);
  // Column index 16383 is the last column of the grid, XFD.
  EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 16383)), "last");
  EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(1, 16383)), "16384");
}

// --- packages built here ---

const char* ContentTypes =
    R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";

// pr is placed before <sheets>, where elements such as workbookPr and calcPr come ahead of the
// sheet list; the r prefix is declared so that the sheets' r:id attributes bind.
std::string WorkbookXml(const std::string& sheets, const std::string& pr = "") {
  return R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
         pr + "<sheets>" + sheets + "</sheets></workbook>";
}

// Wraps relationship elements in a part of the package relationships namespace.
std::string Rels(const std::string& rels) {
  return R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
         rels + "</Relationships>";
}

std::string Rel(const std::string& id, const std::string& type, const std::string& target,
                const std::string& extra = "") {
  // type is appended to the officeDocument relationships namespace, so "worksheet" names the
  // worksheet relationship; extra is pasted raw inside the element and must begin with a space.
  return "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
         type + "\" Target=\"" + target + "\"" + extra + "/>";
}

std::string SheetXml(const std::string& body) {
  // body is pasted raw, so callers write its elements in the order the worksheet schema gives.
  return R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
         body + "</worksheet>";
}

// Styles: xf 0 General, xf 1 yyyy-mm-dd, xf 2 text "@", xf 3 [h]:mm:ss.
const char* StylesXml =
    R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy\-mm\-dd"/><numFmt numFmtId="165" formatCode="[h]:mm:ss"/></numFmts>)"
    R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>)"
    R"(<fills count="1"><fill><patternFill patternType="none"/></fill></fills>)"
    R"(<borders count="1"><border/></borders>)"
    R"(<cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>)"
    R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>)"
    R"(<xf numFmtId="49" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>)"
    R"(<xf numFmtId="165" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/></cellXfs></styleSheet>)";

// A one-sheet package with the sheet's part body.
std::string OneSheetPackage(const std::string& sheetBody, const std::string& workbookPr = "",
                            const std::string& sharedStrings = "", const std::string& styles = StylesXml) {
  // Sheet "S" is reached through rId1 in both the root and the workbook relationships, which are
  // separate parts, so the Id does not clash; styles and shared strings get no relationship, so
  // the tests that read them depend on the reader finding those parts by their paths.
  std::vector<TZipTestMember> m = {
      {"[Content_Types].xml", ContentTypes},
      {"_rels/.rels", Rels(Rel("rId1", "officeDocument", "xl/workbook.xml"))},
      {"xl/workbook.xml", WorkbookXml(R"(<sheet name="S" sheetId="1" r:id="rId1"/>)", workbookPr)},
      {"xl/_rels/workbook.xml.rels", Rels(Rel("rId1", "worksheet", "worksheets/sheet1.xml"))},
      {"xl/styles.xml", styles},
      {"xl/worksheets/sheet1.xml", SheetXml(sheetBody)}};
  // An empty shared strings text leaves that part out of the package altogether.
  if (!sharedStrings.empty())
    m.push_back({"xl/sharedStrings.xml",
                 R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
                     sharedStrings + "</sst>"});
  return MakeZipPackage(m);
}

// One sheetData body, an optional element placed before the workbook's sheets, and the cells to
// check, each given by its A1 reference.
struct TCellCase {
  const char* Name;
  const char* SheetData;
  const char* WorkbookPr;
  std::vector<std::pair<const char*, const char*>> Expected;  // A1 reference, display text
};

class XlsxCells : public ::testing::TestWithParam<TCellCase> {};

TEST_P(XlsxCells, LandAndShow) {
  const TCellCase& c = GetParam();
  // Every case shares one table: index 0 is "zero", and index 1 has the runs "ri" and "ch", shown
  // as "rich".
  TsWorkbook wb;
  LoadXlsx(wb, OneSheetPackage(std::string("<sheetData>") + c.SheetData + "</sheetData>", c.WorkbookPr,
                               R"(<si><t>zero</t></si><si><r><t>ri</t></r><r><rPr><b/></rPr><t>ch</t></r></si>)"));
  TsWorksheet* sheet = wb.WorksheetAt(0);
  for (const auto& [ref, text] : c.Expected) {
    uint32_t row, col;
    // TryParseCellText turns an A1 reference into a zero-based row and column.
    ASSERT_TRUE(TryParseCellText(ref, row, col)) << ref;
    EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(row, col)), text) << c.Name << " " << ref;
  }
}

// Worked cases: in row 10 the first cell without reference takes A10, and the one after D10 takes
// E10; rows without a number after row 5 become 6 and 7; serial 45000 under yyyy-mm-dd is
// 2023-03-15 in the 1900 system and 1462 days later, 2027-03-16, in the 1904 one; 1.5 days under
// [h]:mm:ss is 36 hours; under the text format "-0012.50" keeps its zeros and "1e+20" shows as
// "1E+20"; #SPILL! and #CALC! show as #NAME?.
INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxCells,
    ::testing::Values(
        TCellCase{"cells without reference take the next column of their row",
                  R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"/><row r="10"><c><v>2</v></c><c r="D10"><v>3</v></c><c><v>4</v></c></row>)",
                  "",
                  {{"A1", "1"}, {"A10", "2"}, {"D10", "3"}, {"E10", "4"}, {"A3", ""}, {"B3", ""}}},
        TCellCase{"rows without number follow the row before",
                  R"(<row r="5"><c r="A5"><v>1</v></c></row><row><c><v>2</v></c></row><row><c><v>3</v></c></row>)", "",
                  {{"A5", "1"}, {"A6", "2"}, {"A7", "3"}, {"A2", ""}}},
        TCellCase{"shared strings, rich ones too",
                  R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)", "",
                  {{"A1", "zero"}, {"B1", "rich"}}},
        TCellCase{"inline strings keep their text, in runs too",
                  R"(<row r="1"><c r="A1" t="inlineStr"><is><t>ab</t><t>cd</t></is></c>)"
                  R"(<c r="B1" t="inlineStr"><is><r><t>x</t></r><r><rPr><i/></rPr><t>y</t></r></is></c></row>)",
                  "",
                  {{"A1", "abcd"}, {"B1", "xy"}}},
        TCellCase{"booleans: the words read as they say",
                  R"(<row r="1"><c r="A1" t="b"><v>1</v></c><c r="B1" t="b"><v>true</v></c><c r="C1" t="b"><v>0</v></c></row>)",
                  "",
                  {{"A1", "TRUE"}, {"B1", "TRUE"}, {"C1", "FALSE"}}},
        TCellCase{"errors, the newer texts too",
                  R"(<row r="1"><c r="A1" t="e"><v>#N/A</v></c><c r="B1" t="e"><v>#DIV/0!</v></c>)"
                  R"(<c r="C1" t="e"><v>#SPILL!</v></c><c r="D1" t="e"><v>#CALC!</v></c></row>)",
                  "",
                  {{"A1", "#N/A"}, {"B1", "#DIV/0!"}, {"C1", "#NAME?"}, {"D1", "#NAME?"}}},
        TCellCase{"dates of the 1900 system",
                  R"(<row r="1"><c r="A1" s="1"><v>45000</v></c><c r="B1" s="3"><v>1.5</v></c><c r="C1" s="2"><v>007</v></c></row>)",
                  "",
                  {{"A1", "2023-03-15"}, {"B1", "36:00:00"}, {"C1", "007"}}},
        TCellCase{"numbers under the text format: as written in positional notation, else as General shows them",
                  R"(<row r="1"><c r="A1" s="2"><v>1e+20</v></c><c r="B1" s="2"><v>1.5e-07</v></c>)"
                  R"(<c r="C1" s="2"><v>0.30000000000000004</v></c><c r="D1" s="2"><v>1.234567890123457e+17</v></c>)"
                  R"(<c r="E1" s="2"><v>-0012.50</v></c><c r="F1" s="2"><v>1E+20</v></c></row>)",
                  "",
                  {{"A1", "1E+20"}, {"B1", "1.5E-07"}, {"C1", "0.3"}, {"D1", "1.23456789012346E+17"},
                   {"E1", "-0012.50"}, {"F1", "1E+20"}}},
        TCellCase{"dates of the 1904 system", R"(<row r="1"><c r="A1" s="1"><v>45000</v></c></row>)",
                  R"(<workbookPr date1904="1"/>)",
                  {{"A1", "2027-03-16"}}},
        TCellCase{"ISO 8601 date cells",
                  R"(<row r="1"><c r="A1" s="1" t="d"><v>2024-03-05T00:00:00</v></c><c r="B1" s="1" t="d"><v>1999-12-31</v></c></row>)",
                  R"(<workbookPr date1904="1"/>)",
                  {{"A1", "2024-03-05"}, {"B1", "1999-12-31"}}},
        TCellCase{"a number cell without value stays empty",
                  R"(<row r="1"><c r="A1" t="n"/><c r="B1"/><c r="C1"><v>-1.5E-3</v></c></row>)", "",
                  {{"A1", ""}, {"B1", ""}, {"C1", "-0.0015"}}}));

// A workbook whose writer calculated nothing and asks for the calculation
// on opening (<calcPr fullCalcOnLoad="1"/>, as XlsxWriter and openpyxl
// write it) loads its formulas calculated: shared ones moved to each cell,
// those saved without a value too, numbers under a date format as dates (of
// either date system). What cannot be calculated here (a cycle and what
// refers into it, an unknown function, an array formula) keeps the value
// the file holds, and the sheet's note says how many were calculated and
// why the others were not. Without the mark the file's values load.
TEST(XlsxCells, FormulasOfAWorkbookToBeCalculatedOnOpeningAreCalculated) {
  // A1 to A3 hold 2, 5 and 7. Calculated: B1 = 2 × 3 = 6; the shared A1+10 becomes A2+10 = 15 in
  // C2 and A3+10 = 17 in C3; E1 sums to 14; B3 divides by zero. A4 and B4 refer to each other and
  // keep 9 and 8, NOSUCH keeps 4 and the array formula keeps 1: ten calculated and four kept, as
  // the note counts them.
  const char* sheetData =
      R"(<sheetData><row r="1"><c r="A1"><v>2</v></c><c r="B1"><f>A1*3</f><v>0</v></c>)"
      R"(<c r="C1"><f t="shared" ref="C1:C3" si="0">A1+10</f><v>0</v></c><c r="D1"><f>A1&gt;1</f><v>0</v></c>)"
      R"(<c r="E1"><f>SUM(A1:A3)</f></c></row>)"
      R"(<row r="2"><c r="A2"><v>5</v></c><c r="B2" t="str"><f>A2&amp;"x"</f><v></v></c>)"
      R"(<c r="C2"><f t="shared" si="0"/><v>0</v></c></row>)"
      R"(<row r="3"><c r="A3"><v>7</v></c><c r="B3"><f>B1/0</f><v>0</v></c><c r="C3"><f t="shared" si="0"/></c></row>)"
      R"(<row r="4"><c r="A4"><f>B4+1</f><v>9</v></c><c r="B4"><f>A4+1</f><v>8</v></c>)"
      R"(<c r="C4"><f>NOSUCH(1)</f><v>4</v></c></row>)"
      R"(<row r="5"><c r="A5" s="1"><f>DATE(2024,3,5)</f><v>0</v></c><c r="B5" s="1"><f>A5+1</f><v>0</v></c>)"
      R"(<c r="C5"><f t="array" ref="C5">SUM(A1:A3*2)</f><v>1</v></c></row></sheetData>)";
  const std::vector<std::pair<const char*, const char*>> calculated = {
      {"B1", "6"},  {"C1", "12"}, {"D1", "TRUE"}, {"E1", "14"}, {"B2", "5x"},         {"C2", "15"},
      {"B3", "#DIV/0!"}, {"C3", "17"}, {"A4", "9"}, {"B4", "8"}, {"C4", "4"}, {"A5", "2024-03-05"},
      {"B5", "2024-03-06"}, {"C5", "1"}};
  // Without the mark each cell shows its saved value: no <v> or an empty one gives "", and the
  // saved 0 under A5's date format shows as 1899-12-30, serial 0 of the 1900 system.
  const std::vector<std::pair<const char*, const char*>> asSaved = {
      {"B1", "0"}, {"C1", "0"}, {"E1", ""}, {"B2", ""}, {"C3", ""}, {"A5", "1899-12-30"}};
  // The engine is set up once for the whole test and closed at its end by DoneFormulaEngine.
  InitFormulaEngine();
  // Expected refers to one of the two vectors above, and the unmarked case is later told apart by
  // its address; fullCalcOnLoad is accepted as both "1" and "true", and the calculated dates show
  // the same in the 1904 system.
  const struct {
    const char* Name;
    const char* WorkbookPr;
    const std::vector<std::pair<const char*, const char*>>& Expected;
  } cases[] = {
      {"marked", R"(<calcPr calcId="124519" fullCalcOnLoad="1"/>)", calculated},
      {"marked, 1904 system", R"(<workbookPr date1904="1"/><calcPr fullCalcOnLoad="true"/>)", calculated},
      {"not marked", R"(<calcPr calcId="124519"/>)", asSaved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TsWorkbook wb;
    LoadXlsx(wb, OneSheetPackage(sheetData, c.WorkbookPr));
    TsWorksheet* sheet = wb.WorksheetAt(0);
    for (const auto& [ref, text] : c.Expected) {
      uint32_t row, col;
      ASSERT_TRUE(TryParseCellText(ref, row, col)) << ref;
      EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(row, col)), text) << ref;
    }
    // In every case the sheet ends up holding values only, with no formulas of its own.
    EXPECT_EQ(sheet->Formulas().Count(), 0u);
    if (&c.Expected == &asSaved) {
      // Unmarked, the workbook log carries no calculation note.
      EXPECT_EQ(wb.ErrorMsg().Text().find("calculated here"), std::string::npos) << wb.ErrorMsg().Text();
      continue;
    }
    // Marked, the workbook log stays empty; the explanation goes into the sheet's calculation
    // note, flagged as a warning.
    EXPECT_EQ(wb.ErrorMsg().Items(), std::vector<std::string>{});
    EXPECT_EQ(sheet->CalculationNote().Text,
              "Sheet \"S\": the workbook asks for its formulas to be calculated when it is opened: 10 were calculated "
              "here, and 4 keep the values the file holds for them: a circle of formulas that refer to each other (2 "
              "formulas, the first in cell A4); the function NOSUCH, which this program does not calculate (cell "
              "C4); an array formula, which this program does not calculate (cell C5). To load their calculated "
              "values, open the file in a spreadsheet program and save it there.");
    EXPECT_TRUE(sheet->CalculationNote().Warning);
  }
  // Each further cell's copy of a shared formula counts against the sheet's
  // text limit, as a shared string's does.
  std::string rows;
  // A1 holds the shared master over A1:A6, and A2 to A6 name only si 0 and so take copies of it.
  for (int r = 1; r <= 6; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><f t=\"shared\" si=\"0\"" +
            (r == 1 ? " ref=\"A1:A6\">B1+10</f>" : "/>") + "<v>0</v></c></row>";
  TsReadLimits limits;
  // With a 20-byte cap the error comes at A6, the fifth copy after the master; the message is
  // compared whole.
  limits.MaxSheetTextBytes = 20;
  // The limits are process-wide defaults, so they are put back before any expectation that might
  // fail.
  SetDefaultReadLimits(limits);
  TsWorkbook limited;
  // ErrorOf runs the call and returns the thrown message; the cases of PackageCapsApply show that
  // it gives "(no error)" when nothing is thrown.
  const std::string error = ErrorOf([&] {
    LoadXlsx(limited, OneSheetPackage("<sheetData>" + rows + "</sheetData>", R"(<calcPr fullCalcOnLoad="1"/>)"));
  });
  SetDefaultReadLimits(TsReadLimits());
  EXPECT_EQ(error, "The cells of sheet \"S\" hold more than 20 bytes of text, the read limit, once cell A6 is read.");
  DoneFormulaEngine();
}

// LibreOffice writes a control character of a text result as "_x0001_"
// and a literal "_x" of a shared string as "_x005F_x". It shows its own
// text results with the escapes as written; the format, and Excel, decode
// them.
TEST(XlsxFixtures, EscapedTextsOfLibreOffice) {
  RegisterOOXMLFormat();
  TsWorkbook wb;
  wb.LoadFromFileAutoDetect(DataDir + "escapes.xlsx");
  TsWorksheet* sheet = wb.WorksheetNamed("Escapes");
  ASSERT_NE(sheet, nullptr);
  auto rows = ReadCsv(DataDir + "escapes-Escapes.csv");
  ASSERT_EQ(rows.size(), 6u);
  // The hex escape and the letter after it are split into two literals, since "\x01b" would read
  // as a single escape of value 0x1B.
  rows[1][1] = "a\x01" "b";
  rows[2][1] = "\x02x\x1F";
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(static_cast<uint32_t>(r), static_cast<uint32_t>(c))), rows[r][c])
          << FormatCellAddress(static_cast<uint32_t>(r), static_cast<uint32_t>(c), rfAllRel);
  // Decoding the escapes logs nothing.
  EXPECT_EQ(wb.ErrorMsg().Count(), 0);
}

TEST(XlsxCells, DateCellsLoadAsDates) {
  TsWorkbook wb;
  // t="d" holds an ISO 8601 text; noon of 2024-03-05 is serial 45356.5 in the 1900 system, 356
  // days after 45000 (2023-03-15) plus half a day.
  LoadXlsx(wb, OneSheetPackage(R"(<sheetData><row r="1"><c r="A1" t="d"><v>2024-03-05T12:00:00</v></c></row></sheetData>)"));
  const TCell* cell = wb.WorksheetAt(0)->LookupCell(0, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->ContentKind, ckDateTime);
  EXPECT_DOUBLE_EQ(cell->NumberValue, 45356.5);
}

TEST(XlsxCells, UnconvertibleValuesAreLoggedAndReadingGoesOn) {
  TsWorkbook wb;
  // A1's "x1" is not a number and B1's "x" is not a table index; both are logged, and C1 still
  // loads.
  LoadXlsx(wb, OneSheetPackage(
                   R"(<sheetData><row r="1"><c r="A1" t="n"><v>x1</v></c><c r="B1" t="s"><v>x</v></c><c r="C1"><v>5</v></c></row></sheetData>)",
                   "", "<si><t>a</t></si>"));
  ASSERT_EQ(wb.ErrorMsg().Count(), 2);
  // These two messages name the cell without its sheet.
  EXPECT_EQ(wb.ErrorMsg()[0], "Error reading cell A1: Failure to convert \"x1\" to number.");
  EXPECT_EQ(wb.ErrorMsg()[1], "Error reading cell B1: Failure to extract SST index from value \"x\"");
  EXPECT_EQ(wb.WorksheetAt(0)->GetDisplayText(wb.WorksheetAt(0)->LookupCell(0, 2)), "5");
}

// A cell without a value is a formatted empty cell, whatever type it names
// (openpyxl writes every one as t="n"): a blank cell keeping its format,
// and nothing to log.
TEST(XlsxCells, CellsWithoutAValueAreBlankAndNotLogged) {
  // Values missing or empty under several types and formats: each loads as an empty cell that
  // stays stored, so its format is kept.
  for (const char* cell : {R"(<c r="A1" s="1" t="n"></c>)", R"(<c r="A1" t="n"><v></v></c>)", R"(<c r="A1" s="2" t="s"/>)",
                           R"(<c r="A1" t="b"/>)", R"(<c r="A1" s="1" t="d"></c>)", R"(<c r="A1" s="3"/>)"}) {
    TsWorkbook wb;
    LoadXlsx(wb, OneSheetPackage(std::string(R"(<sheetData><row r="1">)") + cell + R"(<c r="B1"><v>5</v></c></row></sheetData>)",
                                 "", "<si><t>a</t></si>"));
    TsWorksheet* sheet = wb.WorksheetAt(0);
    const TCell* a1 = sheet->LookupCell(0, 0);
    ASSERT_NE(a1, nullptr) << cell;
    EXPECT_EQ(a1->ContentKind, ckEmpty) << cell;
    // B1 shows that the rest of the row is still read.
    EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 1)), "5") << cell;
    // Text() is "" only when nothing was logged.
    EXPECT_EQ(wb.ErrorMsg().Text(), "") << cell;
  }
}

// openpyxl's formatted empty cells in a workbook: the texts LibreOffice
// shows, and no line in the log.
TEST(XlsxFixtures, FormattedEmptyCellsOfOpenpyxlAreNotLogged) {
  RegisterOOXMLFormat();
  TsWorkbook wb;
  wb.LoadFromFileAutoDetect(DataDir + "empty-openpyxl.xlsx");
  EXPECT_EQ(wb.ErrorMsg().Text(), "");
  // They stay blank cells with their format.
  for (const char* ref : {"C2", "C3", "C4", "C5", "E7"}) {
    uint32_t row = 0, col = 0;
    ASSERT_TRUE(TryParseCellText(ref, row, col));
    const TCell* cell = wb.WorksheetAt(0)->LookupCell(row, col);
    ASSERT_NE(cell, nullptr) << ref;
    // A FormatIndex other than 0 shows that each blank cell kept its format.
    EXPECT_EQ(cell->ContentKind, ckEmpty) << ref;
    EXPECT_NE(cell->FormatIndex, 0) << ref;
  }
}

// Texts of the package escape characters as "_xHHHH_", shared strings
// (in runs too), inline strings and text results alike; "_x005F_" is a
// literal underscore. A NUL or half of a surrogate pair is left out, and
// the log names each cell that had one.
TEST(XlsxCells, EscapedCharactersAreDecoded) {
  struct TCase {
    // A string_view, so the case written with the sv literal keeps the NUL byte inside its text; a
    // const char* would end there.
    std::string_view Cell;  // the value of B1, of type t="inlineStr" unless given
    const char* Text;
    const char* Logged;  // empty: nothing
  } cases[] = {
      {R"(<is><t>al_x000D__x000A_pha</t></is>)", "al\r\npha", ""},
      {R"(<is><t>under_x005F_x0041_score</t></is>)", "under_x0041_score", ""},
      {R"(<is><t>_x00e9_t_x00E9_ _x20AC_</t></is>)", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", ""},
      {R"(<is><t>smile _xD83D__xDE00_</t></is>)", "smile \xF0\x9F\x98\x80", ""},
      // Not escapes: too short, no closing underscore, a letter that is no
      // hexadecimal digit.
      {R"(<is><t>_x12_ _x0041 _x00G1_ x_y_x</t></is>)", "_x12_ _x0041 _x00G1_ x_y_x", ""},
      {R"(<is><r><t>a_x0009_</t></r><r><t>b</t></r></is>)", "a\tb", ""},
      {R"(<is><t>al_x0000_pha</t></is>)", "alpha",
       "Error reading cell S!B1: its text holds a NUL character, which is left out."},
      {R"(<is><t>lone _xD800_ and _xDC00_</t></is>)", "lone  and ",
       "Error reading cell S!B1: its text holds half of a UTF-16 surrogate pair, which is left out."},
      {R"(<is><t>_xD800__x0000_</t></is>)", "",
       "Error reading cell S!B1: its text holds a NUL character and half of a UTF-16 surrogate pair, which are "
       "left out."},
      {"<is><t>raw\x01" "\0" "nul</t></is>"sv, "raw\x01nul",
       "Error reading cell S!B1: its text holds a NUL character, which is left out."},
      {R"(<f>1</f><v>a_x0001_b</v>)", "a\x01" "b", ""},
  };
  // Worked cases: "_x005F_" gives "_", so the "x0041_" after it stays literal; lowercase hex
  // digits decode too; a high and a low surrogate escape together give one four-byte UTF-8
  // character, while either alone is dropped and logged; a raw NUL byte is dropped and logged like
  // its escape, and the raw 0x01 stays.
  for (const TCase& c : cases) {
    const std::string cell(c.Cell);
    // A text result needs t="str" together with its formula; the other cases are inline strings.
    const std::string type = cell.starts_with("<f>") ? "str" : "inlineStr";
    TsWorkbook wb;
    // Plain numbers in A1 and C1 show that the escapes do not disturb the cells around B1.
    LoadXlsx(wb, OneSheetPackage(R"(<sheetData><row r="1"><c r="A1"><v>1</v></c><c r="B1" t=")" + type + "\">" +
                                 cell + R"(</c><c r="C1"><v>2</v></c></row></sheetData>)"));
    TsWorksheet* sheet = wb.WorksheetAt(0);
    EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 1)), c.Text) << c.Cell;
    EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 2)), "2") << c.Cell;
    // Text() ends each logged line with CR LF, so a single expected line is followed by "\r\n".
    EXPECT_EQ(wb.ErrorMsg().Text(), c.Logged[0] ? std::string(c.Logged) + "\r\n" : std::string()) << c.Cell;
  }

  // Shared strings: decoded once, each cell using a damaged one named.
  TsWorkbook wb;
  // Index 1 is used by both B1 and A2: decoded once but logged for each cell; index 2 joins "bo_"
  // (from "_x005F_") with the bold "ld", its lone surrogate escape dropped.
  LoadXlsx(wb, OneSheetPackage(R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
                               R"(<c r="C1" t="s"><v>2</v></c></row><row r="2"><c r="A2" t="s"><v>1</v></c>)"
                               R"(<c r="B2" t="s"><v>3</v></c></row></sheetData>)",
                               "",
                               "<si><t>a_x000A_b</t></si><si><t>x_x0000_y</t></si>"
                               "<si><r><t>bo_x005F_</t></r><r><rPr><b/></rPr><t>ld_xDFFF_</t></r></si>"
                               "<si><t>plain</t></si>"));
  TsWorksheet* sheet = wb.WorksheetAt(0);
  EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 0)), "a\nb");
  EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 1)), "xy");
  EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 2)), "bo_ld");
  ASSERT_EQ(sheet->CellRichTextParams(*sheet->LookupCell(0, 2)).size(), 1u);
  // The bold run starts at the fourth character, counted from 1, after "bo_"; the first run has no
  // properties and makes no entry, so there is one.
  EXPECT_EQ(sheet->CellRichTextParams(*sheet->LookupCell(0, 2))[0].FirstIndex, 4);
  EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(1, 0)), "xy");
  EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(1, 1)), "plain");
  // Lines follow the order in which the cells are read: B1, C1, then A2.
  ASSERT_EQ(wb.ErrorMsg().Count(), 3);
  EXPECT_EQ(wb.ErrorMsg()[0], "Error reading cell S!B1: its text holds a NUL character, which is left out.");
  EXPECT_EQ(wb.ErrorMsg()[1],
            "Error reading cell S!C1: its text holds half of a UTF-16 surrogate pair, which is left out.");
  EXPECT_EQ(wb.ErrorMsg()[2], "Error reading cell S!A2: its text holds a NUL character, which is left out.");
}

// Booleans as Excel reads them: any number other than 0 is TRUE; the words
// true and false read as they say. Anything else leaves the cell empty, and
// the log names it; no value at all is a formatted empty cell, not logged.
TEST(XlsxCells, BooleansOfEveryWriting) {
  struct TCase {
    const char* Value;
    const char* Text;
  } cases[] = {{"1", "TRUE"},  {"0", "FALSE"},    {"2", "TRUE"},      {"-1", "TRUE"}, {"0.0", "FALSE"},
               {"true", "TRUE"}, {"FALSE", "FALSE"}, {"maybe", ""}, {"", ""},     {"1e999", ""}};
  // 2 and -1 read as TRUE and 0.0 as FALSE; "1e999" is too large to be a number, so it is logged
  // like "maybe"; an empty <v> is a formatted blank that logs nothing, which is why the expected
  // log checks for an empty value.
  for (const TCase& c : cases) {
    TsWorkbook wb;
    LoadXlsx(wb, OneSheetPackage(std::string(R"(<sheetData><row r="1"><c r="A1" t="b"><v>)") + c.Value +
                                 R"(</v></c><c r="B1"><v>5</v></c></row></sheetData>)"));
    TsWorksheet* sheet = wb.WorksheetAt(0);
    EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 0)), c.Text) << c.Value;
    EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 1)), "5") << c.Value;
    EXPECT_EQ(wb.ErrorMsg().Text(),
              c.Text[0] || !c.Value[0] ? std::string()
                                       : "Error reading cell S!A1: \"" + std::string(c.Value) +
                              "\" is no boolean value; the cell is left empty.\r\n")
        << c.Value;
  }
}

TEST(XlsxCells, CellsOfAnUnknownTypeAreLoggedAndShowTheirValueAsWritten) {
  struct TCase {
    const char* Cell;
    const char* Shown;
    const char* Logged;
  } cases[] = {
      {R"(<c r="A1" t="s2"><v>1</v></c>)", "1",
       "Error reading cell S!A1: Unknown data type \"s2\"; the cell holds the text \"1\"."},
      {R"(<c r="A1" t="zz"><v> two words </v></c>)", " two words ",
       "Error reading cell S!A1: Unknown data type \"zz\"; the cell holds the text \" two words \"."},
      {R"(<c r="A1" t="N"><v>3</v></c>)", "3",
       "Error reading cell S!A1: Unknown data type \"N\"; the cell holds the text \"3\"."},
      {R"(<c r="A1" t="x"/>)", "", "Error reading cell S!A1: Unknown data type \"x\"; the cell holds the text \"\"."},
  };
  for (const TCase& c : cases) {
    TsWorkbook wb;
    LoadXlsx(wb, OneSheetPackage(std::string(R"(<sheetData><row r="1">)") + c.Cell +
                                 R"(<c r="B1"><v>5</v></c></row><row r="2"><c r="A2" t="s2"><v>6</v></c></row></sheetData>)"));
    TsWorksheet* sheet = wb.WorksheetAt(0);
    EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 0)), c.Shown) << c.Cell;
    EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 1)), "5") << c.Cell;
    EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(1, 0)), "6") << c.Cell;
    // Two lines each time, for the case's cell and for the second row's A2: every cell of an
    // unknown type is logged, not only the first.
    ASSERT_EQ(wb.ErrorMsg().Count(), 2) << c.Cell;
    EXPECT_EQ(wb.ErrorMsg()[0], c.Logged);
    EXPECT_EQ(wb.ErrorMsg()[1], "Error reading cell S!A2: Unknown data type \"s2\"; the cell holds the text \"6\".");
  }
}

struct TGridCase {
  const char* Name;
  const char* SheetData;
  const char* Logged;  // the first line of the error log
};

// The grid has 1048576 rows and 16384 columns, up to XFD; rows and cells past it are logged and
// not stored.
TEST(XlsxCells, RowsAndCellsBeyondTheGridAreRefusedAndLogged) {
  const std::vector<TGridCase> cases = {
      {"row number past int", R"(<row r="2147483648"><c r="A2147483648"><v>2</v></c></row>)",
       "Row 2147483648 of sheet \"S\" is beyond the sheet's last row (1048576); it is not read."},
      {"largest int row", R"(<row r="2147483647"/>)",
       "Row 2147483647 of sheet \"S\" is beyond the sheet's last row (1048576); it is not read."},
      {"largest unsigned row", R"(<row r="4294967295" ht="30" customHeight="1"><c><v>2</v></c></row>)",
       "Row 4294967295 of sheet \"S\" is beyond the sheet's last row (1048576); it is not read."},
      {"row number of twenty digits", R"(<row r="99999999999999999999"/>)",
       "Row 1099511627776 of sheet \"S\" is beyond the sheet's last row (1048576); it is not read."},
      {"first row past the grid", R"(<row r="1048577"/>)",
       "Row 1048577 of sheet \"S\" is beyond the sheet's last row (1048576); it is not read."},
      {"cell reference past int", R"(<row r="2"><c r="A2147483648"><v>2</v></c></row>)",
       "Cell A2147483648 of sheet \"S\" is beyond the sheet's last row (1048576) or column (XFD); it is not read."},
      {"cell past XFD", R"(<row r="2"><c r="XFE2"><v>2</v></c></row>)",
       "Cell XFE2 of sheet \"S\" is beyond the sheet's last row (1048576) or column (XFD); it is not read."},
      {"cell without reference after XFD", R"(<row r="2"><c r="XFD2"><v>2</v></c><c><v>3</v></c></row>)",
       "Cell XFE2 of sheet \"S\" is beyond the sheet's last row (1048576) or column (XFD); it is not read."},
  };
  for (const TGridCase& c : cases) {
    TsWorkbook wb;
    LoadXlsx(wb, OneSheetPackage(std::string(R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row>)") + c.SheetData +
                                 "</sheetData>"));
    TsWorksheet* sheet = wb.WorksheetAt(0);
    // Row 1, read before the refused content, still loads.
    EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 0)), "1") << c.Name;
    // No row index of 2 or more is recorded, so nothing past the grid made a row.
    EXPECT_LT(sheet->MaxRowIndex(), 2) << c.Name;
    // At most A1 and XFD2, which lies inside the grid.
    EXPECT_LE(sheet->Cells().Count(), 2u) << c.Name;
    ASSERT_GE(wb.ErrorMsg().Count(), 1) << c.Name;
    EXPECT_EQ(wb.ErrorMsg()[0], c.Logged) << c.Name;
  }

  // Beyond the first few, one line counts the rest.
  std::string many = R"(<row r="1"><c r="A1"><v>1</v></c>)";
  // 25 cells past XFD in one row: ten are named one by one, and the eleventh line counts the other
  // 15.
  for (int i = 0; i < 25; ++i) many += "<c r=\"XFE1\"><v>1</v></c>";
  many += "</row>";
  TsWorkbook wb;
  LoadXlsx(wb, OneSheetPackage("<sheetData>" + many + "</sheetData>"));
  ASSERT_EQ(wb.ErrorMsg().Count(), 11);
  EXPECT_EQ(wb.ErrorMsg()[10], "15 more rows and cells of sheet \"S\" beyond its last row or column are not read.");
}

TEST(XlsxCells, RowsOfTheDefaultHeightMakeNoRowRecords) {
  // LibreOffice writes every row with its height, custom or not.
  std::string rows;
  for (int r = 1; r <= 3; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\" ht=\"12.8\" customHeight=\"false\"><c><v>1</v></c></row>";
  // Row 4 has a custom height, and row 5 a height without the custom flag; each gets a record, of
  // custom and of automatic height.
  rows += R"(<row r="4" ht="30" customHeight="1"><c><v>1</v></c></row><row r="5" ht="20"><c><v>1</v></c></row>)";
  TsWorkbook wb;
  // The sheet's default height of 12.8 is the one rows 1 to 3 state.
  LoadXlsx(wb, OneSheetPackage(R"(<sheetFormatPr defaultRowHeight="12.8"/><sheetData>)" + rows + "</sheetData>"));
  TsWorksheet* sheet = wb.WorksheetAt(0);
  EXPECT_EQ(sheet->RowRecordCount(), 2u);
  EXPECT_EQ(sheet->LookupRow(0), nullptr);
  ASSERT_NE(sheet->LookupRow(3), nullptr);
  // LookupRow takes zero-based indexes, so 3 is row 4.
  EXPECT_EQ(sheet->LookupRow(3)->RowHeightType, rhtCustom);
  ASSERT_NE(sheet->LookupRow(4), nullptr);
  EXPECT_EQ(sheet->LookupRow(4)->RowHeightType, rhtAuto);
}

TEST(XlsxCells, ValuesThatAreNoNumbersAreLoggedWithTheirAddress) {
  TsWorkbook wb;
  // Overflow, nan, infinity, the year 10004, February 30 with hour 25 and a minute of 61 are each
  // refused and logged; E1's 1e-999999 underflows to 0 and loads without a line.
  LoadXlsx(wb, OneSheetPackage(R"(<sheetData><row r="1"><c r="A1"><v>1e999999</v></c><c r="B1"><v>nan</v></c>)"
                               R"(<c r="C1" t="n"><v>-inf</v></c><c r="D1" s="1" t="d"><v>10004-01-01T23:59:59</v></c>)"
                               R"(<c r="E1"><v>1e-999999</v></c><c r="F1" t="d"><v>2024-02-30T25:61:00</v></c>)"
                               R"(<c r="G1" t="d"><v>2024-02-29T23:61:00</v></c></row></sheetData>)"));
  TsWorksheet* sheet = wb.WorksheetAt(0);
  const std::vector<std::string> expected = {
      "Error reading cell A1: Failure to convert \"1e999999\" to number.",
      "Error reading cell B1: Failure to convert \"nan\" to number.",
      "Error reading cell C1: Failure to convert \"-inf\" to number.",
      "Error reading cell D1: Failure to convert \"10004-01-01T23:59:59\" to number.",
      "Error reading cell F1: Failure to convert \"2024-02-30T25:61:00\" to number.",
      "Error reading cell G1: Failure to convert \"2024-02-29T23:61:00\" to number."};
  ASSERT_EQ(wb.ErrorMsg().Count(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(wb.ErrorMsg()[static_cast<int>(i)], expected[i]);
  // The refused cells of columns A to D show nothing.
  for (uint32_t col = 0; col < 4; ++col) EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, col)), "") << col;
  EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 4)), "0");
}

TEST(XlsxPackage, AMissingOrForeignWorksheetPartIsAnErrorNamingThePart) {
  auto package = [](const std::string& target, bool withPart) {
    // These packages leave out the root relationships and the styles; the errors name the sheet's
    // part, so the workbook part was still found.
    std::vector<TZipTestMember> m = {
        {"[Content_Types].xml", ContentTypes},
        {"xl/workbook.xml", WorkbookXml(R"(<sheet name="S" sheetId="1" r:id="rId1"/>)")},
        {"xl/_rels/workbook.xml.rels", Rels(Rel("rId1", "worksheet", target))}};
    if (withPart) m.push_back({"xl/worksheets/sheet1.xml", SheetXml("<sheetData/>")});
    return MakeZipPackage(m);
  };
  struct TPartCase {
    const char* Name;
    std::string Package;
    const char* Message;
  };
  // Targets resolve against xl/: "nothere.xml" is xl/nothere.xml; "../../etc/passwd" climbs above
  // the package root and ends as etc/passwd, which the package does not hold; "workbook.xml"
  // exists but is not a worksheet.
  const std::vector<TPartCase> cases = {
      {"part not there", package("nothere.xml", true),
       "The part \"xl/nothere.xml\" of sheet \"S\" is missing from the package."},
      {"member removed", package("worksheets/sheet1.xml", false),
       "The part \"xl/worksheets/sheet1.xml\" of sheet \"S\" is missing from the package."},
      {"outside the package", package("../../etc/passwd", true),
       "The part \"etc/passwd\" of sheet \"S\" is missing from the package."},
      {"the workbook itself", package("workbook.xml", true),
       "The part \"xl/workbook.xml\" of sheet \"S\" is not a worksheet."},
  };
  for (const TPartCase& c : cases) {
    TsWorkbook wb;
    // Each message is compared whole.
    EXPECT_EQ(ErrorOf([&] { LoadXlsx(wb, c.Package); }), c.Message) << c.Name;
  }
}

// Rows or values under a prefix the part binds to no namespace would be
// passed over, the sheet loading without them: the part is refused instead.
TEST(XlsxPackage, AnElementOfAnUnboundPrefixRefusesThePart) {
  const struct {
    const char* SheetData;
    const char* Element;
  } cases[] = {
      {R"(<sheetData><zz:row r="1"><c r="A1"><v>1</v></c></zz:row></sheetData>)", "<zz:row>"},
      {R"(<sheetData><row r="1"><zz:c r="A1"><v>1</v></zz:c></row></sheetData>)", "<zz:c>"},
      {R"(<sheetData><row r="1"><c r="A1"><zz:v>1</zz:v></c></row></sheetData>)", "<zz:v>"},
      {R"(<zz:sheetData><row r="1"><c r="A1"><v>1</v></c></row></zz:sheetData>)", "<zz:sheetData>"},
  };
  for (const auto& c : cases) {
    TsWorkbook wb;
    const std::string error = ErrorOf([&] { LoadXlsx(wb, OneSheetPackage(c.SheetData)); });
    // The byte offset depends on the XML built here, so only the text around it is checked.
    EXPECT_TRUE(error.starts_with("XML error in the part \"xl/worksheets/sheet1.xml\" at byte ")) << error;
    EXPECT_TRUE(error.ends_with(std::string(": the element ") + c.Element + " has the prefix \"zz\", which no "
                                "namespace declaration binds."))
        << error;
  }
  // Bound to a namespace the reader does not know, it is passed over.
  TsWorkbook wb;
  // zz is bound here to a namespace the reader does not read: that row and its cells are skipped,
  // row 2 loads, and A1 stays absent.
  LoadXlsx(wb, OneSheetPackage(R"(<sheetData xmlns:zz="urn:other"><zz:row r="1"><c r="A1"><v>1</v></c></zz:row>)"
                               R"(<row r="2"><c r="A2"><v>2</v></c></row></sheetData>)"));
  EXPECT_EQ(wb.WorksheetAt(0)->GetDisplayText(wb.WorksheetAt(0)->LookupCell(1, 0)), "2");
  EXPECT_EQ(wb.WorksheetAt(0)->LookupCell(0, 0), nullptr);
}

TEST(XlsxPackage, SheetsAreFoundThroughTheRelationships) {
  // Sheet "First" lives in sheet2.xml, "Second" in sheet1.xml, with a chart
  // sheet between them.
  const std::string pkg = MakeZipPackage(
      {{"[Content_Types].xml", ContentTypes},
       {"xl/workbook.xml",
        WorkbookXml(R"(<sheet name="First" sheetId="1" r:id="rA"/><sheet name="Chart" sheetId="2" r:id="rC"/>)"
                    R"(<sheet name="Second" sheetId="3" r:id="rB"/>)")},
       {"xl/_rels/workbook.xml.rels",
        Rels(Rel("rB", "worksheet", "worksheets/sheet1.xml") + Rel("rA", "worksheet", "/xl/worksheets/sheet2.xml") +
             Rel("rC", "chartsheet", "chartsheets/sheet1.xml"))},
       {"xl/worksheets/sheet1.xml", SheetXml(R"(<sheetData><row r="1"><c r="A1"><v>2</v></c></row></sheetData>)")},
       {"xl/worksheets/sheet2.xml", SheetXml(R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>)")},
       {"xl/chartsheets/sheet1.xml", SheetXml("")}});
  TsWorkbook wb;
  LoadXlsx(wb, pkg);
  // Sheets follow the order of workbook.xml, each reached through its own Id; rA's target is
  // absolute, from the package root, and the chart sheet loads as a sheet without cells.
  ASSERT_EQ(wb.SheetCount(), 3);
  EXPECT_EQ(wb.WorksheetAt(0)->GetDisplayText(wb.WorksheetAt(0)->LookupCell(0, 0)), "1");
  EXPECT_EQ(wb.WorksheetAt(1)->Cells().Count(), 0u);
  EXPECT_EQ(wb.WorksheetAt(2)->GetDisplayText(wb.WorksheetAt(2)->LookupCell(0, 0)), "2");
}

TEST(XlsxPackage, SizesFromTheFileStayInsideTheGrid) {
  TsWorkbook wb;
  // Every size in this part lies past the grid: the dimension, a column range up to 4000000000,
  // and a merge down to row 2000000.
  LoadXlsx(wb, OneSheetPackage(R"(<dimension ref="A1:ZZZZ99999999"/><cols><col min="2" max="4000000000" width="30" customWidth="1"/></cols>)"
                               R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>)"
                               R"(<mergeCells><mergeCell ref="A1:ZZZ2000000"/></mergeCells>)"));
  TsWorksheet* sheet = wb.WorksheetAt(0);
  EXPECT_LE(sheet->ColRecordCount(), 16384u);
  EXPECT_EQ(sheet->LookupCol(16384), nullptr);
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(sheet->FindMergedRange(sheet->LookupCell(0, 0), r1, c1, r2, c2));
  // Every cell of a merged range is made: a range keeps at most 2^20 cells.
  EXPECT_EQ(r2, 63u);
  EXPECT_EQ(c2, 16383u);
  EXPECT_LE(sheet->Cells().Count(), 1048576u);
}

// A package and a text that its error must contain.
struct TBrokenCase {
  const char* Name;
  std::string Package;
  const char* Message;
};

// A cell format, a number format, a font, a fill or a border that the styles
// part names but does not define, and a shared string past the table, trouble
// only the cells that use them: each is said once with the place that used it
// first, the cells show what they hold, and the rest of the file loads. A
// record no cell uses says nothing.
TEST(XlsxStyles, WhatThePartDoesNotDefineIsLoggedWhereFirstUsed) {
  // cellXfs 0 to 4: xf 1 uses the defined format 1000163, xf 2 the undefined 999, xf 3 the
  // undefined font 99, fill 98 and border 97, and xf 4 an undefined font and format, but no cell
  // uses xf 4.
  const std::string styles =
      R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<numFmts><numFmt numFmtId="1000163" formatCode="0.000"/></numFmts>)"
      R"(<fonts><font><sz val="11"/><name val="Calibri"/></font></fonts>)"
      R"(<fills><fill><patternFill patternType="none"/></fill></fills><borders><border/></borders>)"
      R"(<cellXfs><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/><xf numFmtId="1000163" applyNumberFormat="1"/>)"
      R"(<xf numFmtId="999" applyNumberFormat="1"/><xf fontId="99" fillId="98" borderId="97"/>)"
      R"(<xf fontId="99" numFmtId="998"/></cellXfs></styleSheet>)";
  // Column C names xf 7 and row 2 names xf 8; D1 and E1 name xf 9, past the last; F1 and G1 refer
  // past the one shared string, G1 beyond the int range; H1 uses index 0.
  const std::string sheet =
      R"(<cols><col min="3" max="3" style="7" width="20" customWidth="1"/></cols><sheetData>)"
      R"(<row r="1"><c r="A1" s="1"><v>2.5</v></c><c r="B1" s="2"><v>2.5</v></c><c r="C1" s="3"><v>7</v></c>)"
      R"(<c r="D1" s="9"><v>1</v></c><c r="E1" s="9"><v>2</v></c><c r="F1" t="s"><v>1</v></c>)"
      R"(<c r="G1" t="s"><v>2147483648</v></c><c r="H1" t="s"><v>0</v></c></row>)"
      R"(<row r="2" s="8" customFormat="1"><c r="A2"><v>3</v></c></row></sheetData>)";
  TsWorkbook wb;
  LoadXlsx(wb, OneSheetPackage(sheet, "", "<si><t>a</t></si>", styles));
  TsWorksheet& s = *wb.WorksheetAt(0);
  const std::vector<std::pair<const char*, const char*>> shown = {
      {"A1", "2.500"}, {"B1", "2.5"}, {"C1", "7"}, {"D1", "1"}, {"E1", "2"},
      {"F1", ""},      {"G1", ""},    {"H1", "a"}, {"A2", "3"}};
  for (const auto& [ref, text] : shown) {
    uint32_t row, col;
    ASSERT_TRUE(TryParseCellText(ref, row, col));
    const TCell* cell = s.LookupCell(row, col);
    // "(none)" marks a missing cell, apart from one whose text is empty.
    EXPECT_EQ(cell ? s.GetDisplayText(cell) : "(none)", text) << ref;
  }
  const std::string styleLack = "which the part does not define: its cells show ";
  // Logged in reading order, the column first, then the cells of row 1, then row 2; xf 3 gives one
  // line for each missing record, D1 also stands for E1, and xf 4 logs nothing.
  const std::vector<std::string> logged = {
      "The column C of sheet \"S\" names the cell format 7, which the part \"xl/styles.xml\" does not define: it "
      "takes the default format, as do the other cells naming it.",
      "The cell format 2 of the part \"xl/styles.xml\" (used first by cell B1 of sheet \"S\") names the number "
      "format 999, " + styleLack + "their values as General.",
      "The cell format 3 of the part \"xl/styles.xml\" (used first by cell C1 of sheet \"S\") names the font 99, " +
          styleLack + "the default font.",
      "The cell format 3 of the part \"xl/styles.xml\" (used first by cell C1 of sheet \"S\") names the fill 98, " +
          styleLack + "no fill.",
      "The cell format 3 of the part \"xl/styles.xml\" (used first by cell C1 of sheet \"S\") names the border 97, " +
          styleLack + "no border.",
      "The cell D1 of sheet \"S\" names the cell format 9, which the part \"xl/styles.xml\" does not define: it takes "
      "the default format, as do the other cells naming it.",
      "Error reading cell S!F1: it refers to shared string 1, but the part \"xl/sharedStrings.xml\" holds 1; the cell "
      "is left empty.",
      "Error reading cell S!G1: it refers to shared string 2147483648, but the part \"xl/sharedStrings.xml\" holds 1; "
      "the cell is left empty.",
      "The row 2 of sheet \"S\" names the cell format 8, which the part \"xl/styles.xml\" does not define: it takes "
      "the default format, as do the other cells naming it.",
  };
  std::vector<std::string> log;
  for (int i = 0; i < wb.ErrorMsg().Count(); ++i) log.push_back(wb.ErrorMsg()[i]);
  EXPECT_EQ(log, logged);
}

TEST(XlsxPackage, DamagedPackagesFailWithTheirReason) {
  // Messages are searched for as parts of the error, not compared whole.
  const std::vector<TBrokenCase> cases = {
      {"no workbook part", MakeZipPackage({{"content.xml", "<a/>"}}), "Defective internal structure of xlsx file."},
      {"not well-formed", OneSheetPackage(R"(<sheetData><row r="1"><c r="A1"><v>1</v></row></sheetData>)"),
       "xl/worksheets/sheet1.xml"},
      {"row number not an integer", OneSheetPackage(R"(<sheetData><row r="x"/></sheetData>)"), "not a valid integer"},
      // Which sheet an Id twice stands for is open (readers differ).
      {"a relationship Id twice",
       MakeZipPackage(
           {{"[Content_Types].xml", ContentTypes},
            {"xl/workbook.xml",
             WorkbookXml(R"(<sheet name="A" sheetId="1" r:id="rId1"/><sheet name="B" sheetId="2" r:id="rId1"/>)")},
            {"xl/_rels/workbook.xml.rels",
             Rels(Rel("rId1", "worksheet", "worksheets/sheet1.xml") + Rel("rId1", "worksheet", "worksheets/sheet2.xml"))},
            {"xl/worksheets/sheet1.xml", SheetXml("<sheetData/>")},
            {"xl/worksheets/sheet2.xml", SheetXml("<sheetData/>")}}),
       "The part \"xl/_rels/workbook.xml.rels\" of the package is damaged: it lists the relationship Id \"rId1\" twice."},
  };
  for (const TBrokenCase& c : cases) {
    TsWorkbook wb;
    // The second ErrorOf, which loads again, runs only to build the failure message: gtest
    // evaluates the streamed text only when the expectation fails.
    EXPECT_NE(ErrorOf([&] { LoadXlsx(wb, c.Package); }).find(c.Message), std::string::npos)
        << c.Name << ": " << ErrorOf([&] { LoadXlsx(wb, c.Package); });
  }
}

// A sheet's relationships are held to one target an Id as the workbook's
// are, whatever their types; and no part's text holds a byte that is not
// UTF-8, which would reach a cell as it is.
TEST(XlsxPackage, ASheetRelationshipIdTwiceOrAByteThatIsNotUtf8IsRefused) {
  const std::string link = R"(<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>x</t></is></c></row></sheetData>)"
                           R"(<hyperlinks><hyperlink ref="A1" r:id="rId1"/></hyperlinks>)";
  // TargetMode External marks a link to an address outside the package.
  const std::string web = " TargetMode=\"External\"";
  const auto withSheetRels = [&](const std::string& rels) {
    return MakeZipPackage({{"[Content_Types].xml", ContentTypes},
                           {"xl/workbook.xml", WorkbookXml(R"(<sheet name="S" sheetId="1" r:id="rId1"/>)")},
                           {"xl/_rels/workbook.xml.rels", Rels(Rel("rId1", "worksheet", "worksheets/sheet1.xml"))},
                           {"xl/worksheets/sheet1.xml", SheetXml(link)},
                           {"xl/worksheets/_rels/sheet1.xml.rels", Rels(rels)}});
  };
  const std::string twice = "of the package is damaged: it lists the relationship Id \"";
  const std::string sheetRels = "The part \"xl/worksheets/_rels/sheet1.xml.rels\" " + twice;
  // The offset of the first 0xFF byte of a part as the package holds it.
  const auto at = [](const std::string& part) { return std::to_string(part.find('\xFF')); };
  // strings repeats exactly the shared strings text that OneSheetPackage builds, so at() on it
  // gives the offset inside that part.
  const std::string strings = R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                              "<si><t>beta\xFF</t></si></sst>";
  const std::string sheet =
      SheetXml(R"(<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>beta)" "\xFF" "</t></is></c></row></sheetData>");
  const std::string workbook = WorkbookXml("<sheet name=\"S\xFF\" sheetId=\"1\" r:id=\"rId1\"/>");
  const std::string notUtf8 = "the byte 0xFF is not UTF-8.";
  const struct {
    const char* Name;
    std::string Package;
    std::string Message;
  } cases[] = {
      {"a link's Id twice",
       withSheetRels(Rel("rId1", "hyperlink", "https://a.example/", web) + Rel("rId1", "hyperlink", "https://b.example/", web)),
       sheetRels + "rId1\" twice."},
      {"an Id no link names twice",
       withSheetRels(Rel("rId1", "hyperlink", "https://a.example/", web) + Rel("rId2", "comments", "../c.xml") +
                     Rel("rId2", "drawing", "../d.xml")),
       sheetRels + "rId2\" twice."},
      {"a link's Id for another part too",
       withSheetRels(Rel("rId1", "comments", "../c.xml") + Rel("rId1", "hyperlink", "https://a.example/", web)),
       sheetRels + "rId1\" twice."},
      {"a shared string", OneSheetPackage(R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row></sheetData>)", "",
                                          "<si><t>beta\xFF</t></si>"),
       "XML error in the part \"xl/sharedStrings.xml\" at byte " + at(strings) + ": " + notUtf8},
      {"a sheet's inline string",
       MakeZipPackage({{"[Content_Types].xml", ContentTypes},
                       {"xl/workbook.xml", WorkbookXml(R"(<sheet name="S" sheetId="1" r:id="rId1"/>)")},
                       {"xl/_rels/workbook.xml.rels", Rels(Rel("rId1", "worksheet", "worksheets/sheet1.xml"))},
                       {"xl/worksheets/sheet1.xml", sheet}}),
       "XML error in the part \"xl/worksheets/sheet1.xml\" at byte " + at(sheet) + ": " + notUtf8},
      {"a sheet's name",
       MakeZipPackage({{"[Content_Types].xml", ContentTypes},
                       {"xl/workbook.xml", workbook},
                       {"xl/_rels/workbook.xml.rels", Rels(Rel("rId1", "worksheet", "worksheets/sheet1.xml"))},
                       {"xl/worksheets/sheet1.xml", SheetXml("<sheetData/>")}}),
       "XML error in the part \"xl/workbook.xml\" at byte " + at(workbook) + ": " + notUtf8},
  };
  // Each case must fail with its exact message; an Id given twice is refused whatever the types of
  // its relationships.
  for (const auto& c : cases) {
    TsWorkbook wb;
    EXPECT_EQ(ErrorOf([&] { LoadXlsx(wb, c.Package); }), c.Message) << c.Name;
  }
  // Each Id once: the link has its target.
  TsWorkbook wb;
  // With rId1 and rId2 each given once, the hyperlink on A1 takes its target.
  LoadXlsx(wb, withSheetRels(Rel("rId2", "comments", "../c.xml") + Rel("rId1", "hyperlink", "https://a.example/", web)));
  EXPECT_EQ(wb.WorksheetAt(0)->ReadHyperlink(wb.WorksheetAt(0)->LookupCell(0, 0)).Target, "https://a.example/");
}

// The package with the checksum of one member changed in both its headers.
std::string WithDamagedChecksum(std::string package, const std::string& member) {
  // Local file headers (PK 3 4) keep the name length at 26, the checksum at 14 and the name at 30;
  // central directory entries (PK 1 2) keep them at 28, 16 and 46, as the ZIP format lays them
  // out.
  for (const auto& [signature, nameLengthAt, crcAt, nameAt] :
       {std::tuple<std::string, size_t, size_t, size_t>{std::string("PK\x03\x04", 4), 26, 14, 30},
        std::tuple<std::string, size_t, size_t, size_t>{std::string("PK\x01\x02", 4), 28, 16, 46}}) {
    // Every signature found is tried, and the search resumes four bytes further on.
    for (size_t at = package.find(signature); at != std::string::npos; at = package.find(signature, at + 4)) {
      // The name length is a little-endian 16-bit value.
      const size_t nameLength = static_cast<unsigned char>(package[at + nameLengthAt]) +
                                256 * static_cast<unsigned char>(package[at + nameLengthAt + 1]);
      // Flipping the lowest checksum bit in both headers keeps them in agreement with each other,
      // so only a check against the data reveals the change.
      if (package.compare(at + nameAt, nameLength, member) == 0)
        PutLittleEndian32(package, at + crcAt, GetLittleEndian32(package, at + crcAt) ^ 1);
    }
  }
  return package;
}

TEST(XlsxPackage, DamagedSharedStringsAndCommentsFailLikeAWorksheet) {
  const std::string sheet = R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row></sheetData>)";
  TsWorkbook wb;
  const std::string good = OneSheetPackage(sheet, "", "<si><t>a</t></si>");
  // The good package loads first, so the failure comes from the changed checksum; the same
  // workbook object is then loaded again.
  LoadXlsx(wb, good);
  EXPECT_EQ(wb.WorksheetAt(0)->GetDisplayText(wb.WorksheetAt(0)->LookupCell(0, 0)), "a");
  // The checksum message is compared whole.
  EXPECT_EQ(ErrorOf([&] { LoadXlsx(wb, WithDamagedChecksum(good, "xl/sharedStrings.xml")); }),
            "The part \"xl/sharedStrings.xml\" of the ZIP package is damaged: its checksum does not match");
}

TEST(XlsxPackage, AFailedReadGivesTheReasonOfTheReaderMatchingTheContent) {
  // An empty registry is swapped in and the saved one put back at the end, so only the two formats
  // registered here compete for detection.
  auto saved = ExchangeSpreadFormatRegistry(nullptr);
  RegisterOOXMLFormat();
  RegisterOpenDocumentFormat();
  TempDir dir;
  for (const char* name : {"book.xlsx", "book.ods", "book.zip"}) {
    const std::string path = dir.File(name);
    // The xlsx bytes, which lack a </c>, are written under three names; whatever the extension,
    // the error carries the xlsx reader's reason and names the damaged part.
    WriteFileText(path, OneSheetPackage(R"(<sheetData><row r="1"><c r="A1"><v>1</v></row></sheetData>)"));
    TsWorkbook wb;
    const std::string error = ErrorOf([&] { wb.LoadFromFileAutoDetect(path); });
    EXPECT_TRUE(error.starts_with("\"" + path + "\" is not a valid spreadsheet file (Excel 2007+ XML: ")) << error;
    EXPECT_NE(error.find("xl/worksheets/sheet1.xml"), std::string::npos) << error;
  }
  ExchangeSpreadFormatRegistry(std::move(saved));
}

TEST(XlsxPackage, PackageCapsApply) {
  std::string rows;
  // 400 rows of about 30 bytes each make a sheet part well over the 4096-byte cap.
  for (int i = 1; i <= 400; ++i) rows += "<row r=\"" + std::to_string(i) + "\"><c><v>1</v></c></row>";
  // Styles parts of a font, a fill, a cell format and, in the larger one, a border.
  auto styles = [](bool border) {
    return std::string(R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                       R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>)"
                       R"(<fills count="1"><fill><patternFill patternType="none"/></fill></fills>)") +
           (border ? R"(<borders count="1"><border/></borders>)" : "") +
           R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0"/></cellXfs></styleSheet>)";
  };
  const std::string sheet = R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>)";
  const struct {
    const char* Name;
    // A plain function pointer; the lambdas of the cases capture nothing, so they convert to it.
    void (*Cap)(TsReadLimits&);
    std::string Package;
    std::string Error;  // the start of the error, or "(no error)"
  } cases[] = {
      {"a part larger than a part may be", [](TsReadLimits& l) { l.MaxPartSize = 4096; },
       OneSheetPackage("<sheetData>" + rows + "</sheetData>"), "The part \"xl/worksheets/sheet1.xml\""},
      {"a styles part of more records than the cap", [](TsReadLimits& l) { l.MaxStyleRecords = 3; },
       OneSheetPackage(sheet, "", "", styles(true)),
       "The part \"xl/styles.xml\" holds more than 3 style records (fonts, fills, borders, colours, number and cell "
       "formats), the limit of a read."},
      {"a styles part of as many records as the cap", [](TsReadLimits& l) { l.MaxStyleRecords = 3; },
       OneSheetPackage(sheet, "", "", styles(false)), "(no error)"},
  };
  // styles(true) holds 4 records and styles(false) 3, one on each side of a cap of 3: a part at
  // the cap passes.
  const TsReadLimits saved = DefaultReadLimits();
  for (const auto& c : cases) {
    TsReadLimits small = saved;
    // Each case starts from the saved limits and lowers one of them; the limits are restored
    // before the expectation.
    c.Cap(small);
    SetDefaultReadLimits(small);
    TsWorkbook wb;
    const std::string error = ErrorOf([&] { LoadXlsx(wb, c.Package); });
    SetDefaultReadLimits(saved);
    // Only the start of the error is checked, and "(no error)" matches only when nothing was
    // thrown.
    EXPECT_TRUE(error.starts_with(c.Error)) << c.Name << ": " << error;
  }
}

// A shared string and a cell's inline string are held to the cell limit of
// the text readers as their runs are joined, naming the string or the cell.
TEST(XlsxPackage, StringsAreHeldToTheCellLimitAsTheirRunsAreJoined) {
  // With a cap of 10 bytes, runs of 5 and 5 bytes pass, 5 and 6 fail, and a single 11-byte text
  // fails: the cap applies to the joined runs, and a string that exactly fills it passes.
  const std::string shared = "The shared string 1 of the part \"xl/sharedStrings.xml\" holds more than 10 bytes, "
                             "the read limit.";
  const std::string inCell = "The cell B1 of sheet \"S\" holds more than 10 bytes, the read limit.";
  // Shared string 1 is the one under test; index 0 is a short "a" for A1.
  const std::string sharedCells = R"(<c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)";
  const struct {
    std::string Cells;
    std::string SharedStrings;
    std::string Message;
  } cases[] = {
      {sharedCells, "<si><t>a</t></si><si><r><t>01234</t></r><r><rPr><b/></rPr><t>56789</t></r></si>", "(no error)"},
      {sharedCells, "<si><t>a</t></si><si><r><t>01234</t></r><r><rPr><b/></rPr><t>567890</t></r></si>", shared},
      {sharedCells, "<si><t>a</t></si><si><t>01234567890</t></si>", shared},
      {R"(<c r="A1"><v>1</v></c><c r="B1" t="inlineStr"><is><r><t>01234</t></r><r><t>56789</t></r></is></c>)", "",
       "(no error)"},
      {R"(<c r="A1"><v>1</v></c><c r="B1" t="inlineStr"><is><r><t>01234</t></r><r><t>567890</t></r></is></c>)", "",
       inCell},
      {R"(<c r="A1"><v>1</v></c><c r="B1" t="str"><f>A1</f><v>01234567890</v></c>)", "", inCell},
  };
  const TsReadLimits saved = DefaultReadLimits();
  TsReadLimits limits = saved;
  limits.MaxTextCellSize = 10;
  SetDefaultReadLimits(limits);
  // A formula's 11-byte text result breaks the cap with the same message as an inline string.
  for (const auto& c : cases) {
    TsWorkbook wb;
    EXPECT_EQ(ErrorOf([&] {
                LoadXlsx(wb, OneSheetPackage("<sheetData><row r=\"1\">" + c.Cells + "</row></sheetData>", "",
                                             c.SharedStrings));
              }),
              c.Message)
        << c.Cells << c.SharedStrings;
  }
  SetDefaultReadLimits(saved);
}

// Runs of a shared string start at their character (counted in code
// points); runs of one font share one workbook font.
TEST(XlsxPackage, RunsOfASharedStringStartAtTheirCharacter) {
  TsWorkbook wb;
  LoadXlsx(wb, OneSheetPackage(R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
                               R"(</row></sheetData>)", "",
                               R"(<si><r><t>été</t></r><r><rPr><b/></rPr><t>€</t></r>)"
                               R"(<r><rPr><i/></rPr><t>x</t></r><r><rPr><b/></rPr><t>yz</t></r></si>)"
                               R"(<si><r><rPr><sz val="20"/><rFont val="Courier"/></rPr><t>a</t></r>)"
                               R"(<t>über</t><r><rPr><b/></rPr><t>c</t></r></si>)"));
  TsWorksheet* sheet = wb.WorksheetAt(0);
  const TsRichTextParams& a = sheet->CellRichTextParams(*sheet->LookupCell(0, 0));
  // "été" is 3 characters but 5 UTF-8 bytes, so runs counted in characters from 1 put € at 4, x at
  // 5 and yz at 6.
  EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 0)), "été€xyz");
  // The first run has no properties and makes no entry, which leaves three.
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(std::vector<int32_t>({a[0].FirstIndex, a[1].FirstIndex, a[2].FirstIndex}), std::vector<int32_t>({4, 5, 6}));
  EXPECT_TRUE(wb.FontAt(a[0].FontIndex)->Style.Contains(fssBold));
  EXPECT_TRUE(wb.FontAt(a[1].FontIndex)->Style.Contains(fssItalic));
  // Both bold runs use one workbook font.
  EXPECT_EQ(a[2].FontIndex, a[0].FontIndex);
  // A text of the string itself after runs replaces theirs.
  const TsRichTextParams& b = sheet->CellRichTextParams(*sheet->LookupCell(0, 1));
  EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 1)), "überc");
  ASSERT_EQ(b.size(), 2u);
  // The Courier run keeps its start at 1 even though its "a" gives way to "über"; the bold "c"
  // starts at 5.
  EXPECT_EQ(b[0].FirstIndex, 1);
  EXPECT_EQ(wb.FontAt(b[0].FontIndex)->FontName, "Courier");
  EXPECT_EQ(wb.FontAt(b[0].FontIndex)->Size, 20.0f);
  EXPECT_EQ(b[1].FirstIndex, 5);
  // The bold font of this string is the same font as in the first string.
  EXPECT_EQ(b[1].FontIndex, a[0].FontIndex);
}

// A shared string with runs in many cells, on many sheets, is held once:
// each cell shows it with its runs, each copy counts against its sheet's
// text limit, and the workbook's text table holds the text once.
TEST(XlsxPackage, ASharedStringWithRunsIsHeldOnceForAllItsCells) {
  const std::string text(2 << 20, 't');  // a text of 2 MiB
  std::string row;
  // Ten cells, A1 to J1, all name string 0.
  for (char col = 'A'; col <= 'J'; ++col) row += std::string("<c r=\"") + col + "1\" t=\"s\"><v>0</v></c>";
  TsWorkbook wb;
  LoadXlsx(wb, OneSheetPackage("<sheetData><row r=\"1\">" + row + "</row></sheetData>", "",
                               "<si><r><rPr><b/></rPr><t>b</t></r><r><t>" + text + "</t></r></si>"));
  TsWorksheet* sheet = wb.WorksheetAt(0);
  for (uint32_t col = 0; col < 10; ++col) {
    const TCell* cell = sheet->LookupCell(0, col);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(sheet->GetDisplayText(cell), "b" + text);
    ASSERT_EQ(sheet->CellRichTextParams(*cell).size(), 1u);
    // All ten cells share one run list object, compared by its address.
    EXPECT_EQ(&sheet->CellRichTextParams(*cell), &sheet->CellRichTextParams(*sheet->LookupCell(0, 0)));
  }
  // Nine copies are counted, the ten cells less the first; each counts the text with its leading
  // "b" and the bytes of one run.
  EXPECT_EQ(sheet->CellTextBytes(), 9 * (text.size() + 1 + TsWorksheet::RunBytes(1)));
  // The 2 MiB text, held once, keeps the table under 4 MiB, where ten copies would pass 20 MiB.
  EXPECT_LT(wb.SharedStrings().MemoryUsed(), size_t{4} << 20);
}

// A link over a range (Excel's of a merged cell or a selection,
// Spreadsheet::WriteExcel's write_url_range) gives none of the range's
// empty cells its address as a text; a link of one empty cell shows it.
TEST(XlsxPackage, ALinkOverARangeGivesItsEmptyCellsNoText) {
  const std::string sheet = SheetXml(
      R"(<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>Click</t></is></c></row></sheetData>)"
      R"(<mergeCells><mergeCell ref="A1:C1"/></mergeCells>)"
      R"(<hyperlinks><hyperlink ref="A1:C1" r:id="rId1"/><hyperlink ref="A3:B4" location="Sheet2!A1"/>)"
      R"(<hyperlink ref="E1" r:id="rId2"/></hyperlinks>)");
  // There is no content types part, and the package loads without it.
  const std::string pkg = MakeZipPackage(
      {{"xl/workbook.xml", WorkbookXml(R"(<sheet name="S" sheetId="1" r:id="rId1"/>)")},
       {"xl/_rels/workbook.xml.rels", Rels(Rel("rId1", "worksheet", "worksheets/sheet1.xml"))},
       {"xl/worksheets/sheet1.xml", sheet},
       {"xl/worksheets/_rels/sheet1.xml.rels",
        Rels(Rel("rId1", "hyperlink", "https://example.com/x", " TargetMode=\"External\"") +
             Rel("rId2", "hyperlink", "https://example.com/e", " TargetMode=\"External\""))}});
  TsWorkbook wb;
  LoadXlsx(wb, pkg);
  TsWorksheet* s = wb.WorksheetAt(0);
  EXPECT_EQ(s->GetDisplayText(s->LookupCell(0, 0)), "Click");
  // Each empty cell under a range link has no text but still carries the link.
  for (const char* ref : {"B1", "C1", "A3", "B3", "A4", "B4"}) {
    uint32_t r, c;
    TryParseCellText(ref, r, c);
    EXPECT_EQ(s->GetDisplayText(s->LookupCell(r, c)), "") << ref;
    EXPECT_NE(s->ReadHyperlink(s->LookupCell(r, c)).Target, "") << ref;
  }
  // A single empty cell with a link shows the link's target.
  EXPECT_EQ(s->GetDisplayText(s->LookupCell(0, 4)), "https://example.com/e");
}

TEST(XlsxPackage, LinksCommentsViewsAndPageSetup) {
  const std::string sheet = SheetXml(
      R"(<sheetPr><tabColor rgb="FF00B050"/></sheetPr><sheetViews><sheetView zoomScale="150" tabSelected="1">)"
      R"(<pane xSplit="1" ySplit="2" state="frozen"/><selection activeCell="C3"/></sheetView></sheetViews>)"
      R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>)"
      R"(<sheetProtection sheet="1" formatCells="0"/>)"
      R"(<hyperlinks><hyperlink ref="B1" r:id="rId1"/><hyperlink ref="C1:D2" location="Sheet2!A1"/></hyperlinks>)"
      R"(<pageSetup paperSize="8" orientation="landscape" firstPageNumber="3"/>)"
      R"(<headerFooter><oddHeader>a&#10;b</oddHeader></headerFooter>)");
  const std::string pkg = MakeZipPackage(
      {{"xl/workbook.xml",
        WorkbookXml(R"(<sheet name="S" sheetId="1" r:id="rId1"/>)") },
       {"xl/_rels/workbook.xml.rels", Rels(Rel("rId1", "worksheet", "worksheets/sheet1.xml"))},
       {"xl/worksheets/sheet1.xml", sheet},
       {"xl/worksheets/_rels/sheet1.xml.rels",
        Rels(Rel("rId1", "hyperlink", "https://example.com/x", " TargetMode=\"External\"") +
             Rel("rId2", "comments", "../comments1.xml"))},
       {"xl/comments1.xml",
        R"(<comments xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><commentList>)"
        R"(<comment ref="A1"><text><r><t>me:</t></r><r><t xml:space="preserve">)"
        "\n"
        R"(hello</t></r></text></comment></commentList></comments>)"}});
  TsWorkbook wb;
  LoadXlsx(wb, pkg);
  TsWorksheet* s = wb.WorksheetAt(0);
  // The tab colour FF00B050 comes back as 0x50B000: the alpha byte is dropped and red sits in the
  // lowest byte.
  EXPECT_EQ(s->TabColor(), 0x50B000u);
  // zoomScale 150 becomes a factor of 1.5.
  EXPECT_DOUBLE_EQ(s->ZoomFactor(), 1.5);
  EXPECT_TRUE(s->Options.Contains(soFrozenPanes));
  // The frozen panes take one column and two rows, from xSplit and ySplit.
  EXPECT_EQ(s->LeftPaneWidth, 1u);
  EXPECT_EQ(s->TopPaneHeight, 2u);
  // The active cell C3 is row 2 and column 2, counted from zero.
  EXPECT_EQ(s->ActiveCellRow(), 2);
  EXPECT_EQ(s->ActiveCellCol(), 2);
  EXPECT_TRUE(s->Options.Contains(soProtected));
  // B1 has no cell in sheetData, so its display text is the link's target.
  EXPECT_EQ(s->GetDisplayText(s->LookupCell(0, 1)), "https://example.com/x");
  for (const char* ref : {"C1", "D1", "C2", "D2"}) {
    uint32_t r, c;
    TryParseCellText(ref, r, c);
    // A link to a place inside the workbook gains a leading #, and each cell of C1:D2 carries it.
    EXPECT_EQ(s->ReadHyperlink(s->LookupCell(r, c)).Target, "#Sheet2!A1") << ref;
  }
  // The comment's runs are joined, and the newline kept by xml:space becomes CR LF.
  EXPECT_EQ(s->ReadComment(s->LookupCell(0, 0)), "me:\r\nhello");
  // Paper size 8 of the standard's list gives a page 297 wide.
  EXPECT_DOUBLE_EQ(s->PageLayout().PageWidth, 297);
  EXPECT_EQ(s->PageLayout().Orientation, spoLandscape);
  EXPECT_EQ(s->PageLayout().StartPageNumber, 3);
  // firstPageNumber is read, but without useFirstPageNumber the option stays off.
  EXPECT_FALSE(s->PageLayout().Options.Contains(ploUseStartPageNumber));
  // The &#10; newline in the header also becomes CR LF.
  EXPECT_EQ(s->PageLayout().GetHeaders(1), "a\r\nb");
}

}  // namespace

namespace {

// A colour scheme of five slots: dk1 and lt1 as system colours with their last values, then dk2,
// lt2 and accent1.
const char* ThemeXml =
    R"(<?xml version="1.0"?><a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:themeElements>)"
    R"(<a:clrScheme name="x"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>)"
    R"(<a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1><a:dk2><a:srgbClr val="1F497D"/></a:dk2>)"
    R"(<a:lt2><a:srgbClr val="EEECE1"/></a:lt2><a:accent1><a:srgbClr val="4F81BD"/></a:accent1></a:clrScheme>)"
    R"(</a:themeElements></a:theme>)";

// Fonts 0-5 with colours given every way (white space between the font
// elements, which must not shift their indexes); fills none, gray125, a solid red,
// a pattern outside the list and a gradient; one border.
const char* ColourStylesXml =
    R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts>)"
    R"(<font><sz val="11"/><name val="Calibri"/></font>
       <font><b/><u val="none"/><sz val="12"/><color theme="1"/><name val="Arial"/></font>
       <font><i val="0"/><sz val="10"/><color theme="0"/><name val="Arial"/></font>
       <font><sz val="10"/><color indexed="10"/><name val="Arial"/></font>
       <font><sz val="10"/><color rgb="FF00B050"/><name val="Arial"/></font>
       <font><sz val="10"/><color theme="4" tint="-0.25"/><name val="Arial"/><vertAlign val="superscript"/></font>)"
    R"(</fonts><fills><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>)"
    R"(<fill><patternFill patternType="solid"><fgColor rgb="FFFF0000"/><bgColor indexed="64"/></patternFill></fill>)"
    R"(<fill><patternFill patternType="darkGrid"><fgColor indexed="65"/></patternFill></fill>)"
    R"(<fill><gradientFill><stop position="0"><color rgb="FF0000FF"/></stop></gradientFill></fill></fills>)"
    R"(<borders><border/><border diagonalUp="1"><left style="thick"><color rgb="FF00FF00"/></left><right style="none"/>)"
    R"(<diagonal style="dashDot"/></border></borders><cellXfs>)"
    R"(<xf fontId="0" fillId="0" borderId="0"/><xf fontId="1" fillId="1" borderId="1"/>)"
    R"(<xf fontId="2" fillId="2" borderId="0" applyAlignment="1"><alignment horizontal="center" vertical="top" wrapText="1" textRotation="90"/></xf>)"
    R"(<xf fontId="3" fillId="3" borderId="0" applyProtection="1"><protection locked="0" hidden="1"/></xf>)"
    R"(<xf fontId="4" fillId="4" borderId="0"/><xf fontId="5" fillId="0" borderId="0"/></cellXfs></styleSheet>)";

TEST(XlsxStyles, FontsFillsBordersAlignmentAndColours) {
  std::string row = "<row r=\"1\">";
  // Cells A1 to F1 use xfs 0 to 5 in turn.
  for (int i = 0; i < 6; ++i)
    row += "<c r=\"" + std::string(1, static_cast<char>('A' + i)) + "1\" s=\"" + std::to_string(i) + "\"><v>1</v></c>";
  row += "</row>";
  const std::string pkg = MakeZipPackage(
      {{"xl/workbook.xml", WorkbookXml(R"(<sheet name="S" sheetId="1" r:id="rId1"/>)")},
       {"xl/_rels/workbook.xml.rels", Rels(Rel("rId1", "worksheet", "worksheets/sheet1.xml"))},
       {"xl/theme/theme1.xml", ThemeXml},
       {"xl/styles.xml", ColourStylesXml},
       {"xl/worksheets/sheet1.xml", SheetXml("<sheetData>" + row + "</sheetData>")}});
  TsWorkbook wb;
  LoadXlsx(wb, pkg);
  TsWorksheet* s = wb.WorksheetAt(0);
  // fmt gives the cell format of a row-1 cell by its column; font copies the font that this format
  // names.
  auto fmt = [&](uint32_t col) { return wb.CellFormatAt(s->LookupCell(0, col)->FormatIndex); };
  auto font = [&](uint32_t col) { return *wb.FontAt(fmt(col).FontIndex); };

  EXPECT_EQ(wb.DefaultFontObject()->FontName, "Calibri");
  // theme 1 is dk1 (the first four swap in pairs), theme 0 lt1.
  EXPECT_EQ(font(1).Color, 0x000000u);
  EXPECT_EQ(font(1).Style, (TsFontStyles{fssBold, fssUnderline}));
  EXPECT_EQ(font(1).Size, 12.0f);
  EXPECT_EQ(font(2).Color, 0xFFFFFFu);
  // i val="0" turns italic off.
  EXPECT_FALSE(font(2).Style.Contains(fssItalic));
  TsPalette palette;
  palette.AddBuiltinColors();
  palette.AppendStandardExcelColors();
  // Indexed colour 10 is looked up in a palette of the built-in and standard colours, built here
  // the same way.
  EXPECT_EQ(font(3).Color, palette.ColorAt(10));
  EXPECT_EQ(font(4).Color, 0x50B000u);
  // Theme 4 is accent1, 4F81BD, darkened by a tint of -0.25.
  EXPECT_EQ(font(5).Color, ApplyColorTint(RGBToColor(0x4F81BD), -0.25));
  EXPECT_EQ(font(5).Position, fpSuperscript);

  // gray125 maps to fsGray12; border 1's thick green left edge sets cbWest, its right edge of
  // style none sets nothing, and diagonalUp with dashDot sets cbDiagUp.
  EXPECT_EQ(fmt(1).Background.Style, fsGray12);
  EXPECT_TRUE(fmt(1).Border.Contains(cbWest));
  EXPECT_TRUE(fmt(1).Border.Contains(cbDiagUp));
  EXPECT_FALSE(fmt(1).Border.Contains(cbEast));
  EXPECT_EQ(fmt(1).BorderStyles[cbWest].LineStyle, lsThick);
  EXPECT_EQ(fmt(1).BorderStyles[cbWest].Color, 0x00FF00u);
  EXPECT_EQ(fmt(1).BorderStyles[cbDiagUp].LineStyle, lsDashDot);

  EXPECT_EQ(fmt(2).Background.Style, fsSolidFill);
  // The solid red fgColor FFFF0000 comes back as 0x0000FF, red in the lowest byte.
  EXPECT_EQ(fmt(2).Background.FgColor, 0x0000FFu);
  EXPECT_EQ(fmt(2).HorAlignment, haCenter);
  EXPECT_EQ(fmt(2).VertAlignment, vaTop);
  // textRotation 90 is a quarter turn counterclockwise.
  EXPECT_EQ(fmt(2).TextRotation, rt90DegreeCounterClockwiseRotation);
  EXPECT_TRUE(fmt(2).UsedFormattingFields.Contains(uffWordWrap));

  // A pattern outside the list gives colours but no style.
  EXPECT_FALSE(fmt(3).UsedFormattingFields.Contains(uffBackground));
  // locked="0" with hidden="1" leaves only the hiding of formulas.
  EXPECT_EQ(fmt(3).Protection, TsCellProtections{cpHideFormulas});
  // A gradient fill gives no background either.
  EXPECT_FALSE(fmt(4).UsedFormattingFields.Contains(uffBackground));
}

}  // namespace
