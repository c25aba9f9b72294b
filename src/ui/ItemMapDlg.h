#pragma once
// The "Map Items" page of an N To N load: a row per source item with the
// destination it goes to (an existing one or "To Be Created") and a button
// that opens the field map of that pair.
#include <memory>
#include <string>

#include "ui/WizardDlg.h"

class QPushButton;
class TFieldsMapper;
class TItemMapPageOptions;
class TMapFieldsDlg;
class TStringGrid;

class TItemMapDlg : public TWizardPage {
  Q_OBJECT
public:
  static constexpr int ColInclude = 1, ColSource = 2, ColDest = 3, ColFields = 4, ColResult = 5, ColRows = 6;

  TItemMapDlg();
  ~TItemMapDlg() override;

  // The options the page edits (the session's when not set).
  void SetOptions(TItemMapPageOptions* options) { FOptions = options; }
  void LoadFromSession() override;
  void SaveToSession() override;
  // The page's checks; a failure shows its message, selects its row and
  // focuses the grid.
  bool CheckPage();
  void SelectAll(bool include);
  void FieldsButtonClick(int row);
  void DestPicked(int row);

  TStringGrid* grdItems;
  QPushButton* btnSelectAll;
  QPushButton* btnSelectNone;
  TMapFieldsDlg* MapFieldsDlg() const { return FMapFieldsDlg.get(); }

protected:
  void NextClick() override;

private:
  void FillGrid();
  bool HasPickList() const;
  void BuildDefaultMap(int row);
  void PreparePair(int row);

  TItemMapPageOptions* FOptions = nullptr;
  std::unique_ptr<TFieldsMapper> FMapper;
  std::unique_ptr<TMapFieldsDlg> FMapFieldsDlg;
  QWidget* FBottomPanel = nullptr;
};
