// The "View Data" window, the table viewer of the run page that opens it,
// and the "Database Information" dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "app/SysUtils.h"
#include "dac/DacError.h"
#include "dac/DacQuery.h"
#include "db/DBObjectFactory.h"
#include "db/TableDestOptions.h"
#include "db/TestTableName.h"
#include "ui/DBGrid.h"
#include "ui/DBInfoDlg.h"
#include "ui/DataSetModel.h"
#include "ui/TableDestDataViewer.h"
#include "ui/UiTestSupport.h"
#include "ui/ViewDataForm.h"

namespace {

// Runs check on the next modal window once it shows, then closes it.
void OnNextModal(const std::function<void(QWidget*)>& check) {
  // A zero-delay timer fires once the event loop runs, which is inside the modal window's own
  // loop; the check runs before the close, so it sees the window as shown.
  QTimer::singleShot(0, [check] {
    QWidget* w = QApplication::activeModalWidget();
    // With no modal window active, the failure is recorded and nothing is closed.
    if (!w) {
      ADD_FAILURE() << "no modal window";
      return;
    }
    check(w);
    w->close();
  });
}

// The defaults, -1 and Editable true, are what remains when the window is not a TViewDataForm, so
// a wrong window fails the checks.
struct TShown {
  std::string Caption, Count;
  int Rows = -1, Columns = -1;
  std::vector<std::string> FirstRow;
  bool Editable = true;
};

TShown Inspect(QWidget* w) {
  TShown s;
  auto* form = dynamic_cast<TViewDataForm*>(w);
  if (!form) return s;
  s.Caption = form->windowTitle().toStdString();
  s.Count = form->txtCount->text().toStdString();
  TDataSetModel* m = form->grdData->Model();
  while (m->canFetchMore()) m->fetchMore();
  s.Rows = m->rowCount();
  s.Columns = m->columnCount();
  // The first row is read only when there is one; Editable comes from the flags of the first cell.
  for (int c = 0; c < s.Columns && s.Rows > 0; ++c) s.FirstRow.push_back(m->index(0, c).data().toString().toStdString());
  s.Editable = (m->flags(m->index(0, 0)) & Qt::ItemIsEditable) != 0;
  return s;
}

class ViewDataTest : public ::testing::TestWithParam<TDacTarget> {
protected:
  void SetUp() override {
    // Skips when the target database is unavailable; otherwise fills a fresh table with 120 rows,
    // for example (7, 'row 7', 7.10).
    std::string missing = DacTargetMissing(GetParam());
    if (!missing.empty()) GTEST_SKIP() << missing;
    Env = std::make_unique<TUiEnvironment>(GetParam());
    Table = TestTableName(GetParam());
    // A table left from an earlier run is dropped first.
    Drop();
    Env->Exec("CREATE TABLE " + Table + " (id integer primary key, name varchar(20), price numeric(8,2))");
    for (int i = 1; i <= 120; ++i)
      Env->Exec(Format("INSERT INTO %s VALUES (%d, 'row %d', %d.10)", Table, i, i, i));
  }
  void TearDown() override {
    if (Env) Drop();
  }
  // A missing table raises EDacError, which is ignored so set-up and tear-down both work whether
  // or not the table exists.
  void Drop() {
    try {
      Env->Exec("DROP TABLE " + Table);
    } catch (const EDacError&) {
    }
  }
  std::unique_ptr<TUiEnvironment> Env;
  std::string Table;
};

TEST_P(ViewDataTest, ShowsTheRowsReadOnlyWithTheRecordCount) {
  TViewDataForm form;
  form.SetConnection(Env->DB.get());
  form.setWindowTitle("Table " + QString::fromStdString(Table));
  TShown shown;
  OnNextModal([&](QWidget* w) { shown = Inspect(w); });
  form.ShowData("select * from " + Table + " order by id");
  EXPECT_EQ(shown.Caption, "Table " + Table);
  EXPECT_EQ(shown.Count, "120 Records");
  EXPECT_EQ(shown.Rows, 120);
  EXPECT_EQ(shown.FirstRow, (std::vector<std::string>{"1", "row 1", "1.1"}));
  EXPECT_FALSE(shown.Editable);
  EXPECT_FALSE(form.qrySql().Active());  // closed with the window
}

TEST_P(ViewDataTest, AStatementThatCannotOpenRaisesBeforeTheWindowShows) {
  TViewDataForm form;
  form.SetConnection(Env->DB.get());
  EXPECT_THROW(form.ShowData("select * from " + Table + "_missing"), EDacError);
  EXPECT_FALSE(form.isVisible());
}

TEST_P(ViewDataTest, TheRunPageViewerShowsTheTargetTable) {
  TTableDestOptions options;
  options.TableOptions.DestTable = Table;
  // The viewer takes the table and the schema from the options; the connection's current schema
  // keeps it on the test's table.
  options.SchemaOptions.DestSchema = Env->DB->GetConnection()->GetCurrentSchema();
  TShown shown;
  OnNextModal([&](QWidget* w) { shown = Inspect(w); });
  TTableDestDataViewer().ShowData(options);
  EXPECT_EQ(shown.Caption, "Table " + Table);
  EXPECT_EQ(shown.Rows, 120);
  EXPECT_EQ(shown.Count, "120 Records");
}

TEST_P(ViewDataTest, NumbersShowAsTheirShortestExactText) {
  // 6765.8 has no exact binary form, so the floating column only shows "6765.8" if the grid writes
  // the shortest text that reads back to the same value.
  std::string doubleType = GetParam().Name == "SQLite" ? "REAL" : "DOUBLE PRECISION";
  Drop();
  Env->Exec("CREATE TABLE " + Table + " (amount NUMERIC, price " + doubleType + ")");
  Env->Exec("INSERT INTO " + Table + " VALUES (6765.8, 6765.8)");
  TViewDataForm form;
  form.SetConnection(Env->DB.get());
  TShown shown;
  OnNextModal([&](QWidget* w) { shown = Inspect(w); });
  form.ShowData("select amount, price from " + Table);
  EXPECT_EQ(shown.FirstRow, (std::vector<std::string>{"6765.8", "6765.8"}));
}

// Each instance is named after its target.
INSTANTIATE_TEST_SUITE_P(Targets, ViewDataTest, ::testing::Values(DacTargetNamed("SQLite"), DacTargetNamed("PostgreSQL")),
                         [](const auto& info) { return info.param.Name; });

TEST(ViewData, ADialectThatCannotCountLeavesTheCountEmpty) {
  // MySQL is not in the suite above; this runs only when that target is available.
  TDacTarget target = DacTargetNamed("MySQL");
  std::string missing = DacTargetMissing(target);
  if (!missing.empty()) GTEST_SKIP() << missing;
  TUiEnvironment env(target);
  TViewDataForm form;
  form.SetConnection(env.DB.get());
  TShown shown;
  OnNextModal([&](QWidget* w) { shown = Inspect(w); });
  // Two selects: this server's count query cannot wrap it.
  form.ShowData("select 1 as a from (select 2 as b) t");
  EXPECT_EQ(shown.Count, "");
  EXPECT_EQ(shown.Rows, 1);
}

TEST(DBInfoDlg, ShowsEachConnectedSideAndCopiesExactlyTheShownText) {
  UiApp();
  TDBInfoDlg dlg;
  dlg.SourceDBInfo = [] { return std::string(); };
  // The two callbacks supply each side's text: "\r\n" comes out as "\n", each side gets a
  // bracketed heading and a trailing newline, and an empty text leaves its side out.
  dlg.DestDBInfo = [] { return std::string("DB Type: PostgreSQL\r\nVersion: PostgreSQL 15.4"); };
  dlg.FormShow();
  EXPECT_EQ(dlg.memInfo->toPlainText().toStdString(), "[Target DB]\nDB Type: PostgreSQL\nVersion: PostgreSQL 15.4\n");
  EXPECT_EQ(dlg.windowTitle(), "Database Information");
  dlg.btnCopy->click();
  EXPECT_EQ(QApplication::clipboard()->text(), dlg.memInfo->toPlainText());

  // With both sides, Source comes first and one blank line separates them.
  dlg.SourceDBInfo = [] { return std::string("DB Type: SQLite\r\nVersion: SQLite 3.40.1"); };
  dlg.FormShow();
  EXPECT_EQ(dlg.memInfo->toPlainText().toStdString(),
            "[Source DB]\nDB Type: SQLite\nVersion: SQLite 3.40.1\n\n[Target DB]\nDB Type: PostgreSQL\nVersion: "
            "PostgreSQL 15.4\n");
  // Both empty: no heading at all.
  dlg.SourceDBInfo = dlg.DestDBInfo = [] { return std::string(); };
  dlg.FormShow();
  EXPECT_EQ(dlg.memInfo->toPlainText().toStdString(), "");
}

}  // namespace
