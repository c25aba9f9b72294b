// Pictures of the create-table dialog (a design from the sample workbook's
// columns, and its statements), the database object tree and a table's
// structure in the read-only dialog.
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <stdexcept>

#include "Screenshots.h"
#include "db/DBObjectFactory.h"
#include "files/ExcelSourceOptions.h"
#include "ui/CreateTableDlg.h"
#include "ui/DBObjectView.h"
#include "ui/DestTableCreator.h"
#include "ui/StringGrid.h"

namespace {
// Runs the action on the modal create-table dialog once it shows, then closes it.
void OnTableDialog(std::function<void(TCreateTableDlg&)> act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = dynamic_cast<TCreateTableDlg*>(QApplication::activeModalWidget());
    if (!dialog) {
      if (QWidget* other = QApplication::activeModalWidget()) other->close();
      return;
    }
    try {
      act(*dialog);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tallowin-screenshots: %s\n", e.what());
    }
    dialog->reject();
  });
}

void ShootTree(const TScreenshotContext& ctx) {
  TExcelSourceOptions source;
  source.SetSourceFile((ctx.examples / "customers.xlsx").string());
  source.Header = true;
  source.AfterLoad();
  source.ItemName = "new customers";  // the dialog proposes it normalised
  TDestTableCreator creator(ctx.db);
  creator.SetSourceOptions(&source);
  OnTableDialog([&](TCreateTableDlg& dialog) {
    dialog.grdColumns->SetCell(TCreateTableDlg::ColPrimaryKey, 1, "1");
    dialog.grdColumns->SetCell(TCreateTableDlg::ColNotNull, 2, "1");
    SaveScreenshot(dialog, ctx.out, "create-table");
    dialog.cbbChangeView->setCurrentIndex(1);
    SaveScreenshot(dialog, ctx.out, "create-table-sql");
  });
  creator.Execute();

  TDBObjectPanel panel;
  panel.resize(280, 360);
  TDBObjectView& view = panel.View();
  view.Load(ctx.db);
  QTreeWidgetItem* root = panel.tvDB->topLevelItem(0);
  if (!root || root->childCount() == 0 || root->child(0)->childCount() == 0)
    throw std::runtime_error("the object tree shows no tables");
  panel.tvDB->setCurrentItem(root->child(0)->child(0));
  panel.show();
  SaveScreenshot(panel, ctx.out, "object-tree");
  OnTableDialog([&](TCreateTableDlg& dialog) { SaveScreenshot(dialog, ctx.out, "table-struct"); });
  view.ViewTableStruct();
}

[[maybe_unused]] static bool registered = RegisterScreenshots("tree", &ShootTree);
}  // namespace
