#include <gtest/gtest.h>

#include "engine/DateFormatMatcher.h"
#include "engine/DateFormatParser.h"

namespace {
// A matcher that detects for the fields it is told are dates.
class TDateFieldMatcher : public TDateFormatMatcher {
public:
  explicit TDateFieldMatcher(TDateFormatParser* parser) { FParser = parser; }
  bool CanDetect() override { return true; }
  bool IsDateField(const std::string& name) override { return name == "BORN"; }
};
}  // namespace

TEST(DateFormatMatcher, BaseDetectsNothing) {
  TDateFormatMatcher matcher;
  EXPECT_EQ(matcher.GetParser(), nullptr);
  EXPECT_EQ(matcher.MatchColumnFormat("BORN", 0, {{"2020-01-02"}}), "");
  EXPECT_TRUE(matcher.GetDateFormats().Empty());
}

TEST(DateFormatMatcher, DetectsDateFieldsThroughItsParser) {
  TDateFormatParser parser(TFormatSettings::Iso());
  TDateFieldMatcher matcher(&parser);
  const TSampleRows rows = {{"1", "03/14/2021"}, {"2", ""}};
  EXPECT_EQ(matcher.MatchColumnFormat("BORN", 1, rows), "mm/dd/yyyy");
  EXPECT_EQ(matcher.MatchColumnFormat("ID", 0, rows), "");  // not a date field
  EXPECT_EQ(matcher.MatchColumnFormat("BORN", 5, rows), "yyyy-mm-dd hh24:mi:ss");
  // Dates whose day and month read both ways get no format, and say so.
  const TSampleRows open = {{"1", "05/03/2024"}, {"2", "01/02/2024"}};
  bool orderOpen = false;
  EXPECT_EQ(matcher.MatchColumnFormat("BORN", 1, open, &orderOpen), "");
  EXPECT_TRUE(orderOpen);
  EXPECT_EQ(matcher.MatchColumnFormat("BORN", 1, rows, &orderOpen), "mm/dd/yyyy");
  EXPECT_FALSE(orderOpen);
  TStringList formats = matcher.GetDateFormats();
  EXPECT_EQ(formats.Count(), 89);
  EXPECT_EQ(formats[0], "Auto Detect");
}
