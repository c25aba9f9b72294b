/*
 * Builds an in-memory compound file image: callers add stream or free directory entries, then
 * Build lays out every sector and writes the header, allocation tables, stream data and directory
 * into one string. Build places large streams from sector 0, then the mini stream, mini FAT,
 * directory, FAT and DIFAT sectors. It records FFirstDir, FFirstMiniFat and the FAT and DIFAT
 * sector lists, which the offset helpers read, so those helpers give valid results only after
 * Build has set them. Entry 0 is a root entry, created by whichever of AddStream, AddFreeEntry or
 * Build runs first.
 */
#include "sheet/formats/ole/CompoundFileBuilder.h"

#include "app/SysUtils.h"

namespace {

constexpr uint32_t EndOfChain = 0xFFFFFFFE;
constexpr uint32_t FreeSector = 0xFFFFFFFF;
constexpr uint32_t FatMark = 0xFFFFFFFD;
constexpr uint32_t DifatMark = 0xFFFFFFFC;

// Rounds up, e.g. CeilDiv(513, 512) is 2; b must be nonzero, and the result is truncated to 32
// bits.
uint32_t CeilDiv(uint64_t a, uint64_t b) { return static_cast<uint32_t>((a + b - 1) / b); }

// Links count consecutive entries from first into one chain.
void Chain(std::vector<uint32_t>& table, uint32_t first, uint32_t count) {
  // The table must already hold first + count slots; a count of 0 writes nothing.
  for (uint32_t i = 0; i < count; ++i) table[first + i] = i + 1 < count ? first + i + 1 : EndOfChain;
}

}  // namespace

// Writes little-endian into existing bytes; the string is never grown, so offset + 1 must be in
// range.
void PutU16(std::string& bytes, uint64_t offset, uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

void PutU32(std::string& bytes, uint64_t offset, uint32_t value) {
  PutU16(bytes, offset, static_cast<uint16_t>(value & 0xFFFF));
  PutU16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

// The returned index is also the entry's directory slot, so the first stream added gets 1.
int TCompoundFileBuilder::AddStream(const std::string& name, const std::string& data) {
  if (FEntries.empty()) FEntries.push_back({"Root Entry", "", false});
  FEntries.push_back({name, data, false});
  return static_cast<int>(FEntries.size()) - 1;
}

int TCompoundFileBuilder::AddFreeEntry() {
  if (FEntries.empty()) FEntries.push_back({"Root Entry", "", false});
  // A free entry reserves a directory slot that Build leaves zeroed and skips when linking
  // siblings.
  FEntries.push_back({"", "", true});
  return static_cast<int>(FEntries.size()) - 1;
}

uint64_t TCompoundFileBuilder::FatEntryOffset(uint32_t sector) const {
  const uint32_t perSector = SectorSize() / 4;
  // With 512-byte sectors there are 128 entries per FAT sector, so sector 300 maps to entry 44 of
  // FFatSectors[2].
  return SectorOffset(FFatSectors[sector / perSector]) + 4 * (sector % perSector);
}

uint64_t TCompoundFileBuilder::DirEntryOffset(int entry) const {
  const uint32_t perSector = SectorSize() / 128;
  // Directory sectors are contiguous from FFirstDir; with 512-byte sectors, entry 5 is the second
  // slot of sector FFirstDir + 1.
  return SectorOffset(FFirstDir + entry / perSector) + 128 * (entry % perSector);
}

uint64_t TCompoundFileBuilder::MiniFatEntryOffset(uint32_t miniSector) const {
  const uint32_t perSector = SectorSize() / 4;
  return SectorOffset(FFirstMiniFat + miniSector / perSector) + 4 * (miniSector % perSector);
}

std::string TCompoundFileBuilder::Build() {
  if (FEntries.empty()) FEntries.push_back({"Root Entry", "", false});
  // E is the number of 4-byte FAT entries per sector; M is the mini sector size in bytes.
  const uint32_t S = SectorSize(), E = S / 4, M = 1u << MiniSectorShift;

  // Small streams go to the mini stream, the others get sectors from 0 on.
  std::string mini;
  std::vector<uint32_t> miniFat;
  uint32_t next = 0;
  for (size_t i = 1; i < FEntries.size(); ++i) {
    TEntry& e = FEntries[i];
    // Free and empty entries keep EndOfChain as their start.
    e.Start = EndOfChain;
    if (e.Free || e.Data.empty()) continue;
    if (e.Data.size() < MiniCutoff) {
      // Each small stream is padded to whole mini sectors, so mini.size() stays a multiple of M;
      // with M = 64, 100 bytes added after 128 bytes start at mini sector 2, take 2 sectors, and
      // grow mini to 256.
      e.Start = static_cast<uint32_t>(mini.size() / M);
      const uint32_t count = CeilDiv(e.Data.size(), M);
      mini += e.Data;
      mini.resize(size_t(e.Start + count) * M, '\0');
      miniFat.resize(e.Start + count);
      Chain(miniFat, e.Start, count);
    } else {
      // Only sector counts are reserved here; chains and data are written once the layout is
      // fixed.
      e.Start = next;
      next += CeilDiv(e.Data.size(), S);
    }
  }
  const uint32_t miniStart = mini.empty() ? EndOfChain : next;
  const uint32_t miniSectors = CeilDiv(mini.size(), S);
  next += miniSectors;
  FFirstMiniFat = miniFat.empty() ? EndOfChain : next;
  const uint32_t miniFatSectors = CeilDiv(miniFat.size() * 4, S);
  next += miniFatSectors;
  FFirstDir = next;
  const uint32_t dirSectors = CeilDiv(FEntries.size() * 128, S);
  next += dirSectors;

  // FAT and DIFAT sectors come last; their counts depend on each other.
  uint32_t fatCount = 1, difatCount = 0;
  // The FAT must also cover its own sectors and the DIFAT sectors, and the DIFAT count depends on
  // the FAT count. The loop repeats until neither count changes. With E = 128 and next = 200, one
  // FAT sector gives 201 sectors, which needs 2 FAT sectors; 202 sectors still needs 2, so the
  // loop stops.
  for (;;) {
    const uint32_t total = next + fatCount + difatCount;
    const uint32_t wantFat = CeilDiv(total, E);
    const uint32_t wantDifat = wantFat > 109 ? CeilDiv(wantFat - 109, E - 1) : 0;
    if (wantFat == fatCount && wantDifat == difatCount) break;
    fatCount = wantFat;
    difatCount = wantDifat;
  }
  FFatSectors.clear();
  FDifatSectors.clear();
  for (uint32_t i = 0; i < fatCount; ++i) FFatSectors.push_back(next + i);
  for (uint32_t i = 0; i < difatCount; ++i) FDifatSectors.push_back(next + fatCount + i);
  const uint32_t totalSectors = next + fatCount + difatCount;

  // Sized to whole FAT sectors; entries past the last used sector stay FreeSector.
  std::vector<uint32_t> fat(size_t(fatCount) * E, FreeSector);
  for (size_t i = 1; i < FEntries.size(); ++i) {
    const TEntry& e = FEntries[i];
    if (!e.Free && e.Data.size() >= MiniCutoff) Chain(fat, e.Start, CeilDiv(e.Data.size(), S));
  }
  if (miniSectors) Chain(fat, miniStart, miniSectors);
  if (miniFatSectors) Chain(fat, FFirstMiniFat, miniFatSectors);
  Chain(fat, FFirstDir, dirSectors);
  for (uint32_t s : FFatSectors) fat[s] = FatMark;
  for (uint32_t s : FDifatSectors) fat[s] = DifatMark;

  std::string file(HeaderSize() + size_t(totalSectors) * S, '\0');
  const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  for (int i = 0; i < 8; ++i) file[i] = static_cast<char>(signature[i]);
  PutU16(file, 24, 0x3E);
  PutU16(file, 26, Major);
  PutU16(file, 28, ByteOrder);
  PutU16(file, 30, SectorShift);
  PutU16(file, 32, MiniSectorShift);
  // The directory sector count is written only when Major is 4; otherwise the field is 0.
  PutU32(file, 40, Major == 4 ? dirSectors : 0);
  PutU32(file, 44, fatCount);
  PutU32(file, 48, FFirstDir);
  PutU32(file, 56, MiniCutoff);
  PutU32(file, 60, FFirstMiniFat);
  PutU32(file, 64, miniFatSectors);
  PutU32(file, 68, FDifatSectors.empty() ? EndOfChain : FDifatSectors[0]);
  PutU32(file, 72, difatCount);
  // The header holds the first 109 FAT sector numbers; any further ones go into DIFAT sectors.
  for (uint32_t i = 0; i < 109; ++i) PutU32(file, 76 + 4 * i, i < fatCount ? FFatSectors[i] : FreeSector);
  for (uint32_t d = 0; d < difatCount; ++d) {
    const uint64_t at = SectorOffset(FDifatSectors[d]);
    // Each DIFAT sector holds E - 1 FAT sector numbers, continuing after the header's 109, and its
    // last slot links to the next DIFAT sector.
    for (uint32_t i = 0; i + 1 < E; ++i) {
      const size_t k = 109 + size_t(d) * (E - 1) + i;
      PutU32(file, at + 4 * i, k < fatCount ? FFatSectors[k] : FreeSector);
    }
    PutU32(file, at + 4 * (E - 1), d + 1 < difatCount ? FDifatSectors[d + 1] : EndOfChain);
  }
  for (uint32_t i = 0; i < fatCount; ++i)
    for (uint32_t k = 0; k < E; ++k) PutU32(file, SectorOffset(FFatSectors[i]) + 4 * k, fat[size_t(i) * E + k]);
  // MiniFatEntryOffset depends on FFirstMiniFat, which is set earlier in this call.
  for (size_t i = 0; i < miniFat.size(); ++i) PutU32(file, MiniFatEntryOffset(static_cast<uint32_t>(i)), miniFat[i]);
  // The mini stream's sectors are contiguous, so it is copied as one block.
  if (miniSectors) file.replace(SectorOffset(miniStart), mini.size(), mini);
  for (size_t i = 1; i < FEntries.size(); ++i) {
    const TEntry& e = FEntries[i];
    if (!e.Free && e.Data.size() >= MiniCutoff) file.replace(SectorOffset(e.Start), e.Data.size(), e.Data);
  }

  // Directory: the root's child is entry 1 and every stream's right sibling
  // the next one, a valid (if unbalanced) tree. Free slots stay zero.
  std::vector<int> linked;
  // Only non-free entries, in index order, form the sibling chain.
  for (size_t i = 1; i < FEntries.size(); ++i)
    if (!FEntries[i].Free) linked.push_back(static_cast<int>(i));
  for (size_t i = 0; i < FEntries.size(); ++i) {
    const TEntry& e = FEntries[i];
    const uint64_t at = DirEntryOffset(static_cast<int>(i));
    for (int k = 0; k < 128; ++k) file[at + k] = '\0';
    if (e.Free) continue;
    const std::u16string name = Utf8ToUtf16(e.Name);
    // Names are cut to 31 UTF-16 units; the length field counts bytes including a terminator, e.g.
    // 10 units give 22.
    for (size_t k = 0; k < name.size() && k < 31; ++k) PutU16(file, at + 2 * k, name[k]);
    PutU16(file, at + 64, static_cast<uint16_t>(2 * (std::min<size_t>(name.size(), 31) + 1)));
    file[at + 66] = static_cast<char>(i == 0 ? 5 : 2);
    file[at + 67] = 1;
    uint32_t right = FreeSector, child = FreeSector;
    if (i == 0) {
      if (!linked.empty()) child = static_cast<uint32_t>(linked[0]);
    } else {
      // The right sibling is the next linked entry; the last one keeps FreeSector.
      for (size_t k = 0; k + 1 < linked.size(); ++k)
        if (linked[k] == static_cast<int>(i)) right = static_cast<uint32_t>(linked[k + 1]);
    }
    PutU32(file, at + 68, FreeSector);
    PutU32(file, at + 72, right);
    PutU32(file, at + 76, child);
    // For the root, the start and size describe the mini stream itself.
    PutU32(file, at + 116, i == 0 ? miniStart : e.Start);
    PutU32(file, at + 120, static_cast<uint32_t>(i == 0 ? mini.size() : e.Data.size()));
  }
  return file;
}
