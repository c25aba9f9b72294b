#pragma once
// Large memory for the cell store and the text table. A sheet of a million
// rows fills hundreds of megabytes in one pass, and the first touch of fresh
// memory (a page fault, and the kernel zeroing the page) costs more than
// storing the cells. So that memory comes in chunks of 2 MiB, aligned to their
// size and advised for huge pages (one fault per chunk instead of 512), and
// once a source is large it prepares its next chunk on a helper thread while
// the current one fills. At most one prepared chunk waits unused. The store
// never waits for a helper: on a busy machine it may start on a chunk before
// the helper got to it, and then faults the pages in itself as before.
#include <cstddef>
#include <cstdint>
#include <new>
#include <thread>
#include <vector>

class TsChunkSource {
public:
  static constexpr size_t ChunkBytes = size_t{2} << 20;
  // Chunks handed out before the next one is prepared ahead: a small store
  // does not carry a spare chunk.
  static constexpr size_t PrepareAfter = 8;

  TsChunkSource() = default;
  TsChunkSource(const TsChunkSource&) = delete;
  TsChunkSource& operator=(const TsChunkSource&) = delete;
  ~TsChunkSource() { Release(); }

  // A new chunk of ChunkBytes (contents undefined), aligned to its size; it
  // stays until Release.
  std::byte* Take();
  // Frees every chunk and the prepared one.
  void Release();
  // Frees the prepared chunk, if any (the store has stopped growing).
  void DropSpare();
  size_t Count() const { return FChunks.size(); }
  // Bytes held, the prepared chunk included.
  size_t BytesHeld() const { return (FChunks.size() + (FSpare ? 1 : 0)) * ChunkBytes; }

private:
  static std::byte* Allocate();
  void WaitForHelpers();
  void PrepareSpare();

  std::vector<std::byte*> FChunks;
  std::byte* FSpare = nullptr;
  // Two helpers take turns: the one that prepared the chunk in use may still
  // run while the other prepares the next.
  std::thread FHelpers[2];
  size_t FTurn = 0;
};

// Memory of the stores' index arrays (a row entry per row): small arrays come
// from the heap, large ones in whole 2 MiB units advised for huge pages, so a
// million rows' index faults in a few pages instead of thousands.
void* LargeArrayAllocate(size_t bytes);
void LargeArrayFree(void* p, size_t bytes) noexcept;

template <typename T>
struct TsLargeArrayAllocator {
  using value_type = T;
  TsLargeArrayAllocator() = default;
  template <typename U>
  TsLargeArrayAllocator(const TsLargeArrayAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(LargeArrayAllocate(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { LargeArrayFree(p, n * sizeof(T)); }
  friend bool operator==(const TsLargeArrayAllocator&, const TsLargeArrayAllocator&) { return true; }
};
