/*
 * Builds Oracle's text for the statements and expressions the shared helper asks for. Names are
 * quoted with double quotes, and an upsert is one MERGE against dual. The current date is sysdate,
 * and rows are limited with ROWNUM. Date and number columns are formatted with to_char. Each
 * method builds its text from its arguments; BuildUpsertSql also relies on the base class for the
 * key's position and for its column, value and assignment lists.
 */
#include "db/OracleDBHelper.h"

#include "app/SysUtils.h"

std::string TOracleDBHelper::QuoteName(std::string_view name) const { return QuoteWith(name, '"', '"'); }

std::string TOracleDBHelper::BuildUpsertSql(std::string_view schema, std::string_view table, std::string_view key,
                                            const TStringList& fieldNames, const TStringList& valueExprs) const {
  int k = KeyFieldIndex(schema, table, key, fieldNames, valueExprs);
  // With fields ID and NAME and key ID this reads MERGE INTO <table> USING dual ON ("ID"=<ID's
  // value>), then UPDATE SET for NAME when matched and an INSERT of both columns when not. The
  // one-row dual table stands in as the merge source because the values are literal expressions.
  std::string sql = "MERGE INTO " + QualifiedName(schema, table) + " USING dual ON (" + QuoteName(fieldNames[k]) + "=" +
                    valueExprs[k] + ")\r\n";
  // With the key as the only field there is nothing to update.
  std::string updates = AssignmentList(fieldNames, valueExprs, fieldNames[k]);
  if (!updates.empty()) sql += "WHEN MATCHED THEN UPDATE SET " + updates + "\r\n";
  return sql + "WHEN NOT MATCHED THEN INSERT (" + ColumnList(fieldNames) + ")\r\nVALUES (" + ValueList(valueExprs) +
         ")";
}

std::string TOracleDBHelper::CurrentDateExpr() const { return "sysdate"; }

bool TOracleDBHelper::UsesStringToDateFunction() const { return true; }

// Date, time and date-time columns are parsed with to_date and timestamp columns with
// to_timestamp. Any other type gets an empty name, meaning no conversion function applies.
std::string TOracleDBHelper::GetStringToDateFunction(TFieldType columnType) const {
  switch (columnType) {
    case ftDate:
    case ftTime:
    case ftDateTime:
      return "to_date";
    case ftTimeStamp:
      return "to_timestamp";
    default:
      return "";
  }
}

std::string TOracleDBHelper::ServerTimeQuery() const { return "select sysdate from dual"; }

std::string TOracleDBHelper::LimitSelect(std::string_view selectText, int rowCount) const {
  std::string n = IntToStr(rowCount);
  // A text with its own condition is limited from outside, so the row limit
  // cannot bind to only a part of that condition.
  if (LowerCase(selectText).find("where") != std::string::npos)
    return "select * from (" + std::string(selectText) + ") where ROWNUM <= " + n;
  // With no condition in the text, ROWNUM becomes its only one: "select * from t" with 10 gives
  // "select * from t where ROWNUM <= 10".
  return std::string(selectText) + " where" + " ROWNUM <= " + n;
}

std::string TOracleDBHelper::FormattedDateColumn(std::string_view column, std::string_view format) const {
  std::string q = QuoteName(column);
  std::string lower = LowerCase(format);
  if (lower.empty() || lower == "default") return q;
  // The formatted expression is aliased with the column's own quoted name, so the result set keeps
  // the column name. An empty format or "default", in any case, leaves the column unformatted.
  return Format("to_char(%s,'%s') %s", q, std::string(format), q);
}

std::string TOracleDBHelper::FormattedNumberColumn(std::string_view column, std::string_view format) const {
  std::string q = QuoteName(column);
  if (format.empty()) return q;
  // to_char leaves a leading blank for the sign of a positive number; ltrim removes it so the text
  // starts with the first digit.
  return Format("ltrim(to_char(%s,'%s')) %s", q, std::string(format), q);
}

bool TOracleDBHelper::CanCountRecords(TDacConnection* /*connection*/, std::string_view selectText) const {
  std::string lower = LowerCase(selectText);
  // The check looks only for the words pivot and unpivot preceded by a blank, in any case. A
  // select holding either is reported as not countable; the connection is not consulted.
  return lower.find(" pivot") == std::string::npos && lower.find(" unpivot") == std::string::npos;
}
