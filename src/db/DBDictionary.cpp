/*
 * Reads schemas, tables, views, columns and indexes through metadata readers of the kinds
 * "Tables", "Columns", "Indexes" and "IndexColumns". Every call opens a fresh reader on the bound
 * connection. Results come back as plain or name=value string lists, or are filled into a
 * table-info object. GetTableInfo runs GetColumns, then GetIndexes, then the SelectTable hook.
 * SetConnection must come first, because it also makes the dialect helper that quotes qualified
 * names and decides whether records can be counted.
 */
#include "db/DBDictionary.h"

#include <set>

#include "app/DBTypes.h"
#include "app/Log.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacMetaData.h"
#include "dac/DacQuery.h"
#include "db/DBHelper.h"
#include "db/TableInfo.h"

namespace {
// A missing metadata column and a null value both give an empty string.
std::string FieldText(TDacMetaData& md, const char* name) {
  TDacField* f = md.FindField(name);
  return f && !f->IsNull() ? f->AsString() : std::string();
}

bool OneOf(const std::string& s, std::initializer_list<const char*> items) {
  for (const char* i : items)
    if (s == i) return true;
  return false;
}

// Sets a name=value entry, adding it when the name is new.
void SetEntry(TStringList& list, const std::string& name, const std::string& value) {
  // If SetValue leaves no entry for an empty value, the name is added as "name=". Every column or
  // index then keeps an entry even with a blank value.
  list.SetValue(name, value);
  if (value.empty() && list.IndexOfName(name) < 0) list.Add(name + "=");
}
}  // namespace

TDBDictionary::TDBDictionary() = default;
TDBDictionary::~TDBDictionary() = default;

void TDBDictionary::SetConnection(TDacConnection* connection) {
  FConnection = connection;
  // Without a connection the helper is made for an empty provider name. GetQualifiedName and
  // CanCountRecords fall back to their own rules when the helper is null.
  FDBHelper = NewDBHelper(connection ? connection->ProviderName() : std::string());
}

std::string TDBDictionary::GetProviderName() const { return FConnection ? FConnection->ProviderName() : ""; }

std::string TDBDictionary::GetDatabaseName() const { return FConnection ? FConnection->Database() : ""; }

bool TDBDictionary::SupportsSchemas() const {
  // The comparison is on the lower-cased name, so "SQLite" and "sqlite" both answer false.
  std::string p = LowerCase(GetProviderName());
  return p != "access" && p != "sqlite" && p != "dbf";
}

std::string TDBDictionary::GetQualifiedName(const std::string& schema, const std::string& table) const {
  // Without a helper, names are joined unquoted: ("", "T") gives "T" and ("dbo", "T") gives
  // "dbo.T".
  if (!FDBHelper) return schema.empty() ? table : schema + "." + table;
  // Through ODBC the quote is the driver's, known once connected; the names
  // the dictionary selects must be quoted as the writer quotes them.
  FDBHelper->TakeQuoteOf(FConnection);
  return FDBHelper->QualifiedName(schema, table);
}

std::string TDBDictionary::GetDropTableSql(const std::string& schema, const std::string& table) {
  return "drop table " + GetQualifiedName(schema, table);
}

std::string TDBDictionary::GetSelectAllSql(const std::string& schema, const std::string& table) const {
  return "select * from " + GetQualifiedName(schema, table);
}

bool TDBDictionary::CanCountRecords(const std::string& sql) const {
  // Without a helper, counting is always allowed.
  return FDBHelper ? FDBHelper->CanCountRecords(FConnection, sql) : true;
}

// The default selects nothing; derived dictionaries may override it.
void TDBDictionary::SelectTable(const std::string&, const std::string&) {}

// The default passes names through unchanged. Every schema and table restriction goes through this
// call.
std::string TDBDictionary::NormalizeName(const std::string& name) { return name; }

std::string TDBDictionary::NumberTypeText(const std::string& type, const std::string& precision,
                                          const std::string& scale, bool starPrecision) {
  // Parts are trimmed. (" 10 ", "2") gives "numeric(10,2)" and ("10", "") gives "numeric(10)".
  // With an empty precision and a scale of 2, starPrecision gives "number(*,2)", else just
  // "number".
  if (!Trim(precision).empty())
    return type + "(" + Trim(precision) + (Trim(scale).empty() ? "" : "," + Trim(scale)) + ")";
  if (starPrecision && !Trim(scale).empty()) return type + "(*," + Trim(scale) + ")";
  return type;
}

std::string TDBDictionary::ColumnTypeText(const std::string& type, const std::string& length,
                                          const std::string& precision, const std::string& scale, bool forTable) {
  // Decimal and numeric types use the number rules in both modes, never with the star precision.
  if (type == "decimal" || type == "numeric") return NumberTypeText(type, precision, scale);
  if (forTable) {
    // These are the table-info rules: a length of -1 is written MAX, so "varchar" with "-1" gives
    // "varchar(MAX)", and varchar2 and nvarchar2 carry their length too.
    if (OneOf(type, {"varchar", "nvarchar", "varchar2", "nvarchar2", "vargraphic", "varbinary"}))
      return type + "(" + (length == "-1" ? std::string("MAX") : length) + ")";
    if (OneOf(type, {"char", "nchar"})) return type + "(" + length + ")";
    return type;
  }
  // These are the field-type list rules: no MAX rewrite, and varchar2 and nvarchar2 stay bare. Any
  // type not named loses its length.
  if (OneOf(type, {"varchar", "nvarchar", "char", "nchar", "vargraphic", "varbinary"}))
    return type + "(" + length + ")";
  return type;
}

namespace {
void OpenMetaData(TDacMetaData& md, TDBDictionary& d, const char* kind, const std::string& schema,
                  const std::string& table) {
  md.SetConnection(d.GetConnection());
  md.SetMetaDataKind(kind);
  // Schema and table go through NormalizeName before they restrict the read, so an override can
  // change their letter case.
  md.Restrictions().SetValue("TABLE_SCHEMA", d.NormalizeName(schema));
  md.Restrictions().SetValue("TABLE_NAME", d.NormalizeName(table));
  md.Open();
}
}  // namespace

TStringList TDBDictionary::GetDBFieldTypes(const std::string& schema, const std::string& table) {
  TLog::GetGlobalLogger()->Info("TDBDictionary.GetDBFieldTypes: " + schema + "." + table);
  TStringList result;
  TDacMetaData md;
  OpenMetaData(md, *this, "Columns", schema, table);
  for (; !md.Eof(); md.Next())
    result.Add(FieldText(md, "COLUMN_NAME") + "=" +
               ColumnTypeText(LowerCase(FieldText(md, "DATA_TYPE")), FieldText(md, "DATA_LENGTH"),
                              FieldText(md, "DATA_PRECISION"), FieldText(md, "DATA_SCALE"), false));
  return result;
}

void TDBDictionary::GetColumns(const std::string& schema, const std::string& table, TTableInfo& info) {
  TDacMetaData md;
  OpenMetaData(md, *this, "Columns", schema, table);
  for (; !md.Eof(); md.Next()) {
    std::string name = FieldText(md, "COLUMN_NAME");
    info.FieldNames.Add(name);
    SetEntry(info.FieldTypes, name,
             ColumnTypeText(LowerCase(FieldText(md, "DATA_TYPE")), FieldText(md, "DATA_LENGTH"),
                            FieldText(md, "DATA_PRECISION"), FieldText(md, "DATA_SCALE"), true));
    // A NULLABLE of "0" is stored as "-1" (not null), and any other value as "0".
    SetEntry(info.NotNulls, name, FieldText(md, "NULLABLE") == "0" ? "-1" : "0");
    SetEntry(info.DefaultValues, name, FieldText(md, "DEFAULT_VALUE"));
  }
}

void TDBDictionary::GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info) {
  {
    TDacMetaData md;
    OpenMetaData(md, *this, "Indexes", schema, table);
    for (; !md.Eof(); md.Next()) {
      bool unique = false;
      // Text TryStrToBool cannot read leaves unique false, so the index is recorded NON_UNIQUE.
      TryStrToBool(FieldText(md, "UNIQUE"), unique);
      SetEntry(info.IndexKinds, FieldText(md, "INDEX_NAME"), unique ? "UNIQUE" : "NON_UNIQUE");
    }
  }
  TDacMetaData md;
  OpenMetaData(md, *this, "IndexColumns", schema, table);
  for (; !md.Eof(); md.Next()) {
    std::string index = FieldText(md, "INDEX_NAME");
    std::string column = FieldText(md, "COLUMN_NAME");
    // Columns of one index gather in row order: rows (IX, a) and (IX, b) give "IX=a,b".
    int at = info.IndexColumns.IndexOfName(index);
    if (at < 0)
      info.IndexColumns.Add(index + "=" + column);
    else
      info.IndexColumns[at] += "," + column;
  }
}

std::unique_ptr<TTableInfo> TDBDictionary::GetTableInfo(const std::string& schema, const std::string& table) {
  TLog::GetGlobalLogger()->Info("TDBDictionary.GetTableInfo: " + schema + "." + table);
  auto info = std::make_unique<TTableInfo>(schema, table);
  GetColumns(schema, table, *info);
  GetIndexes(schema, table, *info);
  // The hook runs after columns and indexes are filled.
  SelectTable(schema, table);
  return info;
}

TStringList TDBDictionary::GetUniqueColumns(const std::string& schema, const std::string& table) {
  TTableInfo info(schema, table);
  GetIndexes(schema, table, info);
  TStringList result;
  for (int i = 0; i < info.IndexColumns.Count(); ++i) {
    std::string columns = info.IndexColumns.ValueFromIndex(i);
    // Only one-column unique indexes count. "PK=id" under UNIQUE gives "id", while "UX=a,b" has a
    // comma and is skipped.
    if (info.IndexKinds.Values(info.IndexColumns.Names(i)) == "UNIQUE" && columns.find(',') == std::string::npos)
      result.Add(columns);
  }
  return result;
}

std::string TDacDBDictionary::GetConnectionDescription() {
  // With no connection the description is empty.
  if (!FConnection) return {};
  return ConnectionDisplayText(FConnection->Username(), FConnection->Server(), FConnection->Port(),
                               FConnection->Database());
}

TStringList TDacDBDictionary::ListObjects(const std::string& schema, const std::string& objectType) {
  TDacMetaData md;
  md.SetConnection(FConnection);
  md.SetMetaDataKind("Tables");
  // The read is restricted to the connection's database as its catalog.
  md.Restrictions().SetValue("TABLE_CATALOG", GetDatabaseName());
  md.Restrictions().SetValue("TABLE_SCHEMA", NormalizeName(schema));
  md.Restrictions().SetValue("TABLE_TYPE", objectType);
  md.Open();
  TStringList result;
  for (; !md.Eof(); md.Next()) result.Add(FieldText(md, "TABLE_NAME"));
  return result;
}

TStringList TDacDBDictionary::GetTables(const std::string& schema) { return ListObjects(schema, "TABLE"); }

TStringList TDacDBDictionary::GetViews(const std::string& schema) { return ListObjects(schema, "VIEW"); }

std::string TDacDBDictionary::GetCurrentSchema() { return FConnection ? FConnection->GetCurrentSchema() : ""; }

TStringList TDBDictionary::GetSchemaNames() { return GetSchemas(); }

TStringList TDacDBDictionary::GetSchemaNames() {
  // A MariaDB or MySQL schema is a database: the list names the logon's own.
  if (!FConnection || GetProviderName() != DBTypeMySQL) return GetSchemas();
  TStringList names;
  TDacQuery query(FConnection);
  query.SetParamCheck(false);
  query.SetSQL("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA");
  query.Open();
  for (; !query.Eof(); query.Next()) names.Add(query.Fields(0).AsString());
  // The query is closed once all names are read.
  query.Close();
  return names;
}

TStringList TDacDBDictionary::GetSchemas() {
  // The schemas that hold the user's tables and views, and the current one.
  std::set<std::string> names;
  TDacMetaData md;
  md.SetConnection(FConnection);
  md.SetMetaDataKind("Tables");
  md.Open();
  // The set drops duplicates and orders names by byte value, so "Sales" comes before "dbo".
  for (; !md.Eof(); md.Next()) names.insert(FieldText(md, "TABLE_SCHEMA"));
  std::string current = GetCurrentSchema();
  if (!current.empty()) names.insert(current);
  // Tables without a schema add an empty name, which is removed here.
  names.erase(std::string());
  TStringList result;
  for (const auto& n : names) result.Add(n);
  return result;
}
