/*
 * Builds compound files in memory with TCompoundFileBuilder, then reads their streams back through
 * TOLEStorage::ReadNamedStream and probes them by path with TVirtualLayer_OLE. Layout tests vary
 * the version, sector size, byte-order mark and stream sizes around the mini stream cutoff and the
 * header's DIFAT. Name tests check which lookups match case and how the parts of a path are taken.
 * Damage tests build an intact file, read it once, then patch one header, FAT, MiniFAT, DIFAT or
 * directory field in the bytes and compare the exact error text. The offsets patched come from the
 * builder's layout accessors, which describe its last Build, so each case patches bytes made by
 * that same builder.
 */
#include <gtest/gtest.h>

#include <functional>

#include "sheet/SpreadsheetErrors.h"
#include "support/ErrorOf.h"
#include "sheet/formats/ole/CompoundFileBuilder.h"
#include "sheet/formats/ole/OLEStorage.h"
#include "sheet/formats/ole/VirtualLayerOLE.h"

namespace {

// Bytes that differ from sector to sector, so a wrong sector order shows.
std::string Pattern(size_t size, unsigned seed = 1) {
  // Each byte takes bits 16 to 23 of a linear congruential state, and the seed is mixed in first,
  // so seeds 1, 3, 5 and 7 give unrelated contents and a stream read from the wrong sector or the
  // wrong entry differs.
  std::string s(size, '\0');
  uint32_t x = seed * 2654435761u + 12345;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

std::string ReadNamed(const std::string& file, const std::string& name) {
  // The buffer starts non-empty, so an expected "" passes only when ReadNamedStream really
  // replaced it.
  std::string out = "stale";
  TOLEStorage::ReadNamedStream(file, out, name);
  return out;
}

// Shift is the sector shift written to the header: 9 gives 512-byte sectors, 12 gives 4096 and 7
// gives 128.
struct TLayoutCase {
  const char* Label;
  uint16_t Major, Shift;
  size_t Size;
  uint16_t ByteOrder = 0xFFFE;
};

}  // namespace

TEST(VirtualLayerOLETest, StreamsOfEveryLayoutReadBack) {
  // With the builder's cutoff of 4096, 4095 bytes go to the mini stream and 4096 to regular
  // sectors; 70000 bytes in 512-byte sectors take 137 sectors, the last one holding 368 bytes.
  const TLayoutCase cases[] = {
      {"small stream in the mini stream", 3, 9, 100},
      {"one byte under the cutoff: mini stream", 3, 9, 4095},
      {"exactly the cutoff: regular sectors", 3, 9, 4096},
      {"several regular sectors, partial last one", 3, 9, 70000},
      {"version 4 with 4096-byte sectors", 4, 12, 10000},
      {"version 4, small stream", 4, 12, 300},
      {"byte-order mark other than FFFE", 3, 9, 5000, 0x1234},
      {"empty stream", 3, 9, 0},
      // 128-byte sectors: 109 FAT sectors cover only 3488 sectors, so this
      // stream's FAT is reached through two DIFAT sectors.
      {"FAT beyond the header's DIFAT", 3, 7, 600000},
  };
  for (const TLayoutCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TCompoundFileBuilder b;
    b.Major = c.Major;
    b.SectorShift = c.Shift;
    b.ByteOrder = c.ByteOrder;
    const std::string data = Pattern(c.Size);
    // A regular stream before the one under test and a mini stream after it, so the reader must
    // pick the right entry and the right chain among others of both kinds.
    b.AddStream("Other", Pattern(5000, 7));
    b.AddStream("Workbook", data);
    b.AddStream("Tiny", "abc");
    const std::string file = b.Build();
    EXPECT_EQ(ReadNamed(file, "Workbook"), data);
    EXPECT_EQ(ReadNamed(file, "Tiny"), "abc");
    EXPECT_EQ(ReadNamed(file, "Other"), Pattern(5000, 7));
  }
}

TEST(VirtualLayerOLETest, VersionFourSectorsStartAfterAFullSectorHeader) {
  TCompoundFileBuilder b;
  b.Major = 4;
  b.SectorShift = 12;
  b.AddStream("Workbook", Pattern(9000));
  const std::string file = b.Build();
  // A version 4 header fills a whole 4096-byte sector, so sector 0 starts at byte 4096 and not at
  // 512.
  EXPECT_EQ(b.SectorOffset(0), 4096u);
  // A size that is a multiple of 4096 shows that the last sector is written out in full.
  EXPECT_EQ(file.size() % 4096, 0u);
  EXPECT_EQ(ReadNamed(file, "Workbook"), Pattern(9000));
}

TEST(VirtualLayerOLETest, LargeFileWithDifatSectorsOfFullSize) {
  // 512-byte sectors: more than 109 FAT sectors need a stream above 7 MB.
  TCompoundFileBuilder b;
  // 7,500,000 bytes need 14,649 sectors of 512 bytes; a FAT sector holds 128 entries, so the 109
  // FAT sectors the header lists cover 13,952 sectors, and one DIFAT sector has to list the rest.
  const std::string data = Pattern(7500000, 3);
  b.AddStream("Workbook", data);
  const std::string file = b.Build();
  ASSERT_EQ(b.DifatSectors().size(), 1u);
  EXPECT_GT(b.FatSectors().size(), 109u);
  EXPECT_EQ(ReadNamed(file, "Workbook"), data);
}

TEST(VirtualLayerOLETest, ProbeNeedsTheExactNameWhileTheCopyIgnoresCase) {
  TCompoundFileBuilder b;
  b.AddStream("WORKBOOK", "upper");
  b.AddStream("Book", "five");
  const std::string file = b.Build();
  TVirtualLayer_OLE layer(file);
  ASSERT_TRUE(layer.Initialize());
  // FileExists compares names exactly: "/Workbook" misses "WORKBOOK", and "/book" misses "Book".
  EXPECT_FALSE(layer.FileExists("/Workbook"));
  EXPECT_TRUE(layer.FileExists("/WORKBOOK"));
  EXPECT_TRUE(layer.FileExists("/Book"));
  EXPECT_FALSE(layer.FileExists("/book"));
  // Neither the root, an empty path nor a path without the leading slash counts as an existing
  // stream.
  EXPECT_FALSE(layer.FileExists("/"));
  EXPECT_FALSE(layer.FileExists(""));
  EXPECT_FALSE(layer.FileExists("Book"));
  // The folder of a path is normalised; a path to open is taken part by part.
  EXPECT_TRUE(layer.FileExists("/./Book"));
  EXPECT_TRUE(layer.FileExists("/Sub/../Book"));
  // FindEntry ignores case and empty path parts, so "//Book//" is entry 2 and "/workbook" entry 1,
  // while ".." is looked up as a name and fails.
  EXPECT_EQ(layer.FindEntry("/Sub/../Book"), -1);
  EXPECT_EQ(layer.FindEntry("/workbook"), 1);
  EXPECT_EQ(layer.FindEntry("//Book//"), 2);
  EXPECT_EQ(layer.FindEntry("/"), 0);
  EXPECT_EQ(layer.FindEntry("/Book/Workbook"), -1);  // a stream has no children
  // ReadNamedStream matches without regard to case and finds "WORKBOOK".
  EXPECT_EQ(ReadNamed(file, "Workbook"), "upper");
}

TEST(VirtualLayerOLETest, AFreeEntryBeforeTheWorkbookDoesNotHideIt) {
  TCompoundFileBuilder b;
  b.AddStream("SummaryInformation", "x");
  b.AddFreeEntry();
  b.AddStream("Workbook", Pattern(6000));
  const std::string file = b.Build();
  TVirtualLayer_OLE layer(file);
  ASSERT_TRUE(layer.Initialize());
  EXPECT_TRUE(layer.FileExists("/Workbook"));
  // Entries are 0 the root, 1 SummaryInformation, 2 the free slot and 3 Workbook: the free slot
  // keeps its number and the search passes over it.
  EXPECT_EQ(layer.FindEntry("/Workbook"), 3);
  EXPECT_EQ(ReadNamed(file, "Workbook"), Pattern(6000));
}

TEST(VirtualLayerOLETest, ALongSiblingListIsSearchedWithoutRecursion) {
  TCompoundFileBuilder b;
  // 3000 empty streams take entries 1 to 3000, which puts Workbook at entry 3001.
  for (int i = 0; i < 3000; ++i) b.AddStream("S" + std::to_string(i), "");
  b.AddStream("Workbook", "end");
  const std::string file = b.Build();
  TVirtualLayer_OLE layer(file);
  ASSERT_TRUE(layer.Initialize());
  EXPECT_TRUE(layer.FileExists("/Workbook"));
  EXPECT_EQ(ReadNamed(file, "Workbook"), "end");
}

TEST(VirtualLayerOLETest, NoCompoundFileAndMissingStreams) {
  TCompoundFileBuilder b;
  b.AddStream("Book", "five");
  const std::string good = b.Build();
  std::string badSignature = good;
  // Changing the first byte of the signature is enough for the file to be refused.
  badSignature[0] = 'X';
  const struct {
    const char* Label;
    std::string File;
  } cases[] = {
      {"empty source", ""},
      {"shorter than a header", good.substr(0, 511)},
      {"wrong signature", badSignature},
      {"no stream of that name", good},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TVirtualLayer_OLE layer(c.File);
    // Only the intact file initializes, but even that one has no "Workbook" (its stream is
    // "Book"), so all four cases give the same error when read.
    EXPECT_EQ(layer.Initialize(), c.File == good);
    EXPECT_FALSE(layer.FileExists("/Workbook"));
    EXPECT_EQ(ErrorOf<ESpreadsheetReadError>([&] { ReadNamed(c.File, "Workbook"); }), "Unable to open /Workbook");
  }
}

TEST(VirtualLayerOLETest, DamagedContainersFailWithAMessage) {
  // 20000 bytes take 40 sectors of 512; the messages show the stream starting at sector 0 and the
  // directory at sector 42, and 44 sectors after the 512-byte header make the 23040-byte file.
  const std::string data = Pattern(20000);
  struct TDamageCase {
    const char* Label;
    std::function<void(TCompoundFileBuilder&, std::string&)> Damage;
    const char* Message;
  };
  // Header fields patched at their offsets: 26 the major version, 30 the sector shift, 32 the mini
  // sector shift, and 76 the first FAT sector of the header's DIFAT; in a directory entry, +116
  // holds the start sector and +120 the size.
  const TDamageCase cases[] = {
      {"major version 5", [](TCompoundFileBuilder&, std::string& f) { PutU16(f, 26, 5); },
       "OLE file version 5 not supported."},
      {"sector shift 30", [](TCompoundFileBuilder&, std::string& f) { PutU16(f, 30, 30); },
       "OLE file sector shift 30 not supported."},
      {"sector shift 0", [](TCompoundFileBuilder&, std::string& f) { PutU16(f, 30, 0); },
       "OLE file sector shift 0 not supported."},
      {"mini sectors larger than sectors", [](TCompoundFileBuilder&, std::string& f) { PutU16(f, 32, 10); },
       "OLE file mini sector shift 10 not supported."},
      {"stream chain loops back",
       [](TCompoundFileBuilder& b, std::string& f) { PutU32(f, b.FatEntryOffset(b.StartOf(1) + 5), b.StartOf(1)); },
       "The compound file is damaged: a chain of its sectors loops (back to sector 0)."},
      {"stream chain points to itself",
       [](TCompoundFileBuilder& b, std::string& f) { PutU32(f, b.FatEntryOffset(b.StartOf(1)), b.StartOf(1)); },
       "The compound file is damaged: a chain of its sectors loops (back to sector 0)."},
      {"directory chain loops",
       [](TCompoundFileBuilder& b, std::string& f) { PutU32(f, b.FatEntryOffset(b.FirstDirSector()), b.FirstDirSector()); },
       "The compound file is damaged: a chain of its sectors loops (back to sector 42)."},
      {"stream starts outside the file",
       [](TCompoundFileBuilder& b, std::string& f) { PutU32(f, b.DirEntryOffset(1) + 116, 0x00FFFFFF); },
       "The compound file is damaged or cut short: its sector 16777215 (at byte 8589934592) lies beyond its end (23040 bytes)."},
      {"chain goes outside the file",
       [](TCompoundFileBuilder& b, std::string& f) { PutU32(f, b.FatEntryOffset(b.StartOf(1) + 2), 0x7FFFFFFF); },
       "The compound file is damaged or cut short: its sector 2147483647 (at byte 1099511627776) lies beyond its end (23040 bytes)."},
      {"chain ends early", [](TCompoundFileBuilder& b, std::string& f) { PutU32(f, b.FatEntryOffset(b.StartOf(1) + 2), 0xFFFFFFFE); },
       "The compound file is damaged: the stream \"Workbook\" is 20000 bytes, but its chain of sectors ends after 1536 bytes."},
      {"chain meets a free sector",
       [](TCompoundFileBuilder& b, std::string& f) { PutU32(f, b.FatEntryOffset(b.StartOf(1) + 2), 0xFFFFFFFF); },
       "The compound file is damaged: the stream \"Workbook\" is 20000 bytes, but its chain of sectors ends after 1536 bytes at a sector marked free."},
      {"claimed size far beyond the file",
       [](TCompoundFileBuilder& b, std::string& f) { PutU32(f, b.DirEntryOffset(1) + 120, 0xFFFFFFF0); },
       "The compound file is damaged: the stream \"Workbook\" is 4294967280 bytes, but its chain of sectors ends after 20480 bytes."},
      {"FAT sector outside the file", [](TCompoundFileBuilder&, std::string& f) { PutU32(f, 76, 0x00ABCDEF); },
       "The compound file is damaged or cut short: its sector 11259375 (at byte 5764800512) lies beyond its end (23040 bytes)."},
      {"FAT sector is a free marker", [](TCompoundFileBuilder&, std::string& f) { PutU32(f, 76, 0xFFFFFFFF); },
       "The compound file is damaged: its sector table names a sector marked 0xFFFFFFFF (free), not a sector, where a sector of data is needed."},
      {"file cut inside the stream",
       [](TCompoundFileBuilder& b, std::string& f) { f.resize(b.SectorOffset(b.StartOf(1) + 10) + 100); },
       "The compound file is damaged or cut short: its sector 42 (at byte 22016) lies beyond its end (5732 bytes)."},
  };
  for (const TDamageCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TCompoundFileBuilder b;
    b.AddStream("Workbook", data);
    b.AddStream("Small", "abc");
    std::string file = b.Build();
    // The intact file reads back first, so each failure below comes from its damage alone.
    ASSERT_EQ(ReadNamed(file, "Workbook"), data);
    c.Damage(b, file);
    // Worked numbers: an end mark in the FAT entry of sector 2 leaves sectors 0 to 2, 1536 bytes;
    // sector 16777215 lies at 512 × 16777216 = 8589934592, and sector 2147483647 at 512 × 2^31 =
    // 1099511627776; the cut file is 512 + 10 × 512 + 100 = 5732 bytes, and the directory sector
    // 42 at byte 22016 is reported missing.
    EXPECT_EQ(ErrorOf<ESpreadsheetReadError>([&] { ReadNamed(file, "Workbook"); }), c.Message);
  }
}

TEST(VirtualLayerOLETest, LoopingDifatChainFails) {
  TCompoundFileBuilder b;
  b.SectorShift = 7;
  b.AddStream("Workbook", Pattern(600000));
  std::string file = b.Build();
  ASSERT_EQ(b.DifatSectors().size(), 2u);
  // The last 4 bytes of a DIFAT sector link to the next DIFAT sector; pointing the second one back
  // at the first makes the DIFAT chain loop, and Initialize reports it with the sector the chain
  // returns to.
  const uint32_t last = b.DifatSectors()[1];
  PutU32(file, b.SectorOffset(last) + b.SectorSize() - 4, b.DifatSectors()[0]);
  TVirtualLayer_OLE layer(file);
  EXPECT_EQ(ErrorOf<ESpreadsheetReadError>([&] { layer.Initialize(); }),
            "The compound file is damaged: a chain of its sectors loops (back to sector 4842).");
}

TEST(VirtualLayerOLETest, DamagedMiniStreams) {
  struct TMiniCase {
    const char* Label;
    std::function<void(TCompoundFileBuilder&, std::string&)> Damage;
    const char* Message;  // nullptr: the stream copies as empty
  };
  const TMiniCase cases[] = {
      {"mini chain loops",
       [](TCompoundFileBuilder& b, std::string& f) { PutU32(f, b.MiniFatEntryOffset(b.StartOf(2) + 3), b.StartOf(2)); },
       "The compound file is damaged: a chain of its mini sectors loops (back to mini sector 16)."},
      {"mini chain ends early",
       [](TCompoundFileBuilder& b, std::string& f) { PutU32(f, b.MiniFatEntryOffset(b.StartOf(2) + 3), 0xFFFFFFFE); },
       nullptr},
      {"mini chain leaves the mini stream",
       [](TCompoundFileBuilder& b, std::string& f) { PutU32(f, b.MiniFatEntryOffset(b.StartOf(2) + 3), 0x00100000); },
       nullptr},
      // Every stream below this cutoff lives in the mini stream, which is far
      // smaller than the claimed size: nothing of that size is allocated.
      {"huge cutoff and huge size",
       [](TCompoundFileBuilder& b, std::string& f) {
         // Offset 56 holds the mini stream cutoff; at 0xFFFFFFFF every stream size falls below it.
         PutU32(f, 56, 0xFFFFFFFF);
         PutU32(f, b.DirEntryOffset(2) + 120, 0xFFFFFFF0);
       },
       nullptr},
  };
  for (const TMiniCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TCompoundFileBuilder b;
    // Both 1000-byte streams sit in the mini stream; with 64-byte mini sectors Other takes mini
    // sectors 0 to 15, so Workbook starts at mini sector 16, the number the loop message names.
    b.AddStream("Other", Pattern(1000, 5));
    b.AddStream("Workbook", Pattern(1000));
    std::string file = b.Build();
    ASSERT_EQ(ReadNamed(file, "Workbook"), Pattern(1000));
    // Each mini case patches the MiniFAT entry of Workbook's fourth mini sector, or the cutoff and
    // the size.
    c.Damage(b, file);
    if (c.Message)
      EXPECT_EQ(ErrorOf<ESpreadsheetReadError>([&] { ReadNamed(file, "Workbook"); }), c.Message);
    else
      EXPECT_EQ(ReadNamed(file, "Workbook"), "");
  }
}

TEST(VirtualLayerOLETest, LoopingSiblingLinksEndTheSearch) {
  TCompoundFileBuilder b;
  b.AddStream("A", "a");
  b.AddStream("B", "b");
  std::string file = b.Build();
  // B's siblings point back to A and to itself; C is nowhere.
  PutU32(file, b.DirEntryOffset(2) + 68, 1);
  PutU32(file, b.DirEntryOffset(2) + 72, 2);
  TVirtualLayer_OLE layer(file);
  ASSERT_TRUE(layer.Initialize());
  // Even with links that lead back to entries already seen, FindEntry ends, gives -1 for C and
  // still finds B.
  EXPECT_EQ(layer.FindEntry("/C"), -1);
  EXPECT_FALSE(layer.FileExists("/C"));
  EXPECT_EQ(layer.FindEntry("/B"), 2);
}
