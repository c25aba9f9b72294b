// Saved logons and their recent lists in the per-user folder, and the net
// service names of the Oracle client's tnsnames.ora.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/IniFile.h"
#include "app/StringList.h"
#include "app/Utils.h"
#include "db/OracleClient.h"
#include "db/OracleDBLogonOption.h"
#include "db/ServerDBLogonOption.h"
#include "db/StoreInfoMRUList.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A fresh per-user folder for each test.
class RecentLogonTest : public ::testing::Test {
protected:
  // Saves the current TALLOWIN_HOME so TearDown can put it back, then points it at this test's
  // folder with a trailing slash. The recent lists and saved logon files are expected to land
  // there, as the tests check through Home().
  void SetUp() override {
    FOldHome = std::getenv("TALLOWIN_HOME");
    setenv("TALLOWIN_HOME", (FHome.Path() + "/").c_str(), 1);
  }
  // Restores the per-user folder so later tests in the process do not go on writing into this
  // test's temporary folder.
  void TearDown() override { setenv("TALLOWIN_HOME", FOldHome.c_str(), 1); }
  std::string Home(const std::string& name) const { return FHome.File(name); }

  // gtest builds a new fixture object for each test, so every test starts with its own empty
  // per-user folder.
  TempDir FHome{"tallowin-recent"};
  std::string FOldHome;
};

// Every entry gets the same save time, so entries differ only by file and description.
TStoreInfoDesc Entry(const std::string& file, const std::string& description) {
  return TStoreInfoDesc{"2024-05-01 09:30:00", file, description};
}

// Fields are split at "|": missing fields come back empty, and a fourth field is dropped, so
// "t|f|a|b" gives the description "a". ToText joins the three fields back with "|".
TEST(StoreInfoDescTest, TextForm) {
  struct TCase {
    std::string Text, SaveTime, File, Description;
  } cases[] = {
      {"2024-05-01 09:30:00|/h/Oracle_1.ini|scott@orcl", "2024-05-01 09:30:00", "/h/Oracle_1.ini", "scott@orcl"},
      {"", "", "", ""},
      {"t|f", "t", "f", ""},
      {"t|f|a|b", "t", "f", "a"},
  };
  for (const auto& c : cases) {
    TStoreInfoDesc d = TStoreInfoDesc::FromText(c.Text);
    EXPECT_EQ(d.SaveTime, c.SaveTime);
    EXPECT_EQ(d.IniFileName, c.File);
    EXPECT_EQ(d.Description, c.Description);
  }
  EXPECT_EQ(Entry("f", "d").ToText(), "2024-05-01 09:30:00|f|d");
}

// The first list is destroyed at the end of the block and a second one reads the file, so the
// checks see what was written out. Adding "scott@orcl" again replaces the older entry, moves it to
// the front and deletes old.ini, leaving two entries.
TEST_F(RecentLogonTest, SameDescriptionTwiceKeepsTheNewerEntryAndFileOnly) {
  WriteFileText(Home("old.ini"), "x");
  WriteFileText(Home("new.ini"), "x");
  {
    // "oracle" names the list file in the per-user folder, and 20 is the most entries kept, as the
    // next test shows.
    TStoreInfoMRUList list("oracle", 20);
    EXPECT_EQ(list.FileName(), Home("recent_oracle_list.txt"));
    list.Add(Entry(Home("old.ini"), "scott@orcl"));
    list.Add(Entry(Home("other.ini"), "hr@orcl"));
    list.Add(Entry(Home("new.ini"), "scott@orcl"));
  }
  TStoreInfoMRUList list("oracle", 20);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItem(0).Description, "scott@orcl");
  EXPECT_EQ(list.GetItem(0).IniFileName, Home("new.ini"));
  EXPECT_EQ(list.GetIniFileName("scott@orcl"), Home("new.ini"));
  EXPECT_FALSE(fs::exists(Home("old.ini")));
  EXPECT_TRUE(fs::exists(Home("new.ini")));
}

// Adding d0 to d20 (21 entries) into a list of 20 leaves d20 first and d1 last. d0 falls off the
// end, its file l0.ini is deleted and its lookup gives "".
TEST_F(RecentLogonTest, TheTwentyFirstLogonDropsTheOldestWithItsFile) {
  TStoreInfoMRUList list("oracle", 20);
  for (int i = 0; i < 21; ++i) {
    std::string file = Home("l" + std::to_string(i) + ".ini");
    WriteFileText(file, "x");
    list.Add(Entry(file, "d" + std::to_string(i)));
  }
  EXPECT_EQ(list.Count(), 20);
  EXPECT_EQ(list.GetItem(0).Description, "d20");
  EXPECT_EQ(list.GetItem(19).Description, "d1");
  EXPECT_FALSE(fs::exists(Home("l0.ini")));
  EXPECT_TRUE(fs::exists(Home("l1.ini")));
  EXPECT_EQ(list.GetIniFileName("d0"), "");
  // A fresh list reading the file also finds 20 entries, so the trimmed list was written out.
  EXPECT_EQ(TStoreInfoMRUList("oracle", 20).Count(), 20);
}

// DescriptionKey turns "=" into "~" ("a=b@orcl" becomes "a~b@orcl"), yet lookups still take the
// original description. A "|" in a description cuts it when read back, so "x|y" returns as "x".
TEST_F(RecentLogonTest, DescriptionsWithSeparators) {
  TStoreInfoMRUList list("oracle", 20);
  list.Add(Entry(Home("a.ini"), "a=b@orcl"));
  EXPECT_EQ(TStoreInfoMRUList::DescriptionKey("a=b@orcl"), "a~b@orcl");
  EXPECT_EQ(list.GetIniFileName("a=b@orcl"), Home("a.ini"));
  list.Add(Entry(Home("b.ini"), "x|y"));
  TStoreInfoMRUList reread("oracle", 20);
  EXPECT_EQ(reread.GetItem(0).Description, "x");
  EXPECT_EQ(reread.GetIniFileName("a=b@orcl"), Home("a.ini"));
}

// The list file is plain text: an entry naming a file elsewhere must not make
// the program delete it.
TEST_F(RecentLogonTest, FilesOutsideThePerUserFolderAreNeverDeleted) {
  TempDir elsewhere("tallowin-elsewhere");
  fs::create_directories(Home("sub"));
  // Three files outside the folder itself: one in another temporary folder, one in a subfolder,
  // and one reached by "../" back into that other folder.
  std::string outside[] = {elsewhere.File("precious.txt"), Home("sub/nested.ini"),
                           Home("../" + fs::path(elsewhere.Path()).filename().string() + "/dotdot.txt")};
  std::string inside = Home("mine.ini");
  for (const auto& f : outside) WriteFileText(f, "keep");
  WriteFileText(inside, "x");
  std::string lines;
  int n = 0;
  // The list file is written by hand, with the outside files as d0 to d2 (n ends at 3) and
  // mine.ini as "mine".
  for (const auto& f : outside) lines += "2024-01-01 00:00:00|" + f + "|d" + std::to_string(n++) + "\n";
  lines += "2024-01-01 00:00:00|" + inside + "|mine\n";
  WriteFileText(Home("recent_oracle_list.txt"), lines);
  {
    TStoreInfoMRUList list("oracle", 20);
    for (int i = 0; i < n; ++i) list.Remove("d" + std::to_string(i));
    list.Remove("mine");
    EXPECT_EQ(list.Count(), 0);
  }
  // Each outside file still holds "keep", while mine.ini, which sits directly in the per-user
  // folder, was deleted.
  for (const auto& f : outside) EXPECT_EQ(ReadFileText(f), "keep") << f;
  EXPECT_FALSE(fs::exists(inside));
  // A link in the folder goes as a link; its target stays.
  std::string link = Home("link.ini");
  fs::create_symlink(outside[0], link);
  DeleteSavedLogonFile(link);
  // symlink_status looks at the link itself rather than its target, so this shows the link is
  // gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_EQ(ReadFileText(outside[0]), "keep");
}

TEST_F(RecentLogonTest, SavedLogonsLoadBackByDescription) {
  TOracleDBLogonOption o;
  // "Dest" becomes part of the list file name: recent_dest_oracle_list.txt.
  o.CreateRecentList("Dest");
  EXPECT_EQ(o.RecentList()->FileName(), Home("recent_dest_oracle_list.txt"));
  o.Username = "scott";
  o.Password = "tiger";
  o.Protocol = OracleProtocolOCI;
  o.Database = "ORCL";
  o.SaveRecent("scott@ORCL");
  std::string first = o.StoreInfo.IniFileName;
  EXPECT_EQ(fs::path(first).parent_path(), fs::path(Home("")).parent_path());
  EXPECT_TRUE(fs::path(first).filename().string().starts_with("Oracle_"));
  // ReadString would return the default "?" if the key were missing, so "" shows the key is
  // written with an empty value.
  EXPECT_EQ(TMemIniFile(first).ReadString("Oracle", "Password", "?"), "");  // not asked to save it
  // Saved again within the same second: a file of its own, and the entry's
  // file is still there.
  o.Database = "ORCL2";
  o.SaveRecent("scott@ORCL");
  EXPECT_NE(o.StoreInfo.IniFileName, first);
  EXPECT_TRUE(fs::exists(o.StoreInfo.IniFileName));
  o.Database = "XE";
  o.SaveRecent("hr@XE");

  // A new option object reads the list back from the file. FillRecentItems gives the newest first,
  // and LoadRecent of "scott@ORCL" brings back the later save (ORCL2).
  TOracleDBLogonOption back;
  back.CreateRecentList("Dest");
  TStringList items;
  back.FillRecentItems(items);
  EXPECT_EQ(items.CommaText(), "hr@XE,scott@ORCL");
  back.LoadRecent("scott@ORCL");
  EXPECT_EQ(back.Database, "ORCL2");
  EXPECT_EQ(back.Username, "scott");
  // An unknown description leaves the fields as they were.
  back.LoadRecent("unknown");
  EXPECT_EQ(back.Database, "ORCL2");

  // With an empty name, the PostgreSQL logon's list is recent_postgres_list.txt, and its saved
  // files start with "Postgres_" and hold a "Postgres" section.
  TServerDBLogonOption pg("PostgreSQL");
  pg.CreateRecentList("");
  EXPECT_EQ(pg.RecentList()->FileName(), Home("recent_postgres_list.txt"));
  pg.SaveRecent("u@h:5432:db");
  EXPECT_TRUE(fs::path(pg.StoreInfo.IniFileName).filename().string().starts_with("Postgres_"));
  EXPECT_TRUE(TMemIniFile(pg.StoreInfo.IniFileName).SectionExists("Postgres"));
}

// ---- tnsnames.ora ----

TEST(TnsNamesTest, AliasesInFileOrder) {
  // Whole-line comments are skipped even when indented or holding "=", and lines inside a
  // description give no alias. ORCL.WORLD comes back as ORCL, while sales.example.com keeps its
  // dots. A repeated alias is listed twice.
  const char* text =
      "# a comment = here\n"
      "ORCL.WORLD =\n"
      "  (DESCRIPTION =\n"
      "    (ADDRESS = (PROTOCOL = TCP)(HOST = db1)(PORT = 1521))\n"
      "    (CONNECT_DATA = (SERVICE_NAME = orcl))\n"
      "  )\n"
      "   # indented comment = x\n"
      "sales.example.com=(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=db2)(PORT=1521))(CONNECT_DATA=(SID=s)))\n"
      "my-db = (DESCRIPTION = (ADDRESS = (HOST = h)))\n"
      "db2 , db3 = (DESCRIPTION = (ADDRESS = (HOST = h)))\n"
      "ORCL = (DESCRIPTION = (ADDRESS = (HOST = h)))\n";
  TStringList list;
  // "stale" is missing from the result, so ParseTnsAliases clears the list before filling it.
  list.Add("stale");
  ParseTnsAliases(text, list);
  EXPECT_EQ(list.CommaText(), "ORCL,sales.example.com,my-db,db2db3,ORCL");
}

// Search order: TNS_ADMIN's tnsnames.ora, with or without a trailing slash; then
// ORACLE_HOME/network/admin; then ORACLE_HOME/net80/admin. With neither variable set, there is no
// file and no aliases.
TEST(TnsNamesTest, FileIsFoundThroughTheEnvironment) {
  TempDir admin("tallowin-tnsadmin"), home("tallowin-orahome");
  fs::create_directories(home.File("network/admin"));
  fs::create_directories(home.File("net80/admin"));
  WriteFileText(home.File("net80/admin/tnsnames.ora"), "OLD = (x)\n");
  struct TCase {
    std::string TnsAdmin, OracleHome;
    bool AdminFile, NetworkFile;
    std::string File, Aliases;
  } cases[] = {
      {"", "", false, false, "", ""},
      {admin.Path(), home.Path(), true, true, admin.File("tnsnames.ora"), "ADMIN"},
      {admin.Path() + "/", home.Path(), true, true, admin.File("tnsnames.ora"), "ADMIN"},
      {admin.Path(), home.Path(), false, true, home.File("network/admin/tnsnames.ora"), "NET"},
      {"", home.Path(), false, false, home.File("net80/admin/tnsnames.ora"), "OLD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    // Each case starts with neither file and writes only the ones it asks for.
    fs::remove(admin.File("tnsnames.ora"));
    fs::remove(home.File("network/admin/tnsnames.ora"));
    if (c.AdminFile) WriteFileText(admin.File("tnsnames.ora"), "ADMIN = (x)\n");
    if (c.NetworkFile) WriteFileText(home.File("network/admin/tnsnames.ora"), "NET = (x)\n");
    c.TnsAdmin.empty() ? unsetenv("TNS_ADMIN") : setenv("TNS_ADMIN", c.TnsAdmin.c_str(), 1);
    c.OracleHome.empty() ? unsetenv("ORACLE_HOME") : setenv("ORACLE_HOME", c.OracleHome.c_str(), 1);
    // The net80 file is removed only for the case without ORACLE_HOME and written back afterwards,
    // so the last case still finds it.
    if (c.OracleHome.empty()) fs::remove(home.File("net80/admin/tnsnames.ora"));
    EXPECT_EQ(GetTnsNamesFile(), c.File);
    TStringList list;
    FillTnsAliases(list);
    EXPECT_EQ(list.CommaText(), c.Aliases);
    if (c.OracleHome.empty()) WriteFileText(home.File("net80/admin/tnsnames.ora"), "OLD = (x)\n");
  }
  // Unsets both variables so later tests do not see this test's folders.
  unsetenv("TNS_ADMIN");
  unsetenv("ORACLE_HOME");
}

}  // namespace
