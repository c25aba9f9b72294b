/*
 * Checks the text, UTF-8, regular-expression and system-path helpers of Utils and ReadableText.
 * Helpers that fill a TStringList are handed a list already holding a stale item, so the
 * expectations show that the list is replaced rather than appended to. The folder lookups are
 * driven by environment variables that ScopedEnv sets for one block and puts back, and the regex
 * tests run twice, once between InitUtilsUnit and DoneUtilsUnit and once without them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScopedEnv.h"
#include "app/Utils.h"
#include "app/ReadableText.h"

using Items = std::vector<std::string>;

TEST(Utils, SplitToStrings) {
  struct Case { const char* text; char sep; Items expected; };
  const Case cases[] = {
      {"one,,two,", ',', {"one", "", "two", ""}},
      {"", ',', {""}},
      {"  a, b  ", ',', {"a", " b"}},
      {"\ta;b\r\n", ';', {"a", "b"}},
      {"single", ',', {"single"}},
  };
  // The same list is reused for every case, so each call must clear what the previous one left.
  TStringList list{"stale"};
  for (const auto& c : cases) {
    SplitToStrings(c.text, c.sep, list);
    EXPECT_EQ(list.Items(), c.expected) << c.text;
  }
}

TEST(Utils, StripQuotes) {
  struct Case { const char* text; char quote; const char* expected; };
  const Case cases[] = {
      {"\"abc\"", '"', "abc"},     {"\"a\"\"b\"", '"', "a\"b"}, {"\"\"", '"', ""},
      {"\"abc", '"', "abc"},       {"abc\"", '"', "abc"},       {"abc", '"', "abc"},
      {"\"", '"', ""},             {"\"\"\"\"", '"', ""},       {"'Sheet1'", '\'', "Sheet1"},
      {"''Sheet1''", '\'', "'Sheet1'"}, {"\"abc\"", '\'', "\"abc\""}, {"", '"', ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripQuotes(c.text, c.quote), c.expected) << c.text;
}

TEST(Utils, MarkersAndCounts) {
  struct Case { const char* text; const char* a; const char* b; const char* after; const char* before; const char* between; };
  const Case cases[] = {
      {"key=value=x", "=", "x", "value=x", "key", "value="},
      {"no marker here", "#", "!", "", "", ""},
      {"(1,2)(3)", "(", ")", "1,2)(3)", "", "1,2"},
      {"abc", "", ")", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextAfter(c.text, c.a), c.after) << c.text;
    EXPECT_EQ(TextBefore(c.text, c.a), c.before) << c.text;
    EXPECT_EQ(TextBetween(c.text, c.a, c.b), c.between) << c.text;
  }
  // Occurrences do not overlap: "aaaaa" holds "aa" at offsets 0 and 2, and the remaining "a" is
  // too short, giving 2.
  EXPECT_EQ(CountOccurrences("aa", "aaaaa"), 2);
  EXPECT_EQ(CountOccurrences("ab", "xabyab"), 2);
  EXPECT_EQ(CountOccurrences("", "abc"), 0);
  EXPECT_EQ(CountOccurrences("x", ""), 0);
  EXPECT_TRUE(TextContains("Hello", "ell"));
  // The search is case-sensitive.
  EXPECT_FALSE(TextContains("Hello", "ELL"));
}

TEST(Utils, SmallTextHelpers) {
  EXPECT_EQ(PadLeft("7", 3, '0'), "007");
  // A text already longer than the width is returned whole, never cut.
  EXPECT_EQ(PadLeft("1234", 3, '0'), "1234");
  // Each CR and each LF becomes one space, so a CRLF pair becomes two spaces.
  EXPECT_EQ(ReplaceLineBreaks("a\r\nb\nc\rd"), "a  b c d");
  EXPECT_EQ(RemoveTrailingChar("C:/data/", '/'), "C:/data");
  EXPECT_EQ(RemoveTrailingChar("C:/data", '/'), "C:/data");
  EXPECT_EQ(RemoveTrailingChar("", '/'), "");
  EXPECT_EQ(ByteToHex(0x00), "00");
  EXPECT_EQ(ByteToHex(0xAF), "AF");
  EXPECT_EQ(ByteToHex(0x0C), "0C");
  EXPECT_EQ(TextToHex(std::string("\x01\xFFz", 3)), "01FF7A");
  EXPECT_EQ(TextToHex(""), "");
}

TEST(Utils, CharacterCountsNeverSplitUtf8) {
  const std::string word = "Gr\xC3\xBC\xC3\x9F" "e";  // Grüße: 5 characters, 7 bytes
  struct Case { int n; const char* last; const char* dropped; };
  const Case cases[] = {
      {0, "", "Gr\xC3\xBC\xC3\x9F" "e"},
      {1, "e", "Gr\xC3\xBC\xC3\x9F"},
      {2, "\xC3\x9F" "e", "Gr\xC3\xBC"},
      {4, "r\xC3\xBC\xC3\x9F" "e", "G"},
      {9, "Gr\xC3\xBC\xC3\x9F" "e", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LastChars(word, c.n), c.last) << c.n;
    EXPECT_EQ(DropLastChars(word, c.n), c.dropped) << c.n;
  }
}

TEST(Utils, AbbreviateText) {
  EXPECT_EQ(AbbreviateText("short", 10, 2, 2), "short");
  EXPECT_EQ(AbbreviateText("0123456789", 10, 2, 2), "0123456789");
  // 11 characters exceed the limit of 10, so only the first 2 and last 3 remain around the "
  // ......   " marker.
  EXPECT_EQ(AbbreviateText("0123456789A", 10, 2, 3), "01   ......   89A");
  // Counted in characters: 6 characters in 12 bytes are not longer than 6.
  const std::string umlauts = "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC";  // äöüäöü
  EXPECT_EQ(AbbreviateText(umlauts, 6, 1, 1), umlauts);
  EXPECT_EQ(AbbreviateText(umlauts, 5, 1, 1), "\xC3\xA4   ......   \xC3\xBC");
}

TEST(Utils, ReadableTextKeepsAShortTextWholeAndCutsALongOneSayingItsLength) {
  EXPECT_EQ(ReadableText("a cell"), "a cell");
  EXPECT_EQ(ReadableText(std::string(200, 'x')), std::string(200, 'x'));
  // 200 characters of 2 bytes each are not too long.
  std::string twoBytes;
  for (int i = 0; i < 200; ++i) twoBytes += "\xC3\xA4";
  // 200 characters in 400 bytes stay whole, since the limit counts characters.
  EXPECT_EQ(ReadableText(twoBytes), twoBytes);
  // With a limit of 8, the 201-character text keeps six characters in front and one at the end,
  // then gives the full character count.
  EXPECT_EQ(ReadableText(twoBytes + "\xC3\xB6", 8), "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4   ......   \xC3\xB6   (201 characters)");
  const std::string big = std::string(10 * 1024 * 1024, 'v') + "end";
  // The full count of 10 × 1024 × 1024 + 3 = 10485763 characters is given after a head of 150 and
  // a tail of 25 characters.
  EXPECT_EQ(ReadableText(big), std::string(150, 'v') + "   ......   " + std::string(22, 'v') + "end   (10485763 characters)");
}

TEST(Utils, SystemValues) {
  // The suffix follows the pointer width of the build, 64 for 8-byte pointers.
  EXPECT_EQ(GetOsName(), sizeof(void*) == 8 ? "Linux64" : "Linux32");
  TFormatSettings saved = DefaultFormatSettings();
  TFormatSettings comma = TFormatSettings::Iso();
  comma.DecimalSeparator = ',';
  SetDefaultFormatSettings(comma);
  char sep = GetLocaleDecimalSeparator();
  // The saved settings go back before the check, so a failing expectation cannot leave the comma
  // setting in place for later tests.
  SetDefaultFormatSettings(saved);
  EXPECT_EQ(sep, ',');
}

TEST(Utils, ConfigFolderFollowsTheEnvironment) {
  ScopedEnv home("HOME", "/home/ann");
  {
    ScopedEnv own("TALLOWIN_HOME", "/tmp/tw-home");
    // TALLOWIN_HOME takes precedence over the other variables and gets a trailing slash added only
    // when it lacks one, as the next block shows.
    EXPECT_EQ(GetConfigFolder(), "/tmp/tw-home/");
    EXPECT_EQ(GetExceptionLogPath(), "/tmp/tw-home/exception.log");
  }
  {
    ScopedEnv own("TALLOWIN_HOME", "/tmp/tw-home/");
    EXPECT_EQ(GetConfigFolder(), "/tmp/tw-home/");
  }
  // With TALLOWIN_HOME unset, the folder comes from XDG_DATA_HOME plus the application name.
  ScopedEnv own("TALLOWIN_HOME", nullptr);
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data");
    EXPECT_EQ(GetConfigFolder(), "/xdg/data/tallowin/");
    SetApplicationName("other");
    EXPECT_EQ(GetConfigFolder(), "/xdg/data/other/");
    // The name is set back so later tests see the default folder.
    SetApplicationName("tallowin");
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", "");
    // An empty XDG_DATA_HOME counts as unset and falls back to HOME/.local/share.
    EXPECT_EQ(GetConfigFolder(), "/home/ann/.local/share/tallowin/");
  }
  EXPECT_EQ(GetDocumentsFolder(), "/home/ann/Documents/");
}

class Regex : public ::testing::TestWithParam<bool> {
protected:
  // Every case runs with the shared cache and without it.
  void SetUp() override {
    // Init and Done bracket each test, so the cache does not outlive it.
    if (GetParam()) InitUtilsUnit();
  }
  void TearDown() override {
    if (GetParam()) DoneUtilsUnit();
  }
};

TEST_P(Regex, FirstMatch) {
  struct Case { const char* text; const char* pattern; const char* expected; };
  const Case cases[] = {
      {"ORA-12899: value too large", "ORA-\\d+", "ORA-12899"},
      {"no digits", "\\d+", ""},
      {"", ".*", ""},
      {"Stra\xC3\x9F" "e 12", "\\w\\w\\w\\w\\S", "Stra\xC3\x9F"},
      {"a\xFF" "bc", "b.", "bc"},  // invalid UTF-8 in the text is tolerated
  };
  for (int round = 0; round < 2; ++round)  // the second round comes from the cache
    for (const auto& c : cases) EXPECT_EQ(RegexFirstMatch(c.text, c.pattern), c.expected) << c.pattern;
}

TEST_P(Regex, AllMatchesAndSubMatches) {
  TStringList list{"stale"};
  // Each match contributes its group 1: "c=" has no digits, so only "a" and "b" remain.
  RegexAllMatches("a=1; b=22; c=", "(\\w)=\\d+", list);
  EXPECT_EQ(list.Items(), (Items{"a", "b"}));
  RegexAllMatches("xaxx", "(a?)", list);  // empty matches advance one character at a time
  // Matches are found at offsets 0 (empty), 1 ("a"), 2, 3 and at the end (all empty), five in all.
  EXPECT_EQ(list.Items(), (Items{"", "a", "", "", ""}));
  RegexAllMatches("\xC3\xA4\xC3\xB6", "(x?)", list);
  // Two two-byte characters give three empty matches, at 0, after the first character and at the
  // end; stepping by bytes would give five.
  EXPECT_EQ(list.Items(), (Items{"", "", ""}));
  RegexAllMatches("abc", "b", list);  // no group 1
  EXPECT_EQ(list.Items(), (Items{""}));
  RegexAllMatches("abc", "z(.)", list);
  EXPECT_TRUE(list.Empty());

  RegexSubMatches("2024-03-05 and 2025-01-02", "(\\d{4})-(\\d{2})-(\\d{2})", list);
  EXPECT_EQ(list.Items(), (Items{"2024", "03", "05"}));
  RegexSubMatches("ab", "(a)(x)?(b)", list);
  // The optional group that did not take part in the match still holds a place, as "".
  EXPECT_EQ(list.Items(), (Items{"a", "", "b"}));
  RegexSubMatches("none", "(\\d)", list);
  EXPECT_TRUE(list.Empty());
}

TEST_P(Regex, BadPatternRaisesWithPcreMessage) {
  TStringList list;
  try {
    RegexFirstMatch("text", "(unclosed");
    FAIL() << "no error raised";
  } catch (const ERegexError& e) {
    // The message of the regular-expression library is passed on, so the test looks for its
    // wording.
    EXPECT_NE(std::string(e.what()).find("missing closing parenthesis"), std::string::npos) << e.what();
  }
  EXPECT_THROW(RegexAllMatches("text", "[z-a]", list), ERegexError);
  EXPECT_THROW(RegexSubMatches("text", "*", list), ERegexError);
}

// Bool() runs every Regex test once with false, skipping the cache setup, and once with true.
INSTANTIATE_TEST_SUITE_P(CachedAndUncached, Regex, ::testing::Bool());
