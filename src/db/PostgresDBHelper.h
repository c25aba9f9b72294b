#pragma once
// The SQL dialect of PostgreSQL: double-quote quoting, an upsert through a
// writable CTE (INSERT ... ON CONFLICT where the key is unique), no client
// transactions.
#include "db/DBHelper.h"

class TPostgresDBHelper : public TDBHelper {
public:
  std::string QuoteName(std::string_view name) const override;
  bool UseTransaction() const override;
  bool BuildsUpsert() const override { return true; }
  std::string BuildUpsertSql(std::string_view schema, std::string_view table, std::string_view key,
                             const TStringList& fieldNames, const TStringList& valueExprs) const override;
  std::string BuildUniqueKeyUpsertSql(std::string_view schema, std::string_view table, std::string_view key,
                                      const TStringList& fieldNames, const TStringList& valueExprs) const override;
  bool UsesStringToDateFunction() const override;
  std::string GetStringToDateFunction(TFieldType columnType) const override;
  std::string ServerTimeQuery() const override;
  std::string LimitSelect(std::string_view selectText, int rowCount) const override;
  std::string BlobTypeNames() const override;
  std::string ClobTypeNames() const override;
};
