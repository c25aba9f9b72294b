/*
 * Checks the path helpers and small file routines against fixed cases and a scratch folder.
 * ExtractFileExt, RemoveFileExt and ExtractFileNameNoExt run over one table of paths, so each row
 * states how the three split the same text. TryCreateFile is expected to report failure as
 * returned text rather than an exception, while LoadFileText throws EInOutError for a missing
 * file. SameFilePath is tried on real files, a symbolic link and paths that are not on disk yet.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "app/FileUtils.h"
#include "app/SysUtils.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

TEST(FileUtils, FileNameParts) {
  struct Case {
    const char* path;
    const char* ext;
    const char* withoutExt;
    const char* nameNoExt;
  };
  const Case cases[] = {
      {"/data/in/book.xlsx", ".xlsx", "/data/in/book", "book"},
      {"/data/in/book.2024.XLS", ".XLS", "/data/in/book.2024", "book.2024"},
      {"book", "", "book", "book"},
      {"/data/in.d/book", "", "/data/in.d/book", "book"},  // a dot of the folder is no extension
      {"/data/in/", "", "/data/in/", ""},
      {"name.", ".", "name", "name"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExtractFileExt(c.path), c.ext);
    EXPECT_EQ(RemoveFileExt(c.path), c.withoutExt);
    EXPECT_EQ(ExtractFileNameNoExt(c.path), c.nameNoExt);
  }
}

TEST(FileUtils, TryCreateFileNeverRaises) {
  TempDir dir("tallowin-fileutils");
  std::string fresh = dir.File("new.txt");
  // An empty return means success. A failure returns the message instead of raising.
  EXPECT_EQ(TryCreateFile(fresh), "");
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_EQ(fs::file_size(fresh), 0u);

  std::string full = dir.File("full.txt");
  WriteFileText(full, "old text");
  // An existing file is cut to zero length, not refused.
  EXPECT_EQ(TryCreateFile(full), "");  // emptied
  EXPECT_EQ(ReadFileText(full), "");

  fs::create_directory(dir.File("folder"));
  // A missing parent folder and a folder in the file's place both fail with the same message
  // prefix that names the path.
  for (const std::string& bad : {dir.File("missing/x.txt"), dir.File("folder")}) {
    SCOPED_TRACE(bad);
    std::string error;
    EXPECT_NO_THROW(error = TryCreateFile(bad));
    EXPECT_TRUE(StartsStr("Cannot create file \"" + bad + "\": ", error)) << error;
  }
}

TEST(FileUtils, LoadFileTextKeepsEveryByte) {
  TempDir dir("tallowin-fileutils");
  std::string file = dir.File("s.xlf");
  // The explicit length of 18 keeps the zero byte and "tail", which the constructor would drop if
  // it stopped at the first zero.
  const std::string text = std::string("[Load]\r\nA=\xC3\xA9\n\0tail", 18);
  WriteFileText(file, text);
  EXPECT_EQ(LoadFileText(file), text);
  WriteFileText(dir.File("empty.txt"), "");
  EXPECT_EQ(LoadFileText(dir.File("empty.txt")), "");
  // Unlike TryCreateFile, a failure here raises.
  EXPECT_THROW(LoadFileText(dir.File("missing.txt")), EInOutError);
}

TEST(FileUtils, SameFilePath) {
  TempDir dir("tallowin-fileutils");
  fs::create_directory(dir.File("in"));
  WriteFileText(dir.File("in/a.xls"), "a");
  WriteFileText(dir.File("in/b.xls"), "b");
  fs::create_symlink(dir.File("in/a.xls"), dir.File("link.xls"));
  struct Case {
    std::string a;
    std::string b;
    bool same;
  };
  const Case cases[] = {
      {dir.File("in/a.xls"), dir.File("in/./a.xls"), true},
      {dir.File("in/a.xls"), dir.File("in/../in/a.xls"), true},
      {dir.File("link.xls"), dir.File("in/a.xls"), true},  // one file on disk
      {dir.File("in/a.xls"), dir.File("in/b.xls"), false},
      {dir.File("in/new.log"), dir.File("in/./new.log"), true},  // not on disk yet: by path
      {dir.File("in/new.log"), dir.File("in/a.xls"), false},
      {dir.File("in/a.xls") + " sheet: Sheet1", dir.File("in/a.xls"), false},
      {"", "", false},
      {dir.File("in/a.xls"), "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " | " + c.b);
    EXPECT_EQ(SameFilePath(c.a, c.b), c.same);
  }
}
