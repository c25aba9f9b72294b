#pragma once
// Substitution variables of an SQL text: lines "DEFINE name=value ..." set
// values, and "&&name" anywhere in the text stands for the value of name.
// The DEFINE lines are the query window's own commands, so they are taken
// out of the text the database gets.
#include <functional>
#include <string>
#include <string_view>

#include "app/StringList.h"

class TDefinedValuesParser {
public:
  // Asks the user for a value: caption, prompt, value; false when cancelled.
  using TAskEvent = std::function<bool(const std::string& caption, const std::string& prompt, std::string& value)>;

  // The statement lines are not owned; ReplaceVariables rewrites them.
  explicit TDefinedValuesParser(TStringList& statementLines);

  // Collects the name=value entries of every DEFINE line. A DEFINE line is
  // one whose first word is DEFINE; its words after that are split like a
  // command line (blanks separate, a double-quoted part is one word without
  // its quotes), "name = value" being read as "name=value".
  void ParseDefines();
  // Takes out the DEFINE lines and, when values are defined, replaces each
  // "&&name" whose whole name (letters, digits, "_") has a value by that
  // value; names without a value stay as written.
  void ReplaceVariables();
  // Asks with the caption "Set Value" and the prompt
  // Enter value for "name"; "" when cancelled or nobody asks.
  std::string AskValue(const std::string& name) const;

  const TStringList& DefinedValues() const { return FDefinedValues; }
  TAskEvent OnAsk;

  // Whether the line is a DEFINE line.
  static bool IsDefineLine(std::string_view line);
  // The words of a DEFINE line after DEFINE, as name=value entries.
  static TStringList DefinitionsOf(std::string_view line);
  // The text with each "&&name" of a defined name replaced by its value.
  static std::string Substitute(std::string_view text, const TStringList& values);

private:
  TStringList& FStatementLines;
  TStringList FDefinedValues;
};
