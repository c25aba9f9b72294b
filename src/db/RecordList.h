#pragma once
// Rows as texts, kept to be written again: the rows of a batch for a replay
// row by row, and the rows of a transaction until it committed. All texts
// share one buffer that is kept and reused, so a steady load allocates
// nothing per row or value. Rows held longer than memory should keep them
// (a Replace's, to the end of its one transaction) move to a temporary
// file of the list's own, and are read back from it a block at a time.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TRecordList {
public:
  TRecordList();
  ~TRecordList();
  TRecordList(TRecordList&&) noexcept;
  TRecordList& operator=(TRecordList&&) noexcept;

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
  // Of a record in memory (the last ones, see Spill).
  void SetRowNumber(int recordIndex, int rowNumber);
  int Count() const { return FSpilled + static_cast<int>(FRecords.size()); }
  // Records in memory, and the bytes of their texts.
  int MemoryCount() const { return static_cast<int>(FRecords.size()); }
  size_t TextSize() const { return FText.size(); }
  // Adds copies of the other list's records.
  void Append(const TRecordList& other);
  // Adds the other list's records and leaves it empty: an empty list takes
  // them whole, without a copy of their texts.
  void Take(TRecordList& other);
  // Adds a copy of one record of the other list.
  void AppendRecord(const TRecordList& other, int recordIndex);
  // Moves the records in memory to the list's file (made at the first
  // spill, gone with the list or its Clear) as one block; they keep their
  // indexes. EInOutError when the file does not take them: they stay.
  void Spill();
  // Forgets the records. The storage is kept for reuse, but for a text
  // buffer grown far past an ordinary batch's (rows of huge texts).
  void Clear();

private:
  // Texts are told apart by 32-bit places.
  static constexpr size_t MaxText = UINT32_MAX;
  static constexpr size_t KeptTextCapacity = size_t(32) << 20;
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
  std::string FText;             // the texts of every record in memory
  std::vector<TSlot> FSlots;     // FFieldCount per record
  std::vector<TRecord> FRecords;
  // Records 0 .. FSpilled-1 are in the file, in blocks written by Spill.
  int FSpilled = 0;
  struct TBlock {
    uint64_t Offset = 0;  // in the file
    int First = 0;        // the index of its first record
    int Count = 0;
    size_t TextSize = 0;
  };
  std::vector<TBlock> FBlocks;
  struct TCloseFile {
    void operator()(std::FILE* f) const;
  };
  std::unique_ptr<std::FILE, TCloseFile> FFile;
  uint64_t FFileSize = 0;
  // The block read back last, as a list of its own.
  mutable std::unique_ptr<TRecordList> FCache;
  mutable int FCachedBlock = -1;
  // The list that holds record recordIndex (this or the cache) and its index there.
  const TRecordList& Holder(int recordIndex, int& index) const;
};
