/*
 * Supplies SQL Server's text for the TDBHelper hooks: bracket quoting, a fixed commit interval,
 * parameter wrappers, the server-time query, row limits and LOB type lists. BuildUpsertSql
 * assembles one statement from the base list helpers, testing for the key row before it chooses
 * insert or update.
 */
#include "db/MsSqlDBHelper.h"

#include "app/SysUtils.h"

std::string TMsSqlDBHelper::QuoteName(std::string_view name) const { return QuoteWith(name, '[', ']'); }

int TMsSqlDBHelper::CommitInterval() const { return 100; }

std::string TMsSqlDBHelper::BuildUpsertSql(std::string_view schema, std::string_view table, std::string_view key,
                                           const TStringList& fieldNames, const TStringList& valueExprs) const {
  // The key's position picks the one name and value expression that both the existence test and
  // the update's where clause use.
  int k = KeyFieldIndex(schema, table, key, fieldNames, valueExprs);
  std::string t = QualifiedName(schema, table);
  std::string kc = QuoteName(fieldNames[k]) + "=" + valueExprs[k];
  // With key id and value expression convert(int,:id), both conditions read [id]=convert(int,:id).
  return "if not exists (select 1 from " + t + " where " + kc + ")\r\n\tinsert into " + t + " (" +
         ColumnList(fieldNames) + ") values (" + ValueList(valueExprs) + ")\r\nelse\r\n\tupdate " + t + " set " +
         AssignmentList(fieldNames, valueExprs) + " where " + kc;
}

std::string TMsSqlDBHelper::ParamValueExpr(std::string_view paramName, std::string_view nativeType) const {
  // For paramName id and nativeType int this gives convert(int,:id).
  return "convert(" + std::string(nativeType) + ",:" + std::string(paramName) + ")";
}

std::string TMsSqlDBHelper::LobParamValueExpr(std::string_view paramName, std::string_view nativeType) const {
  // LOB parameters get the same convert() wrapper as any other parameter.
  return ParamValueExpr(paramName, nativeType);
}

std::string TMsSqlDBHelper::ServerTimeQuery() const { return "select getdate()"; }

std::string TMsSqlDBHelper::LimitSelect(std::string_view selectText, int rowCount) const {
  return SelectTop(selectText, rowCount);
}

std::string TMsSqlDBHelper::BlobTypeNames() const { return "IMAGE, VARBINARY(MAX)"; }

std::string TMsSqlDBHelper::ClobTypeNames() const { return "[N]TEXT, [N]VARCHAR(MAX)"; }

std::string TMsSqlDBHelper::NClobTypeNames() const { return "NVARCHAR(MAX)"; }
