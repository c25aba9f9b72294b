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

#include "product/ProgramRun.h"
#include "support/TempDir.h"
#include "support/TestLocale.h"


TEST(Program, WithoutArgumentsAsksForTheWindowAndWithoutALogonFails) {
  struct Case { std::vector<std::string> args; const char* err; };
  const Case cases[] = {
#ifdef TALLOWIN_WITH_UI
      {{}, "tallowin: The window needs a display: DISPLAY is not set. Run with name=value parameters to load without "
           "the window.\n"},
#else
      {{}, "tallowin: this build has no window; run with name=value parameters, or build the window: "
           "./scripts/install-deps && make (it needs Qt 6; cmake -DTALLOWIN_UI=ON).\n"},
#endif
      {{"session=load.xlf", "password=secret"},
       "tallowin: Can not logon Target DB, no cmd params, no ini values. The Oracle logon is given on the command "
       "line: server=, port=, database=, username= and password=; or in a section [TargetDB] of the session file, "
       "but the session file load.xlf does not exist.\n"},
  };
  for (const auto& c : cases) {
    TempDir home("tallowin-program-home");
    // No display, so that a window build says why it cannot open one.
    TRunResult r = RunTallowin(c.args, home.Path(), {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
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
    // No display, so that a window build says why it cannot open one.
    TRunResult r = RunTallowin(c.args, home.Path(), {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
    EXPECT_EQ(r.ExitStatus, 1) << c.kind;
    EXPECT_EQ(r.Err, std::string("tallowin: Unknown target database type \"") + c.kind +
                         "\". The accepted types are: Oracle, SQL Server, MySQL, PostgreSQL, SQLite, DB2, DBF, "
                         "Access, Redshift, ODBC, Azure SQL.\n");
  }
  TempDir home("tallowin-program-home");
  TRunResult known = RunTallowin({"session=a.xlf", "dest_dbtype=PG"}, home.Path());
  EXPECT_EQ(known.Err.find("Unknown target"), std::string::npos) << known.Err;
}

#ifdef TALLOWIN_WITH_UI
TEST(Program, WithoutItsWindowBesideItTheProgramSaysWhereTheWindowIs) {
  // The program alone in a folder of its own (linked where it can be, else copied).
  TempDir folder("tallowin-alone");
  const std::string alone = folder.File("tallowin");
  std::error_code ec;
  std::filesystem::create_hard_link(TALLOWIN_EXE, alone, ec);
  if (ec) std::filesystem::copy_file(TALLOWIN_EXE, alone);
  TempDir home("tallowin-program-home"), scratch("tallowin-scratch");
  TRunResult r = RunProgram(alone, {}, {"TALLOWIN_HOME=" + home.Path()}, scratch);
  EXPECT_EQ(r.ExitStatus, 1);
  EXPECT_EQ(r.Err, "tallowin: the window is the program " + folder.File("tallowin-window") +
                       ", which cannot be started: No such file or directory. It is built beside this one: "
                       "./scripts/install-deps && make (it needs Qt 6).\n");
}
#endif
