/*
 * Holds a whole file as a string and reads it through a streambuf whose get area spans that
 * string. Seeking only moves the read pointer within the string. StreamRemainder takes the rest of
 * such a stream without copying.
 */
#include "sheet/MemoryStream.h"

#include <algorithm>
#include <iterator>

TsMemoryStream::TsMemoryStream(std::string bytes) : std::istream(nullptr), FBytes(std::move(bytes)) {
  FBuffer.Reset(FBytes);
  // The istream base is built before FBuffer exists, so the buffer is attached only here, once it
  // points at FBytes.
  rdbuf(&FBuffer);
}

void TsMemoryStream::TBuffer::Reset(std::string& bytes) {
  setg(bytes.data(), bytes.data(), bytes.data() + bytes.size());
}

std::streambuf::pos_type TsMemoryStream::TBuffer::seekoff(off_type off, std::ios_base::seekdir dir,
                                                          std::ios_base::openmode which) {
  if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
  off_type base = 0;
  if (dir == std::ios_base::cur) base = gptr() - eback();
  else if (dir == std::ios_base::end) base = egptr() - eback();
  const off_type target = base + off;
  // A target outside 0 to the string's length fails and leaves the position unchanged. With 10
  // bytes, seeking to end plus 1 fails.
  if (target < 0 || target > egptr() - eback()) return pos_type(off_type(-1));
  setg(eback(), eback() + target, egptr());
  return pos_type(target);
}

std::streambuf::pos_type TsMemoryStream::TBuffer::seekpos(pos_type pos, std::ios_base::openmode which) {
  return seekoff(off_type(pos), std::ios_base::beg, which);
}

std::string_view StreamRemainder(std::istream& stream, std::string& storage) {
  if (auto* m = dynamic_cast<TsMemoryStream*>(&stream)) {
    const auto pos = stream.tellg();
    // A failed tellg gives -1, which is treated as position 0.
    const size_t at = pos < 0 ? 0 : static_cast<size_t>(pos);
    return m->Bytes().substr(std::min(at, m->Bytes().size()));
  }
  storage.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  return storage;
}
