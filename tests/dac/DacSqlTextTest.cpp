/*
 * Tests the SQL text scanner in two parts: ParseDacSql, which finds named parameters only in code
 * and renders them as placeholders, and SplitDacScript, which cuts a script into statements. Each
 * parameterized suite uses a case struct holding a name, the input, the expected result and a
 * dialect that defaults to the value-initialized neutral TDacSqlDialect. PrintTo and CaseName make
 * gtest show only the case name. The dialect helpers change just the flags in which a server's
 * reading differs. Plain TEST cases cover what a case table cannot: numbered styles, Refs, line
 * numbers and the Block flag.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "dac/DacSqlText.h"

namespace {

// The readings of the servers that differ from the neutral one.
TDacSqlDialect PostgreSQLDialect() {
  TDacSqlDialect d;
  d.BracketIdentifiers = false;
  d.NestedComments = true;
  return d;
}

TDacSqlDialect MySQLDialect() {
  TDacSqlDialect d;
  // With backslash escapes, "\'" stays inside a string. With hash comments, text from "#" to the
  // end of the line is hidden. MySqlStringsTakeBackslashEscapes relies on both flags.
  d.BackslashEscapes = d.HashComments = true;
  // With brackets off, "x[1]" is code, so ":b" after it is still found in MySQLHasNoBracketNames.
  d.BracketIdentifiers = false;
  return d;
}

// Test names are the cases' own names.
template <typename T>
std::string CaseName(const ::testing::TestParamInfo<T>& info) {
  // gtest accepts only letters, digits and underscores in generated names, and they must be unique
  // within a suite, so every case Name below keeps to that.
  return info.param.Name;
}

struct TParamCase {
  const char* Name;
  const char* Sql;
  const char* Rendered;  // "?" style
  // Distinct names in first-seen order. AnyLetterCaseIsOneName expects {"A"} for ":A + :a", so
  // names compare without regard to case and the first spelling is kept.
  std::vector<std::string> Names;
  // Empty braces give the neutral dialect, so most cases need no fifth value.
  TDacSqlDialect Dialect = {};
};
// gtest finds this overload by argument-dependent lookup, so a failure message shows the case name
// instead of the struct's raw bytes.
void PrintTo(const TParamCase& c, std::ostream* os) { *os << c.Name; }

class DacSqlParams : public ::testing::TestWithParam<TParamCase> {};

TEST_P(DacSqlParams, FindsParametersOnlyInCode) {
  const TParamCase& c = GetParam();
  TDacParsedSql p = ParseDacSql(c.Sql, c.Dialect);
  // The Question style replaces each parameter with "?" and leaves all other text byte for byte.
  // QuotedPlaces therefore expects its input unchanged.
  EXPECT_EQ(p.Render(TDacParsedSql::TStyle::Question), c.Rendered);
  EXPECT_EQ(p.Names, c.Names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DacSqlParams,
    ::testing::Values(
        TParamCase{"TwoNames", "insert into t values (:a, :b)", "insert into t values (?, ?)", {"a", "b"}},
        TParamCase{"AnyLetterCaseIsOneName", "select :A + :a", "select ? + ?", {"A"}},
        TParamCase{"QuotedPlaces", "select ':x', \":y\", [z:w], `q:r` from t",
                   "select ':x', \":y\", [z:w], `q:r` from t", {}},
        TParamCase{"CastsAssignmentsComments", "select a::int, b := 1 from t -- :c\n/* :d */ where e = :e",
                   "select a::int, b := 1 from t -- :c\n/* :d */ where e = ?", {"e"}},
        TParamCase{"DollarQuotes", "select $$ :x $$, $tag$ ; :y $tag$, :z", "select $$ :x $$, $tag$ ; :y $tag$, ?", {"z"}},
        TParamCase{"EscapeStringAndNonAsciiName", "select E'it\\'s :x', :p_na\xC3\xAFve_0", "select E'it\\'s :x', ?",
                   {"p_na\xC3\xAFve_0"}},
        TParamCase{"QuotedName", "select :\"my name\", 'it''s :x'", "select ?, 'it''s :x'", {"my name"}},
        TParamCase{"ColonAtTheEnd", "select 1:", "select 1:", {}},
        TParamCase{"PostgreSQLArray", "select ARRAY[:a, :b][:i]", "select ARRAY[?, ?][?]", {"a", "b", "i"},
                   PostgreSQLDialect()},
        TParamCase{"MySQLHasNoBracketNames", "select :a + x[1] + :b", "select ? + x[1] + ?", {"a", "b"}, MySQLDialect()},
        TParamCase{"PostgreSQLNestedComment", "select /* a /* :b */ :c */ :d", "select /* a /* :b */ :c */ ?", {"d"},
                   PostgreSQLDialect()},
        TParamCase{"UnnestedComment", "select /* a /* :b */ :c */ :d", "select /* a /* :b */ ? */ ?", {"c", "d"}}),
    CaseName<TParamCase>);

TEST(DacSqlParamsStyles, NumberedPlaceholdersFollowTheNames) {
  // The names are {"b", "a"} in first-seen order. Refs holds one index per occurrence: :b=0, :a=1,
  // :b=0.
  TDacParsedSql p = ParseDacSql("f(:b, :a, :b)", TDacSqlDialect());
  // Numbered styles print the Refs index plus one, so a repeated name repeats its number: $1, $2,
  // $1.
  EXPECT_EQ(p.Render(TDacParsedSql::TStyle::DollarNumber), "f($1, $2, $1)");
  EXPECT_EQ(p.Render(TDacParsedSql::TStyle::QuestionNumber), "f(?1, ?2, ?1)");
  EXPECT_EQ(p.Refs, (std::vector<int>{0, 1, 0}));
}

TEST(DacSqlParamsStyles, MySqlStringsTakeBackslashEscapes) {
  TDacSqlDialect my;
  my.BackslashEscapes = my.HashComments = true;
  // The MySQL reading keeps "a\' :x" in one string, finds :y, and hides :z behind "#".
  TDacParsedSql p = ParseDacSql("select 'a\\' :x', :y # :z\n", my);
  EXPECT_EQ(p.Names, (std::vector<std::string>{"y"}));
  // In the neutral dialect the backslash is an ordinary character. The string ends at "\'", which
  // leaves ":x" as code, and the next quote opens a string that hides ":y".
  EXPECT_EQ(ParseDacSql("select 'a\\' :x', :y", TDacSqlDialect()).Names, (std::vector<std::string>{"x"}));
}

struct TScriptCase {
  const char* Name;
  const char* Script;
  // Plain statements lose their closing ";" and surrounding blanks, and empty ones such as ";;"
  // are dropped. Blocks keep their final "end;", as the PL/SQL cases show.
  std::vector<std::string> Statements;
  TDacSqlDialect Dialect = {};
};
void PrintTo(const TScriptCase& c, std::ostream* os) { *os << c.Name; }

class DacScriptSplit : public ::testing::TestWithParam<TScriptCase> {};

TEST_P(DacScriptSplit, SplitsIntoStatements) {
  std::vector<std::string> got;
  // Only Text is compared here; Line and Block are checked in DacScriptSplitLines.
  for (const auto& s : SplitDacScript(GetParam().Script, GetParam().Dialect)) got.push_back(s.Text);
  EXPECT_EQ(got, GetParam().Statements);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DacScriptSplit,
    ::testing::Values(
        TScriptCase{"Plain", "a;\n b ;;\n\nc", {"a", "b", "c"}},
        TScriptCase{"QuotesAndComments", "insert 'x;y'; -- c;d\n/* e;f */ g \"h;i\";", {"insert 'x;y'", "g \"h;i\""}},
        TScriptCase{"SlashLine", "select 1 from dual\n/\nselect 2 from dual\n  /  \n", {"select 1 from dual", "select 2 from dual"}},
        TScriptCase{"DivisionIsNotASlashLine", "select 4\n/ 2;", {"select 4\n/ 2"}},
        TScriptCase{"PlSqlBlockToItsSlash",
                    "create or replace procedure p is\n  x number;\nbegin\n  x := 1;\n  if x > 0 then null; end if;\nend;\n/\n"
                    "select 1 from dual;",
                    {"create or replace procedure p is\n  x number;\nbegin\n  x := 1;\n  if x > 0 then null; end if;\nend;",
                     "select 1 from dual"}},
        TScriptCase{"AnonymousBlockWithoutSlash", "begin\n  a;\n  case when b then c; end case;\nend;\nselect 2;",
                    {"begin\n  a;\n  case when b then c; end case;\nend;", "select 2"}},
        TScriptCase{"TriggerBody",
                    "create trigger tr after insert on t begin update u set n = n + 1; end;\ninsert into t values (1);",
                    {"create trigger tr after insert on t begin update u set n = n + 1; end;", "insert into t values (1)"}},
        TScriptCase{"TransactionBeginIsNoBlock", "begin;\ninsert into t values (1);\ncommit;",
                    {"begin", "insert into t values (1)", "commit"}},
        TScriptCase{"DollarQuotedFunction",
                    "create function f() returns int as $$ begin return 1; end $$ language plpgsql;\nselect f();",
                    {"create function f() returns int as $$ begin return 1; end $$ language plpgsql", "select f()"}},
        TScriptCase{"LeadingCommentsDropped", "-- first; note\n/* more; */\nselect 1; -- trailing\n", {"select 1"}},
        TScriptCase{"DeclaredVariablesAreStatements", "DECLARE @x INT; SET @x = 1; SELECT @x;",
                    {"DECLARE @x INT", "SET @x = 1", "SELECT @x"}},
        TScriptCase{"DeclaredCursorsAreStatements",
                    "DECLARE c CURSOR WITH HOLD FOR SELECT 1; FETCH c; CLOSE c;\n"
                    "declare d no scroll cursor for select 2; close d;",
                    {"DECLARE c CURSOR WITH HOLD FOR SELECT 1", "FETCH c", "CLOSE c",
                     "declare d no scroll cursor for select 2", "close d"}},
        TScriptCase{"PlSqlDeclaringACursorIsABlock",
                    "declare\n  cursor c is select 1 from dual;\nbegin\n  open c;\nend;\nselect 2 from dual;",
                    {"declare\n  cursor c is select 1 from dual;\nbegin\n  open c;\nend;", "select 2 from dual"}},
        TScriptCase{"PostgreSQLNestedComments", "/* /* */ ; */ select 1; select 2;", {"select 1", "select 2"},
                    PostgreSQLDialect()},
        TScriptCase{"UnnestedComments", "/* /* */ ; */ select 1;", {"*/ select 1"}},
        TScriptCase{"PostgreSQLArraysAreCode", "select ARRAY['a;b', 'c'][1]; select 2;", {"select ARRAY['a;b', 'c'][1]", "select 2"},
                    PostgreSQLDialect()},
        TScriptCase{"BracketNames", "select [a;b] from t; select 2;", {"select [a;b] from t", "select 2"}},
        // PL/SQL units without a "/" line end at the END of their outermost level.
        TScriptCase{"PlSqlProcedureWithDeclarations",
                    "create or replace procedure p is\n  x number;\n  y varchar2(10);\nbegin\n  x := 1;\nend;\n"
                    "select 1 from dual;",
                    {"create or replace procedure p is\n  x number;\n  y varchar2(10);\nbegin\n  x := 1;\nend;",
                     "select 1 from dual"}},
        TScriptCase{"PlSqlFunctionAs",
                    "CREATE FUNCTION f (a IN NUMBER DEFAULT CAST(1 AS NUMBER)) RETURN NUMBER AS y NUMBER := 2; "
                    "BEGIN RETURN y; END f;\nselect 2 from dual;",
                    {"CREATE FUNCTION f (a IN NUMBER DEFAULT CAST(1 AS NUMBER)) RETURN NUMBER AS y NUMBER := 2; "
                     "BEGIN RETURN y; END f;",
                     "select 2 from dual"}},
        TScriptCase{"PlSqlPackageSpec",
                    "CREATE OR REPLACE PACKAGE pk AS PROCEDURE a; FUNCTION b RETURN NUMBER; "
                    "CURSOR c IS SELECT 1 FROM dual; TYPE t IS TABLE OF NUMBER; END pk;\nselect 3 from dual;",
                    {"CREATE OR REPLACE PACKAGE pk AS PROCEDURE a; FUNCTION b RETURN NUMBER; "
                     "CURSOR c IS SELECT 1 FROM dual; TYPE t IS TABLE OF NUMBER; END pk;",
                     "select 3 from dual"}},
        TScriptCase{"PlSqlPackageBody",
                    "create package body pk as\n  procedure a is begin null; end;\n"
                    "  function b return number is n number; begin n := 1; return n; end b;\n"
                    "begin\n  a;\nend pk;\nselect 4 from dual;",
                    {"create package body pk as\n  procedure a is begin null; end;\n"
                     "  function b return number is n number; begin n := 1; return n; end b;\n"
                     "begin\n  a;\nend pk;",
                     "select 4 from dual"}},
        TScriptCase{"PlSqlTriggerWithDeclarations",
                    "create or replace trigger tr before insert on t referencing new as n for each row\n"
                    "declare\n  v number;\nbegin\n  v := 1;\nend;\ninsert into t values (1);",
                    {"create or replace trigger tr before insert on t referencing new as n for each row\n"
                     "declare\n  v number;\nbegin\n  v := 1;\nend;",
                     "insert into t values (1)"}},
        TScriptCase{"PlSqlTypeBody",
                    "CREATE TYPE BODY tp AS MEMBER FUNCTION f RETURN NUMBER IS BEGIN RETURN 1; END; END;\n"
                    "CREATE TYPE tq AS OBJECT (a NUMBER, MEMBER FUNCTION f RETURN NUMBER);\nselect 5 from dual;",
                    {"CREATE TYPE BODY tp AS MEMBER FUNCTION f RETURN NUMBER IS BEGIN RETURN 1; END; END;",
                     "CREATE TYPE tq AS OBJECT (a NUMBER, MEMBER FUNCTION f RETURN NUMBER)", "select 5 from dual"}},
        TScriptCase{"SingleStatementBodiesEndAtTheirSemicolon",
                    "create procedure p as select 1; select 2;\n"
                    "create function g() returns int as 'select 1' language sql; select 3;\n"
                    "create trigger tg before insert on t for each row set new.a = case when 1 then 2 end; select 4;\n"
                    "create procedure j as language java name 'J.run()'; select 5;",
                    {"create procedure p as select 1", "select 2",
                     "create function g() returns int as 'select 1' language sql", "select 3",
                     "create trigger tg before insert on t for each row set new.a = case when 1 then 2 end", "select 4",
                     "create procedure j as language java name 'J.run()'", "select 5"}},
        TScriptCase{"TransactionModesAreNoBlock",
                    "BEGIN ISOLATION LEVEL SERIALIZABLE;\ninsert into t values (:a);\nCOMMIT;\n"
                    "begin read only; select 1; commit; begin not deferrable; select 2; commit;\n"
                    "BEGIN READ WRITE, ISOLATION LEVEL READ COMMITTED; select 3; end;",
                    {"BEGIN ISOLATION LEVEL SERIALIZABLE", "insert into t values (:a)", "COMMIT", "begin read only",
                     "select 1", "commit", "begin not deferrable", "select 2", "commit",
                     "BEGIN READ WRITE, ISOLATION LEVEL READ COMMITTED", "select 3", "end"},
                    PostgreSQLDialect()},
        TScriptCase{"MySqlExecutableCommentsAreStatements",
                    "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\n"
                    "/*!40014 SET FOREIGN_KEY_CHECKS=0 */;\n/*M!100616 SET NOTE_VERBOSITY=0 */;\n"
                    "/* a plain comment; */ select 1;",
                    {"/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */",
                     "/*!40014 SET FOREIGN_KEY_CHECKS=0 */", "/*M!100616 SET NOTE_VERBOSITY=0 */", "select 1"},
                    MySQLDialect()},
        TScriptCase{"MySqlDoubleDashNeedsABlank",
                    "select 5--1;\nselect 6 -- note; still a comment\n;select 7 --\tx;\nselect 8--",
                    {"select 5--1", "select 6 -- note; still a comment", "select 7 --\tx;\nselect 8--"},
                    MySQLDialect()},
        TScriptCase{"DoubleDashElsewhere", "select 5--1;\nselect 2;", {"select 5--1;\nselect 2"}}),
    CaseName<TScriptCase>);

TEST(DacScriptSplitLines, StatementsKnowTheirFirstLine) {
  auto st = SplitDacScript("\n-- c\nselect 1;\n\n  select\n 2;", TDacSqlDialect());
  ASSERT_EQ(st.size(), 2u);
  EXPECT_EQ(st[0].Line, 3);
  EXPECT_EQ(st[1].Line, 5);
  EXPECT_FALSE(st[0].Block);
  // A declare section followed by begin...end counts as a block. A plain select does not.
  EXPECT_TRUE(SplitDacScript("declare x int; begin null; end;", TDacSqlDialect())[0].Block);
}

// One comment line and then one insert per line, so statement i must report line i + 1. Checking
// the last of 20000 shows the count does not drift over a long script.
TEST(DacScriptSplitLines, LongScriptsKeepTheirLineNumbers) {
  const int n = 20000;
  std::string script = "-- generated\n";
  for (int i = 1; i <= n; ++i) script += "insert into t values (" + std::to_string(i) + ");\n";
  auto st = SplitDacScript(script, TDacSqlDialect());
  ASSERT_EQ(st.size(), static_cast<size_t>(n));
  EXPECT_EQ(st[0].Line, 2);
  EXPECT_EQ(st[n - 1].Line, n + 1);
  // The last statement's text confirms that the final ";" and newline are trimmed at the end of
  // the script too.
  EXPECT_EQ(st[n - 1].Text, "insert into t values (20000)");
}

}  // namespace
