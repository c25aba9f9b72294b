#pragma once
// A pull source of bytes for the streaming readers.
#include <algorithm>
#include <cstddef>
#include <string_view>

class TByteSource {
public:
  virtual ~TByteSource() = default;
  // Fills dst with up to size bytes and returns how many; 0 only at the end.
  virtual size_t Read(char* dst, size_t size) = 0;
};

// Bytes held in memory (not owned), handed out at most maxPiece at a time.
class TMemoryByteSource : public TByteSource {
public:
  explicit TMemoryByteSource(std::string_view bytes, size_t maxPiece = static_cast<size_t>(-1))
      : FBytes(bytes), FMaxPiece(maxPiece) {}
  size_t Read(char* dst, size_t size) override {
    size_t n = std::min({size, FMaxPiece, FBytes.size() - FAt});
    std::copy_n(FBytes.data() + FAt, n, dst);
    FAt += n;
    return n;
  }

private:
  std::string_view FBytes;
  size_t FMaxPiece;
  size_t FAt = 0;
};
