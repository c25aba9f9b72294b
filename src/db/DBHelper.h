#pragma once
// The SQL dialect of one database kind: identifier quoting, qualified table
// names, string-literal escaping, the upsert statement, the expressions that
// wrap a parameter, row limits, LOB type names, the commit policy of the
// row-by-row writer and the column-type corrections made before a table is
// created. Helpers hold no state but the identifier quote an ODBC driver
// gives; every operation is a function of its arguments (CanCountRecords and
// AdjustColumnTypes also look at a connection).
#include <memory>
#include <string>
#include <string_view>

#include "app/FieldTypes.h"
#include "app/StringList.h"

class TDacConnection;

class TDBHelper {
public:
  TDBHelper() = default;
  virtual ~TDBHelper();
  TDBHelper(const TDBHelper&) = delete;
  TDBHelper& operator=(const TDBHelper&) = delete;

  // The name quoted whole in the kind's quotes, each quote character in it
  // doubled, whatever it holds: a field's name is its own ("\"x\"" is a
  // field of that name, never x). Base: the identifier quote of the
  // connection given to TakeQuoteOf, else the name unchanged.
  virtual std::string QuoteName(std::string_view name) const;
  // The trimmed table quoted, after the trimmed schema quoted and "." when
  // the schema is not empty; a table or schema already written in the kind's
  // quotes stays as written (a session names a table whose own name holds a
  // dot so).
  virtual std::string QualifiedName(std::string_view schema, std::string_view table) const;
  // Takes the identifier quote of the connection's driver, where the kind
  // has none of its own (ODBC); a connection not yet open gives nothing.
  virtual void TakeQuoteOf(TDacConnection* connection);
  // The body of a string literal, without the enclosing apostrophes.
  virtual std::string EscapeString(std::string_view value) const;
  // Whether the row-by-row writer works inside transactions (true).
  virtual bool UseTransaction() const;
  // Rows between two commits of the row-by-row writer (1000).
  virtual int CommitInterval() const;
  // The insert-or-update statement of one row. Raises Exception when the key is
  // not among the field names, or the two lists differ in length.
  virtual std::string BuildUpsertSql(std::string_view schema, std::string_view table, std::string_view key,
                                     const TStringList& fieldNames, const TStringList& valueExprs) const;
  // The same for a key column that alone holds a unique key of the table (its
  // primary key or a unique index): the server settles a row that is there
  // already itself, also against a load running at the same time. Base:
  // BuildUpsertSql.
  virtual std::string BuildUniqueKeyUpsertSql(std::string_view schema, std::string_view table, std::string_view key,
                                              const TStringList& fieldNames, const TStringList& valueExprs) const;
  // Whether the kind's upsert statements need that unique key (false); when
  // the key has none, each row is updated by key and inserted when the
  // update found no row.
  virtual bool UpsertNeedsUniqueKey() const;
  // Whether the kind builds an upsert statement at all (false: BuildUpsertSql
  // raises); a target without one updates by key and inserts when the
  // update found no row.
  virtual bool BuildsUpsert() const;
  // What stands for an ordinary field's value (":" + parameter name).
  virtual std::string ParamValueExpr(std::string_view paramName, std::string_view nativeType) const;
  // What stands for a LOB field's value (":" + parameter name).
  virtual std::string LobParamValueExpr(std::string_view paramName, std::string_view nativeType) const;
  // The expression for "now" that a date value may carry literally ("").
  virtual std::string CurrentDateExpr() const;
  // Whether date parameters go through a text-to-date function (false).
  virtual bool UsesStringToDateFunction() const;
  // The text-to-date function of a column type; "" without one. Raises
  // Exception for a kind that uses the function and does not name it.
  virtual std::string GetStringToDateFunction(TFieldType columnType) const;
  // A query giving the server's current time ("").
  virtual std::string ServerTimeQuery() const;
  // The select text limited to its first rowCount rows (base: unchanged).
  virtual std::string LimitSelect(std::string_view selectText, int rowCount) const;
  // A select-list item that formats a date or number column (base: the quoted name).
  virtual std::string FormattedDateColumn(std::string_view column, std::string_view format) const;
  virtual std::string FormattedNumberColumn(std::string_view column, std::string_view format) const;
  // The native type names that hold binary, text and wide-text LOBs.
  virtual std::string BlobTypeNames() const;
  virtual std::string ClobTypeNames() const;
  virtual std::string NClobTypeNames() const;
  // Whether "select count(1) from (" + selectText + ") a" may be run.
  virtual bool CanCountRecords(TDacConnection* connection, std::string_view selectText) const;
  // Corrects a column name=native type list in place before a table is created.
  virtual void AdjustColumnTypes(TStringList& columnTypes) const;
  // The quoted names joined by ",": a column list or a select list.
  std::string ColumnList(const TStringList& fieldNames) const;
  // N=excluded.N of every field but the one at skip: the update of a row whose
  // key is there, from the values of the row proposed.
  std::string ExcludedAssignmentList(const TStringList& fieldNames, int skip) const;

protected:
  // The name between open and close, every embedded close character doubled.
  static std::string QuoteWith(std::string_view name, char open, char close);
  static bool IsQuotedWith(std::string_view name, char open, char close);
  // A table or schema name as QualifiedName writes it.
  std::string QuoteTableName(std::string_view name) const;
  // The identifier quote of the base's QuoteName; empty: none.
  std::string FQuote;
  // The key's position among the field names (ignoring case). Raises
  // Exception when the key is not a field, EListError when the lists differ
  // in length.
  int KeyFieldIndex(std::string_view schema, std::string_view table, std::string_view key,
                    const TStringList& fieldNames, const TStringList& valueExprs) const;
  // N=V of every field, joined by ","; the field named exactly skipName is left out.
  std::string AssignmentList(const TStringList& fieldNames, const TStringList& valueExprs,
                             std::string_view skipName = {}) const;
  // The value expressions joined by ",".
  static std::string ValueList(const TStringList& valueExprs);
  // "select top n" + the select text after its first "select".
  static std::string SelectTop(std::string_view selectText, int rowCount);
};

// The helper of a database kind name ("Oracle", "SQL Server", "Azure SQL",
// "MySQL", ...; exact comparison); null for an empty or unknown kind.
std::unique_ptr<TDBHelper> NewDBHelper(std::string_view dbType);
