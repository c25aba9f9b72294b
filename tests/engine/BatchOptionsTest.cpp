// The batch file: names made from the session file, the checks, and a
// script whose every path reaches the program as one argument, whatever
// the path holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "app/FileUtils.h"
#include "app/ProcessRunner.h"
#include "app/SysUtils.h"
#include "engine/BatchOptions.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

// Each case gives a session path and the log and script names expected from it. Only the extension
// at the end of the last path component is swapped, so a folder named a.xlf.d and a doubled
// .xlf.xlf keep their inner text. A name with no extension gets the new one appended. The third
// column shows that BatchFileExt is ".sh".
TEST(BatchOptions, DefaultNamesReplaceTheExtensionAtTheEndOnly) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"/s/orders.xlf", "/s/orders.log", "/s/orders.sh"},
      // A folder holding the extension keeps its name.
      {"/d/a.xlf.d/b.xlf", "/d/a.xlf.d/b.log", "/d/a.xlf.d/b.sh"},
      {"/d/orders.xlf.xlf", "/d/orders.xlf.log", "/d/orders.xlf.sh"},
      {"/d.x/noext", "/d.x/noext.log", "/d.x/noext.sh"},
  };
  for (const auto& [session, log, batch] : cases) {
    // Streaming the session path into the failure message names the case that failed.
    EXPECT_EQ(ReplaceSessionExt(session, ".log"), log) << session;
    EXPECT_EQ(ReplaceSessionExt(session, BatchFileExt), batch) << session;
  }
}

// Inside single quotes the shell expands nothing, so only the quote itself needs care. It closes
// the quoted run, adds an escaped quote and reopens: it's becomes 'it'\''s'. The empty string
// still becomes '', so it stays one empty argument instead of vanishing.
TEST(BatchOptions, ShellQuotingKeepsEveryCharacterLiteral) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "'plain'"},
      {"a b", "'a b'"},
      {"it's", "'it'\\''s'"},
      {"$(rm -rf x) `id` \"q\" \\", "'$(rm -rf x) `id` \"q\" \\'"},
      {"", "''"},
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(ShellQuote(text), quoted) << text;
}

// The cases fill one more field each time. Check must name the first empty field in the order
// session, log, batch. It must return true with an empty ErrorText only when all three are set.
TEST(BatchOptions, TheChecksNameTheFirstMissingFile) {
  TBatchOptions options;
  // The default kind "session" becomes the argument name the script passes (session=...), as the
  // script test further down shows.
  EXPECT_EQ(options.Kind, "session");
  const std::vector<std::tuple<std::string, std::string, std::string, std::string>> cases = {
      {"", "", "", "Please enter sessoin file name."},
      {"s.xlf", "", "", "Please enter log file name."},
      {"s.xlf", "s.log", "", "Please enter batch file name."},
      {"s.xlf", "s.log", "s.sh", ""},
  };
  for (const auto& [session, log, batch, message] : cases) {
    options.SessionFile = session;
    options.LogFile = log;
    options.BatchFile = batch;
    // ErrorText is cleared each round so that a message left from the previous case cannot satisfy
    // the check.
    options.ErrorText.clear();
    EXPECT_EQ(options.Check(), message.empty());
    EXPECT_EQ(options.ErrorText, message);
  }
}

// The script first changes to the program's folder and exits with status 1 if that fails. It then
// execs the program, so the program's exit status becomes the script's. The kind is written
// unquoted before "=", so a kind that is not a plain word must be refused, which the EXPECT_THROW
// checks.
TEST(BatchOptions, TheScriptIsAShellScriptWithoutADriveLine) {
  EXPECT_EQ(BatchFileText("/opt/tw/tallowin", "task", "/s/a b.xlt", "/s/it's.log"),
            "#!/bin/sh\n"
            "cd '/opt/tw' || exit 1\n"
            "exec '/opt/tw/tallowin' task='/s/a b.xlt' logfile='/s/it'\\''s.log'\n");
  EXPECT_THROW(BatchFileText("/opt/tw/tallowin", "session; rm x", "/s/a", "/s/b"), Exception);
}

// The folder name holds a single quote, command substitutions, backquotes and double quotes. The
// fake program prints each argument on its own line and then the working directory. Any splitting
// or expansion would show as extra or changed lines, and a substitution that ran would leave a
// marker file behind.
TEST(BatchOptions, TheWrittenScriptHandsEachPathOverAsOneArgument) {
  TempDir dir("tallowin-batch");
  // A folder whose name would run commands if any line of the script read it.
  std::string folder = dir.File("it's $(touch pwned) `touch pwned2` \"q\" dir");
  fs::create_directories(folder);
  // The "program" writes its arguments one per line.
  std::string program = folder + "/prog";
  std::string argsFile = dir.File("args.txt");
  // The args file path is quoted too, so the fake program's own redirection takes it as one word.
  SaveFileText(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + ShellQuote(argsFile) +
                            "\npwd >> " + ShellQuote(argsFile) + "\n");
  fs::permissions(program, fs::perms::owner_all);
  TBatchOptions options;
  options.ProgramFile = program;
  options.SessionFile = folder + "/my session.xlf";
  options.LogFile = folder + "/my session.log";
  options.BatchFile = folder + "/my session.sh";
  // A file already at the script path must be overwritten, and Write must leave the result
  // executable by its owner, which the stat check below confirms.
  SaveFileText(options.BatchFile, "old");
  ASSERT_TRUE(options.Check());
  options.Write();
  struct stat st {};
  ASSERT_EQ(::stat(options.BatchFile.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IXUSR, 0u);

  // Running the script directly depends on its #!/bin/sh line and the owner-execute bit. The
  // expected lines are session=<path>, logfile=<path> and then pwd's output, which proves the cd
  // reached the odd folder.
  TProgramResult run = RunProgramAndWait(options.BatchFile, {});
  ASSERT_TRUE(run.Started) << run.Error;
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_EQ(LoadFileText(argsFile),
            "session=" + options.SessionFile + "\nlogfile=" + options.LogFile + "\n" + folder + "\n");
  // Both the temp root and the odd folder are checked, since a substitution would create its
  // marker in whichever directory was current when it ran.
  for (const std::string& where : {dir.Path(), folder})
    for (const char* marker : {"pwned", "pwned2"}) EXPECT_FALSE(fs::exists(where + "/" + marker)) << where;
}

// The script must carry the TALLOWIN_HOME it was written with, but a value in the caller's
// environment must win. /usr/bin/env first runs the script with the variable removed (-u); the
// fake program must then see the absolute, normalized form of this test's own value. The second
// run sets the variable to /elsewhere, which must pass through unchanged.
TEST(BatchOptions, TheScriptRunsWithThePerUserFolderItWasMadeWithUnlessTheCallerNamesOne) {
  // The test main gives every test program a per-user folder of its own.
  const char* home = std::getenv("TALLOWIN_HOME");
  // Without a non-empty value the first case would have nothing to compare against.
  ASSERT_TRUE(home && *home);
  TempDir dir("tallowin-batch");
  std::string program = dir.File("prog");
  std::string seen = dir.File("home.txt");
  SaveFileText(program, "#!/bin/sh\nprintf '%s' \"$TALLOWIN_HOME\" > " + ShellQuote(seen) + "\n");
  fs::permissions(program, fs::perms::owner_all);
  TBatchOptions options;
  options.ProgramFile = program;
  options.SessionFile = dir.File("s.xlf");
  options.LogFile = dir.File("s.log");
  options.BatchFile = dir.File("s.sh");
  options.Write();
  struct Case { std::vector<std::string> env; std::string home; };
  for (const Case& c : {Case{{"-u", "TALLOWIN_HOME"}, fs::absolute(home).lexically_normal().string()},
                        Case{{"TALLOWIN_HOME=/elsewhere"}, "/elsewhere"}}) {
    std::vector<std::string> args = c.env;
    args.push_back(options.BatchFile);
    TProgramResult run = RunProgramAndWait("/usr/bin/env", args);
    ASSERT_TRUE(run.Started) << run.Error;
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_EQ(LoadFileText(seen), c.home);
  }
}

// Write does not create the script's folder; a path under a folder that does not exist raises
// EInOutError.
TEST(BatchOptions, AScriptInAMissingFolderFails) {
  TempDir dir("tallowin-batch");
  TBatchOptions options;
  options.ProgramFile = "/bin/true";
  options.SessionFile = dir.File("s.xlf");
  options.LogFile = dir.File("s.log");
  options.BatchFile = dir.File("missing/s.sh");
  EXPECT_THROW(options.Write(), EInOutError);
}

// While Kind is "session", a workbook named as the session file is refused, and the message says
// the file stays as it is. The existing session file and a file that does not exist yet both pass.
TEST(BatchOptions, ASessionFileThatHoldsNoSessionIsRefusedForTheLogonsWrittenIntoIt) {
  TempDir dir("tallowin-batch");
  const std::string workbook = dir.File("orders.xlsx"), session = dir.File("orders.xlf");
  WriteFileText(workbook, std::string("PK\x03\x04", 4) + std::string(40, '\0'));
  WriteFileText(session, "[Load]\r\nConvertType=ExcelToTable\r\n");
  TBatchOptions options;
  options.LogFile = dir.File("orders.log");
  options.BatchFile = dir.File("orders.sh");
  options.SessionFile = workbook;
  EXPECT_FALSE(options.Check());
  EXPECT_EQ(options.ErrorText, "\"" + workbook + "\" is not a session file, so the session is not saved into it; the "
                               "file stays as it is. Please choose another file.");
  // A task file is no session: its own kind is not checked here.
  options.Kind = "task";
  EXPECT_TRUE(options.Check());
  options.Kind = "session";
  for (const std::string& fine : {session, dir.File("new.xlf")}) {
    options.SessionFile = fine;
    EXPECT_TRUE(options.Check()) << fine << ": " << options.ErrorText;
  }
}

// CommandLineProgramOf maps a program whose name ends in "-window" to the same name without that
// ending, but only when that file exists beside it; otherwise the program is kept. Each fake
// program writes the name it was started under, so running the written script shows which one the
// script actually started.
TEST(BatchOptions, TheWindowsBatchFileStartsTheCommandLineProgramBesideIt) {
  // The window is a program of its own beside the command line's: a
  // scheduled run of its batch file needs no window libraries. A program
  // named so without the command line's beside it is started itself.
  TempDir dir("tallowin-batch");
  const std::string started = dir.File("started.txt");
  for (const char* name : {"tallowin", "tallowin-window", "alone-window"}) {
    // basename of $0 is the name the fake program was started as.
    SaveFileText(dir.File(name), "#!/bin/sh\nprintf '%s' \"$(basename \"$0\")\" > " + ShellQuote(started) + "\n");
    fs::permissions(dir.File(name), fs::perms::owner_all);
  }
  struct TCase {
    const char* Program;
    const char* Started;
  };
  for (const TCase& c : {TCase{"tallowin-window", "tallowin"}, TCase{"tallowin", "tallowin"},
                         TCase{"alone-window", "alone-window"}}) {
    SCOPED_TRACE(c.Program);
    EXPECT_EQ(CommandLineProgramOf(dir.File(c.Program)), dir.File(c.Started));
    TBatchOptions options;
    options.ProgramFile = dir.File(c.Program);
    options.SessionFile = dir.File("s.xlf");
    options.LogFile = dir.File("s.log");
    options.BatchFile = dir.File("s.sh");
    options.Write();
    TProgramResult run = RunProgramAndWait(options.BatchFile, {});
    ASSERT_TRUE(run.Started) << run.Error;
    EXPECT_EQ(LoadFileText(started), c.Started);
  }
  // A name that is only "-window" has nothing left before the ending and stays as it is.
  EXPECT_EQ(CommandLineProgramOf("/opt/tw/-window"), "/opt/tw/-window");
}
