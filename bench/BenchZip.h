#pragma once
// Writes a ZIP package of members given whole, deflated at the level given,
// for the benchmarks that make their own workbooks.
#include <zip.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using TZipMembers = std::vector<std::pair<std::string, std::string>>;

inline void WriteZip(const std::string& path, const TZipMembers& members, int level = 1) {
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) throw std::runtime_error("cannot create " + path);
  for (const auto& [name, bytes] : members) {
    zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = zip_file_add(za, name.c_str(), src, ZIP_FL_OVERWRITE);
    zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level));
  }
  if (zip_close(za) != 0) throw std::runtime_error("cannot write " + path);
}
