// The command line as a user and a scheduler meet it: what it accepts, where
// the logon comes from, and how a workspace file is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/SysUtils.h"
#include "product/LoadRun.h"

namespace {
// A session of badrows.xlsx (4 rows) appended to table t.
std::string BadRowsKeys() {
  return "SourceFile=" + ProductData("badrows.xlsx") +
         "\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\nDestFields=id***|code***\r\n";
}

// A session of badrows.xlsx's sheet Data with the keys: of the workbook, or
// of a folder that holds it alone.
std::string BadRowsSession(const TLoadRun& run, bool folder, const std::string& keys) {
  if (!folder) return run.Session("load.xlf", "SourceFile=" + ProductData("badrows.xlsx") + "\r\nSheet=Data\r\n" + keys);
  const std::string in = run.Dir.File("in");
  std::filesystem::create_directory(in);
  std::filesystem::copy_file(ProductData("badrows.xlsx"), in + "/badrows.xlsx");
  return run.FolderSession("load.xln", in, "Filter=*.xlsx\r\nSheet=Data\r\n" + keys);
}
}  // namespace

TEST(CommandLine, AnArgumentThatIsNoParameterIsRefusedByName) {
  struct Case {
    std::vector<std::string> args;  // besides logfile=
    const char* named;              // the name the message gives
  };
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
  const std::string session = run.Session("load.xlf", BadRowsKeys());
  const Case cases[] = {
      {{"sesion=" + session, "database=" + run.Db}, "sesion"},
      {{"session=" + session, "pasword=secret"}, "pasword"},
      {{"--help"}, "--help"},
      {{"-h"}, "-h"},
      {{session}, session.c_str()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    TRunResult r = run.Run(c.args);
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << run.Log();
    EXPECT_NE(r.Err.find(std::string("Unknown parameter \"") + c.named + "\"."), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("logfile, session, workspace, source_sql, dest_sql, sql, dest_dbtype, database, server"),
              std::string::npos)
        << r.Err;
    EXPECT_EQ(r.Err.find("Can not logon"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("secret"), std::string::npos) << "a mistyped parameter's value is never shown";
    EXPECT_EQ(run.Query("SELECT count(*) FROM t"), (TRows{{"0"}})) << "nothing runs";
  }
  // Names are taken without regard to letter case, with blanks around them.
  TRunResult r = run.Run({"Session=" + session, " LOGFILE =" + run.Dir.File("other.log")});
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT count(*) FROM t"), (TRows{{"4"}}));
}

TEST(CommandLine, TheLogonComesFromTheParameterNamesNotFromWordsInValues) {
  // The session's own [TargetDB] section is the logon whatever its path or
  // the log's path holds; a database= parameter takes the logon from the
  // command line.
  struct Case {
    const char* folder;   // where the session file lies
    const char* logFolder;
  };
  const Case cases[] = {{"database_jobs", "logs"}, {"server", "logs"}, {"jobs", "Database Server logs"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    TLoadRun run;
    run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
    std::filesystem::create_directory(run.Dir.File(c.folder));
    std::filesystem::create_directory(run.Dir.File(c.logFolder));
    const std::string session = run.Session(std::string(c.folder) + "/load.xlf", BadRowsKeys());
    TRunResult r = RunTallowin({"session=" + session, "logfile=" + run.Dir.File(c.logFolder) + "/run.log"}, run.Home);
    EXPECT_EQ(r.ExitStatus, 0) << r.Err;
    EXPECT_EQ(run.Query("SELECT count(*) FROM t"), (TRows{{"4"}}));
  }
  // A logon parameter by name: the command line's database, not the session's.
  TLoadRun run, other;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
  other.Exec("CREATE TABLE t (id TEXT, code TEXT);");
  TRunResult r = run.Run({"session=" + run.Session("load.xlf", BadRowsKeys()), "Database=" + other.Db});
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT count(*) FROM t"), (TRows{{"0"}}));
  EXPECT_EQ(other.Query("SELECT count(*) FROM t"), (TRows{{"4"}}));
}

TEST(CommandLine, BlankLinesOfAWorkspaceNameNoSessionAndBlanksAroundAPathAreNoPartOfIt) {
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
  const std::string a = run.Session("a.xlf", BadRowsKeys()), b = run.Session("b.xlf", BadRowsKeys());
  const std::string layouts[] = {
      a + "\r\n\r\n" + b + "\r\n\r\n",      // an empty line between and a trailing one
      a + "\n   \n" + b + "\n \t \n",       // lines of blanks only
      "\r\n" + a + "\r\n" + b,              // a leading one, no line end at the end
      a + " \r\n\t" + b + "\t \n",          // blanks and tabs around the paths
  };
  int expected = 0;
  for (const std::string& text : layouts) {
    SCOPED_TRACE(text);
    WriteFileText(run.Dir.File("list.txt"), text);
    TRunResult r = run.Run({"workspace=" + run.Dir.File("list.txt"), "session=" + a});
    expected += 8;
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(run.Query("SELECT count(*) FROM t"), (TRows{{std::to_string(expected)}}));
  }
}

TEST(CommandLine, ASessionsTargetKindIsTheRunsUnlessTheCommandLineNamesOne) {
  // config.ini names Oracle (no driver here); the session's [TargetDB]
  // names SQLite and is the run's kind. dest_dbtype= names the kind over
  // both; a logon section of another kind is then refused.
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
  WriteFileText(run.Home + "/config.ini", "[DBImport]\r\nTargetDBType=Oracle\r\n");
  const std::string session = run.Session("load.xlf", BadRowsKeys());
  TRunResult r = run.Run({"session=" + session});
  EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
  EXPECT_EQ(run.Query("SELECT count(*) FROM t"), (TRows{{"4"}}));

  r = run.Run({"session=" + session, "dest_dbtype=PostgreSQL"});
  EXPECT_EQ(r.ExitStatus, 1) << r.Err << run.Log();
  EXPECT_EQ(r.Err, "tallowin: The section [TargetDB] of " + session +
                       " is a logon to SQLite, but the target of this run is PostgreSQL (dest_dbtype=): give the "
                       "PostgreSQL logon on the command line.\n");
  EXPECT_EQ(run.Query("SELECT count(*) FROM t"), (TRows{{"4"}}));
}

TEST(CommandLine, ALogonMeantForADatabaseServerLeavesNoSQLiteFileBehind) {
  // A server's database name must not become an empty SQLite file in the
  // folder the program runs in: a PostgreSQL section under dest_dbtype=SQLite,
  // server= on an SQLite target; and the section's own kind tried for real
  // (no server listens on port 1) fails naming the database.
  const std::string name = "tallowin_stray_" + std::to_string(::getpid());
  const std::filesystem::path stray = std::filesystem::current_path() / name;
  struct Case {
    const char* what;
    std::vector<std::string> args;  // besides logfile=
    std::string err;                // the start of stderr
  };
  TLoadRun run;
  const std::string head = "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\n" + BadRowsKeys();
  const std::string server = run.Dir.File("server.xlf"), bare = run.Dir.File("bare.xlf");
  WriteFileText(server, head + "\r\n[TargetDB]\r\nDBType=PostgreSQL\r\nServer=127.0.0.1\r\nPort=1\r\nDatabase=" + name +
                            "\r\nUsername=loader\r\n");
  WriteFileText(bare, head);
  const Case cases[] = {
      {"a server's section under dest_dbtype=SQLite", {"session=" + server, "dest_dbtype=SQLite"},
       "tallowin: The section [TargetDB] of " + server + " is a logon to PostgreSQL, but the target of this run is SQLite"},
      {"server= on an SQLite target", {"session=" + bare, "server=localhost", "database=" + name},
       "tallowin: server= names a database server, but the target of this run is SQLite, whose database= is a file"},
      {"the section's own kind", {"session=" + server}, "tallowin: Can not via ini login database " + name + ". "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    TRunResult r = run.Run(args);
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << run.Log();
    EXPECT_EQ(r.Err.rfind(c.err, 0), 0u) << r.Err;
    EXPECT_FALSE(std::filesystem::exists(stray)) << stray;
    std::filesystem::remove(stray);
  }
}

TEST(CommandLine, WithoutALogonTheMessageSaysWhereToGiveOne) {
  TLoadRun run;
  const std::string bare = run.Dir.File("bare.xlf");
  WriteFileText(bare, "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\n" + BadRowsKeys());
  WriteFileText(run.Dir.File("list.txt"), bare + "\n");
  const std::string start =
      "tallowin: Can not logon Target DB, no cmd params, no ini values. The SQLite logon is given on the command "
      "line: database= (the database file); or in a section [TargetDB] of the session file";
  struct Case {
    std::vector<std::string> args;
    std::string rest;
  };
  const Case cases[] = {
      {{"session=" + bare}, " " + bare + ", which has none (the window's \"Save & Make Batch File\" writes one).\n"},
      {{"session=" + run.Dir.File("missing.xlf")},
       ", but the session file " + run.Dir.File("missing.xlf") + " does not exist.\n"},
      {{"workspace=" + run.Dir.File("list.txt")},
       " named by session= (the window's \"Save & Make Batch File\" writes one).\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    TRunResult r = run.Run(c.args);
    EXPECT_EQ(r.ExitStatus, 1);
    EXPECT_EQ(r.Err, start + c.rest);
  }
}

TEST(CommandLine, ASessionKeyOfAFewWordsTakesThemInAnyLetterCaseAndRefusesAnyOtherValue) {
  // A hand-written session names its load type by the word the window
  // shows, in any letter case, or by its number.
  {
    TLoadRun run;
    run.Exec("CREATE TABLE t (id TEXT UNIQUE, code TEXT); INSERT INTO t VALUES ('1','old'),('9','keep');");
    TRunResult r = run.Run({"session=" + run.Session("load.xlf", "SourceFile=" + ProductData("badrows.xlsx") +
                                                                     "\r\nSheet=Data\r\nHeader=Yes\r\nDestTable=t\r\n"
                                                                     "LoadType=upsert\r\nUpdateKey=id\r\n"
                                                                     "DestFields=id***|code***\r\n")});
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
    EXPECT_EQ(run.Query("SELECT id, code FROM t ORDER BY id"),
              (TRows{{"1", "dup"}, {"2", "b"}, {"3", "c"}, {"9", "keep"}}));
  }
  // Any other value of such a key fails the session before a row is
  // written, naming the key, the value and what the key takes.
  struct Case {
    const char* line;
    const char* refusal;
    bool folder = false;
  };
  const Case cases[] = {
      {"LoadType=x", "Unknown value \"x\" of the session key \"LoadType\". The accepted values are: Append, Replace, "
                     "Update, Upsert (in any letter case), or 0, 1, 2, 3."},
      {"LoadType=", "Unknown value \"\" of the session key \"LoadType\"."},
      {"LoadType=-1", "Unknown value \"-1\" of the session key \"LoadType\"."},
      {"LoadType=4", "Unknown value \"4\" of the session key \"LoadType\"."},
      {"LoadType=Upsert please", "Unknown value \"Upsert please\" of the session key \"LoadType\"."},
      {"Header=ja", "Unknown value \"ja\" of the session key \"Header\". The accepted values are: 1 or 0, True or "
                    "False, Yes or No (in any letter case)."},
      {"MapColumns=sure", "Unknown value \"sure\" of the session key \"MapColumns\"."},
      {"SaveTo=Table", "Unknown value \"Table\" of the session key \"SaveTo\". The accepted values are: Database "
                       "Table, SQL File (in any letter case)."},
      {"SaveToSql=x", "Unknown value \"x\" of the session key \"SaveToSql\"."},
      {"SqlToSqlEncoding=utf8", "Unknown value \"utf8\" of the session key \"SqlToSqlEncoding\"."},
      {"LoadRowsType=Some", "Unknown value \"Some\" of the session key \"LoadRowsType\". The accepted values are: "
                            "All, Part (in any letter case)."},
      {"SourceStoreType=Web", "Unknown value \"Web\" of the session key \"SourceStoreType\"."},
      {"Recursive=deep", "Unknown value \"deep\" of the session key \"Recursive\".", true},
      {"MoveFiles=later", "Unknown value \"later\" of the session key \"MoveFiles\".", true},
      {"Columns=1|0", "Unknown value \"1|0\" of the session key \"Columns\". The accepted values are: column numbers "
                      "from 1 on, joined by \"|\"."},
      {"Columns=1|-1", "Unknown value \"1|-1\" of the session key \"Columns\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TLoadRun run;
    run.Exec("CREATE TABLE t (id TEXT, code TEXT); INSERT INTO t VALUES ('1','old');");
    // The case's line stands in for the key's usual one.
    const std::string key = std::string(c.line).substr(0, std::string(c.line).find('='));
    std::string keys;
    for (std::string line : {"Header=1", "LoadType=0", "DestTable=t", "DestFields=id***|code***"})
      if (line.substr(0, line.find('=')) != key) keys += line + "\r\n";
    keys += std::string(c.line) + "\r\n";
    const std::string session = BadRowsSession(run, c.folder, keys);
    TRunResult r = run.Run({"session=" + session});
    EXPECT_EQ(r.ExitStatus, 1) << r.Err << run.Log();
    EXPECT_NE(r.Err.find(c.refusal), std::string::npos) << r.Err;
    EXPECT_NE(run.Log().find(c.refusal), std::string::npos) << run.Log();
    EXPECT_EQ(run.Query("SELECT id, code FROM t"), (TRows{{"1", "old"}}));
  }
}

TEST(CommandLine, AKeyThatWouldRunAsSomethingElseFailsTheSessionBeforeAnythingIsWritten) {
  // Values that once ran as a default or as another load without a word:
  // each fails the session, one workbook's and a folder's, naming the key
  // and what it takes; a Replace deletes no row and no script is begun.
  struct Case {
    std::string lines;   // besides the session's usual keys
    std::string config;  // config.ini's [DBImport] lines besides the target kind
    std::string refusal;
  };
  const std::string accepted = ". The accepted values are: a whole number from 0 on (0 for no limit).";
  const std::string noScript = "The session key \"SaveTo\" is \"SQL File\" but the key \"SaveToSqlFile\", the SQL "
                               "script to write, is missing or empty: set SaveToSqlFile, or SaveTo=Database Table to "
                               "load into the database.";
  const std::string noRows = "The session key \"LoadRowsType\" is \"Part\" but the key \"LoadRows\", the number of "
                             "rows to load, is missing: set LoadRows, or LoadRowsType=All to load every row.";
  const std::string errors = "Unknown value \"%s\" of the session key \"ErrorsToAllow\"" + accepted;
  const auto errorsText = [&](const std::string& value) { return ReplaceAll(errors, "%s", value); };
  const std::string rows = " of the session key \"LoadRows\". The accepted values are: a whole number from 0 on.";
  const std::string config = "\" of the key \"DecimalSeparator\" in the section [DBImport] of ";
  const std::vector<Case> cases = {
      {"ErrorsToAllow=abc", "", errorsText("abc")},
      {"ErrorsToAllow=-1", "", errorsText("-1")},
      {"ErrorsToAllow=5.5", "", errorsText("5.5")},
      {"ErrorsToAllow=", "", errorsText("")},
      {"ErrorsToAllow=99999999999", "", errorsText("99999999999")},
      {"LoadRowsType=Part\r\nSkipRows=1", "", noRows},
      {"LoadRowsType=part", "", noRows},
      {"LoadRowsType=Part\r\nLoadRows=ten", "", "Unknown value \"ten\"" + rows},
      {"LoadRowsType=All\r\nSkipRows=-2", "", "Unknown value \"-2\" of the session key \"SkipRows\"."},
      {"SaveTo=SQL File", "", noScript},
      {"SaveTo=sql file\r\nSaveToSqlFile= ", "", noScript},
      {"SaveToSql=1", "", noScript},
      {"", "DecimalSeparator=comma", ("Unknown value \"comma" + config)},
      {"", "DecimalSeparator=;", ("Unknown value \";" + config)},
      {"DecimalSeparator=,", "DecimalSeparator=..", ("Unknown value \".." + config)},
  };
  for (const Case& c : cases) {
    for (const bool folder : {false, true}) {
      SCOPED_TRACE(c.lines + c.config + (folder ? " (folder)" : ""));
      TLoadRun run;
      run.Exec("CREATE TABLE t (id TEXT, code TEXT); INSERT INTO t VALUES ('1','old');");
      WriteFileText(run.Home + "/config.ini", "[DBImport]\r\nTargetDBType=SQLite\r\n" + c.config + "\r\n");
      const std::string keys = "Header=1\r\nLoadType=Replace\r\nDestTable=t\r\nDestFields=id***|code***\r\n" +
                               c.lines + "\r\n";
      const std::string session = BadRowsSession(run, folder, keys);
      std::string refusal = c.refusal;
      // config.ini is named by its whole path.
      if (!c.config.empty()) refusal += run.Home + "/config.ini. The accepted values are: \".\" or \",\".";
      TRunResult r = run.Run({"session=" + session});
      EXPECT_EQ(r.ExitStatus, 1) << r.Err << run.Log();
      EXPECT_NE(r.Err.find(refusal), std::string::npos) << r.Err;
      EXPECT_NE(run.Log().find(refusal), std::string::npos) << run.Log();
      EXPECT_EQ(run.Query("SELECT id, code FROM t"), (TRows{{"1", "old"}}));
    }
  }
}

TEST(CommandLine, ASessionNamedRelativeToTheRunsFolderIsRememberedByItsWholePath) {
  // The window opens the recent sessions from wherever it starts: a session
  // run as "session=load.xlf" from its own folder is listed by its whole
  // path, and once however it was named.
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
  const std::string session = run.Session("load.xlf", BadRowsKeys());
  const std::string folder = std::filesystem::path(session).parent_path().string();
  for (const std::string& named : std::vector<std::string>{"load.xlf", "./load.xlf", session}) {
    SCOPED_TRACE(named);
    TRunResult r = RunProgram("/bin/sh", {"-c", "cd \"$0\" && exec \"$1\" session=\"$2\"", folder, TALLOWIN_EXE, named},
                              {"TALLOWIN_HOME=" + run.Home}, run.Dir);
    EXPECT_EQ(r.ExitStatus, 0) << r.Err;
    EXPECT_EQ(ReadFileText(run.Home + "/saved_tasks.txt"), session + "\r\n");
  }
}

TEST(CommandLine, TheFirstRunOfANewUserMakesThePerUserFolderAndARecentListThatCannotBeWrittenFailsNoLoad) {
  // No per-user folder yet (TALLOWIN_HOME naming a new folder, a new
  // account's empty home): the command line makes it and loads. Where the
  // list of recent sessions cannot be written (a folder stands in the
  // file's place), the load goes on and its log warns.
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
  const std::string session = run.Session("load.xlf", BadRowsKeys());
  const std::string emptyHome = run.Dir.File("account");
  std::filesystem::create_directory(emptyHome);
  const std::string blocked = run.Dir.File("blocked");
  std::filesystem::create_directories(blocked + "/saved_tasks.txt");
  struct Case {
    const char* what;
    std::string home;                // TALLOWIN_HOME
    std::vector<std::string> env;
    std::string folder;              // the per-user folder the run takes
    bool warns;
  };
  const Case cases[] = {
      {"a new TALLOWIN_HOME", run.Dir.File("new/tallowin"), {}, run.Dir.File("new/tallowin"), false},
      {"an empty home", "", {"HOME=" + emptyHome, "XDG_DATA_HOME="}, emptyHome + "/.local/share/tallowin", false},
      {"a folder for the recent list", blocked, {}, blocked, true},
  };
  int rows = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(run.Dir.File("run.log"));
    TRunResult r = RunTallowin({"session=" + session, "logfile=" + run.Dir.File("run.log")}, c.home, c.env);
    EXPECT_EQ(r.ExitStatus, 0) << r.Err << run.Log();
    rows += 4;
    EXPECT_EQ(run.Query("SELECT count(*) FROM t"), (TRows{{std::to_string(rows)}}));
    EXPECT_TRUE(std::filesystem::is_directory(c.folder)) << c.folder;
    EXPECT_EQ(std::filesystem::is_regular_file(c.folder + "/saved_tasks.txt"), !c.warns);
    const std::string warning = "Warning: the list of recent sessions cannot be written: Cannot write the file \"" +
                                c.folder + "/saved_tasks.txt\"";
    EXPECT_EQ(run.Log().find(warning) != std::string::npos, c.warns) << run.Log();
  }
}
