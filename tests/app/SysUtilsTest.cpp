/*
 * Checks the text conversions and string helpers of SysUtils and the line, name-value and comma
 * forms of TStringList against tables of inputs and expected results. Number parsing follows the
 * TFormatSettings passed in, starting from the ISO settings with only the decimal separator
 * changed. UTF-8 helpers are checked on valid, cut-off and invalid byte sequences. ErrorReason is
 * checked on exceptions the test raises itself or gets from the standard library.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ios>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "app/SysUtils.h"
#include "app/StringList.h"

TEST(SysUtils, TryStrToFloatFollowsTheDecimalSeparator) {
  TFormatSettings dot = TFormatSettings::Iso();
  TFormatSettings comma = dot;
  comma.DecimalSeparator = ',';
  struct Case { const char* text; const TFormatSettings* fs; bool ok; double value; };
  // Surrounding whitespace, a leading or trailing separator and an underflow to 0 are accepted.
  // Infinity and NaN words, overflow past the double range, hexadecimal, digit groups, doubled
  // signs and a dangling exponent are rejected. With the comma setting, "1.5" is rejected because
  // the dot is no longer the separator.
  const Case cases[] = {
    {"1.5", &dot, true, 1.5},       {" -2.25 ", &dot, true, -2.25}, {"1e3", &dot, true, 1000},
    {"1,5", &comma, true, 1.5},     {"1.5", &comma, false, 0},      {"", &dot, false, 0},
    {"abc", &dot, false, 0},        {"1.2.3", &dot, false, 0},      {"inf", &dot, false, 0},
    {"+.5", &dot, true, 0.5},       {"1e", &dot, false, 0},         {"1e999", &dot, false, 0},
    {"1e-999", &dot, true, 0},
    // Signs, exponents and separators, read in place or from a copy.
    {"1E3", &dot, true, 1000},      {"-1.5e-2", &dot, true, -0.015}, {"+1e+2", &dot, true, 100},
    {"1,5E2", &comma, true, 150},   {"-1,5e-999", &comma, true, 0},  {"1,5e999", &comma, false, 0},
    {"1.", &dot, true, 1},          {".5", &dot, true, 0.5},         {"1,", &comma, true, 1},
    {"1,000", &dot, false, 0},      {"1.000,5", &comma, false, 0},   {"1 000", &dot, false, 0},
    {"--1", &dot, false, 0},        {"+-1", &dot, false, 0},         {"1e+", &dot, false, 0},
    {"0x10", &dot, false, 0},       {"nan", &dot, false, 0},         {"-0", &dot, true, 0},
    {"12345678901234567890", &dot, true, 12345678901234567890.0},
    {"0.00000000000000000000000000000000000000000000000000000000000000000000000000000000000001", &dot, true, 1e-86},
    {"\t7.5\n", &dot, true, 7.5},    {"0e-999", &dot, true, 0},       {"9e999999999999", &dot, false, 0},
  };
  for (const auto& c : cases) {
    double v = 0;
    // Each case starts from 0, and the value is compared only where parsing succeeds, since the
    // table's 0 for a failing case says nothing about what v holds afterwards.
    EXPECT_EQ(TryStrToFloat(c.text, v, *c.fs), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

TEST(SysUtils, FloatToStrUsesFifteenDigitsAndClassicExponent) {
  TFormatSettings fs = TFormatSettings::Iso();
  EXPECT_EQ(FloatToStr(0.1, fs), "0.1");
  EXPECT_EQ(FloatToStr(43831.5, fs), "43831.5");
  // The exponent form has no plus sign and no leading zeros, and 1e20 has more digits than the
  // fixed form allows, so it switches to E notation.
  EXPECT_EQ(FloatToStr(1e20, fs), "1E20");
  EXPECT_EQ(FloatToStr(1.5e-5, fs), "1.5E-5");
  // Negative zero prints without a sign.
  EXPECT_EQ(FloatToStr(-0.0, fs), "0");
  fs.DecimalSeparator = ',';
  EXPECT_EQ(FloatToStr(2.5, fs), "2,5");
}

TEST(SysUtils, IntegerTexts) {
  int v = 0;
  EXPECT_TRUE(TryStrToInt(" 42 ", v));
  EXPECT_EQ(v, 42);
  // A "$" prefix reads the rest as hexadecimal: $1F is 31.
  EXPECT_TRUE(TryStrToInt("$1F", v));
  EXPECT_EQ(v, 31);
  // 2147483648 is one past the largest 32-bit int, so it fails instead of wrapping.
  EXPECT_FALSE(TryStrToInt("2147483648", v));
  EXPECT_FALSE(TryStrToInt("12a", v));
  int64_t w = 0;
  EXPECT_TRUE(TryStrToInt64("-9223372036854775808", w));
  EXPECT_EQ(w, INT64_MIN);
  EXPECT_THROW(StrToInt("x"), EConvertError);
}

TEST(SysUtils, DecimalIntegerTextsOfData) {
  struct Case { const char* text; bool ok; int64_t value; };
  const Case cases[] = {
      {" 42 ", true, 42}, {"-7", true, -7}, {"+7", true, 7}, {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775807", true, INT64_MAX}, {"9223372036854775808", false, 0}, {"$10", false, 0},
      {"-$5", false, 0}, {"0x1F", false, 0}, {"0X1f", false, 0}, {"1F", false, 0}, {"", false, 0}, {"-", false, 0},
  };
  for (const auto& c : cases) {
    int64_t v = 0;
    // Unlike TryStrToInt64, this form accepts only decimal digits, so "$10", "0x1F" and "1F" all
    // fail, while the full int64 range from INT64_MIN to INT64_MAX is accepted.
    EXPECT_EQ(TryDecimalStrToInt64(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // Settings keep their hexadecimal forms.
  int64_t w = 0;
  EXPECT_TRUE(TryStrToInt64("0x1F", w));
  EXPECT_EQ(w, 31);
}

TEST(SysUtils, BooleanTexts) {
  struct Case {
    const char* Text;
    bool WholeOnly;
    // With WholeOnly, numbers with a fractional part, even "0.0", are not booleans. Without it,
    // any nonzero number is true, and a word other than True or False, such as "yes", is rejected.
    int Result;  // 1 true, 0 false, -1 no boolean
  };
  const Case cases[] = {
      {"True", false, 1},  {" fALSE ", false, 0}, {"-1", false, 1}, {"0", false, 0},  {"1.5", false, 1},
      {"0.0", false, 0},   {"2", true, 1},        {"0", true, 0},   {"1.5", true, -1}, {"0.0", true, -1},
      {"yes", false, -1},  {"", false, -1},       {"1x", false, -1},
  };
  for (const Case& c : cases) {
    bool v = false;
    const bool ok = TryStrToBool(c.Text, v, c.WholeOnly);
    EXPECT_EQ(ok ? int(v) : -1, c.Result) << c.Text << (c.WholeOnly ? " (whole numbers only)" : "");
  }
}

TEST(SysUtils, TextHelpers) {
  EXPECT_EQ(Trim("\t a b \r\n"), "a b");
  EXPECT_TRUE(SameText("Global", "gLOBAL"));
  // The fourth argument makes the search ignore case, so both X and x are replaced; by default
  // only the lowercase x matches.
  EXPECT_EQ(ReplaceAll("aXbxc", "x", "-", true), "a-b-c");
  EXPECT_EQ(ReplaceAll("aXbxc", "x", "-"), "aXb-c");
  // Positions count from 1, leaving 0 to mean "not found".
  EXPECT_EQ(Pos("b", "abc"), 2u);
  EXPECT_EQ(Pos("z", "abc"), 0u);
  // Empty fields are kept, and a trailing separator yields one more empty field.
  EXPECT_EQ(SplitString("a,,b,", ","), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
}

TEST(SysUtils, RepairUtf8ReplacesInvalidBytes) {
  EXPECT_EQ(RepairUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(RepairUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(RepairUtf8("\xC3"), "\xEF\xBF\xBD");
  // The three bytes would encode a surrogate, which UTF-8 forbids; each byte becomes its own
  // replacement character, not one for the whole sequence.
  EXPECT_EQ(RepairUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a lone surrogate
  // Five bytes, but the last two form one code point, so the length is 4.
  EXPECT_EQ(Utf8Length("caf\xC3\xA9"), 4u);
}

TEST(SysUtils, Utf8PrefixBytesCountsWholeCodePoints) {
  struct Case { const char* text; size_t n; size_t bytes; };
  const Case cases[] = {
      {"abc", 2, 2},
      {"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80x", 3, 9},
      {"\xC3\xA4\xE2\x82\xAC", 1, 2},
      {"ab", 5, 2},
      {"ab", 0, 0},
      {"", 3, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8PrefixBytes(c.text, c.n), c.bytes) << c.text << " " << c.n;
  EXPECT_TRUE(IsUtf8LeadByte('a'));
  EXPECT_TRUE(IsUtf8LeadByte('\xC3'));
  // 0xA4 is a continuation byte, which can never start a character.
  EXPECT_FALSE(IsUtf8LeadByte('\xA4'));
}

TEST(StringList, NameValueAndDelimitedText) {
  TStringList l;
  l.SetValue("Key", "1");
  // Only the first "=" separates name from value, so the value keeps its own "=".
  l.SetValue("other", "x=y");
  EXPECT_EQ(l.Values("KEY"), "1");
  EXPECT_EQ(l.Values("Other"), "x=y");
  // Names match without regard to case, and an empty value removes the entry instead of storing
  // "", leaving only "other".
  l.SetValue("key", "");
  EXPECT_EQ(l.Count(), 1);
  TStringList d;
  d.SetCommaText("a,\"b,c\",\"say \"\"hi\"\"\",");
  ASSERT_EQ(d.Count(), 4);
  EXPECT_EQ(d[1], "b,c");
  EXPECT_EQ(d[2], "say \"hi\"");
  EXPECT_EQ(d[3], "");
  EXPECT_EQ(d.CommaText(), "a,\"b,c\",\"say \"\"hi\"\"\",");
  TStringList t;
  t.SetText("one\r\ntwo\nthree\r");
  EXPECT_EQ(t.Count(), 3);
  // Any line end is accepted on input, but output always uses CRLF, including after the last line.
  EXPECT_EQ(t.Text(), "one\r\ntwo\r\nthree\r\n");
}

// Plain ASCII is passed a word at a time: a bad byte or a character of two
// to four bytes is seen at every offset of a run, cut off at its end too.
TEST(SysUtils, IsValidUtf8AtEveryOffset) {
  const struct {
    const char* Insert;
    bool Valid;
  } cases[] = {{"\xC3\xBC", true},  {"\xE2\x82\xAC", true}, {"\xF0\x9F\x98\x80", true}, {"\xFF", false},
               {"\xC3", false},     {"\x80", false},        {"\xED\xA0\x80", false},    {"\xC0\xAF", false}};
  for (const auto& c : cases) {
    for (size_t at = 0; at < 20; ++at) {
      for (size_t after : {size_t{0}, size_t{3}, size_t{11}}) {
        // The number of 'a's shifts the inserted sequence across every position of a word. An
        // `after` of 0 puts it at the very end of the text, where a cut-off sequence has no
        // following bytes to borrow.
        const std::string text = std::string(at, 'a') + c.Insert + std::string(after, 'b');
        EXPECT_EQ(IsValidUtf8(text), c.Valid) << at << " " << after << " " << c.Insert;
      }
    }
  }
  EXPECT_TRUE(IsValidUtf8(std::string(64, 'q')));
  EXPECT_TRUE(IsValidUtf8(""));
}

// The program's own messages pass as they are; what the C++ library raises
// becomes a plain sentence, never the library's text.
TEST(SysUtils, ErrorReasonsArePlainWords) {
  // Returns the reason text and the out-of-memory flag for whatever the lambda throws, or a marker
  // pair when nothing is thrown.
  const auto reasonOf = [](auto&& raise) {
    try {
      raise();
    } catch (const std::exception& e) {
      return std::pair<std::string, bool>(ErrorReason(e), IsOutOfMemory(e));
    }
    return std::pair<std::string, bool>("(nothing raised)", false);
  };
  using TResult = std::pair<std::string, bool>;
  EXPECT_EQ(reasonOf([] { throw EConvertError("\"x\" is not a valid integer value"); }),
            TResult("\"x\" is not a valid integer value", false));
  EXPECT_EQ(reasonOf([] { throw std::bad_alloc(); }), TResult("Not enough memory is available.", true));
  // reserve beyond max_size throws std::length_error, which is expected to be reported as lack of
  // memory too.
  EXPECT_EQ(reasonOf([] { std::vector<int>().reserve(std::vector<int>().max_size() + 1); }),
            TResult("Not enough memory is available.", true));
  // The std::out_of_range from at() is not shown to the user in the library's words.
  EXPECT_EQ(reasonOf([] { (void)std::vector<int>().at(3); }), TResult("The program met an internal error.", false));
  // A system_error keeps the message of its error code, as the system words it.
  EXPECT_EQ(reasonOf([] { throw std::system_error(std::make_error_code(std::errc::no_space_on_device)); }),
            TResult(std::make_error_code(std::errc::no_space_on_device).message(), false));
  // The stream failure's own text would mean nothing to a user, so a fixed sentence is expected
  // instead.
  EXPECT_EQ(reasonOf([] { throw std::ios_base::failure("basic_ios::clear: iostream error"); }),
            TResult("A file could not be read or written.", false));
  // The file system's errors name the paths and the system's reason, not the library's operation.
  const std::string missing = std::make_error_code(std::errc::no_such_file_or_directory).message();
  // The path that failed is named in the reason, along with the system's text for the error code.
  EXPECT_EQ(reasonOf([] { (void)std::filesystem::file_size("/nonexistent-tallowin/a.xlsx"); }),
            TResult("The file or folder /nonexistent-tallowin/a.xlsx could not be used: " + missing + ".", false));
  EXPECT_EQ(reasonOf([] { std::filesystem::rename("/nonexistent-tallowin/a", "/nonexistent-tallowin/b"); }),
            TResult("The file or folder /nonexistent-tallowin/a could not be copied or moved to "
                    "/nonexistent-tallowin/b: " + missing + ".",
                    false));
  EXPECT_EQ(reasonOf([] {
              // Without any paths, the filesystem_error becomes a general sentence plus the error
              // code's message.
              throw std::filesystem::filesystem_error("cannot", std::make_error_code(std::errc::no_space_on_device));
            }),
            TResult("A file or folder could not be used: " +
                        std::make_error_code(std::errc::no_space_on_device).message() + ".",
                    false));
}
