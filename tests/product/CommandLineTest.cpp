// The command line as a user and a scheduler meet it: what it accepts, where
// the logon comes from, and how a workspace file is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "product/LoadRun.h"

namespace {
// A session of badrows.xlsx (4 rows) appended to table t.
std::string BadRowsKeys() {
  return "SourceFile=" + ProductData("badrows.xlsx") +
         "\r\nSheet=Data\r\nHeader=1\r\nDestTable=t\r\nLoadType=0\r\nDestFields=id***|code***\r\n";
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

TEST(CommandLine, BlankLinesOfAWorkspaceNameNoSession) {
  TLoadRun run;
  run.Exec("CREATE TABLE t (id TEXT, code TEXT);");
  const std::string a = run.Session("a.xlf", BadRowsKeys()), b = run.Session("b.xlf", BadRowsKeys());
  const std::string layouts[] = {
      a + "\r\n\r\n" + b + "\r\n\r\n",      // an empty line between and a trailing one
      a + "\n   \n" + b + "\n \t \n",       // lines of blanks only
      "\r\n" + a + "\r\n" + b,              // a leading one, no line end at the end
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
