/*
 * Handles DEFINE lines and "&&name" substitution over a list of lines it does not own.
 * ParseDefines has to run before ReplaceVariables, because the second one reads the values the
 * first one collected. ReplaceVariables then rewrites the caller's lines.
 */
#include "db/DefinedValuesParser.h"

#include "app/SysUtils.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Letters, digits and "_" (and the bytes of non-ASCII letters) make a name.
bool IsNameChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '_';
}
constexpr std::string_view Keyword = "DEFINE";
}  // namespace

TDefinedValuesParser::TDefinedValuesParser(TStringList& statementLines) : FStatementLines(statementLines) {}

bool TDefinedValuesParser::IsDefineLine(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  // The match is case-sensitive and must be a whole word. "DEFINE x=1" counts, but "define x=1"
  // and "DEFINED x" do not.
  if (line.substr(i, Keyword.size()) != Keyword) return false;
  i += Keyword.size();
  return i == line.size() || IsBlank(line[i]);
}

TStringList TDefinedValuesParser::DefinitionsOf(std::string_view line) {
  // Takes the text after the first DEFINE on the line.
  std::string text(line.substr(line.find(Keyword) + Keyword.size()));
  // "name = value" and "name =value" are one word "name=value".
  for (std::string_view spaced : {" =", "= "})
    for (size_t p; (p = text.find(spaced)) != std::string::npos;)
      text.replace(p, 2, "=");
  TStringList words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size()) break;
    std::string word;
    bool quoted = false;
    // Blanks inside quotes stay in the word, so x="a b" yields the entry x=a b.
    for (; i < text.size() && (quoted || !IsBlank(text[i])); ++i) {
      if (text[i] != '"') {
        word += text[i];
      } else if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
        ++i;  // a doubled quote inside quotes is skipped
      } else {
        quoted = !quoted;
      }
    }
    words.Add(word);
  }
  return words;
}

void TDefinedValuesParser::ParseDefines() {
  // Clearing first means repeated calls do not pile up entries; a name defined on two lines is
  // added twice.
  FDefinedValues.Clear();
  for (int i = 0; i < FStatementLines.Count(); ++i)
    if (IsDefineLine(FStatementLines[i])) FDefinedValues.AddStrings(DefinitionsOf(FStatementLines[i]));
}

std::string TDefinedValuesParser::Substitute(std::string_view text, const TStringList& values) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // Scanning goes on after the name, so a value that was put in is never searched again for
    // "&&".
    size_t amp = text.find("&&", i);
    if (amp == std::string_view::npos) break;
    size_t end = amp + 2;
    while (end < text.size() && IsNameChar(text[end])) ++end;
    out.append(text.substr(i, amp - i));
    std::string_view name = text.substr(amp + 2, end - amp - 2);
    // A bare "&&" followed by a non-name character has an empty name and stays unchanged.
    int index = name.empty() ? -1 : values.IndexOfName(name);
    if (index >= 0)
      out += values.ValueFromIndex(index);
    else
      out.append(text.substr(amp, end - amp));
    i = end;
  }
  out.append(text.substr(i));
  return out;
}

void TDefinedValuesParser::ReplaceVariables() {
  TStringList kept;
  for (int i = 0; i < FStatementLines.Count(); ++i)
    if (!IsDefineLine(FStatementLines[i])) kept.Add(FStatementLines[i]);
  // DEFINE lines are removed even when no value is defined.
  if (FDefinedValues.Count() > 0)
    for (int i = 0; i < kept.Count(); ++i) kept[i] = Substitute(kept[i], FDefinedValues);
  // Writes the result through the reference into the caller's list.
  FStatementLines = kept;
}

std::string TDefinedValuesParser::AskValue(const std::string& name) const {
  std::string value;
  if (!OnAsk || !OnAsk("Set Value", "Enter value for \"" + name + "\"", value)) return "";
  return value;
}
