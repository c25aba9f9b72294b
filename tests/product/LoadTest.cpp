// Whole loads: the built program runs saved sessions into an SQLite
// database, and what arrives is compared with what LibreOffice shows.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "product/LoadRun.h"
#include "product/ShownCsv.h"
#include "support/TempDir.h"

namespace {
std::string Data(const std::string& name) { return ProductData(name); }

const char* const FidelityTable =
    "CREATE TABLE t (id TEXT, big TEXT, dec TEXT, code TEXT, born TEXT, name TEXT, amount TEXT);";
const char* const FidelityFields = "DestFields=id***|big***|dec***|code***|born***|name***|amount***\r\n";
}  // namespace

TEST(Load, EveryCellArrivesAsTheWorkbookShowsIt) {
  // 19-digit ids, 20-digit decimals, leading zeros, dates of both date
  // systems and texts beyond ASCII, from an xlsx and two xls files.
  for (const char* name : {"fidelity.xlsx", "fidelity97.xls", "fidelity1904.xls"}) {
    TLoadRun run;
    run.Exec(FidelityTable);
    std::string session = run.Session("load.xlf", "SourceFile=" + Data(name) + "\r\nSheet=Data\r\nHeader=1\r\n" +
                                                      "DestTable=t\r\nLoadType=0\r\n" + FidelityFields);
    TRunResult r = run.Run({"session=" + session});
    EXPECT_EQ(r.ExitStatus, 0) << name << "\n" << r.Err << run.Log();
    TRows expected = ReadCsv(Data(std::filesystem::path(name).stem().string() + ".shown.csv"));
    ASSERT_FALSE(expected.empty());
    expected.erase(expected.begin());  // the header row names the columns
    EXPECT_EQ(run.Query("SELECT * FROM t ORDER BY rowid"), expected) << name;
  }
}

TEST(Load, LoadTypesAppendReplaceUpdateAndUpsert) {
  // badrows.xlsx holds 1 a, 2 b, 1 dup, 3 c; the table starts with 1 old and
  // 9 keep. Upsert needs the key to be unique in the table.
  struct Case {
    int loadType;
    const char* key;
    const char* create;
    TRows expected;
  };
  const Case cases[] = {
      {0, "", "id TEXT, code TEXT", {{"1", "a"}, {"1", "dup"}, {"1", "old"}, {"2", "b"}, {"3", "c"}, {"9", "keep"}}},
      {1, "", "id TEXT, code TEXT", {{"1", "a"}, {"1", "dup"}, {"2", "b"}, {"3", "c"}}},
      {2, "id", "id TEXT, code TEXT", {{"1", "dup"}, {"9", "keep"}}},
      {3, "id", "id TEXT UNIQUE, code TEXT", {{"1", "dup"}, {"2", "b"}, {"3", "c"}, {"9", "keep"}}},
  };
  for (const auto& c : cases) {
    TLoadRun run;
    run.Exec(std::string("CREATE TABLE t (") + c.create + "); INSERT INTO t VALUES ('1','old'),('9','keep');");
    std::string session = run.Session(
        "load.xlf", "SourceFile=" + Data("badrows.xlsx") + "\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\nLoadType=" +
                        std::to_string(c.loadType) + "\r\nUpdateKey=" + c.key + "\r\nDestFields=id***|code***\r\n");
    TRunResult r = run.Run({"session=" + session});
    EXPECT_EQ(r.ExitStatus, 0) << c.loadType << "\n" << r.Err << run.Log();
    EXPECT_EQ(run.Query("SELECT id, code FROM t ORDER BY id, code"), c.expected) << "load type " << c.loadType;
  }
}

TEST(Load, WithoutTheHeaderKeyTheFirstRowIsData) {
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
  std::string session = run.Session(
      "load.xlf", "SourceFile=" + Data("badrows.xlsx") + "\r\nSheet=Data\r\nDestTable=t\r\nLoadType=0\r\nDestFields=id***|code***\r\n");
  TRunResult r = run.Run({"session=" + session});
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT id, code FROM t ORDER BY rowid"), ReadCsv(Data("badrows.shown.csv")));
}

TEST(Load, RejectedRowsEndPartlyWithTheirFileAndStatus2) {
  TLoadRun run;
  run.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, code TEXT);");
  std::string session =
      run.Session("load.xlf", "SourceFile=" + Data("badrows.xlsx") +
                                  "\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\nDestFields=id***|code***\r\n");
  TRunResult r = run.Run({"session=" + session});
  EXPECT_EQ(r.ExitStatus, 2) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT id, code FROM t ORDER BY id"), (TRows{{"1", "a"}, {"2", "b"}, {"3", "c"}}));
  EXPECT_NE(run.Log().find("3 records    Elapsed: "), std::string::npos) << run.Log();
  EXPECT_NE(run.Log().find(".  1 rows can not convert."), std::string::npos) << run.Log();
  std::vector<std::string> rejected = run.RejectedFiles();
  ASSERT_EQ(rejected.size(), 1u);
  EXPECT_NE(ReadFileText(rejected[0]).find("dup"), std::string::npos) << ReadFileText(rejected[0]);
}

TEST(Load, ASheetOfVeryLongTextsIsWrittenAPassOfTextsAtATime) {
  // 96 texts of 2 MiB each: the sheet holds them once, and the load writes
  // its rows once their texts pass 64 MiB, rather than a batch of them
  // whole, which would hold them all again, some twice over. The program's
  // peak memory, less that of a small load, stays within the file's size
  // and two such passes.
  constexpr size_t TextBytes = size_t(2) << 20, Rows = 96;
  constexpr long PassKiB = 64 << 10;
  TLoadRun run;
  run.Exec("CREATE TABLE t (id INTEGER, body TEXT);");
  const std::string big = run.Dir.File("long.csv"), small = run.Dir.File("short.csv");
  {
    // Each text its own, by the row's number at its start (a reader keeps
    // equal texts once).
    std::string text(TextBytes, 'x');
    for (size_t i = 0; i < TextBytes; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    std::string csv = "id;body\n";
    csv.reserve(Rows * (TextBytes + 16));
    for (size_t r = 1; r <= Rows; ++r) {
      const std::string number = std::to_string(r);
      text.replace(0, 8, std::string(8 - number.size(), '0') + number);
      csv += number + ";" + text + "\n";
    }
    WriteFileText(big, csv);
  }
  WriteFileText(small, "id;body\n1;a\n");
  // Freed memory goes back at once, as without the sanitizers.
  const char* given = std::getenv("ASAN_OPTIONS");
  const std::vector<std::string> env = {"ASAN_OPTIONS=" + std::string(given ? given : "") +
                                        (given && *given ? ":" : "") + "quarantine_size_mb=0"};
  const auto load = [&](const std::string& file) {
    const std::string session = run.Session("load.xlf", "SourceFile=" + file + "\r\nSheet=\r\nHeader=1\r\n"
                                                        "DestTable=t\r\nLoadType=Replace\r\nDestFields=id***|body***\r\n");
    return RunTallowin({"session=" + session, "logfile=" + run.Dir.File("run.log")}, run.Home, env);
  };
  TRunResult base = load(small);
  ASSERT_EQ(base.ExitStatus, 0) << base.Err << run.Log();
  TRunResult r = load(big);
  ASSERT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT count(*), sum(length(body)) FROM t"),
            (TRows{{std::to_string(Rows), std::to_string(Rows * TextBytes)}}));
  const long fileKiB = static_cast<long>(Rows * TextBytes / 1024);
  EXPECT_LT(r.PeakRssKiB - base.PeakRssKiB, fileKiB + 2 * PassKiB)
      << "peak " << r.PeakRssKiB / 1024 << " MiB, a small load's " << base.PeakRssKiB / 1024 << " MiB";
}

TEST(Load, FailuresGiveTheirMessageStatus1AndLeaveTheTableAlone) {
  struct Case {
    const char* what;
    std::string keys;            // the session's keys ("" for no session file)
    std::vector<std::string> extraArgs;
    std::string message;         // in stderr or the log
    std::string sessionName = "load.xlf";
    bool onStderr = false;       // a run that cannot start says why on stderr
  };
  const std::string fields = "\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\nLoadType=1\r\nDestFields=id***|code***\r\n";
  // Sources that are no file, and damaged text files, each refused with the
  // real reason.
  TempDir sources;
  const std::string fifo = sources.File("fifo.csv");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string loop = sources.File("loop.xlsx");
  std::filesystem::create_symlink(loop, loop);
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("id;code\r\n1;alpha\r\n2;beta\r\n")) utf16 += std::string{c, '\0'};
  const std::string stray = sources.File("stray16.csv");
  WriteFileText(stray, utf16.substr(0, 30) + "\x41" + utf16.substr(30));
  const std::string xml = sources.File("book.csv");
  WriteFileText(xml, "<?xml version=\"1.0\"\n<Workbook>\n<Worksheet ss:Name=\"Data\"><Table><Row><Cell><Data>1</Data>"
                     "</Cell></Row></Table></Worksheet>\n</Workbook>\n");
  const std::string wiki = sources.File("t.wikitable_pipes");
  WriteFileText(wiki, "|| id || code ||\nplain text\n");
  const std::string cut = sources.File("cut.xlsx");
  WriteFileText(cut, "PK");
  const std::string page = sources.File("page.html");
  WriteFileText(page, "<html><body><table><tr><td>id</td><td>code</td></tr>\n<tr><td>1</td><td>\xC3\xA9t\xE9</td></tr>"
                      "</table></body></html>");
  const std::string damagedWiki = sources.File("damaged.wikitable_pipes");
  WriteFileText(damagedWiki, "|| id || code ||\n| 1 | beta\xFF\n");
  const std::string damagedXml = sources.File("damaged.xml");
  WriteFileText(damagedXml, "<?xml version=\"1.0\"?>\n<Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
                            "<Worksheet ss:Name=\"Data\"><Table><Row><Cell><Data ss:Type=\"String\">beta\xFF</Data>"
                            "</Cell></Row></Table></Worksheet></Workbook>\n");
  const Case cases[] = {
      {"missing source file", "SourceFile=/nonexistent/none.xlsx" + fields, {}, "Can not find file: "},
      {"a folder as source", "SourceFile=" + sources.Path() + fields, {}, " is a directory"},
      {"a FIFO as source", "SourceFile=" + fifo + fields, {}, " is not a regular file (a FIFO)"},
      {"a device as source", "SourceFile=/dev/zero" + fields, {}, " is not a regular file (a device)"},
      {"a symbolic link loop as source", "SourceFile=" + loop + fields, {}, " is a symbolic link that leads round in a loop"},
      {"damaged UTF-16", "SourceFile=" + stray + fields, {}, "Line 2 of \"" + stray + "\" holds a stray or missing byte"},
      {"a damaged XML declaration", "SourceFile=" + xml + fields, {}, "is not a valid spreadsheet file (Excel XP/2003 XML: "},
      {"a wiki table its reader refuses", "SourceFile=" + wiki + fields, {},
       "(WikiTable (Pipes): Line 2 of \"" + wiki + "\" is not a row of a wiki table"},
      {"a workbook cut inside its signature", "SourceFile=" + cut + fields, {},
       "\"" + cut + "\" is not a valid spreadsheet file (Excel 2007+ XML: The file ends after 2 bytes, inside the "
       "signature of a ZIP package: it is cut short.)"},
      {"a byte that is not UTF-8 in an HTML page", "SourceFile=" + page + fields, {},
       "(HTML: Line 2 of \"" + page + "\" holds bytes that are not UTF-8 in a file of UTF-8 text.)"},
      {"a byte that is not UTF-8 in a wiki table", "SourceFile=" + damagedWiki + fields, {},
       "(WikiTable (Pipes): Line 2 of \"" + damagedWiki + "\" holds bytes that are not UTF-8 in a file of UTF-8 text.)"},
      {"a byte that is not UTF-8 in Excel 2003 XML", "SourceFile=" + damagedXml + fields, {},
       "(Excel XP/2003 XML: XML error at byte 159: the byte 0xFF is not UTF-8.)"},
      {"bad field list", "SourceFile=" + Data("badrows.xlsx") + "\r\nSheet=Data\r\nDestTable=t\r\nDestFields=id*x\r\n",
       {}, "TTableDestOptions.LoadFromFile, Parse Fields Error."},
      {"a field named twice", "SourceFile=" + Data("badrows.xlsx") +
       "\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\nDestFields=id***|code***|id***\r\n",
       {}, "The session key \"DestFields\" names the field \"id\" twice: each field of the table takes one column. "
       "Name it once.", "load.xlf", true},
      {"a field named twice in another letter case", "SourceFile=" + Data("badrows.xlsx") +
       "\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\nDestFields=code***|Code***\r\n",
       {}, "The session key \"DestFields\" names the field \"code\" twice (as \"Code\"): each field of the table "
       "takes one column. Name it once.", "load.xlf", true},
      {"missing session", "", {"database=x.db"}, "not exists.", "load.xlf", true},
      {"no session kind", "SourceFile=" + Data("badrows.xlsx") + fields, {}, "invalid session file", "load.txt", true},
      {"missing workspace", "SourceFile=" + Data("badrows.xlsx") + fields, {"workspace=/nonexistent/list.txt"},
       "list.txt not exists.", "load.xlf", true},
      {"refused logon", "SourceFile=" + Data("badrows.xlsx") + fields, {"database=/nonexistent/folder/x.db"},
       "Can not via cmd login database"},
      {"unknown table", "SourceFile=" + Data("badrows.xlsx") + "\r\nSheet=Data\r\nDestTable=nosuch\r\nDestFields=id***\r\n",
       {}, "nosuch"},
      {"failed item", "SourceFile=" + Data("badrows.xlsx") +
       "\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\nDestFields=id***|nosuch***\r\n",
       {}, "Convert Failed"},
      {"a yes/no key that is another number", "SourceFile=" + Data("badrows.xlsx") +
       "\r\nSheet=Data\r\nHeader=2\r\nDestTable=t\r\nLoadType=0\r\nDestFields=id***|code***\r\n",
       {}, "Unknown value \"2\" of the session key \"Header\".", "load.xlf", true},
  };
  for (const auto& c : cases) {
    TLoadRun run;
    run.Exec("CREATE TABLE t (id TEXT, code TEXT); INSERT INTO t VALUES ('1','old');");
    std::string session = c.keys.empty() ? run.Dir.File("missing.xlf") : run.Session(c.sessionName, c.keys);
    std::vector<std::string> args{"session=" + session};
    args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
    TRunResult r = run.Run(args);
    EXPECT_EQ(r.ExitStatus, 1) << c.what << "\n" << r.Err << run.Log();
    EXPECT_NE((r.Err + run.Log()).find(c.message), std::string::npos) << c.what << "\n" << r.Err << run.Log();
    if (c.onStderr) {
      EXPECT_NE(r.Err.find(c.message), std::string::npos) << c.what << "\n" << r.Err;
    }
    // stderr tells the reason in plain words; where it failed is the log's.
    EXPECT_EQ(r.Err.find("Convert Failed"), std::string::npos) << c.what << "\n" << r.Err;
    EXPECT_EQ(r.Err.find("ConvertSessionExecutor"), std::string::npos) << c.what << "\n" << r.Err;
    EXPECT_EQ(run.Query("SELECT id, code FROM t"), (TRows{{"1", "old"}})) << c.what;
  }
}

// A session or workspace file that is a folder, a FIFO or a device, or that
// holds no text the settings can be read from, is refused saying what it is
// (a FIFO is never opened: it would wait for a writer for ever), whether the
// logon comes from the command line or was to come from the session.
TEST(Load, SessionAndWorkspaceFilesThatAreNoTextSayWhatTheyAre) {
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT); INSERT INTO t VALUES ('1','old');");
  TempDir files;
  const std::string folder = files.File("folder.xlf");
  std::filesystem::create_directory(folder);
  const std::string fifo = files.File("fifo.xlf");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string device = files.File("device.xlf");
  std::filesystem::create_symlink("/dev/zero", device);
  const std::string session = run.Session("good.xlf", "SourceFile=" + Data("badrows.xlsx") +
                                                          "\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\n");
  std::string utf16Text = "\xFF\xFE";
  for (char c : ReadFileText(session)) utf16Text += std::string{c, '\0'};
  const std::string utf16 = files.File("utf16.xlf");
  WriteFileText(utf16, utf16Text);
  const std::string binary = files.File("binary.xlf");
  WriteFileText(binary, std::string("\x01\x02\0\0\x7F\xFF", 6) + std::string(100, '\0'));
  const std::string workspaceFolder = files.File("folder.txt");
  std::filesystem::create_directory(workspaceFolder);
  const std::string workspaceUtf16 = files.File("utf16.txt");
  std::string listed = "\xFF\xFE";
  for (char c : session + "\r\n") listed += std::string{c, '\0'};
  WriteFileText(workspaceUtf16, listed);
  const struct {
    std::vector<std::string> Args;
    std::string Message;
  } cases[] = {
      {{"session=" + folder, "database=" + run.Db}, "session file: " + folder + " is a directory."},
      {{"session=" + fifo, "database=" + run.Db}, "session file: " + fifo + " is not a regular file (a FIFO)."},
      {{"session=" + device, "database=" + run.Db}, "session file: " + device + " is not a regular file (a device)."},
      {{"session=" + utf16, "database=" + run.Db}, "session file: " + utf16 + " is UTF-16 text, not UTF-8 or ANSI text."},
      {{"session=" + binary, "database=" + run.Db},
       "session file: " + binary + " holds NUL bytes: it is not a text file."},
      {{"session=" + utf16}, ", but the session file " + utf16 + " is UTF-16 text, not UTF-8 or ANSI text."},
      {{"session=" + folder}, ", but the session file " + folder + " is a directory."},
      {{"workspace=" + workspaceFolder, "database=" + run.Db},
       "workspace file: " + workspaceFolder + " is a directory."},
      {{"workspace=" + workspaceUtf16, "database=" + run.Db},
       "workspace file: " + workspaceUtf16 + " is UTF-16 text, not UTF-8 or ANSI text."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args[0]);
    TRunResult r = run.Run(c.Args);
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << run.Log();
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    EXPECT_EQ(run.Query("SELECT id, code FROM t"), (TRows{{"1", "old"}}));
  }
}

TEST(Load, WorkspaceWithCrLfLinesRunsEverySessionAndAMissingOneFailsTheRun) {
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
  std::string keys = "SourceFile=" + Data("badrows.xlsx") +
                     "\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\nDestFields=id***|code***\r\n";
  std::string a = run.Session("a.xlf", keys), b = run.Session("b.xlf", keys);
  WriteFileText(run.Dir.File("both.txt"), a + "\r\n" + b + "\r\n");
  TRunResult r = run.Run({"workspace=" + run.Dir.File("both.txt"), "session=" + a});
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT count(*) FROM t"), (TRows{{"8"}}));

  WriteFileText(run.Dir.File("gap.txt"), a + "\r\n" + run.Dir.File("gone.xlf") + "\r\n" + b + "\r\n");
  r = run.Run({"workspace=" + run.Dir.File("gap.txt"), "session=" + a});
  EXPECT_EQ(r.ExitStatus, 1) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT count(*) FROM t"), (TRows{{"16"}})) << "the other lines still run";
  EXPECT_NE(r.Err.find("gone.xlf not exists."), std::string::npos) << r.Err;
}

TEST(Load, AFolderOfThreeWorkbooksIntoOneTable) {
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
  std::string file = run.Dir.File("folder.xln");
  WriteFileText(file, "[Load]\r\nConvertType=ExcelSetToTable\r\nSourceType=ExcelSet\r\nDestType=Table\r\nDataFolder=" +
                          Data("folder") + "\r\nFilter=*.*\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\n"
                          "DestFields=id***|code***\r\n[TargetDB]\r\nDBType=SQLite\r\nDatabase=" + run.Db + "\r\n");
  TRunResult r = run.Run({"session=" + file});
  TRows expected;
  for (const char* name : {"north", "south", "west"}) {
    TRows rows = ReadCsv(Data(std::string("folder-") + name + ".shown.csv"));
    expected.insert(expected.end(), rows.begin() + 1, rows.end());
  }
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT id, code FROM t ORDER BY code"), expected);
}

TEST(Load, AnSqlScriptInsteadOfTheDatabase) {
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
  std::string script = run.Dir.File("out.sql");
  std::string session = run.Session(
      "load.xlf", "SourceFile=" + Data("badrows.xlsx") +
                      "\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\nSaveTo=SQL File\r\nSaveToSqlFile=" +
                      script + "\r\nDestFields=id***|code***\r\n");
  TRunResult r = run.Run({"session=" + session});
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT count(*) FROM t"), (TRows{{"0"}})) << "the database is not written";
  // The script loads the same rows when run on the target.
  TRunResult applied = run.Run({"dest_sql=" + script, "database=" + run.Db});
  EXPECT_EQ(applied.ExitStatus, 0) << applied.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT id, code FROM t ORDER BY rowid"),
            (TRows{{"1", "a"}, {"2", "b"}, {"1", "dup"}, {"3", "c"}}));
}

TEST(Load, AFailingSqlScriptEndsWithStatus1) {
  TLoadRun run;
  WriteFileText(run.Dir.File("bad.sql"), "CREATE TABLE x (a INTEGER);\nINSERT INTO nosuch VALUES (1);\n");
  TRunResult r = run.Run({"dest_sql=" + run.Dir.File("bad.sql"), "database=" + run.Db});
  EXPECT_EQ(r.ExitStatus, 1) << r.Err;
  EXPECT_NE(run.Log().find("exception: "), std::string::npos) << run.Log();
}

// A CSV file's texts arrive as written: dates and times typed from them
// keep their seconds, fractions and layout; texts whose year the settings
// would have to guess, and digits a number cannot hold, stay texts; bytes
// of the Windows code page past the first kilobyte arrive as their
// characters; a line break inside quotes as written.
TEST(Load, CsvTextsArriveAsWritten) {
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, v TEXT);");
  const std::vector<std::string> texts = {"2000-02-29 13:45:30", "13:45:30.250", "02:57:46.667", "1-Jan-24",
                                          "15-Mar-23", "15.03.23", "01/01/23", "0:00", "00:00:00.000", "1:45 PM",
                                          "1,234,567,890,123,456", "2024-03-05", "+1.00", std::string(1000, 'x')};
  std::string csv;
  TRows expected;
  for (size_t i = 0; i < texts.size(); ++i) {
    csv += std::to_string(i) + ";" + texts[i] + "\n";
    expected.push_back({std::to_string(i), texts[i]});
  }
  csv += "90;\x80 \xA3 \xA5 \xB0 \xB2\n91;\"a\nb\"\n";
  expected.push_back({"90", "€ £ ¥ ° ²"});
  expected.push_back({"91", "a\nb"});
  WriteFileText(run.Dir.File("typed.csv"), csv);
  std::string session = run.Session("load.xlf", "SourceFile=" + run.Dir.File("typed.csv") +
                                                    "\r\nSheet=typed\r\nHeader=0\r\nDestTable=t\r\nLoadType=0\r\n"
                                                    "DestFields=id***|v***\r\n");
  TRunResult r = run.Run({"session=" + session});
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT id, v FROM t ORDER BY rowid"), expected);
}

// Excel 95 texts longer than one record (Gnumeric writes the rest in
// CONTINUE records) arrive whole, as Gnumeric shows them, with nothing logged.
TEST(Load, Excel95TextsLongerThanARecordArriveWhole) {
  const std::string xls = ProductData("../../sheet/data/xls/longtext-95.xls");
  TLoadRun run;
  run.Exec("CREATE TABLE t (kind TEXT, v TEXT);");
  std::string session = run.Session("load.xlf", "SourceFile=" + xls +
                                                    "\r\nSheet=Texts\r\nHeader=0\r\nDestTable=t\r\nLoadType=0\r\n"
                                                    "DestFields=kind***|v***\r\n");
  TRunResult r = run.Run({"session=" + session});
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
  EXPECT_EQ(run.Log().find("the text ends after"), std::string::npos) << run.Log();
  EXPECT_EQ(run.Query("SELECT kind, v FROM t ORDER BY rowid"),
            ReadCsv(ProductData("../../sheet/data/xls/longtext-95-Texts.csv")));
}

// Excel 95 files of East Asian and other code pages load their texts as
// UTF-8 into a sheet named in that script, as LibreOffice shows them; the
// database gets UTF-8 (the bytes of the first text are checked).
TEST(Load, Excel95FilesOfEastAsianCodePagesArriveAsTheirTexts) {
  const struct {
    const char *File, *Sheet, *Hex;
  } cases[] = {
      {"codepage-932-95", "漢字名", "E6BCA2E5AD97E5908DE381AEE38386E382B9E38388"},
      {"codepage-936-95", "数据", "E6B189E5AD97E6B58BE8AF95"},
      {"codepage-949-95", "데이터", "ED959CEAB88020EC8B9CED9798"},
      {"codepage-950-95", "資料", "E6BCA2E5AD97E6B8ACE8A9A6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string xls = ProductData("../../sheet/data/xls/" + std::string(c.File) + ".xls");
    TLoadRun run;
    run.Exec("CREATE TABLE t (text TEXT, number TEXT);");
    std::string session = run.Session("load.xlf", "SourceFile=" + xls + "\r\nSheet=" + c.Sheet +
                                                      "\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\n"
                                                      "DestFields=text***|number***\r\n");
    TRunResult r = run.Run({"session=" + session});
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
    TRows expected = ReadCsv(ProductData("../../sheet/data/xls/" + std::string(c.File) + "-" + c.Sheet + ".csv"));
    expected.erase(expected.begin());
    EXPECT_EQ(run.Query("SELECT text, number FROM t ORDER BY rowid"), expected);
    EXPECT_EQ(run.Query("SELECT hex(text) FROM t ORDER BY rowid LIMIT 1"), (TRows{{c.Hex}}));
  }
}

// XlsxWriter, Spreadsheet::WriteExcel and JExcelApi calculate nothing: they
// store stand-ins as their formulas' results and mark them to be calculated
// on opening (XlsxWriter's tutorial loaded "Total 0" with nothing logged).
// The formulas arrive calculated, as Gnumeric shows them; those the engine
// cannot calculate keep their stand-ins. The log says of the sheet loaded,
// and of no other, how many were calculated and why the others were not.
// Every row of JExcelApi's copy (FORMULA records of id 0x0406) arrives. In
// a workbook of the 1904 date system the dates and numbers count from
// 1904-01-01 (a number under a date format loaded four years early).
TEST(Load, FormulasOfWritersThatCalculateNothingArriveCalculated) {
  const std::string dir = "../../sheet/data/formula/standins/";
  struct TShown {
    size_t Row, Col;
    const char* Text;
  };
  // A date, and a DATE, under General load as dates (Gnumeric shows the
  // first as its serial, LibreOffice as a date).
  const std::vector<TShown> general{{28, 2, "2024-03-05"}, {30, 2, "2024-03-05"}};
  const auto file = [&](const std::string& name) { return ProductData(dir + name); };
  const auto calculated = [&](const std::string& name, const std::string& sheet, int count) {
    return "] " + file(name) + ": Sheet \"" + sheet +
           "\": the workbook asks for its formulas to be calculated when it is opened, and its " +
           std::to_string(count) + " formulas were calculated here.";
  };
  const struct {
    const char *File, *Sheet, *Csv;
    size_t Columns;
    std::vector<std::pair<size_t, size_t>> Kept;  // rows and columns (from 0) that keep the stand-in "0"
    std::string Logged;
    std::vector<TShown> Differs = {};  // what loads where Gnumeric shows otherwise
  } cases[] = {
      {"standins-xlsxwriter.xlsx", "Budget", "standins-xlsxwriter-Budget.csv", 5, {{11, 4}, {12, 4}},
       "Warning: " + file("standins-xlsxwriter.xlsx") +
           ": Sheet \"Budget\": the workbook asks for its formulas to be calculated when it is opened: 12 were "
           "calculated here, and 2 keep the values the file holds for them: the function STDEV.S, which this "
           "program does not calculate (cell E12); an array formula, which this program does not calculate (cell "
           "E13). To load their calculated values, open the file in a spreadsheet program and save it there."},
      {"standins-writeexcel.xls", "Statistics", "standins-writeexcel-Statistics.csv", 3, {{9, 1}},
       "Warning: " + file("standins-writeexcel.xls") +
           ": Sheet \"Statistics\": the workbook asks for its formulas to be calculated when it is opened: 9 were "
           "calculated here, and 1 keeps the value the file holds for it: the function VLOOKUP, which this program "
           "does not calculate (cell B10). To load its calculated value, open the file in a spreadsheet program and "
           "save it there."},
      {"standins-jxl-copy.xls", "Rows", "standins-jxl-copy-Rows.csv", 3, {}, calculated("standins-jxl-copy.xls", "Rows", 14)},
      {"standins-dates1904-xlsxwriter.xlsx", "Dates", "standins-dates1904-xlsxwriter-Dates.csv", 3, {},
       calculated("standins-dates1904-xlsxwriter.xlsx", "Dates", 31), general},
      {"standins-dates1904-writeexcel.xls", "Dates", "standins-dates1904-writeexcel-Dates.csv", 3, {},
       calculated("standins-dates1904-writeexcel.xls", "Dates", 31), general},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TLoadRun run;
    std::string columns, fields, values;
    for (size_t i = 0; i < c.Columns; ++i) {
      const std::string name(1, static_cast<char>('a' + i));
      columns += (i ? ", " : "") + name + " TEXT";
      fields += (i ? "|" : "") + name + "***";
      values += (i ? ", coalesce(" : "coalesce(") + name + ", '')";
    }
    run.Exec("CREATE TABLE t (" + columns + ");");
    std::string session = run.Session("load.xlf", "SourceFile=" + ProductData(dir + c.File) + "\r\nSheet=" + c.Sheet +
                                                      "\r\nHeader=0\r\nDestTable=t\r\nLoadType=0\r\n"
                                                      "DestFields=" + fields + "\r\n");
    TRunResult r = run.Run({"session=" + session});
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
    TRows expected = ReadCsv(ProductData(dir + c.Csv));
    for (auto& row : expected) row.resize(c.Columns);
    for (const auto& [row, col] : c.Kept) expected[row][col] = "0";
    for (const TShown& d : c.Differs) expected[d.Row][d.Col] = d.Text;
    EXPECT_EQ(run.Query("SELECT " + values + " FROM t ORDER BY rowid"), expected);
    EXPECT_NE(run.Log().find(c.Logged), std::string::npos) << run.Log();
    // One line, of the sheet loaded.
    const std::string log = run.Log();
    size_t lines = 0;
    for (size_t at = log.find("calculated when it is opened"); at != std::string::npos;
         at = log.find("calculated when it is opened", at + 1))
      ++lines;
    EXPECT_EQ(lines, 1u) << log;
  }
}

// Workbooks whose formulas are to be calculated on opening: for the sheet
// loaded, and for each sheet of Sheet=ALL (no line folded into "more like"),
// and for no other sheet, the log says how many formulas were calculated,
// and which keep the values the file holds, why in the user's words, with
// the first cell. A circle of any length, another workbook, a chain of
// operators that overflowed the stack, nesting too deep and too much work
// load the values the file holds, or the calculated ones, and exit 0.
TEST(Load, TheLogSaysOfEachSheetLoadedHowManyFormulasWereCalculatedAndWhyTheOthersKeptTheirValues) {
  const std::string dir = "../../sheet/data/formula/bounds/";
  const auto note = [&](const std::string& file, const std::string& sheet, int calculated, int kept,
                        const std::string& reasons) {
    return "Warning: " + ProductData(dir + file) + ": Sheet \"" + sheet +
           "\": the workbook asks for its formulas to be calculated when it is opened: " + std::to_string(calculated) +
           (calculated == 1 ? " was" : " were") + " calculated here, and " + std::to_string(kept) +
           (kept == 1 ? " keeps the value the file holds for it: " : " keep the values the file holds for them: ") +
           reasons +
           (kept == 1 ? ". To load its calculated value, open the file in a spreadsheet program and save it there."
                      : ". To load their calculated values, open the file in a spreadsheet program and save it there.");
  };
  const std::string functions =
      note("reasons.xlsx", "Functions", 1, 3,
           "the function STDEV.S, which this program does not calculate (2 formulas, the first in cell A2); the "
           "function VLOOKUP, which this program does not calculate (cell A4)");
  const std::string columns =
      note("reasons.xlsx", "Columns", 1, 1, "a whole-column range (B:B), which this program does not calculate (cell A2)");
  const std::string circle = note("reasons.xlsx", "Circle", 1, 3,
                                  "a circle of formulas that refer to each other (2 formulas, the first in cell A2); a "
                                  "reference to a formula that keeps its value (cell A4)");
  const std::string links = note("reasons.xlsx", "Links", 1, 1, "a reference to another workbook (cell A2)");
  const auto calculated = [&](const std::string& sheet) {
    return ProductData(dir + "reasons.xlsx") + ": Sheet \"" + sheet +
           "\": the workbook asks for its formulas to be calculated when it is opened, and its 2 formulas were "
           "calculated here.";
  };
  const std::string deep = note("reasons.xlsx", "Deep", 1, 1,
                                "brackets, functions or signs nested too deeply to be calculated here (cell A2)");
  const struct {
    const char *File, *Sheet;
    size_t Columns;
    TRows Loaded;  // the first rows, columns a and b
    std::vector<std::string> Lines;
  } cases[] = {
      {"reasons.xlsx", "Circle", 2, {{"6", "c"}, {"42", "c"}, {"43", "c"}, {"44", "c"}}, {circle}},
      {"reasons.xlsx", "Functions", 2, {{"2", "f"}, {"42", "f"}, {"43", "f"}, {"44", "f"}}, {functions}},
      {"reasons.xlsx", "ALL", 2, {{"2", "f"}, {"42", "f"}},
       {functions, columns, circle, links, deep, calculated("More1"), calculated("More2"), calculated("More3"),
        calculated("More4")}},
      {"work.xlsx", "Work", 1, {{"14", "<null>"}, {"42", "<null>"}},
       {note("work.xlsx", "Work", 1, 1, "more work than a calculation here may do (cell A2)")}},
      {"circle.xlsx", "Ring", 7, {{"1", "7"}, {"2", ""}},
       {note("circle.xlsx", "Ring", 1, 259,
             "a circle of formulas that refer to each other (253 formulas, the first in cell A1); a reference to a "
             "formula that keeps its value (2 formulas, the first in cell B1); a reference to another workbook (4 "
             "formulas, the first in cell F1)")}},
      {"deep.xlsx", "Deep", 2, {{"7", "4000"}, {"7", "9"}, {"7", ""}},
       {note("deep.xlsx", "Deep", 1, 201,
             "a circle of formulas that refer to each other (200 formulas, the first in cell A1); brackets, functions "
             "or signs nested too deeply to be calculated here (cell B2)")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.File) + " " + c.Sheet);
    TLoadRun run;
    std::string columns = "a TEXT, b TEXT", fields = "a***";
    for (size_t i = 1; i < c.Columns; ++i) fields += "|" + std::string(1, static_cast<char>('b' + i - 1)) + "***";
    for (size_t i = 2; i < c.Columns; ++i) columns += ", " + std::string(1, static_cast<char>('a' + i)) + " TEXT";
    run.Exec("CREATE TABLE t (" + columns + ");");
    const std::string session = run.Session(
        "load.xlf", "SourceFile=" + ProductData(dir + c.File) + "\r\nSheet=" + c.Sheet +
                        "\r\nHeader=0\r\nDestTable=t\r\nLoadType=0\r\nDestFields=" + fields + "\r\n");
    const TRunResult r = run.Run({"session=" + session});
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
    EXPECT_EQ(run.Query("SELECT a, coalesce(b, '<null>') FROM t ORDER BY rowid LIMIT " +
                        std::to_string(c.Loaded.size())),
              c.Loaded);
    const std::string log = run.Log();
    size_t at = 0;
    for (const std::string& line : c.Lines) {
      at = log.find("] " + line + "\r\n", at);
      EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
    size_t lines = 0;
    for (size_t p = log.find("to be calculated when it is opened"); p != std::string::npos;
         p = log.find("to be calculated when it is opened", p + 1))
      ++lines;
    EXPECT_EQ(lines, c.Lines.size()) << log;
    EXPECT_EQ(log.find("more like"), std::string::npos) << log;
  }
}

// openpyxl saves its formulas without results and asks for their
// calculation on opening. Its rows numbered =ROW()-1 load 1 to 4 into an
// integer field (they loaded #VALUE!, each row refused), a label of IF, LEN,
// UPPER, "&" and a comparison loads as Excel shows it (ANN-FALSE, not
// ANN-0; "none" for the empty name), and DATE runs on past December.
TEST(Load, AWorkbookThatAsksForItsCalculationLoadsWhatExcelShows) {
  TLoadRun run;
  run.Exec("CREATE TABLE t (id INTEGER, name TEXT, label TEXT, due TEXT);");
  std::string session = run.Session(
      "load.xlf", "SourceFile=" + ProductData("../../sheet/data/formula/standins/rows-openpyxl.xlsx") +
                      "\r\nSheet=Rows\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\nDestFields=id***|name***|label***|due***\r\n");
  TRunResult r = run.Run({"session=" + session});
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT id, coalesce(name, ''), label, due FROM t ORDER BY rowid"),
            (TRows{{"1", "Ann", "ANN-FALSE", "2024-12-01"},
                   {"2", "", "none", "2025-01-01"},
                   {"3", "Cy", "CY-TRUE", "2025-02-01"},
                   {"4", "dee", "DEE-TRUE", "2025-03-01"}}));
  EXPECT_EQ(run.Query("SELECT typeof(id) FROM t LIMIT 1"), (TRows{{"integer"}}));
  EXPECT_NE(run.Log().find("its 12 formulas were calculated here."), std::string::npos) << run.Log();
}

// A CSV holding a NUL byte is no text: the load fails naming the line, and
// nothing reaches the table.
TEST(Load, CsvWithANulByteFailsNamingTheLine) {
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, v TEXT);");
  WriteFileText(run.Dir.File("nul.csv"), std::string("1;alpha\n2;al\0pha\n", 18));
  std::string session = run.Session("load.xlf", "SourceFile=" + run.Dir.File("nul.csv") +
                                                    "\r\nSheet=nul\r\nHeader=0\r\nDestTable=t\r\nLoadType=0\r\n"
                                                    "DestFields=id***|v***\r\n");
  TRunResult r = run.Run({"session=" + session});
  EXPECT_EQ(r.ExitStatus, 1) << r.Err << run.Log();
  EXPECT_NE((r.Err + run.Log()).find("Line 2 of \"" + run.Dir.File("nul.csv") + "\" holds a NUL byte"),
            std::string::npos)
      << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT count(*) FROM t"), (TRows{{"0"}}));
}

TEST(Load, AFolderLoadSkipsTheOwnerFilesOfOfficeProgramsAndNamesThem) {
  // Someone has b.xlsx open: Excel keeps "~$b.xlsx" beside it (LibreOffice
  // ".~lock.b.xlsx#"), a small file that is no workbook. A folder Replace
  // loads the workbooks, skips those files and names them in the log.
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT); INSERT INTO t VALUES ('old', 'old');");
  const std::string workbook = ReadFileText(ProductData("badrows.xlsx"));
  const std::string owner = std::string("\x05Alice") + std::string(48, ' ') + std::string(110, '\0');
  const std::string in = run.Folder({{"a.xlsx", workbook}, {"b.xlsx", workbook}, {"~$b.xlsx", owner},
                                     {".~lock.b.xlsx#", ",Alice,host,01.01.2026 10:00,file:///home/alice;\n"}});
  for (const char* filter : {"*.xlsx", "*.*"}) {
    SCOPED_TRACE(filter);
    TRunResult r = run.Run({"session=" + run.FolderSession("owner.xln", in,
                                                           std::string("Filter=") + filter +
                                                               "\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\n"
                                                               "LoadType=Replace\r\nDestFields=id***|code***\r\n")});
    const std::string log = run.Log();
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << log;
    EXPECT_EQ(run.Query("SELECT count(*), count(DISTINCT code) FROM t"), (TRows{{"8", "4"}}));
    EXPECT_NE(log.find("] File " + in + "/~$b.xlsx was skipped: it is the owner file an office program keeps "
                       "beside a workbook it has open, not a workbook.\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find(".~lock.b.xlsx# was skipped") == std::string::npos, std::string(filter) == "*.xlsx") << log;
    EXPECT_NE(log.find("Succeeded 2 files"), std::string::npos) << log;
  }
}

TEST(Load, AFolderLoadsAUsersFilesWhoseNamesBeginWithATilde) {
  // Only the owner files' own shapes are skipped: a user's "~b.xlsx" and
  // "~draft.csv" are files like any other, beside the owner files of b.xlsx.
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
  const std::string workbook = ReadFileText(ProductData("badrows.xlsx"));
  const std::string owner = std::string("\x05Alice") + std::string(48, ' ') + std::string(110, '\0');
  const std::string in = run.Folder({{"a.xlsx", workbook},
                                     {"~b.xlsx", workbook},
                                     {"~$b.xlsx", owner},
                                     {".~lock.b.xlsx#", ",Alice,host,01.01.2026 10:00,file:///home/alice;\n"},
                                     {"a.csv", "id;code\n1;plain\n"},
                                     {"~draft.csv", "id;code\n2;draft\n"}});
  struct Case {
    const char* keys;
    TRows loaded;  // the codes and how many rows hold each
  };
  const Case cases[] = {
      {"Filter=*.xlsx\r\nSheet=Data", {{"a", "2"}, {"b", "2"}, {"c", "2"}, {"dup", "2"}}},
      {"Filter=*.csv", {{"draft", "1"}, {"plain", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TRunResult r = run.Run({"session=" + run.FolderSession("tilde.xln", in,
                                                           std::string(c.keys) +
                                                               "\r\nHeader=1\r\nDestTable=t\r\nLoadType=Replace\r\n"
                                                               "DestFields=id***|code***\r\n")});
    const std::string log = run.Log();
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << log;
    EXPECT_EQ(run.Query("SELECT code, count(*) FROM t GROUP BY code ORDER BY code"), c.loaded);
    EXPECT_NE(log.find("Succeeded 2 files"), std::string::npos) << log;
    for (const char* name : {"/~b.xlsx was skipped", "/~draft.csv was skipped"})
      EXPECT_EQ(log.find(name), std::string::npos) << log;
  }
}

TEST(Load, AFolderFileThatCannotBeMovedStaysAndTheRunSaysWhy) {
  // After Converting, move successful files: a file whose name is taken in
  // the target folder stays, the run says so and ends as failed; the next
  // run loads what is still in the folder.
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
  const std::string in = run.Folder({{"f1.csv", "id;code\n1;one\n"}, {"f2.csv", "id;code\n2;two\n"}});
  const std::string out = run.Dir.File("done");
  std::filesystem::create_directory(out);
  WriteFileText(out + "/f2.csv", "an earlier file of that name\n");
  const std::string session =
      run.FolderSession("move.xln", in, "Filter=*.csv\r\nHeader=1\r\nDestTable=t\r\nLoadType=Append\r\n"
                                        "DestFields=id***|code***\r\nMoveFiles=1\r\nMoveToFolder=" + out + "\r\n");
  TRunResult r = run.Run({"session=" + session});
  const std::string notMoved = "File " + in + "/f2.csv was not moved to " + out + ": a file of that name is there already.";
  EXPECT_EQ(r.ExitStatus, 1) << r.Err << run.Log();
  EXPECT_NE(r.Err.find(notMoved + "\ntallowin: 1 file not moved\n"), std::string::npos) << r.Err;
  EXPECT_NE(run.Log().find(notMoved + "\r\n"), std::string::npos) << run.Log();
  EXPECT_NE(run.Log().find("] 1 file not moved\r\n"), std::string::npos) << run.Log();
  EXPECT_EQ(run.Query("SELECT id, code FROM t ORDER BY id"), (TRows{{"1", "one"}, {"2", "two"}}));
  EXPECT_TRUE(std::filesystem::exists(out + "/f1.csv"));
  EXPECT_FALSE(std::filesystem::exists(in + "/f1.csv"));
  EXPECT_TRUE(std::filesystem::exists(in + "/f2.csv"));
  EXPECT_EQ(ReadFileText(out + "/f2.csv"), "an earlier file of that name\n");

  // The folder as it is now: only the file that stayed.
  std::filesystem::remove(out + "/f2.csv");
  r = run.Run({"session=" + session});
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT id, code FROM t ORDER BY id"), (TRows{{"1", "one"}, {"2", "two"}, {"2", "two"}}));
  EXPECT_TRUE(std::filesystem::exists(out + "/f2.csv"));
  EXPECT_FALSE(std::filesystem::exists(in + "/f2.csv"));
}

namespace {
// A folder below parent nested so deep that its path is longer than a path
// may be: no one, root included, can open it by its path. Its path.
std::string FolderPastPathMax(const std::string& parent) {
  const std::string name(200, 'd');
  std::string path = parent;
  int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY);
  while (dir >= 0 && path.size() <= 4200) {
    if (::mkdirat(dir, name.c_str(), 0755) != 0) break;
    const int next = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(dir);
    dir = next;
    path += "/" + name;
  }
  if (dir >= 0) ::close(dir);
  return path;
}

// Removes a folder tree by the folders' handles, as its paths may be too long.
void RemoveTreeAt(int parent, const char* name) {
  const int dir = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (dir >= 0) {
    if (DIR* listing = ::fdopendir(dir)) {
      while (const dirent* entry = ::readdir(listing)) {
        const std::string child = entry->d_name;
        if (child == "." || child == "..") continue;
        if (entry->d_type == DT_DIR)
          RemoveTreeAt(::dirfd(listing), child.c_str());
        else
          ::unlinkat(::dirfd(listing), child.c_str(), 0);
      }
      ::closedir(listing);
    } else {
      ::close(dir);
    }
  }
  ::unlinkat(parent, name, AT_REMOVEDIR);
}
}  // namespace

TEST(Load, WhatAFolderScanCannotReadFailsTheRunNamingItAndUndoesAReplace) {
  // Beside a.csv, which loads, the recursive scan meets an entry it cannot
  // read: a link round in a loop, a link to a file that is not there, a
  // linked folder that leads back to a folder it is in, a folder nested
  // past the longest path, a folder it may not open (tested only when not
  // root, whom permissions do not stop). A Replace fails and is undone, an
  // Append loads the rest, and both end with exit status 1 naming it.
  struct TCase {
    std::string what;
    std::function<std::string(const std::string& in)> make;  // the path the scan cannot read
    std::string reason;
  };
  const std::vector<TCase> cases = {
      {"a link round in a loop",
       [](const std::string& in) {
         std::filesystem::create_symlink("loop.csv", in + "/loop.csv");
         return in + "/loop.csv";
       },
       "is a symbolic link that leads round in a loop"},
      {"a link to a file that is not there",
       [](const std::string& in) {
         std::filesystem::create_symlink("gone.csv", in + "/b.csv");
         return in + "/b.csv";
       },
       "is a symbolic link to gone.csv, which does not exist"},
      {"a linked folder that leads back",
       [](const std::string& in) {
         std::filesystem::create_directory(in + "/sub");
         std::filesystem::create_directory_symlink("..", in + "/sub/up");
         return in + "/sub/up";
       },
       "is a symbolic link that leads back to a folder it is in ("},
      {"a folder nested past the longest path",
       [](const std::string& in) {
         return FolderPastPathMax(in + "/deep").substr(0, in.size() + 5);
       },
       "(File name too long)"},
      {"a folder it may not open",
       [](const std::string& in) {
         std::filesystem::create_directory(in + "/locked");
         WriteFileText(in + "/locked/c.csv", "id;code\n3;c\n");
         ::chmod((in + "/locked").c_str(), 0);
         return in + "/locked";
       },
       "can not be opened as a folder (Permission denied)"},
  };
  for (const TCase& c : cases) {
    for (const char* loadType : {"Replace", "Append"}) {
      SCOPED_TRACE(c.what + " " + loadType);
      if (c.what == "a folder it may not open" && ::geteuid() == 0) {
        // Root reads every folder: the case is left to a run as another user.
        continue;
      }
      TLoadRun run;
      run.Exec("CREATE TABLE t (id TEXT, code TEXT); INSERT INTO t VALUES ('0', 'old');");
      const std::string in = run.Folder({{"a.csv", "id;code\n1;a\n"}});
      if (c.what == "a folder nested past the longest path") std::filesystem::create_directory(in + "/deep");
      const std::string path = c.make(in);
      TRunResult r = run.Run({"session=" + run.FolderSession("scan.xln", in,
                                                             "Filter=*.csv\r\nRecursive=1\r\nHeader=1\r\nDestTable=t\r\n"
                                                             "LoadType=" + std::string(loadType) +
                                                             "\r\nDestFields=id***|code***\r\n")});
      const std::string log = run.Log();
      ::chmod((in + "/locked").c_str(), 0755);
      RemoveTreeAt(AT_FDCWD, (in + "/deep").c_str());
      EXPECT_EQ(r.ExitStatus, 1) << r.Err << log;
      const std::string told = "The scan of the folder " + in + " cannot read " + path;
      for (const std::string& text : {log, r.Err}) {
        const size_t at = text.find(told);
        ASSERT_NE(at, std::string::npos) << told << "\n" << text;
        EXPECT_NE(text.find(c.reason, at), std::string::npos) << c.reason << "\n" << text;
      }
      if (std::string(loadType) == "Replace") {
        EXPECT_EQ(run.Query("SELECT id, code FROM t ORDER BY id"), (TRows{{"0", "old"}}));
        EXPECT_NE(log.find(" keeps its previous rows: the Replace was undone.\r\n"), std::string::npos) << log;
      } else {
        EXPECT_EQ(run.Query("SELECT id, code FROM t ORDER BY id"), (TRows{{"0", "old"}, {"1", "a"}}));
      }
    }
  }
}

TEST(Load, AFolderScanFollowsLinkedFoldersAndLoadsAFolderReachedTwiceOnce) {
  // sub/more leads to ../other, which the scan reaches also by itself: its
  // file is loaded once and the log says which way was skipped.
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
  const std::string in = run.Folder({{"a.csv", "id;code\n1;a\n"}});
  std::filesystem::create_directory(in + "/other");
  WriteFileText(in + "/other/b.csv", "id;code\n2;b\n");
  std::filesystem::create_directory(in + "/sub");
  std::filesystem::create_directory_symlink("../other", in + "/sub/more");
  const std::string outside = run.Dir.File("outside");
  std::filesystem::create_directory(outside);
  WriteFileText(outside + "/c.csv", "id;code\n3;c\n");
  std::filesystem::create_directory_symlink(outside, in + "/linked");
  TRunResult r = run.Run({"session=" + run.FolderSession("scan.xln", in,
                                                         "Filter=*.csv\r\nRecursive=1\r\nHeader=1\r\nDestTable=t\r\n"
                                                         "LoadType=Append\r\nDestFields=id***|code***\r\n")});
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT id, code FROM t ORDER BY id"), (TRows{{"1", "a"}, {"2", "b"}, {"3", "c"}}));
  EXPECT_NE(run.Log().find("Folder " + in + "/sub/more/ was skipped: it is the folder " + in +
                           "/other/, whose files are loaded once."),
            std::string::npos)
      << run.Log();
}
