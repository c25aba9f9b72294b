/*
 * Shows a data set's records as a Qt table: FRows counts the rows the view knows of, and SyncRows
 * matches it to the set's fetched count after any call that may read or drop records. Cell edits,
 * appends and deletions go only through a TDacQuery that CanModify. Each of them runs Edit or
 * Append, then Post, and cancels the record when the set throws. Errors go to OnError, or to the
 * prompter when none is set.
 */
#include "ui/DataSetModel.h"

#include <QBrush>
#include <QColor>

#include <exception>

#include "app/DBTypes.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacDataSet.h"
#include "dac/DacQuery.h"
#include "ui/Prompter.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void TDataSetModel::SetDataSet(TDacDataSet* dataSet) {
  FDataSet = dataSet;
  Refresh();
}

void TDataSetModel::Refresh() {
  beginResetModel();
  // A reset rather than inserts, since a reopened or re-run set may share nothing with the rows
  // shown before.
  FRows = Active() ? FDataSet->FetchedCount() : 0;
  endResetModel();
}

bool TDataSetModel::Active() const { return FDataSet && FDataSet->Active(); }

TDacQuery* TDataSetModel::Query() const { return dynamic_cast<TDacQuery*>(FDataSet); }

bool TDataSetModel::CanModify() const {
  TDacQuery* q = Query();
  return !FReadOnly && q && q->CanModify();
}

void TDataSetModel::ReportError(const std::string& message) const {
  if (OnError) OnError(message);
  else Prompter().ShowMessage(message);
}

// Announces only the difference: with FRows 50 and 70 fetched, rows 50 to 69 are inserted; with 30
// fetched, rows 30 to 49 are removed.
void TDataSetModel::SyncRows() {
  int n = Active() ? FDataSet->FetchedCount() : 0;
  if (n > FRows) {
    beginInsertRows(QModelIndex(), FRows, n - 1);
    FRows = n;
    endInsertRows();
  } else if (n < FRows) {
    beginRemoveRows(QModelIndex(), n, FRows - 1);
    FRows = n;
    endRemoveRows();
  }
}

bool TDataSetModel::GoToRow(int row) {
  if (!Active() || row < 0) return false;
  // Record numbers start at 1, so row 0 is record 1; moving there may read more records, hence the
  // SyncRows that follows.
  bool ok = FDataSet->SetRecNo(row + 1);
  SyncRows();
  return ok;
}

int TDataSetModel::AppendRecord() {
  TDacQuery* q = Query();
  if (!q || !CanModify()) {
    ReportError("The records of this query cannot be changed.");
    return -1;
  }
  try {
    q->Append();
    // Posted at once, so the new record is empty; on failure Cancel drops it, and the rows are
    // still synced because the append may have read to the end.
    q->Post();
  } catch (const std::exception& e) {
    q->Cancel();
    SyncRows();
    ReportError(e.what());
    return -1;
  }
  SyncRows();
  // The record number turned back into a row, counted from 0.
  return q->RecNo() - 1;
}

int TDataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRows; }

int TDataSetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !Active() ? 0 : FDataSet->FieldCount();
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !Active() || index.row() >= FRows || index.column() >= FDataSet->FieldCount())
    return {};
  const TDacField& f = FDataSet->Fields(index.column());
  // The NULL test is made once for every role, so each role shows a NULL cell the same way.
  const bool null = FDataSet->RecordValue(index.row(), index.column()).IsNull();
  switch (role) {
    // NULL is told from an empty text: named, greyed.
    case Qt::DisplayRole:
      return null ? QStringLiteral("NULL") : Q(f.DisplayTextOf(FDataSet->RecordValue(index.row(), index.column())));
    case Qt::ForegroundRole:
      if (null) return QVariant::fromValue(QBrush(QColor(Qt::gray)));
      return {};
    // The editor gets TextOf, not the display text, and setData compares the edited text with
    // TextOf, so opening and closing an editor changes nothing.
    case Qt::EditRole: return Q(f.TextOf(FDataSet->RecordValue(index.row(), index.column())));
    case Qt::TextAlignmentRole:
      if (IsNumericFieldType(f.DataType()) || f.DataType() == ftFMTBcd)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default: return {};
  }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || !Active()) return {};
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= FDataSet->FieldCount()) return {};
    return Q(FDataSet->Fields(section).FieldName());
  }
  // A change not yet written carries a star beside its number.
  char mark = FDataSet->RecordUpdateMark(section);
  // For example, section 4 with a mark other than a blank reads "5 *".
  return QString::number(section + 1) + (mark == ' ' ? QString() : QStringLiteral(" *"));
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  // Editability is decided for the whole model, never per column.
  if (index.isValid() && CanModify()) f |= Qt::ItemIsEditable;
  return f;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || !Active() || index.row() >= FRows) return false;
  TDacQuery* q = Query();
  if (!q || !CanModify()) return false;
  TDacField& f = q->Fields(index.column());
  const TDacValue& old = q->RecordValue(index.row(), index.column());
  std::string text = value.toString().toStdString();
  // Returning true without Edit keeps an untouched cell out of the cache, so its row gets no star.
  if (text == f.TextOf(old)) return true;  // left as it was: nothing to write
  try {
    // Edit and Post act on the current record, so the row is made current first.
    if (!GoToRow(index.row())) return false;
    q->Edit();
    // An empty cell of a text field holds an empty text; elsewhere it is NULL.
    if (text.empty() && !IsStringFieldType(f.DataType()) && !IsMemoFieldType(f.DataType())) f.Clear();
    else f.SetAsString(text);
    q->Post();
  } catch (const std::exception& e) {
    q->Cancel();
    ReportError(e.what());
    return false;
  }
  // The whole row and its vertical header are refreshed, so the row's star appears.
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
  emit headerDataChanged(Qt::Vertical, index.row(), index.row());
  return true;
}

bool TDataSetModel::removeRows(int row, int count, const QModelIndex& parent) {
  TDacQuery* q = Query();
  // With FRows 5, row 3 with count 2 is taken; row 4 with count 2 is refused, since 4 + 2 > 5.
  if (parent.isValid() || !q || !CanModify() || row < 0 || count < 1 || row + count > FRows) return false;
  for (int i = 0; i < count; ++i) {
    try {
      // Every pass deletes at the same row, because the record after it moves into that row;
      // deleting rows 2 and 3 deletes record 3 twice.
      if (!q->SetRecNo(row + 1)) return false;
      q->Delete();
    } catch (const std::exception& e) {
      SyncRows();
      ReportError(e.what());
      return false;
    }
    beginRemoveRows(QModelIndex(), row, row);
    --FRows;
    endRemoveRows();
    SyncRows();  // deleting may read the next record
  }
  return true;
}

bool TDataSetModel::canFetchMore(const QModelIndex& parent) const {
  // While a statement of the connection waits for a lock, the view repaints
  // but reads no rows: the connection is inside its call.
  if (InDacLockWait()) return false;
  // A unidirectional set, or one read to its end, is not fetched further by the model.
  return !parent.isValid() && Active() && !FDataSet->UniDirectional() && !FDataSet->AllFetched();
}

void TDataSetModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  try {
    FDataSet->FetchMore(FFetchRows);
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
  // Synced even after an error, so the rows read before the failure still show.
  SyncRows();
}
