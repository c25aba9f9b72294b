/*
 * Packs texts into 1 MiB blocks as a 4-byte length followed by the bytes, padded to a multiple of
 * 4, and returns each text's byte position divided by 4 as its reference. Texts needing more than
 * a quarter block go to a separate list, and their reference has LongFlag set. Intern adds an
 * open-addressing hash index over references on top of Add. Clear must run first, which the
 * constructor does, so that reference 0 reads as the empty text.
 */
#include "sheet/SharedStrings.h"

#include <cstring>
#include <functional>

#include "sheet/SpreadsheetErrors.h"

TsStringTable::TsStringTable() { Clear(); }

void TsStringTable::Clear() {
  FBlocks.clear();
  FOwnBlocks.clear();
  FChunks.Release();
  FLong.clear();
  FIndex.clear();
  FIndexCount = 0;
  NewBlock();
  // Reference 0 is the empty text: a zero length word at the start.
  std::memset(FBlocks[0], 0, 4);
  FUsed = 4;
}

void TsStringTable::NewBlock() {
  if (FBlocks.size() >= MaxBlocks) throw ESpreadsheetError("Too much text in the workbook.");
  // Reserving before allocating means the push_back below cannot throw, so a taken chunk or a new
  // own block always ends up in FBlocks.
  FBlocks.reserve(FBlocks.size() + 1);
  if (FOwnBlocks.size() < OwnBlocks) {
    FOwnBlocks.reserve(OwnBlocks);
    FOwnBlocks.push_back(std::make_unique_for_overwrite<char[]>(BlockSize));
    FBlocks.push_back(FOwnBlocks.back().get());
  } else {
    // The next block of the current chunk, or the first of a new one.
    const bool chunkFull = (FBlocks.size() - OwnBlocks) % BlocksPerChunk == 0;
    FBlocks.push_back(chunkFull ? reinterpret_cast<char*>(FChunks.Take()) : FBlocks.back() + BlockSize);
  }
  FUsed = 0;
}

TsTextRef TsStringTable::Add(std::string_view text) {
  if (text.empty()) return 0;
  // Example: "abc" needs (4 + 3 + 3) & ~3 = 8 bytes.
  const size_t need = (4 + text.size() + 3) & ~size_t{3};
  if (need > BlockSize / 4) {
    if (FLong.size() >= LongFlag) throw ESpreadsheetError("Too much text in the workbook.");
    FLong.emplace_back(text);
    return LongFlag | static_cast<uint32_t>(FLong.size() - 1);
  }
  if (FUsed + need > BlockSize) NewBlock();
  char* p = FBlocks.back() + FUsed;
  const auto len = static_cast<uint32_t>(text.size());
  std::memcpy(p, &len, 4);
  std::memcpy(p + 4, text.data(), text.size());
  // Example: in block 0 at FUsed 4, pos is 4 and the reference is 1. MaxBlocks keeps pos / 4 below
  // LongFlag.
  const size_t pos = ((FBlocks.size() - 1) << BlockShift) + FUsed;
  FUsed += need;
  return static_cast<TsTextRef>(pos >> 2);
}

std::string_view TsStringTable::Get(TsTextRef ref) const {
  if (ref & LongFlag) return FLong[ref & ~LongFlag];
  const size_t pos = size_t{ref} << 2;
  const char* p = FBlocks[pos >> BlockShift] + (pos & (BlockSize - 1));
  uint32_t len;
  std::memcpy(&len, p, 4);
  return {p + 4, len};
}

void TsStringTable::GrowIndex() {
  std::vector<TsTextRef> old = std::move(FIndex);
  FIndex.assign(old.empty() ? 1024 : old.size() * 2, 0);
  const size_t mask = FIndex.size() - 1;
  for (TsTextRef ref : old) {
    if (ref == 0) continue;
    size_t i = std::hash<std::string_view>{}(Get(ref)) & mask;
    while (FIndex[i] != 0) i = (i + 1) & mask;
    FIndex[i] = ref;
  }
}

TsTextRef TsStringTable::Intern(std::string_view text) {
  if (text.empty()) return 0;
  // Keeps the table at most half full, and its size a power of two (1024, 2048, …), so masking
  // works. Add does not touch FIndex, so slot i stays valid.
  if ((FIndexCount + 1) * 2 > FIndex.size()) GrowIndex();
  const size_t mask = FIndex.size() - 1;
  size_t i = std::hash<std::string_view>{}(text) & mask;
  while (FIndex[i] != 0) {
    if (Get(FIndex[i]) == text) return FIndex[i];
    i = (i + 1) & mask;
  }
  const TsTextRef ref = Add(text);
  FIndex[i] = ref;
  ++FIndexCount;
  return ref;
}

size_t TsStringTable::MemoryUsed() const {
  size_t n = FOwnBlocks.size() * BlockSize + FChunks.BytesHeld() + FIndex.size() * sizeof(TsTextRef);
  for (const auto& s : FLong) n += s.capacity() + sizeof(std::string);
  return n;
}
