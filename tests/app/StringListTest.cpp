/*
 * Checks that TStringList writes its lines to disk with CRLF endings and reads them back, and that
 * a save which cannot finish leaves the file it would replace as it was. WriteFileText and
 * ReadFileText set up and inspect files inside a TempDir. Listing the directory afterwards checks
 * that a save leaves no extra entries behind.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/StringList.h"
#include "app/SysUtils.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

TEST(StringListFile, SaveReplacesTheFileAndLoadReadsItBack) {
  TempDir dir;
  std::string path = dir.File("recent.txt");
  // The old content is longer than the new, so a save that overwrote in place without truncating
  // would leave a tail behind that the check below would catch.
  WriteFileText(path, "a much longer old content\r\nthat must not remain\r\n");
  TStringList list{"/data/b\xC3\xA4r.xlsx", "", "last"};
  list.SaveToFile(path);
  EXPECT_EQ(ReadFileText(path), "/data/b\xC3\xA4r.xlsx\r\n\r\nlast\r\n");
  TStringList back{"stale"};
  back.LoadFromFile(path);
  EXPECT_EQ(back, list);
  // Only recent.txt is in the directory, so nothing the save wrote besides the target file
  // remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  // The folder "missing" does not exist, so the save cannot create its file there and must raise
  // rather than fail silently.
  EXPECT_THROW(list.SaveToFile(dir.File("missing/recent.txt")), EInOutError);
}

TEST(StringListFile, LoadSkipsAByteOrderMarkAndSplitsEveryLineEnd) {
  TempDir dir;
  std::string path = dir.File("list.txt");
  // The byte order mark must not reach the first item, and a last line with no line end still
  // counts as an item.
  WriteFileText(path, "\xEF\xBB\xBF" "first\nsecond\r\nthird\rfourth");
  TStringList list;
  list.LoadFromFile(path);
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"first", "second", "third", "fourth"}));
  EXPECT_THROW(list.LoadFromFile(dir.File("missing.txt")), EInOutError);
}

// Faults root cannot get past: a full disk midway through the save (a 4 KiB
// file-size limit in a child process) and a folder where the file should be.
TEST(StringListFile, ASaveThatFillsTheDiskOrMeetsAFolderLeavesTheOldFileWhole) {
  TempDir dir;
  std::string path = dir.File("recent.txt");
  WriteFileText(path, "one\r\ntwo\r\n");
  // The save runs in a child process limited to 4096 bytes per file; the lambda's return value
  // comes back as the result, since a failed expectation in the child would not reach this
  // process.
  int result = RunWithFileSizeLimit(4096, [&] {
    TStringList list;
    // The 1000 lines take 10 × 18 + 90 × 19 + 900 × 20 = 19890 bytes with CRLF, far beyond the
    // 4096-byte limit, so the write fails midway.
    for (int i = 0; i < 1000; ++i) list.Add("/data/file" + std::to_string(i) + ".xlsx");
    try {
      list.SaveToFile(path);
      return 1;  // no error raised
    } catch (const EInOutError& e) {
      return StartsStr("Cannot write the file \"" + path + "\": ", e.what()) ? 0 : 2;
    }
  });
  EXPECT_EQ(result, 0) << "1: no error raised, 2: another message";
  EXPECT_EQ(ReadFileText(path), "one\r\ntwo\r\n");
  std::string folder = dir.File("folder.txt");
  std::filesystem::create_directory(folder);
  EXPECT_THROW(TStringList{"x"}.SaveToFile(folder), EInOutError);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // The two entries are recent.txt and the folder itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2) << "no temporary file stays";
}

TEST(StringListFile, AFailedSaveLeavesTheOldFileWhole) {
  // Permission bits do not stop root, so the save would succeed and the test would prove nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  TempDir dir;
  std::string folder = dir.File("readonly");
  std::filesystem::create_directory(folder);
  std::string path = folder + "/recent.txt";
  WriteFileText(path, "one\r\ntwo\r\n");
  ::chmod(folder.c_str(), 0555);  // the file itself stays writable
  TStringList list{"three"};
  try {
    list.SaveToFile(path);
    ADD_FAILURE() << "no error raised";
  } catch (const EInOutError& e) {
    EXPECT_TRUE(StartsStr("Cannot write the file \"" + path + "\": ", e.what())) << e.what();
  }
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(ReadFileText(path), "one\r\ntwo\r\n");
}
