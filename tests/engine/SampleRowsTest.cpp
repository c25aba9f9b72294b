#include <gtest/gtest.h>

#include "engine/SampleRows.h"

namespace {
// One column of samples (each text its own row).
TSampleRows Column(std::initializer_list<const char*> texts) {
  TSampleRows rows;
  for (const char* t : texts) rows.push_back({t});
  return rows;
}
}  // namespace

TEST(SampleColumns, NumberTests) {
  TFormatSettings comma = TFormatSettings::Iso();
  comma.DecimalSeparator = ',';
  struct Case { TSampleRows rows; bool isFloat, isInteger, isInt64, isNumber, isNumberComma; };
  const Case cases[] = {
      {Column({"1", "-2", "300"}), true, true, true, true, true},
      {Column({"1.5", "2e3", "-.5", "1E-2"}), true, false, false, true, false},
      {Column({"1,5"}), false, false, false, false, true},
      {Column({"+5"}), true, false, false, true, true},   // not written the canonical way
      {Column({"05"}), true, false, false, true, true},
      {Column({" 5"}), false, false, false, true, true},
      {Column({"5 "}), false, false, false, true, true},
      {Column({"1.5\t"}), false, false, false, true, false},
      {Column({"1e400"}), false, false, false, false, false},  // no number a double holds
      {Column({"1e-400"}), true, false, false, true, true},   // underflow is 0
      {Column({"2147483647", "-2147483648"}), true, true, true, true, true},
      {Column({"2147483648"}), true, false, true, true, true},
      {Column({"9223372036854775808"}), true, false, false, true, true},
      {Column({"-9223372036854775808", "0"}), true, false, true, true, true},
      {Column({"-0"}), true, false, false, true, true},
      {Column({"-05"}), true, false, false, true, true},
      {Column({"1", "", "N/A", "n/a", "2"}), true, true, true, true, true},  // empty and N/A skipped
      {Column({"", "N/A"}), false, false, false, false, false},           // nothing left
      {Column({"1", "x"}), false, false, false, false, false},
      {Column({"1e"}), false, false, false, false, false},
      {{}, false, false, false, false, false},
      // Money and hexadecimal codes are texts: data numbers are decimal only.
      {Column({"$10", "-$5"}), false, false, false, false, false},
      {Column({"0x1F"}), false, false, false, false, false},
      {Column({"$7FFFFFFFFFFFFFFF"}), false, false, false, false, false},
  };
  for (const Case& c : cases) {
    std::string first = c.rows.empty() ? "(no rows)" : c.rows.front().front();
    EXPECT_EQ(SampleColumnIsFloat(c.rows, 0), c.isFloat) << first;
    EXPECT_EQ(SampleColumnIsInteger(c.rows, 0), c.isInteger) << first;
    EXPECT_EQ(SampleColumnIsInt64(c.rows, 0), c.isInt64) << first;
    EXPECT_EQ(SampleColumnIsNumber(c.rows, 0, TFormatSettings::Iso()), c.isNumber) << first;
    EXPECT_EQ(SampleColumnIsNumber(c.rows, 0, comma), c.isNumberComma) << first;
  }
}

TEST(SampleColumns, ColumnOutsideTheFirstRow) {
  TSampleRows rows = {{"1", "2"}, {"3", "4", "5"}};
  for (int column : {-1, 2}) {
    EXPECT_FALSE(SampleColumnIsFloat(rows, column));
    EXPECT_FALSE(SampleColumnIsInteger(rows, column));
    EXPECT_FALSE(SampleColumnHasLongText(rows, column));
  }
  // A later row shorter than the first has nothing in that column.
  EXPECT_TRUE(SampleColumnIsInteger({{"1", "2"}, {"3"}}, 1));
}

TEST(SampleColumns, LongText) {
  const std::string long256(256, 'x');
  EXPECT_TRUE(SampleColumnHasLongText({{"2020-01-02"}, {long256}}, 0));
  EXPECT_FALSE(SampleColumnHasLongText({{std::string(255, 'x')}}, 0));
  // Characters, not bytes: 255 two-byte letters are not long.
  std::string accented;
  for (int i = 0; i < 255; ++i) accented += "\xC3\xA4";
  EXPECT_FALSE(SampleColumnHasLongText({{accented}}, 0));
  EXPECT_TRUE(SampleColumnHasLongText({{accented + "a"}}, 0));
}

// A sample holds a huge text cut to its first whole characters and an
// ellipsis; ordinary texts stay whole, and the column tests answer for the
// cut text as for the whole one.
TEST(SampleColumns, HugeTextsAreCutOrdinaryOnesKept) {
  const std::string ellipsis = "\xE2\x80\xA6";
  std::string accented = "a";  // two-byte letters from the second byte on: the limit cuts one
  while (accented.size() <= MaxSampleTextBytes) accented += "\xC3\xA4";
  struct Case { std::string text; std::string capped; };
  const Case cases[] = {
      {"", ""},
      {"Ann", "Ann"},
      {"2020-01-02", "2020-01-02"},
      {std::string(MaxSampleTextBytes, '7'), std::string(MaxSampleTextBytes, '7')},
      {std::string(MaxSampleTextBytes + 1, '7'), std::string(MaxSampleTextBytes, '7') + ellipsis},
      {std::string(10 << 20, 'x'), std::string(MaxSampleTextBytes, 'x') + ellipsis},
      {accented, accented.substr(0, MaxSampleTextBytes - 1) + ellipsis},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    CapSampleText(text);
    EXPECT_EQ(text, c.capped) << c.text.size();
  }
  // Digits past the limit make no number when cut, as they make none whole.
  std::string digits(MaxSampleTextBytes * 2, '1');
  const bool wholeIsNumber = SampleColumnIsNumber({{digits}}, 0, TFormatSettings::Iso());
  CapSampleText(digits);
  const TSampleRows capped{{digits}};
  EXPECT_EQ(SampleColumnIsNumber(capped, 0, TFormatSettings::Iso()), wholeIsNumber);
  EXPECT_FALSE(SampleColumnIsFloat(capped, 0));
  EXPECT_FALSE(SampleColumnIsInt64(capped, 0));
  EXPECT_TRUE(SampleColumnHasLongText(capped, 0));
  EXPECT_TRUE(SampleColumnHasDigitCodes(capped, 0));
}

// A column's date layout is the one its values of a known layout agree on;
// values of none (a text, an empty cell) do not count.
TEST(SampleColumns, AColumnsDateLayoutIsTheOneItsValuesAgreeOn) {
  const TDateLayout none, dmy{TDateOrder::DayMonthYear, false}, dmyTime{TDateOrder::DayMonthYear, true};
  const TDateLayout mdy{TDateOrder::MonthDayYear, false};
  // Date cells of two orders: no order, but known to be date cells.
  const TDateLayout mixed{TDateOrder::Unknown, false, true};
  struct TCase {
    std::vector<TDateLayout> Values;
    TDateLayout Column;
  };
  const TCase cases[] = {
      {{dmy, dmy}, dmy},
      {{none, dmyTime, none}, dmyTime},
      {{dmyTime, dmy}, dmy},          // a time only when every value has one
      {{dmy, mdy}, mixed},            // two orders: none
      {{dmy, mdy, dmy}, mixed},       // and none for good
      {{none, none}, none},
  };
  for (const TCase& c : cases) {
    TSampleDateLayoutCollector collector;
    for (const TDateLayout& value : c.Values) collector.Add(1, 2, value);
    std::vector<TDateLayout> layouts = collector.TakeLayouts();
    TSampleRows rows = {{"a", "b"}};
    rows.DateLayouts = layouts;
    EXPECT_EQ(SampleDateLayout(rows, 1), c.Column) << c.Values.size();
    EXPECT_EQ(SampleDateLayout(rows, 0), none);
  }
  // A source that knows no layout leaves the list empty; columns beyond it have none.
  TSampleDateLayoutCollector collector;
  collector.Add(0, 1, none);
  collector.Add(5, 1, dmy);
  EXPECT_TRUE(collector.TakeLayouts().empty());
  EXPECT_EQ(SampleDateLayout({{"a"}}, 0), none);
}
