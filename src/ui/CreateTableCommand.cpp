/*
 * Hands a table design to the Create Table dialog it owns and runs that dialog modally. Run builds
 * the design from the helper and RunWithTableInfo from a description, and both report whether the
 * table was created.
 */
#include "ui/CreateTableCommand.h"

#include "app/SysUtils.h"
#include "db/TableCreateHelper.h"
#include "db/TableCreator.h"
#include "db/TableInfo.h"
#include "ui/CreateTableDlg.h"

TCreateTableCommand::TCreateTableCommand() : Dialog(std::make_unique<TCreateTableDlg>()) {}

TCreateTableCommand::~TCreateTableCommand() = default;

void TCreateTableCommand::SetTableCreator(TTableCreator* creator) {
  TableCreator = creator;
  Dialog->SetTableCreator(creator);
}

std::string TCreateTableCommand::GetTableName() const { return Dialog->GetTableName(); }

bool TCreateTableCommand::RunWithTableInfo(const TTableInfo& info) {
  Dialog->SetDictionary(Dictionary);
  Dialog->LoadTableInfo(info);
  return Dialog->Run();
}

bool TCreateTableCommand::Run() {
  // The dictionary goes first so that the schema list is filled before a schema name is looked up
  // in it.
  Dialog->SetDictionary(Dictionary);
  // The schema the caller chose (the wizard's target schema) is where the table goes.
  if (!Helper->SchemaName.empty()) Dialog->SetSchemaName(Helper->SchemaName);
  Dialog->SetTableName(Helper->TableName);
  if (!Helper->FieldTypes.Empty())
    FieldTypes.Assign(Helper->FieldTypes);
  else if (!Helper->FieldNames.Empty())
    FieldTypesFromNames();
  // The dialog is given this object's list, which FillColumns then reads to build the rows.
  Dialog->SetFieldTypes(&FieldTypes);
  Dialog->FillColumns();
  Dialog->SetTypeNotes(Helper->TypeNotes);
  return Dialog->Run();
}

void TCreateTableCommand::FieldTypesFromNames() {
  FieldTypes.Clear();
  TStringList names;
  for (int i = 0; i < Helper->FieldNames.Count(); ++i) {
    std::string name = Helper->FieldNames[i];
    // Positions count from zero, so an empty first name becomes "Field_0".
    if (name.empty()) name = "Field_" + IntToStr(i);
    // Generated names are checked too: names A, A, A_2 become A, A_2, A_2_2.
    if (names.Contains(name)) {
      int n = 2;
      while (names.Contains(name + "_" + IntToStr(n))) ++n;
      name += "_" + IntToStr(n);
    }
    names.Add(name);
    // SetTableCreator must have run first, since the default type comes from the creator.
    FieldTypes.Add(name + "=" + TableCreator->GetDefaultFieldType());
  }
}
