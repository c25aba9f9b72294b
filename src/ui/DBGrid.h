#pragma once
// The grid that shows a data set (through TDataSetModel) and the navigator
// bar that moves through its records and edits them.
#include <functional>
#include <vector>

#include <QTableView>
#include <QWidget>

class QToolButton;
class TDacDataSet;
class TDataSetModel;

class TDBGrid : public QTableView {
  Q_OBJECT
public:
  explicit TDBGrid(QWidget* parent = nullptr);

  TDataSetModel* Model() const { return FModel; }
  // The set shown (not owned); Refresh after it was opened or re-run.
  void SetDataSet(TDacDataSet* dataSet);
  void Refresh();
  // Columns sized to the texts of every row read so far and of their
  // titles, as the cells' delegate measures them, none wider than maxWidth
  // pixels; rows read later widen them again (up to maxWidth), except a
  // column the user has sized by hand. A column held to maxWidth widens
  // into the width the view leaves free.
  void FitColumns(int maxWidth);
  // The whole text of a cell that its column shows cut; "" when it fits.
  QString CutCellText(const QModelIndex& index) const;
  // The row of the current cell (-1 when there is none).
  int CurrentRow() const;
  void SelectRow(int row);
  // Ends an open cell editor, writing its text to the record or dropping it.
  void CommitEdit();
  void CancelEdit();
  bool Editing() const { return state() == EditingState; }
  // Asks "Delete record?" and deletes the current record when confirmed.
  void DeleteCurrentRecord();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  // A cut cell shows its whole text as a tooltip.
  bool viewportEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // Widens the columns to the texts of the rows first..last.
  void FitRows(int first, int last);
  void UseFreeWidth();
  TDataSetModel* FModel;
  int FMaxColumnWidth = 0;  // 0: columns are not fitted to rows read later
  bool FFitting = false;
  std::vector<bool> FUserSized;
  std::vector<int> FNeeded;  // the width each fitted column's texts need
};

enum class TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel };

class TDBNavigator : public QWidget {
  Q_OBJECT
public:
  explicit TDBNavigator(QWidget* parent = nullptr);

  // The grid whose records the buttons work on (not owned).
  void SetGrid(TDBGrid* grid);
  // Which buttons show (all by default).
  void SetVisibleButtons(const std::vector<TNavigateBtn>& buttons);
  QToolButton* Button(TNavigateBtn button) const;
  // Runs a button as a click does: the navigator's own work, then OnClick.
  void BtnClick(TNavigateBtn button);
  // Enables the buttons the grid's state allows.
  void UpdateButtons();

  // Told of every button pressed, after the navigator's own work: Post
  // commits the open cell editor (writing the cache is the owner's call),
  // Cancel drops the open cell editor and the query's cached changes.
  std::function<void(TNavigateBtn)> OnClick;

private:
  TDBGrid* FGrid = nullptr;
  std::vector<QToolButton*> FButtons;
};
