// The CSV reader: cutting cells (delimiter ";", quotes, doubled quotes, line
// breaks inside quotes, empty fields), encodings and typed values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "app/SysUtils.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"
#include "sheet/MemoryStream.h"
#include "sheet/NumFormatStrings.h"
#include "sheet/Workbook.h"
#include "sheet/formats/csv/CSVParser.h"
#include "sheet/formats/csv/CSVReader.h"
#include "sheet/formats/ooxml/OOXMLReader.h"

namespace {

// One expected cell: its zero-based row and column, its display text and the kind of content it
// was stored as.
struct TExpect {
  uint32_t Row, Col;
  const char* Text;
  TCellContentKind Kind;
};

// CellCount is the number of cells in the whole sheet, so a field expected to leave no cell is
// checked by the count rather than listed in Cells.
struct TCsvCase {
  const char* Name;
  std::string Bytes;
  size_t CellCount;
  std::vector<TExpect> Cells;
};

// Reads from memory with no file name and empty parameters, so the reader's defaults apply; the
// cases show these are the delimiter ";" and typing of values. Exceptions reach the caller before
// EndReading, and ErrorOf turns them into their message.
void ReadCsv(TsWorkbook& wb, const std::string& bytes) {
  wb.PrepareBeforeReading();
  wb.BeginReading();
  TsCSVReader reader(wb);
  TsMemoryStream stream(bytes);
  reader.ReadFromStream(stream, {}, {});
  wb.EndReading(true);
}

// gtest uses this to label each parameter by its Name instead of printing its bytes.
void PrintTo(const TCsvCase& c, std::ostream* os) { *os << c.Name; }

class CsvCases : public ::testing::TestWithParam<TCsvCase> {};

TEST_P(CsvCases, Cells) {
  const TCsvCase& c = GetParam();
  TsWorkbook wb;
  ReadCsv(wb, c.Bytes);
  ASSERT_EQ(wb.SheetCount(), 1);
  TsWorksheet* sheet = wb.WorksheetAt(0);
  // A sheet read from a stream is named "Sheet1"; a sheet read from a file takes the file's name,
  // as the file tests show.
  EXPECT_EQ(sheet->Name(), "Sheet1");
  EXPECT_EQ(sheet->Cells().Count(), c.CellCount) << c.Name;
  for (const TExpect& e : c.Cells) {
    const TCell* cell = sheet->LookupCell(e.Row, e.Col);
    ASSERT_NE(cell, nullptr) << c.Name << " " << e.Row << "," << e.Col;
    EXPECT_EQ(sheet->GetDisplayText(cell), e.Text) << c.Name << " " << e.Row << "," << e.Col;
    EXPECT_EQ(cell->ContentKind, e.Kind) << c.Name << " " << e.Row << "," << e.Col;
  }
}

// In "CR and LF CR line ends", CR ends row 0, LF ends row 1, and the CR that follows LF is a
// second line end that leaves row 2 empty, so c lands on row 3, unlike CR LF, which counts once.
// In the rejected-rows case a first line of quoted values joined by commas switches the delimiter
// to a comma, and the quoted "7" is still typed as a number. Quotes that do not open a field are
// kept as text, so "d","e" under ";" reads as d,"e".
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
        TCsvCase{"line breaks inside quotes are kept as written", "\"a\nb\";\"c\r\nd\";\"e\rf\";\"\n\n\"\ng", 5,
                 {{0, 0, "a\nb", ckText}, {0, 1, "c\r\nd", ckText}, {0, 2, "e\rf", ckText}, {0, 3, "\n\n", ckText},
                  {1, 0, "g", ckText}}},
        TCsvCase{"text after the closing quote", "\"abc\"def;x", 2, {{0, 0, "abcdef", ckText}, {0, 1, "x", ckText}}},
        TCsvCase{"unterminated quote runs to the end", "a;\"b\nc", 2, {{0, 0, "a", ckText}, {0, 1, "b\nc", ckText}}},
        // The program's own rejected-rows file: every value quoted, joined by commas.
        TCsvCase{"a rejected-rows file is read with its commas",
                 "\xEF\xBB\xBF\"id\",\"name\"\r\n\"7\",\"a;b, \"\"c\"\"\"\r\n\"8\",\"\"\r\n", 5,
                 {{0, 0, "id", ckText}, {0, 1, "name", ckText}, {1, 0, "7", ckNumber}, {1, 1, "a;b, \"c\"", ckText},
                  {2, 0, "8", ckNumber}}},
        TCsvCase{"quoted values joined by ; stay cells of ;", "\"a\";\"b,c\"\n\"d\",\"e\"", 3,
                 {{0, 0, "a", ckText}, {0, 1, "b,c", ckText}, {1, 0, "d,\"e\"", ckText}}},
        TCsvCase{"one quoted value holding a comma is no rejected-rows line", "\"a,b\";c\n\"d\",\"e\"", 3,
                 {{0, 0, "a,b", ckText}, {0, 1, "c", ckText}, {1, 0, "d,\"e\"", ckText}}},
        TCsvCase{"a first line of one quoted value is no rejected-rows line", "\"city\"\nOslo, Norway\n", 2,
                 {{0, 0, "city", ckText}, {1, 0, "Oslo, Norway", ckText}}},
        TCsvCase{"an unquoted first value keeps ;", "a,\"b\";c", 2, {{0, 0, "a,\"b\"", ckText}, {0, 1, "c", ckText}}}));

// The lowercase "true" is counted in CellCount but not listed, since only the uppercase forms type
// as booleans. The percentage 12% is shown with the format "12.00%", and 1E3 is shown as 1000.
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
        TCsvCase{"UTF-16 little-endian without mark",
                 std::string("a\0;\0\xFC\0\n\0" "1\0", 10), 3,
                 {{0, 0, "a", ckText}, {0, 1, "ü", ckText}, {1, 0, "1", ckNumber}}},
        TCsvCase{"UTF-16 big-endian without mark", std::string("\0x\0;\0\xE9\0;\x20\xAC", 10), 3,
                 {{0, 0, "x", ckText}, {0, 1, "é", ckText}, {0, 2, "€", ckText}}},
        TCsvCase{"8-bit text is taken as Latin-1", "Gr\xFC\xDF" "e;K\xF6ln", 2,
                 {{0, 0, "Grüße", ckText}, {0, 1, "Köln", ckText}}},
        TCsvCase{"8-bit text in the Windows characters of Latin-1", "\x80uro;\x93x\x94", 2,
                 {{0, 0, "€uro", ckText}, {0, 1, "“x”", ckText}}},
        TCsvCase{"bytes beyond an ASCII sample that are not UTF-8 are read in the code page",
                 std::string(1000, 'a') + ";x\xC3(y\n\x80;\xA3;\xA5;\xB0;\xB2;caf\xE9", 8,
                 {{0, 1, "xÃ(y", ckText}, {1, 0, "€", ckText}, {1, 1, "£", ckText}, {1, 2, "¥", ckText},
                  {1, 3, "°", ckText}, {1, 4, "²", ckText}, {1, 5, "café", ckText}}}));

// A file that is not text, or not text of one encoding, fails naming the
// line (lines, not rows: a line break inside quotes counts).
TEST(CsvEncoding, BytesNoEncodingTakesFailTheReadNamingTheLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string("al\0pha;1", 8), "Line 1 holds a NUL byte: the file is not text."},
      {std::string("a\n\"b\nc\";x\nal\0pha", 16), "Line 4 holds a NUL byte: the file is not text."},
      {std::string("\xFF\xFE" "a\0\n\0\0\0", 8), "Line 2 holds a NUL byte: the file is not text."},
      // UTF-16 of letters beyond Latin-1, without a mark: not recognised,
      // and its zero bytes are no text.
      {std::string("\x10\x04\x11\x04\x12\x04;\0", 8), "Line 1 holds a NUL byte: the file is not text."},
      {std::string(1000, 'a') + "\n\xC3\xBC\n\xFC", "Line 3 holds bytes that are not UTF-8 in a file of UTF-8 text."},
      {"\xEF\xBB\xBF" "a\n\xFC", "Line 2 holds bytes that are not UTF-8 in a file of UTF-8 text."},
      {"caf\xE9\nx;\x81", "Line 2 holds a byte that the code page CP1252 does not define."},
      // Multi-byte UTF-8 beside a stray byte in the sample: damaged UTF-8,
      // wherever the stray byte stands, not 8-bit text.
      {"\xC3\xA4lpha;1\n\xC3\xA9t\xC3\xA9;3\n4\xE2\x82\xAC;4\nx\xFF;5\n",
       "Line 4 holds bytes that are not UTF-8 in a file of UTF-8 text."},
      {"x\xFF;5\n\xC3\xA4lpha;1\n", "Line 1 holds bytes that are not UTF-8 in a file of UTF-8 text."},
  };
  for (const auto& [bytes, message] : cases) {
    TsWorkbook wb;
    // ErrorOf gives the thrown message, or "(no error)" when nothing is thrown, and the whole
    // message is compared.
    EXPECT_EQ(ErrorOf([&] { ReadCsv(wb, bytes); }), message);
  }
}

// UTF-16 of ASCII text, with its byte-order mark.
std::string Utf16(std::string_view ascii, bool bigEndian = false) {
  // Each char becomes one code unit, paired with a zero byte that comes first for big-endian, so
  // only ASCII input gives correct UTF-16. For example, "a" gives FF FE 61 00.
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : ascii) {
    if (bigEndian) out += '\0';
    out += c;
    if (!bigEndian) out += '\0';
  }
  return out;
}

// UTF-16 with a byte too many or too few, or half of a surrogate pair,
// would load as other characters from there on: it fails naming the line
// the damage is on. Sound UTF-16 beyond the first plane reads.
TEST(CsvEncoding, DamagedUtf16FailsNamingTheLine) {
  const std::string text = "id;name\r\n1;alpha\r\n2;beta\r\n";
  const std::string le = Utf16(text), be = Utf16(text, true);
  const size_t alpha = le.find(std::string("a\0l\0", 4));
  const std::string shifted = "Line 2 holds a stray or missing byte: its UTF-16 text is out of step from there on.";
  // The line is prepended per case.
  const std::string half = " ends in half a UTF-16 character (the file has an odd number of bytes).";
  const struct {
    const char* Name;
    std::string Bytes;
    std::string Error;
  } cases[] = {
      {"a stray byte", le.substr(0, alpha) + "\x41" + le.substr(alpha), shifted},
      {"a byte missing", le.substr(0, alpha) + le.substr(alpha + 1), shifted},
      {"a stray byte, big-endian", be.substr(0, alpha) + "\x41" + be.substr(alpha), shifted},
      // Without a mark the text is known as UTF-16 by its first 1000 bytes.
      {"a stray byte, no mark, beyond the first bytes", [&] {
         std::string lines;
         for (int i = 0; i < 200; ++i) lines += "x;y\r\n";
         const std::string bytes = Utf16(lines + text).substr(2);
         const size_t at = bytes.find(std::string("a\0l\0", 4));
         return bytes.substr(0, at) + "\x41" + bytes.substr(at);
       }(),
       "Line 202" + shifted.substr(6)},
      {"a byte left over after the last line", le + "\x41", "Line 4" + half},
      {"the last line cut inside a character", Utf16("a;b\n1;2").substr(0, 15), "Line 2" + half},
      {"half a surrogate pair", Utf16("a\n") + std::string("\x3D\xD8" "b\0", 4), "Line 2 holds half of a UTF-16 surrogate pair."},
      {"a trail surrogate alone", Utf16("a\nb\n") + std::string("\x00\xDC", 2), "Line 3 holds half of a UTF-16 surrogate pair."},
      {"two trail surrogates", Utf16("a\n") + std::string("\x00\xDC\x00\xDC", 4) + Utf16("\n").substr(2),
       "Line 2 holds half of a UTF-16 surrogate pair."},
      {"a pair beyond the first plane", Utf16("x;") + std::string("\x3D\xD8\x00\xDE", 4) + Utf16("\n1").substr(2),
       "(no error)"},
  };
  for (const auto& c : cases) {
    TsWorkbook wb;
    EXPECT_EQ(ErrorOf([&] { ReadCsv(wb, c.Bytes); }), c.Error) << c.Name;
  }
  TsWorkbook wb;
  // ErrorOf only shows that the last case loads, so it is read again to check its cells: the
  // surrogate pair becomes one four-byte UTF-8 character, and the line after it still reads.
  ReadCsv(wb, cases[std::size(cases) - 1].Bytes);
  EXPECT_EQ(wb.WorksheetAt(0)->GetDisplayText(wb.WorksheetAt(0)->LookupCell(0, 1)), "\xF0\x9F\x98\x80");
  EXPECT_EQ(wb.WorksheetAt(0)->GetDisplayText(wb.WorksheetAt(0)->LookupCell(1, 0)), "1");
}

TEST(CsvEncoding, Guess) {
  // Empty input gives an empty name. A "{%encoding ...}" first line names the encoding itself. A
  // multi-byte lead cut off at the end of a full 1000-byte sample counts as UTF-8, but the same
  // cut byte ends a short file and gives Latin-1. Any whole multi-byte sequence makes the guess
  // UTF-8 even beside a stray byte, and a sample with none gives Latin-1.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"\xEF\xBB\xBF" "a", "utf8bom"},
      {"\xFF\xFE" "a", "ucs2le"},
      {"\xFE\xFF" "a", "ucs2be"},
      {"{%encoding cp1252}\nx", "cp1252"},
      {"plain", "utf8"},
      {std::string(999, 'c') + "\xC3", "utf8"},
      {"short \xC3", "ISO-8859-1"},
      {"caf\xE9", "ISO-8859-1"},
      {"\xC3\xA4lpha;\xFF", "utf8"},
      {"\xFF;\xE2\x82\xAC", "utf8"},
      {"\xC3(\xE2\x82", "ISO-8859-1"}};
  for (const auto& [sample, name] : cases) EXPECT_EQ(GuessEncoding(sample), name) << sample;
}

TEST(CsvFile, SheetIsNamedAfterTheFileAndUtf16IsOfferedToTheReader) {
  // With another format also registered, auto-detection has to choose CSV for UTF-16 bytes, and
  // the sheet takes the file name without its extension.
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

// A file name holding characters no sheet name may have names a sheet made
// valid; the file loads and the change is logged.
TEST(CsvFile, FileNameThatIsNoSheetNameLoadsUnderAValidName) {
  RegisterCSVFormat();
  TempDir dir;
  const std::string path = dir.File("sales[2024]:q?.csv");
  WriteFileText(path, "a;1\n");
  TsWorkbook wb;
  wb.LoadFromFileAutoDetect(path);
  ASSERT_EQ(wb.SheetCount(), 1);
  TsWorksheet* sheet = wb.WorksheetAt(0);
  // Each of the characters [ ] : ? becomes "_", so "sales[2024]:q?" becomes "sales_2024__q_", and
  // one message records the change.
  EXPECT_EQ(sheet->Name(), "sales_2024__q_");
  EXPECT_EQ(sheet->GetDisplayText(sheet->LookupCell(0, 1)), "1");
  ASSERT_EQ(wb.ErrorMsg().Count(), 1);
  EXPECT_EQ(wb.ErrorMsg()[0], "Sheet name \"sales[2024]:q?\" is not valid: the sheet is named \"sales_2024__q_\".");
}

TEST(CsvParser, RowsColumnsAndWidestRow) {
  // The parser used without the reader: rows and columns are zero-based, the final "\n" opens no
  // row, and MaxColCount is the widest row seen, here 3 from "a;b;c".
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

// Cells are cut several bytes at a time: a cell of every length up to a few
// words ends at its delimiter or line break wherever that falls, and bytes
// that differ from them only in the high bit (as in UTF-8) end nothing.
TEST(CsvParser, CellsOfEveryLengthEndWhereTheyEnd) {
  // 0xBB, 0x8A and 0x8D are ";", LF and CR with the high bit set, and "\xC3\xBC" is a UTF-8 pair.
  // None of them may end a cell.
  const std::string filler = "ab\xBB\x8A\x8D\xC3\xBC" "cdefghijklmnopqrstuvwxyz0123456789";
  for (const char* end : {";", "\n", "\r\n", "\r", ""}) {
    // A lead of 0 to 8 bytes moves the second cell across word boundaries, and lengths up to 24
    // make it span several words.
    for (size_t lead = 0; lead < 9; ++lead) {
      for (size_t length = 0; length <= 24; ++length) {
        const std::string first = filler.substr(0, lead), second = filler.substr(lead % 3, length);
        const std::string bytes = first + ";" + second + end + "z";
        TCSVParser p;
        p.ChangeDelimiter(';');
        p.AttachBytes(bytes);
        std::vector<std::string> seen;
        while (p.ReadNextCell())
          seen.push_back(std::to_string(p.CurrentRow()) + ":" + std::to_string(p.CurrentCol()) + "=" +
                         std::string(p.CurrentCellText()));
        // A ";" end puts z in a third cell of row 0, a line end puts it on row 1, and no end joins
        // it to the second cell. For example, lead 0, length 0 and no end give ";z", which is
        // {"0:0=", "0:1=z"}; the parser reports the empty cell.
        const std::string next = std::string(end) == ";" ? "0:2=z" : std::string(end).empty() ? "" : "1:0=z";
        std::vector<std::string> expected = {"0:0=" + first, "0:1=" + second + (next.empty() ? "z" : "")};
        if (!next.empty()) expected.push_back(next);
        EXPECT_EQ(seen, expected) << "lead " << lead << " length " << length << " end " << (end[0] ? int(end[0]) : 0);
      }
    }
  }
}

// A file is cut as its bytes come, a few hundred kilobytes at a time: values,
// quotes and line breaks that straddle two pieces read as they do from
// memory.
std::string CellsOf(TsWorkbook& wb) {
  // Lists every cell as "row,col=text" in the enumerator's order, so two workbooks with the same
  // cells give equal strings.
  std::string out;
  TsWorksheet* sheet = wb.WorksheetAt(0);
  for (TCell* cell : sheet->Cells().RangeEnumerator(0, 0, MaxRowColIndex, MaxRowColIndex))
    out += std::to_string(cell->Row) + "," + std::to_string(cell->Col) + "=" + sheet->GetDisplayText(cell) + "\n";
  return out;
}

TEST(CsvFile, PiecesOfALargeFileReadAsTheWholeBytes) {
  RegisterCSVFormat();
  // One piece is 2^18 = 262144 bytes.
  const size_t piece = size_t{1} << 18;
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"unquoted values across every boundary", [] {
         std::string s;
         // Lines are added until the text exceeds three pieces, so piece boundaries fall at varied
         // places inside values and line breaks.
         for (int i = 0; s.size() < 3 * (size_t{1} << 18); ++i) s += "value" + std::to_string(i) + ";" + std::to_string(i) + "\n";
         return s;
       }()},
      {"quoted value with doubled quotes and line breaks across a boundary",
       std::string(piece - 7, 'a') + ";\"x\"\"y\r\nz\";b\r\n" + "c;\"" + std::string(piece, 'q') + "\"\"\"\n"},
      {"CR LF split between two pieces", std::string(piece - 1, 'a') + "\r\nb\r\n"},
      {"a value longer than a piece", "x;" + std::string(2 * piece + 5, 'v') + ";y\nz"},
      {"a file of exactly one piece", std::string(piece - 2, 'm') + ";n"},
      {"UTF-8 mark at the start", "\xEF\xBB\xBF" + std::string(piece + 10, 'k') + ";\xC3\xBC\n"},
  };
  TempDir dir;
  for (const auto& [name, bytes] : cases) {
    const std::string path = dir.File("big.csv");
    WriteFileText(path, bytes);
    TsWorkbook fromFile;
    // The file is read in pieces and the same bytes are read from memory whole; the cells and
    // their counts must match.
    fromFile.LoadFromFileAsFormat(path, sfidCSV);
    TsWorkbook fromMemory;
    ReadCsv(fromMemory, bytes);
    EXPECT_EQ(CellsOf(fromFile), CellsOf(fromMemory)) << name;
    EXPECT_EQ(fromFile.WorksheetAt(0)->Cells().Count(), fromMemory.WorksheetAt(0)->Cells().Count()) << name;
  }
}

TEST(CsvFile, ReadErrorIsReportedNotTakenAsTheEnd) {
  RegisterCSVFormat();
  TempDir dir;
  // A folder opens like a file but cannot be read.
  TsWorkbook wb;
  wb.PrepareBeforeReading();
  wb.BeginReading();
  TsCSVReader reader(wb);
  try {
    // Reading a folder fails. The error must surface as EInOutError with its message; it must not
    // be taken as the end of the file, which would load a sheet without error.
    reader.ReadFile(dir.Path(), {}, {});
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot read file \"" + dir.Path() + "\"");
  }
  // The reading bracket is closed as failed once the error has been seen.
  wb.EndReading(false);
}

// Each text typed once per file: a text met again takes the value and the
// format the first one got, and a text value is stored once.
TEST(CsvTypedValues, RepeatedTextsTypeAsTheFirst) {
  const std::vector<std::string> texts = {"Customer 7 of region 3", "2024-03-05", "13:45", "12%", "$ 12.50", "1/2",
                                          "'007", "<b>bold</b> text", "1.5E3", "-0", "abc", "2024-03-05 10:00",
                                          "12345678901234567", "0012", "3.25", "TRUE x"};
  std::string bytes;
  // Three rounds put each text in the same column on rows 0 to 2.
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < texts.size(); ++i) bytes += (i ? ";" : "") + texts[i];
    bytes += "\n";
  }
  TsWorkbook wb;
  ReadCsv(wb, bytes);
  TsWorksheet* sheet = wb.WorksheetAt(0);
  // The same texts typed one by one into fresh cells of another workbook.
  TsWorkbook ref;
  ref.AppendWorksheet("ref", true);
  TsWorksheet* refSheet = ref.WorksheetAt(0);
  // The reference types each text fresh, with the CSV format settings and any unset ones taken
  // from the workbook, for comparison with the first typing and its reuse.
  TFormatSettings settings = CSVParams().FormatSettings;
  MergeUnsetFormatSettings(settings, ref.FormatSettings());
  for (size_t i = 0; i < texts.size(); ++i) {
    TCell* expected = refSheet->CreateCell(0, static_cast<uint32_t>(i));
    refSheet->SetCellFromText(expected, texts[i], settings);
    for (uint32_t row = 0; row < 3; ++row) {
      const TCell* cell = sheet->LookupCell(row, static_cast<uint32_t>(i));
      ASSERT_NE(cell, nullptr) << texts[i];
      EXPECT_EQ(cell->ContentKind, expected->ContentKind) << texts[i];
      EXPECT_EQ(sheet->GetDisplayText(cell), refSheet->GetDisplayText(expected)) << texts[i] << " row " << row;
      EXPECT_EQ(sheet->CellFormatOf(cell).NumberFormatStr, refSheet->CellFormatOf(expected).NumberFormatStr)
          << texts[i];
      EXPECT_EQ(sheet->CellRichTextParams(*cell), refSheet->CellRichTextParams(*expected)) << texts[i];
      // Digits kept as text are stored as they come, as numbers go.
      const bool digits = texts[i].find_first_not_of("0123456789") == std::string::npos;
      // The check of a shared TextRef covers only plain text without rich-text parameters that is
      // not all digits.
      if (cell->ContentKind == ckText && sheet->CellRichTextParams(*cell).empty() && !digits) {
        EXPECT_EQ(cell->TextRef, sheet->LookupCell(0, static_cast<uint32_t>(i))->TextRef) << texts[i];
      }
    }
  }
}

TEST(CsvUntyped, ReadWithoutTypingEveryCellHoldsItsTextAsTheFileWritesIt) {
  // What a load reads: numbers, percentages, currency amounts, dates,
  // booleans and quoted texts as they are written, each text stored once.
  const std::vector<std::string> texts = {"1.10", "2.00",    "12.3%", "-42.50", "1E5",        "+5",   ".5",
                                          "'0123", "12 %",   "€ 12,50", "TRUE",  "05.03.2024", "1/2",  "12:30",
                                          "0012", "<b>x</b>", "1,5"};
  std::string bytes;
  for (int row = 0; row < 1000; ++row) {
    for (size_t i = 0; i < texts.size(); ++i) bytes += (i ? ";" : "") + texts[i];
    bytes += "\n";
  }
  TsWorkbook wb;
  wb.PrepareBeforeReading();
  wb.BeginReading();
  {
    TsCSVReader reader(wb);
    TsMemoryStream stream(bytes);
    TsStreamParams params;
    // A DetectContentTypeParam of "0" turns typing off, so every cell holds its text as written.
    params.Values.emplace_back(DetectContentTypeParam, "0");
    reader.ReadFromStream(stream, {}, params);
  }
  wb.EndReading(true);
  const TsWorksheet* sheet = wb.WorksheetAt(0);
  ASSERT_EQ(sheet->Cells().Count(), 1000 * texts.size());
  for (uint32_t row : {0u, 999u}) {
    for (size_t i = 0; i < texts.size(); ++i) {
      const TCell* cell = sheet->LookupCell(row, static_cast<uint32_t>(i));
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->ContentKind, ckText) << texts[i];
      EXPECT_EQ(sheet->GetDisplayText(cell), texts[i]);
      // Plain numbers seldom repeat: each is stored where it stands.
      const bool plainNumber = texts[i].find_first_not_of("0123456789.,+-") == std::string::npos;
      if (!plainNumber) {
        EXPECT_EQ(cell->TextRef, sheet->LookupCell(0, static_cast<uint32_t>(i))->TextRef) << texts[i];
      }
    }
  }
  // The same file typed, as the reader reads it otherwise.
  TsWorkbook typed;
  ReadCsv(typed, bytes);
  // Without the parameter the same bytes type "1.10" as a number.
  EXPECT_EQ(typed.WorksheetAt(0)->LookupCell(0, 0)->ContentKind, ckNumber);
}

TEST(CsvTypedValues, TextsAreStoredOnce) {
  std::string bytes;
  // i % 10 and i % 3 together repeat every 30 lines, because 10 and 3 share no factor, so there
  // are 30 distinct texts.
  for (int i = 0; i < 100000; ++i) bytes += "Customer " + std::to_string(i % 10) + " of region " + std::to_string(i % 3) + "\n";
  TsWorkbook wb;
  const size_t before = wb.SharedStrings().MemoryUsed();
  ReadCsv(wb, bytes);
  EXPECT_EQ(wb.WorksheetAt(0)->Cells().Count(), 100000u);
  // before is measured after construction, so an equal value means every text fitted in storage
  // that already existed.
  EXPECT_EQ(wb.SharedStrings().MemoryUsed(), before);  // thirty texts fit in the first block
}

}  // namespace

namespace {

// Tens of thousands of distinct texts, each met twice, grow the memo of
// typed texts several times over, to a table of megabytes: the second
// meeting takes what typing gave the first, which is what typing the text
// fresh gives.
TEST(CsvTypedValues, ManyDistinctTextsTypeAsTheFirstAcrossGrowth) {
  std::vector<std::string> texts;
  char buf[32];
  // The texts are a unique customer line, a date, or a unique "x..." text in turn.
  for (int i = 0; i < 36000; ++i) {
    switch (i % 3) {
      case 0: texts.push_back("Customer " + std::to_string(i) + " of region " + std::to_string(i % 37)); break;
      case 1:
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", 1990 + i % 30, 1 + i % 12, 1 + i % 28);
        texts.push_back(buf);
        break;
      default: texts.push_back("x" + std::string(static_cast<size_t>(i % 40), 'y') + std::to_string(i)); break;
    }
  }
  std::string bytes;
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < texts.size(); ++i) bytes += texts[i] + (i % 10 == 9 ? "\n" : ";");
  TsWorkbook wb;
  ReadCsv(wb, bytes);
  TsWorksheet* sheet = wb.WorksheetAt(0);
  TsWorkbook ref;
  TsWorksheet* refSheet = ref.AppendWorksheet("ref", true);
  TFormatSettings settings = CSVParams().FormatSettings;
  MergeUnsetFormatSettings(settings, ref.FormatSettings());
  const uint32_t rowsPerRound = static_cast<uint32_t>(texts.size() / 10);
  for (size_t i = 0; i < texts.size(); ++i) {
    const auto row = static_cast<uint32_t>(i / 10), col = static_cast<uint32_t>(i % 10);
    const TCell* first = sheet->LookupCell(row, col);
    const TCell* again = sheet->LookupCell(row + rowsPerRound, col);
    ASSERT_TRUE(first && again) << texts[i];
    EXPECT_EQ(again->ContentKind, first->ContentKind) << texts[i];
    EXPECT_EQ(again->FormatIndex, first->FormatIndex) << texts[i];
    // Comparing the bytes of NumberValue also tells apart values that compare equal as doubles,
    // such as 0 and -0.
    EXPECT_EQ(std::memcmp(&again->NumberValue, &first->NumberValue, sizeof first->NumberValue), 0) << texts[i];
    TCell* fresh = refSheet->CreateCell(row, col);
    refSheet->SetCellFromText(fresh, texts[i], settings);
    EXPECT_EQ(first->ContentKind, fresh->ContentKind) << texts[i];
    EXPECT_EQ(sheet->GetDisplayText(again), refSheet->GetDisplayText(fresh)) << texts[i];
  }
}

}  // namespace

namespace {

// A cell or a line above the read limits (of bytes or of fields, empty ones
// too) fails the read naming its line; a cell held in quotes or running
// across pieces of the file no less, and no more of it than the limit is
// held. Cells and lines up to the limits load.
TEST(CsvLimits, CellsAndLinesAboveTheLimitsFailNamingTheLine) {
  const size_t piece = size_t{1} << 18;
  // Messages hold "%s", which Format replaces with the file path.
  struct TCase {
    const char* Name;
    std::string Bytes;
    uint64_t MaxCell, MaxLine;
    std::string Message;  // empty: loads
    uint64_t MaxFields = 1000;
  };
  const std::vector<TCase> cases = {
      {"unquoted", "a;0123456789;b\nc;0123456789X", 10, 1000, "Line 2 of \"%s\" holds a cell of more than 10 bytes, the read limit."},
      {"quoted, after a line break inside quotes", "a;\"0\n1\"\n\"01234\n56789X\"", 10, 1000,
       "Line 3 of \"%s\" holds a cell of more than 10 bytes, the read limit."},
      {"quoted then unquoted", "\"01234\"56789X", 10, 1000, "Line 1 of \"%s\" holds a cell of more than 10 bytes, the read limit."},
      {"a line of many cells", "1;2\naaaa;bbbb;cccc;dddd;eeee\n", 10, 20,
       "Line 2 of \"%s\" is longer than 20 bytes, the read limit."},
      {"across pieces", "x;" + std::string(piece + 10, 'v') + ";y", piece + 9, uint64_t{1} << 30,
       "Line 1 of \"%s\" holds a cell of more than 262153 bytes, the read limit."},
      {"quoted across pieces", "x;\"" + std::string(piece + 10, 'v') + "\";y", piece + 9, uint64_t{1} << 30,
       "Line 1 of \"%s\" holds a cell of more than 262153 bytes, the read limit."},
      {"up to the limits", "0123456789;\"01234\n5678\"\n" + std::string(piece + 10, 'v'), piece + 10, piece + 11, ""},
      {"more fields than the limit", "a;b\n1;2;3;4\n", 10, 1000, "Line 2 of \"%s\" has more than 3 fields, the read limit.", 3},
      {"more empty fields than the limit", "a;b;c\n;;;\n", 10, 1000, "Line 2 of \"%s\" has more than 3 fields, the read limit.", 3},
      {"more fields after a line break inside quotes", "\"a\nb\";c\n1;2;3;4", 10, 1000,
       "Line 3 of \"%s\" has more than 3 fields, the read limit.", 3},
      {"fields up to the limit", "a;b;c\n1;2;3\n", 10, 1000, "", 3},
  };
  RegisterCSVFormat();
  TempDir dir;
  for (const TCase& c : cases) {
    const std::string path = dir.File("limits.csv");
    WriteFileText(path, c.Bytes);
    TsWorkbook wb;
    wb.PrepareBeforeReading();
    wb.BeginReading();
    TsCSVReader reader(wb);
    // The limits are set on the reader before ReadFile.
    reader.ReadLimits.MaxTextCellSize = c.MaxCell;
    reader.ReadLimits.MaxTextLineSize = c.MaxLine;
    reader.ReadLimits.MaxTextLineFields = c.MaxFields;
    const std::string error = ErrorOf([&] { reader.ReadFile(path, {}, {}); });
    EXPECT_EQ(error, c.Message.empty() ? "(no error)" : Format(c.Message, path)) << c.Name;
    // The bracket is closed as a success only for cases that are expected to load.
    wb.EndReading(c.Message.empty());
  }
}

}  // namespace
