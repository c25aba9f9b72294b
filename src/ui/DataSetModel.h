#pragma once
// The records of a data set as a table model: rows are read from the
// database as the view scrolls to them, numbers show under their fields'
// display formats, NULL is blank, and a query with cached updates takes
// edits, new records and deletions into its cache.
#include <functional>
#include <string>

#include <QAbstractTableModel>

class TDacDataSet;
class TDacQuery;

class TDataSetModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit TDataSetModel(QObject* parent = nullptr);

  // The set shown (not owned; none shows nothing). Call Refresh after the
  // set was opened, closed, re-run or its cache applied or cancelled.
  TDacDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDacDataSet* dataSet);
  void Refresh();

  // Records read per fetchMore.
  int FetchRows() const { return FFetchRows; }
  void SetFetchRows(int n) { FFetchRows = n < 1 ? 1 : n; }
  // Read-only models refuse edits even where the set takes them.
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v) { FReadOnly = v; }
  // Whether cells can be changed: not read-only, and the set is a query
  // that CanModify.
  bool CanModify() const;
  // The query behind the model, when it is one.
  TDacQuery* Query() const;

  // Where an edit the set refuses is reported (default: the prompter).
  std::function<void(const std::string&)> OnError;

  // A new, empty record after the last one (read to the end first); its row.
  int AppendRecord();
  // Makes the record of row current (reading up to it); false outside.
  bool GoToRow(int row);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
  bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
  void fetchMore(const QModelIndex& parent = QModelIndex()) override;

private:
  bool Active() const;
  void ReportError(const std::string& message) const;
  void SyncRows();  // rows the set read itself (by moving on) become visible
  TDacDataSet* FDataSet = nullptr;
  int FRows = 0;  // rows the view knows of
  int FFetchRows = 50;
  bool FReadOnly = false;
};
