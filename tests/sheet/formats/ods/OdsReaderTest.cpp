// OpenDocument spreadsheets written by LibreOffice and Gnumeric show the
// texts LibreOffice shows for them; hand-built packages cover the rows,
// cells, texts and failures the office programs do not write.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "sheet/EmbeddedObj.h"
#include "sheet/PageLayout.h"
#include "sheet/SheetTestSupport.h"
#include "sheet/SheetUtils.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/ZipTestSupport.h"
#include "sheet/formats/ods/OdsReader.h"
#include "support/TempDir.h"

namespace {

using namespace std::string_literals;

const std::string Dir = TALLOWIN_TEST_DATA "/ods/";

using TTable = std::vector<std::vector<std::string>>;

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TTable ParseCsv(const std::string& text) {
  TTable table(1);
  std::string field;
  bool quoted = false, fieldStarted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (quoted) {
      if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
      else if (ch == '"') quoted = false;
      else field += ch;
    } else if (ch == '"') {
      quoted = fieldStarted = true;
    } else if (ch == ',') {
      table.back().push_back(field), field.clear();
    } else if (ch == '\n') {
      table.back().push_back(field), field.clear();
      table.emplace_back();
    } else if (ch != '\r') {
      field += ch;
    }
  }
  if (!field.empty() || !table.back().empty()) table.back().push_back(field);
  return table;
}

std::string TrimBlanks(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Trailing empty fields and rows carry nothing; blanks at either end of a
// text are padding of some formats.
TTable Trimmed(TTable table) {
  for (auto& row : table) {
    for (auto& field : row) field = TrimBlanks(field);
    while (!row.empty() && row.back().empty()) row.pop_back();
  }
  while (!table.empty() && table.back().empty()) table.pop_back();
  return table;
}

TTable DisplayTexts(TsWorksheet& sheet) {
  TTable t;
  if (sheet.Cells().Count() == 0) return t;
  const int64_t rows = sheet.MaxRowIndex(true), cols = sheet.MaxColumnIndex(true);
  for (int64_t r = 0; r <= rows; ++r) {
    t.emplace_back();
    for (int64_t c = 0; c <= cols; ++c) {
      const TCell* cell = sheet.LookupCell(static_cast<uint32_t>(r), static_cast<uint32_t>(c));
      t.back().push_back(cell ? sheet.GetDisplayText(cell) : std::string());
    }
  }
  return t;
}

void ReadOds(TsWorkbook& workbook, const std::string& bytes, const TsReadLimits& limits = DefaultReadLimits()) {
  TsSpreadOpenDocReader reader(workbook);
  reader.ReadLimits = limits;
  reader.RegisterStandardNumberFormats();
  std::istringstream in(bytes);
  workbook.BeginReading();
  reader.ReadFromStream(in, {}, {});
  workbook.EndReading(true);
}

// Cells where this program shows another text than the exporting program,
// by decision of the model's renderer, not of the reader.
struct TKnownDifference {
  const char* File;  // nullptr: every file
  const char* Sheet;
  size_t Row, Col;
  const char* Shown;
};
const TKnownDifference KnownDifferences[] = {
    // General numbers in exponent form show the exponent with two digits at
    // least, as Excel writes it; LibreOffice's export writes three.
    {nullptr, "Values", 3, 2, "1.5E+20"},
    {nullptr, "Formats", 27, 2, "1E+17"},
    // The export shows this currency style's values as General numbers,
    // while the file's own shown texts ("$1,234.50") are these.
    {nullptr, "Formats", 13, 1, "$1,234.50"},
    {nullptr, "Formats", 13, 2, "-$0.25"},
    // The Gnumeric file names a number style "General" that it does not
    // declare, which LibreOffice shows in a fixed notation of its own.
    {"values-gnumeric", "Values", 4, 2, "1E-10"},
    // LibreOffice leaves out the line break of Gnumeric's text.
    {"values-gnumeric", "Values", 7, 2, "one\ntwothree"},
    // A negative value that a section chosen by conditions shows keeps its
    // minus, as Excel shows it; LibreOffice drops it.
    {"office", "Styles", 2, 3, "-5"},
    {"office", "Styles", 4, 3, "-5"},
    {"office-gnumeric", "Styles", 2, 3, "-5"},
    {"office-gnumeric", "Styles", 4, 3, "-5"},
    // So does one whose section takes only values below zero ('[<0]').
    {"office-gnumeric", "Styles", 3, 1, "-5neg"},
    // LibreOffice leaves out the line breaks of Gnumeric's texts (as above).
    {"office-gnumeric", "Texts", 1, 1, "one\ntwo"},
    {"office-gnumeric", "Texts", 2, 1, "a\nb\nc"},
    // General numbers in exponent form (as above).
    {"office-text-gnumeric", "Text", 3, 1, "1E-07"},
    // LibreOffice leaves out a ruby inside a span, its base too; the base is
    // the text.
    {"ruby", "Ruby", 2, 1, "inRspan"},
};

// The export's texts of a sheet, with the known differences in place.
TTable ExpectedTexts(const std::string& file, const std::string& sheet) {
  TTable expected = Trimmed(ParseCsv(ReadFileText(Dir + file + "-" + sheet + ".csv")));
  for (const TKnownDifference& d : KnownDifferences)
    if ((!d.File || file == d.File) && sheet == d.Sheet && d.Row < expected.size() && d.Col < expected[d.Row].size())
      expected[d.Row][d.Col] = d.Shown;
  return expected;
}

void ExpectSheetsMatchExports(const std::string& file,
                               const std::vector<std::string>& sheets = {"Values", "Formats", "Layout", "Repeats"}) {
  SCOPED_TRACE(file);
  TsWorkbook workbook;
  ReadOds(workbook, ReadFileText(Dir + file + ".ods"));
  ASSERT_EQ(workbook.SheetCount(), static_cast<int>(sheets.size()));
  for (size_t i = 0; i < sheets.size(); ++i) {
    SCOPED_TRACE(sheets[i]);
    TsWorksheet* sheet = workbook.WorksheetAt(static_cast<int>(i));
    EXPECT_EQ(sheet->Name(), sheets[i]);
    const TTable expected = ExpectedTexts(file, sheets[i]);
    ASSERT_FALSE(expected.empty());
    const TTable actual = Trimmed(DisplayTexts(*sheet));
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(actual[r], expected[r]) << "row " << r + 1;
  }
}

// Rows of one sheet (numbered from 1, as the export's lines) show the
// export's texts.
void ExpectRowsAsExported(const std::string& file, const std::string& sheetName, std::initializer_list<size_t> rows) {
  SCOPED_TRACE(file + " " + sheetName);
  TsWorkbook workbook;
  ReadOds(workbook, ReadFileText(Dir + file + ".ods"));
  TsWorksheet* sheet = workbook.WorksheetNamed(sheetName);
  ASSERT_NE(sheet, nullptr);
  const TTable expected = ExpectedTexts(file, sheetName);
  const TTable actual = Trimmed(DisplayTexts(*sheet));
  for (size_t r : rows) {
    ASSERT_LE(r, expected.size());
    EXPECT_EQ(r <= actual.size() ? actual[r - 1] : std::vector<std::string>{}, expected[r - 1]) << "row " << r;
  }
}

TEST(OdsFixtures, ShowTheTextsOfTheProducingProgram) {
  for (const char* file : {"values", "values-1904", "values-1900", "values-gnumeric"}) ExpectSheetsMatchExports(file);
}

// The rows and columns of every sheet end where the export's end: at the
// last value. The empty rows and cells office programs repeat to the
// sheet's edges, styled or not, make none.
TEST(OdsFixtures, RowsAndColumnsEndAtTheLastValue) {
  const std::pair<const char*, std::vector<std::string>> files[] = {
      {"office", {"Styles", "Texts", "Wide"}},
      {"office-gnumeric", {"Styles", "Texts", "Wide"}},
      {"office-1904-gnumeric", {"Dates"}},
      {"values", {"Values", "Formats", "Layout", "Repeats"}},
      {"values-gnumeric", {"Values", "Formats", "Layout", "Repeats"}}};
  for (const auto& [file, sheets] : files) {
    TsWorkbook workbook;
    ReadOds(workbook, ReadFileText(Dir + file + ".ods"));
    for (const std::string& name : sheets) {
      SCOPED_TRACE(std::string(file) + " " + name);
      TTable csv = ParseCsv(ReadFileText(Dir + file + "-" + name + ".csv"));
      if (!csv.empty() && csv.back().empty()) csv.pop_back();
      size_t cols = 0;
      for (const auto& row : csv) cols = std::max(cols, row.size());
      TsWorksheet* sheet = workbook.WorksheetNamed(name);
      ASSERT_NE(sheet, nullptr);
      EXPECT_EQ(sheet->MaxRowIndex(true) + 1, static_cast<int64_t>(csv.size()));
      EXPECT_EQ(sheet->MaxColumnIndex(true) + 1, static_cast<int64_t>(cols));
    }
  }
  // Cells right of column 1,015 are read, up to the last of 16,384.
  ExpectSheetsMatchExports("office", {"Styles", "Texts", "Wide"});
}

// Values that reach the sheet's right edge and its last rows, as LibreOffice
// and Gnumeric write them, show what LibreOffice shows: a value repeated to
// the last column is data in each, and the grid ends at row 1,048,576.
TEST(OdsFixtures, ValuesAtTheSheetsEdges) {
  for (const char* file : {"edges", "edges-gnumeric"}) {
    SCOPED_TRACE(file);
    TsWorkbook workbook;
    ReadOds(workbook, ReadFileText(Dir + file + ".ods"));
    EXPECT_EQ(workbook.ErrorMsg().Text(), "");
    for (const char* name : {"Row", "Edge", "Tail"}) {
      SCOPED_TRACE(name);
      TsWorksheet* sheet = workbook.WorksheetNamed(name);
      ASSERT_NE(sheet, nullptr);
      // Cell by cell, as the sheets are a million rows or 16,384 columns
      // long: every text of the export is in its place, and the sheet holds
      // no other. The export's lines of empty fields alone are passed over.
      const std::string csv = ReadFileText(Dir + file + "-" + name + ".csv");
      size_t shown = 0, lastRow = 0;
      uint32_t r = 0;
      for (size_t at = 0; at < csv.size(); ++r) {
        const size_t end = std::min(csv.find('\n', at), csv.size());
        const std::string_view line(csv.data() + at, end - at);
        at = end + 1;
        if (line.find_first_not_of(",\r") == std::string_view::npos) continue;
        const TTable fields = ParseCsv(std::string(line));
        for (size_t c = 0; c < fields[0].size(); ++c) {
          if (fields[0][c].empty()) continue;
          ++shown;
          lastRow = r;
          const TCell* cell = sheet->LookupCell(r, static_cast<uint32_t>(c));
          EXPECT_EQ(cell ? sheet->GetDisplayText(cell) : "(none)", fields[0][c]) << FormatCellAddress(r, c, rfAllRel);
        }
      }
      EXPECT_EQ(sheet->Cells().Count(), shown);
      EXPECT_EQ(sheet->MaxRowIndex(true), static_cast<int64_t>(lastRow));
    }
  }
}

// Date-times with fractions of a second (LibreOffice writes
// "2023-03-15T13:34:39.12") show them, as times of day do.
TEST(OdsFixtures, DateTimesKeepTheirFractionsOfSeconds) { ExpectSheetsMatchExports("office-seconds", {"Times"}); }

// Numbers under the text format "@" show the text of their value, not the
// paragraph Gnumeric writes beside it with U+2212 as its minus signs
// ("−0.64", "1E−07"), which no database reads as a number.
TEST(OdsFixtures, NumbersUnderTheTextFormatShowTheirValue) {
  ExpectSheetsMatchExports("office-text-gnumeric", {"Text"});
}

// Texts with line breaks and formula results with blanks and line breaks,
// as LibreOffice and Gnumeric write them.
TEST(OdsFixtures, TextsOfOfficePrograms) {
  for (const char* file : {"office", "office-gnumeric"}) ExpectRowsAsExported(file, "Texts", {1, 2, 3, 4, 5, 6});
}

// A date beyond 9999-12-31 shows the text the producer shows; Gnumeric's
// null date "1904-1-1".
TEST(OdsFixtures, DatesOfOfficePrograms) {
  for (const char* file : {"office", "office-gnumeric"}) ExpectRowsAsExported(file, "Styles", {16});
  ExpectSheetsMatchExports("office-1904-gnumeric", {"Dates"});
}

// The number styles LibreOffice and Gnumeric write for Excel's formats:
// conditions in maps (the date format "[$-409]mmmm d, yyyy;@" among them),
// text between digits, the locale's currency symbol, optional decimals,
// fractions.
TEST(OdsFixtures, NumberStylesOfOfficePrograms) {
  for (const char* file : {"office", "office-gnumeric"})
    ExpectRowsAsExported(file, "Styles", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
}

// Number styles LibreOffice writes for Excel's formats: a quoted " %"
// (literal text, no percentage), text embedded between the digits, the
// engineering form, fractions grouped and with a whole zero, decimals padded
// with blanks.
TEST(OdsFixtures, NumberStylesOfLibreOfficeAndGnumeric) {
  for (const char* file : {"numbers", "numbers-gnumeric"}) ExpectSheetsMatchExports(file, {"Numbers"});
}

// Negative durations ("-PT24H00M00S") and, in a 1904 workbook, date-times
// on the null date, which state their date, and a time of 00:00.
TEST(OdsFixtures, DurationsAndTheNullDateOfA1904Workbook) {
  for (const char* file : {"durations-1904", "durations-1904-gnumeric"}) {
    ExpectRowsAsExported(file, "Times", {1, 4, 5, 6});
    // Negative elapsed times, and a time of 00:00 (no date of the 1904
    // system): their values, whatever the renderer shows.
    TsWorkbook workbook;
    ReadOds(workbook, ReadFileText(Dir + file + ".ods"));
    TsWorksheet* sheet = workbook.WorksheetNamed("Times");
    ASSERT_NE(sheet, nullptr);
    const struct {
      uint32_t Row, Col;
      double Value;
    } values[] = {{1, 1, -1}, {1, 2, -0.5}, {1, 3, 1.25}, {2, 1, -0.5}, {2, 2, 0.75}, {2, 3, 2.5}, {5, 3, 0}};
    for (const auto& v : values) {
      const TCell* cell = sheet->LookupCell(v.Row, v.Col);
      ASSERT_NE(cell, nullptr) << file << " " << v.Row << "," << v.Col;
      EXPECT_NEAR(cell->NumberValue, v.Value, 1e-9) << file << " " << v.Row << "," << v.Col;
    }
  }
}

// Ruby text (furigana) loads its base, never the annotation, also inside a
// span; a hand-built package, as Calc writes no ruby.
TEST(OdsFixtures, RubyTextLoadsItsBase) { ExpectSheetsMatchExports("ruby", {"Ruby"}); }

// --- hand-built packages ---

std::string Content(const std::string& spreadsheet, const std::string& styles = {}) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="o" xmlns:table="t" xmlns:text="x" xmlns:style="s" xmlns:number="n"
 xmlns:fo="f" xmlns:xlink="l" xmlns:calcext="c" xmlns:draw="d" xmlns:svg="v"><office:automatic-styles>)" +
         styles + "</office:automatic-styles><office:body><office:spreadsheet>" + spreadsheet +
         "</office:spreadsheet></office:body></office:document-content>";
}

std::string Package(const std::string& content) { return MakeZipPackage({{"content.xml", content}}); }

std::string Sheet(const std::string& rows, const std::string& name = "S") {
  return "<table:table table:name=\"" + name + "\">" + rows + "</table:table>";
}

std::string Cell(const std::string& value, const std::string& extra = {}) {
  return "<table:table-cell office:value-type=\"float\" office:value=\"" + value + "\"" + extra + "/>";
}

std::string TextCell(const std::string& paragraphs) {
  return "<table:table-cell office:value-type=\"string\">" + paragraphs + "</table:table-cell>";
}

struct TLoaded {
  TsWorkbook Workbook;
  TsWorksheet* Sheet = nullptr;
  std::string Text(uint32_t r, uint32_t c) const {
    const TCell* cell = Sheet->LookupCell(r, c);
    return cell ? Sheet->GetDisplayText(cell) : "(none)";
  }
};

std::unique_ptr<TLoaded> Load(const std::string& content) {
  auto l = std::make_unique<TLoaded>();
  ReadOds(l->Workbook, Package(content));
  l->Sheet = l->Workbook.WorksheetAt(0);
  return l;
}

// A byte that is not UTF-8 in a part's text would reach the cell as it is:
// the package is refused naming the part and the byte, the content streamed
// and the small parts read whole alike.
TEST(OdsReader, AByteThatIsNotUtf8RefusesThePackage) {
  const std::string content = Content(Sheet("<table:table-row>" + TextCell("<text:p>beta\xFF</text:p>") +
                                            "</table:table-row>"));
  const std::string styles = "<?xml version=\"1.0\"?><office:document-styles xmlns:office=\"o\" xmlns:style=\"s\">"
                             "<office:styles><style:style style:name=\"x\xFE\"/></office:styles>"
                             "</office:document-styles>";
  const std::string good = Content(Sheet("<table:table-row>" + TextCell("<text:p>beta</text:p>") + "</table:table-row>"));
  const struct {
    const char* Name;
    std::string Package;
    std::string Message;
  } cases[] = {
      {"content", Package(content),
       "XML error in the part \"content.xml\" at byte " + std::to_string(content.find('\xFF')) +
           ": the byte 0xFF is not UTF-8."},
      {"styles", MakeZipPackage({{"content.xml", good}, {"styles.xml", styles}}),
       "XML error in the part \"styles.xml\" at byte " + std::to_string(styles.find('\xFE')) +
           ": the byte 0xFE is not UTF-8."},
  };
  for (const auto& c : cases) {
    TsWorkbook wb;
    EXPECT_EQ(ErrorOf([&] { ReadOds(wb, c.Package); }), c.Message) << c.Name;
  }
}

// A row under a prefix the part binds to no namespace would be passed over:
// the part is refused instead, as an xlsx sheet part is.
TEST(OdsReader, AnElementOfAnUnboundPrefixRefusesThePackage) {
  const std::string content =
      Content(Sheet("<zz:table-row>" + Cell("1") + "</zz:table-row><table:table-row>" + Cell("2") + "</table:table-row>"));
  TsWorkbook wb;
  EXPECT_EQ(ErrorOf([&] { ReadOds(wb, Package(content)); }),
            "XML error in the part \"content.xml\" at byte " + std::to_string(content.find("<zz:")) +
                ": the element <zz:table-row> has the prefix \"zz\", which no namespace declaration binds.");
}

TEST(OdsReader, RepeatedRowsHoldTheirCellsInEveryRow) {
  const auto l = Load(Content(Sheet(
      "<table:table-row table:number-rows-repeated=\"3\">" + Cell("7") + "</table:table-row>"
      "<table:table-row>" + Cell("8") + "</table:table-row>"
      "<table:table-row table:number-rows-repeated=\"3\">" + Cell("1") + Cell("2") + Cell("3") + "</table:table-row>"
      "<table:table-row table:number-rows-repeated=\"3\">" + Cell("4") + "<table:table-cell/>" + Cell("6") +
      "</table:table-row>")));
  for (uint32_t r = 0; r < 3; ++r) EXPECT_EQ(l->Text(r, 0), "7") << r;
  EXPECT_EQ(l->Text(3, 0), "8");
  for (uint32_t r = 4; r < 7; ++r) {
    EXPECT_EQ(l->Text(r, 0) + l->Text(r, 1) + l->Text(r, 2), "123") << r;
    EXPECT_EQ(l->Text(r + 3, 0) + l->Text(r + 3, 1) + l->Text(r + 3, 2), "4(none)6") << r + 3;
  }
}

// Every copy of a repeated row holds what the row holds: texts, numbers and
// formats as such, and a comment, rich text or a merged range at a cell as
// the full copy of that cell.
TEST(OdsReader, RepeatedRowsCopyEveryKindOfCell) {
  const auto l = Load(Content(
      Sheet("<table:table-row table:number-rows-repeated=\"3\">" + TextCell("<text:p>plain</text:p>") +
            Cell("2.5", " table:style-name=\"pct\"") +
            R"(<table:table-cell office:value-type="string"><office:annotation><text:p>note</text:p>)"
            R"(</office:annotation><text:p>noted</text:p></table:table-cell>)"
            R"(<table:table-cell office:value-type="string" table:number-columns-spanned="2">)"
            R"(<text:p>wide</text:p></table:table-cell><table:covered-table-cell/>)"
            R"(<table:table-cell office:value-type="string"><text:p>a<text:span text:style-name="T1">b</text:span>)"
            R"(</text:p></table:table-cell></table:table-row>)"),
      R"(<number:percentage-style style:name="N1"><number:number number:decimal-places="0" )"
      R"(number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>)"
      R"(<style:style style:name="pct" style:family="table-cell" style:data-style-name="N1"/>)"
      R"(<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/>)"
      R"(</style:style>)"));
  TsWorksheet& s = *l->Sheet;
  EXPECT_EQ(s.Cells().Count(), 15u);
  for (uint32_t r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(l->Text(r, 0), "plain");
    EXPECT_EQ(l->Text(r, 1), "250%");
    EXPECT_EQ(l->Text(r, 2), "noted");
    EXPECT_EQ(s.ReadComment(s.LookupCell(r, 2)), "note");
    EXPECT_EQ(l->Text(r, 3), "wide");
    uint32_t r1, c1, r2, c2;
    ASSERT_TRUE(s.FindMergedRange(s.LookupCell(r, 3), r1, c1, r2, c2));
    EXPECT_EQ(std::vector<uint32_t>({r1, c1, r2, c2}), std::vector<uint32_t>({r, 3, r, 4}));
    EXPECT_EQ(l->Text(r, 5), "ab");
    EXPECT_EQ(s.CellRichTextParams(*s.LookupCell(r, 5)).size(), 1u);
  }
}

TEST(OdsReader, RowsInGroupsAndHeaderRowsKeepTheirPlace) {
  const auto l = Load(Content(Sheet(
      "<table:table-header-rows><table:table-row>" + Cell("1") + "</table:table-row></table:table-header-rows>"
      "<table:table-row-group><table:table-row>" + Cell("2") + "</table:table-row>"
      "<table:table-row-group><table:table-row>" + Cell("3") + "</table:table-row></table:table-row-group>"
      "</table:table-row-group><table:table-row>" + Cell("4") + "</table:table-row>")));
  for (uint32_t r = 0; r < 4; ++r) EXPECT_EQ(l->Text(r, 0), std::to_string(r + 1)) << r;
  EXPECT_EQ(l->Sheet->PageLayout().RepeatedRows.FirstIndex, 0u);
  EXPECT_EQ(l->Sheet->PageLayout().RepeatedRows.LastIndex, 0u);
}

TEST(OdsReader, SpacesTabsAndLineBreaksKeepTheirText) {
  struct TCase {
    const char* Paragraphs;
    const char* Text;
  } cases[] = {
      {"<text:p>x<text:s text:c=\"3\"/>y</text:p>", "x   y"},
      {"<text:p>x<text:s/>y</text:p>", "x y"},
      {"<text:p>a<text:tab/>b</text:p>", "a\tb"},
      // Paragraphs are lines as line breaks are, with this platform's LF.
      {"<text:p>a</text:p><text:p>b<text:line-break/>c</text:p>", "a\nb\nc"},
      {"<text:p><text:span text:style-name=\"T1\">in<text:s text:c=\"2\"/>span</text:span></text:p>", "in  span"},
      {"<text:p>x<text:s text:c=\"99999999\"/>y</text:p>", nullptr},
  };
  for (const TCase& c : cases) {
    const auto l = Load(Content(Sheet("<table:table-row>" + TextCell(c.Paragraphs) + "</table:table-row>")));
    if (c.Text) EXPECT_EQ(l->Text(0, 0), c.Text) << c.Paragraphs;
    else EXPECT_EQ(l->Text(0, 0).size(), 2u + TsSpreadOpenDocReader::MaxCellTextLength) << c.Paragraphs;
  }
}

// A span starts at its character, counted in code points, and the text after
// it in the cell's font; spans of one style share one workbook font.
TEST(OdsReader, SpansStartAtTheirCharacter) {
  const auto l = Load(Content(
      Sheet("<table:table-row>" +
            TextCell(R"(<text:p>é<text:span text:style-name="T1">ü€</text:span>x</text:p>)"
                     R"(<text:p><text:span text:style-name="T1">y</text:span></text:p>)") +
            "</table:table-row>"),
      R"(<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/>)"
      R"(</style:style>)"));
  TsWorksheet& s = *l->Sheet;
  EXPECT_EQ(l->Text(0, 0), "éü€x\ny");
  const TsRichTextParams& runs = s.CellRichTextParams(*s.LookupCell(0, 0));
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(std::vector<int32_t>({runs[0].FirstIndex, runs[1].FirstIndex, runs[2].FirstIndex}),
            std::vector<int32_t>({2, 4, 6}));
  EXPECT_TRUE(l->Workbook.FontAt(runs[0].FontIndex)->Style.Contains(fssBold));
  EXPECT_FALSE(l->Workbook.FontAt(runs[1].FontIndex)->Style.Contains(fssBold));
  EXPECT_EQ(runs[2].FontIndex, runs[0].FontIndex);
}

// A cell's text and its comment are held to the read's cell limit as they
// are read: a space element stands for up to 65,535 spaces, so that a few
// kilobytes of them would make gigabytes.
TEST(OdsReader, ACellsTextIsHeldToTheCellLimitAsItIsRead) {
  const char* const beyond = "The cell B1 of sheet \"S\" holds more than 10 bytes, the read limit.";
  struct TCase {
    const char* Content;
    const char* Message;
  } cases[] = {
      {"<text:p>x<text:s text:c=\"9\"/></text:p>", "(no error)"},
      {"<text:p>x<text:s text:c=\"65535\"/></text:p>", beyond},
      {"<text:p>12345</text:p><text:p>67890</text:p>", beyond},
      {"<text:p><text:span text:style-name=\"T1\">12345<text:s text:c=\"9\"/></text:span></text:p>", beyond},
      {"<text:p><text:a xlink:href=\"x\">12345678901</text:a></text:p>", beyond},
      {"<office:annotation><text:p>a<text:s text:c=\"65535\"/></text:p></office:annotation><text:p>a</text:p>",
       beyond},
  };
  for (const TCase& c : cases) {
    TsReadLimits limits;
    limits.MaxTextCellSize = 10;
    TsWorkbook workbook;
    const std::string content = Content(Sheet("<table:table-row>" + Cell("1") + TextCell(c.Content) + "</table:table-row>"));
    EXPECT_EQ(ErrorOf([&] { ReadOds(workbook, Package(content), limits); }), c.Message) << c.Content;
  }
}

TEST(OdsReader, RepeatCountsAreHeldToTheSheetLimits) {
  // The million empty rows and the thousand empty cells office programs
  // write to the sheet's edges, and counts far beyond them (held to 2^32 - 1,
  // as the file's counts are read): a value's run holds it to the sheet's
  // last row, and what lies beyond is logged.
  const auto l = Load(Content(Sheet(
      "<table:table-column table:number-columns-repeated=\"2000000000\"/>"
      "<table:table-row>" + Cell("1", " table:number-columns-repeated=\"3\"") +
      "<table:table-cell table:number-columns-repeated=\"4000000000\"/></table:table-row>"
      "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell "
      "table:number-columns-repeated=\"1024\"/></table:table-row>"
      "<table:table-row table:number-rows-repeated=\"99999999999\">" + Cell("5") + "</table:table-row>" +
      "<table:table-row>" + Cell("9", " table:number-columns-spanned=\"99999\" table:number-rows-spanned=\"99999999\"") +
      "</table:table-row>")));
  EXPECT_EQ(l->Sheet->Cells().Count(), 8u);
  EXPECT_EQ(l->Text(0, 2), "1");
  for (uint32_t r = 1048571; r < TsSpreadOpenDocReader::MaxRows; ++r) EXPECT_EQ(l->Text(r, 0), "5") << r;
  EXPECT_LT(l->Sheet->RowRecordCount(), 10u);
  EXPECT_EQ(l->Workbook.ErrorMsg().Text(),
            "Row 1048577 of sheet \"S\" is beyond the sheet's last row (1048576); it is not read.\r\n"
            "Cell A4296015867 of sheet \"S\" is beyond the sheet's last row (1048576) or column (XFD); it is not "
            "read.\r\n");
}

// A run of a value is data to its end, also to the sheet's right edge or
// last row (LibreOffice writes a value in every column of a row as one cell
// repeated 16,384 times); only an empty run is filler. Every row of the
// grid is read, to the 1,048,576th, as in xlsx.
TEST(OdsReader, RunsOfAValueHoldItToTheSheetsEdges) {
  const auto emptyRows = [](uint64_t n) {
    return "<table:table-row table:number-rows-repeated=\"" + std::to_string(n) +
           "\"><table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>";
  };
  const auto emptyCells = [](uint64_t n) {
    return "<table:table-cell table:number-columns-repeated=\"" + std::to_string(n) + "\"/>";
  };
  const auto repeated = [](const char* value, uint64_t n) {
    return Cell(value, " table:number-columns-repeated=\"" + std::to_string(n) + "\"");
  };
  const auto row = [](const std::string& cells, uint64_t n = 1) {
    return "<table:table-row table:number-rows-repeated=\"" + std::to_string(n) + "\">" + cells + "</table:table-row>";
  };
  std::string lastNine;
  for (int k = 1; k <= 10; ++k) lastNine += row(Cell(std::to_string(k)));
  const std::string beyond = " of sheet \"S\" is beyond the sheet's last row (1048576)";
  struct TCase {
    const char* Name;
    std::string Rows;
    std::vector<std::pair<const char*, const char*>> Shown;  // reference, text ("(none)": no cell)
    size_t Cells;
    std::string Logged;
  } cases[] = {
      {"a value in every column", row(repeated("7", 16384)), {{"A1", "7"}, {"XFC1", "7"}, {"XFD1", "7"}}, 16384, ""},
      {"a run from column 16,382 on", row(emptyCells(16381) + repeated("7", 3)),
       {{"XFA1", "(none)"}, {"XFB1", "7"}, {"XFD1", "7"}}, 3, ""},
      {"a run past the last column", row(emptyCells(16382) + repeated("7", 5)), {{"XFC1", "7"}, {"XFD1", "7"}}, 2,
       "Cell XFE1" + beyond + " or column (XFD); it is not read.\r\n"},
      {"a row of values to the sheet's end", emptyRows(1048564) + row(Cell("5") + Cell("6"), 12),
       {{"A1048564", "(none)"}, {"A1048565", "5"}, {"B1048565", "6"}, {"A1048576", "5"}, {"B1048576", "6"}}, 24, ""},
      {"a row of values past the sheet's end", emptyRows(1048570) + row(Cell("5"), 10),
       {{"A1048571", "5"}, {"A1048576", "5"}}, 6, "Row 1048577" + beyond + "; it is not read.\r\n"},
      {"the last nine rows", emptyRows(1048567) + lastNine,
       {{"A1048567", "(none)"}, {"A1048568", "1"}, {"A1048576", "9"}}, 9,
       "Cell A1048577" + beyond + " or column (XFD); it is not read.\r\n"},
      {"empty runs are filler", row(Cell("1") + emptyCells(16383)) + emptyRows(1048575), {{"A1", "1"}, {"B1", "(none)"}},
       1, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto l = Load(Content(Sheet(c.Rows)));
    for (const auto& [ref, text] : c.Shown) {
      uint32_t r = 0, col = 0;
      ASSERT_TRUE(TryParseCellText(ref, r, col)) << ref;
      EXPECT_EQ(l->Text(r, col), text) << ref;
    }
    EXPECT_EQ(l->Sheet->Cells().Count(), c.Cells);
    EXPECT_EQ(l->Workbook.ErrorMsg().Text(), c.Logged);
  }
  // Within the read's cells: a value in every place of the sheet is beyond them.
  TsWorkbook workbook;
  EXPECT_EQ(ErrorOf([&] { ReadOds(workbook, Package(Content(Sheet(row(repeated("7", 16384), 1048576))))); }),
            "The sheet \"S\" repeats its rows and cells into more than 20000000 cells, the limit of a read.");
}

// Values beyond the grid's last row or column are not read, and logged as
// the xlsx reader logs them; the empty rows and cells office programs write
// to the sheet's edges are not.
TEST(OdsReader, ValuesBeyondTheGridAreLogged) {
  std::string rows = "<table:table-row>" + Cell("1") + "<table:table-cell table:number-columns-repeated=\"20000\"/>" +
                     Cell("3") + "</table:table-row>";
  rows += "<table:table-row table:number-rows-repeated=\"1000000000\"><table:table-cell "
          "table:number-columns-repeated=\"1024\"/></table:table-row>";
  for (int i = 0; i < 11; ++i) rows += "<table:table-row>" + Cell("2") + "</table:table-row>";
  const auto l = Load(Content(Sheet(rows)));
  EXPECT_EQ(l->Sheet->Cells().Count(), 1u);
  EXPECT_EQ(l->Text(0, 0), "1");
  const TStringList& log = l->Workbook.ErrorMsg();
  ASSERT_EQ(log.Count(), 11);
  EXPECT_EQ(log[0], "Cell ACOH1 of sheet \"S\" is beyond the sheet's last row (1048576) or column (XFD); it is not read.");
  EXPECT_EQ(log[1], "Cell A1000000002 of sheet \"S\" is beyond the sheet's last row (1048576) or column (XFD); it is "
                    "not read.");
  EXPECT_EQ(log[10], "2 more rows and cells of sheet \"S\" beyond its last row or column are not read.");
}

// Styled empty cells and rows are formatting: a blank cell stays where a
// value follows it in the row, a row where a row with values follows it;
// after the last value they make nothing.
TEST(OdsReader, FormattingAloneMakesNoRowsOrCells) {
  const std::string styles =
      R"(<style:style style:name="Default" style:family="table-cell"/>)"
      R"(<style:style style:name="ce1" style:family="table-cell"><style:table-cell-properties fo:background-color="#ff0000"/></style:style>)"
      R"(<style:style style:name="ro2" style:family="table-row"><style:table-row-properties style:row-height="1in"/></style:style>)";
  const auto l = Load(Content(
      Sheet("<table:table-row>" + Cell("1") + R"(<table:table-cell table:style-name="ce1"/>)" + Cell("3") +
            R"(<table:table-cell table:style-name="ce1"/><table:table-cell table:style-name="ce1" )"
            R"(table:number-columns-repeated="9"/></table:table-row>)"
            R"(<table:table-row table:style-name="ro2" table:number-rows-repeated="2"><table:table-cell )"
            R"(table:style-name="ce1" table:number-columns-repeated="5"/></table:table-row>)"
            "<table:table-row>" + Cell("4") + "</table:table-row>" +
            R"(<table:table-row table:style-name="ro2"><table:table-cell table:style-name="ce1"/></table:table-row>)"
            R"(<table:table-row table:style-name="ro2" table:number-rows-repeated="5"><table:table-cell )"
            R"(table:style-name="ce1" table:number-columns-repeated="3"/></table:table-row>)"),
      styles));
  TsWorksheet& s = *l->Sheet;
  EXPECT_EQ(s.MaxRowIndex(true), 3);
  EXPECT_EQ(s.MaxColumnIndex(true), 2);
  EXPECT_EQ(s.Cells().Count(), 4u);
  ASSERT_NE(s.LookupCell(0, 1), nullptr);
  EXPECT_EQ(s.LookupCell(0, 1)->ContentKind, ckEmpty);
  EXPECT_EQ(l->Text(0, 2), "3");
  EXPECT_EQ(l->Text(3, 0), "4");
  // The styled rows before a row with values keep their height.
  EXPECT_NEAR(s.GetRowHeight(1, suPoints), 72, 0.01);
  EXPECT_NEAR(s.GetRowHeight(2, suPoints), 72, 0.01);
}

// A cell style starts from its parent read before it: down a long chain of
// parents each adds its own properties to all of those above it. A parent
// named before it is read gives nothing, so that parents naming each other,
// or a style itself, end like any other; a cell still finds such a style by
// its name.
TEST(OdsReader, CellStylesInheritTheirParentsReadBeforeThem) {
  constexpr int chain = 2000;
  std::string styles =
      R"(<style:style style:name="base" style:family="table-cell"><style:table-cell-properties )"
      R"(fo:background-color="#ff0000"/><style:paragraph-properties fo:text-align="center"/></style:style>)"
      R"(<style:style style:name="k0" style:family="table-cell" style:parent-style-name="base">)"
      R"(<style:text-properties fo:font-weight="bold"/></style:style>)";
  for (int i = 1; i <= chain; ++i)
    styles += "<style:style style:name=\"k" + std::to_string(i) + "\" style:family=\"table-cell\" "
              "style:parent-style-name=\"k" + std::to_string(i - 1) + "\">" +
              (i == chain ? R"(<style:table-cell-properties style:vertical-align="top"/>)" : "") + "</style:style>";
  styles +=
      R"(<style:style style:name="a" style:family="table-cell" style:parent-style-name="b">)"
      R"(<style:text-properties fo:font-style="italic"/></style:style>)"
      R"(<style:style style:name="b" style:family="table-cell" style:parent-style-name="a">)"
      R"(<style:table-cell-properties fo:wrap-option="wrap"/></style:style>)"
      R"(<style:style style:name="self" style:family="table-cell" style:parent-style-name="self">)"
      R"(<style:table-cell-properties fo:border="0.06pt solid #000000"/></style:style>)"
      R"(<style:style style:name="orphan" style:family="table-cell" style:parent-style-name="nowhere">)"
      R"(<style:table-cell-properties style:vertical-align="bottom"/></style:style>)";
  const char* const names[] = {"k2000", "k1000", "a", "b", "self", "orphan"};
  std::string row;
  for (const char* name : names) row += Cell("1", " table:style-name=\""s + name + "\"");
  const auto l = Load(Content(Sheet("<table:table-row>" + row + "</table:table-row>"), styles));
  struct TExpected {
    bool red, centred, bold, top, italic, wrap, border, bottom;
  };
  const TExpected expected[] = {
      {true, true, true, true, false, false, false, false},      // the end of the chain
      {true, true, true, false, false, false, false, false},     // its middle
      {false, false, false, false, true, false, false, false},   // a: b is not read yet
      {false, false, false, false, true, true, false, false},    // b: a's and its own
      {false, false, false, false, false, false, true, false},   // self
      {false, false, false, false, false, false, false, true},   // a parent nowhere
  };
  for (size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(names[i]);
    const TCell* cell = l->Sheet->LookupCell(0, static_cast<uint32_t>(i));
    ASSERT_NE(cell, nullptr);
    const TsCellFormat f = l->Sheet->CellFormatOf(cell);
    const TsFont* font = l->Sheet->CellFontOf(cell);
    ASSERT_NE(font, nullptr);
    const TExpected& e = expected[i];
    EXPECT_EQ(f.UsedFormattingFields.Contains(uffBackground) && f.Background.FgColor == scRed, e.red);
    EXPECT_EQ(f.UsedFormattingFields.Contains(uffHorAlign) && f.HorAlignment == haCenter, e.centred);
    EXPECT_EQ(font->Style.Contains(fssBold), e.bold);
    EXPECT_EQ(f.UsedFormattingFields.Contains(uffVertAlign) && f.VertAlignment == vaTop, e.top);
    EXPECT_EQ(font->Style.Contains(fssItalic), e.italic);
    EXPECT_EQ(f.UsedFormattingFields.Contains(uffWordWrap), e.wrap);
    EXPECT_EQ(f.UsedFormattingFields.Contains(uffBorder), e.border);
    EXPECT_EQ(f.UsedFormattingFields.Contains(uffVertAlign) && f.VertAlignment == vaBottom, e.bottom);
  }
}

// Cells made by repeating rows and cells count against the read limit; a
// file beyond it fails with a message saying so, before the cells are made.
TEST(OdsReader, RepeatedCellsAreHeldToTheReadLimit) {
  const auto repeated = [](int rows, int cols) {
    return Package(Content(Sheet("<table:table-row table:number-rows-repeated=\"" + std::to_string(rows) + "\">" +
                                 Cell("1", " table:number-columns-repeated=\"" + std::to_string(cols) + "\"") +
                                 "</table:table-row>")));
  };
  const std::string beyond = "The sheet \"S\" repeats its rows and cells into more than 20000000 cells, the limit of a read.";
  struct TCase {
    int Rows, Cols;
    uint64_t Limit;
    const char* Message;
    size_t Cells;
  } cases[] = {
      {100000, 1000, DefaultReadLimits().MaxRepeatedCells, beyond.c_str(), 0},
      {49000, 1000, DefaultReadLimits().MaxRepeatedCells, beyond.c_str(), 0},
      {2, 5, 9, "(no error)", 10},
      {3, 5, 9, "The sheet \"S\" repeats its rows and cells into more than 9 cells, the limit of a read.", 0},
      {1, 10, 9, "(no error)", 10},
      {1, 11, 9, "The sheet \"S\" repeats its rows and cells into more than 9 cells, the limit of a read.", 0},
  };
  for (const TCase& c : cases) {
    TsReadLimits limits;
    limits.MaxRepeatedCells = c.Limit;
    TsWorkbook workbook;
    EXPECT_EQ(ErrorOf([&] { ReadOds(workbook, repeated(c.Rows, c.Cols), limits); }), c.Message) << c.Rows;
    if (c.Cells) {
      EXPECT_EQ(workbook.WorksheetAt(0)->Cells().Count(), c.Cells);
    }
  }
}

// Spanned cells are kept as one merged range whatever their size; the
// covered places get no cells.
TEST(OdsReader, SpansAreKeptAsRanges) {
  const auto l = Load(Content(Sheet(
      R"(<table:table-row><table:table-cell office:value-type="float" office:value="1" )"
      R"(table:number-columns-spanned="1000000000" table:number-rows-spanned="1000000000"/>)"
      R"(<table:covered-table-cell table:number-columns-repeated="1000000000"/></table:table-row>)"
      R"(<table:table-row><table:table-cell table:number-columns-spanned="3"/><table:covered-table-cell )"
      R"(table:number-columns-repeated="2"/>)" + Cell("2") + "</table:table-row>" +
      R"(<table:table-row table:number-rows-repeated="1000000000"><table:covered-table-cell )"
      R"(table:number-columns-repeated="1000000000"/></table:table-row>)")));
  TsWorksheet& s = *l->Sheet;
  EXPECT_EQ(s.Cells().Count(), 2u);
  ASSERT_EQ(s.MergedCells().Count(), 2u);
  const TsCellRange* range = s.MergedCells().FirstItem();
  EXPECT_EQ(std::vector<uint32_t>({range->Row1, range->Col1, range->Row2, range->Col2}),
            std::vector<uint32_t>({0, 0, TsSpreadOpenDocReader::MaxRows - 1, TsSpreadOpenDocReader::MaxCols - 1}));
  EXPECT_EQ(l->Text(0, 0), "1");
  EXPECT_TRUE(s.IsMergedAt(1, 2));
  EXPECT_EQ(l->Text(1, 3), "2");
}

TEST(OdsReader, ValueTypes) {
  struct TCase {
    const char* Cell;
    const char* Text;
  } cases[] = {
      {R"(<table:table-cell office:value-type="percentage" office:value="0.25"/>)", "0.25"},
      {R"(<table:table-cell office:value-type="currency" office:currency="EUR" office:value="3.5"/>)", "3.5"},
      {R"(<table:table-cell office:value-type="boolean" office:boolean-value="TRUE"/>)", "TRUE"},
      {R"(<table:table-cell office:value-type="boolean" office:boolean-value="false"/>)", "FALSE"},
      {R"(<table:table-cell office:value-type="boolean" office:boolean-value="1"/>)", "TRUE"},
      {R"(<table:table-cell office:value-type="boolean" office:boolean-value="maybe"/>)", ""},
      {R"(<table:table-cell table:formula="of:=1" office:value-type="boolean" office:boolean-value="2"/>)", ""},
      // pandas writes a boolean's value as office:value; without a value the
      // cell's text tells it.
      {R"(<table:table-cell office:value-type="boolean" office:value="true"><text:p>TRUE</text:p></table:table-cell>)",
       "TRUE"},
      {R"(<table:table-cell office:value-type="boolean" office:value="false"/>)", "FALSE"},
      {R"(<table:table-cell office:value-type="boolean"><text:p>TRUE</text:p></table:table-cell>)", "TRUE"},
      {R"(<table:table-cell office:value-type="boolean" office:boolean-value="false" office:value="true"/>)", "FALSE"},
      {R"(<table:table-cell table:formula="of:=1=1" office:value-type="boolean" office:value="true"/>)", "TRUE"},
      {R"(<table:table-cell table:formula="of:=1=2" office:value-type="boolean"><text:p>FALSE</text:p></table:table-cell>)",
       "FALSE"},
      {R"(<table:table-cell office:value-type="void"/>)", "(none)"},
      {R"(<table:table-cell table:formula="of:=1/0" office:value-type="string" office:string-value="" calcext:value-type="error"><text:p>#DIV/0!</text:p></table:table-cell>)",
       "#DIV/0!"},
      {R"(<table:table-cell table:formula="of:=#N/A" calcext:value-type="error"><text:p>x</text:p></table:table-cell>)",
       "#N/A"},
      {R"x(<table:table-cell table:formula="of:=X()" calcext:value-type="error"><text:p>bad</text:p></table:table-cell>)x",
       "ERROR"},
      {R"(<table:table-cell table:formula="of:=&quot;a&quot;" office:value-type="string" office:string-value="a"><text:p>a</text:p></table:table-cell>)",
       "a"},
      {R"(<table:table-cell table:formula="of:=1" office:value-type="float" office:value="1"/>)", "1"},
      // Text results whole: as the file states them, else as their
      // paragraphs show them.
      {R"(<table:table-cell table:formula="of:=1" office:value-type="string" office:string-value="  padded  -13"><text:p><text:s text:c="2"/>padded <text:s/>-13</text:p></table:table-cell>)",
       "  padded  -13"},
      {R"(<table:table-cell table:formula="of:=1" office:value-type="string"><text:p><text:s text:c="2"/>padded <text:s/>-13</text:p></table:table-cell>)",
       "  padded  -13"},
      {R"(<table:table-cell table:formula="of:=1" office:value-type="string"><text:p>line</text:p><text:p>break-8</text:p></table:table-cell>)",
       "line\nbreak-8"},
      {R"(<table:table-cell table:formula="of:=1" office:value-type="string"><text:p>line<text:line-break/>break-8</text:p></table:table-cell>)",
       "line\nbreak-8"},
  };
  for (const TCase& c : cases) {
    const auto l = Load(Content(Sheet(std::string("<table:table-row>") + c.Cell + "</table:table-row>")));
    EXPECT_EQ(l->Text(0, 0), c.Text) << c.Cell;
    // A boolean that is none is the cell's problem, named in the log.
    if (std::string_view(c.Cell).find("boolean") != std::string_view::npos) {
      EXPECT_EQ(l->Workbook.ErrorMsg().Count(), c.Text[0] ? 0 : 1) << c.Cell;
    }
  }
  const auto maybe = Load(Content(Sheet(
      R"(<table:table-row><table:table-cell office:value-type="boolean" office:boolean-value="maybe"/>)" + Cell("5") +
      "</table:table-row>")));
  EXPECT_EQ(maybe->Workbook.ErrorMsg().Text(),
            "Error reading cell S!A1: \"maybe\" is no boolean value; the cell is left empty.\r\n");
  EXPECT_EQ(maybe->Text(0, 1), "5");
  const auto inf = Load(Content(Sheet("<table:table-row>" + Cell("1.#inf") + "</table:table-row>")));
  EXPECT_TRUE(std::isinf(inf->Sheet->LookupCell(0, 0)->NumberValue));
}

TEST(OdsReader, DatesTimesAndNullDates) {
  const std::string styles =
      R"(<number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text>)"
      R"(<number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/>)"
      R"(</number:date-style><number:time-style style:name="N2" number:truncate-on-overflow="false">)"
      R"(<number:hours/><number:text>:</number:text><number:minutes number:style="long"/></number:time-style>)"
      R"(<number:time-style style:name="N3"><number:hours/><number:text>:</number:text>)"
      R"(<number:minutes number:style="long"/></number:time-style>)"
      R"(<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>)"
      R"(<style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>)"
      R"(<style:style style:name="ce3" style:family="table-cell" style:data-style-name="N3"/>)";
  struct TCase {
    const char* NullDate;
    const char* Cell;
    double Value;
  } cases[] = {
      // Fractions of a second are kept, to the nanosecond; a zone is dropped.
      {"1899-12-30", R"(office:value-type="date" office:date-value="2024-03-01T10:30:00.5" table:style-name="ce1")",
       45352.4375 + 0.5 / 86400},
      {"1899-12-30",
       R"(office:value-type="date" office:date-value="2023-03-15T13:34:39.1234567899Z" table:style-name="ce1")",
       45000 + (13 * 3600 + 34 * 60 + 39.123456789) / 86400},
      // A date-time on the null date states its date; an elapsed format
      // shows the time since the null date.
      {"1900-01-01", R"(office:value-type="date" office:date-value="1900-01-01T06:00:00" table:style-name="ce1")", 2.25},
      {"1904-01-01", R"(office:value-type="date" office:date-value="1904-01-01T06:00:00" table:style-name="ce1")",
       1462.25},
      {"1904-01-01", R"(office:value-type="date" office:date-value="1904-01-02T06:00:00" table:style-name="ce2")", 1.25},
      {"1900-01-01", R"(office:value-type="float" office:value="45000" table:style-name="ce1")", 45002},
      {"1899-12-30", R"(office:value-type="time" office:time-value="PT36H30M00S" table:style-name="ce3")",
       1.5208333333333333},
      {"1904-01-01", R"(office:value-type="time" office:time-value="PT36H30M00S" table:style-name="ce3")",
       1463.5208333333333},
      {"1904-01-01", R"(office:value-type="time" office:time-value="PT36H30M00S" table:style-name="ce2")",
       1.5208333333333333},
      {"1899-12-30", R"(office:value-type="time" office:time-value="PT30M" table:style-name="ce3")", 0.0208333333333333},
      // Durations keep their sign and their day part.
      {"1899-12-30", R"(office:value-type="time" office:time-value="-PT24H00M00S" table:style-name="ce2")", -1},
      {"1899-12-30", R"(office:value-type="time" office:time-value="-PT12H00M00S" table:style-name="ce3")", -0.5},
      {"1899-12-30", R"(office:value-type="time" office:time-value="P1DT2H" table:style-name="ce2")", 26.0 / 24},
      {"1899-12-30", R"(office:value-type="time" office:time-value="P2D" table:style-name="ce2")", 2},
      {"1899-12-30", R"(office:value-type="time" office:time-value="PT1.5S" table:style-name="ce2")", 1.5 / 86400},
      {"1904-01-01", R"(office:value-type="time" office:time-value="-P1DT2H" table:style-name="ce3")",
       1462 - 26.0 / 24},
      {"1904-01-01", R"(office:value-type="time" office:time-value="-PT1H30M" table:style-name="ce3")",
       1462 - 1.5 / 24},
      {"1904-01-01", R"(office:value-type="time" office:time-value="-PT1H30M" table:style-name="ce2")", -1.5 / 24},
      // A negative number counts back from the null date as well.
      {"1904-01-01", R"(office:value-type="float" office:value="-0.0625" table:style-name="ce3")", 1462 - 1.5 / 24},
      {"1904-01-01", R"(office:value-type="float" office:value="-0.0625" table:style-name="ce2")", -1.5 / 24},
      // Dates alone.
      {"1899-12-30", R"(office:value-type="date" office:date-value="2024-03-01" table:style-name="ce1")", 45352},
      {"1904-01-01", R"(office:value-type="date" office:date-value="1904-01-01" table:style-name="ce1")", 1462},
      {"1904-01-01", R"(office:value-type="date" office:date-value="1900-03-01" table:style-name="ce1")", 61},
      {"1899-12-30", R"(office:value-type="date" office:date-value="2024-02-29" table:style-name="ce1")", 45351},
      // A null date in any spelling of a date.
      {"1904-1-1", R"(office:value-type="float" office:value="45000" table:style-name="ce1")", 46462},
      {"1904-1-1", R"(office:value-type="date" office:date-value="1904-01-01T06:00:00" table:style-name="ce1")", 1462.25},
      {"1899-12-30T00:00:00", R"(office:value-type="float" office:value="45000" table:style-name="ce1")", 45000},
      {"1800-01-01", R"(office:value-type="float" office:value="2" table:style-name="ce1")", -36520},
      {"1899-12-30", R"(office:value-type="date" office:date-value="2024-3-1T7:05" table:style-name="ce1")",
       45352 + 7.0 / 24 + 5.0 / 1440},
  };
  for (const TCase& c : cases) {
    const auto l = Load(Content(R"(<table:calculation-settings><table:null-date table:date-value=")" +
                                    std::string(c.NullDate) + R"("/></table:calculation-settings>)" +
                                    Sheet("<table:table-row><table:table-cell " + std::string(c.Cell) +
                                          "/></table:table-row>"),
                                styles));
    const TCell* cell = l->Sheet->LookupCell(0, 0);
    ASSERT_NE(cell, nullptr) << c.Cell;
    EXPECT_EQ(cell->ContentKind, ckDateTime) << c.Cell;
    EXPECT_NEAR(cell->NumberValue, c.Value, 1e-9) << c.Cell;
  }
}

// A date or time the model cannot hold is the cell's problem: the cell
// shows the text the file shows (or the value as written), the log names it,
// and the rest of the sheet loads.
TEST(OdsReader, DatesTheModelCannotHoldLoadAsTheirText) {
  struct TCase {
    const char* Cell;
    const char* Text;
  } cases[] = {
      {R"(office:value-type="date" office:date-value="10004-01-01T23:59:59"><text:p>10004-01-01 23:59:59</text:p>)",
       "10004-01-01 23:59:59"},
      {R"(office:value-type="date" office:date-value="2023-02-29">)", "2023-02-29"},
      {R"(office:value-type="date" office:date-value="-0044-03-15">)", "-0044-03-15"},
      {R"(office:value-type="date" office:date-value="yesterday"><text:p>the day before</text:p>)", "the day before"},
      {R"x(table:formula="of:=X()" office:value-type="date" office:date-value="99999-12-31"><text:p>99999-12-31</text:p>)x",
       "99999-12-31"},
      {R"(office:value-type="time" office:time-value="PT1xH">)", "PT1xH"},
      // Durations of months or years, and others no duration is.
      {R"(office:value-type="time" office:time-value="P1Y2M">)", "P1Y2M"},
      {R"(office:value-type="time" office:time-value="PT">)", "PT"},
      {R"(office:value-type="time" office:time-value="PT2H1H">)", "PT2H1H"},
      {R"(office:value-type="time" office:time-value="PT1.5H">)", "PT1.5H"},
      {R"(office:value-type="time" office:time-value="P1H">)", "P1H"},
      // Beyond the last date a date or time format shows.
      {R"(office:value-type="time" office:time-value="PT99999999H">)", "PT99999999H"},
  };
  for (const TCase& c : cases) {
    const auto l = Load(Content(Sheet("<table:table-row><table:table-cell " + std::string(c.Cell) +
                                      "</table:table-cell>" + Cell("5") + "</table:table-row>")));
    EXPECT_EQ(l->Text(0, 0), c.Text) << c.Cell;
    EXPECT_EQ(l->Text(0, 1), "5") << c.Cell;
    EXPECT_NE(l->Workbook.ErrorMsg().Text().find("Error reading cell S!A1"), std::string::npos)
        << l->Workbook.ErrorMsg().Text();
  }
}

// So is a number that is none: the cell shows its paragraphs, else the value
// as written. A cell of a type without any value or text is a formatted
// empty cell: nothing is lost, nothing logged.
TEST(OdsReader, NumbersThatAreNoneLoadAsTheirText) {
  struct TCase {
    const char* Cell;
    const char* Text;
    const char* Logged;
  } cases[] = {
      {R"(office:value-type="float" office:value="abc"><text:p>12 apples</text:p>)", "12 apples",
       "Error reading cell S!A1: \"abc\" is no number; the cell holds the text \"12 apples\"."},
      {R"(office:value-type="float" office:value="1,5">)", "1,5",
       "Error reading cell S!A1: \"1,5\" is no number; the cell holds the text \"1,5\"."},
      {R"(office:value-type="percentage" office:value="" calcext:value-type="percentage"><text:p>50%</text:p>)", "50%",
       "Error reading cell S!A1: \"\" is no number; the cell holds the text \"50%\"."},
      {R"(office:value-type="currency" office:value="nan">)", "nan",
       "Error reading cell S!A1: \"nan\" is no number; the cell holds the text \"nan\"."},
      {R"x(table:formula="of:=1/3" office:value-type="float" office:value="0.3.3"><text:p>0.33</text:p>)x", "0.33",
       "Error reading cell S!A1: \"0.3.3\" is no number; the cell holds the text \"0.33\"."},
      {R"(office:value-type="float">)", "", nullptr},
      {R"(office:value-type="currency" office:value="">)", "", nullptr},
      {R"(office:value-type="boolean">)", "", nullptr},
  };
  for (const TCase& c : cases) {
    const auto l = Load(Content(Sheet("<table:table-row><table:table-cell " + std::string(c.Cell) +
                                      "</table:table-cell>" + Cell("5") + "</table:table-row><table:table-row>" +
                                      Cell("6") + "</table:table-row>")));
    EXPECT_EQ(l->Text(0, 0), c.Text) << c.Cell;
    EXPECT_EQ(l->Text(0, 1), "5") << c.Cell;
    EXPECT_EQ(l->Text(1, 0), "6") << c.Cell;
    EXPECT_EQ(l->Workbook.ErrorMsg().Text(), c.Logged ? std::string(c.Logged) + "\r\n" : "") << c.Cell;
  }
}

// A NUL character (no XML character, but bytes a damaged file holds) is
// left out of the text, and the log names the cell; so are the rich text
// runs after it moved.
TEST(OdsReader, NulCharactersAreLeftOutAndTheCellNamed) {
  const std::string styles =
      R"(<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>)";
  const auto l = Load(Content(
      Sheet("<table:table-row>" + TextCell("<text:p>al\0pha</text:p>"s) +
            TextCell("<text:p>a\0\0b<text:span text:style-name=\"T1\">c</text:span></text:p>"s) +
            Cell("5") + "</table:table-row>"),
      styles));
  EXPECT_EQ(l->Text(0, 0), "alpha");
  EXPECT_EQ(l->Text(0, 1), "abc");
  ASSERT_EQ(l->Sheet->CellRichTextParams(*l->Sheet->LookupCell(0, 1)).size(), 1u);
  EXPECT_EQ(l->Sheet->CellRichTextParams(*l->Sheet->LookupCell(0, 1))[0].FirstIndex, 3);
  EXPECT_EQ(l->Text(0, 2), "5");
  ASSERT_EQ(l->Workbook.ErrorMsg().Count(), 2);
  EXPECT_EQ(l->Workbook.ErrorMsg()[0], "Error reading cell S!A1: its text holds a NUL character, which is left out.");
  EXPECT_EQ(l->Workbook.ErrorMsg()[1], "Error reading cell S!B1: its text holds a NUL character, which is left out.");
}

TEST(OdsReader, PercentageAndCurrencyFormulaResultsAreShownByTheirFormat) {
  const std::string styles =
      R"(<number:percentage-style style:name="N1"><number:number number:decimal-places="0" )"
      R"(number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>)"
      R"(<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>)";
  const auto l = Load(Content(
      Sheet(R"(<table:table-row><table:table-cell table:style-name="ce1" table:formula="of:=1/2" )"
            R"(office:value-type="percentage" office:value="0.5"/><table:table-cell table:formula="of:=2" )"
            R"(office:value-type="currency" office:currency="EUR" office:value="2"/></table:table-row>)"),
      styles));
  EXPECT_EQ(l->Text(0, 0), "50%");
  EXPECT_EQ(l->Sheet->LookupCell(0, 1)->ContentKind, ckNumber);
}

TEST(OdsReader, TextLinksCommentsAndMerges) {
  const auto l = Load(Content(Sheet(
      "<table:table-row>" +
      TextCell(R"(<text:p><text:a xlink:href="../doc.ods#S.A1">go</text:a></text:p>)") +
      R"(<table:table-cell office:value-type="float" office:value="5" table:number-columns-spanned="2" )"
      R"(table:number-rows-spanned="3"><office:annotation><text:p>note</text:p><text:p>two</text:p>)"
      R"(</office:annotation></table:table-cell><table:covered-table-cell/>)" +
      Cell("6") + "</table:table-row>")));
  EXPECT_EQ(l->Text(0, 0), "go");
  EXPECT_EQ(l->Sheet->ReadHyperlink(l->Sheet->LookupCell(0, 0)).Target, "doc.ods#S.A1");
  EXPECT_EQ(l->Sheet->ReadComment(l->Sheet->LookupCell(0, 1)), "note\r\ntwo");
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(l->Sheet->FindMergedRange(l->Sheet->LookupCell(0, 1), r1, c1, r2, c2));
  EXPECT_EQ(std::vector<uint32_t>({r1, c1, r2, c2}), std::vector<uint32_t>({0, 1, 2, 2}));
  EXPECT_EQ(l->Text(0, 3), "6");
}

TEST(OdsReader, NumberStylesBecomeFormatStrings) {
  struct TCase {
    const char* Style;
    const char* Format;
  } cases[] = {
      {R"(<number:number-style style:name="A"><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>)",
       "#,##0.00"},
      {R"(<number:number-style style:name="A"><number:number number:decimal-places="2" number:min-integer-digits="0"/></number:number-style>)",
       "#.00"},
      {R"(<number:number-style style:name="A"><number:number/></number:number-style>)", "General"},
      {R"(<number:number-style style:name="A"><number:number number:decimal-places="0" number:min-integer-digits="1" number:grouping="true" number:display-factor="1000"/></number:number-style>)",
       "#,##0,"},
      {R"(<number:number-style style:name="A"><number:fraction number:min-integer-digits="0" number:min-numerator-digits="1" number:min-denominator-digits="1" number:denominator-value="16"/></number:number-style>)",
       "# ?/16"},
      {R"(<number:number-style style:name="A"><number:scientific-number number:decimal-places="2" number:min-integer-digits="1" number:min-exponent-digits="2"/></number:number-style>)",
       "0.00E+00"},
      {R"(<number:time-style style:name="A" number:truncate-on-overflow="false"><number:hours/><number:text>:</number:text><number:minutes/><number:text>:</number:text><number:seconds/></number:time-style>)",
       "[h]:n:s"},
      {R"(<number:date-style style:name="A"><number:day/><number:text>;</number:text><number:month number:textual="true" number:style="long"/></number:date-style>)",
       "d\";\"mmmm"},
      {R"(<number:number-style style:name="P"><number:number number:decimal-places="0" number:min-integer-digits="1"/></number:number-style><number:number-style style:name="M"><number:text>-</number:text><number:number number:decimal-places="0" number:min-integer-digits="1"/></number:number-style><number:number-style style:name="A"><style:text-properties fo:color="#ff0000"/><number:text>z</number:text><style:map style:condition="value()&gt;0" style:apply-style-name="P"/><style:map style:condition="value()&lt;0" style:apply-style-name="M"/></number:number-style>)",
       "0;\"-\"0;[red]\"z\""},
      {R"(<number:number-style style:name="A"><number:number number:decimal-places="1" number:min-integer-digits="1"/><number:text> kg 1,5 "</number:text></number:number-style>)",
       "0.0\" kg 1,5 \"\\\""},
      {R"(<number:percentage-style style:name="A"><number:number number:decimal-places="2" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>)",
       "0.00%"},
      {R"(<number:number-style style:name="A"><number:text>z</number:text><style:map style:condition="value()&gt;=0" style:apply-style-name="later"/></number:number-style>)",
       ""},
      // Conditions other than the sign make conditional sections; one that
      // every number meets makes the section of all numbers.
      {R"(<number:date-style style:name="P"><number:month number:textual="true" number:style="long"/><number:text>, </number:text><number:day/></number:date-style><number:text-style style:name="A"><number:text-content/><style:map style:condition="value()&lt;=1.7976931348623157E+308" style:apply-style-name="P"/></number:text-style>)",
       "mmmm, d;@"},
      {R"(<number:number-style style:name="P"><number:number number:decimal-places="0" number:min-integer-digits="1" number:grouping="true" number:display-factor="1000"/><number:text>K</number:text></number:number-style><number:number-style style:name="A"><number:number number:decimal-places="0" number:min-integer-digits="1"/><style:map style:condition="value()&gt;=1000" style:apply-style-name="P"/></number:number-style>)",
       "[>=1000]#,##0,\"K\";0"},
      {R"(<number:number-style style:name="N"><number:text>neg</number:text></number:number-style><number:number-style style:name="Z"><number:text>zero</number:text></number:number-style><number:number-style style:name="A"><number:text>pos</number:text><style:map style:condition="value()&lt;0" style:apply-style-name="N"/><style:map style:condition="value()=0" style:apply-style-name="Z"/></number:number-style>)",
       "[<0]\"neg\";[=0]\"zero\";\"pos\""},
      {R"(<number:number-style style:name="P"><number:number number:decimal-places="1" number:min-integer-digits="1"/></number:number-style><number:number-style style:name="A"><number:number number:decimal-places="0" number:min-integer-digits="1"/><style:map style:condition="value() &lt;= -5.5" style:apply-style-name="P"/><style:map style:condition="value()!=3" style:apply-style-name="P"/></number:number-style>)",
       "[<=-5.5]0.0;[<>3]0.0;0"},
      // A text style's own format stays its text section.
      {R"(<number:number-style style:name="P"><number:number number:decimal-places="0" number:min-integer-digits="1"/></number:number-style><number:number-style style:name="M"><number:text>-</number:text><number:number number:decimal-places="0" number:min-integer-digits="1"/></number:number-style><number:text-style style:name="A"><number:text-content/><style:map style:condition="value()&gt;0" style:apply-style-name="P"/><style:map style:condition="value()&lt;0" style:apply-style-name="M"/><style:map style:condition="value()=0" style:apply-style-name="P"/></number:text-style>)",
       "0;\"-\"0;0;@"},
      {R"(<number:number-style style:name="P"><number:number number:decimal-places="2" number:min-integer-digits="1"/></number:number-style><number:text-style style:name="A"><number:text-content/><style:map style:condition="value()&gt;=0" style:apply-style-name="P"/></number:text-style>)",
       "0.00;@"},
      // Text between the digits, optional decimals, fractions without digits.
      {R"(<number:number-style style:name="A"><number:number number:decimal-places="0" number:min-integer-digits="9"><number:embedded-text number:position="4">-</number:embedded-text></number:number></number:number-style>)",
       "00000\"-\"0000"},
      {R"(<number:number-style style:name="A"><number:number number:decimal-places="0" number:min-integer-digits="1"><number:embedded-text number:position="3">)</number:embedded-text><number:embedded-text number:position="6">(</number:embedded-text></number:number></number:number-style>)",
       "#\"(\"###\")\"##0"},
      // A digit stands left of each embedded text, so that a longer number's
      // digits go before it ("4-5001" of ###-####); a blank is text too.
      {R"(<number:number-style style:name="A"><number:number number:decimal-places="0" number:min-decimal-places="0" number:min-integer-digits="0"><number:embedded-text number:position="4">-</number:embedded-text></number:number></number:number-style>)",
       "#\"-\"####"},
      {R"(<number:number-style style:name="A"><number:text>(</number:text><number:number number:decimal-places="0" number:min-decimal-places="0" number:min-integer-digits="0"><number:embedded-text number:position="7">) </number:embedded-text><number:embedded-text number:position="4">-</number:embedded-text></number:number></number:number-style>)",
       "\"(\"#\") \"###\"-\"####"},
      {R"(<number:number-style style:name="A"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"><number:embedded-text number:position="3"> </number:embedded-text></number:number></number:number-style>)",
       "#\" \"##0.00"},
      // The text of a number style is literal, a percent sign too; only a
      // percentage style's percent scales the value.
      {R"(<number:number-style style:name="A"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/><number:text> %</number:text></number:number-style>)",
       "0.00\" %\""},
      {R"(<number:currency-style style:name="A"><number:number number:decimal-places="0" number:min-integer-digits="1"/><number:text>%</number:text></number:currency-style>)",
       "0\"%\""},
      {R"(<number:text-style style:name="A"><number:text-content/><number:text> 100%</number:text></number:text-style>)",
       "@\" 100%\""},
      // The engineering form: the exponent interval is the integer places.
      {R"(<number:number-style style:name="A"><number:scientific-number number:decimal-places="1" number:min-decimal-places="1" number:min-integer-digits="1" number:min-exponent-digits="1" number:exponent-interval="3" number:forced-exponent-sign="true"/></number:number-style>)",
       "##0.0E+0"},
      {R"(<number:number-style style:name="A"><number:scientific-number number:decimal-places="2" number:min-integer-digits="1" number:min-exponent-digits="2" number:forced-exponent-sign="false"/></number:number-style>)",
       "0.00E-00"},
      // Fractions: the whole number's zero and grouping; decimals padded with
      // blanks.
      {R"(<number:number-style style:name="A"><number:fraction number:min-integer-digits="1" number:grouping="true" number:min-numerator-digits="1" loext:max-numerator-digits="1" number:min-denominator-digits="1" number:max-denominator-value="9"/></number:number-style>)",
       "#,##0 ?/?"},
      {R"(<number:number-style style:name="A"><number:fraction number:min-integer-digits="1" number:min-numerator-digits="1" loext:max-numerator-digits="1" number:min-denominator-digits="1" number:max-denominator-value="9"/></number:number-style>)",
       "0 ?/?"},
      {R"(<number:number-style style:name="A"><number:number number:decimal-places="3" number:min-decimal-places="0" number:min-integer-digits="1" number:decimal-replacement=" "/></number:number-style>)",
       "0.???"},
      {R"(<number:number-style style:name="A"><number:number number:decimal-places="3" number:min-decimal-places="1" number:min-integer-digits="1" number:decimal-replacement="  "/></number:number-style>)",
       "0.0??"},
      {R"(<number:number-style style:name="A"><number:number number:decimal-places="2" number:min-decimal-places="0" number:min-integer-digits="0"/></number:number-style>)",
       "#.##"},
      {R"(<number:number-style style:name="A"><number:number number:decimal-places="2" number:min-decimal-places="1" number:min-integer-digits="1"/></number:number-style>)",
       "0.0#"},
      {R"(<number:number-style style:name="A"><number:fraction number:denominator-value="8" number:min-integer-digits="0" number:min-numerator-digits="0"/></number:number-style>)",
       "# ?/8"},
      {R"(<number:number-style style:name="A"><number:fraction number:min-denominator-digits="0" number:min-integer-digits="0" number:min-numerator-digits="0"/></number:number-style>)",
       "# ?/?"},
      // An empty currency symbol is the locale's.
      {R"(<number:currency-style style:name="A"><number:currency-symbol/><number:number number:decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:currency-style>)",
       "\"$\"#,##0.00"},
  };
  for (const TCase& c : cases) {
    TsWorkbook workbook;
    TsSpreadOpenDocReader reader(workbook);
    reader.RegisterStandardNumberFormats();
    pugi::xml_document doc;
    // Blank texts kept, as the reader loads its parts.
    ASSERT_TRUE(doc.load_string((std::string("<r xmlns:number=\"n\" xmlns:style=\"s\" xmlns:fo=\"f\" xmlns:loext=\"l\">") + c.Style +
                                 "</r>").c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
    reader.ReadNumFormats(doc.first_child());
    EXPECT_EQ(reader.NumFormatEntries().back(), std::string("A:") + c.Format) << c.Style;
  }
}

TEST(OdsReader, DamagedPackagesFailWithTheirMessages) {
  struct TCase {
    std::string Bytes;
    const char* Message;
  } cases[] = {
      {MakeZipPackage({{"xl/workbook.xml", "<workbook/>"}}), "Defective internal structure of ods file."},
      {Package("<office:document-content xmlns:office=\"o\"/>"),
       "[TsSpreadOpenDocReader.ReadFromStream] Node \"office:body\" not found."},
      {Package("<office:document-content xmlns:office=\"o\"><office:body/></office:document-content>"),
       "[TsSpreadOpenDocReader.ReadFromStream] Node \"office:spreadsheet\" not found."},
      {Package(Content("<table:calculation-settings><table:null-date/></table:calculation-settings>")),
       "Spreadsheet file corrupt: cannot handle null-date format "},
  };
  for (const TCase& c : cases) {
    TsWorkbook workbook;
    std::string message = "(no error)";
    try {
      ReadOds(workbook, c.Bytes);
    } catch (const std::exception& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.Message);
  }
}

TEST(OdsReader, PicturesOfThePackageBecomeEmbeddedObjects) {
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x60\0\0\0\x30", 24);
  png += std::string(20, '\0');
  TsWorkbook workbook;
  ReadOds(workbook, MakeZipPackage({{"content.xml", Content(Sheet(""))},
                                    {"Pictures/a.png", png},
                                    {"Pictures/sub/b.png", png},
                                    {"Pictures/c.png", "no picture"}}));
  ASSERT_EQ(workbook.GetEmbeddedObjCount(), 1);
  EXPECT_EQ(workbook.GetEmbeddedObj(0)->FileName, "a.png");
  // 96 pixels at 96 dpi, in the workbook's millimetres.
  EXPECT_DOUBLE_EQ(workbook.GetEmbeddedObj(0)->ImageWidth, 25.4);
  EXPECT_EQ(workbook.ErrorMsg().Count(), 1);
}

TEST(OdsReader, PicturesAboveTheCapAreLeftOutAndLogged) {
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x60\0\0\0\x30", 24);
  png += std::string(20, '\0');
  const TsReadLimits saved = DefaultReadLimits();
  TsReadLimits limits = saved;
  limits.MaxPictureSize = 100;
  SetDefaultReadLimits(limits);
  TsWorkbook workbook;
  ReadOds(workbook, MakeZipPackage({{"content.xml", Content(Sheet(""))},
                                    {"Pictures/a.png", png},
                                    {"Pictures/big.png", png + std::string(200, '\0')}}));
  SetDefaultReadLimits(saved);
  ASSERT_EQ(workbook.GetEmbeddedObjCount(), 1);
  EXPECT_EQ(workbook.GetEmbeddedObj(0)->FileName, "a.png");
  ASSERT_EQ(workbook.ErrorMsg().Count(), 1);
  EXPECT_EQ(workbook.ErrorMsg()[0],
            "The picture \"Pictures/big.png\" is 244 bytes, more than the limit of 100 bytes; it is not loaded.");
}

TEST(OdsReader, TruncatedPackageFailsFromAFileAsFromAStream) {
  RegisterOpenDocumentFormat();
  const std::string bytes = ReadFileText(Dir + "values.ods");
  const std::string cut = bytes.substr(0, bytes.size() / 2);
  TempDir dir;
  const std::string path = dir.File("cut.ods");
  WriteFileText(path, cut);
  TsWorkbook fromFile;
  EXPECT_THROW(fromFile.LoadFromFileAsFormat(path, sfidOpenDocument), ESpreadsheetReadError);
  TsWorkbook fromStream;
  EXPECT_THROW(ReadOds(fromStream, cut), ESpreadsheetReadError);
}

TEST(OdsReader, RegisteredAndChosenByContent) {
  ASSERT_NE(FormatEntryOfId(sfidOpenDocument), nullptr);
  EXPECT_EQ(FormatEntryOfId(sfidOpenDocument)->TechnicalName, "ODS");
  TsWorkbook workbook;
  workbook.LoadFromFileAutoDetect(Dir + "values.ods");
  EXPECT_EQ(workbook.SheetCount(), 4);
  EXPECT_EQ(workbook.ActiveWorksheet(), workbook.WorksheetAt(0));
}

// --- page set-up and pictures ---

TEST(OdsFixtures, PageLayoutsHeadersFootersAndPrintRanges) {
  ExpectSheetsMatchExports("layout", {"Print", "Wide Sheet", "Bare"});
  TsWorkbook workbook;
  ReadOds(workbook, ReadFileText(Dir + "layout.ods"));
  ASSERT_EQ(workbook.SheetCount(), 3);

  const TsPageLayout& print = workbook.WorksheetAt(0)->PageLayout();
  EXPECT_EQ(print.Orientation, spoPortrait);
  EXPECT_NEAR(print.PageWidth, 210.01, 0.001);
  EXPECT_NEAR(print.PageHeight, 297.0, 0.001);
  EXPECT_NEAR(print.LeftMargin, 20.0, 0.001);
  EXPECT_NEAR(print.RightMargin, 21.01, 0.001);
  // The header block (7.5 mm high, 2.5 mm to the cells) lies between the
  // page's top margin and the cells.
  EXPECT_NEAR(print.HeaderMargin, 14.99, 0.01);
  EXPECT_NEAR(print.TopMargin, 24.99, 0.01);
  EXPECT_NEAR(print.FooterMargin, 16.0, 0.01);
  EXPECT_NEAR(print.BottomMargin, 23.99, 0.01);
  EXPECT_EQ(print.ScalingFactor, 85);
  EXPECT_EQ(print.StartPageNumber, 3);
  for (TsPageLayoutOption o : {ploPrintGridLines, ploPrintHeadings, ploCommentsInPlace, ploPagesByRows,
                               ploUseStartPageNumber, ploCenterHorizontally})
    EXPECT_TRUE(print.Options.Contains(o)) << o;
  for (TsPageLayoutOption o : {ploFitToPages, ploCenterVertically, ploDifferentOddEven})
    EXPECT_FALSE(print.Options.Contains(o)) << o;
  EXPECT_EQ(print.Headers[1], "&L&A&RPage &P of &N");
  EXPECT_EQ(print.Headers[2], "");
  // The footer's paragraphs stand directly in it (the centre part); its
  // picture is in the right part.
  EXPECT_EQ(print.Footers[1], "&C&B&IBold && italic &D\r\n&Z&F&R&G");
  EXPECT_EQ(print.FooterImageIndex(2), 0);
  EXPECT_EQ(print.HeaderImageIndex(1), -1);
  ASSERT_EQ(print.PrintRanges.size(), 2u);
  EXPECT_EQ(print.PrintRanges[0].Row1, 0u);
  EXPECT_EQ(print.PrintRanges[0].Col2, 2u);
  EXPECT_EQ(print.PrintRanges[0].Row2, 3u);
  EXPECT_EQ(print.PrintRanges[1].Row1, 1u);
  EXPECT_EQ(print.PrintRanges[1].Col1, 4u);
  EXPECT_EQ(print.RepeatedRows.FirstIndex, 0xFFFFFFFFu);

  const TsPageLayout& wide = workbook.WorksheetAt(1)->PageLayout();
  EXPECT_EQ(wide.Orientation, spoLandscape);
  EXPECT_NEAR(wide.PageWidth, 297.0, 0.001);
  EXPECT_TRUE(wide.Options.Contains(ploFitToPages));
  EXPECT_EQ(wide.FitWidthToPages, 1);
  EXPECT_EQ(wide.FitHeightToPages, 2);
  EXPECT_EQ(wide.ScalingFactor, 100);
  EXPECT_TRUE(wide.Options.Contains(ploCenterHorizontally));
  EXPECT_TRUE(wide.Options.Contains(ploCenterVertically));
  EXPECT_FALSE(wide.Options.Contains(ploUseStartPageNumber));
  EXPECT_EQ(wide.Headers[1], "&LOdd");
  // The left-page footer is hidden, the left-page header is not: even pages
  // have their own header.
  EXPECT_EQ(wide.Headers[2], "Even &T");
  EXPECT_TRUE(wide.Options.Contains(ploDifferentOddEven));
  // The left-page header shares the page's margins: converted once.
  EXPECT_NEAR(wide.HeaderMargin, 20.0, 0.001);
  EXPECT_NEAR(wide.TopMargin, 30.0, 0.001);
  EXPECT_EQ(wide.Footers[1], "direct paragraph");
  ASSERT_EQ(wide.PrintRanges.size(), 1u);
  EXPECT_EQ(std::vector<uint32_t>({wide.PrintRanges[0].Row1, wide.PrintRanges[0].Col1, wide.PrintRanges[0].Row2,
                                   wide.PrintRanges[0].Col2}),
            std::vector<uint32_t>({1, 1, 4, 3}));

  // Hidden header and footer: the margins stay the page's.
  const TsPageLayout& bare = workbook.WorksheetAt(2)->PageLayout();
  EXPECT_NEAR(bare.TopMargin, 20.0, 0.001);
  EXPECT_NEAR(bare.HeaderMargin, 10.0, 0.001);
  EXPECT_NEAR(bare.BottomMargin, 20.0, 0.001);
  EXPECT_NEAR(bare.FooterMargin, 10.0, 0.001);
  EXPECT_EQ(bare.Headers[1], "hidden");
}

TEST(OdsFixtures, PicturesAreAnchoredInCellsAndOnSheets) {
  TsWorkbook workbook;
  ReadOds(workbook, ReadFileText(Dir + "layout.ods"));
  // LibreOffice stores the three uses of the picture once.
  ASSERT_EQ(workbook.GetEmbeddedObjCount(), 1);
  const TsEmbeddedObj* picture = workbook.GetEmbeddedObj(0);
  EXPECT_NEAR(picture->ImageWidth, 25.4, 0.01);

  TsWorksheet* print = workbook.WorksheetAt(0);
  ASSERT_EQ(print->ImageCount(), 1);
  const TsImage& inCell = print->ImageAt(0);
  EXPECT_EQ(inCell.Row, 0u);
  EXPECT_EQ(inCell.Col, 1u);
  EXPECT_EQ(inCell.Index, 0);
  EXPECT_NEAR(inCell.OffsetX, 5.0, 0.01);
  EXPECT_NEAR(inCell.OffsetY, 2.0, 0.01);
  EXPECT_NEAR(inCell.ScaleX, 1.0, 0.001);
  EXPECT_NEAR(inCell.ScaleY, 1.0, 0.001);
  EXPECT_EQ(inCell.HyperlinkTarget, "");

  TsWorksheet* wide = workbook.WorksheetAt(1);
  ASSERT_EQ(wide->ImageCount(), 1);
  const TsImage& onSheet = wide->ImageAt(0);
  EXPECT_EQ(onSheet.HyperlinkTarget, "https://example.org/");
  EXPECT_NEAR(onSheet.ScaleX, 2.0, 0.001);
  EXPECT_NEAR(onSheet.ScaleY, 2.0, 0.001);
  EXPECT_EQ(workbook.WorksheetAt(2)->ImageCount(), 0);
}

std::string Styles(const std::string& automatic, const std::string& master) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-styles xmlns:office="o" xmlns:style="s" xmlns:text="x" xmlns:fo="f" xmlns:svg="v" xmlns:xlink="l">)"
         "<office:automatic-styles>" + automatic + "</office:automatic-styles><office:master-styles>" + master +
         "</office:master-styles></office:document-styles>";
}

TEST(OdsReader, HeaderAndFooterTextsBecomeCodes) {
  const std::string fonts =
      R"(<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>)"
      R"(<style:style style:name="T2" style:family="text"><style:text-properties style:font-name="Courier" )"
      R"(fo:font-size="14pt" fo:color="#ff0000" style:text-underline-style="solid" style:text-underline-type="double" )"
      R"(style:text-line-through-style="solid" style:text-position="super 58%"/></style:style>)";
  struct TCase {
    const char* Header;
    const char* Codes;
  } cases[] = {
      {"<style:region-left><text:p><text:sheet-name/></text:p></style:region-left>"
       "<style:region-right><text:p>Page <text:page-number/></text:p></style:region-right>",
       "&L&A&RPage &P"},
      // Paragraphs directly in the header are its centre part.
      {"<text:p>Sheet <text:sheet-name/></text:p><text:p>two</text:p>", "&CSheet &A\r\ntwo"},
      {"<style:region-center><text:p>A &amp; B</text:p><text:p>second</text:p></style:region-center>",
       "&CA && B\r\nsecond"},
      {"<style:region-center><text:p>x<text:s text:c=\"3\"/>y<text:tab/>z<text:line-break/>w</text:p>"
       "</style:region-center>",
       "&Cx   y\tz\r\nw"},
      {"<style:region-center><text:p><text:file-name text:display=\"full\"/>|<text:file-name "
       "text:display=\"path\"/>|<text:file-name text:display=\"name-and-extension\"/>|<text:date/>"
       "<text:time/><text:page-count/><text:unknown/></text:p></style:region-center>",
       "&C&Z&F|&Z|&F|&D&T&N"},
      // Text before a span is in the default font; the span's font stays on.
      {"<style:region-center><text:p>plain <text:span text:style-name=\"t1\">bold</text:span> after</text:p>"
       "</style:region-center>",
       "&Cplain &Bbold after"},
      {"<style:region-center><text:p><text:span text:style-name=\"T2\">big</text:span></text:p>"
       "<text:p><text:span text:style-name=\"T1\">b</text:span><text:span text:style-name=\"T9\">u</text:span>"
       "</text:p></style:region-center>",
       "&C&\"Courier\"&14&E&S&X&Kff0000big\r\n&\"Arial\"&10&B&E&S&X&K000000bu"},
  };
  for (const TCase& c : cases) {
    TsWorkbook workbook;
    TsSpreadOpenDocReader reader(workbook);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(Styles(fonts, std::string("<style:header>") + c.Header + "</style:header>").c_str()));
    const pugi::xml_node root = doc.document_element();
    reader.ReadAutomaticStyles(root.child("office:automatic-styles"));
    EXPECT_EQ(reader.ComposeHeaderFooterText(root.child("office:master-styles").first_child()), c.Codes) << c.Header;
  }
}

TEST(OdsReader, PageLayoutsOfMasterPages) {
  const std::string automatic =
      R"(<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21.001cm" )"
      R"(fo:margin-top="10mm" style:scale-to="85.5%" style:first-page-number="7" style:table-centering="vertical"/>)"
      R"(<style:header-style><style:header-footer-properties svg:height="36pt" fo:min-height="1cm" )"
      R"(fo:margin-bottom="0.5cm"><style:background-image xlink:href="Pictures/a.png" style:position="top left"/>)"
      R"(<style:background-image xlink:href="Pictures/none.png" style:position="center"/>)"
      R"(</style:header-footer-properties></style:header-style></style:page-layout>)"
      R"(<style:page-layout style:name="pm2"><style:page-layout-properties style:scale-to-X="3"/></style:page-layout>)"
      R"(<style:page-layout style:name="pm3"/>)";
  const std::string master =
      R"(<style:master-page style:name="M1" style:page-layout-name="pm1"><style:header><style:region-left>)"
      R"(<text:p>L</text:p></style:region-left><style:region-right><text:p>R</text:p></style:region-right>)"
      R"(</style:header><style:header-left><style:region-left><text:p>even</text:p></style:region-left>)"
      R"(</style:header-left></style:master-page>)"
      R"(<style:master-page style:name="M2" style:page-layout-name="unknown"/>)"
      R"(<style:master-page style:name="M3" style:page-layout-name="pm2"/>)";
  const std::string contentStyles =
      R"(<style:style style:name="ta1" style:family="table" style:master-page-name="M1"/>)"
      R"(<style:style style:name="ta3" style:family="table" style:master-page-name="M3"/>)";
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x60\0\0\0\x30", 24);
  png += std::string(20, '\0');
  TsWorkbook workbook;
  ReadOds(workbook,
          MakeZipPackage({{"Pictures/a.png", png},
                          {"styles.xml", Styles(automatic, master)},
                          {"content.xml",
                           Content("<table:table table:name=\"A\" table:style-name=\"ta1\" "
                                   "table:print-ranges=\"A.A1:A.B2  'B'.A1:'B'.B2 A.C3\"/>"
                                   "<table:table table:name=\"B\" table:style-name=\"ta3\"/>",
                                   contentStyles)}}));
  const TsPageLayout& a = workbook.WorksheetAt(0)->PageLayout();
  EXPECT_NEAR(a.PageWidth, 210.01, 1e-9);
  EXPECT_EQ(a.ScalingFactor, 86);
  EXPECT_EQ(a.StartPageNumber, 7);
  EXPECT_TRUE(a.Options.Contains(ploCenterVertically));
  EXPECT_FALSE(a.Options.Contains(ploCenterHorizontally));
  // The header block is svg:height (12.7 mm) and its spacing (5 mm).
  EXPECT_NEAR(a.HeaderMargin, 10.0, 1e-9);
  EXPECT_NEAR(a.TopMargin, 27.7, 1e-9);
  EXPECT_EQ(a.HeaderImageIndex(0), 0);
  EXPECT_EQ(a.HeaderImageIndex(1), -1);
  EXPECT_EQ(a.Headers[1], "&LL&G&RR");
  EXPECT_EQ(a.Headers[2], "&Leven&G");
  EXPECT_TRUE(a.Options.Contains(ploDifferentOddEven));
  // Of the print ranges the one on another sheet is left out and logged.
  ASSERT_EQ(a.PrintRanges.size(), 2u);
  EXPECT_EQ(a.PrintRanges[0], (TsCellRange{0, 0, 1, 1}));
  EXPECT_EQ(a.PrintRanges[1], (TsCellRange{2, 2, 2, 2}));
  EXPECT_TRUE(workbook.ErrorMsg().Text().find("Print range \"'B'.A1:'B'.B2\" requires a different worksheet.") !=
              std::string::npos)
      << workbook.ErrorMsg().Text();
  // A master page with an unknown page layout ends the reading of master
  // pages: M3 is not known, and B keeps the model's page layout.
  const TsPageLayout& b = workbook.WorksheetAt(1)->PageLayout();
  EXPECT_EQ(b.FitWidthToPages, 0);
  EXPECT_NEAR(b.PageWidth, 210.0, 1e-9);
}

TEST(OdsReader, ImagesInCellsAndOnSheets) {
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x60\0\0\0\x30", 24);
  png += std::string(20, '\0');
  const std::string frame =
      R"(<draw:frame svg:x="72pt" svg:y="0.5cm" svg:width="2in" svg:height="0.5in">)"
      R"(<draw:image xlink:href="Pictures/a.png"/><draw:image xlink:href="Pictures/missing.png"/></draw:frame>)";
  TsWorkbook workbook;
  ReadOds(workbook,
          MakeZipPackage({{"Pictures/a.png", png},
                          {"content.xml",
                           Content(Sheet("<table:shapes><draw:a xlink:type=\"Simple\" xlink:href=\"https://a.b/\">" +
                                         frame + "</draw:a><draw:a xlink:href=\"https://no.type/\">" + frame +
                                         "</draw:a></table:shapes><table:table-row><table:table-cell/>"
                                         "<table:table-cell/>" +
                                         TextCell("<text:p>pic</text:p>" + frame) + "</table:table-row>"))}}));
  TsWorksheet* sheet = workbook.WorksheetAt(0);
  ASSERT_EQ(sheet->ImageCount(), 2);
  const TsImage& onSheet = sheet->ImageAt(0);
  EXPECT_EQ(onSheet.HyperlinkTarget, "https://a.b/");
  EXPECT_NEAR(onSheet.ScaleX, 2.0, 1e-9);
  EXPECT_NEAR(onSheet.ScaleY, 1.0, 1e-9);
  const TsImage& inCell = sheet->ImageAt(1);
  EXPECT_EQ(inCell.Row, 0u);
  EXPECT_EQ(inCell.Col, 2u);
  EXPECT_NEAR(inCell.OffsetX, 25.4, 1e-9);
  EXPECT_NEAR(inCell.OffsetY, 5.0, 1e-9);
  EXPECT_EQ(inCell.HyperlinkTarget, "");
  EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 2)), "pic");
}

}  // namespace

namespace {
// A formula cell as LibreOffice writes one: its value as a number.
std::string FormulaCell(const std::string& formula, const std::string& value) {
  return "<table:table-cell table:formula=\"" + formula + "\" office:value-type=\"float\" office:value=\"" + value +
         "\" calcext:value-type=\"float\"/>";
}
}  // namespace

// LibreOffice has no boolean values: an xlsx's TRUE and FALSE, and what a
// comparison or a logical function gives, are 1 and 0 of their formulas,
// which it shows as TRUE and FALSE; any other formula's 1 or 0 is a number.
TEST(OdsReader, LogicalFormulasShowTheirWords) {
  const struct {
    const char* Formula;
    const char* Value;
    const char* Shown;
  } cases[] = {
      {"of:=TRUE()", "1", "TRUE"},
      {"of:=FALSE()", "0", "FALSE"},
      {"of:=[.A1]&gt;1", "1", "TRUE"},
      {"of:=[.A1]&lt;&gt;&quot;x=y&quot;", "0", "FALSE"},
      {"of:=AND(TRUE();[.A1]&gt;9)", "0", "FALSE"},
      {"of:=not(FALSE())", "1", "TRUE"},
      {"of:=ISNUMBER([.A1])", "1", "TRUE"},
      {"of:=IF([.A1]&gt;1;1;0)", "1", "1"},
      {"of:=TRUE()+0", "1", "1"},
      {"of:=SUM([.A1:.A2])", "0", "0"},
      {"of:=[.A1]", "1", "1"},
      {"of:=&quot;a&gt;b&quot;", "1", "1"},
      {"of:=TRUE()", "2", "2"},
  };
  for (const auto& c : cases) {
    const auto l = Load(Content(Sheet("<table:table-row>" + Cell("5") + FormulaCell(c.Formula, c.Value) +
                                      "</table:table-row>")));
    EXPECT_EQ(l->Text(0, 1), c.Shown) << c.Formula;
  }
}

// A formula cell without a value (which an office program writes only when
// it leaves the calculation to the next one) loads empty, and the log says
// so once per sheet, naming its first such cell.
TEST(OdsReader, FormulasWithoutValuesAreLoggedOncePerSheet) {
  const std::string bare = "<table:table-cell table:formula=\"of:=[.A1]*2\"/>";
  const auto l = Load(Content(
      Sheet("<table:table-row>" + Cell("5") + bare + "</table:table-row><table:table-row>" + bare + bare +
                "</table:table-row>",
            "One") +
      Sheet("<table:table-row>" + Cell("5") + bare + "</table:table-row>", "Two") +
      Sheet("<table:table-row>" + Cell("5") + FormulaCell("of:=[.A1]*2", "10") + "</table:table-row>", "Three")));
  EXPECT_EQ(l->Text(0, 1), "");
  EXPECT_EQ(l->Workbook.ErrorMsg().Text(),
            "Sheet \"One\": 3 formula cells are saved without their values (the first B1), so they load empty: open "
            "the file in a spreadsheet program that calculates formulas and save it there to keep their values.\r\n"
            "Sheet \"Two\": the formula of cell B1 is saved without its value, so the cell loads empty: open the file "
            "in a spreadsheet program that calculates formulas and save it there to keep their values.\r\n");
}
