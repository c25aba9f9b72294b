// What a load reads of its workbooks: the columns a session selects, the
// files of a folder, and sheets and keys named in any letter case.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/SysUtils.h"
#include "product/LoadRun.h"
#include "product/ShownCsv.h"

namespace {
// A run of a session appending the sheet "Data" (with a header) of a
// workbook to table t; keys holds the rest of the session's keys.
TRunResult RunDataSheet(const TLoadRun& run, const std::string& file, const std::string& keys) {
  return run.Run({"session=" + run.Session("load.xlf", "SourceFile=" + file +
                                                           "\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\n" +
                                                           keys)});
}
}  // namespace

TEST(Source, AColumnBeyondTheSheetIsNamedWithTheSheetsWidth) {
  // badrows.xlsx has two columns; the session selects a ninth.
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT, other TEXT);");
  const std::string file = ProductData("badrows.xlsx");
  TRunResult r = RunDataSheet(run, file, "Columns=1|2|9\r\nDestFields=id***|code***|other***\r\n");
  EXPECT_EQ(r.ExitStatus, 1) << r.Err << run.Log();
  const std::string message = "Column 9 is selected, but the source has only 2 columns (" + file + " sheet: Data).";
  EXPECT_NE(run.Log().find(message), std::string::npos) << run.Log();
  EXPECT_EQ(run.Log().find("_M_range_check"), std::string::npos) << run.Log();
  EXPECT_EQ(run.Query("SELECT count(*) FROM t"), (TRows{{"0"}}));
}

TEST(Source, AFolderLoadTakesEachFilesColumnsByTheirNames) {
  // The second file has its columns the other way round; the third lacks
  // one: it fails alone, naming the column and the file. With and without
  // a saved selection by name (in another order than the files').
  struct Case {
    const char* what;
    const char* selection;  // session keys
    const char* fields;
  };
  const Case cases[] = {
      {"no saved selection", "", "code***|city***"},
      {"a saved selection", "Columns=2|1\r\nSelectedColumnNames=city|code\r\n", "city***|code***"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TLoadRun run;
    run.Exec("CREATE TABLE t (code TEXT, city TEXT);");
    const std::string folder = run.Dir.File("in");
    std::filesystem::create_directory(folder);
    WriteFileText(folder + "/f1.csv", "code;city\nA;Oslo\nB;Rome\n");
    WriteFileText(folder + "/f2.csv", "city;code\nParis;C\n");
    WriteFileText(folder + "/f3.csv", "code;town\nD;Bern\n");
    const std::string session = run.FolderSession(
        "folder.xln", folder,
        std::string("Filter=*.csv\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\n") + c.selection + "DestFields=" + c.fields);
    TRunResult r = run.Run({"session=" + session});
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << run.Log();
    EXPECT_EQ(run.Query("SELECT code, city FROM t ORDER BY code"),
              (TRows{{"A", "Oslo"}, {"B", "Rome"}, {"C", "Paris"}}));
    EXPECT_NE(run.Log().find("The selected column \"city\" is not in " + folder + "/f3.csv."),
              std::string::npos)
        << run.Log();
  }
}

TEST(Source, AFolderSessionKeepsTheFileNameColumnItWasSavedWith) {
  // As the window saves a folder session with "FileName As Column" (and
  // without the extension): every row gets its file's name. A session saved
  // before the switch was kept names the column but does not ask for it:
  // each file fails naming the column and how to get it, nothing is loaded.
  struct Case {
    const char* what;
    const char* switches;
    int status;
    TRows rows;
  };
  const Case cases[] = {
      {"with the extension", "FileNameAsColumn=1\r\nWithoutFileExt=0\r\n", 0,
       {{"A", "f1.csv"}, {"B", "f1.csv"}, {"C", "f2.csv"}}},
      {"without the extension", "FileNameAsColumn=1\r\nWithoutFileExt=1\r\n", 0, {{"A", "f1"}, {"B", "f1"}, {"C", "f2"}}},
      {"no switch saved", "", 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TLoadRun run;
    run.Exec("CREATE TABLE t (code TEXT, FileName VARCHAR(255));");
    const std::string folder = run.Dir.File("in");
    std::filesystem::create_directory(folder);
    WriteFileText(folder + "/f1.csv", "code\nA\nB\n");
    WriteFileText(folder + "/f2.csv", "code\nC\n");
    const std::string session = run.FolderSession(
        "folder.xln", folder,
        std::string("Filter=*.csv\r\n") + c.switches +
            "Columns=1|2\r\nSelectedColumnNames=code|FileName\r\nMapColumns=1\r\nHeader=1\r\nDestTable=t\r\n"
            "LoadType=0\r\nDestFields=code***|FileName*varchar(255)**");
    TRunResult r = run.Run({"session=" + session});
    EXPECT_EQ(r.ExitStatus, c.status) << r.Err << run.Log();
    EXPECT_EQ(run.Query("SELECT code, FileName FROM t ORDER BY code"), c.rows);
    if (c.status != 0) {
      EXPECT_NE(run.Log().find("The selected column \"FileName\" is not in " + folder +
                               "/f1.csv. The column \"FileName\" holds each file's name only when \"FileName As "
                               "Column\" is ticked on the folder page (FileNameAsColumn=1 in the session file)."),
                std::string::npos)
          << run.Log();
    }
  }
}

TEST(Source, AFolderOfOneSheetTextFilesLoadsEveryFileAndWorkbooksKeepTheSheetTheyName) {
  // Sessions as the window saves them: the sheet is the one the source page
  // showed for the first file. A CSV file's one sheet bears the file's own
  // name, so no other file has it: each reads its own. Other kinds keep
  // the sheet the session names, the second of two in each file too.
  struct Case {
    const char* what;
    const char* filter;
    const char* sheet;
    std::vector<std::pair<std::string, std::string>> files;  // name, text
    std::string log;  // a line the run's log holds
  };
  auto html = [](const std::string& tables) { return "<html><body>" + tables + "</body></html>"; };
  auto table = [](const std::string& id, const std::string& name) {
    return "<table><tr><td>id</td><td>name</td></tr><tr><td>" + id + "</td><td>" + name + "</td></tr></table>";
  };
  auto xml = [](const std::string& id, const std::string& name) {
    auto row = [](const std::string& a, const std::string& b) {
      return "<Row><Cell><Data ss:Type=\"String\">" + a + "</Data></Cell><Cell><Data ss:Type=\"String\">" + b +
             "</Data></Cell></Row>";
    };
    return "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
           "<Worksheet ss:Name=\"Notes\"><Table>" + row("x", "y") + row("n" + id, "note") + "</Table></Worksheet>"
           "<Worksheet ss:Name=\"Data\"><Table>" + row("id", "name") + row(id, name) + "</Table></Worksheet>"
           "</Workbook>\n";
  };
  const Case cases[] = {
      {"CSV",
       "*.csv",
       "f1",
       {{"f1.csv", "id;name\n1;Ann\n"}, {"f2.csv", "id;name\n2;Bo\n"}, {"f3.csv", "id;name\n3;Cy\n"}},
       "From File: %/f2.csv Sheet f2\r\n"},
      {"HTML of one table",
       "*.html",
       "Table #1",
       {{"f1.html", html(table("1", "Ann"))}, {"f2.html", html(table("2", "Bo"))}, {"f3.html", html(table("3", "Cy"))}},
       "From File: %/f2.html Sheet Table #1\r\n"},
      {"HTML of two tables",
       "*.html",
       "Table #2",
       {{"f1.html", html(table("9", "No") + table("1", "Ann"))},
        {"f2.html", html(table("9", "No") + table("2", "Bo"))},
        {"f3.html", html(table("9", "No") + table("3", "Cy"))}},
       "From File: %/f2.html Sheet Table #2\r\n"},
      {"wiki tables",
       "*.wikitable_pipes",
       "Table",
       {{"f1.wikitable_pipes", "|id|name\n|1|Ann\n"},
        {"f2.wikitable_pipes", "|id|name\n|2|Bo\n"},
        {"f3.wikitable_pipes", "|id|name\n|3|Cy\n"}},
       "From File: %/f2.wikitable_pipes Sheet Table\r\n"},
      {"workbooks of two sheets",
       "*.xml",
       "Data",
       {{"f1.xml", xml("1", "Ann")}, {"f2.xml", xml("2", "Bo")}, {"f3.xml", xml("3", "Cy")}},
       "From File: %/f2.xml Sheet Data\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TLoadRun run;
    run.Exec("CREATE TABLE t (id TEXT, name TEXT);");
    const std::string folder = run.Dir.File("in");
    std::filesystem::create_directory(folder);
    for (const auto& [name, text] : c.files) WriteFileText(folder + "/" + name, text);
    const std::string session = run.FolderSession(
        "folder.xln", folder,
        std::string("Filter=") + c.filter + "\r\nColumns=1|2\r\nSelectedColumnNames=id|name\r\nMapColumns=1\r\n" +
            "SourceFile=" + folder + "/" + c.files.front().first + "\r\nSheet=" + c.sheet +
            "\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\nDestFields=id***|name***");
    TRunResult r = run.Run({"session=" + session});
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
    EXPECT_EQ(run.Query("SELECT id, name FROM t ORDER BY id"), (TRows{{"1", "Ann"}, {"2", "Bo"}, {"3", "Cy"}}));
    EXPECT_NE(run.Log().find(ReplaceAll(c.log, "%", folder)), std::string::npos) << run.Log();
  }
}

TEST(Source, AColumnOrFieldTheWorkbookCannotFillIsRefusedNotLoadedEmpty) {
  // A one-file session whose selection names a column the workbook no
  // longer has, or whose field map names more fields than the workbook
  // gives columns, fails naming it; without a map the table's other fields
  // are left out and keep their defaults, and the log names them. More
  // columns than fields fail in plain words.
  struct Case {
    const char* what;
    const char* keys;
    int status;
    std::string message;
    TRows rows;
    std::string text = "code;city\nA;Oslo\nB;Rome\n";
  };
  const Case cases[] = {
      {"a selected column renamed", "Columns=1|2\r\nSelectedColumnNames=code|town\r\nDestFields=code***|city***\r\n", 1,
       "The selected column \"town\" is not in %s sheet: Data.", {}},
      {"a field beyond the columns", "DestFields=code***|city***|note***\r\n", 1,
       "The table field \"note\" gets no column: the column map names 3 fields, but the source has only 2 columns "
       "(%s sheet: Data).",
       {}},
      {"no map", "", 0,
       "%s has 2 columns and table t has 3 fields: the field note gets no column and is left out of the load (a new "
       "row takes its default, an updated row keeps its value).\r\n",
       {{"A", "Oslo", "none"}, {"B", "Rome", "none"}}},
      {"no map, more columns than fields", "", 1, "%s has 4 columns; table t has 3 fields.", {},
       "code;city;note;more\nA;Oslo;x;y\n"},
      {"a map of fewer fields than columns", "DestFields=code***|city***\r\n", 1,
       "%s has 3 columns; the column map (DestFields) names 2 fields of table t.", {}, "code;city;note\nA;Oslo;x\n"},
      {"no map, more columns than fields of a workbook", "", 1,
       "sheet Data of %s has 2 columns; table t has 1 field.", {}, ""},
      {"no map, a CSV written with commas", "", 0,
       "Warning: %s has 1 column and table t has 3 fields: the fields city, note get no column and are left out of "
       "the load (a new row takes their defaults, an updated row keeps their values). Its first line holds \",\": it "
       "is most likely a CSV file written with \",\" between values, which reads as one column (CSV files are read "
       "with \";\" between values: save it so).",
       {{"A,Oslo", "<null>", "none"}}, "code,city\nA,Oslo\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TLoadRun run;
    std::string file = ProductData("badrows.xlsx");
    if (c.text.empty()) {
      run.Exec("CREATE TABLE t (code TEXT);");
    } else {
      run.Exec("CREATE TABLE t (code TEXT, city TEXT, note TEXT DEFAULT 'none');");
      file = run.Dir.File("Data.csv");
      WriteFileText(file, c.text);
    }
    TRunResult r = RunDataSheet(run, file, c.keys);
    EXPECT_EQ(r.ExitStatus, c.status) << r.Err << run.Log();
    EXPECT_EQ(run.Query(c.text.empty() ? "SELECT code FROM t" : "SELECT code, city, note FROM t ORDER BY code"), c.rows);
    if (!c.message.empty()) {
      EXPECT_NE(run.Log().find(Format(c.message, file)), std::string::npos) << run.Log();
    }
    // A warning is said on stderr too; the other notes are the log's.
    EXPECT_EQ(r.Err.find("Warning: ") != std::string::npos, c.message.starts_with("Warning: ")) << r.Err;
  }
}

TEST(Source, AFolderLoadTakesItsColumnsFromTheFirstFileThatReads) {
  // The first file in name order is damaged: the others load, it fails
  // alone. A folder without any readable file fails naming each.
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
  const std::string folder = run.Dir.File("in");
  std::filesystem::create_directory(folder);
  const std::string damaged = std::string("PK\x03\x04", 4) + std::string(200, '\0');
  WriteFileText(folder + "/a.xlsx", damaged);
  WriteFileText(folder + "/b.csv", "id;code\n1;b\n");
  WriteFileText(folder + "/c.csv", "id;code\n2;c\n");
  const std::string keys = "Filter=*.*\r\nSheet=\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\nDestFields=id***|code***";
  TRunResult r = run.Run({"session=" + run.FolderSession("folder.xln", folder, keys)});
  EXPECT_EQ(r.ExitStatus, 1) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT id, code FROM t ORDER BY id"), (TRows{{"1", "b"}, {"2", "c"}}));
  EXPECT_NE(run.Log().find("\"" + folder + "/a.xlsx\" is not a valid spreadsheet file"), std::string::npos) << run.Log();
  // The summary names the file that failed.
  EXPECT_NE(run.Log().find("Failed: " + folder + "/a.xlsx, rows committed before the failure: 0\r\n"),
            std::string::npos)
      << run.Log();
  EXPECT_NE(run.Log().find("Failed (partly) files:\r\n"), std::string::npos) << run.Log();
  EXPECT_EQ(run.Log().find("Item on index"), std::string::npos) << run.Log();

  const std::string none = run.Dir.File("none");
  std::filesystem::create_directory(none);
  WriteFileText(none + "/a.xlsx", damaged);
  WriteFileText(none + "/b.xlsx", damaged);
  r = run.Run({"session=" + run.FolderSession("none.xln", none, keys)});
  EXPECT_EQ(r.ExitStatus, 1) << r.Err << run.Log();
  EXPECT_NE(r.Err.find("No file of " + none + " can be read:"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(none + "/a.xlsx: "), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(none + "/b.xlsx: "), std::string::npos) << r.Err;
}

TEST(Source, AFolderLoadsTheFilesItsMasksNameInAnyLetterCaseEachFromItsFirstSheetAndAStrayFileFailsAlone) {
  // Exports of the north and the south, returns, the west's in capitals,
  // a workbook of each month of one sheet named otherwise (and an HTML
  // table) and, first in name order, a README and a desktop.ini: a mask
  // takes the whole name, in any letter case, or a list of them. An empty
  // Sheet reads each file's first sheet; one named after the first file's
  // fails the others. A stray file fails alone, naming itself, and the data
  // files load.
  TLoadRun run;
  const std::string folder = run.Folder({{"orders_north.csv", "id;name\n1;Ann\n"},
                                         {"orders_south.csv", "id;name\n2;Bo\n"},
                                         {"returns.csv", "id;name\n3;Cy\n"},
                                         {"WEST.CSV", "id;name\n4;Di\n"},
                                         {"README.txt", "These files are the daily exports of the shop.\n"},
                                         {"desktop.ini", "[.ShellClassInfo]\r\nIconResource=shop.ico,0\r\n"}});
  for (const char* month : {"Jan.xlsx", "Feb.xls", "Mar.ods", "Apr.html"})
    std::filesystem::copy_file(ProductData(std::string("monthly/") + month), folder + "/" + LowerCase(month));
  const std::vector<std::string> csvFiles{"WEST.CSV", "orders_north.csv", "orders_south.csv", "returns.csv"};
  const std::vector<std::string> months{"apr.html", "feb.xls", "jan.xlsx", "mar.ods"};
  std::vector<std::string> everyData = csvFiles;
  everyData.insert(everyData.end(), months.begin(), months.end());
  std::sort(everyData.begin(), everyData.end());
  struct TCase {
    const char* filter;
    const char* sheet;
    std::vector<std::string> loaded;  // file names, in byte order
    int status;
    std::vector<std::string> failures;  // lines of stderr
  };
  const TCase cases[] = {
      {"orders_*.csv", "", {"orders_north.csv", "orders_south.csv"}, 0, {}},
      {"orders_north.csv", "", {"orders_north.csv"}, 0, {}},
      {"ORDERS_?????.CSV", "", {"orders_north.csv", "orders_south.csv"}, 0, {}},
      {"*.csv", "", csvFiles, 0, {}},
      {"*.xlsx;*.xls;*.ods,*.HTML", "", months, 0, {}},
      {"*.xlsx;*.xls;*.ods,*.HTML", "jan", {"jan.xlsx"}, 1, {"No Sheet \"jan\" in " + folder + "/feb.xls"}},
      {"*.*",
       "",
       everyData,
       1,
       {"The first row of " + folder + "/README.txt names no field of table t (\"These files are the daily exports of "
        "the shop.\"): it is not loaded. The load takes its columns from " + folder + "/WEST.CSV, the first file whose "
        "first row names the table's fields.",
        "The selected column \"id\" is not in " + folder + "/desktop.ini."}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " " + c.sheet);
    run.Exec("DROP TABLE IF EXISTS t; CREATE TABLE t (id INTEGER, name TEXT, filename TEXT);");
    TRunResult r = run.Run({"session=" + run.FolderSession("folder.xln", folder,
                                                           std::string("Filter=") + c.filter + "\r\nSheet=" + c.sheet +
                                                               "\r\nHeader=1\r\nFileNameAsColumn=1\r\nDestTable=t\r\n"
                                                               "LoadType=Append\r\n")});
    EXPECT_EQ(r.ExitStatus, c.status) << r.Err << run.Log();
    std::vector<std::string> loaded;
    for (const auto& row : run.Query("SELECT DISTINCT filename FROM t ORDER BY filename")) loaded.push_back(row[0]);
    EXPECT_EQ(loaded, c.loaded) << run.Log();
    for (const std::string& line : c.failures)
      EXPECT_NE(r.Err.find("tallowin: " + line + "\n"), std::string::npos) << line << "\n" << r.Err;
    // The monthly files' rows, whatever their sheets are named, and the log
    // names the sheet each one loaded from.
    if (std::string(c.filter) == "*.*") {
      EXPECT_EQ(run.Query("SELECT count(*) FROM t"), (TRows{{"10"}}));
      for (const char* loadedFrom : {"jan.xlsx Sheet Jan\r\n", "feb.xls Sheet Feb\r\n", "mar.ods Sheet Sheet1\r\n"})
        EXPECT_NE(run.Log().find("From File: " + folder + "/" + loadedFrom), std::string::npos)
            << loadedFrom << run.Log();
    }
  }
  // A mask that takes no file of the folder says so, naming both.
  TRunResult r = run.Run(
      {"session=" + run.FolderSession("folder.xln", folder, "Filter=orders_*.xlsx\r\nHeader=1\r\nDestTable=t\r\n")});
  EXPECT_EQ(r.ExitStatus, 1) << r.Err << run.Log();
  EXPECT_NE(r.Err.find("No file in the folder " + folder + " matches the mask \"orders_*.xlsx\"."), std::string::npos)
      << r.Err;
}

TEST(Source, SheetsAndUpdateKeysAreNamedInAnyLetterCaseOfAnyScript) {
  struct Case {
    const char* file;  // a CSV file's one sheet is named as the file
    const char* sheet;
    const char* key;
  };
  const Case cases[] = {
      {"Übersicht", "übersicht", "Äpfel"},
      {"Übersicht", "Übersicht", "äpfel"},
      {"Straße", "STRASSE", "ÄPFEL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sheet) + " " + c.key);
    TLoadRun run;
    run.Exec("CREATE TABLE t (\"Äpfel\" TEXT, menge TEXT); INSERT INTO t VALUES ('rot', '1'), ('grün', '2');");
    const std::string file = run.Dir.File(std::string(c.file) + ".csv");
    WriteFileText(file, "Äpfel;Menge\nrot;10\n");
    TRunResult r = run.Run({"session=" + run.Session("load.xlf", "SourceFile=" + file + "\r\nSheet=" + c.sheet +
                                                                     "\r\nHeader=1\r\nDestTable=t\r\nLoadType=2\r\n"
                                                                     "UpdateKey=" + c.key +
                                                                     "\r\nDestFields=Äpfel***|menge***\r\n")});
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
    EXPECT_EQ(run.Query("SELECT \"Äpfel\", menge FROM t ORDER BY menge"), (TRows{{"rot", "10"}, {"grün", "2"}}));
  }
}

TEST(Source, ValuesTheReaderDroppedAreWarnedOfInTheRunsLog) {
  // Cells whose values the reader cannot take (dates that are no dates, a
  // number that is none) load empty, the rest of the sheet as it is; the
  // run's log says which, the first few of a kind in full, then a count. A
  // cell naming a number format the package does not define shows its value
  // as General, one naming a shared string past the table loads empty, and
  // the log says where.
  const std::string values = ProductData("damaged-values.xlsx");
  const std::string firstValue = values + ": Error reading cell B3: Failure to convert \"2024-13-45\" to number.";
  const std::string styles = ProductData("damaged-styles.xlsx");
  const struct {
    std::string File;
    TRows Rows;
    std::vector<std::string> Warned;
    const char* Absent;  // in the log
  } cases[] = {
      {values,
       {{"1", "12.5"}, {"2", ""}, {"3", ""}, {"4", ""}, {"5", ""}, {"6", ""}, {"7", ""}, {"8", "3"}},
       {firstValue, values + ": Error reading cell B4: Failure to convert \"yesterday\" to number.",
        values + ": Error reading cell B5: Failure to convert \"not a date\" to number.", "3 more like: " + firstValue},
       "cell B6"},
      {styles,
       {{"1", "2.5"}, {"2", ""}, {"3", "one"}},
       {styles + ": The cell format 1 of the part \"xl/styles.xml\" (used first by cell B2 of sheet \"Data\") names "
                 "the number format 999, which the part does not define: its cells show their values as General.",
        styles + ": Error reading cell Data!B3: it refers to shared string 5, but the part \"xl/sharedStrings.xml\" "
                 "holds 1; the cell is left empty."},
       "cell B4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TLoadRun run;
    run.Exec("CREATE TABLE t (id TEXT, value TEXT);");
    TRunResult r = RunDataSheet(run, c.File, "DestFields=id***|value***\r\n");
    const std::string log = run.Log();
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << log;
    EXPECT_EQ(run.Query("SELECT id, coalesce(value, '') FROM t ORDER BY CAST(id AS INTEGER)"), c.Rows);
    for (const std::string& line : c.Warned)
      EXPECT_NE(log.find("] Warning: " + line + "\r\n"), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find(c.Absent), std::string::npos) << "beyond the first few, a kind is counted\n" << log;
  }
}

TEST(Source, AWorkbookBeyondWhatAReadTakesIsRefusedWithItsReason) {
  // A package holding its worksheet twice, a page of more tables than a
  // read makes sheets, a shared string of 1 MiB in more cells than a
  // sheet's text may fill, and a text of 100,000 characters that its number
  // format shows 400 times (xlsx and .ods): each fails with its reason, no
  // row loads, and no text of the C++ library reaches the user.
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, value TEXT);");
  std::string page = "<!DOCTYPE html><html><body>";
  for (int i = 0; i <= 10000; ++i) page += "<table><tr><td>id</td></tr><tr><td>" + std::to_string(i) + "</td></tr></table>";
  page += "</body></html>";
  const std::string html = run.Dir.File("tables.html");
  WriteFileText(html, page);
  const struct {
    std::string File;
    std::string Reason;
  } cases[] = {
      {ProductData("damaged-part-twice.xlsx"),
       "(Excel 2007+ XML: The part \"xl/worksheets/sheet1.xml\" of the ZIP package is damaged: the package lists two "
       "parts of that name)"},
      {html, "(HTML: The file holds more than 10000 sheets, the limit of a read.)"},
      {ProductData("damaged-text-bytes.xlsx"),
       "(Excel 2007+ XML: The cells of sheet \"Data\" hold more than 268435456 bytes of text, the read limit, once "
       "cell B259 is read.)"},
      {ProductData("damaged-format-text.xlsx"),
       "(Excel 2007+ XML: The cell B2 of sheet \"Data\" shows more than 33554432 bytes by its number format, the read "
       "limit.)"},
      {ProductData("damaged-format-text.ods"),
       "(OpenDocument: The cell B2 of sheet \"Data\" shows more than 33554432 bytes by its number format, the read "
       "limit.)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TRunResult r = run.Run({"session=" + run.Session("load.xlf", "SourceFile=" + c.File +
                                                                     "\r\nSheet=\r\nHeader=1\r\nDestTable=t\r\n"
                                                                     "LoadType=0\r\nDestFields=id***|value***\r\n")});
    EXPECT_EQ(r.ExitStatus, 1) << r.Err;
    EXPECT_NE(r.Err.find("\"" + c.File + "\" is not a valid spreadsheet file " + c.Reason), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("std::"), std::string::npos) << r.Err;
  }
  EXPECT_EQ(run.Query("SELECT count(*) FROM t"), (TRows{{"0"}}));
}

TEST(Source, AFileWhoseHeaderNamesAColumnTwiceIsWarnedOf) {
  // Columns are found by their header names: a file that names one twice
  // gives the first of them, and the run's log names the file and the
  // column; a file whose names are each once says nothing.
  TLoadRun run;
  run.Exec("CREATE TABLE t (code TEXT, city TEXT);");
  const std::string folder = run.Dir.File("in");
  std::filesystem::create_directory(folder);
  WriteFileText(folder + "/f1.csv", "code;city\nA;Oslo\n");
  WriteFileText(folder + "/f2.csv", "city;code;Code\nRome;B;X\n");
  const std::string session =
      run.FolderSession("folder.xln", folder, "Filter=*.csv\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\n"
                                              "DestFields=code***|city***");
  TRunResult r = run.Run({"session=" + session});
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT code, city FROM t ORDER BY code"), (TRows{{"A", "Oslo"}, {"B", "Rome"}}));
  const std::string log = run.Log();
  EXPECT_NE(log.find("] Warning: " + folder + "/f2.csv names the column \"code\" more than once (columns 2, 3): the "
                     "first of them, column 2, is read.\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("f1.csv names"), std::string::npos) << log;
  EXPECT_EQ(log.find("\"city\" more than once"), std::string::npos) << log;
}

TEST(Source, AnEmptySheetHoldsNoRow) {
  // Sheet2 and Sheet3 of an Excel 97-2010 workbook are empty: without a
  // header they load no row of empty values (which a NOT NULL text field
  // would take), alone, among the others of "ALL", and in folder loads;
  // with a column map and without.
  const TRows shown = ReadCsv(ProductData("emptysheets.shown.csv"));
  TRows twice = shown;
  twice.insert(twice.end(), shown.begin(), shown.end());
  std::sort(twice.begin(), twice.end());
  struct Case {
    const char* what;
    const char* sheet;
    const char* fields;
    bool folder;
    TRows rows;
  };
  const Case cases[] = {
      {"an empty sheet alone", "Sheet2", "DestFields=id***|code***\r\n", false, {}},
      {"an empty sheet alone, no map", "Sheet3", "", false, {}},
      {"all sheets", "ALL", "DestFields=id***|code***\r\n", false, shown},
      {"all sheets, no map", "ALL", "", false, shown},
      {"a folder, all sheets", "ALL", "DestFields=id***|code***\r\n", true, twice},
      {"a folder, an empty sheet", "Sheet2", "DestFields=id***|code***\r\n", true, {}},
      {"a folder, an empty sheet, no map", "Sheet2", "", true, {}},
  };
  for (const char* ext : {"xls", "xlsx"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " of ." + ext);
      TLoadRun run;
      run.Exec("CREATE TABLE t (id TEXT NOT NULL, code TEXT NOT NULL);");
      const std::string keys = std::string("Sheet=") + c.sheet + "\r\nHeader=0\r\nDestTable=t\r\nLoadType=0\r\n" + c.fields;
      std::string session;
      if (c.folder) {
        const std::string folder = run.Folder({});
        for (const char* name : {"a.", "b."})
          std::filesystem::copy_file(ProductData(std::string("emptysheets.") + ext), folder + "/" + name + ext);
        session = run.FolderSession("folder.xln", folder, "Filter=*.*\r\n" + keys);
      } else {
        session = run.Session("load.xlf", "SourceFile=" + ProductData(std::string("emptysheets.") + ext) + "\r\n" + keys);
      }
      TRunResult r = run.Run({"session=" + session});
      EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
      EXPECT_EQ(run.Query("SELECT id, code FROM t ORDER BY id, code"), c.rows) << run.Log();
      EXPECT_EQ(run.RejectedFiles(), std::vector<std::string>{});
    }
  }
}

TEST(Source, AFolderWithoutAMapWritesTheFieldsItsFirstFileFills) {
  // The first file fits the fields of the whole load: its two columns go to
  // id and name, qty and status keep their defaults or values in every
  // file. A later file of fewer columns, or of more, fails in plain words;
  // the others load. (With a header the files' columns go by their names.)
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT PRIMARY KEY, name TEXT, qty INTEGER DEFAULT 0, status TEXT DEFAULT 'new');"
           "INSERT INTO t VALUES ('1', 'old', 5, 'active');");
  const std::string folder = run.Folder(
      {{"a.csv", "1;A\n"}, {"b.csv", "2;B\n"}, {"c.csv", "3\n"}, {"d.csv", "4;D;9\n"}, {"e.csv", "5;E\n"}});
  TRunResult r = run.Run({"session=" + run.FolderSession("folder.xln", folder,
                                                         "Filter=*.csv\r\nSheet=a\r\nHeader=0\r\nDestTable=t\r\n"
                                                         "LoadType=Upsert\r\nUpdateKey=id")});
  EXPECT_EQ(r.ExitStatus, 1) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT id, name, qty, status FROM t ORDER BY id"),
            (TRows{{"1", "A", "5", "active"}, {"2", "B", "0", "new"}, {"5", "E", "0", "new"}}));
  const std::string log = run.Log();
  EXPECT_NE(log.find(folder + "/a.csv has 2 columns and table t has 4 fields: the fields qty, status get no column "
                              "and are left out of the load"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("The table field \"name\" gets no column: " + folder +
                     "/c.csv has 1 column, but the load writes 2 fields of table t, as its first source set them."),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(folder + "/d.csv has 3 columns; the load writes 2 fields of table t, as its first source set "
                              "them."),
            std::string::npos)
      << log;
}

TEST(Source, WithoutAHeaderAllSheetsLoadTheSheetsOfTheFirstSheetsWidthAndTheOthersFailNamingThem) {
  // sheetcolumns without a header: Sheet1 and Sheet4 have five columns and
  // load every row as it stands; Sheet2 (six) and Sheet3 (two) are named
  // with their widths, and the run fails once the others loaded.
  // The rows as LibreOffice shows them, without its line of column names.
  TRows shown = ReadCsv(ProductData("sheetcolumns0.shown.csv"));
  shown.erase(shown.begin());
  std::sort(shown.begin(), shown.end());
  for (const char* ext : {"xlsx", "xls", "ods"}) {
    SCOPED_TRACE(ext);
    TLoadRun run;
    run.Exec("CREATE TABLE t (a TEXT, b TEXT, c TEXT, d TEXT, e TEXT);");
    const std::string file = ProductData(std::string("sheetcolumns.") + ext);
    TRunResult r = run.Run({"session=" + run.Session("load.xlf", "SourceFile=" + file +
                                                                   "\r\nSheet=ALL\r\nHeader=0\r\nDestTable=t\r\n"
                                                                   "LoadType=0\r\n")});
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << run.Log();
    EXPECT_EQ(run.Query("SELECT a, b, c, d, e FROM t ORDER BY a, b, c, d, e"), shown);
    for (const auto& [sheet, width] : {std::pair{"Sheet2", 6}, std::pair{"Sheet3", 2}})
      EXPECT_NE(r.Err.find(Format("Sheet \"%s\" of %s was not loaded: it has %d columns, the first sheet, \"Sheet1\", "
                                  "has 5. With Sheet=ALL every sheet gives the first sheet's columns.",
                                  sheet, file, width)),
                std::string::npos)
          << r.Err;
  }
}
