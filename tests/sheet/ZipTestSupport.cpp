/*
 * Builds ZIP packages for the tests with libzip by writing a temporary file and reading its bytes
 * back. It also offers little-endian 32-bit get and put helpers and a locator for the first
 * central-directory entry, which the tests use to patch header fields.
 */
#include "sheet/ZipTestSupport.h"

#include <zip.h>

#include <stdexcept>

#include "support/TempDir.h"

std::string MakeZipPackage(const std::vector<TZipTestMember>& members) {
  TempDir dir("tallowin-zip");
  const std::string path = dir.File("package.zip");
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!z) {
    throw std::runtime_error("zip_open failed");
  }
  for (const auto& m : members) {
    // The buffer source does not own the bytes (its free flag is 0), so the member strings must
    // stay alive until zip_close, which reads them.
    zip_source_t* src = zip_source_buffer(z, m.Bytes.data(), m.Bytes.size(), 0);
    zip_int64_t index = zip_file_add(z, m.Name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(src);
      zip_discard(z);
      throw std::runtime_error("zip_file_add failed");
    }
    // An explicit Method takes precedence over Stored. Otherwise the member is stored or deflated.
    const zip_int32_t method = m.Method >= 0 ? m.Method : m.Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    zip_set_file_compression(z, static_cast<zip_uint64_t>(index), method, 0);
  }
  if (zip_close(z) != 0) {
    zip_discard(z);
    throw std::runtime_error("zip_close failed");
  }
  return ReadFileText(path);
}

uint32_t GetLittleEndian32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  // Reads from the highest byte down, so the byte at at + 3 becomes the most significant. bytes.at
  // throws std::out_of_range past the end.
  for (int i = 3; i >= 0; --i) {
    v = (v << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<size_t>(i)));
  }
  return v;
}

void PutLittleEndian32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes.at(at + static_cast<size_t>(i)) = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

size_t CentralDirectoryOffset(const std::string& package) {
  // Finds the first central-directory entry signature.
  size_t at = package.find(std::string("PK\x01\x02", 4));
  if (at == std::string::npos) {
    throw std::runtime_error("no central directory");
  }
  return at;
}
