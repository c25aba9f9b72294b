#include <gtest/gtest.h>

#include "dac/DacSqlText.h"

namespace {

struct TParamCase {
  const char* Sql;
  const char* Rendered;  // "?" style
  std::vector<std::string> Names;
};

class DacSqlParams : public ::testing::TestWithParam<TParamCase> {};

TEST_P(DacSqlParams, FindsParametersOnlyInCode) {
  const TParamCase& c = GetParam();
  TDacParsedSql p = ParseDacSql(c.Sql, TDacSqlDialect());
  EXPECT_EQ(p.Render(TDacParsedSql::TStyle::Question), c.Rendered);
  EXPECT_EQ(p.Names, c.Names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DacSqlParams,
    ::testing::Values(
        TParamCase{"insert into t values (:a, :b)", "insert into t values (?, ?)", {"a", "b"}},
        TParamCase{"select :A + :a", "select ? + ?", {"A"}},  // one parameter, any letter case
        TParamCase{"select ':x', \":y\", [z:w], `q:r` from t", "select ':x', \":y\", [z:w], `q:r` from t", {}},
        TParamCase{"select a::int, b := 1 from t -- :c\n/* :d */ where e = :e", "select a::int, b := 1 from t -- :c\n/* :d */ where e = ?", {"e"}},
        TParamCase{"select $$ :x $$, $tag$ ; :y $tag$, :z", "select $$ :x $$, $tag$ ; :y $tag$, ?", {"z"}},
        TParamCase{"select E'it\\'s :x', :p_na\xC3\xAFve_0", "select E'it\\'s :x', ?", {"p_na\xC3\xAFve_0"}},
        TParamCase{"select :\"my name\", 'it''s :x'", "select ?, 'it''s :x'", {"my name"}},
        TParamCase{"select 1:", "select 1:", {}}));

TEST(DacSqlParamsStyles, NumberedPlaceholdersFollowTheNames) {
  TDacParsedSql p = ParseDacSql("f(:b, :a, :b)", TDacSqlDialect());
  EXPECT_EQ(p.Render(TDacParsedSql::TStyle::DollarNumber), "f($1, $2, $1)");
  EXPECT_EQ(p.Render(TDacParsedSql::TStyle::QuestionNumber), "f(?1, ?2, ?1)");
  EXPECT_EQ(p.Refs, (std::vector<int>{0, 1, 0}));
}

TEST(DacSqlParamsStyles, MySqlStringsTakeBackslashEscapes) {
  TDacSqlDialect my;
  my.BackslashEscapes = my.HashComments = true;
  TDacParsedSql p = ParseDacSql("select 'a\\' :x', :y # :z\n", my);
  EXPECT_EQ(p.Names, (std::vector<std::string>{"y"}));
  EXPECT_EQ(ParseDacSql("select 'a\\' :x', :y", TDacSqlDialect()).Names, (std::vector<std::string>{"x"}));
}

struct TScriptCase {
  const char* Name;
  const char* Script;
  std::vector<std::string> Statements;
};

class DacScriptSplit : public ::testing::TestWithParam<TScriptCase> {};

TEST_P(DacScriptSplit, SplitsIntoStatements) {
  std::vector<std::string> got;
  for (const auto& s : SplitDacScript(GetParam().Script, TDacSqlDialect())) got.push_back(s.Text);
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
        TScriptCase{"LeadingCommentsDropped", "-- first; note\n/* more; */\nselect 1; -- trailing\n", {"select 1"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(DacScriptSplitLines, StatementsKnowTheirFirstLine) {
  auto st = SplitDacScript("\n-- c\nselect 1;\n\n  select\n 2;", TDacSqlDialect());
  ASSERT_EQ(st.size(), 2u);
  EXPECT_EQ(st[0].Line, 3);
  EXPECT_EQ(st[1].Line, 5);
  EXPECT_FALSE(st[0].Block);
  EXPECT_TRUE(SplitDacScript("declare x int; begin null; end;", TDacSqlDialect())[0].Block);
}

}  // namespace
