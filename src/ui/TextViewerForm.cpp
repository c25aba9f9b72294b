#include "ui/TextViewerForm.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "files/TextFileUtils.h"

void ShowTextWindow(QWidget* parent, const std::string& caption, const std::string& text, const char* memoName) {
  QDialog dialog(parent);
  dialog.setObjectName("TextViewerForm");
  dialog.setWindowTitle(QString::fromStdString(caption));
  dialog.resize(640, 480);
  auto* memo = new QPlainTextEdit(&dialog);
  memo->setObjectName(memoName);
  memo->setReadOnly(true);
  memo->setPlainText(QString::fromStdString(text));
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(memo);
  dialog.exec();
}

void ShowTextFile(const std::string& fileName, int count) {
  TTextFileView view = MakeTextFileView(fileName, count);
  ShowTextWindow(nullptr, view.Caption, view.Text);
}
