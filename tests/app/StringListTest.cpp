#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/StringList.h"
#include "app/SysUtils.h"
#include "support/TempDir.h"

TEST(StringListFile, SaveReplacesTheFileAndLoadReadsItBack) {
  TempDir dir;
  std::string path = dir.File("recent.txt");
  WriteFileText(path, "a much longer old content\r\nthat must not remain\r\n");
  TStringList list{"/data/b\xC3\xA4r.xlsx", "", "last"};
  list.SaveToFile(path);
  EXPECT_EQ(ReadFileText(path), "/data/b\xC3\xA4r.xlsx\r\n\r\nlast\r\n");
  TStringList back{"stale"};
  back.LoadFromFile(path);
  EXPECT_EQ(back, list);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  EXPECT_THROW(list.SaveToFile(dir.File("missing/recent.txt")), EInOutError);
}

TEST(StringListFile, LoadSkipsAByteOrderMarkAndSplitsEveryLineEnd) {
  TempDir dir;
  std::string path = dir.File("list.txt");
  WriteFileText(path, "\xEF\xBB\xBF" "first\nsecond\r\nthird\rfourth");
  TStringList list;
  list.LoadFromFile(path);
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"first", "second", "third", "fourth"}));
  EXPECT_THROW(list.LoadFromFile(dir.File("missing.txt")), EInOutError);
}

TEST(StringListFile, AFailedSaveLeavesTheOldFileWhole) {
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
