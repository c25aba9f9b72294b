#pragma once
// The SQL dialect of SQLite: bracket quoting, no schema, upserts that update
// the written columns of a row whose key is there (INSERT ... ON CONFLICT,
// which needs a unique key on the key column).
#include "db/DBHelper.h"

class TSqliteDBHelper : public TDBHelper {
public:
  std::string QuoteName(std::string_view name) const override;
  std::string QualifiedName(std::string_view schema, std::string_view table) const override;
  bool BuildsUpsert() const override { return true; }
  std::string BuildUpsertSql(std::string_view schema, std::string_view table, std::string_view key,
                             const TStringList& fieldNames, const TStringList& valueExprs) const override;
  bool UpsertNeedsUniqueKey() const override { return true; }
  std::string LimitSelect(std::string_view selectText, int rowCount) const override;
};
