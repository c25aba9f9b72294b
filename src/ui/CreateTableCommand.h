#pragma once
// Drives the "Create Table" dialog for a new table: a design from the
// helper's column types or names, or from a table description.
#include <memory>
#include <string>

#include "app/StringList.h"

class TCreateTableDlg;
class TDBDictionary;
class TTableCreateHelper;
class TTableCreator;
class TTableInfo;

class TCreateTableCommand {
public:
  TCreateTableCommand();
  ~TCreateTableCommand();
  TCreateTableCommand(const TCreateTableCommand&) = delete;
  TCreateTableCommand& operator=(const TCreateTableCommand&) = delete;

  void SetDictionary(TDBDictionary* dictionary) { Dictionary = dictionary; }  // not owned
  void SetHelper(TTableCreateHelper* helper) { Helper = helper; }             // not owned
  void SetTableCreator(TTableCreator* creator);                              // not owned
  std::string GetTableName() const;
  // Shows the description in the dialog; true when the table was created.
  bool RunWithTableInfo(const TTableInfo& info);
  // Shows the helper's design; true when the table was created.
  bool Run();

  TCreateTableDlg* GetDialog() const { return Dialog.get(); }
  const TStringList& GetFieldTypes() const { return FieldTypes; }

private:
  // One entry per helper field name: an empty name becomes "Field_" + its
  // position, a repeated one gets "_2", "_3", ...; each the default type.
  void FieldTypesFromNames();

  TStringList FieldTypes;
  TTableCreateHelper* Helper = nullptr;
  TTableCreator* TableCreator = nullptr;
  std::unique_ptr<TCreateTableDlg> Dialog;
  TDBDictionary* Dictionary = nullptr;
};
