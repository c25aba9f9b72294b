/*
 * Builds a modal read-only viewer on the stack for one file. MakeTextFileView supplies its caption
 * and its text, limited by count, and the call returns once the user closes the window.
 */
#include "ui/TextViewerForm.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "files/TextFileUtils.h"

void ShowTextFile(const std::string& fileName, int count) {
  TTextFileView view = MakeTextFileView(fileName, count);
  QDialog dialog;
  dialog.setObjectName("TextViewerForm");
  dialog.setWindowTitle(QString::fromStdString(view.Caption));
  dialog.resize(640, 480);
  auto* memo = new QPlainTextEdit(&dialog);
  memo->setObjectName("memText");
  memo->setReadOnly(true);
  memo->setPlainText(QString::fromStdString(view.Text));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(memo);
  dialog.exec();
}
