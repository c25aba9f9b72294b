#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "sheet/SharedStrings.h"
#include "sheet/StoreChunks.h"

// Past the first chunks the source prepares the next one on a helper thread:
// every chunk is still its own, aligned, keeps what was written to it, and
// the source holds at most one chunk nobody has taken.
TEST(StoreChunks, ChunksStayDistinctAlignedAndKeepTheirContents) {
  constexpr size_t kChunk = TsChunkSource::ChunkBytes;
  TsChunkSource source;
  std::vector<std::byte*> taken;
  const size_t count = TsChunkSource::PrepareAfter + 4;
  for (size_t i = 0; i < count; ++i) {
    std::byte* c = source.Take();
    ASSERT_EQ(reinterpret_cast<uintptr_t>(c) % kChunk, 0u);
    // First and last byte of each chunk carry its number.
    c[0] = static_cast<std::byte>(i);
    c[kChunk - 1] = static_cast<std::byte>(i + 1);
    taken.push_back(c);
    EXPECT_EQ(source.Count(), i + 1);
    const size_t spare = i + 1 >= TsChunkSource::PrepareAfter ? 1 : 0;
    EXPECT_EQ(source.BytesHeld(), (i + 1 + spare) * kChunk);
  }
  EXPECT_EQ(std::set<std::byte*>(taken.begin(), taken.end()).size(), count);
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(taken[i][0], static_cast<std::byte>(i));
    EXPECT_EQ(taken[i][kChunk - 1], static_cast<std::byte>(i + 1));
  }
  // A store that stopped growing drops the spare and keeps its chunks.
  source.DropSpare();
  EXPECT_EQ(source.BytesHeld(), count * kChunk);
  EXPECT_EQ(taken.back()[0], static_cast<std::byte>(count - 1));
  // Taking again after the spare was dropped, then releasing everything.
  source.Take()[0] = std::byte{7};
  source.Release();
  EXPECT_EQ(source.Count(), 0u);
  EXPECT_EQ(source.BytesHeld(), 0u);
  // A released source serves again.
  std::memset(source.Take(), 1, kChunk);
  EXPECT_EQ(source.Count(), 1u);
}

// A large text table fills its ordinary blocks, then blocks carved from
// chunks; texts of every part read back, also after the table was cleared
// and filled again.
TEST(StoreChunks, LargeTextTableReadsBackAcrossChunks) {
  TsStringTable table;
  for (int round = 0; round < 2; ++round) {
    std::vector<std::pair<TsTextRef, std::string>> stored;
    // About 24 MiB: the ordinary blocks and more than PrepareAfter chunks.
    std::string text(200, 'x');
    for (int i = 0; i < 120000; ++i) {
      const std::string n = std::to_string(i + round);
      text.replace(0, n.size(), n);
      const TsTextRef ref = table.Add(text);
      if (i % 997 == 0 || i == 119999) stored.emplace_back(ref, text);
    }
    for (const auto& [ref, expected] : stored) ASSERT_EQ(table.Get(ref), expected);
    EXPECT_GT(table.MemoryUsed(), size_t{24} << 20);
    table.Clear();
    EXPECT_EQ(table.Get(0), "");
    EXPECT_LT(table.MemoryUsed(), size_t{2} << 20);
  }
}
