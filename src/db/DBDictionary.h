#pragma once
// Answers questions about the objects of a connected database: schemas,
// tables and views, a table's columns, keys and indexes, and the SQL that
// drops or selects a table. Nothing is cached: every call reads the database.
#include <memory>
#include <string>

#include "app/StringList.h"

class TDacConnection;
class TDBHelper;
class TTableInfo;

class TDBDictionary {
public:
  TDBDictionary();
  virtual ~TDBDictionary();
  TDBDictionary(const TDBDictionary&) = delete;
  TDBDictionary& operator=(const TDBDictionary&) = delete;

  virtual void GetColumns(const std::string& schema, const std::string& table, TTableInfo& info);
  virtual void GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info);
  virtual void SelectTable(const std::string& schema, const std::string& table);
  virtual std::string NormalizeName(const std::string& name);
  virtual std::string GetConnectionDescription() = 0;
  virtual TStringList GetSchemas() = 0;
  virtual std::string GetCurrentSchema() = 0;
  virtual TStringList GetTables(const std::string& schema) = 0;
  virtual TStringList GetViews(const std::string& schema) = 0;
  // Every schema a table may be named in, those the schema list leaves out
  // too (the other databases of a MariaDB or MySQL server): what a schema
  // named in another letter case is matched against. By default GetSchemas.
  virtual TStringList GetSchemaNames();
  // name=type text of every column, in table order.
  virtual TStringList GetDBFieldTypes(const std::string& schema, const std::string& table);
  virtual std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table);
  // The column of every one-column unique index, in index order.
  virtual TStringList GetUniqueColumns(const std::string& schema, const std::string& table);
  virtual std::string GetDropTableSql(const std::string& schema, const std::string& table);

  // Binds the connection (not owned) and makes the dialect helper of its provider.
  void SetConnection(TDacConnection* connection);
  TDacConnection* GetConnection() const { return FConnection; }
  TDBHelper* GetDBHelper() const { return FDBHelper.get(); }
  std::string GetProviderName() const;
  std::string GetDatabaseName() const;
  // False for Access, SQLite and DBF.
  bool SupportsSchemas() const;
  std::string GetQualifiedName(const std::string& schema, const std::string& table) const;
  std::string GetSelectAllSql(const std::string& schema, const std::string& table) const;
  bool CanCountRecords(const std::string& sql) const;

  std::string Schema;  // the schema the user works in
  std::string Table;   // the table chosen in the object tree

  // A number type with its precision and scale ("numeric(10,2)"); without a
  // precision the type alone, which takes the database's own; a scale
  // without a precision is written "(*,scale)" where starPrecision says the
  // database takes it (Oracle), else dropped.
  static std::string NumberTypeText(const std::string& type, const std::string& precision, const std::string& scale,
                                    bool starPrecision = false);

protected:
  TDacConnection* FConnection = nullptr;
  std::unique_ptr<TDBHelper> FDBHelper;

private:
  // Type text of a "Columns" metadata row; forTable: the table-info rules.
  static std::string ColumnTypeText(const std::string& type, const std::string& length, const std::string& precision,
                                    const std::string& scale, bool forTable);
  friend struct TDBDictionaryTypeTextAccess;
};

// The dictionary over the data-access layer's catalog reads: every kind but Oracle.
class TDacDBDictionary : public TDBDictionary {
public:
  std::string GetConnectionDescription() override;
  TStringList GetSchemas() override;
  std::string GetCurrentSchema() override;
  TStringList GetTables(const std::string& schema) override;
  TStringList GetViews(const std::string& schema) override;
  TStringList GetSchemaNames() override;
  // "TABLE_NAME" of every object of the type ("TABLE", "VIEW") in the schema.
  virtual TStringList ListObjects(const std::string& schema, const std::string& objectType);
};
