// Number texts: the number each one shows, read on its own, as a plain
// decimal with a point, under a point system, a comma system and a locale
// that groups thousands with blanks; the way a text writes its number, for
// the log; and the booleans a text reads as.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SysUtils.h"
#include "db/DBImportSettings.h"
#include "db/NumberFormatParser.h"

namespace {

struct TNumberCase {
  const char* Text;
  const char* Number;  // nullptr: no number
};

template <size_t N>
void ExpectNumbers(const TNumberFormatParser& parser, const TNumberCase (&cases)[N]) {
  for (const TNumberCase& c : cases) {
    std::string number = "untouched";
    bool read = parser.ReadNumber(c.Text, number);
    if (c.Number) {
      EXPECT_TRUE(read) << "'" << c.Text << "'";
      EXPECT_EQ(number, c.Number) << "'" << c.Text << "'";
      EXPECT_EQ(parser.ToNumberText(c.Text), c.Number) << "'" << c.Text << "'";
    } else {
      EXPECT_FALSE(read) << "'" << c.Text << "' read as " << number;
      EXPECT_EQ(number, "") << "'" << c.Text << "'";
      EXPECT_THROW(parser.ToNumberText(c.Text), EConvertError) << "'" << c.Text << "'";
    }
  }
}

// A point system with a point import separator.
TEST(NumberFormatParser, PointSystem) {
  const TNumberCase cases[] = {
      {"1,5", "1.5"},
      {"1,234", "1234"},
      {"0,123", "0.123"},
      {"9,876,000", "9876000"},
      {"9.876,54-", "-9876.54"},
      {"12-", "-12"},
      {"1,234.56", "1234.56"},  // thousands commas before a decimal point
      {"12,345,678.9", "12345678.9"},
      {"1.234", "1.234"},
      {"TRUE", "1"},
      {" yes ", "1"},
      {"Y", "1"},
      {"No", "0"},
      {"false", "0"},
      {"t", "1"},
      {"OFF", "0"},
      {"\xE6\x98\xAF", "1"},
      {"\xE5\x90\xA6", "0"},
      {"10", "10"},
      {"$1,234.50", "1234.50"},
      {" US$12", "12"},
      {"$1,234", "1234"},
      {"NumberLong(42)", "42"},
      {"NumberInt(7)", "7"},
      {"'12'", "12"},
      {"\"3.5\"", "3.5"},
      {"1'234.5", "1234.5"},
      {"1234567890123456789", "1234567890123456789"},
      {"12345678901234567890.12", "12345678901234567890.12"},
      {"1e5", "1e5"},
      {"-2.5E-3", "-2.5E-3"},
      {"+3", "3"},
      {".5", "0.5"},
      {"5.", "5"},
      {"\t 42 \r\n", "42"},
      // Accounting forms: a number in brackets is negative.
      {"(1,234.50)", "-1234.50"},
      {"(5)", "-5"},
      {"-(5)", "-5"},
      {"(-5)", "-5"},
      {"($1,234.50)", "-1234.50"},
      {"$(12)", "-12"},
      {"$ (1,234.50)", "-1234.50"},
      {" (1,234) ", "-1234"},
      {"(12-)", "-12"},
      // Blanks group thousands too (French and other locales).
      {"1 000 000.125", "1000000.125"},
      {"1\xC2\xA0" "000", "1000"},
      {"1\xE2\x80\xAF" "000,5", "1000.5"},
      {"12,34,567", "1234567"},  // groups of two before the last three
      // Data values are decimal: no hexadecimal reading, no other number.
      {"1F", nullptr},
      {"CAFE", nullptr},
      {"FFFFFFFFFFFFFFFF", nullptr},
      {"1f", nullptr},
      {"", nullptr},
      {"abc", nullptr},
      {"12a", nullptr},
      {"1 2", nullptr},
      {"01.03.2024", nullptr},
      {"1.2.3", nullptr},
      {"1,234,5", nullptr},
      {"1.234 567,8", nullptr},
      {"1.234.567,8.9", nullptr},
      {"(5", nullptr},
      {"5)", nullptr},
      {"--5", nullptr},
      {"-5-", nullptr},
      {"+-5", nullptr},
      {"1e", nullptr},
      {"-", nullptr},
      {"()", nullptr},
      {"$", nullptr},
      {"1.5.", nullptr},
  };
  ExpectNumbers(TNumberFormatParser('.', '.'), cases);
}

// A percentage is its fraction, and a currency sign stands before or after
// the number, whatever the system's separators: a CSV written under one
// locale reads the same under another.
TEST(NumberFormatParser, PercentagesAndCurrencySignsUnderEverySystem) {
  const TNumberCase both[] = {
      {"7.5%", "0.075"},
      {"12%", "0.12"},
      {"12 %", "0.12"},
      {"100%", "1.00"},
      {"-3%", "-0.03"},
      {"(3%)", "-0.03"},
      {"0.5%", "0.005"},
      {"1e2%", "1e0"},
      {"€ 12,50", "12.50"},
      {"€12,50", "12.50"},
      {"12,50 €", "12.50"},
      {"12,50€", "12.50"},
      {"1.234,50 €", "1234.50"},
      {"-€ 12,50", "-12.50"},
      {"€ -12,50", "-12.50"},
      {"(€ 12,50)", "-12.50"},
      {"£1,234.50", "1234.50"},
      {"¥1234", "1234"},
      {"₹ 1,23,456.50", "123456.50"},
      {"12.50 $", "12.50"},
      {"R$ 12,50", "12.50"},
      {"HK$1,234.50", "1234.50"},
      {"$1,234.50", "1234.50"},
      {"(1,234.50)", "-1234.50"},
      {"1.234,50", "1234.50"},
      {"%12", nullptr},
      {"12%%", nullptr},
      {"12% €", nullptr},
      {"€ 12 €", nullptr},
      {"€", nullptr},
      {"%", nullptr},
      {"12 EUR", nullptr},
      {"abc%", nullptr},
  };
  ExpectNumbers(TNumberFormatParser('.', '.'), both);
  ExpectNumbers(TNumberFormatParser(',', ',', '.'), both);
  // The running settings' own currency text, where it is no symbol.
  const TNumberCase crowns[] = {{"12,50 kr", "12.50"}, {"kr 12,50", "12.50"}, {"12,50 Kr", nullptr}};
  ExpectNumbers(TNumberFormatParser(',', ',', '.', "kr"), crowns);
  const TNumberCase noCrowns[] = {{"12,50 kr", nullptr}};
  ExpectNumbers(TNumberFormatParser(',', ',', '.'), noCrowns);
}

// Under a comma system (German) a lone comma marks decimals, and a lone
// point followed by three digits groups thousands.
TEST(NumberFormatParser, CommaSystem) {
  const TNumberCase cases[] = {
      {"1,234", "1.234"},
      {"1,5", "1.5"},
      {"9.876,54-", "-9876.54"},
      {"12.5", "12.5"},
      {"0.123", "0.123"},
      {"1.2345", "1.2345"},
      {"$1,234.50", "1234.50"},
      {"1.234,50", "1234.50"},
      {"1.234", "1234"},
      {"-1.234", "-1234"},
      {"1.000.000", "1000000"},
      {"(1.234,50)", "-1234.50"},
      {"1 000 000,125", "1000000.125"},
      {"01.03.2024", nullptr},
  };
  ExpectNumbers(TNumberFormatParser(',', ',', '.'), cases);
}

TEST(NumberFormatParser, ImportSeparatorDecidesWhatALoneCommaIs) {
  // Point system, comma import setting: a lone comma marks decimals.
  const TNumberCase cases[] = {
      {"12,5", "12.5"},
      {"1,234", "1.234"},
      {"9,876,000", "9876000"},
      {"1,234.5", "1234.5"},
  };
  ExpectNumbers(TNumberFormatParser('.', ','), cases);
}

// One "." or "," followed by exactly three digits, after one to three
// digits other than a lone 0 and without an exponent, reads two ways: the
// decimal mark given decides, whatever the running settings. Every other
// text reads by its own shape under either mark.
TEST(NumberFormatParser, TheDecimalMarkDecidesATextThatReadsTwoWaysAndNothingElse) {
  struct TCase {
    const char* Text;
    const char* ByPoint;  // read with "." as the decimal mark
    const char* ByComma;  // with ","
  };
  const TCase cases[] = {
      {"1.234", "1.234", "1234"},        {"1,250", "1250", "1.250"},
      {"-1.234", "-1.234", "-1234"},     {"(1,250)", "-1250", "-1.250"},
      {"1.234 €", "1.234", "1234"},  {"123.456%", "1.23456", "1234.56"},
      {"'1.234'", "1.234", "1234"},
      // Shown by the text itself.
      {"2,5", "2.5", "2.5"},             {"0.075", "0.075", "0.075"},
      {"1.234,56", "1234.56", "1234.56"}, {"12,50 €", "12.50", "12.50"},
      {"1.000.000", "1000000", "1000000"}, {"1234.567", "1234.567", "1234.567"},
      {"1234,567", "1234.567", "1234.567"}, {"1.234e5", "1.234e5", "1.234e5"},
      {".123", "0.123", "0.123"},        {"$1,234", "1234", "1234"},
      {"$1.234", "1.234", "1.234"},      {"12", "12", "12"},
  };
  TNumberFormatParser parser('.', '.');
  for (const TCase& c : cases) {
    std::string number;
    EXPECT_TRUE(parser.ReadNumber(c.Text, number, '.')) << c.Text;
    EXPECT_EQ(number, c.ByPoint) << c.Text;
    EXPECT_TRUE(parser.ReadNumber(c.Text, number, ',')) << c.Text;
    EXPECT_EQ(number, c.ByComma) << c.Text;
  }
  // Without a mark given, the import setting's reads them.
  std::string number;
  EXPECT_TRUE(TNumberFormatParser('.', ',').ReadNumber("1.234", number));
  EXPECT_EQ(number, "1234");
  EXPECT_TRUE(TNumberFormatParser(',', '.', '.').ReadNumber("1,234", number));
  EXPECT_EQ(number, "1234");
}

// What a text of digits, signs and marks shows, its shape tells (as the
// reading of a text file notes it for every cell) just as the parser's full
// reading does: every such text of up to eight characters. A blank before
// it makes the parser read it in full.
TEST(NumberFormatParser, TheShapeOfATextOfDigitsAndMarksTellsWhatItShowsAsTheReadingDoes) {
  const std::string alphabet = "01.,-";
  const TNumberFormatParser parser('.', '.');
  std::string text;
  std::vector<size_t> at;
  int told = 0, differ = 0;
  for (size_t length = 1; length <= 8; ++length) {
    at.assign(length, 0);
    for (;;) {
      text.clear();
      for (size_t k : at) text += alphabet[k];
      TDecimalMarkShown byShape;
      if (DecimalMarkShownByShape(text, byShape)) {
        ++told;
        const TDecimalMarkShown read = parser.ShownDecimalMark(" " + text);
        if ((read.Kind != byShape.Kind || read.Mark != byShape.Mark) && ++differ <= 10)
          ADD_FAILURE() << "\"" << text << "\": the shape tells " << int(byShape.Kind) << byShape.Mark
                        << ", the reading " << int(read.Kind) << read.Mark;
      }
      size_t k = 0;
      while (k < length && ++at[k] == alphabet.size()) at[k++] = 0;
      if (k == length) break;
    }
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(told, 100000);
}

TEST(NumberFormatParser, WhatATextShowsOfItsDecimalMark) {
  using K = TDecimalMarkShown;
  struct TCase {
    const char* Text;
    K::TKind Kind;
    char Mark;
  };
  const TCase cases[] = {
      {"2,5", K::Shows, ','},        {"1.234,56", K::Shows, ','}, {"12,50 €", K::Shows, ','},
      {"0.075", K::Shows, '.'},      {"0,075", K::Shows, ','},    {"1,234.5", K::Shows, '.'},
      {"1.000.000", K::Shows, ','},  {"9,876,000", K::Shows, '.'}, {"1234.567", K::Shows, '.'},
      {"7.5%", K::Shows, '.'},       {"1 234,5", K::Shows, ','},  {"$12.50", K::Shows, '.'},
      {"1.234", K::TwoWays, '.'},    {"-1,250", K::TwoWays, ','}, {"(1.234 €)", K::TwoWays, '.'},
      {"12", K::None, 0},            {"1 234", K::None, 0},       {"$1,234", K::None, 0},
      {"01.03.2024", K::None, 0},    {"abc", K::None, 0},         {"", K::None, 0},
      {"yes", K::None, 0},           {"1e5", K::None, 0},
  };
  for (const TNumberFormatParser& parser : {TNumberFormatParser('.', '.'), TNumberFormatParser(',', ',', '.')}) {
    for (const TCase& c : cases) {
      const TDecimalMarkShown shown = parser.ShownDecimalMark(c.Text);
      EXPECT_EQ(shown.Kind, c.Kind) << c.Text;
      EXPECT_EQ(shown.Mark, c.Mark) << c.Text;
    }
  }
}

TEST(NumberFormatParser, PlainNumbersAreThoseThatReadAsTheyAre) {
  struct TCase {
    const char* Text;
    bool PointSystem;
    bool CommaSystem;
  };
  const TCase cases[] = {
      {"12", true, true},     {"-3", true, true},      {"1.5", true, true},     {"0.123", true, true},
      {"1.234", true, false}, {"-1.234", true, false}, {"12.3456", true, true}, {"1e5", false, false},
      {"1,5", false, false},  {"", false, false},      {"-", false, false},     {"1.", false, false},
      {".5", false, false},   {"+1", false, false},    {" 1", false, false},
  };
  TNumberFormatParser point('.', '.'), comma(',', ',', '.');
  for (const TCase& c : cases) {
    EXPECT_EQ(point.IsPlainNumber(c.Text), c.PointSystem) << c.Text;
    EXPECT_EQ(comma.IsPlainNumber(c.Text), c.CommaSystem) << c.Text;
    std::string number;
    if (point.IsPlainNumber(c.Text)) {
      EXPECT_TRUE(point.ReadNumber(c.Text, number) && number == c.Text) << c.Text;
    }
    if (comma.IsPlainNumber(c.Text)) {
      EXPECT_TRUE(comma.ReadNumber(c.Text, number) && number == c.Text) << c.Text;
    }
  }
}

TEST(NumberFormatParser, WholeNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {"12", "12"},       {"-12", "-12"},       {"3.00", "3"},       {"-1.2e3", "-1200"}, {"1e3", "1000"},
      {"0.0", "0"},       {"-0", "0"},          {"007", "7"},        {"120e-1", "12"},    {"5e-0", "5"},
      {"1.5", nullptr},   {"2.5E-1", nullptr},  {"1e-1", nullptr},   {"1e41", nullptr},   {"", nullptr},
      {"-", nullptr},     {"1x", nullptr},      {"0e99", "0"},
      {"12345678901234567890123", "12345678901234567890123"},
  };
  for (const auto& [text, whole] : cases) {
    std::string out;
    EXPECT_EQ(TNumberFormatParser::WholeNumberText(text, out), whole != nullptr) << text;
    if (whole) {
      EXPECT_EQ(out, whole) << text;
    }
  }
}

TEST(NumberFormatParser, Booleans) {
  struct TCase {
    const char* Text;
    int Value;  // -1: no boolean
  };
  const TCase cases[] = {
      {"true", 1}, {"TRUE", 1},  {"yes", 1},   {"Y", 1},       {"t", 1},    {"On", 1},    {" T ", 1},  {"1", 1},
      {"2", 1},    {"-1", 1},    {"0.5", 1},   {"1e3", 1},     {"false", 0}, {"No", 0},   {"n", 0},    {"F", 0},
      {"off", 0},  {"0", 0},     {"0.0", 0},   {"-0", 0},      {"0e5", 0},  {"maybe", -1}, {"", -1},   {"yes!", -1},
      {"1F", -1},  {"nope", -1}, {"\xE6\x98\xAF", 1}, {"\xE5\x90\xA6", 0},
  };
  TNumberFormatParser parser('.', '.');
  for (const TCase& c : cases) {
    bool value = c.Value != 1;
    bool read = parser.ReadBoolean(c.Text, value);
    EXPECT_EQ(read, c.Value >= 0) << "'" << c.Text << "'";
    if (read) {
      EXPECT_EQ(value, c.Value == 1) << "'" << c.Text << "'";
    }
  }
}

TEST(NumberFormatParser, TheWayATextWritesItsNumber) {
  struct TCase {
    const char* Text;
    TNumberFormat Format;
  };
  const TCase cases[] = {
      {"1,5", nfNethedland},  {"12-", nfNethedland},      {"1,234", nfNormal},    {"TRUE", nfBoolean},
      {"$1,234.50", nfDollar}, {"NumberInt(7)", nfNumberInt}, {"NumberLong(42)", nfNumberLong}, {"1F", nfNormal},
      {"10", nfNormal},
  };
  TNumberFormatParser parser('.', '.');
  for (const TCase& c : cases) EXPECT_EQ(parser.GetNumberFormat(c.Text), c.Format) << c.Text;
  EXPECT_EQ(TNumberFormatParser(',', ',').GetNumberFormat("1,234"), nfNethedland);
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
  EXPECT_EQ(TDBImportSettings::ConfiguredDecimalSeparator(), ',');
  TDBImportSettings::Load();  // config.ini of the tests names none
  EXPECT_EQ(TDBImportSettings::ConfiguredDecimalSeparator(), 0);
  EXPECT_EQ(TDBImportSettings::DecimalSeparator(), kept);
  EXPECT_EQ(parser.GetSystemSeparator(), '.');  // the C locale of the tests
  EXPECT_EQ(parser.GetImportSeparator(), ',');
  EXPECT_EQ(parser.GetGroupSeparator(), ',');
}

}  // namespace
