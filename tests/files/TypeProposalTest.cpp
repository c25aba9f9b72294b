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
  // Rows 11 to 14 of 30 hold what the first ten do not show: zip codes with
  // leading zeros, a fraction, a date with a time of day (written with its
  // seconds and without), two remarks among the quantities.
  for (const char* stamp : {"13:45:10", "13:45"}) {
    SCOPED_TRACE(stamp);
    TempDir dir;
    std::string text = "id;city;zip;price;day;stamp;qty;na\n";
    for (int r = 1; r <= 30; ++r) {
      const std::string day = Format("2024-03-%02d", r);
      if (r == 11)
        text += "11;Boston;02134;11.5;" + day + ";" + day + " " + stamp + ";TBD;NA\n";
      else if (r == 12)
        text += "12;Hoboken;07030;12;" + day + ";" + day + ";5;-\n";
      else if (r == 13)
        text += "13;Holtsville;00501;13;" + day + ";" + day + ";7;null\n";
      else
        text += Format("%d;Town %d;9021%d;1%d;", r, r, r, r) + day + ";" + day + ";" + (r == 14 ? "TBA" : IntToStr(r)) +
                ";" + IntToStr(r) + "\n";
    }
    const std::string file = dir.File("rows.csv");
    WriteFileText(file, text);
    TProposal proposal(file);
    EXPECT_EQ(proposal.SampleTypes(),
              (std::vector<std::string>{"id=ftInteger", "city=ftString", "zip=ftInteger", "price=ftInteger",
                                        "day=ftDate", "stamp=ftDate", "qty=ftInteger", "na=ftInteger"}));
    ASSERT_TRUE(proposal.Propose());
    EXPECT_EQ(proposal.Types(),
              (std::vector<std::string>{"id=ftInteger", "city=ftString", "zip=ftString", "price=ftFloat", "day=ftDate",
                                        "stamp=ftDateTime", "qty=ftInteger", "na=ftInteger"}));
    EXPECT_EQ(proposal.Notes(), (std::vector<std::string>{"qty: 2 texts among numbers, the first "
                                                          "\"TBD\" in row 12: their rows will be "
                                                          "refused; choose a text type to keep them"}));
    // The Date Format the map then proposes reads the time of row 11 too.
    TDateFormatParser parser;
    EXPECT_EQ(parser.DetectColumnDatabaseFormat(proposal.Options.SampleRows, 5),
              std::string("yyyy-mm-dd hh24:mi") + (std::string(stamp).size() > 5 ? ":ss" : ""));
  }
}

TEST(TypeProposal, ANumberColumnKeepsAFewRemarksAndMoreTextsOrCodesMakeATextColumn) {
  // A column stays numeric while its other texts are remarks: five at most,
  // one for every ten numbers at most, none with a digit; NA texts count as
  // empty. Each column of a CSV file, of 100 rows.
  struct TColumn {
    const char* Name;
    std::vector<std::pair<int, std::string>> Texts;  // row (from 1), text; the other rows hold numbers
    int Numbers;                                      // rows 1 to this hold a number where no text is
    const char* Type;
  };
  const TColumn columns[] = {
      {"one_tbd", {{50, "TBD"}}, 100, "ftInteger"},
      {"five_among_50", {{3, "TBD"}, {9, "n.k."}, {20, "TBD"}, {33, "?"}, {55, "TBA"}}, 55, "ftInteger"},
      {"five_among_49", {{3, "TBD"}, {9, "n.k."}, {20, "TBD"}, {33, "?"}, {54, "TBA"}}, 54, "ftString"},
      {"six_among_94", {{3, "a"}, {9, "b"}, {20, "c"}, {33, "d"}, {60, "e"}, {90, "f"}}, 100, "ftString"},
      {"sizes", {{3, "M"}, {5, "XL"}}, 7, "ftString"},
      {"grades", {{3, "A"}}, 4, "ftString"},
      {"house_numbers", {{2, "12a"}, {5, "3b"}}, 100, "ftString"},
      {"references", {{2, "A-17"}}, 100, "ftString"},
      {"na_texts", {{2, "NA"}, {3, "N/A"}, {4, "-"}, {5, "null"}}, 6, "ftInteger"},
  };
  std::string text;
  for (const TColumn& column : columns) text += std::string(text.empty() ? "" : ";") + column.Name;
  text += "\n";
  for (int r = 1; r <= 100; ++r) {
    bool first = true;
    for (const TColumn& column : columns) {
      std::string value = r <= column.Numbers ? IntToStr(r) : "";
      for (const auto& [row, remark] : column.Texts)
        if (row == r) value = remark;
      text += (first ? "" : ";") + value;
      first = false;
    }
    text += "\n";
  }
  TempDir dir;
  const std::string file = dir.File("columns.csv");
  WriteFileText(file, text);
  TProposal proposal(file);
  ASSERT_TRUE(proposal.Propose());
  std::vector<std::string> expected;
  for (const TColumn& column : columns) expected.push_back(std::string(column.Name) + "=" + column.Type);
  EXPECT_EQ(proposal.Types(), expected);
  EXPECT_EQ(proposal.Notes(),
            (std::vector<std::string>{
                "one_tbd: 1 text among numbers, \"TBD\" in row 51: its row will be refused; choose a text type to keep "
                "it",
                "five_among_50: 5 texts among numbers, the first \"TBD\" in row 4: their rows will be refused; choose a "
                "text type to keep them"}));
}

TEST(TypeProposal, NumbersBesideTextsThatAreNoRemarksAreProposedAsTextByEveryReader) {
  // Gnumeric's sheet of 101 rows, as CSV, xlsx, xls and ods: one "TBD"
  // among 100 numbers keeps its column numeric; sizes (38, 40, M, 42, XL),
  // house numbers (12, 12a, 7), references (1001, A-17) and grades (1, 2,
  // A, 3) make text columns, whether the texts are a CSV file's or a
  // workbook's text cells among its number cells.
  for (const char* kind : {"csv", "xlsx", "xls", "ods"}) {
    SCOPED_TRACE(kind);
    TProposal proposal(UiData(std::string("columns.") + kind));
    ASSERT_TRUE(proposal.Propose());
    EXPECT_EQ(proposal.Types(), (std::vector<std::string>{"id=ftInteger", "qty=ftInteger", "size=ftString",
                                                          "house=ftString", "ref=ftString", "grade=ftString"}));
    EXPECT_EQ(proposal.Notes(), (std::vector<std::string>{"qty: 1 text among numbers, \"TBD\" in row 51: its row "
                                                          "will be refused; choose a text type to keep it"}));
  }
}

TEST(TypeProposal, ADateTextPastTheFirstRowsThatTellsDayFromMonthSettlesTheColumnsDateFormat) {
  // The first ten dates read both ways (02/06/2024); row 11 tells the
  // order, month or day first. Once every row was read for the types, the
  // map's Date Format follows it, where the ten rows alone leave it to the
  // user, as they still do where no row tells. A CSV file and a workbook's
  // text cells (Excel 2003 XML).
  struct TCase {
    const char* Later;  // the text of row 11 ("": none)
    const char* Format;
  };
  const TCase cases[] = {
      {"03/18/2024", "mm/dd/yyyy"}, {"18/03/2024", "dd/mm/yyyy"}, {"03-18-2024", "mm-dd-yyyy"}, {"", ""}};
  for (const char* kind : {"csv", "xml"}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(kind) + " " + c.Later);
      const char separator = std::string(c.Later).find('-') != std::string::npos ? '-' : '/';
      std::vector<std::string> days;
      for (int r = 1; r <= 10; ++r) days.push_back(Format("%02d%c%02d%c2024", r, separator, 6, separator));
      days.push_back(*c.Later ? c.Later : Format("%02d%c06%c2024", 11, separator, separator));
      days.push_back(Format("07%c07%c2024", separator, separator));
      TempDir dir;
      std::string file;
      if (std::string(kind) == "csv") {
        std::string text = "id;day\n";
        for (size_t r = 0; r < days.size(); ++r) text += IntToStr(static_cast<int>(r + 1)) + ";" + days[r] + "\n";
        file = dir.File("days.csv");
        WriteFileText(file, text);
      } else {
        std::string rows = "<Row><Cell><Data ss:Type=\"String\">id</Data></Cell><Cell><Data ss:Type=\"String\">day"
                           "</Data></Cell></Row>\n";
        for (size_t r = 0; r < days.size(); ++r)
          rows += "<Row><Cell><Data ss:Type=\"Number\">" + IntToStr(static_cast<int>(r + 1)) +
                  "</Data></Cell><Cell><Data ss:Type=\"String\">" + days[r] + "</Data></Cell></Row>\n";
        file = dir.File("days.xml");
        WriteFileText(file, "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                            "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n<Worksheet ss:Name=\"Data\">"
                            "<Table>\n" + rows + "</Table></Worksheet>\n</Workbook>\n");
      }
      TProposal proposal(file);
      TDateFormatParser parser;
      bool open = false;
      EXPECT_EQ(parser.ProposeColumnFormat(proposal.Options.SampleRows, 1, open), "");
      EXPECT_TRUE(open);
      ASSERT_TRUE(proposal.Propose());
      EXPECT_EQ(parser.ProposeColumnFormat(proposal.Options.SampleRows, 1, open), c.Format);
      EXPECT_EQ(open, !*c.Format);
    }
  }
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
  // is, and beside two numbers it is one of a text column's values; zip
  // codes and staff numbers under "00000" and "000000" are codes.
  TProposal proposal(UiData("remarks.xlsx"));
  ASSERT_TRUE(proposal.Propose());
  EXPECT_EQ(proposal.Types(), (std::vector<std::string>{"id=ftInteger", "amount=ftFloat", "rate=ftFloat",
                                                        "qty=ftString", "zip=ftString", "staff=ftString"}));
  EXPECT_TRUE(proposal.Notes().empty()) << ::testing::PrintToString(proposal.Notes());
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
