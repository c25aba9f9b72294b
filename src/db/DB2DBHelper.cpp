/*
 * Builds DB2's SQL texts: double-quoted names, a MERGE upsert of one row of values, a row limit,
 * the server time query and the string-to-date function. Whether rows can be counted depends on
 * the server version, which a record counter reads through the connection.
 */
#include "db/DB2DBHelper.h"

#include "app/SysUtils.h"
#include "db/DB2RecordCounter.h"

std::string TDB2DBHelper::QuoteName(std::string_view name) const { return QuoteWith(name, '"', '"'); }

std::string TDB2DBHelper::BuildUpsertSql(std::string_view schema, std::string_view table, std::string_view key,
                                         const TStringList& fieldNames, const TStringList& valueExprs) const {
  int keyIndex = KeyFieldIndex(schema, table, key, fieldNames, valueExprs);
  std::string columns = ColumnList(fieldNames);
  std::string updates, merged;
  // Updates sets every column, the key included, from the merged row, and merged lists the same
  // columns for the insert. Example: fields a and b give updates
  // tab."a"=merge."a",tab."b"=merge."b" and merged merge."a",merge."b".
  for (int i = 0; i < fieldNames.Count(); ++i) {
    std::string n = QuoteName(fieldNames[i]);
    if (i > 0) updates += ',', merged += ',';
    updates += "tab." + n + "=merge." + n;
    merged += "merge." + n;
  }
  // The ON clause matches on the column at the index KeyFieldIndex returned.
  std::string k = QuoteName(fieldNames[keyIndex]);
  return "MERGE INTO " + QualifiedName(schema, table) + " AS tab\r\nUSING (VALUES\r\n\t(" + ValueList(valueExprs) +
         ")\r\n) AS merge (" + columns + ")\r\nON tab." + k + " = merge." + k +
         "\r\nWHEN MATCHED THEN\r\n\tUPDATE SET " + updates + "\r\nWHEN NOT MATCHED THEN\r\n\tINSERT (" + columns +
         ")\r\n\tVALUES (" + merged + ")";
}

bool TDB2DBHelper::UsesStringToDateFunction() const { return true; }

std::string TDB2DBHelper::GetStringToDateFunction(TFieldType /*columnType*/) const { return "TIMESTAMP_FORMAT"; }

std::string TDB2DBHelper::ServerTimeQuery() const { return "select current time from (values 1) as test"; }

std::string TDB2DBHelper::LimitSelect(std::string_view selectText, int rowCount) const {
  return std::string(selectText) + " fetch first " + IntToStr(rowCount) + " rows only";
}

// Each call runs the version query on the connection, so an error from that query reaches the
// caller instead of a false.
bool TDB2DBHelper::CanCountRecords(TDacConnection* connection, std::string_view /*selectText*/) const {
  TDB2RecordCounter counter(connection);
  return !counter.IsVersion6();
}
