#include "db/RecordList.h"

#include <algorithm>

#include "app/SysUtils.h"

void TRecordList::CheckRecord(int recordIndex) const {
  if (recordIndex < 0 || recordIndex >= Count()) throw EListError("TRecordList RecordIndex out of range");
}

void TRecordList::NewRecord(int rowNumber) {
  FRows.push_back(rowNumber);
  FSlots.resize(FRows.size() * static_cast<size_t>(FFieldCount));
}

void TRecordList::ResetRecord() {
  CheckRecord(Count() - 1);
  const size_t first = (FRows.size() - 1) * static_cast<size_t>(FFieldCount);
  std::fill(FSlots.begin() + static_cast<std::ptrdiff_t>(first), FSlots.end(), TSlot{});
}

void TRecordList::DropRecord() {
  if (FRows.empty()) return;
  FRows.pop_back();
  FSlots.resize(FRows.size() * static_cast<size_t>(FFieldCount));
}

void TRecordList::SetValue(int fieldIndex, std::string_view value) {
  CheckRecord(Count() - 1);
  if (fieldIndex < 0 || fieldIndex >= FFieldCount) throw EListError("TRecordList FieldIndex out of range");
  // Texts past 4 GB cannot be told apart: a list never holds that much (its
  // owner writes the rows out long before).
  if (FText.size() + value.size() > UINT32_MAX) throw EListError("TRecordList is full");
  TSlot& slot = FSlots[(FRows.size() - 1) * static_cast<size_t>(FFieldCount) + static_cast<size_t>(fieldIndex)];
  slot.Start = static_cast<uint32_t>(FText.size());
  slot.Size = static_cast<uint32_t>(value.size());
  FText.append(value);
}

std::string_view TRecordList::GetValue(int recordIndex, int fieldIndex) const {
  CheckRecord(recordIndex);
  if (fieldIndex < 0 || fieldIndex >= FFieldCount) throw EListError("TRecordList FieldIndex out of range");
  const TSlot& slot = FSlots[static_cast<size_t>(recordIndex) * static_cast<size_t>(FFieldCount) +
                             static_cast<size_t>(fieldIndex)];
  return std::string_view(FText).substr(slot.Start, slot.Size);
}

int TRecordList::RowNumber(int recordIndex) const {
  CheckRecord(recordIndex);
  return FRows[static_cast<size_t>(recordIndex)];
}

void TRecordList::SetRowNumber(int recordIndex, int rowNumber) {
  CheckRecord(recordIndex);
  FRows[static_cast<size_t>(recordIndex)] = rowNumber;
}

void TRecordList::Append(const TRecordList& other) {
  if (other.FFieldCount != FFieldCount) {
    for (int r = 0; r < other.Count(); ++r) {
      NewRecord(other.RowNumber(r));
      for (int c = 0; c < FFieldCount && c < other.FieldCount(); ++c) SetValue(c, other.GetValue(r, c));
    }
    return;
  }
  // Of the same shape: the texts in one piece, the slots moved along.
  if (FText.size() + other.FText.size() > UINT32_MAX) throw EListError("TRecordList is full");
  const auto base = static_cast<uint32_t>(FText.size());
  FText.append(other.FText);
  const size_t first = FSlots.size();
  FSlots.insert(FSlots.end(), other.FSlots.begin(), other.FSlots.end());
  for (size_t i = first; i < FSlots.size(); ++i) FSlots[i].Start += base;
  FRows.insert(FRows.end(), other.FRows.begin(), other.FRows.end());
}

void TRecordList::Clear() {
  FText.clear();
  FSlots.clear();
  FRows.clear();
}

void TRecordList::DropFirst(int n) {
  if (n <= 0) return;
  if (n >= Count()) {
    Clear();
    return;
  }
  TRecordList rest;
  rest.SetFieldCount(FFieldCount);
  for (int r = n; r < Count(); ++r) {
    rest.NewRecord(RowNumber(r));
    for (int c = 0; c < FFieldCount; ++c) rest.SetValue(c, GetValue(r, c));
  }
  // The kept records are few (at most a batch): copying them back keeps
  // this list's storage for reuse.
  Clear();
  Append(rest);
}
