#include "FileLogAppender.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "DateUtils.h"
#include "SysUtils.h"
#include "TextEncoding.h"

namespace {
std::string IoErrorText(const std::string& fileName) {
  return Format("Cannot write the log file \"%s\": %s", fileName, std::strerror(errno));
}
}  // namespace

void AppendLogLine(const std::string& fileName, const std::string& text) {
  if (fileName.empty()) return;
  // A file name of an older system's code page reads as it shows there.
  std::string line = "[" + FormatDateTime("yyyy-mm-dd hh.nn.ss.zzz", Now(), TFormatSettings::Iso()) + "] " +
                     LocalBytesAsUtf8(text) + "\r\n";
  std::FILE* f = std::fopen(fileName.c_str(), "ab");
  if (!f) throw EInOutError(IoErrorText(fileName));
  bool written = std::fwrite(line.data(), 1, line.size(), f) == line.size();
  int savedErrno = errno;
  bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    if (!written) errno = savedErrno;
    throw EInOutError(IoErrorText(fileName));
  }
}

TFileLogAppender::TFileLogAppender(std::string fileName) : FFileName(std::move(fileName)) {}

void TFileLogAppender::Append(const std::string& text) {
  try {
    AppendLogLine(FFileName, text);
  } catch (const EInOutError& e) {
    // Logging must not break the work being logged: drop the line, say so once.
    if (!FReportedFailure) {
      FReportedFailure = true;
      std::fprintf(stderr, "%s\n", e.what());
    }
  }
}
