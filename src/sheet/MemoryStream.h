#pragma once
// A whole file held in memory and read as a stream: what a reader gets by
// default, so that it may seek freely and the file is closed before reading.
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>

class TsMemoryStream : public std::istream {
public:
  explicit TsMemoryStream(std::string bytes);
  TsMemoryStream(const TsMemoryStream&) = delete;
  TsMemoryStream& operator=(const TsMemoryStream&) = delete;
  // Every byte of the stream, whatever its position.
  std::string_view Bytes() const { return FBytes; }

private:
  class TBuffer : public std::streambuf {
  public:
    void Reset(std::string& bytes);

  protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
  };
  std::string FBytes;
  TBuffer FBuffer;
};

// The stream's bytes from its position to its end: in place for a memory
// stream, else read into storage.
std::string_view StreamRemainder(std::istream& stream, std::string& storage);
