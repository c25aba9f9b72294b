#pragma once
// A pull source of bytes for the streaming readers.
#include <cstddef>

class TByteSource {
public:
  virtual ~TByteSource() = default;
  // Fills dst with up to size bytes and returns how many; 0 only at the end.
  virtual size_t Read(char* dst, size_t size) = 0;
};
