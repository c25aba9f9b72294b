#pragma once
// The destination of this product's sessions: a database table, or an SQL
// script file written instead of the database. It holds the field list of
// the load, reads the table's columns from the target database and chooses
// the writer.
#include <memory>
#include <string>

#include "db/DBTableStruct.h"
#include "db/DestSchemaOptions.h"
#include "db/DestTableOptions.h"
#include "engine/DestOptions.h"

class TSqlWriter;

class TTableDestOptions : public TDestOptions {
public:
  // The table structure is bound to the target database factory, when there is one.
  TTableDestOptions();
  ~TTableDestOptions() override;

  TDestSchemaOptions SchemaOptions;
  TDestTableOptions TableOptions;
  TDBTableStruct TableStruct;

  std::string GetSchemaName() const { return SchemaOptions.DestSchema; }
  std::string GetTableName() const { return TableOptions.DestTable; }
  std::string GetLoadType() const { return TableOptions.LoadType; }
  std::string GetUpdateKey() const { return TableOptions.UpdateKey; }
  std::string GetSaveTo() const { return TableOptions.SaveTo; }
  std::string GetSqlFileName() const { return TableOptions.SaveToSqlFile; }
  std::string GetSqlEncoding() const { return TableOptions.SqlToSqlEncoding; }
  bool IsSaveToSqlFile() const { return TableOptions.SaveTo == SaveToSqlFileText; }
  // name=database type of every column the structure read from the database.
  TStringList GetFieldDBTypes() const { return TableStruct.FieldNativeTypes; }
  TDataWriter* GetDBWriter() const { return FDBWriter.get(); }
  TSqlWriter* GetSqlWriter() const { return FSqlWriter.get(); }

  // Every column of the table, in table order (empty before AfterLoad).
  TStringList GetTargetFieldList() override;
  void CreateDataWriters() override;
  void FreeDataWriters() override;
  void ConfigDataWriter() override;
  bool NeedWriteData() override { return GetLoadType() != "Struct Only"; }
  std::string GetReplacedTable() override;
  std::string GetDestText() override;
  std::string GetDestShortName() override;
  void InitDestItemsFromFields() override;
  // The table's column of the name (TTableStruct::TableFieldNamed).
  std::string FieldNamed(const std::string& name) override;
  // Sets the structure's field list and hands it to the chosen writer again.
  TStringList WriteOnlyFields(const TStringList& fields) override;

  // Reads the table's columns and types from the target database.
  void AfterLoad() override;
  std::string Describe() override;
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;

private:
  // The schema and table the session names (see the .cpp for a dotted name).
  void ReadTableName(std::string& schema, std::string& table) const;
  // A table name the schema has only in another letter case names that
  // table, as a field of the column map does; where it has several, the
  // session is refused naming them. A quoted name is taken as written.
  void MatchTableCase(const std::string& schema, std::string& table) const;
  // The same for the schema: the schema of that name in another letter
  // case, where the target has no schema as written and one such.
  void MatchSchemaCase(std::string& schema, const std::string& table) const;
  void FillStruct();
  // Puts the table's own spelling of each field of the column map into the
  // structure; what keeps the map from loading (a name the table lacks, one
  // field named twice), or "".
  std::string MatchFieldsToTable();
  // Takes each date field's date format in the codes' own spelling, or
  // tells the first one no target reads as its codes mean, naming the
  // field and a spelling that reads its dates (TDateFormatParser::AcceptFieldFormat).
  std::string AcceptDateFormats();

  std::string FFieldsKey = "DestFields";  // the session key the map was read from
  std::string FFieldsProblem;
  std::unique_ptr<TDataWriter> FDBWriter;
  std::unique_ptr<TSqlWriter> FSqlWriter;
};
