#pragma once
// The SQL dialect of Redshift: that of PostgreSQL, without INSERT ... ON CONFLICT.
#include "db/PostgresDBHelper.h"

class TRedshiftDBHelper : public TPostgresDBHelper {
public:
  std::string BuildUniqueKeyUpsertSql(std::string_view schema, std::string_view table, std::string_view key,
                                      const TStringList& fieldNames, const TStringList& valueExprs) const override {
    return BuildUpsertSql(schema, table, key, fieldNames, valueExprs);
  }
};
