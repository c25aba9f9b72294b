/*
 * Sends each message to the log file, when one is set.
 */
#include "engine/Outputer.h"

#include "app/FileLogAppender.h"

void TOutputer::WriteMessage(const std::string& text) {
  if (!FLogFile.empty()) AppendLogLine(FLogFile, text);
}
