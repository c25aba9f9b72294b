// The spreadsheet source reader over workbooks read by the model's read path:
// sheet choice, header rows, all-sheets walks, position texts and the reuse
// of a workbook that did not change on disk.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/DateUtils.h"
#include "app/DecimalMarks.h"
#include "app/PlainNumber.h"
#include "app/SysUtils.h"
#include "files/ExcelReader.h"
#include "files/GridFormat.h"
#include "sheet/SpreadFormatRegistry.h"
#include "sheet/formats/biff/BIFFFormats.h"
#include "sheet/formats/csv/CSVReader.h"
#include "sheet/formats/html/HTMLReader.h"
#include "sheet/formats/ods/OdsReader.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "sheet/formats/xml2003/ExcelXMLReader.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;

struct TWalk {
  TRows Rows;
  std::vector<std::string> Positions;
};

// Opens the reader as the converter does and reads every row.
TWalk ReadAll(TExcelReader& reader) {
  TWalk walk;
  reader.Open();
  if (reader.GetRowCount() > 0) reader.GotoIndex(0);
  while (reader.HasNext()) {
    reader.Next();
    std::vector<std::string> row;
    std::string buffer = "a text the reader must not show again";
    for (int c = 0; c < reader.GetColumnCount(); ++c) {
      row.push_back(reader.GetValue(c));
      // The row loop's path gives the same text, whatever its buffer held.
      EXPECT_EQ(reader.FilteredValueView(c, buffer), row.back()) << c;
    }
    walk.Rows.push_back(row);
    walk.Positions.push_back(reader.GetPositionText());
  }
  reader.Close();
  return walk;
}

std::vector<std::string> ColumnNames(TExcelReader& reader) {
  std::vector<std::string> names;
  for (int c = 0; c < reader.GetColumnCount(); ++c) names.push_back(reader.GetColumnName(c));
  return names;
}

class ExcelReaderTest : public ::testing::Test {
protected:
  std::string Grid(const std::string& text, const std::string& name = "book.grid") {
    std::string path = FDir.File(name);
    WriteGrid(path, text);
    return path;
  }
  std::unique_ptr<TExcelReader> Reader(const std::string& file, const std::string& sheet, bool header) {
    auto reader = std::make_unique<TExcelReader>();
    reader->SetFileName(file);
    reader->SetSheetName(sheet);
    reader->SetHasHeader(header);
    return reader;
  }

  TGridFormat FFormat;
  TempDir FDir;
};

TEST_F(ExcelReaderTest, OneSheetWithHeaderGivesNamesRowsAndPositions) {
  auto file = Grid("## Sales\nID|Name|Amount\n1|Ann|10\n2|Bob|20\n");
  auto reader = Reader(file, "sales", true);
  TWalk walk = ReadAll(*reader);
  EXPECT_EQ(ColumnNames(*reader), (std::vector<std::string>{"ID", "Name", "Amount"}));
  EXPECT_EQ(reader->GetRowCount(), 2);
  EXPECT_EQ(walk.Rows, (TRows{{"1", "Ann", "10"}, {"2", "Bob", "20"}}));
  EXPECT_EQ(walk.Positions, (std::vector<std::string>{" Sheet Sales Row 2", " Sheet Sales Row 3"}));
  // The sheet name as the workbook spells it.
  EXPECT_EQ(reader->GetSheetName(), "Sales");
  EXPECT_EQ(reader->GetDesc(), "From File: " + file + " Sheet Sales");
  EXPECT_TRUE(reader->GuessHeaderRow());
}

TEST_F(ExcelReaderTest, WithoutHeaderTheFirstRowIsData) {
  auto file = Grid("## S\n1|2\n3|4\n");
  auto reader = Reader(file, "", false);
  TWalk walk = ReadAll(*reader);
  EXPECT_EQ(walk.Rows, (TRows{{"1", "2"}, {"3", "4"}}));
  EXPECT_EQ(walk.Positions, (std::vector<std::string>{" Sheet S Row 1", " Sheet S Row 2"}));
}

TEST_F(ExcelReaderTest, SheetChoiceByNameCaseAndDollarVariant) {
  auto file = Grid("## Data$\nA\nd\n## Other\nA\no\n## third\nA\nt\n");
  struct TCase {
    std::string Asked, Chosen;
  } cases[] = {{"Data", "Data$"}, {"data$", "Data$"}, {"Other$", "Other"}, {"OTHER", "Other"},
               {"", "Data$"},     {"THIRD", "third"}};
  for (const auto& c : cases) {
    auto reader = Reader(file, c.Asked, true);
    TWalk walk = ReadAll(*reader);
    EXPECT_EQ(reader->GetSheetName(), c.Chosen) << c.Asked;
    ASSERT_EQ(walk.Rows.size(), 1u) << c.Asked;
  }
  auto reader = Reader(file, "Missing", true);
  EXPECT_EQ(ErrorOf([&] { reader->Open(); }), "No Sheet \"Missing\" in " + file);
  EXPECT_TRUE(reader->HasSheet("OTHER"));
  EXPECT_FALSE(reader->HasSheet("Missing"));
  reader->SelectFirstSheet();
  EXPECT_EQ(reader->GetSheetName(), "Data$");
  // The position text drops the "$".
  reader = Reader(file, "Data", true);
  TWalk walk = ReadAll(*reader);
  EXPECT_EQ(walk.Positions, (std::vector<std::string>{" Sheet Data Row 2"}));
}

TEST_F(ExcelReaderTest, AllSheetsWithHeaderSkipEachSheetsHeaderRow) {
  auto file = Grid("## A\nk|v\na1|1\na2|2\n## Head\nk|v\n## B\nk|v\nb1|1\nb2|2\nb3|3\n");
  for (std::string all : {"ALL", "all", "All"}) {
    auto reader = Reader(file, all, true);
    TWalk walk = ReadAll(*reader);
    EXPECT_TRUE(reader->IsAllSheets());
    EXPECT_EQ(reader->GetRowCount(), 5);
    EXPECT_EQ(walk.Rows, (TRows{{"a1", "1"}, {"a2", "2"}, {"b1", "1"}, {"b2", "2"}, {"b3", "3"}}));
    EXPECT_EQ(walk.Positions, (std::vector<std::string>{" Sheet A Row 2", " Sheet A Row 3", " Sheet B Row 2",
                                                        " Sheet B Row 3", " Sheet B Row 4"}));
    EXPECT_EQ(reader->GetSheetName(), "A");
  }
}

TEST_F(ExcelReaderTest, AllSheetsGotoIndexLandsOnTheRowOfTheRightSheet) {
  auto file = Grid("## A\nk\na1\na2\n## B\nk\nb1\nb2\nb3\n");
  auto reader = Reader(file, "ALL", true);
  reader->Open();
  for (auto [index, value, position] : std::vector<std::tuple<int, std::string, std::string>>{
           {0, "a1", " Sheet A Row 2"}, {2, "b1", " Sheet B Row 2"}, {4, "b3", " Sheet B Row 4"}, {1, "a2", " Sheet A Row 3"}}) {
    reader->GotoIndex(index);
    ASSERT_TRUE(reader->HasNext());
    reader->Next();
    EXPECT_EQ(reader->GetValue(0), value) << index;
    EXPECT_EQ(reader->GetPositionText(), position) << index;
  }
  EXPECT_EQ(ErrorOf([&] { reader->GotoIndex(5); }), "Index out range. Index: 5, Total: 5");
}

// The facade keeps its sheet index from one workbook to the next; a walk that
// ended on the third sheet used to make the next, one-sheet workbook fail.
TEST_F(ExcelReaderTest, NextWorkbookWithFewerSheetsOpens) {
  auto reader = Reader(Grid("## A\nk\na\n## B\nk\nb\n## C\nk\nc\n"), "ALL", true);
  TWalk walk = ReadAll(*reader);
  ASSERT_EQ(walk.Positions.back(), " Sheet C Row 2");
  reader->SetFileName(Grid("## Only\nk\nx\n", "one.grid"));
  reader->SetSheetName("");
  walk = ReadAll(*reader);
  EXPECT_EQ(walk.Rows, (TRows{{"x"}}));
}

// The names are those of the workbook last opened, also after it is
// closed; one that cannot be read leaves none of the earlier one's.
TEST_F(ExcelReaderTest, ColumnNamesAreThoseOfTheWorkbookLastOpened) {
  auto reader = Reader(Grid("## S\nID|Name\n1|Ann\n"), "", true);
  ReadAll(*reader);
  EXPECT_EQ(ColumnNames(*reader), (std::vector<std::string>{"ID", "Name"}));
  reader->SetFileName(Grid("## T\nKey|Text|Date\n1|x|2\n", "two.grid"));
  reader->SetSheetName("");
  ReadAll(*reader);
  EXPECT_EQ(ColumnNames(*reader), (std::vector<std::string>{"Key", "Text", "Date"}));
  auto bad = FDir.File("bad.xyz");
  WriteGrid(bad, "not a workbook");
  reader->SetFileName(bad);
  EXPECT_NE(ErrorOf([&] { reader->Open(); }), "(no error)");
  EXPECT_EQ(reader->GetColumnCount(), 0);
}

// A later sheet of fewer columns than the first is not read under the
// first sheet's columns (a column would load NULL): it is left out and
// named, and the sheets after it are still read to their last row.
TEST_F(ExcelReaderTest, AllSheetsLeavesOutANarrowerLaterSheetAndReadsEveryRowOfTheOthers) {
  auto file = Grid("## Wide\nk|v|w\n1|2|3\n## Narrow\nk\nx\ny\nz\n## Again\nk|v|w\n4|5|6\n7|8|9\n");
  auto reader = Reader(file, "ALL", true);
  TWalk walk = ReadAll(*reader);
  EXPECT_EQ(walk.Rows, (TRows{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}));
  EXPECT_EQ(walk.Positions.back(), " Sheet Again Row 3");
  const std::vector<std::string> unread = reader->GetUnreadParts();
  ASSERT_EQ(unread.size(), 1u);
  EXPECT_EQ(unread[0].rfind("Sheet \"Narrow\" of ", 0), 0u) << unread[0];
}

TEST_F(ExcelReaderTest, SheetShapes) {
  // A sheet without cells holds no row and no column, with a header or without.
  auto file = Grid("## Empty\n## Full\nID\n1\n");
  auto reader = Reader(file, "Empty", true);
  TWalk walk = ReadAll(*reader);
  EXPECT_EQ(ColumnNames(*reader), (std::vector<std::string>{}));
  EXPECT_EQ(reader->GetRowCount(), 0);
  EXPECT_TRUE(walk.Rows.empty());
  EXPECT_EQ(ErrorOf([&] { reader->GotoIndex(0); }), "Index out range. Index: 0, Total: 0");
  reader = Reader(file, "Empty", false);
  walk = ReadAll(*reader);
  EXPECT_EQ(reader->GetRowCount(), 0);
  EXPECT_EQ(walk.Rows, TRows{});
  EXPECT_EQ(reader->GetColumnCount(), 0);
  // It stays a sheet of the workbook.
  EXPECT_TRUE(reader->HasSheet("Empty"));
  // The widest row sets the columns; missing header cells are empty names.
  file = Grid("## S\nID|\n1|2|3\n", "wide.grid");
  reader = Reader(file, "S", true);
  walk = ReadAll(*reader);
  EXPECT_EQ(ColumnNames(*reader), (std::vector<std::string>{"ID", "", ""}));
  EXPECT_EQ(walk.Rows, (TRows{{"1", "2", "3"}}));
}

// Empty sheets among others (as Excel's new workbooks have Sheet2 and
// Sheet3) give no row under "ALL", first, in the middle or last, with a
// header or without; the columns are those of the first sheet with rows.
TEST_F(ExcelReaderTest, AllSheetsPassEmptySheetsWithoutARow) {
  struct TCase {
    const char* What;
    std::string Book;
    bool Header;
    std::vector<std::string> Names;
    TRows Rows;
    std::vector<std::string> Positions;
  } cases[] = {
      {"no header", "## A\n1|2\n## E\n## B\n3|4\n## E2\n", false, {"1", "2"}, {{"1", "2"}, {"3", "4"}},
       {" Sheet A Row 1", " Sheet B Row 1"}},
      {"header, an empty first sheet", "## E\n## A\nk|v\na|1\n## E2\n## B\nk|v\nb|2\nc|3\n", true, {"k", "v"},
       {{"a", "1"}, {"b", "2"}, {"c", "3"}}, {" Sheet A Row 2", " Sheet B Row 2", " Sheet B Row 3"}},
      {"no header, an empty first sheet", "## E\n## A\nx\n## E2\n", false, {"x"}, {{"x"}}, {" Sheet A Row 1"}},
      {"every sheet empty", "## E\n## E2\n", false, {}, {}, {}},
      {"every sheet empty, header", "## E\n## E2\n", true, {}, {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto reader = Reader(Grid(c.Book), "ALL", c.Header);
    TWalk walk = ReadAll(*reader);
    EXPECT_EQ(ColumnNames(*reader), c.Names);
    EXPECT_EQ(reader->GetRowCount(), static_cast<int>(c.Rows.size()));
    EXPECT_EQ(walk.Rows, c.Rows);
    EXPECT_EQ(walk.Positions, c.Positions);
  }
  // A row window's first row lands past the empty sheets too.
  auto reader = Reader(Grid("## E\n## A\nk\na\n## E2\n## B\nk\nb\n"), "ALL", true);
  reader->Open();
  reader->GotoIndex(1);
  ASSERT_TRUE(reader->HasNext());
  reader->Next();
  EXPECT_EQ(reader->GetValue(0), "b");
  EXPECT_EQ(reader->GetPositionText(), " Sheet B Row 2");
}

// Rows with gaps, a row without cells and texts beside numbers: each column
// reads its own cell or an empty text.
TEST_F(ExcelReaderTest, SparseRowsReadEachColumnsOwnCell) {
  auto file = Grid("## S\nA|B|C|D\n|x||z\n\n1||3|\n||a text in the third column|\nw|v|u|t\n");
  auto reader = Reader(file, "S", true);
  TWalk walk = ReadAll(*reader);
  EXPECT_EQ(walk.Rows, (TRows{{"", "x", "", "z"},
                              {"", "", "", ""},
                              {"1", "", "3", ""},
                              {"", "", "a text in the third column", ""},
                              {"w", "v", "u", "t"}}));
}

TEST_F(ExcelReaderTest, HeaderGuess) {
  struct TCase {
    std::string Row;
    bool Header;
  } cases[] = {{"ID_CODE|x", true}, {"x|date of birth", true}, {"Identity", true}, {"name_1", true},
               {"Dated", true},     {"1|2|3", false},          {"code|city", false}};
  for (const auto& c : cases) {
    auto file = Grid("## S\n" + c.Row + "\n1\n");
    TExcelReader reader;
    reader.SetFileName(file);
    reader.SetSheetName("S");
    reader.Open();
    EXPECT_EQ(reader.GuessHeaderRow(), c.Header) << c.Row;
  }
}

TEST_F(ExcelReaderTest, NoSheetAndUnreadableFile) {
  auto file = Grid("", "none.grid");
  WriteGrid(file, "\n");
  auto reader = Reader(file, "", true);
  EXPECT_EQ(ErrorOf([&] { reader->Open(); }), "No sheet in " + file);
  auto bad = FDir.File("bad.xyz");
  WriteGrid(bad, "not a workbook");
  reader = Reader(bad, "", true);
  EXPECT_NE(ErrorOf([&] { reader->Open(); }), "(no error)");
}

TEST_F(ExcelReaderTest, UnchangedFileIsNotParsedAgain) {
  auto file = Grid("## S\nk\nfirst\n");
  auto reader = Reader(file, "S", true);
  ReadAll(*reader);
  ReadAll(*reader);
  EXPECT_EQ(reader->GetExcelObject().GetParseCount(), 1);
  // Another content (other size and time) is read afresh.
  WriteGrid(file, "## S\nk\nsecond one\n");
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
  TWalk walk = ReadAll(*reader);
  EXPECT_EQ(reader->GetExcelObject().GetParseCount(), 2);
  EXPECT_EQ(walk.Rows, (TRows{{"second one"}}));
  // Same size, other time: read afresh too.
  WriteGrid(file, "## S\nk\nsecond two\n");
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(10));
  walk = ReadAll(*reader);
  EXPECT_EQ(reader->GetExcelObject().GetParseCount(), 3);
  EXPECT_EQ(walk.Rows, (TRows{{"second two"}}));
}

TEST_F(ExcelReaderTest, FileNameColumnAndRejectedRowsName) {
  auto file = Grid("## S\na|b|c\n1|2|3\n", "jan.grid");
  auto reader = Reader(file, "S", true);
  reader->SetFileNameColumn(true);
  TWalk walk = ReadAll(*reader);
  EXPECT_EQ(ColumnNames(*reader), (std::vector<std::string>{"a", "b", "c", "FileName"}));
  EXPECT_EQ(walk.Rows, (TRows{{"1", "2", "3", "jan.grid"}}));
  reader->SetWithoutExtension(true);
  walk = ReadAll(*reader);
  EXPECT_EQ(walk.Rows, (TRows{{"1", "2", "3", "jan"}}));

  struct TCase {
    std::string Source, Bad;
  } cases[] = {{"/d/a.xlsx", "/d/a_bad.csv"}, {"/d/a.xls", "/d/a_bad.csv"}, {"/d/a.txt", "/d/a_bad.csv"},
               {"/d/a.xlsm", "/d/a_bad.txt"}, {"/d/a.XLSX", "/d/a_bad.txt"}, {"/d/a.csv", "/d/a_bad.txt"}};
  for (const auto& c : cases) {
    std::filesystem::create_directories(FDir.Path() + "/d");
    std::string source = FDir.Path() + c.Source;
    WriteGrid(source, "x");
    TExcelReader r;
    r.SetFileName(source);
    EXPECT_EQ(r.GetBadFileName(), FDir.Path() + c.Bad) << c.Source;
  }
}

// What the reading of a text file noted of its columns' decimal marks is
// what the texts of the rows read show: a header row left out, each
// sheet's columns by name for every sheet. The file-name column, no text
// of the file, is left to be looked at as its values come; so is every
// column of a workbook read otherwise, which notes nothing.
TEST_F(ExcelReaderTest, NotedDecimalMarksAreThoseTheRowsReadShow) {
  RegisterCSVFormat();
  RegisterHTMLFormat();
  const std::string csv = FDir.File("marks.csv"), html = FDir.File("marks.html");
  WriteFileText(csv, "0.5;b\n1.234;2,5\n1,250;1.234 \xE2\x82\xAC\n");
  WriteFileText(html, "<table><tr><td>id</td><td>amount</td></tr><tr><td>1,5</td><td>1.234</td></tr></table>"
                      "<table><tr><td>amount</td><td>id</td></tr><tr><td>2,5</td><td>7</td></tr>"
                      "<tr><td>1.000.000</td><td>8</td></tr></table>");
  const std::vector<int> columns = {0, 1, 2};
  // What the texts of the rows read show, the file-name column as noted.
  auto scanned = [&](TExcelReader& reader) {
    std::vector<uint8_t> bits = {0, 0, dmUnplain};
    EXPECT_TRUE(reader.ScanColumnTexts(columns, 0, -1, [&](size_t k, std::string_view text) {
      bits[k] |= DecimalMarkBits(text) & ~dmPlainNumber;
      return true;
    }));
    return bits;
  };
  const struct {
    std::string File, Sheet;
    bool Header;
    std::vector<uint8_t> Marks;  // of the columns and the file-name column
  } cases[] = {
      {csv, "marks", true, {dmTwoWays, dmShowsComma | dmUnplain, dmUnplain}},
      {csv, "marks", false, {dmTwoWays | dmShowsPoint, dmShowsComma | dmUnplain, dmUnplain}},
      {html, "ALL", true, {dmShowsComma, dmTwoWays | dmShowsComma, dmUnplain}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File + " header " + std::to_string(c.Header));
    auto reader = Reader(c.File, c.Sheet, c.Header);
    reader->SetFileNameColumn(true);
    reader->Open();
    std::vector<uint8_t> noted;
    ASSERT_TRUE(reader->NotedDecimalMarks(columns, noted));
    EXPECT_EQ(noted, c.Marks);
    EXPECT_EQ(scanned(*reader), c.Marks);
  }
  auto reader = Reader(Grid("## S\na|b\n1.234|2,5\n"), "S", true);
  reader->Open();
  std::vector<uint8_t> noted;
  EXPECT_FALSE(reader->NotedDecimalMarks(columns, noted));
}

TEST_F(ExcelReaderTest, MissingOrEmptyFileIsRefused) {
  TExcelReader reader;
  std::string missing = FDir.File("missing.xlsx");
  EXPECT_EQ(ErrorOf([&] { reader.SetFileName(missing); }), "Can not find file: " + missing);
  std::string empty = FDir.File("empty.xlsx");
  WriteGrid(empty, "");
  EXPECT_EQ(ErrorOf([&] { reader.SetFileName(empty); }), "The file is empty: " + empty);
  EXPECT_EQ(reader.GetFileName(), "");
}

// A source that is no file says what it is; only one that is not there is
// not found.
TEST_F(ExcelReaderTest, ASourceThatIsNoFileSaysWhatItIs) {
  const std::string folder = FDir.Path() + "/folder.xlsx";
  std::filesystem::create_directories(folder);
  const std::string fifo = FDir.File("fifo.csv");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string loop = FDir.File("loop.xlsx"), other = FDir.File("other.xlsx");
  std::filesystem::create_symlink(other, loop);
  std::filesystem::create_symlink(loop, other);
  const std::string dangling = FDir.File("dangling.xlsx");
  std::filesystem::create_symlink(FDir.File("gone.xlsx"), dangling);
  const std::string zero = FDir.File("zero.csv");
  std::filesystem::create_symlink("/dev/zero", zero);
  const struct {
    std::string Path;
    std::string Error;
  } cases[] = {
      {folder, "Can not read file: " + folder + " is a directory"},
      {fifo, "Can not read file: " + fifo + " is not a regular file (a FIFO)"},
      {"/dev/zero", "Can not read file: /dev/zero is not a regular file (a device)"},
      {zero, "Can not read file: " + zero + " is not a regular file (a device)"},
      {loop, "Can not read file: " + loop + " is a symbolic link that leads round in a loop"},
      {dangling, "Can not find file: " + dangling},
      {"", "Can not find file: "},
  };
  for (const auto& c : cases) {
    TExcelReader reader;
    EXPECT_EQ(ErrorOf([&] { reader.SetFileName(c.Path); }), c.Error);
    EXPECT_EQ(reader.GetFileName(), "");
  }
}

// Expected texts: the CSV LibreOffice exported "as shown" beside the fixture.
TRows ReadCsv(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TRows rows(1);
  std::string field;
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(field), field.clear();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      rows.back().push_back(field), field.clear();
      rows.emplace_back();
    } else {
      field += c;
    }
    any = true;
  }
  if (!field.empty()) rows.back().push_back(field);
  if (any && rows.back().empty()) rows.pop_back();
  return rows;
}

TEST(ExcelReaderXls, AllSheetsOfALibreOfficeWorkbookShowTheirTexts) {
  auto saved = ExchangeSpreadFormatRegistry(nullptr);
  RegisterBIFFFormats();
  // The workbook fixtures of the sheet tests.
  const std::string data =
      std::filesystem::path(TALLOWIN_TEST_DATA).parent_path().parent_path().string() + "/sheet/data/xls/";
  for (std::string sheet : {"Values", "Formats"}) {
    TExcelReader reader;
    reader.SetFileName(data + "cells.xls");
    reader.SetSheetName(sheet);
    reader.SetHasHeader(false);
    TWalk walk = ReadAll(reader);
    TRows expected = ReadCsv(data + "cells-" + sheet + ".csv");
    // A cell the workbook model renders otherwise than the exporting program
    // (the sheet tests keep the same list): an exponent of two digits.
    if (sheet == "Values") expected.at(3).at(2) = "1.5E+20";
    // Excel counts its serial 1 as 1900-01-01; LibreOffice, which wrote
    // 1900-01-15 as 16, counts the days before 1900-03-01 from 1899-12-30.
    if (sheet == "Formats") expected.at(6).at(1) = "1900-01-16";
    ASSERT_EQ(walk.Rows.size(), expected.size()) << sheet;
    for (size_t r = 0; r < expected.size(); ++r) {
      std::vector<std::string> row = walk.Rows[r];
      // The CSV export leaves out trailing empty cells.
      while (row.size() > expected[r].size() && row.back().empty()) row.pop_back();
      EXPECT_EQ(row, expected[r]) << sheet << " row " << r + 1;
    }
  }
  ExchangeSpreadFormatRegistry(std::move(saved));
}

// Formatting below or right of the data (a row height, a filled empty cell,
// a column width, a ROW record of the last .xls row) makes no rows or
// columns, and neither do cells holding empty texts (what pasting the values
// of =IF(...,"",...) leaves: cells pointing to the empty shared string, .ods
// string cells with an empty paragraph, LABELSST records of an empty
// string): a load delivers exactly the rows and columns the program that
// made the workbook shows, and an empty text inside the data loads as one.
TEST(ExcelReaderExtent, RowsAndColumnsEndAtTheLastCellHoldingAValue) {
  auto saved = ExchangeSpreadFormatRegistry(nullptr);
  RegisterBIFFFormats();
  RegisterOOXMLFormat();
  RegisterOpenDocumentFormat();
  const std::string data = std::string(TALLOWIN_TEST_DATA) + "/extent/";
  const struct {
    const char *File, *Csv;
  } cases[] = {
      {"rowheight.xlsx", "rowheight.shown.csv"},
      {"lastrow.xls", "lastrow.shown.csv"},
      {"emptytext.xlsx", "emptytext-xlsx.shown.csv"},
      {"emptytext.xls", "emptytext-xls.shown.csv"},
      // LibreOffice exports the empty texts of an .ods as rows and columns
      // of empty fields; they end before them all the same.
      {"emptytext.ods", "emptytext-ods.shown.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TExcelReader reader;
    reader.SetFileName(data + c.File);
    reader.SetSheetName("Data");
    reader.SetHasHeader(true);
    TWalk walk = ReadAll(reader);
    TRows expected = ReadCsv(data + c.Csv);
    while (!expected.empty() && std::all_of(expected.back().begin(), expected.back().end(),
                                            [](const std::string& field) { return field.empty(); }))
      expected.pop_back();
    size_t columns = 0;
    for (const std::vector<std::string>& row : expected)
      for (size_t i = row.size(); i > columns; --i)
        if (!row[i - 1].empty()) columns = i;
    for (std::vector<std::string>& row : expected) row.resize(std::min(row.size(), columns));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ColumnNames(reader), expected.front());
    expected.erase(expected.begin());
    EXPECT_EQ(walk.Rows, expected);
  }
  ExchangeSpreadFormatRegistry(std::move(saved));
}

// What the reader tells of each cell of every row of the file's first sheet
// (no header row), as the converter asks it of the current row.
template <class T>
std::vector<std::vector<T>> EachCell(const std::string& file, const std::function<T(TExcelReader&, int)>& tell) {
  TExcelReader reader;
  reader.SetFileName(file);
  reader.SetSheetName("");
  reader.SetHasHeader(false);
  reader.Open();
  reader.GotoIndex(0);
  std::vector<std::vector<T>> rows;
  while (reader.HasNext()) {
    reader.Next();
    rows.emplace_back();
    for (int column = 0; column < reader.GetColumnCount(); ++column) rows.back().push_back(tell(reader, column));
  }
  reader.Close();
  return rows;
}

// A date cell tells where its number format puts the day, the month and the
// year, and whether a time follows: the load tests' workbook, where every
// date could be read either way round, as LibreOffice saves it in each of
// its formats. A text, a plain number and every cell of a delimited text
// file (whose dates are texts the reading typed) tell nothing.
TEST(ExcelReaderDates, ADateCellGivesTheLayoutOfItsNumberFormat) {
  auto saved = ExchangeSpreadFormatRegistry(nullptr);
  RegisterBIFFFormats();
  RegisterOOXMLFormat();
  RegisterOpenDocumentFormat();
  RegisterCSVFormat();
  const std::string data =
      std::filesystem::path(TALLOWIN_TEST_DATA).parent_path().parent_path().string() + "/product/data/";
  const TDateLayout none, dmy{TDateOrder::DayMonthYear, false}, mdy{TDateOrder::MonthDayYear, false};
  const TDateLayout dmyTime{TDateOrder::DayMonthYear, true}, mdyTime{TDateOrder::MonthDayYear, true};
  // Columns id, dmy, mdy, dmyt, mdyt; the first row holds their names.
  const std::vector<TDateLayout> names(5, none), dates = {none, dmy, mdy, dmyTime, mdyTime};
  TempDir dir;
  WriteFileText(dir.File("typed.csv"), "id;when\n1;2024-03-05\n2;2024-03-05 10:11\n");
  WriteFileText(dir.File("shown.csv"), ReplaceAll(ReadFileText(data + "datecells.shown.csv"), ",", ";"));
  const struct {
    std::string File;
    std::vector<std::vector<TDateLayout>> Rows;
  } cases[] = {
      {data + "datecells.xlsx", {names, dates, dates, dates}},
      {data + "datecells.xls", {names, dates, dates, dates}},
      {data + "datecells.ods", {names, dates, dates, dates}},
      {dir.File("shown.csv"), {names, names, names, names}},
      {dir.File("typed.csv"), {{none, none}, {none, none}, {none, none}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    EXPECT_EQ(EachCell<TDateLayout>(c.File, [](TExcelReader& reader, int column) {
                return reader.GetValueDateLayout(column);
              }),
              c.Rows);
  }
  ExchangeSpreadFormatRegistry(std::move(saved));
}

// The pieces of an Excel 2.1 worksheet, by that format's documentation.
std::string Le16(unsigned v) { return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; }
std::string Record21(unsigned id, const std::string& data) {
  return Le16(id) + Le16(static_cast<unsigned>(data.size())) + data;
}
std::string Number21(double v) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &v, 8);  // little-endian, as the format stores it
  return bytes;
}
std::string Cell21(unsigned row, unsigned col, int xf) {
  return Le16(row) + Le16(col) + std::string{static_cast<char>(xf), 0, 0};
}
std::string Counted21(const std::string& text) { return std::string(1, static_cast<char>(text.size())) + text; }
// The BOF record, then a FORMAT and an XF record for each format.
std::string Excel21Head(const std::vector<std::string>& formats) {
  std::string file = Record21(0x0009, Le16(2) + Le16(0x0010));
  for (const std::string& format : formats) file += Record21(0x001E, Counted21(format));
  for (size_t f = 0; f < formats.size(); ++f) file += Record21(0x0043, std::string{0, 0, static_cast<char>(f), 0});
  return file;
}

// An Excel 2.1 worksheet: formats "General", "0.00" and "0.0%", an XF record
// for each, then the cells of one row: a NUMBER 99.995 under "0.00", a NUMBER
// 0.075 under "0.0%", an INTEGER 7 and a LABEL "1.5".
std::string Excel21Numbers() {
  std::string file = Excel21Head({"General", "0.00", "0.0%"});
  file += Record21(0x0003, Cell21(0, 0, 1) + Number21(99.995)) + Record21(0x0003, Cell21(0, 1, 2) + Number21(0.075)) +
          Record21(0x0002, Cell21(0, 2, 0) + Le16(7)) + Record21(0x0004, Cell21(0, 3, 0) + Counted21("1.5"));
  return file + Record21(0x000A, "");
}

// A number cell gives the number it holds, whatever its format shows (a
// percentage its fraction), in every kind of workbook whose cells carry the
// number formats of their file: the load tests' workbook as openpyxl,
// LibreOffice (xls, ods), Gnumeric (Excel 95) and a hand-made Excel 2003 XML
// file hold it, and an Excel 2.1 file. Texts, dates and every cell of a
// delimited text file (typed by the reading) give none.
TEST(ExcelReaderNumbers, ANumberCellGivesTheNumberItHolds) {
  auto saved = ExchangeSpreadFormatRegistry(nullptr);
  RegisterBIFFFormats();
  RegisterOOXMLFormat();
  RegisterOpenDocumentFormat();
  RegisterExcelXMLFormat();
  RegisterCSVFormat();
  const std::string data =
      std::filesystem::path(TALLOWIN_TEST_DATA).parent_path().parent_path().string() + "/product/data/";
  TempDir dir;
  WriteFileText(dir.File("typed.csv"), "id;amount\n1;1234.5678\n");
  WriteFileText(dir.File("excel21.xls"), Excel21Numbers());
  using TRows = std::vector<std::vector<std::string>>;
  // Columns id, amount, rate, qty, shown, day; "-": no number. Each number
  // to the 15 digits a spreadsheet keeps.
  const TRows numcells = {{"-", "-", "-", "-", "-", "-"},
                          {"1", "1234.5678", "0.075", "3", "1234.5678", "-"},
                          {"2", "0.3", "1.234", "-7", "0.075", "-"},
                          {"3", "99.995", "2.5", "2.5", "99.995", "-"}};
  const struct {
    std::string File;
    TRows Rows;
  } cases[] = {
      {data + "numcells.xlsx", numcells},
      {data + "numcells.xls", numcells},
      {data + "numcells95.xls", numcells},
      {data + "numcells.ods", numcells},
      {data + "numcells.xml", numcells},
      {dir.File("excel21.xls"), {{"99.995", "0.075", "7", "-"}}},
      {dir.File("typed.csv"), {{"-", "-"}, {"-", "-"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    EXPECT_EQ(EachCell<std::string>(c.File, [](TExcelReader& reader, int column) {
                double value = 0;
                std::string text = "-";
                if (reader.GetValueNumber(column, value)) FloatToPlainText(value, text);
                return text;
              }),
              c.Rows);
  }
  ExchangeSpreadFormatRegistry(std::move(saved));
}

// The cells of formats whose values show through another kind of section
// than their first (product/data/make-section-fixtures): each gives its
// number and its date whatever section shows it, in every container and in
// Excel 2.1: 'yyyy-mm-dd;0.00' of -1234.5678 and '[>=45000]yyyy-mm-dd;0.00'
// of 30 (1900-01-30 on Excel's count, 1900-01-29 on LibreOffice's, whose
// ods holds the day it shows), '[h]:mm;0' of -7.25 (no date: a length of
// time), '[h]:mm:ss' of 1964-03-28 01:00 (a date, no number: it shows a
// time) and '[<45000]0.00;yyyy-mm-dd hh:mm' of 45000.5. A column of elapsed
// times is still no column of dates.
TEST(ExcelReaderNumbers, ACellGivesItsNumberAndItsDateWhateverSectionShowsIt) {
  auto saved = ExchangeSpreadFormatRegistry(nullptr);
  RegisterBIFFFormats();
  RegisterOOXMLFormat();
  RegisterOpenDocumentFormat();
  RegisterExcelXMLFormat();
  const std::string data =
      std::filesystem::path(TALLOWIN_TEST_DATA).parent_path().parent_path().string() + "/product/data/";
  TempDir dir;
  const std::vector<std::pair<std::string, double>> cells = {{"yyyy-mm-dd;0.00", -1234.5678},
                                                             {"[h]:mm;0", -7.25},
                                                             {"[h]:mm:ss", 23464.041666666668},
                                                             {"[<45000]0.00;yyyy-mm-dd hh:mm", 45000.5},
                                                             {"[>=45000]yyyy-mm-dd;0.00", 30}};
  std::vector<std::string> formats;
  for (const auto& c : cells) formats.push_back(c.first);
  std::string excel21 = Excel21Head(formats);
  for (size_t c = 0; c < cells.size(); ++c)
    excel21 += Record21(0x0003, Cell21(0, static_cast<unsigned>(c), static_cast<int>(c)) + Number21(cells[c].second));
  WriteFileText(dir.File("excel21.xls"), excel21 + Record21(0x000A, ""));
  auto tell = [](TExcelReader& reader, int column) {
    double value = 0;
    std::string number = "-", date = "-";
    if (reader.GetValueNumber(column, value)) FloatToPlainText(value, number);
    if (reader.GetValueDateTime(column, value)) date = FormatDateTime("yyyy-mm-dd hh:nn:ss", value);
    return number + " " + date;
  };
  const std::vector<std::string> names(5, "- -");
  const std::vector<std::string> first = {"1 -", "-1234.5678 1896-08-13 13:37:37", "-7.25 -", "- 1964-03-28 01:00:00",
                                          "45000.5 2023-03-15 12:00:00"};
  const std::vector<std::string> second = {"2 -", "30 1900-01-30 00:00:00", "-1.5 -", "- 2023-03-15 18:00:00",
                                           "45001.25 2023-03-16 06:00:00"};
  std::vector<std::string> lo = second;
  lo[1] = "30 1900-01-29 00:00:00";
  for (const char* file : {"sectionvalues.xlsx", "sectionvalues.xls", "sectionvalues95.xls", "sectionvalues.xml",
                           "sectionvalues.ods"}) {
    SCOPED_TRACE(file);
    const bool ods = std::string(file).ends_with(".ods");
    EXPECT_EQ(EachCell<std::string>(data + file, tell), (TRows{names, first, ods ? lo : second}));
    EXPECT_EQ(EachCell<TValueKind>(data + file, [](TExcelReader& reader, int) { return reader.GetValueKind(3); }),
              (std::vector<std::vector<TValueKind>>{std::vector<TValueKind>(5, TValueKind::Text),
                                                    std::vector<TValueKind>(5, TValueKind::Other),
                                                    std::vector<TValueKind>(5, TValueKind::Other)}));
  }
  EXPECT_EQ(EachCell<std::string>(dir.File("excel21.xls"), tell),
            (TRows{{first[1], first[2], first[3], first[4], "30 1900-01-30 00:00:00"}}));
  ExchangeSpreadFormatRegistry(std::move(saved));
}

// Under ALL a sheet that names the first sheet's columns in another order
// (sheetcolumns' Sheet4, its start and finish swapped) gives every value
// from the column of its name: its text, the kind of its cell, its number
// and its time of day.
TEST(ExcelReaderAllSheets, EachSheetGivesTheValuesOfItsOwnColumns) {
  auto saved = ExchangeSpreadFormatRegistry(nullptr);
  RegisterBIFFFormats();
  RegisterOOXMLFormat();
  RegisterOpenDocumentFormat();
  const std::string data =
      std::filesystem::path(TALLOWIN_TEST_DATA).parent_path().parent_path().string() + "/product/data/";
  // id, and qty, start and finish: the kind of each cell and its number or time.
  const TRows expected = {{"1", "number 10", "time 08:00", "time 17:00"},
                          {"2", "number 20", "time 07:30", "time 16:45"},
                          {"5", "number 50", "time 09:15", "time 18:30"}};
  for (const char* ext : {"xlsx", "xls", "ods"}) {
    SCOPED_TRACE(ext);
    TExcelReader reader;
    reader.SetFileName(data + "sheetcolumns." + ext);
    reader.SetSheetName("ALL");
    reader.SetHasHeader(true);
    reader.Open();
    reader.GotoIndex(0);
    TRows rows;
    while (reader.HasNext()) {
      reader.Next();
      std::vector<std::string> row{reader.GetCellText(0)};
      double qty = 0;
      std::string text = "-";
      if (reader.GetValueNumber(2, qty)) FloatToPlainText(qty, text);
      row.push_back((reader.GetValueKind(2) == TValueKind::Number ? "number " : "? ") + text);
      for (int column : {3, 4}) {
        double time = 0;
        bool duration = false;
        const bool kind = reader.GetValueKind(column) == TValueKind::Other;
        const bool held = reader.GetValueTime(column, time, duration);
        const int minutes = static_cast<int>(time * 24 * 60 + 0.5);
        row.push_back(std::string(kind && held && !duration ? "time " : "? ") + Format("%02d:%02d", minutes / 60, minutes % 60));
      }
      rows.push_back(row);
    }
    reader.Close();
    EXPECT_EQ(rows, expected);
  }
  ExchangeSpreadFormatRegistry(std::move(saved));
}

}  // namespace
