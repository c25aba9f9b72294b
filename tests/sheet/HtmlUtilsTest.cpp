/*
 * Tests the HTML helpers beneath the rich-text conversion: the entity table and entity decoding,
 * white-space cleaning, attribute and inline-style parsing, the tokenizer that reports tags and
 * texts through the virtual FoundTag and FoundText, tag classification, and the reading of font
 * sizes and family names. The last test drives THtmlRichTextBuilder through a subclass that keeps
 * fonts as strings, so every font change shows in its output. In that subclass, ApplyFormatTag
 * edits the current font text, RestoreFont sets it back to a stored one, and CurrentFontIndex
 * finds or appends the current text and returns its index.
 */
#include <gtest/gtest.h>

#include "sheet/HtmlUtils.h"
#include "sheet/SpreadsheetErrors.h"

TEST(HtmlEntities, TableHoldsTheHtmlReferencesSortedIgnoringCase) {
  auto table = HtmlEntityTable();
  // The 252 of HTML 4.01 and "apos".
  EXPECT_EQ(table.size(), 253u);
  // Checking each neighbouring pair with CompareText proves the order of the whole table. The "<="
  // lets names that differ only in case, such as "Aacute" and "aacute", sit side by side.
  for (size_t i = 1; i < table.size(); ++i) {
    EXPECT_LE(CompareText(table[i - 1].Name, table[i].Name), 0) << table[i].Name;
  }
  // Pairs such as Aacute/aacute and yuml/Yuml have different code points, so a lookup must match
  // the name exactly. Text() gives the UTF-8 bytes, three of them for the euro sign at 8364.
  struct Case { const char* name; uint32_t code; const char* utf8; };
  const Case cases[] = {{"amp", 38, "&"},          {"apos", 39, "'"},          {"nbsp", 160, "\xC2\xA0"},
                        {"euro", 8364, "\xE2\x82\xAC"}, {"zwnj", 8204, "\xE2\x80\x8C"}, {"zwj", 8205, "\xE2\x80\x8D"},
                        {"Aacute", 193, "\xC3\x81"}, {"aacute", 225, "\xC3\xA1"},   {"yuml", 255, "\xC3\xBF"},
                        {"Yuml", 376, "\xC5\xB8"},   {"diams", 9830, "\xE2\x99\xA6"}};
  for (const auto& c : cases) {
    // A linear search with == finds the exact name whatever the sort order puts beside it.
    auto it = std::find_if(table.begin(), table.end(), [&](const TsHTMLEntity& e) { return e.Name == c.name; });
    ASSERT_NE(it, table.end()) << c.name;
    EXPECT_EQ(it->CodePoint, c.code) << c.name;
    EXPECT_EQ(it->Text(), c.utf8) << c.name;
  }
}

TEST(HtmlEntities, DecodeNamedAndNumericReferences) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"&amp;&lt;&euro;&#8364;&#x20ac;", "&<\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
      // Named and numeric references of any character are decoded.
      {"&aacute;&Aacute;&#65;&#x20AC;&#X41;&#128512;", "\xC3\xA1\xC3\x81" "A\xE2\x82\xAC" "A\xF0\x9F\x98\x80"},
      {"Fish &amp Chips", "Fish &amp Chips"},
      {"&AMP; &unknown; & &; &#; &#x; &#0; &#xD800; &#x110000; &#12a;",
       "&AMP; &unknown; & &; &#; &#x; &#0; &#xD800; &#x110000; &#12a;"},
      {"a&amp;amp;b", "a&amp;b"},
      {"tail &", "tail &"},
      {"  keeps   spaces  ", "  keeps   spaces  "},
  };
  // Some references stay exactly as written: one without its semicolon ("&amp Chips"), a wrongly
  // cased name ("&AMP;"), and numbers that are zero, a surrogate (D800), beyond 10FFFF or not all
  // digits. The output is not scanned again, so "&amp;amp;" decodes only once, to "&amp;".
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeHtmlEntities(c.in), c.out) << c.in;
  }
  TsHTMLEntity e;
  size_t length = 0;
  // LookupHtmlEntity reads the text that follows the '&'. length counts the name plus its
  // semicolon, 4 + 1 = 5 for "euro;", and the rest of the input is ignored.
  ASSERT_TRUE(LookupHtmlEntity("euro; rest", e, length));
  EXPECT_EQ(e.Name, "euro");
  EXPECT_EQ(length, 5u);
  // A hexadecimal reference yields its code point; "#x20AC;" is 7 characters long.
  ASSERT_TRUE(LookupHtmlEntity("#x20AC;", e, length));
  EXPECT_EQ(e.CodePoint, 8364u);
  EXPECT_EQ(length, 7u);
  EXPECT_FALSE(LookupHtmlEntity("Euro;", e, length));  // names are case-sensitive
}

TEST(HtmlEntities, CleanHtmlTextFoldsSpacesAndTrims) {
  struct Case { const char* in; const char* out; };
  // Rules shown by the cases: a run of plain spaces folds to one space, while tabs and line ends
  // at the start are dropped. A newline at the end becomes a space, and a text of only tabs and
  // line ends vanishes. Two tabs between words stay as they are. Entities are decoded, and a
  // no-break space from &nbsp; is not folded.
  const Case cases[] = {
      {"  a   b  ", " a b "}, {"\ta", "a"},         {"a\n", "a "},           {"a\t\tb", "a\t\tb"},
      {"   ", " "},           {"\t\r\n", ""},        {"", ""},                {"x &amp;  y", "x & y"},
      {"&nbsp; &nbsp;", "\xC2\xA0 \xC2\xA0"},       {" \tx", " x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CleanHtmlText(c.in), c.out) << '"' << c.in << '"';
  }
}

TEST(HtmlAttrList, ParsesAttributesAndStyleDeclarations) {
  struct Case { const char* tag; const char* attrs; };
  // Names are lower-cased and their quotes removed, while values keep their case. A style
  // attribute is listed as written, and then each of its declarations follows as its own entry,
  // trimmed and unquoted.
  const Case cases[] = {
      {"<td style=font-size:12pt;color:red>", "style=font-size:12pt;color:red|font-size=12pt|color=red|"},
      {"<FONT color=#FF0000 size=5>", "color=#FF0000|size=5|"},
      {"<font face=\"Times New Roman\" SIZE=\"4\">", "face=Times New Roman|size=4|"},
      {"<br/>", ""},
      {"<td>", ""},
      {"<span style=\" font-family : 'Courier New' ; font-weight: 700 \">",
       "style=font-family : 'Courier New' ; font-weight: 700|font-family=Courier New|font-weight=700|"},
      {"<p style='color:blue'>", "style=color:blue|color=blue|"},
      // A name without a value does not run into the next one, and white
      // space around "=" is allowed.
      {"<td nowrap colspan=2>", "colspan=2|"},
      {"<td colspan = 2 rowspan =\"3\">", "colspan=2|rowspan=3|"},
      {"<td\n\tclass=x\n>", "class=x|"},
  };
  for (const auto& c : cases) {
    TsHTMLAttrList list;
    list.Parse(c.tag);
    std::string got;
    for (int i = 0; i < list.Count(); ++i) {
      got += list.ItemAt(i).Name + "=" + list.ItemAt(i).Value + "|";
    }
    EXPECT_EQ(got, c.attrs) << c.tag;
  }
  TsHTMLAttrList list;
  list.Parse("<td style=font-size:12pt;color:red>");
  // Entries 0 to 2 are style, font-size and color, so "COLOR" is found at 2 without regard to
  // case. "size" matches nothing, because "font-size" is a different name.
  EXPECT_EQ(list.IndexOfAttribute("COLOR"), 2);
  EXPECT_EQ(list.IndexOfAttribute("size"), -1);
  // A text that does not start as a tag raises ESpreadsheetError with this message.
  try {
    list.Parse("p");
    FAIL() << "no error";
  } catch (const ESpreadsheetError& e) {
    EXPECT_EQ(e.Message(), "[THTMLAttrList.Parse] HTML tags expected.");
  }
  // The three entries left by the previous Parse are gone after the failed one.
  EXPECT_EQ(list.Count(), 0);
}

namespace {

// Records every callback in the order it comes: a tag as [upper|actual] and a text in quotes. One
// string then shows both where the input was split and how the tag was upper-cased.
class TRecordingTokenizer : public THtmlTokenizer {
public:
  std::string Seen;

protected:
  // upper is the whole tag upper-cased, attribute values and comment text included, as "A>B" and
  // "<!-- <B> -->" show.
  void FoundTag(std::string_view upper, std::string_view actual) override {
    Seen += "[" + std::string(upper) + "|" + std::string(actual) + "]";
  }
  void FoundText(std::string_view text) override { Seen += "'" + std::string(text) + "'"; }
};

}  // namespace

TEST(HtmlTokenizer, ReportsTagsAndTextsInOrder) {
  struct Case { const char* html; const char* seen; };
  const Case cases[] = {
      {"Hello <b>world</B>!<end>", "'Hello '[<B>|<b>]'world'[</B>|</B>]'!'[<END>|<end>]"},
      {"<font face=\"a>b\">x</font>", "[<FONT FACE=\"A>B\">|<font face=\"a>b\">]'x'[</FONT>|</font>]"},
      {"1 < 2 <3", "'1 < 2 <3'"},
      {"a<!-- <b> -->b", "'a'[<!-- <B> -->|<!-- <b> -->]'b'"},
      {"x<b", "'x<b'"},
      {"a<!-- never closed <b>", "'a'"},
      {"<br/><br>", "[<BR/>|<br/>][<BR>|<br>]"},
      {"", ""},
      // Comments end by the HTML rules, also "--!>" and the empty ones.
      {"<!--- x --!>b<!-->c<!--->d", "[<!--- X --!>|<!--- x --!>]'b'[<!-->|<!-->]'c'[<!--->|<!--->]'d'"},
      {"a<!-- x -- y --->b", "'a'[<!-- X -- Y --->|<!-- x -- y --->]'b'"},
      // Quotes delimit an attribute value only right after its "=".
      {"<td class=a\"b>x</td>y\"", "[<TD CLASS=A\"B>|<td class=a\"b>]'x'[</TD>|</td>]'y\"'"},
      {"<td a = 'p>q' b>x", "[<TD A = 'P>Q' B>|<td a = 'p>q' b>]'x'"},
      // Script and style content is no markup and not shown; textarea's is text.
      {"<script>if (a<b) x = \"</td>\";</script >c", "[<SCRIPT>|<script>][</SCRIPT >|</script >]'c'"},
      {"<STYLE>td{}</Style>c", "[<STYLE>|<STYLE>][</STYLE>|</Style>]'c'"},
      {"<textarea><b>x</textarea>", "[<TEXTAREA>|<textarea>]'<b>x'[</TEXTAREA>|</textarea>]"},
      {"a<script>x<td>y", "'a'[<SCRIPT>|<script>]"},
      // "</>" is nothing; "<?", "<!" and "</" without a letter end at ">".
      {"a</>b<?php x ?>c</ x>d<!DOCTYPE html>", "'a''b'[<?PHP X ?>|<?php x ?>]'c'[</ X>|</ x>]'d'[<!DOCTYPE HTML>|<!DOCTYPE html>]"},
      {"a<?x", "'a'"},
  };
  // From the cases: a '<' not followed by a letter stays text, and an unfinished "<b" at the end
  // becomes text. An unfinished comment, an unfinished "<?", or script content without its closing
  // tag is dropped. A '>' inside a quoted value that starts right after '=' does not end the tag.
  for (const auto& c : cases) {
    TRecordingTokenizer t;
    // Each case gets a fresh tokenizer, fed the whole string by one Exec.
    t.Exec(c.html);
    EXPECT_EQ(t.Seen, c.seen) << c.html;
  }
}

TEST(HtmlTokenizer, FormattingTagsAreMatchedExactly) {
  struct Case { const char* tag; THtmlFormatTag kind; };
  const Case cases[] = {
      {"<B>", THtmlFormatTag::Bold},           {"<STRONG>", THtmlFormatTag::Bold},
      {"<B CLASS=A>", THtmlFormatTag::None},   {"<EM>", THtmlFormatTag::Italic},
      {"<INS>", THtmlFormatTag::Underline},    {"<DEL>", THtmlFormatTag::StrikeOut},
      {"<SUB>", THtmlFormatTag::Subscript},    {"<SUP>", THtmlFormatTag::Superscript},
      {"<FONT COLOR=RED>", THtmlFormatTag::Font}, {"<FONT>", THtmlFormatTag::None},
      {"<BR>", THtmlFormatTag::LineBreak},     {"<BR/>", THtmlFormatTag::LineBreak},
      {"<BR CLEAR=ALL>", THtmlFormatTag::LineBreak}, {"</FONT>", THtmlFormatTag::Close},
      {"</SUP>", THtmlFormatTag::Close},       {"</P>", THtmlFormatTag::None},
      {"<END>", THtmlFormatTag::None},
  };
  // ClassifyHtmlTag takes the upper-cased tag. Bold counts only as a bare tag, FONT only with
  // attributes, and BR with or without them. A closing formatting tag is Close, while "</P>" and
  // unknown tags are None.
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyHtmlTag(c.tag), c.kind) << c.tag;
  }
}

TEST(HtmlFontSize, KeywordsSizesAndRelativeValues) {
  // Base and current differ, so each case shows which one it scales. "150%", "1.5em", "2rem" and
  // "+2" follow the base (15, 15, 20 and 14.4), while "larger" and "smaller" follow the current
  // size (20 × 1.2 = 24 and 20 / 1.2).
  const double base = 10, current = 20;
  struct Case { const char* value; bool handled; double size; };
  // "medium" and "3" give the base, and each keyword or number step multiplies or divides by 1.2:
  // "large" gives 12, "5" gives 14.4, "xx-large" gives 17.28 and "-3" gives 10 / 1.728. An em
  // value whose number does not convert ("abcem") is still handled and gives the current 20.
  const Case cases[] = {
      {"medium", true, 10},   {"3", true, 10},          {"large", true, 12},        {"5", true, 14.4},
      {"xx-large", true, 17.28}, {"small", true, 10 / 1.2}, {"x-small", true, 6.944444444444445},
      {"1", true, 6},          {"larger", true, 24},     {"smaller", true, 20 / 1.2}, {"+2", true, 14.4},
      {"-3", true, 10 / 1.728}, {"150%", true, 15},      {"10%", true, 6},           {"1.5em", true, 15},
      {"2rem", true, 20},      {"abcem", true, 20},      {"12pt", false, 0},         {"7", false, 0},
  };
  for (const auto& c : cases) {
    double size = -1;
    // size starts at -1, so a handled case has to write it. "12pt" and "7" are not handled, and
    // their size is not checked.
    EXPECT_EQ(HtmlFontSizeFromText(c.value, base, current, size), c.handled) << c.value;
    if (c.handled) {
      EXPECT_NEAR(size, c.size, 1e-9) << c.value;
    }
  }
  // Only the first family of a list is kept, with its quotes and surrounding spaces removed.
  EXPECT_EQ(HtmlFontFamilyName("\"Times New Roman\", serif"), "Times New Roman");
  EXPECT_EQ(HtmlFontFamilyName(" 'Courier New' ,mono"), "Courier New");
  EXPECT_EQ(HtmlFontFamilyName("Arial"), "Arial");
}

namespace {

// A font side with fonts as texts ("10", "10 B", "14.4 color=#FF0000"), held
// in a list as a workbook holds its fonts.
class TTextFontBuilder : public THtmlRichTextBuilder {
public:
  // Font texts in the order they were first asked for. A run's FontIndex points into this list,
  // just as into a workbook's fonts.
  std::vector<std::string> Fonts;
  // The font being built: a size, followed by one entry for each tag applied to it.
  std::string Current = "10";
  std::vector<std::string> Flags;

protected:
  // Finds the current font text or appends it, so equal fonts share one index.
  int CurrentFontIndex() override {
    auto it = std::find(Fonts.begin(), Fonts.end(), Current);
    if (it != Fonts.end()) {
      return static_cast<int>(it - Fonts.begin());
    }
    Fonts.push_back(Current);
    return static_cast<int>(Fonts.size()) - 1;
  }
  // A FONT tag replaces the leading size when its size attribute converts, keeping everything from
  // the first space onward, and appends each other attribute as " name=value". Any other tag
  // appends its kind as a number, which is how <B> shows as "10 1" and <I> as "10 2".
  void ApplyFormatTag(THtmlFormatTag tag, const TsHTMLAttrList& attrs) override {
    if (tag == THtmlFormatTag::Font) {
      for (int i = 0; i < attrs.Count(); ++i) {
        const TsHTMLAttr& a = attrs.ItemAt(i);
        double size = 0;
        // Here 10 is both the base and the current size, so "+1" gives 12.
        if (a.Name == AttrPrefix() + "size" && HtmlFontSizeFromText(a.Value, 10, 10, size)) {
          // For "<FONT color=#FF0000 size=5>", color first makes "10 color=#FF0000". Size 5 then
          // gives 14.4, and the part from the space onward is kept, giving "14.4 color=#FF0000".
          Current = Format("%g", size) + Current.substr(Current.find(' ') == std::string::npos ? Current.size()
                                                                                                  : Current.find(' '));
        } else {
          Current += " " + a.Name + "=" + a.Value;
        }
      }
    } else {
      Current += " " + std::to_string(static_cast<int>(tag));
    }
  }
  // at() throws std::out_of_range for an index that is not in Fonts.
  void RestoreFont(int index) override { Current = Fonts.at(static_cast<size_t>(index)); }
};

}  // namespace

TEST(HtmlRichText, PlainTextAndRunsOfFormattingTags) {
  struct Case { const char* html; bool keepWhiteSpace; const char* text; const char* runs; };
  // With white space not kept, "  a   b  " cleans to " a b ", which is five characters, so the
  // bold "c" starts at 6. The two-byte "é" counts as one character, so the italic run after it
  // starts at 2.
  const Case cases[] = {
      {"Hello <B>world</B>!", true, "Hello world!", "7:10 1|12:10|"},
      {"<b>x</b>", true, "x", "1:10 1|"},
      {"<B CLASS=a>x</B>", true, "x", ""},
      {"a<BR>b<br/>c<BR CLEAR=all>", true, "a\nb\nc\n", ""},
      {"<FONT color=#FF0000 size=5>x</FONT>", true, "x", "1:14.4 color=#FF0000|"},
      {"<font size=\"+1\" face=Arial>x</font>y", true, "xy", "1:12 face=Arial|2:10|"},
      {"x<B>", true, "x", ""},
      {"\xC3\xA9<I>x</I>y", true, "\xC3\xA9xy", "2:10 2|3:10|"},
      {"<B><I>x</I></B>", true, "x", "1:10 1 2|"},
      {"</B>x", true, "x", ""},
      {"&lt;b&gt; &amp;&euro;", true, "<b> &\xE2\x82\xAC", ""},
      {"  a   b  <B>c</B>", false, " a b c", "6:10 1|"},
  };
  for (const auto& c : cases) {
    TTextFontBuilder b;
    b.SetKeepWhiteSpace(c.keepWhiteSpace);
    // Every input ends with an "<end>" tag, which ClassifyHtmlTag rates None.
    b.Exec(std::string(c.html) + "<end>");
    EXPECT_EQ(b.PlainText(), c.text) << c.html;
    std::string runs;
    // Runs are written as first:font|. For example, "7:10 1|12:10|" is bold from "w" (character 7)
    // and the plain font again from "!" (character 12).
    for (const THtmlTextRun& r : b.Runs()) {
      runs += std::to_string(r.FirstIndex) + ":" + b.Fonts.at(static_cast<size_t>(r.FontIndex)) + "|";
      EXPECT_EQ(r.Unused, -1);
    }
    EXPECT_EQ(runs, c.runs) << c.html;
  }
}
