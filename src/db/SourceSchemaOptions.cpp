/*
 * Holds the schema a database-table source reads from and whether views are listed, and keeps the
 * list of its tables and views in step with the connected source dictionary. Both settings are
 * saved to and loaded from an INI section. Every step that needs the dictionary does nothing when
 * the source connection is closed.
 */
#include "db/SourceSchemaOptions.h"

#include "app/AppGlobals.h"
#include "app/IniFile.h"
#include "dac/DacConnection.h"
#include "db/DBDictionary.h"
#include "db/DBObjectFactory.h"

namespace {
// The source side's dictionary when its connection is open.
TDBDictionary* ConnectedSourceDictionary() {
  TDBObjectFactory* factory = SourceDBObjectFactory();
  // A missing factory, a missing connection or a closed connection gives null, so callers skip all
  // dictionary work.
  if (!factory || !factory->GetConnection() || !factory->GetConnection()->Connected()) return nullptr;
  return factory->GetDictionary();
}
}  // namespace

TSourceSchemaOptions::TSourceSchemaOptions() {
  TDBDictionary* dictionary = ConnectedSourceDictionary();
  if (!dictionary) return;
  // An empty dictionary schema falls back to the connection's current schema.
  SourceSchema = dictionary->Schema.empty() ? dictionary->GetCurrentSchema() : dictionary->Schema;
  RefreshObjectNames();
}

void TSourceSchemaOptions::RefreshObjectNames() {
  // The list is cleared first, so a closed connection leaves an empty list rather than stale
  // names.
  ObjectNames.Clear();
  TDBDictionary* dictionary = ConnectedSourceDictionary();
  if (!dictionary) return;
  ObjectNames.AddStrings(dictionary->GetTables(SourceSchema));
  if (ShowViews) ObjectNames.AddStrings(dictionary->GetViews(SourceSchema));
}

void TSourceSchemaOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  ini.WriteString(section, "SourceSchema", SourceSchema);
  ini.WriteBool(section, "ShowViews", ShowViews);
  ini.UpdateFile();
}

void TSourceSchemaOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  SourceSchema = ini.ReadString(section, "SourceSchema", "");
  if (SourceSchema.empty()) SourceSchema = ini.ReadString(section, "Schema", "");
  ShowViews = ini.ReadBool(section, "ShowViews", false);
  RefreshObjectNames();
}

bool TSourceSchemaOptions::IsEqual(const TDataConvertModel& other) const {
  auto* o = dynamic_cast<const TSourceSchemaOptions*>(&other);
  // An object of another model type is never equal; the object names take no part in the
  // comparison.
  return o && SourceSchema == o->SourceSchema && ShowViews == o->ShowViews;
}
