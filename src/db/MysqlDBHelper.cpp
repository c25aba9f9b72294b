/*
 * Gives MySQL's text for the TDBHelper hooks and two checks on SQL and column types.
 * BuildUpsertSql assembles INSERT … ON DUPLICATE KEY UPDATE from the base list helpers.
 * CanCountRecords counts "select" words in a query. AdjustColumnTypes sums the varchar lengths
 * and, once the sum passes a limit, turns the long ones into text.
 */
#include "db/MysqlDBHelper.h"

#include "app/SysUtils.h"

std::string TMysqlDBHelper::QuoteName(std::string_view name) const { return QuoteWith(name, '`', '`'); }

std::string TMysqlDBHelper::EscapeString(std::string_view value) const {
  return ReplaceAll(ReplaceAll(value, "\\", "\\\\"), "'", "\\'");
}

int TMysqlDBHelper::CommitInterval() const { return 50; }

std::string TMysqlDBHelper::BuildUpsertSql(std::string_view schema, std::string_view table, std::string_view key,
                                           const TStringList& fieldNames, const TStringList& valueExprs) const {
  int k = KeyFieldIndex(schema, table, key, fieldNames, valueExprs);
  std::string updates = AssignmentList(fieldNames, valueExprs, fieldNames[k]);
  // With the key as the only field an existing row stays as it is.
  if (updates.empty()) updates = QuoteName(fieldNames[k]) + "=" + QuoteName(fieldNames[k]);
  return "INSERT INTO " + QualifiedName(schema, table) + " (" + ColumnList(fieldNames) + ")\r\nVALUES (" +
         ValueList(valueExprs) + ")\r\nON DUPLICATE KEY UPDATE " + updates;
}

bool TMysqlDBHelper::UsesStringToDateFunction() const { return true; }

// Every column type gets str_to_date; the type is ignored.
std::string TMysqlDBHelper::GetStringToDateFunction(TFieldType /*columnType*/) const { return "str_to_date"; }

std::string TMysqlDBHelper::ServerTimeQuery() const { return "select now()"; }

std::string TMysqlDBHelper::LimitSelect(std::string_view selectText, int rowCount) const {
  // "select * from t" with 10 gives "select * from t limit 10".
  return std::string(selectText) + " limit " + IntToStr(rowCount);
}

std::string TMysqlDBHelper::BlobTypeNames() const { return "BLOB"; }

std::string TMysqlDBHelper::ClobTypeNames() const { return "TEXT"; }

bool TMysqlDBHelper::CanCountRecords(TDacConnection* /*connection*/, std::string_view selectText) const {
  std::string lower = LowerCase(selectText);
  int count = 0;
  // The search runs on the lower-cased text and steps past each match, so "select * from (select
  // …)" counts 2 and answers false. A word like "selected" counts too.
  for (size_t at = lower.find("select"); at != std::string::npos; at = lower.find("select", at + 6)) ++count;
  return count < 2;
}

namespace {
// The length of a "varchar(n)" type text in lower case; 0 when it has none.
int VarcharLength(const std::string& lowerType) {
  size_t open = lowerType.find("varchar(");
  if (open == std::string::npos) return 0;
  // The step skips the 8 characters of "varchar(". "varchar(255)" gives 255, "nvarchar(100)"
  // matches too, and "varchar(max)" gives 0 through StrToIntDef's default.
  open += 8;
  size_t close = lowerType.find(')', open);
  if (close == std::string::npos) return 0;
  return StrToIntDef(Trim(std::string_view(lowerType).substr(open, close - open)), 0);
}
}  // namespace

void TMysqlDBHelper::AdjustColumnTypes(TStringList& columnTypes) const {
  // MySQL refuses a row whose varchar columns together exceed its row size.
  constexpr int MaxVarcharSum = 20000;
  constexpr int MaxKeptLength = 250;
  // int64_t keeps the sum of many lengths from overflowing.
  int64_t sum = 0;
  for (int i = 0; i < columnTypes.Count(); ++i) {
    std::string type = LowerCase(columnTypes.ValueFromIndex(i));
    if (type.find("varchar") != std::string::npos) sum += VarcharLength(type);
  }
  // Types change only when the total passes the limit.
  if (sum <= MaxVarcharSum) return;
  for (int i = 0; i < columnTypes.Count(); ++i) {
    std::string type = LowerCase(columnTypes.ValueFromIndex(i));
    // 100 columns of varchar(255) sum to 25500, so each becomes name=text; varchar(250) and
    // shorter stay.
    if (type.find("varchar") != std::string::npos && VarcharLength(type) > MaxKeptLength)
      columnTypes[i] = columnTypes.Names(i) + "=text";
  }
}
