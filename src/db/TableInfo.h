#pragma once
// The description of one table for table creation: its columns with types,
// NOT NULL, key, auto-increment and default flags, and its indexes. Flags
// are "-1" for true and "0" for false ("1" from the create-table grid).
#include <string>

#include "app/StringList.h"

class TTableInfo {
public:
  TTableInfo() = default;
  TTableInfo(std::string schemaName, std::string tableName)
      : SchemaName(std::move(schemaName)), TableName(std::move(tableName)) {}

  std::string SchemaName;
  std::string TableName;
  TStringList FieldNames;      // in table order
  TStringList FieldTypes;      // name=type text
  TStringList NotNulls;        // name=-1/0
  TStringList PrimaryKeys;     // name=-1
  TStringList AutoIncrements;  // name=flag
  TStringList DefaultValues;   // name=default text
  TStringList IndexColumns;    // index name=columns joined by ","
  TStringList IndexKinds;      // index name=UNIQUE/NON_UNIQUE
};

// A flag of these lists read as a boolean ("-1", "1", "True" ...; anything unreadable is false).
bool TableInfoFlag(const std::string& value);
