#pragma once
// Test-only writer of OLE compound files, byte by byte, so that tests can
// build normal containers and then damage chosen bytes of them.
#include <cstdint>
#include <string>
#include <vector>

class TCompoundFileBuilder {
public:
  uint16_t Major = 3;
  uint16_t SectorShift = 9;
  uint16_t MiniSectorShift = 6;
  uint32_t MiniCutoff = 4096;
  uint16_t ByteOrder = 0xFFFE;

  // A stream in the root storage; answers its directory entry number.
  int AddStream(const std::string& name, const std::string& data);
  // A free directory slot (all zero) at the next entry number.
  int AddFreeEntry();

  // The whole file. The layout fields below describe it afterwards.
  std::string Build();

  // --- layout of the last Build, for tests that damage it ---
  uint32_t SectorSize() const { return 1u << SectorShift; }
  uint32_t HeaderSize() const { return SectorSize() < 512 ? 512 : SectorSize(); }
  uint64_t SectorOffset(uint32_t sector) const { return HeaderSize() + uint64_t(sector) * SectorSize(); }
  // File offset of the FAT entry of a sector.
  uint64_t FatEntryOffset(uint32_t sector) const;
  // File offset of a directory entry.
  uint64_t DirEntryOffset(int entry) const;
  // File offset of the MiniFAT entry of a mini sector.
  uint64_t MiniFatEntryOffset(uint32_t miniSector) const;
  // First sector (regular or mini) of an entry's stream.
  uint32_t StartOf(int entry) const { return FEntries[entry].Start; }
  const std::vector<uint32_t>& FatSectors() const { return FFatSectors; }
  const std::vector<uint32_t>& DifatSectors() const { return FDifatSectors; }
  uint32_t FirstDirSector() const { return FFirstDir; }

private:
  struct TEntry {
    std::string Name;
    std::string Data;
    bool Free = false;
    uint32_t Start = 0xFFFFFFFE;
  };
  std::vector<TEntry> FEntries;  // entry 0 is the root
  std::vector<uint32_t> FFatSectors, FDifatSectors;
  uint32_t FFirstDir = 0, FFirstMiniFat = 0xFFFFFFFE;
};

// Writes little-endian numbers into a byte buffer at an offset.
void PutU16(std::string& bytes, uint64_t offset, uint16_t value);
void PutU32(std::string& bytes, uint64_t offset, uint32_t value);
