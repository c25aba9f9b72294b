// Pictures of the data windows: a table's rows in "View Data" and a long
// text in the "Field Data Editor".
#include <QApplication>
#include <QPlainTextEdit>

#include "Screenshots.h"
#include "dac/DacConnection.h"
#include "dac/DacDataSource.h"
#include "dac/DacQuery.h"
#include "db/DBObjectFactory.h"
#include "ui/FieldEditForm.h"
#include "ui/FieldEditor.h"
#include "ui/ViewDataForm.h"

namespace {

void ShootData(const TScreenshotContext& ctx) {
  TDacConnection& c = *ctx.db->GetConnection();
  // Dropping the table first lets the CREATE below succeed when the table is left over from an
  // earlier run.
  c.ExecSQL("DROP TABLE IF EXISTS release_notes");
  c.ExecSQL("CREATE TABLE release_notes (id INTEGER PRIMARY KEY, title TEXT, body TEXT, published DATETIME)");
  // The first row's body spans several lines. The doubled quote stands for a single apostrophe in
  // SQL. The second row has a short body and a NULL publish time.
  c.ExecSQL(
      "INSERT INTO release_notes VALUES (1, 'Spring release', 'Loading workbooks\n\n- Sheets with merged header "
      "cells are read by their first row.\n- Dates written as text in the workbook are recognised by the "
      "column''s date format.\n- A load into a table without a key is refused for updates.\n\nThanks to "
      "everyone who reported problems.', '2026-04-01 09:30:00'), (2, 'Summer release', 'Faster reading of "
      "large sheets.', NULL)");

  // This window shows the customers sample table from the context's database and is closed before
  // the field editor is built.
  TViewDataForm view;
  view.SetConnection(ctx.db);
  view.setWindowTitle("Table customers");
  view.OpenData("select * from customers");
  view.show();
  SaveScreenshot(view, ctx.out, "data-1-view-data");
  view.close();

  TDacQuery query(&c);
  query.SpecificOptions().SetValue("FetchAll", "False");
  query.SetCachedUpdates(true);
  // Ordering by id puts the row with the multi-line body first.
  query.SetSQL("select * from release_notes order by id");
  query.Open();
  TDacDataSource source(&query);
  // The editor reads the body column through the data source wrapped around the open query, and
  // its edit form is what gets pictured.
  TStringEditor editor;
  editor.SetFieldName("body");
  editor.SetDataSource(&source);
  TFieldEditForm& form = *editor.EditForm();
  form.show();
  SaveScreenshot(form, ctx.out, "data-2-field-editor");
  form.close();
}

bool registered = RegisterScreenshots("data", &ShootData);

}  // namespace
