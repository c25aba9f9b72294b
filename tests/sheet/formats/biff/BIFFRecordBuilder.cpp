/*
 * Builds little-endian byte strings for test record streams. LE16 and LE32 write integers low byte
 * first, LEDouble writes a double's raw bits the same way, Record frames data with its id and
 * length, and SSTRecords splits strings over an SST record and CONTINUE records framed by Record.
 */
#include "sheet/formats/biff/BIFFRecordBuilder.h"

#include <algorithm>
#include <cstring>

std::string LE16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string LE32(uint32_t v) { return LE16(static_cast<uint16_t>(v & 0xFFFF)) + LE16(static_cast<uint16_t>(v >> 16)); }
std::string LEDouble(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  // The low 32 bits go first, so the whole double comes out low byte first.
  return LE32(static_cast<uint32_t>(bits)) + LE32(static_cast<uint32_t>(bits >> 32));
}

std::string Record(uint16_t id, const std::string& data) {
  return LE16(id) + LE16(static_cast<uint16_t>(data.size())) + data;
}

std::string SSTRecords(const std::vector<std::u16string>& strings, size_t maxData) {
  // The first record starts with two 32-bit counts, both set to the number of strings, so it has 8
  // fewer bytes of room for string data.
  std::vector<std::string> records{LE32(static_cast<uint32_t>(strings.size())) +
                                   LE32(static_cast<uint32_t>(strings.size()))};
  auto room = [&] { return maxData - records.back().size(); };
  for (const std::u16string& s : strings) {
    const bool wide = std::any_of(s.begin(), s.end(), [](char16_t c) { return c > 0xFF; });
    const size_t unit = wide ? 2 : 1;
    // Count, option byte and at least one character go together.
    if (room() < 3 + unit) records.emplace_back();
    records.back() += LE16(static_cast<uint16_t>(s.size()));
    records.back().push_back(wide ? 1 : 0);
    for (size_t i = 0; i < s.size(); ++i) {
      // For example, a wide string needs 2 bytes per character, so with 1 byte left it moves on to
      // a new record, which opens with the same option byte.
      if (room() < unit) {
        records.emplace_back();
        records.back().push_back(wide ? 1 : 0);
      }
      if (wide)
        records.back() += LE16(s[i]);
      else
        records.back().push_back(static_cast<char>(s[i]));
    }
  }
  // The first chunk becomes the SST record (0x00FC) and each later chunk a CONTINUE record
  // (0x003C).
  std::string out = Record(0x00FC, records[0]);
  for (size_t i = 1; i < records.size(); ++i) out += Record(0x003C, records[i]);
  return out;
}
