/*
 * Opens a ZIP package with libzip from a file, a memory buffer or a whole stream, then checks what
 * libzip takes on trust: that no name appears twice and that the end record, central directory and
 * local headers agree. A member is read through OpenMember, which looks it up, holds its directory
 * entry to the limits and makes a TZipMemberReader. That reader inflates deflated data itself with
 * ISA-L and leaves stored data to libzip. It counts the bytes it hands out against the directory
 * size and checks the CRC-32 at the end. ReadMember, ReadMemberChunks, TStreamUnzipper and
 * ExtractZipMember all pull data through such a reader.
 */
#include "sheet/ZipArchive.h"

#include <isa-l/igzip_lib.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>
#include <unordered_set>
#include <vector>

#include "sheet/SpreadsheetErrors.h"

namespace {

// This is the number of compressed bytes fetched from libzip for each refill of the inflater's
// input.
constexpr size_t kInputChunk = 128 * 1024;
// This is the chunk size that ReadMemberChunks hands out, and the least free room ReadMember keeps
// before each read.
constexpr size_t kOutputChunk = 256 * 1024;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;

std::string ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

std::string SizeText(uint64_t n) { return std::to_string(n); }

// The compression methods a package of a spreadsheet may use (stored and
// deflated); others are named in a refusal.
std::string MethodText(uint16_t method) {
  switch (method) {
    case 9: return "9 (Deflate64)";
    case 12: return "12 (bzip2)";
    case 14: return "14 (LZMA)";
    case 93: return "93 (Zstandard)";
    case 95: return "95 (XZ)";
    case 98: return "98 (PPMd)";
    case 99: return "99 (AES encryption)";
    default: return std::to_string(method);
  }
}

// ZIP fields are little-endian; each wider reader combines two narrower ones, low half first.
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const unsigned char* p) { return uint32_t{Le16(p)} | uint32_t{Le16(p + 2)} << 16; }
uint64_t Le64(const unsigned char* p) { return uint64_t{Le32(p)} | uint64_t{Le32(p + 4)} << 32; }

// Bytes of the package at an offset: from memory, or read from the file.
class TPackageBytes {
public:
  TPackageBytes(std::string_view bytes, const std::string& path) : FBytes(bytes) {
    // A null data pointer selects the file at path. OpenMemory and OpenStream always set a
    // non-null pointer, so only OpenFile reads a file. If the file cannot be opened or measured,
    // the size stays 0 and every At call returns an empty view.
    if (FBytes.data() == nullptr) {
      FFile = std::fopen(path.c_str(), "rb");
      if (FFile && std::fseek(FFile, 0, SEEK_END) == 0) {
        const long end = std::ftell(FFile);
        FSize = end > 0 ? static_cast<uint64_t>(end) : 0;
      }
    } else {
      FSize = FBytes.size();
    }
  }
  ~TPackageBytes() {
    if (FFile) std::fclose(FFile);
  }
  TPackageBytes(const TPackageBytes&) = delete;
  TPackageBytes& operator=(const TPackageBytes&) = delete;

  uint64_t Size() const { return FSize; }
  // The n bytes at the offset, fewer where the package ends first.
  std::string_view At(uint64_t offset, size_t n) {
    if (offset >= FSize) return {};
    n = static_cast<size_t>(std::min<uint64_t>(n, FSize - offset));
    if (!FFile) return FBytes.substr(static_cast<size_t>(offset), n);
    // In file mode the view points into FBuffer, which the next call overwrites, so callers copy
    // it or finish using it before reading again.
    FBuffer.resize(n);
    if (fseeko(FFile, static_cast<off_t>(offset), SEEK_SET) != 0) return {};
    FBuffer.resize(std::fread(FBuffer.data(), 1, n, FFile));
    return FBuffer;
  }

private:
  std::string_view FBytes;
  std::FILE* FFile = nullptr;
  uint64_t FSize = 0;
  std::string FBuffer;
};

const unsigned char* Raw(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

// ISA-L's state is large (tens of kilobytes): one per open member.
struct TZipMemberReader::TInflater {
  inflate_state State;
  std::vector<uint8_t> Input = std::vector<uint8_t>(kInputChunk);
  bool InputEnd = false;
};

TZipMemberReader::TZipMemberReader(zip* archive, const TZipMemberInfo& info) : FInfo(info) {
  // Deflated members go through ISA-L on their raw bytes; anything else
  // (stored, or a method only libzip knows) through libzip, which checks the
  // checksum itself.
  const bool inflate = info.Method == kMethodDeflated;
  // ZIP_FL_COMPRESSED hands over the raw deflate stream, so libzip neither inflates nor checks it;
  // the CRC check then falls to CheckEnd.
  FFile = zip_fopen_index(archive, info.Index, inflate ? ZIP_FL_COMPRESSED : 0);
  if (!FFile) {
    Damaged(zip_error_strerror(zip_get_error(archive)));
  }
  if (inflate) {
    FInflater = std::make_unique<TInflater>();
    isal_inflate_init(&FInflater->State);
    FInflater->State.crc_flag = ISAL_GZIP_NO_HDR;  // the ZIP checksum is the gzip CRC-32
  }
}

TZipMemberReader::~TZipMemberReader() {
  if (FFile) {
    zip_fclose(FFile);
  }
}

void TZipMemberReader::Damaged(std::string_view why) const {
  throw ESpreadsheetReadError(Format("The part \"%s\" of the ZIP package is damaged: %s", FInfo.Name, why));
}

size_t TZipMemberReader::Read(char* dst, size_t size) {
  if (FDone || size == 0) {
    return 0;
  }
  size_t n = FInflater ? ReadInflated(dst, size) : ReadPlain(dst, size);
  // The count is added before the check, so a chunk that crosses the directory size raises before
  // Read returns it.
  FDelivered += n;
  // The directory's size was checked against the limits; data beyond it is
  // never handed out.
  if (FDelivered > FInfo.Size) {
    Damaged("it holds more data than its directory entry says");
  }
  // A zero return marks the end of data; CheckEnd then compares the total with the directory and,
  // for inflated data, the CRC.
  if (n == 0) {
    CheckEnd();
  }
  return n;
}

size_t TZipMemberReader::ReadPlain(char* dst, size_t size) {
  zip_int64_t n = zip_fread(FFile, dst, size);
  if (n < 0) {
    Damaged(zip_error_strerror(zip_file_get_error(FFile)));
  }
  return static_cast<size_t>(n);
}

size_t TZipMemberReader::ReadInflated(char* dst, size_t size) {
  inflate_state& s = FInflater->State;
  size_t produced = 0;
  // isal_inflate can consume input, such as a block header, without producing output. The loop
  // therefore runs until some bytes come out or the stream finishes, because returning 0 earlier
  // would read as the end.
  while (produced == 0) {
    if (s.block_state == ISAL_BLOCK_FINISH) {
      return 0;
    }
    if (s.avail_in == 0 && !FInflater->InputEnd) {
      zip_int64_t got = zip_fread(FFile, FInflater->Input.data(), FInflater->Input.size());
      if (got < 0) {
        Damaged(zip_error_strerror(zip_file_get_error(FFile)));
      }
      // A read of 0 bytes marks libzip's data as used up, and no further refill is tried.
      FInflater->InputEnd = got == 0;
      s.next_in = FInflater->Input.data();
      s.avail_in = static_cast<uint32_t>(got);
    }
    // avail_out is 32 bits wide, so a larger request is served at most 4294967295 bytes at a time.
    size_t room = std::min<size_t>(size, std::numeric_limits<uint32_t>::max());
    s.next_out = reinterpret_cast<uint8_t*>(dst);
    s.avail_out = static_cast<uint32_t>(room);
    int rc = isal_inflate(&s);
    if (rc < 0) {
      Damaged("the compressed data is invalid");
    }
    produced = room - s.avail_out;
    // Nothing produced, no final block and no input left means the deflate stream is cut short.
    if (produced == 0 && s.block_state != ISAL_BLOCK_FINISH && FInflater->InputEnd && s.avail_in == 0) {
      Damaged("the compressed data ends early");
    }
  }
  return produced;
}

void TZipMemberReader::CheckEnd() {
  // FDone is set first, so calls after the end, or after a refusal here, return 0 without checking
  // again.
  FDone = true;
  if (FDelivered != FInfo.Size) {
    Damaged("it holds less data than its directory entry says");
  }
  if (FInflater && FInflater->State.crc != FInfo.Crc) {
    Damaged("its checksum does not match");
  }
}

TZipArchive::TZipArchive(const TsReadLimits& limits) : FLimits(limits) {}

TZipArchive::~TZipArchive() { Close(); }

void TZipArchive::Close() {
  if (FZip) {
    zip_discard(FZip);
    FZip = nullptr;
  }
  FOwnedBytes.clear();
  FBytes = {};
}

void TZipArchive::OpenFile(const std::string& path) {
  Close();
  int code = 0;
  FZip = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!FZip) {
    throw ESpreadsheetReadError(Format("Cannot open the ZIP package \"%s\": %s", path, ZipErrorText(code)));
  }
  CheckNames();
  CheckLayout(path);
}

void TZipArchive::CheckLayout(const std::string& path) {
  TPackageBytes package(FBytes, path);
  auto damaged = [this](const std::string& why) {
    Close();
    throw ESpreadsheetReadError("The ZIP package is damaged: " + why);
  };
  // The end record: the last one whose comment reaches the package's end,
  // else the last one there is (libzip found one, or it would not open).
  constexpr size_t endSize = 22;
  const uint64_t size = package.Size();
  // The end record is 22 bytes plus a comment of at most 0xFFFF bytes, so it starts within the
  // last 22 + 65535 bytes. For a 100000-byte file the search starts at byte 34443.
  const uint64_t tailStart = size > endSize + 0xFFFF ? size - endSize - 0xFFFF : 0;
  const std::string tail(package.At(tailStart, static_cast<size_t>(size - tailStart)));
  size_t end = std::string::npos;
  // Candidates are tried from the last one backward. The first with a full 22 bytes is kept as the
  // fallback. One whose comment length, at offset 20, ends exactly at the package's end wins.
  for (size_t at = tail.rfind("PK\x05\x06"); at != std::string::npos && at + endSize <= tail.size();
       at = at == 0 ? std::string::npos : tail.rfind("PK\x05\x06", at - 1)) {
    if (end == std::string::npos) end = at;
    if (at + endSize + Le16(Raw(tail) + at + 20) == tail.size()) {
      end = at;
      break;
    }
  }
  if (end == std::string::npos) return;
  const unsigned char* e = Raw(tail) + end;
  uint64_t endAt = tailStart + end;
  // The end record gives the entry count at offset 10, the directory size at 12 and its offset at
  // 16. A field with every bit set means the real value is in the ZIP64 end record.
  uint64_t entries = Le16(e + 10), dirSize = Le32(e + 12), dirAt = Le32(e + 16);
  if (entries == 0xFFFF || dirSize == 0xFFFFFFFF || dirAt == 0xFFFFFFFF) {
    // ZIP64: the locator before the end record names the ZIP64 end record.
    const std::string_view locator = endAt >= 20 ? package.At(endAt - 20, 20) : std::string_view();
    if (locator.size() == 20 && locator.starts_with("PK\x06\x07")) {
      // The offset is read from locator before the next At call, which in file mode overwrites the
      // bytes the view points at.
      const uint64_t at64 = Le64(Raw(locator) + 8);
      const std::string record(package.At(at64, 56));
      if (record.size() < 56 || !record.starts_with("PK\x06\x06") || at64 >= endAt)
        damaged("its ZIP64 end record is not where its locator says");
      entries = Le64(Raw(record) + 32);
      dirSize = Le64(Raw(record) + 40);
      dirAt = Le64(Raw(record) + 48);
      // From here on, the directory must end where the ZIP64 end record starts.
      endAt = at64;
    }
  }
  // A second package joined after the first, or bytes before the package,
  // put the directory elsewhere than the last end record says: which of
  // them is the workbook is open (readers differ), so it is refused.
  if (dirAt > endAt || endAt - dirAt != dirSize)
    damaged(Format("its central directory is not where its end record at byte %s says (byte %s): the file holds "
                   "more than one package, or bytes before the package",
                   SizeText(endAt), SizeText(dirAt)));
  // This point is reached only when the directory ends exactly at endAt. A 200-byte directory at
  // byte 1000 with its end record at 1200 passes. Prepending 50 bytes moves the end record to 1250
  // while it still says 1000, so that package is refused.
  const std::string dir(package.At(dirAt, static_cast<size_t>(dirSize)));
  size_t at = 0;
  // Each central entry is a 46-byte fixed part followed by the name, the extra field and the
  // comment. A short or malformed entry stops the walk without a refusal.
  for (uint64_t i = 0; i < entries && at + 46 <= dir.size(); ++i) {
    const unsigned char* c = Raw(dir) + at;
    if (std::string_view(dir).substr(at, 4) != "PK\x01\x02") break;
    // The method is at offset 10, the name, extra and comment lengths are at 28, 30 and 32, and
    // the local header's offset is at 42.
    const uint16_t method = Le16(c + 10);
    const size_t nameLen = Le16(c + 28), extraLen = Le16(c + 30), commentLen = Le16(c + 32);
    if (at + 46 + nameLen + extraLen > dir.size()) break;
    const std::string name = dir.substr(at + 46, nameLen);
    uint64_t local = Le32(c + 42);
    if (local == 0xFFFFFFFF) {
      // In the ZIP64 extra field, after the sizes that overflow too.
      const std::string_view extra = std::string_view(dir).substr(at + 46 + nameLen, extraLen);
      for (size_t x = 0; x + 4 <= extra.size();) {
        const uint16_t id = Le16(Raw(extra) + x), len = Le16(Raw(extra) + x + 2);
        if (id == 0x0001) {
          // The ZIP64 field holds the uncompressed size, then the compressed size, then the
          // offset. Each is present only when its 32-bit field (at 24 and at 20) has every bit
          // set, so an offset after both sizes sits 16 bytes in.
          size_t field = x + 4 + (Le32(c + 24) == 0xFFFFFFFF ? 8 : 0) + (Le32(c + 20) == 0xFFFFFFFF ? 8 : 0);
          if (field + 8 <= x + 4 + len && field + 8 <= extra.size()) local = Le64(Raw(extra) + field);
          break;
        }
        x += 4 + size_t{len};
      }
    }
    // A local header is 30 fixed bytes followed by the name; its name length is at offset 26 and
    // its method at 8.
    const std::string header(package.At(local, 30 + nameLen));
    if (header.size() < 30 || !header.starts_with("PK\x03\x04"))
      damaged(Format("the local header of the part \"%s\" is not at byte %s, where its directory entry says", name,
                     SizeText(local)));
    const std::string_view localName = std::string_view(header).substr(30);
    if (Le16(Raw(header) + 26) != nameLen || localName != name)
      damaged(Format("the local header of the part \"%s\" names \"%s\"", name,
                     std::string(localName.substr(0, Le16(Raw(header) + 26)))));
    if (Le16(Raw(header) + 8) != method)
      damaged(Format("the local header of the part \"%s\" gives the compression method %s, its directory entry %s",
                     name, MethodText(Le16(Raw(header) + 8)), MethodText(method)));
    at += 46 + nameLen + extraLen + commentLen;
  }
}

void TZipArchive::OpenSource(void* source, const std::string& what) {
  zip_error_t error;
  zip_error_init(&error);
  auto* src = static_cast<zip_source_t*>(source);
  if (src) {
    // When opening fails, libzip leaves the source with the caller, so it is freed here.
    FZip = zip_open_from_source(src, ZIP_RDONLY, &error);
    if (!FZip) {
      zip_source_free(src);
    }
  }
  if (!FZip) {
    std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ESpreadsheetReadError(Format("Cannot open the ZIP package %s: %s", what, reason));
  }
  zip_error_fini(&error);
  CheckNames();
  // An empty path makes CheckLayout read FBytes, which each caller sets before this call.
  CheckLayout({});
}

// Two entries of one name leave open which of them is the part (readers
// differ: some take the first, some the last), so such a package is refused
// like any other whose directory contradicts itself.
void TZipArchive::CheckNames() {
  const uint64_t count = MemberCount();
  // The views point at libzip's own name strings, which stay valid while the archive is open.
  std::unordered_set<std::string_view> seen;
  seen.reserve(static_cast<size_t>(count));
  for (uint64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(FZip, i, ZIP_FL_ENC_RAW);
    if (name && !seen.insert(name).second) {
      // The name is copied before Close, which discards the archive and with it the string that
      // name points at.
      const std::string twice = name;
      Close();
      throw ESpreadsheetReadError(
          Format("The part \"%s\" of the ZIP package is damaged: the package lists two parts of that name", twice));
    }
  }
}

void TZipArchive::OpenMemory(std::string_view bytes) {
  Close();
  zip_error_t error;
  zip_error_init(&error);
  // A last argument of 0 leaves the buffer with the caller, which must keep it alive.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_error_fini(&error);
  // A null data pointer is replaced by an empty literal, so TPackageBytes reads from memory rather
  // than trying a file.
  FBytes = bytes.data() ? bytes : std::string_view("", 0);
  OpenSource(src, "in memory");
}

void TZipArchive::OpenStream(std::istream& stream) {
  Close();
  std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  // The bytes move into the member before the source is created over them, so the buffer libzip
  // reads is the one the archive keeps.
  FOwnedBytes = std::move(bytes);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(FOwnedBytes.data(), FOwnedBytes.size(), 0, &error);
  zip_error_fini(&error);
  FBytes = FOwnedBytes;
  OpenSource(src, "of the stream");
}

uint64_t TZipArchive::MemberCount() const {
  zip_int64_t n = FZip ? zip_get_num_entries(FZip, 0) : 0;
  return n > 0 ? static_cast<uint64_t>(n) : 0;
}

std::string TZipArchive::MemberName(uint64_t index) const {
  const char* name = FZip ? zip_get_name(FZip, index, ZIP_FL_ENC_RAW) : nullptr;
  return name ? name : "";
}

std::vector<std::string> TZipArchive::MemberNames() const {
  std::vector<std::string> names;
  for (uint64_t i = 0; i < MemberCount(); ++i) {
    names.push_back(MemberName(i));
  }
  return names;
}

bool TZipArchive::FindMember(std::string_view name, TZipMemberInfo& info) const {
  if (!FZip) {
    return false;
  }
  std::string key(name);
  // Lookups use raw names, as CheckNames does, so they match the names checked for duplicates; key
  // is the NUL-terminated copy libzip needs.
  zip_int64_t index = zip_name_locate(FZip, key.c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) {
    return false;
  }
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(FZip, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW, &st) != 0) {
    throw ESpreadsheetReadError(
        Format("The part \"%s\" of the ZIP package is damaged: %s", key, zip_error_strerror(zip_get_error(FZip))));
  }
  info.Name = std::move(key);
  info.Index = static_cast<uint64_t>(index);
  info.Size = st.size;
  info.CompressedSize = st.comp_size;
  info.Method = st.comp_method;
  info.Crc = st.crc;
  // Encryption is refused here, so OpenMember and LoadXmlMember both stop at it before any data is
  // read.
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
    throw ESpreadsheetReadError(Format("The part \"%s\" of the ZIP package is encrypted.", info.Name));
  }
  return true;
}

bool TZipArchive::HasMember(std::string_view name) const {
  std::string key(name);
  return FZip && zip_name_locate(FZip, key.c_str(), ZIP_FL_ENC_RAW) >= 0;
}

void TZipArchive::CheckLimits(const TZipMemberInfo& info) const {
  if (info.Size > FLimits.MaxPartSize) {
    throw ESpreadsheetReadError(
        Format("The part \"%s\" of the ZIP package is %s bytes unpacked, more than the limit of %s bytes.", info.Name,
               SizeText(info.Size), SizeText(FLimits.MaxPartSize)));
  }
  // With a ratio of 100, a part packed to 1000 bytes may unpack to at most 100000, so a claimed
  // 200000 is refused. A compressed size of 0 passes only for an empty part. A product that would
  // overflow 64 bits is not counted as over the ratio.
  const uint64_t ratio = FLimits.MaxCompressionRatio;
  const bool overRatio = info.CompressedSize == 0
                             ? info.Size > 0
                             : info.CompressedSize <= std::numeric_limits<uint64_t>::max() / ratio &&
                                   info.Size > info.CompressedSize * ratio;
  if (overRatio) {
    throw ESpreadsheetReadError(
        Format("The part \"%s\" of the ZIP package unpacks to more than %s times its packed size (%s bytes from %s).",
               info.Name, SizeText(ratio), SizeText(info.Size), SizeText(info.CompressedSize)));
  }
  // Packages of spreadsheets are stored or deflated; another method is not
  // read, even where libzip would.
  if (info.Method != kMethodStored && info.Method != kMethodDeflated) {
    throw ESpreadsheetReadError(Format("The part \"%s\" of the ZIP package uses the compression method %s, which is "
                                       "not supported (only stored and deflated parts are read).",
                                       info.Name, MethodText(info.Method)));
  }
}

std::unique_ptr<TZipMemberReader> TZipArchive::OpenMember(std::string_view name) const {
  TZipMemberInfo info;
  if (!FindMember(name, info)) {
    return nullptr;
  }
  CheckLimits(info);
  return std::unique_ptr<TZipMemberReader>(new TZipMemberReader(FZip, info));
}

bool TZipArchive::ReadMemberChunks(std::string_view name,
                                   const std::function<void(std::string_view)>& consumer) const {
  auto reader = OpenMember(name);
  if (!reader) {
    return false;
  }
  std::vector<char> chunk(kOutputChunk);
  // The loop runs until Read returns 0. A damaged member raises from inside Read, possibly after
  // the consumer has seen earlier chunks.
  while (size_t n = reader->Read(chunk.data(), chunk.size())) {
    consumer(std::string_view(chunk.data(), n));
  }
  return true;
}

bool TZipArchive::ReadMember(std::string_view name, std::string& out) const {
  auto reader = OpenMember(name);
  if (!reader) {
    return false;
  }
  // The buffer grows with the data that arrives, never ahead of it from the
  // directory's claim; the reader refuses anything longer than the claim.
  size_t filled = out.size();
  for (;;) {
    if (out.size() - filled < kOutputChunk) {
      out.resize(std::max(out.size() * 2, filled + kOutputChunk));
    }
    const size_t n = reader->Read(out.data() + filled, out.size() - filled);
    if (n == 0) {
      break;
    }
    filled += n;
  }
  out.resize(filled);
  return true;
}

TStreamUnzipper::TStreamUnzipper(std::istream& input, const TsReadLimits& limits)
    : FInput(input), FArchive(limits) {}

bool TStreamUnzipper::ExtractMember(std::string_view memberName, std::ostream& output) {
  // The package is read and opened only on the first extraction; later calls reuse it.
  if (!FArchive.IsOpen()) {
    FArchive.OpenStream(FInput);
  }
  // Unpacked in full first, so that a damaged member leaves the output
  // untouched.
  std::string bytes;
  if (!FArchive.ReadMember(memberName, bytes)) {
    return false;
  }
  output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return true;
}

bool ExtractZipMember(std::istream& package, std::string_view memberName, std::iostream& output,
                      const TsReadLimits& limits) {
  // Both the put and get positions return to where writing started, whether or not the member was
  // found.
  const std::streampos start = output.tellp();
  TStreamUnzipper unzipper(package, limits);
  bool found = unzipper.ExtractMember(memberName, output);
  output.seekp(start);
  output.seekg(start);
  return found;
}
