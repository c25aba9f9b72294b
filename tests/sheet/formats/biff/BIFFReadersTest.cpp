// Record streams built byte by byte, read by the three Excel record readers:
// every cell kind, the date systems, code pages, comments, hyperlinks,
// merged cells, and damaged files, each failing with its message.
#include <gtest/gtest.h>
#include <functional>

#include "BIFFTestSupport.h"
#include "sheet/PageLayout.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/ZipTestSupport.h"
#include "sheet/formats/biff/BIFF2Reader.h"
#include "sheet/formats/biff/BIFF5Reader.h"
#include "sheet/formats/biff/BIFF8Reader.h"
#include "sheet/formats/biff/BIFFFormats.h"
#include "sheet/formats/biff/BIFFRecordBuilder.h"
#include "sheet/formats/csv/CSVReader.h"
#include "sheet/formats/ods/OdsReader.h"
#include "sheet/formats/ole/CompoundFileBuilder.h"
#include "sheet/formats/ooxml/OOXMLReader.h"
#include "support/ErrorOf.h"
#include "support/SmallStack.h"
#include "support/TempDir.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}
std::string Cell(uint16_t row, uint16_t col, uint16_t xf) { return LE16(row) + LE16(col) + LE16(xf); }
std::string EOFRecord() { return Record(0x000A, ""); }

// --- Excel 97-2003 ---

std::string BOF8(uint16_t type) { return Record(0x0809, LE16(0x0600) + LE16(type) + std::string(12, '\0')); }
// An XF with a number-format index and nothing else set.
std::string XF8(uint16_t format) {
  return Record(0x00E0, LE16(0) + LE16(format) + LE16(1) + Bytes({0x20, 0, 0, 0}) + LE32(0) + LE32(0) + LE16(0x20C0));
}
std::string Format8(uint16_t index, const std::string& text) {
  return Record(0x041E, LE16(index) + LE16(static_cast<uint16_t>(text.size())) + Bytes({0}) + text);
}
std::string Label8(uint16_t row, uint16_t col, const std::string& ascii) {
  return Record(0x0204, Cell(row, col, 0) + LE16(static_cast<uint16_t>(ascii.size())) + Bytes({0}) + ascii);
}
std::string Formula(uint16_t row, uint16_t col, uint16_t xf, const std::string& result) {
  return Record(0x0006, Cell(row, col, xf) + result + LE16(0) + LE32(0) + Bytes({0x1E, 1, 0}));
}

// A workbook stream: globals, a BOUNDSHEET per sheet, then the sheets.
std::string Workbook8(const std::string& globals, const std::vector<std::string>& sheets) {
  std::string s = BOF8(0x0005) + globals;
  for (size_t i = 0; i < sheets.size(); ++i) {
    const std::string name = "Sheet" + std::to_string(i + 1);
    s += Record(0x0085, LE32(0) + Bytes({0, 0, static_cast<int>(name.size()), 0}) + name);
  }
  s += EOFRecord();
  for (const std::string& sheet : sheets) s += BOF8(0x0010) + sheet + EOFRecord();
  return s;
}

std::string Container(const std::string& stream, const std::string& name = "Workbook") {
  TCompoundFileBuilder builder;
  builder.AddStream(name, stream);
  return builder.Build();
}

std::string Text(TsWorksheet* sheet, uint32_t row, uint32_t col) {
  return sheet->GetDisplayText(sheet->LookupCell(row, col));
}

// A FORMULA record with its token array (size, then tokens).
std::string FormulaTokens(uint16_t row, uint16_t col, double cached, const std::string& tokens) {
  return Record(0x0006, Cell(row, col, 0) + LEDouble(cached) + LE16(0) + LE32(0) +
                            LE16(static_cast<uint16_t>(tokens.size())) + tokens);
}

// --- Excel 2.1 ---

std::string BOF2() { return Record(0x0009, LE16(2) + LE16(0x0010)); }
std::string Cell2(uint16_t row, uint16_t col, int xf) { return LE16(row) + LE16(col) + Bytes({xf, 0, 0}); }
std::string Format2(const std::string& text) {
  return Record(0x001E, Bytes({static_cast<int>(text.size())}) + text);
}
std::string XF2(int format) { return Record(0x0043, Bytes({0, 0, format, 0})); }
std::string Font2(const std::string& name) {
  return Record(0x0031, LE16(200) + LE16(0) + Bytes({static_cast<int>(name.size())}) + name);
}

}  // namespace

TEST(BIFF8ReaderTest, EveryCellKindShowsItsText) {
  const std::string globals = Format8(164, "yyyy-mm-dd") + XF8(0) + XF8(49) + XF8(164);
  const std::string sst = SSTRecords({u"shared", u"Grüße"});
  const std::string sheet =
      Record(0x0203, Cell(0, 0, 0) + LEDouble(3.5)) +
      Record(0x027E, Cell(1, 0, 0) + LE32((123u << 2) | 2)) +
      Record(0x027E, Cell(1, 1, 0) + LE32((2718u << 2) | 3)) +
      Record(0x00BD, LE16(2) + LE16(2) + LE16(0) + LE32((1u << 2) | 2) + LE16(0) + LE32((2u << 2) | 2) + LE16(0) +
                         LE32((3u << 2) | 2) + LE16(4)) +
      Record(0x0205, Cell(3, 0, 0) + Bytes({1, 0})) + Record(0x0205, Cell(3, 1, 0) + Bytes({0x07, 1})) +
      Formula(4, 0, 0, Bytes({0, 0, 0, 0, 0, 0, 0xFF, 0xFF})) + Record(0x0207, LE16(3) + Bytes({0}) + "abc") +
      Formula(4, 1, 0, Bytes({1, 0, 1, 0, 0, 0, 0xFF, 0xFF})) +
      Formula(4, 2, 0, Bytes({2, 0, 0x2A, 0, 0, 0, 0xFF, 0xFF})) +
      Formula(4, 3, 0, Bytes({3, 0, 0, 0, 0, 0, 0xFF, 0xFF})) + Formula(4, 4, 0, LEDouble(84)) +
      Record(0x0203, Cell(5, 0, 1) + LEDouble(987.654)) + Record(0x0203, Cell(5, 1, 2) + LEDouble(45356)) +
      Record(0x0203, Cell(5, 2, 1) + LEDouble(0.1)) + Record(0x0203, Cell(5, 3, 1) + LEDouble(1.0 / 3)) +
      Record(0x0203, Cell(5, 4, 1) + LEDouble(-1.5e-7)) + Label8(6, 0, "label") + Record(0x00FD, Cell(7, 0, 0) + LE32(0)) + Record(0x00FD, Cell(7, 1, 0) + LE32(1)) +
      Record(0x00BE, LE16(8) + LE16(0) + LE16(0) + LE16(0) + LE16(1));
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadBIFF8Reader>(workbook, Container(Workbook8(globals + sst, {sheet})));
  TsWorksheet* s = workbook.WorksheetAt(0);
  const struct {
    uint32_t Row, Col;
    const char* Shown;
  } cases[] = {
      {0, 0, "3.5"},     {1, 0, "123"},   {1, 1, "27.18"},   {2, 2, "1"},        {2, 3, "2"},
      {2, 4, "3"},       {3, 0, "TRUE"},  {3, 1, "#DIV/0!"}, {4, 0, "abc"},      {4, 1, "TRUE"},
      {4, 2, "#N/A"},    {4, 3, ""},      {4, 4, "84"},      {5, 0, "987.654"},  {5, 1, "2024-03-05"},
      {5, 2, "0.1"},     {5, 3, "0.333333333333333"},  {5, 4, "-1.5E-07"},
      {6, 0, "label"},   {7, 0, "shared"}, {7, 1, "Grüße"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(s, c.Row, c.Col), c.Shown) << c.Row << "," << c.Col;
  // The "@" format keeps a number as the text it shows as a General number.
  EXPECT_EQ(s->LookupCell(5, 0)->ContentKind, ckText);
  EXPECT_EQ(s->LookupCell(5, 1)->ContentKind, ckDateTime);
  ASSERT_NE(s->LookupCell(8, 1), nullptr);  // MULBLANK
}

// A value below 1 under a date format is a time on 1904-01-01, the first day
// of the 1904 system; under a time format it stays a time.
TEST(BIFF8ReaderTest, DateSystemOf1904ShiftsDatesButNotTimes) {
  const std::string globals =
      Record(0x0022, LE16(1)) + Format8(164, "yyyy-mm-dd hh:mm") + Format8(165, "hh:mm") + XF8(164) + XF8(165);
  const std::string sheet = Record(0x0203, Cell(0, 0, 0) + LEDouble(1)) + Record(0x0203, Cell(1, 0, 0) + LEDouble(0.5)) +
                            Record(0x0203, Cell(2, 0, 1) + LEDouble(0.5));
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadBIFF8Reader>(workbook, Container(Workbook8(globals, {sheet})));
  TsWorksheet* s = workbook.WorksheetAt(0);
  EXPECT_EQ(Text(s, 0, 0), "1904-01-02 00:00");
  EXPECT_EQ(Text(s, 1, 0), "1904-01-01 12:00");
  EXPECT_DOUBLE_EQ(s->LookupCell(2, 0)->NumberValue, 0.5);
  EXPECT_EQ(Text(s, 2, 0), "12:00");
}

// A comment is an OBJ (its id), TXO (its length), CONTINUE (its text) and a
// NOTE binding the id to a cell; ids are numbered per sheet.
TEST(BIFF8ReaderTest, CommentsAreMatchedWithinTheirOwnSheet) {
  const auto comment = [](uint16_t id, const std::string& text) {
    const std::string obj = Record(0x005D, LE16(0x15) + LE16(18) + LE16(0x19) + LE16(id) + std::string(14, '\0') +
                                               LE16(0) + LE16(0));
    const std::string txo = Record(0x01B6, std::string(10, '\0') + LE16(static_cast<uint16_t>(text.size())) +
                                               std::string(6, '\0'));
    return obj + txo + Record(0x003C, Bytes({0}) + text);
  };
  const auto note = [](uint16_t row, uint16_t col, uint16_t id) {
    return Record(0x001C, LE16(row) + LE16(col) + LE16(0) + LE16(id));
  };
  const std::string first = Label8(0, 0, "x") + comment(1, "first sheet") + note(0, 0, 1);
  const std::string second = Label8(0, 0, "y") + comment(1, "second sheet") + note(0, 0, 1);
  // No comment object of its own: the note of the first sheet's id finds nothing.
  const std::string third = Label8(0, 0, "z") + note(0, 0, 1);
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadBIFF8Reader>(workbook, Container(Workbook8("", {first, second, third})));
  const auto commentOf = [&](int sheet) {
    TsWorksheet* s = workbook.WorksheetAt(sheet);
    return s->ReadComment(s->LookupCell(0, 0));
  };
  EXPECT_EQ(commentOf(0), "first sheet");
  EXPECT_EQ(commentOf(1), "second sheet");
  EXPECT_EQ(commentOf(2), "");
}

// The optional display name (flag bit 4) and target frame (bit 7) come
// before the moniker; a display name without bit 2 must be skipped too.
TEST(BIFF8ReaderTest, HyperlinkTargetsAreFoundBehindOptionalNames) {
  const auto utf16 = [](const std::string& ascii, bool zero) {
    std::string s;
    for (char c : ascii) s += std::string{c, '\0'};
    if (zero) s += std::string(2, '\0');
    return s;
  };
  const auto counted = [&](const std::string& ascii) {
    return LE32(static_cast<uint32_t>(ascii.size() + 1)) + utf16(ascii, true);
  };
  const std::string urlMoniker = Bytes({0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11, 0x8C, 0x82, 0x00, 0xAA, 0x00,
                                        0x4B, 0xA9, 0x0B});
  const std::string url = "https://example.org/";
  const std::string moniker = urlMoniker + LE32(static_cast<uint32_t>(url.size() * 2 + 2)) + utf16(url, true);
  const struct {
    uint32_t Flags;
    std::string Body;
    const char* Target;
  } cases[] = {
      {0x03, moniker, "https://example.org/"},
      {0x17, counted("shown") + moniker, "https://example.org/"},
      {0x13, counted("shown") + moniker, "https://example.org/"},
      {0x83, counted("frame") + moniker, "https://example.org/"},
      {0x93, counted("shown") + counted("frame") + moniker, "https://example.org/"},
      {0x1B, counted("shown") + moniker + counted("Sheet2!A1"), "https://example.org/#Sheet2!A1"},
      {0x08, counted("Sheet2!B3"), "#Sheet2!B3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Flags);
    const std::string link =
        Record(0x01B8, LE16(0) + LE16(0) + LE16(0) + LE16(0) + std::string(16, '\0') + LE32(2) + LE32(c.Flags) + c.Body);
    TsWorkbook workbook;
    ReadBytesWith<TsSpreadBIFF8Reader>(workbook, Container(Workbook8("", {Label8(0, 0, "go") + link})));
    TsWorksheet* s = workbook.WorksheetAt(0);
    EXPECT_EQ(s->ReadHyperlink(s->LookupCell(0, 0)).Target, c.Target);
  }
}

// A sheet name the workbook cannot take is made valid and logged; every
// sheet loads.
// A link over a range (a merged cell, a selection) gives none of its empty
// cells a text, its tip's record neither; a link of one empty cell shows
// its address.
TEST(BIFF8ReaderTest, ALinkOverARangeGivesItsEmptyCellsNoText) {
  const auto utf16 = [](const std::string& ascii) {
    std::string s;
    for (char c : ascii) s += std::string{c, '\0'};
    return s + std::string(2, '\0');
  };
  const auto link = [&](uint16_t row, uint16_t col1, uint16_t col2) {
    return Record(0x01B8, LE16(row) + LE16(row) + LE16(col1) + LE16(col2) + std::string(16, '\0') + LE32(2) +
                              LE32(0x08) + LE32(7) + utf16("Target"));
  };
  const std::string sheet = Label8(0, 0, "Click") + link(0, 0, 2) +
                            Record(0x0800, LE16(0x0800) + LE16(0) + LE16(0) + LE16(0) + LE16(2) + utf16("tip")) +
                            link(2, 0, 0);
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadBIFF8Reader>(workbook, Container(Workbook8(XF8(0), {sheet})));
  TsWorksheet* s = workbook.WorksheetAt(0);
  EXPECT_EQ(Text(s, 0, 0), "Click");
  for (uint32_t col : {1u, 2u}) {
    EXPECT_EQ(Text(s, 0, col), "") << col;
    EXPECT_EQ(s->ReadHyperlink(s->LookupCell(0, col)).Target, "#Target") << col;
    EXPECT_EQ(s->ReadHyperlink(s->LookupCell(0, col)).Tooltip, "tip") << col;
  }
  EXPECT_EQ(Text(s, 2, 0), "Target");
}

TEST(BIFF8ReaderTest, InvalidSheetNamesAreMadeValid) {
  const char* names[] = {"a/b", "", "A*B", "Plain"};
  std::string stream = BOF8(0x0005);
  for (const std::string name : names)
    stream += Record(0x0085, LE32(0) + Bytes({0, 0, static_cast<int>(name.size()), 0}) + name);
  stream += EOFRecord();
  for (size_t i = 0; i < std::size(names); ++i)
    stream += BOF8(0x0010) + Record(0x0203, Cell(0, 0, 0) + LEDouble(static_cast<double>(i))) + EOFRecord();
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadBIFF8Reader>(workbook, Container(stream));
  const char* expected[] = {"a_b", "Sheet2", "A_B1", "Plain"};
  ASSERT_EQ(workbook.SheetCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(workbook.WorksheetAt(i)->Name(), expected[i]);
    EXPECT_EQ(Text(workbook.WorksheetAt(i), 0, 0), std::to_string(i));
  }
  ASSERT_EQ(workbook.ErrorMsg().Count(), 3);
  EXPECT_EQ(workbook.ErrorMsg()[1], "Sheet name \"\" is not valid: the sheet is named \"Sheet2\".");
}

TEST(BIFF8ReaderTest, MergedRangesAreCappedAtTheSheetsColumns) {
  const std::string merged = Record(0x00E5, LE16(3) + LE16(0) + LE16(1) + LE16(0) + LE16(2) +  // A1:C2
                                                LE16(5) + LE16(5) + LE16(200) + LE16(60000) +    // beyond IV
                                                LE16(7) + LE16(7) + LE16(300) + LE16(400));      // wholly beyond
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadBIFF8Reader>(
      workbook, Container(Workbook8("", {Label8(0, 0, "a") + Label8(5, 200, "b") + merged})));
  TsWorksheet* s = workbook.WorksheetAt(0);
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(s->FindMergedRange(s->LookupCell(0, 0), r1, c1, r2, c2));
  EXPECT_EQ((std::vector<uint32_t>{r1, c1, r2, c2}), (std::vector<uint32_t>{0, 0, 1, 2}));
  ASSERT_TRUE(s->FindMergedRange(s->LookupCell(5, 200), r1, c1, r2, c2));
  EXPECT_EQ(c2, 255u);
  EXPECT_EQ(s->MergedCells().Count(), 2u);
}

// The number format an XF names is looked up when a cell first uses the XF:
// a FORMAT record after the XF records counts, a format the file does not
// define troubles no read whose cells do not use it, and one a cell uses is
// logged with the record and the cell and shows the value as General.
TEST(BIFFReaderTest, FormatsOfAnXFAreLookedUpWhereACellUsesThem) {
  const std::string undefined = "The XF record 1 (used first by cell A1 of sheet \"Sheet1\") names the number format %d, "
                                "which the file does not define: its cells show their values as General.";
  const auto number8 = [](uint16_t xf) { return Record(0x0203, Cell(0, 0, xf) + LEDouble(3.5)); };
  const struct {
    const char* Name;
    std::string File;
    bool Biff2;
    const char* Shown;
    std::string Logged;
  } cases[] = {
      {"an undefined format no cell uses", Container(Workbook8(XF8(0) + XF8(65535), {number8(0)})), false, "3.5", ""},
      {"an undefined format a cell uses", Container(Workbook8(XF8(0) + XF8(65535), {number8(1)})), false, "3.5",
       Format(undefined, 65535)},
      {"a FORMAT record after its XF", Container(Workbook8(XF8(0) + XF8(200) + Format8(200, "0.000"), {number8(1)})),
       false, "3.500", ""},
      {"Excel 2.1: an undefined format no cell uses", BOF2() + XF2(0) + XF2(3) + Record(0x0003, Cell2(0, 0, 0) + LEDouble(3.5)),
       true, "3.5", ""},
      {"Excel 2.1: an undefined format a cell uses", BOF2() + XF2(0) + XF2(3) + Record(0x0003, Cell2(0, 0, 1) + LEDouble(3.5)),
       true, "3.5",
       "The XF record 1 (used first by cell A1 of sheet \"Sheet\") names the number format 3, which the file does not "
       "define: its cells show their values as General."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TsWorkbook workbook;
    if (c.Biff2) ReadBytesWith<TsSpreadBIFF2Reader>(workbook, c.File);
    else ReadBytesWith<TsSpreadBIFF8Reader>(workbook, c.File);
    EXPECT_EQ(Text(workbook.WorksheetAt(0), 0, 0), c.Shown);
    EXPECT_EQ(workbook.ErrorMsg().Text(), c.Logged.empty() ? "" : c.Logged + "\r\n");
  }
}

TEST(BIFF8ReaderTest, DamagedFilesFailWithTheirMessage) {
  const std::string good = Workbook8(XF8(0), {Record(0x0203, Cell(0, 0, 0) + LEDouble(1))});
  const struct {
    const char* Name;
    std::string File;
    const char* Message;
  } cases[] = {
      {"cut in a record", Container(good.substr(0, good.size() - 10)),
       "File structure error in record 0x0203 at position 86: the record runs past the end of the workbook stream "
       "(98 bytes)."},
      {"cut in a header", Container(good.substr(0, good.size() - 2)),
       "File structure error at position 104: the workbook stream (106 bytes) ends inside a record header."},
      {"empty stream", Container(""),
       "The stream \"Workbook\" of the compound file is empty or cannot be read whole: it holds no record."},
      {"no workbook stream", Container(good, "Book"), "Unable to open /Workbook"},
      {"not a container", good, "Unable to open /Workbook"},
      {"unknown date mode", Container(Workbook8(Record(0x0022, LE16(2)), {})),
       "Error reading file. Got unknown date mode number 2."},
      {"string without its CONTINUE",
       Container(Workbook8("", {Record(0x0204, Cell(0, 0, 0) + LE16(10) + Bytes({0}) + "abc") + EOFRecord()})),
       "File structure error at position 78: a text runs on past its record, but the record there is 0x000A, not "
       "CONTINUE (0x003C)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TsWorkbook workbook;
    EXPECT_EQ(ErrorOf([&] { ReadBytesWith<TsSpreadBIFF8Reader>(workbook, c.File); }), c.Message);
  }
}

// A shared-string index past the table leaves its cell empty, logged with
// the cell and the index as the file holds it; the rest of the workbook
// loads, as in an xlsx.
TEST(BIFF8ReaderTest, ASharedStringIndexPastTheTableIsLoggedAndTheRestLoads) {
  const struct {
    const char* Name;
    std::string Globals;
    uint32_t Index;
    const char* Logged;
  } cases[] = {
      {"one past the table", SSTRecords({u"a"}), 1,
       "Error reading cell Sheet1!B1: it refers to shared string 1, but the shared string table (SST) holds 1; the "
       "cell is left empty."},
      {"the largest index", SSTRecords({u"a"}), 0xFFFFFFFF,
       "Error reading cell Sheet1!B1: it refers to shared string 4294967295, but the shared string table (SST) holds "
       "1; the cell is left empty."},
      {"no table", "", 0,
       "Error reading cell Sheet1!B1: it refers to shared string 0, but the shared string table (SST) holds 0; the "
       "cell is left empty."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TsWorkbook workbook;
    ReadBytesWith<TsSpreadBIFF8Reader>(
        workbook, Container(Workbook8(c.Globals, {Record(0x0203, Cell(0, 0, 0) + LEDouble(1)) +
                                                  Record(0x00FD, Cell(0, 1, 0) + LE32(c.Index)) +
                                                  Record(0x0203, Cell(1, 0, 0) + LEDouble(2))})));
    TsWorksheet* sheet = workbook.WorksheetAt(0);
    EXPECT_EQ(Text(sheet, 0, 0), "1");
    EXPECT_EQ(sheet->LookupCell(0, 1), nullptr);
    EXPECT_EQ(Text(sheet, 1, 0), "2");
    EXPECT_EQ(workbook.ErrorMsg().Text(), std::string(c.Logged) + "\r\n");
  }
}

// A text that cells share counts at each cell beyond the first against the
// read's limit of the text a sheet's cells hold: past it the read fails
// naming the cell, before the text is stored there. A text the file writes
// for one cell counts nothing, however many such cells the sheet holds.
TEST(BIFF8ReaderTest, ASharedTextCountsAtEachFurtherCellAgainstTheSheetsTextLimit) {
  const auto utf16 = [](const std::string& ascii) {
    std::string s;
    for (char c : ascii) s += std::string{c, '\0'};
    return s + std::string(2, '\0');
  };
  // A link of cells (0, col1) to (0, col2) to "#abcdefghi", 10 bytes.
  const auto link = [&](uint16_t col1, uint16_t col2) {
    return Record(0x01B8, LE16(0) + LE16(0) + LE16(col1) + LE16(col2) + std::string(16, '\0') + LE32(2) + LE32(0x08) +
                              LE32(10) + utf16("abcdefghi"));
  };
  const auto cells = [](uint16_t k, const std::function<std::string(uint16_t)>& cell) {
    std::string records;
    for (uint16_t col = 0; col < k; ++col) records += cell(col);
    return records;
  };
  const auto sst = [](uint16_t k) {
    std::vector<std::u16string> strings;
    for (uint16_t i = 0; i < k; ++i) strings.push_back(u"abcdefgh" + std::u16string{char16_t(u'a' + i / 10), char16_t(u'0' + i % 10)});
    return SSTRecords(strings);
  };
  const struct {
    const char* Name;
    std::function<std::string(uint16_t)> Book;  // with k cells of row 1
    const char* Refused;  // the cell past the limit with 11 cells; none: they load
  } cases[] = {
      {"one shared string in every cell",
       [&](uint16_t k) {
         return Workbook8(SSTRecords({u"abcdefghij"}),
                          {cells(k, [](uint16_t col) { return Record(0x00FD, Cell(0, col, 0) + LE32(0)); })});
       },
       "K1"},
      {"a link over the row",
       [&](uint16_t k) {
         return Workbook8("", {cells(k, [](uint16_t col) { return Label8(0, col, "go"); }) + link(0, k - 1)});
       },
       "K1"},
      {"a link at each cell, one tip over the row",
       [&](uint16_t k) {
         return Workbook8("", {cells(k, [&](uint16_t col) { return Label8(0, col, "go") + link(col, col); }) +
                               Record(0x0800, LE16(0x0800) + LE16(0) + LE16(0) + LE16(0) + LE16(k - 1) +
                                                  utf16("abcdefghij"))});
       },
       "K1"},
      {"a shared string of its own in every cell",
       [&](uint16_t k) {
         return Workbook8(sst(k), {cells(k, [](uint16_t col) { return Record(0x00FD, Cell(0, col, 0) + LE32(col)); })});
       },
       nullptr},
      {"a text in every cell",
       [&](uint16_t k) {
         return Workbook8("", {cells(k, [&](uint16_t col) { return Label8(0, col, "abcdefghij") + link(col, col); })});
       },
       nullptr},
  };
  TsReadLimits limits;
  limits.MaxSheetTextBytes = 90;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetDefaultReadLimits(limits);
    TsWorkbook loaded, eleven;
    const std::string fits = ErrorOf([&] { ReadBytesWith<TsSpreadBIFF8Reader>(loaded, Container(c.Book(10))); });
    const std::string beyond = ErrorOf([&] { ReadBytesWith<TsSpreadBIFF8Reader>(eleven, Container(c.Book(11))); });
    SetDefaultReadLimits(TsReadLimits());
    EXPECT_EQ(fits, "(no error)");
    EXPECT_EQ(loaded.WorksheetAt(0)->CellTextBytes(), c.Refused ? 90u : 0u);
    if (c.Refused) {
      EXPECT_EQ(beyond, std::string("The cells of sheet \"Sheet1\" hold more than 90 bytes of text, the read limit, "
                                    "once cell ") + c.Refused + " is read.");
      continue;
    }
    EXPECT_EQ(beyond, "(no error)");
    TsWorksheet* sheet = eleven.WorksheetAt(0);
    EXPECT_EQ(sheet->Cells().Count(), 11u);
    EXPECT_EQ(sheet->CellTextBytes(), 0u);
    EXPECT_EQ(Text(sheet, 0, 10), std::string(c.Name) == "a text in every cell" ? "abcdefghij" : "abcdefghb0");
  }
}

// A shared string with formatting runs, shown by every cell of two sheets,
// is held once: each cell shows it with its runs, from the same text and
// the same runs, and each copy beyond the first counts against its sheet's
// text limit.
TEST(BIFF8ReaderTest, ASharedStringWithRunsIsHeldOnceForAllItsCells) {
  const std::string text = "bold text";
  // One string of 9 compressed characters with one run (its 5th character
  // on, font 0).
  const std::string sst =
      Record(0x00FC, LE32(20) + LE32(1) + LE16(9) + Bytes({0x08}) + LE16(1) + text + LE16(5) + LE16(0));
  std::string cells;
  for (uint16_t col = 0; col < 10; ++col) cells += Record(0x00FD, Cell(0, col, 0) + LE32(0));
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadBIFF8Reader>(workbook, Container(Workbook8(sst, {cells, cells})));
  ASSERT_EQ(workbook.SheetCount(), 2);
  const TCell* first = workbook.WorksheetAt(0)->LookupCell(0, 0);
  ASSERT_NE(first, nullptr);
  const TsRichTextParams& runs = workbook.WorksheetAt(0)->CellRichTextParams(*first);
  ASSERT_EQ(runs.size(), 1u);
  for (int i = 0; i < 2; ++i) {
    TsWorksheet* sheet = workbook.WorksheetAt(i);
    for (uint32_t col = 0; col < 10; ++col) {
      SCOPED_TRACE(std::to_string(i) + "," + std::to_string(col));
      const TCell* cell = sheet->LookupCell(0, col);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(sheet->GetDisplayText(cell), text);
      EXPECT_EQ(cell->Text().data(), first->Text().data());
      EXPECT_EQ(&sheet->CellRichTextParams(*cell), &runs);
    }
  }
  const uint64_t copy = text.size() + TsWorksheet::RunBytes(1);
  EXPECT_EQ(workbook.WorksheetAt(0)->CellTextBytes(), 9 * copy);
  EXPECT_EQ(workbook.WorksheetAt(1)->CellTextBytes(), 10 * copy);
}

// --- Excel 5 ---

namespace {

std::string BOF5(uint16_t type) { return Record(0x0809, LE16(0x0500) + LE16(type) + LE32(0)); }
std::string Label5(uint16_t row, uint16_t col, const std::string& bytes) {
  return Record(0x0204, Cell(row, col, 0) + LE16(static_cast<uint16_t>(bytes.size())) + bytes);
}
std::string Book5(const std::string& globals, const std::string& sheetName, const std::string& sheet) {
  return BOF5(0x0005) + globals +
         Record(0x0085, LE32(0) + Bytes({0, 0, static_cast<int>(sheetName.size())}) + sheetName) + EOFRecord() +
         BOF5(0x0010) + sheet + EOFRecord();
}

}  // namespace

TEST(BIFF5ReaderTest, ByteStringsFollowTheCodePage) {
  const std::string cyrillic = Bytes({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2});  // "Привет" in cp1251
  const std::string utf16 = Bytes({0x1F, 0x04, 0x40, 0x04});                  // "Пр" in UTF-16LE
  const struct {
    const char* Name;
    std::string Globals, SheetName, Bytes;
    const char *ShownName, *Shown;
  } cases[] = {
      {"cp1251", Record(0x0042, LE16(1251)), cyrillic, cyrillic, "Привет", "Привет"},
      {"no code page: UTF-8 as it is", "", "Sheet", "Grüße", "Sheet", "Grüße"},
      {"no code page: other bytes in the system's code page", "", "K\xF6ln", Bytes({'K', 0xF6, 'l', 'n'}), "Köln",
       "Köln"},
      {"Japanese (932)", Record(0x0042, LE16(932)), Bytes({0x8A, 0xBF, 0x8E, 0x9A, 0x96, 0xBC}),
       Bytes({0x8A, 0xBF, 0x8E, 0x9A, 0x96, 0xBC, 0x82, 0xCC, 0x83, 0x65, 0x83, 0x58, 0x83, 0x67}), "漢字名",
       "漢字名のテスト"},
      {"Simplified Chinese (936)", Record(0x0042, LE16(936)), "Data", Bytes({0xBA, 0xBA, 0xD7, 0xD6}), "Data", "汉字"},
      {"Korean (949)", Record(0x0042, LE16(949)), "Data", Bytes({0xC7, 0xD1, 0xB1, 0xDB}), "Data", "한글"},
      {"Traditional Chinese (950)", Record(0x0042, LE16(950)), "Data", Bytes({0xBA, 0x7E, 0xA6, 0x72}), "Data", "漢字"},
      {"Korean Johab (1361)", Record(0x0042, LE16(1361)), "Data", Bytes({0xD0, 0x65, 0x8B, 0x69}), "Data", "한글"},
      {"Greek DOS (737)", Record(0x0042, LE16(737)), "Data", Bytes({0x84, 0xA2, 0xA2, 0xE1, 0x9B, 0x98}), "Data",
       "Ελλάδα"},
      {"Greek DOS (869)", Record(0x0042, LE16(869)), "Data", Bytes({0xA8, 0xE5, 0xE5, 0x9B, 0xDD, 0xD6}), "Data",
       "Ελλάδα"},
      {"Macintosh Roman (10000)", Record(0x0042, LE16(10000)), "Data", Bytes({0x43, 0x61, 0x66, 0x8E}), "Data", "Café"},
      {"Macintosh Roman (0x8000)", Record(0x0042, LE16(0x8000)), Bytes({0x53, 0x74, 0x72, 0x61, 0xA7, 0x65}), "x",
       "Straße", "x"},
      {"Macintosh Cyrillic (10007)", Record(0x0042, LE16(10007)), "Data",
       Bytes({0x8F, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2}), "Data", "Привет"},
      {"UTF-8 (65001), damaged", Record(0x0042, LE16(65001)), "Data", Bytes({'a', 0xFF}), "Data", "a\uFFFD"},
      {"code page 1200, 8-bit ASCII", Record(0x0042, LE16(1200)), "Data", "Hello", "Data", "Hello"},
      {"code page 1200, 8-bit Latin-1", Record(0x0042, LE16(1200)), "Data", Bytes({'K', 0xF6, 'l', 'n', 0x21}), "Data",
       "Köln!"},
      {"code page 1200, UTF-16LE", Record(0x0042, LE16(1200)), "Data", utf16, "Data", "Пр"},
      // 8-bit texts of an even number of bytes stay 8-bit, as office programs read them.
      {"code page 1200, 8-bit Latin-1 of even length", Record(0x0042, LE16(1200)),
       Bytes({'S', 't', 'r', 'a', 0xDF, 'e'}), Bytes({'M', 0xFC, 'l', 'l', 'e', 'r'}), "Straße", "Müller"},
      {"code page 1200, 8-bit Köln", Record(0x0042, LE16(1200)), "Data", Bytes({'K', 0xF6, 'l', 'n'}), "Data", "Köln"},
      // Gnumeric's UTF-16LE of Latin letters, with its zero bytes.
      {"code page 1200, UTF-16LE of Latin letters", Record(0x0042, LE16(1200)), "Data",
       Bytes({'M', 0, 0xFC, 0, 'l', 0, 'l', 0, 'e', 0, 'r', 0}), "Data", "Müller"},
      // A byte-order mark says UTF-16, and is no character of the text.
      {"code page 1200, UTF-16LE after a byte-order mark", Record(0x0042, LE16(1200)),
       Bytes({0xFF, 0xFE, 'D', 0, 'a', 0, 't', 0, 'a', 0}), Bytes({0xFF, 0xFE, 'M', 0, 0xFC, 0, 'l', 0}), "Data",
       "Mül"},
      {"code page 1200, UTF-16LE of Chinese after a byte-order mark", Record(0x0042, LE16(1200)), "Data",
       Bytes({0xFF, 0xFE, 0x2D, 0x4E, 0x87, 0x65}), "Data", "中文"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TsWorkbook workbook;
    ReadBytesWith<TsSpreadBIFF5Reader>(workbook,
                                       Container(Book5(c.Globals, c.SheetName, Label5(0, 0, c.Bytes)), "Book"));
    TsWorksheet* s = workbook.WorksheetAt(0);
    EXPECT_EQ(s->Name(), c.ShownName);
    EXPECT_EQ(Text(s, 0, 0), c.Shown);
  }
}

// A code page no converter knows would load its texts as bytes that are no
// text: the file is refused naming it. Excel 97-2003 texts are UTF-16
// whatever their code page says.
TEST(BIFF5ReaderTest, ACodePageThatCannotBeConvertedRefusesTheFile) {
  TsWorkbook workbook;
  EXPECT_EQ(ErrorOf<ESpreadsheetReadError>([&] {
              ReadBytesWith<TsSpreadBIFF5Reader>(
                  workbook, Container(Book5(Record(0x0042, LE16(10001)), "Data", Label5(0, 0, "x")), "Book"));
            }),
            "The workbook's texts are in the code page 10001, which cannot be converted to UTF-8 on this system.");
  TsWorkbook book8;
  ReadBytesWith<TsSpreadBIFF8Reader>(book8, Container(Workbook8(Record(0x0042, LE16(10001)) + XF8(0), {""})));
  EXPECT_EQ(book8.SheetCount(), 1);
}

TEST(BIFF5ReaderTest, NoteContinuedInLaterRecordsBecomesOneComment) {
  const std::string text(3000, 'n');
  const std::string sheet = Label5(2, 1, "x") +
                            Record(0x001C, LE16(2) + LE16(1) + LE16(3000) + text.substr(0, 2048)) +
                            Record(0x001C, LE16(0xFFFF) + LE16(0) + LE16(952) + text.substr(2048));
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadBIFF5Reader>(workbook, Container(Book5("", "Notes", sheet), "Book"));
  TsWorksheet* s = workbook.WorksheetAt(0);
  EXPECT_EQ(s->ReadComment(s->LookupCell(2, 1)), text);
}

// An Excel 5 record holds 2080 bytes at most: a longer text goes on in the
// CONTINUE records after its LABEL or STRING record. Texts the records end
// before keep the bytes there are, logged; the cells after them load.
TEST(BIFF5ReaderTest, TextsGoOnInContinueRecords) {
  const std::string text(3000, 't');
  const std::string sheetStart = BOF5(0x0005) + Record(0x0085, LE32(0) + Bytes({0, 0, 6}) + "Sheet1") + EOFRecord() +
                                 BOF5(0x0010);
  const std::string label = Record(0x0204, Cell(0, 0, 0) + LE16(3000) + text.substr(0, 2072));
  const std::string number = Record(0x0203, Cell(1, 0, 0) + LEDouble(7));
  const struct {
    const char* Name;
    std::string Stream;
    size_t Length;  // of A1's text
    const char* Logged;
  } cases[] = {
      {"LABEL and two CONTINUE records",
       sheetStart + label + Record(0x003C, text.substr(2072, 900)) + Record(0x003C, text.substr(2972)) + number +
           EOFRecord(),
       3000, nullptr},
      {"formula result in a STRING and a CONTINUE record",
       sheetStart + Formula(0, 0, 0, Bytes({0, 0, 0, 0, 0, 0, 0xFF, 0xFF})) +
           Record(0x0207, LE16(3000) + text.substr(0, 2078)) + Record(0x003C, text.substr(2078)) + number +
           EOFRecord(),
       3000, nullptr},
      {"the next record is not a CONTINUE record",
       sheetStart + label + Record(0x003C, text.substr(2072, 900)) + number + EOFRecord(), 2972,
       "Sheet \"Sheet1\", cell A1: the text ends after 2972 of its 3000 bytes; the cell holds the part the file has."},
      {"a CONTINUE record cut by the end of the stream",
       sheetStart + number + label + LE16(0x003C) + LE16(928) + text.substr(2072, 100), 2072,
       "Sheet \"Sheet1\", cell A1: the text ends after 2072 of its 3000 bytes; the cell holds the part the file has."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TsWorkbook workbook;
    ReadBytesWith<TsSpreadBIFF5Reader>(workbook, Container(c.Stream, "Book"));
    TsWorksheet* s = workbook.WorksheetAt(0);
    EXPECT_EQ(Text(s, 0, 0), text.substr(0, c.Length));
    EXPECT_EQ(Text(s, 1, 0), "7");
    if (c.Logged) {
      ASSERT_EQ(workbook.ErrorMsg().Count(), 1);
      EXPECT_EQ(workbook.ErrorMsg()[0], c.Logged);
    } else {
      EXPECT_EQ(workbook.ErrorMsg().Count(), 0);
    }
  }
}

// A double-byte character the text cuts short, or bytes its code page does
// not define, show as U+FFFD, and the log names the cell, in LABEL, RSTRING
// and STRING records of Excel 5 and 2.1.
TEST(BIFF5ReaderTest, ACutOrInvalidDoubleByteCharacterIsLoggedWithItsCell) {
  const std::string cp932 = Record(0x0042, LE16(932));
  const std::string cut = Bytes({0x8A, 0xBF, 0x8E});            // "漢" and the first byte of "字"
  const std::string invalid = Bytes({0x8A, 0xBF, 0x81, 0x20, 0x81, 0x20});  // "漢", two lead bytes without a trail
  const auto label2 = [](uint16_t row, const std::string& bytes) {
    return Record(0x0004, Cell2(row, 0, 0) + Bytes({static_cast<int>(bytes.size())}) + bytes);
  };
  const std::string formula2 =
      Record(0x0006, Cell2(2, 0, 0) + Bytes({0, 0, 0, 0, 0, 0, 0xFF, 0xFF}) + Bytes({0}) + Bytes({0x1E, 1, 0}));
  const std::string one = "1 byte sequence of the text is no character of the code page 932 (a double-byte character "
                          "cut short or invalid); the cell shows it as U+FFFD.";
  const std::string two = "2 byte sequences of the text are no characters of the code page 932 (a double-byte "
                          "character cut short or invalid); the cell shows each as U+FFFD.";
  const struct {
    const char* Name;
    bool Excel5;
    std::string Sheet;
    std::vector<std::string> Shown;  // rows 0 to 3 of column A
    std::vector<std::string> Logged;
  } cases[] = {
      {"Excel 5: LABEL, RSTRING, STRING", true,
       Label5(0, 0, cut) + Record(0x00D6, Cell(1, 0, 0) + LE16(6) + invalid + Bytes({0})) +
           Formula(2, 0, 0, Bytes({0, 0, 0, 0, 0, 0, 0xFF, 0xFF})) + Record(0x0207, LE16(3) + cut) +
           Label5(3, 0, Bytes({0x8A, 0xBF, 0x8E, 0x9A})),
       {"漢\uFFFD", "漢\uFFFD \uFFFD ", "漢\uFFFD", "漢字"},
       {"Sheet \"Data\", cell A1: " + one, "Sheet \"Data\", cell A2: " + two, "Sheet \"Data\", cell A3: " + one}},
      {"Excel 2.1: LABEL, STRING", false,
       label2(0, cut) + label2(1, invalid) + formula2 + Record(0x0207, Bytes({3}) + cut) +
           label2(3, Bytes({0x8A, 0xBF, 0x8E, 0x9A})),
       {"漢\uFFFD", "漢\uFFFD \uFFFD ", "漢\uFFFD", "漢字"},
       {"Sheet \"Sheet\", cell A1: " + one, "Sheet \"Sheet\", cell A2: " + two, "Sheet \"Sheet\", cell A3: " + one}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TsWorkbook workbook;
    if (c.Excel5)
      ReadBytesWith<TsSpreadBIFF5Reader>(workbook, Container(Book5(cp932, "Data", c.Sheet), "Book"));
    else
      ReadBytesWith<TsSpreadBIFF2Reader>(workbook, BOF2() + cp932 + XF2(0) + c.Sheet + EOFRecord());
    TsWorksheet* s = workbook.WorksheetAt(0);
    for (size_t row = 0; row < c.Shown.size(); ++row)
      EXPECT_EQ(Text(s, static_cast<uint32_t>(row), 0), c.Shown[row]) << "row " << row;
    std::vector<std::string> logged;
    for (int i = 0; i < workbook.ErrorMsg().Count(); ++i) logged.push_back(workbook.ErrorMsg()[i]);
    EXPECT_EQ(logged, c.Logged);
  }
}

// Excel 5 built-in names: a 3-D area inside the workbook names its sheets; one
// through the external-sheet list names another book and is dropped.
TEST(BIFF5ReaderTest, BuiltInNamesReadTheirSheetReferences) {
  TFormulaEngineScope engine;
  const auto name = [](char code, const std::string& formula) {
    return Record(0x0018, LE16(0x20) + Bytes({0, 1}) + LE16(static_cast<uint16_t>(formula.size())) + LE16(0) +
                              LE16(1) + LE32(0) + std::string(1, code) + formula);
  };
  const std::string area = LE16(0) + LE16(9) + Bytes({0, 2});  // A1:C10
  const std::string globals =
      Record(0x0016, LE16(1)) + Record(0x0017, Bytes({5, 3}) + "Other") +
      name(6, Bytes({0x3B}) + LE16(0xFFFF) + std::string(8, '\0') + LE16(0) + LE16(0) + area) +
      name(7, Bytes({0x3B}) + LE16(1) + std::string(12, '\0') + area);
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadBIFF5Reader>(workbook, Container(Book5(globals, "Sheet1", ""), "Book"));
  const TsPageLayout& layout = workbook.WorksheetAt(0)->PageLayout();
  ASSERT_EQ(layout.PrintRanges.size(), 1u);
  EXPECT_EQ(layout.PrintRanges[0], (TsCellRange{0, 0, 9, 2}));
  EXPECT_EQ(layout.RepeatedRows.FirstIndex, 0xFFFFFFFFu);
  EXPECT_EQ(layout.RepeatedCols.FirstIndex, 0xFFFFFFFFu);
  EXPECT_NE(workbook.ErrorMsg().IndexOf("External links are not supported."), -1);
}

// A NUL character of a text is left out, and the log names the cell, in
// every version: a shared string (at each cell that uses it) and a label.
TEST(BIFFReadersTest, NulCharactersAreLeftOutAndTheCellNamed) {
  {
    const std::string sst = SSTRecords({std::u16string(u"al\0pha", 6), u"plain"});
    const std::string sheet = Record(0x00FD, Cell(0, 0, 0) + LE32(0)) + Record(0x00FD, Cell(0, 1, 0) + LE32(1)) +
                              Record(0x00FD, Cell(1, 0, 0) + LE32(0)) + Label8(1, 1, std::string("la\0bel", 6));
    TsWorkbook workbook;
    ReadBytesWith<TsSpreadBIFF8Reader>(workbook, Container(Workbook8(XF8(0) + sst, {sheet})));
    TsWorksheet* s = workbook.WorksheetAt(0);
    EXPECT_EQ(Text(s, 0, 0), "alpha");
    EXPECT_EQ(Text(s, 0, 1), "plain");
    EXPECT_EQ(Text(s, 1, 0), "alpha");
    EXPECT_EQ(Text(s, 1, 1), "label");
    ASSERT_EQ(workbook.ErrorMsg().Count(), 3);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(workbook.ErrorMsg()[i], std::string("Error reading cell Sheet1!") + (i == 0 ? "A1" : i == 1 ? "A2" : "B2") +
                                            ": its text holds a NUL character, which is left out.");
  }
  {
    TsWorkbook workbook;
    ReadBytesWith<TsSpreadBIFF5Reader>(workbook, Container(Book5("", "Data", Label5(0, 0, std::string("nu\0l", 4))), "Book"));
    EXPECT_EQ(Text(workbook.WorksheetAt(0), 0, 0), "nul");
    ASSERT_EQ(workbook.ErrorMsg().Count(), 1);
    EXPECT_EQ(workbook.ErrorMsg()[0], "Error reading cell Data!A1: its text holds a NUL character, which is left out.");
  }
  {
    TsWorkbook workbook;
    ReadBytesWith<TsSpreadBIFF2Reader>(
        workbook, BOF2() + XF2(0) + Record(0x0004, Cell2(0, 1, 0) + Bytes({4}) + std::string("a\0bc", 4)) + EOFRecord());
    EXPECT_EQ(Text(workbook.WorksheetAt(0), 0, 1), "abc");
    ASSERT_EQ(workbook.ErrorMsg().Count(), 1);
    EXPECT_EQ(workbook.ErrorMsg()[0], "Error reading cell Sheet!B1: its text holds a NUL character, which is left out.");
  }
}

// --- Excel 2.1 ---

TEST(BIFF2ReaderTest, EveryCellKindShowsItsText) {
  const std::string file =
      BOF2() + Font2("Arial") + Format2("General") + Format2("0.00") + Format2("yyyy-mm-dd") +
      Format2("\"Name: \"@") + XF2(0) + XF2(1) + XF2(2) + XF2(3) + Record(0x0044, LE16(2)) +
      Record(0x0002, Cell2(0, 0, 0) + LE16(65535)) + Record(0x0003, Cell2(0, 1, 1) + LEDouble(2.5)) +
      Record(0x0003, Cell2(0, 2, 63) + LEDouble(45356)) +  // XF of the IXFE record
      Record(0x0004, Cell2(1, 0, 0) + Bytes({5}) + "hello") + Record(0x0005, Cell2(1, 1, 0) + Bytes({0, 0})) +
      Record(0x0005, Cell2(1, 2, 0) + Bytes({0x24, 1})) +
      Record(0x0006, Cell2(2, 0, 0) + Bytes({0, 0, 0, 0, 0, 0, 0xFF, 0xFF}) + Bytes({0}) + Bytes({0x1E, 1, 0})) +
      Record(0x0007, Bytes({4}) + "text") +  // the STRING record of Excel 2.1
      Record(0x0006, Cell2(2, 1, 0) + LEDouble(7) + Bytes({0})) + Record(0x0001, Cell2(3, 0, 0)) +
      Record(0x0004, Cell2(4, 0, 3) + Bytes({3}) + "ASC") + EOFRecord();
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadBIFF2Reader>(workbook, file);
  ASSERT_EQ(workbook.SheetCount(), 1);
  TsWorksheet* s = workbook.WorksheetAt(0);
  EXPECT_EQ(s->Name(), "Sheet");
  const struct {
    uint32_t Row, Col;
    const char* Shown;
  } cases[] = {{0, 0, "65535"}, {0, 1, "2.50"}, {0, 2, "2024-03-05"}, {1, 0, "hello"}, {1, 1, "FALSE"},
               {1, 2, "#NUM!"}, {2, 0, "text"}, {2, 1, "7"},          {3, 0, ""},
               // A format's text section dresses the text.
               {4, 0, "Name: ASC"}};
  for (const auto& c : cases) EXPECT_EQ(Text(s, c.Row, c.Col), c.Shown) << c.Row << "," << c.Col;
}

// Excel 2.1 byte strings (texts, number formats, font names) follow the
// code page as Excel 5's do.
TEST(BIFF2ReaderTest, ByteStringsFollowTheCodePage) {
  const struct {
    const char* Name;
    std::string CodePage, Font, Label, Format;
    const char *ShownFont, *Shown, *ShownNumber;
  } cases[] = {
      {"Japanese (932)", Record(0x0042, LE16(932)), Bytes({0x82, 0x6C, 0x82, 0x72}), Bytes({0x8A, 0xBF, 0x8E, 0x9A}),
       "0\"" + Bytes({0x89, 0x7E}) + "\"", "ＭＳ", "漢字", "5円"},
      {"no code page", "", "Arial", Bytes({'K', 0xF6, 'l', 'n'}), "0\" \xA3\"", "Arial", "Köln", "5 £"},
      {"code page 1200, 8-bit texts of even length", Record(0x0042, LE16(1200)), "Arial",
       Bytes({'M', 0xFC, 'l', 'l', 'e', 'r'}), "0\" \xA3\xA3\"", "Arial", "Müller", "5 ££"},
      {"code page 1200, UTF-16LE after a byte-order mark", Record(0x0042, LE16(1200)), "Arial",
       Bytes({0xFF, 0xFE, 'M', 0, 0xFC, 0, 'l', 0}), "0", "Arial", "Mül", "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = BOF2() + c.CodePage + Font2(c.Font) + Format2(c.Format) + XF2(0) +
                             Record(0x0004, Cell2(0, 0, 0) + Bytes({static_cast<int>(c.Label.size())}) + c.Label) +
                             Record(0x0003, Cell2(0, 1, 0) + LEDouble(5)) + EOFRecord();
    TsWorkbook workbook;
    ReadBytesWith<TsSpreadBIFF2Reader>(workbook, file);
    TsWorksheet* s = workbook.WorksheetAt(0);
    EXPECT_EQ(workbook.FontAt(0)->FontName, c.ShownFont);
    EXPECT_EQ(Text(s, 0, 0), c.Shown);
    EXPECT_EQ(Text(s, 0, 1), c.ShownNumber);
  }
  TsWorkbook workbook;
  EXPECT_EQ(ErrorOf<ESpreadsheetReadError>([&] {
              ReadBytesWith<TsSpreadBIFF2Reader>(workbook, BOF2() + Record(0x0042, LE16(10001)) + EOFRecord());
            }),
            "The workbook's texts are in the code page 10001, which cannot be converted to UTF-8 on this system.");
}

// Excel 2.1 formats show times, dates and exponents as those of the other
// containers do (the texts are those Gnumeric and LibreOffice show for the
// same values and formats in numformat-files/times.xlsx and seconds.xlsx,
// and Gnumeric for years.xlsx and serials1900.xlsx: years of three and more
// 'y', sections chosen on serials before 1900-03-01).
TEST(BIFF2ReaderTest, TimesDatesAndExponentsShowAsInTheOtherContainers) {
  const struct {
    const char* Format;
    double Value;
    const char* Shown;
  } cases[] = {
      {"[ss].000", 2.75, "237600.000"},
      {"[h]:mm:ss", -1, "-24:00:00"},
      {"[mm]:ss.00", -1.5 / 86400, "-00:01.50"},
      {"yyyy-mm-dd hh:mm", -45000.25, "1776-10-14 18:00"},
      {"yyyy-mm-dd hh:mm:ss", 45000 + 86399.914 / 86400, "2023-03-16 00:00:00"},
      {"am/pm h:mm", 0.9993, "PM 11:59"},
      {"h:mm am/pm", 0.25, "6:00 AM"},
      {"#.##E+##", 1234.5678, "1.23E+03"},
      {"0.0E+##", 0.0625, "6.3E-02"},
      {"d mmmm yyy", 38200, "1 August 2004"},
      {"yyyyy-mm-dd", 1234.5678, "1903-05-18"},
      {"[>=45000]yyyy-mm-dd;0.00", 30, "30.00"},
      {"[>=45000]yyyy-mm-dd;0%", 60, "6000%"},
      {"[<31]yyyy-mm-dd;0.00", 30, "1900-01-30"},
      {"[<31]yyyy-mm-dd;0.00", 31, "31.00"},
      {"[>=60]0.00;yyyy-mm-dd hh:mm", 30.25, "1900-01-30 06:00"},
      {"[h]:mm:ss;0", -7.25, "7"},
  };
  std::string formats, xfs, cells;
  uint16_t col = 0;
  for (const auto& c : cases) {
    formats += Format2(c.Format);
    xfs += XF2(col);
    cells += Record(0x0003, Cell2(0, col, col) + LEDouble(c.Value));
    ++col;
  }
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadBIFF2Reader>(workbook, BOF2() + formats + xfs + cells + EOFRecord());
  col = 0;
  for (const auto& c : cases) EXPECT_EQ(Text(workbook.WorksheetAt(0), 0, col++), c.Shown) << c.Format;
}

// Dates of NUMBER and INTEGER records count from 1904-01-01; elapsed times,
// also of two sections, from 0.
TEST(BIFF2ReaderTest, DateSystemOf1904IsHonoured) {
  const std::string file = BOF2() + Record(0x0022, LE16(1)) + Format2("yyyy-mm-dd") + Format2("[h]:mm;-[h]:mm") +
                           XF2(0) + XF2(1) + Record(0x0003, Cell2(0, 0, 0) + LEDouble(1)) +
                           Record(0x0002, Cell2(0, 1, 0) + LE16(2)) + Record(0x0003, Cell2(0, 2, 1) + LEDouble(2.75)) +
                           Record(0x0002, Cell2(0, 3, 1) + LE16(2)) + EOFRecord();
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadBIFF2Reader>(workbook, file);
  EXPECT_EQ(Text(workbook.WorksheetAt(0), 0, 0), "1904-01-02");
  EXPECT_EQ(Text(workbook.WorksheetAt(0), 0, 1), "1904-01-03");
  EXPECT_EQ(Text(workbook.WorksheetAt(0), 0, 2), "66:00");
  EXPECT_EQ(Text(workbook.WorksheetAt(0), 0, 3), "48:00");
}

// A ROW record without cell attributes is 13 bytes long; as the last record
// of a file it must not be read past its end.
TEST(BIFF2ReaderTest, ShortRowRecordIsReadByItsLength) {
  const std::string row = Record(0x0008, LE16(4) + LE16(0) + LE16(1) + LE16(600) + LE16(0) + Bytes({0}) + LE16(0));
  ASSERT_EQ(row.size(), 4u + 13u);
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadBIFF2Reader>(workbook, BOF2() + Record(0x0002, Cell2(4, 0, 0) + LE16(1)) + row);
  const TRow* record = workbook.WorksheetAt(0)->LookupRow(4);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->RowHeightType, rhtCustom);
  EXPECT_NEAR(workbook.ConvertSizeUnits(record->Height, workbook.Units(), suPoints), 30.0, 0.01);
  EXPECT_EQ(record->FormatIndex, 0);
}

TEST(BIFF2ReaderTest, ContentProbeAndDamagedFiles) {
  const auto accepts = [](const std::string& bytes) {
    TsMemoryStream stream(bytes);
    return TsSpreadBIFF2Reader::AcceptsStream(stream);
  };
  EXPECT_TRUE(accepts(Bytes({0x09, 0x00, 0x04, 0x00, 2, 0, 0x10, 0})));
  EXPECT_FALSE(accepts(Bytes({0x09, 0x02, 0x06, 0x00, 0, 0})));
  EXPECT_FALSE(accepts(Bytes({0x09, 0x00, 0x08, 0x00})));
  EXPECT_FALSE(accepts(Bytes({0x09, 0x00})));
  const struct {
    const char* Name;
    std::string File;
    const char* Message;
  } cases[] = {
      {"first record not BOF", Record(0x0002, Cell2(0, 0, 0) + LE16(1)) + BOF2(), "BOF record not found."},
      {"cut in a cell", BOF2() + Record(0x0003, Cell2(0, 0, 0) + LEDouble(1)).substr(0, 12),
       "File structure error in record 0x0003 at position 8: the record runs past the end of the workbook stream (20 "
       "bytes)."},
      {"unknown date mode", BOF2() + Record(0x0022, LE16(7)), "Error reading file. Got unknown date mode number 7."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TsWorkbook workbook;
    EXPECT_EQ(ErrorOf([&] { ReadBytesWith<TsSpreadBIFF2Reader>(workbook, c.File); }), c.Message);
  }
}

// A record shorter than its fields is read within its own length: in a
// sheet it is logged and skipped (the other cells load), elsewhere the file
// fails; the bytes of the next record are never taken for its fields.
TEST(BIFFReadersTest, ShortRecordsAreSkippedInSheetsAndFailElsewhere) {
  const std::string good8 = Record(0x0203, Cell(1, 0, 0) + LEDouble(7));
  const std::string good2 = Record(0x0003, Cell2(1, 0, 0) + LEDouble(7));
  const struct {
    const char* Name;
    int Version;
    std::string File;
    const char* Logged;  // or the read's error when A2 does not load
  } cases[] = {
      {"RK without its value", 8, Container(Workbook8(XF8(0), {Record(0x027E, Cell(0, 0, 0)) + good8})),
       "Sheet \"Sheet1\": record 0x027E at position 86 is shorter than its fields; cell A1 is skipped."},
      {"LABELSST with half an index", 8,
       Container(Workbook8(XF8(0) + SSTRecords({u"a"}), {Record(0x00FD, Cell(0, 0, 0) + LE16(0)) + good8})),
       "Sheet \"Sheet1\": record 0x00FD at position 102 is shorter than its fields; cell A1 is skipped."},
      {"LABEL without its characters", 8,
       Container(Workbook8(XF8(0), {Record(0x0204, Cell(0, 0, 0) + LE16(3)) + good8})),
       "Sheet \"Sheet1\": record 0x0204 at position 86 is shorter than its fields; cell A1 is skipped."},
      {"ROW of six bytes", 8, Container(Workbook8(XF8(0), {Record(0x0208, LE16(0) + LE16(0) + LE16(1)) + good8})),
       "Sheet \"Sheet1\": record 0x0208 at position 86 is shorter than its fields; the record is skipped."},
      {"short XF in the globals", 8,
       Container(Workbook8(Record(0x00E0, LE16(0) + LE16(0) + LE16(1) + LE16(0) + LE16(0)), {good8})),
       "File structure error in record 0x00E0 at position 20: the record is shorter than its fields."},
      {"Excel 5 NUMBER without its number", 5,
       Container(Book5("", "Sheet1", Record(0x0203, Cell(0, 0, 0)) + good8), "Book"),
       "Sheet \"Sheet1\": record 0x0203 at position 45 is shorter than its fields; cell A1 is skipped."},
      {"Excel 2.1 NUMBER without its number", 2, BOF2() + Record(0x0003, Cell2(0, 0, 0)) + good2 + EOFRecord(),
       "Sheet \"Sheet\": record 0x0003 at position 8 is shorter than its fields; cell A1 is skipped."},
      {"Excel 2.1 XF of two bytes", 2, BOF2() + Record(0x0043, Bytes({0, 0})) + good2 + EOFRecord(),
       "File structure error in record 0x0043 at position 8: the record is shorter than its fields."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TsWorkbook workbook;
    const std::string error = ErrorOf([&] {
      if (c.Version == 8) ReadBytesWith<TsSpreadBIFF8Reader>(workbook, c.File);
      else if (c.Version == 5) ReadBytesWith<TsSpreadBIFF5Reader>(workbook, c.File);
      else ReadBytesWith<TsSpreadBIFF2Reader>(workbook, c.File);
    });
    if (error != "(no error)") {
      EXPECT_EQ(error, c.Logged);
      continue;
    }
    TsWorksheet* s = workbook.WorksheetAt(0);
    EXPECT_EQ(s->LookupCell(0, 0), nullptr);
    EXPECT_EQ(Text(s, 1, 0), "7");
    ASSERT_EQ(workbook.ErrorMsg().Count(), 1);
    EXPECT_EQ(workbook.ErrorMsg()[0], c.Logged);
  }
}

// The read path picks the reader of each version by content.
TEST(BIFFFormatsTest, ReadPathFindsTheReaderOfEachVersion) {
  auto saved = ExchangeSpreadFormatRegistry(std::make_unique<TsSpreadFormatRegistry>());
  const TsBIFFFormatIds ids = RegisterBIFFFormats();
  TempDir dir;
  const std::string biff2 = dir.File("old.xls");
  WriteFileText(biff2, BOF2() + Record(0x0002, Cell2(0, 0, 0) + LE16(5)) + EOFRecord());
  const struct {
    std::string File;
    TsSpreadFormatID Format;
    const char* A1;
  } cases[] = {
      {TALLOWIN_TEST_DATA "/xls/cells.xls", ids.Excel8, "Kind"},
      {TALLOWIN_TEST_DATA "/xls/cells-95.xls", ids.Excel5, "Kind"},
      {biff2, ids.Excel2, "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TsWorkbook workbook;
    workbook.LoadFromFileAutoDetect(c.File);
    EXPECT_EQ(workbook.FormatID, c.Format);
    EXPECT_EQ(Text(workbook.WorksheetAt(0), 0, 0), c.A1);
  }
  ExchangeSpreadFormatRegistry(std::move(saved));
}

// A workbook saved with a password to open it is refused saying so, by
// every reader of such a file and whatever its name: the FILEPASS record of
// an Excel record file (before any record is read as plain), the OLE
// container of an encrypted Excel 2007+ package, the encrypted parts of an
// OpenDocument package (whichever entry of its manifest comes last); hand-made
// and as LibreOffice saves them.
TEST(BIFFFormatsTest, PasswordProtectedFilesAreRefusedSayingSo) {
  auto saved = ExchangeSpreadFormatRegistry(std::make_unique<TsSpreadFormatRegistry>());
  RegisterBIFFFormats();
  RegisterOOXMLFormat();
  RegisterOpenDocumentFormat();
  RegisterCSVFormat();
  // RC4 encryption: its header, then records whose bytes read as nonsense.
  const std::string filepass = Record(0x002F, LE16(1) + LE16(1) + LE16(1) + std::string(48, '\x5A'));
  const std::string locked8 = Container(BOF8(0x0005) + filepass + Record(0x0022, LE16(61059)) +
                                        Workbook8(XF8(0), {Record(0x0203, Cell(0, 0, 0) + LEDouble(1))}).substr(20));
  const std::string locked5 = Container(BOF5(0x0005) + filepass + Record(0x0022, LE16(61059)) + EOFRecord(), "Book");
  TCompoundFileBuilder encrypted;
  encrypted.AddStream("EncryptionInfo", LE16(4) + LE16(4) + LE32(0x40) + "<encryption/>");
  encrypted.AddStream("EncryptedPackage", std::string(5000, '\x33'));
  const std::string package = encrypted.Build();
  const std::string ods = MakeZipPackage(
      {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", true},
       {"META-INF/manifest.xml",
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\">"
        "<manifest:encryption-data manifest:checksum-type=\"SHA1/1K\" manifest:checksum=\"AA==\"/>"
        "</manifest:file-entry></manifest:manifest>"},
       {"content.xml", std::string(900, '\x7F'), true}});
  const struct {
    const char* Name;
    std::string Bytes;
    const char* How;
  } cases[] = {
      {"locked.xls", locked8, "its records are encrypted"},
      {"locked.csv", locked8, "its records are encrypted"},
      {"locked95.xls", locked5, "its records are encrypted"},
      {"locked2.xls", BOF2() + filepass + Record(0x0022, LE16(61059)) + EOFRecord(), "its records are encrypted"},
      {"locked.xlsx", package, "an encrypted Excel 2007+ package"},
      {"locked-package.xls", package, "an encrypted Excel 2007+ package"},
      {"locked.ods", ods, "its parts are encrypted"},
      {"locked-office.ods", ReadFileText(TALLOWIN_TEST_DATA "/ods/locked-office.ods"), "its parts are encrypted"},
      {"locked-office-plain-last.ods", ReadFileText(TALLOWIN_TEST_DATA "/ods/locked-office-plain-last.ods"),
       "its parts are encrypted"},
      {"locked-office.xlsx", ReadFileText(TALLOWIN_TEST_DATA "/xlsx/locked-office.xlsx"),
       "an encrypted Excel 2007+ package"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir.File(c.Name);
    WriteFileText(path, c.Bytes);
    TsWorkbook workbook;
    EXPECT_EQ(ErrorOf([&] { workbook.LoadFromFileAutoDetect(path); }),
              "\"" + path + "\" is password-protected (" + c.How +
                  "): it cannot be read without its password. Save it without a password to load it.");
  }
  ExchangeSpreadFormatRegistry(std::move(saved));
}

// Sheet layout, page setup, protection and palette records land in the
// model's settings.
TEST(BIFF8ReaderTest, LayoutPageSetupProtectionAndPaletteRecords) {
  std::string palette = LE16(56);
  for (int i = 8; i < 64; ++i) palette += LE32(i == 10 ? 0x00123456 : 0);
  const std::string font = Record(0x0031, LE16(200) + LE16(0) + LE16(10) + LE16(400) + LE16(0) +
                                              Bytes({0, 0, 0, 0, 5, 0}) + "Arial");
  const std::string globals = font + XF8(0) + Record(0x0092, palette) + Record(0x0012, LE16(1)) + Record(0x0013, LE16(0xBEEF));
  std::string setup = LE16(9) + LE16(80) + LE16(1) + LE16(1) + LE16(1) + LE16(0x0002) + LE16(600) + LE16(600) +
                      LEDouble(0.5) + LEDouble(0.25) + LE16(2);
  const std::string sheet =
      Record(0x0208, LE16(3) + LE16(0) + LE16(1) + LE16(600) + LE32(0) + LE32(0x0100 | 0x40 | 0x20)) +
      Record(0x007D, LE16(250) + LE16(256) + LE16(20 * 256) + LE16(0) + LE16(1)) + Record(0x00A1, setup) +
      Record(0x0026, LEDouble(1.0)) + Record(0x0012, LE16(1)) + Record(0x00A0, LE16(3) + LE16(2)) +
      Record(0x023E, LE16(0x0004)) + Record(0x0862, LE16(0x0862) + std::string(14, '\0') + LE16(10)) +
      Record(0x001B, LE16(1) + LE16(7) + LE16(0) + LE16(255)) + Label8(0, 0, "x");
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadBIFF8Reader>(workbook, Container(Workbook8(globals, {sheet})));
  TsWorksheet* s = workbook.WorksheetAt(0);
  const TRow* row = s->LookupRow(3);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->Options.Contains(crfHidden));
  EXPECT_EQ(row->RowHeightType, rhtCustom);
  EXPECT_NEAR(workbook.ConvertSizeUnits(row->Height, workbook.Units(), suPoints), 30.0, 0.01);
  ASSERT_NE(s->LookupCol(255), nullptr);  // a last column of 256 is the 256th column
  EXPECT_EQ(s->LookupCol(255)->ColWidthType, cwtCustom);
  EXPECT_TRUE(s->LookupCol(250)->Options.Contains(crfHidden));
  EXPECT_EQ(s->LookupCol(249), nullptr);
  EXPECT_EQ(s->LookupCol(256), nullptr);
  const TsPageLayout& page = s->PageLayout();
  EXPECT_DOUBLE_EQ(page.PageWidth, 210);
  EXPECT_DOUBLE_EQ(page.PageHeight, 297);
  EXPECT_EQ(page.ScalingFactor, 80);
  EXPECT_EQ(page.Orientation, spoPortrait);
  EXPECT_DOUBLE_EQ(page.HeaderMargin, 12.7);
  EXPECT_DOUBLE_EQ(page.LeftMargin, 25.4);
  EXPECT_EQ(page.Copies, 2);
  EXPECT_TRUE(s->LookupRow(7) && s->LookupRow(7)->Options.Contains(crfPageBreak));
  EXPECT_TRUE(workbook.Protection.Contains(bpLockStructure));
  EXPECT_EQ(workbook.CryptoInfo.PasswordHash, "beef");
  EXPECT_TRUE(s->Options.Contains(soProtected));
  EXPECT_DOUBLE_EQ(s->ZoomFactor(), 1.5);
  EXPECT_FALSE(s->Options.Contains(soGridLines));
  EXPECT_TRUE(s->Options.Contains(soHeaders));
  // Colour 10 of the file's palette, as stored (red in the low byte).
  EXPECT_EQ(s->TabColor(), 0x00123456u);
  bool found = false;
  for (const auto& f : workbook.FontList()) found = found || (f && f->FontName == "Arial" && f->Color == 0x00123456u);
  EXPECT_TRUE(found) << "the font's palette reference resolves after the PALETTE record";
}

// FORMULA records under the ids of Excel 3 and 4 (JExcelApi writes every
// formula it copies as 0x0406) hold the same fields: they are formula cells
// of Excel 97-2003 and Excel 5 files too, not records to pass over.
TEST(BIFFReadersTest, FormulaRecordsOfTheOlderIdsAreFormulaCells) {
  const auto formula = [](uint16_t id, uint16_t row, double cached) {
    return Record(id, Cell(row, 0, 0) + LEDouble(cached) + LE16(0) + LE32(0) + LE16(3) + Bytes({0x1E, 1, 0}));
  };
  const std::string sheet = formula(0x0006, 0, 6) + formula(0x0206, 1, 206) + formula(0x0406, 2, 406) +
                            Record(0x0406, Cell(3, 0, 0) + LEDouble(1));  // short: logged, skipped
  TsWorkbook book8;
  ReadBytesWith<TsSpreadBIFF8Reader>(book8, Container(Workbook8(XF8(0), {sheet})));
  TsWorkbook book5;
  ReadBytesWith<TsSpreadBIFF5Reader>(book5, Container(Book5("", "Sheet1", sheet), "Book"));
  for (TsWorkbook* book : {&book8, &book5}) {
    TsWorksheet* s = book->WorksheetAt(0);
    EXPECT_EQ(Text(s, 0, 0), "6");
    EXPECT_EQ(Text(s, 1, 0), "206");
    EXPECT_EQ(Text(s, 2, 0), "406");
    EXPECT_EQ(s->LookupCell(3, 0), nullptr);
    EXPECT_NE(book->ErrorMsg().Text().find("record 0x0406 at position"), std::string::npos) << book->ErrorMsg().Text();
    EXPECT_NE(book->ErrorMsg().Text().find("cell A4 is skipped"), std::string::npos) << book->ErrorMsg().Text();
  }
}

// Cell token arrays are read on request; one that cannot be read is that
// cell's logged error and the cell keeps its cached value.
TEST(BIFF8ReaderTest, DamagedCellTokenArraysAreLoggedAndKeepTheirValues) {
  TFormulaEngineScope engine;
  const std::string cut = Record(0x0006, Cell(5, 0, 0) + LEDouble(6) + LE16(0) + LE32(0) + Bytes({9}));
  const std::string sheet =
      FormulaTokens(0, 0, 3, Bytes({0x1E, 1, 0, 0x1E, 2, 0, 0x03})) +                 // 1+2
      FormulaTokens(1, 0, 84, Bytes({0xFF})) +                                        // unknown token
      FormulaTokens(2, 0, 85, Bytes({0x1E, 1, 0, 0x21, 0xFF, 0x7F})) +                // unknown function
      Record(0x0006, Cell(3, 0, 0) + LEDouble(86) + LE16(0) + LE32(0) + LE16(40) + Bytes({0x1E, 1})) +  // short
      FormulaTokens(4, 0, 87, Bytes({0x1E, 1, 0, 0x03})) + cut;                        // operand missing; size cut
  TsWorkbook workbook;
  workbook.Options.Include(woReadFormulas);
  ReadBytesWith<TsSpreadBIFF8Reader>(workbook, Container(Workbook8(XF8(0), {sheet})));
  TsWorksheet* s = workbook.WorksheetAt(0);
  EXPECT_EQ(s->ReadFormula(s->LookupCell(0, 0)), "1+2");
  EXPECT_EQ(Text(s, 0, 0), "3");
  const char* values[] = {"84", "85", "86", "87", "6"};
  for (uint32_t r = 1; r <= 5; ++r) {
    EXPECT_EQ(Text(s, r, 0), values[r - 1]) << r;
    EXPECT_EQ(s->ReadFormula(s->LookupCell(r, 0)), "") << r;
  }
  for (const char* cell : {"A2", "A3", "A4", "A6"})
    EXPECT_NE(workbook.ErrorMsg().IndexOf(std::string("The formula in cell ") + cell +
                                          " is not supported by this file format: .xls"),
              -1)
        << cell;
  // The operator without its second operand is the parser's error.
  EXPECT_NE(workbook.ErrorMsg().Text().find("Formula error in cell \"Sheet1!A5\""), std::string::npos);
}

// A shared formula is stored on its first cell and copied over its range;
// the cells' own records then write their cached values.
TEST(BIFF8ReaderTest, SharedFormulasAreCopiedToTheirCells) {
  TFormulaEngineScope engine;
  const std::string shared = Bytes({0x2C, 0, 0, 0xFF, 0xC0, 0x1E, 1, 0, 0x03});  // left neighbour + 1
  const std::string exp = Bytes({0x01, 1, 0, 1, 0});
  const std::string sheet =
      Record(0x0203, Cell(1, 0, 0) + LEDouble(10)) + Record(0x0203, Cell(2, 0, 0) + LEDouble(20)) +
      Record(0x0203, Cell(3, 0, 0) + LEDouble(30)) + FormulaTokens(1, 1, 11, exp) +
      Record(0x04BC, LE16(1) + LE16(3) + Bytes({1, 1, 0, 3}) + LE16(static_cast<uint16_t>(shared.size())) + shared) +
      FormulaTokens(2, 1, 21, exp) + FormulaTokens(3, 1, 31, exp) +
      Record(0x04BC, LE16(5) + LE16(6) + Bytes({1, 1, 0, 2}) + LE16(1) + Bytes({0xFF})) +  // damaged
      FormulaTokens(5, 1, 51, Bytes({0x01, 5, 0, 1, 0})) + FormulaTokens(6, 1, 61, Bytes({0x01, 5, 0, 1, 0}));
  TsWorkbook workbook;
  workbook.Options.Include(woReadFormulas);
  ReadBytesWith<TsSpreadBIFF8Reader>(workbook, Container(Workbook8(XF8(0), {sheet})));
  TsWorksheet* s = workbook.WorksheetAt(0);
  const struct {
    uint32_t Row;
    const char *Formula, *Shown;
  } cases[] = {{1, "A2+1", "11"}, {2, "A3+1", "21"}, {3, "A4+1", "31"}, {5, "", "51"}, {6, "", "61"}};
  for (const auto& c : cases) {
    EXPECT_EQ(s->ReadFormula(s->LookupCell(c.Row, 1)), c.Formula) << c.Row;
    EXPECT_EQ(Text(s, c.Row, 1), c.Shown) << c.Row;
  }
  EXPECT_NE(workbook.ErrorMsg().IndexOf("The formula in cell B6 is not supported by this file format: .xls"), -1);
}

// A shared formula's range makes no cells: the formula cells that refer to
// it get it (the first before its record, the others after), and only when
// formulas are read at all.
TEST(BIFF8ReaderTest, ASharedFormulaGivesOnlyTheCellsThatReferToIt) {
  TFormulaEngineScope engine;
  const std::string plusOne = Bytes({0x2C, 0, 0, 0xFF, 0xC0, 0x1E, 1, 0, 0x03});  // left neighbour + 1
  const auto shared = [&](uint16_t row1, uint16_t row2, uint8_t col1, uint8_t col2) {
    return Record(0x04BC, LE16(row1) + LE16(row2) + Bytes({col1, col2, 0, 2}) +
                              LE16(static_cast<uint16_t>(plusOne.size())) + plusOne);
  };
  const auto exp = [](uint16_t row, uint16_t col) { return Bytes({0x01}) + LE16(row) + LE16(col); };
  const std::string values = Record(0x0203, Cell(1, 0, 0) + LEDouble(10)) + Record(0x0203, Cell(2, 0, 0) + LEDouble(20));
  const struct {
    const char* Name;
    bool ReadFormulas;
    std::string Sheet;
    size_t Cells;
    std::vector<std::pair<const char*, const char*>> Formulas;  // cell, formula ("-" when the cell is not there)
  } cases[] = {
      {"a column of 1000 rows, two cells in it", true,
       values + FormulaTokens(1, 1, 11, exp(1, 1)) + shared(1, 1000, 1, 1) + FormulaTokens(2, 1, 21, exp(1, 1)),
       4, {{"B2", "A2+1"}, {"B3", "A3+1"}, {"B4", "-"}, {"B1001", "-"}}},
      {"10,000 rows of 256 columns, one cell in them", true,
       values + FormulaTokens(1, 1, 11, exp(1, 1)) + shared(1, 10000, 1, 255), 3, {{"B2", "A2+1"}, {"C2", "-"}}},
      {"formulas not read", false,
       values + FormulaTokens(1, 1, 11, exp(1, 1)) + shared(1, 10000, 0, 255) + FormulaTokens(2, 1, 21, exp(1, 1)),
       4, {{"B2", ""}, {"B3", ""}, {"A4", "-"}}},
      {"a cell outside the range", true,
       values + FormulaTokens(1, 1, 11, exp(1, 1)) + shared(1, 1, 1, 1) + FormulaTokens(2, 1, 21, exp(1, 1)), 4,
       {{"B2", "A2+1"}, {"B3", ""}}},
      {"a reference to no shared formula", true, values + FormulaTokens(2, 1, 21, exp(7, 7)), 3, {{"B3", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TsWorkbook workbook;
    if (c.ReadFormulas) workbook.Options.Include(woReadFormulas);
    ReadBytesWith<TsSpreadBIFF8Reader>(workbook, Container(Workbook8(XF8(0), {c.Sheet})));
    TsWorksheet* s = workbook.WorksheetAt(0);
    EXPECT_EQ(s->Cells().Count(), c.Cells);
    EXPECT_EQ(workbook.ErrorMsg().Text(), "");
    for (const auto& [ref, formula] : c.Formulas) {
      uint32_t row, col;
      ASSERT_TRUE(TryParseCellText(ref, row, col));
      const TCell* cell = s->LookupCell(row, col);
      EXPECT_EQ(cell ? s->ReadFormula(cell) : "-", formula) << ref;
    }
  }
}

// Built-in names give print ranges and repeated rows or columns; a name
// whose sheets lie in another book is dropped.
TEST(BIFF8ReaderTest, BuiltInNamesGivePrintRangesAndTitles) {
  TFormulaEngineScope engine;
  const auto area3d = [](uint16_t ixti, uint16_t r1, uint16_t r2, uint16_t c1, uint16_t c2) {
    return Bytes({0x3B}) + LE16(ixti) + LE16(r1) + LE16(r2) + LE16(c1) + LE16(c2);
  };
  const auto name = [](char code, uint16_t sheetNumber, const std::string& formula) {
    return Record(0x0018, LE16(0x20) + Bytes({0, 1}) + LE16(static_cast<uint16_t>(formula.size())) + LE16(0) +
                              LE16(sheetNumber) + LE32(0) + Bytes({0, code}) + formula);
  };
  const std::string globals =
      XF8(0) + Record(0x01AE, LE16(2) + Bytes({1, 4})) + Record(0x01AE, LE16(1) + LE16(4) + "Book") +
      Record(0x0017, LE16(3) + LE16(0) + LE16(1) + LE16(1) + LE16(0) + LE16(0) + LE16(0) + LE16(1) + LE16(0) +
                         LE16(0)) +
      name(6, 2, area3d(0, 0, 9, 0, 2)) +                                      // A1:C10 of the second sheet
      name(7, 1, area3d(1, 0, 1, 0, 0xFF) + area3d(1, 0, 0xFFFF, 1, 1) + Bytes({0x10})) +  // rows 1-2, column B
      name(6, 1, area3d(2, 0, 0, 0, 0));                                       // another book: dropped
  TsWorkbook workbook;
  ReadBytesWith<TsSpreadBIFF8Reader>(workbook, Container(Workbook8(globals, {"", ""})));
  const TsPageLayout& first = workbook.WorksheetAt(0)->PageLayout();
  EXPECT_TRUE(first.PrintRanges.empty());
  EXPECT_EQ(first.RepeatedRows.FirstIndex, 0u);
  EXPECT_EQ(first.RepeatedRows.LastIndex, 1u);
  EXPECT_EQ(first.RepeatedCols.FirstIndex, 1u);
  EXPECT_EQ(first.RepeatedCols.LastIndex, 1u);
  const TsPageLayout& second = workbook.WorksheetAt(1)->PageLayout();
  ASSERT_EQ(second.PrintRanges.size(), 1u);
  EXPECT_EQ(second.PrintRanges[0], (TsCellRange{0, 0, 9, 2}));
}

// Excel 2.1 token arrays: a one-byte size and one-byte function numbers.
TEST(BIFF2ReaderTest, FormulaTokenArraysAreRead) {
  TFormulaEngineScope engine;
  const std::string file =
      BOF2() + Font2("Arial") + Format2("General") + XF2(0) +
      Record(0x0006, Cell2(0, 0, 0) + LEDouble(2) + Bytes({0}) + Bytes({5, 0x1E, 4, 0, 0x41, 20})) +  // SQRT(4)
      Record(0x0006, Cell2(1, 0, 0) + LEDouble(9) + Bytes({0}) + Bytes({2, 0x41, 0xFE})) +            // unknown
      EOFRecord();
  TsWorkbook workbook;
  workbook.Options.Include(woReadFormulas);
  ReadBytesWith<TsSpreadBIFF2Reader>(workbook, file);
  TsWorksheet* s = workbook.WorksheetAt(0);
  EXPECT_EQ(s->ReadFormula(s->LookupCell(0, 0)), "SQRT(4)");
  EXPECT_EQ(Text(s, 0, 0), "2");
  EXPECT_EQ(s->ReadFormula(s->LookupCell(1, 0)), "");
  EXPECT_EQ(Text(s, 1, 0), "9");
  EXPECT_NE(workbook.ErrorMsg().IndexOf("The formula in cell A2 is not supported by this file format: .xls"), -1);
}

// Spreadsheet::WriteExcel and JExcelApi calculate nothing: they store 0 or
// another stand-in as each FORMULA record's result and ask for the
// calculation in its option flags (0x0002; WriteExcel 0x0003), which
// Excel's own records never carry (0x0001 alone marks a formula Excel
// calculates at every change). Those formulas load calculated, shared ones
// too, in every version; the others keep their values; one that cannot be
// calculated keeps its stand-in, told once per sheet.
TEST(BIFFReadersTest, FormulasThatAskForTheirCalculationAreCalculated) {
  TFormulaEngineScope engine;
  const std::string onePlusTwo = Bytes({0x1E, 1, 0, 0x1E, 2, 0, 0x03});
  const std::string unknown = Bytes({0x1E, 1, 0, 0x21, 0xFF, 0x7F});
  const std::string empty = Bytes({3, 0, 0, 0, 0, 0, 0xFF, 0xFF}), text = Bytes({0, 0, 0, 0, 0, 0, 0xFF, 0xFF});
  const auto sheetOf = [&](bool biff8) {
    const auto formula = [](uint16_t row, uint16_t col, uint16_t options, const std::string& result,
                            const std::string& tokens) {
      return Record(0x0006, Cell(row, col, 0) + result + LE16(options) + LE32(0) +
                                LE16(static_cast<uint16_t>(tokens.size())) + tokens);
    };
    // $A$3*2: a row and column of two bytes each in Excel 97-2003, the column of one in Excel 5.
    const std::string a3Times2 = Bytes({0x44, 2, 0, 0}) + (biff8 ? Bytes({0}) : "") + Bytes({0x1E, 2, 0, 0x05});
    const std::string standIn = Record(0x0207, LE16(8) + (biff8 ? Bytes({0}) : "") + "stand-in");
    return formula(0, 0, 0, LEDouble(84), onePlusTwo) + formula(1, 0, 1, LEDouble(5), onePlusTwo) +
           formula(2, 0, 2, LEDouble(0), onePlusTwo) + formula(3, 0, 3, LEDouble(0), a3Times2) +
           formula(4, 0, 2, empty, onePlusTwo) + formula(5, 0, 2, LEDouble(85), unknown) +
           formula(6, 0, 2, text, onePlusTwo) + standIn;
  };
  // B1:B3 share "left neighbour + 1" in Excel 97-2003.
  const std::string exp = Bytes({0x01, 0, 0, 1, 0});
  const std::string sharedRows =
      Record(0x0006, Cell(0, 1, 0) + LEDouble(0) + LE16(2) + LE32(0) + LE16(5) + exp) +
      Record(0x04BC, LE16(0) + LE16(2) + Bytes({1, 1, 0, 3, 9, 0, 0x2C, 0, 0, 0xFF, 0xC0, 0x1E, 1, 0, 0x03})) +
      Record(0x0006, Cell(1, 1, 0) + LEDouble(0) + LE16(2) + LE32(0) + LE16(5) + exp) +
      Record(0x0006, Cell(2, 1, 0) + LEDouble(0) + LE16(2) + LE32(0) + LE16(5) + exp);
  const auto logged = [](int calculated) {
    return "Sheet \"Sheet1\": the workbook asks for its formulas to be calculated when it is opened: " +
           std::to_string(calculated) +
           " were calculated here, and 1 keeps the value the file holds for it: the Excel function number 32767, "
           "which this program does not calculate (cell A6). To load its calculated value, open the file in a "
           "spreadsheet program and save it there.";
  };
  const char* shown[] = {"84", "5", "3", "6", "3", "85", "3"};
  for (const bool biff8 : {true, false}) {
    SCOPED_TRACE(biff8 ? "Excel 97-2003" : "Excel 5");
    TsWorkbook workbook;
    if (biff8)
      ReadBytesWith<TsSpreadBIFF8Reader>(workbook, Container(Workbook8(XF8(0), {sheetOf(true) + sharedRows})));
    else
      ReadBytesWith<TsSpreadBIFF5Reader>(workbook, Container(Book5("", "Sheet1", sheetOf(false)), "Book"));
    TsWorksheet* s = workbook.WorksheetAt(0);
    for (uint32_t row = 0; row < 7; ++row) EXPECT_EQ(Text(s, row, 0), shown[row]) << row;
    const char* shared[] = {"85", "6", "4"};
    if (biff8) {
      for (uint32_t row = 0; row < 3; ++row) EXPECT_EQ(Text(s, row, 1), shared[row]) << row;
    }
    EXPECT_EQ(workbook.ErrorMsg().Items(), std::vector<std::string>{});
    EXPECT_EQ(s->CalculationNote().Text, logged(biff8 ? 7 : 4));
    EXPECT_EQ(s->Formulas().Count(), 0u);
  }
  // Where formulas are read, they stay beside the values.
  TsWorkbook read;
  read.Options.Include(woReadFormulas);
  ReadBytesWith<TsSpreadBIFF8Reader>(read, Container(Workbook8(XF8(0), {sheetOf(true) + sharedRows})));
  TsWorksheet* s = read.WorksheetAt(0);
  EXPECT_EQ(s->ReadFormula(s->LookupCell(2, 0)), "1+2");
  EXPECT_EQ(Text(s, 2, 0), "3");
  EXPECT_EQ(s->ReadFormula(s->LookupCell(0, 0)), "1+2");
  EXPECT_EQ(Text(s, 0, 0), "84");
  EXPECT_EQ(s->ReadFormula(s->LookupCell(2, 1)), "A3+1");
  EXPECT_EQ(Text(s, 2, 1), "4");
  // Excel 2.1: the option flags are one byte.
  const std::string file =
      BOF2() + Font2("Arial") + Format2("General") + XF2(0) +
      Record(0x0006, Cell2(0, 0, 0) + LEDouble(0) + Bytes({2}) + Bytes({7, 0x1E, 4, 0, 0x1E, 5, 0, 0x05})) +
      Record(0x0006, Cell2(1, 0, 0) + LEDouble(9) + Bytes({0}) + Bytes({7, 0x1E, 4, 0, 0x1E, 5, 0, 0x05})) +
      EOFRecord();
  TsWorkbook book2;
  ReadBytesWith<TsSpreadBIFF2Reader>(book2, file);
  EXPECT_EQ(Text(book2.WorksheetAt(0), 0, 0), "20");
  EXPECT_EQ(Text(book2.WorksheetAt(0), 1, 0), "9");
}

// Formulas that ask for their calculation and refer to one another in a
// circle of any length (250 here), or to themselves, or to another workbook,
// keep their stored values in every version; a chain of operators as long as
// a record holds is calculated on a thread's stack of 512 KiB. The sheet's
// note says how many were calculated and why the others were not.
TEST(BIFFReadersTest, CirclesAndOtherWorkbooksKeepTheirValuesAndLongChainsAreCalculated) {
  TFormulaEngineScope engine;
  enum TVersion { Excel8, Excel5, Excel2 };
  for (const TVersion version : {Excel8, Excel5, Excel2}) {
    SCOPED_TRACE(version == Excel8 ? "Excel 97-2003" : version == Excel5 ? "Excel 5" : "Excel 2.1");
    const auto ref = [&](uint16_t row, uint8_t col) {
      return Bytes({0x44}) + LE16(row) + (version == Excel8 ? LE16(col) : Bytes({col}));
    };
    const std::string plusOne = Bytes({0x1E, 1, 0, 0x03});
    const auto formula = [&](uint16_t row, uint16_t col, double stored, const std::string& tokens) {
      if (version == Excel2)
        return Record(0x0006, Cell2(row, col, 0) + LEDouble(stored) + Bytes({2}) +
                                  Bytes({static_cast<int>(tokens.size())}) + tokens);
      return Record(0x0006, Cell(row, col, 0) + LEDouble(stored) + LE16(2) + LE32(0) +
                                LE16(static_cast<uint16_t>(tokens.size())) + tokens);
    };
    std::string sheet;
    constexpr uint16_t Ring = 250;
    for (uint16_t row = 0; row < Ring; ++row)
      sheet += formula(row, 0, row + 1, ref(row + 1 < Ring ? row + 1 : 0, 0) + plusOne);
    sheet += formula(0, 1, 5, ref(0, 1) + plusOne);
    sheet += formula(0, 2, 0, Bytes({0x1E, 1, 0}) + plusOne);
    // As many operators as the record holds: its tokens in a byte in Excel
    // 2.1, in a record of 2,080 bytes in Excel 5.
    const int links = version == Excel8 ? 2000 : version == Excel5 ? 500 : 60;
    std::string chain = Bytes({0x1E, 0, 0});
    for (int i = 0; i < links; ++i) chain += plusOne;
    sheet += formula(0, 3, 0, chain);
    // $A$1 of the first sheet of another workbook: through the external
    // book of an EXTERNSHEET entry, and through the list of Excel 5's links.
    const std::string other8 = Record(0x01AE, LE16(1) + LE16(11) + Bytes({0}) + "prices.xlsx") +
                               Record(0x01AE, LE16(1) + Bytes({1, 4})) +
                               Record(0x0017, LE16(1) + LE16(0) + LE16(0) + LE16(0));
    if (version == Excel8) sheet += formula(0, 4, 42, Bytes({0x5A}) + LE16(0) + LE16(0) + LE16(0));
    if (version == Excel5)
      sheet += formula(0, 4, 42, Bytes({0x5A}) + LE16(1) + std::string(8, '\0') + LE16(0) + LE16(0) + LE16(0) +
                                     Bytes({0}));
    TsWorkbook workbook;
    RunOnStackOf(512 << 10, [&] {
      if (version == Excel8)
        ReadBytesWith<TsSpreadBIFF8Reader>(workbook, Container(Workbook8(XF8(0) + other8, {sheet})));
      else if (version == Excel5)
        ReadBytesWith<TsSpreadBIFF5Reader>(workbook, Container(Book5("", "Sheet1", sheet), "Book"));
      else
        ReadBytesWith<TsSpreadBIFF2Reader>(workbook, BOF2() + Font2("Arial") + Format2("General") + XF2(0) +
                                                         sheet + EOFRecord());
    });
    TsWorksheet* s = workbook.WorksheetAt(0);
    for (uint32_t row : {0u, 1u, 199u, 200u, 249u}) EXPECT_EQ(Text(s, row, 0), std::to_string(row + 1)) << row;
    EXPECT_EQ(Text(s, 0, 1), "5");
    EXPECT_EQ(Text(s, 0, 2), "2");
    EXPECT_EQ(Text(s, 0, 3), std::to_string(links));
    std::string reasons = "a circle of formulas that refer to each other (251 formulas, the first in cell A1)";
    if (version != Excel2) {
      EXPECT_EQ(Text(s, 0, 4), "42");
      reasons += "; a reference to another workbook (cell E1)";
    }
    EXPECT_EQ(s->CalculationNote().Text,
              "Sheet \"" + s->Name() + "\": the workbook asks for its formulas to be calculated when it is opened: "
              "2 were calculated here, and " + (version == Excel2 ? "251" : "252") +
                  " keep the values the file holds for them: " + reasons +
                  ". To load their calculated values, open the file in a spreadsheet program and save it there.");
  }
}

// East Asian Excel saves its default dates and times by format id alone, with
// no FORMAT record: the workbook's language (its COUNTRY record, else its
// code page) defines them; without one they show as the settings' short date
// or time. An id no Excel defines shows General and is logged.
TEST(BIFFReadersTest, FormatsSavedByIdAloneFollowTheWorkbooksLanguage) {
  const auto country = [](uint16_t system) { return Record(0x008C, LE16(1) + LE16(system)); };
  const auto xf5 = [](uint16_t format) { return Record(0x00E0, LE16(0) + LE16(format) + LE16(1) + std::string(10, '\0')); };
  const struct {
    const char* Name;
    std::string Globals;
    uint16_t Id;
    double Value;
    const char* Shown;
    bool Excel95 = false;
  } cases[] = {
      // 23 March 1964 is day 23459; Showa 39 in Japan, year 53 of the Republic in Taiwan.
      {"Japanese era, letter", country(81), 27, 23459, "S39.3.23"},
      {"Japanese era, name", country(81), 28, 23459, "\u662D\u548C39\u5E743\u670823\u65E5"},
      {"Japanese era, first day of Reiwa", country(81), 57, 43586, "R1.5.1"},
      {"Japanese era, last day of Showa", country(81), 58, 32515, "\u662D\u548C64\u5E741\u67087\u65E5"},
      {"Japanese year and month", country(81), 34, 23459, "1964\u5E743\u6708"},
      {"Japanese time", country(81), 32, 0.5, "12\u664200\u5206"},
      {"Traditional Chinese year of the Republic", country(886), 27, 23459, "53/3/23"},
      {"Traditional Chinese afternoon", country(886), 34, 0.75, "\u4E0B\u534806\u664200\u5206"},
      {"Simplified Chinese morning", country(86), 35, 0.25, "\u4E0A\u53486\u65F600\u520600\u79D2"},
      {"Simplified Chinese month and day", country(86), 28, 23459, "3\u670823\u65E5"},
      {"Korean date", country(82), 31, 23459, "1964\uB144 03\uC6D4 23\uC77C"},
      {"Korean ISO date", country(82), 34, 23459, "1964-03-23"},
      {"Thai Buddhist year", country(66), 81, 23459, "23/3/07"},
      {"Thai date", country(66), 71, 23459, "23/3/1964"},
      {"Thai number", country(66), 61, 12345.5, "12,346"},
      {"no language: the short date", country(1), 27, 23459, "1964/03/23"},
      {"no language: the time", "", 33, 0.75, "18:00:00"},
      {"no language: Thai ids are numbers", "", 62, 0.5, "0.50"},
      {"Excel 95: the code page names the language", Record(0x0042, LE16(932)), 31, 23459,
       "1964\u5E743\u670823\u65E5", true},
      {"Excel 95: COUNTRY before the code page", country(82) + Record(0x0042, LE16(932)), 34, 23459, "1964-03-23",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TsWorkbook workbook;
    workbook.FormatSettings() = TFormatSettings::Iso();
    workbook.FormatSettings().DateSeparator = '/';
    const std::string number = Record(0x0203, Cell(0, 0, 1) + LEDouble(c.Value));
    if (c.Excel95)
      ReadBytesWith<TsSpreadBIFF5Reader>(workbook, Container(Book5(c.Globals + xf5(0) + xf5(c.Id), "Data", number), "Book"));
    else
      ReadBytesWith<TsSpreadBIFF8Reader>(workbook, Container(Workbook8(c.Globals + XF8(0) + XF8(c.Id), {number})));
    const TCell* cell = workbook.WorksheetAt(0)->LookupCell(0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(Text(workbook.WorksheetAt(0), 0, 0), c.Shown);
    // The cell holds its date, as a date field takes it.
    const bool isNumber = c.Id >= 59 && c.Id <= 70;
    EXPECT_EQ(cell->ContentKind, isNumber ? ckNumber : ckDateTime);
    EXPECT_DOUBLE_EQ(cell->NumberValue, c.Value);
    EXPECT_EQ(workbook.ErrorMsg().Text(), "");
  }
}

// A Japanese workbook (its COUNTRY record, else its code page) shows the
// weekdays of its formats ('m/d(aaa)') by their Japanese names, as
// '[$-411]' asks for them; a section that names a locale keeps its own.
TEST(BIFFReadersTest, JapaneseWeekdaysFollowTheWorkbooksLanguage) {
  const auto country = [](uint16_t system) { return Record(0x008C, LE16(1) + LE16(system)); };
  const auto format5 = [](const std::string& text) {
    return Record(0x041E, LE16(164) + Bytes({static_cast<int>(text.size())}) + text);
  };
  const auto xf5 = [](uint16_t format) { return Record(0x00E0, LE16(0) + LE16(format) + LE16(1) + std::string(10, '\0')); };
  const struct {
    const char* Name;
    std::string Globals;
    const char* Format;
    const char* Shown;
    bool Excel95 = false;
  } cases[] = {
      {"Japan", country(81), "m/d(aaa)", "3/15(\u6C34)"},
      {"Japan, long", country(81), "aaaa;@", "\u6C34\u66DC\u65E5"},
      {"Japan, a locale of its own", country(81), "[$-409]aaaa", "Wednesday"},
      {"no language", "", "m/d(aaa)", "3/15(Wed)"},
      {"Korea", country(82), "aaa", "Wed"},
      {"Excel 95, code page 932", Record(0x0042, LE16(932)), "m/d(aaa)", "3/15(\u6C34)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TsWorkbook workbook;
    workbook.FormatSettings() = TFormatSettings::Iso();
    workbook.FormatSettings().DateSeparator = '/';
    const std::string number = Record(0x0203, Cell(0, 0, 1) + LEDouble(45000));  // Wednesday, 2023-03-15
    if (c.Excel95)
      ReadBytesWith<TsSpreadBIFF5Reader>(
          workbook, Container(Book5(c.Globals + format5(c.Format) + xf5(0) + xf5(164), "Data", number), "Book"));
    else
      ReadBytesWith<TsSpreadBIFF8Reader>(
          workbook, Container(Workbook8(c.Globals + Format8(164, c.Format) + XF8(0) + XF8(164), {number})));
    EXPECT_EQ(Text(workbook.WorksheetAt(0), 0, 0), c.Shown);
    EXPECT_EQ(workbook.WorksheetAt(0)->LookupCell(0, 0)->ContentKind, ckDateTime);
    EXPECT_EQ(workbook.ErrorMsg().Text(), "");
  }
}

TEST(BIFFReadersTest, FormatIdsNoExcelDefinesAreLoggedAndShowGeneral) {
  for (uint16_t id : {23, 82, 163}) {
    SCOPED_TRACE(id);
    TsWorkbook workbook;
    ReadBytesWith<TsSpreadBIFF8Reader>(
        workbook, Container(Workbook8(XF8(0) + XF8(id), {Record(0x0203, Cell(0, 0, 1) + LEDouble(23459.5))})));
    EXPECT_EQ(Text(workbook.WorksheetAt(0), 0, 0), "23459.5");
    EXPECT_EQ(workbook.ErrorMsg().Text(),
              Format("The XF record 1 (used first by cell A1 of sheet \"Sheet1\") names the number format %d, which "
                     "the file does not define: its cells show their values as General.\r\n",
                     id));
  }
}
