#pragma once
// Shows the program's debug log.
#include <QDialog>

class QPlainTextEdit;

class TLogViewerForm : public QDialog {
  Q_OBJECT
public:
  TLogViewerForm();
  QPlainTextEdit* memLog;
};
