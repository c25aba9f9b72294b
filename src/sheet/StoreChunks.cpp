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

namespace {
// Arrays from this size on take whole chunks (less would waste too much of
// the last one).
constexpr size_t LargeArrayBytes = TsChunkSource::ChunkBytes / 2;
}  // namespace

void* LargeArrayAllocate(size_t bytes) {
  if (bytes < LargeArrayBytes) return ::operator new(bytes);
  const size_t unit = TsChunkSource::ChunkBytes;
  if (bytes > SIZE_MAX - unit) throw std::bad_alloc();
  const size_t rounded = (bytes + unit - 1) / unit * unit;
  void* p = std::aligned_alloc(unit, rounded);
  if (!p) throw std::bad_alloc();
  madvise(p, rounded, MADV_HUGEPAGE);
  return p;
}

void LargeArrayFree(void* p, size_t bytes) noexcept {
  if (bytes < LargeArrayBytes) ::operator delete(p);
  else std::free(p);
}
