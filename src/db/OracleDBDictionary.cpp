/*
 * Answers dictionary questions about an Oracle database by running selects on the connection: the
 * schemas, the current schema, a table's column types, and a table's columns, indexes and primary
 * key. Each table or schema name put into the SQL goes through LiteralName, which turns a possibly
 * quoted identifier into the text of a string literal. ForEachRow opens each query and hands every
 * record to a lambda, and Text reads a field as empty when it is absent or null.
 */
#include "db/OracleDBDictionary.h"

#include "app/Log.h"
#include "app/SysUtils.h"
#include "dac/DacQuery.h"
#include "db/TableInfo.h"

namespace {
// Runs a select on the connection and hands each record to the visitor.
template <typename F>
void ForEachRow(TDacConnection* connection, const std::string& sql, F&& visit) {
  TDacQuery query(connection);
  query.SetParamCheck(false);
  query.SetSQL(sql);
  query.Open();
  for (; !query.Eof(); query.Next()) visit(query);
}

std::string Text(TDacQuery& q, const char* name) {
  TDacField* f = q.FindField(name);
  // A missing field and a null field both read as empty, so callers cannot tell them from an empty
  // value.
  return f && !f->IsNull() ? f->AsString() : std::string();
}

std::string Condition(const char* prefix, const std::string& schema) {
  std::string s = TOracleDBDictionary::LiteralName(schema);
  // An empty schema gives no condition, so the query is not limited to one owner; otherwise the
  // prefix opens the literal and this closes it: (" and OWNER='", "HR") gives " and OWNER='HR' ".
  return s.empty() ? std::string() : prefix + s + "' ";
}
}  // namespace

std::string TOracleDBDictionary::LiteralName(const std::string& name) {
  std::string s = Trim(name);
  // A quoted identifier loses its outer quotes and its doubled inner quotes: "My""T" becomes My"T.
  // An unquoted name is used as given, with no change of case.
  if (!s.empty() && s[0] == '"') {
    s = s.substr(1);
    if (!s.empty() && s.back() == '"') s.pop_back();
    s = ReplaceAll(s, "\"\"", "\"");
  }
  // Single quotes are doubled last so the result fits inside a '...' literal: O'X becomes O''X.
  return ReplaceAll(s, "'", "''");
}

TStringList TOracleDBDictionary::GetSchemas() {
  TStringList result;
  // PUBLIC is added beside the users; union all keeps any duplicate, and order by 1 sorts by name.
  ForEachRow(FConnection, "select username from sys.all_users  union all  select 'PUBLIC' username from dual  order by 1",
             [&](TDacQuery& q) { result.Add(q.Fields(0).AsString()); });
  return result;
}

std::string TOracleDBDictionary::GetCurrentSchema() {
  std::string result;
  bool first = true;
  ForEachRow(FConnection, "select SYS_CONTEXT('USERENV','CURRENT_SCHEMA') CURRENT_SCHEMA from dual", [&](TDacQuery& q) {
    // Only the first record is kept; with no record the result stays empty.
    if (first) result = Trim(q.Fields(0).AsString());
    first = false;
  });
  return result;
}

TStringList TOracleDBDictionary::GetDBFieldTypes(const std::string& schema, const std::string& table) {
  TStringList result;
  // Each entry is NAME=TYPE with the raw data type, in column order.
  ForEachRow(FConnection,
             "SELECT COLUMN_NAME,DATA_TYPE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME='" + LiteralName(table) + "' " +
                 Condition(" and OWNER='", schema) + " order by COLUMN_ID",
             [&](TDacQuery& q) { result.Add(Text(q, "COLUMN_NAME") + "=" + Text(q, "DATA_TYPE")); });
  return result;
}

std::unique_ptr<TTableInfo> TOracleDBDictionary::GetTableInfo(const std::string& schema, const std::string& table) {
  TLog::GetGlobalLogger()->Info("TOracleDBDictionary.GetTableInfo: " + schema + "." + table);
  auto info = std::make_unique<TTableInfo>(schema, table);
  std::string t = LiteralName(table);
  ForEachRow(FConnection,
             "SELECT COLUMN_NAME,DATA_TYPE,CHAR_LENGTH,DATA_PRECISION,DATA_SCALE, NULLABLE, DATA_DEFAULT FROM "
             "ALL_TAB_COLUMNS WHERE TABLE_NAME='" +
                 t + "' " + Condition(" and OWNER='", schema) + " order by COLUMN_ID",
             [&](TDacQuery& q) {
               std::string name = Text(q, "COLUMN_NAME");
               std::string type = LowerCase(Text(q, "DATA_TYPE"));
               // NUMBER is rendered by NumberTypeText from precision and scale; any type
               // containing "char" gets its length in characters, e.g. varchar2 with CHAR_LENGTH
               // 30 gives varchar2(30).
               if (type == "number")
                 type = NumberTypeText(type, Text(q, "DATA_PRECISION"), Text(q, "DATA_SCALE"), true);
               else if (type.find("char") != std::string::npos)
                 type += "(" + Text(q, "CHAR_LENGTH") + ")";
               info->FieldNames.Add(name);
               info->FieldTypes.Add(name + "=" + type);
               // NOT NULL is stored as -1 and nullable as 0, the same -1 flag PrimaryKeys uses.
               info->NotNulls.Add(name + "=" + (Text(q, "NULLABLE") == "N" ? "-1" : "0"));
               info->DefaultValues.Add(name + "=" + Text(q, "DATA_DEFAULT"));
             });
  // The index views read here are the user_ views, which hold the indexes owned by the connected
  // user.
  ForEachRow(FConnection,
             "SELECT c.column_name, i.index_name, i.uniqueness FROM user_ind_columns c, user_indexes i where "
             "c.index_name=i.index_name and c.table_name=i.table_name and i.TABLE_NAME='" +
                 t + "' " + Condition(" and i.TABLE_OWNER='", schema),
             [&](TDacQuery& q) {
               std::string index = Text(q, "INDEX_NAME");
               std::string column = Text(q, "COLUMN_NAME");
               // Rows of one index merge into a single INDEX=col1,col2 entry; the columns follow
               // the order the rows arrive in, as this select has no order by.
               int at = info->IndexColumns.IndexOfName(index);
               if (at < 0)
                 info->IndexColumns.Add(index + "=" + column);
               else
                 info->IndexColumns[at] += "," + column;
               // Set once per column row of the index, always to the same value.
               info->IndexKinds.SetValue(index, Text(q, "UNIQUENESS") == "UNIQUE" ? "UNIQUE" : "NON_UNIQUE");
             });
  // Constraint type 'P' picks the primary key; the joins on name, table and owner tie each column
  // to that constraint, and each key column is marked -1.
  ForEachRow(FConnection,
             "SELECT cols.column_name FROM all_constraints cons, all_cons_columns cols WHERE cons.constraint_type = "
             "'P' AND cons.constraint_name = cols.constraint_name AND cons.table_name = cols.table_name AND "
             "cons.owner = cols.owner AND cons.table_name='" +
                 t + "' " + Condition("AND cons.owner='", schema),
             [&](TDacQuery& q) { info->PrimaryKeys.SetValue(q.Fields(0).AsString(), "-1"); });
  return info;
}
