/*
 * Record set that keeps its rows in memory and reads them from the record source only as far as
 * navigation needs (InternalOpen, FetchRow and InternalClose). The cursor is FPos, the 0-based row
 * index, together with FRecNo, Bof and Eof; FRecNo is 0 when there is no current record. Append
 * and Edit fill the FEditRow buffer, and Post writes it into FRows. With update tracking on,
 * FRowUpdate holds one entry per row: the index of that row's entry in FUpdates, or -1. These
 * entries keep old values, so the changes can be written later, committed, or undone by
 * CancelCachedUpdates. FRecordDelta counts inserts minus deletes.
 */
#include "dac/DacDataSet.h"

#include <algorithm>

#include "app/SysUtils.h"
#include "dac/DacError.h"

namespace {
// Shared default value, so that value lookups can return a reference even when there is no row or
// the index is out of range.
const TDacValue& NullValue() {
  static const TDacValue v;
  return v;
}
}  // namespace

TDacDataSet::TDacDataSet() = default;
TDacDataSet::~TDacDataSet() = default;

void TDacDataSet::SetActive(bool active) {
  if (active) Open();
  else Close();
}

void TDacDataSet::Open() {
  if (Active()) return;
  FRows.clear();
  FRowUpdate.clear();
  FUpdates.clear();
  FRecordDelta = 0;
  FEditRow.clear();
  FPos = 0;
  FRecNo = 0;
  FEof = FBof = true;
  FSourceDone = false;
  InternalOpen();
  FState = TDataSetState::dsBrowse;
  try {
    // Fetching row 0 decides the start: record 1, or an empty set with FRecNo 0 and both Bof and
    // Eof true.
    if (FetchInto(0)) {
      FRecNo = 1;
      FEof = false;
    }
    if (FetchAllOnOpen()) FetchAll();
  } catch (...) {
    // Close puts the state back and calls InternalClose, so a failed first fetch leaves the
    // dataset inactive and rethrows.
    Close();
    throw;
  }
}

void TDacDataSet::Close() {
  if (!Active()) {
    // InternalClose runs even when the dataset is already inactive.
    InternalClose();
    return;
  }
  FState = TDataSetState::dsInactive;
  FRows.clear();
  FRowUpdate.clear();
  FUpdates.clear();
  FRecordDelta = 0;
  FEditRow.clear();
  FPos = 0;
  FRecNo = 0;
  FEof = FBof = true;
  InternalClose();
}

void TDacDataSet::SetUniDirectional(bool v) {
  if (Active() && v != FUniDirectional) throw EDacError("Cannot change the direction of an open dataset");
  FUniDirectional = v;
}

void TDacDataSet::SetFieldDefs(const std::vector<TDacFieldDef>& defs) {
  FFields.clear();
  FFields.reserve(defs.size());
  for (size_t i = 0; i < defs.size(); ++i)
    FFields.push_back(std::make_unique<TDacField>(this, static_cast<int>(i), defs[i]));
}

void TDacDataSet::CheckActive() const {
  if (!Active()) throw EDacError("Cannot perform this operation on a closed dataset");
}

void TDacDataSet::CheckBrowse() const {
  CheckActive();
  if (FState != TDataSetState::dsBrowse) throw EDacError("Dataset is in edit or insert mode");
}

// Fetches rows in order until index pos is cached, and returns false if the source ends first. For
// example, with 3 rows cached, pos 5 fetches rows 3, 4 and 5. FSourceDone keeps an ended source
// from being asked again.
bool TDacDataSet::FetchInto(size_t pos) {
  if (FUniDirectional) {
    // One record slot; the scratch row takes the next record so that the
    // current one stays intact when the source has ended.
    if (FSourceDone) return false;
    if (FetchRow(FScratch)) {
      FScratch.resize(FFields.size());
      if (FRows.empty()) FRows.emplace_back();
      FRows[0].swap(FScratch);
      return true;
    }
    FSourceDone = true;
    return false;
  }
  while (FRows.size() <= pos) {
    if (FSourceDone) return false;
    FRows.emplace_back();
    if (!FetchRow(FRows.back())) {
      FRows.pop_back();
      FSourceDone = true;
      return false;
    }
    // Resizing to the field count lets values be looked up by field number. FRowUpdate grows in
    // step with FRows, and -1 marks a row with no cached change.
    FRows.back().resize(FFields.size());
    if (FTrackUpdates) FRowUpdate.push_back(-1);
  }
  return true;
}

void TDacDataSet::FetchAll() {
  if (FUniDirectional) return;
  while (FetchInto(FRows.size())) {
  }
}

void TDacDataSet::First() {
  CheckBrowse();
  if (FUniDirectional) {
    // Rows already read are not kept in this mode, so First is allowed only while the cursor is
    // still on record 1.
    if (FRecNo > 1) throw EDacError("Operation not allowed on a unidirectional dataset");
    FBof = true;
    return;
  }
  if (FRows.empty()) return;
  FPos = 0;
  FRecNo = 1;
  FEof = false;
  FBof = true;
}

void TDacDataSet::Next() {
  CheckBrowse();
  if (FEof) return;
  // In unidirectional mode slot 0 is reused, because FetchInto has swapped the new record into it.
  size_t next = FUniDirectional ? 0 : FPos + 1;
  if (FetchInto(next)) {
    FPos = next;
    ++FRecNo;
    FBof = false;
  } else {
    // At the end of the source the cursor stays on the last record, so Eof is set only by the call
    // that fails.
    FEof = true;
  }
}

void TDacDataSet::Prior() {
  CheckBrowse();
  if (FUniDirectional) throw EDacError("Operation not allowed on a unidirectional dataset");
  if (FRecNo <= 1) {
    FBof = true;
    return;
  }
  --FPos;
  --FRecNo;
  FEof = false;
}

void TDacDataSet::Last() {
  CheckBrowse();
  if (FUniDirectional) throw EDacError("Operation not allowed on a unidirectional dataset");
  FetchAll();
  if (FRows.empty()) return;
  FPos = FRows.size() - 1;
  FRecNo = static_cast<int>(FRows.size());
  FEof = true;
  // Unlike Next, Last sets Eof at once. Bof stays true when there is only one row.
  FBof = FRows.size() == 1;
}

int TDacDataSet::RecordCount() const {
  if (!Active()) return 0;
  // In unidirectional mode the count is the number of records passed so far.
  return FUniDirectional ? FRecNo : static_cast<int>(FRows.size());
}

TDacField& TDacDataSet::Fields(int index) {
  if (index < 0 || index >= FieldCount()) throw EListError(Format("Field index out of range (%d)", index));
  return *FFields[static_cast<size_t>(index)];
}

const TDacField& TDacDataSet::Fields(int index) const { return const_cast<TDacDataSet*>(this)->Fields(index); }

TDacField* TDacDataSet::FindField(std::string_view name) const {
  for (auto& f : FFields)
    if (SameText(f->FieldName(), name)) return f.get();
  return nullptr;
}

TDacField& TDacDataSet::FieldByName(std::string_view name) const {
  TDacField* f = FindField(name);
  if (!f) throw EDacError(Format("Field '%s' not found", std::string(name)));
  return *f;
}

std::vector<std::string> TDacDataSet::FieldNames() const {
  std::vector<std::string> r;
  for (auto& f : FFields) r.push_back(f->FieldName());
  return r;
}

const TDacValue& TDacDataSet::CurrentValue(int index) const {
  // While editing or inserting, fields show the buffer rather than the stored row.
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) {
    if (index >= 0 && static_cast<size_t>(index) < FEditRow.size()) return FEditRow[static_cast<size_t>(index)];
    return NullValue();
  }
  if (FRecNo == 0 || FPos >= FRows.size()) return NullValue();
  const auto& row = FRows[FPos];
  if (index < 0 || static_cast<size_t>(index) >= row.size()) return NullValue();
  return row[static_cast<size_t>(index)];
}

void TDacDataSet::SetEditValue(int index, const TDacValue& v) {
  if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
    throw EDacError("Dataset not in edit or insert mode");
  TDacField& f = Fields(index);
  // The value is converted to the field's type. Fields raises for a bad index before the buffer is
  // touched.
  FEditRow[static_cast<size_t>(index)] = ConvertDacValue(v, f.DataType());
}

void TDacDataSet::Append() {
  CheckBrowse();
  // The new record exists only in the buffer until Post; Cancel drops it.
  FEditRow.assign(FFields.size(), TDacValue());
  FState = TDataSetState::dsInsert;
}

void TDacDataSet::Edit() {
  CheckBrowse();
  if (FRecNo == 0) throw EDacError("Cannot edit: the dataset is empty");
  FEditRow = FRows[FPos];
  FState = TDataSetState::dsEdit;
}

void TDacDataSet::Post() {
  CheckActive();
  if (FState == TDataSetState::dsInsert) {
    // All source rows are fetched first, so inserted rows always follow them. CancelCachedUpdates
    // relies on this order.
    FetchAll();
    FRows.push_back(std::move(FEditRow));
    if (FTrackUpdates) {
      FRowUpdate.push_back(static_cast<int>(FUpdates.size()));
      FUpdates.push_back({TCachedUpdate::ukInsert, {}, 0});
    }
    ++FRecordDelta;
    FPos = FRows.size() - 1;
    FRecNo = static_cast<int>(FRows.size());
    FEof = false;
    FBof = FRows.size() == 1;
  } else if (FState == TDataSetState::dsEdit) {
    // A modify entry is made only on the first real change to a row, so Old keeps the values from
    // before every edit. Inserted rows, or rows already modified, keep their existing entry.
    if (FTrackUpdates && FRowUpdate[FPos] < 0 && FEditRow != FRows[FPos]) {
      FRowUpdate[FPos] = static_cast<int>(FUpdates.size());
      FUpdates.push_back({TCachedUpdate::ukModify, FRows[FPos], 0});
    }
    FRows[FPos] = std::move(FEditRow);
  }
  FEditRow.clear();
  FState = TDataSetState::dsBrowse;
}

void TDacDataSet::Cancel() {
  if (!Active()) return;
  FEditRow.clear();
  FState = TDataSetState::dsBrowse;
}

void TDacDataSet::Delete() {
  CheckBrowse();
  if (FUniDirectional) throw EDacError("Operation not allowed on a unidirectional dataset");
  if (FRecNo == 0) throw EDacError("Cannot delete: the dataset is empty");
  if (FTrackUpdates) {
    int entry = FRowUpdate[FPos];
    if (entry < 0) {
      // For a row with no change yet, the entry keeps its values and position so that cancelling
      // can put the row back.
      FUpdates.push_back({TCachedUpdate::ukDelete, FRows[FPos], FPos});
    } else if (FUpdates[static_cast<size_t>(entry)].Kind == TCachedUpdate::ukModify) {
      // Deleted after a change: the database still has the old values.
      TCachedUpdate& u = FUpdates[static_cast<size_t>(entry)];
      u.Kind = TCachedUpdate::ukNone;
      // The entry for the change is neutralised, and the delete carries the values from before the
      // change.
      FUpdates.push_back({TCachedUpdate::ukDelete, std::move(u.Old), FPos});
    } else {
      FUpdates[static_cast<size_t>(entry)].Kind = TCachedUpdate::ukNone;  // never written
    }
    // This keeps FRowUpdate aligned with FRows.
    FRowUpdate.erase(FRowUpdate.begin() + static_cast<std::ptrdiff_t>(FPos));
  }
  --FRecordDelta;
  FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(FPos));
  // If the only cached row is deleted, the next source row is tried; if there is none, the set is
  // empty.
  if (FRows.empty() && !FetchInto(0)) {
    FPos = 0;
    FRecNo = 0;
    FEof = FBof = true;
    return;
  }
  // Deleting the last cached row moves to the next source row at the same record number. If there
  // is none, the cursor goes to the new last row: with 3 rows and FPos 2, it moves to FPos 1 and
  // FRecNo 2.
  if (FPos >= FRows.size() && !FetchInto(FPos)) {
    FPos = FRows.size() - 1;
    FRecNo = static_cast<int>(FRows.size());
  }
}

void TDacDataSet::ClearRecords() {
  CheckActive();
  FRows.clear();
  FRowUpdate.clear();
  FUpdates.clear();
  FEditRow.clear();
  FPos = 0;
  FRecNo = 0;
  FEof = FBof = true;
  // Marking the source done stops any further rows from being read after the clear.
  FSourceDone = true;
  FState = TDataSetState::dsBrowse;
}

int TDacDataSet::FetchMore(int n) {
  CheckActive();
  if (FUniDirectional) return 0;
  int got = 0;
  while (got < n && FetchInto(FRows.size())) ++got;
  // If rows appear in a set that was empty, the cursor moves to record 1.
  if (got > 0 && FRecNo == 0) {
    FPos = 0;
    FRecNo = 1;
    FEof = false;
    FBof = true;
  }
  return got;
}

const TDacValue& TDacDataSet::RecordValue(int row, int field) const {
  // Reads any cached row without moving the cursor. Unidirectional sets always give the null
  // value.
  if (FUniDirectional || row < 0 || static_cast<size_t>(row) >= FRows.size()) return NullValue();
  const auto& r = FRows[static_cast<size_t>(row)];
  if (field < 0 || static_cast<size_t>(field) >= r.size()) return NullValue();
  return r[static_cast<size_t>(field)];
}

bool TDacDataSet::SetRecNo(int recNo) {
  CheckBrowse();
  if (recNo < 1) return false;
  if (FUniDirectional) throw EDacError("Operation not allowed on a unidirectional dataset");
  // A record number past the end returns false and leaves the cursor where it was.
  if (!FetchInto(static_cast<size_t>(recNo - 1))) return false;
  FPos = static_cast<size_t>(recNo - 1);
  FRecNo = recNo;
  FBof = recNo == 1;
  FEof = false;
  return true;
}

// Entries neutralised by Delete do not count as pending.
bool TDacDataSet::UpdatesPending() const {
  for (const auto& u : FUpdates)
    if (u.Kind != TCachedUpdate::ukNone) return true;
  return false;
}

void TDacDataSet::SetTrackUpdates(bool v) {
  if (v == FTrackUpdates) return;
  if (Active()) throw EDacError("Cannot change cached updates of an open dataset");
  FTrackUpdates = v;
}

std::vector<const std::vector<TDacValue>*> TDacDataSet::CachedUpdateRows() const {
  // The result is indexed like FUpdates and points at the current values of rows that still exist.
  // Delete entries stay null, because their values are held in Old.
  std::vector<const std::vector<TDacValue>*> rows(FUpdates.size(), nullptr);
  for (size_t i = 0; i < FRowUpdate.size(); ++i)
    if (FRowUpdate[i] >= 0) rows[static_cast<size_t>(FRowUpdate[i])] = &FRows[i];
  return rows;
}

void TDacDataSet::CommitCachedUpdates() {
  // The current row values become the new baseline, with no entries left.
  FUpdates.clear();
  std::fill(FRowUpdate.begin(), FRowUpdate.end(), -1);
}

void TDacDataSet::CancelCachedUpdates() {
  if (!Active()) return;
  Cancel();
  // Inserted records sit after every record read from the source, so taking
  // them out moves no other record; deletions are then undone last first.
  std::vector<std::vector<TDacValue>> kept;
  std::vector<int> keptUpdate;
  kept.reserve(FRows.size());
  for (size_t i = 0; i < FRows.size(); ++i) {
    int entry = FRowUpdate[i];
    if (entry >= 0) {
      TCachedUpdate& u = FUpdates[static_cast<size_t>(entry)];
      if (u.Kind == TCachedUpdate::ukInsert) {
        --FRecordDelta;
        continue;
      }
      // A modified row gets back the values it had before its first edit.
      if (u.Kind == TCachedUpdate::ukModify) FRows[i] = std::move(u.Old);
    }
    kept.push_back(std::move(FRows[i]));
    keptUpdate.push_back(-1);
  }
  // Deletions are undone newest first, each at its recorded position, limited to the current size.
  // Rows A B C with B deleted at 1 and then C at 1 leave A; C goes back in at 1, then B at 1,
  // giving A B C.
  for (size_t k = FUpdates.size(); k-- > 0;) {
    TCachedUpdate& u = FUpdates[k];
    if (u.Kind != TCachedUpdate::ukDelete) continue;
    size_t at = std::min(u.DeletedAt, kept.size());
    kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(at), std::move(u.Old));
    keptUpdate.insert(keptUpdate.begin() + static_cast<std::ptrdiff_t>(at), -1);
    ++FRecordDelta;
  }
  FRows.swap(kept);
  FRowUpdate.swap(keptUpdate);
  FUpdates.clear();
  if (FRows.empty()) {
    FPos = 0;
    FRecNo = 0;
    FEof = FBof = true;
  } else {
    // The cursor keeps its index, or moves to the last row if that index is gone.
    FPos = std::min(FPos, FRows.size() - 1);
    FRecNo = static_cast<int>(FPos) + 1;
    FEof = false;
    FBof = FPos == 0;
  }
}

char TDacDataSet::RecordUpdateMark(int row) const {
  // A row with no entry gets a blank, an insert gets 'I', and any other entry gets 'M'. Rows that
  // still exist have no neutralised entries, so 'M' here always means a modified row.
  if (row < 0 || static_cast<size_t>(row) >= FRowUpdate.size() || FRowUpdate[static_cast<size_t>(row)] < 0) return ' ';
  return FUpdates[static_cast<size_t>(FRowUpdate[static_cast<size_t>(row)])].Kind == TCachedUpdate::ukInsert ? 'I' : 'M';
}
