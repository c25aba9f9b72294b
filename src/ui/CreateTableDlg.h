#pragma once
// The "Create Table" dialog: a table as two grids, its columns and its
// indexes, with the column types of the target kind, a check of every name,
// the generated statements on request, and their run in the "Execute SQL"
// window. Switched to view-only, it shows an existing table's structure.
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "app/StringList.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TDBDictionary;
class TStringGrid;
class TTableCreateExecuteForm;
class TTableCreator;
class TTableInfo;

class TCreateTableDlg : public QDialog {
  Q_OBJECT
public:
  static constexpr int ColFieldName = 1, ColDataType = 2, ColDefault = 3, ColNotNull = 4, ColPrimaryKey = 5,
                       ColAutoIncrement = 6;
  static constexpr int ColIndexName = 1, ColIndexColumns = 2, ColIndexType = 3;
  static constexpr const char* AutoDetect = "Auto Detect";

  explicit TCreateTableDlg(QWidget* parent = nullptr);
  ~TCreateTableDlg() override;

  void SetTableCreator(TTableCreator* creator);  // not owned
  void SetDictionary(TDBDictionary* dictionary);  // not owned
  void SetFieldTypes(const TStringList* fieldTypes) { FieldTypes = fieldTypes; }  // not owned
  void SetSchemaName(const std::string& name);
  // The text becomes the creator's normalised form of it.
  void SetTableName(const std::string& name);
  std::string GetTableName() const;
  // One column row per name=type entry of the field types.
  void FillColumns();
  // Shown above the columns: what the proposed types would refuse, one
  // line each (hidden when there is none).
  void SetTypeNotes(const std::vector<std::string>& notes);
  void LoadTableInfo(const TTableInfo& info);
  void SetViewOnly();
  bool IsViewOnly() const { return ViewOnly; }
  void ShowDesign();
  // Shows the dialog modally; true when a table was created.
  bool Run();
  bool Created() const { return FCreated; }

  // The grids as a table description.
  std::unique_ptr<TTableInfo> GridsToTableInfo() const;
  // The first problem of the design is shown, its page and row selected.
  bool CheckInput();
  // Event handlers, public for the tests and the screenshot walk.
  void FieldTypeModeChanged();
  void ChangeView();
  void InsertRow(TStringGrid* grid);
  void DeleteRow(TStringGrid* grid);
  void OKClick();
  void CancelClick();

  QWidget* pnlDesign;
  QLabel* lblSchema;
  QComboBox* cbbSchema;
  QLabel* lblTableName;
  QLineEdit* edtTableName;
  QLabel* lblFieldType;
  QComboBox* cbbFieldTypeMode;
  QLabel* lblTypeNotes;
  QTabWidget* pcTable;
  QWidget* tsColumns;
  QWidget* tsIndexes;
  TStringGrid* grdColumns;
  TStringGrid* grdIndexes;
  QToolButton* btnInsertColumn;
  QToolButton* btnDeleteColumn;
  QToolButton* btnInsertIndex;
  QToolButton* btnDeleteIndex;
  QWidget* pnlSql;
  QPlainTextEdit* synSql;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QComboBox* cbbChangeView;
  TTableCreateExecuteForm* ExecuteForm;

private:
  void AddColumnRow(const std::string& name, const std::string& type);
  void ExecuteDesign();
  bool Fail(const std::string& message, QWidget* page, QWidget* focus, int row = 0);

  TTableCreator* TableCreator = nullptr;
  const TStringList* FieldTypes = nullptr;
  TStringList DetectedTypes;
  bool ViewOnly = false;
  bool FCreated = false;
  // The description the creator builds from while the execute window is open.
  std::unique_ptr<TTableInfo> FTableInfo;
};
