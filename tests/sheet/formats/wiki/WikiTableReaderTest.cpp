// The wiki-table reader: the tokenizer's states (cells, bold, links, style
// blocks), the worksheet it fills, and the read path by extension.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sheet/MemoryStream.h"
#include "sheet/SheetTestSupport.h"
#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"
#include "sheet/formats/wiki/WikiTableReader.h"
#include "support/TempDir.h"

namespace {

// Sample files for these tests sit in the wiki folder under the directory that TALLOWIN_TEST_DATA
// names.
const std::string DataDir = std::string(TALLOWIN_TEST_DATA) + "/wiki/";

// A plain copy of a token's fields, so that whole token lists compare with the defaulted equality.
// Background folds HasBackground in: a token without a colour always compares as scNotDefined,
// whatever BackgroundColor holds.
struct TToken {
  std::string Value;
  bool Bold;
  TsColor Background;  // scNotDefined: none
  bool operator==(const TToken&) const = default;
};

// A fresh tokenizer for each call, so no state from an earlier line carries into this one.
std::vector<TToken> Tokenize(std::string_view line) {
  TWikiTableTokenizer t;
  t.TokenizeString(line);
  std::vector<TToken> out;
  for (const TWikiTableToken& k : t.Tokens()) out.push_back({k.Value, k.Bold, k.HasBackground ? k.BackgroundColor : scNotDefined});
  return out;
}

// Cases: "||" makes only the first cell bold; in a link, the text before its bar is kept and the
// text after it is dropped; style keys and values ignore case and spaces; spaces before the first
// bar are skipped but spaces inside a cell are kept; a trailing bar adds no empty cell; entities
// are decoded; a byte that is not UTF-8 becomes U+FFFD.
TEST(WikiTokenizer, Lines) {
  const TsColor red = ColorTextToColor("red");
  const struct {
    const char* Line;
    std::vector<TToken> Tokens;
  } cases[] = {
      {"|a|b", {{"a", false, scNotDefined}, {"b", false, scNotDefined}}},
      {"||a|b", {{"a", true, scNotDefined}, {"b", false, scNotDefined}}},
      {"|[x|y]z", {{"xz", false, scNotDefined}}},
      // A link without a bar keeps its text, without the bracket.
      {"|[x]|b", {{"x", false, scNotDefined}, {"b", false, scNotDefined}}},
      {"|{color:red}a", {{"a", false, red}}},
      {"|{ Color: RED }a", {{"a", false, red}}},
      {"|{width:3}{color:red}a", {{"a", false, scNotDefined}}},  // the style texts run together
      {"|{color:nonsense}a|{color:#zz}b", {{"a", false, scNotDefined}, {"b", false, scNotDefined}}},
      {"| a |b|", {{" a ", false, scNotDefined}, {"b", false, scNotDefined}}},
      {"  |a  |  |b", {{"a  ", false, scNotDefined}, {"  ", false, scNotDefined}, {"b", false, scNotDefined}}},
      {"|a &amp; b|&lt;&#8364;&gt;", {{"a & b", false, scNotDefined}, {"<€>", false, scNotDefined}}},
      {"|caf\xE9", {{"caf\xEF\xBF\xBD", false, scNotDefined}}},
      {"", {}},
      {"    ", {}},
  };
  // Streaming the line names the failing case.
  for (const auto& c : cases) EXPECT_EQ(Tokenize(c.Line), c.Tokens) << c.Line;
}

// Any char before the first bar other than a space fails, and a tab counts as such a char.
TEST(WikiTokenizer, WrongCharBetweenCells) {
  for (const char* line : {"a|b", "x", "  \t|a"})
    EXPECT_EQ(ErrorOf([&] { Tokenize(line); }), "[TWikiTableTokenizer.TokenizeString] Wrong char!") << line;
  // The failure is thrown as ESpreadsheetError, not just reported.
  EXPECT_THROW(Tokenize("x"), ESpreadsheetError);
}

// The format must be registered before the load, since the reader is chosen from the file's
// extension.
TEST(WikiReader, HandWrittenTableLoads) {
  RegisterWikiTableFormats();
  TsWorkbook wb;
  wb.LoadFromFileAutoDetect(DataDir + "sample.wikitable_pipes");
  EXPECT_EQ(wb.FormatID, sfidWikiTablePipes);
  ASSERT_EQ(wb.SheetCount(), 1);
  TsWorksheet* sheet = wb.WorksheetAt(0);
  EXPECT_EQ(sheet->Name(), "Table");
  const struct {
    uint32_t Row, Col;
    const char* Text;
  } cells[] = {
      {0, 0, "Name"}, {0, 1, "Price"}, {0, 2, "Link"},
      {1, 0, "Apple"}, {1, 1, "1.50"}, {1, 2, "https://example.org/apple"},
      {2, 0, "Pear"}, {2, 1, "2"}, {2, 2, "no link"},
      {4, 0, "Fish & chips"}, {4, 1, " 3 "}, {4, 2, "hot"},
  };
  // Twelve cells and no row 3: a blank line in the file leaves no cells behind.
  EXPECT_EQ(sheet->Cells().Count(), std::size(cells));
  for (const auto& c : cells) {
    const TCell* cell = sheet->LookupCell(c.Row, c.Col);
    ASSERT_NE(cell, nullptr) << c.Text;
    EXPECT_EQ(cell->ContentKind, ckText) << c.Text;
    EXPECT_EQ(sheet->GetDisplayText(cell), c.Text);
  }
  // Assumes the cell exists, which the loop above asserted for every position used here.
  auto format = [&](uint32_t r, uint32_t c) { return wb.CellFormatAt(sheet->LookupCell(r, c)->FormatIndex); };
  EXPECT_TRUE(wb.FontAt(format(0, 0).FontIndex)->Style.Contains(fssBold));
  EXPECT_TRUE(wb.FontAt(format(0, 1).FontIndex)->Style.Contains(fssBold));
  EXPECT_FALSE(wb.FontAt(format(0, 2).FontIndex)->Style.Contains(fssBold));
  EXPECT_EQ(format(2, 0).Background.FgColor, ColorTextToColor("yellow"));
  // A cell with no style block gets no background field at all.
  EXPECT_FALSE(format(1, 0).UsedFormattingFields.Contains(uffBackground));
  // The first colour holds; the bogus one after it gives none.
  EXPECT_EQ(format(4, 2).Background.FgColor, ColorTextToColor("#FF0000"));
}

// Every cell is a text: the reader notes what the texts of each column show
// of their decimal marks, the first row's apart.
TEST(WikiReader, WhatTheTextsOfEachColumnShowOfTheirDecimalMarksIsNoted) {
  // The reader and its stream live only inside the block; the workbook keeps what they read.
  TsWorkbook wb;
  {
    TsWikiTable_PipesReader reader(wb);
    TsMemoryStream stream("|0.5|amount\n|1.234|2,5\n|1,250|{color:red}1.234\n");
    reader.ReadFromStream(stream, {}, {});
  }
  const TsWorksheet& sheet = *wb.WorksheetAt(0);
  // The display text holds none of the style block "{color:red}" in front of it.
  ASSERT_EQ(sheet.GetDisplayText(sheet.LookupCell(2, 1)), "1.234");
  const TsColumnMarks& marks = sheet.ColumnMarks();
  // Column 0: the first row's "0.5" shows a point, and "1.234" and "1,250" can each be read two
  // ways. Column 1: "amount" shows nothing (0), "2,5" shows a comma, and "1.234" adds two ways.
  EXPECT_TRUE(marks.Complete());
  EXPECT_EQ(marks.OfFirstRow(0), dmShowsPoint);
  EXPECT_EQ(marks.OfOtherRows(0), dmTwoWays);
  EXPECT_EQ(marks.OfFirstRow(1), 0);
  EXPECT_EQ(marks.OfOtherRows(1), dmShowsComma | dmTwoWays);
}

// A line that does not start with "|" fails the read naming the line and
// the character it starts with, visible or not.
TEST(WikiReader, WrongCharFailsTheRead) {
  RegisterWikiTableFormats();
  TempDir dir;
  const std::string path = dir.File("bad.wikitable_pipes");
  const struct {
    const char* Text;
    const char* Reason;
  } cases[] = {
      {"|a|b\nplain text\n", "Line 2 of \"%s\" is not a row of a wiki table: a row starts with \"|\", but this one "
                              "starts with \"p\"."},
      {"|a|b\n\xEF\xBB\xBF|c|d\n", "Line 2 of \"%s\" is not a row of a wiki table: a row starts with \"|\", but this "
                                    "one starts with the character U+FEFF."},
      {"|a\n  \t|b\n", "Line 2 of \"%s\" is not a row of a wiki table: a row starts with \"|\", but this one starts "
                        "with the character U+0009."},
      {"\xF0\x9F\x98\x80|a\n", "Line 1 of \"%s\" is not a row of a wiki table: a row starts with \"|\", but this "
                              "one starts with the character U+1F600."},
  };
  for (const auto& c : cases) {
    WriteFileText(path, c.Text);
    TsWorkbook wb;
    // The format is forced, so the extension plays no part in choosing the reader.
    const std::string error = ErrorOf([&] { wb.LoadFromFileAsFormat(path, sfidWikiTablePipes); });
    EXPECT_EQ(error, Format(c.Reason, path));
  }
}

// The WikiMedia kind is registered with its extension but has a null ReaderClass, so it cannot be
// read.
TEST(WikiReader, WikiMediaKindHasNoReader) {
  RegisterWikiTableFormats();
  const TsSpreadFormatData* pipes = FormatEntryOfId(sfidWikiTablePipes);
  ASSERT_NE(pipes, nullptr);
  EXPECT_EQ(sfidWikiTablePipes, sfWikiTable_Pipes);
  EXPECT_EQ(pipes->FormatName, "WikiTable (Pipes)");
  EXPECT_EQ(pipes->TechnicalName, "WIKITABLE_PIPES");
  const TsSpreadFormatData* media = FormatEntryOfId(sfidWikiTableWikiMedia);
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(sfidWikiTableWikiMedia, sfWikiTable_WikiMedia);
  EXPECT_EQ(media->ReaderClass, nullptr);
  EXPECT_EQ(media->FileExtensions, (std::vector<std::string>{".wikitable_wikimedia"}));
}

// The bad.wikitable_pipes name is not enough: the content check turns this file down.
TEST(WikiReader, TextWithNulBytesIsNotOffered) {
  RegisterWikiTableFormats();
  TempDir dir;
  const std::string path = dir.File("nul.wikitable_pipes");
  // The explicit length of 7 keeps the NUL and the bytes after it in the file.
  WriteFileText(path, std::string("|a\0b|c\n", 7));
  TsWorkbook wb;
  const std::vector<TsSpreadFormatID> ids = wb.FormatsAcceptingFile(path);
  EXPECT_EQ(std::find(ids.begin(), ids.end(), sfidWikiTablePipes), ids.end());
}

}  // namespace

namespace {

// Writes every cell as "row,col=text;" in enumerator order, so comparing two dumps also compares
// the order of the cells.
std::string Dump(const TsWorksheet& sheet) {
  std::string out;
  for (const TCell* cell : sheet.Cells().WholeEnumerator())
    out += std::to_string(cell->Row) + "," + std::to_string(cell->Col) + "=" + sheet.GetDisplayText(cell) + ";";
  return out;
}

// The file is read line by line as it comes, in pieces: lines end where a
// list of the file's lines ends them (CR, LF, CR LF, across pieces too).
TEST(WikiReader, StreamReadsTheLinesTheListHolds) {
  // Pieces of 65536 bytes. The fifth text puts the CR of CR LF at the last byte of the first piece
  // and the LF at the first byte of the next: 1 bar plus 65534 x's fill 65535 bytes. The sixth
  // text has one line three pieces long.
  const size_t piece = size_t{1} << 16;
  const std::vector<std::string> texts = {
      "|a|b\n|c", "|a\r\n\r\n|b\r", "|a\r|b\n\r|c", "\xEF\xBB\xBF|a\n|b\n",
      "|" + std::string(piece - 2, 'x') + "\r\n|y", "|" + std::string(3 * piece, 'z') + "|w\n"};
  for (const std::string& text : texts) {
    TsWorkbook fromStream, fromList;
    {
      TsWikiTable_PipesReader reader(fromStream);
      TsMemoryStream stream(text);
      reader.ReadFromStream(stream, {}, {});
    }
    {
      TsWikiTable_PipesReader reader(fromList);
      TStringList lines;
      lines.SetText(text);
      reader.ReadStrings(lines, {});
    }
    // Only the first 20 bytes of the text are shown, since some texts are huge.
    EXPECT_EQ(Dump(*fromStream.WorksheetAt(0)), Dump(*fromList.WorksheetAt(0))) << text.substr(0, 20);
  }
}

// Cells and lines above the read limits, and bytes that are not UTF-8 (a
// wiki table is UTF-8 text: they are damage, not another text to load).
TEST(WikiReader, CellsAndLinesAboveTheLimitsOrNotUtf8FailNamingTheLine) {
  // Edge cases: "0123456789" is exactly 10 bytes and passes, but 11 fail. "|0123456789|0123456789"
  // is exactly 22 bytes and passes. A line of 30 bars fails on its length before its field count.
  // "| | | | " has four fields, because blank cells count. A cut-off lead byte before CR fails,
  // while complete multibyte sequences pass.
  const struct {
    std::string Text;
    std::string Message;
  } cases[] = {
      {"|a|b\n|0123456789X|c", "Line 2 of \"%s\" holds a cell of more than 10 bytes, the read limit."},
      {"|a\r\n|b\r\n" + std::string(30, '|'), "Line 3 of \"%s\" is longer than 22 bytes, the read limit."},
      {"|0123456789|0123456789\n", "(no error)"},
      {"|a|b|c\n|1|2|3|4", "Line 2 of \"%s\" has more than 3 fields, the read limit."},
      {"|a|b|c\n| | | | ", "Line 2 of \"%s\" has more than 3 fields, the read limit."},
      {"|a|b|c\n|1|2|3", "(no error)"},
      {"|a|b\n|c\xFF|d\n", "Line 2 of \"%s\" holds bytes that are not UTF-8 in a file of UTF-8 text."},
      {"|\xC3\r\n|b", "Line 1 of \"%s\" holds bytes that are not UTF-8 in a file of UTF-8 text."},
      {"|Gr\xC3\xBC\xC3\x9F" "e|\xE2\x82\xAC\n", "(no error)"},
  };
  RegisterWikiTableFormats();
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("limits.wikitable_pipes");
    WriteFileText(path, c.Text);
    TsReadLimits limits;
    limits.MaxTextCellSize = 10;
    limits.MaxTextLineSize = 22;
    limits.MaxTextLineFields = 3;
    // The limits are process-wide defaults, so the old ones are kept and put back after each load,
    // leaving later tests unaffected.
    const TsReadLimits old = DefaultReadLimits();
    SetDefaultReadLimits(limits);
    TsWorkbook wb;
    const std::string error = ErrorOf([&] { wb.LoadFromFileAsFormat(path, sfidWikiTablePipes); });
    SetDefaultReadLimits(old);
    // The path is put into the message only when an error is expected.
    EXPECT_EQ(error, c.Message == "(no error)" ? c.Message : Format(c.Message, path)) << c.Text;
  }
}

}  // namespace
