// Version texts: what parses as a version and how two compare.
#include <gtest/gtest.h>

#include "app/AppVersion.h"

namespace {

// Surrounding blanks and CR/LF are trimmed. Every part must be plain digits: no sign, no empty
// part, no letters. A part too large for an int fails. On failure the output is cleared, which is
// why it starts as {9}.
TEST(AppVersionTest, ParsesDottedNumbersOnly) {
  const std::vector<std::pair<std::string, std::vector<int>>> good = {
      {"1", {1}}, {"1.2", {1, 2}}, {" 10.0.3.7\r\n", {10, 0, 3, 7}}, {"0", {0}}};
  for (const auto& [text, parts] : good) {
    std::vector<int> parsed;
    EXPECT_TRUE(TryParseVersion(text, parsed)) << text;
    EXPECT_EQ(parsed, parts) << text;
  }
  for (const char* text : {"", " ", "1..2", ".1", "1.", "v2", "1.2-beta", "-1", "+1", "1 .2", "99999999999999"}) {
    std::vector<int> parsed{9};
    EXPECT_FALSE(TryParseVersion(text, parsed)) << text;
    EXPECT_TRUE(parsed.empty()) << text;
  }
}

// The shorter list is padded with zeros, so {1, 2} equals {1, 2, 0, 0}. The first differing part
// decides: with {1, 10} against {1, 9, 9}, 10 beats 9 and the result is 1. Swapping the arguments
// must negate the result.
TEST(AppVersionTest, ComparesPartByPartWithMissingPartsAsZero) {
  struct TCase {
    std::vector<int> A, B;
    int Result;
  };
  for (const TCase& c : std::vector<TCase>{{{1, 2}, {1, 2, 0, 0}, 0},
                                           {{1, 10}, {1, 9, 9}, 1},
                                           {{0, 9}, {1}, -1},
                                           {{2}, {1, 99, 99, 99}, 1},
                                           {{1, 2, 0, 1}, {1, 2}, 1}}) {
    EXPECT_EQ(CompareVersions(c.A, c.B), c.Result);
    EXPECT_EQ(CompareVersions(c.B, c.A), -c.Result);
  }
}

// The short text is Major.Minor and the full text adds Release.Build, so the full text parses back
// into exactly four parts.
TEST(AppVersionTest, TheProgramVersionTexts) {
  TAppVersion v = GetAppVersion();
  EXPECT_EQ(GetAppShortVersion(), std::to_string(v.Major) + "." + std::to_string(v.Minor));
  EXPECT_EQ(GetAppVersionText(), GetAppShortVersion() + "." + std::to_string(v.Release) + "." + std::to_string(v.Build));
  std::vector<int> parts;
  EXPECT_TRUE(TryParseVersion(GetAppVersionText(), parts));
  EXPECT_EQ(parts.size(), 4u);
}

}  // namespace
