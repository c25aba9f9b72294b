#include "ui/TableDestDataViewer.h"

#include "app/SysUtils.h"
#include "db/TableDestOptions.h"
#include "engine/ConvertSession.h"
#include "ui/TextViewerForm.h"

void TTableDestDataViewer::ShowData(TConvertSession& session) {
  auto* options = dynamic_cast<TTableDestOptions*>(session.CurrentDestOptions());
  if (!options) throw Exception("TTableDestDataViewer.ShowData: the session has no table destination.");
  ShowData(*options);
}

void TTableDestDataViewer::ShowData(TTableDestOptions& options) {
  if (!options.IsSaveToSqlFile())
    throw ENotSupportedError("Viewing the table's data is not available in the window yet.");
  ShowTextFile(options.GetSqlFileName(), 1000);
}
