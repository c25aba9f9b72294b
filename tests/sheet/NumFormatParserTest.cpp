// The number-format scanner, section classification, the format list and
// the currency registry.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/SysUtils.h"
#include "sheet/CurrencyRegistry.h"
#include "sheet/NumFormat.h"
#include "sheet/NumFormatParser.h"
#include "sheet/NumFormatRender.h"

namespace {

// Names for element kinds, indexed by Kind, so the order must follow the kinds' values.
const char* const TokenNames[] = {
    "General", "Text", "GroupSep", "DecimalSep", "Year", "Month", "Day", "Hour", "Minute", "Second",
    "Milliseconds", "AmPm", "MonthOrMinute", "DateTimeSep", "Sign", "SignBracket", "IntOptional", "IntZero",
    "IntSpace", "IntGrouped", "DecZero", "DecOptional", "DecSpace", "ExpChar", "ExpSign", "ExpDigits", "Percent",
    "Scale", "FractionBar", "NumOptional", "NumSpace", "NumZero", "DenOptional", "DenSpace", "DenZero", "DenFixed",
    "Currency", "Locale", "Color", "Condition", "Space", "Escaped", "Fill", "CharWidth", "TextAt", "Era", "EraYear",
    "Weekday"};
// Ties the table's length to feWeekday + 1, the kind given the last name. If that value changes,
// the build fails until the table matches.
static_assert(std::size(TokenNames) == feWeekday + 1);

// The elements of every section: Kind(IntValue)'Text'{FloatValue} with the
// parts that are set; sections separated by " | ".
std::string Describe(const TsNumFormatSections& sections) {
  std::string out;
  for (size_t s = 0; s < sections.size(); ++s) {
    if (s > 0) out += " | ";
    bool first = true;
    for (const auto& e : sections[s].Elements) {
      if (!first) out += ' ';
      first = false;
      // IntValue shows only when non-zero, so "#,###" prints IntGrouped with no count. A
      // condition's FloatValue prints with %g, giving {100} and {-1.5}.
      out += TokenNames[e.Kind];
      if (e.IntValue != 0) out += Format("(%d)", e.IntValue);
      // (a resolved month or minute keeps its letter: not shown)
      if (!e.TextValue.empty() && e.Kind != feMonth && e.Kind != feMinute) out += "'" + e.TextValue + "'";
      if (e.Kind == feCondition) out += Format("{%g}", e.FloatValue);
    }
  }
  return out;
}

// Scans with the ISO settings. Under them, '/', '.' and ':' between date or time parts are
// DateTimeSep in these cases, while '-' stays Text.
std::string Describe(std::string_view format) {
  TsNumFormatParser p(format, TFormatSettings::Iso());
  return Describe(p.Sections());
}

}  // namespace

TEST(NumFormatParser, Elements) {
  // IntGrouped(n) and IntZero(n) count the '0' placeholders, so "#,##0" gives 1 and "0,000" gives
  // 4. Commas right after the last digit are Scale, one per comma ("0,," is Scale(2)), not
  // grouping.
  const struct {
    const char* Format;
    // Colours are stored with red in the low byte: Red is 255 (0x0000FF), Yellow 65535 (0x00FFFF)
    // and Magenta 16711935 (0xFF00FF). [ColorN] keeps N itself.
    const char* Elements;
  } cases[] = {
      {"", "General"},
      {"General", "General"},
      {"general", "General"},
      {"#,##0.00", "IntGrouped(1)',' DecimalSep'.' DecZero(2)"},
      {"#,###", "IntGrouped','"},
      {"#,#00", "IntGrouped(2)','"},
      {"#,000", "IntGrouped(3)','"},
      {"0,,", "IntZero(1) Scale(2)','"},
      {"#,##0,", "IntGrouped(1)',' Scale(1)','"},
      {"0.0,,", "IntZero(1) DecimalSep'.' DecZero(1) Scale(2)','"},
      {"# ?/4", "IntOptional(1) Space' ' NumSpace(1) FractionBar'/' DenFixed(4)"},
      {"# ?/4;0", "IntOptional(1) Space' ' NumSpace(1) FractionBar'/' DenFixed(4) | IntZero(1)"},
      {"# ?\?/??", "IntOptional(1) Space' ' NumSpace(2) FractionBar'/' DenSpace(2)"},
      {"0/#", "NumZero(1) FractionBar'/' DenOptional(1)"},
      {"0.00E+00", "IntZero(1) DecimalSep'.' DecZero(2) ExpChar'E' ExpSign'+' ExpDigits(2)"},
      // '#' and '?' digits of an exponent count as its digits.
      {"#.##E+##", "IntOptional(1) DecimalSep'.' DecOptional(2) ExpChar'E' ExpSign'+' ExpDigits(2)"},
      {"0E-?0#", "IntZero(1) ExpChar'E' ExpSign'-' ExpDigits(3)"},
      {"##0.0e-0", "IntOptional(2) IntZero(1) DecimalSep'.' DecZero(1) ExpChar'e' ExpSign'-' ExpDigits(1)"},
      {"0.0#?", "IntZero(1) DecimalSep'.' DecZero(1) DecOptional(1) DecSpace(1)"},
      {"hh:mm:ss.000",
       "Hour(2) DateTimeSep':' Minute(2) DateTimeSep':' Second(2) DecimalSep'.' Milliseconds(3)"},
      {"h:mm AM/PM", "Hour(1)'AM' DateTimeSep':' Minute(2) Space' ' AmPm'AM/PM'"},
      // Any marker of the section, also one before the hour, makes 12-hour hours.
      {"AM/PM h", "AmPm'AM/PM' Space' ' Hour(1)'AM'"},
      {"h \"h\" AM/PM;hh", "Hour(1)'AM' Space' ' Text'h' Space' ' AmPm'AM/PM' | Hour(2)"},
      {"[h] AM/PM", "Hour(-1) Space' ' AmPm'AM/PM'"},
      {"AM/PM", "AmPm'AM/PM'"},
      {"aa", "AmPm'aa'"},
      {"aaaaa", "AmPm'aaaaa'"},
      // Numeral tags add nothing: the rest of the format shows.
      {"[DBNum1]0", "IntZero(1)"},
      {"[dbnum4][$-411]yyyy", "Locale'411' Year(4)"},
      {"[h]:mm:ss", "Hour(-1) DateTimeSep':' Minute(2) DateTimeSep':' Second(2)"},
      {"[mm]:ss", "Minute(-2) DateTimeSep':' Second(2)"},
      {"[ss]", "Second(-2)"},
      // The decimals of elapsed seconds, after the bracket.
      {"[ss].000", "Second(-2) DecimalSep'.' Milliseconds(3)"},
      {"[s].00\" s\"", "Second(-1) DecimalSep'.' Milliseconds(2) Text' s'"},
      {"[h].00", "Hour(-1) DecimalSep'.' DecZero(2)"},
      {"dd/mm/yyyy", "Day(2) DateTimeSep'/' Month(2) DateTimeSep'/' Year(4)"},
      {"d-mmm-yy", "Day(1) Text'-' Month(3) Text'-' Year(2)"},
      {"dd.mm.yyyy", "Day(2) DateTimeSep'.' Month(2) DateTimeSep'.' Year(4)"},
      {"mmm yyyy", "Month(3) Space' ' Year(4)"},
      {"mm", "Month(2)"},
      {"hh \\h", "Hour(2) Space' ' Text'h'"},
      {"yyyy\\-mm", "Year(4) Escaped'-' Month(2)"},
      {"[Red]0.0", "Color(255) IntZero(1) DecimalSep'.' DecZero(1)"},
      {"[Magenta]0", "Color(16711935) IntZero(1)"},
      {"[Yellow]0", "Color(65535) IntZero(1)"},
      {"[Color10]0", "Color(10) IntZero(1)"},
      {"[>=100]0;0", "Condition'>='{100} IntZero(1) | IntZero(1)"},
      {"[<-1.5]0", "Condition'<'{-1.5} IntZero(1)"},
      {"[$\xE2\x82\xAC-407]#,##0", "Currency'\xE2\x82\xAC' Locale'407' IntGrouped(1)','"},
      {"[$-F800]dddd", "Locale'F800' Day(4)"},
      {"\"$\"0", "Currency'$' IntZero(1)"},
      {"\"abc\"0", "Text'abc' IntZero(1)"},
      {"0;;@", "IntZero(1) |  | TextAt'@'"},
      {"0_);(0)", "IntZero(1) CharWidth')' | SignBracket'(' IntZero(1) SignBracket')'"},
      {"*-0", "Fill'-' IntZero(1)"},
      {"0%", "IntZero(1) Percent'%'"},
      {"+0", "Text'+' IntZero(1)"},
      {"0+", "IntZero(1) Sign'+'"},
      {"0 \xC3\xA4", "IntZero(1) Space' ' Text'\xC3\xA4'"},
      {"_\xE2\x82\xAC" "0", "CharWidth'\xE2\x82\xAC' IntZero(1)"},
      {"0 k5", "IntZero(1) Space' ' Text'k' Text'5'"},
      // Grouping commas between any integer placeholders make one grouped run.
      {"##,##0", "IntGrouped(1)','"},
      {"0,000", "IntGrouped(4)','"},
      {"#,#0", "IntGrouped(1)','"},
  };
  // Negative counts mark elapsed time: [h] is Hour(-1) and [mm] is Minute(-2). An hour with 'AM'
  // text is shown in 12-hour form.
  for (const auto& c : cases) {
    TsNumFormatParser p(c.Format, TFormatSettings::Iso());
    EXPECT_EQ(p.Status(), 0) << c.Format;
    // A "$" in quotes becomes Currency because it is a registered symbol, while any other quoted
    // text stays Text. A '+' before the digits is Text and one after them is Sign, and the
    // parentheses of the negative section are SignBracket.
    EXPECT_EQ(Describe(p.Sections()), c.Elements) << c.Format;
  }
}

TEST(NumFormatParser, StatusCodes) {
  const struct {
    // One of the ps* codes; 0 means the format scanned without error.
    const char* Format;
    int Status;
    const char* Kept;  // what was scanned up to the error
  } cases[] = {
      {"[Purple]0", psErrBracket, ""},
      {"[DBNum5]0", psErrBracket, ""},
      {"[DBNum]0", psErrBracket, ""},
      {"[ColorX]0", psErrNoValidColorIndex, ""},
      {"[hh:mm]", psErrBracket, ""},
      {"[>=]0", psErrBracket, ""},
      {"[>=abc]0", psErrBracket, ""},
      {"[$USD", psErrBracket, "Currency'USD'"},
      {"[h", psErrBracket, ""},
      {"0\"abc", psErrQuoteExpected, "IntZero(1)"},
      {"Gen", psErrGeneralExpected, ""},
      {"0 Gx", psErrGeneralExpected, "IntZero(1) Space' '"},
      {"yyyy-mm-dd h:mm %", psErrMixedDateTimeNumber, nullptr},
      {"[$$]0 [$USD]", psErrMultipleCurrencySymbols, nullptr},
      {"0/0/0", psErrMultipleFracSymbols, nullptr},
      {"0E+0E+0", psErrMultipleExpChars, nullptr},
  };
  for (const auto& c : cases) {
    TsNumFormatParser p(c.Format, TFormatSettings::Iso());
    EXPECT_EQ(p.Status(), c.Status) << c.Format;
    // Cases with no Kept value check only the status.
    if (c.Kept) {
      EXPECT_EQ(Describe(p.Sections()), c.Kept) << c.Format;
    }
    // A bad format leaves its sections unclassified.
    for (const auto& s : p.Sections()) EXPECT_EQ(s.NumFormat, nfGeneral) << c.Format;
  }
}

TEST(NumFormatParser, Classification) {
  TFormatSettings fs = TFormatSettings::Iso();
  // dotted uses '.' as its date separator, so "dd.mm.yyyy" matches its short date "dd/mm/yyyy" and
  // "dddd d mmmm yyyy" matches its long date.
  TFormatSettings dotted = fs;
  dotted.ShortDateFormat = "dd/mm/yyyy";
  dotted.LongDateFormat = "dddd d mmmm yyyy";
  dotted.DateSeparator = '.';
  const struct {
    const char* Format;
    const TFormatSettings* Settings;
    TsNumberFormat Kind;  // of the first section
    int Decimals;
    TsNumberFormat Detected;  // of the whole format (parser)
  } cases[] = {
      {"General", &fs, nfGeneral, 0, nfGeneral},
      {"0.00", &fs, nfFixed, 2, nfFixed},
      {"0", &fs, nfFixed, 0, nfFixed},
      {"#,##0.00", &fs, nfFixedTh, 2, nfFixedTh},
      {"#,##0", &fs, nfFixedTh, 0, nfFixedTh},
      {"0.00E+00", &fs, nfExp, 2, nfExp},
      {"0.00%", &fs, nfPercentage, 2, nfPercentage},
      {"# ?/?", &fs, nfFraction, 0, nfFraction},
      {"# ?\?/??", &fs, nfFraction, 0, nfFraction},
      {"?/?", &fs, nfFraction, 0, nfFraction},
      {"# ?/4", &fs, nfFraction, 0, nfFraction},
      {"# #/#", &fs, nfCustom, 0, nfCustom},
      {"dd.mm.yyyy", &dotted, nfShortDate, 0, nfShortDate},
      {"yyyy/mm/dd", &fs, nfShortDate, 0, nfShortDate},
      {"dd.mm.yyyy hh:mm", &dotted, nfShortDateTime, 0, nfShortDateTime},
      {"dddd d mmmm yyyy", &dotted, nfLongDate, 0, nfLongDate},
      // Literal text ('-', ',') is composed in quotes: never a standard date.
      {"yyyy-mm-dd", &fs, nfCustom, 0, nfCustom},
      {"dddd, mmmm d, yyyy", &fs, nfCustom, 0, nfCustom},
      {"hh:mm", &fs, nfShortTime, 0, nfShortTime},
      {"hh:mm:ss", &fs, nfLongTime, 0, nfLongTime},
      {"hh:mm AM/PM", &fs, nfShortTimeAM, 0, nfShortTimeAM},
      {"hh:mm:ss AM/PM", &fs, nfLongTimeAM, 0, nfLongTimeAM},
      {"mmm/dd", &fs, nfDayMonth, 0, nfDayMonth},
      {"yyyy/mmm", &fs, nfMonthYear, 0, nfMonthYear},
      {"dd/mmm", &dotted, nfDayMonth, 0, nfDayMonth},
      {"dd.mmm", &dotted, nfDayMonth, 0, nfDayMonth},
      {"mmm.yyyy", &dotted, nfMonthYear, 0, nfMonthYear},
      {"[h]:mm:ss", &fs, nfTimeInterval, 0, nfTimeInterval},
      {"hh:mm:ss.000", &fs, nfCustom, 3, nfCustom},
      // The parser calls a currency format a currency only with sections that agree.
      {"#,##0 [$\xE2\x82\xAC]", &fs, nfCurrency, 0, nfCustom},
      {"[$$]#,##0.00;-[$$]#,##0.00", &fs, nfCurrency, 2, nfCurrency},
      {"#,##0 [$\xE2\x82\xAC];[Red]-#,##0 [$\xE2\x82\xAC]", &fs, nfCurrencyRed, 0, nfCustom},
      {"0.0%;0", &fs, nfCustom, 1, nfCustom},
      {"@", &fs, nfText, 0, nfText},
      {"0;@", &fs, nfCustom, 0, nfCustom},
      {"\"x\"@", &fs, nfText, 0, nfText},
  };
  for (const auto& c : cases) {
    TsNumFormatParser p(c.Format, *c.Settings);
    ASSERT_EQ(p.Status(), 0) << c.Format;
    EXPECT_EQ(p.Sections()[0].NumFormat, c.Kind) << c.Format;
    EXPECT_EQ(p.Sections()[0].Decimals, c.Decimals) << c.Format;
    // The section kind and the kind of the whole format can differ: a single euro section is
    // nfCurrency, but the format as a whole is nfCustom. "hh:mm:ss.000" is custom yet keeps 3
    // decimals, and "# #/#" is custom where "# ?/?" is a fraction.
    EXPECT_EQ(p.DetectedKind(), c.Detected) << c.Format;
  }
}

TEST(NumFormatParser, SectionDetails) {
  // Three sections: a positive and a negative section, each with a euro sign and thousands
  // separator and the negative one red, then a plain zero section.
  TsNumFormatParser p("#,##0.00 [$\xE2\x82\xAC];[Red]-#,##0.00 [$\xE2\x82\xAC];0", TFormatSettings::Iso());
  ASSERT_EQ(p.SectionCount(), 3);
  TsNumFormatSection s = p.SectionAt(1);
  EXPECT_EQ(s.Kinds, (TsNumFormatKinds{skCurrency, skColor, skThousands}));
  EXPECT_EQ(s.CurrencySymbol, "\xE2\x82\xAC");
  // 0x0000FF is red, with red in the low byte.
  EXPECT_EQ(s.Color, 0x0000FFu);
  EXPECT_EQ(s.NumFormat, nfCurrencyRed);
  // The red negative section makes the plain currency section red.
  EXPECT_EQ(p.SectionAt(0).NumFormat, nfCurrencyRed);

  TsNumFormatParser f("00 ?\?/16", TFormatSettings::Iso());
  s = f.SectionAt(0);
  EXPECT_EQ(s.Kinds, TsNumFormatKinds{skFraction});
  EXPECT_EQ(s.FracInt, 2);
  EXPECT_EQ(s.FracNumerator, 2);
  // The fixed denominator 16 is held negated, as -16. FracNumerator 2 counts the two '?', while
  // FracInt 2 and MinIntDigits 2 count the two '0's.
  EXPECT_EQ(s.FracDenominator, -16);
  EXPECT_EQ(s.MinIntDigits, 2);

  TsNumFormatParser k("#,##0.0,,%", TFormatSettings::Iso());
  s = k.SectionAt(0);
  EXPECT_EQ(s.Kinds, (TsNumFormatKinds{skThousands, skScale, skPercent}));
  // The two scaling commas divide by 1000 each, giving 1E-6. The percent's factor of 100 is not
  // part of Factor.
  EXPECT_DOUBLE_EQ(s.Factor, 1E-6);

  TsNumFormatParser t("[h]:mm:ss.00", TFormatSettings::Iso());
  EXPECT_EQ(t.SectionAt(0).Kinds, (TsNumFormatKinds{skTime, skTimeInterval}));
  // Decimals counts the ".00" after the elapsed seconds.
  EXPECT_EQ(t.SectionAt(0).Decimals, 2);
  EXPECT_TRUE(t.HasTimeSection());
  EXPECT_TRUE(t.HasDateTimeSection());

  TsNumFormatParser d("0;yyyy", TFormatSettings::Iso());
  // A date section anywhere, here the second, makes HasDateTimeSection true. With no time element,
  // HasTimeSection stays false.
  EXPECT_TRUE(d.HasDateTimeSection());
  EXPECT_FALSE(d.HasTimeSection());
}

// A month-or-minute run becomes a minute next to hours or seconds and a
// month otherwise.
TEST(NumFormatParser, MonthOrMinute) {
  const struct {
    const char* Format;
    const char* Elements;
  } cases[] = {
      {"mm:ss", "Minute(2) DateTimeSep':' Second(2)"},
      {"h:mm", "Hour(1) DateTimeSep':' Minute(2)"},
      {"mmm yyyy", "Month(3) Space' ' Year(4)"},
      {"d mm", "Day(1) Space' ' Month(2)"},
      {"mm", "Month(2)"},
      {"yyyy-mm-dd hh:mm", "Year(4) Text'-' Month(2) Text'-' Day(2) Space' ' Hour(2) DateTimeSep':' Minute(2)"},
      {"nn:ss", "Minute(2) DateTimeSep':' Second(2)"},
      // A name is always the month; a run is decided by its nearest neighbour,
      // another run included.
      {"d-mmm mm:ss", "Day(1) Text'-' Month(3) Space' ' Minute(2) DateTimeSep':' Second(2)"},
      {"d-mm mm:ss", "Day(1) Text'-' Month(2) Space' ' Minute(2) DateTimeSep':' Second(2)"},
      {"ddd d-mmm mm:ss", "Day(3) Space' ' Day(1) Text'-' Month(3) Space' ' Minute(2) DateTimeSep':' Second(2)"},
      {"d nn", "Day(1) Space' ' Minute(2)"},
      // A name beside an hour or a second is the month all the same.
      {"h mmm", "Hour(1) Space' ' Month(3)"},
      {"mmm ss", "Month(3) Space' ' Second(2)"},
      {"hh:mm mmm", "Hour(2) DateTimeSep':' Minute(2) Space' ' Month(3)"},
      {"mmmm s", "Month(4) Space' ' Second(1)"},
      // East Asian eras, their years and AM/PM words.
      {"[$-411]ge.m.d", "Locale'411' Era(1) EraYear(1)'e' DateTimeSep'.' Month(1) DateTimeSep'.' Day(1)"},
      {"[$-404]e/m/d", "Locale'404' EraYear(1)'e' DateTimeSep'/' Month(1) DateTimeSep'/' Day(1)"},
      {"[$-ja-JP-x-gannen]ge", "Locale'ja-JP-x-gannen' Era(1) EraYear(1)'e'"},
      // Japanese weekdays.
      {"[$-411]m/d(aaa)",
       "Locale'411' Month(1) DateTimeSep'/' Day(1) SignBracket'(' Weekday(3) SignBracket')'"},
      {"aaaa h:mm", "Weekday(4) Space' ' Hour(1) DateTimeSep':' Minute(2)"},
      {"d/m/bb", "Day(1) DateTimeSep'/' Month(1) DateTimeSep'/' EraYear(2)'b'"},
      {"\u4E0A\u5348/\u4E0B\u5348h\"\u65F6\"mm",
       "AmPm'\u4E0A\u5348/\u4E0B\u5348' Hour(1)'AM' Text'\u65F6' Minute(2)"},
  };
  // Describe shows the resolved kind, so Month or Minute appears where a run could be either. In
  // "d-mm mm:ss" the first run's nearest neighbour is the day, so it is Month, while the second
  // sits beside the seconds, so it is Minute.
  for (const auto& c : cases) EXPECT_EQ(Describe(c.Format), c.Elements) << c.Format;
  TsNumFormatParser lone("mm", TFormatSettings::Iso());
  // A lone "mm" with nothing beside it is a month, and its section is marked as a date.
  EXPECT_TRUE(lone.SectionAt(0).Kinds.Contains(skDate));
}

TEST(NumFormatParser, ComposeFormatString) {
  const struct {
    const char* Format;
    // Composing normalises the text: colour names are lower-cased ("[red]"), the locale of a
    // currency tag is dropped ("[$€-407]" becomes "[$€]"), grouping is shortened ("##,##0" becomes
    // "#,##0"), and an empty format is written as General.
    const char* Composed;
  } cases[] = {
      {"#,##0.00;[Red](#,##0.00)", "#,##0.00;[red](#,##0.00)"},
      {"0.00E+00", "0.00E+00"},
      {"# ?/4", "# ?/4"},
      {"[h]:mm:ss", "[h]:mm:ss"},
      {"hh:mm AM/PM", "hh:mm AM/PM"},
      {"[$\xE2\x82\xAC-407] 0", "[$\xE2\x82\xAC] 0"},
      {"[Color10]0", "[Color10]0"},
      {"0 \"items\"", "0 \"items\""},
      {"0,,", "0,,"},
      {"0,000", "0,000"},
      {"##,##0", "#,##0"},
      {"General;@", "General;@"},
      {"yyyy\\-mm", "yyyy\\-mm"},
      {"", "General"},
  };
  for (const auto& c : cases) {
    TsNumFormatParser p(c.Format, TFormatSettings::Iso());
    EXPECT_EQ(p.FormatString(), c.Composed) << c.Format;
    TsNumFormatParams params;
    // Params built from the sections alone compose the same string as the parser does.
    params.Sections = p.Sections();
    EXPECT_EQ(params.ComposeFormatString(), c.Composed) << c.Format;
  }
}

TEST(NumFormatList, KeepsOneEntryPerDistinctFormat) {
  // true makes the list own the params it creates, as ItemClassAndOwnership checks.
  TsNumFormatList list(TFormatSettings::Iso(), true);
  int a = list.AddFormatString("0.00");
  int b = list.AddFormatString("#,##0");
  // Indices are handed out from 0 in the order of first registration.
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(list.AddFormatString("0.00"), a);
  // Case and composed spelling do not make a new entry; the operator of a
  // condition does.
  EXPECT_EQ(list.AddFormatString("GENERAL"), list.AddFormatString("General"));
  int gt = list.AddFormatString("[>100]0;0.0");
  int lt = list.AddFormatString("[<100]0;0.0");
  EXPECT_NE(gt, lt);
  EXPECT_NE(list.AddFormatString("# ?/4"), list.AddFormatString("# ?/8"));
  EXPECT_NE(list.AddFormatString("[Red]0"), list.AddFormatString("[Blue]0"));
  EXPECT_NE(list.AddFormatString("0.0"), list.AddFormatString("0.00"));
  EXPECT_NE(list.AddFormatString("yyyy"), list.AddFormatString("yy"));
  // A bad format is registered all the same.
  int bad = list.AddFormatString("[Purple]0");
  // A badly scanned format still gets an entry with params.
  ASSERT_NE(list.Items(bad), nullptr);
  // ... and a number in a cell of such a format still shows its whole value.
  for (const char* format : {"[Purple]0", "Gen", "0 Gx", "0\"abc", "[DBNum1]General", "0/0/0"}) {
    const TsNumFormatParams* params = list.Items(list.AddFormatString(format));
    ASSERT_NE(params, nullptr) << format;
    EXPECT_EQ(FormatNumberByParams(1234.5, params, TFormatSettings::Iso()), "1234.5") << format;
  }
  // FindSections returns the index of the entry whose sections are equal to those given.
  EXPECT_EQ(list.FindSections(list.Items(a)->Sections), a);
  // An index outside 0 to Count() - 1 gives nullptr.
  EXPECT_EQ(list.Items(-1), nullptr);
  EXPECT_EQ(list.Items(list.Count()), nullptr);

  int count = list.Count();
  // Delete removes one entry, and Clear then empties the whole list.
  list.Delete(0);
  EXPECT_EQ(list.Count(), count - 1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

// Each distinct format string is scanned once; what is remembered must give
// what a fresh scan would after entries are deleted and after a currency
// symbol is registered.
TEST(NumFormatList, RemembersFormatStringsOnlyWhileValid) {
  TsNumFormatList list(TFormatSettings::Iso(), true);
  const int fixed = list.AddFormatString("0.00");
  const int date = list.AddFormatString("yyyy-mm-dd");
  EXPECT_EQ(list.AddFormatString("yyyy-mm-dd"), date);
  // The remembered scan result holds whether the format is valid, whether any section is a date or
  // time, and the list index of a registered format.
  const TsNumFormatList::TScanResult& scan = list.ScanFormatString("yyyy-mm-dd");
  EXPECT_TRUE(scan.Valid);
  EXPECT_TRUE(scan.HasDateTimeSection);
  EXPECT_EQ(scan.Index, date);
  // Scanning alone registers nothing.
  const int count = list.Count();
  EXPECT_FALSE(list.ScanFormatString("[Purple]0").Valid);
  // The invalid "[Purple]0" has not been added to this list, so its Index is -1.
  EXPECT_EQ(list.ScanFormatString("[Purple]0").Index, -1);
  EXPECT_EQ(list.Count(), count);

  // The entries after a deleted one move down a place.
  list.Delete(fixed);
  // Deleting index 0 moves "yyyy-mm-dd" from 1 to 0, and the remembered index follows the move.
  EXPECT_EQ(list.AddFormatString("yyyy-mm-dd"), date - 1);
  const int again = list.AddFormatString("0.00");
  // A format added again after its deletion goes to the end of the list.
  EXPECT_EQ(again, list.Count() - 1);
  list.Clear();
  // After Clear, numbering starts from 0 again.
  EXPECT_EQ(list.AddFormatString("yyyy-mm-dd"), 0);

  // A quoted text becomes a currency symbol once it is registered.
  const std::string format = "#,##0.00 \"Qq\"";
  const TsNumFormatParams* before = list.Items(list.AddFormatString(format));
  ASSERT_NE(before, nullptr);
  EXPECT_FALSE(before->Sections[0].Kinds.Contains(skCurrency));
  // RegisterCurrency is a free function whose registry outlives this test, so "Qq" counts as a
  // currency from here on.
  RegisterCurrency("Qq");
  const TsNumFormatParams* after = list.Items(list.AddFormatString(format));
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(after->Sections[0].Kinds.Contains(skCurrency));
  // The format scanned after registration gets a different entry, now with a currency element.
  EXPECT_NE(before, after);
}

namespace {
// Counts of TCountedParams constructed and destroyed; they are reset at the start of the test.
int Created = 0;
int Destroyed = 0;
class TCountedParams : public TsNumFormatParams {
public:
  TCountedParams() { ++Created; }
  ~TCountedParams() override { ++Destroyed; }
};
// The factory handed to SetItemClass, so the list creates its params through it.
TsNumFormatParams* NewCounted() { return new TCountedParams; }
}  // namespace

TEST(NumFormatList, ItemClassAndOwnership) {
  Created = Destroyed = 0;
  {
    TsNumFormatList list(TFormatSettings::Iso(), true);
    list.SetItemClass(NewCounted);
    list.AddFormatString("0");
    list.AddFormatString("0.0");
    EXPECT_NE(dynamic_cast<TCountedParams*>(list.Items(0)), nullptr);
    list.Delete(0);
    // Deleting an owned entry destroys it at once.
    EXPECT_EQ(Destroyed, 1);
  }
  // Leaving the block destroys the list and the remaining owned entry with it: two made and two
  // destroyed.
  EXPECT_EQ(Created, 2);
  EXPECT_EQ(Destroyed, 2);

  TCountedParams* kept = nullptr;
  {
    // false: the list does not own its params.
    TsNumFormatList list(TFormatSettings::Iso(), false);
    list.SetItemClass(NewCounted);
    list.AddFormatString("0");
    kept = static_cast<TCountedParams*>(list.Items(0));
  }
  EXPECT_EQ(Destroyed, 2);  // not owned: the list leaves it alone
  // The caller deletes the entry the list left alive.
  delete kept;
}

TEST(NumFormatList, DetectedKindOfParams) {
  TsNumFormatList list(TFormatSettings::Iso(), true);
  // Registers the format and asks its params for the kind that covers all of their sections.
  auto kindOf = [&](const char* f) { return list.Items(list.AddFormatString(f))->DetectedKind(); };
  EXPECT_EQ(kindOf("0.00"), nfFixed);
  EXPECT_EQ(kindOf("#,##0 [$\xE2\x82\xAC];[Red]-#,##0 [$\xE2\x82\xAC]"), nfCurrencyRed);
  EXPECT_EQ(kindOf("[$$]#,##0;-[$$]#,##0;[$$]0"), nfCurrency);
  // Two plain sections that make no known kind give nfCustom, and params with no sections give
  // nfGeneral.
  EXPECT_EQ(kindOf("0;-0"), nfCustom);
  TsNumFormatParams empty;
  EXPECT_EQ(empty.DetectedKind(), nfGeneral);
}

TEST(NumFormatList, FormatPredicates) {
  TsNumFormatList list(TFormatSettings::Iso(), true);
  auto at = [&](const char* f) { return list.Items(list.AddFormatString(f)); };
  EXPECT_TRUE(IsDateOrTimeFormat(at("yyyy-mm-dd")));
  EXPECT_TRUE(IsDateOrTimeFormat(at("hh:mm")));
  EXPECT_FALSE(IsDateOrTimeFormat(at("0.00")));
  // A null params pointer is answered with false.
  EXPECT_FALSE(IsDateOrTimeFormat(nullptr));
  EXPECT_TRUE(IsTimeOnlyFormat(at("hh:mm")));
  EXPECT_FALSE(IsTimeOnlyFormat(at("yyyy-mm-dd hh:mm")));
  // A marker alone shows the half of the day; a weekday is a date.
  EXPECT_TRUE(IsTimeOnlyFormat(at("AM/PM")));
  EXPECT_TRUE(IsTimeOnlyFormat(at("A/P")));
  // A single "a" after a number is no AM/PM marker. "aaa" is a weekday, which makes the format a
  // date but not time-only.
  EXPECT_FALSE(IsDateOrTimeFormat(at("0 a")));
  EXPECT_TRUE(IsDateOrTimeFormat(at("aaa")));
  EXPECT_FALSE(IsTimeOnlyFormat(at("aaa")));
  EXPECT_TRUE(IsTimeIntervalFormat(at("[h]:mm")));
  EXPECT_FALSE(IsTimeIntervalFormat(at("h:mm")));
  EXPECT_TRUE(IsTextFormat(at("@")));
  EXPECT_FALSE(IsTextFormat(at("0;@")));
  EXPECT_FALSE(IsTextFormat(nullptr));
  // IsDateTimeFormatString scans the text itself, and a date in any section counts.
  EXPECT_TRUE(IsDateTimeFormatString("0;dd/mm"));
  EXPECT_FALSE(IsDateTimeFormatString("0.00"));
  EXPECT_TRUE(IsCurrencyKind(nfCurrencyRed));
  EXPECT_FALSE(IsCurrencyKind(nfFixed));
  EXPECT_TRUE(IsDateTimeKind(nfShortDateTime));
  EXPECT_TRUE(IsDateTimeKind(nfTimeInterval));
  EXPECT_FALSE(IsDateTimeKind(nfText));
}

TEST(CurrencyRegistry, RegistersEachSymbolOnce) {
  // The registry starts with "USD" and "$", and earlier tests may have appended more symbols after
  // them.
  std::vector<std::string> start = RegisteredCurrencies();
  ASSERT_GE(start.size(), 2u);
  EXPECT_EQ(start[0], "USD");
  EXPECT_EQ(start[1], "$");
  EXPECT_TRUE(CurrencyRegistered("usd"));
  // Lookup ignores case, so "usd" is already present, and an empty symbol is ignored; the list
  // stays unchanged.
  RegisterCurrency("usd");
  RegisterCurrency("");
  EXPECT_EQ(RegisteredCurrencies(), start);

  // A new symbol is appended at the end of the registry.
  RegisterCurrency("ZQX");
  EXPECT_TRUE(CurrencyRegistered("zqx"));
  EXPECT_EQ(RegisteredCurrencies().back(), "ZQX");
  // A quoted registered symbol is a currency element of the format.
  EXPECT_EQ(Describe("\"ZQX\" 0"), "Currency'ZQX' Space' ' IntZero(1)");
  EXPECT_EQ(Describe("\"ZQY\" 0"), "Text'ZQY' Space' ' IntZero(1)");
  // Not with settings that have no currency string.
  TFormatSettings none = TFormatSettings::Iso();
  none.CurrencyString.clear();
  // With an empty CurrencyString, the registered ZQX in quotes stays Text.
  TsNumFormatParser p("\"ZQX\"0", none);
  EXPECT_EQ(Describe(p.Sections()), "Text'ZQX' IntZero(1)");
}
