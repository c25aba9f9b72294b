/*
 * Tests the time-text helpers by feeding known values and comparing exact output: elapsed
 * durations with and without milliseconds, remaining-time estimates, #…# placeholders in names,
 * and fixed timestamp layouts.
 */
#include <gtest/gtest.h>

#include "app/DateUtils.h"
#include "engine/TimeTexts.h"

TEST(TimeTexts, FormatElapsedTime) {
  struct Case {
    double ms;
    const char* plain;
    const char* withMs;
  };
  // Without milliseconds the whole seconds are rounded, so 3723456 ms shows as 01:02:03, and hours
  // may pass 99.
  const Case cases[] = {
      {3723456, "01:02:03", "01:02:03.456"},
      {3600000, "01:00:00", "01:00:00.000"},
      {0, "00:00:00", "00:00:00.000"},
      {2500, "00:00:02", "00:00:02.500"},   // halves round to even
      {3500, "00:00:04", "00:00:03.500"},
      {59600, "00:01:00", "00:00:59.600"},  // a rest rounding up to a minute carries over
      {3599600, "01:00:00", "00:59:59.600"},
      {1999.6, "00:00:02", "00:00:02.000"},  // milliseconds rounding up carry into the seconds
      {360000000, "100:00:00", "100:00:00.000"},
      {-5, "00:00:00", "00:00:00.000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatElapsedTime(c.ms, false), c.plain) << c.ms;
    EXPECT_EQ(FormatElapsedTime(c.ms, true), c.withMs) << c.ms;
  }
}

TEST(TimeTexts, EstimateRemainingTime) {
  // 25 of 100 done in 1000 ms gives 40 ms each, so the 75 left take 3000 ms; nothing done, a zero
  // total or finished work gives 0.
  EXPECT_DOUBLE_EQ(EstimateRemainingTime(1000, 25, 100), 3000);
  EXPECT_DOUBLE_EQ(EstimateRemainingTime(1000, 100, 100), 0);
  EXPECT_DOUBLE_EQ(EstimateRemainingTime(1000, 0, 100), 0);
  EXPECT_DOUBLE_EQ(EstimateRemainingTime(1000, 10, 0), 0);
  // An unknown total (-1) gives no estimate rather than a negative time.
  EXPECT_DOUBLE_EQ(EstimateRemainingTime(1000, 10, -1), 0);
}

TEST(TimeTexts, ExpandDateTimeTemplate) {
  TDateTime at = 0;
  ASSERT_TRUE(TryEncodeDateTime(2024, 3, 5, 7, 8, 9, 0, at));
  EXPECT_EQ(ExpandDateTimeTemplate("out_#yyyy##mm##dd#_#hh##mi##ss#.sql", at), "out_20240305_070809.sql");
  // Placeholders match in any letter case, and MI is minutes (08) while MM is month (03).
  EXPECT_EQ(ExpandDateTimeTemplate("#YYYY#-#MI#-#Mm#", at), "2024-08-03");
  EXPECT_EQ(ExpandDateTimeTemplate("plain name.sql", at), "plain name.sql");
  EXPECT_EQ(ExpandDateTimeTemplate("#other# #", at), "#other# #");
  // The one-argument call has no placeholder, so its result cannot depend on the time it uses.
  EXPECT_EQ(ExpandDateTimeTemplate("no placeholder"), "no placeholder");
}

TEST(TimeTexts, FixedTimestampTexts) {
  TDateTime at = 0;
  ASSERT_TRUE(TryEncodeDateTime(2024, 12, 31, 23, 59, 58, 0, at));
  EXPECT_EQ(FormatFileTimeStamp(at), "2024_12_31_23_59_58");
  EXPECT_EQ(FormatDateText(at), "2024-12-31");
  EXPECT_EQ(FormatTimeText(at), "23:59:58");
  EXPECT_EQ(FormatDateTimeText(at), "2024-12-31 23:59:58");
}
