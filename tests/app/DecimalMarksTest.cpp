// What a number text shows of its decimal mark, told by its shape.
#include <gtest/gtest.h>

#include <string>

#include "app/DecimalMarks.h"

namespace {

using K = TDecimalMarkShown;

// A sign and digits with "." and "," between them tell their mark by their
// shape alone; a text of any other characters does not where it holds a
// mark, and shows nothing where it holds none.
TEST(DecimalMarks, TheShapeTellsWhatATextOfDigitsAndMarksShows) {
  const struct {
    std::string Text;
    bool Told;
    K::TKind Kind;
    char Mark;
    uint8_t Bits;
  } cases[] = {
      {"2,5", true, K::Shows, ',', dmShowsComma | dmPlainNumber},
      {"0.075", true, K::Shows, '.', dmShowsPoint | dmPlainNumber},
      {"-.5", true, K::Shows, '.', dmShowsPoint | dmPlainNumber},
      {"5.", true, K::Shows, '.', dmShowsPoint | dmPlainNumber},
      {"1234,567", true, K::Shows, ',', dmShowsComma | dmPlainNumber},
      {"1.234", true, K::TwoWays, '.', dmTwoWays | dmPlainNumber},
      {"+1,250", true, K::TwoWays, ',', dmTwoWays | dmPlainNumber},
      {"999.000", true, K::TwoWays, '.', dmTwoWays | dmPlainNumber},
      {"0.123", true, K::Shows, '.', dmShowsPoint | dmPlainNumber},
      {"12", true, K::None, 0, dmPlainNumber},
      {"-", true, K::None, 0, dmPlainNumber},
      {".", true, K::None, 0, dmPlainNumber},
      {"", true, K::None, 0, dmPlainNumber},
      // Thousands grouped: the other mark is the decimal one.
      {"1.234,56", true, K::Shows, ',', dmShowsComma},
      {"1,234.5", true, K::Shows, '.', dmShowsPoint},
      {"1.000.000", true, K::Shows, ',', dmShowsComma},
      {"-9,876,000", true, K::Shows, '.', dmShowsPoint},
      {"12,345,678.", true, K::Shows, '.', dmShowsPoint},
      {"1,23,456.5", true, K::Shows, '.', dmShowsPoint},
      // No number: a group of other than three digits, a mark twice after
      // the other, no digit.
      {"1.2.3", true, K::None, 0, 0},
      {"1234.567.890", true, K::None, 0, 0},
      {"1,234.5,6", true, K::None, 0, 0},
      {"1.2,5", true, K::None, 0, 0},
      {".,", true, K::None, 0, 0},
      // The parser's to tell.
      {"1.234 €", false, K::None, 0, dmUnplain},
      {" 2,5", false, K::None, 0, dmUnplain},
      {"1.5e3", false, K::None, 0, dmUnplain},
      {"(1,250)", false, K::None, 0, dmUnplain},
      {"$1,234", false, K::None, 0, dmUnplain},
      {"01.03.2024 12:00", false, K::None, 0, dmUnplain},
      {"N/A", true, K::None, 0, 0},
      {"12 €", true, K::None, 0, 0},
      {"1 234", true, K::None, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.Text + "\"");
    K shown{K::TwoWays, 'x'};
    EXPECT_EQ(DecimalMarkShownByShape(c.Text, shown), c.Told);
    if (c.Told) {
      EXPECT_EQ(shown.Kind, c.Kind);
      EXPECT_EQ(shown.Mark, c.Mark);
    }
    EXPECT_EQ(DecimalMarkBits(c.Text), c.Bits);
  }
}

// The parser reads 32 runs of digits at most: a longer text is its to tell.
TEST(DecimalMarks, MoreRunsOfDigitsThanTheParserReadsAreItsToTell) {
  std::string grouped = "1";
  for (int run = 1; run < 32; ++run) grouped += ".000";
  K shown;
  EXPECT_TRUE(DecimalMarkShownByShape(grouped, shown));
  EXPECT_EQ(shown.Kind, K::Shows);
  EXPECT_EQ(shown.Mark, ',');
  EXPECT_FALSE(DecimalMarkShownByShape(grouped + ".000", shown));
  EXPECT_EQ(DecimalMarkBits(grouped + ".000"), dmUnplain);
}

}  // namespace
