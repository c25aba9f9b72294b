#pragma once
// The "Map Fields" dialog: edits one field map (which source fields go to
// which destination fields, with date formats) in a grid.
#include <QDialog>

#include <string>

class QPushButton;
class TDestOptions;
class TSourceOptions;
class TStringGrid;

class TMapFieldsDlg : public QDialog {
  Q_OBJECT
public:
  static constexpr int ColInclude = 1, ColSource = 2, ColDest = 3, ColDateFormat = 4, ColNullIf = 5,
                       ColIsNumeric = 6;

  TMapFieldsDlg();

  TSourceOptions* SourceOptions = nullptr;  // set by the owner
  TDestOptions* DestOptions = nullptr;

  // Fills the grid from the options after applying the map text to them.
  void Load(const std::string& mapText);
  // Shows the dialog modally; true when it was left with OK.
  bool Run();
  const std::string& MapText() const { return FMapText; }
  bool IsOK() const { return FOK; }

  // The grid's check; a failure shows its message and selects the row.
  bool Check();
  // The map text of the grid as it stands.
  std::string GridMapText() const;
  void OKClick();
  void CancelClick();

  TStringGrid* grdFieldMap;
  QPushButton* btnSelectAll;
  QPushButton* btnSelectNone;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

private:
  std::string FMapText;
  bool FOK = false;
};
