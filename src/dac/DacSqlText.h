#pragma once
// Reading SQL text the way the clients need it: the ":name" parameters of a
// statement (outside quotes, comments and "::" casts), and the statements of
// a script.
#include <string>
#include <string_view>
#include <vector>

// Lexical habits that differ between servers.
struct TDacSqlDialect {
  bool BackslashEscapes = false;   // MySQL: \' inside a string literal
  // MySQL's comment habits: "#" starts a line comment, "--" does only before a
  // blank or control character, and "/*! ... */" (also "/*M! ... */") is code.
  bool HashComments = false;
  bool BracketIdentifiers = true;  // SQL Server, Access, SQLite: [name]; elsewhere "[" is code (array subscripts)
  bool NestedComments = false;     // PostgreSQL: a "/*" inside a block comment opens another level
  bool operator==(const TDacSqlDialect&) const = default;
};

// A statement with its parameters taken out: Parts[0] Ref[0] Parts[1] ...
// Ref[n-1] Parts[n].
struct TDacParsedSql {
  std::vector<std::string> Parts;
  std::vector<int> Refs;                 // index into Names, one per placeholder
  std::vector<std::string> Names;        // distinct names, first appearance order

  int PlaceholderCount() const { return static_cast<int>(Refs.size()); }
  // The text with each placeholder written by the client's style: "?",
  // "$n" (n = 1-based index into Names) or "?n".
  enum class TStyle { Question, DollarNumber, QuestionNumber };
  std::string Render(TStyle style) const;
};

// Finds ":name" and :"quoted name" parameters. Names are letters, digits,
// "_", "$", "#" and any non-ASCII character; "::", ":=" and a colon inside
// literals, quoted identifiers, brackets and comments are left alone. With
// parseParams false the whole text is one part.
TDacParsedSql ParseDacSql(std::string_view sql, const TDacSqlDialect& dialect, bool parseParams = true);

struct TDacScriptStatement {
  // From its first token (comments before it left out) to its end, without
  // the separating ";" or "/" line.
  std::string Text;
  int Line = 1;       // 1-based line of the first character in the script
  bool Block = false; // a procedural block: run as written, no parameters
};

// Splits a script on ";" outside quotes and comments, and on a line that
// holds only "/". A procedural block (starting with BEGIN other than a
// transaction's, or DECLARE other than "DECLARE @variable" and "DECLARE name
// ... CURSOR", or CREATE [OR REPLACE] FUNCTION/PROCEDURE/PACKAGE/TRIGGER/TYPE)
// keeps its inner ";": it ends at the next "/" line when the script has one
// after it (the PL/SQL habit), otherwise at the ";" after the END that closes
// its outermost level, which stays in the text as the block's own. A level
// is a BEGIN, a DECLARE section with its BEGIN, and the IS/AS section of a
// procedure, function, package (body) or type body with its BEGIN, if any.
// A block that opens no level ends at its first ";" (a body in a string
// literal, a one-statement trigger). Empty statements are dropped.
std::vector<TDacScriptStatement> SplitDacScript(std::string_view script, const TDacSqlDialect& dialect);

// The tokens of a text, blanks and comments left out: a Word is a run of name
// characters (letters, digits, "_", "$", "#", non-ASCII), so numbers are
// words too; a literal or quoted identifier is one Other token; a ";" is
// Semi, a "/" alone on its line is Slash, and any other character is an
// Other token of its own.
struct TDacSqlToken {
  enum TKind { Word, Semi, Slash, Other } Kind;
  size_t B, E;  // byte offsets of the token in the text
};
std::vector<TDacSqlToken> TokenizeDacSql(std::string_view sql, const TDacSqlDialect& dialect);

// The parts of a possibly qualified name as SQL text writes it
// ("schema"."My Table", [dbo].t, `db`.t): quotes removed, doubled inner
// quotes made single, unquoted parts as written.
std::vector<std::string> SplitDacQualifiedName(std::string_view name, const TDacSqlDialect& dialect);
