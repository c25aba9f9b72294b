// The built program itself, run as a user runs it, in a private per-user folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "support/TempDir.h"
#include "support/TestLocale.h"

extern char** environ;

namespace {
struct TRunResult {
  int ExitStatus = -1;  // -1 when the program did not start or exit normally
  std::string Out;
  std::string Err;
};

// Runs the program (searched on PATH when it has no slash) with this
// process's environment, each "NAME=value" of env replacing that variable.
TRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, const TempDir& scratch) {
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    std::string var = *e;
    bool replaced = false;
    for (const auto& o : env) replaced |= var.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0;
    if (!replaced) envStore.push_back(var);
  }
  envStore.insert(envStore.end(), env.begin(), env.end());
  std::vector<std::string> argStore{program};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : argStore) argv.push_back(a.data());
  for (auto& e : envStore) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  const std::string outFile = scratch.File("stdout.txt"), errFile = scratch.File("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  TRunResult result;
  if (rc != 0) {
    result.Err = "cannot start " + program + ": " + std::strerror(rc);
    return result;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.ExitStatus = WEXITSTATUS(status);
  result.Out = ReadFileText(outFile);
  result.Err = ReadFileText(errFile);
  return result;
}

TRunResult RunTallowin(const std::vector<std::string>& args, const std::string& home,
                       std::vector<std::string> env = {}) {
  TempDir scratch("tallowin-program-out");
  env.push_back("TALLOWIN_HOME=" + home);
  return RunProgram(TALLOWIN_EXE, args, env, scratch);
}
}  // namespace

TEST(Program, RunsWithAndWithoutArgumentsAndEndsWithFailureForNow) {
  struct Case { std::vector<std::string> args; const char* err; };
  const Case cases[] = {
      {{}, "tallowin: the window is not available in this build yet; run with name=value parameters.\n"},
      {{"session=load.xlf", "password=secret"},
       "tallowin: the command-line run of sessions is not available in this build yet "
       "(arguments: session=load.xlf password=******)\n"},
  };
  for (const auto& c : cases) {
    TempDir home("tallowin-program-home");
    TRunResult r = RunTallowin(c.args, home.Path());
    std::string what = c.args.empty() ? "no arguments" : c.args.front();
    EXPECT_EQ(r.ExitStatus, 1) << what << "\n" << r.Err;
    EXPECT_EQ(r.Err, c.err) << what;
    EXPECT_EQ(r.Out, "") << what;
  }
}

TEST(Program, SystemMessagesStayEnglishUnderAnotherLanguage) {
  // A German locale built for this test alone; the system has only C.
  TempDir locales("tallowin-locales"), scratch("tallowin-scratch");
  if (!BuildTestLocale("de_DE", locales.Path())) GTEST_SKIP() << "cannot build a German locale here";

  // A folder where config.ini should be: reading it fails with a system message.
  TempDir home("tallowin-program-home");
  std::filesystem::create_directory(home.File("config.ini"));
  // glibc's setlocale keeps the list it splits LOCPATH into (a leak report
  // under the sanitizers); only this run sets LOCPATH.
  WriteFileText(scratch.File("lsan.supp"), "leak:__argz_add_sep\n");
  TRunResult r = RunTallowin({"session=load.xlf"}, home.Path(),
                             {"LOCPATH=" + locales.Path(), "LC_ALL=de_DE.UTF-8", "LANGUAGE=de",
                              "LSAN_OPTIONS=print_suppressions=0:suppressions=" + scratch.File("lsan.supp")});
  EXPECT_EQ(r.ExitStatus, 1);
  EXPECT_EQ(r.Err, "tallowin: Cannot read the file \"" + home.File("config.ini") + "\": Is a directory\n");
}

TEST(Program, AnUnknownTargetKindIsRefusedAtStart) {
  // A typo in config.ini or in dest_dbtype ends the run at once, naming the
  // kinds that are accepted; a known kind starts (and ends as any run does now).
  struct Case {
    std::vector<std::string> args;
    const char* config;
    const char* kind;
  };
  const Case cases[] = {
      {{"session=a.xlf", "dest_dbtype=Oracel"}, "", "Oracel"},
      {{"session=a.xlf"}, "[DBImport]\nTargetDBType=Postgre\n", "Postgre"},
      {{}, "[DBImport]\nTargetDBType=sqlite3\n", "sqlite3"},
  };
  for (const auto& c : cases) {
    TempDir home("tallowin-program-home");
    if (*c.config) WriteFileText(home.File("config.ini"), c.config);
    TRunResult r = RunTallowin(c.args, home.Path());
    EXPECT_EQ(r.ExitStatus, 1) << c.kind;
    EXPECT_EQ(r.Err, std::string("tallowin: Unknown target database type \"") + c.kind +
                         "\". The accepted types are: Oracle, SQL Server, MySQL, PostgreSQL, SQLite, DB2, DBF, "
                         "Access, Redshift, ODBC, Azure SQL.\n");
  }
  TempDir home("tallowin-program-home");
  TRunResult known = RunTallowin({"session=a.xlf", "dest_dbtype=PG"}, home.Path());
  EXPECT_EQ(known.Err.find("Unknown target"), std::string::npos) << known.Err;
}
