#include "ui/ConvertFormManager.h"

#include <QPlainTextEdit>
#include <QTextCursor>

#include <filesystem>
#include <fstream>

#include "app/DebugHelper.h"
#include "ui/LogViewerForm.h"

namespace {
// The end of a log file, from a line's start: a day's runs may have made it
// long, and the last run is at its end.
std::string LogFileTail(const std::string& fileName) {
  constexpr std::streamoff Shown = 4 << 20;
  std::ifstream in(fileName, std::ios::binary);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  const std::streamoff from = size > Shown ? size - Shown : 0;
  in.seekg(from);
  std::string text(static_cast<size_t>(size - from), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (from > 0) {
    const size_t line = text.find('\n');
    text.erase(0, line == std::string::npos ? 0 : line + 1);
  }
  return text;
}
}  // namespace

void TConvertFormManager::ShowLog() {
  TLogViewerForm form;
  std::error_code ec;
  const std::string& runLog = LastRunLog();
  if (!runLog.empty() && std::filesystem::is_regular_file(runLog, ec)) {
    form.setWindowTitle(QString::fromStdString("Log - " + runLog));
    form.memLog->setPlainText(QString::fromStdString(LogFileTail(runLog)));
  } else {
    form.memLog->setPlainText(QString::fromStdString(TDebugHelper::GetLogText()));
  }
  // The latest lines in view.
  form.memLog->moveCursor(QTextCursor::End);
  form.memLog->ensureCursorVisible();
  form.exec();
}
