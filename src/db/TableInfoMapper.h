#pragma once
// Carries a table's definition from one database kind to another: column
// types through the field-type map, default values rewritten for the
// destination, and indexes over columns the destination cannot index dropped.
#include <memory>
#include <string>

#include "db/DBFieldTypeMap.h"

class TDBDictionary;
class TTableInfo;

class TTableInfoMapper {
public:
  // Where the source table is read; the source side's dictionary when none is set.
  void SetSourceDictionary(TDBDictionary* dictionary) { FSourceDictionary = dictionary; }  // not owned
  TDBFieldTypeMap& FieldTypeMap() { return FFieldTypeMap; }

  // The source table's definition named for the destination and adapted to its kind.
  std::unique_ptr<TTableInfo> Map(const std::string& sourceDBType, const std::string& sourceSchema,
                                  const std::string& sourceTable, const std::string& destDBType,
                                  const std::string& destSchema, const std::string& destTable);
  // The same steps on a definition already read.
  void Adapt(TTableInfo& info, const std::string& sourceDBType, const std::string& destDBType);

  // A default as the source database writes it reduced to its value:
  // "((0))" gives 0, "'a'::text" gives a, "N'x'" gives x.
  static std::string SimplifyDefaultValue(const std::string& value);

private:
  void ConvertDefaultValuesBySourceDBType(TTableInfo& info) const;
  void ConvertNumbers(TTableInfo& info) const;
  void ConvertDefaultValuesByDestDBType(TTableInfo& info) const;
  void DropLobIndexes(TTableInfo& info) const;
  bool CanIndex(const std::string& type) const;

  std::string FSourceDBType;
  std::string FDestDBType;
  TDBFieldTypeMap FFieldTypeMap;
  TDBDictionary* FSourceDictionary = nullptr;
};
