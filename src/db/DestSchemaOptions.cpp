/*
 * Holds the target schema name of a table destination. It starts from the target connection's
 * current schema and is stored in, and read from, one INI section.
 */
#include "db/DestSchemaOptions.h"

#include "app/AppGlobals.h"
#include "app/IniFile.h"
#include "dac/DacConnection.h"
#include "db/DBDictionary.h"
#include "db/DBObjectFactory.h"

TDestSchemaOptions::TDestSchemaOptions() {
  TDBObjectFactory* factory = DestDBObjectFactory();
  if (!factory) return;
  TDBDictionary* dictionary = factory->GetDictionary();
  // The dictionary is asked only on a live connection; otherwise DestSchema stays empty.
  if (dictionary && factory->GetConnection() && factory->GetConnection()->Connected())
    DestSchema = dictionary->GetCurrentSchema();
}

void TDestSchemaOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  ini.WriteString(section, "DestSchema", DestSchema);
  ini.UpdateFile();
}

void TDestSchemaOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMemIniFile ini(fileName);
  DestSchema = ini.ReadString(section, "DestSchema", "");
  if (DestSchema.empty()) DestSchema = ini.ReadString(section, "Schema", "");
}

bool TDestSchemaOptions::IsEqual(const TDataConvertModel& other) const {
  // A model of another type never compares equal.
  auto* o = dynamic_cast<const TDestSchemaOptions*>(&other);
  return o && DestSchema == o->DestSchema;
}
