#pragma once
// The column type a created table gives a source column of a guessed field
// kind ("ftString", "ftInteger", ...), per target database kind.
#include <map>
#include <string>

#include "app/StringList.h"

class TFieldKindTypeMap {
public:
  TFieldKindTypeMap();

  // Selects the kind's list ("Access", "SQL Server", "Oracle", "MySQL",
  // "DB2", "PostgreSQL", "SQLite", "DBF"); any other name keeps the selection.
  void SetDBType(const std::string& dbType);
  const std::string& DBType() const { return FDBType; }
  // "" before a kind is selected. The key is the lower-cased kind without
  // "ft"; text columns take the configured default field type when one is
  // set; a kind the list does not know gets the list's "unknown" type.
  std::string Map(const std::string& fieldKind) const;

private:
  std::map<std::string, TStringList> FLists;
  const TStringList* FCurrent = nullptr;
  std::string FDBType;
};
