// Token arrays built byte by byte, read into RPN lists and printed as text.
#include <gtest/gtest.h>

#include <vector>

#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formats/biff/BIFFFormulaTokens.h"
#include "sheet/formula/ExpressionParser.h"

namespace {

using TBytes = std::vector<uint8_t>;

class BiffTokensTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitFormulaEngine();
    sheet = book.AppendWorksheet("Sheet1");
    book.AppendWorksheet("Sheet2");
  }
  void TearDown() override { DoneFormulaEngine(); }

  // The formula text, or "(unsupported)".
  std::string Text(TsBiffFormulaTokenReader& reader, const TBytes& bytes, const TsCellRange* base = nullptr) {
    TsRPNFormula formula;
    if (!reader.ReadRPNTokens(bytes, formula, base)) {
      EXPECT_TRUE(formula.empty());
      return "(unsupported)";
    }
    TsExpressionParser p(sheet);
    p.ImportRpnFormula(formula);
    return p.GetFormulaText(dlExcelA1);
  }
  TsBiffFormulaTokenReader& Reader8() { return reader8; }
  std::string Text8(const TBytes& bytes, const TsCellRange* base = nullptr) {
    TsBiffFormulaTokenReader reader(TsBiffTokenLayout::Biff8);
    return Text(reader, bytes, base);
  }

  TsWorkbook book;
  TsWorksheet* sheet = nullptr;
  TsBiffFormulaTokenReader reader8{TsBiffTokenLayout::Biff8};
};

struct TTokenCase {
  const char* Expected;
  TBytes Bytes;
};

TEST_F(BiffTokensTest, Biff8TokensToText) {
  const TTokenCase cases[] = {
      {"B1", {0x24, 0x00, 0x00, 0x01, 0xC0}},
      {"$B$1", {0x44, 0x00, 0x00, 0x01, 0x00}},
      {"A1:C3", {0x25, 0x00, 0x00, 0x02, 0x00, 0x00, 0xC0, 0x02, 0xC0}},
      {"1.5", {0x1F, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
      {"7", {0x1E, 0x07, 0x00}},
      {"TRUE", {0x1D, 0x01}},
      {"FALSE", {0x1D, 0x00}},
      {"#DIV/0!", {0x1C, 0x07}},
      {"#N/A", {0x1C, 0x2A}},
      {"\"abc\"", {0x17, 0x03, 0x00, 'a', 'b', 'c'}},
      {"\"\xC3\xA9\"", {0x17, 0x01, 0x01, 0xE9, 0x00}},
      {"ABS(5)", {0x1E, 0x05, 0x00, 0x41, 0x18, 0x00}},
      {"PI()", {0x21, 0x13, 0x00}},
      {"SUM(1,2)", {0x1E, 0x01, 0x00, 0x1E, 0x02, 0x00, 0x22, 0x02, 0x04, 0x00}},
      {"IF(TRUE,1)", {0x1D, 0x01, 0x1E, 0x01, 0x00, 0x42, 0x02, 0x01, 0x00}},
      {"SUM(A1:A3)", {0x25, 0x00, 0x00, 0x02, 0x00, 0x00, 0xC0, 0x00, 0xC0, 0x19, 0x10, 0x00, 0x00}},
      {"(1)", {0x1E, 0x01, 0x00, 0x15}},
      {"SUM(,1)", {0x16, 0x1E, 0x01, 0x00, 0x22, 0x02, 0x04, 0x00}},
      // the choose attribute skips its jump table: count 3, then 8 bytes
      {"7", {0x1E, 0x07, 0x00, 0x19, 0x04, 0x03, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}},
      // the value-class relative area is read and dropped
      {"1", {0x4D, 0, 0, 0, 0, 0, 0, 0, 0, 0x1E, 0x01, 0x00}},
      // shared-formula marker alone: an empty formula
      {"", {0x01, 0x00, 0x00, 0x00, 0x00}},
  };
  for (const TTokenCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    EXPECT_EQ(Text8(c.Bytes), c.Expected);
  }
}

TEST_F(BiffTokensTest, OperatorTokens) {
  const TTokenCase binary[] = {{"1+2", {0x03}},  {"1-2", {0x04}},  {"1*2", {0x05}},  {"1/2", {0x06}},
                               {"1^2", {0x07}},  {"1&2", {0x08}},  {"1<2", {0x09}},  {"1<=2", {0x0A}},
                               {"1=2", {0x0B}},  {"1>=2", {0x0C}}, {"1>2", {0x0D}},  {"1<>2", {0x0E}}};
  for (const TTokenCase& c : binary) {
    SCOPED_TRACE(c.Expected);
    TBytes bytes = {0x1E, 0x01, 0x00, 0x1E, 0x02, 0x00, c.Bytes[0]};
    EXPECT_EQ(Text8(bytes), c.Expected);
  }
  const TTokenCase unary[] = {{"+1", {0x12}}, {"-1", {0x13}}, {"1%", {0x14}}};
  for (const TTokenCase& c : unary) {
    SCOPED_TRACE(c.Expected);
    EXPECT_EQ(Text8({0x1E, 0x01, 0x00, c.Bytes[0]}), c.Expected);
  }
}

TEST_F(BiffTokensTest, RelativeTokensResolveAgainstTheBaseCell) {
  const TsCellRange b2{1, 1, 1, 1};
  // left neighbour plus one, as a shared formula stores it
  EXPECT_EQ(Text8({0x4C, 0x00, 0x00, 0xFF, 0xC0, 0x1E, 0x01, 0x00, 0x03}, &b2), "A2+1");
  const TsCellRange a301{300, 0, 300, 0};
  EXPECT_EQ(Text8({0x4C, 0x38, 0xFF, 0x00, 0xC0}, &a301), "A101");
  EXPECT_EQ(Text8({0x2D, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0xC0, 0x01, 0xC0}, &b2), "B1:C3");
}

TEST_F(BiffTokensTest, ThreeDimensionalReferences) {
  TsBiffFormulaTokenReader reader(TsBiffTokenLayout::Biff8);
  std::string book8;
  reader.SheetIndexReader = [&](TsBiffFormulaTokenReader& r, std::string& name, int32_t& first, int32_t& last) {
    r.ReadWord();
    name = book8;
    first = last = 1;
  };
  std::vector<std::string> log;
  reader.LogError = [&](std::string_view text) { log.emplace_back(text); };
  const TBytes area = {0x3B, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x02, 0x00};
  EXPECT_EQ(Text(reader, area), "Sheet2!$A$1:$C$10");
  TsRPNFormula f;
  ASSERT_TRUE(reader.ReadRPNTokens(TBytes{0x3B, 0, 0, 0, 0, 0x02, 0, 0, 0, 0xFF, 0}, f));
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].Kind, ekCellRange3D);
  EXPECT_EQ(f[0].Row2, 2u);
  EXPECT_EQ(f[0].Col2, 0xFFFFFFFFu);
  EXPECT_EQ(Text(reader, {0x5A, 0x00, 0x00, 0x04, 0x00, 0x01, 0xC0}), "Sheet2!B5");

  book8 = "other.xls";
  EXPECT_EQ(Text(reader, area), "(unsupported)");
  EXPECT_EQ(log, std::vector<std::string>{"External links are not supported."});
  // Without a sheet table the area names no sheet.
  TsBiffFormulaTokenReader bare(TsBiffTokenLayout::Biff8);
  EXPECT_EQ(Text(bare, area), "(unsupported)");
}

// References to what is gone, a sheet (a 3-D reference to no sheet of the
// workbook, its error tokens) or cells (the error tokens of a reference and
// an area), are #REF!, in every version's layout; what follows them reads on.
TEST_F(BiffTokensTest, ReferencesToAGoneSheetOrGoneCellsAreRefErrors) {
  TsBiffFormulaTokenReader reader(TsBiffTokenLayout::Biff8);
  int32_t sheetIndex = 7;  // no sheet of the workbook, as a deleted sheet's 0xFFFF
  reader.SheetIndexReader = [&](TsBiffFormulaTokenReader& r, std::string&, int32_t& first, int32_t& last) {
    r.ReadWord();
    first = last = sheetIndex;
  };
  const TBytes plus1 = {0x1E, 0x01, 0x00, 0x03};
  const auto then = [&](TBytes bytes) {
    bytes.insert(bytes.end(), plus1.begin(), plus1.end());
    return bytes;
  };
  const TTokenCase cases8[] = {
      {"#REF!+1", then({0x3A, 0x00, 0x00, 0x04, 0x00, 0x01, 0xC0})},
      {"#REF!+1", then({0x3B, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x02, 0x00})},
      {"#REF!+1", then({0x3C, 0x00, 0x00, 0x04, 0x00, 0x01, 0xC0})},
      {"#REF!+1", then({0x5D, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x02, 0x00})},
      {"#REF!+1", then({0x2A, 0x04, 0x00, 0x01, 0xC0})},
      {"#REF!+1", then({0x4B, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x02, 0x00})},
      {"SUM(#REF!)", {0x6B, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x02, 0x00, 0x22, 0x01, 0x04, 0x00}},
  };
  for (const TTokenCase& c : cases8) {
    SCOPED_TRACE(testing::PrintToString(c.Bytes));
    EXPECT_EQ(Text(reader, c.Bytes), c.Expected);
  }
  // The sheet read from the table names none: the same.
  sheetIndex = -1;
  EXPECT_EQ(Text(reader, cases8[0].Bytes), "#REF!+1");
  EXPECT_EQ(Text(reader, cases8[1].Bytes), "#REF!+1");
  // Excel 5: a row of two bytes and a column of one.
  TsBiffFormulaTokenReader reader5(TsBiffTokenLayout::Biff5);
  EXPECT_EQ(Text(reader5, then({0x2A, 0x02, 0xC0, 0x03})), "#REF!+1");
  EXPECT_EQ(Text(reader5, then({0x2B, 0x00, 0x00, 0x02, 0x00, 0x00, 0x01})), "#REF!+1");
  // A cut operand is no formula.
  EXPECT_EQ(Text(reader, {0x3C, 0x00, 0x00, 0x04}), "(unsupported)");
}

TEST_F(BiffTokensTest, Biff5Layout) {
  TsBiffFormulaTokenReader reader(TsBiffTokenLayout::Biff5);
  EXPECT_EQ(Text(reader, {0x44, 0x02, 0xC0, 0x03}), "D3");
  EXPECT_EQ(Text(reader, {0x25, 0x00, 0x00, 0x02, 0x00, 0x00, 0x01}), "$A$1:$B$3");
  EXPECT_EQ(Text(reader, {0x17, 0x02, 'h', 0xE9}), "\"h\xC3\xA9\"");
  const TsCellRange c5{4, 2, 4, 2};
  // row offset -1 in 14 bits, column offset -2
  EXPECT_EQ(Text(reader, {0x4C, 0xFF, 0xFF, 0xFE}, &c5), "A4");
}

// What the reader does not read is named in the words of the formula's
// user, for the log of a workbook whose formulas are to be calculated.
TEST_F(BiffTokensTest, UnsupportedAndDamagedArraysGiveNoFormula) {
  const std::string cutShort = "a formula whose tokens end inside a token";
  const struct {
    TBytes Bytes;
    std::string Why;
  } cases[] = {
      {{0x41, 0x64, 0x00}, "the function CHOOSE, which this program does not calculate"},
      {{0x1E, 1, 0, 0x42, 0x01, 0x66, 0x00}, "the function VLOOKUP, which this program does not calculate"},
      {{0x41, 0xFF, 0x7F}, "the Excel function number 32767, which this program does not calculate"},
      {{0x0F}, "an intersection or a range joined by an operator, which this program does not calculate"},
      {{0x11}, "an intersection or a range joined by an operator, which this program does not calculate"},
      {{0x02, 0, 0, 0, 0}, "a data table, which this program does not calculate"},
      {{0x60}, "an array of constants, which this program does not calculate"},
      {{0x43, 1, 0, 0, 0}, "a defined name, which this program does not calculate"},
      {{0x59, 1, 0, 1, 0, 0, 0}, "a name or function of an add-in or another workbook, which this program does not calculate"},
      {{0x49, 3, 0}, "a range that the formula works out, which this program does not calculate"},
      {{0x65, 0, 0, 2, 0, 0, 0, 2, 0}, "a reference taken as an array, which this program does not calculate"},
      {{0x6C, 0, 0, 0, 0, 0, 0, 0, 0}, "a reference taken as an array, which this program does not calculate"},
      {{0x5B, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0}, "a reference of a kind this program does not read (its token 0x5B)"},
      {{0xFF}, "a part of a formula this program does not read (its token 0xFF)"},
      {{0x1F, 0x00, 0x00}, cutShort},           // number cut short
      {{0x17, 0x05, 0x00, 'a'}, cutShort},      // string cut short
      {{0x17, 0x02, 0x01, 'a'}, cutShort},      // wide string cut short
      {{0x19, 0x04, 0xFF, 0xFF}, cutShort},     // jump table beyond the end
      {{0x22, 0x02}, cutShort},                 // function without its number
      {{0x24, 0x00}, cutShort},                 // reference cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Bytes));
    EXPECT_EQ(Text(reader8, c.Bytes), "(unsupported)");
    EXPECT_EQ(reader8.Unsupported, c.Why);
  }
}

// A shared formula over B2:B4 adding one to the left neighbour: stored on
// the first cell and copied to the others with their own neighbours; the
// cached values stay.
TEST_F(BiffTokensTest, SharedFormulaIsStoredAndCopied) {
  for (uint32_t r = 1; r <= 3; ++r) sheet->SetCellNumberAt(r, 1, 10.0 + r);
  const TsCellRange first{1, 1, 1, 1};
  TsRPNFormula formula;
  ASSERT_TRUE(Reader8().ReadRPNTokens(TBytes{0x4C, 0x00, 0x00, 0xFF, 0xC0, 0x1E, 0x01, 0x00, 0x03}, formula, &first));
  TCell* b2 = sheet->LookupCell(1, 1);
  ASSERT_TRUE(StoreCellRpnFormula(*sheet, b2, formula));
  for (uint32_t r = 2; r <= 3; ++r) sheet->CopyCellFormulaAt(b2, r, 1);
  EXPECT_EQ(sheet->ReadFormula(sheet->LookupCell(1, 1)), "A2+1");
  EXPECT_EQ(sheet->ReadFormula(sheet->LookupCell(2, 1)), "A3+1");
  EXPECT_EQ(sheet->ReadFormula(sheet->LookupCell(3, 1)), "A4+1");
  EXPECT_EQ(sheet->LookupCell(1, 1)->NumberValue, 11.0);
}

// A list the parser refuses is that cell's formula error, not the read's end.
TEST_F(BiffTokensTest, RefusedListIsLoggedForItsCell) {
  TsRPNFormula formula;
  ASSERT_TRUE(Reader8().ReadRPNTokens(TBytes{0x1E, 0x01, 0x00, 0x1E, 0x02, 0x00, 0x10}, formula));
  book.BeginReading();
  TCell* c = sheet->SetCellNumberAt(0, 2, 5);
  EXPECT_FALSE(StoreCellRpnFormula(*sheet, c, formula));
  book.EndReading(true);
  EXPECT_EQ(sheet->ReadFormula(c), "");
  ASSERT_EQ(book.ErrorMsg().Count(), 1);
  EXPECT_EQ(book.ErrorMsg()[0], "Formula error in cell \"Sheet1!C1\": Unsupported element kind 28 in token list");
}

}  // namespace

// A cell's own 3-D references hold positions; a shared formula's hold
// offsets from its first cell where they are relative. Offsets wrap round
// the sheet, and absolute parts keep their unsigned value.
TEST_F(BiffTokensTest, ThreeDReferencesAndOffsetsResolveByContext) {
  TsBiffFormulaTokenReader reader(TsBiffTokenLayout::Biff8);
  reader.SheetIndexReader = [](TsBiffFormulaTokenReader& r, std::string& name, int32_t& first, int32_t& last) {
    r.ReadWord();
    name.clear();
    first = last = 1;
  };
  const TsCellRange b3{2, 1, 2, 1};
  const TBytes ref3d = {0x3A, 0, 0, 0x04, 0x00, 0x01, 0xC0};  // row 4, column 1, relative
  EXPECT_EQ(Text(reader, ref3d, &b3), "Sheet2!B5");
  TsRPNFormula f;
  ASSERT_TRUE(reader.ReadRPNTokens(ref3d, f, &b3, &b3));
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].Row, 6u);
  EXPECT_EQ(f[0].Col, 2u);
  const TBytes area3d = {0x3B, 0, 0, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0xC0};  // absolute rows 65535..1
  ASSERT_TRUE(reader.ReadRPNTokens(area3d, f, &b3, &b3));
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].Row, 0xFFFFu);  // absolute parts keep their stored value
  EXPECT_EQ(f[0].Col2, 1u);      // relative column offset 0 from column B
  const TsCellRange a1{0, 0, 0, 0};
  // Relative column offset -1 from column A wraps to the last column; an
  // absolute column 200 stays 200.
  EXPECT_EQ(Text8({0x2C, 0, 0, 0xFF, 0x40}, &a1), "IV$1");
  EXPECT_EQ(Text8({0x2C, 0, 0, 0xC8, 0x00}, &a1), "$GS$1");
}
