// What README.md tells a newcomer, held against the built program: its own
// command lines run as they stand, and the names and places it gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/SysUtils.h"
#include "product/LoadRun.h"

namespace fs = std::filesystem;

namespace {
std::string Readme() { return ReadFileText(TALLOWIN_README); }
// The text with every run of blanks and line ends made one blank, as a reader sees it.
std::string Flat(const std::string& text) { return std::regex_replace(text, std::regex(R"(\s+)"), " "); }

// The lines of the first fenced block after the text `after`.
std::vector<std::string> BlockAfter(const std::string& text, const std::string& after) {
  std::vector<std::string> lines;
  size_t at = text.find(after);
  if (at == std::string::npos) return lines;
  size_t open = text.find("```", at);
  size_t start = text.find('\n', open);
  size_t close = text.find("```", start);
  if (open == std::string::npos || start == std::string::npos || close == std::string::npos) return lines;
  std::string block = text.substr(start + 1, close - start - 1);
  for (size_t from = 0, end; from < block.size(); from = end + 1) {
    end = block.find('\n', from);
    if (end == std::string::npos) end = block.size();
    std::string line = Trim(block.substr(from, end - from));
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The text of the first match's group.
std::string Match(const std::string& text, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : std::string();
}

// A command line of the README ("tallowin a=b c=d  # comment") run in a
// folder, the built program in tallowin's place.
TRunResult RunLine(const std::string& line, const std::string& folder, const std::string& home) {
  std::string command = Trim(line.substr(0, line.find('#')));
  EXPECT_EQ(command.rfind("tallowin ", 0), 0u) << command;
  std::string args = command.substr(std::string("tallowin").size());
  TempDir scratch("tallowin-readme-run");
  return RunProgram("/bin/sh", {"-c", "cd '" + folder + "' && exec '" + TALLOWIN_EXE + "'" + args},
                    {"TALLOWIN_HOME=" + home}, scratch);
}
}  // namespace

TEST(Readme, TheDemoCommandsEndAsItSaysAndTheRejectedRowIsWhereItSays) {
  const std::string readme = Readme();
  std::vector<std::string> lines = BlockAfter(readme, "What it runs:");
  ASSERT_EQ(lines.size(), 3u) << "the demo's command lines";
  // The folder the demo runs in: the examples and the demo's own per-user
  // folder, whose config.ini names SQLite as the README says.
  TempDir work("tallowin-readme");
  fs::copy(TALLOWIN_EXAMPLES, work.File("examples"), fs::copy_options::recursive);
  const std::string home = work.File("demo-out/home");
  fs::create_directories(home);
  ASSERT_NE(Flat(readme).find("with `TargetDBType=SQLite` in the demo's own `config.ini`"), std::string::npos);
  WriteFileText(home + "/config.ini", "[DBImport]\nTargetDBType=SQLite\n");
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    std::string status = Match(line, R"(# exit status (\d))");
    TRunResult r = RunLine(line, work.Path(), home);
    EXPECT_EQ(r.ExitStatus, status.empty() ? 0 : std::stoi(status)) << r.Err;
  }
  std::string rejected = Match(readme, R"(The rejected row is in `([^`]+)`)");
  ASSERT_FALSE(rejected.empty());
  EXPECT_TRUE(fs::exists(work.File(rejected))) << rejected;
}

TEST(Readme, EveryParameterItNamesIsOneTheProgramTakes) {
  std::string sentence = Match(Flat(Readme()), R"(An argument that is not one of the parameters \(([^)]*)\))");
  ASSERT_FALSE(sentence.empty());
  TempDir home("tallowin-readme-home");
  TRunResult r = RunTallowin({"no_such_parameter=1"}, home.Path());
  EXPECT_EQ(r.ExitStatus, 1);
  std::regex name("`([a-z_]+)`");
  int named = 0;
  for (std::sregex_iterator it(sentence.begin(), sentence.end(), name), end; it != end; ++it, ++named)
    EXPECT_NE(r.Err.find((*it)[1].str()), std::string::npos) << (*it)[1].str() << " is not taken:\n" << r.Err;
  EXPECT_GE(named, 10);
}

TEST(Readme, AWorkspaceWithoutALogonSaysWhereToGiveOne) {
  ASSERT_NE(Flat(Readme()).find("`workspace=list.txt logfile=my.log` alone fails with a message that says where to give one"),
            std::string::npos);
  TLoadRun run;
  const std::string session = run.Session("load.xlf", "SourceFile=none.xlsx\r\nDestTable=t\r\n");
  WriteFileText(run.Dir.File("list.txt"), session + "\n");
  TRunResult r = RunTallowin({"workspace=" + run.Dir.File("list.txt"), "logfile=" + run.Dir.File("my.log")}, run.Home);
  EXPECT_EQ(r.ExitStatus, 1);
  EXPECT_NE(r.Err.find("Can not logon Target DB"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("database= (the database file)"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("[TargetDB]"), std::string::npos) << r.Err;
}

TEST(Readme, RejectedRowsFilesAreNamedAsItSays) {
  // "<source>_bad.csv" for a .txt, .xls or .xlsx source, "<source>_bad.txt"
  // for every other, in the per-user folder.
  ASSERT_NE(Flat(Readme()).find("`<source>_bad.csv` for a `.txt`, `.xls` or `.xlsx` source, `<source>_bad.txt` for every other"),
            std::string::npos);
  struct Case {
    const char* file;
    const char* rejected;
  };
  for (const Case& c : {Case{"Data.csv", "Data_bad.txt"}, Case{"Data.txt", "Data_bad.csv"}}) {
    SCOPED_TRACE(c.file);
    TLoadRun run;
    run.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, code TEXT);");
    const std::string file = run.Dir.File(c.file);
    WriteFileText(file, "id;code\n1;a\n1;b\n");
    TRunResult r = run.Run({"session=" + run.Session("load.xlf", "SourceFile=" + file +
                                                                   "\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\n"
                                                                   "LoadType=0\r\nDestFields=id***|code***\r\n")});
    EXPECT_EQ(r.ExitStatus, 2) << r.Err << run.Log();
    EXPECT_EQ(run.RejectedFiles(), (std::vector<std::string>{run.Home + "/" + c.rejected}));
  }
}

TEST(Readme, AnEmptyCellLoadsAsItSaysAndItsCheckRefusesTheRow) {
  // An empty text into a text field (kept apart from NULL), NULL into a
  // numeric field; the check README proposes sends the row to the
  // rejected-rows file.
  const std::string readme = Flat(Readme());
  ASSERT_NE(readme.find("An empty cell loads NULL into numeric and date fields and an empty text (`''`) into a text "
                        "field"),
            std::string::npos);
  ASSERT_NE(readme.find("No setting of a load turns an empty text into NULL"), std::string::npos);
  ASSERT_NE(readme.find("(`CHECK (name <> '')`)"), std::string::npos);
  TLoadRun run;
  run.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL, qty INTEGER);");
  run.Exec("CREATE TABLE c (id INTEGER PRIMARY KEY, name TEXT NOT NULL CHECK (name <> ''), qty INTEGER);");
  const std::string file = run.Dir.File("names.csv");
  WriteFileText(file, "id;name;qty\n1;Ann;3\n2;;\n");
  for (const char* table : {"t", "c"}) {
    SCOPED_TRACE(table);
    TRunResult r = run.Run({"session=" + run.Session("load.xlf", "SourceFile=" + file + "\r\nSheet=names\r\nHeader=1"
                                                                   "\r\nLoadType=0\r\nDestFields=id***|name***|qty***"
                                                                   "\r\nDestTable=" + table + "\r\n")});
    const bool checked = std::string(table) == "c";
    EXPECT_EQ(r.ExitStatus, checked ? 2 : 0) << r.Err << run.Log();
    EXPECT_EQ(run.Query(std::string("SELECT id, name, coalesce(qty, 'NULL') FROM ") + table + " ORDER BY id"),
              (checked ? TRows{{"1", "Ann", "3"}} : TRows{{"1", "Ann", "3"}, {"2", "", "NULL"}}));
  }
}
