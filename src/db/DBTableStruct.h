#pragma once
// A table structure filled from a database table: the native type of every
// column, the column names in table order and their column types.
#include <string>
#include <vector>

#include "engine/TableStruct.h"

class TDBObjectFactory;

class TDBTableStruct : public TTableStruct {
public:
  // Not owned; the structure's kind becomes the factory's.
  void SetDBObjectFactory(TDBObjectFactory* factory);
  // Reads the table named by SchemaName and TableName.
  void FillStruct();
  // Whether the target has a table (or view) of the schema and name that
  // can be read; false without a target.
  bool HasTable(const std::string& schema, const std::string& table) const;
  // The tables of the schema (the current one when none is named) whose
  // names are the name in another letter case; none without a target.
  std::vector<std::string> TablesInOtherCase(const std::string& schema, const std::string& table) const;
  // Whether the target has the schema as written, and the schemas whose
  // names are the name in another letter case; none without a target.
  std::vector<std::string> SchemasInOtherCase(const std::string& schema, bool& exact) const;
  bool HasTarget() const { return FFactory != nullptr; }
  // Asks the table's server; none without a connected factory or a key.
  std::optional<bool> KeyIsUnique() const override;
  // Asks the table's server; none without a connected factory.
  std::vector<std::string> RequiredColumns() const override;

private:
  void FetchFieldNamesAndTypes(const std::string& sql);
  // A column that reads as text but whose declared type is a number
  // (PostgreSQL's money; money, currency or decimal columns of SQLite seen
  // through its ODBC driver) takes numbers as the numeric columns do: its
  // type becomes ftCurrency or ftBCD, so that a number cell goes as the
  // number it holds, never its shown text. Likewise a boolean column that
  // a driver hands over as text (psqlodbc's BoolsAsChar, its default) is a
  // boolean field: an empty cell loads NULL into it, as natively.
  void TakeDeclaredNumbers();
  TDBObjectFactory* FFactory = nullptr;
};
