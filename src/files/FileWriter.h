#pragma once
// Base of the row writers whose target is a text file: field names and types
// from the table structure, the encoding and the file name (with date
// placeholders "#yyyy#" ... "#ss#").
#include <map>
#include <string>

#include "app/FieldTypes.h"
#include "app/StringList.h"
#include "engine/DataWriter.h"

class TFileWriter : public TDataWriter {
public:
  TStringList GetFieldNames() override { return FFieldNames; }
  std::string GetDesc() override { return "To File: " + FFileName; }
  void InitBySourceTableStruct(TTableStruct* tableStruct) override;
  virtual void AssignTableStruct(TTableStruct* tableStruct);

  void SetEncoding(const std::string& name) { FEncoding = name; }
  const std::string& GetEncoding() const { return FEncoding; }
  // Stores the template and expands its date placeholders into the file name.
  void SetFileName(const std::string& nameTemplate);
  const std::string& GetFileName() const { return FFileName; }
  const std::string& GetFileNameTemplate() const { return FFileNameTemplate; }
  const std::string& GetTableName() const { return FTableName; }
  void SetFieldNames(const TStringList& names) { FFieldNames = names; }
  const TStringList& GetFieldTypeNames() const { return FFieldTypeNames; }
  const std::map<std::string, TFieldType>& GetFieldTypes() const { return FFieldTypes; }
  // Creates the missing folders of the file name's folder.
  void CreateOutputFolder();

protected:
  std::string FTableName;
  std::map<std::string, TFieldType> FFieldTypes;
  std::string FEncoding = "ANSI";
  std::string FFileNameTemplate;
  std::string FFileName;
  TStringList FFieldNames;
  TStringList FFieldTypeNames;
  TTableStruct* FTableStruct = nullptr;
};
