#include "db/SqliteDBHelper.h"

#include "app/SysUtils.h"

std::string TSqliteDBHelper::QuoteName(std::string_view name) const {
  // SQLite's brackets cannot hold a "]" at all: such a name takes double quotes.
  if (name.find(']') != std::string_view::npos) return QuoteWith(name, '"', '"');
  return QuoteWith(name, '[', ']');
}

std::string TSqliteDBHelper::QualifiedName(std::string_view /*schema*/, std::string_view table) const {
  return QuoteTableName(Trim(table));
}

std::string TSqliteDBHelper::BuildUpsertSql(std::string_view schema, std::string_view table, std::string_view key,
                                            const TStringList& fieldNames, const TStringList& valueExprs) const {
  int k = KeyFieldIndex(schema, table, key, fieldNames, valueExprs);
  // OR ABORT: a conflict on another unique key of the table rejects the row
  // even where that key was declared ON CONFLICT REPLACE or IGNORE, which
  // would remove another row or drop this one without a word.
  std::string insert = "INSERT OR ABORT INTO " + QualifiedName(schema, table) + " (" + ColumnList(fieldNames) +
                       ")\r\nVALUES (" + ValueList(valueExprs) + ")\r\nON CONFLICT(" + QuoteName(fieldNames[k]) + ") ";
  // An existing row keeps the columns the load does not write: only the
  // written ones are updated (a replace would delete the row and add it anew).
  std::string updates = ExcludedAssignmentList(fieldNames, k);
  // With the key alone there is nothing to update: the row is only added when it is missing.
  return insert + (updates.empty() ? "DO NOTHING" : "DO UPDATE SET " + updates);
}

std::string TSqliteDBHelper::LimitSelect(std::string_view selectText, int rowCount) const {
  return std::string(selectText) + " limit " + IntToStr(rowCount);
}
