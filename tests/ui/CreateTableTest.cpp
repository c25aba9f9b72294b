// The create-table dialog and its commands, and the database object tree:
// a table designed from a workbook's columns with a key, a NOT NULL choice
// and an index, its statements edited before they run, then seen, viewed
// and dropped in the tree, on SQLite and the PostgreSQL fixture.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "db/DBDictionary.h"
#include "db/DBHelper.h"
#include "db/DBImportSettings.h"
#include "db/DBObjectFactory.h"
#include "db/OracleTableCreator.h"
#include "db/TableCreateHelper.h"
#include "db/TableInfo.h"
#include "db/TestTableName.h"
#include "engine/ConvertTypeOptions.h"
#include "ui/ConvertWizard.h"
#include "ui/CreateTableCommand.h"
#include "ui/CreateTableDlg.h"
#include "ui/DBObjectView.h"
#include "ui/FileNameEdit.h"
#include "ui/FormHelpers.h"
#include "ui/OpenExcelDlg.h"
#include "ui/SetTableDlg.h"
#include "ui/StringGrid.h"
#include "ui/TableCreateExecuteForm.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewDataForm.h"
#include "ui/WizardDlg.h"

namespace {
using Dlg = TCreateTableDlg;

// Acts on the next modal window of that class once it shows; whatever the
// action does, the window does not stay open and block the test.
template <class T>
void OnModal(std::function<void(T&)> act) {
  // singleShot(0) queues the lambda, so it runs only once the event loop turns, which is inside
  // the modal window's own loop. OnModal must therefore be called before the click or trigger that
  // opens the window. act is captured by value, so it outlives this call.
  QTimer::singleShot(0, [act] {
    // activeModalWidget gives the topmost modal window. dynamic_cast yields null when nothing
    // modal is shown or when it is of another class.
    auto* window = dynamic_cast<T*>(QApplication::activeModalWidget());
    if (!window) {
      ADD_FAILURE() << "no modal window of the expected class";
      // Closing whatever other modal window is up ends its loop, so a wrong window fails the test
      // instead of hanging it.
      if (QWidget* other = QApplication::activeModalWidget()) other->close();
      return;
    }
    act(*window);
    // An act that already pressed OK or Cancel leaves the window hidden; otherwise reject ends its
    // loop here.
    if (window->isVisible()) window->reject();
  });
}

// A mouse click on a cell, as the user makes it.
void ClickCell(TStringGrid& grid, int column, int row) {
  // Grid coordinates in these tests are 1-based, as in Cell and SetCell, while item() is 0-based.
  // For example, column 2, row 1 is item(0, 1). The click goes to the cell's centre in the
  // viewport, so it passes through the grid's own mouse handling, which SetCell does not.
  QRect cell = grid.visualItemRect(grid.item(row - 1, column - 1));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
}

// Reads rows 1 to RowCount of one column, top to bottom; a grid with no rows gives an empty
// vector.
std::vector<std::string> Column(const TStringGrid& grid, int column) {
  std::vector<std::string> cells;
  for (int r = 1; r <= grid.RowCount(); ++r) cells.push_back(grid.Cell(column, r));
  return cells;
}

// A dialog over the Oracle creator, filled from name=type entries.
struct TOracleDesign {
  // Creator and Types are declared before Dialog, so they are built before the constructor body
  // hands their addresses to it. They are destroyed after it, so the dialog never holds a dangling
  // pointer.
  TOracleTableCreator Creator;
  TStringList Types;
  Dlg Dialog;
  explicit TOracleDesign(TStringList types) : Types(std::move(types)) {
    Dialog.SetTableCreator(&Creator);
    Dialog.SetTableName("sales data");
    Dialog.SetFieldTypes(&Types);
    // FillColumns runs once the creator, name and types are set. Each name=type entry becomes one
    // grid row, in order; four entries give four rows.
    Dialog.FillColumns();
  }
};
}  // namespace

TEST(CreateTableDlg, FillsTheOracleDesignAndSwitchesTypes) {
  UiApp();
  // The default field type is a global setting. It is emptied so the creator's own default
  // (nvarchar2(255) here) fills the entry with no type, whatever an earlier test left there.
  TDBImportSettings::SetDefaultFieldType("");
  TOracleDesign d({"name=varchar2(255)", "NAME=number", "when=date", "note="});
  Dlg& dialog = d.Dialog;
  EXPECT_EQ(dialog.windowTitle(), "Create Table");
  // The Oracle creator turns "sales data" into "SALES_DATA": upper case, with the space replaced.
  EXPECT_EQ(dialog.GetTableName(), "SALES_DATA");
  // Two names that normalise alike are kept apart; no type gives the default.
  EXPECT_EQ(Column(*dialog.grdColumns, Dlg::ColFieldName), (std::vector<std::string>{"NAME", "NAME_001", "WHEN", "NOTE"}));
  // Each row keeps its entry's type; "note=" has none and gets nvarchar2(255), the same type as
  // the mode combo's item 1.
  EXPECT_EQ(Column(*dialog.grdColumns, Dlg::ColDataType),
            (std::vector<std::string>{"varchar2(255)", "number", "date", "nvarchar2(255)"}));
  EXPECT_EQ(Column(*dialog.grdColumns, Dlg::ColNotNull), (std::vector<std::string>{"0", "0", "0", "0"}));
  // For Oracle the auto-increment column is hidden, while NOT NULL stays visible.
  EXPECT_TRUE(dialog.grdColumns->IsColHidden(Dlg::ColAutoIncrement));
  EXPECT_FALSE(dialog.grdColumns->IsColHidden(Dlg::ColNotNull));
  // The mode combo holds Auto Detect followed by two fixed types, which can be applied to every
  // row at once.
  ASSERT_EQ(dialog.cbbFieldTypeMode->count(), 3);
  EXPECT_EQ(dialog.cbbFieldTypeMode->itemText(0), "Auto Detect");
  EXPECT_EQ(dialog.cbbFieldTypeMode->itemText(1), "nvarchar2(255)");
  EXPECT_EQ(dialog.cbbFieldTypeMode->itemText(2), "clob");

  // A fixed type overwrites every row's type. Going back to Auto Detect restores each entry's own
  // type, so the fixed choice leaves nothing behind.
  dialog.cbbFieldTypeMode->setCurrentIndex(1);
  EXPECT_EQ(Column(*dialog.grdColumns, Dlg::ColDataType), std::vector<std::string>(4, "nvarchar2(255)"));
  dialog.cbbFieldTypeMode->setCurrentIndex(0);
  EXPECT_EQ(Column(*dialog.grdColumns, Dlg::ColDataType),
            (std::vector<std::string>{"varchar2(255)", "number", "date", "nvarchar2(255)"}));
}

TEST(CreateTableDlg, InputCheckShowsTheFirstProblemOnItsPageAndRow) {
  UiApp();
  TScriptedPrompter prompter;
  SetPrompter(&prompter);
  // What labels failures, and Change breaks one thing in an otherwise valid design. Message is the
  // only prompt expected, OnIndexPage names the tab that must become current, and Row is the grid
  // row that must be selected (0 means no row is checked).
  struct TCase {
    const char* What;
    std::function<void(Dlg&)> Change;
    std::string Message;
    bool OnIndexPage;
    int Row;
  };
  // Each case changes a valid three-row design (ID, NAME, AMOUNT) in exactly one way. Its message
  // is therefore the first and only one OKClick reports.
  const TCase cases[] = {
      {"no table name", [](Dlg& d) { d.edtTableName->setText("  "); }, "Please input Table Name", false, 0},
      {"bad table name", [](Dlg& d) { d.edtTableName->setText("a b"); },
       "Table Name can not contain char \"    \".", false, 0},
      {"no columns", [](Dlg& d) { d.grdColumns->SetRowCount(0); }, "No Field, Please add", false, 0},
      {"no field name", [](Dlg& d) { d.grdColumns->SetCell(Dlg::ColFieldName, 2, " "); },
       "Please input Field Name, Row: 2", false, 2},
      {"bad field name", [](Dlg& d) { d.grdColumns->SetCell(Dlg::ColFieldName, 2, "A(B"); },
       "Field Name can not contain char \" (  \". Row: 2", false, 2},
      {"no type", [](Dlg& d) { d.grdColumns->SetCell(Dlg::ColDataType, 3, ""); }, "Please select Data Type, Row: 3",
       false, 3},
      {"clob key",
       [](Dlg& d) {
         // clob is one of the types the mode combo offers; row 2 gets both that type and the key
         // mark.
         d.grdColumns->SetCell(Dlg::ColDataType, 2, "clob");
         d.grdColumns->SetCell(Dlg::ColPrimaryKey, 2, "1");
       },
       "can not set primary key to data type clob", false, 2},
      {"duplicate column", [](Dlg& d) { d.grdColumns->SetCell(Dlg::ColFieldName, 3, "ID"); },
       "Duplicate column name \"ID\" at row 1 and row 3", false, 3},
      {"no index name",
       [](Dlg& d) {
         d.grdIndexes->SetRowCount(1);
         d.grdIndexes->SetCell(Dlg::ColIndexColumns, 1, "ID");
       },
       "Please input Index Name, Row: 1", true, 1},
      {"bad index name",
       [](Dlg& d) {
         d.grdIndexes->SetRowCount(1);
         d.grdIndexes->SetCell(Dlg::ColIndexName, 1, "IX.A");
         d.grdIndexes->SetCell(Dlg::ColIndexColumns, 1, "ID");
       },
       "Index Name can not contain char \" .  \". Row: 1", true, 1},
      {"no index columns",
       [](Dlg& d) {
         d.grdIndexes->SetRowCount(1);
         d.grdIndexes->SetCell(Dlg::ColIndexName, 1, "IX_A");
       },
       "Please input Columns, Row: 1", true, 1},
      {"duplicate index",
       [](Dlg& d) {
         d.grdIndexes->SetRowCount(2);
         for (int r : {1, 2}) {
           d.grdIndexes->SetCell(Dlg::ColIndexName, r, "IX_A");
           d.grdIndexes->SetCell(Dlg::ColIndexColumns, r, "ID");
         }
       },
       "Duplicate index name \"IX_A\" at row 1 and row 2", true, 2},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh design, so one case's change never carries into the next.
    TOracleDesign d({"ID=number", "NAME=", "AMOUNT=number"});
    c.Change(d.Dialog);
    // Earlier records are cleared so Messages holds only what this OKClick says.
    prompter.ClearQuestions();
    d.Dialog.OKClick();
    // A failed check stops before anything is created.
    EXPECT_FALSE(d.Dialog.Created()) << c.What;
    EXPECT_EQ(prompter.Messages(), std::vector<std::string>{c.Message}) << c.What;
    EXPECT_EQ(d.Dialog.pcTable->currentWidget(), c.OnIndexPage ? d.Dialog.tsIndexes : d.Dialog.tsColumns) << c.What;
    // Table-name and no-column cases point at no row, so only the page is checked for them.
    if (c.Row > 0) {
      TStringGrid* grid = c.OnIndexPage ? d.Dialog.grdIndexes : d.Dialog.grdColumns;
      EXPECT_EQ(grid->CurrentRow(), c.Row) << c.What;
    }
  }
  // The prompter is a local object; unsetting it keeps later code from writing to it after this
  // test ends.
  SetPrompter(nullptr);
}

TEST(CreateTableDlg, InsertAndDeleteRows) {
  UiApp();
  TScriptedPrompter prompter;
  SetPrompter(&prompter);
  // No entries means the columns grid starts with zero rows.
  TOracleDesign d({});
  Dlg& dialog = d.Dialog;
  TStringGrid& grid = *dialog.grdColumns;
  // On an empty grid, delete says nothing, unlike the cases below where rows exist but none is
  // selected.
  dialog.btnDeleteColumn->click();  // nothing to delete: no question either
  EXPECT_TRUE(prompter.Messages().empty());
  // A new row starts with its key check box off ("0").
  dialog.btnInsertColumn->click();
  ASSERT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.Cell(Dlg::ColPrimaryKey, 1), "0");
  grid.SetCell(Dlg::ColFieldName, 1, "A");
  dialog.btnInsertColumn->click();
  grid.SetCell(Dlg::ColFieldName, 2, "C");
  // With row 1 selected, the inserted row lands at row 2 and pushes C to row 3.
  grid.SelectRow(1);
  dialog.btnInsertColumn->click();  // after the current row
  grid.SetCell(Dlg::ColFieldName, 2, "B");
  EXPECT_EQ(Column(grid, Dlg::ColFieldName), (std::vector<std::string>{"A", "B", "C"}));
  // Column 0 holds row numbers, which are renumbered after each insert and delete.
  EXPECT_EQ(grid.Cell(0, 3), "3");
  grid.SelectRow(1);
  dialog.btnDeleteColumn->click();
  EXPECT_EQ(Column(grid, Dlg::ColFieldName), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(grid.Cell(0, 1), "1");
  // Clearing the current cell leaves rows but no selection, so delete asks the user to pick a row
  // instead of removing one.
  grid.setCurrentCell(-1, -1);
  dialog.btnDeleteColumn->click();
  dialog.btnInsertIndex->click();
  dialog.grdIndexes->setCurrentCell(-1, -1);
  dialog.btnDeleteIndex->click();
  // Exactly two messages come through, one per grid, because the first delete on the empty grid
  // said nothing.
  EXPECT_EQ(prompter.Messages(), (std::vector<std::string>{"Please select the COLUMN you want to delete.",
                                                           "Please select the INDEX you want to delete."}));
  SetPrompter(nullptr);
}

TEST(CreateTableCommand, NamesWithoutTypesGetTheDefaultType) {
  UiApp();
  TDBImportSettings::SetDefaultFieldType("");
  TOracleTableCreator creator;
  TTableCreateHelper helper;
  helper.TableName = "new";
  // The expected traces are as follows. The first "a" is kept, and the empty name becomes Field_1.
  // The second "a" becomes a_2, and "a_2" then collides and becomes a_2_2. The third "a" skips the
  // taken a_2 and becomes a_3. Every name gets the creator's default type.
  helper.FieldNames = {"a", "", "a", "a_2", "a"};
  TCreateTableCommand command;
  command.SetHelper(&helper);
  command.SetTableCreator(&creator);
  // Cancelling makes Run return false, yet the command still holds the names, types and table name
  // it built.
  OnModal<Dlg>([](Dlg& dialog) { dialog.CancelBtn->click(); });
  EXPECT_FALSE(command.Run());
  EXPECT_EQ(command.GetFieldTypes(), (TStringList{"a=nvarchar2(255)", "Field_1=nvarchar2(255)", "a_2=nvarchar2(255)",
                                                  "a_2_2=nvarchar2(255)", "a_3=nvarchar2(255)"}));
  // As with the dialog, the Oracle creator upper-cases the name.
  EXPECT_EQ(command.GetTableName(), "NEW");
}

namespace {
// The parameter is a target name; the suite is instantiated below for SQLite and PostgreSQL.
class CreateTableOn : public ::testing::TestWithParam<std::string> {};

// The grid row of a column name, 0 when absent.
int RowOf(const TStringGrid& grid, const std::string& name) {
  for (int r = 1; r <= grid.RowCount(); ++r)
    if (grid.Cell(Dlg::ColFieldName, r) == name) return r;
  return 0;
}

// Searches only the children of the first top-level item, the root that names the database or
// schema. It returns null when there is no root or no folder with that text.
QTreeWidgetItem* Group(QTreeWidget& tree, const char* text) {
  QTreeWidgetItem* root = tree.topLevelItem(0);
  for (int i = 0; root && i < root->childCount(); ++i)
    if (root->child(i)->text(0) == text) return root->child(i);
  return nullptr;
}

// Returns item texts in tree order; a null folder gives an empty list.
std::vector<std::string> Children(QTreeWidgetItem* group) {
  std::vector<std::string> names;
  for (int i = 0; group && i < group->childCount(); ++i) names.push_back(group->child(i)->text(0).toStdString());
  return names;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Makes the matching item current, which is what the view's menu items then act on. It returns
// null when the folder or item is missing, so callers ASSERT on the result.
QTreeWidgetItem* Select(QTreeWidget& tree, const char* group, const std::string& name) {
  QTreeWidgetItem* g = Group(tree, group);
  for (int i = 0; g && i < g->childCount(); ++i)
    if (g->child(i)->text(0).toStdString() == name) {
      tree.setCurrentItem(g->child(i));
      return g->child(i);
    }
  return nullptr;
}
}  // namespace

TEST_P(CreateTableOn, FromTheWorkbooksColumnsThenSeenViewedAndDroppedInTheTree) {
  TDacTarget target = DacTargetNamed(GetParam());
  TUiEnvironment env(target);
  TDBImportSettings::SetDefaultFieldType("");
  const std::string table = TestTableName(target);
  const std::string index = table + "_ix";
  TDBDictionary& dictionary = *env.DB->GetDictionary();
  // Expected SQL fragments use the database's own quoting, so they match the statements on both
  // targets.
  auto quote = [&](const std::string& name) { return dictionary.GetDBHelper()->QuoteName(name); };
  // The drop runs only when the table exists in the current schema, so a clean database does not
  // fail on DROP TABLE. Running it first removes a table left by an earlier failed run.
  auto drop = [&] {
    if (dictionary.GetTables(dictionary.GetCurrentSchema()).Contains(table)) env.Exec("DROP TABLE " + table);
  };
  drop();

  // The wizard's target page over the workbook.
  auto wizard = TConvertWizardFactory::NewWizard(TConvertTypeOptions::CreateByConvertType("ExcelToTable"));
  wizard->Start();
  // Page 0 opens the workbook; Next moves to page 1, the target-table page.
  auto* open = dynamic_cast<TOpenExcelDlg*>(wizard->Pages().at(0));
  open->edtDataFile->SetFileName(UiData("wizard.xlsx"));
  open->NextButton()->click();
  auto* page = dynamic_cast<TSetTableDlg*>(wizard->Pages().at(1));
  ASSERT_EQ(wizard->CurrentPage(), page);
  ASSERT_TRUE(page->btnNewTable->isEnabled());

  std::string shownSql, runSql;
  std::vector<std::string> names, types;
  // The handler is queued before the New Table click below, which opens the dialog modally.
  OnModal<Dlg>([&](Dlg& dialog) {
    TStringGrid& grid = *dialog.grdColumns;
    names = Column(grid, Dlg::ColFieldName);
    types = Column(grid, Dlg::ColDataType);
    EXPECT_EQ(dialog.GetTableName(), "Orders_Sheet");  // the sheet's name, normalised
    EXPECT_EQ(dialog.cbbSchema->isHidden(), target.Name == "SQLite");
    dialog.edtTableName->setText(QString::fromStdString(table));
    // Rows are found by name, so the test does not depend on column order. A result of 0 means the
    // column is missing, hence the ASSERTs.
    int id = RowOf(grid, "Id"), note = RowOf(grid, "Note"), customer = RowOf(grid, "Customer_Name");
    ASSERT_GT(id, 0);
    ASSERT_GT(note, 0);
    ASSERT_GT(customer, 0);
    // "1" ticks a check box cell: the key on Id and NOT NULL on Note.
    grid.SetCell(Dlg::ColPrimaryKey, id, "1");
    grid.SetCell(Dlg::ColNotNull, note, "1");
    dialog.pcTable->setCurrentWidget(dialog.tsIndexes);
    dialog.btnInsertIndex->click();
    dialog.grdIndexes->SetCell(Dlg::ColIndexName, 1, index);
    dialog.grdIndexes->SetCell(Dlg::ColIndexColumns, 1, "Customer_Name");
    dialog.grdIndexes->ChooseCell(Dlg::ColIndexType, 1, "NON_UNIQUE");
    // Item 1 of the view switch hides the design panel and shows the generated SQL, which is read
    // here as shownSql.
    dialog.cbbChangeView->setCurrentIndex(1);
    EXPECT_TRUE(dialog.pnlDesign->isHidden());
    shownSql = dialog.synSql->toPlainText().toStdString();
    dialog.cbbChangeView->setCurrentIndex(0);
    EXPECT_FALSE(dialog.pnlDesign->isHidden());
    // The execute window shows the same statements; an edit there is what runs.
    OnModal<TTableCreateExecuteForm>([&](TTableCreateExecuteForm& form) {
      EXPECT_EQ(form.windowTitle(), "Execute SQL");
      EXPECT_EQ(form.edtSql->toPlainText().toStdString(), shownSql);
      // The replacement turns the first `"Note" ` into `"Added" integer,\r\n"Note" `, adding a
      // column just before Note. The change exists only in runSql. The table that is made
      // therefore has six columns, while shownSql still lists five.
      std::string sql = ReplaceAll(shownSql, quote("Note") + " ", quote("Added") + " integer,\r\n" + quote("Note") + " ");
      form.edtSql->setPlainText(QString::fromStdString(sql));
      runSql = sql;
      // BitBtn1 runs the edited text and closes the window.
      form.BitBtn1->click();
    });
    dialog.OKBtn->click();
    EXPECT_TRUE(dialog.Created());
  });
  page->btnNewTable->click();

  // These are the workbook's header names, in sheet order.
  EXPECT_EQ(names, (std::vector<std::string>{"Id", "Order_No_EUR", "Customer_Name", "Shipped", "Note"}));
  std::string textType = "varchar(255)";
  // Order numbers are codes with leading zeros: text, so they load as shown.
  // The shipping dates are date cells without a time of day.
  EXPECT_EQ(types, (std::vector<std::string>{"integer", textType, textType, "date", textType}));
  // Every statement is there: the key, NOT NULL on Note, the index.
  EXPECT_NE(shownSql.find("PRIMARY KEY(" + quote("Id") + ")"), std::string::npos) << shownSql;
  EXPECT_NE(shownSql.find(quote("Note") + " varchar(255) not null"), std::string::npos) << shownSql;
  EXPECT_NE(runSql.find(quote("Added") + " integer"), std::string::npos) << runSql;
  EXPECT_NE(shownSql.find("create index " + index), std::string::npos) << shownSql;
  // The success message is the only one, so no warning came up along the way.
  EXPECT_EQ(env.Prompter.Messages(), std::vector<std::string>{"Table " + table + " created."});
  // The wizard chose the new table.
  EXPECT_EQ(page->cbbDestTable->currentText().toStdString(), table);

  // SQLite has no schemas, so its table is looked up with an empty schema.
  std::string schema = dictionary.SupportsSchemas() ? dictionary.GetCurrentSchema() : "";
  auto info = dictionary.GetTableInfo(schema, table);
  // Added sits before Note, so the table was built from the edited statements, not the shown ones.
  EXPECT_EQ(info->FieldNames, (TStringList{"Id", "Order_No_EUR", "Customer_Name", "Shipped", "Added", "Note"}));
  EXPECT_TRUE(TableInfoFlag(info->NotNulls.Values("Note")));
  EXPECT_FALSE(TableInfoFlag(info->NotNulls.Values("Shipped")));
  // Id was never ticked NOT NULL, yet it reads back as NOT NULL because it is the key.
  EXPECT_TRUE(TableInfoFlag(info->NotNulls.Values("Id")));
  EXPECT_EQ(info->IndexColumns.Values(index), "Customer_Name");
  wizard->Close();

  // The object tree shows it.
  TDBObjectPanel panel;
  TDBObjectView& view = panel.View();
  // The view is made outside the dialog so the Views folder has an entry.
  env.Exec("CREATE VIEW " + table + "_v AS SELECT \"Id\" FROM " + table);
  const std::string otherSchema = table + "_s";
  // Only the server gets a second schema. IF EXISTS with CASCADE first removes one left by an
  // earlier run.
  if (target.Name != "SQLite") {
    env.Exec("DROP SCHEMA IF EXISTS " + otherSchema + " CASCADE");
    env.Exec("CREATE SCHEMA " + otherSchema);
    env.Exec("CREATE TABLE " + otherSchema + ".other (a integer)");
  }
  view.Load(env.DB.get());
  EXPECT_EQ(panel.cbbSchema->isHidden(), target.Name == "SQLite");
  if (target.Name != "SQLite") {
    EXPECT_EQ(view.GetSchemaName(), "public");
    // Another schema: the root names it, the lists are its own.
    int other = panel.cbbSchema->findText(QString::fromStdString(otherSchema));
    ASSERT_GE(other, 0);
    // Changing the combo reloads the tree for that schema and sets the dictionary's Schema. The
    // root is renamed, and the Tables folder lists only that schema's table.
    panel.cbbSchema->setCurrentIndex(other);
    EXPECT_EQ(panel.tvDB->topLevelItem(0)->text(0).toStdString(), otherSchema);
    EXPECT_EQ(dictionary.Schema, otherSchema);
    EXPECT_EQ(Children(Group(*panel.tvDB, "Tables")), std::vector<std::string>{"other"});
    // The combo is set back to the default schema so the rest of the test sees the new table.
    panel.cbbSchema->setCurrentIndex(panel.cbbSchema->findText("public"));
    EXPECT_TRUE(Contains(Children(Group(*panel.tvDB, "Tables")), table));
    env.Exec("DROP SCHEMA " + otherSchema + " CASCADE");
  }
  // The tree menu has five actions; the first, second and fourth are checked by text and tooltip.
  QList<QAction*> menu = panel.pmTree->actions();
  ASSERT_EQ(menu.size(), 5);
  EXPECT_EQ(menu[0]->text(), "&Refresh");
  EXPECT_EQ(menu[3]->text(), "View Table &Struct");
  EXPECT_EQ(menu[1]->toolTip(), "Create New Table");
  EXPECT_TRUE(Contains(Children(Group(*panel.tvDB, "Tables")), table));
  EXPECT_TRUE(Contains(Children(Group(*panel.tvDB, "Views")), table + "_v"));

  // The panel's own data action: the table in the "View Data" window.
  env.Exec("INSERT INTO " + table + " (" + quote("Id") + ", " + quote("Note") + ") VALUES (1, 'n')");
  // The folder has no data of its own: the item is off there, and the
  // action reached otherwise says what to select.
  panel.tvDB->setCurrentItem(Group(*panel.tvDB, "Tables"));
  EXPECT_FALSE(view.mniViewTableData->isEnabled());
  // Calling the method directly gets past the disabled menu item; it answers with a prompt instead
  // of opening a window.
  view.ViewTableData();
  EXPECT_EQ(env.Prompter.Messages().back(), "Please select a table or view.");
  ASSERT_TRUE(Select(*panel.tvDB, "Tables", table));
  std::string caption, count;
  // The handler is queued before the trigger that opens the data window.
  OnModal<TViewDataForm>([&](TViewDataForm& form) {
    caption = form.windowTitle().toStdString();
    count = form.txtCount->text().toStdString();
    form.btnClose->click();
  });
  view.mniViewTableData->trigger();
  EXPECT_EQ(caption, "Table " + table);
  EXPECT_EQ(count, "1 Records");

  // A view: no drop, no structure, but its data can be asked for.
  int viewData = 0;
  // With OnViewData set, the data action on the view calls it once and opens no modal window.
  view.OnViewData = [&] { ++viewData; };
  ASSERT_TRUE(Select(*panel.tvDB, "Views", table + "_v"));
  EXPECT_EQ(view.GetSelectedObjectName(), table + "_v");
  // A view has an object name but no table name, which is why drop and structure are disabled for
  // it.
  EXPECT_EQ(view.GetSelectedTableName(), "");
  EXPECT_FALSE(view.mniDropTable->isEnabled());
  EXPECT_FALSE(view.mniViewTableStruct->isEnabled());
  view.mniViewTableData->trigger();
  EXPECT_EQ(viewData, 1);
  // The view depends on the table, so it goes before the table is dropped.
  env.Exec("DROP VIEW " + table + "_v");

  // The structure, read back into the read-only dialog.
  ASSERT_TRUE(Select(*panel.tvDB, "Tables", table));
  EXPECT_TRUE(view.mniDropTable->isEnabled());
  // Selecting a table also sets the dictionary's current Table.
  EXPECT_EQ(dictionary.Table, table);
  OnModal<Dlg>([&](Dlg& dialog) {
    EXPECT_TRUE(dialog.IsViewOnly());
    EXPECT_TRUE(dialog.CancelBtn->isHidden());
    // Titled as what it shows, the name readable and fixed.
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Table Structure - " + table);
    EXPECT_TRUE(dialog.edtTableName->isEnabled());
    EXPECT_TRUE(dialog.edtTableName->isReadOnly());
    EXPECT_EQ(dialog.GetTableName(), table);
    TStringGrid& grid = *dialog.grdColumns;
    EXPECT_EQ(Column(grid, Dlg::ColFieldName),
              (std::vector<std::string>{"Id", "Order_No_EUR", "Customer_Name", "Shipped", "Added", "Note"}));
    // Row 1 is Id, NOT NULL as the key. Row 6 is Note, NOT NULL by the design.
    EXPECT_EQ(grid.Cell(Dlg::ColNotNull, 1), "1");
    EXPECT_EQ(grid.Cell(Dlg::ColNotNull, 6), "1");
    // The key's own index may be listed too (PostgreSQL).
    int indexRow = 0;
    for (int r = 1; r <= dialog.grdIndexes->RowCount(); ++r)
      if (dialog.grdIndexes->Cell(Dlg::ColIndexName, r) == index) indexRow = r;
    ASSERT_GT(indexRow, 0);
    EXPECT_EQ(dialog.grdIndexes->Cell(Dlg::ColIndexColumns, indexRow), "Customer_Name");
    EXPECT_EQ(dialog.grdIndexes->Cell(Dlg::ColIndexType, indexRow), "NON_UNIQUE");
    // Its check boxes do not change.
    EXPECT_EQ(grid.editTriggers().toInt(), 0);
    // A real click on row 2's NOT NULL box leaves it "0" in this view-only dialog. In the editable
    // dialog of the last test, the same click ticks it.
    ClickCell(grid, Dlg::ColNotNull, 2);
    EXPECT_EQ(grid.Cell(Dlg::ColNotNull, 2), "0");
    // The dialog is left on its SQL page, so the check after it closes shows the view's kept
    // dialog back on design.
    dialog.cbbChangeView->setCurrentIndex(1);
    dialog.OKBtn->click();
  });
  view.mniViewTableStruct->trigger();
  EXPECT_FALSE(view.GetTableDialog()->pnlDesign->isHidden());  // back on its design page

  // Drop: cancelled, then confirmed.
  env.Prompter.ClearQuestions();
  // "0" declines the confirmation, so the table stays in both the database and the tree.
  env.Prompter.Push("0");
  view.mniDropTable->trigger();
  EXPECT_TRUE(dictionary.GetTables(schema).Contains(table));
  EXPECT_TRUE(Contains(Children(Group(*panel.tvDB, "Tables")), table));
  // "1" confirms the drop; the table then leaves both the database and the tree.
  env.Prompter.Push("1");
  ASSERT_TRUE(Select(*panel.tvDB, "Tables", table));
  view.mniDropTable->trigger();
  EXPECT_FALSE(dictionary.GetTables(schema).Contains(table));
  EXPECT_FALSE(Contains(Children(Group(*panel.tvDB, "Tables")), table));
  ASSERT_EQ(env.Prompter.Questions().size(), 2u);
  EXPECT_EQ(env.Prompter.Questions()[0].Kind, "confirm");
  EXPECT_EQ(env.Prompter.Questions()[1].Text, "Drop table " + table + "?");
  // No table selected (the server's schema holds other tests' tables).
  panel.tvDB->setCurrentItem(panel.tvDB->topLevelItem(0));
  // The root is current, not a table, so DropTable only prompts.
  view.DropTable();
  EXPECT_EQ(env.Prompter.Messages().back(), "Please select a table.");

  // Clear empties the tree and disables Refresh.
  view.Clear();
  EXPECT_EQ(panel.tvDB->topLevelItemCount(), 0);
  EXPECT_FALSE(view.mniRefresh->isEnabled());
}

// Each instance is named after its target, such as CreateTableOn/FromThe….
INSTANTIATE_TEST_SUITE_P(Targets, CreateTableOn, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

TEST(DBObjectView, CreateTableFromTheTreeAndAFailedStatementKeepsTheWindowOpen) {
  // A fresh SQLite database has no tables, no schema combo, and a root named after the
  // connection's database.
  TUiEnvironment env(DacTargetNamed("SQLite"));
  TDBObjectPanel panel;
  TDBObjectView& view = panel.View();
  view.Load(env.DB.get());
  EXPECT_TRUE(panel.cbbSchema->isHidden());
  EXPECT_TRUE(Children(Group(*panel.tvDB, "Tables")).empty());
  EXPECT_EQ(panel.tvDB->topLevelItem(0)->text(0).toStdString(), env.DB->GetConnection()->Database());

  bool stayedOpen = false;
  OnModal<Dlg>([&](Dlg& dialog) {
    // Opened from the tree, the dialog starts with no name and no columns.
    EXPECT_EQ(dialog.GetTableName(), "");
    EXPECT_EQ(dialog.grdColumns->RowCount(), 0);
    dialog.edtTableName->setText("made");
    dialog.btnInsertColumn->click();
    dialog.grdColumns->SetCell(Dlg::ColFieldName, 1, "a");
    dialog.grdColumns->SetCell(Dlg::ColDataType, 1, "integer");
    // A real click ticks NOT NULL here, where the dialog is editable.
    ClickCell(*dialog.grdColumns, Dlg::ColNotNull, 1);
    EXPECT_EQ(dialog.grdColumns->Cell(Dlg::ColNotNull, 1), "1");
    OnModal<TTableCreateExecuteForm>([&](TTableCreateExecuteForm& form) {
      // The generated statements are kept so they can be put back after the broken one fails.
      std::string sql = form.edtSql->toPlainText().toStdString();
      form.edtSql->setPlainText("create tabel broken (a integer);");
      form.BitBtn1->click();  // fails: the message is shown and the window stays
      // After the failed run, the window must still be visible and report "failed".
      stayedOpen = form.isVisible() && form.ExecuteResult() == "failed";
      form.edtSql->setPlainText(QString::fromStdString(sql));
      // This second run of the restored statements succeeds and closes the window.
      form.BitBtn1->click();
    });
    dialog.OKBtn->click();
  });
  view.mniCreateTable->trigger();
  EXPECT_TRUE(stayedOpen);
  std::vector<std::string> messages = env.Prompter.Messages();
  // The two messages are SQLite's syntax error from the broken statement, then the success
  // message.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find("syntax error"), std::string::npos) << messages[0];
  EXPECT_EQ(messages[1], "Table made created.");
  EXPECT_EQ(Children(Group(*panel.tvDB, "Tables")), std::vector<std::string>{"made"});

  // Cancelled in the execute window: nothing is said, nothing made.
  env.Prompter.ClearQuestions();
  OnModal<Dlg>([&](Dlg& dialog) {
    dialog.edtTableName->setText("other");
    dialog.btnInsertColumn->click();
    dialog.grdColumns->SetCell(Dlg::ColFieldName, 1, "a");
    dialog.grdColumns->SetCell(Dlg::ColDataType, 1, "integer");
    // BitBtn2 cancels execution, so OK leaves the dialog open with nothing created; Cancel then
    // closes it.
    OnModal<TTableCreateExecuteForm>([](TTableCreateExecuteForm& form) { form.BitBtn2->click(); });
    dialog.OKBtn->click();
    EXPECT_FALSE(dialog.Created());
    EXPECT_TRUE(dialog.isVisible());
    dialog.CancelBtn->click();
  });
  view.mniCreateTable->trigger();
  EXPECT_TRUE(env.Prompter.Messages().empty());
  // The tree still lists only "made".
  EXPECT_EQ(Children(Group(*panel.tvDB, "Tables")), std::vector<std::string>{"made"});
}
