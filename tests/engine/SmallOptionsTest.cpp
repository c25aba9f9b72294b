#include <filesystem>

#include <gtest/gtest.h>

#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "engine/BlobUnloadOptions.h"
#include "engine/ConvertMiscOptions.h"
#include "engine/ConvertRowsSelectOptions.h"
#include "engine/DBExportSettings.h"
#include "support/TempDir.h"

TEST(ConvertMiscOptions, KeysAndDefaults) {
  TempDir dir;
  std::string file = dir.File("s.xlf");
  TConvertMiscOptions fresh;
  EXPECT_EQ(fresh.ErrorsToAllow, 0);

  WriteFileText(file, "[Load]\nLogFile=run.log\n");
  TConvertMiscOptions loaded;
  loaded.LoadFromFile(file, "Load");
  EXPECT_EQ(loaded.ErrorsToAllow, 50);  // missing key
  EXPECT_EQ(loaded.LogFile, "run.log");
  WriteFileText(file, "[Load]\nErrorsToAllow=many\n");
  loaded.LoadFromFile(file, "Load");
  EXPECT_EQ(loaded.ErrorsToAllow, 50);
  EXPECT_EQ(loaded.LogFile, "");

  fresh.ErrorsToAllow = 7;
  fresh.LogFile = "x.log";
  fresh.SaveToFile(file, "Load");
  loaded.LoadFromFile(file, "Load");
  EXPECT_TRUE(loaded.IsEqual(fresh));
  loaded.ErrorsToAllow = 8;
  EXPECT_FALSE(loaded.IsEqual(fresh));
}

TEST(ConvertRowsSelectOptions, PartRowsAndKeys) {
  TConvertRowsSelectOptions options;
  const std::pair<const char*, bool> types[] = {{"Part", true}, {"part", true}, {"PART", true},
                                                {"All", false}, {"all", false}, {"", false}};
  for (const auto& [type, part] : types) {
    options.LoadRowsType = type;
    EXPECT_EQ(options.IsPartRows(), part) << type;
  }
  TempDir dir;
  std::string file = dir.File("s.xlf");
  options.LoadRowsType = "Part";
  options.LoadRows = 10;
  options.SkipRows = 3;
  options.SaveToFile(file, "Load");
  TMemIniFile ini(file);
  EXPECT_EQ(ini.ReadString("Load", "LoadRows", ""), "10");
  TConvertRowsSelectOptions loaded;
  loaded.LoadFromFile(file, "Load");
  EXPECT_TRUE(loaded.IsEqual(options));
  WriteFileText(file, "[Load]\n");
  loaded.LoadFromFile(file, "Load");
  EXPECT_EQ(loaded.LoadRowsType, "");
  EXPECT_EQ(loaded.LoadRows, 0);
  EXPECT_EQ(loaded.SkipRows, 0);
}

TEST(BlobUnloadOptions, FilePathsAndFolders) {
  TempDir dir;
  TBlobUnloadOptions options;
  options.FolderRoot = dir.File("lob");
  EXPECT_EQ(options.GetBlobFilePath(1234), dir.File("lob") + "/00000001/00001234");
  EXPECT_EQ(options.GetBlobFilePath(999), dir.File("lob") + "/00000000/00000999");
  options.FolderFileCount = 0;  // no division by zero
  EXPECT_EQ(options.GetBlobFilePath(5), dir.File("lob") + "/00000000/00000005");
  options.FolderFileCount = 1000;
  options.ForceBlobFolder(2500);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("lob/00000002")));
}

TEST(BlobUnloadOptions, KeysAssignAndCompare) {
  TempDir dir;
  std::string file = dir.File("s.xlf");
  TBlobUnloadOptions options;
  options.ExportBlob = true;
  options.ToSeparateFile = true;
  options.FolderRoot = "/tmp/lob";
  options.FolderFileCount = 50;
  options.SaveToFile(file, "Unload");
  EXPECT_EQ(ReadFileText(file),
            "[Unload]\nExportBlob=1\nExportClob=0\nToSeparateFile=1\nFolderRoot=/tmp/lob\nFolderFileCount=50\n");
  TBlobUnloadOptions loaded;
  loaded.LoadFromFile(file, "Unload");
  EXPECT_TRUE(loaded.IsEqual(options));

  WriteFileText(file, "[Unload]\n");
  loaded.LoadFromFile(file, "Unload");
  EXPECT_EQ(loaded.FolderFileCount, 1000);
  EXPECT_FALSE(loaded.IsEqual(options));
  loaded.Assign(options);
  EXPECT_TRUE(loaded.IsEqual(options));

  TLobConvertOptions plain;
  plain.ExportBlob = true;
  EXPECT_FALSE(plain.IsEqual(options));  // another class
  TLobConvertOptions copy;
  copy.Assign(options);
  EXPECT_TRUE(copy.IsEqual(plain));
}

TEST(DBExportSettings, ReadsTheFlagFromConfigIni) {
  std::string path = GetConfigIniPath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const std::pair<const char*, bool> cases[] = {
      {"[DBExport]\nNotCreateEmptyExportFile=1\n", true},
      {"[DBExport]\nNotCreateEmptyExportFile=0\n", false},
      {"[Other]\nNotCreateEmptyExportFile=1\n", false},
  };
  for (const auto& [text, expected] : cases) {
    WriteFileText(path, text);
    TDBExportSettings::Load();
    EXPECT_EQ(TDBExportSettings::NotCreateEmptyExportFile(), expected) << text;
  }
  std::filesystem::remove(path);
  TDBExportSettings::Load();
  EXPECT_FALSE(TDBExportSettings::NotCreateEmptyExportFile());
}
