#pragma once
// The common row-set behaviour of queries, metadata reads and in-memory
// tables: open and close, field list, and navigation over the records.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dac/DacFields.h"
#include "dac/DacValue.h"

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

class TDacDataSet {
public:
  TDacDataSet();
  virtual ~TDacDataSet();
  TDacDataSet(const TDacDataSet&) = delete;
  TDacDataSet& operator=(const TDacDataSet&) = delete;

  void Open();
  void Close();
  bool Active() const { return FState != TDataSetState::dsInactive; }
  void SetActive(bool active);
  TDataSetState State() const { return FState; }

  // Navigation. After Open the first record is current (Eof when there is
  // none); Next past the last record sets Eof and stays on the last one.
  bool Eof() const { return FEof; }
  bool Bof() const { return FBof; }
  void First();
  void Next();
  void Prior();
  void Last();
  // 1-based number of the current record, 0 when there is none.
  int RecNo() const { return FRecNo; }
  // Records fetched so far (all of them once Eof was reached or after Last);
  // sets that read every record on Open (queries with "FetchAll", metadata)
  // and queries with record counting report the full count from the start.
  virtual int RecordCount() const;
  bool IsEmpty() const { return FRecNo == 0; }

  // A unidirectional set keeps only the current record: Prior, Last and
  // going back to the first record after moving raise EDacError.
  bool UniDirectional() const { return FUniDirectional; }
  void SetUniDirectional(bool v);
  // Records asked of the client per round trip (at least 1).
  int FetchRows() const { return FFetchRows; }
  void SetFetchRows(int n) { FFetchRows = n < 1 ? 1 : n; }

  int FieldCount() const { return static_cast<int>(FFields.size()); }
  TDacField& Fields(int index);  // EListError outside the range
  const TDacField& Fields(int index) const;
  // Names compare without ASCII case; FieldByName raises EDacError
  // "Field 'name' not found" when there is none.
  TDacField* FindField(std::string_view name) const;
  TDacField& FieldByName(std::string_view name) const;
  std::vector<std::string> FieldNames() const;

  // The current record's value of a column (NULL when there is no record).
  const TDacValue& CurrentValue(int index) const;

  // Random access to the records read so far, for views that show many at
  // once. FetchedCount is their number; FetchMore reads up to n more from the
  // source and answers how many came; AllFetched once the source has ended.
  int FetchedCount() const { return static_cast<int>(FRows.size()); }
  int FetchMore(int n);
  bool AllFetched() const { return FSourceDone; }
  // A value of record row (0-based, below FetchedCount); NULL outside.
  const TDacValue& RecordValue(int row, int field) const;
  // Makes record recNo (1-based) current, reading up to it when needed;
  // false when the source has fewer records.
  bool SetRecNo(int recNo);
  // Records inserted minus records deleted since Open.
  int RecordDelta() const { return FRecordDelta; }

  // Cached updates: changes posted while tracking is on are remembered until
  // they are committed (written to the database by a query) or cancelled.
  bool UpdatesPending() const;
  // Whether the buffered record row (0-based) is a change not yet written:
  // 'M' modified, 'I' inserted, ' ' neither.
  char RecordUpdateMark(int row) const;

protected:
  // Describes the columns (SetFieldDefs) and makes the first fetch possible.
  virtual void InternalOpen() = 0;
  virtual void InternalClose() {}
  // The next record of the source; false at its end.
  virtual bool FetchRow(std::vector<TDacValue>& row) = 0;
  // Whether Open reads every record of the source at once.
  virtual bool FetchAllOnOpen() const { return false; }
  void SetFieldDefs(const std::vector<TDacFieldDef>& defs);

  // Record editing, made public by the sets that allow it.
  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  void ClearRecords();  // removes every record, stays open
  friend class TDacField;
  virtual void SetEditValue(int index, const TDacValue& v);
  // Fetches every remaining record into the buffer (buffered sets only).
  void FetchAll();

  // One remembered change. Old holds the values the database has (for a
  // modified or deleted record); an inserted record has none.
  struct TCachedUpdate {
    enum TKind { ukNone, ukModify, ukInsert, ukDelete } Kind = ukNone;
    std::vector<TDacValue> Old;
    size_t DeletedAt = 0;  // the record's place when it was deleted
  };
  // Tracking is chosen while the set is closed.
  void SetTrackUpdates(bool v);
  bool TrackUpdates() const { return FTrackUpdates; }
  const std::vector<TCachedUpdate>& CachedUpdateList() const { return FUpdates; }
  // The current values of each change's record (none for deletions), in the
  // order of CachedUpdateList().
  std::vector<const std::vector<TDacValue>*> CachedUpdateRows() const;
  // Forgets the changes (they are in the database now).
  void CommitCachedUpdates();
  // Puts every record back as it was read: changed values restored, inserted
  // records removed, deleted ones back in their places.
  void CancelCachedUpdates();

private:
  bool FetchInto(size_t pos);
  void CheckActive() const;
  void CheckBrowse() const;
  std::vector<std::unique_ptr<TDacField>> FFields;
  std::vector<std::vector<TDacValue>> FRows;
  std::vector<TDacValue> FEditRow;
  std::vector<TDacValue> FScratch;
  size_t FPos = 0;  // index of the current record in FRows
  int FRecNo = 0;
  bool FEof = true;
  bool FBof = true;
  bool FSourceDone = false;
  bool FUniDirectional = false;
  int FFetchRows = 50;
  int FRecordDelta = 0;
  bool FTrackUpdates = false;
  // With tracking on: per record the index of its entry in FUpdates, or -1.
  std::vector<int> FRowUpdate;
  std::vector<TCachedUpdate> FUpdates;
  TDataSetState FState = TDataSetState::dsInactive;
};
