// What README.md tells a newcomer, held against the built program: its own
// command lines run as they stand, its examples load what they say, its links
// lead somewhere, and the names and places it gives are the program's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "app/SysUtils.h"
#include "product/LoadRun.h"

namespace fs = std::filesystem;

namespace {
std::string Readme() { return ReadFileText(TALLOWIN_README); }
// The text with every run of blanks and line ends made one blank, as a reader sees it.
std::string Flat(const std::string& text) { return std::regex_replace(text, std::regex(R"(\s+)"), " "); }

// A text's lines, without blanks around them; no empty ones.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t from = 0, end; from < text.size(); from = end + 1) {
    end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(from, end - from));
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The lines of the first fenced block after the text `after`.
std::vector<std::string> BlockAfter(const std::string& text, const std::string& after) {
  size_t at = text.find(after);
  if (at == std::string::npos) return {};
  size_t open = text.find("```", at);
  size_t start = text.find('\n', open);
  size_t close = text.find("```", start);
  if (open == std::string::npos || start == std::string::npos || close == std::string::npos) return {};
  return Lines(text.substr(start + 1, close - start - 1));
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

// How many "#" a heading line begins with (0 for any other line).
size_t HeadingLevel(const std::string& line) {
  const size_t marks = line.find_first_not_of('#');
  return marks != std::string::npos && marks > 0 && line[marks] == ' ' ? marks : 0;
}

// Calls line(text, isHeading) for each line of a markdown text; a "#" line
// of a fenced block is no heading.
template <typename F>
void EachLine(const std::string& text, F line) {
  bool fenced = false;
  for (size_t from = 0, end; from < text.size(); from = end + 1) {
    end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string one = text.substr(from, end - from);
    if (one.rfind("```", 0) == 0) fenced = !fenced;
    if (!line(one, !fenced && HeadingLevel(one) > 0)) return;
  }
}

// The heading lines of a markdown text.
std::vector<std::string> Headings(const std::string& text) {
  std::vector<std::string> headings;
  EachLine(text, [&](const std::string& line, bool heading) {
    if (heading) headings.push_back(line);
    return true;
  });
  return headings;
}

// A section: its heading's line and the lines up to the next heading of its
// level or above ("" when there is none).
std::string Section(const std::string& text, const std::string& heading) {
  std::string section;
  EachLine(text, [&](const std::string& line, bool isHeading) {
    if (!section.empty() && isHeading && HeadingLevel(line) <= HeadingLevel(heading)) return false;
    if (!section.empty() || (isHeading && line == heading)) section += line + "\n";
    return true;
  });
  return section;
}

// The sub-sections of a section, by their headings of `marks` ("###"): each
// one's title and text, in order.
std::vector<std::pair<std::string, std::string>> SubSections(const std::string& section, const std::string& marks) {
  std::vector<std::pair<std::string, std::string>> parts;
  for (const std::string& heading : Headings(section))
    if (HeadingLevel(heading) == marks.size())
      parts.emplace_back(heading.substr(marks.size() + 1), Section(section, heading));
  return parts;
}

// A fenced block of a text, with its language and the text between it and
// the block before.
struct TFencedBlock {
  std::string Intro;
  std::string Language;
  std::string Body;
};

std::vector<TFencedBlock> FencedBlocks(const std::string& text) {
  std::vector<TFencedBlock> blocks;
  for (size_t from = 0;;) {
    const size_t open = text.find("\n```", from);
    if (open == std::string::npos) break;
    const size_t eol = text.find('\n', open + 1);
    const size_t close = text.find("\n```", eol);
    if (eol == std::string::npos || close == std::string::npos) break;
    blocks.push_back({Trim(text.substr(from, open - from)), Trim(text.substr(open + 4, eol - open - 4)),
                      text.substr(eol + 1, close - eol)});
    from = text.find('\n', close + 1);
    if (from == std::string::npos) break;
  }
  return blocks;
}

// A file's text as a reader sees it: no byte-order mark, LF line ends.
std::string PlainText(std::string text) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return std::regex_replace(text, std::regex("\r\n"), "\n");
}

// Runs a section of README's examples as a reader does, in the folder
// `work` with the per-user folder under `home`: a block whose text before
// it ends in "`name`:" is that file's content, written; in "`name` holds:"
// the file's whole content, and in "`name` says:" lines of it, compared; a
// shell block's lines are run, each ending with the exit status its
// "# exit status N" says (else 0).
void RunExample(const std::string& section, const std::string& work, const std::string& home) {
  const char* path = getenv("PATH");
  // `tallowin` is the built program; "~/" the per-user folder's home.
  const std::string programs = fs::path(TALLOWIN_EXE).parent_path().string() + ":" + (path ? path : "");
  auto place = [&](const std::string& name) {
    return name.rfind("~/", 0) == 0 ? home + name.substr(1) : work + "/" + name;
  };
  for (const TFencedBlock& block : FencedBlocks(section)) {
    SCOPED_TRACE(block.Intro.substr(block.Intro.rfind('\n') + 1));
    std::smatch m;
    if (std::regex_search(block.Intro, m, std::regex("`([^`]+)`( holds| says)?:$"))) {
      const std::string file = place(m[1].str());
      if (!m[2].matched) {
        fs::create_directories(fs::path(file).parent_path());
        WriteFileText(file, block.Body);
      } else if (m[2].str() == " holds") {
        EXPECT_EQ(PlainText(ReadFileText(file)), block.Body) << file;
      } else {
        const std::string text = ReadFileText(file);
        for (const std::string& line : Lines(block.Body))
          EXPECT_NE(text.find(line), std::string::npos) << line << "\nis not in " << file << ":\n" << text;
      }
      continue;
    }
    // Every file the example shows is named; a shell block runs.
    ASSERT_TRUE(block.Language == "sh" || block.Language == "text")
        << "a " << block.Language << " block without a file name:\n" << block.Body;
    if (block.Language != "sh") continue;
    for (const std::string& line : Lines(block.Body)) {
      if (line[0] == '#') continue;
      SCOPED_TRACE(line);
      const std::string status = Match(line, R"(# exit status (\d))");
      TempDir scratch("tallowin-readme-example");
      TRunResult r = RunProgram("/bin/sh", {"-c", "cd '" + work + "' && " + line},
                                {"PATH=" + programs, "HOME=" + home, "TALLOWIN_HOME=", "XDG_DATA_HOME="},
                                scratch);
      EXPECT_EQ(r.ExitStatus, status.empty() ? 0 : std::stoi(status)) << r.Out << r.Err;
    }
  }
}

// The anchor GitHub gives a heading: lower case, without punctuation, its
// blanks hyphens.
std::string Anchor(const std::string& heading) {
  std::string anchor;
  for (unsigned char c : heading) {
    if (c == ' ')
      anchor += '-';
    else if (std::isalnum(c) || c == '-' || c == '_' || c >= 0x80)
      anchor += static_cast<char>(std::tolower(c));
  }
  return anchor;
}

// The anchors of a markdown text's headings.
std::vector<std::string> Anchors(const std::string& text) {
  std::vector<std::string> anchors;
  for (const std::string& heading : Headings(text))
    anchors.push_back(Anchor(heading.substr(HeadingLevel(heading) + 1)));
  return anchors;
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

TEST(Readme, TheDateFormatCodesItListsReadItsExamplesAndItsOtherFormatsFailAtOnce) {
  // The two examples of the date-format codes load the dates their texts
  // write; the formats written otherwise that README names fail the run
  // before any row, naming the spelling of the codes that reads them.
  const std::string readme = Flat(Readme());
  std::smatch m;
  ASSERT_TRUE(std::regex_search(readme, m, std::regex("`([^`]+)` reads `([^`]+)` and `([^`]+)`; `([^`]+)` reads "
                                                      "`([^`]+)`")))
      << "no examples of the date-format codes";
  const std::string dayFormat = m[1], day1 = m[2], day2 = m[3], stampFormat = m[4], stamp = m[5];
  EXPECT_EQ(dayFormat, "dd.mm.yyyy");
  ASSERT_NE(readme.find("Any other (a spreadsheet's `d.m.yyyy`, `mm` for the minutes as in `hh:mm:ss`"),
            std::string::npos);
  TLoadRun run;
  run.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, d DATE, ts TIMESTAMP);");
  const std::string file = run.Dir.File("dates.csv");
  WriteFileText(file, "id;d;ts\n1;" + day1 + ";" + stamp + "\n2;" + day2 + ";" + stamp + "\n");
  auto load = [&](const std::string& d, const std::string& ts) {
    return run.Run({"session=" + run.Session("load.xlf", "SourceFile=" + file + "\r\nSheet=dates\r\nHeader=1\r\n"
                                                         "LoadType=Replace\r\nDestTable=t\r\nDestFields=id***|d**" +
                                                             d + "*|ts**" + ts + "*\r\n")});
  };
  TRunResult r = load(dayFormat, stampFormat);
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT id, d, ts FROM t ORDER BY id"),
            (TRows{{"1", "2024-03-05", "2024-11-20 09:05:30"}, {"2", "2024-11-17", "2024-11-20 09:05:30"}}));
  for (const auto& [d, ts, spelling] : {std::tuple<std::string, std::string, std::string>{"d.m.yyyy", stampFormat,
                                                                                          dayFormat},
                                        {dayFormat, "yyyy-mm-dd hh:mm:ss", stampFormat}}) {
    SCOPED_TRACE(d + ", " + ts);
    r = load(d, ts);
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << run.Log();
    EXPECT_NE(r.Err.find("Write it \"" + spelling + "\", which reads them."), std::string::npos) << r.Err;
    EXPECT_EQ(run.Query("SELECT count(*) FROM t"), TRows{{"2"}});
  }
}

TEST(Readme, EveryExampleRunsAndLoadsWhatItSays) {
  // The examples, one after another in one folder, as a reader runs them on
  // a fresh machine (no per-user folder yet); after each, the rows it says
  // the table holds.
  struct Example {
    const char* heading;
    const char* query;
    TRows rows;
  };
  const Example examples[] = {
      {"Create the tables", "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
       {{"customers"}, {"orders"}, {"payments"}}},
      {"One workbook into a table",
       "SELECT count(*), (SELECT code FROM customers WHERE id = 1), (SELECT born FROM customers WHERE id = 1) "
       "FROM customers",
       {{"300", "01968", "1960-05-01"}}},
      {"A CSV file", "SELECT id, customer, amount, ordered, filename FROM orders ORDER BY id",
       {{"1", "Ana Müller", "120.5", "2024-03-05", "<null>"},
        {"2", "Björn García", "80", "2024-03-06", "<null>"},
        {"3", "Chloé Øster", "15.25", "2024-03-06", "<null>"}}},
      {"A folder of files into one table", "SELECT id, customer, filename FROM orders WHERE id > 10 ORDER BY id",
       {{"11", "Dmitri Nuñez", "north.csv"},
        {"12", "Eszter Wójcik", "north.csv"},
        {"21", "François Dvořák", "south.csv"}}},
      {"Choose and rename columns", "SELECT id, customer, amount, ordered FROM orders WHERE id > 30 ORDER BY id",
       {{"31", "Grażyna Øster", "12", "2024-03-07"}, {"32", "Håkon Müller", "8.5", "2024-03-08"}}},
      {"Update, Upsert and Replace", "SELECT id, customer, amount, ordered FROM orders WHERE id IN (1, 4) ORDER BY id",
       {{"1", "Ana Müller", "125", "2024-03-05"}, {"4", "<null>", "60", "<null>"}}},
      {"Correct and reload rejected rows",
       "SELECT count(*), (SELECT name FROM payments WHERE id = 1121) FROM payments",
       {{"200", "Håkon Müller"}}},
      {"Run from a scheduler", "SELECT id, amount FROM orders ORDER BY id",
       {{"1", "120.5"}, {"2", "80"}, {"3", "15.25"}}},
  };
  const auto sections = SubSections(Section(Readme(), "## Examples"), "###");
  std::vector<std::string> headings;
  for (const auto& [heading, text] : sections) headings.push_back(heading);
  std::vector<std::string> checked;
  for (const Example& e : examples) checked.push_back(e.heading);
  ASSERT_EQ(headings, checked) << "each example of README has its check here";

  TLoadRun run;
  fs::copy(TALLOWIN_EXAMPLES, run.Dir.File("examples"), fs::copy_options::recursive);
  run.Db = run.Dir.File("shop.db");
  const std::string home = run.Dir.File("user");
  fs::create_directory(home);
  for (size_t i = 0; i < sections.size(); ++i) {
    SCOPED_TRACE(sections[i].first);
    RunExample(sections[i].second, run.Dir.Path(), home);
    EXPECT_EQ(run.Query(examples[i].query), examples[i].rows);
  }
}

TEST(Readme, EveryLinkLeadsToAFileAndHeadingThere) {
  // README and the documents it links to: each link names a file that is
  // there, and a heading of it.
  const fs::path readme(TALLOWIN_README);
  std::vector<fs::path> pages = {readme};
  for (const auto& e : fs::directory_iterator(readme.parent_path() / "docs"))
    if (e.path().extension() == ".md") pages.push_back(e.path());
  int links = 0;
  for (const fs::path& page : pages) {
    const std::string text = ReadFileText(page.string());
    std::regex link(R"(\]\(([^)#]*)(#[^)]*)?\))");
    for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it, ++links) {
      const std::string file = (*it)[1].str(), anchor = (*it)[2].matched ? (*it)[2].str().substr(1) : "";
      SCOPED_TRACE(page.filename().string() + ": " + (*it)[0].str());
      if (file.rfind("http", 0) == 0) continue;
      const fs::path target = file.empty() ? page : page.parent_path() / file;
      ASSERT_TRUE(fs::is_regular_file(target));
      if (anchor.empty()) continue;
      const std::vector<std::string> anchors = Anchors(ReadFileText(target.string()));
      EXPECT_NE(std::find(anchors.begin(), anchors.end(), anchor), anchors.end());
    }
  }
  EXPECT_GE(links, 20);
}
