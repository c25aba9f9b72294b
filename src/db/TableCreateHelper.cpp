/*
 * Maps each source field kind through TypeMap, set to the target kind first, into FieldTypes, and
 * logs both the kinds and the resulting types.
 */
#include "db/TableCreateHelper.h"

#include "app/Log.h"
#include "db/DBHelper.h"
#include "db/DBObjectFactory.h"

void TTableCreateHelper::Prepare(const TStringList& fieldKinds, const std::string& dbType) {
  TypeMap.SetDBType(dbType);
  TLogger* log = TLog::GetGlobalLogger();
  log->Debug("Source DB Type: Query");
  log->Debug(fieldKinds.Text());
  FieldTypes.Clear();
  for (int i = 0; i < fieldKinds.Count(); ++i)
    FieldTypes.Add(fieldKinds.Names(i) + "=" + TypeMap.Map(fieldKinds.ValueFromIndex(i)));
  // Without a helper for the kind, the mapped types stay as they are.
  if (auto helper = TDBObjectFactory::NewDBHelper(dbType)) helper->AdjustColumnTypes(FieldTypes);
  log->Debug("Dest DB Type: " + dbType);
  log->Debug(FieldTypes.Text());
}
