#pragma once
// Reader of OLE compound files, the container of Excel 5 and Excel 97-2003
// workbooks: checks the header, follows the allocation tables (FAT, DIFAT,
// MiniFAT), loads the directory, finds a stream by path and copies it out.
// The whole file is held in memory by the caller; nothing is ever written.
//
// Every number taken from the file is checked before it is used: chains that
// loop, sectors outside the file and sizes larger than the file fail with a
// message (ESpreadsheetReadError) instead of looping or allocating blindly.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TVirtualLayer_OLE {
public:
  // Object types of directory entries.
  static constexpr uint8_t otUnused = 0;
  static constexpr uint8_t otStorage = 1;
  static constexpr uint8_t otStream = 2;
  static constexpr uint8_t otRoot = 5;

  struct TDirEntry {
    std::string Name;  // UTF-8
    uint8_t Type = otUnused;
    uint32_t Left = 0xFFFFFFFF;
    uint32_t Right = 0xFFFFFFFF;
    uint32_t Child = 0xFFFFFFFF;
    uint32_t Start = 0xFFFFFFFE;
    uint32_t Size = 0;  // the low 32 bits; the high half is not used
  };

  // The source stays the caller's and must outlive the layer.
  explicit TVirtualLayer_OLE(std::string_view source);

  // Reads the header and the directory. False when the source is no compound
  // file (shorter than a header, or a wrong signature): then the directory is
  // empty and every lookup fails. Raises "OLE file version %d not supported."
  // for a major version other than 3 or 4, and the damage errors below.
  bool Initialize();

  // Index of the directory entry of a "/"-separated path, empty parts
  // dropped; the letters a to z compare without case. -1 when absent.
  int FindEntry(std::string_view path) const;

  // True when the folder of the path holds an entry whose name equals the
  // path's last part exactly, letter case included.
  bool FileExists(std::string_view path) const;

  // Replaces dest with the whole stream at the path (resolved as FindEntry).
  // "Unable to open <path>" when it does not resolve; a reason naming the
  // sector and its byte when the file holds less than the stream's size or
  // its chain ends early or loops. A stream kept in the mini stream whose
  // chain there is too short copies as empty.
  void ReadFile(std::string_view path, std::string& dest);

  const std::vector<TDirEntry>& Entries() const { return FEntries; }

private:
  uint32_t NextSector(uint32_t sector) const;
  // The sectors of the chain from first, in order; answers what ended it (a
  // special value, or the first sector number outside the file).
  uint32_t FollowChain(uint32_t first, std::vector<uint32_t>& chain) const;
  // Bytes of a sector that lie in the file (fewer than a sector at the end).
  std::string_view SectorBytes(uint32_t sector) const;
  // The whole sector; raises naming it when the file does not hold it.
  const unsigned char* FullSector(uint32_t sector) const;
  // The reason a sector outside the file gives.
  std::string SectorOutsideText(uint32_t sector) const;
  void LoadDifat();
  void LoadDirectory();
  void ReadRegular(std::string_view path, uint32_t first, uint32_t size, std::string& dest) const;
  void ReadFromMiniStream(uint32_t first, uint32_t size, std::string& dest);
  void LoadMiniStreamLayout();
  uint32_t NextMiniSector(uint32_t miniSector) const;
  // Index of the entry of the given name in the sibling tree from start, or
  // -1; exact compares letter case too. Unused entries never match.
  int SearchTree(uint32_t start, std::string_view name, bool exact) const;

  std::string_view FSource;
  uint32_t FSectorSize = 512;
  uint32_t FHeaderSize = 512;  // offset of sector 0
  uint32_t FEntriesPerSector = 128;
  uint32_t FMiniSectorSize = 64;
  uint32_t FMiniCutoff = 4096;
  uint32_t FFirstDirSector = 0;
  uint32_t FFirstMiniFatSector = 0;
  uint32_t FSectorCount = 0;  // sectors that start inside the file
  std::vector<uint32_t> FFatSectors;  // the DIFAT: FAT sector numbers in order
  std::vector<TDirEntry> FEntries;

  bool FMiniLoaded = false;
  std::vector<uint32_t> FMiniStreamChain;  // regular sectors of the mini stream
  uint64_t FMiniStreamLength = 0;           // bytes of the mini stream in the file
  std::vector<uint32_t> FMiniFatChain;
};
