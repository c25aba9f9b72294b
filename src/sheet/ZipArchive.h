#pragma once
// Reading members of a ZIP package (xlsx, ods): the directory through libzip,
// deflated members inflated in chunks by ISA-L, so that a worksheet part of
// hundreds of megabytes streams through a fixed buffer. Every member read is
// held to the read limits.
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/ByteSource.h"
#include "sheet/ReadLimits.h"

struct zip;
struct zip_file;

struct TZipMemberInfo {
  std::string Name;
  uint64_t Index = 0;
  uint64_t Size = 0;            // uncompressed, as the directory says
  uint64_t CompressedSize = 0;
  uint16_t Method = 0;          // 0 stored, 8 deflated
  uint32_t Crc = 0;
};

// The uncompressed bytes of one member, pulled in chunks. Raises
// ESpreadsheetReadError when the data is damaged, is longer or shorter than
// the directory says, or fails its checksum.
class TZipMemberReader : public TByteSource {
public:
  ~TZipMemberReader() override;
  size_t Read(char* dst, size_t size) override;
  const TZipMemberInfo& Info() const { return FInfo; }
  // Uncompressed bytes delivered so far.
  uint64_t Position() const { return FDelivered; }

private:
  friend class TZipArchive;
  struct TInflater;
  TZipMemberReader(zip* archive, const TZipMemberInfo& info);
  size_t ReadInflated(char* dst, size_t size);
  size_t ReadPlain(char* dst, size_t size);
  void CheckEnd();
  [[noreturn]] void Damaged(std::string_view why) const;

  TZipMemberInfo FInfo;
  zip_file* FFile = nullptr;
  std::unique_ptr<TInflater> FInflater;  // deflated members only
  uint64_t FDelivered = 0;
  bool FDone = false;
};

class TZipArchive {
public:
  explicit TZipArchive(const TsReadLimits& limits = {});
  ~TZipArchive();
  TZipArchive(const TZipArchive&) = delete;
  TZipArchive& operator=(const TZipArchive&) = delete;

  // Each raises ESpreadsheetReadError with libzip's reason when the package
  // cannot be read, and when its directory lists two members of one name.
  void OpenFile(const std::string& path);
  // The bytes must stay alive and unchanged while the archive is open.
  void OpenMemory(std::string_view bytes);
  // Reads the stream from its position to its end and keeps the bytes.
  void OpenStream(std::istream& stream);
  void Close();
  bool IsOpen() const { return FZip != nullptr; }

  const TsReadLimits& Limits() const { return FLimits; }
  uint64_t MemberCount() const;
  std::string MemberName(uint64_t index) const;
  // The member names in directory order (each name once: an archive that
  // lists a name twice does not open).
  std::vector<std::string> MemberNames() const;
  // Exact, case-sensitive name as the package stores it.
  bool FindMember(std::string_view name, TZipMemberInfo& info) const;
  bool HasMember(std::string_view name) const;

  // Streaming read of a member; nullptr when there is none of that name.
  // Raises when the member is encrypted or beyond the read limits.
  std::unique_ptr<TZipMemberReader> OpenMember(std::string_view name) const;
  // Hands the member's bytes to the consumer chunk by chunk (each chunk valid
  // only during the call); false when the member is missing.
  bool ReadMemberChunks(std::string_view name, const std::function<void(std::string_view)>& consumer) const;
  // The whole member appended to out, for small parts; false when missing.
  bool ReadMember(std::string_view name, std::string& out) const;

private:
  void OpenSource(void* source, const std::string& what);
  void CheckNames();
  // The package's own layout, which libzip takes on trust: the central
  // directory where the end record says (no second package before or after
  // it) and each member's local header naming the member and its method as
  // the directory does. Reads the bytes of FBytes, or of the file at path.
  void CheckLayout(const std::string& path);
  void CheckLimits(const TZipMemberInfo& info) const;

  TsReadLimits FLimits;
  zip* FZip = nullptr;
  std::string FOwnedBytes;  // the package bytes of OpenStream
  std::string_view FBytes;  // the package bytes of OpenMemory and OpenStream
};

// Extracts single members of a package held in a stream; neither stream is
// owned.
class TStreamUnzipper {
public:
  explicit TStreamUnzipper(std::istream& input, const TsReadLimits& limits = {});
  // Writes the member's bytes to the output from its position on; false (and
  // the output untouched) when the package holds no member of that name.
  bool ExtractMember(std::string_view memberName, std::ostream& output);

private:
  std::istream& FInput;
  TZipArchive FArchive;
};

// Extracts a member into the output and puts the output back to where it was,
// so that the caller reads the member from its beginning; false when missing.
bool ExtractZipMember(std::istream& package, std::string_view memberName, std::iostream& output,
                      const TsReadLimits& limits = {});
