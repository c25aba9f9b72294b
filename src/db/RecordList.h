#pragma once
// Rows as texts, kept to be written again: the rows of a batch for a replay
// row by row, and the rows of a transaction until it committed. All texts
// share one buffer that is kept and reused, so a steady load allocates
// nothing per row or value.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TRecordList {
public:
  void SetFieldCount(int n) { FFieldCount = n; }
  int FieldCount() const { return FFieldCount; }
  // A new current record of empty texts; rowNumber is the row's place in the load.
  void NewRecord(int rowNumber = 0);
  // Empties the current record again (a row given up before it was ended);
  // its texts are given back.
  void ResetRecord();
  // Forgets the current record (a row given up that no later row takes over)
  // and gives its texts back.
  void DropRecord();
  // Whether a value of this size can still be set: a list holds at most 4 GB of text.
  bool Takes(size_t size) const { return FText.size() + size <= MaxText; }
  // EListError when the value cannot be taken.
  void SetValue(int fieldIndex, std::string_view value);
  std::string_view GetValue(int recordIndex, int fieldIndex) const;
  int RowNumber(int recordIndex) const;
  void SetRowNumber(int recordIndex, int rowNumber);
  int Count() const { return static_cast<int>(FRecords.size()); }
  // Bytes of text held.
  size_t TextSize() const { return FText.size(); }
  // Adds copies of the other list's records.
  void Append(const TRecordList& other);
  // Adds a copy of one record of the other list.
  void AppendRecord(const TRecordList& other, int recordIndex);
  // Forgets the records (the storage is kept for reuse).
  void Clear();

private:
  // Texts are told apart by 32-bit places.
  static constexpr size_t MaxText = UINT32_MAX;
  void CheckRecord(int recordIndex) const;
  struct TSlot {
    uint32_t Start = 0;
    uint32_t Size = 0;
  };
  struct TRecord {
    int Row = 0;         // the row's place in the load
    uint32_t Text = 0;   // where its texts begin
  };
  int FFieldCount = 0;
  std::string FText;             // the texts of every record
  std::vector<TSlot> FSlots;     // FFieldCount per record
  std::vector<TRecord> FRecords;
};
