/*
 * Tests for the page layout of a sheet and for composing header and footer codes. They check what
 * a fresh TsPageLayout holds, how scaling and fit-to-pages settings switch ploFitToPages, and that
 * Assign copies every setting while the copy keeps its own worksheet. They also check how header
 * text splits into &L/&C/&R sections and joins back, and how placing an image adds a &G code and
 * records the image index. The last tests drive the parser's composing side directly and check the
 * font codes it emits.
 */
#include <gtest/gtest.h>

#include "sheet/PageLayout.h"
#include "sheet/SpreadsheetErrors.h"

TEST(PageLayout, NewLayoutIsPortraitA4) {
  TsPageLayout p;
  EXPECT_EQ(p.Orientation, spoPortrait);
  EXPECT_DOUBLE_EQ(p.PageWidth, 210);
  EXPECT_DOUBLE_EQ(p.PageHeight, 297);
  const double margins[] = {p.LeftMargin, p.RightMargin, p.TopMargin, p.BottomMargin, p.HeaderMargin, p.FooterMargin};
  const double expected[] = {17.78, 17.78, 20, 20, 7.62, 7.62};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(margins[i], expected[i], 1e-6) << i;
  EXPECT_EQ(p.StartPageNumber, 1);
  EXPECT_EQ(p.ScalingFactor, 100);
  EXPECT_EQ(p.FitWidthToPages, 0);
  EXPECT_EQ(p.Copies, 1);
  EXPECT_TRUE(p.Options.Empty());
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(p.GetHeaders(k), "");
    EXPECT_EQ(p.GetFooters(k), "");
    EXPECT_EQ(p.HeaderImageIndex(k), -1);
    EXPECT_EQ(p.FooterImageIndex(k), -1);
  }
  EXPECT_EQ(p.RepeatedRows.FirstIndex, 0xFFFFFFFFu);
  EXPECT_EQ(p.RepeatedCols.LastIndex, 0xFFFFFFFFu);
  EXPECT_TRUE(p.PrintRanges.empty());
  // -1 and 3 lie just outside the valid indices 0 to 2, so both ends of the range check are
  // exercised.
  for (int bad : {-1, 3}) {
    try {
      p.GetHeaders(bad);
      ADD_FAILURE();
    } catch (const ESpreadsheetError& e) {
      EXPECT_STREQ(e.what(), "[TsPageLayout.GetHeaders] Illegal index.");
    }
    try {
      p.GetFooters(bad);
      ADD_FAILURE();
    } catch (const ESpreadsheetError& e) {
      EXPECT_STREQ(e.what(), "[TsPageLayout.GetFooters] Illegal index.");
    }
  }
}

TEST(PageLayout, ScalingRangesAndAssign) {
  TsPageLayout p;
  p.ChangeScalingFactor(80);
  p.ChangeFitWidth(1);
  EXPECT_EQ(p.ScalingFactor, 80);
  EXPECT_TRUE(p.Options.Contains(ploFitToPages));
  // Setting a scaling factor after a fit clears ploFitToPages again, and the ChangeFitHeight call
  // below sets it back.
  p.ChangeScalingFactor(90);
  EXPECT_FALSE(p.Options.Contains(ploFitToPages));
  p.ChangeFitHeight(2);
  EXPECT_EQ(p.FitHeightToPages, 2);
  EXPECT_TRUE(p.Options.Contains(ploFitToPages));
  p.ChangeStartPageNumber(5);
  EXPECT_TRUE(p.Options.Contains(ploUseStartPageNumber));
  // AppendPrintRange returns the new range's index, and corners given in reverse come back
  // ordered, as the expected {2, 3, 5, 7} shows.
  EXPECT_EQ(p.AppendPrintRange(5, 7, 2, 3), 0);
  EXPECT_EQ(p.PrintRanges[0], (TsCellRange{2, 3, 5, 7}));
  EXPECT_EQ(p.AppendPrintRange(0, 0, 1, 1), 1);
  // Bounds given high to low are stored with FirstIndex 1 and LastIndex 4.
  p.ChangeRepeatedRows(4, 1);
  EXPECT_EQ(p.RepeatedRows.FirstIndex, 1u);
  EXPECT_EQ(p.RepeatedRows.LastIndex, 4u);
  p.ChangeRepeatedCols(2, 2);
  EXPECT_EQ(p.RepeatedCols.FirstIndex, 2u);
  p.SetHeaderText(1, "&CTitle");
  p.SetFooterText(2, "&RPage &P");
  // Footer 0, section 0 (left) gets "&L&G", as the copy's check below expects.
  p.PlaceFooterImage(0, 0, 3);
  p.Orientation = spoLandscape;
  p.TopMargin = 1;

  // The pointer is only compared and never used as a worksheet. The three extra print ranges show
  // that Assign replaces the copy's ranges rather than adding to them.
  TsPageLayout copy(reinterpret_cast<TsWorksheet*>(&p));  // any owner: it must stay
  copy.AppendPrintRange(9, 9, 9, 9);
  copy.AppendPrintRange(8, 8, 8, 8);
  copy.AppendPrintRange(7, 7, 7, 7);
  copy.Assign(p);
  EXPECT_EQ(copy.Worksheet(), reinterpret_cast<TsWorksheet*>(&p));
  EXPECT_EQ(copy.PrintRanges, p.PrintRanges);
  EXPECT_EQ(copy.GetHeaders(1), "&CTitle");
  EXPECT_EQ(copy.GetFooters(2), "&RPage &P");
  EXPECT_EQ(copy.GetFooters(0), "&L&G");
  EXPECT_EQ(copy.FooterImageIndex(0), 3);
  EXPECT_EQ(copy.Orientation, spoLandscape);
  EXPECT_EQ(copy.TopMargin, 1);
  EXPECT_EQ(copy.Options, p.Options);
  EXPECT_EQ(copy.StartPageNumber, 5);
  EXPECT_EQ(copy.RepeatedRows.LastIndex, 4u);
}

TEST(PageLayout, SplitsAndJoinsSections) {
  struct Case { const char* text; const char* left; const char* center; const char* right; };
  // "&&" is an escaped ampersand and stays in its section. A trailing lone "&" is kept. Lowercase
  // codes count. Font codes stay in their section. A repeated &C keeps the last text. Text without
  // any section code yields three empty sections.
  const Case cases[] = {
      {"&LPage &P&CTitle&RDate", "Page &P", "Title", "Date"},
      {"Title", "", "", ""},
      {"", "", "", ""},
      {"&CA&&B", "", "A&&B", ""},
      {"&lleft&rright", "left", "", "right"},
      {"&LOnly", "Only", "", ""},
      {"&Cx&", "", "x&", ""},
      {"&L&\"Arial,Bold\"&12a&Cb&Rc", "&\"Arial,Bold\"&12a", "b", "c"},
      {"&CFirst&CSecond", "", "Second", ""},
  };
  for (const auto& c : cases) {
    std::string l, m, r;
    TsPageLayout::SplitSections(c.text, l, m, r);
    EXPECT_EQ(l, c.left) << c.text;
    EXPECT_EQ(m, c.center) << c.text;
    EXPECT_EQ(r, c.right) << c.text;
  }
  // Empty sections are left out, and a centre section standing alone is written without its &C.
  EXPECT_EQ(TsPageLayout::JoinSections("Page &P", "Title", "Date"), "&LPage &P&CTitle&RDate");
  EXPECT_EQ(TsPageLayout::JoinSections("", "Title", ""), "Title");
  EXPECT_EQ(TsPageLayout::JoinSections("", "", "R"), "&RR");
  EXPECT_EQ(TsPageLayout::JoinSections("L", "", ""), "&LL");
}

TEST(PageLayout, PlacesImagesInHeaderSections) {
  TsPageLayout p;
  // The arguments are the header index, the section (0 left, 1 centre, 2 right) and the image
  // index. Placing a second image in the same section keeps a single &G and only replaces the
  // index.
  p.PlaceHeaderImage(1, 1, 4);
  EXPECT_EQ(p.GetHeaders(1), "&G");
  EXPECT_EQ(p.HeaderImageIndex(1), 4);
  p.PlaceHeaderImage(1, 1, 5);
  EXPECT_EQ(p.GetHeaders(1), "&G");
  EXPECT_EQ(p.HeaderImageIndex(1), 5);
  p.SetHeaderText(2, "&LLeft&RRight");
  p.PlaceHeaderImage(2, 2, 0);
  EXPECT_EQ(p.GetHeaders(2), "&LLeft&RRight&G");
  p.PlaceHeaderImage(2, 0, 1);
  EXPECT_EQ(p.GetHeaders(2), "&LLeft&G&RRight&G");
  // The lowercase "&g" already counts as a picture code, so the text stays unchanged while the
  // index is still recorded.
  p.SetFooterText(0, "&Rx&g");
  p.PlaceFooterImage(0, 2, 7);  // already has a picture code
  EXPECT_EQ(p.GetFooters(0), "&Rx&g");
  EXPECT_EQ(p.FooterImageIndex(2), 7);
}

namespace {
// The composing side as a reader's parser uses it.
struct Composer : TsHeaderFooterParser {
  // Setting the parser's fields directly lets the test compose tokens without parsing any text
  // first.
  Composer(TsHeaderFooterFontList* fonts, const TsHeaderFooterFont* def) {
    FFontList = fonts;
    FDefaultFont = def;
  }
  void UseFont(const TsHeaderFooterFont& f) { FCurrFont = std::make_unique<TsHeaderFooterFont>(f); }
  void Text(const std::string& t) {
    // The pending text becomes a token tied to the current font.
    PendingText = t;
    AppendTextToken();
  }
  void NoFonts() { FNoFontList = true; }
};
}  // namespace

TEST(HeaderFooter, ComposesCodesWithFontChanges) {
  TsHeaderFooterFont def("Arial", 10, {}, 0);
  TsHeaderFooterFontList fonts;
  {
    Composer c(&fonts, &def);
    c.UseFont(def);
    c.Text("A&B");
    // Tokens with no BeginSection call go to the centre section, and "&" is doubled on output.
    EXPECT_EQ(c.ComposeCodes(), "&CA&&B");
  }
  {
    Composer c(&fonts, &def);
    c.UseFont(TsHeaderFooterFont("Arial", 10, {hfsBold, hfsUnderline}, 0));
    c.Text("x");
    c.UseFont(def);
    c.Text("y");
    // A change of font emits the bold and underline toggles, and going back to the default font
    // emits the same toggles again to switch them off.
    EXPECT_EQ(c.ComposeCodes(), "&C&B&Ux&B&Uy");
  }
  {
    Composer c(&fonts, &def);
    c.BeginSection(0);
    c.UseFont(TsHeaderFooterFont("Times New Roman", 12.4, {hfsItalic}, 0x0000FF));
    c.Text("L");
    c.AppendToken(hftPageNumber);
    c.BeginSection(2);
    c.UseFont(TsHeaderFooterFont("", 10, {}, 0));  // no name: takes the default's
    c.AppendToken(hftSheetName);
    c.AppendToken(hftNewLine);
    c.AppendToken(hftPageCount);
    // The name is quoted, size 12.4 is written as 12, colour 0x0000FF comes out as ff0000, and a
    // font without a name and at the default size adds no codes.
    EXPECT_EQ(c.ComposeCodes(), "&L&\"Times New Roman\"&12&I&Kff0000L&P&R&A\r\n&N");
  }
  {
    Composer c(&fonts, &def);  // tokens without fonts emit no font codes
    c.NoFonts();
    c.UseFont(TsHeaderFooterFont("Other", 20, {hfsBold}, 0));
    c.Text("t");
    for (auto k : {hftFilePath, hftFileName, hftDate, hftTime, hftImage}) c.AppendToken(k);
    EXPECT_EQ(c.ComposeCodes(), "&Ct&Z&F&D&T&G");
    // Without a font list, tokens carry FontIndex -1.
    EXPECT_EQ(c.Sections()[1][0].FontIndex, -1);
  }
}

TEST(HeaderFooter, FontsFromWorkbookFonts) {
  TsFont font("Calibri", 11, {fssBold, fssStrikeOut, fssUnderline}, 0x00FF00);
  auto f = TsHeaderFooterFont::CreateFromFont(font);
  EXPECT_EQ(f->FontName, "Calibri");
  EXPECT_DOUBLE_EQ(f->FontSize, 11);
  EXPECT_EQ(f->Style, (TsHeaderFooterFontStyles{hfsBold, hfsStrikeOut, hfsUnderline}));
  // The font's colour is not carried over: the result is 0 despite 0x00FF00.
  EXPECT_EQ(f->Color, 0u);
  TsHeaderFooterFont g;
  g.Assign(TsHeaderFooterFont("X", 9, {hfsShadow}, 5));
  EXPECT_EQ(g.FontName, "X");
  EXPECT_EQ(g.Style, TsHeaderFooterFontStyles{hfsShadow});
  EXPECT_EQ(g.Color, 5u);
}
