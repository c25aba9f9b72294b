// What the readers make of workbooks of other producers and of hostile
// files, as a load from the command line meets them: every sheet and value
// the file holds, and a refusal or a warning naming the cell or the sheet
// where a file asks for more than a read gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SysUtils.h"
#include "product/LoadRun.h"
#include "product/ShownCsv.h"

namespace {

// Loads the sheet (Header=0, every row) into table t of text columns
// c1..cN; the rows as loaded, in file order.
TRows LoadTexts(const TLoadRun& run, const std::string& file, const std::string& sheet, int columns,
                TRunResult& result) {
  std::string create = "CREATE TABLE t (";
  for (int i = 1; i <= columns; ++i) create += (i > 1 ? ", c" : "c") + std::to_string(i) + " TEXT";
  run.Exec("DROP TABLE IF EXISTS t; " + create + ");");
  result = run.Run({"session=" + run.Session("load.xlf", "SourceFile=" + file + "\r\nSheet=" + sheet +
                                                             "\r\nHeader=0\r\nDestTable=t\r\nLoadType=0\r\n")});
  std::string select = "SELECT ";
  for (int i = 1; i <= columns; ++i) select += (i > 1 ? ", coalesce(c" : "coalesce(c") + std::to_string(i) + ", '')";
  return run.Query(select + " FROM t ORDER BY rowid");
}

// Loads the first sheet of <name><ext> as LoadTexts does; it must load as
// LibreOffice shows it (<name>.shown.csv).
void ExpectLoadsAsShown(const std::string& name, const std::string& ext, int columns) {
  SCOPED_TRACE(name + ext);
  TLoadRun run;
  TRunResult r;
  const TRows rows = LoadTexts(run, ProductData(name + ext), "", columns, r);
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
  EXPECT_EQ(rows, ReadCsv(ProductData(name + ".shown.csv"))) << run.Log();
}

// The first columns of each row.
TRows FirstColumns(TRows rows, size_t count) {
  for (auto& row : rows) row.resize(count);
  return rows;
}

}  // namespace

TEST(Reading, PartsThatNameTheirNamespacesByPrefixesOfTheirOwnLoadAsTheyShow) {
  // Python's ElementTree writes every part it rewrites with prefixes of its
  // own (<ns0:worksheet xmlns:ns0=...>, ns1:id for the relationships): the
  // sheets, shared strings, number formats and relationships of an xlsx,
  // the tables and styles of an .ods and the cells and styles of an Excel
  // 2003 XML file so written load as LibreOffice shows them. (Excel 2003
  // XML's "dd/mm/yyyy" shows its separator as the settings write it: its
  // day is left out.)
  const TRows shown = ReadCsv(ProductData("prefixed.shown.csv"));
  const struct {
    const char* File;
    const char* Sheet;
    TRows Rows;
    int Columns;
    size_t Compared;
  } cases[] = {
      {"prefixed.xlsx", "Data", shown, 5, 5},
      {"prefixed.xlsx", "Other", {{"note", "written by ElementTree"}}, 2, 2},
      {"prefixed.ods", "Data", shown, 5, 5},
      {"prefixed.xml", "Data", FirstColumns(ReadCsv(ProductData("numcells.shown.csv")), 5), 6, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.File) + " sheet " + c.Sheet);
    TLoadRun run;
    TRunResult r;
    const TRows rows = LoadTexts(run, ProductData(c.File), c.Sheet, c.Columns, r);
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
    EXPECT_EQ(FirstColumns(rows, c.Compared), c.Rows) << run.Log();
  }
}

TEST(Reading, AnOdsCellWithoutAStyleShowsItsValueAsItIs) {
  // A package without styles.xml, and one whose styles.xml names a cell
  // style of the format 0.000 first but no default cell style: the cells
  // without a style show their texts and numbers as LibreOffice does
  // (General), not by the first style the package defines.
  for (const char* name : {"unstyled-nostyles", "unstyled-nodefault"}) ExpectLoadsAsShown(name, ".ods", 2);
}

TEST(Reading, Excel5And21TextsOfCodePage1200AreTheir8BitBytes) {
  // Code page 1200 names no 8-bit code page: texts stored as 8-bit bytes
  // (of an even number of bytes too) load as LibreOffice shows them, not as
  // UTF-16.
  for (const char* name : {"cp1200-95", "cp1200-21"}) ExpectLoadsAsShown(name, ".xls", 2);
}

TEST(Reading, ACutOrInvalidDoubleByteCharacterIsWarnedOfWithItsCell) {
  // Japanese texts of Excel 5: a double-byte character the text cuts short
  // and lead bytes without their second byte show as U+FFFD, and the run's
  // log names each such cell; the sound texts load as they are.
  const std::string file = ProductData("cp932-95.xls");
  TLoadRun run;
  TRunResult r;
  const TRows rows = LoadTexts(run, file, "Data", 1, r);
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
  EXPECT_EQ(rows, (TRows{{"漢字"}, {"漢\uFFFD"}, {"漢\uFFFD \uFFFD "}, {"漢字"}}));
  const std::string log = run.Log();
  for (const std::string& line :
       {file + ": Sheet \"Data\", cell A2: 1 byte sequence of the text is no character of the code page 932 (a "
               "double-byte character cut short or invalid); the cell shows it as U+FFFD.",
        file + ": Sheet \"Data\", cell A3: 2 byte sequences of the text are no characters of the code page 932 (a "
               "double-byte character cut short or invalid); the cell shows each as U+FFFD."})
    EXPECT_NE(log.find("] Warning: " + line + "\r\n"), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(log.find("cell A1:"), std::string::npos) << log;
  EXPECT_EQ(log.find("cell A4:"), std::string::npos) << log;
}

TEST(Reading, ASheetIsFoundByTheNameItsFileGivesIt) {
  // Gnumeric names a sheet "[Brackets]", which a sheet here cannot be named
  // (it becomes "_Brackets_", as the log says): a session names it either
  // way, in an xlsx and an xls; a name the file does not give fails.
  for (const char* ext : {".xlsx", ".xls"}) {
    const std::string file = ProductData(std::string("brackets") + ext);
    for (const char* sheet : {"[Brackets]", "_Brackets_", "[brackets]"}) {
      SCOPED_TRACE(file + " sheet " + sheet);
      TLoadRun run;
      TRunResult r;
      const TRows rows = LoadTexts(run, file, sheet, 2, r);
      EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
      EXPECT_EQ(rows, ReadCsv(ProductData("brackets.shown.csv"))) << run.Log();
      EXPECT_NE(run.Log().find("Sheet name \"[Brackets]\" is not valid: the sheet is named \"_Brackets_\"."),
                std::string::npos)
          << run.Log();
    }
    TLoadRun run;
    TRunResult r;
    LoadTexts(run, file, "[Plain]", 2, r);
    EXPECT_EQ(r.ExitStatus, 1) << r.Err;
    EXPECT_NE(r.Err.find("No Sheet \"[Plain]\" in " + file), std::string::npos) << r.Err;
  }
}

TEST(Reading, WhatAReaderCannotTakeIsSaidInPlainWords) {
  // A wiki table whose second line starts with a byte-order mark fails
  // naming the line and that character; an Excel 5 file whose COUNTRY
  // record is shorter than its fields loads, warned of; an HTML page whose
  // first table holds only a table inside it loads that sheet's no row,
  // saying where its rows are.
  TLoadRun run;
  const std::string wiki = run.Dir.File("bom.wikitable_pipes");
  WriteFileText(wiki, "|id|name\n\xEF\xBB\xBF|1|Ann\n");
  const std::string html = run.Dir.File("layout.html");
  WriteFileText(html, "<html><body><table><tr><td><table><tr><td>id</td><td>name</td></tr><tr><td>1</td><td>Ann</td>"
                      "</tr></table></td></tr></table></body></html>");
  const std::string country = ProductData("country-95.xls");
  const struct {
    std::string File;
    int Status;
    TRows Rows;
    std::string Said;  // in the log
  } cases[] = {
      {wiki, 1, {}, "Line 2 of \"" + wiki + "\" is not a row of a wiki table: a row starts with \"|\", but this one "
                    "starts with the character U+FEFF."},
      {country, 0, ReadCsv(ProductData("cp1200-95.shown.csv")),
       "] Warning: " + country + ": The COUNTRY record is 2 bytes long, shorter than its 4; it is ignored, and the "
                                 "formats saved by number alone take the language of the code page.\r\n"},
      {html, 0, {}, "] Warning: " + html + ": The sheet \"Table #1\" holds no cell of its own, only the table inside "
                    "its table, which is read as the sheet \"Table #2\".\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TRunResult r;
    const TRows rows = LoadTexts(run, c.File, "", 2, r);
    EXPECT_EQ(r.ExitStatus, c.Status) << r.Err << run.Log();
    EXPECT_EQ(rows, c.Rows) << run.Log();
    EXPECT_NE(run.Log().find(c.Said), std::string::npos) << run.Log();
    EXPECT_EQ(run.Log().find("TWikiTableTokenizer"), std::string::npos) << run.Log();
  }
  TRunResult r;
  EXPECT_EQ(LoadTexts(run, html, "Table #2", 2, r), (TRows{{"id", "name"}, {"1", "Ann"}})) << r.Err << run.Log();
}
