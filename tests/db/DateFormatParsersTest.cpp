// The date parsers of the database kinds: Oracle's masks and conversion
// expressions in full, the other kinds' translations and value rewriting,
// the maker behind the table structure, and the table's format matcher.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/DateUtils.h"
#include "app/SysUtils.h"
#include "dac/DacQuery.h"
#include "db/ServerTargets.h"
#include "db/TestTableName.h"
#include "db/DBDateFormatParser.h"
#include "db/OracleDateFormatParser.h"
#include "db/SqlCreator.h"
#include "db/TableDateFormatMatcher.h"
#include "engine/DateFormatDetector.h"
#include "engine/DateLayoutSamples.h"
#include "engine/TableStruct.h"

namespace {

// TranslateFormat upper-cases the format's codes and rewrites the rest into Oracle's mask
// spelling. A run of f gives FF plus its length (fff to FF3, fffffff to FF7), TZR gives TZH:TZM,
// and a bare T or Z and a zone name are put in double quotes. Named layouts such as ISODate are
// only upper-cased.
TEST(OracleDateFormatParser, TranslateFormat) {
  const std::pair<const char*, const char*> cases[] = {
      {"yyyy-mm-dd hh24:mi:ss", "YYYY-MM-DD HH24:MI:SS"},
      {"yyyy-mm-dd hh24:mi:ss.fff", "YYYY-MM-DD HH24:MI:SS.FF3"},
      {"yyyy-mm-dd hh24:mi:ss.fffffff", "YYYY-MM-DD HH24:MI:SS.FF7"},
      {"yyyy-mm-ddThh24:mi:ss.fffTZR", "YYYY-MM-DD\"T\"HH24:MI:SS.FF3TZH:TZM"},
      {"yyyy-mm-ddThh24:mi:ssZ", "YYYY-MM-DD\"T\"HH24:MI:SS\"Z\""},
      {"mm/dd/yyyy hh:mi:ss AM", "MM/DD/YYYY HH:MI:SS AM"},
      {"Excel DateTime", "EXCEL DATETIME"},
      {"Excel Time", "EXCEL TIME"},
      {"ISODate", "ISODATE"},
      {"auto detect", "AUTO DETECT"},
      // Zone names are literals of the mask, which Oracle then reads.
      {"yyyy-mm-dd hh24:mi:ss UTC", "YYYY-MM-DD HH24:MI:SS \"UTC\""},
      {"dy mon dd yyyy hh24:mi:ss GMTTZR", "DY MON DD YYYY HH24:MI:SS \"GMT\"TZH:TZM"},
      // A stored mask translates to itself.
      {"YYYY-MM-DD\"T\"HH24:MI:SS", "YYYY-MM-DD\"T\"HH24:MI:SS"},
      {"YYYY-MM-DD HH24:MI:SS \"UTC\"", "YYYY-MM-DD HH24:MI:SS \"UTC\""},
  };
  TOracleDateFormatParser parser;
  // One parser serves every case, so a translation must not depend on an earlier call; the
  // streamed format names the failing case.
  for (const auto& [format, mask] : cases) EXPECT_EQ(parser.TranslateFormat(format), mask) << format;
}

// The offered list holds "Auto Detect" untranslated first, then the detector's formats as Oracle
// masks, 89 entries in all with no duplicates.
TEST(OracleDateFormatParser, OffersEveryDetectorFormatOnceTranslated) {
  TOracleDateFormatParser parser;
  const TStringList& offered = parser.GetOfferedFormats();
  // ASSERT rather than EXPECT, so a shorter list ends the test before offered[0] and offered[1]
  // are read.
  ASSERT_EQ(offered.Count(), 89);
  EXPECT_EQ(offered[0], "Auto Detect");
  // A set drops repeats, so its size equal to 89 proves no two offered masks are the same.
  EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()).size(), 89u);
  EXPECT_EQ(offered[1], parser.TranslateFormat("ISODate"));
  // The T inside UTC must stay part of the quoted zone name and not be quoted as the date-time
  // separator, which would split it into U"T"C.
  for (const std::string& mask : offered) EXPECT_EQ(mask.find("U\"T\"C"), std::string::npos) << mask;
}

// For a field that keeps no fraction, GetSqlDateFormat wraps a mask with a fraction or a zone in
// an expression instead of returning a plain mask. The value is read with the full mask, printed
// to the second by to_char and read back by TO_DATE, so the fraction is dropped. Masks without
// these, the Excel layouts and empty text come back as plain masks.
TEST(OracleDateFormatParser, GetSqlDateFormat) {
  // Template for date and date-time fields: whatever expression fills %s is printed and re-read to
  // the second.
  const std::string toDate = "TO_DATE(to_char(%s,'YYYY-MM-DD HH24:MI:SS'),'YYYY-MM-DD HH24:MI:SS')";
  // Template for timestamp fields: the zoned value is printed and re-read with six fraction
  // digits, so the offset is applied and a plain timestamp results.
  const std::string toStamp = "TO_TIMESTAMP(to_char(%s,'YYYY-MM-DD HH24:MI:SS.FF6'),'YYYY-MM-DD HH24:MI:SS.FF6')";
  // ParamName is the literal text the parser puts where the bound value goes; the T stays quoted
  // inside the mask.
  const std::string zone = "TO_TIMESTAMP_TZ(ParamName,'YYYY-MM-DD\"T\"HH24:MI:SS.FF3TZH:TZM')";
  struct TCase {
    const char* Format;
    TFieldType Type;
    std::string Expected;
  };
  // FF3 on a date-time field becomes a TO_TIMESTAMP read, cut to the second, while a timestamp
  // field keeps FF3 as its plain mask. ISODATE maps to the same zoned expression as the explicit
  // TZH:TZM mask.
  const TCase cases[] = {
      {"YYYY-MM-DD HH24:MI:SS", ftDateTime, "YYYY-MM-DD HH24:MI:SS"},
      {"yyyy-mm-dd hh24:mi:ss", ftDate, "YYYY-MM-DD HH24:MI:SS"},
      {"YYYY-MM-DD HH24:MI:SS.FF3", ftDateTime,
       Format(toDate, "TO_TIMESTAMP(ParamName,'YYYY-MM-DD HH24:MI:SS.FF3')")},
      {"YYYY-MM-DD HH24:MI:SS.FF3", ftTimeStamp, "YYYY-MM-DD HH24:MI:SS.FF3"},
      {"YYYY-MM-DD\"T\"HH24:MI:SS.FF3TZH:TZM", ftTimeStamp, Format(toStamp, zone)},
      {"YYYY-MM-DD\"T\"HH24:MI:SS.FF3TZH:TZM", ftDate, Format(toDate, zone)},
      {"ISODATE", ftDateTime, Format(toDate, zone)},
      {"EXCEL DATE", ftDate, "YYYY-MM-DD"},
      {"EXCEL DATETIME", ftDateTime, "YYYY-MM-DD HH24:MI:SS"},
      {"EXCEL TIME", ftTime, "HH24:MI:SS"},
      {"Excel Date", ftDate, "YYYY-MM-DD"},
      {"YYYY-MM-DD HH24:MI:SS \"UTC\"", ftDateTime, "YYYY-MM-DD HH24:MI:SS \"UTC\""},
      {"auto detect", ftDateTime, "AUTO DETECT"},
      {"", ftDateTime, ""},
  };
  TOracleDateFormatParser parser;
  for (const TCase& c : cases) EXPECT_EQ(parser.GetSqlDateFormat(c.Format, c.Type), c.Expected) << c.Format;
  // A quote in a mask stays inside the expression's literal.
  EXPECT_EQ(parser.GetSqlDateFormat("YYYY-MM-DD HH24:MI:SS.FF3'", ftTimeStamp), "YYYY-MM-DD HH24:MI:SS.FF3'");
  // Inside the generated literal a single quote of the mask is doubled (FF3' becomes FF3''), so
  // the literal still ends where the expression expects. The plain mask returned for the timestamp
  // field keeps it single.
  EXPECT_EQ(parser.GetSqlDateFormat("YYYY-MM-DD HH24:MI:SS.FF3'", ftDate),
            Format(toDate, "TO_TIMESTAMP(ParamName,'YYYY-MM-DD HH24:MI:SS.FF3''')"));
}

// NormalizeDateText cuts a fraction to six digits (1234567 to 123456) and keeps a zone offset or
// word. It turns an Excel serial into a date, where 45000.5 is 2023-03-15 plus half a day, giving
// 12:00:00. It takes the text out of an ISODate("...") wrapper, and empty text stays empty.
TEST(OracleDateFormatParser, NormalizeDateText) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"2024-05-06 13:45:10.1234567", "YYYY-MM-DD HH24:MI:SS.FF7", "2024-05-06 13:45:10.123456"},
      {"2024-05-06 13:45:10.1234567 +02:00", "YYYY-MM-DD HH24:MI:SS.FF7 TZH:TZM", "2024-05-06 13:45:10.123456 +02:00"},
      {"2024-05-06 13:45:10", "YYYY-MM-DD HH24:MI:SS", "2024-05-06 13:45:10"},
      {"2024-05-06 13:45:10 UTC", "YYYY-MM-DD HH24:MI:SS \"UTC\"", "2024-05-06 13:45:10 UTC"},
      {"45000", "EXCEL DATE", "2023-03-15"},
      {"45000.5", "EXCEL DATETIME", "2023-03-15 12:00:00"},
      {"ISODate(\"2024-05-06T13:45:10.123+0200\")", "ISODATE", "2024-05-06T13:45:10.123+0200"},
      {"", "YYYY-MM-DD", ""},
  };
  TOracleDateFormatParser parser;
  for (const auto& [value, format, expected] : cases)
    EXPECT_EQ(parser.NormalizeDateText(value, format), expected) << value;
}

// The word sysdate, in any letter case and with or without a format, is replaced by the current
// date-time.
TEST(OracleDateFormatParser, SysdateBecomesTheCurrentTime) {
  TOracleDateFormatParser parser;
  // regex_match must cover the whole text, so the result has seconds and no fraction or zone.
  const std::regex layout(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
  for (const char* format : {"YYYY-MM-DD HH24:MI:SS", ""}) {
    for (const char* value : {"sysdate", "SYSDATE", "SysDate"}) {
      // Captured before the call, so its date can be compared with the text that call produces.
      TDateTime before = Now();
      std::string text = parser.NormalizeDateText(value, format);
      EXPECT_TRUE(std::regex_match(text, layout)) << format << ": " << text;
      // Only the first ten characters, the date, are compared, since the seconds of the result
      // need not equal those of before.
      EXPECT_EQ(text.substr(0, 10), FormatDateTime("yyyy-mm-dd", before).substr(0, 10)) << text;
    }
  }
}

// One row per kind and detector-style format, with the expected translation and the mask
// GetSqlDateFormat gives for it.
struct TKindCase {
  // Kind is the name NewDBDateFormatParser picks a parser by.
  const char* Kind;
  const char* Format;
  const char* Translated;
  const char* SqlMask;  // GetSqlDateFormat of the translation for a date-time field
};

// Each kind spells the same format its own way. Access writes fff as nnn and hh24 as hh, MySQL
// uses % codes and PostgreSQL MS/US for the fraction. Their SQL masks drop what the database can't
// read: DB2's T, Z and TZR, PostgreSQL's TZR, and MySQL's %w and TZR. MySQL's %p moves after the
// time.
TEST(DBDateFormatParsers, TranslationsAndMasksOfTheOtherKinds) {
  const TKindCase cases[] = {
      {"Access", "yyyy-mm-dd hh24:mi:ss.fff", "yyyy-mm-dd hh:mi:ss.nnn", "yyyy-mm-dd hh:mi:ss.nnn"},
      {"DBF", "dd.mm.yyyy hh24:mi:ss", "dd.mm.yyyy hh:mi:ss", "dd.mm.yyyy hh:mi:ss"},
      {"SQL Server", "yyyy-mm-dd hh24:mi", "yyyy-mm-dd hh:mi", "yyyy-mm-dd hh:mi"},
      {"MySQL", "yyyy-mm-dd hh24:mi:ss", "%Y-%m-%d %H:%i:%s", "%Y-%m-%d %H:%i:%s"},
      {"MySQL", "yyyy-mm-dd hh24:mi:ss.fff", "%Y-%m-%d %H:%i:%s.%f", "%Y-%m-%d %H:%i:%s.%f"},
      {"MySQL", "yyyy/mm/dd AM hh:mi:ss", "%Y/%m/%d %p %h:%i:%s", "%Y/%m/%d %h:%i:%s %p"},
      {"MySQL", "dy, dd mon yyyy hh24:mi:ss TZR", "%w, %d %M %Y %H:%i:%s TZR", "%d %M %Y %H:%i:%s"},
      {"MySQL", "Excel DateTime", "Excel DateTime", "%Y-%m-%d %H:%i:%s"},
      {"SQLite", "dd/mm/yyyy", "dd/mm/yyyy", "dd/mm/yyyy"},
      {"DB2", "yyyy-mm-ddThh24:mi:ss.ffffffZ", "YYYY-MM-DDTHH24:MI:SS.FF6Z", "YYYY-MM-DD HH24:MI:SS.FF6"},
      {"DB2", "yyyy-mm-dd hh24:mi:ssTZR", "YYYY-MM-DD HH24:MI:SSTZR", "YYYY-MM-DD HH24:MI:SS"},
      {"DB2", "Excel Date", "EXCEL DATE", "YYYY-MM-DD"},
      {"PostgreSQL", "yyyy-mm-dd hh24:mi:ss.fff", "YYYY-MM-DD HH24:MI:SS.MS", "YYYY-MM-DD HH24:MI:SS.MS"},
      {"PostgreSQL", "yyyy-mm-ddThh24:mi:ss.ffffffTZR", "YYYY-MM-DD\"T\"HH24:MI:SS.USTZR",
       "YYYY-MM-DD\"T\"HH24:MI:SS.US"},
      {"Redshift", "Excel Time", "EXCEL TIME", "HH24:MI:SS"},
      {"ODBC", "yyyy-mm-dd hh24:mi:ss", "yyyy-mm-dd hh24:mi:ss", "yyyy-mm-dd hh24:mi:ss"},
  };
  for (const TKindCase& c : cases) {
    // A fresh parser per case, owned by the unique_ptr, so no state carries from one case to the
    // next.
    std::unique_ptr<TDateFormatParser> parser = NewDBDateFormatParser(c.Kind);
    std::string translated = parser->TranslateFormat(c.Format);
    EXPECT_EQ(translated, c.Translated) << c.Kind << " " << c.Format;
    // The mask is taken from the translation rather than the original format, as it would be for a
    // stored format.
    EXPECT_EQ(parser->GetSqlDateFormat(translated, ftDateTime), c.SqlMask) << c.Kind << " " << c.Format;
  }
}

// The mask a statement converts a field's texts by: a plain year-first
// format goes on to the second for a date-time field and to the
// microsecond for a timestamp field (a later row's time is read whole);
// every other format, and a date or time field, keeps its own.
TEST(DBDateFormatParsers, AStatementConvertsAPlainYearFirstFormatOnToWhatTheFieldHolds) {
  // Lower-case or detector-style formats are translated before being extended: "dd.mm.yyyy
  // hh24:mi" in PostgreSQL gives "DD.MM.YYYY HH24:MI:SS.US" and "dd.mm.yy" in MySQL gives
  // "%d.%m.%y %H:%i:%s.%f". Oracle extends to SS for a date-time field and to FF6 for a timestamp
  // field.
  const struct {
    const char* Kind;
    const char* Format;
    TFieldType Type;
    const char* Converted;
  } cases[] = {
      {"PostgreSQL", "YYYY-MM-DD", ftTimeStamp, "YYYY-MM-DD HH24:MI:SS.US"},
      {"PostgreSQL", "YYYY-MM-DD HH24:MI", ftDateTime, "YYYY-MM-DD HH24:MI:SS"},
      {"PostgreSQL", "YYYY-MM-DD HH24:MI:SS", ftTimeStamp, "YYYY-MM-DD HH24:MI:SS.US"},
      {"PostgreSQL", "YYYY-MM-DD HH24:MI:SS.MS", ftTimeStamp, "YYYY-MM-DD HH24:MI:SS.MS"},
      {"PostgreSQL", "YYYY-MM-DD", ftDate, "YYYY-MM-DD"},
      // Any format of the codes goes on at its end, so that a date cell's
      // time written in it (and a time cell's fraction) reaches the field.
      {"PostgreSQL", "HH24:MI:SS", ftTime, "HH24:MI:SS.US"},
      {"PostgreSQL", "HH24:MI", ftTime, "HH24:MI:SS.US"},
      {"PostgreSQL", "DD.MM.YYYY", ftTimeStamp, "DD.MM.YYYY HH24:MI:SS.US"},
      {"PostgreSQL", "dd.mm.yyyy hh24:mi", ftTimeStamp, "DD.MM.YYYY HH24:MI:SS.US"},
      {"PostgreSQL", "DD.MM.YYYY", ftDate, "DD.MM.YYYY"},
      // A format ending in an AM/PM word or a zone cannot go on.
      {"PostgreSQL", "MM/DD/YYYY HH:MI:SS AM", ftTimeStamp, "MM/DD/YYYY HH:MI:SS AM"},
      {"PostgreSQL", "YYYY-MM-DD HH24:MI:SSTZR", ftTimeStamp, "YYYY-MM-DD HH24:MI:SSTZR"},
      {"PostgreSQL", "auto detect", ftTimeStamp, "auto detect"},
      {"PostgreSQL", "", ftTimeStamp, ""},
      // MySQL's DATETIME keeps a fraction (DATETIME(3)).
      {"MySQL", "%Y-%m-%d", ftDateTime, "%Y-%m-%d %H:%i:%s.%f"},
      {"MySQL", "%Y-%m-%d", ftTimeStamp, "%Y-%m-%d %H:%i:%s.%f"},
      {"MySQL", "%d.%m.%Y", ftDateTime, "%d.%m.%Y %H:%i:%s.%f"},
      {"MySQL", "dd.mm.yy", ftDateTime, "%d.%m.%y %H:%i:%s.%f"},
      // A month of a year goes on with its first day.
      {"MySQL", "%Y-%m", ftDate, "%Y-%m-%d"},
      {"PostgreSQL", "YYYYMM", ftTimeStamp, "YYYYMMDD HH24:MI:SS.US"},
      // A spreadsheet serial's layout goes on as well.
      {"PostgreSQL", "Excel Date", ftTimeStamp, "YYYY-MM-DD HH24:MI:SS.US"},
      {"Oracle", "YYYY-MM-DD", ftDateTime, "YYYY-MM-DD HH24:MI:SS"},
      {"Oracle", "YYYY-MM-DD HH24:MI:SS", ftDateTime, "YYYY-MM-DD HH24:MI:SS"},
      {"Oracle", "yyyy-mm-dd", ftTimeStamp, "YYYY-MM-DD HH24:MI:SS.FF6"},
      {"Oracle", "YYYY-MM-DD\"T\"HH24:MI:SS", ftTimeStamp, "YYYY-MM-DD\"T\"HH24:MI:SS.FF6"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TDateFormatParser> parser = NewDBDateFormatParser(c.Kind);
    // The field type is an argument, so one format gives several masks: PostgreSQL "YYYY-MM-DD"
    // stays as it is for ftDate but becomes "YYYY-MM-DD HH24:MI:SS.US" for ftTimeStamp.
    EXPECT_EQ(parser->ConversionFormat(c.Format, c.Type), c.Converted) << c.Kind << " " << c.Format;
  }
}

// FormatName is the untranslated format name and Normalized the text the kind's statement gets for
// Value.
struct TValueCase {
  const char* Kind;
  const char* FormatName;
  const char* Value;
  const char* Normalized;
};

// Access, DBF, SQL Server and SQLite rewrite dotted or slashed dates year first; a month-only
// value gets day 01. Access keeps a two-digit year two digits (24-05-06) and drops fractions and
// zone words, but SQL Server widens 24 to 2024. DBF leaves the underscore layout as it is. Weekday
// names are dropped and month names lower-cased where kept (Access, MySQL). MySQL moves PM after
// the time, SQLite turns 01 PM into 13, and DB2 and PostgreSQL drop T, Z or an offset.
TEST(DBDateFormatParsers, ValuesRewrittenForTheKind) {
  const TValueCase cases[] = {
      {"Access", "dd.mm.yyyy", "06.05.2024", "2024-05-06"},
      {"Access", "yyyymm", "202405", "2024-05-01"},
      {"Access", "dd/mm/yy", "06/05/24", "24-05-06"},
      {"Access", "yyyy-mm-ddThh24:mi:ss.fff", "2024-05-06T13:45:10.123", "2024-05-06 13:45:10"},  // no fractions
      {"Access", "yyyy-mm-dd hh24:mi:ss UTC", "2024-05-06 13:45:10 UTC", "2024-05-06 13:45:10"},
      {"Access", "dy, dd mon yyyy", "Mon, 06 May 2024", "06 may 2024"},
      {"DBF", "yyyy_mm_dd hh24:mi:ss", "2024_05_06 13:45:10", "2024_05_06 13:45:10"},
      {"DBF", "yyyy.mm.dd", "2024.05.06", "2024-05-06"},
      {"SQL Server", "dd/mm/yyyy", "06/05/2024", "2024-05-06"},
      {"SQL Server", "dd-mm-yy hh24:mi", "06-05-24 13:45", "2024-05-06 13:45"},
      {"SQL Server", "dd mon yyyy", "06 May 2024", "2024-05-06"},
      {"MySQL", "yyyy-mm-dd AM hh:mi:ss", "2024-05-06 PM 01:45:10", "2024-05-06 01:45:10 PM"},
      {"MySQL", "yyyy-mm-dd hh24:mi:ss.fffffff", "2024-05-06 13:45:10.1234567", "2024-05-06 13:45:10.123456"},
      {"MySQL", "dy mon dd hh24:mi:ss TZR yyyy", "Mon May 06 13:45:10 +0200 2024", "may 06 13:45:10 2024"},
      {"SQLite", "dd/mm/yyyy hh24:mi:ss", "06/05/2024 13:45:10", "2024-05-06 13:45:10"},
      {"SQLite", "mm/dd/yyyy hh:mi:ss AM", "05/06/2024 01:45:10 PM", "2024-05-06 13:45:10"},
      {"SQLite", "yyyy-mm-dd hh24:mi:ss.fff", "2024-05-06 13:45:10.123", "2024-05-06 13:45:10.123"},
      {"DB2", "yyyy-mm-ddThh24:mi:ssZ", "2024-05-06T13:45:10Z", "2024-05-06 13:45:10"},
      {"PostgreSQL", "yyyy-mm-dd hh24:mi:ssTZR", "2024-05-06 13:45:10+02:00", "2024-05-06 13:45:10"},
  };
  for (const TValueCase& c : cases) {
    std::unique_ptr<TDateFormatParser> parser = NewDBDateFormatParser(c.Kind);
    EXPECT_EQ(parser->NormalizeDateText(c.Value, c.FormatName), c.Normalized)
        << c.Kind << " " << c.FormatName;
  }
}

TEST(DBDateFormatParsers, DatabaseFormatsOfEachKind) {
  const std::pair<const char*, int> counts[] = {{"Oracle", 2}, {"Access", 31}, {"DBF", 27}, {"SQL Server", 42},
                                                {"DB2", 0},    {"PostgreSQL", 0}, {"Redshift", 0}, {"ODBC", 0}};
  // The parser made inside the expression lives until the statement ends, so Count is read before
  // it is destroyed. Kinds with 0 offer no database formats of their own.
  for (const auto& [kind, count] : counts)
    EXPECT_EQ(NewDBDateFormatParser(kind)->GetDatabaseFormats().Count(), count) << kind;
  std::unique_ptr<TDateFormatParser> mysqlParser = NewDBDateFormatParser("MySQL");
  // mysql is bound to what GetDatabaseFormats returns, so the parser is held in a named pointer
  // for as long as the list is read.
  const TStringList& mysql = mysqlParser->GetDatabaseFormats();
  EXPECT_TRUE(mysql.Contains("dy mon dd yyyy hh24:mi:ss GMTTZR"));
  EXPECT_TRUE(mysql.Contains("dy, dd mon yyyy"));
  std::unique_ptr<TDateFormatParser> sqliteParser = NewDBDateFormatParser("SQLite");
  const TStringList& sqlite = sqliteParser->GetDatabaseFormats();
  // SQLite's list leaves out the Excel serial and the month-only yyyymm while keeping the full
  // yyyymmdd.
  EXPECT_FALSE(sqlite.Contains("Excel Date"));
  EXPECT_FALSE(sqlite.Contains("yyyymm"));
  EXPECT_TRUE(sqlite.Contains("yyyymmdd"));
}

// SetUp registers the database parsers' maker, which TTableStruct uses to build its parser.
// TearDown registers nullptr, so tests after these see no maker left behind.
class TableStructParsers : public ::testing::Test {
protected:
  void SetUp() override { RegisterDBDateFormatParsers(); }
  void TearDown() override { RegisterDateFormatParserMaker(nullptr); }
};

// The kind name is matched exactly: "oracle" in lower case, "ODBC" and the unknown "Azure SQL" get
// the base TDateFormatParser.
TEST_F(TableStructParsers, TheStructurePicksTheParserOfItsKind) {
  const std::pair<const char*, const char*> cases[] = {
      {"Oracle", "TOracleDateFormatParser"},      {"Access", "TAccessDateFormatParser"},
      {"DB2", "TDB2DateFormatParser"},            {"DBF", "TDBFDateFormatParser"},
      {"MySQL", "TMysqlDateFormatParser"},        {"PostgreSQL", "TPostgresDateFormatParser"},
      {"SQL Server", "TMsSqlDateFormatParser"},   {"SQLite", "TSqliteDateFormatParser"},
      {"Redshift", "TRedshiftDateFormatParser"},  {"ODBC", "TDateFormatParser"},
      {"Azure SQL", "TDateFormatParser"},         {"oracle", "TDateFormatParser"},
  };
  for (const auto& [kind, className] : cases) {
    TTableStruct ts;
    ts.SetDBType(kind);
    // typeid of the dereferenced pointer names the parser's dynamic class, since the parsers form
    // a polymorphic hierarchy; ClassNameOf turns it into the expected name.
    EXPECT_EQ(ClassNameOf(typeid(*ts.GetDateFormatParser())), className) << kind;
  }
}

// The matcher reads field names, types and the parser from the structure it is given. Date and
// timestamp fields count as date fields, while integer and unknown names do not. MatchColumnFormat
// gives "" for a field that isn't a date field and otherwise the format matched from that column's
// sample texts, in the kind's spelling.
TEST_F(TableStructParsers, TableMatcherAsksTheStructure) {
  TTableStruct ts;
  ts.SetDBType("Oracle");
  ts.FieldNames = TStringList{"ID", "BORN", "AT"};
  ts.FieldTypes = {{"ID", ftInteger}, {"BORN", ftDate}, {"AT", ftTimeStamp}};
  // The matcher keeps a pointer to ts, so ts must outlive it; that is what lets it see the later
  // SetDBType.
  TTableDateFormatMatcher matcher(&ts);
  EXPECT_TRUE(matcher.CanDetect());
  EXPECT_TRUE(matcher.IsDateField("BORN"));
  EXPECT_TRUE(matcher.IsDateField("AT"));
  EXPECT_FALSE(matcher.IsDateField("ID"));
  EXPECT_FALSE(matcher.IsDateField("MISSING"));
  // Column indexes follow FieldNames; the second row's empty cells leave the match decided by the
  // first row.
  const TSampleRows rows = {{"1", "06.05.2024", "2024-05-06 13:45:10.123"}, {"2", "", ""}};
  EXPECT_EQ(matcher.MatchColumnFormat("ID", 0, rows), "");
  EXPECT_EQ(matcher.MatchColumnFormat("BORN", 1, rows), "DD.MM.YYYY");
  EXPECT_EQ(matcher.MatchColumnFormat("AT", 2, rows), "YYYY-MM-DD HH24:MI:SS.FF3");
  // Same count as the Oracle parser's offered list, so the matcher's formats come from the parser.
  EXPECT_EQ(matcher.GetDateFormats().Count(), 89);
  // A later change of kind is seen.
  ts.SetDBType("MySQL");
  // Pointer equality shows the matcher hands out the structure's current parser rather than one it
  // kept at construction.
  EXPECT_EQ(matcher.GetParser(), ts.GetDateFormatParser());
  // The same column now matches in MySQL's codes, %d.%m.%Y instead of DD.MM.YYYY.
  EXPECT_EQ(matcher.MatchColumnFormat("BORN", 1, rows), "%d.%m.%Y");
}

// Date texts of several layouts through the kind's parser, the statement
// builder's conversion and the server's own date reading.
class DateTextsOnServer : public ::testing::TestWithParam<TDacTarget> {
protected:
  void SetUp() override {
    std::string missing = DacTargetMissing(GetParam());
    // A non-empty reason from DacTargetMissing skips the test before anything registers or
    // connects. TearDown still runs after a skip, hence the null check on Db there.
    if (!missing.empty()) GTEST_SKIP() << missing;
    RegisterDBDateFormatParsers();
    Db = std::make_unique<TDacTestDb>(GetParam());
    Name = TestTableName(GetParam());
    // Dropped first so a table left from an earlier run doesn't make CREATE TABLE fail.
    Db->DropTable(Name);
    // The column type is the target's own spelling of a date-time type.
    Db->Connection.ExecSQL("CREATE TABLE " + Name + " (d " + GetParam().DateTime + ")");
  }
  void TearDown() override {
    RegisterDateFormatParserMaker(nullptr);
    if (Db) Db->DropTable(Name);
  }
  std::string Name;
  std::unique_ptr<TDacTestDb> Db;
};

// Each case stores the translated format as d's format, lets TSqlCreator build the insert for the
// value, and reads the row back. Servers are compared by the date they return, to the millisecond;
// SQLite is compared by the text it keeps.
TEST_P(DateTextsOnServer, EachLayoutReadsAsItsDate) {
  struct TCase {
    const char* Format;
    const char* Value;
    const char* Server;  // the date read back
    const char* Text;    // the text SQLite keeps: one shape for the date-time column
  };
  // SQLite's kept text gives a date-only value 00:00:00 and pads a three-digit fraction to six
  // (.123 to .123000).
  const TCase cases[] = {
      {"dd.mm.yyyy", "06.05.2024", "2024-05-06 00:00:00.000", "2024-05-06 00:00:00"},
      {"mm/dd/yyyy hh:mi:ss AM", "05/06/2024 01:45:10 PM", "2024-05-06 13:45:10.000", "2024-05-06 13:45:10"},
      {"yyyy-mm-dd hh24:mi:ss.fff", "2024-05-06 13:45:10.123", "2024-05-06 13:45:10.123", "2024-05-06 13:45:10.123000"},
      {"dd mon yyyy", "06 May 2024", "2024-05-06 00:00:00.000", "2024-05-06 00:00:00"},
      {"yyyymmdd", "20240506", "2024-05-06 00:00:00.000", "2024-05-06 00:00:00"},
      {"yyyy-mm-ddThh24:mi:ss", "2024-05-06T13:45:10", "2024-05-06 13:45:10.000", "2024-05-06 13:45:10"},
      // A month is its first day (MariaDB's own reading is day 0).
      {"yyyy-mm", "2024-05", "2024-05-01 00:00:00.000", "2024-05-01 00:00:00"},
      // An hour with an AM/PM word is one of a 12-hour clock, also as hh24.
      {"yyyy-mm-dd hh24:mi:ss AM", "2024-05-06 01:45:10 PM", "2024-05-06 13:45:10.000", "2024-05-06 13:45:10"},
      // A date written year first, as a date cell goes where its field's
      // format does not hold it whole: the same date under any format.
      {"dd.mm.yyyy", "2024-05-06 13:45:10", "2024-05-06 13:45:10.000", "2024-05-06 13:45:10"},
      {"dd.mm.yy", "1850-09-18 12:00:00", "1850-09-18 12:00:00.000", "1850-09-18 12:00:00"},
      {"mon dd yyyy hh:miAM", "2024-05-06 13:45:00", "2024-05-06 13:45:00.000", "2024-05-06 13:45:00"},
  };
  const bool sqlite = GetParam().Name == "SQLite";
  for (const TCase& c : cases) {
    // A new structure per case, so one case's format and kind don't stay for the next.
    TTableStruct ts;
    ts.SetDBType(GetParam().Name);
    ts.TableName = Name;
    ts.FieldNames.Add("d");
    ts.FieldTypes["d"] = ftDateTime;
    ts.DateFormats.SetValue("d", ts.GetDateFormatParser()->TranslateFormat(c.Format));
    TSqlCreator creator;
    creator.SetTableStruct(&ts);
    // Emptied before each insert, so the one row read back is this case's.
    Db->Connection.ExecSQL("DELETE FROM " + Name);
    // BuildValue fills the statement from BuildSql with c.Value, and the result is run as the
    // insert.
    Db->Connection.ExecSQL(creator.BuildValue(creator.BuildSql(), 0, c.Value));
    TDacQuery q(&Db->Connection);
    // SQLite's own text, not the date the column type reads it as.
    q.SetSQL((sqlite ? "SELECT d || '' FROM " : "SELECT d FROM ") + Name);
    q.Open();
    // ASSERT so an empty result ends this case before Fields(0) is read.
    ASSERT_FALSE(q.Eof()) << c.Format;
    if (sqlite)
      EXPECT_EQ(q.Fields(0).AsString(), c.Text) << c.Format;
    else
      EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", q.Fields(0).AsDateTime()), c.Server) << c.Format;
  }
}

// One instance per server target, named by DBServerTargetName.
INSTANTIATE_TEST_SUITE_P(Servers, DateTextsOnServer, ::testing::ValuesIn(DBServerTargets()), DBServerTargetName);

}  // namespace

namespace {

// Whether a field takes a date format: where its target reads the format
// as the format's codes mean. Every format the window offers a field is
// taken for a time field, and for a field of dates unless it has no date;
// a format of the codes in any letter case is taken in the codes' own
// spelling, the kind's own spelling of an offered format as it is; any
// other is refused, saying why and how to write it.
TEST(DBDateFormatParsers, AFieldTakesTheFormatsItsTargetReadsAsTheirCodesMean) {
  // Five kinds check every offered format. Each is taken for a time field, and for a date field it
  // is refused exactly when it is a time-only layout.
  for (const char* kind : {"Oracle", "PostgreSQL", "MySQL", "SQLite", "ODBC"}) {
    std::unique_ptr<TDateFormatParser> parser = NewDBDateFormatParser(kind);
    const TStringList offered = parser->GetOfferedFormats();
    for (const std::string& format : offered) {
      std::string accepted, reason;
      EXPECT_TRUE(parser->AcceptFieldFormat(format, true, accepted, reason)) << kind << " " << format << ": " << reason;
      // Time-only layouts are the Excel Time serial, in either spelling, and the kind's
      // translations of the three time-only formats.
      const bool time = format.find("EXCEL TIME") != std::string::npos || format.find("Excel Time") != std::string::npos ||
                        parser->TranslateFormat("hh24:mi:ss") == format || parser->TranslateFormat("hh24:mi:ss:fff") == format ||
                        parser->TranslateFormat("hh24:mi:ss AM") == format;
      EXPECT_EQ(parser->AcceptFieldFormat(format, false, accepted, reason), !time) << kind << " " << format;
    }
  }
  // Case spelling is the rule to see here. PostgreSQL keeps DD.MM.YYYY as written, MySQL takes
  // upper- or mixed-case codes in lower case, and MySQL's own "%d.%m.%Y" is kept. "%H:%i" and
  // Oracle's RR are refused with a suggested spelling. The detection names and empty text are
  // taken unchanged.
  struct TCase {
    const char* Kind;
    const char* Format;
    bool TimeField;
    const char* Taken;  // nullptr: refused
    const char* Reason;
  };
  const TCase cases[] = {
      {"PostgreSQL", "dd.mm.yyyy", false, "dd.mm.yyyy", ""},
      {"PostgreSQL", "DD.MM.YYYY", false, "DD.MM.YYYY", ""},
      {"PostgreSQL", "Dd.Mm.YyYy HH24:mi", false, "dd.mm.yyyy hh24:mi", ""},
      {"MySQL", "DD.MM.YYYY HH24:MI", false, "dd.mm.yyyy hh24:mi", ""},
      {"MySQL", "%d.%m.%Y", false, "%d.%m.%Y", ""},
      {"MySQL", "%d.%m.%Y %H:%i", false, nullptr,
       "\"%\" is no code of a date format, so its dates would be read otherwise. Write it \"dd.mm.yyyy hh24:mi\""},
      {"SQLite", "d.m.yyyy", false, nullptr, "\"d\" is no code of a date format"},
      {"ODBC", "yyyy-mm-dd hh:mm:ss", false, nullptr, "the month is given twice"},
      {"Oracle", "DD-MON-RR", false, nullptr,
       "\"RR\" is no code of a date format, so its dates would be read otherwise. Write it \"dd-mon-yy\""},
      {"PostgreSQL", "hh24:mi", true, "hh24:mi", ""},
      {"PostgreSQL", "hh24:mi", false, nullptr, "it reads a time without a date"},
      {"PostgreSQL", "Excel Time", false, nullptr, "it reads a time without a date"},
      {"PostgreSQL", "dd.mm", false, nullptr, "it has no year"},
      {"MySQL", "auto detect", false, "auto detect", ""},
      {"MySQL", "Detect Per Record", false, "Detect Per Record", ""},
      {"Oracle", "", false, "", ""},
  };
  for (const TCase& c : cases) {
    std::unique_ptr<TDateFormatParser> parser = NewDBDateFormatParser(c.Kind);
    std::string accepted, reason;
    const bool taken = parser->AcceptFieldFormat(c.Format, c.TimeField, accepted, reason);
    EXPECT_EQ(taken, c.Taken != nullptr) << c.Kind << " " << c.Format << ": " << reason;
    if (taken)
      EXPECT_EQ(accepted, c.Taken) << c.Kind << " " << c.Format;
    else
      EXPECT_EQ(reason.substr(0, std::string(c.Reason).size()), c.Reason) << c.Kind << " " << c.Format;
  }
}

// The rebuilt date text of the kinds that keep dates as text: every part
// zero-padded as "%02d"/"%04d" would, only the parts that were read.
TEST(DBDateFormatParsers, DatePartsText) {
  // Values fill Year onward in order and may stop early; has gives six '0'/'1' flags in the same
  // order, one per part. Parts not listed keep what TDateParts starts with.
  auto parts = [](std::initializer_list<int> ymdhns, const char* has, const char* fraction = "") {
    TDateParts p;
    int* fields[] = {&p.Year, &p.Month, &p.Day, &p.Hour, &p.Minute, &p.Second};
    bool* flags[] = {&p.HasYear, &p.HasMonth, &p.HasDay, &p.HasHour, &p.HasMinute, &p.HasSecond};
    int i = 0;
    for (int v : ymdhns) *fields[i++] = v;
    for (i = 0; i < 6; ++i) *flags[i] = has[i] == '1';
    p.Fraction = fraction;
    return p;
  };
  // The cases cover padding and its limits. A year pads to four (5 to 0005, -5 to -005) but a
  // wider one stays (12345), and a two-digit year keeps the last two digits (2024 to 24).
  // Out-of-range parts print as they are (123, -4). A fraction follows only a read second, so
  // "2024-01-02" drops it and no parts give "" despite one.
  struct TCase {
    TDateParts Parts;
    bool TwoDigitYear;
    const char* Expected;
  } cases[] = {
      {parts({2024, 5, 6, 7, 8, 9}, "111111"), false, "2024-05-06 07:08:09"},
      {parts({2024, 5, 6, 7, 8, 9}, "111111", "123"), false, "2024-05-06 07:08:09.123"},
      {parts({5, 12, 31}, "111000"), false, "0005-12-31"},
      {parts({12345, 1, 1}, "111000"), false, "12345-01-01"},
      {parts({2024, 5, 6}, "111000"), true, "24-05-06"},
      {parts({2024, 5, 1}, "110000"), false, "2024-05-01"},
      {parts({0, 0, 0, 23, 59, 0}, "000110"), false, "23:59"},
      {parts({0, 0, 0, 23, 59, 58}, "000111", "5"), false, "23:59:58.5"},
      {parts({0, 0, 0, 0, 0, 0}, "000000", "5"), false, ""},
      {parts({-5, 1, 2}, "111000"), false, "-005-01-02"},
      {parts({2024, 1, 2, 123, -4, 5}, "111111"), false, "2024-01-02 123:-4:05"},
      {parts({2024, 1, 2}, "111000", "1234567890123"), false, "2024-01-02"},
  };
  for (const auto& c : cases) EXPECT_EQ(DatePartsText(c.Parts, c.TwoDigitYear), c.Expected);
}

// A value already in the form the kinds that keep dates as text rebuild it
// into is left as it is; that is only right when the rebuilding gives the
// same text. Every layout's texts under every format.
TEST(DBDateFormatParsers, SortableTextsAreWhatTheirPartsGiveBack) {
  // The base parser, whose sortable-text rule the kinds that keep dates as text share.
  TDateFormatParser parser;
  const TDateFormatDetector detector;
  const std::vector<std::string> samples = DateLayoutSamples();
  std::set<std::string> sortableFormats;
  // Every detector format is tried against every sample text, and only the pairs called sortable
  // are decoded and rebuilt.
  for (int row = 0; row < detector.Count(); ++row) {
    const std::string& format = detector.GetFormatName(row);
    for (const std::string& text : samples) {
      if (!parser.IsSortableDateText(text, format)) continue;
      sortableFormats.insert(format);
      SCOPED_TRACE(format + " / " + text);
      TDateParts parts;
      // A text called sortable must decode, or the rebuild check below means nothing.
      ASSERT_TRUE(parser.DecodeDateParts(text, format, parts));
      EXPECT_EQ(DatePartsText(parts, false), text);
    }
  }
  // Exactly these seven year-first formats, with no fraction or with 3, 6, 7 or 9 digits, prove
  // sortable on the samples.
  EXPECT_EQ(sortableFormats, (std::set<std::string>{"yyyy-mm-dd", "yyyy-mm-dd hh24:mi", "yyyy-mm-dd hh24:mi:ss",
                                                    "yyyy-mm-dd hh24:mi:ss.fff", "yyyy-mm-dd hh24:mi:ss.ffffff",
                                                    "yyyy-mm-dd hh24:mi:ss.fffffff",
                                                    "yyyy-mm-dd hh24:mi:ss.fffffffff"}));
  // A fraction of one or two digits is read as something else, so rebuilt.
  EXPECT_FALSE(parser.IsSortableDateText("2024-03-05 10:11:12.1", "yyyy-mm-dd hh24:mi:ss.f"));
  // An unpadded month is not the rebuilt form, so the text is not sortable; an upper-case format
  // spelling is still recognised.
  EXPECT_FALSE(parser.IsSortableDateText("2024-3-05", "yyyy-mm-dd"));
  EXPECT_TRUE(parser.IsSortableDateText("2024-03-05", "YYYY-MM-DD"));

  // The SQLite parser gives the same texts whichever way a value goes.
  auto sqlite = NewDBDateFormatParser("SQLite");
  for (const char* format : {"yyyy-mm-dd", "yyyy-mm-dd hh24:mi:ss", "yyyy-mm-dd hh24:mi:ss.fff"}) {
    for (const std::string& text : samples) {
      SCOPED_TRACE(std::string(format) + " / " + text);
      TDateParts parts;
      std::string expected = Trim(text);
      // A text that decodes is expected rebuilt from its parts; one that doesn't is expected back
      // trimmed.
      if (parser.DecodeDateParts(text, format, parts)) expected = Trim(DatePartsText(parts, false));
      EXPECT_EQ(sqlite->NormalizeDateText(text, format), expected);
    }
  }
}

}  // namespace
