#include "db/PostgresDBHelper.h"

#include "app/SysUtils.h"

std::string TPostgresDBHelper::QuoteName(std::string_view name) const { return QuoteWith(name, '"', '"'); }

bool TPostgresDBHelper::UseTransaction() const { return false; }

std::string TPostgresDBHelper::BuildUpsertSql(std::string_view schema, std::string_view table, std::string_view key,
                                              const TStringList& fieldNames, const TStringList& valueExprs) const {
  int k = KeyFieldIndex(schema, table, key, fieldNames, valueExprs);
  std::string t = QualifiedName(schema, table);
  std::string kc = QuoteName(fieldNames[k]) + "=" + valueExprs[k];
  std::string updates = AssignmentList(fieldNames, valueExprs, fieldNames[k]);
  // With the key as the only field there is nothing to update: the row is only looked for.
  std::string found = updates.empty() ? "SELECT 1 FROM " + t + " WHERE " + kc
                                      : "UPDATE " + t + " SET " + updates + " WHERE " + kc + " RETURNING *";
  return "WITH upsert AS (" + found + ")\r\nINSERT INTO " + t + " (" + ColumnList(fieldNames) + ") SELECT " +
         ValueList(valueExprs) + " WHERE NOT EXISTS (SELECT * FROM upsert)";
}

std::string TPostgresDBHelper::BuildUniqueKeyUpsertSql(std::string_view schema, std::string_view table,
                                                       std::string_view key, const TStringList& fieldNames,
                                                       const TStringList& valueExprs) const {
  // The update-then-insert above races with a load of the same keys at the
  // same time (both find no row, one insert fails); the server's own
  // conflict handling does not.
  int k = KeyFieldIndex(schema, table, key, fieldNames, valueExprs);
  std::string updates = ExcludedAssignmentList(fieldNames, k);
  return "INSERT INTO " + QualifiedName(schema, table) + " (" + ColumnList(fieldNames) + ")\r\nVALUES (" +
         ValueList(valueExprs) + ")\r\nON CONFLICT (" + QuoteName(fieldNames[k]) + ") " +
         (updates.empty() ? "DO NOTHING" : "DO UPDATE SET " + updates);
}

bool TPostgresDBHelper::UsesStringToDateFunction() const { return true; }

std::string TPostgresDBHelper::GetStringToDateFunction(TFieldType /*columnType*/) const { return "to_timestamp"; }

std::string TPostgresDBHelper::ServerTimeQuery() const { return "select now()"; }

std::string TPostgresDBHelper::LimitSelect(std::string_view selectText, int rowCount) const {
  return std::string(selectText) + " limit " + IntToStr(rowCount);
}

std::string TPostgresDBHelper::BlobTypeNames() const { return "BYTEA"; }

std::string TPostgresDBHelper::ClobTypeNames() const { return "TEXT"; }
