#pragma once
// A database table as the source of a session: the rows of one table, read
// through the source side's database reader. This product's sessions read
// files, so no session makes these options; they complete the source side.
#include <memory>
#include <string>

#include "db/SourceSchemaOptions.h"
#include "db/SourceTableOptions.h"
#include "engine/SourceOptions.h"

class TDBHelper;
class TDBReader;
class TDBTableStruct;

class TTableSourceOptions : public TSourceOptions {
public:
  // The structure and reader are bound to the source database factory, when there is one.
  TTableSourceOptions();
  ~TTableSourceOptions() override;

  TSourceSchemaOptions SourceSchemaOptions;
  TSourceTableOptions SourceTableOptions;
  bool UsedOlderFieldsKey = false;  // the selection came from the older "UnloadFields"

  TDBReader* GetDBReader();
  TDBTableStruct* GetDBTableStruct();
  TDBHelper& GetDBHelper() const { return *FDBHelper; }
  std::string GetSchemaName() const { return SourceSchemaOptions.SourceSchema; }
  std::string GetTableName() const { return SourceTableOptions.SourceTable; }

  std::unique_ptr<TTableStruct> CreateTableStruct() override;
  std::unique_ptr<TDataReader> CreateDataReader() override;
  // The database reader itself: the select text chooses the columns.
  TDataReader* GetDataReader() override;
  // The reader reads every column of the table.
  void PrepareDataReader() override;
  // The reader reads the selected columns (GetSelectText).
  void ConfigDataReader() override;
  // "select " + the selected names as a select list + " from " + the table.
  std::string GetSelectText();
  // SelectedColumnNames, else the names of the selected numbers.
  TStringList GetSelectedOriginNames() override;
  // Reads the table's columns and types; the field names become the selected names.
  void FillTableStructFields() override;
  void SetSourceItem(const std::string& name) override;
  void SetSourceProperty(const std::string&, const std::string&) override {}
  std::string GetSourceProperty(const std::string&) const override { return {}; }
  // "DB: " + the source connection + ", Table: " + [schema "."] + table.
  std::string GetSourceText() const override;
  std::string GetSourceShortName() const override;
  std::string Describe() override;
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // In a section named "Unload" without selected names, the older
  // "SelectedFields" or "UnloadFields" lists give them.
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool IsEqual(const TDataConvertModel& other) const override;

private:
  // Points the reader at the table with the given query.
  void SetReaderSource(const std::string& query);
  std::string QualifiedTableName() const;

  std::unique_ptr<TDBHelper> FDBHelper;
};
