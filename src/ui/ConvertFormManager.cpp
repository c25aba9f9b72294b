#include "ui/ConvertFormManager.h"

#include <QPlainTextEdit>

#include "app/DebugHelper.h"
#include "ui/LogViewerForm.h"

void TConvertFormManager::ShowLog() {
  TLogViewerForm form;
  form.memLog->setPlainText(QString::fromStdString(TDebugHelper::GetLogText()));
  form.exec();
}
