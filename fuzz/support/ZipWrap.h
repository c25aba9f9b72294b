#pragma once
// Packages built around fuzzed bytes: the bytes become one stored member of
// an otherwise valid package, so that mutations reach the part's parser
// instead of breaking the ZIP structure.
#include <zip.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The bytes of a ZIP package holding the members in order, each stored.
inline std::string MakeStoredZip(const std::vector<std::pair<std::string, std::string_view>>& members) {
  std::string out;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!buffer) return out;
  zip_source_keep(buffer);
  if (zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &error)) {
    bool ok = true;
    for (const auto& [name, bytes] : members) {
      zip_source_t* member = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
      const zip_int64_t index = member ? zip_file_add(z, name.c_str(), member, 0) : -1;
      if (index < 0) {
        if (member) zip_source_free(member);
        ok = false;
        break;
      }
      zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (!ok || zip_close(z) != 0) zip_discard(z);
  }
  if (zip_source_open(buffer) == 0) {
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t length = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    if (length > 0) {
      out.resize(static_cast<size_t>(length));
      zip_source_read(buffer, out.data(), static_cast<zip_uint64_t>(length));
    }
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  zip_error_fini(&error);
  return out;
}
