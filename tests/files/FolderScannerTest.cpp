// The folder scanner over real folders: masks, empty files, sub-folders and
// the files it never lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "files/FolderScanner.h"
#include "sheet/SpreadFormatRegistry.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary folder holding "data" files in the top folder, A, A/deep and B,
// one empty .xls, and two dot-named files of one byte each. The tests' expected lists never
// contain the dot-named files.
class FolderScannerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The sub-folders are created first because writing "A/deep/y.xls" and "B/z.xls" needs them.
    // "A/deep" creates A as well.
    for (const char* sub : {"A/deep", "B"}) fs::create_directories(FDir.File(sub));
    for (const char* name : {"b.xls", "a.xls", "c.xlsx", "DATA.XLS", "noext", "A/x.xls", "A/deep/y.xls", "B/z.xls",
                             "B/w.csv"})
      WriteFileText(FDir.File(name), "data");
    // Only "0empty.xls" starts with '0', so it alone is written empty. The dot-named files get
    // "x", so their absence from the lists does not come from their being empty.
    for (const char* name : {"0empty.xls", ".DS_Store", "._DS_Store"}) WriteFileText(FDir.File(name), name[0] == '0' ? "" : "x");
  }
  // Runs a fresh scan of the fixture folder and returns the listed paths relative to it. It cuts
  // Path().size() + 1 characters, so it assumes each path is the folder, one separator, then the
  // rest: "/tmp/d/A/x.xls" becomes "A/x.xls".
  TStringList Scan(const std::string& mask, bool recursive, std::string* first = nullptr) {
    TFolderScanner scanner;
    // The scanner is cleared so the helper never depends on earlier state, since Scan adds to
    // whatever is already listed.
    scanner.Clear();
    scanner.SetFolder(FDir.Path());
    scanner.SetFileMask(mask);
    scanner.SetRecursive(recursive);
    scanner.Scan();
    // The count and the list must agree on every scan the helper runs.
    EXPECT_EQ(scanner.GetFileCount(), scanner.GetFiles().Count());
    if (first) *first = scanner.GetFirstFile();
    TStringList relative;
    for (const std::string& path : scanner.GetFiles()) relative.Add(path.substr(FDir.Path().size() + 1));
    return relative;
  }
  TempDir FDir;
};

TEST_F(FolderScannerTest, AMaskTakesTheWholeNameInAnyLetterCase) {
  std::string first;
  // Name order is by bytes: the digit comes before capitals, and capitals before lower case.
  // "*.xls" takes "DATA.XLS" but not "c.xlsx", because the mask must cover the whole name.
  EXPECT_EQ(Scan("*.xls", false, &first), (TStringList{"0empty.xls", "DATA.XLS", "a.xls", "b.xls"}));
  // The first file is the first one that is not empty.
  EXPECT_EQ(first, FDir.File("DATA.XLS"));
  // "*.*" also takes "noext", a name without a dot, yet still not the dot-named files.
  EXPECT_EQ(Scan("*.*", false), (TStringList{"0empty.xls", "DATA.XLS", "a.xls", "b.xls", "c.xlsx", "noext"}));
  EXPECT_EQ(Scan("*.csv", false), (TStringList{}));
  // Several masks joined by commas take each one's files, in name order.
  EXPECT_EQ(Scan("*.xlsx,*.xls", false), (TStringList{"0empty.xls", "DATA.XLS", "a.xls", "b.xls", "c.xlsx"}));
  // The space after the comma is ignored. The top folder's match is listed before the
  // sub-folder's.
  EXPECT_EQ(Scan("*.csv, *.xlsx", true), (TStringList{"c.xlsx", "B/w.csv"}));
}

TEST(FileMasks, EachMaskOfAListTakesTheFileNamesItSpellsOutInAnyLetterCase) {
  const std::vector<std::string> names{"orders_north.csv", "orders_south.csv", "returns.csv", "WEST.CSV", "B.XLSX",
                                       "a.xlsx", "a.xls", "README.txt", "notes.md", "desktop.ini", "noext",
                                       "Über.csv", "orders_north.csv.bak"};
  struct TCase {
    const char* masks;
    std::vector<std::string> taken;
  };
  const TCase cases[] = {
      {"orders_*.csv", {"orders_north.csv", "orders_south.csv"}},
      {"orders_north.csv", {"orders_north.csv"}},
      {"ORDERS_NORTH.CSV", {"orders_north.csv"}},
      {"orders_?????.csv", {"orders_north.csv", "orders_south.csv"}},
      {"orders_????.csv", {}},
      {"*.csv", {"orders_north.csv", "orders_south.csv", "returns.csv", "WEST.CSV", "Über.csv"}},
      {"*.xlsx;*.csv",
       {"orders_north.csv", "orders_south.csv", "returns.csv", "WEST.CSV", "B.XLSX", "a.xlsx", "Über.csv"}},
      {"*.xlsx,*.csv",
       {"orders_north.csv", "orders_south.csv", "returns.csv", "WEST.CSV", "B.XLSX", "a.xlsx", "Über.csv"}},
      {"*.xls", {"a.xls"}},
      {" *.md ; desktop.ini ;", {"notes.md", "desktop.ini"}},
      {"über.CSV", {"Über.csv"}},
      {"?.xls?", {"B.XLSX", "a.xlsx"}},
      {"*.*", names},
      {"*.csv;*.*", names},
      {"*", names},
      {"", names},
  };
  // Names are tried in their listed order, so each expected list follows the names' order,
  // whatever the order of the masks.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.masks);
    const TFileMasks masks(c.masks);
    std::vector<std::string> taken;
    for (const std::string& name : names)
      if (masks.Match(name)) taken.push_back(name);
    EXPECT_EQ(taken, c.taken);
  }
}

TEST(WorkbookFileMasks, AllKindsTheProgramReadsFirstThenWorkbookKindsThenEachThenEveryFile) {
  // A registry of three formats, one reading two extensions, and one kind
  // that is only written.
  auto saved = ExchangeSpreadFormatRegistry(std::make_unique<TsSpreadFormatRegistry>());
  static const TsSpreadReaderClass reader{"TTestReader"};
  RegisterSpreadFormat(sfExcel8, &reader, false, "Excel 97-2003", "BIFF8", {".xls"});
  RegisterSpreadFormat(sfCSV, &reader, false, "CSV", "CSV", {".csv", ".txt"});
  RegisterSpreadFormat(sfOpenDocument, &reader, false, "OpenDocument", "ODS", {".ods"});
  RegisterSpreadFormat(sfWikiTable_WikiMedia, nullptr, true, "WikiTable", "WikiMedia", {".wikitable_wikimedia"});
  // The expected text has the reading extensions in registration order joined by commas, then
  // ".xls,.ods" (the kinds whose sheets are named), then each extension alone, then "*.*". The
  // written-only ".wikitable_wikimedia" appears nowhere.
  std::string masks = WorkbookFileMasks();
  // A text file's one sheet bears the file's own name; a workbook names its sheets.
  std::vector<std::pair<std::string, bool>> named;
  for (const char* file : {"/f/a.xls", "/f/a.ods", "/f/a.csv", "/f/a.txt", "/f/readme", "/f/a.wikitable_wikimedia"})
    named.emplace_back(file, HasNamedSheets(file));
  ExchangeSpreadFormatRegistry(std::move(saved));
  EXPECT_EQ(masks, "*.xls,*.csv,*.txt,*.ods;*.xls,*.ods;*.xls;*.csv;*.txt;*.ods;*.*");
  EXPECT_EQ(named, (std::vector<std::pair<std::string, bool>>{{"/f/a.xls", true}, {"/f/a.ods", true}, {"/f/a.csv", false},
                                                              {"/f/a.txt", false}, {"/f/readme", false},
                                                              {"/f/a.wikitable_wikimedia", false}}));
}

TEST_F(FolderScannerTest, RecursiveScanListsAFolderBeforeItsSubFolders) {
  // The top folder's own files come first, in name order; then each sub-folder follows in name
  // order, A's files ahead of A/deep's.
  EXPECT_EQ(Scan("*.xls", true),
            (TStringList{"0empty.xls", "DATA.XLS", "a.xls", "b.xls", "A/x.xls", "A/deep/y.xls", "B/z.xls"}));
  EXPECT_EQ(Scan("*.csv", true), (TStringList{"B/w.csv"}));
}

TEST_F(FolderScannerTest, OnlyEmptyFilesLeaveNoFirstFile) {
  // This test uses its own folder, so the fixture's files play no part.
  TempDir dir;
  WriteFileText(dir.File("a.xls"), "");
  WriteFileText(dir.File("b.xls"), "");
  TFolderScanner scanner;
  scanner.SetFolder(dir.Path() + "/");
  scanner.SetFileMask("*.xls");
  scanner.Scan();
  EXPECT_EQ(scanner.GetFileCount(), 2);
  EXPECT_EQ(scanner.GetFirstFile(), "");
  EXPECT_EQ(scanner.GetFiles()[0], dir.File("a.xls"));
  // Scan adds to what is there until Clear.
  scanner.Scan();
  EXPECT_EQ(scanner.GetFileCount(), 4);
  scanner.Clear();
  EXPECT_EQ(scanner.GetFileCount(), 0);
  EXPECT_TRUE(scanner.GetFiles().Empty());
}

TEST_F(FolderScannerTest, LinkedFoldersAreScannedAndALinkRoundInALoopIsListedAsUnreadable) {
  // A/loop leads back to the folder scanned; C leads to B, scanned already;
  // D leads to a folder outside. Links to nothing and round in a loop stand
  // where a file of theirs would, in a recursive scan whatever their name.
  fs::create_directory_symlink(FDir.Path(), FDir.File("A/loop"));
  // The relative target "B" resolves against C's own folder, which is the fixture's B.
  fs::create_directory_symlink("B", FDir.File("C"));
  TempDir outside;
  WriteFileText(outside.File("o.xls"), "data");
  fs::create_directory_symlink(outside.Path(), FDir.File("D"));
  fs::create_symlink("gone.xls", FDir.File("dangling.xls"));
  fs::create_symlink("self", FDir.File("self"));
  TFolderScanner scanner;
  scanner.SetFolder(FDir.Path());
  scanner.SetFileMask("*.xls");
  scanner.SetRecursive(true);
  scanner.Scan();
  TStringList relative;
  for (const std::string& path : scanner.GetFiles()) relative.Add(path.substr(FDir.Path().size() + 1));
  // C gives no entries because its target B is already scanned; it appears in GetRepeatedFolders
  // instead. "self" has no ".xls" yet is listed, like "A/loop".
  EXPECT_EQ(relative, (TStringList{"0empty.xls", "DATA.XLS", "a.xls", "b.xls", "dangling.xls", "self", "A/x.xls",
                                   "A/deep/y.xls", "A/loop", "B/z.xls", "D/o.xls"}));
  const std::vector<std::pair<std::string, std::string>> reasons = {
      {"a.xls", ""},
      {"dangling.xls", "is a symbolic link to gone.xls, which does not exist"},
      {"self", "is a symbolic link that leads round in a loop"},
      {"A/loop", "is a symbolic link that leads back to a folder it is in (" + FDir.Path() + "/): round in a loop"},
  };
  // A readable file has an empty reason.
  for (const auto& [name, reason] : reasons) EXPECT_EQ(scanner.UnreadableReason(FDir.File(name)), reason) << name;
  // Each pair is a linked folder and the folder it repeats, both with a trailing separator.
  EXPECT_EQ(scanner.GetRepeatedFolders(),
            (std::vector<std::pair<std::string, std::string>>{{FDir.File("C/"), FDir.File("B/")}}));
  EXPECT_EQ(scanner.GetFirstFile(), FDir.File("DATA.XLS"));
  // Without recursion only what the mask takes: the link to nothing of its name.
  EXPECT_EQ(Scan("*.xls", false), (TStringList{"0empty.xls", "DATA.XLS", "a.xls", "b.xls", "dangling.xls"}));
}

TEST_F(FolderScannerTest, MissingFolderGivesNoFiles) {
  TFolderScanner scanner;
  scanner.SetFolder(FDir.File("none"));
  scanner.Scan();
  // A folder that does not exist lists nothing, and Scan does not throw.
  EXPECT_EQ(scanner.GetFileCount(), 0);
}

}  // namespace
