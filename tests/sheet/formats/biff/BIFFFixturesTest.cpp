// Workbooks written by LibreOffice (Excel 97-2003) and Gnumeric (Excel 95)
// read by the record readers show the texts LibreOffice shows for them.
#include <gtest/gtest.h>

#include "BIFFTestSupport.h"
#include "sheet/formats/biff/BIFF5Reader.h"
#include "sheet/formats/biff/BIFF8Reader.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

namespace {

const std::string Dir = TALLOWIN_TEST_DATA "/xls/";

using TTable = std::vector<std::vector<std::string>>;

// Cells where this program shows another text than the exporting program,
// by decision of the model's renderer, not of the readers: (sheet file, row,
// column, text shown here).
struct TKnownDifference {
  const char* Csv;
  size_t Row, Col;
  const char* Shown;
};
const TKnownDifference KnownDifferences[] = {
    // General numbers in exponent form show the exponent with two digits at
    // least, as Excel writes it; LibreOffice's export writes three.
    {"cells-Values.csv", 3, 2, "1.5E+20"},
    {"cells-95-Values.csv", 3, 2, "1.5E+20"},
    // The built-in short date follows this program's format settings, not
    // the exporting program's locale.
    {"date1904-Dates.csv", 7, 1, "03-06-24"},
    {"date1904-95-Dates.csv", 7, 1, "03-06-24"},
    // Excel counts its serial 1 as 1900-01-01; LibreOffice, which wrote
    // 1900-01-15 as 16, counts the days before 1900-03-01 from 1899-12-30.
    {"cells-Formats.csv", 6, 1, "1900-01-16"},
    {"cells-95-Formats.csv", 6, 1, "1900-01-16"},
};

template <class T>
void ExpectSheetsMatchExports(const std::string& file, const std::vector<std::string>& sheets,
                              bool readFormulas = false) {
  SCOPED_TRACE(file);
  TsWorkbook workbook;
  if (readFormulas) workbook.Options.Include(woReadFormulas);
  ReadBytesWith<T>(workbook, ReadFileText(Dir + file));
  ASSERT_EQ(workbook.SheetCount(), static_cast<int>(sheets.size()));
  const std::string base = file.substr(0, file.size() - 4);
  for (size_t i = 0; i < sheets.size(); ++i) {
    SCOPED_TRACE(sheets[i]);
    TsWorksheet* sheet = workbook.WorksheetAt(static_cast<int>(i));
    EXPECT_EQ(sheet->Name(), sheets[i]);
    const std::string csv = base + "-" + sheets[i] + ".csv";
    TTable expected = Trimmed(ParseCsv(ReadFileText(Dir + csv)));
    for (const TKnownDifference& d : KnownDifferences)
      if (csv == d.Csv && d.Row < expected.size() && d.Col < expected[d.Row].size()) expected[d.Row][d.Col] = d.Shown;
    ASSERT_FALSE(expected.empty());
    const TTable actual = Trimmed(DisplayTexts(*sheet));
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(actual[r], expected[r]) << "row " << r + 1;
  }
}

}  // namespace

TEST(BIFFFixturesTest, Excel97FilesShowTheExportedTexts) {
  ExpectSheetsMatchExports<TsSpreadBIFF8Reader>("cells.xls", {"Values", "Formats", "Layout"});
  ExpectSheetsMatchExports<TsSpreadBIFF8Reader>("date1904.xls", {"Dates"});
  ExpectSheetsMatchExports<TsSpreadBIFF8Reader>("sst.xls", {"Strings"});
}

// An embedded chart's records form a substream of their own, with its own
// BOF and EOF, inside its sheet's: the sheet goes on after it, and the next
// sheet is the next sheet.
TEST(BIFFFixturesTest, EmbeddedChartsEndNeitherTheirSheetNorTheFile) {
  ExpectSheetsMatchExports<TsSpreadBIFF8Reader>("chart.xls", {"Data", "After"});
}

TEST(BIFFFixturesTest, Excel95FilesShowTheExportedTexts) {
  ExpectSheetsMatchExports<TsSpreadBIFF5Reader>("cells-95.xls", {"Values", "Formats", "Layout"});
  // Saved in the 1904 date system: read in the 1900 system the dates would
  // show 1462 days early.
  ExpectSheetsMatchExports<TsSpreadBIFF5Reader>("date1904-95.xls", {"Dates"});
}

// Excel 95 files Gnumeric wrote in the code page of the language it ran in
// (make-codepage-fixtures.sh): sheet names, texts, number formats and font
// names are byte strings in that code page, double-byte in East Asian ones,
// and load as the texts LibreOffice shows; no text is left in its bytes.
TEST(BIFFFixturesTest, Excel95FilesOfEveryCodePageShowTheExportedTexts) {
  const struct {
    const char *File, *Sheet, *Font;
  } cases[] = {
      {"codepage-932-95.xls", "漢字名", "ＭＳ Ｐゴシック"}, {"codepage-936-95.xls", "数据", "宋体"},
      {"codepage-949-95.xls", "데이터", "굴림"},          {"codepage-950-95.xls", "資料", "新細明體"},
      {"codepage-1251-95.xls", "Данные", "Arial"},        {"codepage-1253-95.xls", "Δεδομένα", "Arial"},
  };
  for (const auto& c : cases) {
    ExpectSheetsMatchExports<TsSpreadBIFF5Reader>(c.File, {c.Sheet});
    TsWorkbook workbook;
    ReadBytesWith<TsSpreadBIFF5Reader>(workbook, ReadFileText(Dir + c.File));
    EXPECT_EQ(workbook.ErrorMsg().Text(), "") << c.File;
    TsWorksheet* sheet = workbook.WorksheetAt(0);
    const TsFont* font = workbook.FontAt(workbook.CellFormatAt(sheet->LookupCell(1, 0)->FormatIndex).FontIndex);
    ASSERT_NE(font, nullptr) << c.File;
    EXPECT_EQ(font->FontName, c.Font) << c.File;
  }
}

// Gnumeric writes a text longer than one record (2080 bytes in Excel 95) as
// a full LABEL or STRING record and CONTINUE records: every character loads,
// up to the 32767 a cell holds. The expected texts are Gnumeric's own
// export: LibreOffice shows such a LABEL cut at the end of its record.
TEST(BIFFFixturesTest, Excel95TextsLongerThanARecordLoadWhole) {
  ExpectSheetsMatchExports<TsSpreadBIFF5Reader>("longtext-95.xls", {"Texts"});
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadBIFF5Reader>(workbook, ReadFileText(Dir + "longtext-95.xls"));
  EXPECT_EQ(workbook.ErrorMsg().Count(), 0);
  TsWorksheet* sheet = workbook.WorksheetAt(0);
  EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(3, 1)).size(), 32767u);
}

// Gnumeric's Excel 97-2003 writer cuts a long STRING record (a formula's
// text result) by size alone: a UTF-16 character split by its CONTINUE
// record, 8-bit characters running on, no option byte in either. Each text
// loads whole, without a NUL, as Gnumeric shows it.
TEST(BIFFFixturesTest, FormulaTextsCutInsideACharacterLoadWhole) {
  ExpectSheetsMatchExports<TsSpreadBIFF8Reader>("longresult.xls", {"Texts"});
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadBIFF8Reader>(workbook, ReadFileText(Dir + "longresult.xls"));
  EXPECT_EQ(workbook.ErrorMsg().Count(), 0);
  TsWorksheet* sheet = workbook.WorksheetAt(0);
  for (uint32_t row = 0; row < 4; ++row)
    EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(row, 1)).find('\0'), std::string::npos) << row;
}

// Formula cells keep their cached values when their formulas are read too.
TEST(BIFFFixturesTest, FormulaFilesShowTheExportedValues) {
  ExpectSheetsMatchExports<TsSpreadBIFF8Reader>("formulas.xls", {"Data", "Calc", "Data-1"}, true);
  ExpectSheetsMatchExports<TsSpreadBIFF5Reader>("formulas-95.xls", {"Data", "Calc", "Data-1"}, true);
}

// Gnumeric writes "??" for a sheet name its Excel 95 code page cannot hold.
// Such a name is made valid ('_' for each character a name must not have, a
// number to set it apart), logged, and every sheet loads.
TEST(BIFFFixturesTest, SheetNamesTheCodePageCannotHoldAreMadeValid) {
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadBIFF5Reader>(workbook, ReadFileText(Dir + "names-95.xls"));
  // LibreOffice names the exports of the renamed sheets after their position.
  const struct {
    const char *Name, *Csv;
  } sheets[] = {{"Data", "names-95-Data.csv"},
                {"__", "names-95-Sheet3.csv"},
                {"__1", "names-95-Sheet4.csv"},
                {"Straße", "names-95-Straße.csv"}};
  ASSERT_EQ(workbook.SheetCount(), 4);
  for (int i = 0; i < 4; ++i) {
    TsWorksheet* sheet = workbook.WorksheetAt(i);
    EXPECT_EQ(sheet->Name(), sheets[i].Name);
    EXPECT_EQ(Trimmed(DisplayTexts(*sheet)), Trimmed(ParseCsv(ReadFileText(Dir + sheets[i].Csv)))) << sheets[i].Name;
  }
  ASSERT_EQ(workbook.ErrorMsg().Count(), 2);
  EXPECT_EQ(workbook.ErrorMsg()[0], "Sheet name \"??\" is not valid: the sheet is named \"__\".");
  EXPECT_EQ(workbook.ErrorMsg()[1], "Sheet name \"??\" is not valid: the sheet is named \"__1\".");
}

// Hand-built files (damaged/make-damaged.py) with a damaged record after a
// good 2x2 sheet: read within its own length, a record never takes the bytes
// of the records behind it as its fields.
TEST(BIFFFixturesTest, RecordsAreReadWithinTheirOwnLength) {
  {
    // Length 4: row and column only. The record is skipped and logged.
    TsWorkbook workbook;
    ReadBytesWith<TsSpreadBIFF8Reader>(workbook, ReadFileText(Dir + "damaged/short-number.xls"));
    EXPECT_EQ(Trimmed(DisplayTexts(*workbook.WorksheetAt(0))), (TTable{{"1", "2"}, {"3", "4"}}));
    ASSERT_EQ(workbook.ErrorMsg().Count(), 1);
    EXPECT_EQ(workbook.ErrorMsg()[0],
              "Sheet \"Sheet1\": record 0x0203 at position 518 is shorter than its fields; cell A1 is skipped.");
  }
  {
    // An Excel 95 LABEL for C1 whose text says 3000 bytes, of which its
    // record and one CONTINUE record hold 2572: those load, logged.
    TsWorkbook workbook;
    ReadBytesWith<TsSpreadBIFF5Reader>(workbook, ReadFileText(Dir + "damaged/cut-label-95.xls"));
    const TTable texts = Trimmed(DisplayTexts(*workbook.WorksheetAt(0)));
    ASSERT_EQ(texts.size(), 2u);
    ASSERT_EQ(texts[0].size(), 3u);
    EXPECT_EQ(texts[0][2].size(), 2572u);
    EXPECT_EQ(texts[0][2].substr(0, 14), "w00000 w00001 ");
    EXPECT_EQ(texts[1], (std::vector<std::string>{"3", "4"}));
    ASSERT_EQ(workbook.ErrorMsg().Count(), 1);
    EXPECT_EQ(workbook.ErrorMsg()[0],
              "Sheet \"Sheet1\", cell C1: the text ends after 2572 of its 3000 bytes; the cell holds the part the "
              "file has.");
  }
  // Length 0xFFFF, past the end of the stream: the file is cut.
  TsWorkbook workbook;
  const std::string overlong = ReadFileText(Dir + "damaged/overlong-number.xls");
  EXPECT_EQ(ErrorOf([&] { ReadBytesWith<TsSpreadBIFF8Reader>(workbook, overlong); }),
            "File structure error in record 0x0203 at position 518: the record runs past the end of the workbook "
            "stream (4096 bytes).");
}
