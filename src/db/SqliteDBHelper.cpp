#include "db/SqliteDBHelper.h"

#include "app/SysUtils.h"

std::string TSqliteDBHelper::QuoteName(std::string_view name) const {
  // SQLite's brackets cannot hold a "]" at all: such a name takes double quotes.
  std::string_view inner = name.size() >= 2 ? name.substr(1, name.size() - 2) : std::string_view();
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']' && inner.find(']') == std::string_view::npos)
    return std::string(name);
  if (name.find(']') != std::string_view::npos) return QuoteWith(name, '"', '"');
  return QuoteWith(name, '[', ']');
}

std::string TSqliteDBHelper::QualifiedName(std::string_view /*schema*/, std::string_view table) const {
  return QuoteName(Trim(table));
}

std::string TSqliteDBHelper::BuildUpsertSql(std::string_view schema, std::string_view table, std::string_view key,
                                            const TStringList& fieldNames, const TStringList& valueExprs) const {
  KeyFieldIndex(schema, table, key, fieldNames, valueExprs);
  std::string columns = " (" + ColumnList(fieldNames) + ")\r\nVALUES (" + ValueList(valueExprs) + ")";
  // A replace with the key alone would empty the other columns of an existing
  // row: with nothing to update, the row is only added when it is missing.
  if (fieldNames.Count() == 1) return "INSERT INTO " + QualifiedName(schema, table) + columns + " ON CONFLICT DO NOTHING";
  return "INSERT OR REPLACE INTO " + QualifiedName(schema, table) + columns;
}

std::string TSqliteDBHelper::LimitSelect(std::string_view selectText, int rowCount) const {
  return std::string(selectText) + " limit " + IntToStr(rowCount);
}
