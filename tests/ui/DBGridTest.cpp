// The data grid: rows read as the view asks for them, display formats,
// cell edits kept in the query's cache until applied, and the navigator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>

#include "app/SysUtils.h"
#include "dac/DacDBTypes.h"
#include "dac/DacQuery.h"
#include "dac/DacTestSupport.h"
#include "db/TestTableName.h"
#include "ui/DBGrid.h"
#include "ui/DataSetModel.h"
#include "ui/Prompter.h"
#include "ui/UiTestSupport.h"

namespace {

// Each test gets a table named for its target, dropped before and after. Prompts go to a scripted
// prompter, which records messages and answers questions in the order they are pushed.
class DBGridTest : public ::testing::TestWithParam<TDacTarget> {
protected:
  void SetUp() override {
    UiApp();
    Db = std::make_unique<TDacTestDb>(GetParam());
    Table = TestTableName(GetParam());
    Db->DropTable(Table);
    SetPrompter(&Answers);
  }
  void TearDown() override {
    SetPrompter(nullptr);
    // The open query is released before its table is dropped.
    Query.reset();
    if (Db) Db->DropTable(Table);
  }
  TDacConnection& Conn() { return Db->Connection; }
  // id key, name, price (2 decimals), ratio (float); rows 1..n.
  void CreateTable(int rows, bool withKey = true) {
    // Without withKey the table has no primary key, which is the case the keyless test needs. The
    // ratio column uses the target's own float type name.
    Conn().ExecSQL("CREATE TABLE " + Table + " (id integer" + (withKey ? " not null primary key" : "") +
                   ", name varchar(40), price numeric(10,2), ratio " + GetParam().Float + ")");
    // One transaction covers every insert. Row i=2, for example, is (2, 'n2', 2.50, 2.25).
    Conn().StartTransaction();
    for (int i = 1; i <= rows; ++i)
      Conn().ExecSQL(Format("INSERT INTO %s VALUES (%d, 'n%d', %d.50, %d.25)", Table, i, i, i, i));
    Conn().Commit();
  }
  TDacQuery& Open(const std::string& sql, bool cached = true) {
    // Each Open replaces Query, destroying the previous query.
    Query = std::make_unique<TDacQuery>(&Conn());
    // FetchAll off makes rows arrive as they are read, while QueryRecCount still gives the full
    // count when the query opens.
    Query->SpecificOptions().SetValue("FetchAll", "False");
    Query->SetCachedUpdates(cached);
    Query->SetQueryRecCount(true);
    Query->SetSQL(sql);
    Query->Open();
    // Display formats are set after Open, once the query's fields exist.
    SetNumericDisplayFormats(*Query);
    return *Query;
  }
  // A separate query reads the database itself, so cached, unapplied edits do not show here.
  std::string DbNames() {
    TDacQuery q(&Conn());
    q.SetSQL("SELECT name FROM " + Table + " ORDER BY id");
    q.Open();
    std::string r;
    for (; !q.Eof(); q.Next()) r += (r.empty() ? "" : ",") + q.Fields(0).AsString();
    return r;
  }
  // Row and column are the model's 0-based indexes.
  static std::string Cell(TDataSetModel& m, int row, int col, int role = Qt::DisplayRole) {
    return m.data(m.index(row, col), role).toString().toStdString();
  }
  std::unique_ptr<TDacTestDb> Db;
  std::unique_ptr<TDacQuery> Query;
  std::string Table;
  TScriptedPrompter Answers;
};

TEST_P(DBGridTest, RowsAreReadAsTheViewAsksWithTheCountKnownAtOnce) {
  CreateTable(120);
  TDacQuery& q = Open("select * from " + Table + " order by id");
  TDataSetModel m;
  // With 50 rows per fetch, the model starts at 1 row, and each fetchMore adds up to 50: 1, 51,
  // 101, 120.
  m.SetFetchRows(50);
  m.SetDataSet(&q);
  EXPECT_EQ(q.RecordCount(), 120);
  EXPECT_EQ(m.rowCount(), 1);
  ASSERT_TRUE(m.canFetchMore());
  m.fetchMore();
  EXPECT_EQ(m.rowCount(), 51);
  while (m.canFetchMore()) m.fetchMore();
  EXPECT_EQ(m.rowCount(), 120);
  EXPECT_EQ(m.columnCount(), 4);
  EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "name");
  // Vertical headers are 1-based record numbers, so row 119 shows "120".
  EXPECT_EQ(m.headerData(119, Qt::Vertical).toString(), "120");
  EXPECT_EQ(Cell(m, 119, 1), "n120");
  // Numbers under their display formats.
  EXPECT_EQ(Cell(m, 0, 0), "1");
  // price 1.50 shows as "1.5", and ratio 1.25 keeps both decimals.
  EXPECT_EQ(Cell(m, 0, 2), "1.5");
  EXPECT_EQ(Cell(m, 0, 3), "1.25");
  EXPECT_EQ(m.data(m.index(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
  Conn().ExecSQL("UPDATE " + Table + " SET name = NULL WHERE id = 1");
  // The query is reopened and the model refreshed so the database's new NULL shows.
  q.Close();
  q.Open();
  m.Refresh();
  // NULL is named and greyed, told from an empty text.
  EXPECT_EQ(Cell(m, 0, 1), "NULL");
  EXPECT_EQ(m.data(m.index(0, 1), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::gray));
  // Non-NULL cells set no foreground, leaving the view's default colour.
  EXPECT_FALSE(m.data(m.index(0, 0), Qt::ForegroundRole).isValid());
}

TEST_P(DBGridTest, CellEditsWaitInTheCacheUntilApplied) {
  CreateTable(3);
  TDacQuery& q = Open("select * from " + Table + " order by id");
  TDataSetModel m;
  m.SetDataSet(&q);
  while (m.canFetchMore()) m.fetchMore();
  // With cached updates, cells are editable; the edit stays in the cache.
  ASSERT_TRUE(m.flags(m.index(1, 1)) & Qt::ItemIsEditable);
  ASSERT_TRUE(m.setData(m.index(1, 1), "changed"));
  EXPECT_EQ(Cell(m, 1, 1), "changed");
  // The star marks a record with a pending edit, while the database still has n2.
  EXPECT_EQ(m.headerData(1, Qt::Vertical).toString(), "2 *");
  EXPECT_EQ(DbNames(), "n1,n2,n3");
  // A number that is no number is refused with the reason, the record as it was.
  EXPECT_FALSE(m.setData(m.index(0, 3), "abc"));
  ASSERT_EQ(Answers.Messages().size(), 1u);
  EXPECT_EQ(Cell(m, 0, 3), "1.25");
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
  // Emptied, a number becomes NULL.
  ASSERT_TRUE(m.setData(m.index(2, 2), ""));
  // Applying the updates writes the name and the NULL price. After Refresh the star is gone and
  // the row count is unchanged.
  q.ApplyUpdates();
  m.Refresh();
  EXPECT_EQ(DbNames(), "n1,changed,n3");
  EXPECT_EQ(Db->Count(Table), 3);
  EXPECT_EQ(m.headerData(1, Qt::Vertical).toString(), "2");
  TDacQuery check(&Conn());
  check.SetSQL("SELECT price FROM " + Table + " WHERE id = 3");
  check.Open();
  EXPECT_TRUE(check.Fields(0).IsNull());
}

TEST_P(DBGridTest, NavigatorInsertsDeletesWithConfirmationAndCancels) {
  CreateTable(3);
  TDacQuery& q = Open("select * from " + Table + " order by id");
  TDBGrid grid;
  TDBNavigator nav;
  grid.SetDataSet(&q);
  nav.SetGrid(&grid);
  std::vector<TNavigateBtn> clicked;
  nav.OnClick = [&](TNavigateBtn b) { clicked.push_back(b); };
  // nbLast makes the last row, index 2, current and disables Next; nbFirst disables Prior.
  nav.BtnClick(TNavigateBtn::nbLast);
  EXPECT_EQ(grid.CurrentRow(), 2);
  EXPECT_FALSE(nav.Button(TNavigateBtn::nbNext)->isEnabled());
  nav.BtnClick(TNavigateBtn::nbFirst);
  EXPECT_FALSE(nav.Button(TNavigateBtn::nbPrior)->isEnabled());

  // "0" declines the first delete. "1" confirms the second, which removes the current first row,
  // n1.
  Answers.Push("0");
  nav.BtnClick(TNavigateBtn::nbDelete);
  EXPECT_EQ(grid.Model()->rowCount(), 3);
  Answers.Push("1");
  nav.BtnClick(TNavigateBtn::nbDelete);
  EXPECT_EQ(grid.Model()->rowCount(), 2);
  EXPECT_EQ(q.RecordCount(), 2);  // the count taken on opening follows the deletion
  ASSERT_EQ(Answers.Questions().size(), 2u);
  EXPECT_EQ(Answers.Questions()[1].Text, "Delete record?");

  // The inserted row is appended at index 2 and becomes current. Setting its id counts it in
  // RecordCount but writes nothing to the database.
  nav.BtnClick(TNavigateBtn::nbInsert);
  EXPECT_EQ(grid.Model()->rowCount(), 3);
  EXPECT_EQ(grid.CurrentRow(), 2);
  ASSERT_TRUE(grid.Model()->setData(grid.Model()->index(2, 0), "9"));
  EXPECT_EQ(DbNames(), "n1,n2,n3");
  EXPECT_EQ(q.RecordCount(), 3);
  // Cancel discards every cached change, the deletion included. n1 is back at row 0, three rows
  // remain, and nothing is pending.
  nav.BtnClick(TNavigateBtn::nbCancel);
  EXPECT_EQ(grid.Model()->rowCount(), 3);
  EXPECT_EQ(q.RecordCount(), 3);
  EXPECT_EQ(Cell(*grid.Model(), 0, 1), "n1");
  EXPECT_FALSE(q.UpdatesPending());

  // The new row lands at index 3. Post then ApplyUpdates writes it, and it sorts last with id 9.
  nav.BtnClick(TNavigateBtn::nbInsert);
  ASSERT_TRUE(grid.Model()->setData(grid.Model()->index(3, 0), "9"));
  ASSERT_TRUE(grid.Model()->setData(grid.Model()->index(3, 1), "new"));
  nav.BtnClick(TNavigateBtn::nbPost);
  q.ApplyUpdates();
  EXPECT_EQ(DbNames(), "n1,n2,n3,new");
  // Eight buttons were clicked: last, first, delete twice, insert, cancel, insert and post.
  EXPECT_EQ(clicked.size(), 8u);
  EXPECT_EQ(clicked.back(), TNavigateBtn::nbPost);
}

TEST_P(DBGridTest, KeylessTableCellEditsAreRefusedWithTheReason) {
  CreateTable(2, false);
  // The twin matches row 1 in every column, and there is no key to tell them apart.
  Conn().ExecSQL("INSERT INTO " + Table + " VALUES (1, 'n1', 1.50, 1.25)");  // a twin
  TDacQuery& q = Open("select * from " + Table);
  TDataSetModel m;
  m.SetDataSet(&q);
  // Both the edit and the row removal are refused; only the edit produces the one message, and the
  // database keeps both twins.
  EXPECT_FALSE(m.setData(m.index(0, 1), "x"));
  ASSERT_EQ(Answers.Messages().size(), 1u);
  EXPECT_EQ(Answers.Messages()[0],
            "Table " + Table + " has no primary key, so its records cannot be updated or deleted here.");
  EXPECT_EQ(Cell(m, 0, 1), "n1");
  EXPECT_FALSE(q.UpdatesPending());
  EXPECT_FALSE(m.removeRows(0, 1));
  EXPECT_EQ(DbNames(), "n1,n1,n2");
}

TEST_P(DBGridTest, ReadOnlyModelsAndQueriesWithoutCacheTakeNoEdits) {
  CreateTable(2);
  // Without cached updates, cells are not editable and setData fails silently.
  TDacQuery& q = Open("select * from " + Table, false);
  TDataSetModel m;
  m.SetDataSet(&q);
  EXPECT_FALSE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_FALSE(m.setData(m.index(0, 1), "x"));
  TDacQuery& cached = Open("select * from " + Table);
  m.SetDataSet(&cached);
  // A read-only model refuses edits even over a cached query, and it too prompts nothing.
  m.SetReadOnly(true);
  EXPECT_FALSE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_FALSE(m.setData(m.index(0, 1), "x"));
  EXPECT_TRUE(Answers.Messages().empty());
}

TEST_P(DBGridTest, WideColumnsAreNarrowedToTheLimit) {
  Conn().ExecSQL("CREATE TABLE " + Table + " (id integer primary key, wide varchar(400))");
  Conn().ExecSQL("INSERT INTO " + Table + " VALUES (1, '" + std::string(300, 'W') + "')");
  TDacQuery& q = Open("select * from " + Table);
  TDBGrid grid;
  grid.SetDataSet(&q);
  // The 300-character value would need a wider column, so its width is capped at 300; id stays
  // narrower.
  grid.FitColumns(300);
  EXPECT_EQ(grid.columnWidth(1), 300);
  EXPECT_LT(grid.columnWidth(0), 300);
}

TEST_P(DBGridTest, ColumnsFitEveryRowReadAndACutValueShowsWhole) {
  // The first row's values are short; longer ones come later, some only
  // with the rows read as the view scrolls.
  CreateTable(120);
  const std::string wide(40, 'W');  // the name column's width, far beyond 200 pixels
  Conn().ExecSQL("UPDATE " + Table + " SET name = 'G\xc3\xb6teborg' WHERE id = 20");
  // This price is in row 80, read only on a later fetch. It fits within 200 pixels, so it is never
  // cut.
  Conn().ExecSQL("UPDATE " + Table + " SET price = 17630.54 WHERE id = 80");
  // This is row 110, index 109, and the only value too wide for the 200-pixel limit.
  Conn().ExecSQL("UPDATE " + Table + " SET name = '" + wide + "' WHERE id = 110");
  TDacQuery& q = Open("select * from " + Table + " order by id");
  TDBGrid grid;
  // The fetch size is set before the data set, so the first read brings a single row.
  grid.Model()->SetFetchRows(50);
  grid.SetDataSet(&q);
  grid.FitColumns(200);
  // Lists the display text of each read cell that CutCellText reports as cut, which is a non-empty
  // result.
  auto cutCells = [&] {
    std::vector<std::string> cut;
    for (int r = 0; r < grid.Model()->rowCount(); ++r)
      for (int c = 0; c < grid.Model()->columnCount(); ++c)
        if (!grid.CutCellText(grid.Model()->index(r, c)).isEmpty()) cut.push_back(Cell(*grid.Model(), r, c));
    return cut;
  };
  EXPECT_TRUE(cutCells().empty());
  while (grid.Model()->canFetchMore()) {
    grid.Model()->fetchMore();
    SCOPED_TRACE(grid.Model()->rowCount());
    // Until row 110 arrives, columns widen to fit every row read so far, so nothing is cut.
    if (grid.Model()->rowCount() < 110) {
      EXPECT_TRUE(cutCells().empty());
    }
  }
  EXPECT_EQ(grid.Model()->rowCount(), 120);
  EXPECT_EQ(cutCells(), (std::vector<std::string>{wide}));
  // The name column stops at the limit, and CutCellText returns the whole cut value.
  EXPECT_EQ(grid.columnWidth(1), 200);
  EXPECT_EQ(grid.CutCellText(grid.Model()->index(109, 1)).toStdString(), wide);

  // The tooltip over the cut cell holds the whole value; over one that fits, none.
  grid.resize(600, 400);
  grid.show();
  grid.scrollTo(grid.Model()->index(109, 1));
  QRect cell = grid.visualRect(grid.Model()->index(109, 1));
  QHelpEvent over(QEvent::ToolTip, cell.center(), grid.viewport()->mapToGlobal(cell.center()));
  QApplication::sendEvent(grid.viewport(), &over);
  EXPECT_EQ(QToolTip::text().toStdString(), wide);
  QToolTip::hideText();

  // A column the user sized keeps its width as more rows come.
  TDacQuery& again = Open("select * from " + Table + " order by id");
  grid.SetDataSet(&again);
  grid.FitColumns(200);
  // Narrowed to 30 by hand, the price column keeps that width through later fetches, so 17630.54
  // is now cut.
  grid.horizontalHeader()->resizeSection(2, 30);
  while (grid.Model()->canFetchMore()) grid.Model()->fetchMore();
  EXPECT_EQ(grid.columnWidth(2), 30);
  EXPECT_EQ(grid.CutCellText(grid.Model()->index(79, 2)).toStdString(), "17630.54");
}

// Instances are named after each target's Name.
INSTANTIATE_TEST_SUITE_P(Targets, DBGridTest, ::testing::Values(DacTargetNamed("SQLite"), DacTargetNamed("PostgreSQL")),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
