#pragma once
// The objects of one database side (source or target): its connection, its
// dictionary and its SQL executor, and the makers that turn a database kind
// name into the right classes. Kind names compare exactly.
#include <memory>
#include <string>
#include <string_view>

#include "app/StringList.h"

class TDacConnection;
class TDBDictionary;
class TDBHelper;
class TSqlExecutor;
class TTableCreator;

class TDBObjectFactory {
public:
  // Makes the side's connection (not yet connected), dictionary and executor.
  explicit TDBObjectFactory(std::string dbType);
  virtual ~TDBObjectFactory();
  TDBObjectFactory(const TDBObjectFactory&) = delete;
  TDBObjectFactory& operator=(const TDBObjectFactory&) = delete;

  virtual std::string GetDBType() const { return FDBType; }
  virtual TDBDictionary* GetDictionary() const { return FDictionary.get(); }
  virtual TSqlExecutor* GetSqlExecutor() const { return FSqlExecutor.get(); }
  TDacConnection* GetConnection() const { return FConnection.get(); }

  // Makers; the caller owns what they return.
  // LoginPrompt off; the provider is the kind ("Azure SQL": "SQL Server").
  static std::unique_ptr<TDacConnection> NewConnection(const std::string& dbType);
  static std::unique_ptr<TDBHelper> NewDBHelper(std::string_view dbType);
  // Oracle's creator for "Oracle"; for every other kind the target can be, a
  // creator with that kind's column types; none for an unknown kind.
  static std::unique_ptr<TTableCreator> NewTableCreator(const std::string& dbType);
  // The Oracle dictionary for an Oracle connection, the catalog-read
  // dictionary for any other provider; none without a provider.
  static std::unique_ptr<TDBDictionary> NewDictionary(TDacConnection* connection);
  static std::unique_ptr<TSqlExecutor> NewSqlExecutor(TDacConnection* connection);

  // The kinds a side can be made for: the ten kind names and "Azure SQL".
  static bool IsKnownDBType(std::string_view dbType);
  // "Oracle, SQL Server, ..., Azure SQL".
  static std::string KnownDBTypesText();
  // Raises Exception naming the accepted kinds when the kind is not one of them.
  static void CheckDBType(const std::string& dbType);

private:
  std::string FDBType;
  std::unique_ptr<TDacConnection> FConnection;
  std::unique_ptr<TDBDictionary> FDictionary;
  std::unique_ptr<TSqlExecutor> FSqlExecutor;
};
