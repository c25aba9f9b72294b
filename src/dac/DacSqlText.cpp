/*
 * Reads SQL text lexically, per dialect, without parsing its grammar. SkipRegion recognises
 * literals, quoted identifiers and comments, so colons, semicolons and dots inside them are
 * ignored. ParseDacSql cuts text at ":name" parameters into parts and name references, and Render
 * joins them again with a placeholder style. TokenizeDacSql turns text into words, semicolons,
 * slashes on lines of their own and other tokens. SplitDacScript follows block nesting over those
 * tokens to find where each statement ends, and SplitDacQualifiedName unquotes dot-separated name
 * parts.
 */
#include "dac/DacSqlText.h"

#include <algorithm>
#include <cctype>

#include "app/SysUtils.h"

namespace {
constexpr size_t npos = std::string_view::npos;

// Bytes from 0x80 up count as name characters, so multibyte UTF-8 identifiers stay one word.
bool IsNameChar(char ch) {
  auto c = static_cast<unsigned char>(ch);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c == '#' || c >= 0x80;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Returns the index just past the closing quote. A doubled quote and, with backslash escapes, any
// escaped character do not close it. Unterminated text gives s.size(). For example, 'it''s'
// scanned from 0 returns 7.
size_t SkipQuote(std::string_view s, size_t i, char quote, bool backslash) {
  size_t j = i + 1;
  while (j < s.size()) {
    if (backslash && s[j] == '\\') {
      j += 2;
      continue;
    }
    if (s[j] == quote) {
      if (j + 1 < s.size() && s[j + 1] == quote) {
        j += 2;
        continue;
      }
      return j + 1;
    }
    ++j;
  }
  return s.size();
}

// When a literal, quoted identifier or comment starts at i: the index just
// after it (comment set for comments); otherwise i itself.
size_t SkipRegion(std::string_view s, size_t i, const TDacSqlDialect& d, bool& comment) {
  comment = false;
  char c = s[i];
  char n = i + 1 < s.size() ? s[i + 1] : '\0';
  // With hash comments on, "--" starts a comment only when followed by a space, a control
  // character or the end, so "5--3" stays arithmetic.
  bool dashes = c == '-' && n == '-' &&
                (!d.HashComments || i + 2 >= s.size() || static_cast<unsigned char>(s[i + 2]) <= ' ');
  if (dashes || (c == '#' && d.HashComments)) {
    comment = true;
    size_t e = s.find('\n', i);
    // The comment ends before its newline, which the tokenizer still sees for its line tracking.
    return e == npos ? s.size() : e;
  }
  if (c == '/' && n == '*') {
    // MySQL runs the text of "/*! ... */" (what its dumps are made of).
    comment = !(d.HashComments && i + 2 < s.size() &&
                (s[i + 2] == '!' || (s[i + 2] == 'M' && i + 3 < s.size() && s[i + 3] == '!')));
    int depth = 0;
    for (size_t j = i; j + 1 < s.size(); ++j) {
      if (s[j] == '/' && s[j + 1] == '*' && (depth == 0 || d.NestedComments)) {
        ++depth;
        ++j;
      } else if (s[j] == '*' && s[j + 1] == '/') {
        if (--depth == 0) return j + 2;
        ++j;
      }
    }
    return s.size();
  }
  if (c == '\'') {
    // E'...' takes backslash escapes in PostgreSQL.
    bool escapes = d.BackslashEscapes ||
                   (i > 0 && (s[i - 1] == 'E' || s[i - 1] == 'e') && (i < 2 || !IsNameChar(s[i - 2])));
    return SkipQuote(s, i, '\'', escapes);
  }
  if (c == '"') return SkipQuote(s, i, '"', d.BackslashEscapes);
  if (c == '`') return SkipQuote(s, i, '`', false);
  if (c == '[' && d.BracketIdentifiers) {
    size_t e = s.find(']', i + 1);
    return e == npos ? s.size() : e + 1;
  }
  // A '$' after a name character belongs to an identifier such as a$b.
  if (c == '$' && (i == 0 || !IsNameChar(s[i - 1]))) {
    // Dollar quoting: $$...$$ or $tag$...$tag$.
    size_t j = i + 1;
    // A tag is made of letters and underscores, with digits only after its first character, so
    // "$1" is no tag and "$$" has an empty one.
    while (j < s.size() && (std::isalpha(static_cast<unsigned char>(s[j])) || s[j] == '_' ||
                            (j > i + 1 && std::isdigit(static_cast<unsigned char>(s[j])))))
      ++j;
    if (j < s.size() && s[j] == '$') {
      std::string_view tag = s.substr(i, j - i + 1);
      size_t e = s.find(tag, j + 1);
      // A missing closing tag makes the quote run to the end of the text.
      return e == npos ? s.size() : e + tag.size();
    }
  }
  return i;
}
}  // namespace

std::string TDacParsedSql::Render(TStyle style) const {
  std::string r;
  for (size_t k = 0; k < Parts.size(); ++k) {
    r += Parts[k];
    // Parts has one element more than Refs, so no placeholder follows the last part. For example,
    // Refs {0,1,0} in DollarNumber style gives $1, $2, $1.
    if (k >= Refs.size()) break;
    switch (style) {
      case TStyle::Question: r += '?'; break;
      case TStyle::DollarNumber: r += "$" + std::to_string(Refs[k] + 1); break;
      case TStyle::QuestionNumber: r += "?" + std::to_string(Refs[k] + 1); break;
    }
  }
  return r;
}

TDacParsedSql ParseDacSql(std::string_view s, const TDacSqlDialect& dialect, bool parseParams) {
  TDacParsedSql r;
  // With parsing off, the result is one part and no names, and Render returns the text unchanged.
  if (!parseParams) {
    r.Parts.emplace_back(s);
    return r;
  }
  size_t partStart = 0, i = 0;
  while (i < s.size()) {
    bool comment = false;
    size_t e = SkipRegion(s, i, dialect, comment);
    if (e != i) {
      i = e;
      continue;
    }
    if (s[i] != ':') {
      ++i;
      continue;
    }
    char n = i + 1 < s.size() ? s[i + 1] : '\0';
    // Both "::" (as in x::int) and ":=" are stepped over whole, so neither colon is read as a
    // parameter.
    if (n == ':' || n == '=') {  // a cast or an assignment
      i += 2;
      continue;
    }
    std::string name;
    size_t end = i + 1;
    // A quoted name such as :"my name" is accepted; an unclosed quote leaves the colon as plain
    // text.
    if (n == '"') {
      size_t q = s.find('"', i + 2);
      if (q == npos) {
        ++i;
        continue;
      }
      name = std::string(s.substr(i + 2, q - i - 2));
      end = q + 1;
    } else {
      while (end < s.size() && IsNameChar(s[end])) ++end;
      name = std::string(s.substr(i + 1, end - i - 1));
    }
    // A colon followed by no name character, as in "a : b", is not a parameter.
    if (name.empty()) {
      ++i;
      continue;
    }
    r.Parts.emplace_back(s.substr(partStart, i - partStart));
    int ref = -1;
    for (size_t k = 0; k < r.Names.size(); ++k)
      if (SameText(r.Names[k], name)) ref = static_cast<int>(k);
    if (ref < 0) {
      ref = static_cast<int>(r.Names.size());
      r.Names.push_back(name);
    }
    r.Refs.push_back(ref);
    // The parameter's own text is dropped; the next part starts after it.
    partStart = i = end;
  }
  r.Parts.emplace_back(s.substr(partStart));
  return r;
}

std::vector<TDacSqlToken> TokenizeDacSql(std::string_view s, const TDacSqlDialect& d) {
  using TToken = TDacSqlToken;
  std::vector<TToken> toks;
  size_t i = 0, lineStart = 0;
  while (i < s.size()) {
    char c = s[i];
    // lineStart marks the current line's first character for the slash test below.
    if (c == '\n') {
      lineStart = ++i;
      continue;
    }
    if (IsSpace(c)) {
      ++i;
      continue;
    }
    bool comment = false;
    size_t e = SkipRegion(s, i, d, comment);
    if (e != i) {
      // Comments produce no token, while a literal or quoted identifier becomes one Other token.
      if (!comment) toks.push_back({TToken::Other, i, e});
      // A literal or comment spanning lines moves lineStart to the line after its last newline.
      for (size_t k = i; k < e; ++k)
        if (s[k] == '\n') lineStart = k + 1;
      i = e;
      continue;
    }
    if (c == '/') {
      bool alone = true;
      // A slash counts as a separator only when it is alone on its line apart from whitespace; "a
      // / b" stays a division.
      for (size_t k = lineStart; k < i && alone; ++k) alone = IsSpace(s[k]);
      size_t k = i + 1;
      while (alone && k < s.size() && s[k] != '\n') alone = IsSpace(s[k++]);
      if (alone) {
        toks.push_back({TToken::Slash, i, i + 1});
        ++i;
        continue;
      }
    }
    if (c == ';') {
      toks.push_back({TToken::Semi, i, i + 1});
      ++i;
      continue;
    }
    // Digits are name characters, so numbers also become Word tokens.
    if (IsNameChar(c)) {
      size_t k = i;
      while (k < s.size() && IsNameChar(s[k])) ++k;
      toks.push_back({TToken::Word, i, k});
      i = k;
      continue;
    }
    toks.push_back({TToken::Other, i, i + 1});
    ++i;
  }
  return toks;
}

namespace {
using TToken = TDacSqlToken;

bool OneOf(const std::string& w, std::initializer_list<const char*> words) {
  for (const char* x : words)
    if (w == x) return true;
  return false;
}
}  // namespace

// Statements end at a semicolon outside a block. A block ends at a later slash line when the
// script has one, otherwise at the semicolon that follows closing its last open level.
std::vector<TDacScriptStatement> SplitDacScript(std::string_view s, const TDacSqlDialect& dialect) {
  std::vector<TToken> toks = TokenizeDacSql(s, dialect);
  // Only the last slash matters: while any slash still follows, a block's semicolons never end it.
  size_t lastSlash = npos;
  for (size_t k = 0; k < toks.size(); ++k)
    if (toks[k].Kind == TToken::Slash) lastSlash = k;
  auto word = [&](size_t k) {
    return k < toks.size() && toks[k].Kind == TToken::Word ? UpperCase(s.substr(toks[k].B, toks[k].E - toks[k].B))
                                                            : std::string();
  };

  std::vector<TDacScriptStatement> out;
  size_t first = 0;  // first token of the current statement
  size_t startPos = 0;
  // Lines are counted as the statements go: position linePos is on line line.
  size_t linePos = 0;
  int line = 1;
  bool block = false;
  // The levels open in a block: 'D' a declaration section waiting for its
  // BEGIN, 'B' a BEGIN (or CASE) waiting for its END.
  std::string levels;
  bool opened = false;   // the block opened a level
  bool header = false;   // a subprogram or package name seen, its IS/AS not yet
  int parens = 0;
  std::string prev;

  // Records the text from the statement's first Word or Other token up to endPos, then resets the
  // state for the next statement. Runs of bare separators such as ";;" carry no content and give
  // no statement.
  auto emit = [&](size_t endPos, size_t nextPos, size_t nextTok) {
    bool content = false;
    for (size_t k = first; k < nextTok && !content; ++k)
      content = toks[k].Kind == TToken::Word || toks[k].Kind == TToken::Other;
    if (content) {
      // From the first token on: comments in front of a statement are the
      // script's, not the statement's (some drivers stumble over them).
      size_t from = startPos;
      for (size_t k = first; k < nextTok; ++k)
        if (toks[k].Kind == TToken::Word || toks[k].Kind == TToken::Other) {
          from = toks[k].B;
          break;
        }
      // Only the newlines between the previous statement's start and this one are counted, so line
      // counting stays linear over the script.
      line += static_cast<int>(std::count(s.begin() + linePos, s.begin() + from, '\n'));
      linePos = from;
      out.push_back({Trim(s.substr(from, endPos - from)), line, block});
    }
    startPos = nextPos;
    first = nextTok;
    block = opened = header = false;
    levels.clear();
    parens = 0;
    prev.clear();
  };
  auto isOther = [&](size_t k, char c) { return k < toks.size() && toks[k].Kind == TToken::Other && s[toks[k].B] == c; };

  for (size_t k = 0; k < toks.size(); ++k) {
    const TToken& t = toks[k];
    if (k == first && t.Kind == TToken::Word) {
      // Is this statement a procedural block?
      std::string w0 = word(k);
      if (w0 == "DECLARE") {
        // Not a block: "DECLARE @x INT" (a variable) and "DECLARE c
        // [INSENSITIVE] [NO] [SCROLL] CURSOR ..." (a cursor).
        size_t j = k + 2;
        while (OneOf(word(j), {"BINARY", "INSENSITIVE", "ASENSITIVE", "SENSITIVE", "NO", "SCROLL"})) ++j;
        // "DECLARE c SCROLL CURSOR FOR ..." is a cursor, while "DECLARE x NUMBER; BEGIN ... END;"
        // stays a block.
        bool cursor = !word(k + 1).empty() && word(j) == "CURSOR";
        block = !isOther(k + 1, '@') && !cursor;
      } else if (w0 == "BEGIN") {
        // BEGIN [TRANSACTION | WORK | ISOLATION LEVEL ... | READ ONLY ...]
        // starts a transaction.
        std::string w1 = word(k + 1);
        // A BEGIN followed by no word, as in "BEGIN;", also starts a transaction; "BEGIN NULL;
        // END;" is a block.
        bool txn = k + 1 >= toks.size() || toks[k + 1].Kind != TToken::Word ||
                   OneOf(w1, {"TRANSACTION", "TRAN", "WORK", "DEFERRED", "IMMEDIATE", "EXCLUSIVE", "ISOLATION", "READ",
                              "NOT", "DEFERRABLE"});
        block = !txn;
      } else if (w0 == "CREATE") {
        size_t j = k + 1;
        while (OneOf(word(j), {"OR", "REPLACE", "EDITIONABLE", "NONEDITIONABLE", "EDITIONING", "TEMP", "TEMPORARY",
                               "DEFINER", "CURRENT_USER", "NO", "FORCE"}))
          ++j;
        // Modifiers are skipped first: "CREATE OR REPLACE FUNCTION" is a block and "CREATE TABLE"
        // is not.
        block = OneOf(word(j), {"FUNCTION", "PROCEDURE", "PACKAGE", "TRIGGER", "TYPE"});
      }
    }
    switch (t.Kind) {
      case TToken::Slash:
        emit(t.B, t.E, k + 1);
        break;
      case TToken::Semi:
        header = false;  // a forward declaration
        if (!block) {
          emit(t.B, t.E, k + 1);
        } else if (lastSlash != npos && lastSlash > k) {
          // PL/SQL habit: the block runs to its "/" line.
        } else if (levels.empty()) {
          // A block that opened a level keeps its final semicolon, as in "BEGIN NULL; END;". One
          // that never opened a level, such as a trigger with a single statement, ends before the
          // semicolon.
          emit(opened ? t.E : t.B, t.E, k + 1);
        }
        break;
      case TToken::Word:
        if (block) {
          std::string w = word(k);
          if (w == "BEGIN") {
            // A BEGIN turns a pending declaration section into its body, so DECLARE ... BEGIN ...
            // END takes a single level.
            if (!levels.empty() && levels.back() == 'D') levels.back() = 'B';
            else levels.push_back('B');
            opened = true;
          } else if (w == "DECLARE") {
            // A declaration section at the top (MySQL declares inside BEGIN).
            if (levels.empty() && !isOther(k + 1, '@')) {
              levels.push_back('D');
              opened = true;
            }
          } else if (w == "CASE") {
            // The CASE in "END CASE" closes a construct rather than opening one.
            if (prev != "END") levels.push_back('B');
          } else if (w == "END") {
            // END IF, END LOOP and the like close constructs that were never pushed, so they leave
            // the levels alone.
            if (!OneOf(word(k + 1), {"IF", "LOOP", "WHILE", "REPEAT", "FOR"}) && !levels.empty()) levels.pop_back();
          } else if (OneOf(w, {"PROCEDURE", "FUNCTION", "PACKAGE"}) || (w == "TYPE" && word(k + 1) == "BODY")) {
            header = true;
          } else if ((w == "IS" || w == "AS") && header && parens == 0) {
            // Declarations follow, unless the body is a literal, an external
            // routine or a single statement (SQL Server's AS SELECT ...).
            header = false;
            // "CREATE PROCEDURE p AS SELECT 1" has no declaration section, while "PROCEDURE p IS x
            // NUMBER; BEGIN" does.
            bool declarations =
                !word(k + 1).empty() &&
                !OneOf(word(k + 1), {"LANGUAGE", "EXTERNAL", "SELECT", "INSERT", "UPDATE", "DELETE", "MERGE", "WITH",
                                     "SET", "EXEC", "EXECUTE", "RETURN", "DECLARE", "IF", "WHILE", "PRINT",
                                     "RAISERROR", "THROW", "TRUNCATE", "CALL", "VALUES", "OBJECT", "TABLE", "VARRAY"});
            if (declarations) {
              levels.push_back('D');
              opened = true;
            }
          }
          prev = w;
        }
        break;
      case TToken::Other:
        // Counting parentheses keeps an AS inside them, such as CAST(x AS INT) in a parameter
        // list, from being taken for the body's AS.
        if (block && isOther(k, '(')) ++parens;
        else if (block && isOther(k, ')') && parens > 0) --parens;
        break;
    }
  }
  // Whatever follows the last separator becomes the final statement when it has content.
  emit(s.size(), s.size(), toks.size());
  return out;
}

std::vector<std::string> SplitDacQualifiedName(std::string_view name, const TDacSqlDialect& dialect) {
  std::vector<std::string> parts;
  std::string cur;
  for (const TDacSqlToken& t : TokenizeDacSql(name, dialect)) {
    std::string_view tok = name.substr(t.B, t.E - t.B);
    // The dot arrives as a single-character Other token.
    if (tok == ".") {
      parts.push_back(std::move(cur));
      cur.clear();
      continue;
    }
    char open = tok.empty() ? '\0' : tok.front();
    char close = open == '[' ? ']' : open;
    // The quotes are removed and a doubled closing quote becomes one: "a""b" gives a"b.
    if (tok.size() >= 2 && (open == '"' || open == '`' || open == '[') && tok.back() == close) {
      std::string_view inner = tok.substr(1, tok.size() - 2);
      for (size_t i = 0; i < inner.size(); ++i) {
        cur += inner[i];
        if (inner[i] == close && i + 1 < inner.size() && inner[i + 1] == close) ++i;
      }
    } else {
      // Unquoted parts are kept as written, with their case unchanged.
      cur += tok;
    }
  }
  // The last part is always added, so an empty name gives one empty part and "a." gives "a" and
  // "".
  parts.push_back(std::move(cur));
  return parts;
}
