/*
 * Shows a finished load from its table destination. For a SQL file it shows the file's first 1000
 * lines in a text window. Otherwise it shows every row of the schema-qualified target table in the
 * View Data window, over the destination database's connection.
 */
#include "ui/TableDestDataViewer.h"

#include <QString>

#include "app/AppGlobals.h"
#include "app/SysUtils.h"
#include "db/DBDictionary.h"
#include "db/DBObjectFactory.h"
#include "db/TableDestOptions.h"
#include "engine/ConvertSession.h"
#include "ui/TextViewerForm.h"
#include "ui/ViewDataForm.h"

void TTableDestDataViewer::ShowData(TConvertSession& session) {
  auto* options = dynamic_cast<TTableDestOptions*>(session.CurrentDestOptions());
  if (!options) throw Exception("TTableDestDataViewer.ShowData: the session has no table destination.");
  ShowData(*options);
}

void TTableDestDataViewer::ShowData(TTableDestOptions& options) {
  if (!options.IsSaveToSqlFile()) {
    TDBObjectFactory* target = DestDBObjectFactory();
    // Checked before any window is made, so a missing database raises without one opening.
    if (!target || !target->GetDictionary()) throw Exception("There is no target database to show the table from.");
    std::string table = options.GetTableName();
    TViewDataForm form;
    form.SetConnection(target);
    form.setWindowTitle(QString::fromStdString("Table " + table));
    form.ShowData("select * from " + target->GetDictionary()->GetQualifiedName(options.GetSchemaName(), table));
    return;
  }
  ShowTextFile(options.GetSqlFileName(), 1000);
}
