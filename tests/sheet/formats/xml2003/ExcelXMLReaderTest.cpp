// Excel 2003 XML files saved by LibreOffice and written in Excel's own form
// show the texts LibreOffice shows for them; small documents cover cells,
// styles, settings and failures.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cmath>

#include "../biff/BIFFTestSupport.h"
#include "app/DateUtils.h"
#include "app/SysUtils.h"
#include "sheet/PageLayout.h"
#include "sheet/SheetUtils.h"
#include "sheet/formats/xml2003/ExcelXMLReader.h"
#include "sheet/formula/ExpressionParser.h"
#include "support/TempDir.h"

namespace {

const std::string Dir = TALLOWIN_TEST_DATA "/xml2003/";

using TTable = std::vector<std::vector<std::string>>;

// Formulas are parsed while reading: the engine is started for every test,
// whatever other tests left in place.
class ExcelXMLFixtures : public ::testing::Test {
protected:
  void SetUp() override { InitFormulaEngine(); }
};
using ExcelXMLReader = ExcelXMLFixtures;

// Cells where this program shows another text than LibreOffice: (sheet
// file, row, column, text shown here).
struct TKnownDifference {
  const char* Csv;
  size_t Row, Col;
  const char* Shown;
};
const TKnownDifference KnownDifferences[] = {
    // The named short date, long date and general date follow this
    // program's format settings, not LibreOffice's locale.
    {"excel-values-Formats.csv", 10, 1, "2024-03-05"},
    {"excel-values-Formats.csv", 10, 2, "1999-12-31"},
    {"excel-values-Formats.csv", 11, 1, "Tuesday, March 5, 2024"},
    {"excel-values-Formats.csv", 13, 1, "2024-03-05 13:45"},
    {"lo-values-Values.csv", 4, 1, "2024-03-05"},
    // So do the named long time and the currency's negative form.
    {"excel-values-Formats.csv", 16, 1, "13:45:30"},
    {"excel-values-Formats.csv", 2, 2, "-$0.25"},
    // Excel's "General Number" is the General format; LibreOffice reads it
    // as "0".
    {"excel-values-Formats.csv", 1, 2, "-1234.5678"},
    // LibreOffice's import drops the time of every DateTime value and
    // cannot read a date without a time; the file's values are these (13:45:30.5
    // rounded at the seconds the format shows).
    {"excel-values-Formats.csv", 19, 1, "2024-03-05 13:45:30"},
    {"excel-values-Formats.csv", 20, 1, "2024-03-05 13:45:30"},
    {"excel-values-Formats.csv", 21, 1, "2024-03-05 13:45:31"},
    {"excel-values-Formats.csv", 22, 1, "2024-03-05 13:45:00"},
    {"excel-values-Formats.csv", 23, 1, "2024-03-05 00:00:00"},
    // LibreOffice cannot read back the formulas it wrote in its own
    // notation; the cached results it wrote beside them load.
    {"lo-values-Values.csv", 7, 1, "84"},
    {"lo-values-Values.csv", 7, 2, "#DIV/0!"},
    // Booleans show as the workbook model shows them.
    {"excel-values-Values.csv", 3, 1, "TRUE"},
    {"excel-values-Values.csv", 3, 2, "FALSE"},
};

void ExpectSheetsMatchExports(const std::string& file, const std::vector<std::string>& sheets) {
  SCOPED_TRACE(file);
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadExcelXMLReader>(workbook, ReadFileText(Dir + file + ".xml"));
  ASSERT_EQ(workbook.SheetCount(), static_cast<int>(sheets.size()));
  for (size_t i = 0; i < sheets.size(); ++i) {
    SCOPED_TRACE(sheets[i]);
    TsWorksheet* sheet = workbook.WorksheetAt(static_cast<int>(i));
    EXPECT_EQ(sheet->Name(), sheets[i]);
    const std::string csv = file + "-" + sheets[i] + ".csv";
    TTable expected = Trimmed(ParseCsv(ReadFileText(Dir + csv)));
    for (const TKnownDifference& d : KnownDifferences)
      if (csv == d.Csv && d.Row < expected.size() && d.Col < expected[d.Row].size()) expected[d.Row][d.Col] = d.Shown;
    ASSERT_FALSE(expected.empty());
    const TTable actual = Trimmed(DisplayTexts(*sheet));
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(actual[r], expected[r]) << "row " << r + 1;
  }
}

TEST_F(ExcelXMLFixtures, ShowTheTextsLibreOfficeShows) {
  ExpectSheetsMatchExports("excel-values", {"Values", "Formats"});
  // LibreOffice writes its sheets as "ss:Worksheet" and its options as
  // "x:WorksheetOptions".
  ExpectSheetsMatchExports("lo-values", {"Values", "Second"});
}

// A cell merged across takes its columns: LibreOffice writes the next cell
// without an index, and shows it after the merged range.
TEST_F(ExcelXMLFixtures, CellsAfterAMergedCellFollowItsRange) {
  ExpectSheetsMatchExports("lo-merged", {"Merged"});
  TsWorkbook wb;
  ReadBytesWith<TsSpreadExcelXMLReader>(wb, ReadFileText(Dir + "lo-merged.xml"));
  TsWorksheet* s = wb.WorksheetAt(0);
  EXPECT_EQ(s->MergedCells().Count(), 4u);
  EXPECT_TRUE(s->IsMergedAt(2, 1));
  // The covered places get no cells.
  EXPECT_EQ(s->LookupCell(0, 2), nullptr);
  EXPECT_EQ(s->LookupCell(1, 1), nullptr);
}

TEST_F(ExcelXMLFixtures, HandWrittenFileIsSpreadsheetML) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((Dir + "excel-values.xml").c_str()));
  const pugi::xml_node root = doc.document_element();
  EXPECT_STREQ(root.name(), "Workbook");
  EXPECT_STREQ(root.attribute("xmlns").value(), "urn:schemas-microsoft-com:office:spreadsheet");
  EXPECT_STREQ(root.attribute("xmlns:ss").value(), "urn:schemas-microsoft-com:office:spreadsheet");
  EXPECT_EQ(std::distance(root.children("Worksheet").begin(), root.children("Worksheet").end()), 2);
}

TEST_F(ExcelXMLFixtures, FormulasActiveSheetLinksAndNotes) {
  TsWorkbook wb;
  ReadBytesWith<TsSpreadExcelXMLReader>(wb, ReadFileText(Dir + "excel-values.xml"));
  TsWorksheet* s = wb.WorksheetAt(0);
  EXPECT_EQ(s->ReadFormula(s->LookupCell(5, 1)), "B2*2");
  // The second sheet existed before the first one's formulas were parsed.
  EXPECT_EQ(s->ReadFormula(s->LookupCell(5, 2)), "Formats!$B$2+1");
  EXPECT_EQ(wb.ErrorMsg().Count(), 0) << wb.ErrorMsg().Text();
  EXPECT_EQ(wb.ActiveWorksheet(), wb.WorksheetAt(1));
  EXPECT_EQ(s->ActiveCellRow(), 2);
  EXPECT_EQ(s->ActiveCellCol(), 1);
  const TCell* link = s->LookupCell(8, 2);
  EXPECT_EQ(s->ReadHyperlink(link).Target, "https://example.org/");
  EXPECT_EQ(s->ReadHyperlink(link).Tooltip, "Tip");
  EXPECT_EQ(s->ReadComment(link), "Me: a note");
  const TCell* rich = s->LookupCell(8, 1);
  const TsRichTextParams& runs = s->CellRichTextParams(*rich);
  ASSERT_FALSE(runs.empty());
  EXPECT_TRUE(wb.FontAt(runs[0].FontIndex)->Style.Contains(fssBold));
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(s->FindMergedRange(s->LookupCell(7, 1), r1, c1, r2, c2));
  EXPECT_EQ(c2, 2u);
}

// --- small documents ---

std::string Doc(const std::string& body, const std::string& styles = {}, const std::string& head = {}) {
  return "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
         "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
         "xmlns:html=\"http://www.w3.org/TR/REC-html40\">" +
         head + (styles.empty() ? "" : "<Styles>" + styles + "</Styles>") + body + "</Workbook>";
}

std::string Sheet(const std::string& rows, const std::string& name = "S", const std::string& extra = {}) {
  return "<Worksheet ss:Name=\"" + name + "\"><Table>" + rows + "</Table>" + extra + "</Worksheet>";
}

std::string Row(const std::string& cells, const std::string& attrs = {}) {
  return "<Row" + attrs + ">" + cells + "</Row>";
}

std::string Cell(const std::string& type, const std::string& value, const std::string& attrs = {}) {
  return "<Cell" + attrs + "><Data ss:Type=\"" + type + "\">" + value + "</Data></Cell>";
}

struct TLoaded {
  TsWorkbook Workbook;
  TsWorksheet* Sheet = nullptr;
  std::string Text(uint32_t r, uint32_t c) const {
    const TCell* cell = Sheet->LookupCell(r, c);
    return cell ? Sheet->GetDisplayText(cell) : "(none)";
  }
  const TsCellFormat& Format(uint32_t r, uint32_t c) const {
    return *Workbook.GetPointerToCellFormat(Sheet->LookupCell(r, c)->FormatIndex);
  }
};

std::unique_ptr<TLoaded> Load(const std::string& document) {
  auto l = std::make_unique<TLoaded>();
  ReadBytesWith<TsSpreadExcelXMLReader>(l->Workbook, document);
  l->Sheet = l->Workbook.WorksheetAt(0);
  return l;
}

std::string LoadError(const std::string& document) {
  try {
    Load(document);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

// A cell merged across takes its columns; merges of any size are ranges,
// with no cells made for the places they cover.
TEST_F(ExcelXMLReader, MergedCellsTakeTheirColumnsAsRanges) {
  const auto l = Load(Doc(Sheet(
      Row(Cell("Number", "1", " ss:MergeAcross=\"2\"") + Cell("Number", "4") + Cell("Number", "5", " ss:MergeDown=\"1\"") +
          Cell("Number", "6")) +
      Row("<Cell ss:MergeAcross=\"1\"/>" + Cell("Number", "7") + Cell("Number", "8", " ss:Index=\"2\"")) +
      Row(Cell("Number", "9", " ss:MergeAcross=\"1000000000\" ss:MergeDown=\"1000000000\"") + Cell("Number", "10")))));
  EXPECT_EQ(l->Text(0, 0), "1");
  EXPECT_EQ(l->Text(0, 3), "4");
  EXPECT_EQ(l->Text(0, 4), "5");
  EXPECT_EQ(l->Text(0, 5), "6");
  EXPECT_EQ(l->Text(1, 2), "7");
  EXPECT_EQ(l->Text(1, 1), "8");
  EXPECT_EQ(l->Text(2, 0), "9");
  EXPECT_EQ(l->Sheet->MergedCells().Count(), 4u);
  // The range is held to the sheet; the cell after it lies beyond.
  EXPECT_TRUE(l->Sheet->IsMergedAt(TsSpreadExcelXMLReader::MaxRows - 1, TsSpreadExcelXMLReader::MaxCols - 1));
  EXPECT_EQ(l->Sheet->Cells().Count(), 8u);
  EXPECT_EQ(l->Workbook.ErrorMsg().Count(), 1);
}

// Rows and cells past the sheet's 1,048,576 x 16,384 places are not read
// and are logged; the index never wraps, however large.
TEST_F(ExcelXMLReader, RowsPastTheGridAreLogged) {
  for (const char* index : {"1048577", "2147483648", "4294967295", "4294967297", "99999999999999999999999"}) {
    const auto l = Load(Doc(Sheet(Row(Cell("Number", "1")) + Row(Cell("Number", "2"), std::string(" ss:Index=\"") + index + "\"") +
                                  Row(Cell("Number", "3")))));
    EXPECT_EQ(l->Sheet->Cells().Count(), 1u) << index;
    EXPECT_EQ(l->Text(0, 0), "1") << index;
    EXPECT_EQ(l->Sheet->MaxRowIndex(true), 0) << index;
    ASSERT_EQ(l->Workbook.ErrorMsg().Count(), 1) << index;
    EXPECT_EQ(l->Workbook.ErrorMsg()[0],
              "Rows, columns and cells beyond 1048576 rows and 16384 columns are not read (sheet \"S\").");
  }
}

// A row under a prefix the document binds to no namespace would be passed
// over: the document is refused instead, as an xlsx sheet part is.
TEST_F(ExcelXMLReader, AnElementOfAnUnboundPrefixRefusesTheDocument) {
  const std::string error =
      LoadError(Doc(Sheet(Row(Cell("Number", "1")) + "<zz:Row>" + Cell("Number", "2") + "</zz:Row>")));
  EXPECT_TRUE(error.starts_with("XML error at byte ")) << error;
  EXPECT_TRUE(error.ends_with(": the element <zz:Row> has the prefix \"zz\", which no namespace declaration binds."))
      << error;
}

TEST_F(ExcelXMLReader, CellsWithoutIndexFollowTheLastPlacedCell) {
  const auto l = Load(Doc(Sheet(Row(Cell("Number", "1") + Cell("Number", "4", " ss:Index=\"4\"") +
                                    Cell("Number", "5", " ss:Index=\"\"")) +
                                Row(Cell("Number", "7"), " ss:Index=\"3\"") + Row(Cell("Number", "8")))));
  EXPECT_EQ(l->Text(0, 0), "1");
  EXPECT_EQ(l->Text(0, 3), "4");
  EXPECT_EQ(l->Text(0, 4), "5");
  EXPECT_EQ(l->Text(2, 0), "7");
  EXPECT_EQ(l->Text(3, 0), "8");
  EXPECT_EQ(l->Sheet->Cells().Count(), 5u);
}

TEST_F(ExcelXMLReader, DataTypes) {
  struct TCase {
    const char* Type;
    const char* Value;
    const char* Text;
  } cases[] = {
      {"String", "a &amp; b", "a & b"},
      {"String", "<html:B>bold</html:B> text", "bold text"},
      {"Number", "-1.5E3", "-1500"},
      {"Number", "+2.5", "2.5"},
      {"Number", " 7 ", "7"},
      {"Boolean", "1", "TRUE"},
      {"Boolean", "0", "FALSE"},
      // Booleans as Excel reads them: any number but 0 is TRUE, the words
      // read as they say.
      {"Boolean", "TRUE", "TRUE"},
      {"Boolean", "2", "TRUE"},
      {"Boolean", "-0.0", "FALSE"},
      {"Error", "#REF!", "#REF!"},
      {"Error", "#WHAT?", ""},
  };
  for (const TCase& c : cases) {
    const auto l = Load(Doc(Sheet(Row(Cell(c.Type, c.Value)))));
    EXPECT_EQ(l->Text(0, 0), c.Text) << c.Type << " " << c.Value;
    EXPECT_EQ(l->Workbook.ErrorMsg().Count(), 0) << c.Type << " " << c.Value;
  }
}

// A NUL character (bytes a damaged file holds) is left out, and the log
// names the cell.
TEST_F(ExcelXMLReader, NulCharactersAreLeftOutAndTheCellNamed) {
  const auto l = Load(Doc(Sheet(Row(Cell("String", std::string("al\0pha", 6)) + Cell("Number", "3")))));
  EXPECT_EQ(l->Text(0, 0), "alpha");
  EXPECT_EQ(l->Text(0, 1), "3");
  EXPECT_EQ(l->Workbook.ErrorMsg().Text(), "Error reading cell S!A1: its text holds a NUL character, which is left out.\r\n");
}

// A value of no known kind is that cell's problem: it loads empty, or as
// its text for a type this reader does not know, and the log names it. A
// Data element without a value leaves a formatted empty cell, not logged.
TEST_F(ExcelXMLReader, DamagedValuesAreLoggedWithTheirCell) {
  struct TCase {
    const char* Type;
    const char* Value;
    const char* Text;
    const char* Logged;
  } cases[] = {
      {"Boolean", "maybe", "", "Error reading cell S!B1: \"maybe\" is no boolean value; the cell is left empty."},
      {"Boolean", "", "", nullptr},
      {"Number", "", "", nullptr},
      {"DateTime", "", "", nullptr},
      {"Bogus", "5", "5", "Error reading cell S!B1: Unknown data type \"Bogus\"; the cell holds the text \"5\"."},
      {"Number", "1e999", "", "Error reading cell S!B1: Failure to convert \"1e999\" to number."},
  };
  for (const TCase& c : cases) {
    const auto l = Load(Doc(Sheet(Row(Cell("Number", "1") + Cell(c.Type, c.Value) + Cell("Number", "3")))));
    EXPECT_EQ(l->Text(0, 1), c.Text) << c.Type << " " << c.Value;
    EXPECT_EQ(l->Text(0, 2), "3") << c.Type << " " << c.Value;
    EXPECT_EQ(l->Workbook.ErrorMsg().Text(), c.Logged ? std::string(c.Logged) + "\r\n" : "") << c.Type << " " << c.Value;
    if (!c.Logged) {
      EXPECT_EQ(l->Sheet->LookupCell(0, 1)->ContentKind, ckEmpty) << c.Type;
    }
  }
}

TEST_F(ExcelXMLReader, DateTimeFormsLoad) {
  // Excel writes the full form; other programs leave out the milliseconds
  // or write fewer digits, or the time altogether.
  const double day = EncodeDate(2024, 3, 5);
  struct TCase {
    const char* Text;
    double Value;
    double Held = -1;  // what the cell holds, where it is not the date as written
  } cases[] = {
      {"2024-03-05T13:45:30.250", day + (13 * 3600 + 45 * 60 + 30.25) / 86400},
      {"2024-03-05T13:45:30", day + (13 * 3600 + 45 * 60 + 30) / 86400.0},
      {"2024-03-05T13:45:30.5", day + (13 * 3600 + 45 * 60 + 30.5) / 86400},
      {"2024-03-05T13:45", day + (13 * 3600 + 45 * 60) / 86400.0},
      {"2024-03-05", day},
      // Excel's day 0, where it writes a time without a date.
      {"1899-12-31T06:00:00.000", 1.25, 0.25},
      {"1899-12-31T00:00:00.000", 1, 0},
      {"1900-01-01T00:00:00.000", EncodeDate(1900, 1, 1)},
  };
  for (const TCase& c : cases) {
    EXPECT_NEAR(TsSpreadExcelXMLReader::ExtractDateTime(c.Text), c.Value, 1e-9) << c.Text;
    const auto l = Load(Doc(Sheet(Row(Cell("DateTime", c.Text)))));
    const TCell* cell = l->Sheet->LookupCell(0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->ContentKind, ckDateTime) << c.Text;
    EXPECT_NEAR(cell->NumberValue, c.Held >= 0 ? c.Held : c.Value, 1e-9) << c.Text;
  }
  // A text that is no date is the cell's problem: it shows the text as
  // written, the log names it, and the rest of the sheet loads.
  for (const char* bad :
       {"2024-3-5", "2024-03-05T1", "2024-02-30T00:00:00", "2024-03-05T13:45:30.x", "yesterday", "10004-01-01"}) {
    EXPECT_THROW(TsSpreadExcelXMLReader::ExtractDateTime(bad), EConvertError) << bad;
    const auto l = Load(Doc(Sheet(Row(Cell("DateTime", bad) + Cell("Number", "5")) + Row(Cell("Number", "6")))));
    EXPECT_EQ(l->Text(0, 0), bad);
    EXPECT_EQ(l->Text(0, 1), "5") << bad;
    EXPECT_EQ(l->Text(1, 0), "6") << bad;
    ASSERT_EQ(l->Workbook.ErrorMsg().Count(), 1) << bad;
    EXPECT_EQ(l->Workbook.ErrorMsg()[0],
              std::string("Error reading cell S!A1: \"") + bad + "\" is no date and time; the cell holds it as text.");
  }
}

TEST_F(ExcelXMLReader, NamedFormatsBecomeTheFormatsTheyName) {
  struct TCase {
    const char* Name;
    const char* Type;
    const char* Value;
    const char* Text;
  } cases[] = {
      {"General", "Number", "1234.5", "1234.5"},
      {"General Number", "Number", "1234.5", "1234.5"},
      {"Fixed", "Number", "1234.567", "1234.57"},
      {"Standard", "Number", "1234.567", "1,234.57"},
      {"Percent", "Number", "0.256", "25.60%"},
      {"Scientific", "Number", "123456", "1.23E+05"},
      {"Currency", "Number", "1234.5", "$1,234.50"},
      {"Yes/No", "Number", "3", "Yes"},
      {"Yes/No", "Number", "0", "No"},
      {"True/False", "Number", "0", "False"},
      {"On/Off", "Number", "-1", "On"},
      {"Short Date", "DateTime", "2024-03-05T00:00:00.000", "2024-03-05"},
      {"Long Date", "DateTime", "2024-03-05T00:00:00.000", "Tuesday, March 5, 2024"},
      {"Medium Date", "DateTime", "2024-03-05T00:00:00.000", "5-Mar-24"},
      {"General Date", "DateTime", "2024-03-05T13:45:00.000", "2024-03-05 13:45"},
      {"Short Time", "DateTime", "1899-12-31T13:45:30.000", "13:45"},
      {"Medium Time", "DateTime", "1899-12-31T13:45:30.000", "1:45 PM"},
      {"Long Time", "DateTime", "1899-12-31T13:45:30.000", "13:45:30"},
      {"0.000", "Number", "2.5", "2.500"},
  };
  for (const TCase& c : cases) {
    const auto l = Load(Doc(Sheet(Row(Cell(c.Type, c.Value, " ss:StyleID=\"s\""))),
                            std::string("<Style ss:ID=\"s\"><NumberFormat ss:Format=\"") + c.Name + "\"/></Style>"));
    EXPECT_EQ(l->Text(0, 0), c.Text) << c.Name;
  }
  const auto general = Load(Doc(Sheet(Row(Cell("Number", "1", " ss:StyleID=\"s\""))),
                                "<Style ss:ID=\"s\"><NumberFormat ss:Format=\"General\"/></Style>"));
  EXPECT_FALSE(general->Format(0, 0).UsedFormattingFields.Contains(uffNumberFormat));
  const auto own = Load(Doc(Sheet(Row(Cell("Number", "1", " ss:StyleID=\"s\""))),
                            "<Style ss:ID=\"s\"><NumberFormat ss:Format=\"0.0&quot; kg&quot;\"/></Style>"));
  EXPECT_EQ(own->Format(0, 0).NumberFormat, nfGeneral);
  EXPECT_EQ(own->Format(0, 0).NumberFormatStr, "0.0\" kg\"");
  EXPECT_EQ(own->Text(0, 0), "1.0 kg");
}

// Excel writes the serial of an elapsed time as a DateTime counted from its
// day 0, 1899-12-31, which holds its 1900-02-29 too: 1899-12-31T06:00 is
// 6:00, 1900-01-02T18:00 66:00, and from 1900-03-01 the days agree. The
// date system changes no elapsed time, whatever its sections.
TEST_F(ExcelXMLReader, ElapsedTimesCountFromExcelsDayZero) {
  const struct {
    const char* Value;
    const char* Shown;
  } cases[] = {
      {"1899-12-31T06:00:00.000", "6:00"},
      {"1900-01-02T18:00:00.000", "66:00"},
      {"1900-02-28T00:00:00.000", "1416:00"},
      {"1900-03-01T00:00:00.000", "1464:00"},
  };
  for (const bool date1904 : {false, true}) {
    for (const char* format : {"[h]:mm", "[h]:mm;\\-[h]:mm", "[h]:mm;@"}) {
      for (const auto& c : cases) {
        const auto l = Load(Doc(Sheet(Row(Cell("DateTime", c.Value, " ss:StyleID=\"s\""))),
                                std::string("<Style ss:ID=\"s\"><NumberFormat ss:Format=\"") + format + "\"/></Style>",
                                date1904 ? "<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\"><Date1904/>"
                                           "</ExcelWorkbook>"
                                         : ""));
        EXPECT_EQ(l->Text(0, 0), c.Shown) << format << " of " << c.Value << (date1904 ? " (1904)" : "");
      }
    }
  }
}

TEST_F(ExcelXMLReader, FormulasKeepTheirValueAndBadOnesAreLogged) {
  const auto l = Load(Doc(Sheet(Row(Cell("Number", "2") + Cell("Number", "4", " ss:Formula=\"=RC[-1]*2\"") +
                                    "<Cell ss:Formula=\"=RC[-2]+1\"/>" +
                                    Cell("Number", "9", " ss:Formula=\"=SUM(((\"") +
                                    Cell("Number", "3", " ss:Formula=\"=Later!R1C1+1\""))) +
                          Sheet(Row(Cell("Number", "2")), "Later")));
  EXPECT_EQ(l->Text(0, 1), "4");
  EXPECT_EQ(l->Sheet->ReadFormula(l->Sheet->LookupCell(0, 1)), "A1*2");
  // A cell without content is blank and keeps no formula.
  EXPECT_EQ(l->Sheet->LookupCell(0, 2)->ContentKind, ckEmpty);
  EXPECT_EQ(l->Sheet->ReadFormula(l->Sheet->LookupCell(0, 2)), "");
  EXPECT_EQ(l->Text(0, 3), "9");
  EXPECT_EQ(l->Sheet->ReadFormula(l->Sheet->LookupCell(0, 3)), "");
  EXPECT_EQ(l->Sheet->ReadFormula(l->Sheet->LookupCell(0, 4)), "Later!$A$1+1");
  // The cell without content is a formula saved without its value: told once, at the sheet's end.
  ASSERT_EQ(l->Workbook.ErrorMsg().Count(), 2);
  EXPECT_TRUE(l->Workbook.ErrorMsg()[0].starts_with("Formula error in cell \"S!D1\": ")) << l->Workbook.ErrorMsg()[0];
  EXPECT_EQ(l->Workbook.ErrorMsg()[1],
            "Sheet \"S\": the formula of cell C1 is saved without its value, so the cell loads empty: open the file in "
            "a spreadsheet program that calculates formulas and save it there to keep their values.");
  // So is a Data element without a value; a formula's empty text is a value.
  const auto d = Load(Doc(Sheet(Row(Cell("Number", "2") + Cell("Number", "", " ss:Formula=\"=RC[-1]*2\"") +
                                    Cell("String", "", " ss:Formula=\"=&quot;&quot;\"")) +
                                Row("<Cell ss:Formula=\"=R1C1\"><Comment><Data>note</Data></Comment></Cell>"))));
  EXPECT_EQ(d->Workbook.ErrorMsg().Text(),
            "Sheet \"S\": 2 formula cells are saved without their values (the first B1), so they load empty: open "
            "the file in a spreadsheet program that calculates formulas and save it there to keep their values.\r\n");
}

// A number the model cannot hold is that cell's problem: logged with its
// address, the cell empty, the rest of the file read.
TEST_F(ExcelXMLReader, ABadNumberLeavesItsCellEmpty) {
  for (const char* bad : {"12abc", "inf", "1e999", "1e999999", "-1e999999", "nan"}) {
    const auto l = Load(Doc(Sheet(Row(Cell("Number", "1") + Cell("Number", bad, " ss:StyleID=\"s1\"") + Cell("Number", "3")) +
                                  Row(Cell("String", "next")))));
    EXPECT_EQ(l->Text(0, 0), "1") << bad;
    EXPECT_EQ(l->Text(0, 1), "") << bad;
    EXPECT_EQ(l->Text(0, 2), "3") << bad;
    EXPECT_EQ(l->Text(1, 0), "next") << bad;
    ASSERT_EQ(l->Workbook.ErrorMsg().Count(), 1) << bad;
    EXPECT_EQ(l->Workbook.ErrorMsg()[0], std::string("Error reading cell S!B1: Failure to convert \"") + bad +
                                             "\" to number.");
  }
}

TEST_F(ExcelXMLReader, ConversionErrorsEndTheRead) {
  EXPECT_EQ(LoadError(Doc(Sheet(Row(Cell("Number", "1"), " ss:Index=\"x\"")))), "\"x\" is an invalid integer");
  EXPECT_EQ(LoadError(Doc(Sheet(Row(Cell("Number", "1", " ss:Index=\"1.5\""))))), "\"1.5\" is an invalid integer");
  EXPECT_NE(LoadError("<Workbook><Worksheet ss:Name=\"S\"></Workbook>"), "(no error)");
  EXPECT_NE(LoadError(""), "(no error)");
}

// Sheet names are unique whatever their case: the second sheet gets a
// number, the change is logged and both sheets load.
TEST_F(ExcelXMLReader, ASheetNameTakenInAnotherLetterCaseIsNumbered) {
  const auto l = Load(Doc(Sheet(Row(Cell("Number", "1"))) + "<Worksheet ss:Name=\"s\"/>"));
  ASSERT_EQ(l->Workbook.SheetCount(), 2);
  EXPECT_EQ(l->Text(0, 0), "1");
  EXPECT_EQ(l->Workbook.WorksheetAt(1)->Name(), "s1");
  ASSERT_EQ(l->Workbook.ErrorMsg().Count(), 1);
  EXPECT_EQ(l->Workbook.ErrorMsg()[0], "Sheet name \"s\" is not valid: the sheet is named \"s1\".");
}

// A byte that is not UTF-8 would reach the cell as it is: the file is
// refused naming the byte's offset.
TEST_F(ExcelXMLReader, AByteThatIsNotUtf8RefusesTheFile) {
  const std::string doc = Doc(Sheet(Row(Cell("String", "beta\xFF"))));
  EXPECT_EQ(LoadError(doc),
            "XML error at byte " + std::to_string(doc.find('\xFF')) + ": the byte 0xFF is not UTF-8.");
  EXPECT_EQ(LoadError(Doc(Sheet(Row(Cell("String", "beta\xC3\xA9"))))), "(no error)");
}

TEST_F(ExcelXMLReader, OtherXmlIsRefused) {
  EXPECT_NE(LoadError("<?xml version=\"1.0\"?><note><to>you</to><Worksheet/></note>")
                .find("The document's root element is \"note\", not \"Workbook\"."),
            std::string::npos);
}

TEST_F(ExcelXMLReader, ExternalEntitiesAreNeverLoaded) {
  TempDir dir;
  const std::string secret = dir.Path() + "/secret.txt";
  WriteFileText(secret, "SECRET");
  const std::string doc = "<?xml version=\"1.0\"?><!DOCTYPE Workbook [<!ENTITY xxe SYSTEM \"file://" + secret +
                          "\">]><Workbook xmlns:ss=\"s\"><Worksheet ss:Name=\"S\"><Table><Row><Cell><Data "
                          "ss:Type=\"String\">&xxe;</Data></Cell></Row></Table></Worksheet></Workbook>";
  const std::string error = LoadError(doc);
  EXPECT_EQ(error.find("SECRET"), std::string::npos);
  EXPECT_NE(error, "(no error)");
}

TEST_F(ExcelXMLReader, PlacesAndSpansAreHeldToTheSheet) {
  const auto l = Load(Doc(Sheet(Row(Cell("Number", "1", " ss:MergeAcross=\"99999999\"")) +
                                Row(Cell("Number", "2"), " ss:Index=\"99999999\"") +
                                Row(Cell("Number", "3", " ss:Index=\"0\"")))));
  const auto far = Load(Doc(Sheet("<Column ss:Width=\"1e300\"/>" +
                                  Row(Cell("Number", "1", " ss:Index=\"-9223372036854775808\" ss:MergeDown=\"9223372036854775807\""),
                                      " ss:Index=\"-9223372036854775808\""))));
  EXPECT_EQ(far->Sheet->Cells().Count(), 0u);
  EXPECT_EQ(far->Sheet->LookupCol(0), nullptr);
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(l->Sheet->FindMergedRange(l->Sheet->LookupCell(0, 0), r1, c1, r2, c2));
  EXPECT_EQ(c2, TsSpreadExcelXMLReader::MaxCols - 1);
  EXPECT_EQ(l->Text(0, 0), "1");
  EXPECT_EQ(l->Sheet->MaxRowIndex(true), 0);
  ASSERT_EQ(l->Workbook.ErrorMsg().Count(), 1);
  EXPECT_EQ(l->Workbook.ErrorMsg()[0],
            "Rows, columns and cells beyond 1048576 rows and 16384 columns are not read (sheet \"S\").");
}

// A cell's data, plain or rich, and its comment are held to the cell limit
// of the text readers.
TEST_F(ExcelXMLReader, ACellIsHeldToTheCellLimit) {
  const std::string beyond = "The cell B2 of sheet \"S\" holds more than 10 bytes, the read limit.";
  const struct {
    std::string Cell;
    std::string Message;
  } cases[] = {
      {Cell("String", "0123456789"), "(no error)"},
      {Cell("String", "01234567890"), beyond},
      {Cell("String", "01234<![CDATA[567890]]>"), beyond},
      {"<Cell><ss:Data ss:Type=\"String\"><html:B>01234</html:B>567890</ss:Data></Cell>", beyond},
      {"<Cell><Comment><ss:Data>01234<html:B>567890</html:B></ss:Data></Comment></Cell>", beyond},
  };
  const TsReadLimits saved = DefaultReadLimits();
  TsReadLimits limits = saved;
  limits.MaxTextCellSize = 10;
  SetDefaultReadLimits(limits);
  for (const auto& c : cases)
    EXPECT_EQ(LoadError(Doc(Sheet(Row(Cell("Number", "1")) + Row(Cell("Number", "2") + c.Cell)))), c.Message) << c.Cell;
  SetDefaultReadLimits(saved);
}

TEST_F(ExcelXMLReader, StylesFollowTheirParentAndTheirElements) {
  const std::string styles =
      "<Style ss:ID=\"base\"><Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Top\" ss:WrapText=\"1\"/></Style>"
      "<Style ss:ID=\"child\" ss:Parent=\"base\"><Interior ss:Color=\"#FF0000\" ss:Pattern=\"Solid\"/>"
      "<Borders><Border ss:Position=\"Top\" ss:LineStyle=\"Continuous\" ss:Weight=\"3\"/>"
      "<Border ss:Position=\"Left\" ss:LineStyle=\"Dash\" ss:Weight=\"3\" ss:Color=\"#0000FF\"/></Borders>"
      "<Font ss:FontName=\"Arial\" ss:Size=\"12\" ss:Bold=\"1\"/><Protection ss:Protected=\"0\"/></Style>"
      "<Style ss:ID=\"orphan\" ss:Parent=\"nowhere\"><Font ss:FontName=\"Arial\" ss:Size=\"12\" ss:Bold=\"1\"/></Style>";
  const auto l = Load(Doc(Sheet(Row(Cell("Number", "1", " ss:StyleID=\"child\"") +
                                    Cell("Number", "2", " ss:StyleID=\"orphan\"") +
                                    Cell("Number", "3", " ss:StyleID=\"unknown\""))),
                          styles));
  const TsCellFormat& f = l->Format(0, 0);
  EXPECT_EQ(f.HorAlignment, haCenter);
  EXPECT_EQ(f.VertAlignment, vaTop);
  EXPECT_TRUE(f.UsedFormattingFields.Contains(uffWordWrap));
  EXPECT_EQ(f.Background.Style, fsSolidFill);
  EXPECT_EQ(f.Background.FgColor, scRed);
  EXPECT_EQ(f.Background.BgColor, scRed);
  EXPECT_EQ(f.BorderStyles[cbNorth].LineStyle, lsThick);
  EXPECT_EQ(f.BorderStyles[cbWest].LineStyle, lsDashed);
  EXPECT_EQ(f.BorderStyles[cbWest].Color, scBlue);
  EXPECT_FALSE(f.Protection.Contains(cpLockCell));
  EXPECT_TRUE(f.UsedFormattingFields.Contains(uffProtection));
  const TsCellFormat& o = l->Format(0, 1);
  EXPECT_EQ(o.HorAlignment, haDefault);
  EXPECT_FALSE(o.UsedFormattingFields.Contains(uffWordWrap));
  // Every Font element appends a font, equal ones too.
  EXPECT_NE(f.FontIndex, o.FontIndex);
  EXPECT_EQ(l->Workbook.FontAt(f.FontIndex)->FontName, l->Workbook.FontAt(o.FontIndex)->FontName);
  EXPECT_EQ(l->Workbook.FontAt(f.FontIndex)->Style, l->Workbook.FontAt(o.FontIndex)->Style);
  EXPECT_EQ(l->Sheet->LookupCell(0, 2)->FormatIndex, 0);
}

TEST_F(ExcelXMLReader, SheetAndWorkbookSettings) {
  const std::string options =
      "<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\"><Selected/><FreezePanes/>"
      "<TopRowBottomPane>2</TopRowBottomPane><Zoom>150</Zoom><AllowSort/><DoNotDisplayGridlines/>"
      "<FitToPage/><Print><Scale>50</Scale><PaperSizeIndex>9</PaperSizeIndex><Gridlines/></Print>"
      "<PageSetup><Layout x:Orientation=\"Landscape\"/><Header x:Margin=\"0.5\" x:Data=\"&amp;CTitle\"/>"
      "<PageMargins x:Left=\"1\"/></PageSetup></WorksheetOptions>"
      "<Names><NamedRange ss:Name=\"Print_Area\" ss:RefersTo=\"=S!R1C1:R5C3,S!R7C1\"/>"
      "<NamedRange ss:Name=\"Print_Titles\" ss:RefersTo=\"=S!R1:R2\"/></Names>"
      "<PageBreaks xmlns=\"urn:schemas-microsoft-com:office:excel\"><RowBreaks><RowBreak><Row>4</Row></RowBreak>"
      "</RowBreaks></PageBreaks>";
  const auto l = Load(Doc("<Worksheet ss:Name=\"S\" ss:Protected=\"1\"><Table>" + Row(Cell("Number", "1")) +
                              "</Table>" + options + "</Worksheet>" +
                              Sheet(Row(Cell("Number", "2")), "T",
                                    "<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">"
                                    "<Print><PaperSizeIndex>91</PaperSizeIndex></Print></WorksheetOptions>"),
                          {},
                          "<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\"><ActiveSheet>1</ActiveSheet>"
                          "<ProtectStructure>True</ProtectStructure><Date1904/></ExcelWorkbook>"));
  TsWorksheet& s = *l->Sheet;
  EXPECT_TRUE(s.Options.Contains(soProtected));
  EXPECT_FALSE(s.Protection.Contains(spSort));
  EXPECT_TRUE(s.Protection.Contains(spFormatCells));
  EXPECT_TRUE(s.Options.Contains(soFrozenPanes));
  EXPECT_FALSE(s.Options.Contains(soGridLines));
  EXPECT_EQ(s.TopPaneHeight, 2u);
  EXPECT_DOUBLE_EQ(s.ZoomFactor(), 1.5);
  const TsPageLayout& p = s.PageLayout();
  EXPECT_EQ(p.ScalingFactor, 100);
  EXPECT_TRUE(p.Options.Contains(ploFitToPages));
  EXPECT_EQ(p.FitWidthToPages, 1);
  EXPECT_DOUBLE_EQ(p.PageWidth, 210);
  EXPECT_DOUBLE_EQ(p.PageHeight, 297);
  EXPECT_TRUE(p.Options.Contains(ploPrintGridLines));
  EXPECT_EQ(p.Orientation, spoLandscape);
  EXPECT_DOUBLE_EQ(p.HeaderMargin, 12.7);
  EXPECT_EQ(p.Headers[2], "&CTitle");
  EXPECT_DOUBLE_EQ(p.LeftMargin, 25.4);
  ASSERT_EQ(p.PrintRanges.size(), 2u);
  EXPECT_EQ(p.PrintRanges[0], (TsCellRange{0, 0, 4, 2}));
  EXPECT_EQ(p.PrintRanges[1], (TsCellRange{6, 0, 6, 0}));
  EXPECT_EQ(p.RepeatedRows.FirstIndex, 0u);
  EXPECT_EQ(p.RepeatedRows.LastIndex, 1u);
  ASSERT_NE(s.LookupRow(4), nullptr);
  EXPECT_TRUE(s.LookupRow(4)->Options.Contains(crfPageBreak));
  const TsPageLayout& t = l->Workbook.WorksheetAt(1)->PageLayout();
  EXPECT_DOUBLE_EQ(t.PageWidth, 210);
  EXPECT_DOUBLE_EQ(t.PageHeight, 297);
  // The workbook's active sheet wins over the sheet that says it is selected.
  EXPECT_EQ(l->Workbook.ActiveWorksheet(), l->Workbook.WorksheetAt(1));
  EXPECT_TRUE(l->Workbook.Protection.Contains(bpLockStructure));
}

TEST_F(ExcelXMLReader, Date1904LeavesTheValuesAsWritten) {
  const auto l = Load(Doc(Sheet(Row(Cell("DateTime", "2024-03-05T00:00:00.000"))), {},
                          "<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\"><Date1904/></ExcelWorkbook>"));
  EXPECT_DOUBLE_EQ(l->Sheet->LookupCell(0, 0)->NumberValue, EncodeDate(2024, 3, 5));
}

TEST_F(ExcelXMLReader, ColumnsAndRowsTakeTheirSettings) {
  const auto l = Load(Doc(Sheet("<Column ss:Index=\"2\" ss:Width=\"72\" ss:Hidden=\"1\"/><Column ss:Width=\"36\"/>" +
                                    Row(Cell("Number", "1"), " ss:Height=\"28.8\" ss:StyleID=\"s\"") +
                                    Row("<Cell><Data ss:Type=\"Number\">2</Data></Cell>", " ss:Hidden=\"1\""),
                                "S"),
                          "<Style ss:ID=\"s\"><Font ss:Bold=\"1\"/></Style>"));
  TsWorksheet& s = *l->Sheet;
  ASSERT_NE(s.LookupCol(1), nullptr);
  EXPECT_NEAR(s.GetColWidth(2, suPoints), 36, 1e-3);
  EXPECT_TRUE(s.LookupCol(1)->Options.Contains(crfHidden));
  EXPECT_NEAR(s.GetRowHeight(0, suPoints), 28.8, 1e-3);
  EXPECT_TRUE(s.LookupRow(1)->Options.Contains(crfHidden));
  // A cell without a style of its own has the default format, whatever its row has.
  EXPECT_EQ(s.LookupCell(0, 0)->FormatIndex, 0);
  EXPECT_NE(s.LookupRow(0)->FormatIndex, 0);
}

TEST_F(ExcelXMLReader, TheRegistryReadsXmlFilesWithIt) {
  TempDir dir;
  const std::string path = dir.Path() + "/book.xml";
  WriteFileText(path, Doc(Sheet(Row(Cell("Number", "5")))));
  TsWorkbook wb;
  wb.LoadFromFileAutoDetect(path);
  EXPECT_EQ(wb.FormatID, sfExcelXML);
  EXPECT_EQ(wb.WorksheetAt(0)->GetDisplayText(wb.WorksheetAt(0)->LookupCell(0, 0)), "5");
}

}  // namespace
