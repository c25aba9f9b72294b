// Number texts: their classification and their rewriting for a bound
// parameter ("DB") and for SQL text, under a point and a comma system.
#include <gtest/gtest.h>

#include <string>

#include "app/SysUtils.h"
#include "db/DBImportSettings.h"
#include "db/NumberFormatParser.h"

namespace {

struct TNumberCase {
  const char* Text;
  TNumberFormat Format;
  const char* Sql;  // target "SQL"
  const char* DB;   // target "DB"
};

template <size_t N>
void ExpectCases(const TNumberFormatParser& parser, const TNumberCase (&cases)[N]) {
  for (const TNumberCase& c : cases) {
    EXPECT_EQ(parser.GetNumberFormat(c.Text), c.Format) << c.Text;
    EXPECT_EQ(parser.ToNumberText(c.Text, c.Format, "SQL"), c.Sql) << c.Text;
    EXPECT_EQ(parser.ToNumberText(c.Text, c.Format, "DB"), c.DB) << c.Text;
  }
}

// A point system with a point import separator.
TEST(NumberFormatParser, PointSystem) {
  const TNumberCase cases[] = {
      {"1,5", nfNethedland, "1.5", "1.5"},
      {"1,234", nfNormal, "1234", "1234"},
      {"0,123", nfNethedland, "0.123", "0.123"},
      {"9,876,000", nfNormal, "9876000", "9876000"},
      {"9.876,54-", nfNethedland, "-9876.54", "-9876.54"},
      {"12-", nfNethedland, "-12", "-12"},
      {"1,234.56", nfNormal, "1234.56", "1234.56"},  // thousands commas before a decimal point
      {"12,345,678.9", nfNormal, "12345678.9", "12345678.9"},
      {"TRUE", nfBoolean, "1", "1"},
      {" yes ", nfBoolean, "1", "1"},
      {"Y", nfBoolean, "1", "1"},
      {"No", nfBoolean, "0", "0"},
      {"false", nfBoolean, "0", "0"},
      {"\xE6\x98\xAF", nfBoolean, "1", "1"},
      {"\xE5\x90\xA6", nfBoolean, "0", "0"},
      {"1F", nfHex, "31", "31"},
      {"CAFE", nfHex, "51966", "51966"},
      {"FFFFFFFFFFFFFFFF", nfHex, "18446744073709551615", "18446744073709551615"},  // every digit kept
      {"10", nfNormal, "10", "10"},
      {"1f", nfNormal, "1f", "1f"},
      {"$1,234.50", nfDollar, "1234.50", "1234.50"},
      {" US$12", nfDollar, "12", "12"},
      {"$1,234", nfDollar, "1234", "1234"},
      {"NumberLong(42)", nfNumberLong, "42", "42"},
      {"NumberInt(7)", nfNumberInt, "7", "7"},
      {"'12'", nfNormal, "12", "12"},
      {"\"3.5\"", nfNormal, "3.5", "3.5"},
      {"1234567890123456789", nfNormal, "1234567890123456789", "1234567890123456789"},
      {"12345678901234567890.12", nfNormal, "12345678901234567890.12", "12345678901234567890.12"},
      {"", nfNormal, "", ""},
  };
  ExpectCases(TNumberFormatParser('.', '.'), cases);
}

// A comma system reads three digits after a comma as decimals, and a bound
// value must be written with its comma.
TEST(NumberFormatParser, CommaSystem) {
  const TNumberCase cases[] = {
      {"1,234", nfNethedland, "1.234", "1,234"},
      {"1,5", nfNethedland, "1.5", "1,5"},
      {"9.876,54-", nfNethedland, "-9876.54", "9.876,54-"},
      {"12.5", nfNormal, "12.5", "12,5"},
      {"$1,234.50", nfDollar, "1234.50", "1234,50"},
  };
  ExpectCases(TNumberFormatParser(',', ','), cases);
}

TEST(NumberFormatParser, ImportSeparatorDecidesWhatACommaIs) {
  // Point system, comma import setting: a comma in a plain number is a decimal mark.
  TNumberFormatParser commaImport('.', ',');
  EXPECT_EQ(commaImport.ToNumberText("9,876,000", nfNormal, "SQL"), "9.876.000");
  EXPECT_EQ(commaImport.ToNumberText("12,5", nfNormal, "DB"), "12.5");
  // Another system separator takes the point's place for a bound value.
  TNumberFormatParser other('/', '.');
  EXPECT_EQ(other.ToNumberText("1,234.5", nfNormal, "DB"), "1234/5");
  EXPECT_EQ(other.ToNumberText("1,234.5", nfNormal, "SQL"), "1234.5");
}

TEST(NumberFormatParser, HexWiderThan64BitsIsAConversionError) {
  TNumberFormatParser parser('.', '.');
  ASSERT_EQ(parser.GetNumberFormat("1FFFFFFFFFFFFFFFF"), nfHex);
  EXPECT_THROW(parser.ToNumberText("1FFFFFFFFFFFFFFFF", nfHex, "SQL"), EConvertError);
}

TEST(NumberFormatParser, FormatNames) {
  const char* const names[] = {"nfUndefined", "nfNethedland", "nfBoolean",    "nfHex",
                               "nfDollar",    "nfNumberInt",  "nfNumberLong", "nfNormal"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(NumberFormatName(static_cast<TNumberFormat>(i)), names[i]);
}

TEST(NumberFormatParser, DefaultSeparatorsComeFromTheSystemAndTheImportSetting) {
  char kept = TDBImportSettings::DecimalSeparator();
  TDBImportSettings::SetDecimalSeparator(',');
  TNumberFormatParser parser;
  TDBImportSettings::SetDecimalSeparator(kept);
  EXPECT_EQ(parser.GetSystemSeparator(), '.');  // the C locale of the tests
  EXPECT_EQ(parser.GetImportSeparator(), ',');
}

}  // namespace
