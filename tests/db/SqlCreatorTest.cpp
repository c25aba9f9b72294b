// The statement builder: parameter names, the exact statement texts, the
// literal of each value, and the statements run on the real SQLite,
// PostgreSQL and MySQL.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/DBTypes.h"
#include "app/DateUtils.h"
#include "app/Log.h"
#include "app/MemoryLogAppender.h"
#include "app/SysUtils.h"
#include "dac/DacError.h"
#include "dac/DacQuery.h"
#include "db/ServerTargets.h"
#include "db/TestTableName.h"
#include "db/DBDateFormatParser.h"
#include "db/DBHelper.h"
#include "db/DBImportSettings.h"
#include "db/SqlCreator.h"
#include "engine/DateFormatParser.h"
#include "engine/TableStruct.h"
#include "support/ErrorOf.h"

namespace {

// One field of a test structure. In Make, ftUnknown, an empty native type and an empty date format
// each mean "leave this unset", so such a field gets no entry in those maps. Structure in the
// server fixture stores the type even when it is ftUnknown.
struct TField {
  TField(std::string name, TFieldType type = ftUnknown, std::string nativeType = "", std::string dateFormat = "")
      : Name(std::move(name)), Type(type), NativeType(std::move(nativeType)), DateFormat(std::move(dateFormat)) {}
  std::string Name;
  TFieldType Type;
  std::string NativeType;
  std::string DateFormat;
};

// The date-format parser registration is global, so SetUp installs the database parsers and
// TearDown resets the maker to nullptr, so that no other test runs with them.
class SqlCreatorTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterDBDateFormatParsers(); }
  void TearDown() override { RegisterDateFormatParserMaker(nullptr); }

  // The structure of a kind's table, handed to a fresh creator.
  TSqlCreator& Make(const std::string& kind, const std::vector<TField>& fields, const std::string& key = "",
                    const std::string& loadType = "Append", const std::string& schema = "",
                    const std::string& table = "T") {
    // Each call replaces Struct and Creator. A TSqlCreator& returned by an earlier call then
    // refers to a destroyed creator and must not be used after the next Make.
    Struct = std::make_unique<TTableStruct>();
    Struct->SetDBType(kind);
    Struct->SchemaName = schema;
    Struct->TableName = table;
    Struct->Key = key;
    Struct->LoadType = loadType;
    for (const TField& f : fields) {
      Struct->FieldNames.Add(f.Name);
      // Only known types are stored, so an untyped field has no FieldTypes entry at all.
      // FieldClassesWithoutFieldTypes relies on this.
      if (f.Type != ftUnknown) Struct->FieldTypes[f.Name] = f.Type;
      if (!f.NativeType.empty()) Struct->FieldNativeTypes.SetValue(f.Name, f.NativeType);
      if (!f.DateFormat.empty()) Struct->DateFormats.SetValue(f.Name, f.DateFormat);
    }
    Creator = std::make_unique<TSqlCreator>();
    Creator->SetTableStruct(Struct.get());
    // Prepare reads the structure as it is now. Tests that change Struct afterwards
    // (NumericFieldNames, sampled formats) call Prepare again before the change shows in the
    // expressions.
    Creator->Prepare();
    return *Creator;
  }

  // ID, NAME, BORN of an Oracle table SCOTT.PEOPLE.
  TSqlCreator& People(const std::string& loadType = "Append") {
    // BORN carries an Oracle mask, so its value expression is a to_date around the parameter, and
    // ID is the key used by the update and merge.
    return Make("Oracle",
                {{"ID", ftInteger}, {"NAME", ftString}, {"BORN", ftDateTime, "", "YYYY-MM-DD HH24:MI:SS"}}, "ID",
                loadType, "SCOTT", "PEOPLE");
  }

  std::unique_ptr<TTableStruct> Struct;
  std::unique_ptr<TSqlCreator> Creator;
};

// When a cleaned name is already taken, "_001" is appended to the taken name, and this repeats. "a
// b" gives p_a_b_0, "a.b" gives p_a_b_0_001 and "a_b" gives p_a_b_0_001_001.
TEST_F(SqlCreatorTest, ParameterNamesAreDistinctForNamesThatComeOutEqual) {
  const std::string longA(40, 'x');
  TSqlCreator& c = Make("Oracle", {{"a b"}, {"a.b"}, {"a_b"}, {longA + "1"}, {longA + "2"}, {longA + "3"}, {"A B"}});
  EXPECT_EQ(c.GetParamName(0), "p_a_b_0");
  EXPECT_EQ(c.GetParamName(1), "p_a_b_0_001");
  EXPECT_EQ(c.GetParamName(2), "p_a_b_0_001_001");
  // The two long names must clean to the same text, or the fields below would not collide at all.
  const std::string p = MakeParamName(longA + "1");
  ASSERT_EQ(p, MakeParamName(longA + "2"));
  EXPECT_EQ(c.GetParamName(3), p);
  // A long name is cut to 26 characters before its counter is added, so the suffixed names are 30
  // characters long. The counter counts up (_001, _002) rather than chaining.
  EXPECT_EQ(c.GetParamName(4), p.substr(0, 26) + "_001");
  EXPECT_EQ(c.GetParamName(5), p.substr(0, 26) + "_002");
  // Parameter names compare without case, as the data-access layer binds them.
  EXPECT_EQ(c.GetParamName(6), "p_A_B_0_001_001_001");
}

// In Oracle, names are double-quoted and qualified by schema, parameters are bound with a colon,
// and the date field binds through to_date with its mask. Insert and update end in a space, and
// the clauses are separated by "\r\n".
TEST_F(SqlCreatorTest, StatementTextsForOracle) {
  TSqlCreator& c = People();
  const std::string values = "(:p_ID_0,:p_NAME_0,to_date(:p_BORN_0,'YYYY-MM-DD HH24:MI:SS')) ";
  EXPECT_EQ(c.BuildInsertSql(), "insert into \"SCOTT\".\"PEOPLE\" (\"ID\",\"NAME\",\"BORN\") \r\n  values " + values);
  EXPECT_EQ(c.BuildUpdateSql(),
            "update \"SCOTT\".\"PEOPLE\" set \"NAME\"=:p_NAME_0,\"BORN\"=to_date(:p_BORN_0,'YYYY-MM-DD "
            "HH24:MI:SS')\r\nwhere \"ID\"=:p_ID_0 ");
  EXPECT_EQ(c.BuildUpsertSql(),
            "MERGE INTO \"SCOTT\".\"PEOPLE\" USING dual ON (\"ID\"=:p_ID_0)\r\n"
            "WHEN MATCHED THEN UPDATE SET \"NAME\"=:p_NAME_0,\"BORN\"=to_date(:p_BORN_0,'YYYY-MM-DD HH24:MI:SS')\r\n"
            "WHEN NOT MATCHED THEN INSERT (\"ID\",\"NAME\",\"BORN\")\r\n"
            "VALUES (:p_ID_0,:p_NAME_0,to_date(:p_BORN_0,'YYYY-MM-DD HH24:MI:SS'))");
  EXPECT_EQ(c.BuildTruncateSql(), "truncate table \"SCOTT\".\"PEOPLE\"");
  EXPECT_EQ(c.BuildDeleteSql(), "delete from \"SCOTT\".\"PEOPLE\"");
  // The expected texts are built once. The loop then only changes LoadType, without calling
  // Prepare, so BuildSql picks the statement from LoadType at call time and compares it without
  // case ("UPDATE", "upsert"). Append and Replace both give the insert.
  const std::pair<const char*, std::string> byLoadType[] = {
      {"Append", c.BuildInsertSql()}, {"Replace", c.BuildInsertSql()}, {"UPDATE", c.BuildUpdateSql()},
      {"upsert", c.BuildUpsertSql()}};
  for (const auto& [loadType, expected] : byLoadType) {
    Struct->LoadType = loadType;
    EXPECT_EQ(c.BuildSql(), expected) << loadType;
  }
}

// ftDate maps to to_date and ftTimeStamp to to_timestamp. A date-time whose mask has fractions
// (FF3) is read as a timestamp, then rewritten to the second and read back with to_date. "auto
// detect" and a missing format leave the bare parameter.
TEST_F(SqlCreatorTest, DateExpressionsFollowTheParserAndTheFieldType) {
  TSqlCreator& c = Make("Oracle", {{"D", ftDate, "", "YYYY-MM-DD"},
                                   {"TS", ftTimeStamp, "", "YYYY-MM-DD HH24:MI:SS.FF3"},
                                   {"DF", ftDateTime, "", "YYYY-MM-DD HH24:MI:SS.FF3"},
                                   {"A", ftDateTime, "", "auto detect"},
                                   {"N", ftDateTime},
                                   {"Q", ftDate, "", "YYYY') || ('X"}});
  EXPECT_EQ(c.GetValueExpr(0), "to_date(:p_D_0,'YYYY-MM-DD')");
  EXPECT_EQ(c.GetValueExpr(1), "to_timestamp(:p_TS_0,'YYYY-MM-DD HH24:MI:SS.FF3')");
  EXPECT_EQ(c.GetValueExpr(2),
            "TO_DATE(to_char(TO_TIMESTAMP(:p_DF_0,'YYYY-MM-DD HH24:MI:SS.FF3'),'YYYY-MM-DD HH24:MI:SS'),'YYYY-MM-DD "
            "HH24:MI:SS')");
  EXPECT_EQ(c.GetValueExpr(3), ":p_A_0");
  EXPECT_EQ(c.GetValueExpr(4), ":p_N_0");
  // A mask from the session file stays inside its literal.
  EXPECT_EQ(c.GetValueExpr(5), "to_date(:p_Q_0,'YYYY'') || (''X')");
  // Field names match without case ("d" finds D), and a name that is not a field is simply false.
  EXPECT_TRUE(c.IsDateField("d"));
  EXPECT_FALSE(c.IsDateField("Q2"));
}

// SQL Server names are bracketed, and a native type wraps the parameter in convert(type, ...).
// BuildParamInsertSql leaves the convert out, so the bound parameters carry the values as they
// are.
TEST_F(SqlCreatorTest, SqlServerParameterInsertUsesBareParameters) {
  TSqlCreator& c = Make("SQL Server", {{"ID", ftInteger, "int"}, {"D", ftDateTime, "datetime"}, {"M", ftMemo, "ntext"}},
                        "", "Append", "dbo", "T");
  EXPECT_EQ(c.BuildSql(),
            "insert into [dbo].[T] ([ID],[D],[M]) \r\n  values (convert(int,:p_ID_0),convert(datetime,:p_D_0),"
            "convert(ntext,:p_M_0)) ");
  EXPECT_EQ(c.BuildParamInsertSql(), "insert into [dbo].[T] ([ID],[D],[M]) \r\n  values (:p_ID_0,:p_D_0,:p_M_0) ");
  // The value expressions themselves are kept.
  EXPECT_EQ(c.GetValueExpr(0), "convert(int,:p_ID_0)");
  // The ntext memo counts as a LOB but not as a BLOB. HasNativeType compares with case, so "NTEXT"
  // is not found.
  EXPECT_TRUE(c.HasLobFields());
  EXPECT_FALSE(c.HasBlobFields());
  EXPECT_TRUE(c.HasNativeType("ntext"));
  EXPECT_FALSE(c.HasNativeType("NTEXT"));
}

TEST_F(SqlCreatorTest, FieldClassesWithoutFieldTypes) {
  // D has no type but has a format, so the format alone makes it a date field. N has neither a
  // type nor a NumericFieldNames entry, so it is not a number.
  TSqlCreator& c = Make("Oracle", {{"D", ftUnknown, "", "YYYY-MM-DD"}, {"N"}, {"S"}});
  EXPECT_TRUE(c.IsDateField("D"));
  EXPECT_FALSE(c.IsNumberField("N"));
  // Untyped date fields convert as date-times: to the second, so that a
  // later value's time of day is read too.
  EXPECT_EQ(c.GetValueExpr(0), "to_date(:p_D_0,'YYYY-MM-DD HH24:MI:SS')");
  // NumericFieldNames is read by Prepare, so the call below is needed before N counts as a number.
  Struct->NumericFieldNames.Add("N");
  c.Prepare();
  EXPECT_TRUE(c.IsNumberField("N"));
  // The source's types take over after Prepare. The string type of N outweighs its earlier
  // NumericFieldNames entry, and S becomes a number from ftFloat.
  c.InitBySourceTableStruct({{"S", ftFloat}, {"N", ftString}});
  c.Prepare();
  EXPECT_TRUE(c.IsNumberField("S"));
  EXPECT_FALSE(c.IsNumberField("N"));
}

TEST_F(SqlCreatorTest, SamplesOfAFileTargetDecideDateAndNumberFields) {
  TSqlCreator& c = Make("Oracle", {{"D"}, {"N"}, {"S"}});
  // Every sampled D is a date and every N a number, while S holds words. The format found for D
  // goes into Struct->DateFormats at once, before any Prepare.
  c.ReadSourceSample({{"2024-05-06", "12.5", "x"}, {"2024-05-07", "3", "y"}});
  EXPECT_TRUE(c.IsDateField("D"));
  EXPECT_EQ(Struct->DateFormats.Values("D"), "YYYY-MM-DD");
  c.Prepare();
  EXPECT_EQ(c.GetValueExpr(0), "to_date(:p_D_0,'YYYY-MM-DD HH24:MI:SS')");
  EXPECT_TRUE(c.IsNumberField("N"));
  EXPECT_FALSE(c.IsNumberField("S"));
  // "1,5" in the sampled number field is read with a comma decimal, so the literal is 1.5 and the
  // other fields keep their placeholders.
  EXPECT_EQ(c.BuildValue(c.BuildInsertSql(), 1, "1,5"), "insert into \"T\" (\"D\",\"N\",\"S\") \r\n  values "
                                                        "(to_date(:p_D_0,'YYYY-MM-DD HH24:MI:SS'),1.5,:p_S_0) ");
  // A later row's time of day, past the samples' format, is written whole.
  EXPECT_EQ(c.BuildValue(c.BuildInsertSql(), 0, "2024-05-08 13:45:10"),
            "insert into \"T\" (\"D\",\"N\",\"S\") \r\n  values (to_date('2024-05-08 13:45:10','YYYY-MM-DD "
            "HH24:MI:SS'),:p_N_0,:p_S_0) ");
}

// Where the source knows how a column writes its dates (a spreadsheet's date
// cells), a file target's statements take them so: the format of that
// layout, or the default one whose values the program reads in that order.
TEST_F(SqlCreatorTest, ASourcesDateLayoutReadsTheDatesOfAFileTarget) {
  // Neither field has a type, so both are taken as date-times once their formats are known.
  TSqlCreator& c = Make("Oracle", {{"D"}, {"T"}});
  TSampleRows rows = {{"05-03-2024", "03-05-2024 10:11"}, {"02-01-2023", "01-02-2023 23:59"}};
  // One layout per column: D is day-month-year without time, and T is month-day-year with time.
  rows.DateLayouts = {{TDateOrder::DayMonthYear, false}, {TDateOrder::MonthDayYear, true}};
  c.ReadSourceSample(rows);
  // D keeps its own day-first order. T gets the default year-first format, and its values are
  // rewritten into that order.
  EXPECT_EQ(Struct->DateFormats, (TStringList{"D=DD-MM-YYYY", "T=YYYY-MM-DD HH24:MI:SS"}));
  c.Prepare();
  const std::string insert = c.BuildInsertSql();
  // A structure without types takes date-times: the day-first format goes
  // on to the second, so that a date cell's time reaches the field.
  EXPECT_EQ(c.BuildValue(insert, 0, "12-11-2022"),
            "insert into \"T\" (\"D\",\"T\") \r\n  values (to_date('12-11-2022','DD-MM-YYYY HH24:MI:SS'),"
            "to_date(:p_T_0,'YYYY-MM-DD HH24:MI:SS')) ");
  // "11-12-2022 00:00" is month 11, day 12, so it is written as '2022-11-12 00:00:00' to match T's
  // year-first format.
  EXPECT_EQ(c.BuildValue(insert, 1, "11-12-2022 00:00"),
            "insert into \"T\" (\"D\",\"T\") \r\n  values (to_date(:p_D_0,'DD-MM-YYYY HH24:MI:SS'),"
            "to_date('2022-11-12 00:00:00','YYYY-MM-DD HH24:MI:SS')) ");
  // The same month-first reading applies here: noon on 12 November 2022 is that date plus 0.5,
  // half a day.
  EXPECT_DOUBLE_EQ(c.ValueToDateTime(1, "11-12-2022 12:00"), EncodeDate(2022, 11, 12) + 0.5);
}

// For an update or an upsert, a key that is missing or empty raises Exception before any statement
// is built. The message differs for a key that is set but not written and for no key at all.
TEST_F(SqlCreatorTest, UpdateAndUpsertRefuseAKeyThatIsNotAField) {
  for (const char* key : {"MISSING", ""}) {
    TSqlCreator& c = Make("Oracle", {{"ID", ftInteger}, {"NAME", ftString}}, key, "Update");
    try {
      c.BuildUpdateSql();
      ADD_FAILURE() << "an update without its key field";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), *key ? "The key field \"MISSING\" is not one of the fields written to \"T\""
                                  : "No key field is set for \"T\"");
    }
    EXPECT_THROW(c.BuildSql(), Exception) << key;
    // Only LoadType changes, and BuildSql reads it at call time, so the upsert path is checked on
    // the same creator.
    Struct->LoadType = "Upsert";
    EXPECT_THROW(c.BuildSql(), Exception) << key;
  }
  // The key "ID" finds the field "id" without case. The key stays out of the update's set list and
  // appears only in the where clause.
  TSqlCreator& c = Make("PostgreSQL", {{"id", ftInteger}, {"name", ftString}}, "ID", "Update");
  EXPECT_EQ(c.BuildSql(), "update \"T\" set \"name\"=:p_name_0\r\nwhere \"id\"=:p_id_0 ");
}

struct TValueCase {
  const char* Value;
  const char* Statement;  // the insert's values after the field's literal went in
};

TEST_F(SqlCreatorTest, BuildValueWritesEachKindOfValueAsItsLiteral) {
  // BuildValue replaces one field's placeholder in a given statement with that value's literal and
  // leaves the other placeholders for binding.
  TSqlCreator& c = Make("Oracle", {{"S", ftString},
                                   {"N", ftFloat},
                                   {"D", ftDate, "", "YYYY-MM-DD"},
                                   {"B", ftBoolean},
                                   {"M", ftMemo}});
  // The null text "none" is matched without case below ("NONE"), just like the word null.
  Struct->NullIfs.SetValue("S", "none");
  const std::string insert = c.BuildInsertSql();
  const std::string head = "insert into \"T\" (\"S\",\"N\",\"D\",\"B\",\"M\") \r\n  values ";
  ASSERT_EQ(insert, head + "(:p_S_0,:p_N_0,to_date(:p_D_0,'YYYY-MM-DD'),:p_B_0,:p_M_0) ");
  // The lambda checks that the statement head is unchanged and returns only the values part, so
  // each expectation shows just the literals.
  auto values = [&](int field, const std::string& value) {
    std::string sql = c.BuildValue(insert, field, value);
    EXPECT_TRUE(StartsStr(head, sql)) << sql;
    return sql.substr(head.size());
  };
  // Text and LOB fields.
  EXPECT_EQ(values(0, "O'Brien"), "('O''Brien',:p_N_0,to_date(:p_D_0,'YYYY-MM-DD'),:p_B_0,:p_M_0) ");
  EXPECT_EQ(values(0, "null"), "(null,:p_N_0,to_date(:p_D_0,'YYYY-MM-DD'),:p_B_0,:p_M_0) ");
  EXPECT_EQ(values(0, "NONE"), "(null,:p_N_0,to_date(:p_D_0,'YYYY-MM-DD'),:p_B_0,:p_M_0) ");
  // As expected here, a quote directly before "&" is dropped, while any other quote is doubled
  // ("O'Brien").
  EXPECT_EQ(values(0, "Tom'&Jerry"), "('Tom&Jerry',:p_N_0,to_date(:p_D_0,'YYYY-MM-DD'),:p_B_0,:p_M_0) ");
  EXPECT_EQ(values(0, ""), "('',:p_N_0,to_date(:p_D_0,'YYYY-MM-DD'),:p_B_0,:p_M_0) ");
  // In Oracle the backslash stays single, and only the quote is doubled.
  EXPECT_EQ(values(4, "a\\b'c"), "(:p_S_0,:p_N_0,to_date(:p_D_0,'YYYY-MM-DD'),:p_B_0,'a\\b''c') ");
  // Date fields: null texts take the whole conversion with them; sysdate goes in as it is.
  const std::pair<const char*, const char*> dates[] = {
      {"1900-01-01", "null"}, {"", "null"},         {"N/a", "null"},   {"--", "null"},
      {"NULL", "null"},       {"SYSDATE", "sysdate"}, {" sysdate ", "sysdate"},
  };
  // A null date text replaces the whole to_date(...) with null. SYSDATE in any case and with
  // spaces around it becomes the bare sysdate.
  for (const auto& [value, literal] : dates)
    EXPECT_EQ(values(2, value), std::string("(:p_S_0,:p_N_0,") + literal + ",:p_B_0,:p_M_0) ") << value;
  EXPECT_EQ(values(2, "2024-05-06"), "(:p_S_0,:p_N_0,to_date('2024-05-06','YYYY-MM-DD'),:p_B_0,:p_M_0) ");
  // A value that is no date of the field's format never reaches the statement.
  EXPECT_EQ(ErrorOf<EConvertError>([&] { values(2, "2024-05-06'"); }),
            "'2024-05-06'' is not a date of the format YYYY-MM-DD of the field D.");
  // Booleans: Oracle takes the number.
  EXPECT_EQ(values(3, "Yes"), "(:p_S_0,:p_N_0,to_date(:p_D_0,'YYYY-MM-DD'),1,:p_M_0) ");
  EXPECT_EQ(values(3, ""), "(:p_S_0,:p_N_0,to_date(:p_D_0,'YYYY-MM-DD'),null,:p_M_0) ");
}

TEST_F(SqlCreatorTest, BuildValueOfNumbers) {
  // The BCD cases. A number in parentheses is negative, NumberLong(...) is unwrapped, and
  // exponents and long digit strings are kept as written, without rounding through a double. N/A,
  // nan, "-", empty and null give null.
  const std::pair<const char*, const char*> cases[] = {
      {"12.5", "12.5"},
      {"-3", "-3"},
      {"(42)", "-42"},  // accounting form: negative
      {"-(42)", "-42"},
      {"(1,234.50)", "-1234.50"},
      {"NumberLong(1234567890123456789)", "1234567890123456789"},
      {"N/A", "null"},
      {"nan", "null"},
      {"-", "null"},
      {"", "null"},
      {"null", "null"},
      {"1e5", "1e5"},
      {"'17'", "17"},
      {"1234567890123456789", "1234567890123456789"},
      {"12345678901234567890.12", "12345678901234567890.12"},
  };
  for (const auto& [value, literal] : cases) {
    // Each case gets a fresh creator, so no earlier value of the field affects how this one is
    // read.
    TSqlCreator& c = Make("Oracle", {{"N", ftBCD}});
    EXPECT_EQ(c.BuildValue("values (:p_N_0)", 0, value), std::string("values (") + literal + ")") << value;
  }
  // An integer field takes whole numbers, however they are written.
  const std::pair<const char*, const char*> integers[] = {
      {"12", "12"}, {"3.00", "3"}, {"1e5", "100000"}, {"(1,234)", "-1234"}, {"1234567890123456789", "1234567890123456789"},
      {"N/A", "null"}};
  for (const auto& [value, literal] : integers) {
    // A large-integer field writes whole numbers out in full: "3.00" gives 3 and "1e5" gives
    // 100000.
    TSqlCreator& c = Make("Oracle", {{"N", ftLargeint}});
    EXPECT_EQ(c.BuildValue("values (:p_N_0)", 0, value), std::string("values (") + literal + ")") << value;
  }
  // A value with a fraction does not fit an integer field, so it raises EConvertError rather than
  // being rounded.
  for (const char* fraction : {"12.5", "1e-1"})
    EXPECT_THROW(Make("Oracle", {{"N", ftInteger}}).BuildValue(":p_N_0", 0, fraction), EConvertError) << fraction;
  // Each number reads on its own, whatever the field's first one was.
  TSqlCreator& c = Make("Oracle", {{"N", ftFloat}});
  // A lone comma is read as a decimal mark. When both marks appear, the last one is the decimal
  // mark, so "1.234,5" and "1,234.5" both give 1234.5.
  EXPECT_EQ(c.BuildValue(":p_N_0", 0, "1,5"), "1.5");
  EXPECT_EQ(c.BuildValue(":p_N_0", 0, "1.234,5"), "1234.5");
  EXPECT_EQ(c.BuildValue(":p_N_0", 0, "1,234.5"), "1234.5");
  c.Prepare();
  // Two commas can only be grouping, so "9,876,000" reads as 9876000 even after "1,5" read the
  // comma as a decimal mark.
  EXPECT_EQ(c.BuildValue(":p_N_0", 0, "9,876,000"), "9876000");
  // Dollar amounts keep only the number.
  EXPECT_EQ(Make("Oracle", {{"N", ftFloat}}).BuildValue(":p_N_0", 0, "$1,234.50"), "1234.50");
}

// A text that reads two ways ("1.234") is read by the field's own mark,
// else the session's, else config.ini's, else the running settings' (C
// here: "."); only the last is the running settings' choice. A value the
// executors would read otherwise is handed to them written one way, and the
// rejected-rows file gets the number read, with a point and no grouping.
TEST_F(SqlCreatorTest, ATextOfTwoWaysReadsByTheFieldThenTheSessionThenConfigThenTheRunningSettings) {
  // Field, Session and Config are the decimal marks set at each level, with 0 meaning unset. Mark
  // and ByRunningSettings are what TwoWayDecimalMark should report. Literal, Handed and Rejected
  // are the expected outputs of BuildValue, FieldReading and RejectedNumberText.
  struct TCase {
    char Field, Session, Config;
    char Mark;
    bool ByRunningSettings;
    const char *Literal, *Handed, *Rejected;
  };
  // As traced in the second case, config's ',' makes the point a grouping mark, so "1.234" becomes
  // the literal 1234. In the first case nothing is set, the running settings' '.' decides, and the
  // literal stays 1.234.
  const TCase cases[] = {
      {0, 0, 0, '.', true, "1.234", "1.234", "1.2340"},
      {0, 0, ',', ',', false, "1234", "1.234", "1234"},
      {0, ',', 0, ',', false, "1234", "1234", "1234"},
      {0, ',', '.', ',', false, "1234", "1234", "1234"},
      {'.', ',', ',', '.', false, "1.234", "1.2340", "1.2340"},
      {',', 0, 0, ',', false, "1234", "1234", "1234"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "field " << c.Field << " session " << c.Session << " config " << c.Config);
    // Config's separator is set only when the case has one. Otherwise the loaded settings stand.
    if (c.Config) TDBImportSettings::SetDecimalSeparator(c.Config);
    TSqlCreator& creator = Make("Oracle", {{"N", ftFloat}});
    creator.SetSessionDecimalSeparator(c.Session);
    creator.SetFieldDecimalMark(0, c.Field);
    // The flag starts as the opposite of the expected value, so the check below proves that
    // TwoWayDecimalMark wrote it.
    bool byRunningSettings = !c.ByRunningSettings;
    EXPECT_EQ(creator.TwoWayDecimalMark(0, byRunningSettings), c.Mark);
    EXPECT_EQ(byRunningSettings, c.ByRunningSettings);
    EXPECT_EQ(creator.BuildValue(":p_N_0", 0, "1.234"), c.Literal);
    std::string buffer, rejected;
    EXPECT_EQ(creator.FieldReading(0, "1.234", buffer), c.Handed);
    EXPECT_TRUE(creator.RejectedNumberText(0, "1.234", rejected));
    EXPECT_EQ(rejected, c.Rejected);
    // A text that shows its mark reads so whatever decides the others.
    EXPECT_EQ(creator.BuildValue(":p_N_0", 0, "2,5"), "2.5");
    EXPECT_EQ(creator.FieldReading(0, "2,5", buffer), "2,5");
    // The import settings are reloaded before the next case sets its own config separator.
    TDBImportSettings::Load();
  }
}

TEST_F(SqlCreatorTest, ANumberThatIsNoLiteralNeverReachesTheStatementUnquoted) {
  // Each of these texts contains more than one numeric literal, so BuildValue raises EConvertError
  // instead of writing the text into the statement.
  for (const char* value : {"1; delete from T", "12abc", "1,5 or 1=1", "0x1F", "1e", "..", "+", "1 2"}) {
    TSqlCreator& c = Make("Oracle", {{"N", ftFloat}});
    EXPECT_THROW(c.BuildValue("values (:p_N_0)", 0, value), EConvertError) << value;
  }
  // PostgreSQL booleans are written as the words True and False. A word that is neither yes nor no
  // raises EConvertError.
  EXPECT_THROW(Make("PostgreSQL", {{"B", ftBoolean}}).BuildValue(":p_B_0", 0, "maybe"), EConvertError);
  EXPECT_EQ(Make("PostgreSQL", {{"B", ftBoolean}}).BuildValue(":p_B_0", 0, "no"), "False");
  EXPECT_EQ(Make("PostgreSQL", {{"B", ftBoolean}}).BuildValue(":p_B_0", 0, "true"), "True");
}

TEST_F(SqlCreatorTest, PlaceholdersAreReplacedAsWholeNamesOutsideLiterals) {
  // "a b" and "a.b" clean to the same name, so the second one gets the longer placeholder
  // :p_a_b_0_001, which begins with the first one's text.
  TSqlCreator& c = Make("Oracle", {{"a b", ftString}, {"a.b", ftString}, {"c", ftString}});
  std::string sql = c.BuildInsertSql();
  ASSERT_EQ(sql, "insert into \"T\" (\"a b\",\"a.b\",\"c\") \r\n  values (:p_a_b_0,:p_a_b_0_001,:p_c_0) ");
  // The shorter placeholder does not touch the longer one.
  sql = c.BuildValue(sql, 0, "first");
  EXPECT_EQ(sql, "insert into \"T\" (\"a b\",\"a.b\",\"c\") \r\n  values ('first',:p_a_b_0_001,:p_c_0) ");
  // A value holding a placeholder's text is not replaced again.
  sql = c.BuildInsertSql();
  // Replacing only whole placeholders outside quoted literals keeps the earlier values' ":p_c_0"
  // text intact when field c is filled later.
  sql = c.BuildValue(sql, 0, "x :p_c_0 ");
  sql = c.BuildValue(sql, 1, ":p_c_0");
  sql = c.BuildValue(sql, 2, "it's");
  EXPECT_EQ(sql, "insert into \"T\" (\"a b\",\"a.b\",\"c\") \r\n  values ('x :p_c_0 ',':p_c_0','it''s') ");
  // Nor a column name that looks like one.
  TSqlCreator& q = Make("MySQL", {{":p_b_0", ftString}, {"b", ftString}});
  // In MySQL the column ":p_b_0" gets the parameter p__p_b_0_0. In the value "\' :p_b_0", the
  // backslash is doubled and the quote escaped with a backslash, giving '\\\' :p_b_0'.
  sql = q.BuildValue(q.BuildInsertSql(), 1, "\\' :p_b_0");
  EXPECT_EQ(sql, "insert into `T` (`:p_b_0`,`b`) \r\n  values (:p__p_b_0_0,'\\\\\\' :p_b_0') ");
}

TEST_F(SqlCreatorTest, ParseNumberLogsTheFormatOnceAField) {
  // The appender is a local, so it is removed before the log text is read and before the appender
  // goes out of scope.
  TMemoryLogAppender log;
  TLog::GetGlobalLogger()->AddAppender(&log);
  TSqlCreator& c = Make("Oracle", {{"N", ftFloat}, {"H", ftFloat}});
  // The first value of each field chooses that field's number format and logs it once. The later
  // calls for the same field add no lines, which the count of 2 below checks.
  EXPECT_EQ(c.ParseNumber(0, "1,5", "SQL"), "1.5");
  EXPECT_EQ(c.ParseNumber(0, "2,5", "SQL"), "2.5");
  // A first yes/no word does not make later numbers words.
  EXPECT_EQ(c.ParseNumber(1, "TRUE", "SQL"), "1");
  EXPECT_EQ(c.ParseNumber(1, "1", "SQL"), "1");
  EXPECT_EQ(c.ParseNumber(1, "10", "DB"), "10");
  EXPECT_THROW(c.ParseNumber(1, "1F", "DB"), EConvertError);  // no hexadecimal reading
  TLog::GetGlobalLogger()->RemoveAppender(&log);
  std::string text = log.GetText();
  EXPECT_NE(text.find("In TSqlCreator.ParseNumber, N => nfNethedland"), std::string::npos) << text;
  EXPECT_NE(text.find("In TSqlCreator.ParseNumber, H => nfBoolean"), std::string::npos) << text;
  EXPECT_EQ(log.Lines().Count(), 2) << text;
}

TEST_F(SqlCreatorTest, NullDateTexts) {
  // IsNullDateText is static and needs no creator. Empty texts, dashes, "null", zero dates,
  // 1899-12-31 and 1900-01-01 at midnight, and n/a in any case all count as null.
  for (const char* t : {"", "-", "--", "null", "1899-12-31", "1899-12-31 00:00:00", "1900-01-01",
                        "1900-01-01 00:00:00", "0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0", "n/a", "N/A"})
    EXPECT_TRUE(TSqlCreator::IsNullDateText(t)) << t;
  // Only those exact forms count: a day later, "na", a lone space and "0" are not null dates.
  for (const char* t : {"1900-01-02", "na", " ", "0"}) EXPECT_FALSE(TSqlCreator::IsNullDateText(t)) << t;
}

// Without a format of the field each value is read by the format detected
// from it: a first value does not decide how the later ones read (they
// would come out as 1900-01-01). A value that is no date is an error.
TEST_F(SqlCreatorTest, ValueToDateTimeReadsEachValueByItsOwnFormatUnlessTheFieldHasOne) {
  TSqlCreator& c = Make("Oracle", {{"D", ftDateTime}});
  // With no format on the field, each value is read by the format detected from it: 12:00:00 gives
  // 0.5 of a day.
  EXPECT_DOUBLE_EQ(c.ValueToDateTime(0, "2024-05-06 12:00:00"), EncodeDate(2024, 5, 6) + 0.5);
  EXPECT_DOUBLE_EQ(c.ValueToDateTime(0, "2024-05-07"), EncodeDate(2024, 5, 7));
  // Detection does not store the format it found, so the next value is detected afresh.
  EXPECT_TRUE(Struct->DateFormats.Empty());
  EXPECT_THROW(c.ValueToDateTime(0, "someday"), EConvertError);
  // Once the field has a format, only that format is accepted, and the ISO text below fails.
  Struct->DateFormats.SetValue("D", "DD.MM.YYYY");
  EXPECT_DOUBLE_EQ(c.ValueToDateTime(0, "06.05.2024"), EncodeDate(2024, 5, 6));
  EXPECT_THROW(c.ValueToDateTime(0, "2024-05-06"), EConvertError);
  c.ClearDateFormats();
  EXPECT_TRUE(Struct->DateFormats.Empty());
}

// Statements with literals, and with bound parameters, run on the servers.
class SqlCreatorOnServer : public ::testing::TestWithParam<TDacTarget> {
protected:
  // When the target's server is unavailable, the test is skipped before any connection is made.
  // TearDown still runs after a skip, so it checks Db before dropping the table.
  void SetUp() override {
    std::string missing = DacTargetMissing(GetParam());
    if (!missing.empty()) GTEST_SKIP() << missing;
    RegisterDBDateFormatParsers();
    Db = std::make_unique<TDacTestDb>(GetParam());
    Table = TestTableName(GetParam());
  }
  void TearDown() override {
    RegisterDateFormatParserMaker(nullptr);
    if (Db) Db->DropTable(Table);
  }
  void Create(const std::string& columns) {
    // The table is dropped first, so a table left from an earlier run does not make the CREATE
    // fail.
    Db->DropTable(Table);
    Db->Connection.ExecSQL("CREATE TABLE " + Table + " (" + columns + ")");
  }
  // Each date mask is translated by the structure's own parser into the server's dialect before it
  // is stored. The shared Creator then points at this Struct, so later changes to the returned
  // structure (Key, LoadType) reach it.
  TTableStruct& Structure(const std::vector<TField>& fields) {
    Struct = std::make_unique<TTableStruct>();
    Struct->SetDBType(GetParam().Name);
    Struct->TableName = Table;
    for (const TField& f : fields) {
      Struct->FieldNames.Add(f.Name);
      Struct->FieldTypes[f.Name] = f.Type;
      if (!f.DateFormat.empty())
        Struct->DateFormats.SetValue(f.Name, Struct->GetDateFormatParser()->TranslateFormat(f.DateFormat));
    }
    Creator.SetTableStruct(Struct.get());
    return *Struct;
  }
  // Columns are joined by "|", with NULL for null values, and each row ends in "\n", so whole
  // results compare as text.
  std::string Select(const std::string& sql) {
    TDacQuery q(&Db->Connection);
    q.SetSQL(sql);
    q.Open();
    std::string rows;
    for (; !q.Eof(); q.Next()) {
      for (int i = 0; i < q.FieldCount(); ++i) rows += (i ? "|" : "") + (q.Fields(i).IsNull() ? "NULL" : q.Fields(i).AsString());
      rows += "\n";
    }
    return rows;
  }
  std::string Table;
  std::unique_ptr<TDacTestDb> Db;
  std::unique_ptr<TTableStruct> Struct;
  TSqlCreator Creator;
};

TEST_P(SqlCreatorOnServer, LiteralsKeepEveryDigitAndEveryCharacter) {
  const TDacTarget& t = GetParam();
  // SQLite gets a text column for the amount, and the other two servers get an exact decimal of 30
  // digits with 2 after the point.
  std::string decimal = t.Name == "SQLite" ? "text" : t.Name == "MySQL" ? "decimal(30,2)" : "numeric(30,2)";
  Create("id bigint, amount " + decimal + ", name varchar(100), d " + t.DateTime + ", flag " + t.Bool);
  Structure({{"id", ftLargeint}, {"amount", ftBCD}, {"name", ftString}, {"d", ftDateTime, "", "yyyy-mm-dd hh24:mi:ss"},
             {"flag", ftBoolean}});
  const std::vector<std::vector<std::string>> rows = {
      {"9223372036854775807", "12345678901234567890.12", "it's a \\ :p_amount_0 test", "2024-05-06 13:45:10", "yes"},
      {"-1234567890123456789", "1,234.50", "null", "1900-01-01", "no"},
  };
  Creator.Prepare();
  const std::string insert = Creator.BuildInsertSql();
  for (const auto& row : rows) {
    std::string sql = insert;
    // Every field is replaced by its literal, so the statement runs with no parameters bound.
    for (int i = 0; i < static_cast<int>(row.size()); ++i) sql = Creator.BuildValue(sql, i, row[i]);
    Db->Connection.ExecSQL(sql);
  }
  std::string got = Select("SELECT id, amount, name, d FROM " + Table + " ORDER BY id DESC");
  // Only the first 19 characters are kept, which cuts off whatever fraction or suffix the server
  // adds to the date-time.
  std::string d = Select("SELECT d FROM " + Table + " ORDER BY id DESC").substr(0, 19);
  EXPECT_EQ(d, "2024-05-06 13:45:10");
  // SQLite keeps a decimal number as a double whatever the column.
  std::string big = t.ExactDecimalColumn ? "12345678901234567890.12" : "1.23456789012346e+19";
  std::string small = t.ExactDecimalColumn ? "1234.50" : "1234.5";
  EXPECT_NE(got.find("9223372036854775807|" + big + "|it's a \\ :p_amount_0 test|"), std::string::npos) << got;
  // The second row's "null" name and its 1900-01-01 date both arrive as NULL.
  EXPECT_NE(got.find("-1234567890123456789|" + small + "|NULL|NULL"), std::string::npos) << got;
}

// Three column names clean to the same parameter name. Binding them by GetParamName proves that
// each one gets its own value, first in the parameter insert and then in the update by key k.
TEST_P(SqlCreatorOnServer, FieldsWhoseParameterNamesCollideGetTheirOwnValues) {
  std::unique_ptr<TDBHelper> helper = NewDBHelper(GetParam().Name);
  Create(helper->QuoteName("a b") + " varchar(10), " + helper->QuoteName("a.b") + " varchar(10), a_b varchar(10), k integer");
  TTableStruct& ts = Structure({{"a b", ftString}, {"a.b", ftString}, {"a_b", ftString}, {"k", ftInteger}});
  ts.Key = "k";
  TDacQuery q(&Db->Connection);
  q.SetSQL(Creator.BuildParamInsertSql());
  ASSERT_EQ(q.Params().Count(), 4);
  for (int i = 0; i < 3; ++i) q.ParamByName(Creator.GetParamName(i)).SetAsString("v" + IntToStr(i));
  q.ParamByName(Creator.GetParamName(3)).SetAsInteger(7);
  q.Execute();
  // The structure is shared with Creator, so the new load type makes BuildSql return the update,
  // which uses the same parameter names.
  ts.LoadType = "Update";
  q.SetSQL(Creator.BuildSql());
  for (int i = 0; i < 3; ++i) q.ParamByName(Creator.GetParamName(i)).SetAsString("u" + IntToStr(i));
  q.ParamByName(Creator.GetParamName(3)).SetAsInteger(7);
  q.Execute();
  EXPECT_EQ(Select("SELECT " + Creator.GetDBHelper()->QuoteName("a b") + "," + Creator.GetDBHelper()->QuoteName("a.b") +
                   ",a_b,k FROM " + Table),
            "u0|u1|u2|7\n");
}

// One instance runs for each available target, named after it.
INSTANTIATE_TEST_SUITE_P(Servers, SqlCreatorOnServer, ::testing::ValuesIn(DBServerTargets()), DBServerTargetName);

}  // namespace
