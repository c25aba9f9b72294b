#pragma once
// The batch file that runs a saved session without windows: a POSIX shell
// script that starts this program with the session (or task) file and a log
// file. Every path in it is quoted for the shell, so quotes, "$", backquotes
// or blanks in a name are only ever part of the name.
#include <string>

class TBatchOptions {
public:
  TBatchOptions();
  virtual ~TBatchOptions() = default;
  TBatchOptions(const TBatchOptions&) = delete;
  TBatchOptions& operator=(const TBatchOptions&) = delete;

  // The command-line parameter name of the session file: "session" or "task".
  std::string Kind;
  std::string SessionFile;
  std::string LogFile;
  std::string BatchFile;
  // The program the script starts (this program unless set; the command
  // line's in place of the window's, see CommandLineProgramOf).
  std::string ProgramFile;
  // The message of the last failed Check.
  std::string ErrorText;

  // False with ErrorText set when a file name is missing, or when a session
  // file that is there holds no session.
  virtual bool Check();
  // Writes the script (an existing file is replaced) and makes it
  // executable; EInOutError when it cannot be written.
  virtual void Write();
};

// The text shell-quoted as one word: 'text', each ' written as '\''.
std::string ShellQuote(const std::string& text);
// The script's text: "#!/bin/sh", the per-user folder (TALLOWIN_HOME) when
// one is given and the caller names none, a cd into the program's folder
// and the program's start with kind=<session file> logfile=<log file>; the
// file names are made absolute first.
std::string BatchFileText(const std::string& programFile, const std::string& kind, const std::string& sessionFile,
                          const std::string& logFile, const std::string& home = std::string());
// The session file's name with its extension (at the end of the name only)
// replaced by the new one (".log", ".sh"); a name without extension gets it
// added.
std::string ReplaceSessionExt(const std::string& sessionFile, const std::string& newExt);
// The default extension of batch files.
inline constexpr const char* BatchFileExt = ".sh";
// The path of the running program.
std::string GetProgramFile();
// The program a batch file starts for the program: where it is the window,
// a program of its own beside the command line's ("tallowin-window" beside
// "tallowin"), the command line's, so that a scheduled run never needs the
// window's libraries; otherwise the program itself.
std::string CommandLineProgramOf(const std::string& program);
