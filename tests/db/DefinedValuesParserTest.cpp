// Substitution variables: DEFINE lines, whole-name replacement of "&&name",
// and the question asked for a value.
#include <gtest/gtest.h>

#include <string>

#include "app/StringList.h"
#include "db/DefinedValuesParser.h"

namespace {
// The text the database gets from a script text.
std::string Substituted(const std::string& script) {
  // The parser works on lines in place: ParseDefines reads the definitions and removes their
  // lines, then ReplaceVariables substitutes, so the order of the two calls matters.
  TStringList lines;
  lines.SetText(script);
  TDefinedValuesParser parser(lines);
  parser.ParseDefines();
  parser.ReplaceVariables();
  std::string out;
  // Joined with "\n" and no trailing newline, unlike Text(), which ends each line with "\r\n".
  for (int i = 0; i < lines.Count(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}
}  // namespace

// A reference is replaced only when its name matches whole and case-insensitively (&&X), so &&tab2
// and the undefined &&b stay. "&& a" with a space and &&&a are left as they are. A quoted value
// loses its quotes. DEFINE lines are removed wherever they stand, but not inside a word, a
// literal, a comment or without a following space.
TEST(DefinedValuesParser, ReplacesWholeDefinedNamesAndTakesOutTheDefineLines) {
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      {"DEFINE tab = ORDERS\nselect * from &&tab;\ndelete from &&tab", "select * from ORDERS;\ndelete from ORDERS"},
      // a name that starts another one leaves the longer one whole
      {"DEFINE tab=A table=B\nselect * from &&table, &&tab, &&tab2", "select * from B, A, &&tab2"},
      {"DEFINE table=B tab=A\nselect &&table||&&tab from x", "select B||A from x"},
      {"DEFINE a=1\nselect &&b, &&a, && a, &&&a", "select &&b, 1, && a, &&&a"},
      {"DEFINE msg=\"hello world\"\nselect '&&msg'", "select 'hello world'"},
      {"  DEFINE x =1   y= 2\nselect &&X + &&y", "select 1 + 2"},
      {"select 1\nDEFINE n=5\nselect &&n", "select 1\nselect 5"},
      // DEFINE inside a word, a literal or after other text is no definition
      {"select UNDEFINED_x=1 from t\nselect 'DEFINE x=1', &&x", "select UNDEFINED_x=1 from t\nselect 'DEFINE x=1', &&x"},
      {"select a -- DEFINE x=1\nselect &&x", "select a -- DEFINE x=1\nselect &&x"},
      {"DEFINEx=1\nselect &&x", "DEFINEx=1\nselect &&x"},
      {"select &&x from t", "select &&x from t"},
  };
  for (const auto& c : cases) EXPECT_EQ(Substituted(c.script), c.expected) << c.script;
}

TEST(DefinedValuesParser, DefinitionsAreSplitLikeACommandLine) {
  struct Case {
    const char* line;
    const char* expected;  // comma text of the entries
  } cases[] = {
      {"DEFINE a = 1 b= 2 c =3", "a=1,b=2,c=3"},
      {"DEFINE title=\"two words\" t2=\"a \"\"b\"\" c\"", "\"title=two words\",\"t2=a b c\""},
      {"DEFINE", ""},
      {"DEFINE    ", ""},
  };
  // Spaces around = are dropped, a quoted value keeps its spaces, and its doubled quotes give no
  // quote; CommaText quotes entries that hold spaces.
  for (const auto& c : cases)
    EXPECT_EQ(TDefinedValuesParser::DefinitionsOf(c.line).CommaText(), c.expected) << c.line;
}

TEST(DefinedValuesParser, ParseDefinesStartsAfreshEachTime) {
  TStringList lines;
  lines.SetText("DEFINE a=1\nselect &&a");
  TDefinedValuesParser parser(lines);
  parser.ParseDefines();
  EXPECT_EQ(parser.DefinedValues().CommaText(), "a=1");
  lines.SetText("select &&a");
  // Earlier definitions are cleared, so with no DEFINE left the list is empty and &&a stays
  // unreplaced.
  parser.ParseDefines();
  EXPECT_EQ(parser.DefinedValues().Count(), 0);
  parser.ReplaceVariables();
  EXPECT_EQ(lines.Text(), "select &&a\r\n");
}

TEST(DefinedValuesParser, AskValueUsesTheCaptionAndPromptAndGivesEmptyOnCancel) {
  TStringList lines;
  TDefinedValuesParser parser(lines);
  // With no OnAsk handler set, AskValue gives empty text.
  EXPECT_EQ(parser.AskValue("id"), "");  // nobody to ask
  std::string caption, prompt;
  bool answer = true;
  parser.OnAsk = [&](const std::string& c, const std::string& p, std::string& value) {
    caption = c;
    prompt = p;
    value = "42";
    return answer;
  };
  EXPECT_EQ(parser.AskValue("id"), "42");
  EXPECT_EQ(caption, "Set Value");
  EXPECT_EQ(prompt, "Enter value for \"id\"");
  answer = false;
  // A handler that returns false gives empty text even though it set the value to 42.
  EXPECT_EQ(parser.AskValue("id"), "");
}
