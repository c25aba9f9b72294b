/*
 * Checks and writes the shell script that runs a saved session. Check refuses missing file names.
 * Write picks the program to start, preferring a command-line program over the window one. It then
 * builds the text with BatchFileText and adds execute permission. BatchFileText makes each path
 * absolute and shell-quotes it, so the script runs the same from any working directory.
 */
#include "engine/BatchOptions.h"

#include <cstdlib>
#include <filesystem>

#include "app/FileUtils.h"
#include "app/SysUtils.h"
#include "engine/OutputFileKinds.h"

namespace fs = std::filesystem;

namespace {
// Falls back to the name as given when it cannot be made absolute; lexically_normal drops "." and
// ".." parts without touching the disk.
std::string AbsolutePath(const std::string& name) {
  std::error_code ec;
  fs::path path = fs::absolute(name, ec);
  return ec ? name : path.lexically_normal().string();
}
}  // namespace

TBatchOptions::TBatchOptions() : Kind("session") {}

bool TBatchOptions::Check() {
  if (SessionFile.empty()) {
    ErrorText = "Please enter sessoin file name.";
    return false;
  }
  if (LogFile.empty()) {
    ErrorText = "Please enter log file name.";
    return false;
  }
  if (BatchFile.empty()) {
    ErrorText = "Please enter batch file name.";
    return false;
  }
  // The logons are written into the session file: it must be one.
  if (Kind == "session") {
    ErrorText = SessionFileRefusal(SessionFile);
    if (!ErrorText.empty()) return false;
  }
  return true;
}

void TBatchOptions::Write() {
  // An empty ProgramFile means the running program; an empty result, as when /proc/self/exe cannot
  // be read, stops before any file is written.
  std::string program = CommandLineProgramOf(ProgramFile.empty() ? GetProgramFile() : ProgramFile);
  if (program.empty()) throw EInOutError("Can not find the program's own file for the batch file.");
  // The per-user folder the window runs with goes with the script, so that
  // a run from a plain shell reads the same settings.
  const char* home = std::getenv("TALLOWIN_HOME");
  // An unset or empty variable gives a script without the home lines.
  SaveFileText(BatchFile, BatchFileText(program, Kind, SessionFile, LogFile, home && *home ? home : ""));
  std::error_code ec;
  // The permission bits are added to those the new file already has, not set in place of them.
  fs::permissions(BatchFile,
                  fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec | fs::perms::owner_read |
                      fs::perms::owner_write,
                  fs::perm_options::add, ec);
  if (ec) throw EInOutError("Can not make " + BatchFile + " executable: " + ec.message());
}

// Example: it's becomes 'it'\''s': the first quote closes, an escaped quote follows, and a new
// quoted part opens.
std::string ShellQuote(const std::string& text) { return "'" + ReplaceAll(text, "'", "'\\''") + "'"; }

std::string BatchFileText(const std::string& programFile, const std::string& kind, const std::string& sessionFile,
                          const std::string& logFile, const std::string& home) {
  std::string program = AbsolutePath(programFile);
  std::string folder = fs::path(program).parent_path().string();
  // The kind is one of two fixed words; anything else would be a caller's fault.
  if (kind != "session" && kind != "task") throw Exception("Unknown batch file kind: " + kind);
  std::string homeLines;
  if (!home.empty())
    homeLines = "if [ -z \"${TALLOWIN_HOME:-}\" ]; then TALLOWIN_HOME=" + ShellQuote(AbsolutePath(home)) +
                "; fi\nexport TALLOWIN_HOME\n";
  return "#!/bin/sh\n" + homeLines +
         "cd " + ShellQuote(folder) + " || exit 1\n" +
         "exec " + ShellQuote(program) + " " + kind + "=" + ShellQuote(AbsolutePath(sessionFile)) +
         " logfile=" + ShellQuote(AbsolutePath(logFile)) + "\n";
}

std::string ReplaceSessionExt(const std::string& sessionFile, const std::string& newExt) {
  return RemoveFileExt(sessionFile) + newExt;
}

std::string CommandLineProgramOf(const std::string& program) {
  constexpr std::string_view window = "-window";
  const std::string name = fs::path(program).filename().string();
  // A name that is only "-window" has nothing left to strip, so it is kept; /opt/x/app-window
  // becomes /opt/x/app only when that file exists as a regular file.
  if (!name.ends_with(window) || name.size() == window.size()) return program;
  const fs::path commandLine = fs::path(program).parent_path() / name.substr(0, name.size() - window.size());
  std::error_code ec;
  return fs::is_regular_file(commandLine, ec) ? commandLine.string() : program;
}

std::string GetProgramFile() {
  std::error_code ec;
  // On any error, such as no /proc file system, the empty string is returned.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}
