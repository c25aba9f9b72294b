#pragma once
// A grid of cell texts as the wizard pages use it: a title row, a fixed
// column of row numbers, and data columns of five kinds (plain text, check
// box holding "1"/"0", pick list, read-only text, a button). Cells are
// addressed as (column, row) counted from 1; column 0 is the fixed column and
// row 0 the title row.
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <string>
#include <vector>

#include "app/StringList.h"

enum class TGridColumnKind { Text, Check, PickList, ReadOnly, Button };

struct TGridColumn {
  std::string Title;
  TGridColumnKind Kind = TGridColumnKind::Text;
  int Width = 64;
};

class TStringGrid : public QTableWidget {
  Q_OBJECT
public:
  explicit TStringGrid(QWidget* parent = nullptr);

  void SetColumns(const std::vector<TGridColumn>& columns);
  int ColCount() const { return columnCount(); }
  int RowCount() const { return rowCount(); }
  void SetRowCount(int rows);
  // Column count (data columns) and row count (data rows) at once; titles emptied.
  void SetSize(int columns, int rows);
  void Clear();

  std::string Cell(int column, int row) const;
  void SetCell(int column, int row, const std::string& text);
  TGridColumnKind Kind(int column) const;
  void SetKind(int column, TGridColumnKind kind);
  const TStringList& PickList(int column) const;
  void SetPickList(int column, const TStringList& items);
  int ColWidth(int column) const;
  void SetColWidth(int column, int width);
  bool IsColHidden(int column) const;
  void SetColHidden(int column, bool hidden);
  // Selects the data row and shows it.
  void SelectRow(int row);
  // The selected data row, 0 when none.
  int CurrentRow() const;
  // The column width that shows the text whole, as the cells' delegate measures it.
  int TextWidth(const std::string& text) const;
  // The whole text of a data cell its column cuts; "" when it shows whole.
  QString CutCellText(int column, int row) const;
  // Takes what the open cell editor holds into its cell and closes it, as
  // leaving the cell does (a button pressed by its shortcut leaves no cell).
  void CommitEdit();
  // Sets a pick-list or button cell as the user would (tests and scripted walks).
  void ChooseCell(int column, int row, const std::string& text);
  void ClickButtonCell(int column, int row);
  using QTableWidget::edit;

signals:
  void PickListSelected(int column, int row);
  void ButtonClicked(int column, int row);

protected:
  // A cut cell shows its whole text as a tooltip.
  bool viewportEvent(QEvent* event) override;
  // In a grid whose cells are not edited on arrival, Space ticks check
  // boxes but begins no text: a blank typed by habit is no part of a name.
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  // There Enter opens the cell's editor as F2 does, rather than pressing
  // the window's default button.
  void keyPressEvent(QKeyEvent* event) override;

private:
  friend class TStringGridDelegate;
  QTableWidgetItem* Item(int column, int row) const;
  std::vector<TGridColumnKind> FKinds;
  std::vector<TStringList> FPickLists;
};

// Commits the open cell editor of every grid in the widget: what a user
// chose or typed is what is read next.
void CommitGridEdits(QWidget* root);

// The editors and painting of the column kinds.
class TStringGridDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit TStringGridDelegate(TStringGrid* grid);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
  TStringGrid* FGrid;
};
