// The field map text, its checks, and the name cleaning of the target page.
#include <gtest/gtest.h>

#include "ui/FieldMap.h"
#include "ui/SetTableDlg.h"

// Checks the field map text, where items are joined by | and parts by *: a flag, the source, the
// destination, a format and a second flag. Both -1 and 1 read as true, and missing trailing parts
// read as empty or false. Names holding *, | or backslashes must survive a format-and-parse round
// trip, while a plain name keeps its text. Validation reports only the first problem it finds.
TEST(FieldMap, PartsMayBeMissingWhenRead) {
  EXPECT_EQ(ParseFieldMap("1*A*B"), (std::vector<TFieldMapItem>{{true, "A", "B", "", false}}));
  EXPECT_EQ(ParseFieldMap("-1*Id*ID**0|0*Extra***0"),
            (std::vector<TFieldMapItem>{{true, "Id", "ID", "", false}, {false, "Extra", "", "", false}}));
  EXPECT_TRUE(ParseFieldMap("").empty());
}

TEST(FieldMap, PlainNamesKeepTheirTextAndNamesWithSeparatorsSurvive) {
  std::vector<TFieldMapItem> plain{{true, "Id", "ID", "", false}, {false, "Extra", "", "", false}};
  EXPECT_EQ(FormatFieldMap(plain), "-1*Id*ID**0|0*Extra***0");
  const char* names[] = {"a*b", "x|y", "back\\slash", "ends\\", "\\*", "mixed*|\\|", "C:\\data\\"};
  for (const char* name : names) {
    std::vector<TFieldMapItem> items{{true, name, std::string(name) + "_f", "yyyy-mm-dd", true},
                                     {true, "second", "s", "", false}};
    // The round trip must give back every part, including the format and the second flag.
    EXPECT_EQ(ParseFieldMap(FormatFieldMap(items)), items) << name << " -> " << FormatFieldMap(items);
  }
  // Backslashes alone are not escaped, so a Windows path keeps its text.
  EXPECT_EQ(EscapeFieldMapName("C:\\data\\x"), "C:\\data\\x");
}

TEST(FieldMap, ValidateGivesTheFirstFinding) {
  struct Case {
    const char* text;
    const char* finding;
  };
  const Case cases[] = {
      {"-1*A*a|-1*B*b", ""},
      {"-1*A*a|-1*B*", "please config field #2"},
      {"0*A*a|0*B*b", "please select fields"},
      {"", "please select fields"},
      {"-1*A*ID|0*B*x|-1*C*ID", "Destination field #3 should not same as destination field #1 please change it"},
      {"-1*A*ID|0*B*ID", ""},
  };
  // A duplicate destination finding names both item numbers, and an unselected item that shares a
  // destination is not counted.
  for (const auto& c : cases) EXPECT_EQ(ValidateFieldMap(c.text), c.finding) << c.text;
}

TEST(FieldMap, SourceColumnNamesAreCleanedForMatching) {
  EXPECT_EQ(TSetTableDlg::CleanColumnName("Order No.(EUR)"), "Order No_EUR");
  // Colon, backslash and slash become underscores while brackets and braces vanish, so
  // a:b\c/d[e]{f} becomes a_b_c_def.
  EXPECT_EQ(TSetTableDlg::CleanColumnName("a:b\\c/d[e]{f}"), "a_b_c_def");
  EXPECT_EQ(TSetTableDlg::CleanColumnName("Name"), "Name");
}
