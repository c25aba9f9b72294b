#include <gtest/gtest.h>

#include "app/FormatSettings.h"
#include "app/SysUtils.h"
#include "db/NumberFormatParser.h"
#include "engine/DateFormatParser.h"
#include "engine/DateTestHelpers.h"
#include "engine/TableStruct.h"
#include "support/TestLocale.h"

namespace {
// Registers a maker for the kind "Upper" for the life of a test.
class TableStructTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterDateFormatParserMaker([](const std::string& kind) -> std::unique_ptr<TDateFormatParser> {
      if (kind == "Upper") return std::make_unique<TUpperParser>();
      return nullptr;
    });
  }
  void TearDown() override { RegisterDateFormatParserMaker(nullptr); }
};

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "(no error)";
}
}  // namespace

TEST_F(TableStructTest, ClearKeepsKindAndParser) {
  TTableStruct ts;
  ts.SetDBType("Upper");
  TDateFormatParser* parser = ts.GetDateFormatParser();
  ts.TableName = "T";
  ts.SchemaName = "S";
  ts.Key = "ID";
  ts.LoadType = "Append";
  ts.SetFieldNames(TStringList{"ID"});
  ts.FieldTypes["ID"] = ftInteger;
  ts.DateFormats.SetValue("ID", "auto detect");
  ts.NullIfs.SetValue("ID", "0");
  ts.NumericFieldNames.Add("ID");
  ts.SourceFieldNames.Add("ID");
  ts.FieldNativeTypes.SetValue("ID", "NUMBER");
  ts.Clear();
  EXPECT_EQ(ts.TableName + ts.SchemaName + ts.Key, "");
  EXPECT_EQ(ts.LoadType, "Replace");
  EXPECT_TRUE(ts.FieldNames.Empty() && ts.FieldTypes.empty() && ts.DateFormats.Empty() && ts.NullIfs.Empty() &&
              ts.NumericFieldNames.Empty() && ts.SourceFieldNames.Empty() && ts.FieldNativeTypes.Empty());
  EXPECT_EQ(ts.GetDBType(), "Upper");
  EXPECT_EQ(ts.GetDateFormatParser(), parser);
}

TEST_F(TableStructTest, ParserFollowsTheKind) {
  TTableStruct ts;
  TDateFormatParser* base = ts.GetDateFormatParser();
  EXPECT_EQ(ClassNameOf(typeid(*base)), "TDateFormatParser");
  ts.SetDBType("Upper");
  TDateFormatParser* upper = ts.GetDateFormatParser();
  EXPECT_EQ(ClassNameOf(typeid(*upper)), "TUpperParser");
  ts.SetDBType("Upper");
  EXPECT_EQ(ts.GetDateFormatParser(), upper);  // same kind: same parser
  ts.SetDBType("ODBC");
  EXPECT_EQ(ClassNameOf(typeid(*ts.GetDateFormatParser())), "TDateFormatParser");
  ts.SetDBType("");
  EXPECT_EQ(ClassNameOf(typeid(*ts.GetDateFormatParser())), "TDateFormatParser");
}

TEST_F(TableStructTest, FieldTypeQueries) {
  TTableStruct ts;
  ts.SetFieldNames(TStringList{"ID", "BORN", "NOTE"});
  ts.FieldTypes["ID"] = ftInteger;
  ts.FieldTypes["BORN"] = ftTimeStamp;
  EXPECT_EQ(ts.GetFieldTypeList(), (TStringList{"ID=ftInteger", "BORN=ftTimeStamp", "NOTE="}));
  EXPECT_TRUE(ts.IsDateTimeField("BORN"));
  EXPECT_FALSE(ts.IsDateTimeField("ID"));
  EXPECT_THROW(ts.IsDateTimeField("NOTE"), EListError);
  EXPECT_FALSE(ts.HasAutoDetectDateFormat());
  ts.DateFormats.SetValue("BORN", "Auto Detect");
  EXPECT_TRUE(ts.HasAutoDetectDateFormat());
}

TEST_F(TableStructTest, ReadSourceSampleDetectsOnlyAutoDetectFields) {
  TTableStruct ts;
  ts.SetDBType("Upper");
  ts.SetFieldNames(TStringList{"A", "B", "C", "D"});
  ts.DateFormats.SetValue("A", "auto detect");
  ts.DateFormats.SetValue("B", "DD/MM/YYYY");
  ts.DateFormats.SetValue("C", "AUTO DETECT");
  ts.DateFormats.SetValue("D", "Auto Detect");
  const TSampleRows rows = {
      {"2020-01-02", "01/02/2020", "abc", ""},
      {"N/A", "", "10:20:30", "N/A"},
  };
  ts.ReadSourceSample(rows);
  EXPECT_EQ(ts.DateFormats, (TStringList{"A=YYYY-MM-DD", "B=DD/MM/YYYY", "C=HH24:MI:SS", "D=YYYY-MM-DD HH24:MI:SS"}));

  TTableStruct empty;
  empty.SetFieldNames(TStringList{"A"});
  empty.DateFormats.SetValue("A", "auto detect");
  empty.ReadSourceSample({});
  EXPECT_EQ(empty.DateFormats.Values("A"), "auto detect");
}

// The samples' date orders stay with the fields, whatever their formats:
// the program reads a field's dates in its source's order wherever it reads
// them itself. Auto detect takes the layouts too; Clear forgets them.
TEST_F(TableStructTest, ReadSourceSampleKeepsTheOrderTheSourceWritesEachFieldsDatesIn) {
  TTableStruct ts;
  ts.SetDBType("Upper");
  ts.SetFieldNames(TStringList{"ID", "DMY", "MDY"});
  ts.DateFormats.SetValue("MDY", "auto detect");
  TSampleRows rows = {{"1", "05-03-2024", "03-05-2024"}, {"2", "02-01-2023", "01-02-2023"}};
  rows.DateLayouts = {TDateLayout(), {TDateOrder::DayMonthYear, false}, {TDateOrder::MonthDayYear, false}};
  ts.ReadSourceSample(rows);
  EXPECT_EQ(ts.SourceDateOrder(0), TDateOrder::Unknown);
  EXPECT_EQ(ts.SourceDateOrder(1), TDateOrder::DayMonthYear);
  EXPECT_EQ(ts.SourceDateOrder(2), TDateOrder::MonthDayYear);
  EXPECT_EQ(ts.SourceDateOrder(3), TDateOrder::Unknown);
  EXPECT_EQ(ts.DateFormats, TStringList{"MDY=MM-DD-YYYY"});

  ts.ReadSourceSampleForToFile(rows);
  EXPECT_EQ(ts.SourceDateOrder(1), TDateOrder::DayMonthYear);
  EXPECT_EQ(ts.DateFormats, (TStringList{"DMY=DD-MM-YYYY", "MDY=MM-DD-YYYY"}));

  ts.ReadSourceSample({{"1", "05-03-2024", "03-05-2024"}});  // a source that knows no layout
  EXPECT_EQ(ts.SourceDateOrder(1), TDateOrder::Unknown);
  ts.ReadSourceSample(rows);
  ts.Clear();
  EXPECT_EQ(ts.SourceDateOrder(1), TDateOrder::Unknown);
}

TEST_F(TableStructTest, ReadSourceSampleBeyondTheSampleColumns) {
  TTableStruct ts;
  ts.SetFieldNames(TStringList{"A", "B", "C"});
  ts.DateFormats.SetValue("A", "auto detect");
  ts.DateFormats.SetValue("C", "auto detect");
  EXPECT_EQ(ErrorOf([&] { ts.ReadSourceSample({{"2020-01-02", "x"}}); }),
            "TTableStruct.ReadSourceSample, FieldName: C FieldIndex: 2 >  Source Column Count: 2 - 1");
  EXPECT_EQ(ts.DateFormats.Values("A"), "yyyy-mm-dd");  // fields before the failing one keep their result
}

TEST_F(TableStructTest, ReadSourceSampleForToFile) {
  TTableStruct ts;
  ts.SetDBType("Upper");
  ts.SetFieldNames(TStringList{"WHEN", "AMOUNT", "NAME", "SERIAL", "MONTH", "EMPTY"});
  ts.DateFormats.SetValue("OLD", "yyyy");
  ts.NumericFieldNames.Add("OLD");
  const TSampleRows rows = {
      {"2020-01-02 10:20:30", "1.5", "Ann", "43831", "202001", ""},
      {"2020-01-03 11:00:00", "-2", "Bob", "43832", "202002", ""},
  };
  ts.ReadSourceSampleForToFile(rows);
  EXPECT_EQ(ts.DateFormats, TStringList{"WHEN=YYYY-MM-DD HH24:MI:SS"});
  EXPECT_EQ(ts.NumericFieldNames, (TStringList{"AMOUNT", "SERIAL", "MONTH"}));

  ts.ReadSourceSampleForToFile({});  // no rows: the lists stay as they are
  EXPECT_EQ(ts.NumericFieldNames.Count(), 3);

  ts.SetFieldNames(TStringList{"A", "B", "C"});
  EXPECT_EQ(ErrorOf([&] { ts.ReadSourceSampleForToFile({{"2020-01-02", "2"}}); }),
            "Column Count should not > 2\r\n TTableStruct.ReadSourceSampleForToFile, FieldName: C FieldIndex: 2 >  "
            "Source Column Count: 2 - 1");
  // The fields before the failing one keep what was found for them.
  EXPECT_EQ(ts.DateFormats, TStringList{"A=YYYY-MM-DD"});
  EXPECT_EQ(ts.NumericFieldNames, TStringList{"B"});
}

TEST_F(TableStructTest, FieldTypesFromSamplesInOrderOfPrecedence) {
  struct Case { std::vector<std::string> samples; TFieldType expected; };
  const std::string longText(256, 'x');
  const Case cases[] = {
      {{"2020-01-02", longText}, ftMemo},          // long text before anything else
      {{"2020-01-02", "2020-01-03"}, ftDate},       // dates without a time of day, as date cells
      {{"2020-01-02 10:20", "2020-01-03 00:00"}, ftDateTime},
      {{"2020-01-02 10:20:30.123", ""}, ftTimeStamp},
      {{"2020-01-02 10:20:30.1", ""}, ftDateTime},  // one fraction digit is no "ff"
      {{"1", "-20"}, ftInteger},
      {{"1", "3000000000"}, ftLargeint},
      {{"1.5", "2"}, ftFloat},
      {{"1", "N/A"}, ftInteger},
      {{"43831", "43832"}, ftInteger},              // spreadsheet serials are numbers here
      {{"43831.5", "43832.25"}, ftFloat},
      {{"202001", "202002"}, ftInteger},            // yyyymm
      {{"200001", "200002"}, ftInteger},            // yymmdd
      {{"20200131", "20200201"}, ftDate},           // yyyymmdd is a date
      {{"Ann", "1"}, ftString},
      {{"", ""}, ftString},
      // Codes a number would change are text: leading zeros, more than 15
      // significant digits.
      {{"01968", "00037"}, ftString},
      {{"12", "007"}, ftString},
      {{"-01", "5"}, ftString},
      {{"1234567890123456", "1"}, ftString},
      {{"4111111111111111111", ""}, ftString},
      {{"0.1234567890123456", "1"}, ftString},
      {{"123456789012345", "1"}, ftLargeint},      // 15 digits are kept
      {{"1234567890123450000", "1"}, ftLargeint},  // trailing zeros are no significant digits
      {{"0", "0.5"}, ftFloat},
      {{"0.000000000001234", "-0.5"}, ftFloat},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    TTableStruct ts;
    ts.SetFieldNames(TStringList{"F"});
    TSampleRows rows;
    for (const std::string& s : cases[i].samples) rows.push_back({s});
    ts.ReadSourceSampleForFieldTypes(rows, TLoadNumberTextReader(0));
    EXPECT_EQ(FieldTypeName(ts.FieldTypes.at("F")), FieldTypeName(cases[i].expected)) << "case " << i;
  }
}

TEST_F(TableStructTest, FieldTypesOfAWorkbooksCellsComeFromWhatTheCellsHoldNotWhatTheyShow) {
  // Each sample: the text the cell shows, its kind and the number or date it
  // holds. A column of a source that knows no kinds (CSV) reads its texts.
  struct TCell {
    std::string Shown;
    TValueKind Kind;
    double Value;
  };
  struct TCase {
    std::vector<TCell> Cells;
    TFieldType Expected;
  };
  using K = TValueKind;
  const std::string longText(256, 'x');
  const TCase cases[] = {
      {{{"1,234.57", K::Number, 1234.5678}, {"123,456,789.13", K::Number, 123456789.125}}, ftFloat},
      {{{"7.5%", K::Number, 0.075}, {"12.0%", K::Number, 0.12}}, ftFloat},
      {{{"10.50", K::Number, 10.5}, {"20.25", K::Number, 20.25}}, ftFloat},
      {{{"$1,000.00", K::Number, 1000}, {"1.23E+05", K::Number, 123456}}, ftFloat},
      {{{"10.00", K::Number, 10}, {"20.00", K::Number, 20}}, ftFloat},  // shown with decimals
      {{{"3", K::Number, 2.5}, {"4", K::Number, 4}}, ftFloat},          // a fraction shown whole
      {{{"1", K::Number, 1}, {"-20", K::Number, -20}, {"", K::Empty, 0}}, ftInteger},
      {{{"3000000000", K::Number, 3e9}, {"1", K::Number, 1}}, ftLargeint},
      {{{"2024-03-05", K::Date, 45356}, {"05/03/2024", K::Date, 45357}}, ftDate},
      {{{"2024-03-05", K::Date, 45356}, {"2024-03-05 10:11", K::Date, 45356.424}}, ftDateTime},
      {{{"00037", K::Text, 0}, {"00074", K::Text, 0}}, ftString},
      {{{"12", K::Text, 0}, {"13", K::Text, 0}}, ftString},  // numbers typed as text stay texts
      {{{"2024-03-05", K::Text, 0}, {"x", K::Text, 0}}, ftString},
      {{{"1", K::Number, 1}, {"n/a", K::Text, 0}}, ftString},  // a mix of kinds
      {{{"1", K::Number, 1}, {"2024-03-05", K::Date, 45356}}, ftString},
      {{{longText, K::Text, 0}, {"1", K::Number, 1}}, ftMemo},
      {{{"TRUE", K::Text, 0}}, ftString},
      // No kinds known, no value, a value of another kind: the texts are
      // read, as the load reads them into a numeric field.
      {{{"1,234.57", K::Unknown, 0}, {"2", K::Unknown, 0}}, ftFloat},
      {{{"1,234 apples", K::Unknown, 0}, {"2", K::Unknown, 0}}, ftString},
      {{{"12", K::Unknown, 0}, {"13", K::Unknown, 0}}, ftInteger},
      {{{"", K::Empty, 0}, {"", K::Empty, 0}}, ftString},
      {{{"10:30:00", K::Other, 0.4375}, {"1", K::Number, 1}}, ftString},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    TTableStruct ts;
    ts.SetFieldNames(TStringList{"F"});
    TSampleRows rows;
    TSampleValueKindCollector kinds;
    for (const TCell& cell : cases[i].Cells) {
      rows.push_back({cell.Shown});
      kinds.Add(0, 1, cell.Kind, cell.Value);
    }
    rows.ValueKinds = kinds.TakeKinds();
    ts.ReadSourceSampleForFieldTypes(rows, TLoadNumberTextReader(0));
    EXPECT_EQ(FieldTypeName(ts.FieldTypes.at("F")), FieldTypeName(cases[i].Expected)) << "case " << i;
  }
}

// A column of number texts is proposed as the load reads them into a
// numeric field, whatever way they are written: a text of two ways
// ("1.234", "1,250") by the decimal mark the column's values show, else by
// the session's DecimalSeparator, else config.ini's, else the running
// settings' (C and German here); a fraction makes no integer column, nor
// does a whole number of thousands a fraction one. NA texts count as
// empty, yes/no words as texts; text cells of a workbook that read as
// numbers count among its number cells, in a column of number cells.
TEST_F(TableStructTest, NumberTextsAreProposedAsTheLoadReadsThem) {
  struct TCase {
    std::vector<std::string> Texts;
    TFieldType C, German, CUnderComma, GermanUnderPoint;  // the last two: the session's DecimalSeparator
  };
  const TCase cases[] = {
      {{"1.234", "2.000", "3.500"}, ftFloat, ftInteger, ftInteger, ftFloat},
      {{"1,250", "2,500"}, ftInteger, ftFloat, ftFloat, ftInteger},
      {{"1.234", "1.000.000"}, ftInteger, ftInteger, ftInteger, ftInteger},  // "." groups: "," marks decimals
      {{"1,234", "1,000,000"}, ftInteger, ftInteger, ftInteger, ftInteger},
      {{"1.234", "2,5"}, ftFloat, ftFloat, ftFloat, ftFloat},
      {{"1.234", "0.075"}, ftFloat, ftFloat, ftFloat, ftFloat},
      {{"12,50 €", "3"}, ftFloat, ftFloat, ftFloat, ftFloat},
      {{"$1,234", "12"}, ftInteger, ftInteger, ftInteger, ftInteger},
      {{"7.5%", "1"}, ftFloat, ftFloat, ftFloat, ftFloat},
      {{"(12)", "3-", "+5", "1 234"}, ftInteger, ftInteger, ftInteger, ftInteger},
      {{"2.00", "3"}, ftFloat, ftFloat, ftFloat, ftFloat},  // written with decimals
      {{"NA", "-", "n/a", "5"}, ftInteger, ftInteger, ftInteger, ftInteger},
      {{"3000000000", "1"}, ftLargeint, ftLargeint, ftLargeint, ftLargeint},
      {{"yes", "no"}, ftString, ftString, ftString, ftString},
  };
  for (const char* locale : {"C", "de_DE"}) {
    TFormatSettings fs = TFormatSettings::Iso();
    ASSERT_TRUE(std::string(locale) == "C" || TestLocaleSettings(locale, fs)) << "no " << locale << " locale here";
    TRunningSettings running(fs);
    for (const char session : {'\0', ','}) {
      const bool german = std::string(locale) == "de_DE";
      const TLoadNumberTextReader numbers(session ? (german ? '.' : ',') : '\0');
      for (const TCase& c : cases) {
        TTableStruct ts;
        ts.SetFieldNames(TStringList{"F"});
        TSampleRows rows;
        for (const std::string& text : c.Texts) rows.push_back({text});
        ts.ReadSourceSampleForFieldTypes(rows, numbers);
        const TFieldType expected = german ? (session ? c.GermanUnderPoint : c.German) : (session ? c.CUnderComma : c.C);
        EXPECT_EQ(FieldTypeName(ts.FieldTypes.at("F")), FieldTypeName(expected))
            << ::testing::PrintToString(c.Texts) << " under " << locale << (session ? " with the session's" : "");
      }
    }
  }
}

TEST_F(TableStructTest, FieldTypesKeepWhatWasSetWhenNothingFits) {
  TTableStruct ts;
  ts.SetFieldNames(TStringList{"FLAG", "NUM", "NEW"});
  ts.FieldTypes["FLAG"] = ftBoolean;
  ts.FieldTypes["NUM"] = ftBoolean;
  const TLoadNumberTextReader numbers(0);
  ts.ReadSourceSampleForFieldTypes({}, numbers);
  EXPECT_EQ(ts.GetFieldTypeList(), (TStringList{"FLAG=ftBoolean", "NUM=ftBoolean", "NEW=ftString"}));
  ts.ReadSourceSampleForFieldTypes({{"yes", "1", "x"}}, numbers);
  EXPECT_EQ(ts.GetFieldTypeList(), (TStringList{"FLAG=ftBoolean", "NUM=ftInteger", "NEW=ftString"}));
  ts.SetFieldNames(TStringList{"A", "B", "C"});
  EXPECT_EQ(ErrorOf([&] { ts.ReadSourceSampleForFieldTypes({{"1", "2"}}, numbers); }),
            "Column Count should not > 2\r\n TTableStruct.ReadSourceSampleForFieldTypes, FieldName: C FieldIndex: 2 >  "
            "Source Column Count: 2 - 1");
}

TEST_F(TableStructTest, ADateCellsTimeOfDayOutlivesADateFormatWithoutOneUnlessTheFieldHoldsDatesAlone) {
  // The Date Format of a column's first dates writes no time: a later date
  // cell's time goes year first with it; a date field keeps the date alone.
  TTableStruct ts;
  ts.SetFieldNames(TStringList{"stamp", "untyped", "day", "timed"});
  ts.FieldTypes["stamp"] = ftDateTime;
  ts.FieldTypes["day"] = ftDate;
  ts.FieldTypes["timed"] = ftDateTime;
  for (const char* name : {"stamp", "untyped", "day"}) ts.DateFormats.SetValue(name, "dd/mm/yyyy");
  ts.DateFormats.SetValue("timed", "yyyy-mm-dd hh24:mi:ss");
  const double afternoon = 45292 + (13 * 3600 + 45 * 60 + 10) / 86400.0;  // 2024-01-01 13:45:10
  const double midnight = 45293;                                          // 2024-01-02
  struct Case { int field; double value; const char* text; };
  const Case cases[] = {
      {0, afternoon, "2024-01-01 13:45:10"}, {0, midnight, "02/01/2024"},
      {1, afternoon, "2024-01-01 13:45:10"}, {1, midnight, "02/01/2024"},
      {2, afternoon, "01/01/2024"},          {2, midnight, "02/01/2024"},
      {3, afternoon, "2024-01-01 13:45:10"}, {3, midnight, "2024-01-02 00:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(ts.DateValueText(c.field, c.value, "shown"), c.text) << c.field << " " << c.value;
}

TEST_F(TableStructTest, ANameNamesTheTablesFieldOfItsNameInAnyLetterCaseWhenOnlyOneHasIt) {
  TTableStruct table;
  table.SourceFieldNames = TStringList{"id", "Name", "name", "Ärger", "CODE"};
  struct TCase {
    const char* name;
    const char* field;
  };
  for (const TCase& c : {TCase{"id", "id"}, TCase{"ID", "id"}, TCase{"Name", "Name"}, TCase{"name", "name"},
                         TCase{"NAME", ""}, TCase{"ärger", "Ärger"}, TCase{"code", "CODE"}, TCase{"note", ""},
                         TCase{"", ""}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(table.TableFieldNamed(c.name), c.field);
  }
}

TEST(TableFieldMatcher, ANameFindsItsOwnFieldElseTheOneFieldItIsInAnotherLetterCase) {
  const TStringList fields{"id", "Name", "straße", "STRASSE", "ä", "Ä", "ı", "I", "Äpfel"};
  const TTableFieldMatcher matcher(fields);
  const std::vector<std::pair<std::string, int>> cases = {
      {"id", 0},        {"ID", 0},       {"name", 1},      {"NAME", 1},
      {"straße", 2},    {"STRASSE", 3},  {"Strasse", TTableFieldMatcher::SeveralFields},
      {"STRAßE", TTableFieldMatcher::SeveralFields},   {"ä", 4},  {"Ä", 5},  {"ı", 6},  {"I", 7},
      {"äpfel", 8},     {"ÄPFEL", 8},    {"apfel", TTableFieldMatcher::NoField},
      {"emial", TTableFieldMatcher::NoField},           {"", TTableFieldMatcher::NoField},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(matcher.Find(name), expected) << name;
  EXPECT_EQ(matcher.OtherCaseFields("Strasse"), (std::vector<std::string>{"straße", "STRASSE"}));
  EXPECT_EQ(matcher.OtherCaseFields("straße"), (std::vector<std::string>{"STRASSE"}));
}
