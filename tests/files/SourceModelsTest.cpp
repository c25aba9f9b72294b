// The workbook source options and the folder choice of this product's sessions.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/IniFile.h"
#include "app/ScopeExit.h"
#include "files/ExcelReader.h"
#include "files/ExcelSourceOptions.h"
#include "files/FolderChoiceOptions.h"
#include "sheet/SpreadFormatRegistry.h"
#include "sheet/formats/csv/CSVReader.h"
#include "sheet/formats/html/HTMLReader.h"
#include "support/ErrorOf.h"
#include "support/TempDir.h"

TEST(ExcelSourceOptions, SheetNamesGiveTheItemNameAndRoundTrip) {
  TExcelSourceOptions options;
  options.ItemName = "before";
  options.SetSheetName("all");
  EXPECT_EQ(options.ItemName, "before");
  // "all" left ItemName as it was; here "Sheet$1" becomes "Sheet1", with the '$' dropped.
  options.SetSheetName("Sheet$1");
  EXPECT_EQ(options.ItemName, "Sheet1");

  // A name carrying its own quotes is saved with one more pair and loads without any.
  struct Case { const char* sheet; const char* loaded; };
  // A name in upper case such as "ALL", or one with no quotes, loads back unchanged.
  for (const Case& c : {Case{"'My Sheet'", "My Sheet"}, Case{"Plain", "Plain"}, Case{"ALL", "ALL"}}) {
    TempDir dir;
    std::string file = dir.File("s.xlf");
    TExcelSourceOptions saved;
    saved.Sheet = c.sheet;
    saved.Header = true;
    saved.SourceFile = dir.File("book.xlsx");
    saved.SaveToFile(file, "Load");
    TExcelSourceOptions loaded;
    loaded.LoadFromFile(file, "Load");
    EXPECT_EQ(loaded.Sheet, c.loaded) << c.sheet;
    EXPECT_TRUE(loaded.HasHeader());
    // The source text is the file path, " sheet: " and the loaded name.
    EXPECT_EQ(loaded.GetSourceText(), dir.File("book.xlsx") + " sheet: " + c.loaded);
  }
}

TEST(ExcelSourceOptions, InAFolderSetACsvFileReadsItsOwnSheetAndOtherKindsTheSheetNamed) {
  // The set's sheet is the one the first file showed. A CSV file's one sheet
  // is named after the file: each file reads its own, and the text naming
  // the source is the file alone. Any other kind reads the sheet named or
  // fails naming it.
  TScopeExit restore([saved = ExchangeSpreadFormatRegistry(nullptr)]() mutable {
    ExchangeSpreadFormatRegistry(std::move(saved));
  });
  RegisterCSVFormat();
  RegisterHTMLFormat();
  TempDir dir;
  WriteFileText(dir.File("f2.csv"), "id;name\n2;Bo\n");
  WriteFileText(dir.File("f2.html"), "<table><tr><td>id</td></tr><tr><td>2</td></tr></table>");
  struct Case {
    const char* file;
    const char* setType;
    const char* sheet;
    std::string read;  // the sheet read, or the error
    std::string text;  // the source text
  };
  // A CSV file reads "f2" whatever sheet is asked, and its text drops the sheet unless it is
  // "ALL". With SetTypeNToN the HTML file reads "Table #1" although "Table #2" is named; with
  // SetTypeNTo1 the same name fails.
  const Case cases[] = {
      {"f2.csv", "SetTypeNTo1", "f1", "f2", dir.File("f2.csv")},
      {"f2.csv", "SetTypeNTo1", "ALL", "f2", dir.File("f2.csv") + " sheet: ALL"},
      {"f2.html", "SetTypeNTo1", "Table #1", "Table #1", dir.File("f2.html") + " sheet: Table #1"},
      {"f2.html", "SetTypeNTo1", "Table #2", "No Sheet \"Table #2\" in " + dir.File("f2.html"),
       dir.File("f2.html") + " sheet: Table #2"},
      {"f2.html", "SetTypeNToN", "Table #2", "Table #1", dir.File("f2.html") + " sheet: Table #2"},
      // A sheet name a CSV file of the folder gave: the failure says where it came from.
      {"f2.html", "SetTypeNTo1", "f2",
       "No Sheet \"f2\" in " + dir.File("f2.html") + ": the sheet name came from f2.csv: choose the sheet or narrow the filter",
       dir.File("f2.html") + " sheet: f2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.setType + " " + c.sheet);
    TExcelSourceOptions options;
    options.SetType = c.setType;
    options.Sheet = c.sheet;
    options.Header = true;
    options.SetSourceFile(dir.File(c.file));
    options.ConfigDataReader();
    TExcelReader& reader = *options.GetExcelReader();
    // ErrorOf gives "(no error)" when Open throws nothing, otherwise the error's message.
    std::string error = ErrorOf([&] { reader.Open(); });
    EXPECT_EQ(error == "(no error)" ? reader.GetSheetName() : error, c.read);
    EXPECT_EQ(options.GetSourceText(), c.text);
    // Opening the file and naming its sheet must not parse the file a second time.
    EXPECT_EQ(reader.GetExcelObject().GetParseCount(), 1) << "the file is read once";
  }
}

TEST(FolderChoiceOptions, OlderExtensionKeysGiveTheFilter) {
  struct Case { const char* ext; const char* filter; };
  // The older "Ext" key: "xls" gives "*.xls", while "all" and an empty value both give "*.*".
  for (const Case& c : {Case{"xls", "*.xls"}, Case{"all", "*.*"}, Case{"", "*.*"}}) {
    TempDir dir;
    WriteFileText(dir.File("s.xln"), "[Load]\nDataFolder=" + dir.Path() + "\nExt=" + c.ext + "\n");
    TFolderChoiceOptions options;
    options.LoadFromFile(dir.File("s.xln"), "Load");
    EXPECT_EQ(options.Filter, c.filter) << c.ext;
  }
}

TEST(FolderChoiceOptions, ALoadedSessionHoldsTheFolderFilesRelativeToIt) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  WriteFileText(dir.File("a.xlsx"), "x");
  WriteFileText(dir.File("sub/b.xlsx"), "x");
  WriteFileText(dir.File("s.xln"), "[Load]\nDataFolder=" + dir.Path() + "\nFilter=*.xlsx\nRecursive=1\n");
  TFolderChoiceOptions options;
  options.LoadFromFile(dir.File("s.xln"), "Load");
  // Loading lists the folder's matches, recursively here, as paths relative to DataFolder
  // separated by "/". Text ends each item with CR LF.
  EXPECT_EQ(options.Items.Text(), "a.xlsx\r\nsub/b.xlsx\r\n");
  EXPECT_EQ(options.ToShortName(options.Items[1]), "sub/b");
  EXPECT_EQ(options.ToFullPath("sub/b.xlsx"), dir.File("sub/b.xlsx"));
  // Items are found in any letter case, and an item not listed gives -1.
  EXPECT_EQ(options.IndexOfItem("SUB/B.XLSX"), 1);
  EXPECT_EQ(options.IndexOfItem("c.xlsx"), -1);
}

TEST(FolderChoiceOptions, TheFileNameColumnSwitchesAreSavedAndGivenToEveryItem) {
  struct Case { bool asColumn, withoutExt; };
  // The three cases cover both switches on, only the column switch on, and both off.
  for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, false}}) {
    TempDir dir;
    WriteFileText(dir.File("a.csv"), "id\n1\n");
    TFolderChoiceOptions saved;
    saved.DataFolder = dir.Path();
    saved.Filter = "*.csv";
    saved.FileNameAsColumn = c.asColumn;
    saved.WithoutFileExt = c.withoutExt;
    saved.SaveToFile(dir.File("s.xln"), "Load");
    TFolderChoiceOptions loaded;
    loaded.LoadFromFile(dir.File("s.xln"), "Load");
    EXPECT_EQ(loaded.FileNameAsColumn, c.asColumn);
    EXPECT_EQ(loaded.WithoutFileExt, c.withoutExt);
    EXPECT_TRUE(loaded.IsEqual(saved));
    TExcelSourceOptions item;
    // Item 0 takes both switches and the item's full path.
    loaded.ConfigSourceItem(&item, 0);
    EXPECT_EQ(item.FileNameColumn, c.asColumn);
    EXPECT_EQ(item.WithoutExtension, c.withoutExt);
    EXPECT_EQ(item.SourceFile, dir.File("a.csv"));
  }
  // A session saved before the switches were kept loads both unticked; one
  // switch of difference makes another session.
  TempDir dir;
  WriteFileText(dir.File("old.xln"), "[Load]\nDataFolder=" + dir.Path() + "\nFilter=*.*\n");
  TFolderChoiceOptions old, ticked;
  old.LoadFromFile(dir.File("old.xln"), "Load");
  EXPECT_FALSE(old.FileNameAsColumn);
  EXPECT_FALSE(old.WithoutFileExt);
  ticked.LoadFromFile(dir.File("old.xln"), "Load");
  ticked.FileNameAsColumn = true;
  // One switch of difference is enough for IsEqual to return false.
  EXPECT_FALSE(old.IsEqual(ticked));
}

TEST(FolderChoiceOptions, OnlyConvertedFilesAreMoved) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("done"));
  for (const char* name : {"a.xlsx", "b.xlsx"}) WriteFileText(dir.File(name), "x");
  WriteFileText(dir.File("done/b.xlsx"), "already there");
  TFolderChoiceOptions options;
  options.MoveFiles = true;
  options.MoveToFolder = dir.File("done");
  TStringList converted;
  converted.Add(dir.File("a.xlsx"));
  converted.Add(dir.File("b.xlsx"));  // the target exists: stays
  // a.xlsx is moved, while b.xlsx stays because done/b.xlsx exists and is left untouched.
  options.ProcessConvertedItems(converted);
  EXPECT_TRUE(std::filesystem::exists(dir.File("done/a.xlsx")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("a.xlsx")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("b.xlsx")));
  EXPECT_EQ(ReadFileText(dir.File("done/b.xlsx")), "already there");
}

TEST(ExcelSourceOptions, WithoutAHeaderAColumnIsSelectedByThePlaceItIsNamedByOrByItsFirstText) {
  // The window names the columns of a source without a header by their
  // places; a session saved earlier names them by their first row's texts.
  TScopeExit restore([saved = ExchangeSpreadFormatRegistry(nullptr)]() mutable {
    ExchangeSpreadFormatRegistry(std::move(saved));
  });
  RegisterCSVFormat();
  TempDir dir;
  WriteFileText(dir.File("t.csv"), "city;country\nOslo;Norway\nLyon;France\n");
  // The column is named by its place, by its first-row text, and by its place in capitals.
  for (const char* name : {"Column 2", "country", "COLUMN 2"}) {
    SCOPED_TRACE(name);
    TExcelSourceOptions options;
    options.Header = false;
    options.SetSourceFile(dir.File("t.csv"));
    // The column title is asked only after AfterLoad has run.
    options.AfterLoad();
    EXPECT_EQ(options.ColumnTitle(1), "Column 2");
    options.ClearSelectedColumns();
    options.AddSelectedColumn(1, name);
    options.PrepareConvert();
    // The reader is taken only after PrepareConvert has run.
    TDataReader& reader = *options.GetDataReader();
    reader.Open();
    std::vector<std::string> read;
    while (reader.HasNext()) {
      reader.Next();
      read.push_back(reader.GetValue(0));
    }
    reader.Close();
    // Without a header the first row is read as data, so "country" comes first.
    EXPECT_EQ(read, (std::vector<std::string>{"country", "Norway", "France"}));
  }
}
