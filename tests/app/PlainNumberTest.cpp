// The program's own text of a number.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "app/PlainNumber.h"

namespace {

// The plain text of a number (what a numeric field is given for a number
// cell): 15 significant digits, never an exponent, always a point.
TEST(PlainNumber, FifteenDigitsWithAPointAndNoExponent) {
  const struct {
    double Value;
    const char* Text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1234.5678, "1234.5678"},
      {0.075, "0.075"},
      {0.1 + 0.2, "0.3"},
      {-0.5, "-0.5"},
      {2.0 / 3, "0.666666666666667"},
      {0.000001, "0.000001"},
      {-1.5E-7, "-0.00000015"},
      {1E20, "100000000000000000000"},
      {123456789012345678.0, "123456789012346000"},
      {999999999999999.9, "1000000000000000"},
      {9007199254740993.0, "9007199254740990"},
  };
  std::string text = "kept capacity";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_TRUE(FloatToPlainText(c.Value, text));
    EXPECT_EQ(text, c.Text);
  }
  EXPECT_FALSE(FloatToPlainText(std::numeric_limits<double>::quiet_NaN(), text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(FloatToPlainText(-std::numeric_limits<double>::infinity(), text));
}

}  // namespace
