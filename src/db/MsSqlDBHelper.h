/*
 * Declares the SQL Server overrides of TDBHelper; only BuildsUpsert is defined here, inline.
 */
#pragma once
// The SQL dialect of SQL Server (and Azure SQL): bracket quoting, convert() around parameters.
#include "db/DBHelper.h"

class TMsSqlDBHelper : public TDBHelper {
public:
  std::string QuoteName(std::string_view name) const override;
  int CommitInterval() const override;
  // Answering true marks BuildUpsertSql as giving a statement for this dialect.
  bool BuildsUpsert() const override { return true; }
  std::string BuildUpsertSql(std::string_view schema, std::string_view table, std::string_view key,
                             const TStringList& fieldNames, const TStringList& valueExprs) const override;
  std::string ParamValueExpr(std::string_view paramName, std::string_view nativeType) const override;
  std::string LobParamValueExpr(std::string_view paramName, std::string_view nativeType) const override;
  std::string ServerTimeQuery() const override;
  std::string LimitSelect(std::string_view selectText, int rowCount) const override;
  std::string BlobTypeNames() const override;
  std::string ClobTypeNames() const override;
  std::string NClobTypeNames() const override;
};
