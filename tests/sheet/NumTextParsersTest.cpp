// Numbers, currencies, fractions, dates and booleans recognised in text.
#include <bit>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "app/FormatSettings.h"
#include "app/SysUtils.h"
#include "sheet/CurrencyRegistry.h"
#include "sheet/NumTextParsers.h"

// A lone separator followed by exactly three digits is ambiguous. It is read as the decimal
// separator and a warning is set: "1,234" gives 1.234. A separator that repeats is the thousands
// separator, with the decimal reported as 0. Groups that are not three digits long ("1,23,456")
// fail. A trailing '%' divides by 100, so "1,234%" gives 0.01234.
TEST(NumTextParsers, FloatWithGuessedSeparators) {
  const struct {
    const char* Text;
    bool Ok;
    double Value;
    char Decimal, Thousand;
    bool Warns;
  } cases[] = {
      {"1.234,56", true, 1234.56, ',', '.', false},
      {"1,234.56", true, 1234.56, '.', ',', false},
      {"1,234", true, 1.234, ',', '.', true},
      {"1.234", true, 1.234, '.', ',', true},
      {"1,234,567", true, 1234567, 0, ',', false},
      {"1.234.567", true, 1234567, 0, '.', false},
      {"1,23,456", false, 0, 0, 0, false},
      {"12,5", true, 12.5, ',', '.', false},
      {"12%", true, 0.12, 0, 0, false},
      {"12,5 %", true, 0.125, ',', '.', false},
      {"1,234%", true, 0.01234, ',', '.', false},
      // Before an exponent the one separator is the decimal separator.
      {"-1.5E3", true, -1500, '.', ',', false},
      {"1,5e3", true, 1500, ',', '.', false},
      {"1,234e3", true, 1234, ',', '.', false},
      {"1,234E-3", true, 0.001234, ',', '.', false},
      {"1,234,567e3", false, 0, 0, 0, false},
      {"1.234,5e3", false, 0, 0, 0, false},
      {"123", true, 123, 0, 0, false},
      {"", false, 0, 0, 0, false},
      {"12a", false, 0, 0, 0, false},
      {"1a,5", false, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    double v = 0;
    // The separators start as 'x' so that a case expecting 0 proves the function wrote them.
    char dec = 'x', th = 'x';
    std::string warning;
    ASSERT_EQ(TryTextToFloatAutoSeparators(c.Text, v, dec, th, warning), c.Ok) << c.Text;
    // After a failure the outputs are not inspected, so a failing call may leave any values in
    // them.
    if (!c.Ok) continue;
    EXPECT_DOUBLE_EQ(v, c.Value) << c.Text;
    EXPECT_EQ(dec, c.Decimal) << c.Text;
    EXPECT_EQ(th, c.Thousand) << c.Text;
    if (c.Warns) EXPECT_EQ(warning, "Assuming usage of decimal separator in \"" + std::string(c.Text) + "\".");
    else EXPECT_EQ(warning, "") << c.Text;
  }
}

// Auto lets the parser guess separators. Without it, the ISO settings reject "1,234". Decimals
// counts the digits after the decimal point, but nine of them still leave nfGeneral. For exponents
// it is the significant mantissa digits minus one: "132.6E-6" has four (1.326E-4), so 3 decimals,
// and "0.050E2" keeps "50", so 1.
TEST(NumTextParsers, NumberWithKind) {
  const TFormatSettings& fs = TFormatSettings::Iso();
  const struct {
    const char* Text;
    bool Auto;
    bool Ok;
    double Value;
    TsNumberFormat Kind;
    int Decimals;
    const char* Symbol;
  } cases[] = {
      {"12", false, true, 12, nfGeneral, 0, ""},
      {"12.50", false, true, 12.5, nfFixed, 2, ""},
      {"1.123456789", false, true, 1.123456789, nfGeneral, 9, ""},
      {"1.5E3", false, true, 1500, nfExp, 1, ""},
      // Scientific notation keeps the mantissa's significant digits as decimals.
      {"12.3E4", false, true, 123000, nfExp, 2, ""},
      {"132.6E-6", false, true, 0.0001326, nfExp, 3, ""},
      {"0.050E2", false, true, 5, nfExp, 1, ""},
      {"12,3e4", true, true, 123000, nfExp, 2, ""},
      {"1,234", false, false, 0, nfGeneral, 0, ""},
      {"$12.50", false, true, 12.5, nfFixed, 2, "$"},
      {"($12.50)", false, true, -12.5, nfFixed, 2, "$"},
      {"12.50 $-", false, true, -12.5, nfFixed, 2, "$"},
      {"$", false, false, 0, nfGeneral, 0, ""},
      {"abc", false, false, 0, nfGeneral, 0, ""},
      {"1,234.5", true, true, 1234.5, nfFixedTh, 1, ""},
      {"1.234,5", true, true, 1234.5, nfFixedTh, 1, ""},
      {"12%", true, true, 0.12, nfPercentage, 0, ""},
      {"12.5%", true, true, 0.125, nfPercentage, 1, ""},
      {"1,234,567", true, true, 1234567, nfFixedTh, 0, ""},
  };
  for (const auto& c : cases) {
    double v = 0;
    // The kind and decimals start as nfCustom and -1 so that a stale value could not pass for an
    // expected one.
    TsNumberFormat kind = nfCustom;
    int decimals = -1;
    std::string symbol = "x", warning;
    ASSERT_EQ(TryTextToNumberWithKind(c.Text, c.Auto, fs, v, kind, decimals, symbol, warning), c.Ok) << c.Text;
    // The symbol is compared before failures are skipped, so even a failing call must reset it
    // from "x" to empty.
    EXPECT_EQ(symbol, c.Symbol) << c.Text;
    if (!c.Ok) continue;
    EXPECT_DOUBLE_EQ(v, c.Value) << c.Text;
    EXPECT_EQ(kind, c.Kind) << c.Text;
    EXPECT_EQ(decimals, c.Decimals) << c.Text;
  }
}

// Digits is the number of denominator digits, and Mixed reports a whole-number part. Surrounding
// spaces are allowed. A zero denominator, a second slash, a missing side, a decimal point, an
// extra whole number or trailing text all fail, as does a plain integer.
TEST(NumTextParsers, Fractions) {
  const struct {
    const char* Text;
    bool Ok;
    double Value;
    bool Mixed;
    int Digits;
  } cases[] = {
      {"3/4", true, 0.75, false, 1},     {"1 1/2", true, 1.5, true, 1},  {"12 5/16", true, 12.3125, true, 2},
      {" 7/8 ", true, 0.875, false, 1},  {"1/0", false, 0, false, 0},    {"1/2/3", false, 0, false, 0},
      {"3/", false, 0, false, 0},        {"/4", false, 0, false, 0},     {"1 1 1/2", false, 0, false, 0},
      {"1.5/2", false, 0, false, 0},     {"a/b", false, 0, false, 0},    {"12", false, 0, false, 0},
      {"1/2 3", false, 0, false, 0},
  };
  for (const auto& c : cases) {
    double v = 0;
    bool mixed = false;
    int digits = 0;
    ASSERT_EQ(TryFractionTextToNumber(c.Text, v, mixed, digits), c.Ok) << c.Text;
    if (!c.Ok) continue;
    EXPECT_DOUBLE_EQ(v, c.Value) << c.Text;
    EXPECT_EQ(mixed, c.Mixed) << c.Text;
    EXPECT_EQ(digits, c.Digits) << c.Text;
  }
}

// Registering "CHF" lets it be recognised as a trailing code, while the unregistered "XYZ" fails.
// Text without any symbol fails too, even with a trailing minus.
TEST(NumTextParsers, Currency) {
  const TFormatSettings& fs = TFormatSettings::Iso();
  RegisterCurrency("CHF");
  const struct {
    const char* Text;
    bool Ok;
    double Value;
    const char* Symbol;
  } cases[] = {
      {"(USD 12.50)", true, -12.5, "USD"},
      {"$-3", true, -3, "$"},
      {"USD 1000", true, 1000, "USD"},
      {"12.5 CHF", true, 12.5, "CHF"},
      {"-12.5 CHF", true, -12.5, "CHF"},
      {"12.5-", false, 0, ""},
      {"XYZ 12", false, 0, ""},
      {"$abc", false, 0, ""},
      {"12", false, 0, ""},
  };
  for (const auto& c : cases) {
    // The value and symbol start as 99 and "x" and are checked for failures as well, so a failing
    // call must set them to 0 and "".
    double v = 99;
    std::string symbol = "x";
    ASSERT_EQ(TryTextToCurrency(c.Text, fs, v, symbol), c.Ok) << c.Text;
    EXPECT_DOUBLE_EQ(v, c.Value) << c.Text;
    EXPECT_EQ(symbol, c.Symbol) << c.Text;
  }
}

TEST(NumTextParsers, NegativeMarksAndSymbols) {
  const struct {
    const char* Text;
    bool Negative;
    const char* Rest;
  } cases[] = {{"(12)", true, "12"}, {"( 12 )", true, "12"}, {"-12", true, "12"},
               {"12 -", true, "12"}, {"12", false, "12"},     {"(12", false, "(12"}};
  // Negative marks are parentheses (inner spaces allowed), a leading minus or a trailing minus
  // after a space. The remaining text comes back trimmed. An unbalanced "(12" is left untouched
  // and is not negative.
  for (const auto& c : cases) {
    std::string t = c.Text;
    EXPECT_EQ(TakeNegativeMarks(t), c.Negative) << c.Text;
    EXPECT_EQ(t, c.Rest) << c.Text;
  }
  // Only the first occurrence is removed and the spaces around it stay, so "12 EUR EUR" becomes
  // "12  EUR". Matching is case-sensitive, and an empty symbol is refused.
  std::string t = "12 EUR EUR";
  EXPECT_TRUE(RemoveCurrencySymbol("EUR", t));
  EXPECT_EQ(t, "12  EUR");
  EXPECT_FALSE(RemoveCurrencySymbol("eur", t));  // exact match only
  EXPECT_FALSE(RemoveCurrencySymbol("", t));
}

// The text must reproduce a standard kind's format exactly. "15/3/2023" parses as a date, but its
// one-digit month fits no kind, so it reports nfCustom. The kind is checked only for successful
// cases.
TEST(NumTextParsers, DateTimeKind) {
  TFormatSettings fs = TFormatSettings::Iso();
  fs.DateSeparator = '/';
  fs.ShortDateFormat = "dd/mm/yyyy";
  fs.ShortTimeFormat = "hh:nn";
  fs.LongTimeFormat = "hh:nn:ss";
  const struct {
    const char* Text;
    bool Ok;
    TsNumberFormat Kind;
  } cases[] = {
      {"15/03/2023", true, nfShortDate},
      {"15/03/2023 18:00", true, nfShortDateTime},
      {"18:30:05", true, nfLongTime},
      {"18:30", true, nfShortTime},
      {"06:30 PM", true, nfShortTimeAM},
      {"15/3/2023", true, nfCustom},  // a date, but not as any standard kind shows it
      {"not a date", false, nfCustom},
  };
  for (const auto& c : cases) {
    double v = 0;
    TsNumberFormat kind = nfGeneral;
    ASSERT_EQ(TryTextToDateTimeKind(c.Text, fs, v, kind), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(kind, c.Kind) << c.Text;
    }
  }
}

TEST(NumTextParsers, BooleansAndCounts) {
  bool b = false;
  // The true and false strings are matched without regard to case ("yes" against "YES", "No"
  // against "NO"), and anything else fails.
  EXPECT_TRUE(TryTextToBoolean("yes", "YES", "NO", b));
  EXPECT_TRUE(b);
  EXPECT_TRUE(TryTextToBoolean("No", "YES", "NO", b));
  EXPECT_FALSE(b);
  EXPECT_FALSE(TryTextToBoolean("maybe", "YES", "NO", b));
  // OccursTwice is true only for exactly two occurrences: three colons fail just like one.
  EXPECT_TRUE(OccursTwice("12:30:00", ':'));
  EXPECT_FALSE(OccursTwice("12:30", ':'));
  EXPECT_FALSE(OccursTwice("1:2:3:4", ':'));
}

// Plain decimals skip the general recognisers in typed entry: whatever the
// shortcut takes must be read by them alike (the same value, bit for bit, no
// currency, no fraction, no digit lost), and whatever they read differently
// it must leave to them.
TEST(NumTextParsers, PlainDecimalsReadAsTheGeneralRecognisersReadThem) {
  // Separator is the decimal separator given to the shortcut. The settings take the other
  // character as the thousands separator. Taken rows must match the general reader exactly and be
  // refused by the currency and fraction parsers. "0.000000000000000000001" is taken because its
  // one significant digit survives, while a leading zero ("007") or more digits than a double
  // keeps is refused.
  const struct {
    const char* Text;
    char Separator;
    bool Taken;
  } cases[] = {
      {"0", '.', true}, {"-0", '.', true}, {"-0.0", '.', true}, {"7", '.', true}, {"-7", '.', true},
      {"123", '.', true}, {"-1.5", '.', true}, {"0.25", '.', true}, {"1234567.89", '.', true},
      {"0.1", '.', true}, {"100", '.', true}, {"100.000", '.', true},
      {"123456789012345", '.', true}, {"-99999999999999.9", '.', true},
      {"1.50000000000000000", '.', true}, {"0.000000000000000000001", '.', true},
      {"0.000000000000001234567", '.', true}, {"1,5", ',', true}, {"-0,25", ',', true},
      {"1234567,89", ',', true},
      // More significant digits than a double keeps, or a leading zero: kept as text.
      {"1234567890123456", '.', false}, {"0.30000000000000004", '.', false},
      {"9007199254740993", '.', false}, {"4111111111111111111", '.', false}, {"007", '.', false},
      {"-0012", '.', false}, {"00,5", ',', false}, {"00.5", '.', false},
      // Shapes the general recognisers handle.
      {"", '.', false}, {"-", '.', false}, {"+5", '.', false}, {"5.", '.', false}, {".5", '.', false},
      {"-.5", '.', false}, {"1e3", '.', false}, {"1E3", '.', false}, {"1.5E-3", '.', false},
      {"1,234.5", '.', false}, {"1.234,5", ',', false}, {"1 234", '.', false}, {" 12", '.', false},
      {"12 ", '.', false}, {"12%", '.', false}, {"$12", '.', false}, {"12$", '.', false},
      {"EUR 12", ',', false}, {"(3)", '.', false}, {"12-", '.', false}, {"3/4", '.', false},
      {"1 1/2", '.', false}, {"2024-03-05", '.', false}, {"02.01.2024", ',', false}, {"12:30", '.', false},
      {"TRUE", '.', false}, {"1.2.3", '.', false}, {"--1", '.', false}, {"12a", '.', false},
      {"\xD9\xA1\xD9\xA2", '.', false}, {"1.5", ',', false}, {"1,5", '.', false},
      {"0.0000000000000000000000001", '.', false}, {"12345678901234567890.12345678901234567890", '.', false},
  };
  for (const auto& c : cases) {
    // Fresh settings per row keep one row's separators from leaking into the next.
    TFormatSettings fs = DefaultFormatSettings();
    fs.DecimalSeparator = c.Separator;
    fs.ThousandSeparator = c.Separator == '.' ? ',' : '.';
    double fast = 0;
    ASSERT_EQ(TryPlainDecimalToNumber(c.Text, c.Separator, fast), c.Taken) << c.Text;
    if (!c.Taken) continue;
    double general = 0, ignored = 0;
    bool mixed = false;
    int digits = 0;
    std::string symbol;
    ASSERT_TRUE(TryStrToFloat(c.Text, general, fs)) << c.Text;
    // Comparing bit patterns catches a sign lost on "-0" and any difference in the last bit.
    // EXPECT_DOUBLE_EQ would treat -0 and 0 as equal and tolerate a few units in the last place.
    EXPECT_EQ(std::bit_cast<uint64_t>(fast), std::bit_cast<uint64_t>(general)) << c.Text;
    EXPECT_FALSE(NumberWouldLoseDigits(c.Text, c.Separator)) << c.Text;
    EXPECT_FALSE(TryTextToCurrency(c.Text, fs, ignored, symbol)) << c.Text;
    EXPECT_FALSE(TryFractionTextToNumber(c.Text, ignored, mixed, digits)) << c.Text;
  }
}

// Many generated decimals of every length: taken ones carry the general
// reader's value bit for bit; refused ones are those that would lose digits.
TEST(NumTextParsers, PlainDecimalValuesMatchTheGeneralReaderAcrossLengths) {
  // The xorshift generator with a fixed nonzero seed makes every run produce the same texts. Its
  // state never becomes zero, so the sequence does not stall.
  uint64_t state = 0x2545F4914F6CDD1Dull;
  auto next = [&](uint32_t bound) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state % bound);
  };
  size_t taken = 0;
  for (const char separator : {'.', ','}) {
    TFormatSettings fs = DefaultFormatSettings();
    fs.DecimalSeparator = separator;
    // With no thousands separator, the general reader sees the same plain digits the shortcut
    // does.
    fs.ThousandSeparator = 0;
    for (int i = 0; i < 200000; ++i) {
      // About a quarter of the texts are negative and one in eight starts with '0', so
      // leading-zero refusals occur. The integer part has 1 to 17 digits.
      std::string text = next(4) == 0 ? "-" : "";
      const uint32_t intDigits = 1 + next(17);
      text += next(8) == 0 ? '0' : static_cast<char>('1' + next(9));
      for (uint32_t k = 1; k < intDigits; ++k) text += static_cast<char>('0' + next(10));
      // Two thirds of the texts get 1 to 24 fraction digits, with extra zeros mixed in so trailing
      // zeros and zero runs are common.
      if (next(3) != 0) {
        text += separator;
        const uint32_t fracDigits = 1 + next(24);
        for (uint32_t k = 0; k < fracDigits; ++k) text += static_cast<char>('0' + (next(3) == 0 ? 0 : next(10)));
      }
      double fast = 0, general = 0;
      if (TryPlainDecimalToNumber(text, separator, fast)) {
        ++taken;
        ASSERT_TRUE(TryStrToFloat(text, general, fs)) << text;
        ASSERT_EQ(std::bit_cast<uint64_t>(fast), std::bit_cast<uint64_t>(general)) << text;
        ASSERT_FALSE(NumberWouldLoseDigits(text, separator)) << text;
      } else if (const size_t mark = text.find(separator);
                 text.size() <= 40 && (mark == std::string::npos || text.size() - mark - 1 <= 22)) {
        EXPECT_TRUE(NumberWouldLoseDigits(text, separator)) << text;
      }
    }
  }
  // Requiring over 100000 taken texts keeps the test from passing on a shortcut that refuses
  // nearly everything.
  EXPECT_GT(taken, 100000u);
}
