/*
 * Tests TZipArchive against packages built on the fly by MakeZipPackage, reading each member three
 * ways: whole, in chunks through a callback, and pulled through a reader. Damaged or contradictory
 * packages are made by patching bytes of a good package at the offsets of the standard ZIP
 * headers, and each is checked for the exact error text. The checks cover opening from memory,
 * stream and file, the size and compression-ratio limits of TsReadLimits, and the stream helpers
 * ExtractZipMember and TStreamUnzipper. ThrownMessage turns an ESpreadsheetReadError into its text
 * so that messages can be compared.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

#include <zip.h>

#include "sheet/SpreadsheetErrors.h"
#include "sheet/XmlUtils.h"
#include "sheet/ZipArchive.h"
#include "sheet/ZipTestSupport.h"
#include "support/TempDir.h"

namespace {

// Text that deflates to about a fifth of its size, so that several input
// chunks and many output chunks are involved.
std::string SheetLikeText(size_t bytes) {
  std::string s;
  // The seed is fixed, so every run builds the same bytes and the same compressed sizes.
  std::mt19937 rng(7);
  while (s.size() < bytes) {
    s += "<c r=\"A" + std::to_string(rng() % 100000) + "\"><v>" + std::to_string(rng() % 1000) + "</v></c>";
  }
  // Cuts the last cell short, possibly mid-tag, so the result is exactly the requested length.
  s.resize(bytes);
  return s;
}

// Only ESpreadsheetReadError is caught, and any other exception escapes and fails the test. When
// nothing is thrown, the placeholder text contains none of the messages the tests look for.
std::string ThrownMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const ESpreadsheetReadError& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

}  // namespace

TEST(ZipArchive, ReadsStoredAndDeflatedMembersWholeInChunksAndPulled) {
  // Adding 17 to 3 MiB means the size is not a multiple of any power-of-two buffer, so the last
  // chunk is a partial one.
  const std::string big = SheetLikeText(3 * 1024 * 1024 + 17);
  // The third field marks a member as stored. The members cover deflated data, stored bytes with
  // an embedded NUL, an empty member and a name with brackets.
  const std::string package = MakeZipPackage({{"xl/worksheets/sheet1.xml", big},
                                              {"stored.bin", std::string("a\0b", 3), true},
                                              {"empty.xml", ""},
                                              {"[Content_Types].xml", "<Types/>"}});
  TZipArchive zip;
  zip.OpenMemory(package);
  EXPECT_EQ(zip.MemberCount(), 4u);
  // Index 3 is the fourth member added, so the directory keeps the order in which members were
  // added.
  EXPECT_EQ(zip.MemberName(3), "[Content_Types].xml");
  for (std::string name : {"xl/worksheets/sheet1.xml", "stored.bin", "empty.xml", "[Content_Types].xml"}) {
    std::string expected = name == "stored.bin" ? std::string("a\0b", 3)
                           : name == "empty.xml" ? ""
                           : name == "[Content_Types].xml" ? "<Types/>" : big;
    // The prefix checks that ReadMember appends to the string instead of replacing its contents.
    std::string whole = "kept:";
    ASSERT_TRUE(zip.ReadMember(name, whole)) << name;
    EXPECT_EQ(whole, "kept:" + expected) << name;

    std::string joined;
    size_t chunks = 0;
    ASSERT_TRUE(zip.ReadMemberChunks(name, [&](std::string_view c) {
      joined.append(c);
      ++chunks;
    }));
    EXPECT_EQ(joined, expected) << name;
    if (name == "xl/worksheets/sheet1.xml") {
      EXPECT_GT(chunks, 10u);  // never handed out whole
    }

    // Pulled through an odd small buffer.
    auto reader = zip.OpenMember(name);
    ASSERT_TRUE(reader);
    std::string pulled;
    // A 1000-byte buffer does not divide the member sizes, so reads end in the middle of inflated
    // chunks.
    char buf[1000];
    // The loop ends when Read returns 0. For the empty member that happens on the first call.
    while (size_t n = reader->Read(buf, sizeof buf)) {
      pulled.append(buf, n);
    }
    EXPECT_EQ(pulled, expected) << name;
    EXPECT_EQ(reader->Position(), expected.size());
  }
  std::string out = "untouched";
  // Only the case of the name differs, and the failed lookup must leave the output string
  // unchanged.
  EXPECT_FALSE(zip.ReadMember("XL/worksheets/sheet1.xml", out));  // names are exact
  EXPECT_EQ(out, "untouched");
  EXPECT_EQ(zip.OpenMember("missing"), nullptr);
  EXPECT_FALSE(zip.HasMember("missing"));
  EXPECT_TRUE(zip.HasMember("stored.bin"));
}

TEST(ZipArchive, OpensFilesAndStreams) {
  TempDir dir;
  const std::string package = MakeZipPackage({{"a.txt", "alpha"}});
  WriteFileText(dir.File("p.zip"), package);
  TZipArchive zip;
  zip.OpenFile(dir.File("p.zip"));
  std::string text;
  EXPECT_TRUE(zip.ReadMember("a.txt", text));
  EXPECT_EQ(text, "alpha");

  std::istringstream in(package);
  TZipArchive fromStream;
  fromStream.OpenStream(in);
  text.clear();
  EXPECT_TRUE(fromStream.ReadMember("a.txt", text));
  EXPECT_EQ(text, "alpha");

  // A missing file and bytes that are no ZIP package both fail with the same opening message.
  EXPECT_NE(ThrownMessage([&] { zip.OpenFile(dir.File("none.zip")); }).find("Cannot open the ZIP package"),
            std::string::npos);
  EXPECT_NE(ThrownMessage([&] { zip.OpenMemory("this is no zip package at all"); }).find("Cannot open the ZIP package"),
            std::string::npos);
}

TEST(ZipArchive, DamagedMembersFailWithAMessage) {
  const std::string text = SheetLikeText(200000);
  const std::string good = MakeZipPackage({{"m.xml", text}});
  const size_t central = CentralDirectoryOffset(good);
  // By the standard central-directory layout, offset 24 holds the uncompressed size and offset 16
  // the CRC-32 of the first entry.
  const uint32_t size = GetLittleEndian32(good, central + 24);
  const uint32_t crc = GetLittleEndian32(good, central + 16);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* message;
  };
  const Case cases[] = {
      {"directory says less", [&](std::string& p) { PutLittleEndian32(p, central + 24, size - 10); },
       "holds more data than its directory entry says"},
      {"directory says more", [&](std::string& p) { PutLittleEndian32(p, central + 24, size + 10); },
       "holds less data than its directory entry says"},
      {"wrong checksum", [&](std::string& p) { PutLittleEndian32(p, central + 16, crc ^ 1); },
       "its checksum does not match"},
      {"garbage data", [&](std::string& p) { for (size_t i = 40; i < 2000; ++i) p[i] = static_cast<char>(i * 7); },
       "is damaged"},
  };
  for (const auto& c : cases) {
    std::string damaged = good;
    c.damage(damaged);
    TZipArchive zip;
    zip.OpenMemory(damaged);
    std::string out;
    // Each case must give both the shared prefix naming the part and its own reason.
    std::string message = ThrownMessage([&] { zip.ReadMember("m.xml", out); });
    EXPECT_NE(message.find("The part \"m.xml\" of the ZIP package is damaged"), std::string::npos) << c.what << ": "
                                                                                                    << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
  }
}

TEST(ZipArchive, MembersBeyondTheLimitsAreRefusedBeforeReading) {
  // The default ratio cap shows in the expected text as 1000. Reading stops before any output, so
  // out stays empty.
  const std::string zeros(4 * 1024 * 1024, '\0');  // deflates above 1000:1
  const std::string text = SheetLikeText(100000);
  const std::string package = MakeZipPackage({{"bomb.bin", zeros}, {"sheet.xml", text}, {"plain.bin", text, true}});
  TZipArchive zip;
  zip.OpenMemory(package);
  std::string out;
  EXPECT_NE(ThrownMessage([&] { zip.ReadMember("bomb.bin", out); })
                .find("The part \"bomb.bin\" of the ZIP package unpacks to more than 1000 times its packed size"),
            std::string::npos);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(zip.ReadMember("sheet.xml", out));

  TsReadLimits small;
  // The limit is one byte below the 100000-byte text. OpenMember refuses both the deflated and the
  // stored member from the declared size, without reading them.
  small.MaxPartSize = 99999;
  TZipArchive limited(small);
  limited.OpenMemory(package);
  for (const char* name : {"sheet.xml", "plain.bin"}) {
    EXPECT_EQ(ThrownMessage([&] { limited.OpenMember(name); }),
              Format("The part \"%s\" of the ZIP package is 100000 bytes unpacked, more than the limit of 99999 bytes.",
                     name));
  }
  TsReadLimits ratio;
  // With a cap of 2, the deflated sheet text, packed at about 5:1, is refused, while the stored
  // copy (ratio 1) opens.
  ratio.MaxCompressionRatio = 2;
  TZipArchive strict(ratio);
  strict.OpenMemory(package);
  EXPECT_NE(ThrownMessage([&] { strict.OpenMember("sheet.xml"); }).find("unpacks to more than 2 times"),
            std::string::npos);
  EXPECT_TRUE(strict.OpenMember("plain.bin"));
}

// A package whose directory names one member twice: the same entry listed
// again, or two members of one name (the second renamed to the first's name
// in its local header and its directory entry).
std::string PackageWithANameTwice(bool sameEntry) {
  std::string package =
      MakeZipPackage({{"a.xml", "<a/>"}, {"Pictures/p.png", SheetLikeText(5000)}, {"Pictures/q.png", "second"}});
  const size_t cd = CentralDirectoryOffset(package);
  if (!sameEntry) {
    // "Pictures/" is 9 characters, so at + 9 is the 'q'. Each rewrite stops that occurrence from
    // matching, so the loop moves on to the next one and ends once both the local header and the
    // directory entry say p.png.
    for (size_t at = package.find("Pictures/q.png"); at != std::string::npos; at = package.find("Pictures/q.png"))
      package[at + 9] = 'p';
    return package;
  }
  // The last end-of-central-directory signature is the end record, which sits after all directory
  // entries.
  const size_t eocd = package.rfind(std::string("PK\x05\x06", 4));
  // The second directory entry is Pictures/p.png, and the third marks where it ends.
  const size_t second = package.find(std::string("PK\x01\x02", 4), cd + 4);
  const size_t third = package.find(std::string("PK\x01\x02", 4), second + 4);
  const std::string entry = package.substr(second, third - second);
  package.insert(eocd, entry);
  // The end record has moved along by the size of the inserted entry.
  std::string tail = package.substr(eocd + entry.size());
  auto put16 = [&](size_t at, uint16_t v) {
    tail[at] = static_cast<char>(v & 0xFF);
    tail[at + 1] = static_cast<char>(v >> 8);
  };
  // Offsets 8 and 10 of the end record hold the entry counts, raised from 3 to 4.
  put16(8, 4);
  put16(10, 4);
  // Offset 12 holds the directory size, which grows by the inserted entry. The directory's start
  // offset stays the same because the insertion lies after it.
  PutLittleEndian32(tail, 12, GetLittleEndian32(tail, 12) + static_cast<uint32_t>(entry.size()));
  package.replace(eocd + entry.size(), tail.size(), tail);
  return package;
}

TEST(ZipArchive, APackageListingANameTwiceIsRefused) {
  const std::string reason =
      "The part \"Pictures/p.png\" of the ZIP package is damaged: the package lists two parts of that name";
  for (bool sameEntry : {true, false}) {
    SCOPED_TRACE(sameEntry ? "one entry listed twice" : "two members of one name");
    const std::string package = PackageWithANameTwice(sameEntry);
    TZipArchive zip;
    // The duplicate is refused at open time, by the same message through memory, stream and file,
    // and a failed open leaves the archive closed.
    EXPECT_EQ(ThrownMessage([&] { zip.OpenMemory(package); }), reason);
    EXPECT_FALSE(zip.IsOpen());
    std::istringstream in(package);
    EXPECT_EQ(ThrownMessage([&] { zip.OpenStream(in); }), reason);
    TempDir dir;
    const std::string file = dir.File("twice.zip");
    WriteFileText(file, package);
    EXPECT_EQ(ThrownMessage([&] { zip.OpenFile(file); }), reason);
  }
  TZipArchive sound;
  sound.OpenMemory(MakeZipPackage({{"a.xml", "<a/>"}, {"Pictures/p.png", "x"}}));
  EXPECT_EQ(sound.MemberNames(), (std::vector<std::string>{"a.xml", "Pictures/p.png"}));
}

// The local header of a member, the central directory's placement and the
// compression method are checked against what the directory says: libzip
// takes them on trust, and readers differ on which to believe.
TEST(ZipArchive, ALayoutTheDirectoryContradictsIsRefused) {
  const std::string good = MakeZipPackage({{"a.xml", "<a/>"}, {"b.xml", SheetLikeText(5000)}});
  const std::string other = MakeZipPackage({{"a.xml", "<other/>"}});
  // Local headers come before the directory, so the first match is the name in b.xml's local
  // header.
  const size_t local = good.find("b.xml");  // the name in b.xml's local header
  std::string renamed = good;
  renamed[local] = 'c';
  std::string restored = good;
  // The local header starts 30 bytes before its name, and offset 8 within it is the compression
  // method.
  restored[local - 30 + 8] = 0;  // the local header's method: stored, the directory's deflated
  const struct {
    const char* What;
    std::string Package;
    std::string Message;
  } cases[] = {
      {"local name differs", renamed,
       "The ZIP package is damaged: the local header of the part \"b.xml\" names \"c.xml\""},
      {"local method differs", restored,
       "The ZIP package is damaged: the local header of the part \"b.xml\" gives the compression method 0, its "
       "directory entry 8"},
      {"two packages back to back", good + other,
       Format("The ZIP package is damaged: its central directory is not where its end record at byte %d says (byte "
              "%d): the file holds more than one package, or bytes before the package",
              good.size() + other.size() - 22, other.find(std::string("PK\x01\x02", 4)))},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TZipArchive zip;
    EXPECT_EQ(ThrownMessage([&] { zip.OpenMemory(c.Package); }), c.Message);
    EXPECT_FALSE(zip.IsOpen());
    std::istringstream in(c.Package);
    EXPECT_EQ(ThrownMessage([&] { zip.OpenStream(in); }), c.Message);
    const std::string file = dir.File("package.zip");
    WriteFileText(file, c.Package);
    EXPECT_EQ(ThrownMessage([&] { zip.OpenFile(file); }), c.Message);
  }
  TZipArchive sound;
  sound.OpenMemory(good);
  EXPECT_EQ(sound.MemberNames(), (std::vector<std::string>{"a.xml", "b.xml"}));
}

// Packages of spreadsheets are stored or deflated: another method is named,
// not taken for damage.
TEST(ZipArchive, AMethodOtherThanStoredOrDeflatedIsNamed) {
  // The fourth field is a libzip compression method that takes the place of stored or deflated.
  const std::string package = MakeZipPackage({{"a.xml", "<a/>"}, {"b.xml", SheetLikeText(5000), false, ZIP_CM_BZIP2}});
  TZipArchive zip;
  zip.OpenMemory(package);
  std::string out;
  EXPECT_TRUE(zip.ReadMember("a.xml", out));
  EXPECT_EQ(ThrownMessage([&] { zip.ReadMember("b.xml", out); }),
            "The part \"b.xml\" of the ZIP package uses the compression method 12 (bzip2), which is not supported "
            "(only stored and deflated parts are read).");
}

TEST(ZipArchive, APartReadAsATreeIsHeldToItsOwnCap) {
  const std::string package = MakeZipPackage({{"styles.xml", "<a>" + std::string(5000, ' ') + "</a>"}});
  TsReadLimits limits;
  // MaxTreePartSize applies to LoadXmlMember. The part is 3 + 5000 + 4 = 5007 bytes, above the
  // 4096 cap.
  limits.MaxTreePartSize = 4096;
  TZipArchive zip(limits);
  zip.OpenMemory(package);
  pugi::xml_document doc;
  EXPECT_EQ(ThrownMessage([&] { LoadXmlMember(doc, zip, "styles.xml"); }),
            "The part \"styles.xml\" of the ZIP package is 5007 bytes unpacked, more than the limit of 4096 bytes.");
  // A missing part returns false instead of throwing.
  EXPECT_FALSE(LoadXmlMember(doc, zip, "missing.xml"));
}

TEST(ZipArchive, ExtractZipMemberPutsTheOutputBackWhereItWas) {
  const std::string package = MakeZipPackage({{"content.xml", "<office:document-content/>"}});
  std::istringstream in(package);
  std::stringstream out;
  out << "head:";
  EXPECT_TRUE(ExtractZipMember(in, "content.xml", out));
  // The write position is back at 5, just after "head:", and the next read yields exactly the
  // member's text.
  EXPECT_EQ(out.tellp(), 5);
  std::string read;
  std::getline(out, read);
  EXPECT_EQ(read, "<office:document-content/>");

  std::istringstream again(package);
  std::stringstream empty;
  // A missing member writes nothing and leaves the write position at 0.
  EXPECT_FALSE(ExtractZipMember(again, "styles.xml", empty));
  EXPECT_EQ(empty.str(), "");
  EXPECT_EQ(empty.tellp(), 0);

  std::istringstream twice(package);
  // One unzipper extracts the same member twice from a single stream. The sink receives both
  // copies appended, and the failed lookup adds nothing.
  TStreamUnzipper unzipper(twice);
  std::ostringstream sink;
  EXPECT_TRUE(unzipper.ExtractMember("content.xml", sink));
  EXPECT_TRUE(unzipper.ExtractMember("content.xml", sink));
  EXPECT_FALSE(unzipper.ExtractMember("missing.xml", sink));
  EXPECT_EQ(sink.str(), "<office:document-content/><office:document-content/>");
}
