#include "db/RecordList.h"

#include <algorithm>

#include "app/SysUtils.h"

void TRecordList::CheckRecord(int recordIndex) const {
  if (recordIndex < 0 || recordIndex >= Count())
    throw EListError("The held rows have no row " + IntToStr(recordIndex) + ".");
}

void TRecordList::NewRecord(int rowNumber) {
  FRecords.push_back({rowNumber, static_cast<uint32_t>(FText.size())});
  FSlots.resize(FRecords.size() * static_cast<size_t>(FFieldCount));
}

void TRecordList::ResetRecord() {
  CheckRecord(Count() - 1);
  const size_t first = (FRecords.size() - 1) * static_cast<size_t>(FFieldCount);
  std::fill(FSlots.begin() + static_cast<std::ptrdiff_t>(first), FSlots.end(), TSlot{});
  FText.resize(FRecords.back().Text);
}

void TRecordList::DropRecord() {
  if (FRecords.empty()) return;
  FText.resize(FRecords.back().Text);
  FRecords.pop_back();
  FSlots.resize(FRecords.size() * static_cast<size_t>(FFieldCount));
}

void TRecordList::SetValue(int fieldIndex, std::string_view value) {
  CheckRecord(Count() - 1);
  if (fieldIndex < 0 || fieldIndex >= FFieldCount)
    throw EListError("The held rows have no field " + IntToStr(fieldIndex) + ".");
  // Texts past 4 GB cannot be told apart: the owner writes its rows out
  // long before, and stops holding a row that does not fit.
  if (!Takes(value.size())) throw EListError("The rows held to be written together pass 4 GB of text.");
  TSlot& slot = FSlots[(FRecords.size() - 1) * static_cast<size_t>(FFieldCount) + static_cast<size_t>(fieldIndex)];
  slot.Start = static_cast<uint32_t>(FText.size());
  slot.Size = static_cast<uint32_t>(value.size());
  FText.append(value);
}

std::string_view TRecordList::GetValue(int recordIndex, int fieldIndex) const {
  CheckRecord(recordIndex);
  if (fieldIndex < 0 || fieldIndex >= FFieldCount)
    throw EListError("The held rows have no field " + IntToStr(fieldIndex) + ".");
  const TSlot& slot = FSlots[static_cast<size_t>(recordIndex) * static_cast<size_t>(FFieldCount) +
                             static_cast<size_t>(fieldIndex)];
  return std::string_view(FText).substr(slot.Start, slot.Size);
}

int TRecordList::RowNumber(int recordIndex) const {
  CheckRecord(recordIndex);
  return FRecords[static_cast<size_t>(recordIndex)].Row;
}

void TRecordList::SetRowNumber(int recordIndex, int rowNumber) {
  CheckRecord(recordIndex);
  FRecords[static_cast<size_t>(recordIndex)].Row = rowNumber;
}

void TRecordList::AppendRecord(const TRecordList& other, int recordIndex) {
  if (FFieldCount == 0) FFieldCount = other.FFieldCount;
  NewRecord(other.RowNumber(recordIndex));
  for (int c = 0; c < FFieldCount && c < other.FieldCount(); ++c) SetValue(c, other.GetValue(recordIndex, c));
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
  if (!Takes(other.FText.size())) throw EListError("The rows held to be written together pass 4 GB of text.");
  const auto base = static_cast<uint32_t>(FText.size());
  FText.append(other.FText);
  const size_t first = FSlots.size();
  FSlots.insert(FSlots.end(), other.FSlots.begin(), other.FSlots.end());
  for (size_t i = first; i < FSlots.size(); ++i) FSlots[i].Start += base;
  const size_t firstRecord = FRecords.size();
  FRecords.insert(FRecords.end(), other.FRecords.begin(), other.FRecords.end());
  for (size_t i = firstRecord; i < FRecords.size(); ++i) FRecords[i].Text += base;
}

void TRecordList::Clear() {
  FText.clear();
  FSlots.clear();
  FRecords.clear();
}
