/*
 * Checks TIniFile and TMemIniFile against real files in a scratch folder. The reading tests cover
 * how text is parsed: case-blind names, trimming, quote stripping and numbers. The writing tests
 * cover how a rewrite keeps lines it does not know and where new keys and sections go. They also
 * check that TIniFile reads and writes the file on every call, while TMemIniFile holds changes
 * until UpdateFile. The rest covers failures: a missing folder, unreadable files, refused text,
 * and a full disk partway through a write. In each case the old file must stay whole, with no
 * leftover file beside it.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/IniFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace {
// One key per quoting case. The first lines end in CRLF and the last in LF, and "[ Other ]" must
// read as the section "Other".
const char* const Sample =
    "\xEF\xBB\xBF; kept comment\r\n"
    "[App]\r\n"
    "  Name = Alpha  \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Mixed=\"x'\r\n"
    "Inner=a\"b\"c\r\n"
    "TwoQuotes=\"\"\r\n"
    "Doubled=''Sheet1''\r\n"
    "Empty=\r\n"
    "Path=C:\\data\\a=b.xls\r\n"
    "[ Other ]\n"
    "name=beta\n";
}  // namespace

TEST(IniFile, ReadStringIgnoresCaseTrimsAndStripsOnePairOfQuotes) {
  TempDir dir;
  WriteFileText(dir.File("s.ini"), Sample);
  TIniFile ini(dir.File("s.ini"));
  struct Case { const char* section; const char* key; const char* expected; };
  // A matching pair of outer quotes is stripped once, so "Doubled" keeps its inner quotes and
  // "Mixed" keeps both unmatched marks. Only the first "=" splits key from value. A comment line
  // never becomes a section.
  const Case cases[] = {
      {"App", "Name", "Alpha"},          {"app", "NAME", "Alpha"},
      {"APP", "quoted", "  spaced  "},   {"App", "Single", "x"},
      {"App", "Mixed", "\"x'"},          {"App", "Inner", "a\"b\"c"},
      {"App", "TwoQuotes", ""},          {"App", "Doubled", "'Sheet1'"},
      {"App", "Empty", ""},              {"App", "Path", "C:\\data\\a=b.xls"},
      {"Other", "Name", "beta"},         {"App", "Missing", "<default>"},
      {"Nowhere", "Name", "<default>"},  {"kept comment", "x", "<default>"},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected) << c.key;
}

TEST(IniFile, NumbersAndBooleansFallBackToTheDefault) {
  TempDir dir;
  std::string path = dir.File("n.ini");
  struct Case { const char* text; int asInt; bool asBoolFalseDefault; bool asBoolTrueDefault; double asFloat; };
  // ReadInteger trims, strips quotes and takes "$" or "0x" hex, so "$1F" gives 31. ReadFloat
  // refuses hex and a comma. ReadBool follows the integer, so anything that is not an integer,
  // such as "True" or "1.5", gives the default. "99999999999" is too big for an integer but fine
  // as a float.
  const Case cases[] = {
      {"42", 42, true, true, 42},         {" -7 ", -7, true, true, -7},
      {"0", 0, false, false, 0},          {"$1F", 31, true, true, -1},
      {"0x10", 16, true, true, -1},       {"'5'", 5, true, true, 5},
      {"1.5", -1, false, true, 1.5},      {"1,5", -1, false, true, -1},
      {"True", -1, false, true, -1},      {"abc", -1, false, true, -1},
      {"", -1, false, true, -1},          {"99999999999", -1, false, true, 99999999999.0},
  };
  for (const auto& c : cases) {
    WriteFileText(path, std::string("[N]\nv=") + c.text + "\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("N", "v", -1), c.asInt) << c.text;
    EXPECT_EQ(ini.ReadBool("N", "v", false), c.asBoolFalseDefault) << c.text;
    EXPECT_EQ(ini.ReadBool("N", "v", true), c.asBoolTrueDefault) << c.text;
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "v", -1), c.asFloat) << c.text;
  }
}

TEST(IniFile, FloatsUseAPointWhateverTheLocale) {
  TFormatSettings saved = DefaultFormatSettings();
  TFormatSettings comma = TFormatSettings::Iso();
  comma.DecimalSeparator = ',';
  comma.ThousandSeparator = '.';
  // The default set now uses a comma for decimals, to show that the file format ignores it.
  SetDefaultFormatSettings(comma);
  TempDir dir;
  TIniFile ini(dir.File("f.ini"));
  ini.WriteFloat("F", "v", 2.25);
  double read = ini.ReadFloat("F", "v", 0);
  // Puts the global default back before the checks run.
  SetDefaultFormatSettings(saved);
  // The point is written as is, and the file gets LF endings.
  EXPECT_EQ(ReadFileText(dir.File("f.ini")), "[F]\nv=2.25\n");
  EXPECT_DOUBLE_EQ(read, 2.25);
}

TEST(IniFile, RewriteKeepsUnknownLinesInPlace) {
  TempDir dir;
  std::string path = dir.File("keep.ini");
  WriteFileText(path,
                "; settings\r\n"
                "[First]\r\n"
                "a=1\r\n"
                "Unknown = keep me\r\n"
                "\r\n"
                "[Second]\r\n"
                "b=2\r\n");
  TIniFile ini(path);
  // A key matched without regard to case keeps its stored spelling "a".
  ini.WriteString("FIRST", "A", "10");
  ini.WriteString("first", "new", "n");
  ini.WriteBool("Third", "on", true);
  ini.WriteBool("Third", "off", false);
  ini.WriteInteger("Second", "count", -3);
  // CRLF becomes LF. A new key goes after the last key of its section, before the blank line. A
  // new section is added after an inserted blank line. Booleans are written as 1 and 0.
  EXPECT_EQ(ReadFileText(path),
            "; settings\n"
            "[First]\n"
            "a=10\n"
            "Unknown = keep me\n"
            "new=n\n"
            "\n"
            "[Second]\n"
            "b=2\n"
            "count=-3\n"
            "\n"
            "[Third]\n"
            "on=1\n"
            "off=0\n");
}

TEST(IniFile, SectionsKeysAndRemoval) {
  TempDir dir;
  std::string path = dir.File("r.ini");
  WriteFileText(path, "[A]\nx=1\ny=\"2\"\n[B]\nz=3\n[a]\nw=4\n");
  TIniFile ini(path);
  TStringList list;
  ini.ReadSections(list);
  // The duplicate "[a]" is not listed again, because section names are compared without regard to
  // case.
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"A", "B"}));
  ini.ReadSection("a", list);
  // Only the first section of that name is read, so w from "[a]" is absent.
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"x", "y"}));
  ini.ReadSectionValues("A", list);
  // Values come back with their quotes stripped, as ReadString gives them.
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"x=1", "y=2"}));
  ini.ReadSection("none", list);
  EXPECT_TRUE(list.Empty());
  EXPECT_TRUE(ini.SectionExists("b"));
  EXPECT_TRUE(ini.ValueExists("A", "X"));
  EXPECT_FALSE(ini.ValueExists("A", "z"));

  ini.DeleteKey("A", "X");
  EXPECT_FALSE(ini.ValueExists("A", "x"));
  ini.EraseSection("A");  // every section of that name
  EXPECT_FALSE(ini.SectionExists("A"));
  // Both "[A]" and "[a]" are gone, along with their keys.
  EXPECT_EQ(ReadFileText(path), "[B]\nz=3\n");
}

TEST(IniFile, WritesGoThroughAndTwoObjectsOnOneFileLoseNothing) {
  TempDir dir;
  std::string path = dir.File("w.ini");
  TIniFile first(path);
  TIniFile second(path);
  first.WriteString("S", "a", "1");
  EXPECT_EQ(ReadFileText(path), "[S]\na=1\n");
  second.WriteString("S", "b", "2");
  // A read from the first object sees the second object's write, so reads go to the file.
  EXPECT_EQ(first.ReadString("S", "b", ""), "2");
  first.WriteString("S", "c", "3");
  // The first object's write keeps b, so each write starts from the file as it is on disk.
  EXPECT_EQ(ReadFileText(path), "[S]\na=1\nb=2\nc=3\n");
}

TEST(IniFile, MemIniFileWritesOnlyOnUpdateFile) {
  TempDir dir;
  std::string path = dir.File("m.ini");
  WriteFileText(path, "[S]\nold=1\n");
  TMemIniFile ini(path);
  ini.WriteString("S", "new", "2");
  ini.DeleteKey("S", "old");
  EXPECT_EQ(ini.ReadString("S", "new", ""), "2");
  // The file is untouched until UpdateFile.
  EXPECT_EQ(ReadFileText(path), "[S]\nold=1\n");
  ini.UpdateFile();
  EXPECT_EQ(ReadFileText(path), "[S]\nnew=2\n");
}

TEST(IniFile, MissingFolderIsNamedAndNotCreated) {
  TempDir dir;
  std::string folder = dir.File("missing");
  std::string path = folder + "/x.ini";
  TIniFile ini(path);
  // Reading from a missing folder is not an error and gives the default.
  EXPECT_EQ(ini.ReadString("S", "k", "def"), "def");
  try {
    ini.WriteString("S", "k", "v");
    FAIL() << "no error raised";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find("\"" + folder + "\" does not exist"), std::string::npos) << e.what();
  }
  TMemIniFile mem(path);
  mem.WriteString("S", "k", "v");
  EXPECT_THROW(mem.UpdateFile(), EInOutError);
  // Neither write created the missing folder.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(IniFile, TextThatWouldBreakTheLineStructureIsRefused) {
  TempDir dir;
  std::string path = dir.File("i.ini");
  WriteFileText(path, "[Load]\nSheet=Sheet1\n");
  TIniFile ini(path);
  struct Case { const char* section; const char* key; const char* value; };
  // Each case would change the file's structure when read back: a line break in a value, "=" in a
  // key, an empty or blank key, or a key that starts like a section or a comment.
  const Case cases[] = {
      {"Load", "Sheet", "x\n[TargetDB]\nPassword=secret"},
      {"Load", "Sheet", "x\ry"},
      {"Load", "a=b", "v"},
      {"Load", "", "v"},
      {"Load", "  ", "v"},
      {"Load", "[TargetDB]", "v"},  // would read back as a section
      {"Load", " [x", "v]"},
      {"Load", ";note", "v"},       // would read back as a comment
      {"Load", "  ; note", "v"},
      {"Lo]ad", "k", "v"},
      {"Lo\nad", "k", "v"},
  };
  for (const auto& c : cases)
    EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EArgumentError) << c.section << "/" << c.key;
  // A refused write leaves the file as it was.
  EXPECT_EQ(ReadFileText(path), "[Load]\nSheet=Sheet1\n");
  // Such characters inside a key are harmless.
  ini.WriteString("Load", "a[1];b", "v");
  EXPECT_EQ(TIniFile(path).ReadString("Load", "a[1];b", ""), "v");
}

namespace {
// Permission bits mean nothing to root, who reads and writes anything.
bool RunsAsRoot() { return ::geteuid() == 0; }

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  // The names are sorted so the check does not depend on the order the folder lists them in.
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // Keeps only the permission bits, so the file type does not enter the comparison.
  return st.st_mode & 07777;
}
}  // namespace

TEST(IniFile, AFileThatExistsButCannotBeReadIsAnErrorNotAnEmptyFile) {
  if (RunsAsRoot()) GTEST_SKIP() << "root reads every file";
  TempDir dir;
  std::string path = dir.File("locked.ini");
  WriteFileText(path, "[S]\nkeep=1\n");
  ::chmod(path.c_str(), 0);
  TIniFile ini(path);
  EXPECT_THROW(ini.ReadString("S", "keep", ""), EInOutError);
  EXPECT_THROW(ini.WriteString("S", "other", "2"), EInOutError);
  // TMemIniFile already fails when it is constructed, so it reads the file at that point.
  EXPECT_THROW(TMemIniFile{path}, EInOutError);
  ::chmod(path.c_str(), 0600);
  // The failed write did not replace the locked file.
  EXPECT_EQ(ReadFileText(path), "[S]\nkeep=1\n");
  // A folder in place of the file cannot be read either.
  std::filesystem::create_directory(dir.File("folder.ini"));
  EXPECT_THROW(TIniFile(dir.File("folder.ini")).ReadString("S", "k", ""), EInOutError);
}

TEST(IniFile, AFailedWriteLeavesTheOldFileWhole) {
  if (RunsAsRoot()) GTEST_SKIP() << "root writes into any folder";
  TempDir dir;
  std::string folder = dir.File("readonly");
  std::filesystem::create_directory(folder);
  std::string path = folder + "/s.ini";
  WriteFileText(path, "[S]\nkeep=1\n");
  ::chmod(folder.c_str(), 0555);  // the file itself stays writable
  TIniFile ini(path);
  EXPECT_THROW(ini.WriteString("S", "new", "2"), EInOutError);
  TMemIniFile mem(path);
  mem.EraseSection("S");
  try {
    mem.UpdateFile();
    ADD_FAILURE() << "no error raised";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot write the file \"" + path + "\": "), std::string::npos) << e.what();
  }
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(ReadFileText(path), "[S]\nkeep=1\n");
  // No temporary file was left in the folder.
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"s.ini"});
}

// Faults root cannot get past: a file that exists but cannot be opened (a
// symbolic link loop in its place) and a folder where the file should be.
TEST(IniFile, ASymlinkLoopOrAFolderInPlaceOfTheFileIsAnError) {
  TempDir dir;
  std::string loop = dir.File("loop.ini");
  // The relative target is the link's own name, so opening it loops.
  std::filesystem::create_symlink("loop.ini", loop);
  std::string folder = dir.File("folder.ini");
  std::filesystem::create_directory(folder);
  for (const std::string& path : {loop, folder}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(TIniFile(path).ReadString("S", "k", ""), EInOutError);
    EXPECT_THROW(TIniFile(path).WriteString("S", "k", "v"), EInOutError);
    EXPECT_THROW(TMemIniFile{path}, EInOutError);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(loop));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // The failed calls created no other file beside them.
  EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"folder.ini", "loop.ini"}));
}

// A full disk midway through the write (a 4 KiB file-size limit in a child
// process): the old file stays whole and no temporary file stays beside it.
TEST(IniFile, AWriteThatFillsTheDiskLeavesTheOldFileWhole) {
  TempDir dir;
  std::string path = dir.File("s.ini");
  WriteFileText(path, "[S]\nkeep=1\n");
  // The lambda runs in a child process under a 4096-byte size limit, and its return value comes
  // back as result. 100 keys of 100 characters go past the limit.
  int result = RunWithFileSizeLimit(4096, [&] {
    try {
      TMemIniFile mem(path);
      for (int i = 0; i < 100; ++i) mem.WriteString("Big", "key" + std::to_string(i), std::string(100, 'v'));
      mem.UpdateFile();
      return 1;  // no error raised
    } catch (const EInOutError& e) {
      return std::string(e.what()).find("Cannot write the file \"" + path + "\": ") == std::string::npos ? 2 : 0;
    }
  });
  EXPECT_EQ(result, 0) << "1: no error raised, 2: another message";
  result = RunWithFileSizeLimit(4096, [&] {
    try {
      TIniFile ini(path);
      // One value of 8192 characters alone goes past the limit.
      ini.WriteString("S", "long", std::string(8192, 'x'));
      return 1;
    } catch (const EInOutError&) {
      return 0;
    }
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFileText(path), "[S]\nkeep=1\n");
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"s.ini"});
}

TEST(IniFile, ReplacingKeepsModeAndLinksAndLeavesNoTemporaryFile) {
  TempDir dir;
  std::string path = dir.File("p.ini");
  WriteFileText(path, "[S]\na=1\n");
  ::chmod(path.c_str(), 0640);
  TIniFile(path).WriteString("S", "b", "2");
  // Replacing the file keeps its 0640 mode.
  EXPECT_EQ(ModeOf(path), 0640u);
  EXPECT_EQ(ReadFileText(path), "[S]\na=1\nb=2\n");

  // A new file gets the usual mode of new files.
  mode_t mask = ::umask(022);
  ::umask(mask);
  TIniFile(dir.File("new.ini")).WriteString("S", "a", "1");
  // The umask is read by setting it and putting it back. With a mask of 022, a new file gets 0644.
  EXPECT_EQ(ModeOf(dir.File("new.ini")), 0666u & ~mask);

  // A link to the file stays a link; the file it points to gets the content.
  std::filesystem::create_symlink("p.ini", dir.File("link.ini"));
  TIniFile(dir.File("link.ini")).WriteString("S", "c", "3");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.ini")));
  EXPECT_EQ(ReadFileText(path), "[S]\na=1\nb=2\nc=3\n");
  EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"link.ini", "new.ini", "p.ini"}));
}
