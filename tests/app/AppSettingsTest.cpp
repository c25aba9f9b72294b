/*
 * Tests the per-user settings kept under the TALLOWIN_HOME folder: the conf.ini and config.ini
 * paths, App-section reads and writes that create the folder when first needed, the
 * last-open-folder fallback, and how ReadIniBool turns stored text into a boolean.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ScopedEnv.h"
#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "app/Utils.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

// A read before the folder exists returns "" instead of failing, and the first write creates the
// folder. Key lookup ignores case. The file keeps keys in the order they were written, with "\n"
// line ends.
TEST(AppSettings, ConfIniIsWrittenIntoAFolderCreatedOnDemand) {
  TempDir dir;
  std::string folder = dir.File("not/yet");
  ScopedEnv home("TALLOWIN_HOME", folder.c_str());
  EXPECT_EQ(GetConfIniPath(), folder + "/conf.ini");
  EXPECT_EQ(GetConfigIniPath(), folder + "/config.ini");

  EXPECT_EQ(ReadAppSetting("NotNotifyUpdate"), "");  // no folder, no file
  WriteAppSetting("NotNotifyUpdate", "1");
  WriteAppSetting("CheckUpdateDate", "2024-03-05");
  EXPECT_EQ(ReadAppSetting("notnotifyupdate"), "1");
  EXPECT_EQ(ReadFileText(GetConfIniPath()), "[App]\nNotNotifyUpdate=1\nCheckUpdateDate=2024-03-05\n");
}

// The fallback is HOME plus "/Documents/" with a trailing slash. A stored folder counts only while
// it still exists on disk.
TEST(AppSettings, LastOpenFolderFallsBackToDocuments) {
  TempDir dir;
  ScopedEnv home("TALLOWIN_HOME", dir.File("conf").c_str());
  ScopedEnv user("HOME", dir.Path().c_str());
  const std::string documents = dir.Path() + "/Documents/";
  EXPECT_EQ(GetLastOpenFolder(), documents);  // nothing stored

  std::string data = dir.File("data");
  fs::create_directory(data);
  SetLastOpenFolder(data);
  EXPECT_EQ(ReadAppSetting("LastOpenFolder"), data);
  EXPECT_EQ(GetLastOpenFolder(), data);

  fs::remove(data);
  EXPECT_EQ(GetLastOpenFolder(), documents);
}

TEST(AppSettings, ReadIniBool) {
  TempDir dir;
  std::string path = dir.File("b.ini");
  struct Case { const char* stored; bool withFalseDefault; bool withTrueDefault; };
  const Case cases[] = {
      {"1", true, true},         {"0", false, false},       {"-1", true, true},
      // "false" stays false under a true default: the stored text decides.
      {"True", true, true},      {"TRUE", true, true},      {"false", false, false},
      {"'True'", true, true},    {"2", true, true},         {"yes", false, true},
      {"", false, true},         {nullptr, false, true},
  };
  // Each case rewrites the file, with the Header key left out when stored is null. Text that reads
  // as a number or as true/false, in any case and even quoted, decides the result, and any nonzero
  // number is true. "yes", an empty value and a missing key all fall back to the default.
  for (const auto& c : cases) {
    WriteFileText(path, c.stored ? std::string("[Load]\nHeader=") + c.stored + "\n" : "[Load]\n");
    TIniFile ini(path);
    const char* label = c.stored ? c.stored : "<missing>";
    EXPECT_EQ(ReadIniBool(ini, "Load", "Header", false), c.withFalseDefault) << label;
    EXPECT_EQ(ReadIniBool(ini, "Load", "Header", true), c.withTrueDefault) << label;
  }
}
