#pragma once
// Appends each line to a text file, opened and closed per line so that the
// log can be read, copied or deleted while the program runs.
#include <string>

#include "LogAppender.h"

// Appends "[yyyy-mm-dd hh.nn.ss.zzz] " + text + CR LF to the file (created when
// missing); nothing when the file name is empty. Raises EInOutError when the
// file cannot be opened or written.
void AppendLogLine(const std::string& fileName, const std::string& text);

class TFileLogAppender : public TLogAppender {
public:
  explicit TFileLogAppender(std::string fileName);

  // Writes through AppendLogLine. A file that cannot be written never breaks
  // the caller's work: the line is dropped and one message per appender goes
  // to stderr.
  void Append(const std::string& text) override;

  const std::string& FileName() const { return FFileName; }

private:
  std::string FFileName;
  bool FReportedFailure = false;
};
