/*
 * Turns a QTableWidget into a grid addressed by (column, row) from 1, where row 0 maps to the
 * horizontal header items and column 0 to the vertical ones, so titles and row numbers are read
 * and written like cells. Each data column has a kind and a pick list, kept in FKinds and
 * FPickLists at index column - 1 and resized with the column count by SetColumns and SetSize. The
 * delegate reads them to choose each cell's editor, to draw check cells as a box over the text "1"
 * or "0" and to toggle that text, and it emits the grid's signals with 1-based coordinates.
 */
#include "ui/StringGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>

#include "ui/CellText.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
const TStringList EmptyList;
}  // namespace

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(parent) {
  setItemDelegate(new TStringGridDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  verticalHeader()->setDefaultSectionSize(20);
  setEditTriggers(QAbstractItemView::AllEditTriggers);
}

void TStringGrid::SetColumns(const std::vector<TGridColumn>& columns) {
  // Only the rows are dropped here; the column count, kinds and pick lists are all replaced below,
  // so every pick list starts empty.
  Clear();
  setColumnCount(static_cast<int>(columns.size()));
  FKinds.assign(columns.size(), TGridColumnKind::Text);
  FPickLists.assign(columns.size(), TStringList());
  for (size_t i = 0; i < columns.size(); ++i) {
    int column = static_cast<int>(i) + 1;
    SetCell(column, 0, columns[i].Title);
    FKinds[i] = columns[i].Kind;
    SetColWidth(column, columns[i].Width);
  }
}

void TStringGrid::SetRowCount(int rows) {
  setRowCount(rows);
  // Every row gets a fresh header item numbered from 1, replacing any text set earlier in the
  // fixed column.
  for (int r = 0; r < rows; ++r) setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(r + 1)));
}

void TStringGrid::SetSize(int columns, int rows) {
  // Unlike Clear, clear also removes the header items; the empty titles written below keep the
  // header from showing Qt's default section numbers.
  clear();
  setColumnCount(columns);
  // Columns made by SetSize start read-only, while SetColumns takes each column's own kind.
  FKinds.assign(static_cast<size_t>(columns), TGridColumnKind::ReadOnly);
  FPickLists.assign(static_cast<size_t>(columns), TStringList());
  for (int c = 1; c <= columns; ++c) SetCell(c, 0, "");
  SetRowCount(rows);
}

void TStringGrid::Clear() { setRowCount(0); }

QTableWidgetItem* TStringGrid::Item(int column, int row) const {
  // (0, 0) asks for horizontal header item -1, which is null, so Cell gives "" there and SetCell
  // ignores it.
  if (row == 0) return horizontalHeaderItem(column - 1);
  if (column == 0) return verticalHeaderItem(row - 1);
  return item(row - 1, column - 1);
}

std::string TStringGrid::Cell(int column, int row) const {
  QTableWidgetItem* it = Item(column, row);
  return it ? it->text().toStdString() : std::string();
}

void TStringGrid::SetCell(int column, int row, const std::string& text) {
  if (row == 0) {
    if (column > 0) setHorizontalHeaderItem(column - 1, new QTableWidgetItem(Q(text)));
    return;
  }
  if (column == 0) {
    setVerticalHeaderItem(row - 1, new QTableWidgetItem(Q(text)));
    return;
  }
  QTableWidgetItem* it = item(row - 1, column - 1);
  // A data cell without an item gets one, so writing also works on rows just added by setRowCount.
  if (!it) {
    it = new QTableWidgetItem;
    setItem(row - 1, column - 1, it);
  }
  it->setText(Q(text));
}

TGridColumnKind TStringGrid::Kind(int column) const {
  // Column 0 wraps to the largest size_t, so it and any column past the end read as Text; SetKind,
  // PickList and SetPickList treat such columns the same way, PickList returning a shared empty
  // list.
  size_t i = static_cast<size_t>(column - 1);
  return i < FKinds.size() ? FKinds[i] : TGridColumnKind::Text;
}

void TStringGrid::SetKind(int column, TGridColumnKind kind) {
  size_t i = static_cast<size_t>(column - 1);
  if (i < FKinds.size()) FKinds[i] = kind;
}

const TStringList& TStringGrid::PickList(int column) const {
  size_t i = static_cast<size_t>(column - 1);
  return i < FPickLists.size() ? FPickLists[i] : EmptyList;
}

void TStringGrid::SetPickList(int column, const TStringList& items) {
  size_t i = static_cast<size_t>(column - 1);
  if (i < FPickLists.size()) FPickLists[i] = items;
}

int TStringGrid::ColWidth(int column) const {
  return column == 0 ? verticalHeader()->width() : columnWidth(column - 1);
}

void TStringGrid::SetColWidth(int column, int width) {
  if (column > 0) setColumnWidth(column - 1, width);
}

bool TStringGrid::IsColHidden(int column) const { return isColumnHidden(column - 1); }

void TStringGrid::SetColHidden(int column, bool hidden) { setColumnHidden(column - 1, hidden); }

void TStringGrid::SelectRow(int row) {
  if (row < 1 || row > rowCount()) return;
  // Keeps the current column, or the first one when currentColumn is -1.
  setCurrentCell(row - 1, std::max(0, currentColumn()));
  scrollToItem(item(row - 1, 0));
}

// Qt's -1 for no current row becomes 0, and model row r becomes r + 1.
int TStringGrid::CurrentRow() const { return currentRow() < 0 ? 0 : currentRow() + 1; }

int TStringGrid::TextWidth(const std::string& text) const { return TCellTextMeasure(*this).Width(Q(text)); }

QString TStringGrid::CutCellText(int column, int row) const {
  // A check box shows no text.
  if (row < 1 || column < 1 || Kind(column) == TGridColumnKind::Check) return QString();
  return ::CutCellText(*this, model()->index(row - 1, column - 1));
}

bool TStringGrid::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const QModelIndex index = indexAt(static_cast<QHelpEvent*>(event)->pos());
    // Over empty space or a non-check cell the tip is the cut text; over a check cell any tip is
    // hidden and the event consumed.
    if (!index.isValid() || Kind(index.column() + 1) != TGridColumnKind::Check) return ShowCutCellTip(*this, event);
    QToolTip::hideText();
    return true;
  }
  return QTableWidget::viewportEvent(event);
}

bool TStringGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // Only a bare Space typed in a non-check column of a grid without CurrentChanged is refused; in
  // check columns it still goes on to the base view.
  if (trigger == AnyKeyPressed && event && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && !(editTriggers() & CurrentChanged) &&
      Kind(index.column() + 1) != TGridColumnKind::Check)
    return false;
  return QTableWidget::edit(index, trigger, event);
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Opens the current cell's editor as F2 would only when Enter has no modifier, no editor is open
  // and the grid edits on key press but not on arrival; when edit returns true the key is consumed
  // and never reaches the dialog's default button.
  if (enter && event->modifiers() == Qt::NoModifier && state() != EditingState &&
      !(editTriggers() & CurrentChanged) && (editTriggers() & EditKeyPressed) && currentIndex().isValid() &&
      edit(currentIndex(), EditKeyPressed, event))
    return;
  QTableWidget::keyPressEvent(event);
}

void TStringGrid::CommitEdit() {
  if (state() != QAbstractItemView::EditingState) return;
  QWidget* editor = indexWidget(currentIndex());
  if (!editor) return;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void CommitGridEdits(QWidget* root) {
  if (!root) return;
  // findChildren searches all descendants, so grids inside nested panels are committed too; a null
  // root does nothing.
  for (TStringGrid* grid : root->findChildren<TStringGrid*>()) grid->CommitEdit();
}

void TStringGrid::ChooseCell(int column, int row, const std::string& text) {
  SetCell(column, row, text);
  // Unlike the combo editor, which signals only a changed text, this signals on every call for a
  // pick-list column, even with the same text.
  if (Kind(column) == TGridColumnKind::PickList) emit PickListSelected(column, row);
}

void TStringGrid::ClickButtonCell(int column, int row) { emit ButtonClicked(column, row); }

TStringGridDelegate::TStringGridDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

QWidget* TStringGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
  int column = index.column() + 1;
  switch (FGrid->Kind(column)) {
    case TGridColumnKind::Check:
    case TGridColumnKind::ReadOnly:
      // No editor opens for these kinds: check cells are toggled in editorEvent, and read-only
      // cells not at all.
      return nullptr;
    case TGridColumnKind::PickList: {
      auto* combo = new QComboBox(parent);
      for (const auto& entry : FGrid->PickList(column)) combo->addItem(Q(entry));
      return combo;
    }
    case TGridColumnKind::Button: {
      auto* button = new QPushButton(parent);
      int row = index.row() + 1;
      connect(button, &QPushButton::clicked, FGrid, [grid = FGrid, column, row] { emit grid->ButtonClicked(column, row); });
      return button;
    }
    case TGridColumnKind::Text:
      break;
  }
  return QStyledItemDelegate::createEditor(parent, option, index);
}

void TStringGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  QString text = index.data(Qt::EditRole).toString();
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    int i = combo->findText(text);
    // A cell text missing from the pick list is added last so the editor opens on it: list "A",
    // "B" with cell "C" shows A, B, C at index 2. An empty text not in the list leaves no entry
    // current.
    if (i < 0 && !text.isEmpty()) {
      combo->addItem(text);
      i = combo->count() - 1;
    }
    combo->setCurrentIndex(i);
    return;
  }
  if (auto* button = qobject_cast<QPushButton*>(editor)) {
    button->setText(text);
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

void TStringGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    QString before = index.data(Qt::EditRole).toString();
    model->setData(index, combo->currentText(), Qt::EditRole);
    // The text is written even when unchanged, but the signal fires only on a change.
    if (before != combo->currentText()) emit FGrid->PickListSelected(index.column() + 1, index.row() + 1);
    return;
  }
  // A button editor writes nothing, so the cell keeps its text as the button's caption.
  if (qobject_cast<QPushButton*>(editor)) return;
  QStyledItemDelegate::setModelData(editor, model, index);
}

void TStringGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (FGrid->Kind(index.column() + 1) != TGridColumnKind::Check) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  background.text.clear();
  QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter);
  QStyleOptionButton box;
  // The indicator's size comes from the style for a default option, then the box is centred in the
  // cell; only the exact text "1" draws it ticked.
  box.rect = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box);
  box.rect.moveCenter(option.rect.center());
  box.state = QStyle::State_Enabled | (index.data().toString() == "1" ? QStyle::State_On : QStyle::State_Off);
  QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, painter);
}

bool TStringGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
  if (FGrid->Kind(index.column() + 1) == TGridColumnKind::Check) {
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease)
      toggle = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    else if (event->type() == QEvent::KeyPress)
      toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    // A grid without editing shows its check boxes only.
    if (toggle && FGrid->editTriggers() == QAbstractItemView::NoEditTriggers) return true;
    if (toggle) {
      // "1" becomes "0" and any other text becomes "1", so an empty cell is ticked on the first
      // click.
      model->setData(index, index.data().toString() == "1" ? QStringLiteral("0") : QStringLiteral("1"));
      return true;
    }
    // Presses and double clicks are reported as handled, so the view does nothing further with
    // them; only a release or Space toggles.
    return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}
