#pragma once
// The wizard page that picks the target schema and table, the load type and
// key, database table or SQL file, and maps each source column to a table
// field with its date format and NULLIF text.
#include <map>
#include <string>

#include "app/StringList.h"
#include "ui/WizardDlg.h"

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;
class TDBDictionary;
class TFileNameEdit;
class TFitComboBox;
class TSourceOptions;
class TStringGrid;
class TTableDestOptions;

class TSetTableDlg : public TWizardPage {
  Q_OBJECT
public:
  // Grid columns.
  static constexpr int ColInclude = 1, ColSource = 2, ColField = 3, ColDateFormat = 4, ColNullIf = 5;

  TSetTableDlg();

  void LoadFromSession() override;
  void SaveToSession() override;
  QWidget* FirstInput() const override;

  QLabel* lblDestSchema;
  TFitComboBox* cbbDestSchema;
  TFitComboBox* cbbDestTable;
  QToolButton* btnNewTable;
  QToolButton* btnRefreshTables;
  TFitComboBox* cbbLoadType;
  QLabel* lblUpdateKey;
  TFitComboBox* cbbUpdateKey;
  QGroupBox* rgSaveTo;
  QRadioButton* rbDatabaseTable;
  QRadioButton* rbSqlFile;
  QLabel* lblSqlFile;
  TFileNameEdit* edtSqlFile;
  QLabel* lblEncoding;
  TFitComboBox* cbbEncoding;
  TStringGrid* grdFieldMap;
  // Names the date columns whose day/month order must be chosen.
  QLabel* lblDateOrder;
  // Says which rows were mapped anew when the page is shown again for a
  // source of other columns.
  QLabel* lblMapNote;
  QPushButton* btnSelectAll;
  QPushButton* btnSelectNone;

  // The source column name cleaned for matching a table field.
  static std::string CleanColumnName(const std::string& name);
  // The "Save To" choice by its text.
  std::string SaveToText() const;
  void SetSaveToText(const std::string& text);

protected:
  void NextClick() override;

private:
  void SelectSchema(const std::string& name);
  void LoadTables();
  void ChooseDefaultTable();
  void MapAgain();
  void ShowMapNote(const std::string& text);
  void TableChosen();
  void ReadTableFields();
  void FillUpdateKeys();
  void ProposeUpdateKey();
  void AutoMap();
  // The date format the automatic map gives the row's column for its
  // Table Field; orderOpen: its dates leave day and month open.
  std::string MatchDateFormat(int row, bool& orderOpen) const;
  // The included rows without a date format whose dates leave day and
  // month open, as a map from a session or kept from before shows them.
  void FindOpenDateOrders();
  void FieldChosen(int row);
  // Tells, under the map, each included row whose dates leave the order of
  // day and month open and that has no date format yet.
  void ShowDateOrderNotice();
  // The row is included, its dates leave day and month open and it has no date format yet.
  bool DateOrderOpen(int row) const;
  std::string DateOrderText(int row) const;
  // Rows for what a loaded session's map names but the source cannot give
  // (a column it lacks, a field beyond its columns): shown ticked, and Next
  // refuses them until they are unticked.
  void AddMissingMapRows();
  // A session without a column map shows the map its run takes (and says
  // where the run would refuse it).
  void MapColumnsAsTheRunDoes();
  void LoadTypeChanged();
  void SaveToChanged();
  void RefreshTables();
  // Creates the target table from the source and chooses it.
  void CreateNewTable();
  bool CheckPage();
  bool MayLeaveOutMappedRows();
  bool MaySaveToSqlFile();
  void Fail(const std::string& message, QWidget* control, int row = 0);
  // Without schemas the table takes the schema's place, under the labels' column.
  void TableInFirstColumn();

  QGridLayout* FTopGrid = nullptr;
  QLabel* FTableLabel = nullptr;
  QHBoxLayout* FTableButtons = nullptr;
  TSourceOptions* FSource = nullptr;
  TTableDestOptions* FDest = nullptr;
  TDBDictionary* FDictionary = nullptr;
  TStringList FFields;
  TStringList FLowerFields;
  std::string FSchema;
  std::string FTable;
  std::map<int, std::string> FMissingRows;  // grid row -> why the source cannot give it
  std::map<int, std::string> FOpenOrderRows;  // grid row -> a date of its column, day and month open
  // Source column -> the Date Format the page proposed for its row from the
  // source's samples: a row that still has it gets the proposal of a new
  // source, one the user chose keeps its own.
  std::map<std::string, std::string> FProposedFormats;
  // Sets the row's Date Format to the one its column's dates propose.
  void ProposeDateFormat(int row, bool& orderOpen);
};
