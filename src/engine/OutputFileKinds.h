#pragma once
// The files the program writes where a user names them, and whether a file
// that is already there is of that kind. The program writes over (or adds
// to) a file of the kind it writes there, and any other file only when the
// user said so: a workbook or a CSV typed by mistake stays as it is.
#include <string>

enum class TOutputFileKind {
  Session,    // a load session: INI text with a session's section
  Log,        // a log the program adds its lines to
  SqlScript,  // a script of SQL statements
  BatchFile,  // the shell script this program writes to run a session
};

// True when no file is there yet, or the file is empty or of that kind. A
// folder or a file that cannot be read is of no kind.
bool IsFileOfKind(const std::string& path, TOutputFileKind kind);
// INI text of a session: every line blank, a comment, a [section] or a
// key=value pair, and one section a session writes its keys into ("Load",
// "Unload", "Import", "Export", "Convert"). Empty text is a session not
// yet written.
bool IsSessionText(const std::string& text);
// Why the session may not be saved into the file, as a message; "" when it
// may: a file that is there must hold a session (a session is written only
// into a session file).
std::string SessionFileRefusal(const std::string& path);
