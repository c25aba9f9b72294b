// The SQL dialects of the ten database kinds: quoting, escaping, statements
// and the small per-kind rules, pinned as tables of cases; the quoting and the
// upsert statements also run on the real SQLite, PostgreSQL and MySQL.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/AppGlobals.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacError.h"
#include "dac/DacQuery.h"
#include "db/ServerTargets.h"
#include "db/TestTableName.h"
#include "db/DBFDBHelper.h"
#include "db/DBHelper.h"
#include "db/DBObjectFactory.h"

namespace {

// Builds the helper through NewDBHelper and throws when it returns none, so a case with an unknown
// kind fails with the kind's name in the message instead of dereferencing a null pointer.
std::unique_ptr<TDBHelper> Helper(const std::string& kind) {
  std::unique_ptr<TDBHelper> helper = NewDBHelper(kind);
  if (!helper) throw std::runtime_error("no helper for " + kind);
  return helper;
}

// The ten kinds that every per-kind loop below walks. "Azure SQL" is not among them because it
// yields the same helper class as "SQL Server", as the next test pins.
const char* const AllKinds[] = {"Access", "DB2",    "DBF",    "SQL Server", "MySQL",
                                "ODBC",   "Oracle", "PostgreSQL", "SQLite", "Redshift"};

TEST(DBHelper, NewDBHelperKnowsTheKindNamesExactly) {
  // Each pair is a kind name and the class NewDBHelper must return for it. Eleven names map to ten
  // classes, since "SQL Server" and "Azure SQL" share TMsSqlDBHelper.
  const std::pair<const char*, const char*> cases[] = {
      {"Access", "TAccessDBHelper"},       {"DB2", "TDB2DBHelper"},           {"DBF", "TDBFDBHelper"},
      {"SQL Server", "TMsSqlDBHelper"},    {"Azure SQL", "TMsSqlDBHelper"},   {"MySQL", "TMysqlDBHelper"},
      {"ODBC", "TODBCDBHelper"},           {"Oracle", "TOracleDBHelper"},     {"PostgreSQL", "TPostgresDBHelper"},
      {"SQLite", "TSqliteDBHelper"},       {"Redshift", "TRedshiftDBHelper"},
  };
  for (const auto& [kind, className] : cases) {
    std::unique_ptr<TDBHelper> helper = NewDBHelper(kind);
    ASSERT_TRUE(helper) << kind;
    // The dynamic type's class name is compared, so a kind that wrongly fell back to a base or
    // sibling helper is caught even though it would still be a TDBHelper.
    EXPECT_EQ(ClassNameOf(typeid(*helper)), className) << kind;
  }
  // Matching is exact and case-sensitive: an empty name, a lower-case "oracle", an unknown kind
  // and a near miss of "SQL Server" all get a null pointer rather than a default helper.
  for (const char* kind : {"", "oracle", "Informix", "MsSql"}) EXPECT_FALSE(NewDBHelper(kind)) << kind;
}

// One quoting case: the kind, the raw name, and the exact text QuoteName must return for it.
struct TQuoteCase {
  const char* Kind;
  const char* Name;
  const char* Quoted;
};

// A name is quoted whole whatever it holds: one written in the kind's
// quotes is a field of that name, quotes and all.
TEST(DBHelper, QuoteNameWrapsInTheKindsQuotesAndEscapesEmbeddedOnes) {
  // Most kinds give the opening quote, the name with each closing quote doubled, and the closing
  // quote. For example, SQL Server's "[Name]" is "[" + "[Name]]" + "]", that is "[[Name]]]", where
  // only the "]" is doubled and the "[" stays single. SQLite uses brackets unless the name holds a
  // bracket, and then switches to double quotes. A lone double quote sits inside brackets
  // unchanged. ODBC returns the name untouched.
  const TQuoteCase cases[] = {
      {"Oracle", "NAME", "\"NAME\""},
      {"Oracle", "\"NAME\"", "\"\"\"NAME\"\"\""},
      {"Oracle", "\"A\"\"B\"", "\"\"\"A\"\"\"\"B\"\"\""},
      {"Oracle", "A\"B", "\"A\"\"B\""},
      {"Oracle", "\"A", "\"\"\"A\""},
      {"Oracle", "\"x\" from t; --\"", "\"\"\"x\"\" from t; --\"\"\""},
      {"PostgreSQL", "first name", "\"first name\""},
      {"Redshift", "a\"b", "\"a\"\"b\""},
      {"DB2", "COL", "\"COL\""},
      {"MySQL", "name", "`name`"},
      {"MySQL", "`name`", "```name```"},
      {"MySQL", "a`b", "`a``b`"},
      {"SQL Server", "Name", "[Name]"},
      {"SQL Server", "[Name]", "[[Name]]]"},
      {"SQL Server", "a]b", "[a]]b]"},
      {"SQL Server", "[a", "[[a]"},
      {"SQL Server", "x] ; drop table t; --", "[x]] ; drop table t; --]"},
      {"Access", "Name", "[Name]"},
      {"DBF", "Name", "[Name]"},
      {"SQLite", "Name", "[Name]"},
      {"SQLite", "[Name]", "\"[Name]\""},
      {"SQLite", "\"", "[\"]"},
      {"SQLite", "a]b", "\"a]b\""},  // SQLite's brackets cannot hold "]"
      {"SQLite", "[a]]b]", "\"[a]]b]\""},
      {"ODBC", "any \"name", "any \"name"},  // no driver has given its quote
  };
  // Helper builds a fresh object for each case, so nothing one case does can carry over to the
  // next.
  for (const TQuoteCase& c : cases) EXPECT_EQ(Helper(c.Kind)->QuoteName(c.Name), c.Quoted) << c.Kind << " " << c.Name;
}

TEST(DBHelper, QualifiedNameTrimsAndDropsTheSchemaWhereTheKindHasNone) {
  // Cases are kind, schema, table and the expected text. Both parts are trimmed, and an empty or
  // all-blank schema leaves the table alone. DBF and SQLite drop any schema they are given. ODBC
  // joins the bare names with a dot and quotes neither.
  const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
      {"Oracle", " SCOTT ", " EMP ", "\"SCOTT\".\"EMP\""},
      {"Oracle", "", "EMP", "\"EMP\""},
      {"Oracle", "  ", "EMP", "\"EMP\""},
      {"PostgreSQL", "public", "t", "\"public\".\"t\""},
      {"MySQL", "db", "t", "`db`.`t`"},
      {"SQL Server", "dbo", "t", "[dbo].[t]"},
      {"DB2", "S", "T", "\"S\".\"T\""},
      {"Access", "s", "t", "[s].[t]"},
      {"DBF", "s", " t ", "[t]"},
      {"SQLite", "main", " t ", "[t]"},
      {"ODBC", "s", "t", "s.t"},
      // A table or schema written in the kind's quotes stays as written.
      {"PostgreSQL", "", "\"sales.orders\"", "\"sales.orders\""},
      {"Oracle", "\"S\"", "T\"x", "\"S\".\"T\"\"x\""},
      {"MySQL", "", "`a.b`", "`a.b`"},
      {"SQLite", "", "[a.b]", "[a.b]"},
  };
  for (const auto& [kind, schema, table, expected] : cases)
    EXPECT_EQ(Helper(kind)->QualifiedName(schema, table), expected) << kind;
}

TEST(DBHelper, EscapeStringDoublesApostrophesAndMySqlEscapesBackslashes) {
  for (const char* kind : AllKinds) {
    // The input is a\b'c. Each kind doubles the apostrophe and leaves the backslash, giving
    // a\b''c. MySQL instead puts a backslash before both the backslash and the apostrophe, giving
    // a\\b\'c.
    std::string expected = std::string(kind) == "MySQL" ? "a\\\\b\\'c" : "a\\b''c";
    EXPECT_EQ(Helper(kind)->EscapeString("a\\b'c"), expected) << kind;
  }
}

TEST(DBHelper, CommitPolicyOfTheRowByRowWriter) {
  for (const char* kind : AllKinds) {
    std::string k = kind;
    // Every kind except PostgreSQL and Redshift asks the row-by-row writer to wrap its rows in a
    // transaction.
    EXPECT_EQ(Helper(kind)->UseTransaction(), k != "PostgreSQL" && k != "Redshift") << kind;
    // Rows per commit: 100 for SQL Server, 50 for MySQL and 1000 for each other kind. The value is
    // checked even for the two kinds that use no transaction.
    int interval = k == "SQL Server" ? 100 : k == "MySQL" ? 50 : 1000;
    EXPECT_EQ(Helper(kind)->CommitInterval(), interval) << kind;
  }
}

// The upsert tests pass these lists position for position: field A takes :p_A_0, B takes :p_B_0,
// and K, the key, takes :p_K_0.
const TStringList UpsertFields{"A", "B", "K"};
const TStringList UpsertValues{":p_A_0", ":p_B_0", ":p_K_0"};

TEST(DBHelper, UpsertStatementOfEachKind) {
  // Statement lines are joined with CRLF. The key appears only in the match condition and is left
  // out of the update list for Oracle, MySQL, PostgreSQL, Redshift and SQLite, while DB2 and SQL
  // Server also set the key. SQLite's statement drops the schema "s", as QualifiedName does for
  // that kind.
  const std::pair<const char*, const char*> cases[] = {
      {"Oracle",
       "MERGE INTO \"s\".\"t\" USING dual ON (\"K\"=:p_K_0)\r\n"
       "WHEN MATCHED THEN UPDATE SET \"A\"=:p_A_0,\"B\"=:p_B_0\r\n"
       "WHEN NOT MATCHED THEN INSERT (\"A\",\"B\",\"K\")\r\n"
       "VALUES (:p_A_0,:p_B_0,:p_K_0)"},
      {"DB2",
       "MERGE INTO \"s\".\"t\" AS tab\r\n"
       "USING (VALUES\r\n"
       "\t(:p_A_0,:p_B_0,:p_K_0)\r\n"
       ") AS merge (\"A\",\"B\",\"K\")\r\n"
       "ON tab.\"K\" = merge.\"K\"\r\n"
       "WHEN MATCHED THEN\r\n"
       "\tUPDATE SET tab.\"A\"=merge.\"A\",tab.\"B\"=merge.\"B\",tab.\"K\"=merge.\"K\"\r\n"
       "WHEN NOT MATCHED THEN\r\n"
       "\tINSERT (\"A\",\"B\",\"K\")\r\n"
       "\tVALUES (merge.\"A\",merge.\"B\",merge.\"K\")"},
      {"SQL Server",
       "if not exists (select 1 from [s].[t] where [K]=:p_K_0)\r\n"
       "\tinsert into [s].[t] ([A],[B],[K]) values (:p_A_0,:p_B_0,:p_K_0)\r\n"
       "else\r\n"
       "\tupdate [s].[t] set [A]=:p_A_0,[B]=:p_B_0,[K]=:p_K_0 where [K]=:p_K_0"},
      {"MySQL",
       "INSERT INTO `s`.`t` (`A`,`B`,`K`)\r\n"
       "VALUES (:p_A_0,:p_B_0,:p_K_0)\r\n"
       "ON DUPLICATE KEY UPDATE `A`=:p_A_0,`B`=:p_B_0"},
      {"PostgreSQL",
       "WITH upsert AS (UPDATE \"s\".\"t\" SET \"A\"=:p_A_0,\"B\"=:p_B_0 WHERE \"K\"=:p_K_0 RETURNING *)\r\n"
       "INSERT INTO \"s\".\"t\" (\"A\",\"B\",\"K\") SELECT :p_A_0,:p_B_0,:p_K_0 WHERE NOT EXISTS (SELECT * FROM "
       "upsert)"},
      {"Redshift",
       "WITH upsert AS (UPDATE \"s\".\"t\" SET \"A\"=:p_A_0,\"B\"=:p_B_0 WHERE \"K\"=:p_K_0 RETURNING *)\r\n"
       "INSERT INTO \"s\".\"t\" (\"A\",\"B\",\"K\") SELECT :p_A_0,:p_B_0,:p_K_0 WHERE NOT EXISTS (SELECT * FROM "
       "upsert)"},
      {"SQLite",
       "INSERT OR ABORT INTO [t] ([A],[B],[K])\r\n"
       "VALUES (:p_A_0,:p_B_0,:p_K_0)\r\n"
       "ON CONFLICT([K]) DO UPDATE SET [A]=excluded.[A],[B]=excluded.[B]"},
  };
  for (const auto& [kind, expected] : cases)
    EXPECT_EQ(Helper(kind)->BuildUpsertSql("s", "t", "K", UpsertFields, UpsertValues), expected) << kind;
  // The key is found ignoring case; the statement names the column as the field list does.
  for (const auto& [kind, expected] : cases)
    EXPECT_EQ(Helper(kind)->BuildUpsertSql("s", "t", "k", UpsertFields, UpsertValues), expected) << kind;
  // Each kind that has a statement above reports that it builds one.
  for (const auto& [kind, expected] : cases) EXPECT_TRUE(Helper(kind)->BuildsUpsert()) << kind;
  // These have none: an upsert there updates by key and inserts when no row was updated.
  for (const char* kind : {"Access", "DBF", "ODBC"}) {
    EXPECT_FALSE(Helper(kind)->BuildsUpsert()) << kind;
    // Asking these kinds for the statement anyway throws ENotSupportedError instead of returning
    // an empty or partial text.
    EXPECT_THROW(Helper(kind)->BuildUpsertSql("s", "t", "K", UpsertFields, UpsertValues), ENotSupportedError) << kind;
  }
}

// Where the key column holds a unique key, PostgreSQL lets the server settle
// a row that is there (two loads of the same keys at once do not race);
// Redshift has no such clause, the other kinds' upserts need no change.
TEST(DBHelper, UniqueKeyUpsertLeavesTheConflictToTheServer) {
  // Only PostgreSQL differs from its plain upsert. The conflict clause names the key column, and
  // each non-key column takes its value from excluded.
  const std::pair<const char*, const char*> cases[] = {
      {"PostgreSQL",
       "INSERT INTO \"s\".\"t\" (\"A\",\"B\",\"K\")\r\n"
       "VALUES (:p_A_0,:p_B_0,:p_K_0)\r\n"
       "ON CONFLICT (\"K\") DO UPDATE SET \"A\"=excluded.\"A\",\"B\"=excluded.\"B\""},
  };
  // The key is passed in lower case here as well, and the statement still names it "K" as the
  // field list spells it.
  for (const auto& [kind, expected] : cases)
    EXPECT_EQ(Helper(kind)->BuildUniqueKeyUpsertSql("s", "t", "k", UpsertFields, UpsertValues), expected) << kind;
  // With no schema and the key as the only field there is nothing left to update, so the conflict
  // clause becomes DO NOTHING.
  EXPECT_EQ(Helper("PostgreSQL")->BuildUniqueKeyUpsertSql("", "t", "K", TStringList{"K"}, TStringList{":p_K_0"}),
            "INSERT INTO \"t\" (\"K\")\r\nVALUES (:p_K_0)\r\nON CONFLICT (\"K\") DO NOTHING");
  // For each other kind that builds an upsert, the unique-key form must equal the plain upsert
  // text exactly.
  for (const char* kind : {"Oracle", "DB2", "SQL Server", "MySQL", "Redshift", "SQLite"})
    EXPECT_EQ(Helper(kind)->BuildUniqueKeyUpsertSql("s", "t", "K", UpsertFields, UpsertValues),
              Helper(kind)->BuildUpsertSql("s", "t", "K", UpsertFields, UpsertValues))
        << kind;
}

TEST(DBHelper, UpsertRefusesAKeyThatIsNotAField) {
  for (const char* kind : {"Oracle", "DB2", "SQL Server", "MySQL", "PostgreSQL", "Redshift", "SQLite"}) {
    // Two bad keys are tried: one that is absent from the field list and an empty one. Each pair
    // holds the start of the message it must raise.
    const std::pair<const char*, std::string> keys[] = {
        {"ID", "The key field \"ID\" is not one of the fields written to "}, {"", "No key field is set for "}};
    for (const auto& [key, message] : keys) {
      try {
        Helper(kind)->BuildUpsertSql("s", "t", key, UpsertFields, UpsertValues);
        // Reached only when BuildUpsertSql returned instead of throwing.
        ADD_FAILURE() << kind << " built an upsert without its key field";
      } catch (const Exception& e) {
        EXPECT_TRUE(StartsStr(message, e.what())) << e.what();
        // The message ends with whatever QualifiedName gives for "s" and "t", so for SQLite it
        // ends in "[t]" with no schema.
        EXPECT_TRUE(EndsStr(Helper(kind)->QualifiedName("s", "t"), e.what())) << e.what();
      }
    }
  }
}

TEST(DBHelper, UpsertWithOnlyTheKeyHasNoEmptyUpdateList) {
  const TStringList fields{"K"};
  const TStringList values{":p_K_0"};
  // With the key as the only field no kind may emit an empty SET list. Oracle leaves out the WHEN
  // MATCHED branch, and MySQL sets the key to itself so an existing row stays as it is.
  // PostgreSQL's CTE only selects the existing row, and SQLite does nothing on conflict.
  const std::pair<const char*, const char*> cases[] = {
      {"Oracle",
       "MERGE INTO \"t\" USING dual ON (\"K\"=:p_K_0)\r\n"
       "WHEN NOT MATCHED THEN INSERT (\"K\")\r\n"
       "VALUES (:p_K_0)"},
      {"MySQL", "INSERT INTO `t` (`K`)\r\nVALUES (:p_K_0)\r\nON DUPLICATE KEY UPDATE `K`=`K`"},
      {"PostgreSQL",
       "WITH upsert AS (SELECT 1 FROM \"t\" WHERE \"K\"=:p_K_0)\r\n"
       "INSERT INTO \"t\" (\"K\") SELECT :p_K_0 WHERE NOT EXISTS (SELECT * FROM upsert)"},
      {"SQLite", "INSERT OR ABORT INTO [t] ([K])\r\nVALUES (:p_K_0)\r\nON CONFLICT([K]) DO NOTHING"},
  };
  for (const auto& [kind, expected] : cases)
    EXPECT_EQ(Helper(kind)->BuildUpsertSql("", "t", "K", fields, values), expected) << kind;
}

TEST(DBHelper, ValueExpressionsAndDateFunctions) {
  // SQL Server wraps the parameter in convert to the column's type name, for ordinary and LOB
  // parameters alike, and Azure SQL behaves the same way.
  EXPECT_EQ(Helper("SQL Server")->ParamValueExpr("p_D_0", "datetime"), "convert(datetime,:p_D_0)");
  EXPECT_EQ(Helper("SQL Server")->LobParamValueExpr("p_M_0", "ntext"), "convert(ntext,:p_M_0)");
  EXPECT_EQ(Helper("Azure SQL")->ParamValueExpr("p", "int"), "convert(int,:p)");
  for (const char* kind : AllKinds) {
    if (std::string(kind) == "SQL Server") continue;
    // Every other kind binds the bare parameter, whatever type name it is given.
    EXPECT_EQ(Helper(kind)->ParamValueExpr("p_X_0", "number"), ":p_X_0") << kind;
    EXPECT_EQ(Helper(kind)->LobParamValueExpr("p_X_0", "clob"), ":p_X_0") << kind;
  }
  struct TDateCase {
    const char* Kind;
    bool Uses;
    const char* DateTimeFunction;
    const char* Current;
    const char* ServerTime;
  };
  // For each kind the case lists four things: whether it turns date strings into dates through a
  // function, the function used for a date-time field, the current-date expression, and the query
  // that reads the server's time. An empty text means the kind has none. SQL Server has a time
  // query but no conversion function.
  const TDateCase cases[] = {
      {"Oracle", true, "to_date", "sysdate", "select sysdate from dual"},
      {"DB2", true, "TIMESTAMP_FORMAT", "", "select current time from (values 1) as test"},
      {"MySQL", true, "str_to_date", "", "select now()"},
      {"PostgreSQL", true, "to_timestamp", "", "select now()"},
      {"Redshift", true, "to_timestamp", "", "select now()"},
      {"SQL Server", false, "", "", "select getdate()"},
      {"Access", false, "", "", ""},
      {"DBF", false, "", "", ""},
      {"SQLite", false, "", "", ""},
      {"ODBC", false, "", "", ""},
  };
  for (const TDateCase& c : cases) {
    std::unique_ptr<TDBHelper> h = Helper(c.Kind);
    EXPECT_EQ(h->UsesStringToDateFunction(), c.Uses) << c.Kind;
    EXPECT_EQ(h->GetStringToDateFunction(ftDateTime), c.DateTimeFunction) << c.Kind;
    EXPECT_EQ(h->CurrentDateExpr(), c.Current) << c.Kind;
    EXPECT_EQ(h->ServerTimeQuery(), c.ServerTime) << c.Kind;
  }
  std::unique_ptr<TDBHelper> oracle = Helper("Oracle");
  // Oracle chooses the function by field type: to_date for dates and times, to_timestamp for
  // timestamps, and nothing for a string field.
  EXPECT_EQ(oracle->GetStringToDateFunction(ftDate), "to_date");
  EXPECT_EQ(oracle->GetStringToDateFunction(ftTime), "to_date");
  EXPECT_EQ(oracle->GetStringToDateFunction(ftTimeStamp), "to_timestamp");
  EXPECT_EQ(oracle->GetStringToDateFunction(ftString), "");
}

// A kind that claims the function without naming it.
class TForgetfulHelper : public TDBHelper {
public:
  // Only this flag is overridden, so GetStringToDateFunction comes from the base class while the
  // helper still claims to use a function.
  bool UsesStringToDateFunction() const override { return true; }
};

TEST(DBHelper, ClaimingTheDateFunctionWithoutNamingItIsAnError) {
  TForgetfulHelper helper;
  try {
    helper.GetStringToDateFunction(ftDate);
    FAIL();
  } catch (const Exception& e) {
    // The message names the dynamic class, which shows which helper lacks the override.
    EXPECT_STREQ(e.what(), "Class: TForgetfulHelper Should implement GetStringToDateFunction");
  }
}

TEST(DBHelper, LimitSelect) {
  const std::string s = "select * from T";
  // Access and SQL Server insert "top N" after select. DB2 appends fetch first, and MySQL,
  // PostgreSQL, Redshift and SQLite append limit. Oracle adds a ROWNUM condition. DBF and ODBC
  // return the text unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"Access", "select top 10 * from T"},
      {"SQL Server", "select top 10 * from T"},
      {"DB2", "select * from T fetch first 10 rows only"},
      {"MySQL", "select * from T limit 10"},
      {"PostgreSQL", "select * from T limit 10"},
      {"Redshift", "select * from T limit 10"},
      {"SQLite", "select * from T limit 10"},
      {"Oracle", "select * from T where ROWNUM <= 10"},
      {"DBF", "select * from T"},
      {"ODBC", "select * from T"},
  };
  for (const auto& [kind, expected] : cases) EXPECT_EQ(Helper(kind)->LimitSelect(s, 10), expected) << kind;
  // SQL Server rewrites the leading keyword in lower case and keeps the rest as written, so
  // "SELECT a FROM T" limited to 5 becomes "select top 5 a FROM T".
  EXPECT_EQ(Helper("SQL Server")->LimitSelect("SELECT a FROM T", 5), "select top 5 a FROM T");
  // A text with a condition of its own is limited from outside.
  EXPECT_EQ(Helper("Oracle")->LimitSelect("select * from T where a=1 or b=2", 3),
            "select * from (select * from T where a=1 or b=2) where ROWNUM <= 3");
}

TEST(DBHelper, FormattedColumnsAreOracleOnly) {
  std::unique_ptr<TDBHelper> oracle = Helper("Oracle");
  // Oracle formats a date through to_char and aliases the result back to the quoted column name,
  // so the result column keeps its name. The format "Default" and an empty format both leave the
  // column plain.
  EXPECT_EQ(oracle->FormattedDateColumn("D", "yyyy-mm-dd"), "to_char(\"D\",'yyyy-mm-dd') \"D\"");
  EXPECT_EQ(oracle->FormattedDateColumn("D", "Default"), "\"D\"");
  EXPECT_EQ(oracle->FormattedDateColumn("D", ""), "\"D\"");
  // A number column is formatted the same way but also passes through ltrim, and an empty format
  // again leaves the plain quoted name.
  EXPECT_EQ(oracle->FormattedNumberColumn("N", "999.99"), "ltrim(to_char(\"N\",'999.99')) \"N\"");
  EXPECT_EQ(oracle->FormattedNumberColumn("N", ""), "\"N\"");
  // Other kinds ignore the format and give only the quoted name.
  EXPECT_EQ(Helper("MySQL")->FormattedDateColumn("D", "yyyy"), "`D`");
  EXPECT_EQ(Helper("SQL Server")->FormattedNumberColumn("N", "0.00"), "[N]");
}

TEST(DBHelper, LobTypeNames) {
  // Each case holds the blob, clob and nclob type-name texts for a kind. They are compared whole,
  // so SQL Server's texts list several types in one string.
  const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
      {"Access", "OLE Object", "Memo", "Memo"},
      {"DBF", "General", "Memo", "Memo"},
      {"SQL Server", "IMAGE, VARBINARY(MAX)", "[N]TEXT, [N]VARCHAR(MAX)", "NVARCHAR(MAX)"},
      {"MySQL", "BLOB", "TEXT", "TEXT"},
      {"PostgreSQL", "BYTEA", "TEXT", "TEXT"},
      {"Redshift", "BYTEA", "TEXT", "TEXT"},
      {"Oracle", "BLOB", "CLOB", "CLOB"},
      {"DB2", "BLOB", "CLOB", "CLOB"},
      {"SQLite", "BLOB", "CLOB", "CLOB"},
      {"ODBC", "BLOB", "CLOB", "CLOB"},
  };
  for (const auto& [kind, blob, clob, nclob] : cases) {
    EXPECT_EQ(Helper(kind)->BlobTypeNames(), blob) << kind;
    EXPECT_EQ(Helper(kind)->ClobTypeNames(), clob) << kind;
    EXPECT_EQ(Helper(kind)->NClobTypeNames(), nclob) << kind;
  }
}

TEST(DBHelper, CanCountRecords) {
  // CanCountRecords decides from the text alone here. MySQL refuses an IN subquery, and Oracle
  // refuses PIVOT and UNPIVOT in either case. DBF refuses a WHERE clause, while PostgreSQL and
  // SQLite accept a subquery and a condition.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"MySQL", "select * from t", true},
      {"MySQL", "SELECT * FROM t WHERE id IN (SELECT id FROM u)", false},
      {"Oracle", "select * from t", true},
      {"Oracle", "select * from t PIVOT (sum(x) for y in (1))", false},
      {"Oracle", "select * from t unpivot (x for y in (a, b))", false},
      {"DBF", "select * from t", true},
      {"DBF", "select * from t WHERE a=1", false},
      {"PostgreSQL", "select * from (select 1) a where 1=1", true},
      {"SQLite", "select * from t where (select 1)", true},
  };
  // No connection is passed, so none of these kinds may need one to decide.
  for (const auto& [kind, text, expected] : cases)
    EXPECT_EQ(Helper(kind)->CanCountRecords(nullptr, text), expected) << kind << ": " << text;
}

TEST(DBHelper, MySqlTurnsLongVarcharsIntoTextWhenTheRowWouldBeTooWide) {
  // Entries are name=type. The varchar sizes add up to 10000 + 10000 + 300 + 250 = 20550, which is
  // too wide, so a, b and c become text. d=varchar(250) and e=int stay. The upper-case VARCHAR is
  // matched too.
  TStringList wide{"a=varchar(10000)", "b=VARCHAR(10000)", "c=varchar(300)", "d=varchar(250)", "e=int"};
  Helper("MySQL")->AdjustColumnTypes(wide);
  EXPECT_EQ(wide, (TStringList{"a=text", "b=text", "c=text", "d=varchar(250)", "e=int"}));
  // Sizes adding up to exactly 20000 are left alone, so the conversion starts only above that
  // total.
  TStringList exact{"a=varchar(10000)", "b=varchar(9700)", "c=varchar(300)"};  // 20000 in all
  Helper("MySQL")->AdjustColumnTypes(exact);
  EXPECT_EQ(exact, (TStringList{"a=varchar(10000)", "b=varchar(9700)", "c=varchar(300)"}));
  TStringList other{"a=varchar(30000)"};
  // Other kinds leave the types unchanged whatever their size.
  Helper("Oracle")->AdjustColumnTypes(other);
  EXPECT_EQ(other, TStringList{"a=varchar(30000)"});
}

TEST(DBHelper, DbfColumnTypesForVisualFoxPro) {
  // The dfVisualFoxPro and dfAuto formats map varchar to char, capping 255 at 254, datetime to
  // date, and integer, double and float to plain numeric. numeric with its size, and memo, are
  // kept.
  const TStringList types{"a=varchar(255)", "b=VARCHAR(40)", "c=datetime", "d=integer", "e=double",
                          "f=float",        "g=numeric(10,2)", "h=memo"};
  const TStringList foxPro{"a=char(254)", "b=char(40)", "c=date", "d=numeric", "e=numeric",
                           "f=numeric",   "g=numeric(10,2)", "h=memo"};
  for (const char* format : {"dfVisualFoxPro", "dfAuto"}) {
    TStringList list = types;
    TDBFDBHelper::AdjustColumnTypesForFormat(list, format);
    EXPECT_EQ(list, foxPro) << format;
  }
  // dfdBaseIII and an empty format leave the list exactly as given.
  for (const char* format : {"dfdBaseIII", ""}) {
    TStringList list = types;
    TDBFDBHelper::AdjustColumnTypesForFormat(list, format);
    EXPECT_EQ(list, types) << format;
  }
}

// DB2 asks the server's version table; an SQLite database attached as
// "sysibm" stands in for the server.
TEST(DBHelper, Db2CountsRecordsUnlessTheServerIsVersion6) {
  TDacTestDb db(DacTargetNamed("SQLite"));
  std::unique_ptr<TDBHelper> db2 = Helper("DB2");
  // Without the table the query's error reaches the caller.
  EXPECT_THROW(db2->CanCountRecords(&db.Connection, "select 1"), EDacError);
  // Attaching an in-memory database named sysibm lets the helper's schema-qualified name
  // sysibm.sysversions resolve on SQLite.
  db.Connection.ExecSQL("ATTACH DATABASE ':memory:' AS sysibm");
  db.Connection.ExecSQL("CREATE TABLE sysibm.sysversions (VERSIONNUMBER varchar(20))");
  // An empty version table means the records can be counted.
  EXPECT_TRUE(db2->CanCountRecords(&db.Connection, "select 1"));  // no row
  db.Connection.ExecSQL("INSERT INTO sysibm.sysversions VALUES ('6010500')");
  // The row '6010500' turns counting off, and the '11050700' written next turns it back on.
  EXPECT_FALSE(db2->CanCountRecords(&db.Connection, "select 1"));
  db.Connection.ExecSQL("UPDATE sysibm.sysversions SET VERSIONNUMBER = '11050700'");
  EXPECT_TRUE(db2->CanCountRecords(&db.Connection, "select 1"));
}

TEST(DBHelper, DbfColumnTypesFollowTheTargetConnectionsFormat) {
  const TStringList types{"a=varchar(40)", "b=datetime"};
  TStringList list = types;
  // No factories are published yet, so the helper has no target connection to read a format from.
  Helper("DBF")->AdjustColumnTypes(list);  // no target side: nothing changes
  EXPECT_EQ(list, types);
  TDBObjectFactory target("DBF");
  // The factory is published as the target side, the second argument; it has no DBFFormat option
  // yet.
  PublishDBFactories(nullptr, &target, nullptr, nullptr);
  Helper("DBF")->AdjustColumnTypes(list);  // no format set
  EXPECT_EQ(list, types);
  // Setting dfAuto on the target connection makes AdjustColumnTypes apply the same mapping as
  // AdjustColumnTypesForFormat.
  target.GetConnection()->SpecificOptions().SetValue("DBFFormat", "dfAuto");
  Helper("DBF")->AdjustColumnTypes(list);
  // All factories are cleared again before the check, so later tests see no target side.
  PublishDBFactories(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(list, (TStringList{"a=char(40)", "b=date"}));
}

// The quoting and the upsert statements on the real servers.
class DBHelperOnServer : public ::testing::TestWithParam<TDacTarget> {
protected:
  // The test is skipped with DacTargetMissing's reason when the target is unavailable, before any
  // connection is opened.
  void SetUp() override {
    std::string missing = DacTargetMissing(GetParam());
    if (!missing.empty()) GTEST_SKIP() << missing;
    Db = std::make_unique<TDacTestDb>(GetParam());
    Kind = GetParam().Name;
    // The helper is chosen by the target's name, so each server target must be named with a kind
    // NewDBHelper knows.
    DBHelper = Helper(Kind);
  }
  // The EDacError for a table that is not there is swallowed, so each test can drop first and
  // start clean.
  void Drop(const std::string& quotedTable) {
    try {
      Db->Connection.ExecSQL("DROP TABLE " + quotedTable);
    } catch (const EDacError&) {
    }
  }
  std::string Kind;
  std::unique_ptr<TDBHelper> DBHelper;
  std::unique_ptr<TDacTestDb> Db;
};

TEST_P(DBHelperOnServer, NamesWithQuoteCharactersReachTheirOwnColumns) {
  // Each name holds the quote characters of some kind.
  const TStringList names{"pl\"ain", "br]ack[et", "back`tick", "it's", "sp ace"};
  // The table name itself holds a double quote, a bracket and a backtick, so it is quoted just
  // like the columns.
  const std::string table = DBHelper->QuoteName("quo\"te]d`t_" + TestTableName(GetParam()));
  Drop(table);
  std::string columns, list;
  for (int i = 0; i < names.Count(); ++i) {
    columns += (i ? ", " : "") + DBHelper->QuoteName(names[i]) + " varchar(20)";
    list += (i ? ", " : "") + DBHelper->QuoteName(names[i]);
  }
  Db->Connection.ExecSQL("CREATE TABLE " + table + " (" + columns + ")");
  // Columns receive '1' to '5' in order, so the column at index i must read back i + 1.
  Db->Connection.ExecSQL("INSERT INTO " + table + " (" + list + ") VALUES ('1', '2', '3', '4', '5')");
  TDacQuery q(&Db->Connection);
  for (int i = 0; i < names.Count(); ++i) {
    q.SetSQL("SELECT " + DBHelper->QuoteName(names[i]) + " FROM " + table);
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), IntToStr(i + 1)) << names[i];
    q.Close();
  }
  Drop(table);
}

TEST_P(DBHelperOnServer, UpsertInsertsThenUpdatesAndAKeyOnlyUpsertLeavesTheRow) {
  const std::string table = TestTableName(GetParam());
  Drop(table);
  // k is the primary key, which gives the unique-key upsert's conflict clause a constraint to act
  // on.
  Db->Connection.ExecSQL("CREATE TABLE " + table + " (k integer not null primary key, a varchar(20), b varchar(20))");
  const TStringList fields{"a", "b", "k"};
  const TStringList values{":p_a_0", ":p_b_0", ":p_k_0"};
  TDacQuery q(&Db->Connection);
  // Only the parameters the statement has are bound, since the key-only statements contain no
  // :p_a_0 or :p_b_0.
  auto run = [&](const std::string& sql, int k, const std::string& a, const std::string& b) {
    q.SetSQL(sql);
    q.ParamByName("p_k_0").SetAsInteger(k);
    if (q.Params().FindParam("p_a_0")) q.ParamByName("p_a_0").SetAsString(a);
    if (q.Params().FindParam("p_b_0")) q.ParamByName("p_b_0").SetAsString(b);
    q.Execute();
  };
  // Both builders run against the same emptied table and must leave the same rows.
  for (bool uniqueKey : {false, true}) {
    SCOPED_TRACE(uniqueKey ? "the upsert for a unique key" : "the upsert");
    Db->Connection.ExecSQL("DELETE FROM " + table);
    auto build = [&](const TStringList& f, const TStringList& v) {
      return uniqueKey ? DBHelper->BuildUniqueKeyUpsertSql("", table, "k", f, v)
                       : DBHelper->BuildUpsertSql("", table, "k", f, v);
    };
    std::string upsert = build(fields, values);
    // Trace: key 1 inserts 1:x:y and then updates it to x2:y2, and key 2 inserts 2:z:w.
    run(upsert, 1, "x", "y");
    run(upsert, 1, "x2", "y2");
    run(upsert, 2, "z", "w");
    // A key-only upsert of the existing key 1 must keep x2 and y2. For key 3 it inserts a row
    // whose a and b are null.
    run(build(TStringList{"k"}, TStringList{":p_k_0"}), 1, "", "");
    run(build(TStringList{"k"}, TStringList{":p_k_0"}), 3, "", "");
    q.SetSQL("SELECT k, a, b FROM " + table + " ORDER BY k");
    q.Open();
    std::string rows;
    for (; !q.Eof(); q.Next())
      rows += q.Fields(0).AsString() + ":" + q.Fields(1).AsString() + ":" + q.Fields(2).AsString() + " ";
    q.Close();
    // The null columns of row 3 read back as empty strings, hence "3::".
    EXPECT_EQ(rows, "1:x2:y2 2:z:w 3:: ");
  }
  Drop(table);
}

TEST_P(DBHelperOnServer, LimitSelectAndServerTimeRun) {
  const std::string table = TestTableName(GetParam());
  Drop(table);
  Db->Connection.ExecSQL("CREATE TABLE " + table + " (k integer)");
  for (int i = 0; i < 5; ++i) Db->Connection.ExecSQL("INSERT INTO " + table + " VALUES (" + IntToStr(i) + ")");
  TDacQuery q(&Db->Connection);
  // Five rows exist and the limited select must return exactly 2 of them on the real server.
  q.SetSQL(DBHelper->LimitSelect("select * from " + table, 2));
  q.Open();
  int rows = 0;
  for (; !q.Eof(); q.Next()) ++rows;
  q.Close();
  EXPECT_EQ(rows, 2);
  // A kind whose ServerTimeQuery is empty skips the time check. Otherwise the query must return at
  // least one row.
  if (!DBHelper->ServerTimeQuery().empty()) {
    q.SetSQL(DBHelper->ServerTimeQuery());
    q.Open();
    EXPECT_FALSE(q.Eof());
    q.Close();
  }
  Drop(table);
}

// One instance runs per server target from DBServerTargets, each named by DBServerTargetName.
INSTANTIATE_TEST_SUITE_P(Servers, DBHelperOnServer, ::testing::ValuesIn(DBServerTargets()), DBServerTargetName);

}  // namespace
