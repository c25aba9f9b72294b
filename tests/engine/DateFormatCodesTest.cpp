#include <gtest/gtest.h>

#include "engine/DateFormatCodes.h"
#include "engine/DateFormatDetector.h"

// A format is read as the codes in any letter case and spelled in their
// own; what is none of them, a part given twice, hh without AM and AM
// without an hour are told, naming what is wrong.
TEST(DateFormatCodes, AFormatIsReadAsTheCodesOrToldWhatIsWrong) {
  struct TCase {
    const char* Format;
    const char* Spelling;  // or the problem
  };
  const TCase cases[] = {
      {"dd.mm.yyyy", "dd.mm.yyyy"},
      {"DD.MM.YYYY HH24:MI:SS", "dd.mm.yyyy hh24:mi:ss"},
      {"mm/dd/yy hh:mi:ss pm", "mm/dd/yy hh:mi:ss AM"},
      {"Dy, DD Mon YYYY", "dy, dd mon yyyy"},
      {"yyyy-mm-ddThh24:mi:ss.FFFFFFTZR", "yyyy-mm-ddThh24:mi:ss.ffffffTZR"},
      {"yyyy_mm_dd hh24_mi_ss", "yyyy_mm_dd hh24_mi_ss"},
      {"d.m.yyyy", "\"d\" is no code of a date format"},
      {"m/d/yyyy", "\"m\" is no code of a date format"},
      {"dd mmm yyyy", "\"m\" is no code of a date format"},
      {"yyyy-mm-dd hh:nn:ss", "\"nn\" is no code of a date format"},
      {"yyyy-mm-ddthh24:mi:ss", "\"t\" is no code of a date format"},  // T, Z, GMT and UTC as written
      {"%d.%m.%Y", "\"%\" is no code of a date format"},
      {"dd.mm.yyyy 'h'", "\"'\" is no code of a date format"},
      {"yyyy-mm-dd hh:mm:ss", "the month is given twice (\"mm\" and \"mm\")"},
      {"dd.mm.yyyy dy dd", "the day is given twice (\"dd\" and \"dd\")"},
      {"yyyy-mm-dd hh:mi:ss AM hh24", "the hour is given twice (\"hh\" and \"hh24\")"},
      {"yyyy-mm-dd hh:mi:ss", "\"hh\" is the hour of a 12-hour clock, which needs \"AM\" after it"},
      {"dd.mm.yyyy AM", "\"AM\" has no hour to go with"},
      {"-", "it has no code of a date or a time"},
  };
  for (const TCase& c : cases) {
    const TDateFormatCodes codes = ReadDateFormatCodes(c.Format);
    EXPECT_EQ(codes.Valid ? codes.Spelling : codes.Problem, c.Spelling) << c.Format;
  }
  // Every format of the detector is one of the codes, spelled as it is.
  for (const std::string& name : TDateFormatDetector::FormatNames()) {
    if (name == "ISODate" || name.starts_with("Excel")) continue;
    const TDateFormatCodes codes = ReadDateFormatCodes(name);
    EXPECT_TRUE(codes.Valid) << name << ": " << codes.Problem;
    EXPECT_EQ(codes.Spelling, name);
  }
}

// What a format written otherwise means, spelled in the codes: a
// spreadsheet's d, m, h and AM/PM (m the minute after an hour or before a
// second), a time library's nn and zzz, a database's own specifiers.
TEST(DateFormatCodes, AFormatWrittenOtherwiseIsSpelledInTheCodesItMeans) {
  const std::pair<const char*, const char*> cases[] = {
      {"d.m.yyyy", "dd.mm.yyyy"},
      {"d/m/yyyy", "dd/mm/yyyy"},
      {"m/d/yyyy", "mm/dd/yyyy"},
      {"yyyy-mm-dd hh:mm:ss", "yyyy-mm-dd hh24:mi:ss"},
      {"dd.mm.yyyy h:mm AM/PM", "dd.mm.yyyy hh:mi AM"},
      {"d-mmm-yy", "dd-mon-yy"},
      {"dddd, d mmmm yyyy", "dy, dd mon yyyy"},
      {"mm:ss", "mi:ss"},
      {"hh:nn:ss.zzz", "hh24:mi:ss.fff"},
      {"hh:mm:ss.000", "hh24:mi:ss.fff"},
      {"%d.%m.%Y %H:%i", "dd.mm.yyyy hh24:mi"},
      {"YYYY-MM-DD HH24:MI:SS.US", "yyyy-mm-dd hh24:mi:ss.ffffff"},
      {"DD-MON-RR HH12:MI AM", "dd-mon-yy hh:mi AM"},
      // Nothing the codes can say: no spelling.
      {"dd.mm.yyyy dd", ""},
      {"c", ""},
      {"yyyy-mm-dd \"at\" hh:mm", ""},
  };
  for (const auto& [format, spelling] : cases) EXPECT_EQ(DateFormatInCodes(format), spelling) << format;
}

// The refusal says what is wrong, that the dates would be read otherwise,
// and the spelling that reads them; the codes where none can be told.
TEST(DateFormatCodes, TheRefusalNamesTheSpellingThatReadsTheDates) {
  EXPECT_EQ(DateFormatProblemText("d.m.yyyy", ReadDateFormatCodes("d.m.yyyy")),
            "\"d\" is no code of a date format, so its dates would be read otherwise. Write it \"dd.mm.yyyy\", which "
            "reads them.");
  EXPECT_EQ(DateFormatProblemText("yyyy-mm-dd hh:mm:ss", ReadDateFormatCodes("yyyy-mm-dd hh:mm:ss")),
            "the month is given twice (\"mm\" and \"mm\"), so its dates would be read otherwise. Write it "
            "\"yyyy-mm-dd hh24:mi:ss\", which reads them.");
  EXPECT_EQ(DateFormatProblemText("dd.mm.yyyy dd", ReadDateFormatCodes("dd.mm.yyyy dd")),
            "the day is given twice (\"dd\" and \"dd\"), so its dates would be read otherwise. Write it in the codes "
            "of a date format: yyyy, yy, mm (the month), mon, dd, dy, hh24, hh with AM, mi (the minute), ss, f for "
            "each digit of a fraction, TZR, and the separators between them.");
}

// A conversion format goes on at its end to what the field holds; a
// month right after its year goes on with its day; a format ending in
// anything but a date or time code stays as it is.
TEST(DateFormatCodes, AFormatGoesOnAtItsEndToWhatTheFieldHolds) {
  struct TCase {
    const char* Codes;
    bool WithTime, Fraction, TimeAlone;
    const char* Widened;
  };
  const TCase cases[] = {
      {"dd.mm.yyyy", false, false, false, "dd.mm.yyyy"},
      {"dd.mm.yyyy", true, false, false, "dd.mm.yyyy hh24:mi:ss"},
      {"dd.mm.yyyy", true, true, false, "dd.mm.yyyy hh24:mi:ss.ffffff"},
      {"dd.mm.yyyy hh24:mi", true, true, false, "dd.mm.yyyy hh24:mi:ss.ffffff"},
      {"dd.mm.yyyy hh24:mi:ss", true, false, false, "dd.mm.yyyy hh24:mi:ss"},
      {"dd mon yyyy hh24:mi:ss:fff", true, true, false, "dd mon yyyy hh24:mi:ss:fff"},
      {"mm/dd/yyyy hh:mi AM", true, true, false, "mm/dd/yyyy hh:mi AM"},
      {"yyyy-mm-dd hh24:mi:ssTZR", true, true, false, "yyyy-mm-dd hh24:mi:ssTZR"},
      {"yyyy-mm-ddThh24:mi:ssZ", true, true, false, "yyyy-mm-ddThh24:mi:ssZ"},
      {"yyyy-mm", false, false, false, "yyyy-mm-dd"},
      {"yyyymm", true, false, false, "yyyymmdd hh24:mi:ss"},
      {"mm/yyyy", false, false, false, "mm/yyyy"},
      {"hh24:mi", false, true, true, "hh24:mi:ss.ffffff"},
      {"hh24:mi:ss", false, true, true, "hh24:mi:ss.ffffff"},
      {"yyyy-mm", false, true, true, "yyyy-mm"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(WidenedDateFormat(c.Codes, c.WithTime, c.Fraction, c.TimeAlone), c.Widened) << c.Codes;
}

// A field of dates takes no format without a date, and none whose year,
// month or day the conversion would make up; a month of a year is its
// first day.
TEST(DateFormatCodes, AFieldOfDatesTakesNoFormatThatMakesUpPartOfItsDate) {
  const std::pair<const char*, const char*> cases[] = {
      {"dd.mm.yyyy", ""},
      {"yyyy-mm", ""},
      {"yyyymm", ""},
      {"mon dd, yy", ""},
      {"hh24:mi:ss", "it reads a time without a date"},
      {"dd.mm", "it has no year"},
      {"dd.yyyy", "it has no month"},
      {"mm/yyyy", "it has no day"},
  };
  for (const auto& [format, problem] : cases)
    EXPECT_EQ(DateFormatDatesProblem(ReadDateFormatCodes(format)).substr(0, std::string(problem).size()), problem)
        << format;
}
