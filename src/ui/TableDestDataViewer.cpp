#include "ui/TableDestDataViewer.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/SysUtils.h"
#include "db/TableDestOptions.h"
#include "engine/ConvertSession.h"
#include "files/TextFileUtils.h"

void TTableDestDataViewer::ShowData(TConvertSession& session) {
  auto* options = dynamic_cast<TTableDestOptions*>(session.CurrentDestOptions());
  if (!options) throw Exception("TTableDestDataViewer.ShowData: the session has no table destination.");
  ShowData(*options);
}

void TTableDestDataViewer::ShowData(TTableDestOptions& options) {
  if (!options.IsSaveToSqlFile())
    throw ENotSupportedError("Viewing the table's data is not available in the window yet.");
  TTextFileView view = MakeTextFileView(options.GetSqlFileName(), 1000);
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
