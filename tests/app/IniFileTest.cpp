#include <string>

#include <gtest/gtest.h>

#include "app/IniFile.h"
#include "support/TempDir.h"

namespace {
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
  SetDefaultFormatSettings(comma);
  TempDir dir;
  TIniFile ini(dir.File("f.ini"));
  ini.WriteFloat("F", "v", 2.25);
  double read = ini.ReadFloat("F", "v", 0);
  SetDefaultFormatSettings(saved);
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
  ini.WriteString("FIRST", "A", "10");
  ini.WriteString("first", "new", "n");
  ini.WriteBool("Third", "on", true);
  ini.WriteBool("Third", "off", false);
  ini.WriteInteger("Second", "count", -3);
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
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"A", "B"}));
  ini.ReadSection("a", list);
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"x", "y"}));
  ini.ReadSectionValues("A", list);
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
  EXPECT_EQ(first.ReadString("S", "b", ""), "2");
  first.WriteString("S", "c", "3");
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
  EXPECT_EQ(ReadFileText(path), "[S]\nold=1\n");
  ini.UpdateFile();
  EXPECT_EQ(ReadFileText(path), "[S]\nnew=2\n");
}

TEST(IniFile, MissingFolderIsNamedAndNotCreated) {
  TempDir dir;
  std::string folder = dir.File("missing");
  std::string path = folder + "/x.ini";
  TIniFile ini(path);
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
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(IniFile, TextThatWouldBreakTheLineStructureIsRefused) {
  TempDir dir;
  std::string path = dir.File("i.ini");
  WriteFileText(path, "[Load]\nSheet=Sheet1\n");
  TIniFile ini(path);
  EXPECT_THROW(ini.WriteString("Load", "Sheet", "x\n[TargetDB]\nPassword=secret"), EArgumentError);
  EXPECT_THROW(ini.WriteString("Load", "Sheet", "x\ry"), EArgumentError);
  EXPECT_THROW(ini.WriteString("Load", "a=b", "v"), EArgumentError);
  EXPECT_THROW(ini.WriteString("Load", "", "v"), EArgumentError);
  EXPECT_THROW(ini.WriteString("Lo]ad", "k", "v"), EArgumentError);
  EXPECT_THROW(ini.WriteString("Lo\nad", "k", "v"), EArgumentError);
  EXPECT_EQ(ReadFileText(path), "[Load]\nSheet=Sheet1\n");
}
