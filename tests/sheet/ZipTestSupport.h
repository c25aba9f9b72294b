#pragma once
// Packages built for the tests with libzip.
#include <string>
#include <utility>
#include <vector>

struct TZipTestMember {
  std::string Name;
  std::string Bytes;
  bool Stored = false;
  int Method = -1;  // a libzip compression method (ZIP_CM_BZIP2, ...) in place of stored or deflated
};

// The bytes of a ZIP package holding the members in order (deflated unless
// stored).
std::string MakeZipPackage(const std::vector<TZipTestMember>& members);

// Offset of the first central-directory entry (for damaging one on purpose).
size_t CentralDirectoryOffset(const std::string& package);
void PutLittleEndian32(std::string& bytes, size_t at, uint32_t value);
uint32_t GetLittleEndian32(const std::string& bytes, size_t at);
