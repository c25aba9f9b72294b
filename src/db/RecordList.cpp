#include "db/RecordList.h"

#include "app/SysUtils.h"

void TRecordList::NewRecord() {
  ++FIndex;
  if (FIndex >= static_cast<int>(FRecords.size())) FRecords.emplace_back();
  ResetRecord();
}

void TRecordList::ResetRecord() {
  auto& record = FRecords[static_cast<size_t>(FIndex)];
  record.resize(static_cast<size_t>(FFieldCount));
  for (auto& value : record) value.clear();
}

void TRecordList::SetValue(int fieldIndex, const std::string& value) {
  if (FIndex < 0 || FIndex >= static_cast<int>(FRecords.size()))
    throw EListError("TRecordList RecordIndex out of range");
  auto& record = FRecords[static_cast<size_t>(FIndex)];
  if (fieldIndex < 0 || fieldIndex >= static_cast<int>(record.size()))
    throw EListError("TRecordList FieldIndex out of range");
  record[static_cast<size_t>(fieldIndex)] = value;
}

const std::vector<std::string>& TRecordList::GetRecord(int recordIndex) const {
  if (recordIndex < 0 || recordIndex >= static_cast<int>(FRecords.size()))
    throw EListError("TRecordList RecordIndex out of range");
  return FRecords[static_cast<size_t>(recordIndex)];
}

const std::string& TRecordList::GetValue(int recordIndex, int fieldIndex) const {
  const auto& record = GetRecord(recordIndex);
  if (fieldIndex < 0 || fieldIndex >= static_cast<int>(record.size()))
    throw EListError("TRecordList FieldIndex out of range");
  return record[static_cast<size_t>(fieldIndex)];
}
