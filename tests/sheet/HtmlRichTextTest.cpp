/*
 * Converts HTML fragments to plain text and font runs through ConvertHtmlToRichText and
 * TsHTMLAnalyzer, then checks the result by looking each run's font up in the workbook with
 * RunsOf. A run's FirstIndex is the 1-based code-point position of its first character, and its
 * font holds until the next run starts. In "Hello <B>world</B>!" the bold run starts at 7 ("w")
 * and the plain run at 12 ("!"). The second test checks that equal fonts share one workbook entry,
 * that attribute names may carry a prefix, and that a missing workbook or font raises an error.
 * The last test checks which texts HoldsRichTextTags counts as formatted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sheet/HtmlRichText.h"
#include "sheet/SheetTestSupport.h"
#include "sheet/Workbook.h"

namespace {

// A run as the test reads it: first character and the run's font.
struct TRun {
  // The 1-based code-point index of the run's first character in the plain text, as in the run's
  // FirstIndex.
  int32_t first;
  std::string name;
  float size;
  TsFontStyles style;
  TsColor color;
  int32_t position;
};

// Looks each run's FontIndex up in the book so that a case compares font name, size, styles,
// colour and position rather than bare indices. Runs made from HTML must carry no hyperlink, which
// shows as -1.
std::vector<TRun> RunsOf(const TsWorkbook& book, const TsRichTextParams& runs) {
  std::vector<TRun> out;
  for (const auto& r : runs) {
    const TsFont* f = book.FontAt(r.FontIndex);
    out.push_back({r.FirstIndex, f->FontName, f->Size, f->Style, f->Color, f->Position});
    EXPECT_EQ(r.HyperlinkIndex, -1);
  }
  return out;
}

}  // namespace

TEST(HtmlRichText, PlainTextAndRunsOfFragments) {
  const struct {
    std::string html;
    std::string plain;
    std::vector<TRun> runs;
  } cases[] = {
      {"Hello <B>world</B>!", "Hello world!",
       {{7, "Arial", 10, {fssBold}, scBlack, fpNormal}, {12, "Arial", 10, {}, scBlack, fpNormal}}},
      {"<b>x</b>", "x", {{1, "Arial", 10, {fssBold}, scBlack, fpNormal}}},
      {"<B CLASS=a>x</B>", "x", {}},
      {"a<BR>b", "a\nb", {}},
      {"a<br/>b<BR clear=all>c", "a\nb\nc", {}},
      {"<FONT color=#FF0000 size=5>x</FONT>", "x", {{1, "Arial", 14.4f, {}, scRed, fpNormal}}},
      {"x<B>", "x", {}},
      {"<i>a<u>b</u></i>c", "abc",
       {{1, "Arial", 10, {fssItalic}, scBlack, fpNormal},
        {2, "Arial", 10, {fssItalic, fssUnderline}, scBlack, fpNormal},
        {3, "Arial", 10, {}, scBlack, fpNormal}}},
      {"H<sub>2</sub>O x<sup>2</sup>", "H2O x2",
       {{2, "Arial", 10, {}, scBlack, fpSubscript}, {3, "Arial", 10, {}, scBlack, fpNormal},
        {6, "Arial", 10, {}, scBlack, fpSuperscript}}},
      {"<s>a</s><del>b</del><strong>c</strong><em>d</em><ins>e</ins>", "abcde",
       {{1, "Arial", 10, {fssStrikeOut}, scBlack, fpNormal},
        {2, "Arial", 10, {fssStrikeOut}, scBlack, fpNormal},
        {3, "Arial", 10, {fssBold}, scBlack, fpNormal},
        {4, "Arial", 10, {fssItalic}, scBlack, fpNormal},
        {5, "Arial", 10, {fssUnderline}, scBlack, fpNormal}}},
      {"</b>x", "x", {}},
      // Values that do not convert are left out; nothing raises.
      {"<font color=#FF@000 size=12qq style='font-size:x1pt'>x</font>", "x", {{1, "Arial", 10, {}, scBlack, fpNormal}}},
      {"<b>&aacute;&#65;&#x20AC;</b>", "\xC3\xA1" "A\xE2\x82\xAC", {{1, "Arial", 10, {fssBold}, scBlack, fpNormal}}},
      // Code points count, not bytes; entities are decoded, spaces kept.
      {"\xC3\xA4\xC3\xB6 <b>\xE2\x82\xAC</b>  &amp;&lt;&euro;&#8364;&#x20ac;",
       "\xC3\xA4\xC3\xB6 \xE2\x82\xAC  &<\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
       {{4, "Arial", 10, {fssBold}, scBlack, fpNormal}, {5, "Arial", 10, {}, scBlack, fpNormal}}},
      {"<font face='Courier New' size=\"+1\" style=\"font-weight:700;text-decoration:underline line-through;"
       "font-style:oblique\">x</font>",
       "x", {{1, "Courier New", 12, {fssBold, fssItalic, fssUnderline, fssStrikeOut}, scBlack, fpNormal}}},
      {"<font style='font-family:\"Times New Roman\", serif; font-size:150%; color:blue'>x</font>", "x",
       {{1, "Times New Roman", 15, {}, scBlue, fpNormal}}},
      {"<font style=\"font-size:2pt\">x</font><font style=\"font-size:24pt;font-weight:bold\">y</font>", "xy",
       {{1, "Arial", 6, {}, scBlack, fpNormal}, {2, "Arial", 24, {}, scBlack, fpNormal}}},
  };
  // Each case gets its own workbook, so font indices and the font count never depend on earlier
  // cases. The default font is the base and no attribute prefix is given.
  for (const auto& c : cases) {
    TsWorkbook book;
    std::string plain;
    TsRichTextParams runs;
    ConvertHtmlToRichText(&book, book.DefaultFontObject(), c.html, plain, runs, {});
    EXPECT_EQ(plain, c.plain) << c.html;
    const std::vector<TRun> got = RunsOf(book, runs);
    // The counts are asserted first, so the run-by-run loop below never indexes past either
    // vector.
    ASSERT_EQ(got.size(), c.runs.size()) << c.html;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].first, c.runs[i].first) << c.html << " run " << i;
      EXPECT_EQ(got[i].name, c.runs[i].name) << c.html << " run " << i;
      // Sizes are derived by scaling, such as 14.4 for size=5 from the default 10, so they are
      // compared within 0.01.
      EXPECT_NEAR(got[i].size, c.runs[i].size, 0.01) << c.html << " run " << i;
      EXPECT_EQ(got[i].style, c.runs[i].style) << c.html << " run " << i;
      EXPECT_EQ(got[i].color, c.runs[i].color) << c.html << " run " << i;
      EXPECT_EQ(got[i].position, c.runs[i].position) << c.html << " run " << i;
    }
  }
}

TEST(HtmlRichText, FontsAreSharedAndPrefixedAttributes) {
  TsWorkbook book;
  std::string plain;
  TsRichTextParams runs;
  // The built-in bold font is found, not added again.
  ConvertHtmlToRichText(&book, book.DefaultFontObject(), "<b>a</b><b>b</b>", plain, runs, {});
  EXPECT_EQ(book.FontCount(), 4);
  // The closing tag's run at character 2 is replaced by the next opening one.
  ASSERT_EQ(runs.size(), 2u);
  // Both bold runs point at the same index 2, the bold entry the workbook already held.
  EXPECT_EQ(runs[0].FontIndex, 2);
  EXPECT_EQ(runs[1].FirstIndex, 2);
  EXPECT_EQ(runs[1].FontIndex, 2);

  // The Excel 2003 XML form: attribute names carry a prefix.
  ConvertHtmlToRichText(&book, book.DefaultFontObject(), "<Font html:Color=\"#0000FF\" html:Size=\"4\">x</Font>", plain,
                        runs, "html:");
  // plain and runs are reused from the first call. One run where there were two shows that the
  // call replaces their content rather than appending to it.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(book.FontAt(runs[0].FontIndex)->Color, scBlue);
  // html:Size="4" is read through the prefix and gives 12, one step of 1.2 above the default 10.
  EXPECT_NEAR(book.FontAt(runs[0].FontIndex)->Size, 12, 0.01);
  // A base font other than the default: sizes still scale from the default.
  const TsFont big("Verdana", 20, {}, scBlack);
  ConvertHtmlToRichText(&book, &big, "a<font size=4>b</font>", plain, runs, {});
  ASSERT_EQ(runs.size(), 1u);
  // The "a" in the base font gets no run, so the only run starts at "b" (character 2). Its name
  // comes from the base font, while size 4 still gives 12 rather than a size derived from 20.
  EXPECT_EQ(runs[0].FirstIndex, 2);
  EXPECT_EQ(book.FontAt(runs[0].FontIndex)->FontName, "Verdana");
  EXPECT_NEAR(book.FontAt(runs[0].FontIndex)->Size, 12, 0.01);

  // ErrorOf runs the lambda and returns the message of the error it raises. A null workbook or a
  // null font is refused when the analyzer is constructed.
  EXPECT_EQ(ErrorOf([&] { TsHTMLAnalyzer a(nullptr, &big, "x"); }), "[TsHTMLAnalyzer.Create] Workbook required.");
  EXPECT_EQ(ErrorOf([&] { TsHTMLAnalyzer a(&book, nullptr, "x"); }), "[TsHTMLAnalyzer.Create] Font required.");
  // Without keeping white space the text runs are cleaned.
  TsHTMLAnalyzer cleaning(&book, &big, "  a   <b> b </b>  ");
  cleaning.Run();
  // Each text fragment is cleaned on its own: "  a   " becomes " a ", " b " stays as it is and "
  // " becomes " ". Joined, they give " a  b  ".
  EXPECT_EQ(cleaning.PlainText(), " a  b  ");
}

TEST(HtmlRichText, OnlyFormattingTagsMakeRichText) {
  const struct {
    std::string text;
    bool rich;
  } cases[] = {
      {"plain", false},        {"a < b", false},         {"<tag>", false},      {"&amp;", false},
      {"<p>x</p>", false},     {"x <B>y", true},         {"</i>", true},        {"a<br>b", true},
      {"<font color=red>", true}, {"<FONT>", false},    {"<b class=x>", false},
  };
  // The expectations follow the tag kinds of ClassifyHtmlTag. A bare "<FONT>" and "<b class=x>"
  // are not formatting tags, while a lone "</i>" or a "<br>" is. Entities, "<p>" and unknown tags
  // make no rich text.
  for (const auto& c : cases) EXPECT_EQ(HoldsRichTextTags(c.text), c.rich) << c.text;
}
