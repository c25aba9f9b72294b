// The files a load writes besides the target: an SQL script instead of the
// database, and the rejected-rows files, which a run never overwrites and a
// CSV reader reads back as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/SysUtils.h"
#include "product/LoadRun.h"
#include "product/ShownCsv.h"

namespace fs = std::filesystem;

namespace {
// "id;code" and rows 1..n.
std::string NumberedCsv(int n) {
  std::string csv = "id;code\n";
  for (int i = 1; i <= n; ++i) csv += std::to_string(i) + ";row " + std::to_string(i) + "\n";
  return csv;
}

// A rejected-rows file's records, its byte-order mark taken off.
TRows RejectedRecords(const std::string& path) {
  std::string text = ReadFileText(path);
  EXPECT_EQ(text.substr(0, std::min<size_t>(3, text.size())), "\xEF\xBB\xBF") << path;
  if (text.size() < 3) return {};
  TempDir dir("tallowin-rejected");
  WriteFileText(dir.File("copy.csv"), text.substr(3));
  return ReadCsv(dir.File("copy.csv"));
}

std::string Today() {
  std::time_t now = std::time(nullptr);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", std::localtime(&now));
  return text;
}
}  // namespace

TEST(FileOutput, AnSqlScriptThatCannotBeWrittenFailsTheItemAndCountsItsStatements) {
  // The script's disk fills up after 64 KiB: the item fails (status 1), and
  // the count is that of the whole statements the file holds.
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
  WriteFileText(run.Dir.File("rows.csv"), NumberedCsv(5000));
  const std::string script = run.Dir.File("out.sql");
  TRunResult r = run.Run({"session=" + run.Session("load.xlf", "SourceFile=" + run.Dir.File("rows.csv") +
                                                                   "\r\nSheet=rows\r\nHeader=1\r\nDestTable=t\r\n"
                                                                   "LoadType=0\r\nSaveTo=SQL File\r\nSaveToSqlFile=" +
                                                                   script + "\r\nDestFields=id***|code***\r\n")},
                         TRunLimits{64 * 1024});
  const std::string log = run.Log(), text = ReadFileText(script);
  EXPECT_EQ(r.ExitStatus, 1) << r.Err << log;
  size_t statements = 0;
  for (size_t at = text.find(";\r\n"); at != std::string::npos; at = text.find(";\r\n", at + 3)) ++statements;
  EXPECT_GT(statements, 0u);
  EXPECT_LT(statements, 5000u);
  EXPECT_NE(log.find("Cannot write the file \"" + script + "\": File too large"), std::string::npos) << log;
  EXPECT_NE(log.find("rows committed before the failure: " + std::to_string(statements) + "\r\n"), std::string::npos)
      << statements << "\n" << log;
  EXPECT_EQ(log.find("rows can not convert"), std::string::npos) << "no row is to blame\n" << log;
  EXPECT_EQ(run.Query("SELECT count(*) FROM t"), (TRows{{"0"}}));
}

TEST(FileOutput, AnSqlScriptNameTakesTheDateAndItsFolderIsMade) {
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
  const std::string folder = run.Dir.File("new sub");
  const std::string before = Today();
  TRunResult r = run.Run({"session=" + run.Session("load.xlf", "SourceFile=" + ProductData("badrows.xlsx") +
                                                                   "\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\n"
                                                                   "LoadType=0\r\nSaveTo=SQL File\r\nSaveToSqlFile=" +
                                                                   folder + "/out_#yyyy##mm##dd#.sql\r\n"
                                                                   "DestFields=id***|code***\r\n")});
  const std::string after = Today();
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
  ASSERT_TRUE(fs::is_directory(folder)) << run.Log();
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0] == "out_" + before + ".sql" || names[0] == "out_" + after + ".sql") << names[0];
  EXPECT_EQ(ReadFileText(folder + "/" + names[0]).find("insert into"), 0u);
  EXPECT_NE(run.Log().find("4 records"), std::string::npos) << run.Log();
}

TEST(FileOutput, SourcesOfTheSameNameKeepEachTheirRejectedRows) {
  // A folder whose sub-folders hold files of the same name, each with a
  // rejected row (a key given twice), but the second: every rejected row
  // stays, each file named in the log; also across a workspace's sessions.
  TLoadRun run;
  run.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, code TEXT);");
  const std::string folder = run.Dir.File("in");
  fs::create_directories(folder + "/s1");
  fs::create_directories(folder + "/s2");
  fs::create_directories(folder + "/s3");
  WriteFileText(folder + "/a.csv", "id;code\n1;a\n1;dup-a\n");
  WriteFileText(folder + "/s1/a.csv", "id;code\n2;b\n");
  WriteFileText(folder + "/s2/a.csv", "id;code\n3;c\n3;dup-c\n");
  WriteFileText(folder + "/s3/a.csv", "id;code\n4;d\n4;dup-d\n");
  const std::string session = run.FolderSession(
      "folder.xln", folder,
      "Filter=*.csv\r\nRecursive=1\r\nSheet=a\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\nDestFields=id***|code***");
  TRunResult r = run.Run({"session=" + session});
  const std::string log = run.Log();
  EXPECT_EQ(r.ExitStatus, 2) << r.Err << log;
  EXPECT_EQ(run.Query("SELECT count(*) FROM t"), (TRows{{"4"}}));
  // A CSV source's rejected rows go to <name>_bad.txt.
  const std::string first = run.Home + "/a_bad.txt", second = run.Home + "/a_bad_2.txt",
                    third = run.Home + "/a_bad_3.txt";
  EXPECT_EQ(run.RejectedFiles(), (std::vector<std::string>{first, second, third}));
  EXPECT_EQ(RejectedRecords(first), (TRows{{"id", "code"}, {"1", "dup-a"}}));
  EXPECT_EQ(RejectedRecords(second), (TRows{{"id", "code"}, {"3", "dup-c"}}));
  EXPECT_EQ(RejectedRecords(third), (TRows{{"id", "code"}, {"4", "dup-d"}}));
  for (const std::string& file : {first, second, third})
    EXPECT_NE(log.find("Please see the Bad File: " + file + "."), std::string::npos) << log;

  // Two sessions of a workspace with the same source: the second's rows
  // (all of them rejected now) go to a file of their own.
  TLoadRun again;
  again.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, code TEXT);");
  const std::string keys = "SourceFile=" + ProductData("badrows.xlsx") +
                           "\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\nDestFields=id***|code***\r\n";
  const std::string a = again.Session("a.xlf", keys);
  WriteFileText(again.Dir.File("list.txt"), a + "\n" + again.Session("b.xlf", keys) + "\n");
  r = again.Run({"workspace=" + again.Dir.File("list.txt"), "session=" + a});
  EXPECT_EQ(r.ExitStatus, 2) << r.Err << again.Log();
  EXPECT_EQ(again.RejectedFiles(),
            (std::vector<std::string>{again.Home + "/badrows_bad.csv", again.Home + "/badrows_bad_2.csv"}));
  EXPECT_EQ(RejectedRecords(again.Home + "/badrows_bad.csv"), (TRows{{"id", "code"}, {"1", "dup"}}));
  EXPECT_EQ(RejectedRecords(again.Home + "/badrows_bad_2.csv").size(), 5u);
}

TEST(FileOutput, ASourceOfTheLongestNamesHasARejectedRowsFileOfItsOwn) {
  // A file name of 248 to 255 bytes leaves no room for "_bad.txt": the
  // rejected-rows file takes the start of the name and a mark of the whole,
  // so that each source, even two whose names begin alike, keeps its own
  // file, run after run, and an earlier run's file becomes its ".bak".
  struct Case {
    const char* what;
    std::string stem;  // of the .csv source
  };
  const std::string e = "\xC3\xA9";  // é, two bytes: no cut falls inside it
  const Case cases[] = {
      {"248 bytes", std::string(243, 'a')},
      {"255 bytes", std::string(250, 'a')},
      {"of two-byte letters", "x" + [&] {
         std::string t;
         for (int i = 0; i < 124; ++i) t += e;
         return t;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TLoadRun run;
    run.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, code TEXT);");
    // Two sources whose names differ in their last letter only.
    const std::string one = run.Dir.File(c.stem + "1.csv"), two = run.Dir.File(c.stem + "2.csv");
    ASSERT_GE(fs::path(one).filename().string().size(), 248u);
    ASSERT_LE(fs::path(one).filename().string().size(), 255u);
    WriteFileText(one, "id;code\n1;a\n1;dup-a\n");
    WriteFileText(two, "id;code\n2;b\n2;dup-b\n");
    const auto load = [&](const std::string& source) {
      const std::string keys = "SourceFile=" + source + "\r\nSheet=\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\nDestFields=id***|code***\r\n";
      return run.Run({"session=" + run.Session("load.xlf", keys)});
    };
    for (const std::string& source : {one, two, one}) {
      TRunResult r = load(source);
      EXPECT_EQ(r.ExitStatus, 2) << r.Err << run.Log();
    }
    EXPECT_EQ(run.Query("SELECT id, code FROM t ORDER BY id"), (TRows{{"1", "a"}, {"2", "b"}}));
    const std::vector<std::string> files = run.RejectedFiles();
    ASSERT_EQ(files.size(), 2u) << run.Log();
    TRows rows;  // each file's rows after its line of names
    for (const std::string& file : files) {
      const std::string name = fs::path(file).filename().string();
      EXPECT_LE(name.size() + 4, 255u) << name;
      EXPECT_TRUE(name.starts_with(c.stem.substr(0, 200))) << name;
      EXPECT_TRUE(name.ends_with("_bad.txt")) << name;
      EXPECT_TRUE(IsValidUtf8(name)) << name;
      TRows records = RejectedRecords(file);
      ASSERT_GE(records.size(), 2u) << file;
      const bool first = records[1][0] == "1";  // the source loaded twice: both its rows refused the second time
      EXPECT_EQ(fs::exists(file + ".bak"), first) << file;
      if (first) {
        EXPECT_NE(run.Log().find("Please see the Bad File: " + file + "."), std::string::npos) << run.Log();
      }
      rows.insert(rows.end(), records.begin() + 1, records.end());
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (TRows{{"1", "a"}, {"1", "dup-a"}, {"2", "dup-b"}}));
  }
}

TEST(FileOutput, RejectedRowsReadBackAsTheyWereNamesAndLineBreaksIncluded) {
  // A column named with a comma and quotes; one row rejected by the writer
  // (its key given twice), one by a value the integer column cannot take;
  // both keep their line breaks, quoted as a CSV reader expects.
  TLoadRun run;
  run.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, note TEXT);");
  WriteFileText(run.Dir.File("notes.csv"),
                "id;\"note, \"\"x\"\"\"\r\n1;first line\r\n1;\"dup\r\nrow\"\r\n\"two\r\n3\";plain\r\n");
  TRunResult r = run.Run({"session=" + run.Session("load.xlf", "SourceFile=" + run.Dir.File("notes.csv") +
                                                                   "\r\nSheet=notes\r\nHeader=1\r\nDestTable=t\r\n"
                                                                   "LoadType=0\r\nDestFields=id***|note***\r\n")});
  EXPECT_EQ(r.ExitStatus, 2) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT id, note FROM t"), (TRows{{"1", "first line"}}));
  ASSERT_EQ(run.RejectedFiles(), (std::vector<std::string>{run.Home + "/notes_bad.txt"})) << run.Log();
  TRows records = RejectedRecords(run.Home + "/notes_bad.txt");
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0], (std::vector<std::string>{"id", "note, \"x\""}));
  records.erase(records.begin());
  std::sort(records.begin(), records.end());
  EXPECT_EQ(records, (TRows{{"1", "dup\r\nrow"}, {"two\r\n3", "plain"}}));

  // The user corrects the two rows in the file, as it is, and loads it again.
  std::string corrected = ReadFileText(run.Home + "/notes_bad.txt");
  for (const auto& [wrong, right] : {std::pair<std::string, std::string>{"\"1\",\"dup", "\"2\",\"dup"},
                                     std::pair<std::string, std::string>{"\"two\r\n3\"", "\"3\""}}) {
    ASSERT_NE(corrected.find(wrong), std::string::npos) << corrected;
    corrected.replace(corrected.find(wrong), wrong.size(), right);
  }
  WriteFileText(run.Dir.File("notes_bad.txt"), corrected);
  r = run.Run({"session=" + run.Session("again.xlf", "SourceFile=" + run.Dir.File("notes_bad.txt") +
                                                         "\r\nSheet=notes_bad\r\nHeader=1\r\nDestTable=t\r\n"
                                                         "LoadType=0\r\nDestFields=id***|note***\r\n")});
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT id, note FROM t ORDER BY id"),
            (TRows{{"1", "first line"}, {"2", "dup\r\nrow"}, {"3", "plain"}}));
}
