#pragma once
// Storage under the worksheet's cell, comment, hyperlink, merged-range and
// formula trees, and the row and column records.
//
// A sheet of a million rows is an ordinary input, so the store is built for
// cells that arrive in row order: records live in blocks that never move (a
// record's address stays valid until it is deleted), and rows are kept in a
// sorted array whose entries name a run of consecutive records. Records added
// in row order therefore cost their own size plus a share of one row entry;
// a row that receives a record out of order switches to an explicit list of
// record numbers, which keeps every insertion logarithmic.
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "sheet/StoreChunks.h"

// Start of every storage block: the owner of its records. Blocks are aligned
// to their size, so a record finds its block, and so its owner, from its own
// address.
struct TsStoreBlockHeader {
  void* Owner = nullptr;
  void* Extra = nullptr;
};

constexpr size_t StoreBlockBytes = 65536;

inline const TsStoreBlockHeader& StoreBlockHeaderOf(const void* record) {
  const auto a = reinterpret_cast<uintptr_t>(record) & ~(uintptr_t{StoreBlockBytes} - 1);
  return *reinterpret_cast<const TsStoreBlockHeader*>(a);
}

// Records of one type in aligned blocks; a record is addressed by its number.
template <typename T>
class TsRecordPool {
public:
  static_assert(alignof(T) <= sizeof(TsStoreBlockHeader));
  static constexpr size_t HeaderBytes = sizeof(TsStoreBlockHeader);
  static constexpr uint32_t PerBlock = static_cast<uint32_t>((StoreBlockBytes - HeaderBytes) / sizeof(T));
  static_assert(PerBlock > 0);

  TsRecordPool() = default;
  TsRecordPool(const TsRecordPool&) = delete;
  TsRecordPool& operator=(const TsRecordPool&) = delete;
  ~TsRecordPool() { ReleaseBlocks(); }

  void SetOwner(void* owner, void* extra) {
    FOwner = owner;
    FExtra = extra;
    for (auto* b : FBlocks) *reinterpret_cast<TsStoreBlockHeader*>(b) = {owner, extra};
  }

  T& operator[](uint32_t n) const {
    return *reinterpret_cast<T*>(FBlocks[n / PerBlock] + HeaderBytes + (n % PerBlock) * sizeof(T));
  }

  // A new default-constructed record: a freed number when there is one, else
  // the next number.
  uint32_t Allocate() {
    uint32_t n;
    if (!FFree.empty()) {
      n = FFree.back();
      FFree.pop_back();
    } else {
      if (FNext == static_cast<size_t>(FBlocks.size()) * PerBlock) NewBlock();
      n = FNext++;
    }
    new (&(*this)[n]) T();
    return n;
  }
  // Whether Allocate would give the next unused number.
  bool AllocatesNext() const { return FFree.empty(); }
  uint32_t NextNumber() const { return FNext; }

  void Free(uint32_t n) {
    (*this)[n].~T();
    FFree.push_back(n);
  }

  // Drops every block; the caller has destroyed the live records.
  void ReleaseBlocks() {
    for (size_t i = 0; i < FBlocks.size() && i < SingleBlocks; ++i) std::free(FBlocks[i]);
    FChunks.Release();
    FChunkLeft = 0;
    FBlocks.clear();
    FFree.clear();
    FFree.shrink_to_fit();
    FNext = 0;
  }

  // Frees memory prepared for records not yet added (the store has stopped
  // growing for now).
  void ReleaseSpare() { FChunks.DropSpare(); }

  size_t MemoryUsed() const {
    return std::min(FBlocks.size(), SingleBlocks) * StoreBlockBytes + FChunks.BytesHeld() +
           FBlocks.capacity() * sizeof(void*) + FFree.capacity() * 4;
  }

private:
  // A small store takes its blocks one by one; a large one carves them from
  // large chunks (see TsChunkSource).
  static constexpr size_t SingleBlocks = 32;
  static constexpr size_t BlocksPerChunk = TsChunkSource::ChunkBytes / StoreBlockBytes;

  void NewBlock() {
    FBlocks.reserve(FBlocks.size() + 1);  // no throw after the block is taken
    void* p;
    if (FBlocks.size() < SingleBlocks) {
      p = std::aligned_alloc(StoreBlockBytes, StoreBlockBytes);
    } else {
      if (FChunkLeft == 0) {
        FChunk = FChunks.Take();
        FChunkLeft = BlocksPerChunk;
      }
      p = FChunk + (BlocksPerChunk - FChunkLeft) * StoreBlockBytes;
      --FChunkLeft;
    }
    if (!p) throw std::bad_alloc();
    *static_cast<TsStoreBlockHeader*>(p) = {FOwner, FExtra};
    FBlocks.push_back(static_cast<std::byte*>(p));
  }

  std::vector<std::byte*> FBlocks;
  TsChunkSource FChunks;
  std::byte* FChunk = nullptr;
  size_t FChunkLeft = 0;
  std::vector<uint32_t> FFree;
  uint32_t FNext = 0;
  void* FOwner = nullptr;
  void* FExtra = nullptr;
};

// Key access of a record type: K::Row(r) and K::Col(r) read the record's row
// and column, K::SetKey(r, row, col) stores them.
template <typename T, typename K>
class TsRowColStore {
public:
  // A place in the store: the index of a row entry and the index of a record
  // within that row.
  struct TPos {
    ptrdiff_t RowIdx = -1;
    ptrdiff_t Idx = -1;
  };

  TsRowColStore() = default;
  TsRowColStore(const TsRowColStore&) = delete;
  TsRowColStore& operator=(const TsRowColStore&) = delete;
  ~TsRowColStore() { Clear(); }

  void SetOwner(void* owner, void* extra) { FPool.SetOwner(owner, extra); }
  size_t Count() const { return FCount; }
  bool Empty() const { return FCount == 0; }

  T* Find(uint32_t row, uint32_t col) const {
    const ptrdiff_t r = FindRow(row);
    if (r < 0) return nullptr;
    const ptrdiff_t i = LowerCol(r, col);
    if (i >= RowCount(r)) return nullptr;
    T& rec = At(r, i);
    return K::Col(rec) == col ? &rec : nullptr;
  }

  // Adds a record at (row, col); the caller makes sure none is there yet.
  T& Insert(uint32_t row, uint32_t col) {
    const bool next = FPool.AllocatesNext();
    const uint32_t n = FPool.Allocate();
    T& rec = FPool[n];
    K::SetKey(rec, row, col);
    try {
      Place(n, row, col, next);
    } catch (...) {
      FPool.Free(n);
      throw;
    }
    ++FCount;
    return rec;
  }

  // Removes the record at (row, col) after dispose(record) ran on it.
  template <typename F>
  bool Erase(uint32_t row, uint32_t col, F&& dispose) {
    const ptrdiff_t r = FindRow(row);
    if (r < 0) return false;
    const ptrdiff_t i = LowerCol(r, col);
    if (i >= RowCount(r) || K::Col(At(r, i)) != col) return false;
    const uint32_t n = Number(r, i);
    dispose(FPool[n]);
    TRowEntry& e = FRows[static_cast<size_t>(r)];
    if (!e.IsList()) {
      if (i == static_cast<ptrdiff_t>(e.Count) - 1) {
        --e.Count;
      } else if (i == 0) {
        ++e.First;
        --e.Count;
      } else {
        MakeList(e);
      }
    }
    if (e.IsList()) {
      auto& list = FLists[e.First];
      list.erase(list.begin() + i);
      --e.Count;
      if (list.empty()) {
        std::vector<uint32_t>().swap(list);
        FFreeLists.push_back(e.First);
        e.Count = 0;
      }
    }
    if (e.Size() == 0) FRows.erase(FRows.begin() + r);
    FPool.Free(n);
    --FCount;
    FLastRow = 0;
    return true;
  }

  // Destroys every record, lowest first, after dispose(record) ran on it.
  template <typename F>
  void Clear(F&& dispose) {
    for (size_t r = 0; r < FRows.size(); ++r) {
      const ptrdiff_t cnt = RowCount(static_cast<ptrdiff_t>(r));
      for (ptrdiff_t i = 0; i < cnt; ++i) {
        T& rec = At(static_cast<ptrdiff_t>(r), i);
        dispose(rec);
        rec.~T();
      }
    }
    FRows.clear();
    FRows.shrink_to_fit();
    FLists.clear();
    FFreeLists.clear();
    FPool.ReleaseBlocks();
    FCount = 0;
    FLastRow = 0;
  }
  void Clear() {
    Clear([](T&) {});
  }

  T* First() const { return FCount ? &At(0, 0) : nullptr; }
  T* Last() const {
    if (!FCount) return nullptr;
    const auto r = static_cast<ptrdiff_t>(FRows.size()) - 1;
    return &At(r, RowCount(r) - 1);
  }

  // --- walking ---
  ptrdiff_t RowEntryCount() const { return static_cast<ptrdiff_t>(FRows.size()); }
  uint32_t RowOfEntry(ptrdiff_t r) const { return FRows[static_cast<size_t>(r)].Row; }
  ptrdiff_t RowCount(ptrdiff_t r) const { return FRows[static_cast<size_t>(r)].Size(); }
  T& At(ptrdiff_t r, ptrdiff_t i) const { return FPool[Number(r, i)]; }
  // First row entry whose row is >= row (RowEntryCount when none).
  ptrdiff_t LowerRow(uint32_t row) const {
    auto it = std::lower_bound(FRows.begin(), FRows.end(), row,
                               [](const TRowEntry& e, uint32_t v) { return e.Row < v; });
    return it - FRows.begin();
  }
  // LowerRow, first trying the entry a walk in row order reaches next.
  ptrdiff_t LowerRowNear(uint32_t row) const {
    const size_t n = FRows.size();
    for (size_t k = FLastRow; k < n && k <= FLastRow + 1; ++k) {
      if (FRows[k].Row >= row && (k == 0 || FRows[k - 1].Row < row)) {
        FLastRow = k;
        return static_cast<ptrdiff_t>(k);
      }
    }
    return LowerRow(row);
  }
  // First record of row entry r whose column is >= col (RowCount when none).
  ptrdiff_t LowerCol(ptrdiff_t r, uint32_t col) const {
    ptrdiff_t lo = 0, hi = RowCount(r);
    while (lo < hi) {
      const ptrdiff_t mid = lo + (hi - lo) / 2;
      if (K::Col(At(r, mid)) < col) lo = mid + 1; else hi = mid;
    }
    return lo;
  }

  void ReleaseSpare() { FPool.ReleaseSpare(); }
  size_t MemoryUsed() const {
    size_t n = FPool.MemoryUsed() + FRows.capacity() * sizeof(TRowEntry) +
               FLists.capacity() * sizeof(std::vector<uint32_t>);
    for (const auto& l : FLists) n += l.capacity() * sizeof(uint32_t);
    return n;
  }

private:
  // A row: either the run First .. First+Count-1 of record numbers, or (list
  // bit set in Count) the record numbers of FLists[First] in column order.
  struct TRowEntry {
    static constexpr uint32_t ListBit = 0x80000000u;
    uint32_t Row;
    uint32_t First;
    uint32_t Count;
    bool IsList() const { return (Count & ListBit) != 0; }
    ptrdiff_t Size() const { return static_cast<ptrdiff_t>(Count & ~ListBit); }
  };
  const std::vector<uint32_t>& ListOf(const TRowEntry& e) const { return FLists[e.First]; }

  uint32_t Number(ptrdiff_t r, ptrdiff_t i) const {
    const TRowEntry& e = FRows[static_cast<size_t>(r)];
    return e.IsList() ? ListOf(e)[static_cast<size_t>(i)] : e.First + static_cast<uint32_t>(i);
  }

  // Row entry of row, or -1; walks in row order hit the remembered entry.
  ptrdiff_t FindRow(uint32_t row) const {
    const size_t n = FRows.size();
    if (n == 0 || FRows.back().Row < row) return -1;
    if (FLastRow < n) {
      if (FRows[FLastRow].Row == row) return static_cast<ptrdiff_t>(FLastRow);
      if (FLastRow + 1 < n && FRows[FLastRow + 1].Row == row) return static_cast<ptrdiff_t>(++FLastRow);
    }
    const ptrdiff_t r = LowerRow(row);
    if (r >= static_cast<ptrdiff_t>(n) || FRows[static_cast<size_t>(r)].Row != row) return -1;
    FLastRow = static_cast<size_t>(r);
    return r;
  }

  void MakeList(TRowEntry& e) {
    std::vector<uint32_t> list(static_cast<size_t>(e.Size()));
    for (size_t k = 0; k < list.size(); ++k) list[k] = e.First + static_cast<uint32_t>(k);
    uint32_t slot;
    if (!FFreeLists.empty()) {
      slot = FFreeLists.back();
      FFreeLists.pop_back();
      FLists[slot] = std::move(list);
    } else {
      slot = static_cast<uint32_t>(FLists.size());
      FLists.push_back(std::move(list));
    }
    e.First = slot;
    e.Count |= TRowEntry::ListBit;
  }

  void Place(uint32_t n, uint32_t row, uint32_t col, bool next) {
    if (FRows.empty() || FRows.back().Row < row) {
      FRows.push_back({row, n, 1});
      FLastRow = FRows.size() - 1;
      return;
    }
    const ptrdiff_t r = FRows.back().Row == row ? static_cast<ptrdiff_t>(FRows.size()) - 1 : LowerRow(row);
    if (FRows[static_cast<size_t>(r)].Row != row) {
      FRows.insert(FRows.begin() + r, TRowEntry{row, n, 1});
      FLastRow = 0;
      return;
    }
    TRowEntry& e = FRows[static_cast<size_t>(r)];
    const ptrdiff_t cnt = e.Size();
    // The usual case: the next record number, right of the row's last record.
    if (!e.IsList() && next && e.First + e.Count == n && K::Col(At(r, cnt - 1)) < col) {
      ++e.Count;
      return;
    }
    const ptrdiff_t i = LowerCol(r, col);
    if (!e.IsList()) MakeList(e);
    auto& list = FLists[e.First];
    list.insert(list.begin() + i, n);
    ++e.Count;
  }

  mutable TsRecordPool<T> FPool;
  std::vector<TRowEntry, TsLargeArrayAllocator<TRowEntry>> FRows;
  std::vector<std::vector<uint32_t>> FLists;
  std::vector<uint32_t> FFreeLists;
  size_t FCount = 0;
  mutable size_t FLastRow = 0;
};
