#pragma once
// The column-type vocabulary of eight database kinds, through one set of
// common types: a native type of the source kind goes to its common type and
// from there to the destination kind's native type, with its length or
// precision carried over and adapted to what the destination can hold.
#include <memory>
#include <string>

#include "app/StringList.h"

class TDacConnection;
class TDBHelper;

class TDBFieldTypeMap {
public:
  TDBFieldTypeMap();
  ~TDBFieldTypeMap();
  TDBFieldTypeMap(const TDBFieldTypeMap&) = delete;
  TDBFieldTypeMap& operator=(const TDBFieldTypeMap&) = delete;

  // Exact kind names ("Access", "SQL Server", "Oracle", "MySQL", "DB2",
  // "PostgreSQL", "SQLite", "DBF"); another name keeps the previous choice.
  void SelectSourceDBType(const std::string& dbType);
  void SelectDestDBType(const std::string& dbType);
  const std::string& SourceDBType() const { return FSourceDBType; }
  const std::string& DestDBType() const { return FDestDBType; }
  // Where the destination's server version comes from (SQL Server); not owned.
  void SetDestConnection(TDacConnection* connection) { FDestConnection = connection; }

  // A name=type list in the destination's types (a new list).
  TStringList MapFieldTypes(const TStringList& fieldTypes) const;
  // One type; empty while a kind is not chosen.
  std::string ConvertType(const std::string& type) const;
  // The destination SQL Server's major version; 12 without a connection.
  int SqlServerMajorVersion() const;

private:
  std::string ApplyLengthRules(std::string result) const;
  std::string OldSqlServerLobType(const std::string& type) const;

  TStringList FSourceLists[8];
  TStringList FDestLists[8];
  const TStringList* FSourceList = nullptr;
  const TStringList* FDestList = nullptr;
  std::string FSourceDBType;
  std::string FDestDBType;
  std::unique_ptr<TDBHelper> FDestHelper;
  TDacConnection* FDestConnection = nullptr;
};
