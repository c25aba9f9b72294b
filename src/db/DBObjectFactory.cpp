/*
 * Builds one side's connection, dictionary and SQL executor, and gives the kind-name makers. The
 * constructor makes the connection first, because the dictionary and the executor are handed its
 * raw pointer. The destructor releases them in the reverse order, so neither outlives the
 * connection it points at. "Azure SQL" is treated as SQL Server both for the provider and for the
 * table creator's column types.
 */
#include "db/DBObjectFactory.h"

#include "app/DBTypes.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "db/DBDictionary.h"
#include "db/DBHelper.h"
#include "db/DacSqlExecutor.h"
#include "db/OracleDBDictionary.h"
#include "db/OracleTableCreator.h"
#include "db/DacTableCreator.h"

TDBObjectFactory::TDBObjectFactory(std::string dbType) : FDBType(std::move(dbType)) {
  FConnection = NewConnection(FDBType);
  FDictionary = NewDictionary(FConnection.get());
  FSqlExecutor = NewSqlExecutor(FConnection.get());
}

TDBObjectFactory::~TDBObjectFactory() {
  // The executor and the dictionary hold the connection's pointer, so they go before it.
  FSqlExecutor.reset();
  FDictionary.reset();
  FConnection.reset();
}

std::unique_ptr<TDacConnection> TDBObjectFactory::NewConnection(const std::string& dbType) {
  auto connection = std::make_unique<TDacConnection>();
  connection->SetLoginPrompt(false);
  // An Azure SQL connection uses the SQL Server provider.
  connection->SetProviderName(dbType == DBTypeAzureSql ? std::string(DBTypeSqlServer) : dbType);
  return connection;
}

std::unique_ptr<TDBHelper> TDBObjectFactory::NewDBHelper(std::string_view dbType) { return ::NewDBHelper(dbType); }

std::unique_ptr<TTableCreator> TDBObjectFactory::NewTableCreator(const std::string& dbType) {
  if (dbType == DBTypeOracle) return std::make_unique<TOracleTableCreator>();
  // Oracle is handled before the known-kind check. An unknown kind gives no creator, and Azure SQL
  // gets SQL Server's column types.
  if (!IsKnownDBType(dbType)) return nullptr;
  return std::make_unique<TDacTableCreator>(dbType == DBTypeAzureSql ? std::string(DBTypeSqlServer) : dbType);
}

std::unique_ptr<TDBDictionary> TDBObjectFactory::NewDictionary(TDacConnection* connection) {
  if (!connection || connection->ProviderName().empty()) return nullptr;
  std::unique_ptr<TDBDictionary> dictionary;
  // The choice goes by the provider name, so an Azure SQL connection (provider SQL Server) gets
  // the catalog-read dictionary.
  if (connection->ProviderName() == DBTypeOracle)
    dictionary = std::make_unique<TOracleDBDictionary>();
  else
    dictionary = std::make_unique<TDacDBDictionary>();
  dictionary->SetConnection(connection);
  return dictionary;
}

std::unique_ptr<TSqlExecutor> TDBObjectFactory::NewSqlExecutor(TDacConnection* connection) {
  auto executor = std::make_unique<TDacSqlExecutor>();
  executor->SetConnection(connection);
  return executor;
}

bool TDBObjectFactory::IsKnownDBType(std::string_view dbType) {
  // "Azure SQL" is checked on its own, because it is not one of DBTypeNames.
  if (dbType == DBTypeAzureSql) return true;
  for (auto name : DBTypeNames)
    if (name == dbType) return true;
  return false;
}

std::string TDBObjectFactory::KnownDBTypesText() {
  std::string text;
  for (auto name : DBTypeNames) text += std::string(name) + ", ";
  // With names A and B the text is "A, B, Azure SQL": Azure SQL always comes last, without a
  // trailing comma.
  return text + std::string(DBTypeAzureSql);
}

void TDBObjectFactory::CheckDBType(const std::string& dbType) {
  if (!IsKnownDBType(dbType))
    throw Exception("Unknown target database type \"" + dbType + "\". The accepted types are: " +
                    KnownDBTypesText() + ".");
}
