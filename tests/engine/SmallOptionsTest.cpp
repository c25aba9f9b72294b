/*
 * Tests the small option classes of a session: each saves its keys to an ini section, loads them
 * back with defaults for missing keys, refuses a malformed value with a message naming the key and
 * what it accepts, and compares or copies itself. Most tests write their session file into a fresh
 * TempDir, load it through LoadFromFile and check the fields or the text ErrorOf returns.
 * ReadChoiceKey and ReadBoolKey are tested directly over a TMemIniFile. The DBExport test writes
 * the config ini at its real path and removes it at the end.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "engine/BlobUnloadOptions.h"
#include "engine/ConvertMiscOptions.h"
#include "engine/ConvertRowsSelectOptions.h"
#include "engine/DBExportSettings.h"
#include "engine/SessionKeys.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

TEST(ConvertMiscOptions, KeysAndDefaults) {
  TempDir dir;
  std::string file = dir.File("s.xlf");
  TConvertMiscOptions fresh;
  EXPECT_EQ(fresh.ErrorsToAllow, 0);

  // The section holds LogFile only, so ErrorsToAllow takes the file's default of 50, while a newly
  // constructed object holds 0.
  WriteFileText(file, "[Load]\nLogFile=run.log\n");
  TConvertMiscOptions loaded;
  loaded.LoadFromFile(file, "Load");
  EXPECT_EQ(loaded.ErrorsToAllow, 50);  // missing key
  EXPECT_EQ(loaded.LogFile, "run.log");
  // LogFile is missing this time and loads as empty: a load does not keep what the object held
  // before.
  WriteFileText(file, "[Load]\nErrorsToAllow=0\n");
  loaded.LoadFromFile(file, "Load");
  EXPECT_EQ(loaded.ErrorsToAllow, 0);  // no limit
  EXPECT_EQ(loaded.LogFile, "");
  // A limit that is no whole number never runs as the default.
  for (const char* value : {"many", "-1", "5.5", "", "1e3", "+5", "2147483648"}) {
    // Words, negatives, fractions, an empty value, an exponent, an explicit plus sign and one past
    // the largest 32-bit int all get the same refusal.
    WriteFileText(file, std::string("[Load]\nErrorsToAllow=") + value + "\n");
    EXPECT_EQ(ErrorOf([&] { loaded.LoadFromFile(file, "Load"); }),
              "Unknown value \"" + std::string(value) +
                  "\" of the session key \"ErrorsToAllow\". The accepted values are: a whole number from 0 on (0 "
                  "for no limit).");
  }

  // ErrorsToAllow and LogFile both take part in IsEqual: changing only the limit makes the objects
  // differ.
  fresh.ErrorsToAllow = 7;
  fresh.LogFile = "x.log";
  fresh.SaveToFile(file, "Load");
  loaded.LoadFromFile(file, "Load");
  EXPECT_TRUE(loaded.IsEqual(fresh));
  loaded.ErrorsToAllow = 8;
  EXPECT_FALSE(loaded.IsEqual(fresh));
}

TEST(ConvertMiscOptions, TheDecimalSeparatorIsKeptWhenSetAndOnlyAPointOrACommaIsTaken) {
  TempDir dir;
  std::string file = dir.File("s.xlf");
  TConvertMiscOptions options;
  // A separator of 0 means unset, and saving then writes no key at all.
  EXPECT_EQ(options.DecimalSeparator, 0);
  options.SaveToFile(file, "Load");
  EXPECT_EQ(ReadFileText(file).find("DecimalSeparator"), std::string::npos);
  // Both accepted characters round-trip through the file and make equal objects.
  for (char separator : {',', '.'}) {
    options.DecimalSeparator = separator;
    options.SaveToFile(file, "Load");
    TConvertMiscOptions loaded;
    loaded.LoadFromFile(file, "Load");
    EXPECT_EQ(loaded.DecimalSeparator, separator);
    EXPECT_TRUE(loaded.IsEqual(options));
  }
  // After the loop the separator is '.', so a fresh object with 0 differs: the separator takes
  // part in IsEqual.
  TConvertMiscOptions other;
  EXPECT_FALSE(other.IsEqual(options));
  // Unset again, the key goes: the file names none.
  options.DecimalSeparator = 0;
  options.SaveToFile(file, "Load");
  EXPECT_EQ(ReadFileText(file).find("DecimalSeparator"), std::string::npos);
  // A different single character, a word and both characters together are each refused.
  for (const char* text : {";", "comma", ".,"}) {
    WriteFileText(file, std::string("[Load]\nDecimalSeparator=") + text + "\n");
    try {
      options.LoadFromFile(file, "Load");
      ADD_FAILURE() << text;
    } catch (const ESessionKeyError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Unknown value \"") + text +
                                           "\" of the session key \"DecimalSeparator\". The accepted values are: "
                                           "\".\" or \",\".");
    }
  }
}

TEST(ConvertRowsSelectOptions, PartRowsAndKeys) {
  TConvertRowsSelectOptions options;
  // IsPartRows matches "Part" in any letter case; "All" and an empty type both mean every row.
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
  // LoadRows is written as plain decimal text.
  EXPECT_EQ(ini.ReadString("Load", "LoadRows", ""), "10");
  TConvertRowsSelectOptions loaded;
  loaded.LoadFromFile(file, "Load");
  EXPECT_TRUE(loaded.IsEqual(options));
  // In an empty section all three fields fall back to empty or 0, with no refusal, because the
  // type is not Part.
  WriteFileText(file, "[Load]\n");
  loaded.LoadFromFile(file, "Load");
  EXPECT_EQ(loaded.LoadRowsType, "");
  EXPECT_EQ(loaded.LoadRows, 0);
  EXPECT_EQ(loaded.SkipRows, 0);
  // "All" or "Part" in any letter case, or empty (all rows); anything else
  // would load every row of a session meant to load some.
  for (const auto& [stored, read] : {std::pair{"part", "Part"}, {"ALL", "All"}, {"", ""}}) {
    // LoadRows=5 is present so Part passes, and the stored type is read back in its usual
    // spelling.
    WriteFileText(file, std::string("[Load]\nLoadRows=5\nLoadRowsType=") + stored + "\n");
    loaded.LoadFromFile(file, "Load");
    EXPECT_EQ(loaded.LoadRowsType, read) << stored;
  }
  // Part loads the rows LoadRows names: without it, none would load.
  WriteFileText(file, "[Load]\nLoadRowsType=Part\nSkipRows=2\n");
  EXPECT_EQ(ErrorOf([&] { loaded.LoadFromFile(file, "Load"); }),
            "The session key \"LoadRowsType\" is \"Part\" but the key \"LoadRows\", the number of rows to load, is "
            "missing: set LoadRows, or LoadRowsType=All to load every row.");
  // A word that only begins with "Part" is refused: there is no prefix match.
  WriteFileText(file, "[Load]\nLoadRowsType=Partly\n");
  EXPECT_EQ(ErrorOf([&] { loaded.LoadFromFile(file, "Load"); }),
            "Unknown value \"Partly\" of the session key \"LoadRowsType\". The accepted values are: All, Part (in any "
            "letter case).");
}

// A key of a few words takes them in any letter case (and the texts that
// stand for them), a yes/no key its usual spellings; anything else is
// refused by the key's name with what it takes, never read as the default.
TEST(SessionKeys, ChoicesAndYesNoKeysTakeTheirWordsAndRefuseOtherValues) {
  TempDir dir;
  const std::string file = dir.File("s.xlf");
  // "1" is another text for "SQL File". "Database Table" has none, which is why the message ends
  // in "or 1".
  const std::vector<TKeyChoice> choices = {{"Database Table", {}}, {"SQL File", {"1"}}};
  struct TChoiceCase {
    const char* Lines;  // of section [Load]
    bool EmptyAllowed;
    const char* Result;  // or the refusal
  };
  // Spaces around the value are trimmed. A missing key gives the default argument without refusal,
  // and an empty value passes only when EmptyAllowed is set; "SQL" is refused even then.
  const TChoiceCase choiceCases[] = {
      {"K=SQL File\n", false, "SQL File"},
      {"K=sql FILE\n", false, "SQL File"},
      {"K=1\n", false, "SQL File"},
      {"K= database table \n", false, "Database Table"},
      {"", false, "(missing)"},
      {"K=\n", true, ""},
      {"K=\n", false, "Unknown value \"\" of the session key \"K\". The accepted values are: Database Table, SQL File (in "
                       "any letter case), or 1."},
      {"K=SQL\n", true, "Unknown value \"SQL\" of the session key \"K\". The accepted values are: Database Table, SQL "
                        "File (in any letter case), or 1."},
  };
  for (const TChoiceCase& c : choiceCases) {
    WriteFileText(file, std::string("[Load]\n") + c.Lines);
    TMemIniFile ini(file);
    std::string result;
    std::string error = ErrorOf([&] { result = ReadChoiceKey(ini, "Load", "K", choices, "(missing)", c.EmptyAllowed); });
    // ErrorOf gives "(no error)" when the call returns, so each case compares either the result or
    // the refusal with one expected text.
    EXPECT_EQ(error == "(no error)" ? result : error, c.Result) << c.Lines;
  }
  struct TBoolCase {
    const char* Lines;
    const char* Result;  // "yes", "no", "default" or the refusal
  };
  const std::string accepted = "The accepted values are: 1 or 0, True or False, Yes or No (in any letter case).";
  // -1 and a quoted '1' both read as yes; only the case with no key depends on the default.
  const TBoolCase boolCases[] = {
      {"B=1\n", "yes"},     {"B=0\n", "no"},     {"B=-1\n", "yes"},   {"B=True\n", "yes"}, {"B=FALSE\n", "no"},
      {"B=yes\n", "yes"},   {"B=No\n", "no"},    {"B='1'\n", "yes"},  {"", "default"},
      {"B=\n", "Unknown value \"\" of the session key \"B\". "},
      {"B=on\n", "Unknown value \"on\" of the session key \"B\". "},
      {"B=1.5\n", "Unknown value \"1.5\" of the session key \"B\". "},
      // No other number is an answer: "Header=2" is a mistake, not a yes.
      {"B=2\n", "Unknown value \"2\" of the session key \"B\". "},
      {"B=01\n", "Unknown value \"01\" of the session key \"B\". "},
  };
  for (const TBoolCase& c : boolCases) {
    WriteFileText(file, std::string("[Load]\n") + c.Lines);
    TMemIniFile ini(file);
    // Each case is read with both defaults, so "default" expects yes when the missing value is
    // true.
    for (bool missing : {false, true}) {
      bool result = false;
      std::string error = ErrorOf([&] { result = ReadBoolKey(ini, "Load", "B", missing); });
      std::string expected = c.Result;
      if (expected == "default") expected = missing ? "yes" : "no";
      // Each refusal ends with the same list of accepted spellings, which is appended here instead
      // of repeated in the table.
      if (StartsStr("Unknown", expected)) expected += accepted;
      EXPECT_EQ(error == "(no error)" ? std::string(result ? "yes" : "no") : error, expected) << c.Lines;
    }
  }
}

TEST(BlobUnloadOptions, FilePathsAndFolders) {
  TempDir dir;
  TBlobUnloadOptions options;
  options.FolderRoot = dir.File("lob");
  // With 1000 files per folder, 1234 / 1000 = 1 gives folder 00000001, and the file name is the
  // number padded to eight digits; 999 stays in folder 00000000.
  EXPECT_EQ(options.GetBlobFilePath(1234), dir.File("lob") + "/00000001/00001234");
  EXPECT_EQ(options.GetBlobFilePath(999), dir.File("lob") + "/00000000/00000999");
  options.FolderFileCount = 0;  // no division by zero
  EXPECT_EQ(options.GetBlobFilePath(5), dir.File("lob") + "/00000000/00000005");
  options.FolderFileCount = 1000;
  // 2500 / 1000 = 2, so the folder 00000002 is created under the root.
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
  // The exact text: flags are saved as 1 or 0, ExportClob is written though it was never set, and
  // the keys come in a fixed order.
  EXPECT_EQ(ReadFileText(file),
            "[Unload]\nExportBlob=1\nExportClob=0\nToSeparateFile=1\nFolderRoot=/tmp/lob\nFolderFileCount=50\n");
  TBlobUnloadOptions loaded;
  loaded.LoadFromFile(file, "Unload");
  EXPECT_TRUE(loaded.IsEqual(options));

  WriteFileText(file, "[Unload]\n");
  loaded.LoadFromFile(file, "Unload");
  // A missing FolderFileCount loads as 1000.
  EXPECT_EQ(loaded.FolderFileCount, 1000);
  EXPECT_FALSE(loaded.IsEqual(options));
  loaded.Assign(options);
  EXPECT_TRUE(loaded.IsEqual(options));

  TLobConvertOptions plain;
  plain.ExportBlob = true;
  EXPECT_FALSE(plain.IsEqual(options));  // another class
  TLobConvertOptions copy;
  // The copy takes the lob flags, ExportBlob true and ExportClob false, which are all that plain
  // set, so the two compare equal.
  copy.Assign(options);
  EXPECT_TRUE(copy.IsEqual(plain));
}

TEST(DBExportSettings, ReadsTheFlagFromConfigIni) {
  // The test writes the real config ini path, creating its folder first if needed.
  std::string path = GetConfigIniPath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The flag counts only under [DBExport]: the same key in another section reads false.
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
  // With the file removed, Load reads false rather than failing.
  std::filesystem::remove(path);
  TDBExportSettings::Load();
  EXPECT_FALSE(TDBExportSettings::NotCreateEmptyExportFile());
}
