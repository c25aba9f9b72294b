#pragma once
// The SQL dialect of DB2: double-quote quoting, MERGE over VALUES, TIMESTAMP_FORMAT.
#include "db/DBHelper.h"

class TDB2DBHelper : public TDBHelper {
public:
  std::string QuoteName(std::string_view name) const override;
  bool BuildsUpsert() const override { return true; }
  std::string BuildUpsertSql(std::string_view schema, std::string_view table, std::string_view key,
                             const TStringList& fieldNames, const TStringList& valueExprs) const override;
  bool UsesStringToDateFunction() const override;
  std::string GetStringToDateFunction(TFieldType columnType) const override;
  std::string ServerTimeQuery() const override;
  std::string LimitSelect(std::string_view selectText, int rowCount) const override;
  // Version 6 servers cannot count over a nested select.
  bool CanCountRecords(TDacConnection* connection, std::string_view selectText) const override;
};
