#pragma once
// Shows a log: the run log of the window's last load, or the program's
// debug log before any load ran.
#include <QDialog>

#include <string>

class QPlainTextEdit;

class TLogViewerForm : public QDialog {
  Q_OBJECT
public:
  TLogViewerForm();
  QPlainTextEdit* memLog;
};

// The log file of the last load the window ran ("" for none): "Error,
// please see log." of that run means this file.
void SetLastRunLog(const std::string& fileName);
const std::string& LastRunLog();
