#pragma once
// Turns the field kinds guessed for a source's columns into the column
// types of a new table of the target kind.
#include <string>
#include <vector>

#include "app/StringList.h"
#include "db/FieldKindTypeMap.h"

class TTableCreateHelper {
public:
  // fieldKinds: field name=field kind name ("ftInteger" ...). Rebuilds
  // FieldTypes as field name=column type, then lets the target kind's
  // dialect correct the types.
  void Prepare(const TStringList& fieldKinds, const std::string& dbType);

  std::string SchemaName;
  std::string TableName;
  TStringList FieldTypes;  // name=column type
  TStringList FieldNames;  // names without types (a design without guessed kinds)
  // What the guess of the types found that a load would refuse, one
  // sentence per column, for the design to show.
  std::vector<std::string> TypeNotes;
  TFieldKindTypeMap TypeMap;
};
