// The CSV reader: cutting cells (delimiter ";", quotes, doubled quotes, line
// breaks inside quotes, empty fields), encodings and typed values.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "sheet/MemoryStream.h"
#include "sheet/Workbook.h"
#include "sheet/formats/csv/CSVParser.h"
#include "sheet/formats/csv/CSVReader.h"
#include "sheet/formats/ooxml/OOXMLReader.h"

namespace {

struct TExpect {
  uint32_t Row, Col;
  const char* Text;
  TCellContentKind Kind;
};

struct TCsvCase {
  const char* Name;
  std::string Bytes;
  size_t CellCount;
  std::vector<TExpect> Cells;
};

void ReadCsv(TsWorkbook& wb, const std::string& bytes) {
  wb.PrepareBeforeReading();
  wb.BeginReading();
  TsCSVReader reader(wb);
  TsMemoryStream stream(bytes);
  reader.ReadFromStream(stream, {}, {});
  wb.EndReading(true);
}

class CsvCases : public ::testing::TestWithParam<TCsvCase> {};

TEST_P(CsvCases, Cells) {
  const TCsvCase& c = GetParam();
  TsWorkbook wb;
  ReadCsv(wb, c.Bytes);
  ASSERT_EQ(wb.SheetCount(), 1);
  TsWorksheet* sheet = wb.WorksheetAt(0);
  EXPECT_EQ(sheet->Name(), "Sheet1");
  EXPECT_EQ(sheet->Cells().Count(), c.CellCount) << c.Name;
  for (const TExpect& e : c.Cells) {
    const TCell* cell = sheet->LookupCell(e.Row, e.Col);
    ASSERT_NE(cell, nullptr) << c.Name << " " << e.Row << "," << e.Col;
    EXPECT_EQ(sheet->GetDisplayText(cell), e.Text) << c.Name << " " << e.Row << "," << e.Col;
    EXPECT_EQ(cell->ContentKind, e.Kind) << c.Name << " " << e.Row << "," << e.Col;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, CsvCases,
    ::testing::Values(
        TCsvCase{"empty file", "", 0, {}},
        TCsvCase{"comma is no delimiter", "a,b\n", 1, {{0, 0, "a,b", ckText}}},
        TCsvCase{"empty fields leave no cell", "a;;b\n;c", 3,
                 {{0, 0, "a", ckText}, {0, 2, "b", ckText}, {1, 1, "c", ckText}}},
        TCsvCase{"no extra row after the last line break, empty line kept", "a\r\n\r\nb\r\n", 2,
                 {{0, 0, "a", ckText}, {2, 0, "b", ckText}}},
        TCsvCase{"CR and LF CR line ends", "a\rb\n\rc", 3, {{0, 0, "a", ckText}, {1, 0, "b", ckText}, {3, 0, "c", ckText}}},
        TCsvCase{"quotes and doubled quotes", "\"x;y\";\"say \"\"hi\"\"\";\"\"", 2,
                 {{0, 0, "x;y", ckText}, {0, 1, "say \"hi\"", ckText}}},
        TCsvCase{"line breaks inside quotes become CR LF", "\"a\nb\";\"c\r\nd\";\"e\rf\"\ng", 4,
                 {{0, 0, "a\r\nb", ckText}, {0, 1, "c\r\nd", ckText}, {0, 2, "e\r\nf", ckText}, {1, 0, "g", ckText}}},
        TCsvCase{"text after the closing quote", "\"abc\"def;x", 2, {{0, 0, "abcdef", ckText}, {0, 1, "x", ckText}}},
        TCsvCase{"unterminated quote runs to the end", "a;\"b\nc", 2, {{0, 0, "a", ckText}, {0, 1, "b\r\nc", ckText}}}));

INSTANTIATE_TEST_SUITE_P(
    Typed, CsvCases,
    ::testing::Values(TCsvCase{"booleans, letter case counts", "TRUE;FALSE;true", 3,
                               {{0, 0, "TRUE", ckBoolean}, {0, 1, "FALSE", ckBoolean}}},
                      TCsvCase{"numbers and percentages", "42;-3.5;1E3;12%", 4,
                               {{0, 0, "42", ckNumber}, {0, 1, "-3.5", ckNumber}, {0, 2, "1000", ckNumber},
                                {0, 3, "12.00%", ckNumber}}},
                      TCsvCase{"dates and times", "2024-03-05;13:45:30", 2,
                               {{0, 0, "2024-03-05", ckDateTime}, {0, 1, "13:45:30", ckDateTime}}},
                      TCsvCase{"apostrophe keeps text", "'007;abc", 2, {{0, 0, "007", ckText}, {0, 1, "abc", ckText}}}));

INSTANTIATE_TEST_SUITE_P(
    Encodings, CsvCases,
    ::testing::Values(
        TCsvCase{"UTF-8 without mark", "Grüße;Köln", 2, {{0, 0, "Grüße", ckText}, {0, 1, "Köln", ckText}}},
        TCsvCase{"UTF-8 with mark", "\xEF\xBB\xBFGrüße;Köln\n\xEF\xBB\xBFx", 3,
                 {{0, 0, "Grüße", ckText}, {0, 1, "Köln", ckText}, {1, 0, "\xEF\xBB\xBFx", ckText}}},
        TCsvCase{"UTF-16 little-endian with mark",
                 std::string("\xFF\xFE" "a\0;\0\xFC\0\n\0" "1\0", 12), 3,
                 {{0, 0, "a", ckText}, {0, 1, "ü", ckText}, {1, 0, "1", ckNumber}}},
        TCsvCase{"UTF-16 big-endian with mark", std::string("\xFE\xFF\0a\0;\0\xE9", 8), 2,
                 {{0, 0, "a", ckText}, {0, 1, "é", ckText}}},
        TCsvCase{"8-bit text is taken as Latin-1", "Gr\xFC\xDF" "e;K\xF6ln", 2,
                 {{0, 0, "Grüße", ckText}, {0, 1, "Köln", ckText}}},
        TCsvCase{"invalid UTF-8 after a valid start is repaired", std::string(1000, 'a') + ";x\xC3(y", 2,
                 {{0, 1, "x\xEF\xBF\xBD(y", ckText}}}));

TEST(CsvEncoding, Guess) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"\xEF\xBB\xBF" "a", "utf8bom"},
      {"\xFF\xFE" "a", "ucs2le"},
      {"\xFE\xFF" "a", "ucs2be"},
      {"{%encoding cp1252}\nx", "cp1252"},
      {"plain", "utf8"},
      {std::string(999, 'c') + "\xC3", "utf8"},
      {"short \xC3", "ISO-8859-1"},
      {"caf\xE9", "ISO-8859-1"}};
  for (const auto& [sample, name] : cases) EXPECT_EQ(GuessEncoding(sample), name) << sample;
}

TEST(CsvFile, SheetIsNamedAfterTheFileAndUtf16IsOfferedToTheReader) {
  RegisterOOXMLFormat();
  RegisterCSVFormat();
  TempDir dir;
  const std::string path = dir.Path() + "/data.csv";
  {
    std::ofstream out(path, std::ios::binary);
    out << std::string("\xFF\xFE" "x\0;\0" "2\0", 8);
  }
  TsWorkbook wb;
  wb.LoadFromFileAutoDetect(path);
  EXPECT_EQ(wb.FormatID, sfidCSV);
  ASSERT_EQ(wb.SheetCount(), 1);
  TsWorksheet* sheet = wb.WorksheetAt(0);
  EXPECT_EQ(sheet->Name(), "data");
  EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 0)), "x");
  EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 1)), "2");
}

TEST(CsvParser, RowsColumnsAndWidestRow) {
  TCSVParser p;
  p.ChangeDelimiter(';');
  const std::string bytes = "a;b;c\nd\n";
  p.AttachBytes(bytes);
  std::vector<std::string> seen;
  while (p.ReadNextCell())
    seen.push_back(std::to_string(p.CurrentRow()) + ":" + std::to_string(p.CurrentCol()) + "=" +
                   std::string(p.CurrentCellText()));
  EXPECT_EQ(seen, (std::vector<std::string>{"0:0=a", "0:1=b", "0:2=c", "1:0=d"}));
  EXPECT_EQ(p.MaxColCount(), 3);
}

}  // namespace
