/*
 * Sets up a database table as a session source. The reader is pointed at the table by
 * SetReaderSource, either with "select *" or with the selected columns. FDBHelper, chosen by the
 * source database kind, qualifies and quotes the names in that query. Saving and loading go
 * through the base options, then the schema options, then the table options. GetDBReader and
 * GetDBTableStruct cast the base's objects to the database kinds these Create overrides produce.
 */
#include "db/TableSourceOptions.h"

#include "app/AppGlobals.h"
#include "app/IniFile.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "dac/DacConnection.h"
#include "db/DBConvertObjectFactory.h"
#include "db/DBHelper.h"
#include "db/DBLogon.h"
#include "db/DBObjectFactory.h"
#include "db/DBTableStruct.h"
#include "db/DataStructUtil.h"
#include "db/DacDBReader.h"
#include "engine/DBReader.h"

TTableSourceOptions::TTableSourceOptions() {
  GetTableStruct();
  GetPlainDataReader();
  // The table options carry their own copy of the schema, so LoadFromFile copies it again after a
  // load.
  SourceTableOptions.Schema = SourceSchemaOptions.SourceSchema;
  TDBObjectFactory* factory = SourceDBObjectFactory();
  if (factory) FDBHelper = NewDBHelper(factory->GetDBType());
  // Without a known kind names stay as they are.
  if (!FDBHelper) FDBHelper = std::make_unique<TDBHelper>();
}

TTableSourceOptions::~TTableSourceOptions() = default;

// The static_cast assumes the reader is a TDBReader, as CreateDataReader's readers are meant to
// be.
TDBReader* TTableSourceOptions::GetDBReader() { return static_cast<TDBReader*>(GetPlainDataReader()); }

TDBTableStruct* TTableSourceOptions::GetDBTableStruct() { return static_cast<TDBTableStruct*>(GetTableStruct()); }

std::unique_ptr<TTableStruct> TTableSourceOptions::CreateTableStruct() {
  auto structure = std::make_unique<TDBTableStruct>();
  structure->SetDBObjectFactory(SourceDBObjectFactory());
  return structure;
}

std::unique_ptr<TDataReader> TTableSourceOptions::CreateDataReader() {
  // The source factory's reader is preferred; TDacDBReader is used only without a factory.
  if (TDBConvertObjectFactory* factory = SourceConvertObjectFactory()) return factory->NewDataReader();
  return std::make_unique<TDacDBReader>();
}

TDataReader* TTableSourceOptions::GetDataReader() { return GetPlainDataReader(); }

std::string TTableSourceOptions::QualifiedTableName() const {
  return FDBHelper->QualifiedName(GetSchemaName(), GetTableName());
}

// The table name also becomes the session's source and item name.
void TTableSourceOptions::SetReaderSource(const std::string& query) {
  TDBReader* reader = GetDBReader();
  reader->SetSourceKind("Table");
  reader->SetSchemaName(GetSchemaName());
  reader->SetTableName(GetTableName());
  reader->SetQueryText(query);
  SourceName = GetTableName();
  ItemName = GetTableName();
}

// Prepare reads every column. Config below reads only the selected ones.
void TTableSourceOptions::PrepareDataReader() { SetReaderSource("select * from " + QualifiedTableName()); }

void TTableSourceOptions::ConfigDataReader() { SetReaderSource(GetSelectText()); }

std::string TTableSourceOptions::GetSelectText() {
  // Takes the connection's quoting before building the column list and table name, so they are
  // quoted the way the connection quotes.
  if (TDBObjectFactory* factory = SourceDBObjectFactory()) FDBHelper->TakeQuoteOf(factory->GetConnection());
  return "select " + FDBHelper->ColumnList(GetSelectedOriginNames()) + " from " + QualifiedTableName();
}

TStringList TTableSourceOptions::GetSelectedOriginNames() {
  // Explicitly named columns win over the base's selection.
  if (!SelectedColumnNames.Empty()) return SelectedColumnNames;
  return TSourceOptions::GetSelectedOriginNames();
}

// The schema and table names are set before the check, so a missing source database throws with
// the structure cleared.
void TTableSourceOptions::FillTableStructFields() {
  TDBTableStruct* structure = GetDBTableStruct();
  structure->Clear();
  structure->SchemaName = GetSchemaName();
  structure->TableName = GetTableName();
  if (!SourceDBObjectFactory()) throw Exception("TTableSourceOptions.FillTableStructFields: no source database.");
  structure->FillStruct();
  if (HasHeader()) structure->SetFieldNames(GetSelectedOriginNames());
}

void TTableSourceOptions::SetSourceItem(const std::string& name) {
  SourceTableOptions.SourceTable = name;
  SourceName = name;
  ItemName = name;
}

// Blank schema is left out: schema "sales" and table "orders" give "sales.orders", schema "" gives
// "orders".
std::string TTableSourceOptions::GetSourceText() const {
  std::string logon;
  if (TDBObjectFactory* factory = SourceDBObjectFactory(); factory && factory->GetLogon())
    logon = factory->GetLogon()->GetConnectionDescription();
  std::string table = Trim(GetTableName());
  std::string schema = Trim(GetSchemaName());
  if (!schema.empty()) table = schema + "." + table;
  return "DB: " + logon + ", Table: " + table;
}

std::string TTableSourceOptions::GetSourceShortName() const { return Trim(GetTableName()); }

std::string TTableSourceOptions::Describe() {
  return TSourceOptions::Describe() + "\r\nField Types:\r\n" + GetTableStruct()->GetFieldTypeList().Text() +
         "\r\nField DB Types:\r\n" + GetTableStruct()->FieldNativeTypes.Text();
}

void TTableSourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TSourceOptions::SaveToFile(fileName, section);
  SourceSchemaOptions.SaveToFile(fileName, section);
  SourceTableOptions.SaveToFile(fileName, section);
}

// The base is loaded first. The older keys are read only in a section named "unload", in any
// letter case, and only when no names were selected. "SelectedFields" is tried before
// "UnloadFields".
void TTableSourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TSourceOptions::LoadFromFile(fileName, section);
  SourceSchemaOptions.LoadFromFile(fileName, section);
  SourceTableOptions.LoadFromFile(fileName, section);
  SourceTableOptions.Schema = SourceSchemaOptions.SourceSchema;
  SourceTableOptions.ShowViews = SourceSchemaOptions.ShowViews;
  if (LowerCase(section) != "unload" || !SelectedColumnNames.Empty()) return;
  TMemIniFile ini(fileName);
  std::string fields = ini.ReadString(section, "SelectedFields", "");
  if (fields.empty()) {
    fields = ini.ReadString(section, "UnloadFields", "");
    UsedOlderFieldsKey = !fields.empty();
  }
  if (fields.empty()) return;
  // Example: "\"ID\",\"Name\"" gives ID and Name after the double quotes are removed.
  SplitToStrings(fields, ',', SelectedColumnNames);
  DequoteAll(SelectedColumnNames, '"');
}

bool TTableSourceOptions::IsEqual(const TDataConvertModel& other) const {
  // A different options class compares as unequal.
  auto* o = dynamic_cast<const TTableSourceOptions*>(&other);
  return o && SourceSchemaOptions.IsEqual(o->SourceSchemaOptions) && SourceTableOptions.IsEqual(o->SourceTableOptions) &&
         TSourceOptions::IsEqual(other);
}
