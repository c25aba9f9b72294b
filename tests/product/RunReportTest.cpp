// What a command-line run tells the user and the scheduler that started it:
// every failure on stderr as well as in the log, a log that cannot be
// written, the rows a failed run kept, and a run ended by a signal.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/PasswordCipher.h"
#include "app/SysUtils.h"
#include "dac/DacQuery.h"
#include "dac/DacTestSupport.h"
#include "db/TestTableName.h"
#include "product/LoadRun.h"
#include "support/WaitFor.h"

namespace {
std::string BadRowsKeys(const std::string& fields = "id***|code***", const std::string& loadType = "0") {
  return "SourceFile=" + ProductData("badrows.xlsx") + "\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\nLoadType=" +
         loadType + "\r\nDestFields=" + fields + "\r\n";
}
const std::string BadRowsItem() { return ProductData("badrows.xlsx") + " sheet: Data"; }

// stderr's lines ended as the log's are.
std::string AsLogLines(const std::string& err) { return ReplaceAll(err, "\n", "\r\n"); }
}  // namespace

TEST(RunReport, ItemFailuresReachStderrAlsoWithoutALogFile) {
  struct Case {
    const char* what;
    std::string keys;
    const char* message;
  };
  const Case cases[] = {
      {"a field the table lacks", BadRowsKeys("id***|nosuch***"),
       "The session key \"DestFields\" names the field \"nosuch\", which table t does not have (its fields: id, code)."},
      {"a column the sheet lacks",
       "SourceFile=" + ProductData("badrows.xlsx") +
           "\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\nColumns=1|5\r\nDestFields=id***|code***\r\n",
       "Column 5 is selected, but the source has only 2 columns"},
      {"a key the table lacks", BadRowsKeys("id***|code***", "2") + "UpdateKey=nosuch\r\n", "nosuch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TLoadRun run;
    run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
    // No logfile= at all: stderr is all the user sees.
    TRunResult r = RunTallowin({"session=" + run.Session("load.xlf", c.keys)}, run.Home);
    EXPECT_EQ(r.ExitStatus, 1) << r.Err;
    // The failure's own sentence leads, with no caller's label before it.
    EXPECT_EQ(r.Err.find("Convert Failed"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("tallowin: Failed: " + BadRowsItem() + ", rows committed before the failure: 0\n"),
              std::string::npos)
        << r.Err;
    EXPECT_EQ(r.Out, "");
  }
  // A run without failures says nothing there.
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
  TRunResult r = RunTallowin({"session=" + run.Session("load.xlf", BadRowsKeys())}, run.Home);
  EXPECT_EQ(r.ExitStatus, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
}

TEST(RunReport, ALogThatCannotBeWrittenFailsTheRunAndSaysSoOnStderr) {
  // The log's disk is full from the start: nothing is loaded, and the
  // user is told why on stderr.
  TLoadRun run;
  run.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, code TEXT);");
  const std::string session = run.Session("load.xlf", BadRowsKeys());
  TRunResult r = RunTallowin({"session=" + session, "logfile=/dev/full"}, run.Home);
  EXPECT_EQ(r.ExitStatus, 1) << r.Err;
  EXPECT_NE(r.Err.find("tallowin: Cannot write the log file \"/dev/full\": No space left on device\n"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(run.Query("SELECT count(*) FROM t"), (TRows{{"0"}}));

  // The disk fills up while the load runs: the log takes the lines up to the
  // start of the load, the load fails at its next line (the rejected second
  // "1"), and what it committed is said on stderr.
  const std::string log = run.Dir.File("full.log");
  constexpr size_t Limit = 64 * 1024;
  const size_t Stamp = std::string("[2026-01-01 00.00.00.000] ").size();
  const size_t room = Stamp + std::string("[info]\t").size() + session.size() + 2 +
                      Stamp + std::string("Converting...").size() + 2 + Stamp + std::string("Start Convert").size() + 2;
  WriteFileText(log, std::string(Limit - room, '.'));
  r = RunTallowin({"session=" + session, "logfile=" + log}, run.Home, {}, TRunLimits{Limit});
  const TRows count = run.Query("SELECT count(*) FROM t");
  ASSERT_EQ(count.size(), 1u);
  EXPECT_EQ(r.ExitStatus, 1) << r.Err;
  EXPECT_NE(ReadFileText(log).find("Start Convert"), std::string::npos);
  EXPECT_NE(r.Err.find("tallowin: Cannot write the log file \"" + log + "\": File too large\n"), std::string::npos)
      << r.Err;
  EXPECT_NE(AsLogLines(r.Err).find("Failed: " + BadRowsItem() + ", rows committed before the failure: " +
                                   count[0][0] + "\r\n"),
            std::string::npos)
      << count[0][0] << "\n" << r.Err;
  EXPECT_NE(AsLogLines(r.Err).find("Rows committed in total: " + count[0][0] + "\r\n"), std::string::npos) << r.Err;
}

TEST(RunReport, ARejectedRowsFileThatCannotBeWrittenFailsTheItemAndSaysWhatWasKept) {
  // The second "1" breaks the key; its rejected-rows file cannot be made (a
  // folder stands in its place), so the item fails; the rows committed
  // before are reported as what the table holds.
  TLoadRun run;
  run.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, code TEXT);");
  std::filesystem::create_directory(run.Home + "/badrows_bad.csv");
  TRunResult r = run.Run({"session=" + run.Session("load.xlf", BadRowsKeys())});
  const std::string log = run.Log();
  const TRows count = run.Query("SELECT count(*) FROM t");
  ASSERT_EQ(count.size(), 1u);
  EXPECT_EQ(r.ExitStatus, 1) << r.Err << log;
  EXPECT_NE(log.find("Failed: " + BadRowsItem() + ", rows committed before the failure: " + count[0][0] + "\r\n"),
            std::string::npos)
      << count[0][0] << "\n" << log;
  EXPECT_NE(log.find("Rows committed in total: " + count[0][0] + "\r\n"), std::string::npos) << log;
  EXPECT_NE(AsLogLines(r.Err).find("Rows committed in total: " + count[0][0] + "\r\n"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("badrows_bad.csv"), std::string::npos) << r.Err;
}

TEST(RunReport, AFolderReplaceWhoseMiddleFileFailsIsUndoneAndLoadsNoFurtherFile) {
  // The folder's files replace the table's rows together: when one fails,
  // at whatever step (its one row repeats a key of the first and its
  // rejected-rows file cannot be made, a folder standing in its place; it
  // lacks a column; it cannot be opened: a damaged or empty workbook, one
  // without the session's sheet), the Replace cannot be whole. It is undone,
  // the table keeps its old row, no file after it is loaded, and the run
  // says so: the file that failed as failed, the one loaded before it as
  // undone with the Replace. So too when the first file fails before any
  // row was written.
  struct Case {
    const char* what;
    const char* name;     // the file that fails, between f1.csv and f3.csv or (e1) before them
    std::string content;  // its content
    const char* failed;   // the item told as failed
    bool undone = true;   // f1.csv loaded before it
  };
  const std::string damaged = std::string("PK\x03\x04", 4) + std::string(200, '\0');
  const std::string otherSheet = ReadFileText(ProductData("badrows.xlsx"));  // its sheet is "Data"
  const Case cases[] = {
      {"a rejected-rows file that cannot be made", "f2.csv", "id;code\n1;again\n", "f2.csv"},
      {"a column the file lacks", "f2.csv", "id\n3\n", "f2.csv"},
      {"a damaged ZIP", "f2.xlsx", damaged, "f2.xlsx sheet: Other"},
      {"an empty workbook", "f2.xlsx", "", "f2.xlsx sheet: Other"},
      {"a workbook without the session's sheet", "f2.xlsx", otherSheet, "f2.xlsx sheet: Other"},
      {"the first file, damaged", "e1.xlsx", damaged, "e1.xlsx sheet: Other", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TLoadRun run;
    run.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, code TEXT); INSERT INTO t VALUES (-1, 'old');");
    const std::string folder =
        run.Folder({{"f1.csv", "id;code\n1;a\n2;b\n"}, {c.name, c.content}, {"f3.csv", "id;code\n3;c\n"}});
    std::filesystem::create_directory(run.Home + "/f2_bad.txt");
    // A CSV file reads its own sheet; a workbook the one the session names.
    TRunResult r = run.Run({"session=" + run.FolderSession("folder.xln", folder,
                                                           "Filter=*.csv,*.xlsx\r\nSheet=Other\r\nHeader=1\r\n"
                                                           "DestTable=t\r\nLoadType=1\r\nDestFields=id***|code***")});
    const std::string log = run.Log();
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << log;
    EXPECT_EQ(run.Query("SELECT id, code FROM t ORDER BY id"), (TRows{{"-1", "old"}}));
    EXPECT_EQ(log.find("/f3.csv Sheet"), std::string::npos) << "the third file was loaded\n" << log;
    for (const std::string& text : {log, AsLogLines(r.Err)}) {
      EXPECT_NE(text.find("Failed: " + folder + "/" + c.failed + ", rows committed before the failure: 0\r\n"),
                std::string::npos)
          << text;
      EXPECT_EQ(text.find("Failed: " + folder + "/f1.csv"), std::string::npos) << text;
      EXPECT_EQ(text.find("Loaded before the failure and undone with the Replace: " + folder + "/f1.csv\r\n") !=
                    std::string::npos,
                c.undone)
          << text;
      EXPECT_EQ(text.find("Failed: " + folder + "/f3.csv"), std::string::npos) << text;
      EXPECT_NE(text.find("The Replace failed: the remaining items are not converted.\r\n"), std::string::npos)
          << text;
      const std::string kept = "Table [t] keeps its previous rows: the Replace was undone.\r\n";
      const size_t at = text.find(kept);
      EXPECT_NE(at, std::string::npos) << text;
      EXPECT_EQ(text.find(kept, at + 1), std::string::npos) << "told once\n" << text;
      EXPECT_EQ(text.find("were replaced"), std::string::npos) << text;
      EXPECT_NE(text.find("Rows committed in total: 0\r\n"), std::string::npos) << text;
    }
  }
}

TEST(RunReport, AValueOrSheetNameOfMegabytesIsCutInTheLogAndOnStderrAndKeptWholeInTheRejectedRowsFile) {
  // A cell of 10 MB that the table refuses (its CHECK names the column),
  // and a session naming a sheet of 10 MB that the workbook lacks: the
  // messages show their head and tail and their length; the rejected-rows
  // file keeps the row as it was.
  const std::string big = std::string(10 * 1024 * 1024, 'v') + "end";
  const std::string cut = std::string(150, 'v') + "   ......   " + std::string(22, 'v') + "end   (10485763 characters)";
  struct Case {
    const char* what;
    std::string keys;
    int status;
    std::string told;
  };
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, v TEXT CHECK (length(v) < 10));");
  WriteFileText(run.Dir.File("big.csv"), "id;v\n1;short\n2;" + big + "\n");
  const Case cases[] = {
      {"a cell", "SourceFile=" + run.Dir.File("big.csv") + "\r\nSheet=big\r\nHeader=1\r\nDestTable=t\r\n"
                 "LoadType=0\r\nDestFields=id***|v***\r\n",
       2, "column \"v\", value \"" + cut + "\":"},
      {"a sheet name", "SourceFile=" + ProductData("badrows.xlsx") + "\r\nSheet=" + big +
                           "\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\nDestFields=id***|v***\r\n", 1,
       "No Sheet \"" + cut + "\" in " + ProductData("badrows.xlsx")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(run.Dir.File("run.log"));
    TRunResult r = run.Run({"session=" + run.Session("big.xlf", c.keys)});
    const std::string log = run.Log();
    EXPECT_EQ(r.ExitStatus, c.status) << r.Err.substr(0, 2000);
    EXPECT_LT(log.size(), 64u * 1024) << log.substr(0, 2000);
    EXPECT_LT(r.Err.size(), 16u * 1024) << r.Err.substr(0, 2000);
    EXPECT_NE(log.find(c.told), std::string::npos) << log.substr(0, 4000);
  }
  // Compared whole, not printed: 10 MB.
  EXPECT_TRUE(ReadFileText(run.Home + "/big_bad.txt") == "\xEF\xBB\xBF\"id\",\"v\"\r\n\"2\",\"" + big + "\"\r\n");
}

TEST(RunReportSignal, SigintOrSigtermEndsTheLoadAtARowBoundaryWithWhatWasKept) {
  // A PostgreSQL load row by row is asked to end once rows have arrived: the
  // rows written so far are committed, the run says how many, and ends with
  // status 1 within seconds. Two signals at once end it at once, killed by
  // the second, which says so on stderr.
  const TDacTarget target = DacTargetNamed("PostgreSQL");
  struct Case {
    std::vector<int> signals;
    bool endsAtOnce;
  };
  const Case cases[] = {{{SIGINT}, false}, {{SIGTERM}, false}, {{SIGTERM, SIGINT}, true}};
  constexpr int Rows = 100000;
  TLoadRun files;
  std::string csv = "id;name\n";
  for (int i = 1; i <= Rows; ++i) csv += std::to_string(i) + ";row " + std::to_string(i) + "\n";
  WriteFileText(files.Dir.File("many.csv"), csv);
  WriteFileText(files.Home + "/config.ini", "[DBImport]\r\nTargetDBType=PostgreSQL\r\n");
  TDacTestDb db(target);
  const std::string table = TestTableName(target);
  auto count = [&] {
    TDacQuery q(&db.Connection);
    q.SetSQL("SELECT count(*) FROM " + table);
    q.Open();
    return q.Fields(0).AsLargeInt();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.signals.front()));
    db.DropTable(table);
    db.Connection.ExecSQL("CREATE TABLE " + table + " (id integer, name varchar(100))");
    const std::string session = files.Dir.File("load.xlf");
    WriteFileText(session, "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nSourceFile=" +
                               files.Dir.File("many.csv") + "\r\nSheet=many\r\nHeader=1\r\nDestTable=" + table +
                               "\r\nLoadType=3\r\nUpdateKey=id\r\nDestFields=id***|name***\r\n[TargetDB]\r\nDBType=PostgreSQL"
                               "\r\nServer=" + PgSetting("host") + "\r\nPort=" + PgSetting("port") + "\r\nDatabase=" +
                               PgSetting("dbname") + "\r\nUsername=" + PgSetting("user") +
                               "\r\nSavePassword=1\r\nPasswordEncrypted=1\r\nPassword=" +
                               EncryptPassword(PgSetting("password")) + "\r\n");
    std::filesystem::remove(files.Dir.File("run.log"));
    auto run = StartTallowin({"session=" + session, "logfile=" + files.Dir.File("run.log")}, files.Home);
    // Two signals come after more than one commit (of 1,000 rows each): the
    // rows they tell are all those committed, not the last commit's.
    const int64_t before = c.endsAtOnce ? 1000 : 0;
    ASSERT_TRUE(WaitFor([&] { return run->Ended() || count() > before; }, std::chrono::seconds(60)))
        << "the load did not commit more than " << before << " rows within 60 s";
    for (int signal : c.signals) EXPECT_TRUE(run->Kill(signal)) << "the load ended before it could be interrupted";
    const std::string name = c.signals.back() == SIGINT ? "SIGINT" : "SIGTERM";
    ASSERT_TRUE(run->EndsWithin(WaitDeadline))
        << (c.endsAtOnce ? "the second signal did not end the run within 5 s"
                         : "the load did not end within 5 s of " + name);
    TRunResult r = run->Wait();
    const std::string log = files.Log();
    const int64_t after = count();
    EXPECT_GT(after, 0);
    EXPECT_LT(after, Rows);
    if (c.endsAtOnce) {
      // Killed by whichever of the two came second, which says so.
      ASSERT_TRUE(r.Signal == SIGINT || r.Signal == SIGTERM)
          << "the second signal did not end the run at once: exit status " << r.ExitStatus << "\n" << r.Err << log;
      const std::string second = r.Signal == SIGINT ? "SIGINT" : "SIGTERM";
      EXPECT_NE(r.Err.find("tallowin: Interrupted again by " + second + ": the program ends at once"),
                std::string::npos)
          << r.Err;
      // The rows committed by then are told on stderr and at the end of the
      // log; a commit under way may have gone through as well.
      std::smatch told;
      const std::regex words("Interrupted again by " + second + ": the program ends at once; the rows written since "
                             "the last commit are not kept\\. Rows committed: ([0-9]+)\\.(?: The commit of "
                             "([1-9][0-9]*) more rows was under way: they may be kept as well\\.)?\r?\n");
      ASSERT_TRUE(std::regex_search(r.Err, told, words)) << r.Err;
      const int64_t committed = std::stoll(told[1].str());
      const int64_t underWay = told[2].matched ? std::stoll(told[2].str()) : 0;
      EXPECT_TRUE(after == committed || after == committed + underWay) << after << "\n" << r.Err;
      std::smatch logged;
      ASSERT_TRUE(std::regex_search(log, logged, words)) << log;
      EXPECT_EQ(logged.str(0), told.str(0).substr(0, told.str(0).size() - 1) + "\r\n");
      EXPECT_EQ(log.substr(log.size() - logged.str(0).size()), logged.str(0)) << "the log's last line\n" << log;
      // Stamped as the log's other lines are, every field zero-padded.
      const size_t lastLine = log.rfind("\r\n", log.size() - 3);
      const std::string last = log.substr(lastLine == std::string::npos ? 0 : lastLine + 2);
      EXPECT_TRUE(std::regex_search(last, std::regex("^\\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}\\.[0-9]{2}\\.[0-9]{2}\\."
                                                     "[0-9]{3}\\] Interrupted again by ")))
          << last;
      continue;
    }
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << log;
    EXPECT_NE(log.find("Interrupted by " + name + ".\r\n"), std::string::npos) << log;
    EXPECT_NE(r.Err.find("tallowin: Interrupted by " + name + ".\n"), std::string::npos) << r.Err;
    const std::string kept = "Failed: " + files.Dir.File("many.csv") +
                             " sheet: many, rows committed before the failure: " + std::to_string(after) + "\r\n";
    EXPECT_NE(log.find(kept), std::string::npos) << after << "\n" << log;
    EXPECT_NE(AsLogLines(r.Err).find(kept), std::string::npos) << after << "\n" << r.Err;
    EXPECT_NE(log.find("Rows committed in total: " + std::to_string(after) + "\r\n"), std::string::npos) << log;
  }
  db.DropTable(table);
}
