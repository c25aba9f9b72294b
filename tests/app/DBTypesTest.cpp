/*
 * Tests the database-kind names and their helpers: exact abbreviation expansion followed by case
 * normalization, kind detection by contained text, and the field-type predicates checked over
 * every enum value. Also covered are the NULL and empty value texts, parameter names built from
 * column names, connection display text, and masking of passwords inside connection strings.
 */
#include <set>

#include <gtest/gtest.h>

#include "app/DBTypes.h"
#include "app/SysUtils.h"

// Expansion matches exact spellings only, so "My" becomes "Mysql" and normalizing that gives
// "MySQL", while "my" passes through both steps unchanged.
TEST(DBTypes, KindNamesAndTheirNormalForms) {
  EXPECT_EQ(DBTypeNames.size(), 10u);
  EXPECT_EQ(std::set<std::string_view>(DBTypeNames.begin(), DBTypeNames.end()),
            (std::set<std::string_view>{"Oracle", "SQL Server", "MySQL", "PostgreSQL", "SQLite", "DB2", "DBF", "Access",
                                        "Redshift", "ODBC"}));
  struct Case { const char* text; const char* expanded; const char* normalized; };
  const Case cases[] = {
    {"My", "Mysql", "MySQL"},       {"Ora", "Oracle", "Oracle"},     {"PG", "Postgres", "PostgreSQL"},
    {"Sql", "MsSql", "SQL Server"}, {"Mdb", "Access", "Access"},     {"Sqlite", "Sqlite", "SQLite"},
    {"Dbf", "Dbf", "DBF"},          {"MsSql", "MsSql", "SQL Server"},
    // exact comparison: other spellings pass unchanged
    {"my", "my", "my"},             {"ORA", "ORA", "ORA"},           {"pg", "pg", "pg"},
    {"mssql", "mssql", "mssql"},    {"DBF", "DBF", "DBF"},           {"", "", ""},
    {"Redshift", "Redshift", "Redshift"},                           {"Azure SQL", "Azure SQL", "Azure SQL"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExpandDBTypeAbbreviation(c.text), c.expanded) << c.text;
    EXPECT_EQ(NormalizeDBTypeCase(ExpandDBTypeAbbreviation(c.text)), c.normalized) << c.text;
  }
  // Every kind name is already normal.
  for (auto name : DBTypeNames) EXPECT_EQ(NormalizeDBTypeCase(name), name);
}

// The search ignores case and checks kinds in a fixed order: mysql before sqlite, and postgres
// before sqlite. Text that matches no kind is returned unchanged, including "Oracle" and "".
TEST(DBTypes, NormalizeDBTypeNameByContainedText) {
  struct Case { const char* text; const char* kind; };
  const Case cases[] = {
    {"PostgreSQL", "Postgres"},
    {"Microsoft SQL Server", "MsSql"},
    {"MYSQL", "Mysql"},
    {"SQLite3", "Sqlite"},
    {"dBase DBF", "DBF"},
    {"mysql over sqlite", "Mysql"},          // the earlier test wins
    {"sqlite then postgres", "Postgres"},
    {"Oracle", "Oracle"},
    {"SQLServer", "SQLServer"},              // no blank: not "sql server"
    {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeDBTypeName(c.text), c.kind) << c.text;
}

TEST(DBTypes, FieldTypePredicatesOverEveryType) {
  const std::set<TFieldType> blob = {ftVarBytes, ftBlob, ftGraphic, ftOraBlob};
  const std::set<TFieldType> memo = {ftMemo, ftFmtMemo, ftOraClob, ftWideMemo};
  const std::set<TFieldType> plainDateTime = {ftDate, ftTime, ftDateTime};
  const std::set<TFieldType> numeric = {ftSmallint, ftInteger, ftWord,    ftFloat,
                                        ftCurrency, ftBCD,     ftAutoInc, ftLargeint};
  const std::set<TFieldType> string = {ftString, ftFixedChar, ftWideString};
  // Walks every enum value from ftUnknown to ftSingle. LOB means exactly blob or memo. The
  // date-time test is the plain set plus ftTimeStamp, which the plain predicate rejects.
  for (int i = ftUnknown; i <= ftSingle; ++i) {
    const auto t = static_cast<TFieldType>(i);
    const std::string name = FieldTypeName(t);
    EXPECT_EQ(IsBlobFieldType(t), blob.count(t) == 1) << name;
    EXPECT_EQ(IsMemoFieldType(t), memo.count(t) == 1) << name;
    EXPECT_EQ(IsLobFieldType(t), blob.count(t) + memo.count(t) == 1) << name;
    EXPECT_EQ(IsPlainDateTimeFieldType(t), plainDateTime.count(t) == 1) << name;
    EXPECT_EQ(IsDateTimeFieldType(t), plainDateTime.count(t) == 1 || t == ftTimeStamp) << name;
    EXPECT_EQ(IsNumericFieldType(t), numeric.count(t) == 1) << name;
    EXPECT_EQ(IsStringFieldType(t), string.count(t) == 1) << name;
  }
}

TEST(DBTypes, ValueTexts) {
  // null: a text field's NULL (exactly); empty: no number; word: NULL as
  // database exports write it, in any letter case, which numeric, date and
  // boolean fields take.
  struct Case { const char* text; bool null; bool empty; bool word; };
  const Case cases[] = {
    {"null", true, true, true},     {"(null)", true, true, true},   {"NULL", false, true, true},
    {"Null", false, true, true},    {"(NULL)", false, true, true},  {"nUlL", false, true, true},
    {" null", false, false, false}, {"nul", false, false, false},   {"nulls", false, false, false},
    {"(null", false, false, false}, {"", false, true, false},       {"-", false, true, false},
    {"--", false, true, false},     {"---", false, false, false},   {"N/A", false, true, false},
    {"n/a", false, true, false},    {"na", false, true, false},     {"NA", false, true, false},
    {" NA", false, false, false},   {"N.A.", false, false, false},  {"0", false, false, false},
  };
  // IsNullText accepts only the exact lowercase "null" and "(null)". The empty-number and
  // empty-date checks also accept "", one or two dashes and the n/a spellings. Nothing is trimmed,
  // so a leading blank fails every check.
  for (const auto& c : cases) {
    EXPECT_EQ(IsNullText(c.text), c.null) << "'" << c.text << "'";
    EXPECT_EQ(IsEmptyNumberText(c.text), c.empty) << "'" << c.text << "'";
    EXPECT_EQ(IsEmptyDateText(c.text), c.empty) << "'" << c.text << "'";
    EXPECT_EQ(IsNullWord(c.text), c.word) << "'" << c.text << "'";
    if (c.word) EXPECT_TRUE(IsNoDateText(c.text) && IsNoBooleanText(c.text)) << "'" << c.text << "'";
  }
  struct TypeCase { const char* type; bool withLength; };
  const TypeCase types[] = {{"varchar(20)", true}, {"nvarchar2(10)", true}, {"varchar2(4000 char)", true},
                            {"VARCHAR(20)", false}, {"varchar", false},     {"varchar(", false},
                            {"char(10)", false},    {")varchar(", true}};
  // Matching is case-sensitive, so "VARCHAR(20)" is refused, and "char(10)" is refused while
  // "nvarchar2(10)" passes.
  for (const auto& c : types) EXPECT_EQ(IsVarcharWithLength(c.type), c.withLength) << c.type;
}

TEST(DBTypes, MakeParamName) {
  struct Case { std::string column; std::string param; };
  const Case cases[] = {
    {"NAME", "p_NAME_0"},
    {"first name", "p_first_name_0"},
    {".-:\"\\?|`~!@#$%^&*()[]<>", "p_" + std::string(23, '_') + "_0"},  // the 23 punctuation characters
    {"it's", "p_it_s_0"},
    {"line\r\nbreak", "p_linebreak_0"},
    {"amount/unit", "p_amount_0"},
    {"a b/c d", "p_a_b_0"},
    {"/leading", "p__0"},
    {"", "p__0"},
    {"x\r/y", "p_x_0"},
    // anything else that could change the SQL text becomes "_" as well
    {"a,b;c+d=e", "p_a_b_c_d_e_0"},
    {"x{1}\ty", "p_x_1__y_0"},
    {"Größe", "p_Größe_0"},
    // at most 28 characters before "_0"
    {std::string(40, 'c'), "p_" + std::string(26, 'c') + "_0"},
    {std::string(26, 'c'), "p_" + std::string(26, 'c') + "_0"},
    {std::string(27, 'c'), "p_" + std::string(26, 'c') + "_0"},
    {std::string(25, 'c') + "ää", "p_" + std::string(25, 'c') + "ä_0"},  // cut by code points, never mid-character
  };
  for (const auto& c : cases) {
    // The name is "p_", then the column text, then "_0". Blanks, quotes, braces, tabs and
    // punctuation each become "_", CR and LF are dropped, and the text is cut at the first "/".
    // The body keeps at most 26 code points, so the whole name is at most 30: 25 'c' plus "ää"
    // keeps one "ä".
    const std::string p = MakeParamName(c.column);
    EXPECT_EQ(p, c.param) << c.column;
    EXPECT_LE(Utf8Length(p), 30u) << c.column;
    EXPECT_TRUE(IsValidUtf8(p)) << c.column;
  }
  // For ASCII input the 30 code points are also 30 bytes.
  EXPECT_EQ(MakeParamName(std::string(40, 'x')).size(), 30u);
}

TEST(DBTypes, ConnectionDisplayText) {
  struct Case { const char* user; const char* server; int port; const char* database; const char* text; };
  const Case cases[] = {
    {"scott", "dbhost", 1521, "ORCL", "scott@dbhost:1521:ORCL"},
    {"", "", 0, "data.db", "data.db"},
    {"scott", "", 0, "", "scott@"},
    {"", "dbhost", 0, "", "dbhost"},
    {"", "dbhost", 5432, "", "dbhost:5432"},
    {"", "", 5432, "", "5432"},
    {"scott", "dbhost", 0, "", "scott@dbhost"},
    {"scott", "", -1, "sales", "scott@sales"},
    {"", "", 0, "", ""},
    {"", "db:", 0, "", "db:"},  // only one trailing ":" goes
    // A whole ODBC connection string as the server or database: no password shows.
    {"scott", "Driver={PostgreSQL Unicode};Server=h;PWD={se;cr}}et};UID=u", 0, "",
     "scott@Driver={PostgreSQL Unicode};Server=h;PWD=***;UID=u"},
    {"", "", 0, "DSN=sales; password = open;sesame", "DSN=sales; password =***;sesame"},
  };
  // Parts are user@, server, :port and :database, each left out when empty. A port shows only when
  // above zero, so 0 and -1 are omitted. A lone "scott@" is kept, and a password inside an ODBC
  // string is masked.
  for (const auto& c : cases)
    EXPECT_EQ(ConnectionDisplayText(c.user, c.server, c.port, c.database), c.text)
        << c.user << "|" << c.server << "|" << c.port << "|" << c.database;
}

TEST(DBTypes, MaskConnectionPasswords) {
  struct Case { const char* text; const char* masked; };
  const Case cases[] = {
    {"DSN=x;UID=u;PWD=secret", "DSN=x;UID=u;PWD=***"},
    {"pwd=secret;DSN=x", "pwd=***;DSN=x"},
    {"Driver={SQLite3};Password={a;b=c}};d};Database=f.db", "Driver={SQLite3};Password=***;Database=f.db"},
    {"Server=h; PassWord =s3;Port=5", "Server=h; PassWord =***;Port=5"},
    {"PWD=", "PWD=***"},
    {"PWD={never closed", "PWD=***"},
    {"Driver={x;PWD=y};Server=h", "Driver={x;PWD=y};Server=h"},  // a braced value hides nothing
    {"UserPWD=u;OldPassword=o", "UserPWD=u;OldPassword=o"},
    {"mydb.sqlite", "mydb.sqlite"},
    {"C:\\data;x", "C:\\data;x"},
    {"", ""},
  };
  // A PWD or Password key, in any case and at the start of a ";" entry, has its value replaced
  // with "***". The value runs to the next ";", or is a braced value with "}}" as an escaped
  // brace, and an unclosed brace is masked to the end. Keys inside another braced value, or with a
  // prefix such as UserPWD, are left alone.
  for (const auto& c : cases) EXPECT_EQ(MaskConnectionPasswords(c.text), c.masked) << c.text;
}
