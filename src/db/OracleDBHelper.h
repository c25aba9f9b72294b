/*
 * Declares the Oracle SQL dialect as overrides of the shared helper. BuildsUpsert answers true, so
 * inserts-or-updates are built by BuildUpsertSql as a MERGE. The other overrides supply Oracle's
 * quoting, date functions, server time query, ROWNUM limit and column formatting.
 */
#pragma once
// The SQL dialect of Oracle: double-quote quoting, MERGE, to_date/to_timestamp, ROWNUM.
#include "db/DBHelper.h"

class TOracleDBHelper : public TDBHelper {
public:
  std::string QuoteName(std::string_view name) const override;
  bool BuildsUpsert() const override { return true; }
  std::string BuildUpsertSql(std::string_view schema, std::string_view table, std::string_view key,
                             const TStringList& fieldNames, const TStringList& valueExprs) const override;
  std::string CurrentDateExpr() const override;
  bool UsesStringToDateFunction() const override;
  std::string GetStringToDateFunction(TFieldType columnType) const override;
  std::string ServerTimeQuery() const override;
  std::string LimitSelect(std::string_view selectText, int rowCount) const override;
  std::string FormattedDateColumn(std::string_view column, std::string_view format) const override;
  std::string FormattedNumberColumn(std::string_view column, std::string_view format) const override;
  bool CanCountRecords(TDacConnection* connection, std::string_view selectText) const override;
};
