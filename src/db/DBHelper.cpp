/*
 * Builds the SQL text that every database kind shares and that subclasses can override: identifier
 * quoting, qualified table names, string escaping, assignment and value lists for upsert
 * statements, and a row-limit prefix. TODBCDBHelper fills FQuote from an open connection, and the
 * base QuoteName quotes with it, so TakeQuoteOf must run before names are quoted. Higher-level
 * builders such as QualifiedName, ColumnList and AssignmentList all quote through the virtual
 * QuoteName, so a subclass's quoting reaches them too. NewDBHelper maps a kind name to a new
 * helper object.
 */
#include "db/DBHelper.h"

#include <functional>
#include <utility>

#include "app/DBTypes.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacSession.h"
#include "db/AccessDBHelper.h"
#include "db/DB2DBHelper.h"
#include "db/DBFDBHelper.h"
#include "db/MsSqlDBHelper.h"
#include "db/MysqlDBHelper.h"
#include "db/ODBCDBHelper.h"
#include "db/OracleDBHelper.h"
#include "db/PostgresDBHelper.h"
#include "db/RedshiftDBHelper.h"
#include "db/SqliteDBHelper.h"

TDBHelper::~TDBHelper() = default;

// With FQuote of one double quote, a"b becomes "a""b". With FQuote empty, every name comes back
// unchanged.
std::string TDBHelper::QuoteName(std::string_view name) const {
  if (FQuote.empty()) return std::string(name);
  return FQuote + ReplaceAll(name, FQuote, FQuote + FQuote) + FQuote;
}

void TDBHelper::TakeQuoteOf(TDacConnection* /*connection*/) {}

void TODBCDBHelper::TakeQuoteOf(TDacConnection* connection) {
  // A closed connection, a missing one, or a server whose version starts with SQLite leaves FQuote
  // as it was.
  if (!connection || !connection->Connected() || StartsText("SQLite", connection->ServerVersion())) return;
  // The session quotes an empty name as two quotes, or not at all.
  const std::string quotes = connection->Session().QuoteIdentifier("");
  // Keeps the first half of the quoted empty name: two double quotes give one double quote, and an
  // empty result gives an empty FQuote, which turns quoting off.
  FQuote = quotes.substr(0, quotes.size() / 2);
}

std::string TDBHelper::QuoteTableName(std::string_view name) const {
  // The pair the kind's QuoteName puts around an empty name. Only a two-character pair is tested,
  // so a name already in those quotes is not quoted a second time.
  const std::string quotes = QuoteName("");
  if (quotes.size() == 2 && IsQuotedWith(name, quotes[0], quotes[1])) return std::string(name);
  return QuoteName(name);
}

std::string TDBHelper::QualifiedName(std::string_view schema, std::string_view table) const {
  std::string result = QuoteTableName(Trim(table));
  std::string trimmedSchema = Trim(schema);
  // Example: schema " dbo " and table "t" give "dbo"."t" when the quote is a double quote.
  if (!trimmedSchema.empty()) result = QuoteTableName(trimmedSchema) + "." + result;
  return result;
}

std::string TDBHelper::EscapeString(std::string_view value) const { return ReplaceAll(value, "'", "''"); }

bool TDBHelper::UseTransaction() const { return true; }

int TDBHelper::CommitInterval() const { return 1000; }

std::string TDBHelper::BuildUpsertSql(std::string_view /*schema*/, std::string_view /*table*/,
                                      std::string_view /*key*/, const TStringList& /*fieldNames*/,
                                      const TStringList& /*valueExprs*/) const {
  // Kinds that build upserts override this; BuildsUpsert tells callers beforehand whether the call
  // will throw.
  throw ENotSupportedError(Format("%s does not build upsert statements", ClassNameOf(typeid(*this))));
}

std::string TDBHelper::BuildUniqueKeyUpsertSql(std::string_view schema, std::string_view table, std::string_view key,
                                               const TStringList& fieldNames, const TStringList& valueExprs) const {
  // In the base this reaches the throwing BuildUpsertSql unless a subclass overrides one of the
  // two.
  return BuildUpsertSql(schema, table, key, fieldNames, valueExprs);
}

bool TDBHelper::UpsertNeedsUniqueKey() const { return false; }

bool TDBHelper::BuildsUpsert() const { return false; }

std::string TDBHelper::ParamValueExpr(std::string_view paramName, std::string_view /*nativeType*/) const {
  return ":" + std::string(paramName);
}

std::string TDBHelper::LobParamValueExpr(std::string_view paramName, std::string_view /*nativeType*/) const {
  return ":" + std::string(paramName);
}

std::string TDBHelper::CurrentDateExpr() const { return ""; }

bool TDBHelper::UsesStringToDateFunction() const { return false; }

std::string TDBHelper::GetStringToDateFunction(TFieldType /*columnType*/) const {
  // Returns "" for kinds that do not use the function. It throws only when a subclass reports that
  // it uses the function but has not overridden this method.
  if (!UsesStringToDateFunction()) return "";
  throw Exception("Class: " + ClassNameOf(typeid(*this)) + " Should implement GetStringToDateFunction");
}

std::string TDBHelper::ServerTimeQuery() const { return ""; }

std::string TDBHelper::LimitSelect(std::string_view selectText, int /*rowCount*/) const {
  return std::string(selectText);
}

std::string TDBHelper::FormattedDateColumn(std::string_view column, std::string_view /*format*/) const {
  return QuoteName(column);
}

std::string TDBHelper::FormattedNumberColumn(std::string_view column, std::string_view /*format*/) const {
  return QuoteName(column);
}

std::string TDBHelper::BlobTypeNames() const { return "BLOB"; }

std::string TDBHelper::ClobTypeNames() const { return "CLOB"; }

std::string TDBHelper::NClobTypeNames() const { return ClobTypeNames(); }

bool TDBHelper::CanCountRecords(TDacConnection* /*connection*/, std::string_view /*selectText*/) const {
  return true;
}

void TDBHelper::AdjustColumnTypes(TStringList& /*columnTypes*/) const {}

bool TDBHelper::IsQuotedWith(std::string_view name, char open, char close) {
  // A name shorter than two characters is never counted as quoted, so a lone quote character gets
  // quoted.
  if (name.size() < 2 || name.front() != open || name.back() != close) return false;
  // Inside, a close character only stands doubled.
  std::string_view inner = name.substr(1, name.size() - 2);
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] != close) continue;
    // Example with close ": "a""b" passes, while "a"b" fails because its inner quote is not
    // doubled.
    if (i + 1 >= inner.size() || inner[i + 1] != close) return false;
    ++i;
  }
  return true;
}

std::string TDBHelper::QuoteWith(std::string_view name, char open, char close) {
  std::string result;
  result.reserve(name.size() + 2);
  result += open;
  for (char c : name) {
    result += c;
    if (c == close) result += close;
  }
  result += close;
  return result;
}

int TDBHelper::KeyFieldIndex(std::string_view schema, std::string_view table, std::string_view key,
                             const TStringList& fieldNames, const TStringList& valueExprs) const {
  // The lists are paired by position: the value of field i sits at valueExprs[i].
  if (valueExprs.Count() != fieldNames.Count())
    throw EListError(Format("%d value expressions for %d fields", valueExprs.Count(), fieldNames.Count()));
  // Without the key the statement could not pick the row and would change every row.
  if (key.empty()) throw Exception("No key field is set for " + QualifiedName(schema, table));
  int index = fieldNames.IndexOf(key);
  if (index < 0)
    throw Exception(Format("The key field \"%s\" is not one of the fields written to %s", std::string(key),
                           QualifiedName(schema, table)));
  return index;
}

std::string TDBHelper::ColumnList(const TStringList& fieldNames) const {
  std::string result;
  for (int i = 0; i < fieldNames.Count(); ++i) {
    if (i > 0) result += ',';
    result += QuoteName(fieldNames[i]);
  }
  return result;
}

std::string TDBHelper::AssignmentList(const TStringList& fieldNames, const TStringList& valueExprs,
                                      std::string_view skipName) const {
  std::string result;
  for (int i = 0; i < fieldNames.Count(); ++i) {
    // skipName is compared exactly, so a key spelled in another case is still assigned.
    if (!skipName.empty() && fieldNames[i] == skipName) continue;
    if (!result.empty()) result += ',';
    result += QuoteName(fieldNames[i]) + "=" + valueExprs[i];
  }
  return result;
}

// Example: fields id and name with skip 0 give "name"=excluded."name", so the key column is never
// overwritten.
std::string TDBHelper::ExcludedAssignmentList(const TStringList& fieldNames, int skip) const {
  std::string result;
  for (int i = 0; i < fieldNames.Count(); ++i) {
    if (i == skip) continue;
    if (!result.empty()) result += ',';
    const std::string name = QuoteName(fieldNames[i]);
    result += name + "=excluded." + name;
  }
  return result;
}

std::string TDBHelper::ValueList(const TStringList& valueExprs) { return JoinStrings(valueExprs.Items(), ","); }

std::string TDBHelper::SelectTop(std::string_view selectText, int rowCount) {
  // Finds the first "select" in any case. Any text in front of it is dropped, and the keyword
  // itself is rewritten in lower case. Example: " SELECT a FROM t" with 5 gives "select top 5 a
  // FROM t".
  size_t at = LowerCase(selectText).find("select");
  if (at == std::string::npos) return std::string(selectText);
  return "select top " + IntToStr(rowCount) + std::string(selectText.substr(at + 6));
}

std::unique_ptr<TDBHelper> NewDBHelper(std::string_view dbType) {
  using TMaker = std::function<std::unique_ptr<TDBHelper>()>;
  // Built once on first call. SQL Server and Azure SQL both get TMsSqlDBHelper.
  static const std::pair<std::string_view, TMaker> makers[] = {
      {DBTypeAccess, [] { return std::make_unique<TAccessDBHelper>(); }},
      {DBTypeDB2, [] { return std::make_unique<TDB2DBHelper>(); }},
      {DBTypeDBF, [] { return std::make_unique<TDBFDBHelper>(); }},
      {DBTypeSqlServer, [] { return std::make_unique<TMsSqlDBHelper>(); }},
      {DBTypeAzureSql, [] { return std::make_unique<TMsSqlDBHelper>(); }},
      {DBTypeMySQL, [] { return std::make_unique<TMysqlDBHelper>(); }},
      {DBTypeODBC, [] { return std::make_unique<TODBCDBHelper>(); }},
      {DBTypeOracle, [] { return std::make_unique<TOracleDBHelper>(); }},
      {DBTypePostgreSQL, [] { return std::make_unique<TPostgresDBHelper>(); }},
      {DBTypeSQLite, [] { return std::make_unique<TSqliteDBHelper>(); }},
      {DBTypeRedshift, [] { return std::make_unique<TRedshiftDBHelper>(); }},
  };
  for (const auto& [name, make] : makers)
    if (name == dbType) return make();
  // Names are compared exactly, so a kind name in different case or with spaces gives null.
  return nullptr;
}
