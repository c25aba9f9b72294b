/*
 * Decides whether a file the user named may be written. An empty path or a file already of the
 * kind passes, and so does an SQL script or batch file whose replacement the save dialog already
 * agreed to. For a log, script or batch file of another kind the user gets a warning with Cancel
 * as default; any other kind is refused with a message.
 */
#include "ui/OutputFileCheck.h"

#include "ui/Prompter.h"

bool MayWriteFile(const std::string& path, TOutputFileKind kind, bool replaceAgreed) {
  if (path.empty() || IsFileOfKind(path, kind)) return true;
  if (replaceAgreed && (kind == TOutputFileKind::SqlScript || kind == TOutputFileKind::BatchFile)) return true;
  std::string name = "\"" + path + "\"";
  switch (kind) {
    case TOutputFileKind::Log:
      // Appending keeps the file's content, yet the same warning with Cancel as the default button
      // is used.
      return Prompter().ConfirmDestructive(name + " is not a log file. Add the log lines to its end?");
    case TOutputFileKind::SqlScript:
      return Prompter().ConfirmDestructive(name + " is not an SQL script. Replace it with the statements of the load? "
                                           "The file as it is now is kept as \"" + path + ".bak\".");
    case TOutputFileKind::BatchFile:
      return Prompter().ConfirmDestructive(name + " is not a batch file made by this program. Replace it?");
    case TOutputFileKind::Session:
      break;
  }
  // A session goes only into a session file: no question can change that.
  Prompter().ShowMessage(SessionFileRefusal(path));
  return false;
}
