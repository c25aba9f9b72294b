/*
 * Builds the log dialog as a read-only, unwrapped text view that fills the window. It also keeps
 * the file name of the last run log in one function-local static, which SetLastRunLog writes and
 * LastRunLog reads.
 */
#include "ui/LogViewerForm.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TLogViewerForm::TLogViewerForm() {
  setObjectName("LogViewerForm");
  setWindowTitle("Log");
  memLog = new QPlainTextEdit(this);
  memLog->setObjectName("memLog");
  memLog->setReadOnly(true);
  memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  memLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(memLog);
  resize(640, 420);
}

namespace {
// The static is created on the first call, so setting or reading the name does not depend on when
// globals are initialised.
std::string& RunLogFile() {
  static std::string fileName;
  return fileName;
}
}  // namespace

void SetLastRunLog(const std::string& fileName) { RunLogFile() = fileName; }

const std::string& LastRunLog() { return RunLogFile(); }
