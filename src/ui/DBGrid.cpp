/*
 * The grid is a QTableView over a TDataSetModel it creates itself, and the navigator is a row of
 * tool buttons that drives that grid. Column widths are fitted in three steps: FitColumns starts
 * from the header titles, FitRows widens columns as rows arrive through rowsInserted, and
 * UseFreeWidth hands the viewport's spare width to columns held below their need. FUserSized marks
 * columns the user dragged, and FFitting tells the resize handler which resizes the code made
 * itself. The navigator watches the grid's model and current cell to enable its buttons, and each
 * click passes through BtnClick to the grid and then to OnClick.
 */
#include "ui/DBGrid.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

#include "dac/DacQuery.h"
#include "ui/CellText.h"
#include "ui/DataSetModel.h"
#include "ui/Prompter.h"

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), FModel(new TDataSetModel(this)) {
  setModel(FModel);
  horizontalHeader()->setSectionsMovable(true);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  // Rows added later, such as fetched ones, are measured so their columns can grow; FitRows does
  // nothing until FitColumns has set a maximum.
  connect(FModel, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { FitRows(first, last); });
  // A resize made while FFitting is clear is counted as the user's and exempts that column from
  // later fitting. The vector grows on demand because the header can have more columns than when
  // FitColumns last sized it.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int) {
    if (FFitting || column < 0) return;
    if (static_cast<size_t>(column) >= FUserSized.size()) FUserSized.resize(static_cast<size_t>(column) + 1, false);
    FUserSized[static_cast<size_t>(column)] = true;
  });
}

void TDBGrid::SetDataSet(TDacDataSet* dataSet) { FModel->SetDataSet(dataSet); }

void TDBGrid::Refresh() { FModel->Refresh(); }

namespace {
// A column needs no more than this to show what a cell can show on one line:
// a column's texts are measured until one needs it.
constexpr int kWidestNeed = 1600;
}  // namespace

// Every column's user mark is cleared and its need starts at the header's size hint, with the
// width capped at maxWidth. For example, a hint of 80 with maxWidth 300 gives width 80 and need
// 80. Rows already read are then measured, and an empty model goes straight to sharing the free
// width.
void TDBGrid::FitColumns(int maxWidth) {
  FMaxColumnWidth = maxWidth;
  const size_t columns = static_cast<size_t>(FModel->columnCount());
  FUserSized.assign(columns, false);
  FNeeded.assign(columns, 0);
  // FFitting is set so the sectionResized handler does not take these widths for the user's.
  FFitting = true;
  for (int c = 0; c < FModel->columnCount(); ++c) {
    FNeeded[static_cast<size_t>(c)] = horizontalHeader()->sectionSizeHint(c);
    setColumnWidth(c, std::min(maxWidth, FNeeded[static_cast<size_t>(c)]));
  }
  FFitting = false;
  if (FModel->rowCount() > 0) FitRows(0, FModel->rowCount() - 1);
  else UseFreeWidth();
}

// For each column the user has not sized, need grows to the widest text of rows first..last, and
// measuring stops once it reaches kWidestNeed. Width only grows: with need 450, maxWidth 300 and
// current width 120, the column becomes 300, while a wider column keeps its width.
void TDBGrid::FitRows(int first, int last) {
  if (FMaxColumnWidth <= 0) return;
  const TCellTextMeasure measure(*this);
  FFitting = true;
  // The bound on FNeeded skips columns added since the last FitColumns.
  for (int c = 0; c < FModel->columnCount() && static_cast<size_t>(c) < FNeeded.size(); ++c) {
    if (static_cast<size_t>(c) < FUserSized.size() && FUserSized[static_cast<size_t>(c)]) continue;
    int& need = FNeeded[static_cast<size_t>(c)];
    for (int r = first; r <= last && need < kWidestNeed; ++r)
      need = std::max(need, measure.Width(FModel->data(FModel->index(r, c)).toString()));
    const int width = std::min(need, FMaxColumnWidth);
    if (width > columnWidth(c)) setColumnWidth(c, width);
  }
  FFitting = false;
  UseFreeWidth();
}

// Free width is the viewport width minus the widths of the visible columns. It is handed out left
// to right, and each column takes at most its need minus its width. For example, with a viewport
// of 1000 and columns of 300 and 200, free is 500. Column 0, with need 450, grows by 150 and
// leaves 350. Column 1, with need 200, stays as it is.
void TDBGrid::UseFreeWidth() {
  // A grid not on screen has no width of its own to spare.
  if (FMaxColumnWidth <= 0 || !isVisible()) return;
  int free = viewport()->width();
  for (int c = 0; c < FModel->columnCount(); ++c)
    if (!isColumnHidden(c)) free -= columnWidth(c);
  FFitting = true;
  // A column held to the most a fitted column takes widens, up to its
  // widest text, into the width the view leaves free.
  for (int c = 0; c < FModel->columnCount() && static_cast<size_t>(c) < FNeeded.size() && free > 0; ++c) {
    if (isColumnHidden(c) || (static_cast<size_t>(c) < FUserSized.size() && FUserSized[static_cast<size_t>(c)]))
      continue;
    const int grow = std::min(free, FNeeded[static_cast<size_t>(c)] - columnWidth(c));
    if (grow <= 0) continue;
    setColumnWidth(c, columnWidth(c) + grow);
    free -= grow;
  }
  FFitting = false;
}

// This only grows columns into width that has become free and never narrows them.
void TDBGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  UseFreeWidth();
}

QString TDBGrid::CutCellText(const QModelIndex& index) const { return ::CutCellText(*this, index); }

bool TDBGrid::viewportEvent(QEvent* event) {
  return ShowCutCellTip(*this, event) || QTableView::viewportEvent(event);
}

// The view commits and closes an open editor when the current index changes, so the index is moved
// away and then back.
void TDBGrid::CommitEdit() {
  if (state() != EditingState) return;
  // Leaving the cell commits its editor.
  QModelIndex current = currentIndex();
  setCurrentIndex(QModelIndex());
  setCurrentIndex(current);
}

void TDBGrid::CancelEdit() {
  if (state() != EditingState) return;
  QModelIndex current = currentIndex();
  reset();  // closes the open editor without committing it
  setCurrentIndex(current);
}

int TDBGrid::CurrentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

// Rows outside 0..rowCount-1 are ignored, which covers the navigator's -1 and one-past-the-end
// requests. The current column is kept, or column 0 when there is none.
void TDBGrid::SelectRow(int row) {
  if (row < 0 || row >= FModel->rowCount()) return;
  int column = currentIndex().isValid() ? currentIndex().column() : 0;
  setCurrentIndex(FModel->index(row, column));
  scrollTo(currentIndex());
}

// Nothing happens without a current row and a model that allows changes; the row is removed only
// after confirmation.
void TDBGrid::DeleteCurrentRecord() {
  int row = CurrentRow();
  if (row < 0 || !FModel->CanModify()) return;
  if (!Prompter().ConfirmDestructive("Delete record?")) return;
  FModel->removeRows(row, 1);
}

// Ctrl+Delete deletes the record only outside cell editing; while a cell is being edited, the key
// goes on to the view.
void TDBGrid::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier && state() != EditingState) {
    DeleteCurrentRecord();
    return;
  }
  QTableView::keyPressEvent(event);
}

namespace {
struct TButtonText {
  const char* Name;
  const char* Text;
  const char* Hint;
};
// The order of this table must match TNavigateBtn: the constructor casts each index to the enum,
// and Button indexes FButtons by the enum's value.
const TButtonText kButtons[] = {
    {"nbFirst", "|<", "First record"},   {"nbPrior", "<", "Prior record"}, {"nbNext", ">", "Next record"},
    {"nbLast", ">|", "Last record"},     {"nbInsert", "+", "Insert record"}, {"nbDelete", "-", "Delete record"},
    {"nbEdit", "^", "Edit record"},      {"nbPost", "\u2713", "Post edit"}, {"nbCancel", "x", "Cancel edit"},
};
}  // namespace

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    auto* b = new QToolButton(this);
    b->setObjectName(kButtons[i].Name);
    b->setText(QString::fromUtf8(kButtons[i].Text));
    b->setToolTip(kButtons[i].Hint);
    b->setAutoRaise(true);
    b->setMinimumWidth(24);
    TNavigateBtn which = static_cast<TNavigateBtn>(i);
    connect(b, &QToolButton::clicked, this, [this, which] { BtnClick(which); });
    layout->addWidget(b);
    FButtons.push_back(b);
  }
  layout->addStretch();
  // With no grid set, every button starts disabled.
  UpdateButtons();
}

// Any change to the model's rows, any reset or any move of the current cell re-enables the
// buttons.
void TDBNavigator::SetGrid(TDBGrid* grid) {
  FGrid = grid;
  if (grid) {
    connect(grid->Model(), &QAbstractItemModel::modelReset, this, &TDBNavigator::UpdateButtons);
    connect(grid->Model(), &QAbstractItemModel::rowsInserted, this, &TDBNavigator::UpdateButtons);
    connect(grid->Model(), &QAbstractItemModel::rowsRemoved, this, &TDBNavigator::UpdateButtons);
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, &TDBNavigator::UpdateButtons);
  }
  UpdateButtons();
}

// A button is visible only when its value appears in the list.
void TDBNavigator::SetVisibleButtons(const std::vector<TNavigateBtn>& buttons) {
  for (size_t i = 0; i < FButtons.size(); ++i)
    FButtons[i]->setVisible(std::find(buttons.begin(), buttons.end(), static_cast<TNavigateBtn>(i)) !=
                            buttons.end());
}

QToolButton* TDBNavigator::Button(TNavigateBtn button) const { return FButtons[static_cast<size_t>(button)]; }

// Next and Last stay enabled on the last row read while the model can fetch more. For example,
// with 10 rows, row 9 current and more to fetch, Next is on. First is also enabled when there is
// no current row (-1). Cancel needs cached updates or an open cell editor.
void TDBNavigator::UpdateButtons() {
  TDataSetModel* m = FGrid ? FGrid->Model() : nullptr;
  int rows = m ? m->rowCount() : 0;
  int row = FGrid ? FGrid->CurrentRow() : -1;
  bool more = m && m->canFetchMore();
  bool editable = m && m->CanModify();
  Button(TNavigateBtn::nbFirst)->setEnabled(rows > 0 && row != 0);
  Button(TNavigateBtn::nbPrior)->setEnabled(rows > 0 && row > 0);
  Button(TNavigateBtn::nbNext)->setEnabled(rows > 0 && (row < rows - 1 || more));
  Button(TNavigateBtn::nbLast)->setEnabled(rows > 0 && (row < rows - 1 || more));
  Button(TNavigateBtn::nbInsert)->setEnabled(editable);
  Button(TNavigateBtn::nbDelete)->setEnabled(editable && row >= 0);
  Button(TNavigateBtn::nbEdit)->setEnabled(editable && row >= 0);
  bool pending = editable && m->Query()->UpdatesPending();
  Button(TNavigateBtn::nbPost)->setEnabled(editable);
  Button(TNavigateBtn::nbCancel)->setEnabled(pending || (FGrid && FGrid->Editing()));
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
  if (!FGrid) return;
  TDataSetModel* m = FGrid->Model();
  int row = FGrid->CurrentRow();
  switch (button) {
    case TNavigateBtn::nbFirst: FGrid->SelectRow(0); break;
    case TNavigateBtn::nbPrior: FGrid->SelectRow(row - 1); break;
    // At the last read row, one fetch runs first so that row + 1 exists.
    case TNavigateBtn::nbNext:
      if (row + 1 >= m->rowCount() && m->canFetchMore()) m->fetchMore();
      FGrid->SelectRow(row + 1);
      break;
    // All remaining rows are fetched before the last one is selected.
    case TNavigateBtn::nbLast:
      while (m->canFetchMore()) m->fetchMore();
      FGrid->SelectRow(m->rowCount() - 1);
      break;
    case TNavigateBtn::nbInsert: FGrid->SelectRow(m->AppendRecord()); break;
    case TNavigateBtn::nbDelete: FGrid->DeleteCurrentRecord(); break;
    case TNavigateBtn::nbEdit:
      if (FGrid->currentIndex().isValid()) FGrid->edit(FGrid->currentIndex());
      break;
    case TNavigateBtn::nbPost: FGrid->CommitEdit(); break;
    case TNavigateBtn::nbCancel: {
      FGrid->CancelEdit();
      // The cached changes of an active query are dropped and the model refreshed, so the rows
      // show the stored data again.
      if (TDacQuery* q = m->Query(); q && q->Active() && q->UpdatesPending()) {
        q->CancelUpdates();
        m->Refresh();
      }
      // The old row is clamped to the new count: row 12 with 10 rows left selects 9, and an empty
      // model gives -1, which SelectRow ignores.
      FGrid->SelectRow(std::min(row, m->rowCount() - 1));
      break;
    }
  }
  // OnClick runs after the navigator's own work, and the buttons are updated last so they reflect
  // anything OnClick changed.
  if (OnClick) OnClick(button);
  UpdateButtons();
}
