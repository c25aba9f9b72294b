#include <gtest/gtest.h>

#include <cmath>

#include "app/SysUtils.h"
#include "engine/DateFormatParser.h"
#include "engine/DateTestHelpers.h"
#include "engine/DateTextReader.h"
#include "support/ErrorOf.h"

namespace {
// A kind whose translation makes "mm/dd/yyyy" and "dd/mm/yyyy" the same text,
// and that rewrites the values of one format of its own.
class TMergingParser : public TDateFormatParser {
public:
  std::string TranslateFormat(const std::string& format) override {
    return format == "mm/dd/yyyy" ? "dd/mm/yyyy" : format;
  }
  void AddDatabaseFormats() override { FDatabaseFormats.Add("yyyy-mm-dd hh24:mi:ss.fffffff"); }
  void ConvertValueText() override { FValueText.pop_back(); }
};

// Gives the tests the state a normalisation leaves, so that each cleaning step runs alone.
class TStepParser : public TDateFormatParser {
public:
  using TDateFormatParser::TDateFormatParser;
  void Set(const std::string& resolved, const std::string& value) {
    FResolvedFormat = resolved;
    FValueText = value;
  }
};

std::string DateTimeText(TDateTime dt) { return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", dt, TFormatSettings::Iso()); }
}  // namespace

TEST(DateFormatParser, OfferedFormatsAndTables) {
  TDateFormatParser parser(TFormatSettings::Iso());
  const TStringList& offered = parser.GetOfferedFormats();
  ASSERT_EQ(offered.Count(), 89);
  EXPECT_EQ(offered[0], "Auto Detect");
  EXPECT_EQ(offered[1], "ISODate");
  EXPECT_EQ(offered[88], "Excel DateTime");
  EXPECT_EQ(parser.GetTokenTable().Count(), 14);
  EXPECT_EQ(parser.GetTokenTable().Values(R"((\d{2}))"), "YEAR_2_REG");
  EXPECT_EQ(parser.GetTokenTable().Values("([1|2][0-9]|3[0-1]|0[0-9])"), "DAY_2_REG");
  EXPECT_EQ(parser.GetFormatExpressions().Values("yyyy-mm"), R"(^(\d{4})-(1[0-2]|0[0-9])$)");
  EXPECT_TRUE(parser.GetDatabaseFormats().Empty());

  TUpperParser upper;
  EXPECT_EQ(upper.GetOfferedFormats()[22], "YYYY-MM-DD");
  EXPECT_EQ(upper.GetDatabaseFormatMap().Values("YYYY-MM-DD"), "yyyy-mm-dd");
}

TEST(DateFormatParser, SameTranslationKeepsTheFirstPlaceAndTheLaterFormat) {
  TMergingParser parser;
  const TStringList& map = parser.GetDatabaseFormatMap();
  EXPECT_EQ(map.Count(), 87);
  EXPECT_EQ(map[1], "dd/mm/yyyy=dd/mm/yyyy");  // row 2's place, row 4's format
  EXPECT_EQ(parser.GetOfferedFormats().Count(), 88);
  EXPECT_EQ(parser.GetDatabaseFormats(), TStringList{"yyyy-mm-dd hh24:mi:ss.fffffff"});
}

TEST(DateFormatParser, DetectOneValue) {
  TUpperParser parser;
  EXPECT_EQ(parser.DetectValueFormat("01/02/2020"), "mm/dd/yyyy");
  EXPECT_EQ(parser.DetectValueFormat("abc"), "Cannot Detect");
  EXPECT_EQ(parser.DetectFormat("01/02/2020"), "MM/DD/YYYY");
  EXPECT_EQ(parser.DetectFormat("abc"), "YYYY-MM-DD HH24:MI:SS");
}

TEST(DateFormatParser, DetectColumn) {
  struct Case { TSampleRows rows; int column; std::string database; std::string raw; };
  const Case cases[] = {
      {{{"x", "2020-01-02"}, {"x", ""}, {"x", "N/A"}, {"x", "03/14/2021"}}, 1, "MM/DD/YYYY", "mm/dd/yyyy"},
      {{{"03/14/2021"}, {"2020-01-02"}}, 0, "YYYY-MM-DD", "yyyy-mm-dd"},  // the last usable sample wins
      {{{""}, {"n/a"}}, 0, "YYYY-MM-DD HH24:MI:SS", "Cannot Detect"},      // N/A counts only for the database form
      {{{""}, {""}}, 0, "YYYY-MM-DD HH24:MI:SS", "CANNOT DETECT"},
      {{{"2020-01-02"}, {"abc"}}, 0, "YYYY-MM-DD HH24:MI:SS", "Cannot Detect"},
      {{{"2020-01-02 10:20:30"}}, 0, "YYYY-MM-DD HH24:MI:SS", "yyyy-mm-dd hh24:mi:ss"},
      {{{"2020-01-02"}}, 1, "YYYY-MM-DD HH24:MI:SS", "CANNOT DETECT"},
      {{{"2020-01-02"}}, -1, "YYYY-MM-DD HH24:MI:SS", "CANNOT DETECT"},
      {{}, 0, "YYYY-MM-DD HH24:MI:SS", "CANNOT DETECT"},
  };
  TUpperParser parser;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(parser.DetectColumnDatabaseFormat(c.rows, c.column), c.database) << "case " << i;
    EXPECT_EQ(parser.DetectColumnFormat(c.rows, c.column), c.raw) << "case " << i;
  }
  TDateFormatParser base;
  EXPECT_EQ(base.DetectColumnDatabaseFormat({{"03/14/2021"}}, 0), "mm/dd/yyyy");
  EXPECT_EQ(base.DetectColumnDatabaseFormat({{"abc"}}, 0), "yyyy-mm-dd hh24:mi:ss");
}

TEST(DateFormatParser, NormalizeDateText) {
  struct Case { std::string value; std::string format; std::string text; std::string resolved; };
  const Case cases[] = {
      {"43831", "Excel Date", "2020-01-01", "Excel Date"},
      {"43831.5", "Excel DateTime", "2020-01-01 12:00:00", "Excel DateTime"},
      {"0.5", "Excel Time", "12:00:00", "Excel Time"},
      {"0.75", "Excel DateTime", "18:00:00", "Excel DateTime"},           // below 1: a time of day
      {"43831.25", "Excel Date", "2020-01-01 06:00:00", "Excel Date"},    // a "." brings the time
      {"1", "Excel Date", "1899-12-31", "Excel Date"},
      {"2958465", "Excel Date", "9999-12-31", "Excel Date"},
      {"43831", "EXCEL DATE", "2020-01-01", "Excel Date"},  // resolved through the offered formats
      {"43831", "detect per record", "2020-01-01", "Excel Date"},
      {"2020-01-02", "Detect Per Record", "2020-01-02", "yyyy-mm-dd"},
      {"43831", "Detect Per Record", "2020-01-01", "Excel Date"},  // each value detected anew
      {"2020-01-02", "YYYY-MM-DD", "2020-01-02", "yyyy-mm-dd"},  // a database format resolves to its name
      {"2020-01-02", "my own", "2020-01-02", "my own"},
  };
  TDateFormatParser parser(TFormatSettings::Iso());
  for (const Case& c : cases) {
    EXPECT_EQ(parser.NormalizeDateText(c.value, c.format), c.text) << c.value << " / " << c.format;
    EXPECT_EQ(parser.GetResolvedFormat(), c.resolved) << c.value << " / " << c.format;
    EXPECT_EQ(parser.GetFormat(), c.format);
    EXPECT_EQ(parser.GetValueText(), c.text);
  }
  // An empty value leaves the format state of the last value.
  EXPECT_EQ(parser.NormalizeDateText("", "Excel Date"), "");
  EXPECT_EQ(parser.GetFormat(), "my own");
  EXPECT_EQ(parser.GetResolvedFormat(), "my own");
}

TEST(DateFormatParser, SerialNumbersIgnoreTheLocaleDecimalSeparator) {
  TFormatSettings comma = TFormatSettings::Iso();
  comma.DecimalSeparator = ',';
  comma.TimeSeparator = '.';
  TDateFormatParser parser(comma);
  EXPECT_EQ(parser.NormalizeDateText("43831.5", "Excel DateTime"), "2020-01-01 12:00:00");
  EXPECT_EQ(parser.NormalizeDateText("0.5", "Excel Time"), "12:00:00");
}

TEST(DateFormatParser, SerialNumbersThatAreNoDatesAreErrors) {
  TDateFormatParser parser(TFormatSettings::Iso());
  for (const char* value : {"abc", "43831,5", "2958466", "1e10", "-700000"})
    EXPECT_THROW(parser.NormalizeDateText(value, "Excel Date"), EConvertError) << value;
}

TEST(DateFormatParser, DatabaseFormatsAreConvertedByTheKind) {
  TMergingParser parser;
  EXPECT_EQ(parser.NormalizeDateText("2020-01-02 10:20:30.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff"),
            "2020-01-02 10:20:30.123456");
  EXPECT_EQ(parser.NormalizeDateText("2020-01-02 10:20:30.1234567", "YYYY-MM-DD HH24:MI:SS.FFFFFFF"),
            "2020-01-02 10:20:30.123456");  // the map lookup ignores case
}

TEST(DateFormatParser, CleaningSteps) {
  using Step = void (TDateFormatParser::*)();
  struct Case { Step step; const char* name; std::string resolved; std::string value; std::string expected; };
  const Case cases[] = {
      {&TDateFormatParser::TranslateAmPmIfNeeded, "am/pm", "hh24:mi:ss AM", "10:20:30 nachm.", "10:20:30 PM"},
      {&TDateFormatParser::TranslateAmPmIfNeeded, "am/pm", "hh24:mi:ss", "10:20:30 nachm.", "10:20:30 nachm."},
      {&TDateFormatParser::TranslateMonthNamesIfNeeded, "months", "dd mon yyyy", "02 M\xC3\xA4r 2020", "02 mar 2020"},
      {&TDateFormatParser::TranslateMonthNamesIfNeeded, "months", "DD-MON-YY", "02-Okt-20", "02-oct-20"},
      {&TDateFormatParser::TranslateMonthNamesIfNeeded, "months", "dd/mm/yyyy", "02 M\xC3\xA4r 2020",
       "02 M\xC3\xA4r 2020"},
      {&TDateFormatParser::MonthNamesToNumbers, "numbers", "dd mon yyyy", "02 Dez 2020", "02 12 2020"},
      {&TDateFormatParser::MonthNamesToNumbers, "numbers", "dd mon yyyy", "02 Dec 2020", "02 12 2020"},
      {&TDateFormatParser::MonthNamesToNumbers, "numbers", "dd/mm/yyyy", "02 Dec 2020", "02 Dec 2020"},
      {&TDateFormatParser::UnwrapIsoDateLiteral, "isodate", "ISODate", "ISODate(\"2020-01-02T10:20:30.123+0800\")",
       "2020-01-02T10:20:30.123+0800"},
      {&TDateFormatParser::UnwrapIsoDateLiteral, "isodate", "ISODate", "isodate(\"2020-01-02\")", "2020-01-02"},
      {&TDateFormatParser::UnwrapIsoDateLiteral, "isodate", "ISODate", "2020-01-02", "2020-01-02"},
      {&TDateFormatParser::UnwrapIsoDateLiteral, "isodate", "yyyy-mm-dd", "ISODate(\"2020-01-02\")",
       "ISODate(\"2020-01-02\")"},
      {&TDateFormatParser::RemoveTimeZoneSuffix, "zone", "yyyy-mm-ddThh24:mi:ss.fffTZR",
       "2020-01-02T10:20:30.123+08:00", "2020-01-02T10:20:30.123"},
      {&TDateFormatParser::RemoveTimeZoneSuffix, "zone", "yyyy-mm-ddThh24:mi:ssTZR", "2020-01-02T10:20:30-0530",
       "2020-01-02T10:20:30"},
      {&TDateFormatParser::RemoveTimeZoneSuffix, "zone", "dy mon dd yyyy hh24:mi:ss GMTTZR",
       "Thu Jan 02 2020 10:20:30 GMT+0800", "Thu Jan 02 2020 10:20:30 "},
      // The zone goes where it sits, not where its digits first occur.
      {&TDateFormatParser::RemoveTimeZoneSuffix, "zone", "yyyy-mm-dd hh24:mi:ss.fffffff TZR",
       "2020-01-02 10:20:30.1234567 10:20", "2020-01-02 10:20:30.1234567 "},
      {&TDateFormatParser::RemoveTimeZoneSuffix, "zone", "yyyy-mm-ddThh24:mi:ss.fffTZR", "2012-03-01T10:20:30.201",
       "2012-03-01T10:20:30."},
      {&TDateFormatParser::RemoveTimeZoneSuffix, "zone", "yyyy-mm-dd hh24:mi:ss", "2020-01-02 10:20:30+08:00",
       "2020-01-02 10:20:30+08:00"},
      {&TDateFormatParser::RemoveTrailingZ, "z", "", "2020-01-02T10:20:30ZZ", "2020-01-02T10:20:30Z"},
      {&TDateFormatParser::RemoveTrailingZ, "z", "", "2020-01-02", "2020-01-02"},
      {&TDateFormatParser::RemoveFractionSuffix, "fraction", "yyyy-mm-dd hh24:mi:ss.fff", "2020-01-02 10:20:30.123",
       "2020-01-02 10:20:30"},
      {&TDateFormatParser::RemoveFractionSuffix, "fraction", "mon dd yyyy hh:mi:ss:fffAM",
       "Jan 02 2020 10:20:30:123PM", "Jan 02 2020 10:20:30"},
      {&TDateFormatParser::RemoveFractionSuffix, "fraction", "yyyy-mm-dd hh24:mi:ss", "2020-01-02 10:20:30.123",
       "2020-01-02 10:20:30.123"},
      {&TDateFormatParser::ReplaceTSeparator, "t", "", "2020-01-02T10:20:30", "2020-01-02 10:20:30"},
      {&TDateFormatParser::RemoveWeekdayPrefix, "weekday", "dy, dd mon yyyy", "Thu, 02 Jan 2020", "02 Jan 2020"},
      {&TDateFormatParser::RemoveWeekdayPrefix, "weekday", "dy mon dd hh24:mi:ss TZR yyyy",
       "Thu Jan 02 10:20:30 +0800 2020", "Jan 02 10:20:30 +0800 2020"},
      {&TDateFormatParser::RemoveWeekdayPrefix, "weekday", "dy, dd mon yyyy", "Thu 02 Jan 2020", "Thu 02 Jan 2020"},
      {&TDateFormatParser::RemoveWeekdayPrefix, "weekday", "dd mon yyyy", "Thu, 02 Jan", "Thu, 02 Jan"},
  };
  TStepParser parser(GermanStyleSettings());
  for (const Case& c : cases) {
    parser.Set(c.resolved, c.value);
    (parser.*c.step)();
    EXPECT_EQ(parser.GetValueText(), c.expected) << c.name << ": " << c.value;
  }
}

TEST(DateFormatParser, DecodeDateValue) {
  struct Case { std::string value; std::string format; std::string expected; };
  const Case cases[] = {
      {"2020-01-02 10:20:30", "yyyy-mm-dd hh24:mi:ss", "2020-01-02 10:20:30.000"},
      {"01/02/20 01:30:00 PM", "mm/dd/yy hh:mi:ss AM", "2020-01-02 13:30:00.000"},
      {"01/02/20 12:30:00 PM", "mm/dd/yy hh:mi:ss AM", "2020-01-02 12:30:00.000"},   // noon stays 12
      {"01/02/20 12:30:00 AM", "mm/dd/yy hh:mi:ss AM", "2020-01-02 00:30:00.000"},   // midnight is 0
      {"01/02/20 11:30:00 am", "mm/dd/yy hh:mi:ss AM", "2020-01-02 11:30:00.000"},
      {"2020-01-02 10:20:30.45", "yyyy-mm-dd hh24:mi:ss.ff", "2020-01-02 10:20:30.450"},  // the fraction is no year
      {"2020-01-02T10:20:30.123+08:00", "yyyy-mm-ddThh24:mi:ss.fffTZR", "2020-01-02 10:20:30.123"},
      {"19991231", "yyyymmdd", "1999-12-31 00:00:00.000"},  // the century is read, not assumed
      {"199912", "yyyymm", "1999-12-01 00:00:00.000"},
      {"991231", "yymmdd", "2099-12-31 00:00:00.000"},
      {"02 Mar 2020", "dd mon yyyy", "2020-03-02 00:00:00.000"},
      {"10:20:30", "hh24:mi:ss", "1900-01-01 10:20:30.000"},
      {"abc", "yyyy-mm-dd", "1900-01-01 00:00:00.000"},
      {"2020-01-02", "no such format", "1900-01-01 00:00:00.000"},
  };
  TDateFormatParser parser(TFormatSettings::Iso());
  for (const Case& c : cases)
    EXPECT_EQ(DateTimeText(parser.DecodeDateValue(c.value, c.format)), c.expected) << c.value << " / " << c.format;
  // Parts that make no date are an error, not a silent date.
  EXPECT_THROW(parser.DecodeDateValue("2020-02-30", "yyyy-mm-dd"), EConvertError);
}

TEST(DateFormatParser, DecodeDatePartsTellWhatTheFormatHolds) {
  TDateFormatParser parser(TFormatSettings::Iso());
  TDateParts parts;
  ASSERT_TRUE(parser.DecodeDateParts("2020-01-02 10:20:30.123456", "yyyy-mm-dd hh24:mi:ss.ffffff", parts));
  EXPECT_TRUE(parts.HasYear && parts.HasMonth && parts.HasDay && parts.HasHour && parts.HasMinute && parts.HasSecond);
  EXPECT_EQ(parts.Fraction, "123456");
  ASSERT_TRUE(parser.DecodeDateParts("10:20", "yyyy-mm", parts) == false);
  ASSERT_TRUE(parser.DecodeDateParts("2020-01", "yyyy-mm", parts));
  EXPECT_FALSE(parts.HasDay || parts.HasHour);
  EXPECT_EQ(parts.Month, 1);
}

TEST(DateFormatParser, TranslateFormatName) {
  TUpperParser parser;
  EXPECT_EQ(parser.TranslateFormatName("ISODate"), "YYYY-MM-DDTHH24:MI:SS.FFFTZR");
  EXPECT_EQ(parser.TranslateFormatName("isodate"), "YYYY-MM-DDTHH24:MI:SS.FFFTZR");
  EXPECT_EQ(parser.TranslateFormatName("dd/mm/yyyy"), "DD/MM/YYYY");
  TDateFormatParser base;
  EXPECT_EQ(base.GetSqlDateFormat("dd/mm/yyyy", ftDateTime), "dd/mm/yyyy");
}

TEST(DateFormatParser, KindParsersComeFromTheRegisteredMaker) {
  auto kindOf = [](const std::string& kind) {
    std::unique_ptr<TDateFormatParser> parser = NewDateFormatParser(kind);
    return ClassNameOf(typeid(*parser));
  };
  EXPECT_EQ(kindOf("Oracle"), "TDateFormatParser");  // nothing registered
  RegisterDateFormatParserMaker([](const std::string& kind) -> std::unique_ptr<TDateFormatParser> {
    if (kind == "Upper") return std::make_unique<TUpperParser>();
    return nullptr;
  });
  EXPECT_EQ(kindOf("Upper"), "TUpperParser");
  EXPECT_EQ(kindOf("ODBC"), "TDateFormatParser");
  EXPECT_EQ(kindOf(""), "TDateFormatParser");
  RegisterDateFormatParserMaker(nullptr);
  EXPECT_EQ(kindOf("Upper"), "TDateFormatParser");
}

TEST(DateFormatParser, ADateValueIsWrittenSoThatTheColumnReadsThatVeryDateBack) {
  // A spreadsheet's date cell goes to a date column as the date it holds:
  // in the column's format where the program writes it, year first where
  // the column has none; a format it cannot write keeps the shown text.
  TDateFormatParser parser(TFormatSettings::Iso());
  TDateTime stamp = 0, day = EncodeDate(2024, 3, 5);
  ASSERT_TRUE(TryEncodeDateTime(2024, 3, 5, 14, 7, 9, 250, stamp));
  struct TCase {
    TDateTime Value;
    const char* Format;
    bool DateOnly;
    const char* Text;  // nullptr: not written (the caller keeps the shown text)
    const char* Back;  // what the format reads the text as (nullptr: not read here)
  };
  const TCase cases[] = {
      {day, "", false, "2024-03-05", nullptr},
      {stamp, "", false, "2024-03-05 14:07:09.250", nullptr},
      {stamp, "", true, "2024-03-05", nullptr},
      {stamp, "Auto Detect", false, "2024-03-05 14:07:09.250", nullptr},
      {stamp, "detect per record", false, "2024-03-05 14:07:09.250", nullptr},
      // The last millisecond of a day rounds up across midnight, never down a day.
      {EncodeDate(2023, 3, 15) + 0.999999999, "", false, "2023-03-16", nullptr},
      {day, "dd/mm/yyyy", false, "05/03/2024", "2024-03-05 00:00:00.000"},
      {day, "mm/dd/yyyy", false, "03/05/2024", "2024-03-05 00:00:00.000"},
      {stamp, "dd.mm.yyyy hh24:mi:ss", false, "05.03.2024 14:07:09", "2024-03-05 14:07:09.000"},
      {stamp, "mm/dd/yy hh:mi:ss AM", false, "03/05/24 02:07:09 PM", "2024-03-05 14:07:09.000"},
      // The 12-hour clock's hour 12 stands for noon and for midnight.
      {day + (12 * 60 + 30) / 1440.0, "mm/dd/yy hh:mi:ss AM", false, "03/05/24 12:30:00 PM", "2024-03-05 12:30:00.000"},
      {day + 15 / 1440.0, "mm/dd/yy hh:mi:ss AM", false, "03/05/24 12:15:00 AM", "2024-03-05 00:15:00.000"},
      {stamp, "dd mon yyyy hh24:mi:ss:fff", false, "05 Mar 2024 14:07:09:250", "2024-03-05 14:07:09.250"},
      {stamp, "dy, dd mon yyyy", false, "Tue, 05 Mar 2024", "2024-03-05 00:00:00.000"},
      {stamp, "yyyy-mm-ddThh24:mi:ss.ffffff", false, "2024-03-05T14:07:09.250000", "2024-03-05 14:07:09.250"},
      {day, "Excel Date", false, "45356", nullptr},
      {stamp, "Excel DateTime", false, "45356.588301505", nullptr},
      {stamp, "yyyy-mm-dd hh24:mi:ssTZR", false, nullptr, nullptr},
      {stamp, "yyyy-mm-ddThh24:mi:ssZ", false, nullptr, nullptr},
      {day, "FMDD-MON-RR", false, nullptr, nullptr},
      {0.5, "", false, nullptr, nullptr},  // a time alone has no day
      {EncodeDate(1850, 9, 18) + 0.5, "", false, "1850-09-18 12:00:00", nullptr},  // before 1899-12-30
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("[") + c.Format + "] " + DateTimeText(c.Value));
    std::string text;
    const bool written = parser.DateValueText(c.Value, c.Format, c.DateOnly, text);
    ASSERT_EQ(written, c.Text != nullptr) << text;
    if (!written) continue;
    EXPECT_EQ(text, c.Text);
    if (c.Back) {
      EXPECT_EQ(DateTimeText(parser.DecodeDateValue(text, c.Format)), c.Back);
    } else if (!std::string(c.Format).starts_with("Excel")) {
      // A year-first text goes to the database as it is.
      EXPECT_EQ(parser.PrepareDateValue(text, c.Format, false, "d"), text);
    }
  }
}

namespace {
TEST(DateFormatParser, ADateValueOfAColumnReadsYearFirstForTheRejectedRowsFile) {
  // The text a value of a date column goes into the rejected-rows file as:
  // the date the column reads it as, year first, with the time as the value
  // has it, so that the file loads again without the column's format.
  TDateFormatParser parser(TFormatSettings::Iso());
  struct TCase {
    const char* Value;
    const char* Format;
    const char* Text;  // nullptr: the column reads no date (the value stays as written)
  };
  const TCase cases[] = {
      {"02-01-1980", "dd-mm-yyyy", "1980-01-02"},
      {"05/03/2024", "dd/mm/yyyy", "2024-03-05"},
      {"03/05/2024", "mm/dd/yyyy", "2024-03-05"},
      {"05.03.2024 14:07:09", "dd.mm.yyyy hh24:mi:ss", "2024-03-05 14:07:09"},
      {"03/05/24 02:07:09 PM", "mm/dd/yy hh:mi:ss AM", "2024-03-05 14:07:09"},
      {"05 Mar 2024 14:07:09:250", "dd mon yyyy hh24:mi:ss:fff", "2024-03-05 14:07:09.250"},
      {"Tue, 05 Mar 2024", "dy, dd mon yyyy", "2024-03-05"},
      {"2024-03-05T14:07:09.250000", "yyyy-mm-ddThh24:mi:ss.ffffff", "2024-03-05 14:07:09.250000"},
      {"45356", "Excel Date", "2024-03-05"},
      {"45356.588301505", "Excel DateTime", "2024-03-05 14:07:09.250"},
      {"05.03.2024", "detect per record", "2024-03-05"},
      {"2024-03-05 14:07:09", "", "2024-03-05 14:07:09"},
      {" 2024-03-05 ", "Auto Detect", "2024-03-05"},
      {"5 Mar 2024", "", "2024-03-05"},
      {"2024-03-05 10:11:12", "yyyy-mm-dd", "2024-03-05 10:11:12"},
      // No date the column reads: refused by the load itself, kept as written.
      {"05/03/2024", "", nullptr},
      {"2024-03-05", "dd-mm-yyyy", nullptr},
      {"31/02/2024", "dd/mm/yyyy", nullptr},
      {"05-MAR-24", "DD-MON-RR", nullptr},
      {"12:30", "", nullptr},
      {"", "", nullptr},
      {"soon", "dd-mm-yyyy", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("[") + c.Format + "] " + c.Value);
    std::string text = "untouched";
    const bool read = parser.YearFirstValueText(c.Value, c.Format, TDateOrder::Unknown, text);
    ASSERT_EQ(read, c.Text != nullptr) << text;
    if (read) {
      EXPECT_EQ(text, c.Text);
    }
  }
  // The source's own order of day and month reads what the settings would not.
  std::string text;
  ASSERT_TRUE(parser.YearFirstValueText("05/03/2024", "", TDateOrder::DayMonthYear, text));
  EXPECT_EQ(text, "2024-03-05");
}
}  // namespace

// A date cell goes to a field of any format as the date it holds: in the
// format where that holds the whole of it, else year first; and the
// program reads that text back under the format, for a field the database
// takes as it is, as that very date (the day of it for a field of days).
TEST(DateFormatParser, ADateCellGoesAsTheDateItHoldsUnderEveryFormat) {
  TDateFormatParser parser(TFormatSettings::Iso());
  TDateTime stamp = 0, whole = 0;
  ASSERT_TRUE(TryEncodeDateTime(2024, 3, 5, 14, 7, 9, 250, stamp));
  ASSERT_TRUE(TryEncodeDateTime(2024, 3, 5, 14, 7, 9, 0, whole));
  const TDateTime early = EncodeDate(1850, 9, 18) + 0.5;  // as a workbook's serial counts: before 1899-12-30 too
  const TDateTime day = EncodeDate(2024, 11, 17);
  struct TCase {
    TDateTime Value;
    const char* Format;
    bool DateOnly;
    const char* Text;
  };
  const TCase cases[] = {
      {day, "dd.mm.yyyy", false, "17.11.2024"},
      {day, "DD.MM.YYYY", false, "17.11.2024"},  // the codes in any letter case
      {stamp, "dd.mm.yyyy", true, "05.03.2024"},
      {stamp, "dd.mm.yyyy", false, "2024-03-05 14:07:09.250"},
      {stamp, "dd.mm.yyyy hh24:mi:ss", false, "2024-03-05 14:07:09.250"},
      {whole, "dd.mm.yyyy hh24:mi:ss", false, "05.03.2024 14:07:09"},
      {whole, "dd.mm.yyyy hh24:mi", false, "2024-03-05 14:07:09"},
      {whole, "mm/dd/yyyy hh:mi:ss AM", false, "03/05/2024 02:07:09 PM"},
      {stamp, "dd mon yyyy hh24:mi:ss:fff", false, "05 Mar 2024 14:07:09:250"},
      {early, "dd.mm.yy", false, "1850-09-18 12:00:00"},
      {early, "dd.mm.yy", true, "1850-09-18"},
      {day, "dd.mm.yy", false, "17.11.24"},
      {day, "yyyy-mm", false, "2024-11-17"},
      {day, "dd.mm.yyyy hh24:mi:ssTZR", false, "2024-11-17"},
      {stamp, "Excel DateTime", false, "2024-03-05 14:07:09.250"},
      {early, "Excel Date", false, "1850-09-18 12:00:00"},
      {stamp, "ISODate", false, "2024-03-05 14:07:09.250"},
      {stamp, "", false, "2024-03-05 14:07:09.250"},
  };
  const TDateFormatParser::TDateField stored{false, false, false}, storedDay{false, true, false};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("[") + c.Format + "] " + DateTimeText(c.Value));
    std::string text;
    ASSERT_TRUE(parser.CellDateText(c.Value, c.Format, c.DateOnly, text));
    EXPECT_EQ(text, c.Text);
    std::string back;
    ASSERT_TRUE(YearFirstDateText(c.Value, c.DateOnly, back));
    // As the writer hands it to a database that takes the text as it is:
    // year first, from the format's text where the program reads one.
    std::string read = parser.PrepareDateValue(text, c.Format, c.DateOnly ? storedDay : stored, "d");
    if (!(read.size() > 4 && read[4] == '-')) {
      ASSERT_TRUE(parser.YearFirstValueText(text, c.Format, TDateOrder::Unknown, read));
    }
    TDateTextValue value;
    std::string readBack;
    ASSERT_TRUE(ReadDateText(read, TFormatSettings::Iso(), false, readBack, &value)) << read;
    EXPECT_EQ(c.DateOnly ? readBack.substr(0, 10) : DateTimeText(value.Value),
              c.DateOnly ? back : DateTimeText(c.Value));
  }
  std::string text;
  EXPECT_FALSE(parser.CellDateText(0.5, "dd.mm.yyyy", false, text));  // a time alone has no day
}

// A time cell goes to a time field as the time of day it holds: in the
// field's format where that holds the whole of it, else as the program
// writes a time; under a format a conversion reads, that text goes in the
// layout of the conversion's format, which holds it whole.
TEST(DateFormatParser, ATimeCellGoesAsTheTimeItHoldsUnderEveryFormat) {
  TDateFormatParser parser(TFormatSettings::Iso());
  const TDateTime withMs = (14 * 3600 + 30 * 60 + 45.123) / 86400, quarter = (9 * 60 + 15) / 1440.0;
  const struct {
    TDateTime Value;
    const char* Format;
    const char* Text;
    const char* Converted;  // what a conversion by the format is handed
  } cases[] = {
      {quarter, "hh24:mi", "09:15", "09:15"},
      {withMs, "hh24:mi", "14:30:45.123", "14:30:45.123000"},
      {withMs, "hh24:mi:ss:fff", "14:30:45:123", "14:30:45:123"},
      {quarter, "hh:mi AM", "09:15 AM", "09:15 AM"},
      {quarter, "yyyy-mm-dd hh24:mi", "1899-12-30 09:15", "1899-12-30 09:15"},
      {withMs, "yyyy-mm-dd hh24:mi", "14:30:45.123", "1899-12-30 14:30:45.123000"},
      {withMs, "Excel Time", "14:30:45.123", "14:30:45.123000"},
      {withMs, "", "14:30:45.123", "14:30:45.123"},
  };
  TDateFormatParser::TDateField time{true, false, true};
  time.Type = ftTime;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Format);
    std::string text;
    ASSERT_TRUE(parser.CellTimeText(c.Value, false, c.Format, text));
    EXPECT_EQ(text, c.Text);
    EXPECT_EQ(parser.PrepareDateValue(text, c.Format, time, "t"), c.Converted);
  }
}

// A field of dates takes no time alone of a format without a date (one
// "auto detect" finds in a column of times, "Excel Time", "detect per
// record" of a time): a conversion would make up its day. A time field
// takes it.
TEST(DateFormatParser, AFieldOfDatesTakesNoTimeOfAFormatWithoutADate) {
  TDateFormatParser parser(TFormatSettings::Iso());
  TDateFormatParser::TDateField stamp{false, false, true}, time{true, false, true};
  stamp.Type = ftTimeStamp;
  time.Type = ftTime;
  const std::string refused = "is not a date for the field d: it is a time of day without a date";
  const std::pair<const char*, const char*> cases[] = {
      {"14:30:00", "hh24:mi:ss"}, {"14:30", "hh24:mi"}, {"0.5", "Excel Time"}, {"14:30:00", "detect per record"}};
  for (const auto& [value, format] : cases) {
    SCOPED_TRACE(std::string(value) + " of " + format);
    const std::string error = ErrorOf<EConvertError>([&] { parser.PrepareDateValue(value, format, stamp, "d"); });
    EXPECT_NE(error.find(refused), std::string::npos) << error;
    EXPECT_EQ(ErrorOf<EConvertError>([&] { parser.PrepareDateValue(value, format, time, "d"); }), "(no error)");
  }
  // A date of a format with a date is one, whatever time it holds.
  EXPECT_EQ(parser.PrepareDateValue("05.03.2024 14:30", "dd.mm.yyyy hh24:mi", stamp, "d"), "05.03.2024 14:30");
}
