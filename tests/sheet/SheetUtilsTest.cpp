/*
 * Checks the cell-reference, error-value, unit, colour and small helper functions of the sheet
 * utilities, mostly as tables of input text or values against expected results. Rows and columns
 * are zero-based in the API and one-based in text. Relativity is compared as the bits of
 * TsRelFlags: bit 0 marks a relative first row, bit 1 a relative first column, and bits 2 and 3
 * the same for the second corner of a range. Parsers that take a sheet and a range report a
 * missing second corner as None.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "sheet/SheetUtils.h"
#include "sheet/SpreadsheetErrors.h"
#include "sheet/Workbook.h"

namespace {
// All bits set. It marks the end corner of a reference that names only one cell, and a cleared
// row/column range.
constexpr uint32_t None = 0xFFFFFFFF;
uint8_t Bits(TsRelFlags f) { return f.ToBits(); }
}  // namespace

TEST(CellAddress, ParsesA1Cells) {
  struct Case { const char* text; bool ok; uint32_t row, col; uint8_t flags; };
  // Letters are case-insensitive, and XFD1048576 is accepted as the last cell. Text with digits
  // first, a missing row or column, row 0, trailing letters, a sign, or a row number such as
  // 99999999999 is rejected.
  const Case cases[] = {
      {"A1", true, 0, 0, 0b11},   {"$B$3", true, 2, 1, 0b00}, {"B$3", true, 2, 1, 0b10},
      {"$B3", true, 2, 1, 0b01},  {"a1", true, 0, 0, 0b11},   {"XFD1048576", true, 1048575, 16383, 0b11},
      {"AA10", true, 9, 26, 0b11}, {"1A", false, 0, 0, 0},    {"A", false, 0, 0, 0},
      {"A$", false, 0, 0, 0},     {"AB1C", false, 0, 0, 0},   {"", false, 0, 0, 0},
      {"$", false, 0, 0, 0},      {"A0", false, 0, 0, 0},     {"1", false, 0, 0, 0},
      {"A-1", false, 0, 0, 0},    {"CRXP1", false, 0, 0, 0},  {"A99999999999", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Row and column start at 7, so a success case that leaves them untouched would be caught.
    uint32_t row = 7, col = 7;
    TsRelFlags flags;
    EXPECT_EQ(TryParseCellTextFlags(c.text, row, col, flags), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(row, c.row) << c.text;
      EXPECT_EQ(col, c.col) << c.text;
      EXPECT_EQ(Bits(flags), c.flags) << c.text;
    }
  }
}

TEST(CellAddress, ParsesRangesAndSheetReferences) {
  uint32_t r1, c1, r2, c2;
  TsRelFlags flags;
  // Worked bits: A1 is relative in both parts and gives bits 0 and 1, while $C$4 sets neither, so
  // the result is 0b0011.
  ASSERT_TRUE(TryParseCellRangeTextFlags("A1:$C$4", r1, c1, r2, c2, flags));
  EXPECT_EQ((std::vector<uint32_t>{r1, c1, r2, c2}), (std::vector<uint32_t>{0, 0, 3, 2}));
  EXPECT_EQ(Bits(flags), 0b0011);
  // $A1 sets bit 0 only and B$2 sets bit 3 only, which gives 0b1001.
  ASSERT_TRUE(TryParseCellRangeTextFlags("$A1:B$2", r1, c1, r2, c2, flags));
  EXPECT_EQ(Bits(flags), 0b1001);
  // This parser needs two cells around the colon, so a lone cell fails here, unlike the
  // sheet-range parsers below.
  EXPECT_FALSE(TryParseCellRangeText("A1", r1, c1, r2, c2));
  EXPECT_FALSE(TryParseCellRangeText("A1:", r1, c1, r2, c2));
  EXPECT_FALSE(TryParseCellRangeText("x:B2", r1, c1, r2, c2));

  std::string sheet, sheet2;
  uint32_t row, col;
  // Text before the separator is the sheet name as written, space included. Without a separator
  // the name comes back empty.
  ASSERT_TRUE(TryParseSheetCellText("Sheet 1!A1", '!', sheet, row, col));
  EXPECT_EQ(sheet, "Sheet 1");
  EXPECT_EQ(row, 0u);
  ASSERT_TRUE(TryParseSheetCellText("C7", '!', sheet, row, col));
  EXPECT_EQ(sheet, "");
  EXPECT_EQ(row, 6u);
  EXPECT_EQ(col, 2u);

  // Two sheet names joined by a colon fill both names, and either may be quoted. A single cell
  // leaves the second corner at None.
  ASSERT_TRUE(TryParseSheetA1RangeText("'My Sheet':Other!A1", sheet, sheet2, r1, c1, r2, c2, flags));
  EXPECT_EQ(sheet, "My Sheet");
  EXPECT_EQ(sheet2, "Other");
  EXPECT_EQ(r1, 0u);
  EXPECT_EQ(r2, None);
  EXPECT_EQ(c2, None);
  // Double quotes also enclose a sheet name. With one sheet, sheet2 is empty, and $B$2:C3 sets
  // bits 2 and 3 only.
  ASSERT_TRUE(TryParseSheetA1RangeText("\"Data\"!$B$2:C3", sheet, sheet2, r1, c1, r2, c2, flags));
  EXPECT_EQ(sheet, "Data");
  EXPECT_EQ(sheet2, "");
  EXPECT_EQ((std::vector<uint32_t>{r1, c1, r2, c2}), (std::vector<uint32_t>{1, 1, 2, 2}));
  EXPECT_EQ(Bits(flags), 0b1100);
  ASSERT_TRUE(TryParseSheetA1RangeText("B2", sheet, sheet2, r1, c1, r2, c2, flags));
  EXPECT_EQ(sheet, "");

  struct RowCol { const char* text; bool ok; uint32_t value; };
  // Row text may carry a leading $, and the result is zero-based. Row 0, letters and empty text
  // fail.
  for (const RowCol& c : {RowCol{"5", true, 4}, RowCol{"$12", true, 11}, RowCol{"0", false, 0},
                          RowCol{"x", false, 0}, RowCol{"", false, 0}}) {
    uint32_t v = 0;
    EXPECT_EQ(TryParseRowText(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // Columns take letters of either case after an optional $. $ab gives 27 because AB is the 28th
  // column. Digits, empty text and a lone $ fail.
  for (const RowCol& c : {RowCol{"A", true, 0}, RowCol{"$ab", true, 27}, RowCol{"A1", false, 0},
                          RowCol{"", false, 0}, RowCol{"$", false, 0}}) {
    uint32_t v = 0;
    EXPECT_EQ(TryParseColumnLetters(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(CellAddress, FormatsA1AndOpenDocumentTexts) {
  // Column letters count like base 26 without a zero digit: 25 is Z, 26 starts AA, 701 is ZZ and
  // 702 starts AAA.
  const std::pair<uint32_t, const char*> letters[] = {
      {0, "A"}, {25, "Z"}, {26, "AA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
  for (const auto& [col, text] : letters) EXPECT_EQ(ColumnLetters(col), text);
  // Empty flags make every part absolute with a $. rfRelRow alone keeps the column absolute, hence
  // $C10.
  EXPECT_EQ(FormatCellAddress(0, 0, {}), "$A$1");
  EXPECT_EQ(FormatCellAddress(0, 0, {rfRelRow, rfRelCol}), "A1");
  EXPECT_EQ(FormatCellAddress(9, 2, {rfRelRow}), "$C10");
  // rfAllRel covers both corners, while rfRelRow with rfRelCol covers only the first, so the
  // second corner gets $ signs. The last argument collapses a one-cell range to a single address
  // when true.
  EXPECT_EQ(FormatCellRange(0, 0, 1, 1, rfAllRel, false), "A1:B2");
  EXPECT_EQ(FormatCellRange(0, 0, 1, 1, {rfRelRow, rfRelCol}, false), "A1:$B$2");
  EXPECT_EQ(FormatCellRange(2, 2, 2, 2, rfAllRel, true), "C3");
  EXPECT_EQ(FormatCellRange(2, 2, 2, 2, rfAllRel, false), "C3:C3");
  // A sheet name that needs quoting is wrapped in single quotes with inner quotes doubled. An
  // empty sheet gives no prefix, and a second sheet equal to the first is dropped.
  EXPECT_EQ(FormatSheetCellRange("1st", "", 0, 0, 1, 1, rfAllRel, false), "'1st'!A1:B2");
  EXPECT_EQ(FormatSheetCellRange("", "", 0, 0, 1, 1, rfAllRel, false), "A1:B2");
  EXPECT_EQ(FormatSheetCellRange("S", "T", 0, 0, 1, 1, rfAllRel, false), "S:T!A1:B2");
  EXPECT_EQ(FormatSheetCellRange("S", "S", 0, 0, 0, 0, rfAllRel, true), "S!A1");
  EXPECT_EQ(FormatSheetCellRange("My Sheet", "it's 2", 0, 0, 1, 1, rfAllRel, false), "'My Sheet':'it''s 2'!A1:B2");
  // The apostrophe alone does not make the name need quotes, so it is written bare.
  EXPECT_EQ(FormatSheetCellRange("it's", "", 0, 0, 0, 0, rfAllRel, true), "it's!A1");
  // The OpenDocument form puts the range in brackets with a dot before each cell.
  EXPECT_EQ(FormatOdsRange(0, 0, 1, 1, rfAllRel, false), "[.A1:.B2]");
  EXPECT_EQ(FormatOdsRange(0, 0, 0, 0, {}, true), "[.$A$1]");
  // A sheet name goes before the first dot. The second sheet is written only when it differs from
  // the first; otherwise the second cell keeps just its dot.
  EXPECT_EQ(FormatOdsCellRange("", "", 0, 0, 0, 0, rfAllRel), "[.A1]");
  EXPECT_EQ(FormatOdsCellRange("", "", 0, 0, 1, 1, rfAllRel), "[.A1:.B2]");
  EXPECT_EQ(FormatOdsCellRange("S", "", 0, 0, 0, 0, rfAllRel), "[S.A1]");
  EXPECT_EQ(FormatOdsCellRange("S", "S", 0, 0, 1, 1, rfAllRel), "[S.A1:.B2]");
  EXPECT_EQ(FormatOdsCellRange("S", "T", 0, 0, 1, 1, rfAllRel), "[S.A1:T.B2]");
}

TEST(CellAddress, SheetNameQuoting) {
  // Quotes are needed for names that start with a digit or dot, hold spaces or punctuation, or
  // read as an A1 cell (ab12, XFD9) or an R1C1 reference (R1C1, rc, RC). Non-ASCII letters,
  // Sheet1x, Rate, A1x and the empty name need none.
  const std::pair<const char*, bool> needs[] = {
      {"Sheet1", false}, {"1st", true}, {".x", true}, {"a b", true}, {"", false}, {"ä", false},
      {"Data-1", true}, {"a+b", true}, {"x.y", true}, {"(1)", true}, {"a!b", true}, {"Über_2", false},
      {"A1", true}, {"ab12", true}, {"XFD9", true}, {"Sheet1x", false}, {"R1C1", true}, {"rc", true}, {"RC", true}, {"Rate", false}, {"A1x", false}};
  for (const auto& [name, q] : needs) EXPECT_EQ(SheetNameNeedsQuotes(name), q) << name;
  EXPECT_EQ(UnquoteSheetName("'a b'"), "a b");
  EXPECT_EQ(UnquoteSheetName("\"a\""), "a");
  // A name whose opening and closing quotes differ, or a lone quote, comes back unchanged.
  EXPECT_EQ(UnquoteSheetName("'a\""), "'a\"");
  EXPECT_EQ(UnquoteSheetName("'"), "'");
  EXPECT_EQ(UnquoteSheetName("plain"), "plain");
}

TEST(CellAddress, ParsesAndFormatsR1C1) {
  struct Case { const char* text; uint32_t baseRow, baseCol; bool ok; uint32_t row, col; uint8_t flags; };
  // Absolute numbers are one-based, so R2C3 is row 1, column 2, with flags 0b00. Offsets in
  // brackets are added to the base row and column, and a bare R or C means the base itself. An
  // offset that goes below zero fails, such as R[-9] from row 5 or C[-2] from column 1, and so do
  // a reversed order, unbalanced brackets, a missing C part and row 0.
  const Case cases[] = {
      {"R2C3", 0, 0, true, 1, 2, 0b00},    {"R[-1]C", 5, 5, true, 4, 5, 0b11},
      {"RC[2]", 3, 3, true, 3, 5, 0b11},   {"r1c1", 9, 9, true, 0, 0, 0b00},
      {"R[-9]C1", 5, 0, false, 0, 0, 0},   {"C1R1", 0, 0, false, 0, 0, 0},
      {"R[1C1", 0, 0, false, 0, 0, 0},     {"R1]C1", 0, 0, false, 0, 0, 0},
      {"R1", 0, 0, false, 0, 0, 0},        {"R0C1", 0, 0, false, 0, 0, 0},
      {"RxC1", 0, 0, false, 0, 0, 0},      {"", 0, 0, false, 0, 0, 0},
      {"R1C[-2]", 0, 1, false, 0, 0, 0},   {"R1C[--]", 0, 1, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    uint32_t row = 0, col = 0;
    TsRelFlags flags;
    EXPECT_EQ(TryParseR1C1CellText(c.text, c.baseRow, c.baseCol, row, col, flags), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(row, c.row) << c.text;
      EXPECT_EQ(col, c.col) << c.text;
      EXPECT_EQ(Bits(flags), c.flags) << c.text;
    }
  }
  uint32_t r1, c1, r2, c2;
  TsRelFlags flags;
  // With base 4,4, R[1]C[1] is row and column 5. R1C1 is absolute, so only bits 2 and 3 are set.
  ASSERT_TRUE(TryParseR1C1RangeText("R1C1:R[1]C[1]", 4, 4, r1, c1, r2, c2, flags));
  EXPECT_EQ((std::vector<uint32_t>{r1, c1, r2, c2}), (std::vector<uint32_t>{0, 0, 5, 5}));
  EXPECT_EQ(Bits(flags), 0b1100);
  std::string s1, s2;
  // A single cell after a quoted sheet name leaves the second corner at None.
  ASSERT_TRUE(TryParseSheetCellRangeText("'A b'!R2C2", 0, 0, s1, s2, r1, c1, r2, c2, flags));
  EXPECT_EQ(s1, "A b");
  EXPECT_EQ(r1, 1u);
  EXPECT_EQ(r2, None);

  // Formatting reverses the parse. Absolute parts are one-based, and relative parts show the
  // offset from the base. A zero offset drops the brackets, as with row 4 from base 5 giving R[-1]
  // and column 5 from base 5 giving a bare C.
  EXPECT_EQ(FormatR1C1Cell(1, 2, {}, 0, 0), "R2C3");
  EXPECT_EQ(FormatR1C1Cell(4, 5, {rfRelRow, rfRelCol}, 5, 5), "R[-1]C");
  EXPECT_EQ(FormatR1C1Cell(6, 5, {rfRelRow, rfRelCol}, 5, 3), "R[1]C[2]");
  EXPECT_EQ(FormatR1C1Range(0, 0, 1, 1, {}, 0, 0), "R1C1:R2C2");
  // A one-cell range prints a single cell, and a second sheet equal to the first is dropped.
  EXPECT_EQ(FormatR1C1Range(0, 0, 0, 0, {}, 0, 0), "R1C1");
  EXPECT_EQ(FormatSheetR1C1Range("", "", 0, 0, 0, 0, {}, 0, 0), "R1C1");
  EXPECT_EQ(FormatSheetR1C1Range("S", "", 0, 0, 0, 0, {}, 0, 0), "S!R1C1");
  EXPECT_EQ(FormatSheetR1C1Range("S", "S", 0, 0, 0, 0, {}, 0, 0), "S!R1C1");
  EXPECT_EQ(FormatSheetR1C1Range("S", "T", 0, 0, 0, 0, {}, 0, 0), "S:T!R1C1");
}

TEST(ErrorValues, TextsBothWays) {
  const std::pair<TsErrorValue, const char*> table[] = {
      {errOK, ""},           {errEmptyIntersection, "#NULL!"}, {errDivideByZero, "#DIV/0!"},
      {errWrongType, "#VALUE!"}, {errIllegalRef, "#REF!"},    {errWrongName, "#NAME?"},
      {errOverflow, "#NUM!"}, {errArgError, "#N/A"},          {errFormulaNotSupported, "<FMLA?>"}};
  // Each text maps back to its value exactly, including errOK, whose text is empty.
  for (const auto& [value, text] : table) {
    EXPECT_EQ(ErrorValueText(value), text);
    TsErrorValue back = errArgError;
    EXPECT_TRUE(TryTextToErrorValue(text, back)) << text;
    EXPECT_EQ(back, value) << text;
  }
  EXPECT_EQ(ErrorValueText(static_cast<TsErrorValue>(9)), "#UNKNWON!");
  TsErrorValue v;
  // Matching is case-sensitive and does not trim spaces.
  EXPECT_FALSE(TryTextToErrorValue("#n/a", v));
  EXPECT_FALSE(TryTextToErrorValue("#N/A ", v));
}

TEST(Units, LengthTextsToPoints) {
  struct Case { const char* text; const char* unit; double points; };
  // A number without units is taken in the unit argument and converted to points, so 2 with in
  // gives 144. Units in the text override the argument, so 3pt stays 3 points. Unit suffixes are
  // case-insensitive.
  const Case cases[] = {{"12", "pt", 12}, {"12", "", 12}, {"1in", "pt", 72}, {"2.54cm", "pt", 72},
                        {"25.4mm", "pt", 72}, {"96px", "pt", 72}, {"3pt", "in", 3}, {"2", "in", 144},
                        {"1.5PT", "pt", 1.5}};
  for (const auto& c : cases) EXPECT_NEAR(LengthTextToPoints(c.text, c.unit), c.points, 1e-9) << c.text;
  // A valid number with unknown units and text with no number both raise ESpreadsheetError, each
  // with its own message.
  try {
    LengthTextToPoints("10xx", "pt");
    ADD_FAILURE() << "no error";
  } catch (const ESpreadsheetError& e) {
    EXPECT_STREQ(e.what(), "Unknown length units");
  }
  try {
    LengthTextToPoints("abc", "pt");
    ADD_FAILURE() << "no error";
  } catch (const ESpreadsheetError& e) {
    EXPECT_STREQ(e.what(), "No valid number or units (abc)");
  }
  EXPECT_DOUBLE_EQ(InToMM(1), 25.4);
  EXPECT_DOUBLE_EQ(MMToIn(25.4), 1);
  EXPECT_DOUBLE_EQ(PtsToIn(72), 1);
  EXPECT_NEAR(mmToPts(25.4), 72, 1e-12);
  EXPECT_NEAR(PtsToMM(72), 25.4, 1e-12);
  EXPECT_DOUBLE_EQ(pxToPts(96, 96), 72);
  EXPECT_EQ(PtsToPx(72, 96), 96);
  EXPECT_EQ(PtsToPx(1.125, 96), 2);  // 1.5 pixels round away from zero
}

TEST(Colors, TextsNamesAndTints) {
  struct Case { const char* text; TsColor color; };
  // Hex after # is written red first but stored with red in the low byte, so #FF0000 gives
  // 0x0000FF. Six bare hex digits are swapped the same way, so 123456 gives 0x563412. Colour names
  // are case-insensitive, and grey and gray agree. Unknown names and empty text give scNotDefined,
  // while bad hex after # throws.
  const Case cases[] = {{"", scNotDefined},        {"#FF0000", 0x0000FF}, {"#0000ff", 0xFF0000},
                        {"grey", 0x808080},        {"Gray", 0x808080},    {"RED", 0x0000FF},
                        {"olive", 0x008080},       {"maroon", 0x000080},  {"nonsense", scNotDefined},
                        {"00FF00", 0x00FF00},      {"123456", 0x563412}};
  for (const auto& c : cases) EXPECT_EQ(ColorTextToColor(c.text), c.color) << c.text;
  EXPECT_THROW(ColorTextToColor("#xyz"), EConvertError);
  EXPECT_EQ(ColorToHexText(0x0000FF), "#FF0000");
  // With true the text has no # and is eight digits long, beginning with two zeros.
  EXPECT_EQ(ColorToHexText(0x563412, true), "00123456");
  EXPECT_EQ(RGBToColor(0x123456), 0x563412u);
  // The top byte becomes 0x80, replacing the 0x01 here, and IsPaletteIndexColor recognises that
  // value.
  EXPECT_EQ(MakePaletteIndexColor(0x1000008), 0x80000008u);
  EXPECT_TRUE(IsPaletteIndexColor(MakePaletteIndexColor(3)));
  EXPECT_FALSE(IsPaletteIndexColor(0xFFFFFF));

  struct Tint { TsColor color; double tint; TsColor expected; };
  // A positive tint moves each component toward white and a negative one toward black, so white at
  // -0.5 and black at 0.5 both end at 0x80 per component. Palette references are returned
  // unchanged.
  const Tint tints[] = {
      {0x123456, 0, 0x123456},            // no tint
      {0x80000003, 0.5, 0x80000003},      // palette reference unchanged
      {0xFFFFFF, -0.5, 0x808080},         // white half darker
      {0x000000, 0.5, 0x808080},          // black half lighter
      {0x0000FF, 1.0, 0xFEFEFF},          // full tint: the integer steps stop one short of white
      {0x0000FF, -1.0, 0x000000},         // full shade is black
  };
  for (const auto& t : tints) EXPECT_EQ(ApplyColorTint(t.color, t.tint), t.expected) << std::hex << t.color;
  // A darker red keeps its hue: red stays the largest component.
  const TsColor dark = ApplyColorTint(0x0000FF, -0.5);
  EXPECT_GT(dark & 0xFF, (dark >> 8) & 0xFF);
  EXPECT_LT(dark & 0xFF, 0xFFu);
}

TEST(SheetUtils, ComparePrefixHyperlinkSplitAndSmallHelpers) {
  struct Case { const char* text; TsCompareOperation op; const char* rest; };
  // A leading operator is taken only when text follows it, so a lone > stays as the text with
  // coEqual. A leading = is stripped like the other operators.
  const Case cases[] = {{"<>5", coNotEqual, "5"}, {">", coEqual, ">"},       {"<=2", coLessEqual, "2"},
                        {">=x", coGreaterEqual, "x"}, {"<1", coLess, "1"},   {">1", coGreater, "1"},
                        {"=ab", coEqual, "ab"},       {"ab", coEqual, "ab"}, {"", coEqual, ""}};
  for (const auto& c : cases) {
    std::string rest;
    EXPECT_EQ(ParseCompareOperatorPrefix(c.text, rest), c.op) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
  }
  std::string loc, mark;
  // The split is at the first #. The part before it is the location, and everything after it,
  // further # signs included, is the bookmark. Without a # the bookmark is empty.
  SplitHyperlinkTarget("file.xlsx#Sheet1!A1", loc, mark);
  EXPECT_EQ(loc, "file.xlsx");
  EXPECT_EQ(mark, "Sheet1!A1");
  SplitHyperlinkTarget("#Only", loc, mark);
  EXPECT_EQ(loc, "");
  EXPECT_EQ(mark, "Only");
  SplitHyperlinkTarget("http://x/a#b#c", loc, mark);
  EXPECT_EQ(loc, "http://x/a");
  EXPECT_EQ(mark, "b#c");
  SplitHyperlinkTarget("plain", loc, mark);
  EXPECT_EQ(loc, "plain");
  EXPECT_EQ(mark, "");

  // Both pickers answer the first value when the flag is true and the second when it is false.
  EXPECT_EQ(PickInteger(true, 1, 2), 1);
  EXPECT_EQ(PickByte(false, 1, 2), 2);
  int a = 5, b = 2;
  SortPair(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 5);

  TsCellFormat f;
  f.Name = "x";
  f.FontIndex = 3;
  f.NumberFormatStr = "0.0";
  f.BorderStyles[cbNorth] = {lsThick, scRed};
  // The test expects ResetCellFormat to clear the name and font, set the number format index to
  // -1, set the north border to thin black, set no fill with a transparent foreground, and leave
  // only the lock-cell protection.
  ResetCellFormat(f);
  EXPECT_EQ(f.Name, "");
  EXPECT_EQ(f.FontIndex, 0);
  EXPECT_EQ(f.NumberFormatIndex, -1);
  EXPECT_EQ(f.BorderStyles[cbNorth].LineStyle, lsThin);
  EXPECT_EQ(f.BorderStyles[cbNorth].Color, scBlack);
  EXPECT_EQ(f.Background.Style, fsNoFill);
  EXPECT_EQ(f.Background.FgColor, scTransparent);
  EXPECT_EQ(f.Protection, TsCellProtections{cpLockCell});

  TsImage img;
  img.HyperlinkTarget = "t";
  // The test expects InitImage to set the index to -1, take the row as given and the last argument
  // as the vertical scale, and clear the hyperlink.
  InitImage(img, 3, 4, 1.5, 2.5, 0.5, 2.0);
  EXPECT_EQ(img.Index, -1);
  EXPECT_EQ(img.Row, 3u);
  EXPECT_DOUBLE_EQ(img.ScaleY, 2.0);
  EXPECT_EQ(img.HyperlinkTarget, "");
  TsRowColRange range{1, 2};
  // Clearing sets the first index to None.
  ClearRowColRange(range);
  EXPECT_EQ(range.FirstIndex, None);
  EXPECT_EQ(LEToN<uint16_t>(0x1234), 0x1234);
}

TEST(SheetUtils, ClearCellKeepsTheCellsPlace) {
  TsWorkbook book;
  TsWorksheet* s = book.AppendWorksheet("S");
  TCell* cell = s->ObtainCell(4, 2);
  s->ObtainCell(4, 3);
  s->StoreCellText(*cell, "x");
  cell->FormatIndex = 3;
  cell->Flags.Include(flFormula);
  EXPECT_TRUE(HasFormula(cell));
  // ClearCell empties the content and text, resets the format index to 0 and drops the formula
  // flag. The cell keeps its row and column and stays where the worksheet looks it up.
  ClearCell(*cell);
  EXPECT_FALSE(HasFormula(cell));
  // A null cell reports no formula.
  EXPECT_FALSE(HasFormula(nullptr));
  EXPECT_EQ(cell->ContentKind, ckEmpty);
  EXPECT_EQ(cell->FormatIndex, 0);
  EXPECT_EQ(cell->Text(), "");
  EXPECT_EQ(s->LookupCell(4, 2), cell);  // still found where it was
  EXPECT_EQ(cell->Row, 4u);
  EXPECT_EQ(cell->Col, 2u);
}

TEST(SheetUtils, ZipSignatureKeepsThePosition) {
  struct Case { std::string bytes; bool zip; };
  // Only the four-byte local header signature counts. Three bytes, empty text and the PK\x05\x06
  // signature are rejected.
  const Case cases[] = {{std::string("PK\x03\x04rest", 8), true}, {std::string("PK\x03", 3), false},
                        {"", false},                                  {std::string("PK\x05\x06....", 8), false},
                        {"<?xml version", false}};
  for (const auto& c : cases) {
    std::istringstream in(c.bytes);
    // The stream is first moved to half its length, so the 8-byte zip case starts at 4 and still
    // matches. The check therefore reads from the stream's start. It then has to restore the
    // position and leave the stream good, even after a short input runs out.
    in.seekg(static_cast<std::streamoff>(c.bytes.size() / 2));
    const auto before = in.tellg();
    EXPECT_EQ(StreamStartsWithZipSignature(in), c.zip) << c.bytes;
    EXPECT_EQ(in.tellg(), before);
    EXPECT_TRUE(in.good());
  }
}

TEST(SheetUtils, FormulaSettingsTakeTheWorkbookDatesButPointAndComma) {
  TsWorkbook book;
  // The workbook uses comma decimals, point thousands and a dotted date.
  book.FormatSettings().DecimalSeparator = ',';
  book.FormatSettings().ThousandSeparator = '.';
  book.FormatSettings().DateSeparator = '.';
  book.FormatSettings().ShortDateFormat = "dd.mm.yyyy";
  book.FormatSettings().LongTimeFormat = "hh:nn:ss";
  // Formula settings force point decimals and comma thousands and list separators, but keep the
  // workbook's date separator and date format. A null workbook also gives a point decimal.
  const TFormatSettings fs = FormulaFormatSettings(&book);
  EXPECT_EQ(fs.DecimalSeparator, '.');
  EXPECT_EQ(fs.ThousandSeparator, ',');
  EXPECT_EQ(fs.ListSeparator, ',');
  EXPECT_EQ(fs.DateSeparator, '.');
  EXPECT_EQ(fs.ShortDateFormat, "dd.mm.yyyy");
  EXPECT_EQ(FormulaFormatSettings(nullptr).DecimalSeparator, '.');
}
