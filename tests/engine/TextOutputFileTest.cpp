// The output file every writer fills: how many whole units (rows,
// statements) reached it when the disk fills up.
#include <gtest/gtest.h>

#include <string>

#include "app/SysUtils.h"
#include "engine/TextOutputFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

TEST(TextOutputFile, AFullDiskLeavesTheWholeUnitsCounted) {
  // Units of 100 bytes into a file that may grow to 150,000 bytes: the
  // write fails, naming the file, with 1,500 whole units in it.
  TempDir dir;
  const std::string path = dir.File("out.sql");
  int code = RunWithFileSizeLimit(150000, [&] {
    TTextOutputFile file;
    file.Open(path, "UTF-8");
    const std::string unit(99, 'x');
    try {
      for (int i = 0; i < 3000; ++i) {
        file.Write(unit);
        file.Write("\n");
        file.EndUnit();
      }
      file.Close();
    } catch (const EInOutError& e) {
      if (std::string(e.what()) != "Cannot write the file \"" + path + "\": File too large") return 2;
      return file.UnitsInFile() == 1500 ? 0 : 3;
    }
    return 1;  // no failure
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFileText(path).size(), 150000u);
}

TEST(TextOutputFile, UnitsOfAFileWrittenWholeAreAllCounted) {
  TempDir dir;
  TTextOutputFile file;
  file.Open(dir.File("sub/out.txt"), "Unicode");
  for (int i = 0; i < 3; ++i) {
    file.Write("ab\r\n");
    file.EndUnit();
  }
  file.Close();
  EXPECT_EQ(file.UnitsInFile(), 3);
  EXPECT_EQ(ReadFileText(dir.File("sub/out.txt")).size(), 2u + 3u * 8u);
  // Appending keeps what is there and writes no second mark.
  file.OpenForAppend(dir.File("sub/out.txt"), "Unicode");
  file.Write("c");
  file.Close();
  EXPECT_EQ(ReadFileText(dir.File("sub/out.txt")).size(), 2u + 3u * 8u + 2u);
}
