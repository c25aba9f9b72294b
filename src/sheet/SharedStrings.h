#pragma once
// The workbook's text table: every cell text is stored here once and cells
// keep a 32-bit reference to it. Texts are packed into large blocks (a length
// word, the bytes, padding to 4), so a text costs its bytes plus at most 7.
// The first blocks are ordinary allocations; a large table takes the rest
// from a chunk source, two blocks to a chunk.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/StoreChunks.h"

// Reference to a stored text; 0 is the empty text.
using TsTextRef = uint32_t;

class TsStringTable {
public:
  TsStringTable();
  TsStringTable(const TsStringTable&) = delete;
  TsStringTable& operator=(const TsStringTable&) = delete;

  // Stores a copy of the text (no search for an equal one: readers that share
  // texts keep the reference of each shared text themselves).
  TsTextRef Add(std::string_view text);
  // Stores the text once: a text equal to one stored through Intern before
  // gives that reference again.
  TsTextRef Intern(std::string_view text);
  std::string_view Get(TsTextRef ref) const;
  // Where Get will read a text first, for a prefetch ahead of it (the row
  // loop reads texts in the order of their cells, which is not the table's);
  // nullptr for a long text.
  const char* Location(TsTextRef ref) const {
    if (ref & LongFlag) return nullptr;
    const size_t pos = size_t{ref} << 2;
    return FBlocks[pos >> BlockShift] + (pos & (BlockSize - 1));
  }
  // Forgets every text; references taken before are void afterwards.
  void Clear();
  // Frees memory prepared for texts not yet added.
  void ReleaseSpare() { FChunks.DropSpare(); }
  // Bytes held (blocks, long texts and the sharing index).
  size_t MemoryUsed() const;

private:
  static constexpr uint32_t BlockShift = 20;  // 1 MiB blocks
  static constexpr size_t BlockSize = size_t{1} << BlockShift;
  static constexpr uint32_t LongFlag = 0x80000000u;
  static constexpr size_t MaxBlocks = (LongFlag >> (BlockShift - 2));
  static constexpr size_t OwnBlocks = 4;
  static constexpr size_t BlocksPerChunk = TsChunkSource::ChunkBytes / BlockSize;
  static_assert(BlocksPerChunk >= 1 && TsChunkSource::ChunkBytes % BlockSize == 0);
  void NewBlock();
  void GrowIndex();

  std::vector<char*> FBlocks;
  std::vector<std::unique_ptr<char[]>> FOwnBlocks;  // the first blocks
  TsChunkSource FChunks;                            // the others
  size_t FUsed = 0;  // bytes used in the last block
  std::vector<std::string> FLong;  // texts too long for a block
  std::vector<TsTextRef> FIndex;   // open addressing for Intern; 0 = free slot
  size_t FIndexCount = 0;
};
