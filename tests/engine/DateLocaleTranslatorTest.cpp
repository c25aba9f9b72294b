/*
 * Tests that TDateLocaleTranslator takes its AM/PM words and month names from the format settings
 * it is built with. They also check how it finds those local words in a text and turns them into
 * English words or month numbers.
 */
#include <gtest/gtest.h>

#include "engine/DateLocaleTranslator.h"
#include "engine/DateTestHelpers.h"

// Local month names keep the settings' case, but the English names come back lower-cased, as index
// 4 giving "may" shows.
TEST(DateLocaleTranslator, WordsComeFromTheFormatSettings) {
  TDateLocaleTranslator iso(TFormatSettings::Iso());
  EXPECT_EQ(iso.GetLocalAmPm(), (TStringList{"AM", "PM"}));
  EXPECT_EQ(iso.GetLocalMonthNames()[0], "Jan");
  EXPECT_EQ(iso.GetLocalMonthNames()[11], "Dec");
  TDateLocaleTranslator german(GermanStyleSettings());
  EXPECT_EQ(german.GetLocalAmPm(), (TStringList{"vorm.", "nachm."}));
  EXPECT_EQ(german.GetLocalMonthNames()[2], "M\xC3\xA4r");
  EXPECT_EQ(german.GetEnglishMonthNames()[4], "may");
}

TEST(DateLocaleTranslator, Translations) {
  TDateLocaleTranslator german(GermanStyleSettings());
  struct Case { std::string value; bool hasAmPm; std::string amPm; bool hasMonth; std::string months; std::string numbers; };
  // In these cases, AM/PM and month words are swapped only at their first occurrence: "vorm. 10:20
  // vorm." becomes "AM 10:20 vorm.". The numbers column expects the rest of the text lower-cased,
  // as "Dez Dez" becoming "12 dez" shows.
  const Case cases[] = {
      {"10:20 nachm.", true, "10:20 PM", false, "10:20 nachm.", "10:20 nachm."},
      {"vorm. 10:20 vorm.", true, "AM 10:20 vorm.", false, "vorm. 10:20 vorm.", "vorm. 10:20 vorm."},
      {"02 M\xC3\xA4r 2020", false, "02 M\xC3\xA4r 2020", true, "02 mar 2020", "02 3 2020"},
      {"Okt 3, 2020 nachm.", true, "Okt 3, 2020 PM", true, "oct 3, 2020 nachm.", "10 3, 2020 nachm."},
      {"Dez Dez", false, "Dez Dez", true, "dec Dez", "12 dez"},  // the first occurrence only
      {"OKT 3", false, "OKT 3", false, "OKT 3", "okt 3"},        // local names are case-sensitive
      {"Dec 25", false, "Dec 25", false, "Dec 25", "12 25"},     // English names still become numbers
  };
  // Each expectation streams the value, so a failure names its case.
  for (const Case& c : cases) {
    EXPECT_EQ(german.HasLocalAmPm(c.value), c.hasAmPm) << c.value;
    EXPECT_EQ(german.TranslateAmPm(c.value), c.amPm) << c.value;
    EXPECT_EQ(german.HasLocalMonthName(c.value), c.hasMonth) << c.value;
    EXPECT_EQ(german.TranslateMonthNames(c.value), c.months) << c.value;
    EXPECT_EQ(german.MonthNamesToNumbers(c.value), c.numbers) << c.value;
  }
}

// Empty AM and PM strings leave no local word to find, so the text passes through unchanged.
TEST(DateLocaleTranslator, LocaleWithoutAmPmWordsChangesNothing) {
  TFormatSettings fs = TFormatSettings::Iso();
  fs.TimeAMString = "";
  fs.TimePMString = "";
  TDateLocaleTranslator translator(fs);
  EXPECT_FALSE(translator.HasLocalAmPm("10:20:30"));
  EXPECT_EQ(translator.TranslateAmPm("10:20:30"), "10:20:30");
}
