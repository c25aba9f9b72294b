#include "sheet/StoreChunks.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>
#include <system_error>

std::byte* TsChunkSource::Allocate() {
  void* p = std::aligned_alloc(ChunkBytes, ChunkBytes);
  if (!p) throw std::bad_alloc();
  // Advice only: without huge pages the chunk works the same.
  madvise(p, ChunkBytes, MADV_HUGEPAGE);
  return static_cast<std::byte*>(p);
}

void TsChunkSource::WaitForHelpers() {
  for (std::thread& h : FHelpers)
    if (h.joinable()) h.join();
}

void TsChunkSource::PrepareSpare() {
  // This turn's helper prepared the chunk before the one in use: long done.
  std::thread& helper = FHelpers[FTurn];
  FTurn ^= 1;
  if (helper.joinable()) helper.join();
  try {
    FSpare = Allocate();
  } catch (const std::bad_alloc&) {
    return;  // the next Take allocates (and reports) itself
  }
  std::byte* p = FSpare;
  try {
    // Faults the pages in without changing their contents, so the store may
    // write to the chunk while this runs.
    helper = std::thread([p] { madvise(p, ChunkBytes, MADV_POPULATE_WRITE); });
  } catch (const std::system_error&) {
    // No thread to spare: the chunk is faulted in as it fills.
  }
}

std::byte* TsChunkSource::Take() {
  FChunks.reserve(FChunks.size() + 1);
  std::byte* c;
  if (FSpare) {
    c = FSpare;
    FSpare = nullptr;
  } else {
    c = Allocate();
  }
  FChunks.push_back(c);
  if (FChunks.size() >= PrepareAfter) PrepareSpare();
  return c;
}

void TsChunkSource::DropSpare() {
  WaitForHelpers();
  std::free(FSpare);
  FSpare = nullptr;
}

void TsChunkSource::Release() {
  DropSpare();
  for (std::byte* c : FChunks) std::free(c);
  FChunks.clear();
  FChunks.shrink_to_fit();
}
