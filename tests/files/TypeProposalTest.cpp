// The column types proposed for a new table from a file: read from every
// row of the file, not the first ten, for CSV files and for workbooks that
// LibreOffice and openpyxl wrote; the read's progress and its cancel.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/SysUtils.h"
#include "db/NumberFormatParser.h"
#include "engine/DateFormatParser.h"
#include "engine/TableStruct.h"
#include "files/ExcelSourceOptions.h"
#include "sheet/SpreadFormatRegistry.h"
#include "sheet/formats/biff/BIFFFormats.h"
#include "sheet/formats/csv/CSVReader.h"
#include "sheet/formats/html/HTMLReader.h"
#include "sheet/formats/ods/OdsReader.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "sheet/formats/xml2003/ExcelXMLReader.h"
#include "support/TempDir.h"
#include "support/TestLocale.h"

namespace {

std::string UiData(const std::string& name) { return std::string(TALLOWIN_TEST_DATA) + "/../../ui/data/" + name; }
std::string ProposalData(const std::string& name) { return std::string(TALLOWIN_TEST_DATA) + "/proposal/" + name; }

// Every kind of file the proposal is read from, in a registry of formats of
// its own for the life of the object.
struct TReadFormats {
  TReadFormats() : Saved(ExchangeSpreadFormatRegistry(nullptr)) {
    RegisterOOXMLFormat();
    RegisterCSVFormat();
    RegisterBIFFFormats();
    RegisterOpenDocumentFormat();
    RegisterExcelXMLFormat();
    RegisterHTMLFormat();
  }
  ~TReadFormats() { ExchangeSpreadFormatRegistry(std::move(Saved)); }
  TReadFormats(const TReadFormats&) = delete;
  TReadFormats& operator=(const TReadFormats&) = delete;
  std::unique_ptr<TsSpreadFormatRegistry> Saved;
};

// The file's first sheet with a header, as the wizard reads it.
struct TProposal {
  explicit TProposal(const std::string& file) {
    Options.SetSourceFile(file);
    Options.Header = true;
    Options.AfterLoad();
  }
  // The types from every row ("name=ftType" each), their number texts read
  // as a load of the session's decimal separator reads them; false when
  // stopped.
  bool Propose(const TProfileProgress& progress = {}, char sessionSeparator = 0) {
    return Options.BuildTableStruct(progress, TLoadNumberTextReader(sessionSeparator));
  }
  std::vector<std::string> Types() { return Options.GetFieldTypeList().Items(); }
  std::vector<std::string> Notes() { return Options.GetTableStruct()->FieldTypeNotes(); }
  // The types the ten sample rows alone give (before Propose, whose read of
  // every row adds to the samples what their date formats need).
  std::vector<std::string> SampleTypes() {
    TTableStruct samples;
    samples.SetFieldNames(Options.OriginColumnNames);
    samples.ReadSourceSampleForFieldTypes(Options.SampleRows, TLoadNumberTextReader(0));
    return samples.GetFieldTypeList().Items();
  }
  TReadFormats Formats;  // before the options, which read by it till their end
  TExcelSourceOptions Options;
};

// A CSV file of the header and the rows ("%d" in a row: its number from 1).
std::string CsvOf(TempDir& dir, const std::string& header, int rows,
                  const std::vector<std::pair<int, std::string>>& tail, const std::string& row) {
  std::string text = header + "\n";
  for (int r = 1; r <= rows; ++r) {
    std::string line = ReplaceAll(row, "%d", IntToStr(r));
    for (const auto& [at, replaced] : tail)
      if (at == r) line = replaced;
    text += line + "\n";
  }
  const std::string path = dir.File("rows.csv");
  WriteFileText(path, text);
  return path;
}
}  // namespace

TEST(TypeProposal, EveryRowOfACsvFileDecidesItsColumnsTypeNotTheFirstTen) {
  // Rows 11 to 13 hold what the first ten do not show: zip codes with
  // leading zeros, a fraction, a date with a time of day, a remark.
  TempDir dir;
  const std::string file =
      CsvOf(dir, "id;city;zip;price;day;stamp;qty;na", 10, {}, "%d;Town %d;9021%d;1%d;2024-03-0%d;2024-03-0%d;%d;%d");
  std::string text = ReadFileText(file);
  // The row numbers past 9 make two-digit days; rows 11 to 13 are written
  // whole.
  text = ReplaceAll(text, "2024-03-010", "2024-03-10");
  text +=
      "11;Boston;02134;11.5;2024-03-11;2024-03-11 13:45:10;TBD;NA\n"
      "12;Hoboken;07030;12;2024-03-12;2024-03-12;5;-\n"
      "13;Holtsville;00501;13;2024-03-13;2024-03-13;TBA;null\n";
  WriteFileText(file, text);
  TProposal proposal(file);
  EXPECT_EQ(proposal.SampleTypes(),
            (std::vector<std::string>{"id=ftInteger", "city=ftString", "zip=ftInteger", "price=ftInteger", "day=ftDate",
                                      "stamp=ftDate", "qty=ftInteger", "na=ftInteger"}));
  ASSERT_TRUE(proposal.Propose());
  EXPECT_EQ(proposal.Types(),
            (std::vector<std::string>{"id=ftInteger", "city=ftString", "zip=ftString", "price=ftFloat", "day=ftDate",
                                      "stamp=ftDateTime", "qty=ftInteger", "na=ftInteger"}));
  EXPECT_EQ(proposal.Notes(), (std::vector<std::string>{"qty: 2 texts among numbers, the first "
                                                        "\"TBD\" in row 12: their rows will be "
                                                        "refused; choose a text type to keep them"}));
}

TEST(TypeProposal, NumberTextsAreReadAsTheLoadReadsThemFromEveryRowUnderEveryLocale) {
  // Texts of two ways ("1.234", "1,250") fill the first ten rows; a later
  // row shows the decimal mark of two of the columns ("1.000.000" groups
  // with ".", "0,5" marks its decimals with ","). Those columns read their
  // texts so under any settings: amounts as whole thousands, prices as
  // fractions. The third column's texts read by the session's
  // DecimalSeparator, else the running settings' (C and German here):
  // never proposed an integer column that the load fills with fractions,
  // nor a fraction one for whole thousands.
  TempDir dir;
  std::string text = "id;amount;price;qty\n";
  for (int r = 1; r <= 10; ++r) text += Format("%d;%d.%03d;%d,%03d;%d.%03d\n", r, r, r * 7, r, r * 25, r, r * 11);
  text += "11;5;0,5;2.000\n12;1.000.000;3;4\n";
  const std::string file = dir.File("rows.csv");
  WriteFileText(file, text);
  const struct {
    const char* Locale;
    char Session;
    const char* Qty;
  } runs[] = {{"C", 0, "qty=ftFloat"},      {"de_DE", 0, "qty=ftInteger"},
              {"C", ',', "qty=ftInteger"},  {"de_DE", '.', "qty=ftFloat"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(std::string(run.Locale) + (run.Session ? std::string(" with the session's ") + run.Session : ""));
    TFormatSettings fs = TFormatSettings::Iso();
    ASSERT_TRUE(std::string(run.Locale) == "C" || TestLocaleSettings(run.Locale, fs)) << "no " << run.Locale;
    TRunningSettings running(fs);
    TProposal proposal(file);
    ASSERT_TRUE(proposal.Propose({}, run.Session));
    EXPECT_EQ(proposal.Types(),
              (std::vector<std::string>{"id=ftInteger", "amount=ftInteger", "price=ftFloat", run.Qty}));
    EXPECT_TRUE(proposal.Notes().empty()) << ::testing::PrintToString(proposal.Notes());
  }
}

TEST(TypeProposal, AWorkbooksTextCellsThatReadAsNumbersCountAmongItsNumberCells) {
  // An Excel 2003 XML workbook (built to its documentation) of number cells
  // and, among them, text cells the load reads as numbers: "2,5" a fraction
  // under German settings, "1.234" a whole number there (1234); "TBD" is a
  // text whose row the load refuses. A column of text cells alone stays a
  // text column, whatever its texts read as.
  TempDir dir;
  auto cell = [](const std::string& v, bool number) {
    return std::string("<Cell><Data ss:Type=\"") + (number ? "Number" : "String") + "\">" + v + "</Data></Cell>";
  };
  std::string rows = "<Row>" + cell("id", false) + cell("rate", false) + cell("qty", false) + cell("code", false) +
                     "</Row>\n";
  for (int r = 1; r <= 12; ++r) {
    const std::string rate = r == 12 ? cell("2,5", false) : cell(std::to_string(r), true);
    const std::string qty = r == 11 ? cell("1.234", false) : r == 12 ? cell("TBD", false) : cell(std::to_string(r), true);
    rows += "<Row>" + cell(std::to_string(r), true) + rate + qty + cell(std::to_string(100 + r), false) + "</Row>\n";
  }
  const std::string file = dir.File("cells.xml");
  WriteFileText(file, "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n<Worksheet ss:Name=\"Data\"><Table>\n" +
                          rows + "</Table></Worksheet>\n</Workbook>\n");
  std::optional<TFormatSettings> german = TestLocaleSettings("de_DE");
  ASSERT_TRUE(german) << "no de_DE locale can be built here";
  TRunningSettings running(*german);
  TProposal proposal(file);
  ASSERT_TRUE(proposal.Propose());
  EXPECT_EQ(proposal.Types(),
            (std::vector<std::string>{"id=ftInteger", "rate=ftFloat", "qty=ftInteger", "code=ftString"}));
  EXPECT_EQ(proposal.Notes(), (std::vector<std::string>{"qty: 1 text among numbers, \"TBD\" in row 13: its row will "
                                                        "be refused; choose a text type to keep it"}));
}

TEST(TypeProposal, AColumnOfMoreTextsThanNumbersIsText) {
  TempDir dir;
  const std::string file = CsvOf(dir, "id;note", 3, {}, "%d;a%d");
  WriteFileText(file, ReadFileText(file) + "4;5\n5;-\n");
  TProposal proposal(file);
  ASSERT_TRUE(proposal.Propose());
  EXPECT_EQ(proposal.Types(), (std::vector<std::string>{"id=ftInteger", "note=ftString"}));
  EXPECT_TRUE(proposal.Notes().empty());
}

TEST(TypeProposal, AWorkbooksRemarksAmongNumbersAndZeroPaddedCodesAreProposedForTheirValues) {
  // LibreOffice's workbook: "n/a" and "-" are no texts the load keeps, "TBD"
  // is; zip codes and staff numbers under "00000" and "000000" are codes.
  TProposal proposal(UiData("remarks.xlsx"));
  ASSERT_TRUE(proposal.Propose());
  EXPECT_EQ(proposal.Types(), (std::vector<std::string>{"id=ftInteger", "amount=ftFloat", "rate=ftFloat",
                                                        "qty=ftInteger", "zip=ftString", "staff=ftString"}));
  EXPECT_EQ(proposal.Notes(), (std::vector<std::string>{"qty: 1 text among numbers, \"TBD\" in row 3: its row will "
                                                        "be refused; choose a text type to keep it"}));
}

TEST(TypeProposal, AWorkbooksValuesPastTheFirstRowsDecideTheTypes) {
  // openpyxl's 2,000 rows: the one date with a time of day is in row 1900,
  // the "TBD" among the quantities in the last row.
  TProposal proposal(UiData("longrows.xlsx"));
  EXPECT_EQ(proposal.SampleTypes(),
            (std::vector<std::string>{"id=ftInteger", "day=ftDate", "zip=ftFloat", "qty=ftInteger", "amount=ftFloat"}));
  ASSERT_TRUE(proposal.Propose());
  EXPECT_EQ(proposal.Types(), (std::vector<std::string>{"id=ftInteger", "day=ftDateTime", "zip=ftString",
                                                        "qty=ftInteger", "amount=ftFloat"}));
  EXPECT_EQ(proposal.Notes(), (std::vector<std::string>{"qty: 1 text among numbers, \"TBD\" in row 2000: its row "
                                                        "will be refused; choose a text type to keep it"}));
}

TEST(TypeProposal, TheReadTellsItsProgressAndStopsWhereTheCallbackSaysSo) {
  TProposal proposal(UiData("longrows.xlsx"));
  std::vector<std::pair<int64_t, int64_t>> calls;
  auto stopAt = [&](int64_t stop) {
    calls.clear();
    return [&calls, stop](int64_t rows, int64_t total) {
      calls.emplace_back(rows, total);
      return rows < stop;
    };
  };
  // Stopped at the first call: no types are proposed.
  proposal.Options.GetTableStruct()->FieldTypes.clear();
  EXPECT_FALSE(proposal.Propose(stopAt(ProfileProgressRows)));
  EXPECT_EQ(calls, (std::vector<std::pair<int64_t, int64_t>>{{1000, 1999}}));
  EXPECT_TRUE(proposal.Options.GetTableStruct()->FieldTypes.empty());
  // Read through: every thousand rows and at the end.
  EXPECT_TRUE(proposal.Propose(stopAt(1000000)));
  EXPECT_EQ(calls, (std::vector<std::pair<int64_t, int64_t>>{{1000, 1999}, {1999, 1999}}));
}

TEST(TypeProposal, EveryReaderGivesEveryRowToTheProposal) {
  // One sheet of 30 rows as LibreOffice writes it in each kind (and Excel
  // 2003 XML by its documentation): what decides each type comes after the
  // ten sample rows, and every kind proposes the same types from it, by
  // the cells' kinds and formats or by their texts.
  const std::vector<std::string> expected = {"id=ftInteger",  "day=ftDateTime", "zip=ftString",
                                             "qty=ftInteger", "amount=ftFloat", "code=ftString"};
  for (const char* kind : {"xlsx", "xls", "ods", "xml", "html", "csv"}) {
    SCOPED_TRACE(kind);
    TProposal proposal(ProposalData(std::string("laterows.") + kind));
    ASSERT_EQ(proposal.Options.SampleRows.size(), 10u);
    const std::vector<std::string> samples = proposal.SampleTypes();
    ASSERT_EQ(samples.size(), expected.size());
    EXPECT_EQ(samples[1], "day=ftDate");
    EXPECT_EQ(samples[4], "amount=ftInteger");
    TDateFormatParser parser;
    EXPECT_EQ(parser.DetectColumnDatabaseFormat(proposal.Options.SampleRows, 1), "yyyy-mm-dd");
    ASSERT_TRUE(proposal.Propose());
    EXPECT_EQ(proposal.Types(), expected);
    EXPECT_EQ(proposal.Notes(), (std::vector<std::string>{"qty: 1 text among numbers, \"TBD\" in row 30: its row will "
                                                          "be refused; choose a text type to keep it"}));
    // The Date Format the map then proposes reads the time of row 26 too.
    EXPECT_EQ(parser.DetectColumnDatabaseFormat(proposal.Options.SampleRows, 1), "yyyy-mm-dd hh24:mi:ss");
  }
}

TEST(TypeProposal, AllSheetsGiveEachColumnsCellsByItsNameWhereALaterSheetOrdersThemOtherwise) {
  // LibreOffice's workbook of sheets whose columns differ: Sheet4 holds
  // qty, ID, Name, finish, start in that order. Each column's cells are its own on every
  // sheet, as the load reads them.
  for (const char* kind : {"xlsx", "xls", "ods"}) {
    SCOPED_TRACE(kind);
    TReadFormats formats;
    TExcelSourceOptions options;
    options.SetSourceFile(std::string(TALLOWIN_TEST_DATA) + "/../../product/data/sheetcolumns." + kind);
    options.Header = true;
    options.Sheet = "ALL";
    options.AfterLoad();
    ASSERT_TRUE(options.BuildTableStruct({}, TLoadNumberTextReader(0)));
    // Times alone are proposed as the texts they show.
    EXPECT_EQ(options.GetFieldTypeList().Items(),
              (std::vector<std::string>{"id=ftInteger", "name=ftString", "qty=ftInteger", "start=ftString",
                                        "finish=ftString"}));
    EXPECT_TRUE(options.GetTableStruct()->FieldTypeNotes().empty())
        << ::testing::PrintToString(options.GetTableStruct()->FieldTypeNotes());
  }
}
