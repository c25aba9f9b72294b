#pragma once
// The rows of one batch as texts, kept for a replay row by row. Records are
// kept and reused across batches, so a steady load allocates nothing per row.
#include <string>
#include <vector>

class TRecordList {
public:
  void SetFieldCount(int n) { FFieldCount = n; }
  int FieldCount() const { return FFieldCount; }
  // A new current record of empty texts.
  void NewRecord();
  // Empties the current record again (a row given up before it was ended).
  void ResetRecord();
  // Forgets the current record (a row given up that no later row takes over).
  void DropRecord() {
    if (FIndex >= 0) --FIndex;
  }
  void SetValue(int fieldIndex, const std::string& value);
  const std::string& GetValue(int recordIndex, int fieldIndex) const;
  const std::vector<std::string>& GetRecord(int recordIndex) const;
  int Count() const { return FIndex + 1; }
  // Forgets the records (their storage is kept for reuse).
  void Clear() { FIndex = -1; }

private:
  int FIndex = -1;
  int FFieldCount = 0;
  std::vector<std::vector<std::string>> FRecords;
};
