// The HTML table reader: the LibreOffice-made fixture against LibreOffice's
// own display texts, the table structure (spans, nesting, left-out end
// tags), typed values, encodings, and the formatting of cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "app/SysUtils.h"
#include "sheet/MemoryStream.h"
#include "sheet/SheetTestSupport.h"
#include "sheet/SheetUtils.h"
#include "sheet/UntypedReading.h"
#include "sheet/Workbook.h"
#include "sheet/formats/csv/CSVParser.h"
#include "sheet/formats/csv/CSVReader.h"
#include "sheet/formats/html/HTMLReader.h"
#include "support/TempDir.h"

namespace {

// Folder of the HTML fixtures and of the CSV files that hold the texts expected of them, under the
// test data root that the build passes in as a macro.
const std::string DataDir = std::string(TALLOWIN_TEST_DATA) + "/html/";

// Reads a string of HTML into wb the way a load does. The workbook is prepared and put into
// reading state before the reader sees the stream, and reading is ended after it, so cells, merges
// and the error log are in place when the helper returns.
void ReadHtml(TsWorkbook& wb, const std::string& html) {
  wb.PrepareBeforeReading();
  wb.BeginReading();
  TsHTMLReader reader(wb);
  TsMemoryStream stream(html);
  reader.ReadFromStream(stream, {}, {});
  wb.EndReading(true);
}

// Gives the display text of one cell, or "(none)" when the sheet holds no cell there, so a missing
// cell and a cell of empty text compare differently.
std::string Shown(const TsWorksheet* sheet, uint32_t row, uint32_t col) {
  const TCell* cell = sheet->LookupCell(row, col);
  return cell ? sheet->GetDisplayText(cell) : "(none)";
}

// Every cell of the sheet as "A1=text", in row order.
std::string Dump(const TsWorksheet* sheet) {
  // Addresses are relative A1 style, and entries are joined by "; " with nothing before the first,
  // so two cells give "A1=a; B1=b".
  std::string out;
  for (const TCell* cell : sheet->Cells().WholeEnumerator()) {
    if (!out.empty()) out += "; ";
    out += FormatCellAddress(cell->Row, cell->Col, rfAllRel) + "=" + sheet->GetDisplayText(cell);
  }
  return out;
}

// The cells that show a value, as Dump lists them (merged places are blank).
std::string DumpValued(const TsWorksheet* sheet) {
  // A cell whose display text is empty is skipped before the separator is added, so the list never
  // holds an empty entry or a doubled "; ".
  std::string out;
  for (const TCell* cell : sheet->Cells().WholeEnumerator()) {
    const std::string text = sheet->GetDisplayText(cell);
    if (text.empty()) continue;
    if (!out.empty()) out += "; ";
    out += FormatCellAddress(cell->Row, cell->Col, rfAllRel) + "=" + text;
  }
  return out;
}

// Wraps row markup in a whole page with one table, so Table("<tr><td>a</td></tr>") reads to a
// single sheet with A1=a.
std::string Table(const std::string& body) { return "<html><body><table>" + body + "</table></body></html>"; }

// Sets the table choice for one test.
class TTableIndex {
public:
  // Writes the zero-based table choice into the shared HTML parameters that the reader consults.
  // The destructor puts -1 back when the scope ends, even when an ASSERT leaves the test early, so
  // the choice cannot carry into later tests.
  explicit TTableIndex(int32_t index) { HTMLParams().TableIndex = index; }
  ~TTableIndex() { HTMLParams().TableIndex = -1; }
};

// Reads a three-table fixture and checks each sheet against a CSV of its expected texts, one CSV
// per sheet. The sheets are named "Table #1" to "Table #3" in document order.
TEST(HtmlFixture, LibreOfficeTablesShowLibreOfficesTexts) {
  TsWorkbook wb;
  ReadHtml(wb, ReadFileText(DataDir + "tables.html"));
  const char* sheets[] = {"Values", "Layout", "Second"};
  ASSERT_EQ(wb.SheetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const TsWorksheet* sheet = wb.WorksheetAt(i);
    EXPECT_EQ(sheet->Name(), Format("Table #%d", i + 1));
    const std::string csv = ReadFileText(DataDir + "tables-" + sheets[i] + ".csv");
    ASSERT_FALSE(csv.empty()) << sheets[i];
    // The CSV is read cell by cell with a comma delimiter and "\n" line ends. Each CSV cell's row
    // and column address the sheet directly, and a place with no sheet cell is compared as an
    // empty text.
    TCSVParser parser;
    parser.ChangeDelimiter(',');
    parser.LineEnding = "\n";
    parser.AttachBytes(csv);
    int compared = 0;
    while (parser.ReadNextCell()) {
      const auto row = static_cast<uint32_t>(parser.CurrentRow());
      const auto col = static_cast<uint32_t>(parser.CurrentCol());
      const TCell* cell = sheet->LookupCell(row, col);
      const std::string shown = cell ? sheet->GetDisplayText(cell) : "";
      EXPECT_EQ(shown, parser.CurrentCellText()) << sheets[i] << " " << FormatCellAddress(row, col, rfAllRel);
      ++compared;
    }
    // Guards against a CSV that parses to no cells, which would let the loop pass without
    // comparing anything.
    EXPECT_GT(compared, 0);
  }
  // Three decimals after a point could also be a thousands group: the guess
  // is logged, the value stored.
  ASSERT_EQ(wb.ErrorMsg().Count(), 2) << wb.ErrorMsg().Text();
  // Of the two logged messages only the first is pinned down: the "2.500" of cell B6 is taken with
  // a decimal point.
  EXPECT_EQ(wb.ErrorMsg()[0], "Cell B6: Assuming usage of decimal separator in \"2.500\".");

  // Row and column are zero-based here: (1,1) is B2 and (11,1) is B12, whose "007" stays text so
  // its leading zeros are kept.
  const TsWorksheet* values = wb.WorksheetAt(0);
  EXPECT_EQ(values->LookupCell(1, 1)->ContentKind, ckNumber);
  EXPECT_EQ(values->LookupCell(8, 1)->ContentKind, ckDateTime);
  EXPECT_EQ(values->LookupCell(11, 1)->ContentKind, ckText);  // "007"
  EXPECT_EQ(values->LookupCell(12, 1)->ContentKind, ckBoolean);

  TsWorksheet* layout = wb.WorksheetAt(1);
  uint32_t r1, c1, r2, c2;
  // FindMergedRange fills in the corners of the range holding the cell: A1:B1 comes from a colspan
  // of 2, and A2:A3 from a rowspan of 2.
  ASSERT_TRUE(layout->FindMergedRange(layout->LookupCell(0, 0), r1, c1, r2, c2));
  EXPECT_EQ(FormatCellRange(r1, c1, r2, c2, rfAllRel, false), "A1:B1");
  ASSERT_TRUE(layout->FindMergedRange(layout->LookupCell(1, 0), r1, c1, r2, c2));
  EXPECT_EQ(FormatCellRange(r1, c1, r2, c2, rfAllRel, false), "A2:A3");
  // The link's target is decoded ("&amp;" in the attribute).
  EXPECT_EQ(layout->ReadHyperlink(layout->LookupCell(4, 0)).Target, "https://example.org/page?a=1&b=2");

  // Bold blue on yellow with red borders.
  const TsCellFormat fmt = wb.CellFormatAt(layout->LookupCell(5, 0)->FormatIndex);
  // Fill and borders come from the cell's format record, while bold and colour are read from the
  // first rich-text run of the cell's text.
  EXPECT_EQ(fmt.Background.Style, fsSolidFill);
  EXPECT_EQ(fmt.Background.FgColor, ColorTextToColor("#FFFF00"));
  EXPECT_EQ(fmt.Border, (TsCellBorders{cbNorth, cbWest, cbEast, cbSouth}));
  EXPECT_EQ(fmt.BorderStyles[cbSouth].LineStyle, lsThin);
  EXPECT_EQ(fmt.BorderStyles[cbSouth].Color, ColorTextToColor("#ff0000"));
  const TsRichTextParams& runs = layout->CellRichTextParams(*layout->LookupCell(5, 0));
  ASSERT_FALSE(runs.empty());
  const TsFont* first = wb.FontAt(runs[0].FontIndex);
  EXPECT_TRUE(first->Style.Contains(fssBold));
  EXPECT_EQ(first->Color, ColorTextToColor("#0000FF"));
}

// One parameterised case. Cells is the expected Dump of the first sheet, and Name both labels
// failures and, reduced to letters and digits, names the generated test.
struct THtmlCase {
  const char* Name;
  std::string Html;
  std::string Cells;  // Dump of the first sheet
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const THtmlCase& c, std::ostream* os) { *os << c.Name; }

class HtmlCases : public ::testing::TestWithParam<THtmlCase> {};

// Each case reads into a fresh workbook, and only the first sheet is compared, so every case needs
// at least one table.
TEST_P(HtmlCases, Cells) {
  const THtmlCase& c = GetParam();
  TsWorkbook wb;
  ReadHtml(wb, c.Html);
  ASSERT_GE(wb.SheetCount(), 1);
  EXPECT_EQ(Dump(wb.WorksheetAt(0)), c.Cells) << c.Name;
}

// Each case traces where cells land. For the overlapping spans, A1 spans A1:A3 and B1 spans B1:C2,
// so C lands in D1 and row 2's D in D2. In row 3, A3 is taken, E spans B3:C4 and F goes to D3. In
// row 4, A is free again, so G lands in A4, B4:C4 are taken and H goes to D4. A cell holding only
// <br> makes no sheet cell, so C1 is missing from that case's Dump.
INSTANTIATE_TEST_SUITE_P(
    Structure, HtmlCases,
    ::testing::Values(
        THtmlCase{"colspan merges and moves the next cell",
                  Table("<tr><td colspan=2>A</td><td>B</td></tr><tr><td>C</td><td>D</td></tr>"),
                  "A1=A; C1=B; A2=C; B2=D"},
        THtmlCase{"rowspan: the next row's first cell moves past it",
                  Table("<tr><td rowspan=2>A</td><td>B</td></tr><tr><td>C</td></tr>"), "A1=A; B1=B; B2=C"},
        THtmlCase{"an empty cell with colspan keeps the later cells in their columns",
                  Table("<tr><td>a</td><td>b</td><td>c</td><td>d</td><td>e</td></tr>"
                        "<tr><td colspan=3></td><td>x</td><td>y</td></tr>"),
                  "A1=a; B1=b; C1=c; D1=d; E1=e; D2=x; E2=y"},
        THtmlCase{"overlapping spans of different lengths: later cells move past each, in any order",
                  Table("<tr><td rowspan=3>A</td><td colspan=2 rowspan=2>B</td><td>C</td></tr>"
                        "<tr><td>D</td></tr>"
                        "<tr><td colspan=2 rowspan=2>E</td><td>F</td></tr>"
                        "<tr><td>G</td><td>H</td></tr>"),
                  "A1=A; B1=B; D1=C; D2=D; B3=E; D3=F; A4=G; D4=H"},
        THtmlCase{"an empty cell with rowspan keeps the next row's cells in their columns",
                  Table("<tr><td rowspan=2></td><td>b1</td></tr><tr><td>b2</td></tr>"), "B1=b1; B2=b2"},
        THtmlCase{"a link's text gets no trailing blank",
                  Table("<tr><td><a href=\"x\">Link</a></td><td><a href=\"y\">1</a>2</td></tr>"), "A1=Link; B1=12"},
        THtmlCase{"line breaks and paragraphs",
                  Table("<tr><td>a<br>b</td><td><p>a</p><p>b</p></td><td><br></td><td>c<br/></td></tr>"),
                  "A1=a\nb; B1=a\n\nb; D1=c"},
        THtmlCase{"white space of the markup folded and trimmed, entities decoded",
                  Table("<tr><td>  a \n\t b  </td><td>&amp;&lt;&eacute;&#8364;&#x41;&nbsp;</td>"
                        "<td>\n    42\n  </td><td>x <b>y</b> z</td></tr>"),
                  "A1=a b; B1=&<é€A\xC2\xA0; C1=42; D1=x y z"},
        THtmlCase{"typed values", Table("<tr><td>12.5</td><td>TRUE</td><td>2024-03-05</td><td>007</td><td>x</td></tr>"),
                  "A1=12.5; B1=TRUE; C1=2024-03-05; D1=007; E1=x"},
        THtmlCase{"left-out end tags of cells and rows end the cell",
                  Table("<tr><td>a<td>b<tr><td>c</table>"), "A1=a; B1=b; A2=c"},
        THtmlCase{"text outside cells and tags outside tables are dropped",
                  "<p>before</p><td>no table</td><table>text<tr>row text<td>in</td></tr></table>after", "A1=in"},
        THtmlCase{"a cell before the first row tag is in the first row", Table("<td>a</td><tr><td>b</td></tr>"),
                  "A1=a; A2=b"},
        THtmlCase{"comments and scripts do not make cells",
                  Table("<tr><td>a<!-- <td>x</td> --></td><td>b</td></tr>"), "A1=a; B1=b"}),
    [](const ::testing::TestParamInfo<THtmlCase>& info) {
      // gtest test names may hold only letters, digits and underscores, so every other character
      // is dropped: "typed values" becomes "typedvalues".
      std::string name;
      for (const char* p = info.param.Name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

// Each text is read alone into A1 and must come back with the display text and content kind given.
// Numbers keep their grouping, sign, percent, currency and trailing zeros as written, "true" is
// shown as "TRUE", and "007", the 19-digit number and "12 apples" stay text.
TEST(HtmlReader, TypedValuesKeepTheirLook) {
  const struct {
    const char* Text;
    const char* Shown;
    TCellContentKind Kind;
  } cases[] = {
      {"12.5", "12.5", ckNumber},          {"-0.50", "-0.50", ckNumber},     {"1,234.50", "1,234.50", ckNumber},
      {"12%", "12%", ckNumber},            {"1,234", "1,234", ckNumber},     {"$1,234", "$1,234", ckNumber},
      {"-1,234,567", "-1,234,567", ckNumber}, {"2.500", "2.500", ckNumber},            {"$5.00", "$5.00", ckNumber},     {"2024-03-05", "2024-03-05", ckDateTime},
      {"08:05:09", "08:05:09", ckDateTime}, {"TRUE", "TRUE", ckBoolean},      {"FALSE", "FALSE", ckBoolean},
      {"true", "TRUE", ckBoolean},            {"007", "007", ckText},           {"1234567890123456789", "1234567890123456789", ckText},
      {"12 apples", "12 apples", ckText},
  };
  // A fresh workbook per case keeps the formats and log messages of one case out of the next.
  for (const auto& c : cases) {
    TsWorkbook wb;
    ReadHtml(wb, Table(std::string("<tr><td>") + c.Text + "</td></tr>"));
    const TsWorksheet* sheet = wb.WorksheetAt(0);
    const TCell* cell = sheet->LookupCell(0, 0);
    ASSERT_NE(cell, nullptr) << c.Text;
    EXPECT_EQ(sheet->GetDisplayText(cell), c.Shown) << c.Text;
    EXPECT_EQ(cell->ContentKind, c.Kind) << c.Text;
  }
}

// The inner table becomes a sheet of its own, numbered after the outer one. Its text leaves the
// outer cell, which joins what stands before and after it into "beforeafter". The outer table goes
// on past the inner end tag to C1 and row 2.
TEST(HtmlReader, NestedTableDoesNotEndTheOuterOne) {
  TsWorkbook wb;
  ReadHtml(wb, Table("<tr><td>a</td><td>before<table><tr><td>inner</td></tr></table>after</td><td>c</td></tr>"
                     "<tr><td>d</td></tr>"));
  ASSERT_EQ(wb.SheetCount(), 2);
  EXPECT_EQ(wb.WorksheetAt(0)->Name(), "Table #1");
  EXPECT_EQ(Dump(wb.WorksheetAt(0)), "A1=a; B1=beforeafter; C1=c; A2=d");
  EXPECT_EQ(wb.WorksheetAt(1)->Name(), "Table #2");
  EXPECT_EQ(Dump(wb.WorksheetAt(1)), "A1=inner");
}

// Index 1 reads only the second table, and the sheet keeps the number the table has in the
// document, "Table #2".
TEST(HtmlReader, TableIndexReadsOnlyThatTable) {
  const std::string html = Table("<tr><td>first</td></tr>") + "<table><tr><td>second</td></tr></table>";
  {
    TTableIndex index(1);
    TsWorkbook wb;
    ReadHtml(wb, html);
    ASSERT_EQ(wb.SheetCount(), 1);
    EXPECT_EQ(wb.WorksheetAt(0)->Name(), "Table #2");
    EXPECT_EQ(Dump(wb.WorksheetAt(0)), "A1=second");
  }
  {
    // A skipped table nested in the chosen one stays out of it.
    TTableIndex index(0);
    TsWorkbook wb;
    ReadHtml(wb, Table("<tr><td>a<table><tr><td>x</td><td>y</td></tr></table></td><td>b</td></tr>"));
    ASSERT_EQ(wb.SheetCount(), 1);
    // The inner table's x and y go nowhere: the outer cell keeps only its own a, and b stays in B1
    // instead of being pushed right.
    EXPECT_EQ(Dump(wb.WorksheetAt(0)), "A1=a; B1=b");
  }
  {
    // The document holds two tables, so index 5 finds none and the read ends with the single
    // "Dummy" sheet.
    TTableIndex index(5);
    TsWorkbook wb;
    ReadHtml(wb, html);
    ASSERT_EQ(wb.SheetCount(), 1);
    EXPECT_EQ(wb.WorksheetAt(0)->Name(), "Dummy");
  }
}

// A page with no table still yields one sheet, named "Dummy" and holding no cells, plus exactly
// one logged message.
TEST(HtmlReader, NoTableGivesDummySheetAndLogsIt) {
  TsWorkbook wb;
  ReadHtml(wb, "<html><body><p>nothing here</p></body></html>");
  ASSERT_EQ(wb.SheetCount(), 1);
  EXPECT_EQ(wb.WorksheetAt(0)->Name(), "Dummy");
  EXPECT_EQ(wb.WorksheetAt(0)->Cells().Count(), 0u);
  ASSERT_EQ(wb.ErrorMsg().Count(), 1);
  EXPECT_EQ(wb.ErrorMsg()[0], "Requested table not found, or no tables in html file");
}

// A NUL character is left out of the text, and the log names the cell.
TEST(HtmlReader, NulCharactersAreLeftOutAndTheCellNamed) {
  TsWorkbook wb;
  // The length 34 is passed so the string keeps the NUL and the markup after it; built from the
  // literal alone, the string would end at "al".
  ReadHtml(wb, Table(std::string("<tr><td>1</td><td>al\0pha</td></tr>", 34)));
  TsWorksheet* sheet = wb.WorksheetAt(0);
  EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 1)), "alpha");
  ASSERT_EQ(wb.ErrorMsg().Count(), 1);
  // The message names the cell with its sheet, as in "Table #1!B1", so the log points to the exact
  // place.
  EXPECT_EQ(wb.ErrorMsg()[0], "Error reading cell " + sheet->Name() + "!B1: its text holds a NUL character, which is left out.");
}

TEST(HtmlReader, SpanThatIsNoNumberEndsTheRead) {
  TsWorkbook wb;
  // The non-numeric colspan throws EConvertError out of the read, so the helper's EndReading is
  // never reached.
  EXPECT_THROW(ReadHtml(wb, Table("<tr><td colspan=\"two\">a</td></tr>")), EConvertError);
}

TEST(HtmlReader, SpansAreCappedAtHtmlsLimits) {
  TsWorkbook wb;
  // A colspan of 99999 is cut to 1000 columns, A to ALL, and the rowspan of 99999 to the table's
  // two rows. The second row's colspan -3 and rowspan 0 are read without an error.
  ReadHtml(wb, Table("<tr><td colspan=99999 rowspan=99999>a</td><td>b</td></tr>"
                     "<tr><td colspan=-3 rowspan=0>c</td></tr>"));
  TsWorksheet* sheet = wb.WorksheetAt(0);
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(sheet->FindMergedRange(sheet->LookupCell(0, 0), r1, c1, r2, c2));
  // 1000 columns; the rows end at the table's last row.
  EXPECT_EQ(c2, 999u);
  EXPECT_EQ(r2, 1u);
  EXPECT_EQ(Shown(sheet, 0, 1000), "b");
  EXPECT_EQ(Shown(sheet, 1, 1000), "c");
}

// Spans end at the table's last row, however far they claim to reach (also
// past what 32 bits hold); a range keeps to 65536 cells.
TEST(HtmlReader, SpansEndAtTheTablesLastRow) {
  // Rowspans of 2147483648 and of a 20-digit number with blanks around it are beyond 32 and 64
  // bits, yet still end at the table's last row. The empty third row counts as a table row, so the
  // range reaches A3 while MaxRowIndex(true) stays 1. LastRow is compared with MaxRowIndex(true)
  // and Cells with DumpValued, and a case with no Cells text skips that check.
  const struct {
    std::string Html;
    const char* Merged;  // the range of A1
    int64_t LastRow;
    const char* Cells;   // the cells with a value
  } cases[] = {
      {Table("<tr><td rowspan=1000000000>a</td><td>b</td></tr><tr><td>c</td></tr><tr><td>d</td></tr>"), "A1:A3", 2,
       "A1=a; B1=b; B2=c; B3=d"},
      {Table("<tr><td rowspan=\"2147483648\">a</td><td>b</td></tr><tr><td>c</td></tr>"), "A1:A2", 1, "A1=a; B1=b; B2=c"},
      {Table("<tr><td rowspan=\" 99999999999999999999 \" colspan=2>a</td></tr><tr><td>c</td></tr>"), "A1:B2", 1,
       "A1=a; C2=c"},
      {Table("<tr><td rowspan=9>a</td><td>x</td></tr><tr><td>c</td></tr><tr></tr>"), "A1:A3", 1, "A1=a; B1=x; B2=c"},
      {Table("<tr><td colspan=1000 rowspan=100>a</td></tr>" + [] {
         // Builds the 99 rows that follow the spanning one, for 100 rows in all. A span of 1000
         // columns by 100 rows would cover 100000 cells. At 1000 cells a row, 65 rows hold 65000
         // cells and 66 rows would pass 65536, so the range stops at ALL65 while the sheet's last
         // row index is still 99.
         std::string rows;
         for (int i = 0; i < 99; ++i) rows += "<tr><td>r</td></tr>";
         return rows;
       }()),
       "A1:ALL65", 99, ""},
  };
  for (const auto& c : cases) {
    TsWorkbook wb;
    ReadHtml(wb, c.Html);
    TsWorksheet* sheet = wb.WorksheetAt(0);
    uint32_t r1, c1, r2, c2;
    // On failure, the HTML and the whole Dump are printed to show where the cells went.
    ASSERT_TRUE(sheet->FindMergedRange(sheet->LookupCell(0, 0), r1, c1, r2, c2)) << c.Html << "\n" << Dump(sheet);
    EXPECT_EQ(FormatCellRange(r1, c1, r2, c2, rfAllRel, false), c.Merged) << c.Html;
    EXPECT_EQ(sheet->MaxRowIndex(true), c.LastRow) << c.Html;
    if (*c.Cells) {
      EXPECT_EQ(DumpValued(sheet), c.Cells) << c.Html;
    }
  }
}

// A document cut short, or without its end tags, ends its open cells and
// tables: what it holds is read.
TEST(HtmlReader, DocumentCutShortIsReadToItsEnd) {
  // Sheets holds one Dump per expected sheet, in order, and the sheet count must match too. A tag
  // cut mid-attribute ("<td cla") makes no cell, while a pending rowspan still pushes c to B2. A
  // nested table cut short yields two sheets, and an unclosed comment keeps b, which comes before
  // it.
  const struct {
    std::string Html;
    std::vector<std::string> Sheets;  // Dump of each
  } cases[] = {
      {"<table><tr><td>a</td><td>b", {"A1=a; B1=b"}},
      {"<table><tr><td>a</td><td cla", {"A1=a"}},
      {"<table><tr><td rowspan=3>a</td><td>b</td></tr><tr><td>c", {"A1=a; B1=b; B2=c"}},
      {"<table><tr><td>a<table><tr><td>x", {"A1=a", "A1=x"}},
      {"<table><tr><td>a</td></tr></table><table><tr><td>b<!-- never closed", {"A1=a", "A1=b"}},
  };
  for (const auto& c : cases) {
    TsWorkbook wb;
    ReadHtml(wb, c.Html);
    ASSERT_EQ(wb.SheetCount(), static_cast<int>(c.Sheets.size())) << c.Html;
    for (size_t i = 0; i < c.Sheets.size(); ++i) EXPECT_EQ(Dump(wb.WorksheetAt(static_cast<int>(i))), c.Sheets[i]) << c.Html;
  }
}

// Damaged markup reads as a browser reads it: a tag cut by the end of the
// file is no text, comments end by the HTML rules, script content is no
// markup. What the end of the file cuts off is logged.
TEST(HtmlReader, DamagedMarkupReadsAsABrowserReadsIt) {
  const struct {
    const char* Name;
    std::string Html;
    const char* Cells;
    const char* Logged;  // empty: nothing
  } cases[] = {
      {"a tag cut inside an end tag", "<table><tr><td>alpha</td><td>beta</td", "A1=alpha; B1=beta",
       "The file ends inside the tag \"</td\" on line 1; the tag is not read."},
      {"a tag cut inside a quoted value", "<table><tr><td>a</td>\n<td title=\"x>y", "A1=a",
       "The file ends inside the tag \"<td title=\"x>y\" on line 2; the tag is not read."},
      {"a long tag cut", "<table><tr><td>a</td><td title=\"" + std::string(60, 'x'), "A1=a",
       "The file ends inside the tag \"<td title=\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" on line 1; the tag is not read."},
      {"a comment ended by --!>", "<table><tr><td>1</td><!--- x --!><td>2</td></tr></table>", "A1=1; B1=2", ""},
      {"empty comments", "<table><tr><td>1<!-->2<!--->3</td></tr></table>", "A1=123", ""},
      {"a comment left open", "<table><tr><td>1</td></tr>\n<!-- open\n<tr><td>2</td></tr></table>", "A1=1",
       "The file ends inside a comment opened on line 2; the text after it is not read."},
      {"a script left open", "<table><tr><td>1</td></tr>\n\n<SCRIPT type=x>var a = \"<tr><td>x</td></tr>\";\n</table>",
       "A1=1", "The file ends inside the script element opened on line 3; the text after it is not read."},
      {"markup inside a script is none",
       "<table><tr><td>1<script>document.write(\"<td>x</td>\")</script></td><td>2</td></tr></table>", "A1=1; B1=2",
       ""},
      {"a style element shows nothing", "<table><tr><td><style>td { x: \"</td>\" }</style>1</td></tr></table>", "A1=1",
       ""},
      {"a quote inside an unquoted value", "<table><tr><td class=a\"b>1</td><td>2</td></tr></table>", "A1=1; B1=2", ""},
  };
  for (const auto& c : cases) {
    TsWorkbook wb;
    ReadHtml(wb, c.Html);
    ASSERT_EQ(wb.SheetCount(), 1) << c.Name;
    EXPECT_EQ(Dump(wb.WorksheetAt(0)), c.Cells) << c.Name;
    // Exactly one message is expected when Logged holds text and none otherwise, and the whole log
    // is printed if the count is off.
    ASSERT_EQ(wb.ErrorMsg().Count(), *c.Logged ? 1 : 0) << c.Name << ": " << wb.ErrorMsg().Text();
    if (*c.Logged) {
      EXPECT_EQ(wb.ErrorMsg()[0], c.Logged) << c.Name;
    }
  }
}

// A span of a billion columns or rows keeps the cells after and under it:
// HTML ends a span at 1000 columns or 65534 rows, and its range ends at the
// table's last column and row.
TEST(HtmlReader, HugeSpansKeepTheCellsAfterAndUnderThem) {
  // The last column a span reaches is ALL, index 999, so the cell after it lands at ALM. In the
  // second case the rowspan stops at the table's fourth row, so rows 3 and 4 also begin at ALM and
  // run on to ALN and ALO. With nothing to the right of the span, the range shrinks to the table's
  // widest row: two columns, A2:B2.
  const struct {
    std::string Html;
    const char* Cells;   // the cells with a value
    const char* Merged;  // the range of the spanning cell
  } cases[] = {
      {Table("<tr><td>id</td><td>name</td></tr><tr><td colspan=\"1000000000\">alpha</td><td>1</td></tr>"),
       "A1=id; B1=name; A2=alpha; ALM2=1", "A2:ALL2"},
      {Table("<tr><td>id</td><td>name</td><td>x</td></tr>"
             "<tr><td colspan=\"1000000000\" rowspan=\"1000000000\">alpha</td><td>1</td></tr>"
             "<tr><td>2</td><td>3</td></tr><tr><td>4</td><td>5</td><td>6</td></tr>"),
       "A1=id; B1=name; C1=x; A2=alpha; ALM2=1; ALM3=2; ALN3=3; ALM4=4; ALN4=5; ALO4=6", "A2:ALL4"},
      // No cell beyond the span: the range ends at the table's last column.
      {Table("<tr><td>1</td><td>2</td></tr><tr><td colspan=1000000000 rowspan=1000000000>alpha</td></tr>"),
       "A1=1; B1=2; A2=alpha", "A2:B2"},
  };
  for (const auto& c : cases) {
    TsWorkbook wb;
    ReadHtml(wb, c.Html);
    TsWorksheet* sheet = wb.WorksheetAt(0);
    EXPECT_EQ(DumpValued(sheet), c.Cells) << c.Html;
    // The spanning cell is found by its text, because where it lands is part of what is tested;
    // the loop keeps the last match.
    const TCell* alpha = nullptr;
    for (const TCell* cell : sheet->Cells().WholeEnumerator())
      if (sheet->GetDisplayText(cell) == "alpha") alpha = cell;
    ASSERT_NE(alpha, nullptr) << c.Html;
    uint32_t r1, c1, r2, c2;
    ASSERT_TRUE(sheet->FindMergedRange(alpha, r1, c1, r2, c2)) << c.Html;
    EXPECT_EQ(FormatCellRange(r1, c1, r2, c2, rfAllRel, false), c.Merged) << c.Html;
    // Capping a span must log nothing.
    EXPECT_EQ(wb.ErrorMsg().Count(), 0) << wb.ErrorMsg().Text();
  }
}

// Tables nested deeper than the read limit, cells above it and rows of more
// cells than it fail the read naming their line; everything within them reads.
TEST(HtmlReader, NestingAndCellsAboveTheLimitsFailNamingTheLine) {
  auto nested = [](int depth) {
    std::string html = "<html>\n<body>\n";
    for (int i = 0; i < depth; ++i) html += "<table><tr><td>";
    html += "x";
    for (int i = 0; i < depth; ++i) html += "</td></tr></table>";
    return html;
  };
  const struct {
    std::string Html;
    std::string Error;
  } cases[] = {
      {nested(257), "Line 3 opens a table inside 256 others, the read limit."},
      {nested(256), "(no error)"},
      {"<table>\n<tr>\n<td>0123456789X</td></tr></table>", "Line 3 holds a cell of more than 10 bytes, the read limit."},
      {"<table><tr><td>01234<b>56789</b></td></tr></table>", "(no error)"},
      {"<table><tr><td>a</td></tr>\n<tr><td>1<td>2<td>3<td>4</tr></table>", "Line 2 has a table row of more than 3 columns, the read limit."},
      {"<table><tr><td>1<td>2<td>3</tr><tr><td>1<td>2<td>3</tr></table>", "(no error)"},
      // Columns count, those a span takes or covers too.
      {"<table><tr><td colspan=2>a<td>b</tr></table>", "(no error)"},
      {"<table><tr><td colspan=3>a<td>b</tr></table>", "Line 1 has a table row of more than 3 columns, the read limit."},
      {"<table><tr><td>1<td colspan=3>2</tr></table>", "Line 1 has a table row of more than 3 columns, the read limit."},
      {"<table><tr><td>a<td>b<td rowspan=2>c</tr>\n<tr><td>1<td>2\n<td>3</tr></table>",
       "Line 3 has a table row of more than 3 columns, the read limit."},
  };
  for (const auto& c : cases) {
    TsWorkbook wb;
    wb.PrepareBeforeReading();
    wb.BeginReading();
    TsHTMLReader reader(wb);
    reader.ReadLimits.MaxTextCellSize = 10;
    reader.ReadLimits.MaxTextLineFields = 3;
    TsMemoryStream stream(c.Html);
    // The read's failure message is compared with the expected one, and a case expecting "(no
    // error)" must read without failing. Only the first 40 characters of the HTML label a failure.
    EXPECT_EQ(ErrorOf([&] { reader.ReadFromStream(stream, {}, {}); }), c.Error) << c.Html.substr(0, 40);
    wb.EndReading(false);
  }
}

// A table's footer shows after its body, as in a browser, wherever the
// document writes it.
TEST(HtmlReader, AFooterWrittenBeforeTheBodyLoadsAfterIt) {
  // The footer's rows are placed after all the body rows. A tbody tag ends a footer whose end tag
  // is left out, and text from a table nested in the footer is dropped, so f and g join to "fg".
  // Only the first footer moves: the second, g, stays after row 1, so f ends up in A3.
  const struct {
    const char* Name;
    const char* Html;
    const char* Cells;
  } cases[] = {
      {"before the body",
       "<table><thead><tr><td>h</td></tr></thead><tfoot><tr><td>f</td><td>9</td></tr></tfoot>"
       "<tbody><tr><td>1</td></tr><tr><td>2</td></tr></tbody></table>",
       "A1=h; A2=1; A3=2; A4=f; B4=9"},
      {"its end tag left out", "<table><tfoot><tr><td>f</td></tr><tbody><tr><td>1</td></tr></table>", "A1=1; A2=f"},
      {"rows after it without a body", "<table><TFOOT class=x><tr><td>f</td></tr></TFOOT><tr><td>1</td></tr></table>",
       "A1=1; A2=f"},
      {"after the body", "<table><tr><td>1</td></tr><tfoot><tr><td>f</td></tr></tfoot></table>", "A1=1; A2=f"},
      {"cut by the end of the file", "<table><tfoot><tr><td>f</td></tr><tbody><tr><td>1</td>", "A1=1; A2=f"},
      {"a table inside it", "<table><tfoot><tr><td>f<table><tr><td>n</td></tr></table>g</td></tr></tfoot>"
       "<tr><td>1</td></tr></table>", "A1=1; A2=fg"},
      {"a second footer stays in place",
       "<table><tfoot><tr><td>f</td></tr></tfoot><tr><td>1</td></tr><tfoot><tr><td>g</td></tr></tfoot></table>",
       "A1=1; A2=g; A3=f"},
  };
  for (const auto& c : cases) {
    TsWorkbook wb;
    ReadHtml(wb, c.Html);
    ASSERT_GE(wb.SheetCount(), 1) << c.Name;
    EXPECT_EQ(Dump(wb.WorksheetAt(0)), c.Cells) << c.Name;
  }
  // A tag the end of the file cuts inside the footer is logged once.
  TsWorkbook wb;
  ReadHtml(wb, "<table><tfoot><tr><td>f</td><td title=\"x");
  EXPECT_EQ(Dump(wb.WorksheetAt(0)), "A1=f");
  EXPECT_EQ(wb.ErrorMsg().Text(), "The file ends inside the tag \"<td title=\"x\" on line 1; the tag is not read.\r\n");
}

// Each case puts raw bytes in one cell under the given head markup, and the display text shows how
// they were decoded. The comparison is made against the UTF-8 text of the expected characters.
TEST(HtmlEncoding, MetaTagsChooseTheEncoding) {
  const struct {
    const char* Meta;
    std::string Bytes;
    const char* Text;
  } cases[] = {
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">", "\xCF\xF0\xE8", "При"},
      {"<meta charset=\"ISO-8859-1\">", "Caf\xE9", "Café"},
      {"<meta charset=\"iso-8859-2\">", "\xA9\xB9", "Šš"},
      // Mac Roman under every label of it.
      {"<meta charset=\"macintosh\">", "\x8A\xA5", "ä•"},
      {"<meta http-equiv=\"content-type\" content=\"text/html; charset=x-mac-roman\">", "\x8A", "ä"},
      {"<meta charset=\"koi8-r\">", "\xF0\xD2", "Пр"},
      // No label, or one not known: UTF-8 where the page holds UTF-8 (bytes
      // that are not UTF-8 beside it are refused, below); a page of no
      // multi-byte UTF-8 character is in the system's code page, as browsers
      // take it (Windows-1252 here).
      {"", "Gr\xC3\xBC\xC3\x9F" "e", "Grüße"},
      {"", "\xE4lpha \x80", "älpha €"},
      {"<meta charset=\"no-such\">", "a\xE9" "b", "aéb"},
      // Text that is not UTF-16 is read as UTF-8, whatever the label says.
      {"<meta charset=\"utf-16\">", "plain", "plain"},
  };
  for (const auto& c : cases) {
    TsWorkbook wb;
    // The meta tag stands in the head, before the table, so the encoding is known before any cell
    // text is read.
    ReadHtml(wb, std::string("<html><head>") + c.Meta + "</head><body><table><tr><td>" + c.Bytes +
                     "</td></tr></table></body></html>");
    EXPECT_EQ(Shown(wb.WorksheetAt(0), 0, 0), c.Text) << c.Meta;
  }
  // HtmlCharsetToEncoding maps a charset label to the name the reader decodes with: "utf-8" gives
  // "utf8", and an unknown label gives an empty name.
  EXPECT_EQ(HtmlCharsetToEncoding("mac"), "mactintosh");
  EXPECT_EQ(HtmlCharsetToEncoding("utf-8"), "utf8");
  EXPECT_EQ(HtmlCharsetToEncoding("nonsense"), "");
}

// A byte that is not UTF-8 in a page read as UTF-8 (it says so, or holds
// UTF-8 beside it) is damage: the page is refused naming its line, as a CSV
// file is, instead of loading another text.
TEST(HtmlEncoding, BytesThatAreNotUtf8InAUtf8PageFailNamingTheLine) {
  const struct {
    const char* Meta;
    std::string Cells;
    int Line;
  } cases[] = {
      {"", "<td>Gr\xC3\xBC\xFF</td>", 2},
      {"<meta charset=\"utf-8\">", "<td>a</td>\n<td>a\xE9" "b</td>", 3},
      {"<meta charset=\"utf-8\">", "<td>\n\n\xC3</td>", 4},
  };
  // The format is registered so that LoadFromFileAsFormat can reach the HTML reader through
  // sfidHTML. The expected message names the file's path.
  RegisterHTMLFormat();
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("page.html");
    WriteFileText(path, std::string("<html><head>") + c.Meta + "</head>\n<body><table><tr>" + c.Cells +
                            "</tr></table></body></html>");
    TsWorkbook wb;
    EXPECT_EQ(ErrorOf([&] { wb.LoadFromFileAsFormat(path, sfidHTML); }),
              Format("Line %d of \"%s\" holds bytes that are not UTF-8 in a file of UTF-8 text.", c.Line, path))
        << c.Cells;
  }
}

// A th cell gets a bold font marked as used, centring in both directions and word wrap. A plain td
// keeps the default font index 0, no font field and the default alignment.
TEST(HtmlFormat, HeaderCellIsBoldAndCentred) {
  TsWorkbook wb;
  ReadHtml(wb, Table("<tr><th>Head</th><td>plain</td></tr>"));
  const TsWorksheet* sheet = wb.WorksheetAt(0);
  const TsCellFormat th = wb.CellFormatAt(sheet->LookupCell(0, 0)->FormatIndex);
  EXPECT_TRUE(wb.FontAt(th.FontIndex)->Style.Contains(fssBold));
  EXPECT_TRUE(th.UsedFormattingFields.Contains(uffFont));
  EXPECT_EQ(th.HorAlignment, haCenter);
  EXPECT_EQ(th.VertAlignment, vaCenter);
  EXPECT_TRUE(th.UsedFormattingFields.Contains(uffWordWrap));
  const TsCellFormat td = wb.CellFormatAt(sheet->LookupCell(0, 1)->FormatIndex);
  EXPECT_EQ(td.FontIndex, 0);
  EXPECT_FALSE(td.UsedFormattingFields.Contains(uffFont));
  EXPECT_EQ(td.HorAlignment, haDefault);
}

// FirstIndex counts characters from 1. In "bold", the bold run starts at 1 and the base font
// returns at 5, one past the four characters. In "xity", italic covers positions 2 and 3 and ends
// at 4.
TEST(HtmlFormat, InlineTagsMakeRuns) {
  TsWorkbook wb;
  ReadHtml(wb, Table("<tr><td><b>bold</b></td><td>x<i>it</i>y</td><td><a href=\"u\">L</a>z</td></tr>"));
  TsWorksheet* sheet = wb.WorksheetAt(0);
  // Bold around the whole text: a bold run at 1 and the base font after it.
  const TsRichTextParams& b = sheet->CellRichTextParams(*sheet->LookupCell(0, 0));
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].FirstIndex, 1);
  EXPECT_TRUE(wb.FontAt(b[0].FontIndex)->Style.Contains(fssBold));
  EXPECT_EQ(b[1].FirstIndex, 5);
  EXPECT_FALSE(wb.FontAt(b[1].FontIndex)->Style.Contains(fssBold));
  const TsRichTextParams& i = sheet->CellRichTextParams(*sheet->LookupCell(0, 1));
  ASSERT_EQ(i.size(), 2u);
  EXPECT_EQ(i[0].FirstIndex, 2);
  EXPECT_TRUE(wb.FontAt(i[0].FontIndex)->Style.Contains(fssItalic));
  EXPECT_EQ(i[1].FirstIndex, 4);
  // A link's text is blue, underlined Arial.
  const TsRichTextParams& a = sheet->CellRichTextParams(*sheet->LookupCell(0, 2));
  ASSERT_FALSE(a.empty());
  const TsFont* link = wb.FontAt(a[0].FontIndex);
  EXPECT_EQ(link->FontName, "Arial");
  EXPECT_EQ(link->Color, scBlue);
  EXPECT_TRUE(link->Style.Contains(fssUnderline));
  EXPECT_EQ(sheet->ReadHyperlink(sheet->LookupCell(0, 2)).Target, "u");
}

TEST(HtmlReader, LinkOfAnEmptyCellStaysThere) {
  TsWorkbook wb;
  ReadHtml(wb, Table("<tr><td><a href=\"x\"></a></td><td>b</td></tr>"));
  const TsWorksheet* sheet = wb.WorksheetAt(0);
  EXPECT_EQ(Dump(sheet), "B1=b");
  EXPECT_FALSE(sheet->LookupCell(0, 1)->Flags.Contains(flHyperlink));
}

// With a default font of Arial 10, keywords map to fixed sizes (large is 12, xx-small is 6), a
// percentage scales the default (150% of 10 is 15), and points are taken as written. A value that
// does not parse, or whose size overflows, leaves 10. Weight 700 makes the font bold.
TEST(HtmlFormat, FontSizesAndWeights) {
  const struct {
    const char* Style;
    float Size;
    bool Bold;
  } cases[] = {
      {"font-size:large", 12, false},     {"font-size:xx-small", 6, false}, {"font-size:150%", 15, false},
      {"font-size:12pt", 12, false},      {"font-weight:bold", 10, false},  {"font-weight:700", 10, true},
      {"font-size:bogus", 10, false},     {"font-size:1e300pt", 10, false}, {"font-size:1e300%", 10, false},
  };
  for (const auto& c : cases) {
    TsWorkbook wb;
    // The default font is set before reading, because percentage sizes are measured against it.
    wb.ChangeDefaultFont("Arial", 10);
    ReadHtml(wb, Table(std::string("<tr><td style=\"") + c.Style + "\">x</td></tr>"));
    const TsCellFormat fmt = wb.CellFormatAt(wb.WorksheetAt(0)->LookupCell(0, 0)->FormatIndex);
    const TsFont* f = wb.FontAt(fmt.FontIndex);
    EXPECT_NEAR(f->Size, c.Size, 0.01) << c.Style;
    EXPECT_EQ(f->Style.Contains(fssBold), c.Bold) << c.Style;
  }
}

TEST(HtmlFormat, BordersAlignmentAndBackground) {
  TsWorkbook wb;
  // The border shorthand sets all four sides, while border-bottom sets only the south side. nowrap
  // turns word wrap off, and the align and valign attributes set the alignment. The third cell's
  // bgcolor and border colour are not colours.
  ReadHtml(wb, Table("<tr><td style=\"border: thin solid red\" align=right valign=top>a</td>"
                     "<td style=\"border-bottom: double black; background-color: #00FF00; white-space: nowrap\">b</td>"
                     "<td bgcolor=\"#zz\" style=\"border: 1px bogus #qq\">c</td></tr>"));
  const TsWorksheet* sheet = wb.WorksheetAt(0);
  const TsCellFormat a = wb.CellFormatAt(sheet->LookupCell(0, 0)->FormatIndex);
  EXPECT_EQ(a.Border, (TsCellBorders{cbNorth, cbWest, cbEast, cbSouth}));
  for (TsCellBorder side : {cbNorth, cbWest, cbEast, cbSouth}) {
    EXPECT_EQ(a.BorderStyles[side].LineStyle, lsThin);
    EXPECT_EQ(a.BorderStyles[side].Color, ColorTextToColor("red"));
  }
  EXPECT_EQ(a.HorAlignment, haRight);
  EXPECT_EQ(a.VertAlignment, vaTop);
  const TsCellFormat b = wb.CellFormatAt(sheet->LookupCell(0, 1)->FormatIndex);
  EXPECT_EQ(b.Border, (TsCellBorders{cbSouth}));
  EXPECT_EQ(b.BorderStyles[cbSouth].LineStyle, lsDouble);
  EXPECT_EQ(b.BorderStyles[cbSouth].Color, scBlack);
  EXPECT_EQ(b.Background.Style, fsSolidFill);
  EXPECT_EQ(b.Background.FgColor, ColorTextToColor("#00FF00"));
  EXPECT_FALSE(b.UsedFormattingFields.Contains(uffWordWrap));
  // Colours that do not convert are left out; the cell still loads.
  const TsCellFormat c = wb.CellFormatAt(sheet->LookupCell(0, 2)->FormatIndex);
  EXPECT_FALSE(c.UsedFormattingFields.Contains(uffBackground));
  EXPECT_EQ(Shown(sheet, 0, 2), "c");
}

// The first family of the table's font-family list, Verdana, becomes the workbook's default font.
TEST(HtmlFormat, TableFontBecomesTheDefaultFont) {
  TsWorkbook wb;
  ReadHtml(wb, "<table style=\"font-family: Verdana, sans-serif\"><tr><td>a</td></tr></table>");
  EXPECT_EQ(wb.DefaultFontObject()->FontName, "Verdana");
}

// Untyped, every cell is a text: the reader notes what the texts of each
// column of each table show of their decimal marks, the first row's apart.
// Typed, it notes nothing.
TEST(HtmlReader, WhatTheTextsOfEachColumnShowOfTheirDecimalMarksIsNoted) {
  // Column A's header "0.5" shows a point, and its other rows "1.234" and "1,250" give dmTwoWays.
  // Column B's header "amount" shows no mark, and its rows "2,5" and "1.234 €" give dmShowsComma
  // with dmUnplain. In the second table "1.000.000" gives dmShowsComma.
  const std::string html = "<html><body><table><tr><td>0.5</td><td>amount</td></tr>"
                           "<tr><td>1.234</td><td>2,5</td></tr><tr><td>1,250</td><td>1.234 &euro;</td></tr></table>"
                           "<table><tr><td>x</td></tr><tr><td>1.000.000</td></tr></table></body></html>";
  TsWorkbook wb;
  // ReadUntyped reads every cell as text, which is the only mode in which the marks are collected.
  ReadUntyped<TsHTMLReader>(wb, html);
  ASSERT_EQ(wb.SheetCount(), 2);
  const TsColumnMarks& first = wb.WorksheetAt(0)->ColumnMarks();
  EXPECT_TRUE(first.Complete());
  EXPECT_EQ(first.OfFirstRow(0), dmShowsPoint);
  EXPECT_EQ(first.OfOtherRows(0), dmTwoWays);
  EXPECT_EQ(first.OfFirstRow(1), 0);
  EXPECT_EQ(first.OfOtherRows(1), dmShowsComma | dmUnplain);
  const TsColumnMarks& second = wb.WorksheetAt(1)->ColumnMarks();
  EXPECT_TRUE(second.Complete());
  EXPECT_EQ(second.OfFirstRow(0), 0);
  EXPECT_EQ(second.OfOtherRows(0), dmShowsComma);

  TsWorkbook typed;
  ReadHtml(typed, html);
  EXPECT_FALSE(typed.WorksheetAt(0)->ColumnMarks().Complete());
}

TEST(HtmlReadPath, RegisteredAndNeverGivenBinaryContent) {
  // CSV stands before HTML in the registry and takes any text: a ".htm"
  // file still goes to the HTML reader first.
  RegisterCSVFormat();
  RegisterHTMLFormat();
  const TsSpreadFormatData* entry = FormatEntryOfId(sfidHTML);
  ASSERT_NE(entry, nullptr);
  // The id given to registration and the format constant are the same value.
  EXPECT_EQ(sfidHTML, sfHTML);
  EXPECT_EQ(entry->FormatName, "HTML");
  EXPECT_EQ(entry->FileExtensions, (std::vector<std::string>{".html", ".htm"}));

  TempDir dir;
  const std::string page = dir.File("page.htm");
  WriteFileText(page, "<table><tr><td>1.5</td><td>a &amp; b</td></tr></table>");
  TsWorkbook wb;
  // Auto-detection picks the HTML reader for the ".htm" file, reads 1.5 and decodes "&amp;" in B1.
  wb.LoadFromFileAutoDetect(page);
  EXPECT_EQ(wb.FormatID, sfidHTML);
  EXPECT_EQ(Dump(wb.WorksheetAt(0)), "A1=1.5; B1=a & b");

  // Bytes of another format named .html are not offered to the HTML reader.
  const struct {
    const char* Name;
    std::string Bytes;
  } binaries[] = {
      {"ole.html", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0') + "<table>"},
      {"zip.html", std::string("PK\x03\x04", 4) + "<table><tr><td>x</td></tr></table>"},
      {"nul.html", std::string("<table><tr><td>x\0y</td></tr></table>", sizeof("<table><tr><td>x\0y</td></tr></table>") - 1)},
  };
  // The first file puts eight header bytes and 504 NULs, 512 bytes in all, before its table tag.
  // The second begins with the zip label bytes, and the third holds a NUL inside a cell, kept by
  // taking sizeof minus the terminator.
  for (const auto& b : binaries) {
    const std::string path = dir.File(b.Name);
    WriteFileText(path, b.Bytes);
    TsWorkbook other;
    // FormatsAcceptingFile lists the ids of the formats that would be offered the file, and HTML
    // must not be among them.
    const std::vector<TsSpreadFormatID> ids = other.FormatsAcceptingFile(path);
    EXPECT_EQ(std::find(ids.begin(), ids.end(), sfidHTML), ids.end()) << b.Name;
  }
}

}  // namespace
