#pragma once
// The SQL dialect of MySQL: back-quote quoting, backslash escapes, ON DUPLICATE KEY UPDATE.
#include "db/DBHelper.h"

class TMysqlDBHelper : public TDBHelper {
public:
  std::string QuoteName(std::string_view name) const override;
  std::string EscapeString(std::string_view value) const override;
  int CommitInterval() const override;
  bool BuildsUpsert() const override { return true; }
  std::string BuildUpsertSql(std::string_view schema, std::string_view table, std::string_view key,
                             const TStringList& fieldNames, const TStringList& valueExprs) const override;
  // ON DUPLICATE KEY finds the row by a unique key only.
  bool UpsertNeedsUniqueKey() const override { return true; }
  bool UsesStringToDateFunction() const override;
  std::string GetStringToDateFunction(TFieldType columnType) const override;
  std::string ServerTimeQuery() const override;
  std::string LimitSelect(std::string_view selectText, int rowCount) const override;
  std::string BlobTypeNames() const override;
  std::string ClobTypeNames() const override;
  bool CanCountRecords(TDacConnection* connection, std::string_view selectText) const override;
  // Long varchar columns become text when the row would exceed MySQL's row size.
  void AdjustColumnTypes(TStringList& columnTypes) const override;
};
