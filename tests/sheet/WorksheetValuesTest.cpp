// Cell writers, display texts and typed entry, under explicit format settings.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/FormatSettings.h"
#include "sheet/FormulaParser.h"
#include "sheet/NumFormat.h"
#include "sheet/SheetTestSupport.h"
#include "sheet/SheetUtils.h"
#include "sheet/Workbook.h"

namespace {

// Month-first dates, '.' for decimals, ',' for thousands and "$" as currency.
TFormatSettings UsSettings() { return MakeTestSettings({'.', ',', '/', "m/d/yyyy", "h:nn", "h:nn:ss", "$", 0, 0}); }

// Day-first dates with leading zeros, ',' for decimals, '.' for thousands and "EUR" as currency.
TFormatSettings GermanSettings() {
  return MakeTestSettings({',', '.', '.', "dd.mm.yyyy", "hh:nn", "hh:nn:ss", "EUR", 3, 8});
}

// A workbook made under the given settings (it copies the process default).
class TBook {
public:
  // The workbook copies the process default settings when it is constructed. The wanted settings
  // are therefore installed only for that moment, and the previous default is restored right
  // after, so later workbooks and tests see the old settings.
  explicit TBook(const TFormatSettings& fs) : FOld(DefaultFormatSettings()) {
    SetDefaultFormatSettings(fs);
    Book = std::make_unique<TsWorkbook>();
    SetDefaultFormatSettings(FOld);
    Sheet = Book->AppendWorksheet("Sheet1");
  }
  // Display text of the cell at (row, col). A missing cell is passed as null and shows as "".
  std::string Shown(uint32_t row, uint32_t col) const { return Sheet->GetDisplayText(Sheet->LookupCell(row, col)); }
  // Composes the number format string of the cell's format record, or "(none)" when the record has
  // no number format. The cell must exist.
  std::string NumberFormatOf(uint32_t row, uint32_t col) const {
    const TsCellFormat* f = Book->GetPointerToCellFormat(Sheet->LookupCell(row, col)->FormatIndex);
    const TsNumFormatParams* p = Book->NumberFormatAt(f->NumberFormatIndex);
    return p ? p->ComposeFormatString() : std::string("(none)");
  }

  TFormatSettings FOld;
  std::unique_ptr<TsWorkbook> Book;
  TsWorksheet* Sheet;
};

// One typed entry and what the cell holds and shows afterwards.
struct TEntry {
  // value is checked only when kind is ckNumber or ckDateTime.
  std::string text;
  TCellContentKind kind;
  double value;  // for numbers and dates
  std::string shown;
};

// Types each text into its own row of column 0 from row 0 on; returns the
// next free row.
uint32_t CheckEntries(TBook& book, const std::vector<TEntry>& entries, bool plainFormat = false) {
  // With plainFormat, each cell must also keep format index 0, meaning the entry attached no
  // format.
  uint32_t row = 0;
  for (const auto& e : entries) {
    TCell* cell = book.Sheet->ObtainCell(row, 0);
    book.Sheet->SetCellFromText(cell, e.text);
    EXPECT_EQ(cell->ContentKind, e.kind) << e.text;
    if (e.kind == ckNumber || e.kind == ckDateTime) {
      EXPECT_NEAR(cell->NumberValue, e.value, 1e-9) << e.text;
    }
    EXPECT_EQ(book.Shown(row, 0), e.shown) << e.text;
    if (plainFormat) {
      EXPECT_EQ(cell->FormatIndex, 0) << e.text;
    }
    ++row;
  }
  return row;
}

}  // namespace

// Traced displays under the US settings: 0.1 + 0.2 shows "0.3" because the general format drops
// the binary tail. 1e20 and -0.000001 switch to exponent form. NaN shows nothing, as do a blank
// cell and a formula with no cached value. 45292 shows as 1/1/2024, 0.5 on its own as a long time,
// and 45292.5 as a date plus a short time.
TEST(CellDisplayText, EveryContentKind) {
  TBook us(UsSettings());
  TsWorksheet& s = *us.Sheet;
  s.SetCellTextAt(0, 0, "abc");
  s.SetCellNumberAt(0, 1, 1234.5);
  s.SetCellNumberAt(0, 2, 0.1 + 0.2);
  s.SetCellNumberAt(0, 3, 1e20);
  s.SetCellNumberAt(0, 4, -0.000001);
  s.SetCellNumberAt(0, 5, std::numeric_limits<double>::quiet_NaN());
  s.SetCellNumberWithFormatString(s.ObtainCell(1, 0), 1234.5, nfFixedTh, "#,##0.00");
  s.SetCellNumberWithFormatKind(s.ObtainCell(1, 1), 0.25, nfPercentage, 1);
  s.SetCellNumberWithFormatKind(s.ObtainCell(1, 2), 1.5, nfFraction, 1);
  s.SetCellDateTimeAt(2, 0, 45292.0);
  s.SetCellDateTimeAt(2, 1, 0.5);
  s.SetCellDateTimeAt(2, 2, 45292.5);
  s.SetCellDateTimeAt(2, 3, std::numeric_limits<double>::quiet_NaN());
  s.SetCellDateTimeWithFormat(s.ObtainCell(2, 4), 45292.75, nfCustom, "yyyy-mm-dd hh:nn");
  s.SetCellBooleanAt(3, 0, true);
  s.SetCellBooleanAt(3, 1, false);
  s.SetCellErrorAt(3, 2, errDivideByZero);
  s.SetCellErrorAt(3, 3, errWrongName);
  s.SetCellBlankAt(3, 4);
  s.SetCellFormulaAt(3, 5, "=A1+1");
  const struct {
    uint32_t row, col;
    std::string shown;
  } cases[] = {
      {0, 0, "abc"},           {0, 1, "1234.5"},        {0, 2, "0.3"},
      {0, 3, "1E+20"},         {0, 4, "-1E-06"},        {0, 5, ""},
      {1, 0, "1,234.50"},      {1, 1, "25.0%"},         {1, 2, "1 1/2"},
      {2, 0, "1/1/2024"},      {2, 1, "12:00:00"},      {2, 2, "1/1/2024 12:00"},
      {2, 3, ""},              {2, 4, "2024-01-01 18:00"},
      {3, 0, "TRUE"},          {3, 1, "FALSE"},         {3, 2, "#DIV/0!"},
      {3, 3, "#NAME?"},        {3, 4, ""},              {3, 5, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(us.Shown(c.row, c.col), c.shown) << c.row << "," << c.col;
  // A null cell shows "".
  EXPECT_EQ(s.GetDisplayText(nullptr), "");
  EXPECT_EQ(s.LookupCell(3, 5)->ContentKind, ckFormula);

  // Another locale: separators, date order; booleans stay English.
  EXPECT_EQ(s.GetDisplayTextUsing(s.LookupCell(0, 1), GermanSettings()), "1234,5");
  // GetDisplayTextUsing formats with the given settings instead of the workbook's. The German date
  // pattern pads day and month to two digits.
  EXPECT_EQ(s.GetDisplayTextUsing(s.LookupCell(2, 0), GermanSettings()), "01.01.2024");
  EXPECT_EQ(s.GetDisplayTextUsing(s.LookupCell(2, 2), GermanSettings()), "01.01.2024 12:00");
  EXPECT_EQ(s.GetDisplayTextUsing(s.LookupCell(3, 0), GermanSettings()), "TRUE");

  // A cell showing no value shows its hyperlink target.
  TCell* link = s.SetCellFormulaAt(4, 0, "=B1");
  // The formula cell has no value, so its display falls back to the hyperlink target, fragment
  // included.
  s.SetCellHyperlink(link, "https://example.org/a#b");
  EXPECT_EQ(us.Shown(4, 0), "https://example.org/a#b");
}

// DisplayTextView formats numbers into the caller's buffer. With 64 bytes reserved up front, no
// number here outgrows it, so the data pointer staying at storage shows that no call reallocates.
// For r = 99 the value is 99 × 1.25 = 123.75.
TEST(CellDisplayText, TheViewReusesTheCallersBuffer) {
  TBook us(UsSettings());
  TsWorksheet& s = *us.Sheet;
  for (uint32_t r = 0; r < 100; ++r) s.SetCellNumberAt(r, 0, r * 1.25);
  s.SetCellTextAt(100, 0, "a text");
  std::string buffer;
  buffer.reserve(64);
  const char* storage = buffer.data();
  for (uint32_t r = 0; r < 100; ++r) {
    const std::string_view v = s.DisplayTextView(s.LookupCell(r, 0), buffer);
    ASSERT_EQ(v, s.GetDisplayText(s.LookupCell(r, 0)));
    ASSERT_EQ(v.data(), storage) << r;
  }
  EXPECT_EQ(s.DisplayTextView(s.LookupCell(99, 0), buffer), "123.75");
  // A text is handed out in place.
  const std::string_view text = s.DisplayTextView(s.LookupCell(100, 0), buffer);
  EXPECT_EQ(text, "a text");
  // A text cell's view points at the cell's stored text, not into the buffer.
  EXPECT_NE(text.data(), storage);
}

TEST(CellWriters, FormatsAttachedByTheWriters) {
  TBook us(UsSettings());
  TsWorksheet& s = *us.Sheet;
  TCell* c = s.ObtainCell(0, 0);
  s.SetCellNumberWithFormatKind(c, 0.5, nfFraction, 2);
  EXPECT_EQ(us.NumberFormatOf(0, 0), "# ?\?/?\?");
  EXPECT_EQ(us.Book->GetPointerToCellFormat(c->FormatIndex)->NumberFormat, nfFraction);
  // nfGeneral drops the number format field altogether, so NumberFormatOf gives "(none)".
  s.SetCellNumberWithFormatKind(c, 0.5, nfGeneral);
  EXPECT_EQ(us.NumberFormatOf(0, 0), "(none)");
  EXPECT_FALSE(us.Book->GetPointerToCellFormat(c->FormatIndex)->UsedFormattingFields.Contains(uffNumberFormat));

  // General date-times are narrowed to a time or a date.
  const struct {
    double value;
    TsNumberFormat kind;
  } narrowed[] = {{0.25, nfLongTime}, {45292.0, nfShortDate}, {45292.25, nfGeneral}};
  for (const auto& n : narrowed) {
    s.SetCellDateTimeWithFormat(c, n.value);
    EXPECT_EQ(us.Book->GetPointerToCellFormat(c->FormatIndex)->NumberFormat, n.kind) << n.value;
  }
  // For a time interval, the "h:nn" passed in is replaced by "[h]:mm". 1.5 days is 36 hours, shown
  // as "36:00".
  s.SetCellDateTimeWithFormat(c, 1.5, nfTimeInterval, "h:nn");
  EXPECT_EQ(us.NumberFormatOf(0, 0), "[h]:mm");
  EXPECT_EQ(us.Shown(0, 0), "36:00");
  s.SetCellDateTimeWithFormat(c, 45292.0, nfCustom, "yyyy");
  EXPECT_EQ(us.Book->GetPointerToCellFormat(c->FormatIndex)->NumberFormat, nfCustom);

  // A column of equal values shares one format record.
  const int before = us.Book->CellFormatCount();
  for (uint32_t r = 1; r < 50; ++r) s.SetCellDateTimeWithFormat(s.ObtainCell(r, 1), 45000 + r, nfShortDate);
  EXPECT_LE(us.Book->CellFormatCount(), before + 1);
  for (uint32_t r = 2; r < 50; ++r) EXPECT_EQ(s.LookupCell(r, 1)->FormatIndex, s.LookupCell(1, 1)->FormatIndex);
  // Row 49 holds 45000 + 49 = 45049, shown as 5/3/2023.
  EXPECT_EQ(us.Shown(49, 1), "5/3/2023");

  // With -1 and "?", the display uses the settings' "$" and puts the negative value in
  // parentheses: -1234.5 becomes "($1,234.50)".
  s.WriteCurrencyWithSymbol(s.ObtainCell(0, 2), -1234.5, nfCurrency, -1, "?");
  EXPECT_EQ(us.Shown(0, 2), "($1,234.50)");
  // With 0 decimals and the given symbol and trailing arguments, 7 shows as "7 CHF", with the
  // symbol after the number.
  s.WriteCurrencyWithSymbol(s.ObtainCell(0, 3), 7, nfCurrency, 0, "CHF", 3, 8);
  EXPECT_EQ(us.Shown(0, 3), "7 CHF");

  // Fonts and fills.
  TCell* f = s.ObtainCell(0, 4);
  // The font setters return the index of the font found or added. Bold alone matches built-in font
  // 2. The second SetCellFont call matches the first by a case-blind name, so no font is added. A
  // null cell gives -1.
  const int bold = s.SetCellFontStyle(f, {fssBold});
  EXPECT_EQ(bold, 2);  // the built-in bold font
  EXPECT_EQ(s.SetCellFont(f, "Courier", 12, {}, scRed), 4);
  EXPECT_EQ(s.SetCellFont(f, "courier", 12, {}, scRed), 4);
  EXPECT_EQ(s.CellFontOf(f)->FontName, "Courier");
  EXPECT_EQ(s.SetCellFont(nullptr, "Courier", 12, {}, scRed), -1);
  // Columns: fill style, the foreground and background passed, whether the background field is
  // set, and the foreground stored. A transparent foreground under a solid fill takes the
  // background colour. No fill, or a solid fill with both colours transparent, clears the field
  // and stores transparent.
  const struct {
    TsFillStyle style;
    TsColor fg, bg;
    bool used;
    TsColor fgStored;
  } fills[] = {
      {fsSolidFill, scRed, scBlue, true, scRed},
      {fsSolidFill, scTransparent, scBlue, true, scBlue},
      {fsGray50, scRed, scBlue, true, scRed},
      {fsNoFill, scRed, scBlue, false, scTransparent},
      {fsSolidFill, scTransparent, scTransparent, false, scTransparent},
  };
  for (const auto& fl : fills) {
    s.SetCellBackground(f, fl.style, fl.fg, fl.bg);
    const TsCellFormat* r = us.Book->GetPointerToCellFormat(f->FormatIndex);
    EXPECT_EQ(r->UsedFormattingFields.Contains(uffBackground), fl.used) << int(fl.style);
    EXPECT_EQ(r->Background.FgColor, fl.fgStored) << int(fl.style);
  }
  s.SetCellBackgroundColor(f, scRed);
  EXPECT_EQ(us.Book->GetPointerToCellFormat(f->FormatIndex)->Background.BgColor, scRed);
  // A negative format index resets the cell to format 0 instead of throwing, unlike 99 in the next
  // test.
  s.WriteCellFormat(f, -5);
  EXPECT_EQ(f->FormatIndex, 0);

  // A text format makes the shown value a text; leaving it re-enters the text.
  TCell* t = s.SetCellNumberAt(0, 5, 42);
  s.SetCellNumberFormat(t, nfText);
  EXPECT_EQ(t->ContentKind, ckText);
  EXPECT_EQ(us.Shown(0, 5), "42");
  s.SetCellNumberFormat(t, nfFixed, "0.00");
  EXPECT_EQ(t->ContentKind, ckNumber);
  EXPECT_EQ(us.Shown(0, 5), "42.00");
}

// Each write throws, and FormatIndex never changes. The value column shows what was stored before
// the throw. Kind mismatches leave the value untouched. The three writes that take a format string
// store their value first (3, then 4, then 5). The value stays 5 through the later failures
// because WriteCurrency rejects nfFixed before storing 6.
TEST(CellWriters, FailuresLeaveTheCellAsTheyDescribe) {
  TBook us(UsSettings());
  TsWorksheet& s = *us.Sheet;
  TCell* c = s.SetCellNumberAt(0, 0, 1);
  const int plain = c->FormatIndex;
  const struct {
    std::function<void()> write;
    std::string error;
    double value;  // stored value afterwards
  } cases[] = {
      {[&] { s.SetCellNumberWithFormatKind(c, 2, nfShortDate); }, "Trying to use an incompatible number format.", 1},
      {[&] { s.SetCellNumberWithFormatKind(c, 2, nfCurrency); }, "Trying to use an incompatible number format.", 1},
      {[&] { s.SetCellNumberWithFormatString(c, 3, nfCustom, "0.0\""); }, "No valid number format string (0.0\").", 3},
      {[&] { s.SetCellNumberWithFormatString(c, 4, nfCustom, "yyyy"); },
       "Trying to use an incompatible number format.", 4},
      {[&] { s.SetCellDateTimeWithFormat(c, 5, nfCustom, "0.00"); },
       "Trying to use an incompatible date/time format (0.00).", 5},
      {[&] { s.WriteCurrency(c, 6, nfFixed, "0.00"); },
       "[TsWorksheet.WriteCurrency] ANumFormat can only be nfCurrency or nfCurrencyRed", 5},
      {[&] { s.SetCellFontIndex(c, 99); }, "Invalid font index", 5},
      {[&] { s.SetCellFontIndex(c, -1); }, "Invalid font index", 5},
      {[&] { s.WriteCellFormat(c, 99); }, "[Worksheet.WriteCellFormat] Invalid cell format index.", 5},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(ErrorOf(k.write), k.error);
    EXPECT_EQ(c->NumberValue, k.value) << k.error;
    EXPECT_EQ(c->FormatIndex, plain) << k.error;
  }
}

TEST(CellWriters, TextsBlanksAndHyperlinks) {
  TBook us(UsSettings());
  TsWorksheet& s = *us.Sheet;
  // The rich-text run is kept as one entry. Setting the empty text then makes the cell empty, and
  // it shows "".
  TCell* c = s.SetCellTextAt(0, 0, "rich", {{1, 2, -1}});
  EXPECT_EQ(s.CellRichTextParams(*c).size(), 1u);
  s.SetCellText(c, "");
  EXPECT_EQ(c->ContentKind, ckEmpty);
  EXPECT_EQ(us.Shown(0, 0), "");

  TCell* h = s.SetCellHyperlinkAt(1, 0, "file:///data/a%20b.xlsx#Sheet2!A1");
  // An emptied hyperlink cell shows the target as HyperlinkTargetToText renders it.
  s.SetCellText(h, "");
  EXPECT_EQ(us.Shown(1, 0), "/data/a b.xlsx#Sheet2!A1");
  TCell* w = s.SetCellHyperlinkAt(2, 0, "https://example.org/x#y");
  s.SetCellNumber(w, 3);
  // Blanking a linked cell gives it the target as text instead of leaving it empty, unlike the
  // unlinked cell in row 3.
  s.SetCellBlank(w);
  EXPECT_EQ(w->ContentKind, ckText);
  EXPECT_EQ(us.Shown(2, 0), "https://example.org/x#y");
  TCell* b = s.SetCellNumberAt(3, 0, 3);
  s.SetCellBlank(b);
  EXPECT_EQ(b->ContentKind, ckEmpty);

  // A link over a range (a merged cell, a selection) gives none of its empty
  // cells a text: not when linked, emptied, blanked, shown or copied. A
  // range of one cell is a cell's link.
  s.SetCellTextAt(5, 0, "Click");
  // The range link covers rows 5 to 6 and columns 0 to 2, and only (5,0) holds its own text.
  // Writing, blanking and copying into the other places, and into (7,0), must leave no text
  // behind.
  s.SetRangeHyperlink(5, 0, 6, 2, "https://example.org/r", "tip");
  // A one-cell range is stored as that cell's own link, so its empty cell shows the target.
  s.SetRangeHyperlink(8, 0, 8, 0, "https://example.org/one");
  s.SetCellText(s.LookupCell(5, 2), "");
  s.SetCellBlank(s.LookupCell(6, 0));
  s.CopyCellContents(s.LookupCell(6, 1), s.ObtainCell(7, 0));
  EXPECT_EQ(us.Shown(5, 0), "Click");
  // Each place in the range reads the range's target.
  for (const auto& [row, col] : std::vector<std::pair<uint32_t, uint32_t>>{{5, 1}, {5, 2}, {6, 0}, {6, 1}, {6, 2}, {7, 0}}) {
    EXPECT_EQ(us.Shown(row, col), "") << row << "," << col;
    EXPECT_NE(s.LookupCell(row, col)->ContentKind, ckText) << row << "," << col;
    EXPECT_EQ(s.ReadHyperlink(s.LookupCell(row, col)).Target, "https://example.org/r") << row << "," << col;
  }
  EXPECT_EQ(us.Shown(8, 0), "https://example.org/one");
}

TEST(CellFormulas, AFormulaKeepsTheCachedValue) {
  TBook us(UsSettings());
  TsWorksheet& s = *us.Sheet;
  // Cached value first, formula after (as .xls readers spread shared formulas).
  TCell* a = s.SetCellNumberAt(0, 0, 42);
  // Setting a formula on a value cell keeps the value and its kind and adds the flag. ReadFormula
  // returns the text without the leading "=".
  s.SetCellFormula(a, "=B1*2");
  EXPECT_EQ(a->ContentKind, ckNumber);
  EXPECT_TRUE(a->Flags.Contains(flFormula));
  EXPECT_EQ(s.ReadFormula(a), "B1*2");
  EXPECT_EQ(us.Shown(0, 0), "42");

  TCell* base = s.SetCellNumberAt(1, 0, 7);
  // The record is stored without a parser. AttachFormula links it to the cell, whose cached 7
  // stays.
  TsFormula* record = s.Formulas().StoreFormula(1, 0, "C2+1", nullptr);
  s.AttachFormula(base, record);
  EXPECT_EQ(us.Shown(1, 0), "7");
  EXPECT_TRUE(base->Flags.Contains(flFormula));
  TCell* down = s.CopyCellFormulaAt(base, 2, 0);
  EXPECT_EQ(s.ReadFormula(down), "C2+1");
  EXPECT_EQ(down->ContentKind, ckFormula);  // no value yet
  // Between HoldFormulas and ReleaseFormulas, a value written to a formula cell becomes its cached
  // value instead of replacing the formula.
  us.Book->HoldFormulas();
  s.SetCellNumber(down, 8);
  us.Book->ReleaseFormulas();
  EXPECT_EQ(us.Shown(2, 0), "8");
  EXPECT_TRUE(down->Flags.Contains(flFormula));
  EXPECT_EQ(s.ReadFormula(down), "C2+1");

  // Formula first, cached value under held formulas.
  TCell* e = s.SetCellFormulaAt(3, 0, "SUM(A1:A3)");
  EXPECT_EQ(e->ContentKind, ckFormula);
  us.Book->HoldFormulas();
  s.SetCellText(e, "cached");
  us.Book->ReleaseFormulas();
  EXPECT_EQ(us.Shown(3, 0), "cached");
  EXPECT_EQ(s.ReadFormula(e), "SUM(A1:A3)");

  // Without held formulas a value replaces the formula.
  s.SetCellNumber(e, 1);
  // Outside a hold, the value removes both the flag and the stored formula record.
  EXPECT_FALSE(e->Flags.Contains(flFormula));
  EXPECT_EQ(s.Formulas().FormulaAt(3, 0), nullptr);
  // An empty formula text removes the formula and leaves the cached 42.
  s.SetCellFormula(a, "");
  EXPECT_FALSE(a->Flags.Contains(flFormula));
  EXPECT_EQ(us.Shown(0, 0), "42");
}

namespace {

// A stand-in for the formula engine: "bad" does not parse, "Other!" refers to
// another sheet, and tokens carry the text.
class TFakeParser : public TsSpreadsheetParser {
public:
  // Each parse route adds its own prefix, so ReadFormula shows which route the sheet chose: "A1:",
  // "R<row>C<col>:" with numbers counted from 1, or "D<dialect>:".
  void ParseA1(std::string_view text) override { Parse(text, "A1:"); }
  void ParseR1C1(std::string_view text, uint32_t row, uint32_t col) override {
    Parse(text, "R" + std::to_string(row + 1) + "C" + std::to_string(col + 1) + ":");
  }
  void ParseDialect(std::string_view text, int dialect) override { Parse(text, "D" + std::to_string(dialect) + ":"); }
  std::string CanonicalText() const override { return FText; }
  std::string A1Text() const override { return FText; }
  // Any '!' counts as a reference to another sheet, which sets flCrossSheetFormula on the cell.
  bool RefersToOtherSheet() const override { return FText.find('!') != std::string::npos; }
  // Only the destination row of a shift is kept; it appears after '@' in the exported token.
  void SetShift(uint32_t, uint32_t, uint32_t destRow, uint32_t) override { FShift = destRow; }
  // Exports one 3D token with sheet index 1 that carries the text and the shift. Import appends
  // the token's sheet index as the destination workbook has set it.
  TsFormulaTokens ExportTokens() const override {
    TsFormulaToken t;
    t.Is3DReference = true;
    t.SheetIndex = 1;
    t.SheetIndex2 = -1;
    t.Data = FText + "@" + std::to_string(FShift);
    return {t};
  }
  void ImportTokens(const TsFormulaTokens& tokens) override {
    FText = tokens[0].Data + "#sheet" + std::to_string(tokens[0].SheetIndex);
  }

private:
  void Parse(std::string_view text, const std::string& how) {
    // "bad" throws the message the tests expect; any other text parses.
    if (text == "bad") throw Exception("Unexpected end of formula");
    FText = how + std::string(text);
  }
  std::string FText;
  uint32_t FShift = 0;
};

// Installs the factory for one test's scope and passes nullptr when the scope ends, so later tests
// do not get this parser.
struct TParserScope {
  TParserScope() {
    SetFormulaParserFactory([](TsWorksheet&) { return std::make_unique<TFakeParser>(); });
  }
  ~TParserScope() { SetFormulaParserFactory(nullptr); }
};

}  // namespace

TEST(CellFormulas, ParsedFormulasAndParseErrors) {
  TParserScope engine;
  TBook us(UsSettings());
  TsWorksheet& s = *us.Sheet;
  TCell* a = s.SetCellFormulaAt(0, 0, "=B1");
  EXPECT_EQ(s.ReadFormula(a), "A1:B1");
  EXPECT_FALSE(a->Flags.Contains(flCrossSheetFormula));
  // The flags false, true select the R1C1 route. Cell (1,1) gives "R2C2:".
  TCell* r = s.SetCellFormulaAt(1, 1, "RC[1]", false, true);
  EXPECT_EQ(s.ReadFormula(r), "R2C2:RC[1]");
  // The first flag selects the dialect route, which here reports dialect 3. The '!' marks the cell
  // as cross-sheet.
  TCell* d = s.SetCellFormulaAt(2, 0, "Other!A1", true);
  EXPECT_EQ(s.ReadFormula(d), "D3:Other!A1");
  EXPECT_TRUE(d->Flags.Contains(flCrossSheetFormula));

  // While reading a formula that does not parse is logged once and the cell
  // keeps what it held.
  TCell* b = s.SetCellNumberAt(1, 0, 5);
  // While reading, the failed parse is logged with the address Sheet1!A2 for row 1, column 0. The
  // cell keeps its number and gets no flag.
  us.Book->BeginReading();
  s.SetCellFormula(b, "bad");
  us.Book->EndReading(true);
  EXPECT_EQ(b->ContentKind, ckNumber);
  EXPECT_FALSE(b->Flags.Contains(flFormula));
  EXPECT_EQ(us.Shown(1, 0), "5");
  ASSERT_EQ(us.Book->ErrorMsg().Count(), 1);
  EXPECT_EQ(us.Book->ErrorMsg()[0], "Formula error in cell \"Sheet1!A2\": Unexpected end of formula");
  // Outside reading the error reaches the caller.
  EXPECT_EQ(ErrorOf([&] { s.SetCellFormula(b, "bad"); }), "Unexpected end of formula");

  // Copied to another workbook: shifted, and the referenced sheet is found
  // (or added) there by name.
  us.Book->AppendWorksheet("Other");
  TBook other(UsSettings());
  // Copying a's formula to row 4 of another workbook exports a token with shift 4. On import the
  // token carries sheet index 1, where the destination now holds "Other" as its second sheet; this
  // gives "A1:B1@4#sheet1".
  TCell* copied = other.Sheet->CopyCellFormulaAt(a, 4, 0);
  EXPECT_EQ(other.Sheet->ReadFormula(copied), "A1:B1@4#sheet1");
  ASSERT_EQ(other.Book->SheetCount(), 2);
  EXPECT_EQ(other.Book->WorksheetAt(1)->Name(), "Other");
}

// The source cell carries rich text with an appended font, a comment, a hyperlink, bold style and
// a 2×2 merge, so the clone shows what gets copied.
TEST(CellCopy, WithinAndAcrossWorkbooks) {
  TBook us(UsSettings());
  TsWorksheet& s = *us.Sheet;
  TCell* src = s.SetCellTextAt(0, 0, "bold part");
  const int courier = us.Book->AppendFont("Courier", 9, {fssItalic}, scRed);
  s.Cells().SetRichTextParams(*src, {{1, courier, -1}});
  s.SetCellComment(src, "a note");
  s.SetCellHyperlink(src, "https://example.org");
  s.SetCellFontStyle(src, {fssBold});
  s.MergeCellRange(0, 0, 1, 1);
  TCell* num = s.SetCellNumberAt(0, 3, 0.5);
  s.SetCellNumberWithFormatKind(num, 0.5, nfPercentage, 1);

  // Within one workbook, the clone keeps the format index and copies the comment, the link, the
  // rich text and the merge, moved along with it: (5,5) now starts a range covering (6,6).
  TCell* copy = s.CloneCellAt(0, 0, 5, 5);
  EXPECT_EQ(us.Shown(5, 5), "bold part");
  EXPECT_EQ(copy->FormatIndex, s.LookupCell(0, 0)->FormatIndex);
  EXPECT_EQ(s.ReadComment(copy), "a note");
  EXPECT_EQ(s.ReadHyperlink(copy).Target, "https://example.org");
  EXPECT_TRUE(s.IsMergedAt(6, 6));
  EXPECT_EQ(s.CellRichTextParams(*copy).size(), 1u);

  TBook other(UsSettings());
  TsWorksheet& o = *other.Sheet;
  // Across workbooks, the cell's format and the run's font are added to the destination's own
  // lists. The run's font is therefore checked by name and style there, not by index.
  TCell* across = o.CloneCellAt(0, 0, 0, 0, &s);
  EXPECT_EQ(other.Shown(0, 0), "bold part");
  EXPECT_TRUE(o.CellFontOf(across)->Style.Contains(fssBold));
  ASSERT_EQ(o.CellRichTextParams(*across).size(), 1u);
  const TsFont* runFont = other.Book->FontAt(o.CellRichTextParams(*across)[0].FontIndex);
  EXPECT_EQ(runFont->FontName, "Courier");
  EXPECT_TRUE(runFont->Style.Contains(fssItalic));
  o.CloneCellAt(0, 3, 0, 1, &s);
  EXPECT_EQ(other.Shown(0, 1), "50.0%");
  // A source without comment or hyperlink clears them at the destination.
  s.CloneCellAt(0, 3, 5, 5);
  EXPECT_EQ(s.ReadComment(s.LookupCell(5, 5)), "");
  EXPECT_FALSE(s.LookupCell(5, 5)->Flags.Contains(flHyperlink));
  EXPECT_EQ(us.Shown(5, 5), "50.0%");
}

TEST(TypedEntry, NumbersDatesTimesAndTexts) {
  TBook us(UsSettings());
  TsWorksheet& s = *us.Sheet;
  // Traced under the US settings: "50%" stores 0.5 with a percent format. "($3)" is -3 in
  // currency. "1/2/2024" reads month first, one day after 45292. "12:30" is 12.5/24 ≈ 0.5208333,
  // and "12:30:15" is 45015/86400 ≈ 0.5210069. A leading apostrophe forces text and is dropped.
  // Texts with leading zeros, or with more digits than a double keeps, stay text. Markup is read
  // only when a tag such as <b> or <font> is present, and then "&amp;" is decoded too.
  uint32_t row = CheckEntries(us, {
      {"123", ckNumber, 123, "123"},
      {"-1.5", ckNumber, -1.5, "-1.5"},
      {"1e3", ckNumber, 1000, "1000"},
      {"0", ckNumber, 0, "0"},
      {"0.25", ckNumber, 0.25, "0.25"},
      {"123456789012345", ckNumber, 123456789012345.0, "123456789012345"},
      {"50%", ckNumber, 0.5, "50.00%"},
      {"$12.50", ckNumber, 12.5, "$12.50"},
      {"($3)", ckNumber, -3, "($3.00)"},
      {"1 1/2", ckNumber, 1.5, "1 1/2"},
      {"3/4", ckNumber, 0.75, "3/4"},
      {"1/2/2024", ckDateTime, 45293, "1/2/2024"},
      {"1/2/2024 6:00", ckDateTime, 45293.25, "1/2/2024 6:00"},
      {"12:30", ckDateTime, 0.5208333333333334, "12:30"},
      {"12:30:15", ckDateTime, 0.5210069444444445, "12:30:15"},
      {"12:30:15 PM", ckDateTime, 0.5210069444444445, "12:30:15 PM"},
      {"TRUE", ckText, 0, "TRUE"},
      {"false", ckText, 0, "false"},
      {"abc", ckText, 0, "abc"},
      {"'123", ckText, 0, "123"},
      {"'", ckEmpty, 0, ""},
      {"", ckEmpty, 0, ""},
      // Digits a number would change stay as typed.
      {"007", ckText, 0, "007"},
      {"-0012", ckText, 0, "-0012"},
      {"02134", ckText, 0, "02134"},
      {"1234567890123456", ckText, 0, "1234567890123456"},
      {"4111111111111111111", ckText, 0, "4111111111111111111"},
      {"3.1415926535897932", ckText, 0, "3.1415926535897932"},
      {"1.50000000000000000", ckNumber, 1.5, "1.5"},
      // Plain text keeps its markup characters and references.
      {"a < b & c > d", ckText, 0, "a < b & c > d"},
      {"&amp; &#65;", ckText, 0, "&amp; &#65;"},
      {"<tag>", ckText, 0, "<tag>"},
      {"x <b>bold</b> &amp; y", ckText, 0, "x bold & y"},
      {"<font color=#zz size=9qq>a</font>", ckText, 0, "a"},
      {"50%x", ckText, 0, "50%x"},
      {"abc%", ckText, 0, "abc%"},
  });
  // Time kinds chosen by AM/PM and the number of separators.
  const struct {
    std::string text;
    TsNumberFormat kind;
  } times[] = {
      {"12:30", nfShortTime}, {"12:30:15", nfLongTime}, {"1:30 PM", nfShortTimeAM}, {"12:30:15 PM", nfLongTimeAM}};
  // The number of colons chooses a short or a long time, and "AM"/"PM" chooses the AM variants.
  for (const auto& t : times) {
    TCell* cell = s.ObtainCell(row++, 0);
    s.SetCellFromText(cell, t.text);
    EXPECT_EQ(us.Book->GetPointerToCellFormat(cell->FormatIndex)->NumberFormat, t.kind) << t.text;
  }
  // The rich text of a tagged entry.
  TCell* rich = s.ObtainCell(row++, 0);
  s.SetCellFromText(rich, "x <b>bold</b>");
  const TsRichTextParams& runs = s.CellRichTextParams(*rich);
  ASSERT_EQ(runs.size(), 1u);
  // FirstIndex 3 counts from 1 in "x bold" and points at its "b". The run uses a bold font.
  EXPECT_EQ(runs[0].FirstIndex, 3);
  EXPECT_TRUE(us.Book->FontAt(runs[0].FontIndex)->Style.Contains(fssBold));
}

TEST(TypedEntry, WithoutFormatDetectionAndInTextCells) {
  TBook us(UsSettings());
  TsWorksheet& s = *us.Sheet;
  // With detection off, numbers are still parsed but no format is attached. "$12.50" and "50%"
  // keep only their values, and "12:30" shows as a general time, "12:30:00".
  s.Options.Exclude(soAutoDetectFormat);
  CheckEntries(us, {
      {"50%", ckNumber, 0.5, "0.5"},
      {"$12.50", ckNumber, 12.5, "12.5"},
      {"$50%", ckNumber, 0.5, "0.5"},
      {"1 1/2", ckNumber, 1.5, "1.5"},
      {"1/2/2024", ckDateTime, 45293, "1/2/2024"},
      {"12:30", ckDateTime, 0.5208333333333334, "12:30:00"},
      {"007", ckText, 0, "007"},
  }, true);
  // A text-formatted column keeps typed numbers as text, with or without
  // detection.
  TsCellFormat textFormat;
  textFormat.UsedFormattingFields.Include(uffNumberFormat);
  // "@" is the text number format. Its cell format is set on column 1, so new cells there take it.
  textFormat.NumberFormatIndex = us.Book->RegisterNumberFormat("@");
  s.SetColFormatIndex(1, us.Book->RegisterCellFormat(textFormat));
  // In the text column, "0123.50%" and "12.5" stay text whether detection is on or off.
  for (bool detect : {false, true}) {
    s.Options.Set(soAutoDetectFormat, detect);
    TCell* cell = s.ObtainCell(detect ? 1 : 0, 1);
    s.SetCellFromText(cell, "0123.50%");
    EXPECT_EQ(cell->ContentKind, ckText) << detect;
    EXPECT_EQ(s.GetDisplayText(cell), "0123.50%") << detect;
    s.SetCellFromText(cell, "12.5");
    EXPECT_EQ(cell->ContentKind, ckText) << detect;
    EXPECT_EQ(s.GetDisplayText(cell), "12.5") << detect;
  }
  // A number typed into a date-formatted cell loses the date format.
  TCell* dated = s.SetCellDateTimeAt(9, 0, 45292);
  s.SetCellDateTimeWithFormat(dated, 45292, nfShortDate);
  s.Options.Include(soAutoDetectFormat);
  // Typing a number into a date-formatted cell drops the date format, so 12.5 shows as a number
  // and not as a date.
  s.SetCellFromText(dated, "12.5");
  EXPECT_EQ(us.Shown(9, 0), "12.5");
}

TEST(TypedEntry, UnderAnotherLocale) {
  TBook de(GermanSettings());
  TsWorksheet& s = *de.Sheet;
  // German entry: "0,10" is the number 0.1, shown as "0,1". "00,5" stays text because of its
  // leading zeros. "12,5%" stores 0.125, shown with two decimals.
  uint32_t row = CheckEntries(de, {
      {"1,5", ckNumber, 1.5, "1,5"},
      {"-0,25", ckNumber, -0.25, "-0,25"},
      {"12,5%", ckNumber, 0.125, "12,50%"},
      {"02.01.2024", ckDateTime, 45293, "02.01.2024"},
      {"0,10", ckNumber, 0.1, "0,1"},
      {"00,5", ckText, 0, "00,5"},
  });
  // Typed entry with settings of its own.
  TCell* cell = s.ObtainCell(row, 0);
  // Settings passed to SetCellFromText are used only for parsing. The display still uses the
  // workbook's German settings.
  s.SetCellFromText(cell, "2.5", UsSettings());
  EXPECT_EQ(cell->ContentKind, ckNumber);
  EXPECT_EQ(de.Shown(row, 0), "2,5");
}

// Typed entry takes plain decimals on a shortcut. A trailing blank sends the
// same number down the general route (the readers trim it), so each text is
// typed both ways and the cells must come out alike: kind, value bit for
// bit, format and display; in a fresh cell and in a date-formatted one, with
// and without format detection, under both locales.
TEST(TypedEntry, PlainDecimalsComeOutAsOnTheGeneralRoute) {
  // The US texts include edge forms: a signed zero, an exponent, a leading '+', and a decimal
  // point with no digits on one side.
  const std::vector<std::string> usTexts = {"0", "-0", "42", "-1.5", "0.25", "1234567.89", "123456789012345",
                                            "1.50000000000000000", "0.000000000000000000001", "100.000",
                                            "-99999999999999.9", "1.5E3", "+7", ".5", "5."};
  const std::vector<std::string> deTexts = {"0", "-0,0", "1,5", "-0,25", "1234567,89", "0,10", "12,5E2"};
  for (const bool german : {false, true}) {
    TBook book(german ? GermanSettings() : UsSettings());
    TsWorksheet& s = *book.Sheet;
    // row keeps counting across all four combinations, so each typed pair lands in fresh cells.
    uint32_t row = 0;
    for (const bool detect : {true, false}) {
      s.Options.Set(soAutoDetectFormat, detect);
      for (const bool dated : {false, true}) {
        for (const std::string& text : german ? deTexts : usTexts) {
          TCell* fast = s.ObtainCell(row, 0);
          TCell* general = s.ObtainCell(row, 1);
          // Both cells get the same date format first, so the only difference between them is the
          // route the text takes.
          if (dated) {
            s.SetCellDateTimeWithFormat(fast, 45292, nfShortDate);
            s.SetCellDateTimeWithFormat(general, 45292, nfShortDate);
          }
          s.SetCellFromText(fast, text);
          // The trailing blank sends the same number down the general route.
          s.SetCellFromText(general, text + " ");
          const std::string where = text + (german ? " de" : " us") + (detect ? "" : " undetected") + (dated ? " dated" : "");
          EXPECT_EQ(fast->ContentKind, general->ContentKind) << where;
          // Comparing bits catches -0.0 against 0.0, which == treats as equal, and any difference
          // in the last bit of rounding.
          EXPECT_EQ(std::bit_cast<uint64_t>(fast->NumberValue), std::bit_cast<uint64_t>(general->NumberValue)) << where;
          EXPECT_EQ(fast->FormatIndex, general->FormatIndex) << where;
          EXPECT_EQ(book.Shown(row, 0), book.Shown(row, 1)) << where;
          ++row;
        }
      }
    }
  }
}
