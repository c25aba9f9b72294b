/*
 * Fills a table structure from a live database through a factory's dictionary and connection. The
 * dictionary supplies the declared column types, and an empty select supplies the column names and
 * field types; then text columns whose declared type is a number or a boolean are retyped. The
 * remaining methods probe the target for a table and for letter-case variants of table and schema
 * names, or ask the server session about unique keys and required columns. FillStruct needs a
 * factory set first. The probing methods return empty results, or false, when there is no factory,
 * dictionary or connection.
 */
#include "db/DBTableStruct.h"

#include "app/Log.h"
#include "app/SysUtils.h"
#include "app/UnicodeCase.h"
#include "dac/DacQuery.h"
#include "dac/DacSession.h"
#include "db/DBDictionary.h"
#include "db/DBHelper.h"
#include "db/DBObjectFactory.h"

void TDBTableStruct::SetDBObjectFactory(TDBObjectFactory* factory) {
  FFactory = factory;
  // A null factory clears the structure's kind.
  SetDBType(factory ? factory->GetDBType() : std::string());
}

void TDBTableStruct::FillStruct() {
  TLogger* log = TLog::GetGlobalLogger();
  log->Info("TDBTableStruct.FillStruct, DBType: " + GetDBType());
  TDBDictionary* dictionary = FFactory->GetDictionary();
  // The declared types come as name=value text keyed by column name, read later by
  // TakeDeclaredNumbers.
  FieldNativeTypes = dictionary->GetDBFieldTypes(SchemaName, TableName);
  log->Info("TDBTableStruct.FillStruct, GetFieldDBTypes: " + SchemaName + "." + TableName);
  // "where 1=0" returns no rows, only the column definitions.
  std::string sql = dictionary->GetSelectAllSql(SchemaName, TableName) + " where 1=0";
  FetchFieldNamesAndTypes(sql);
  log->Info("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: " + sql);
  // This must run after the fetch, since it rewrites the FieldTypes the fetch filled.
  TakeDeclaredNumbers();
}

namespace {
bool IsTextType(TFieldType t) {
  return t == ftString || t == ftWideString || t == ftMemo || t == ftWideMemo || t == ftFixedChar ||
         t == ftFixedWideChar;
}
}  // namespace

void TDBTableStruct::TakeDeclaredNumbers() {
  for (auto& [name, type] : FieldTypes) {
    if (!IsTextType(type)) continue;
    // A column missing from the declared types gives empty text and keeps its type.
    std::string declared = FieldNativeTypes.Values(name);
    // Only the base name counts: "Decimal(10,2)" becomes "decimal" and the column becomes ftBCD;
    // "NUMERIC (8)" is trimmed to "numeric".
    declared = LowerCase(Trim(declared.substr(0, declared.find('('))));
    if (declared == "money" || declared == "smallmoney" || declared == "currency")
      type = ftCurrency;
    else if (declared == "decimal" || declared == "numeric" || declared == "number" || declared == "dec")
      type = ftBCD;
    else if (declared == "bool" || declared == "boolean")
      type = ftBoolean;
  }
}

bool TDBTableStruct::HasTable(const std::string& schema, const std::string& table) const {
  TDBDictionary* dictionary = FFactory ? FFactory->GetDictionary() : nullptr;
  if (!dictionary || !FFactory->GetConnection()) return false;
  try {
    TDacQuery query(FFactory->GetConnection());
    query.SetParamCheck(false);
    query.SetSQL(dictionary->GetSelectAllSql(schema, table) + " where 1=0");
    query.Open();
    query.Close();
    // The empty select opens only when the table can be read. Any exception counts as absent and
    // is logged at debug level only.
    return true;
  } catch (const std::exception& e) {
    TLog::GetGlobalLogger()->Debug("TDBTableStruct.HasTable: " + std::string(e.what()));
    return false;
  }
}

std::vector<std::string> TDBTableStruct::TablesInOtherCase(const std::string& schema, const std::string& table) const {
  std::vector<std::string> found;
  TDBDictionary* dictionary = FFactory ? FFactory->GetDictionary() : nullptr;
  if (!dictionary || !FFactory->GetConnection()) return found;
  try {
    // A blank or all-space schema lists the current schema.
    const std::string listed = Trim(schema).empty() ? dictionary->GetCurrentSchema() : Trim(schema);
    // The exact name is left out, so only true case variants are returned.
    for (const std::string& name : dictionary->GetTables(listed))
      if (name != table && SameTextFolded(name, table)) found.push_back(name);
  } catch (const std::exception& e) {
    TLog::GetGlobalLogger()->Debug("TDBTableStruct.TablesInOtherCase: " + std::string(e.what()));
  }
  return found;
}

std::vector<std::string> TDBTableStruct::SchemasInOtherCase(const std::string& schema, bool& exact) const {
  // exact is reset first, so every early return leaves it false.
  exact = false;
  std::vector<std::string> found;
  TDBDictionary* dictionary = FFactory ? FFactory->GetDictionary() : nullptr;
  if (!dictionary || !FFactory->GetConnection()) return found;
  try {
    // A failing read of the schemas returns what was found before it, with exact as it stood.
    for (const std::string& name : dictionary->GetSchemaNames()) {
      if (name == schema) exact = true;
      else if (SameTextFolded(name, schema)) found.push_back(name);
    }
  } catch (const std::exception& e) {
    TLog::GetGlobalLogger()->Debug("TDBTableStruct.SchemasInOtherCase: " + std::string(e.what()));
  }
  return found;
}

void TDBTableStruct::FetchFieldNamesAndTypes(const std::string& sql) {
  SourceFieldNames.Clear();
  FieldNames.Clear();
  FieldTypes.clear();
  TDacQuery query(FFactory->GetConnection());
  // Only field definitions are needed, so the query fetches one row forward-only, without a record
  // count.
  query.SetUniDirectional(true);
  query.SetFetchRows(1);
  query.SetQueryRecCount(false);
  query.SetParamCheck(false);
  query.SetSQL(sql);
  query.Open();
  // SourceFieldNames and FieldNames start out alike, in table order. FieldTypes is keyed by name,
  // so a repeated column name keeps the last type.
  for (int i = 0; i < query.FieldCount(); ++i) {
    const TDacField& f = query.Fields(i);
    SourceFieldNames.Add(f.FieldName());
    FieldNames.Add(f.FieldName());
    FieldTypes[f.FieldName()] = f.DataType();
  }
}

std::optional<bool> TDBTableStruct::KeyIsUnique() const {
  TDacConnection* connection = FFactory ? FFactory->GetConnection() : nullptr;
  std::unique_ptr<TDBHelper> helper = NewDBHelper(GetDBType());
  if (!connection || !connection->Connected() || !helper || Trim(Key).empty()) return std::nullopt;
  for (const std::string& column :
       connection->Session().UniqueKeyColumns(helper->QualifiedName(SchemaName, TableName)))
    if (SameText(column, Trim(Key))) return true;
  // Reached when no unique key column of the schema-qualified table equals the trimmed Key without
  // regard to case.
  return false;
}

std::vector<std::string> TDBTableStruct::RequiredColumns() const {
  TDacConnection* connection = FFactory ? FFactory->GetConnection() : nullptr;
  std::unique_ptr<TDBHelper> helper = NewDBHelper(GetDBType());
  if (!connection || !connection->Connected() || !helper) return {};
  // The table is named to the session with schema and name joined by the kind's helper.
  return connection->Session().RequiredColumns(helper->QualifiedName(SchemaName, TableName));
}
