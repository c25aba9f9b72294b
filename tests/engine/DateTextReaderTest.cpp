// The program's own reading of date texts: what reads one way under the
// running settings (C, American, British, German), and what is no date.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "app/FormatSettings.h"
#include "engine/DateFormatParser.h"
#include "engine/DateTextReader.h"
#include "support/ErrorOf.h"
#include "support/TestLocale.h"

namespace {
// The settings of a locale name; "C" is the fixed set of the C locale.
std::optional<TFormatSettings> SettingsOf(const std::string& locale) {
  if (locale == "C") return TFormatSettings::Iso();
  return TestLocaleSettings(locale);
}

// Settings that write dates with "/" in the order of the short date given.
TFormatSettings SlashDateSettings(const char* shortDate) {
  TFormatSettings fs = TFormatSettings::Iso();
  fs.ShortDateFormat = shortDate;
  fs.DateSeparator = '/';
  return fs;
}

constexpr const char* Refused = nullptr;
}  // namespace

TEST(DateTextReader, ReadsWhatReadsOneWayAndNothingElse) {
  struct TCase {
    const char* Text;
    const char* Read;  // the text a database receives, or Refused
  };
  // The same under every settings.
  const TCase everywhere[] = {
      {"2024-03-01", "2024-03-01"},
      {" 2024/3/1 ", "2024-03-01"},
      {"2024.03.01", "2024-03-01"},
      {"20240301", "2024-03-01"},
      {"2024-03-01 13:45", "2024-03-01 13:45:00"},
      {"2024-03-01T13:45:00.250", "2024-03-01 13:45:00.250"},
      {"2024-03-01 13:45:00Z", "2024-03-01 13:45:00Z"},
      {"2024-03-01T13:45:00+01:00", "2024-03-01 13:45:00+01:00"},
      {"2024-03-01 1:45 PM", "2024-03-01 13:45:00"},
      {"Mar 1, 2024", "2024-03-01"},
      {"march 1 2024", "2024-03-01"},
      {"1 March 2024", "2024-03-01"},
      {"01-Mar-24", "2024-03-01"},
      {"Fri, 01 Mar 2024 13:45:00", "2024-03-01 13:45:00"},
      {"2024-02-30", Refused},
      {"2024-13-01", Refused},
      {"2024-03-01 25:00", Refused},
      {"2024-03", Refused},
      {"202403", Refused},
      {"45352", Refused},
      {"30000101", Refused},
      {"240301", Refused},
      {"someday", Refused},
      {"Mar 2024", Refused},
      {"13:45:00", Refused},  // a time alone is no date
      {"", Refused},
  };
  struct TLocaleCases {
    const char* Locale;
    std::vector<TCase> Cases;
  };
  const TLocaleCases locales[] = {
      // No two-digit first field is a year, and no day and month order is guessed.
      {"C", {{"01/03/24", Refused}, {"31/12/24", Refused}, {"05/06/07", Refused}, {"24/03/01", Refused},
             {"05-06-07", Refused}, {"24-03-01", Refused}, {"05.06.07", Refused}, {"24.03.01", Refused},
             {"01.03.2024", Refused}, {"03/01/2024", Refused}}},
      {"en_US", {{"01/03/24", "2024-01-03"}, {"3/1/2024", "2024-03-01"}, {"12/31/2023 01:45:00 PM", "2023-12-31 13:45:00"},
                 {"31/12/24", Refused}, {"01.03.2024", Refused}, {"01-03-2024", Refused}}},
      {"en_GB", {{"01/03/24", "2024-03-01"}, {"31/12/24", "2024-12-31"}, {"31/12/2023 13:45", "2023-12-31 13:45:00"},
                 {"12/31/24", Refused}}},
      {"de_DE", {{"01.03.2024", "2024-03-01"}, {"1.3.24", "2024-03-01"}, {"5.3.7", "2007-03-05"},
                 {"1. M\xC3\xA4rz 2024", "2024-03-01"},
                 {"01.03.2024 13:45:30,5", "2024-03-01 13:45:30.500"}, {"1.3.2024 9:05", "2024-03-01 09:05:00"},
                 {"01/03/24", Refused}, {"31.02.2024", Refused}, {"01.03.2024 25:00", Refused},
                 {"01.03.2024 13:45 x", Refused}, {"01.03/2024", Refused}}},
  };
  for (const TLocaleCases& l : locales) {
    SCOPED_TRACE(l.Locale);
    std::optional<TFormatSettings> fs = SettingsOf(l.Locale);
    if (!fs) {
      ADD_FAILURE() << "no " << l.Locale << " locale can be built here";
      continue;
    }
    std::vector<TCase> cases(std::begin(everywhere), std::end(everywhere));
    cases.insert(cases.end(), l.Cases.begin(), l.Cases.end());
    for (const TCase& c : cases) {
      std::string out = "(untouched)";
      const bool read = ReadDateText(c.Text, *fs, false, out);
      EXPECT_EQ(read ? out : std::string("(refused)"), c.Read ? c.Read : "(refused)") << c.Text;
      if (!read) {
        EXPECT_EQ(out, "(untouched)") << c.Text;
      }
    }
  }
}

// The layout of the settings is that of the settings each call passes,
// also when the same settings change between calls.
TEST(DateTextReader, TheSettingsLayoutFollowsTheSettingsOfEachCall) {
  std::optional<TFormatSettings> us = SettingsOf("en_US"), gb = SettingsOf("en_GB");
  ASSERT_TRUE(us && gb);
  TFormatSettings fs = *us;
  std::string out;
  for (int round = 0; round < 2; ++round) {
    fs.ShortDateFormat = us->ShortDateFormat;
    ASSERT_TRUE(ReadDateText("01/03/24", fs, false, out));
    EXPECT_EQ(out, "2024-01-03");
    fs.ShortDateFormat = gb->ShortDateFormat;
    ASSERT_TRUE(ReadDateText("01/03/24", fs, false, out));
    EXPECT_EQ(out, "2024-03-01");
    ASSERT_TRUE(ReadDateText("01/03/24", *us, false, out));
    EXPECT_EQ(out, "2024-01-03");
  }
}

TEST(DateTextReader, ATimeAloneIsAValueOfATimeColumnOnly) {
  const TFormatSettings& fs = TFormatSettings::Iso();
  const std::pair<const char*, const char*> times[] = {
      {"13:45", "13:45:00"}, {"1:45:30 PM", "13:45:30"}, {"13:45:00.5", "13:45:00.5"}, {"12:00 AM", "00:00:00"},
      {"13:45:00+02:00", "13:45:00+02:00"}};
  for (const auto& [text, read] : times) {
    std::string out;
    TDateTextValue value;
    EXPECT_TRUE(ReadDateText(text, fs, true, out, &value)) << text;
    EXPECT_EQ(out, read) << text;
    EXPECT_FALSE(value.HasDate) << text;
    EXPECT_FALSE(ReadDateText(text, fs, false, out)) << text;
  }
  std::string out;
  for (const char* text : {"25:00", "13:45 XM", "13:4"}) EXPECT_FALSE(ReadDateText(text, fs, true, out)) << text;
  TDateTextValue value;
  ASSERT_TRUE(ReadDateText("2024-03-01 12:00:00.250", fs, true, out, &value));
  EXPECT_DOUBLE_EQ(value.Value, EncodeDate(2024, 3, 1) + 0.5 + 0.25 / 86400);
  EXPECT_TRUE(value.HasDate && value.HasTime);
}

TEST(DateTextReader, TheRefusalNamesTheTextTheFieldAndTheWaysDatesAreRead) {
  EXPECT_EQ(NoDateText("01/03/24", "born", TFormatSettings::Iso()),
            "'01/03/24' is not a date for the field born: it is neither written year first (2024-03-05), nor with its "
            "month named (5 Mar 2024), so its day, month and year would be guessed. A date format of the field "
            "reads dates written otherwise.");
  EXPECT_EQ(NoDateText("2024-02-30", "born", TFormatSettings::Iso()),
            "'2024-02-30' is not a date for the field born: it is written year first, but no such day (or time of "
            "day) exists.");
  std::optional<TFormatSettings> german = SettingsOf("de_DE");
  ASSERT_TRUE(german);
  EXPECT_EQ(NoDateText("01/03/24", "born", *german),
            "'01/03/24' is not a date for the field born: it is neither written year first (2024-03-05), nor with its "
            "month named (5 Mar 2024), nor as the running settings write dates (05.03.2024), so its day, month and "
            "year would be guessed. A date format of the field reads dates written otherwise.");
}

// A time alone is refused by a date field for what it is: a time of day
// or an elapsed time, which a time field takes.
TEST(DateTextReader, ATimeAloneIsRefusedAsATimeWithoutADate) {
  const struct {
    const char* Text;
    const char* Kind;
  } cases[] = {{"14:30", "a time of day"},       {"2:30 PM", "a time of day"},   {"14:30:45.123", "a time of day"},
               {"25:30:00", "an elapsed time"}, {"838:59:59", "an elapsed time"}, {"-01:30:00", "an elapsed time"}};
  for (const auto& c : cases)
    EXPECT_EQ(NoDateText(c.Text, "stamp", TFormatSettings::Iso()),
              std::string("'") + c.Text + "' is not a date for the field stamp: it is " + c.Kind +
                  " without a date, which loads into a time field.")
        << c.Text;
}

// An elapsed time is one of more than a day or below 0; a time of day and
// anything else is none.
TEST(DateTextReader, ElapsedTimesAreReadWithTheirHours) {
  TDuration d;
  ASSERT_TRUE(ReadDurationText(" 838:59:59.5 ", d));
  EXPECT_EQ(d.Hours, 838);
  EXPECT_EQ(d.Minutes, 59);
  EXPECT_EQ(d.Seconds, 59);
  EXPECT_EQ(d.Fraction, "5");
  ASSERT_TRUE(ReadDurationText("-00:30:00", d));
  EXPECT_TRUE(d.Negative);
  for (const char* text : {"23:59:59", "14:30", "25:30", "25:60:00", "25:30:00 PM", "1:30:00", "-00:00:00", "x"})
    EXPECT_FALSE(ReadDurationText(text, d)) << text;
}

// A time cell's value as the program writes it: to the millisecond,
// whatever the cell shows; an elapsed time by its hours.
TEST(DateTextReader, TimeValuesAreWrittenToTheMillisecond) {
  const struct {
    double Value;
    bool Duration;
    const char* Text;
  } cases[] = {{(14 * 3600 + 30 * 60 + 45.123) / 86400, false, "14:30:45.123"},
               {EncodeDate(2024, 3, 5) + 0.75, false, "18:00:00"},
               {0, false, "00:00:00"},
               {1.0625, true, "25:30:00"},
               {(838 * 3600 + 59 * 60 + 59) / 86400.0, true, "838:59:59"},
               {0.0625, true, "01:30:00"},
               {-0.0625, true, "-01:30:00"}};
  for (const auto& c : cases) {
    std::string text;
    ASSERT_TRUE(TimeValueText(c.Value, c.Duration, text)) << c.Text;
    EXPECT_EQ(text, c.Text);
  }
}

// A column's value goes to the database as the program reads it: without a
// format by ReadDateText, with one as a value of that format; anything else
// is refused naming the value and the field.
TEST(DateTextReader, AColumnsValueIsReadByItsFormatOrRefused) {
  TRunningSettings running(TFormatSettings::Iso());
  TDateFormatParser parser;
  struct TCase {
    const char* Value;
    const char* Format;
    const char* Sent;  // or the refusal
  };
  const TCase cases[] = {
      {"2024-03-01", "", "2024-03-01"},
      {" 01-Mar-24 ", "", "2024-03-01"},
      {"01/03/24", "", "'01/03/24' is not a date for the field d: it is neither"},
      {"01/03/24", "Auto Detect", "'01/03/24' is not a date for the field d: it is neither"},
      {"01/03/24", "dd/mm/yy", "01/03/24"},
      {"31/12/24", "dd/mm/yy", "31/12/24"},
      {"12/31/24", "dd/mm/yy", "'12/31/24' is not a date of the format dd/mm/yy of the field d."},
      {"31.02.2024", "dd.mm.yyyy", "'31.02.2024' is not a date of the format dd.mm.yyyy of the field d."},
      {"01.03.2024", "DD.MM.YYYY", "01.03.2024"},  // the format in any letter case
      // A year-first format also takes the dates read without one.
      {"2024-03-01", "yyyy-mm-dd hh24:mi:ss", "2024-03-01"},
      {"Mar 1, 2024", "yyyy-mm-dd", "2024-03-01"},
      {"01/03/24", "yyyy-mm-dd hh24:mi:ss", "'01/03/24' is not a date of the format yyyy-mm-dd hh24:mi:ss of the "
                                            "field d."},
      // A mask of the database's own is the database's to read.
      {"01 MAR 24", "DD MON RR", "01 MAR 24"},
      {"43831", "Excel Date", "2020-01-01"},
      {"03/14/2021", "detect per record", "03/14/2021"},
      {"abc", "detect per record", "'abc' is not a date of the format detect per record of the field d."},
      // A time without a date, a time cell's shown text, is none.
      {"09:15", "", "'09:15' is not a date for the field d: it is a time of day without a date"},
      {"09:15:30", "Auto Detect", "'09:15:30' is not a date for the field d: it is a time of day without a date"},
      {"09:15", "yyyy-mm-dd hh24:mi:ss", "'09:15' is not a date of the format yyyy-mm-dd hh24:mi:ss of the field d."},
  };
  for (const TCase& c : cases) {
    std::string sent;
    std::string error = ErrorOf<EConvertError>([&] { sent = parser.PrepareDateValue(c.Value, c.Format, false, "d"); });
    EXPECT_EQ(error == "(no error)" ? sent : error.substr(0, std::string(c.Sent).size()), c.Sent)
        << c.Value << " / " << c.Format;
  }
}

// What a field takes of a text its format reads, or does not: a year-first
// date past its format (a later row's time of day) whole, the day alone
// where the field holds no more and a mask converts it; under a format the
// program reads no date by, where no mask converts either (SQLite, ODBC),
// only a date that reads one way under any settings (German ones too);
// a time of day after a date of the format is named in the refusal.
TEST(DateTextReader, AFieldTakesWhatItsFormatReadsAndAYearFirstDatePastItWhole) {
  using TField = TDateFormatParser::TDateField;
  const TField stamp{false, false, true}, day{false, true, true}, storedStamp{false, false, false},
      storedDay{false, true, false};
  struct TCase {
    const char* Value;
    const char* Format;
    TField Field;
    const char* Sent;  // or the refusal
  };
  const char* unread = "'25.03.2024' is not a date for the field d: its date format yyyy-mm-dd hh:mm:ss is none the "
                       "program reads dates by, and the database converts by no date format, so only a date written "
                       "year first (2024-03-05) or with its month named (5 Mar 2024) loads.";
  const TCase cases[] = {
      {"2024-01-11", "yyyy-mm-dd", stamp, "2024-01-11"},
      {"2024-01-11 13:45:10", "yyyy-mm-dd", stamp, "2024-01-11 13:45:10"},
      {"2024-01-11 13:45:10", "YYYY-MM-DD", day, "2024-01-11"},
      {"2024-01-11T13:45:10.5", "yyyy-mm-dd hh24:mi", day, "2024-01-11"},
      {"2024-01-11 13:45:10", "yyyy-mm-dd", storedStamp, "2024-01-11 13:45:10"},
      {"2024-01-11 13:45:10", "yyyy-mm-dd", storedDay, "2024-01-11 13:45:10"},  // the writer shapes it
      {"25.03.2024", "yyyy-mm-dd hh:mm:ss", stamp, "25.03.2024"},  // the database's mask reads it
      {"25.03.2024", "yyyy-mm-dd hh:mm:ss", storedStamp, unread},
      {"2024-03-25 10:11:12", "yyyy-mm-dd hh:mm:ss", storedStamp, "2024-03-25 10:11:12"},
      {"25 Mar 2024", "yyyy-mm-dd hh:mm:ss", storedStamp, "2024-03-25"},
      {"43831", "Excel Date", storedStamp, "2020-01-01"},
      {"ISODate(\"2024-03-25T10:11:12\")", "ISODate", storedStamp, "2024-03-25 10:11:12"},
      {"25.03.2024", "dd.mm.yyyy", storedStamp, "25.03.2024"},
      {"25.03.2024 13:45:10", "dd.mm.yyyy", storedStamp,
       "'25.03.2024 13:45:10' is not a date of the format dd.mm.yyyy of the field d. It holds a time of day, which "
       "that format does not read; the format dd.mm.yyyy hh24:mi:ss reads it."},
      {"25.03.2024 13:45:10", "dd.mm.yyyy", stamp, "'25.03.2024 13:45:10' is not a date of the format dd.mm.yyyy"},
  };
  for (const char* locale : {"C", "de_DE"}) {
    std::optional<TFormatSettings> fs = SettingsOf(locale);
    ASSERT_TRUE(fs) << "no " << locale << " locale can be built here";
    TRunningSettings running(*fs);
    TDateFormatParser parser;
    for (const TCase& c : cases) {
      std::string sent;
      std::string error =
          ErrorOf<EConvertError>([&] { sent = parser.PrepareDateValue(c.Value, c.Format, c.Field, "d"); });
      EXPECT_EQ(error == "(no error)" ? sent : error.substr(0, std::string(c.Sent).size()), c.Sent)
          << c.Value << " / " << c.Format << " under " << locale;
    }
  }
}

// Where the detected layout of a column leaves the order of day and month
// open, the column's samples settle it, else the running settings; what
// nothing settles, and a two-digit first field as a year, is left to the
// program's reading of each value (the default format).
TEST(DateTextReader, AutoDetectSettlesTheOrderOfDayAndMonthOrLeavesItOpen) {
  const TFormatSettings british = SlashDateSettings("dd/mm/yyyy"), american = SlashDateSettings("m/d/yyyy");
  struct TCase {
    TSampleRows Rows;
    const char* Iso;       // under the C settings
    const char* British;
    const char* American;
  };
  const char* open = "yyyy-mm-dd hh24:mi:ss";
  const TCase cases[] = {
      {{{"01/03/24"}, {"05/06/07"}}, open, "dd/mm/yy", "mm/dd/yy"},
      {{{"05/03/2024"}, {"01/02/2024"}}, open, "dd/mm/yyyy", "mm/dd/yyyy"},
      {{{"31/12/24"}, {"01/03/24"}}, "dd/mm/yy", "dd/mm/yy", "dd/mm/yy"},   // a sample tells
      {{{"12/31/24"}, {"01/03/24"}}, "mm/dd/yy", "mm/dd/yy", "mm/dd/yy"},
      {{{"01-03-2024"}}, open, "dd-mm-yyyy", "mm-dd-yyyy"},
      {{{"31/12/2024"}, {"12/31/2024"}}, "mm/dd/yyyy", "mm/dd/yyyy", "mm/dd/yyyy"},  // both: the last sample's
      {{{"01.03.2024"}}, "dd.mm.yyyy", "dd.mm.yyyy", "dd.mm.yyyy"},         // the only layout of its kind
      {{{"99/12/31"}}, open, open, open},                                    // never a two-digit year first
      {{{"2024-03-01"}}, "yyyy-mm-dd", "yyyy-mm-dd", "yyyy-mm-dd"},
  };
  for (const TCase& c : cases) {
    for (const auto& [fs, expected] : {std::pair{TFormatSettings::Iso(), c.Iso}, std::pair{british, c.British},
                                       std::pair{american, c.American}}) {
      TRunningSettings running(fs);
      TDateFormatParser parser;
      EXPECT_EQ(parser.DetectColumnDatabaseFormat(c.Rows, 0), expected)
          << c.Rows.front().front() << " under " << fs.ShortDateFormat;
      // The wizard proposes no format where the order is open: the default
      // would read none of the column's dates.
      bool orderOpen = false;
      const bool isOpen = std::string(expected) == open;
      EXPECT_EQ(parser.ProposeColumnFormat(c.Rows, 0, orderOpen), isOpen ? "" : expected)
          << c.Rows.front().front() << " under " << fs.ShortDateFormat;
      EXPECT_EQ(orderOpen, isOpen) << c.Rows.front().front() << " under " << fs.ShortDateFormat;
    }
  }
}

// Where the source knows the order of a column's dates (a spreadsheet's date
// cells by their number format), that order reads them, in place of the
// running settings' layout: a text of no other layout, two-digit years in
// the settings' century window, any of the usual separators.
TEST(DateTextReader, TheSourcesOrderReadsTheDatesItWrote) {
  struct TCase {
    const char* Text;
    TDateOrder Order;
    const char* Read;  // or Refused
  };
  const TCase cases[] = {
      {"05-03-2024", TDateOrder::DayMonthYear, "2024-03-05"},
      {"05-03-2024", TDateOrder::MonthDayYear, "2024-05-03"},
      {"5.3.24", TDateOrder::DayMonthYear, "2024-03-05"},
      {"03/05/2024 10:11:12", TDateOrder::MonthDayYear, "2024-03-05 10:11:12"},
      {"05-03-2024 10:11", TDateOrder::DayMonthYear, "2024-03-05 10:11:00"},
      {"03/05/2024 1:11 PM", TDateOrder::MonthDayYear, "2024-03-05 13:11:00"},
      {"24/03/05", TDateOrder::YearMonthDay, "2024-03-05"},
      {"2024-03-05", TDateOrder::DayMonthYear, "2024-03-05"},  // year first reads one way anyway
      {"5 Mar 2024", TDateOrder::MonthDayYear, "2024-03-05"},  // so does a named month
      {"31-02-2024", TDateOrder::DayMonthYear, Refused},       // no such day
      {"05-13-2024", TDateOrder::DayMonthYear, Refused},
      {"05-03/2024", TDateOrder::DayMonthYear, Refused},       // two separators
      {"05-03-202", TDateOrder::DayMonthYear, Refused},        // a year of three digits
      {"105-03-2024", TDateOrder::DayMonthYear, Refused},
      {"05-03-2024 25:00", TDateOrder::DayMonthYear, Refused},
  };
  for (const char* locale : {"C", "en_US", "de_DE"}) {
    SCOPED_TRACE(locale);
    std::optional<TFormatSettings> fs = SettingsOf(locale);
    if (!fs) {
      ADD_FAILURE() << "no " << locale << " locale can be built here";
      continue;
    }
    for (const TCase& c : cases) {
      std::string out = "(untouched)";
      const bool read = ReadDateText(c.Text, *fs, false, out, nullptr, c.Order);
      EXPECT_EQ(read ? out : std::string("(refused)"), c.Read ? c.Read : "(refused)") << c.Text;
    }
  }
  // The settings' own layout reads no text whose order the source gave:
  // "01.03.2024" is German for 1 March, and month first by the source.
  std::optional<TFormatSettings> german = SettingsOf("de_DE");
  ASSERT_TRUE(german);
  std::string out;
  ASSERT_TRUE(ReadDateText("01.03.2024", *german, false, out, nullptr, TDateOrder::MonthDayYear));
  EXPECT_EQ(out, "2024-01-03");

  // A value of a column without a format, or of the year-first format
  // detection falls back to, is read so too; a format that reads the value
  // is the format's.
  TRunningSettings running(TFormatSettings::Iso());
  TDateFormatParser parser;
  EXPECT_EQ(parser.PrepareDateValue("05-03-2024", "", false, "d", TDateOrder::DayMonthYear), "2024-03-05");
  EXPECT_EQ(parser.PrepareDateValue("05-03-2024 10:11", "yyyy-mm-dd hh24:mi:ss", false, "d", TDateOrder::DayMonthYear),
            "2024-03-05 10:11:00");
  EXPECT_EQ(parser.PrepareDateValue("05-03-2024", "mm-dd-yyyy", false, "d", TDateOrder::DayMonthYear), "05-03-2024");
  EXPECT_EQ(ErrorOf<EConvertError>([&] { parser.PrepareDateValue("05-03-2024", "", false, "d"); })
                .substr(0, 45),
            "'05-03-2024' is not a date for the field d: i");
}

// A column whose source knows the layout of its dates gets the format of
// that layout, whatever the texts alone would suggest and whatever the
// running settings' order is: the detected layout, or the detector's first
// that puts the parts as the source does and reads every sample; else the
// default format, whose values the program reads in the source's order.
TEST(DateTextReader, TheSourcesLayoutDecidesTheFormatOfItsColumn) {
  const TFormatSettings british = SlashDateSettings("dd/mm/yyyy"), american = SlashDateSettings("m/d/yyyy");
  const TDateLayout dmy{TDateOrder::DayMonthYear, false}, mdy{TDateOrder::MonthDayYear, false};
  const TDateLayout dmyTime{TDateOrder::DayMonthYear, true}, ymd{TDateOrder::YearMonthDay, false};
  struct TCase {
    std::vector<std::string> Texts;
    TDateLayout Layout;
    const char* Format;  // under every settings
  };
  const char* open = "yyyy-mm-dd hh24:mi:ss";
  const TCase cases[] = {
      {{"05-03-2024", "02-01-2023"}, dmy, "dd-mm-yyyy"},
      {{"03-05-2024", "01-02-2023"}, mdy, "mm-dd-yyyy"},
      {{"05/03/2024", "12/11/2022"}, dmy, "dd/mm/yyyy"},
      {{"05/03/24"}, dmy, "dd/mm/yy"},
      {{"03.05.2024"}, mdy, open},               // no layout of the detector puts the month first so
      {{"05-03-2024 10:11"}, dmyTime, open},     // nor writes such a time
      {{"05/03/2024 10:11"}, dmyTime, "dd/mm/yyyy hh24:mi"},
      {{"05/03/2024"}, dmyTime, open},           // the texts lack the time the cells have
      {{"24/03/05"}, ymd, "yy/mm/dd"},           // the first field is a year when the source says so
      {{"5 Mar 2024"}, mdy, "dd mon yyyy"},      // a named month reads one way in any order
      {{"05/03/2024", "25/12/2024 10:00"}, dmy, open},  // not every sample is of one layout
      {{""}, dmy, open},
  };
  for (const TCase& c : cases) {
    TSampleRows rows;
    for (const std::string& text : c.Texts) rows.push_back({"1", text});
    rows.DateLayouts = {TDateLayout(), c.Layout};
    for (const TFormatSettings& fs : {TFormatSettings::Iso(), british, american}) {
      TRunningSettings running(fs);
      TDateFormatParser parser;
      EXPECT_EQ(parser.DetectColumnDatabaseFormat(rows, 1), c.Format) << c.Texts.front() << " under "
                                                                       << fs.ShortDateFormat;
      // The raw detection of a file target's column takes the same layout.
      const std::string raw = parser.DetectColumnFormat(rows, 1);
      EXPECT_EQ(SameText(raw, CannotDetectColumn) ? std::string(open) : raw, c.Format) << c.Texts.front();
    }
  }
}
