// Text-file helpers: size texts, encodings, line counts, the block reader and
// the viewer's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "app/SysUtils.h"
#include "app/Utils.h"
#include "files/TextFileUtils.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Builds a string from byte values, so zero bytes and bytes above 127 need no escapes in a
// literal.
std::string Bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// Below 1024 the size is given in Bytes; from 1024 it is given in KB, MB or GB with three
// decimals, GB padded with three spaces. 1536 / 1024 = 1.5 gives "1.500 KB", and 5368709120 is 5 x
// 1073741824.
TEST(TextFileUtils, SizeTexts) {
  struct TCase {
    int64_t Size;
    std::string Text;
  } cases[] = {{0, "0 Bytes"},          {1023, "1023 Bytes"},     {1024, "1.000 KB"},
               {1536, "1.500 KB"},      {1048576, "1.000 MB"},    {1073741824, "   1.000 GB"},
               {5368709120, "   5.000 GB"}};
  for (const auto& c : cases) EXPECT_EQ(SizeTextOf(c.Size), c.Text) << c.Size;
  TempDir dir;
  WriteFileText(dir.File("f"), std::string(1024, 'x'));
  EXPECT_EQ(SizeText(dir.File("f")), "1.000 KB");
}

// A byte-order mark decides the encoding first. Without one, zero bytes in odd places mean
// little-endian "Unicode" and zero bytes in even places mean big-endian. A file with no mark and
// no zero bytes, empty ones included, is "UTF-8".
TEST(TextFileUtils, EncodingFromMarkOrZeroBytes) {
  TempDir dir;
  struct TCase {
    std::string Bytes, Encoding;
  } cases[] = {{Bytes({0xFF, 0xFE, 0x41, 0}), "Unicode"},
               {Bytes({0xFE, 0xFF}), "Unicode Big Endian"},
               {Bytes({0xEF, 0xBB, 0xBF, 0x41}), "UTF-8"},
               {Bytes({0x41, 0, 0x42, 0}), "Unicode"},
               {Bytes({0, 0x41, 0, 0x42}), "Unicode Big Endian"},
               {"abc", "UTF-8"},
               {"", "UTF-8"},
               {"plain text", "UTF-8"}};
  for (const auto& c : cases) {
    WriteFileText(dir.File("t"), c.Bytes);
    EXPECT_EQ(GetFileEncodingName(dir.File("t")), c.Encoding) << TextToHex(c.Bytes);
  }
  EXPECT_THROW(GetFileEncodingName(dir.File("missing")), EInOutError);
}

TEST(TextFileUtils, LineCounts) {
  TempDir dir;
  struct TCase {
    std::string Bytes;
    int64_t Lines;
  } cases[] = {{"a\nb", 2},
               {"a\nb\n", 2},
               {"", 0},
               {"x", 1},
               {"\n", 1},
               {"a\r\nb\r\nc", 3},
               {Bytes({0xFF, 0xFE, 'a', 0, '\n', 0, 'b', 0}), 2},
               {Bytes({0xFF, 0xFE, 'a', 0, '\n', 0}), 1},
               {Bytes({0xFE, 0xFF, 0, 'a', 0, '\n', 0, 'b'}), 2}};
  for (const auto& c : cases) {
    WriteFileText(dir.File("t"), c.Bytes);
    TCountLineResult r = CountFileLines(dir.File("t"));
    EXPECT_EQ(r.LineCount, c.Lines) << TextToHex(c.Bytes);
    EXPECT_FALSE(r.Estimated);
  }
}

TEST(TextFileUtils, HugeFileCountIsAnEstimateInThousands) {
  TempDir dir;
  std::string path = dir.File("huge.txt");
  int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // A sparse 300 MiB file with 1500 line feeds in its first 256 MiB.
  const int64_t size = 300LL * 1024 * 1024;
  // ftruncate makes the file sparse, so 300 MiB takes little disk. The line feeds at 100000 x i
  // end at 150000000, inside the first 256 MiB.
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ASSERT_EQ(::pwrite(fd, "text", 4, 0), 4);
  for (int i = 1; i <= 1500; ++i) ASSERT_EQ(::pwrite(fd, "\n", 1, static_cast<off_t>(i) * 100000), 1);
  ::close(fd);
  TCountLineResult r = CountFileLines(path);
  EXPECT_TRUE(r.Estimated);
  EXPECT_EQ(r.LineCount, 2000);  // 300 / 256 x 1500 = 1758, rounded to thousands
}

TEST(TextFileUtils, BlockReaderDecodesEveryEncoding) {
  TempDir dir;
  struct TCase {
    std::string Bytes;
    std::string Encoding;
    std::vector<std::string> Lines;
  } cases[] = {
      {"\xEF\xBB\xBF" "first\r\nsecond\n", "Auto Detect", {"first", "second"}},
      {"a\nb\n\nc", "", {"a", "b", "", "c"}},
      {Bytes({0xFF, 0xFE, 'h', 0, 0xE9, 0, '\r', 0, '\n', 0, 'x', 0}), "Auto Detect", {"h\xC3\xA9", "x"}},
      {Bytes({0xFE, 0xFF, 0, 'h', 0, 0xE9, 0, '\n', 0, 'x'}), "Auto Detect", {"h\xC3\xA9", "x"}},
      {Bytes({'h', 0, '\n', 0, 'i', 0}), "Unicode", {"h", "i"}},
      // Bytes that are no UTF-8 are read in the Windows Latin code page.
      {Bytes({'c', 'a', 'f', 0xE9, '\n', 'o', 'k'}), "UTF-8", {"caf\xC3\xA9", "ok"}},
  };
  for (const auto& c : cases) {
    WriteFileText(dir.File("t"), c.Bytes);
    TBlockTextReader reader;
    reader.SetFileName(dir.File("t"));
    reader.SetEncodingName(c.Encoding);
    std::vector<std::string> lines;
    // A last line with no line feed is still returned, and an empty line stays an empty string.
    while (reader.HasNext()) {
      reader.Next();
      lines.push_back(reader.CurrentLine());
    }
    EXPECT_EQ(lines, c.Lines) << TextToHex(c.Bytes);
  }
}

TEST(TextFileUtils, LinesAcrossBlockBoundariesComeOutWhole) {
  TempDir dir;
  // Lines of 3-byte characters, so that a 4 MiB block ends inside a character and a line.
  std::string line;
  for (int i = 0; i < 333; ++i) line += "\xE2\x82\xAC";  // 999 bytes
  std::string text;
  const int count = 9000;  // about 9 MB
  // Each line is 1000 bytes with its line feed. 4194304 = 4194 lines + 304 bytes, and 304 = 3 x
  // 101 + 1, so the first block boundary falls inside a character; the boundary at 8388608 falls
  // 608 bytes in, also inside one.
  for (int i = 0; i < count; ++i) text += line + "\n";
  WriteFileText(dir.File("big.txt"), text);
  TBlockTextReader reader;
  reader.SetFileName(dir.File("big.txt"));
  int n = 0;
  while (reader.HasNext()) {
    reader.Next();
    ASSERT_EQ(reader.CurrentLine(), line) << "line " << n;
    ++n;
  }
  EXPECT_EQ(n, count);
}

TEST(TextFileUtils, FirstLinesAndTheViewerText) {
  TempDir dir;
  std::string path = dir.File("ten.txt");
  std::string text;
  for (int i = 1; i <= 10; ++i) text += "line " + std::to_string(i) + " \t\r\n";
  WriteFileText(path, text);
  TStringList lines;
  // FirstLines drops the trailing space, tab and CR of each line.
  FirstLines(path, 3, lines, "UTF-8");
  EXPECT_EQ(lines, (TStringList{"line 1", "line 2", "line 3"}));
  TTextFileView part = MakeTextFileView(path, 5);
  EXPECT_EQ(part.Caption, "The first 5 lines of " + path);
  // Five of the ten lines are joined by "\n", then come an empty line and "...".
  EXPECT_EQ(part.Text, "line 1\nline 2\nline 3\nline 4\nline 5\n\n...\n");
  // With a count of 0, or one at least the line count, the view shows the whole file unchanged
  // with the bare path as caption.
  for (int count : {0, 10, 20}) {
    TTextFileView whole = MakeTextFileView(path, count);
    EXPECT_EQ(whole.Caption, path) << count;
    EXPECT_EQ(whole.Text, text) << count;
  }
}

TEST(TextFileUtils, WriteAppendAndFolders) {
  TempDir dir;
  std::string path = dir.File("a/b/c");
  CreateFolderPath(path);
  EXPECT_TRUE(fs::is_directory(path));
  CreateFolderPath(path);  // existing folders are fine
  WriteTextFile("one", path + "/f.txt");
  AppendTextFile(" two", path + "/f.txt");
  // AppendTextFile creates a file that is missing.
  AppendTextFile("new", path + "/g.txt");
  EXPECT_EQ(ReadFileText(path + "/f.txt"), "one two");
  EXPECT_EQ(ReadFileText(path + "/g.txt"), "new");
  WriteTextFile("", path + "/f.txt");
  EXPECT_EQ(ReadFileText(path + "/f.txt"), "");
  // An empty name writes nothing and throws nothing.
  WriteTextFile("x", "");  // no name: nothing
  AppendTextFile("x", "");
  // A file where a folder should be.
  WriteFileText(dir.File("file"), "x");
  // A file standing where a folder is needed makes CreateFolderPath throw.
  EXPECT_THROW(CreateFolderPath(dir.File("file/sub")), EInOutError);
  // WriteTextFile does not create missing folders; it throws instead.
  EXPECT_THROW(WriteTextFile("x", dir.File("missing/f.txt")), EInOutError);
}

}  // namespace
