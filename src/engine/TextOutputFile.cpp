/*
 * Opens an output file, turns UTF-8 text into the chosen encoding, holds the bytes in a buffer and
 * writes them out about every 64 KiB. The buffer offsets where units end let Flush count how many
 * units reached the file whole, even when a write stops partway. The order is Open or
 * OpenForAppend, then any number of Write and EndUnit calls, then Close. Abandon, which the
 * destructor also calls, drops whatever is still buffered. A failed write closes the descriptor,
 * so any later Write raises "not open".
 */
#include "engine/TextOutputFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "app/SysUtils.h"

namespace fs = std::filesystem;

namespace {
// Write checks this only after appending, so one large text can push the buffer well past it
// before the flush.
constexpr size_t FlushSize = 64 * 1024;

bool IsRawEncoding(const std::string& encoding) {
  // Any name containing "UTF-8" counts, "UTF-8 + BOM" included; every other name is converted to
  // UTF-16.
  return encoding == "ANSI" || encoding.find("UTF-8") != std::string::npos;
}
}  // namespace

std::string_view ByteOrderMark(const std::string& encoding) {
  if (encoding == "UTF-8 + BOM") return "\xEF\xBB\xBF";
  if (encoding == "Unicode") return "\xFF\xFE";
  if (encoding == "Unicode Big Endian") return "\xFE\xFF";
  return {};
}

std::string EncodeText(std::string_view text, const std::string& encoding) {
  if (IsRawEncoding(encoding)) return std::string(text);
  bool bigEndian = encoding == "Unicode Big Endian";
  std::u16string units = Utf8ToUtf16(text);
  std::string bytes;
  bytes.reserve(units.size() * 2);
  // For example, "é" is the single unit 0x00E9, which gives the bytes E9 00, or 00 E9 for
  // big-endian.
  for (char16_t u : units) {
    char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    bytes.push_back(bigEndian ? hi : lo);
    bytes.push_back(bigEndian ? lo : hi);
  }
  return bytes;
}

TTextOutputFile::~TTextOutputFile() { Abandon(); }

void TTextOutputFile::Open(const std::string& fileName, const std::string& encoding) {
  OpenWith(fileName, encoding, false);
}

void TTextOutputFile::OpenForAppend(const std::string& fileName, const std::string& encoding) {
  OpenWith(fileName, encoding, true);
}

void TTextOutputFile::OpenWith(const std::string& fileName, const std::string& encoding, bool append) {
  // Reopening the same object first drops the previous descriptor and any unflushed bytes without
  // writing them.
  Abandon();
  FFileName = fileName;
  FEncoding = encoding;
  FRaw = IsRawEncoding(encoding);
  FUnitsInFile = 0;
  FUnitEnds.clear();
  std::error_code ec;
  std::string folder = fs::path(fileName).parent_path().string();
  if (!folder.empty()) {
    fs::create_directories(folder, ec);
    // A folder that already exists gives no error; is_directory catches a plain file standing
    // where the folder should be.
    if (ec || !fs::is_directory(folder))
      throw EInOutError(Format("Cannot create the folder \"%s\": %s", folder,
                               ec ? ec.message() : std::string("a file of that name exists")));
  }
  if (fs::is_directory(fileName, ec))
    throw EInOutError(Format("Cannot create file \"%s\": it is a folder", fileName));
  // Using symlink_status means a dangling link also counts as existing, so it is renamed rather
  // than written through; only one ".bak" generation is kept.
  if (!append && fs::exists(fs::symlink_status(fileName, ec))) {
    std::string bak = fileName + ".bak";
    fs::remove(bak, ec);
    fs::rename(fileName, bak, ec);
    if (ec) throw EInOutError(Format("Cannot rename \"%s\" to \"%s\": %s", fileName, bak, ec.message()));
  }
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  FFd = ::open(fileName.c_str(), flags, 0666);
  if (FFd < 0)
    throw EInOutError(Format("Cannot %s file \"%s\": %s", append ? "open" : "create", fileName, std::strerror(errno)));
  // The mark is the first thing in the buffer, so the first unit's end offset includes its bytes;
  // an appended file already has its start, so it gets no mark.
  FBuffer.assign(append ? std::string_view() : ByteOrderMark(encoding));
}

void TTextOutputFile::Write(std::string_view text) {
  if (FFd < 0) throw EInOutError(Format("The file \"%s\" is not open", FFileName));
  if (FRaw)
    FBuffer.append(text);
  else
    FBuffer += EncodeText(text, FEncoding);
  if (FBuffer.size() >= FlushSize) Flush();
}

// The end is the buffer offset just after the unit's last byte.
void TTextOutputFile::EndUnit() { FUnitEnds.push_back(FBuffer.size()); }

void TTextOutputFile::Flush() {
  size_t done = 0;
  int error = 0;
  while (done < FBuffer.size()) {
    ssize_t n = ::write(FFd, FBuffer.data() + done, FBuffer.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // The units whose last byte went out are in the file, whatever follows.
  size_t whole = 0;
  while (whole < FUnitEnds.size() && FUnitEnds[whole] <= done) ++whole;
  FUnitsInFile += static_cast<int64_t>(whole);
  // Both are cleared even after an error, so a failed buffer is never written again.
  FUnitEnds.clear();
  FBuffer.clear();
  if (error != 0) RaiseWriteFailure(error);
}

void TTextOutputFile::RaiseWriteFailure(int error) {
  // Nothing more goes into a file that lost a piece.
  ::close(FFd);
  FFd = -1;
  throw EInOutError(Format("Cannot write the file \"%s\": %s", FFileName, std::strerror(error)));
}

void TTextOutputFile::Close() {
  if (FFd < 0) return;
  Flush();
  // The descriptor is marked closed before close runs, so a failing close still leaves the object
  // closed and Abandon will not close it twice.
  int fd = FFd;
  FFd = -1;
  if (::close(fd) != 0) throw EInOutError(Format("Cannot write the file \"%s\": %s", FFileName, std::strerror(errno)));
}

void TTextOutputFile::Abandon() {
  // There is no Flush here: buffered bytes are dropped and nothing raises, which makes this fit
  // for the destructor.
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  FBuffer.clear();
  FUnitEnds.clear();
}
