#include "sheet/formats/ole/VirtualLayerOLE.h"

#include <algorithm>
#include <cstring>

#include "app/SysUtils.h"
#include "sheet/SpreadsheetErrors.h"

namespace {

constexpr size_t HeaderBytes = 512;
constexpr size_t DirEntryBytes = 128;
constexpr size_t HeaderDifatCount = 109;
constexpr unsigned char Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

constexpr uint32_t EndOfChain = 0xFFFFFFFE;
constexpr uint32_t NoEntry = 0xFFFFFFFF;
// Sector numbers from here on mark free, FAT, DIFAT and chain-end sectors.
constexpr uint32_t FirstSpecial = 0xFFFFFFF0;

// Real files use 512-byte (version 3) and 4096-byte (version 4) sectors.
constexpr unsigned MinSectorShift = 7;
constexpr unsigned MaxSectorShift = 16;

// The reasons name what is damaged and where: a sector by its number and
// the byte of the file it starts at.
std::string LoopingChain(uint32_t sector, const char* kind = "sector") {
  return Format("The compound file is damaged: a chain of its %ss loops (back to %s %u).", kind, kind, sector);
}

constexpr bool IsSpecial(uint32_t sector) { return sector >= FirstSpecial; }

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

[[noreturn]] void Fail(const std::string& message) { throw ESpreadsheetReadError(message); }

// The non-empty parts of a path. A folder path is normalised too: "."
// dropped and ".." removing the part before it.
std::vector<std::string_view> PathParts(std::string_view path, bool normalise) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (normalise && part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && !(normalise && part == ".")) {
      parts.push_back(part);
    }
    start = end + 1;
  }
  return parts;
}

}  // namespace

TVirtualLayer_OLE::TVirtualLayer_OLE(std::string_view source) : FSource(source) {}

bool TVirtualLayer_OLE::Initialize() {
  FEntries.clear();
  FFatSectors.clear();
  FMiniLoaded = false;
  if (FSource.size() < HeaderBytes) return false;
  const unsigned char* h = Bytes(FSource);
  if (std::memcmp(h, Signature, sizeof Signature) != 0) return false;

  const unsigned major = U16(h + 26);
  if (major != 3 && major != 4) Fail(Format("OLE file version %d not supported.", major));
  // The byte-order mark (offset 28) is not consulted: every value is little-endian.
  const unsigned shift = U16(h + 30);
  if (shift < MinSectorShift || shift > MaxSectorShift) Fail(Format("OLE file sector shift %d not supported.", shift));
  const unsigned miniShift = U16(h + 32);
  if (miniShift > shift) Fail(Format("OLE file mini sector shift %d not supported.", miniShift));

  FSectorSize = 1u << shift;
  FHeaderSize = std::max<uint32_t>(FSectorSize, HeaderBytes);
  FEntriesPerSector = FSectorSize / 4;
  FMiniSectorSize = 1u << miniShift;
  FMiniCutoff = U32(h + 56);
  FFirstDirSector = U32(h + 48);
  FFirstMiniFatSector = U32(h + 60);
  const uint64_t body = FSource.size() > FHeaderSize ? FSource.size() - FHeaderSize : 0;
  FSectorCount = static_cast<uint32_t>(std::min<uint64_t>((body + FSectorSize - 1) / FSectorSize, FirstSpecial));

  LoadDifat();
  LoadDirectory();
  return !FEntries.empty();
}

void TVirtualLayer_OLE::LoadDifat() {
  const unsigned char* h = Bytes(FSource);
  for (size_t i = 0; i < HeaderDifatCount; ++i) FFatSectors.push_back(U32(h + 76 + 4 * i));
  // Further DIFAT sectors: all entries but the last name FAT sectors, the
  // last one the next DIFAT sector. The header's count is not trusted.
  uint32_t sector = U32(h + 68);
  uint32_t blocks = 0;
  while (!IsSpecial(sector)) {
    if (++blocks > FSectorCount) Fail(LoopingChain(sector));
    const unsigned char* p = FullSector(sector);
    for (uint32_t i = 0; i + 1 < FEntriesPerSector; ++i) FFatSectors.push_back(U32(p + 4 * i));
    sector = U32(p + 4 * (FEntriesPerSector - 1));
  }
}

std::string_view TVirtualLayer_OLE::SectorBytes(uint32_t sector) const {
  if (sector >= FSectorCount) return {};
  const uint64_t offset = FHeaderSize + static_cast<uint64_t>(sector) * FSectorSize;
  return FSource.substr(offset, FSectorSize);
}

std::string TVirtualLayer_OLE::SectorOutsideText(uint32_t sector) const {
  if (IsSpecial(sector))
    return Format("The compound file is damaged: its sector table names a sector marked 0x%08X (%s), not a sector, "
                  "where a sector of data is needed.",
                  sector, sector == NoEntry ? "free" : "reserved");
  const uint64_t offset = FHeaderSize + static_cast<uint64_t>(sector) * FSectorSize;
  return Format("The compound file is damaged or cut short: its sector %u (at byte %s) lies beyond its end (%s bytes).",
                sector, std::to_string(offset), std::to_string(FSource.size()));
}

const unsigned char* TVirtualLayer_OLE::FullSector(uint32_t sector) const {
  std::string_view bytes = SectorBytes(sector);
  if (bytes.size() < FSectorSize) Fail(SectorOutsideText(sector));
  return Bytes(bytes);
}

uint32_t TVirtualLayer_OLE::NextSector(uint32_t sector) const {
  const uint32_t fatIndex = sector / FEntriesPerSector;
  if (fatIndex >= FFatSectors.size())
    Fail(Format("The compound file is damaged: its sector %u has no entry in the sector table (FAT).", sector));
  // The FAT sector is read straight from the file held in memory: no cache
  // is needed to keep a chain walk cheap.
  const unsigned char* fat = FullSector(FFatSectors[fatIndex]);
  return U32(fat + 4 * (sector % FEntriesPerSector));
}

uint32_t TVirtualLayer_OLE::FollowChain(uint32_t first, std::vector<uint32_t>& chain) const {
  chain.clear();
  // A chain that comes back to one of its sectors would never end.
  std::vector<bool> seen(FSectorCount);
  uint32_t sector = first;
  while (!IsSpecial(sector) && sector < FSectorCount) {
    if (seen[sector]) Fail(LoopingChain(sector));
    seen[sector] = true;
    chain.push_back(sector);
    sector = NextSector(sector);
  }
  return sector;
}

void TVirtualLayer_OLE::LoadDirectory() {
  std::vector<uint32_t> chain;
  // A directory that leads out of the file belongs to a cut-off file.
  if (const uint32_t end = FollowChain(FFirstDirSector, chain); !IsSpecial(end)) Fail(SectorOutsideText(end));
  for (uint32_t sector : chain) {
    std::string_view bytes = SectorBytes(sector);
    for (size_t at = 0; at + DirEntryBytes <= bytes.size(); at += DirEntryBytes) {
      const unsigned char* p = Bytes(bytes) + at;
      TDirEntry& e = FEntries.emplace_back();
      // An entry without a name is a free slot. It is kept so that the
      // entries after it keep their numbers, which the sibling links use.
      const unsigned nameBytes = std::min<unsigned>(U16(p + 64), 64);
      if (nameBytes == 0) continue;
      std::u16string name;
      for (unsigned i = 0; i + 1 < 64 && i < nameBytes; i += 2) {
        const char16_t c = U16(p + i);
        if (c == 0) break;
        name.push_back(c);
      }
      e.Name = Utf16ToUtf8(name);
      e.Type = p[66];
      e.Left = U32(p + 68);
      e.Right = U32(p + 72);
      e.Child = U32(p + 76);
      e.Start = U32(p + 116);
      e.Size = U32(p + 120);
    }
    if (bytes.size() < FSectorSize) break;  // the file ends inside the directory
  }
}

int TVirtualLayer_OLE::SearchTree(uint32_t start, std::string_view name, bool exact) const {
  // Walked with a stack of our own and a visited mark, since the links come
  // from the file: a deep or looping tree must not exhaust the call stack.
  std::vector<bool> visited(FEntries.size());
  std::vector<uint32_t> stack{start};
  while (!stack.empty()) {
    const uint32_t i = stack.back();
    stack.pop_back();
    if (i >= FEntries.size() || visited[i]) continue;
    visited[i] = true;
    const TDirEntry& e = FEntries[i];
    if (e.Type != otUnused && (exact ? e.Name == name : SameText(e.Name, name))) return static_cast<int>(i);
    // Pre-order: the left sibling's tree before the right one's.
    stack.push_back(e.Right);
    stack.push_back(e.Left);
  }
  return -1;
}

int TVirtualLayer_OLE::FindEntry(std::string_view path) const {
  if (FEntries.size() < 2) return -1;
  int current = 0;
  for (std::string_view part : PathParts(path, false)) {
    current = SearchTree(FEntries[current].Child, part, false);
    if (current < 0) return -1;
  }
  return current;
}

bool TVirtualLayer_OLE::FileExists(std::string_view path) const {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return false;
  const std::string_view name = path.substr(slash + 1);
  if (name.empty() || FEntries.size() < 2) return false;
  uint32_t folder = FEntries[0].Child;
  for (std::string_view part : PathParts(path.substr(0, slash + 1), true)) {
    const int found = SearchTree(folder, part, false);
    if (found < 0) return false;
    folder = FEntries[found].Child;
  }
  return SearchTree(folder, name, true) >= 0;
}

void TVirtualLayer_OLE::ReadFile(std::string_view path, std::string& dest) {
  const int index = FindEntry(path);
  if (index < 0) Fail("Unable to open " + std::string(path));
  const TDirEntry& e = FEntries[index];
  dest.clear();
  if (e.Size < FMiniCutoff)
    ReadFromMiniStream(e.Start, e.Size, dest);
  else
    ReadRegular(path, e.Start, e.Size, dest);
}

void TVirtualLayer_OLE::ReadRegular(std::string_view path, uint32_t first, uint32_t size, std::string& dest) const {
  if (size == 0) return;
  std::vector<uint32_t> chain;
  const uint32_t end = FollowChain(first, chain);
  const uint64_t needed = (static_cast<uint64_t>(size) + FSectorSize - 1) / FSectorSize;
  if (chain.size() < needed) {
    if (!IsSpecial(end)) Fail(SectorOutsideText(end));
    Fail(Format("The compound file is damaged: the stream \"%s\" is %u bytes, but its chain of sectors ends after %s "
                "bytes%s.",
                std::string(path.substr(path.starts_with('/') ? 1 : 0)), size,
                std::to_string(uint64_t{chain.size()} * FSectorSize),
                end == EndOfChain ? "" : Format(" at a sector marked %s", end == 0xFFFFFFFF ? "free" : "reserved")));
  }
  // The chain has distinct sectors inside the file, so the size is bounded
  // by the file's own size before anything is allocated.
  dest.reserve(size);
  for (uint32_t sector : chain) {
    if (dest.size() == size) break;
    const size_t chunk = std::min<size_t>(FSectorSize, size - dest.size());
    std::string_view bytes = SectorBytes(sector);
    if (bytes.size() < chunk) Fail(SectorOutsideText(sector));
    dest.append(bytes.data(), chunk);
  }
}

void TVirtualLayer_OLE::LoadMiniStreamLayout() {
  if (FMiniLoaded) return;
  FMiniLoaded = true;
  FollowChain(FFirstMiniFatSector, FMiniFatChain);
  FMiniStreamLength = 0;
  if (FEntries.empty()) return;
  FollowChain(FEntries[0].Start, FMiniStreamChain);
  uint64_t inFile = 0;
  for (uint32_t sector : FMiniStreamChain) inFile += SectorBytes(sector).size();
  FMiniStreamLength = std::min<uint64_t>(FEntries[0].Size, inFile);
}

uint32_t TVirtualLayer_OLE::NextMiniSector(uint32_t miniSector) const {
  const uint64_t offset = static_cast<uint64_t>(miniSector) * 4;
  const uint64_t index = offset / FSectorSize;
  if (index >= FMiniFatChain.size()) return EndOfChain;
  std::string_view bytes = SectorBytes(FMiniFatChain[index]);
  const size_t at = offset % FSectorSize;
  if (bytes.size() < at + 4) return EndOfChain;
  return U32(Bytes(bytes) + at);
}

void TVirtualLayer_OLE::ReadFromMiniStream(uint32_t first, uint32_t size, std::string& dest) {
  if (size == 0) return;
  LoadMiniStreamLayout();
  // A stream larger than the mini stream cannot be complete: it reads as empty.
  if (size > FMiniStreamLength) return;
  dest.reserve(size);
  const uint64_t miniCount = (FMiniStreamLength + FMiniSectorSize - 1) / FMiniSectorSize;
  std::vector<bool> seen(miniCount);
  uint32_t remaining = size;
  uint32_t mini = first;
  while (!IsSpecial(mini) && remaining > 0) {
    if (mini >= miniCount) break;
    if (seen[mini]) Fail(LoopingChain(mini, "mini sector"));
    seen[mini] = true;
    // Mini sectors are smaller than sectors and aligned, so one never
    // straddles two sectors of the mini stream.
    const uint64_t offset = static_cast<uint64_t>(mini) * FMiniSectorSize;
    const uint32_t wanted = std::min(FMiniSectorSize, remaining);
    const uint32_t inStream = static_cast<uint32_t>(std::min<uint64_t>(wanted, FMiniStreamLength - offset));
    std::string_view bytes = SectorBytes(FMiniStreamChain[offset / FSectorSize]);
    const size_t at = offset % FSectorSize;
    const uint32_t got = at < bytes.size() ? std::min<uint32_t>(inStream, static_cast<uint32_t>(bytes.size() - at)) : 0;
    dest.append(bytes.data() + at, got);
    remaining -= got;
    if (got < wanted) break;
    mini = NextMiniSector(mini);
  }
  if (dest.size() != size) dest.clear();
}
