#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/Regex.h"

namespace {
constexpr size_t npos = std::string_view::npos;

// Every match SearchNext walks from the start: "offset:text" each.
std::vector<std::string> AllMatches(const TRegex& re, std::string_view text) {
  std::vector<std::string> found;
  TRegexMatch m;
  for (bool ok = re.Search(text, 0, m); ok; ok = re.SearchNext(m))
    found.push_back(std::to_string(m.Start()) + ":" + m.Group());
  return found;
}
}  // namespace

TEST(Regex, GroupsTheirPositionsAndUnsetGroups) {
  TRegex re("(\\d{4})-(\\d{2})(x)?-(\\d{2})");
  EXPECT_EQ(re.GroupCount(), 4);
  TRegexMatch m;
  ASSERT_TRUE(re.Search("on 2024-03-05.", 0, m));
  EXPECT_TRUE(m.Found());
  EXPECT_EQ(m.GroupCount(), 4);
  EXPECT_EQ(m.Group(), "2024-03-05");
  EXPECT_EQ(m.Start(), 3u);
  EXPECT_EQ(m.End(), 13u);
  EXPECT_EQ(m.Group(2), "03");
  EXPECT_EQ(m.Start(2), 8u);
  EXPECT_EQ(m.End(2), 10u);
  EXPECT_EQ(m.Group(4), "05");
  // An unset group and groups beyond the expression's have no text and no place.
  for (int i : {3, 5, -1}) {
    EXPECT_FALSE(m.GroupSet(i)) << i;
    EXPECT_EQ(m.Group(i), "") << i;
    EXPECT_EQ(m.Start(i), npos) << i;
    EXPECT_EQ(m.End(i), npos) << i;
  }
  // A failed search leaves nothing of the previous match.
  EXPECT_FALSE(re.Search("no date", 0, m));
  EXPECT_FALSE(m.Found());
  EXPECT_EQ(m.Group(), "");
  EXPECT_EQ(m.Start(), npos);
}

TEST(Regex, SearchFromAnOffsetAndMatchAtAnOffset) {
  TRegex digits("\\d+");
  TRegexMatch m;
  ASSERT_TRUE(digits.Search("a1b22c333", 2, m));
  EXPECT_EQ(m.Group(), "22");
  EXPECT_EQ(m.Start(), 3u);
  EXPECT_FALSE(digits.Search("a1", 2, m));           // at the end
  EXPECT_FALSE(digits.Search("a1", 3, m));           // beyond the end
  EXPECT_FALSE(digits.MatchAt("ab12", 0, m));
  ASSERT_TRUE(digits.MatchAt("ab12", 2, m));
  EXPECT_EQ(m.Group(), "12");
  // What lies before the offset still counts for look-behinds and \b.
  TRegex after("(?<=a)b");
  ASSERT_TRUE(after.Search("ab", 1, m));
  EXPECT_EQ(m.Start(), 1u);
  TRegex word("\\bcd");
  EXPECT_FALSE(word.Search("abcd", 2, m));
}

TEST(Regex, SearchNextWalksEveryMatchOnce) {
  struct Case { const char* pattern; TRegexMode mode; std::string text; std::vector<std::string> expected; };
  const Case cases[] = {
      {"\\w=\\d+", TRegexMode::Utf8, "a=1; b=22; c=", {"0:a=1", "5:b=22"}},
      // Empty matches: a non-empty one at the same place first, else one character on.
      {"a?", TRegexMode::Utf8, "xaxx", {"0:", "1:a", "2:", "3:", "4:"}},
      {"x?", TRegexMode::Utf8, "\xC3\xA4\xC3\xB6", {"0:", "2:", "4:"}},
      {"x?", TRegexMode::Bytes, "\xC3\xA4", {"0:", "1:", "2:"}},
      {"z", TRegexMode::Utf8, "abc", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(AllMatches(TRegex(c.pattern, c.mode), c.text), c.expected) << c.pattern;
  TRegex any("b");
  TRegexMatch fresh;
  EXPECT_FALSE(any.SearchNext(fresh));  // nothing searched yet
}

TEST(Regex, Utf8AndByteModes) {
  TRegexMatch m;
  const std::string text = "\xC3\xA4x";  // "äx"
  ASSERT_TRUE(TRegex("^.").Search(text, 0, m));
  EXPECT_EQ(m.Group(), "\xC3\xA4");
  ASSERT_TRUE(TRegex("^.", TRegexMode::Bytes).Search(text, 0, m));
  EXPECT_EQ(m.Group(), "\xC3");
  // A Latin-1 month name: a pattern of bytes, not valid UTF-8.
  EXPECT_THROW(TRegex("M\xE4rz"), ERegexError);
  EXPECT_TRUE(TRegex("M\xE4rz", TRegexMode::Bytes).Contains("12. M\xE4rz 2024"));
}

TEST(Regex, InvalidUtf8InATextIsToleratedAndMatchesNothing) {
  struct Case { const char* pattern; std::string text; std::vector<std::string> expected; };
  const Case cases[] = {
      {"b.", "a\xFF" "bc", {"2:bc"}},
      {"a.b", "a\xFF" "b", {}},
      // Negated classes over multi-byte characters, in valid and invalid texts.
      {"\\S+", "Stra\xC3\x9F" "e 12", {"0:Stra\xC3\x9F" "e", "8:12"}},
      {"\\S+", "a\xFF b\xC3\x9F", {"0:a", "3:b\xC3\x9F"}},
      {"\\D\\W", "1\xC3\xA4\xE2\x82\xAC\xFE", {"1:\xC3\xA4\xE2\x82\xAC"}},
      {"x?", "\xFF\xC3\xA4", {"0:", "1:", "3:"}},
  };
  for (const auto& c : cases) EXPECT_EQ(AllMatches(TRegex(c.pattern), c.text), c.expected) << c.pattern;
  // The same match object first on a valid text, then on an invalid one, then valid again.
  TRegex re("\\W");
  TRegexMatch m;
  for (const char* text : {"a\xC3\xA4", "a\xFF\xC3\xA4", "a\xC3\xA4"}) {
    ASSERT_TRUE(re.Search(text, 0, m)) << text;
    EXPECT_EQ(m.Group(), "\xC3\xA4") << text;
  }
  // An offset inside a character is searched from there.
  ASSERT_TRUE(TRegex("\\W").Search("\xC3\xA4\xC3\xB6", 1, m));
  EXPECT_EQ(m.Start(), 2u);
}

TEST(Regex, BadPatternsNameThePatternAndPcreMessage) {
  struct Case { const char* pattern; const char* message; };
  const Case cases[] = {
      {"(unclosed", "Invalid regular expression \"(unclosed\": missing closing parenthesis at offset 9"},
      {"[z-a]", "Invalid regular expression \"[z-a]\": range out of order in character class at offset 3"},
      {"*", "Invalid regular expression \"*\": quantifier does not follow a repeatable item at offset 0"},
  };
  for (const auto& c : cases) {
    try {
      TRegex re(c.pattern);
      ADD_FAILURE() << "no error for " << c.pattern;
    } catch (const ERegexError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(Regex, OneMatchServesExpressionsWithMoreGroups) {
  TRegexMatch m;
  ASSERT_TRUE(TRegex("a").Search("a", 0, m));
  TRegex many("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)");
  ASSERT_TRUE(many.Search("xabcdefghijkl", 0, m));
  EXPECT_EQ(m.GroupCount(), 12);
  EXPECT_EQ(m.Group(12), "l");
  EXPECT_EQ(m.Start(12), 12u);
  // And back to fewer: the groups are those of the last expression.
  ASSERT_TRUE(TRegex("(b)").Search("ab", 0, m));
  EXPECT_EQ(m.GroupCount(), 1);
  EXPECT_EQ(m.Group(2), "");
}

TEST(Regex, MovedAndSharedBetweenThreads) {
  TRegex moved("(\\d+)-(\\d+)");
  TRegex re(std::move(moved));
  EXPECT_EQ(re.Pattern(), "(\\d+)-(\\d+)");
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&re, &wrong, t] {
      TRegexMatch m;
      for (int i = 0; i < 500; ++i) {
        std::string text = "n " + std::to_string(t) + "-" + std::to_string(i) + " end";
        if (!re.Search(text, 0, m) || m.Group(1) != std::to_string(t) || m.Group(2) != std::to_string(i)) ++wrong[t];
        if (!re.Contains(text)) ++wrong[t];
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(Regex, PatternsTooDeepForTheJitStackStillMatch) {
  // A repeated group over a long text: the JIT code runs out of its stack.
  std::string text(200000, 'a');
  TRegexMatch m;
  for (TRegexMode mode : {TRegexMode::Utf8, TRegexMode::Bytes}) {
    ASSERT_TRUE(TRegex("^(?:(a)|b)*$", mode).Search(text, 0, m));
    EXPECT_EQ(m.End(), text.size());
    EXPECT_EQ(m.Group(1), "a");
  }
}
