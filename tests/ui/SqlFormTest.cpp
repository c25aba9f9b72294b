// The query window on SQLite and the throwaway PostgreSQL server: queries in
// the grid, scripts with their affected rows, selection-only runs,
// substitution variables, bound parameters, errors, files and the editor.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <memory>
#include <regex>
#include <string>

#include "app/FileUtils.h"
#include "app/SysUtils.h"
#include "db/DBObjectFactory.h"
#include "db/SqlMruList.h"
#include "db/TestTableName.h"
#include "ui/DBGrid.h"
#include "ui/DataSetModel.h"
#include "ui/FieldEditForm.h"
#include "ui/FieldEditor.h"
#include "ui/SqlEditor.h"
#include "ui/SqlForm.h"
#include "ui/UiTestSupport.h"

namespace {
struct TQueryWindow {
  explicit TQueryWindow(const std::string& targetName)
      : Env(DacTargetNamed(targetName)), Form(NewSqlForm(nullptr, Env.DB.get())) {}
  // Declared before Form so it is built first: Form's initializer reads Env.DB, and members are
  // initialized in declaration order, not in the order of the initializer list; in reverse order
  // the form is destroyed before the environment that owns its database.
  TUiEnvironment Env;
  std::unique_ptr<TSqlForm> Form;

  // Each call replaces the editor's whole text before running, so nothing from an earlier test
  // step stays in the script.
  void Run(const std::string& sql) {
    Form->Editor()->SetText(sql);
    Form->Run();
  }
  // The grid's rows, every record fetched.
  int GridRows() const {
    // The model fetches lazily; asking the root index until canFetchMore is false makes rowCount
    // the full count instead of only the first batch.
    QAbstractItemModel* m = Form->Grid()->model();
    while (m->canFetchMore({})) m->fetchMore({});
    return m->rowCount();
  }
  std::string Cell(int row, int column) const {
    QAbstractItemModel* m = Form->Grid()->model();
    // Reads the default display role, so the tests compare the text the grid shows, not the stored
    // value.
    return m->data(m->index(row, column)).toString().toStdString();
  }
  // The tests read the first line as the affected-row count and the last as the timing line.
  std::vector<std::string> InfoLines() const { return SplitString(Form->InfoText(), "\n"); }
  // A fresh table of the test's own.
  void Create(const std::string& table, const std::string& columns) {
    // Dropping first lets a table left behind by an earlier, aborted run not make CREATE fail.
    Env.Exec("DROP TABLE IF EXISTS " + table);
    Env.Exec("CREATE TABLE " + table + " (" + columns + ")");
  }
  // An open result set would lock the table.
  void Drop(const std::string& table) {
    // CloseQuery's returned value is not checked here.
    Form->CloseQuery();
    Env.Exec("DROP TABLE " + table);
  }
};

// Selects whole lines first..last (0-based) of the editor.
void SelectLines(TSqlEditor* editor, int first, int last) {
  // The cursor is anchored at the start of line first; setPosition with KeepAnchor extends it to
  // the end of line last.
  QTextCursor c(editor->document()->findBlockByNumber(first));
  QTextBlock end = editor->document()->findBlockByNumber(last);
  // A block's length counts its line break, so minus one stops just before it: a line "abc" at
  // position 10 has length 4 and the selection ends at 13, after the c.
  c.setPosition(end.position() + end.length() - 1, QTextCursor::KeepAnchor);
  editor->setTextCursor(c);
}

// Runs act on the modal window once it shows, then closes it.
void InModalWindow(const std::function<void(QWidget&)>& act) {
  // A zero-delay timer runs only when an event loop spins, which here is the modal window's own
  // loop, so this must be called before the call that opens the window; act is copied because the
  // lambda outlives this call.
  QTimer::singleShot(0, [act] {
    QWidget* window = QApplication::activeModalWidget();
    // If no modal window is up when the timer fires, the test fails and nothing is closed.
    if (!window) {
      ADD_FAILURE() << "no modal window";
      return;
    }
    act(*window);
    // Closing ends the modal loop, so the blocked call in the test returns.
    window->close();
  });
}

// Matches a whole line such as "0.012 seconds. " or "1.5E-5 seconds. ", including its trailing
// space.
const std::regex SecondsLine(R"(\d+(\.\d+)?(E-\d+)? seconds\. )");

// The parameter is the target name; the suite is instantiated further down for SQLite and
// PostgreSQL.
class SqlForm : public ::testing::TestWithParam<std::string> {};
}  // namespace

TEST_P(SqlForm, AQueryFillsTheGridAndAnUpdateReportsItsAffectedRows) {
  TQueryWindow w(GetParam());
  std::string t = TestTableName(w.Env.Target);
  w.Create(t, "id INTEGER PRIMARY KEY, name VARCHAR(20)");
  w.Env.Exec("INSERT INTO " + t + " VALUES (1, 'a'), (2, 'b'), (3, 'c')");

  // Blank lines and spaces before the SELECT must still count as a query and fill the grid.
  w.Run("  \n   SELECT id, name FROM " + t + " ORDER BY id");
  ASSERT_TRUE(w.Form->GridShown()) << w.Form->InfoText();
  EXPECT_EQ(w.GridRows(), 3);
  EXPECT_EQ(w.Cell(2, 1), "c");
  EXPECT_TRUE(std::regex_match(w.Form->StatusText(), std::regex(R"(3 record\(s\), \d+\.\d{3} second\(s\))")))
      << w.Form->StatusText();

  // Only ids 1 and 2 match id < 3, hence "2 Affected".
  w.Run("update " + t + " set name = 'x' where id < 3");
  EXPECT_FALSE(w.Form->GridShown());
  EXPECT_FALSE(w.Form->InfoIsRed());
  auto lines = w.InfoLines();
  ASSERT_EQ(lines.size(), 2u) << w.Form->InfoText();
  EXPECT_EQ(lines[0], "2 Affected");
  EXPECT_TRUE(std::regex_match(lines[1], SecondsLine)) << lines[1];
  EXPECT_EQ(w.Form->StatusText(), "");

  // A script's statements add up; a select at its end shows in the grid.
  w.Run("insert into " + t + " values (4, 'd');\ninsert into " + t + " values (5, 'e');\ndelete from " + t +
        " where id > 3;");
  // The counts add over the statements: 1 + 1 inserts, then the delete removes ids 4 and 5, so 1 +
  // 1 + 2 = 4.
  EXPECT_EQ(w.InfoLines()[0], "4 Affected");
  // Deleting id 3 leaves ids 1 and 2, so the trailing select shows 2 rows.
  w.Run("delete from " + t + " where id = 3;\nselect * from " + t);
  EXPECT_TRUE(w.Form->GridShown());
  EXPECT_EQ(w.GridRows(), 2);
  w.Drop(t);
}

TEST_P(SqlForm, OnlyTheSelectedLinesRun) {
  TQueryWindow w(GetParam());
  std::string t = TestTableName(w.Env.Target);
  w.Create(t, "id INTEGER");
  std::string script;
  for (int i = 1; i <= 10; ++i) script += "insert into " + t + " values (" + std::to_string(i) + ");\n";
  w.Form->Editor()->SetText(script);
  SelectLines(w.Form->Editor(), 2, 3);
  // The function key goes through the window's key handling, so the window is shown, activated and
  // the editor focused before the key is sent.
  w.Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.Form.get()));
  w.Form->activateWindow();
  w.Form->Editor()->setFocus();
  QTest::keyClick(w.Form->Editor(), Qt::Key_F8);
  EXPECT_EQ(w.InfoLines()[0], "2 Affected") << w.Form->InfoText();
  EXPECT_EQ(w.Env.Query("select id from " + t + " order by id"), (TRows{{"3"}, {"4"}}));
  // F5 runs too; a selected select opens the grid.
  w.Form->Editor()->SetText("delete from " + t + ";\nselect * from " + t + " where id = 4");
  SelectLines(w.Form->Editor(), 1, 1);
  QTest::keyClick(w.Form->Editor(), Qt::Key_F5);
  EXPECT_TRUE(w.Form->GridShown());
  EXPECT_EQ(w.GridRows(), 1);
  w.Form->hide();
  w.Drop(t);
}

TEST_P(SqlForm, DefinedVariablesAreReplacedByWholeName) {
  TQueryWindow w(GetParam());
  std::string t = TestTableName(w.Env.Target);
  std::string t2 = t + "_b";
  for (const auto& n : {t, t2}) w.Create(n, "id INTEGER, note VARCHAR(20)");
  // One DEFINE line may hold several names, and a double-quoted value may hold spaces.
  w.Run("DEFINE tab = " + t + "\nDEFINE table=" + t2 + " note=\"two words\"\ninsert into &&table values (1, '&&note');\n" +
        "insert into &&tab values (2, '&&nothing')");
  EXPECT_FALSE(w.Form->InfoIsRed()) << w.Form->InfoText();
  EXPECT_EQ(w.InfoLines()[0], "2 Affected");
  EXPECT_EQ(w.Env.Query("select id, note from " + t2), (TRows{{"1", "two words"}}));
  // &&tab is not replaced inside &&table, and the undefined &&nothing stays as literal text.
  EXPECT_EQ(w.Env.Query("select id, note from " + t), (TRows{{"2", "&&nothing"}}));
  // Without its DEFINE line the text is a query.
  w.Run("DEFINE tab=" + t + "\nselect * from &&tab");
  EXPECT_TRUE(w.Form->GridShown()) << w.Form->InfoText();
  // t holds the single row inserted through &&tab above.
  EXPECT_EQ(w.GridRows(), 1);
  for (const auto& n : {t, t2}) w.Drop(n);
}

TEST_P(SqlForm, ParametersAreAskedForAndBoundNotSpliced) {
  TQueryWindow w(GetParam());
  std::string t = TestTableName(w.Env.Target);
  w.Create(t, "id INTEGER, name VARCHAR(100)");
  w.Env.Exec("INSERT INTO " + t + " VALUES (1, 'a'), (2, 'b')");
  const std::string hostile = "it's'); delete from " + t + "; --";
  // Answers are queued in the order the parameters appear: name first, then id.
  w.Env.Prompter.Push(hostile);
  w.Env.Prompter.Push("2");
  w.Run("update " + t + " set name = :name where id = :id");
  EXPECT_FALSE(w.Form->InfoIsRed()) << w.Form->InfoText();
  EXPECT_EQ(w.InfoLines()[0], "1 Affected");
  ASSERT_EQ(w.Env.Prompter.Questions().size(), 2u);
  EXPECT_EQ(w.Env.Prompter.Questions()[0].Kind, "input");
  EXPECT_EQ(w.Env.Prompter.Questions()[0].Text, "Enter value for \"name\"");
  EXPECT_EQ(w.Env.Prompter.Questions()[1].Text, "Enter value for \"id\"");
  // The hostile text is stored word for word and the other row stays, which shows the value was
  // bound and not pasted into the SQL.
  EXPECT_EQ(w.Env.Query("select id, name from " + t + " order by id"), (TRows{{"1", "a"}, {"2", hostile}}));

  // Cleared so the count below covers only the select's one question.
  w.Env.Prompter.ClearQuestions();
  w.Env.Prompter.Push("1");
  w.Run("select name from " + t + " where id = :id");
  ASSERT_TRUE(w.Form->GridShown()) << w.Form->InfoText();
  EXPECT_EQ(w.GridRows(), 1);
  EXPECT_EQ(w.Cell(0, 0), "a");
  EXPECT_EQ(w.Env.Prompter.Questions().size(), 1u);
  w.Drop(t);
}

TEST_P(SqlForm, ErrorsShowInRedAndStopTheScript) {
  TQueryWindow w(GetParam());
  std::string t = TestTableName(w.Env.Target);
  w.Create(t, "id INTEGER");
  // The second statement fails, so the third must not run: only id 1 is left in the table.
  w.Run("insert into " + t + " values (1);\ninsert into no_such_table_" + t + " values (2);\ninsert into " + t +
        " values (3)");
  EXPECT_TRUE(w.Form->InfoIsRed());
  EXPECT_FALSE(w.Form->GridShown());
  // The server's message (PostgreSQL's spans lines), an empty line, the count, the time.
  auto lines = w.InfoLines();
  // Counted from the end because the server's message may take more than one line before the empty
  // line, the count and the time.
  ASSERT_GE(lines.size(), 4u) << w.Form->InfoText();
  EXPECT_NE(lines[0].find("no_such_table_" + t), std::string::npos) << lines[0];
  EXPECT_EQ(lines[lines.size() - 3], "");
  EXPECT_EQ(lines[lines.size() - 2], "1 Affected");
  EXPECT_TRUE(std::regex_match(lines.back(), SecondsLine)) << lines.back();
  EXPECT_EQ(w.Env.Query("select id from " + t), (TRows{{"1"}}));

  w.Run("select * from no_such_table_" + t);
  EXPECT_TRUE(w.Form->InfoIsRed());
  EXPECT_FALSE(w.Form->GridShown());
  EXPECT_NE(w.Form->InfoText().find("no_such_table_" + t), std::string::npos) << w.Form->InfoText();
  // A failed query leaves the status bar empty, as for statements that are not queries.
  EXPECT_EQ(w.Form->StatusText(), "");
  // The next good run is black again.
  w.Run("select * from " + t);
  EXPECT_TRUE(w.Form->GridShown());
  EXPECT_FALSE(w.Form->InfoIsRed());
  w.Drop(t);
}

TEST_P(SqlForm, GridEditsWaitForPostAndAFailedApplyKeepsThemPending) {
  TQueryWindow w(GetParam());
  std::string t = TestTableName(w.Env.Target);
  std::string nokey = t + "_n";
  w.Create(t, "id INTEGER PRIMARY KEY, name VARCHAR(20) CHECK (name <> 'bad')");
  w.Env.Exec("INSERT INTO " + t + " VALUES (1, 'a'), (2, 'b')");
  w.Run("select id, name from " + t + " order by id");
  ASSERT_TRUE(w.Form->GridShown()) << w.Form->InfoText();
  ASSERT_EQ(w.GridRows(), 2);
  TDataSetModel* model = w.Form->Grid()->Model();
  ASSERT_TRUE(model->CanModify());
  // The edit stays in the update cache: the table is unchanged until Post.
  ASSERT_TRUE(model->setData(model->index(1, 1), "z")) << testing::PrintToString(w.Env.Prompter.Messages());
  EXPECT_EQ(w.Env.Query("select name from " + t + " order by id"), (TRows{{"a"}, {"b"}}));
  // The navigator's Post applies the cache.
  auto* navigator = w.Form->findChild<TDBNavigator*>("dbnvgr1");
  ASSERT_NE(navigator, nullptr);
  navigator->BtnClick(TNavigateBtn::nbPost);
  EXPECT_FALSE(w.Form->InfoIsRed()) << w.Form->InfoText();
  EXPECT_FALSE(w.Form->Query().UpdatesPending());
  EXPECT_EQ(w.Env.Query("select name from " + t + " order by id"), (TRows{{"a"}, {"z"}}));

  // The server refuses: the message is shown, the change stays pending and the grid in view.
  std::string status = w.Form->StatusText();
  // 'bad' breaks the table's CHECK constraint, so the server refuses the apply.
  ASSERT_TRUE(model->setData(model->index(0, 1), "bad"));
  w.Form->PostClick();
  EXPECT_TRUE(w.Form->InfoIsRed());
  EXPECT_FALSE(w.Form->InfoText().empty());
  EXPECT_NE(w.Form->StatusText(), status);
  EXPECT_TRUE(w.Form->GridShown());
  EXPECT_TRUE(w.Form->Query().UpdatesPending());
  EXPECT_EQ(w.Env.Query("select name from " + t + " order by id"), (TRows{{"a"}, {"z"}}));
  // Replacing the pending value with an allowed one and posting again applies the cache.
  ASSERT_TRUE(model->setData(model->index(0, 1), "ok"));
  w.Form->PostClick();
  EXPECT_EQ(w.Env.Query("select name from " + t + " order by id"), (TRows{{"ok"}, {"z"}}));

  // Without a key an edit could reach every equal row: it is refused with a message.
  w.Create(nokey, "id INTEGER, name VARCHAR(20)");
  // Two identical rows with no key, so no WHERE clause could tell them apart.
  w.Env.Exec("INSERT INTO " + nokey + " VALUES (1, 'same'), (1, 'same')");
  w.Run("select id, name from " + nokey);
  ASSERT_TRUE(w.Form->GridShown());
  ASSERT_EQ(w.GridRows(), 2);
  // Uses the model taken before the new run, so the test relies on the grid keeping the same model
  // object across runs.
  EXPECT_FALSE(model->setData(model->index(0, 1), "changed"));
  EXPECT_FALSE(w.Env.Prompter.Messages().empty());
  // With the edit refused nothing is pending, and Post leaves both rows as they were.
  w.Form->PostClick();
  EXPECT_EQ(w.Env.Query("select name from " + nokey), (TRows{{"same"}, {"same"}}));
  w.Drop(t);
  w.Drop(nokey);
}

TEST_P(SqlForm, NumbersShowAsTheirShortestExactText) {
  // NUMERIC declared without digits, and the target's double-precision
  // type: the stored number, not rounded to a whole one, with no binary noise.
  TQueryWindow w(GetParam());
  std::string t = TestTableName(w.Env.Target);
  // SQLite's double-precision type is REAL; PostgreSQL's is DOUBLE PRECISION.
  std::string doubleType = GetParam() == "SQLite" ? "REAL" : "DOUBLE PRECISION";
  w.Create(t, "id INTEGER, amount NUMERIC, price " + doubleType);
  // Each value must come back as the same text in both columns: for example 0.1 without extra
  // binary digits, 0.0000001 without exponent form, 100 without a decimal part.
  const std::vector<std::string> numbers = {"6765.8", "0.1", "-1234.5", "100", "0.0000001", "123456789.125"};
  for (size_t i = 0; i < numbers.size(); ++i)
    w.Env.Exec(Format("INSERT INTO %s VALUES (%d, %s, %s)", t, static_cast<int>(i), numbers[i], numbers[i]));
  w.Run("SELECT id, amount, price FROM " + t + " ORDER BY id");
  ASSERT_TRUE(w.Form->GridShown()) << w.Form->InfoText();
  ASSERT_EQ(w.GridRows(), static_cast<int>(numbers.size()));
  for (size_t i = 0; i < numbers.size(); ++i) {
    SCOPED_TRACE(numbers[i]);
    EXPECT_EQ(w.Cell(static_cast<int>(i), 1), numbers[i]);
    EXPECT_EQ(w.Cell(static_cast<int>(i), 2), numbers[i]);
  }
  w.Drop(t);
}

// The name generator makes the target name the test-name suffix, as in …/SQLite.
INSTANTIATE_TEST_SUITE_P(Targets, SqlForm, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

TEST(SqlFormSQLite, PivotAndPragmaRunWithoutACountAndWideColumnsAreCapped) {
  TQueryWindow w("SQLite");
  w.Run("select 1 as pivot, 2 as b");
  ASSERT_TRUE(w.Form->GridShown());
  EXPECT_TRUE(std::regex_match(w.Form->StatusText(), std::regex(R"(\d+\.\d{3} second\(s\))"))) << w.Form->StatusText();
  w.Run("PRAGMA table_info('nothing_here')");
  EXPECT_TRUE(w.Form->GridShown()) << w.Form->InfoText();
  EXPECT_TRUE(std::regex_match(w.Form->StatusText(), std::regex(R"(\d+\.\d{3} second\(s\))"))) << w.Form->StatusText();
  // A 300-character value would make a wide column; its width is capped at 200 pixels while the
  // narrow column stays below that.
  w.Run("select '" + std::string(300, 'W') + "' as wide, 1 as n");
  EXPECT_EQ(w.Form->Grid()->columnWidth(0), 200);
  EXPECT_LT(w.Form->Grid()->columnWidth(1), 200);
}

TEST(SqlFormSQLite, SaveLoadAndRecentFiles) {
  TQueryWindow w("SQLite");
  // The form takes ownership of the list; the raw pointer stays usable for as long as the form
  // lives.
  auto list = std::make_unique<TSqlMruList>(w.Env.Folder.File("recent.txt"));
  TSqlMruList* recent = list.get();
  w.Form->SetRecentFiles(std::move(list));
  // An empty editor saves nothing and asks nothing.
  w.Form->tbSaveClick();
  EXPECT_TRUE(w.Env.Prompter.Questions().empty());

  std::string file = w.Env.Folder.File("q.sql");
  w.Form->Editor()->SetText("select 1;\nselect 'é';");
  // The queued answer is the file chosen in the save dialog.
  w.Env.Prompter.Push(file);
  w.Form->tbSaveClick();
  EXPECT_EQ(w.Env.Prompter.Messages(), (std::vector<std::string>{"Sql File \"" + file + "\" Saved"}));
  EXPECT_EQ(recent->Store().Count(), 1);
  EXPECT_EQ(recent->Store().GetItem(0), file);

  w.Form->actClearExecute();
  EXPECT_EQ(w.Form->Editor()->Text(), "");
  w.Env.Prompter.Push(file);
  w.Form->tbLoadClick();
  EXPECT_EQ(w.Form->Editor()->Text(), "select 1;\nselect 'é';");
  // No duplicate check: the file is on the list twice, newest first, saved at once.
  EXPECT_EQ(recent->Store().Count(), 2);
  // Reading the file again shows that both entries were written to disk, not only kept in memory.
  TSqlMruList reread(w.Env.Folder.File("recent.txt"));
  EXPECT_EQ(reread.Store().Count(), 2);
  // A cancelled dialog changes nothing.
  w.Form->tbLoadClick();
  EXPECT_EQ(w.Form->Editor()->Text(), "select 1;\nselect 'é';");
  EXPECT_EQ(recent->Store().Count(), 2);
}

TEST(SqlFormSQLite, TheListKeepsTenFiles) {
  TQueryWindow w("SQLite");
  // The list's file is in subfolders that do not exist yet.
  TSqlMruList list(w.Env.Folder.File("sub/dir/list.txt"));
  // Twelve adds into a ten-entry list, newest first: f11 leads, f2 is last, and f0 and f1 are
  // gone.
  for (int i = 0; i < 12; ++i) list.Add("f" + std::to_string(i) + ".sql");
  EXPECT_EQ(list.Store().Count(), 10);
  EXPECT_EQ(list.Store().GetItem(0), "f11.sql");
  EXPECT_EQ(list.Store().GetItem(9), "f2.sql");
}

TEST(SqlFormSQLite, TableSqlLosesAccessBracketsOnlyWhereTheNameNeedsNone) {
  // A QApplication must exist before the form's widgets are built.
  UiApp();
  struct Case {
    const char* dbType;
    const char* sql;
    const char* expected;
  } cases[] = {
      {"Access", "select * from [Orders]", "select * from Orders"},
      {"Access", "SELECT * FROM [Orders] where [x] = 1", "SELECT * FROM Orders where [x] = 1"},
      {"Access", "select * from [Order Details]", "select * from [Order Details]"},
      {"Access", "select * from [a/b]", "select * from [a/b]"},
      {"Access", "select id from [Orders]", "select id from [Orders]"},
      {"SQLite", "select * from [Orders]", "select * from [Orders]"},
  };
  // Going by the cases: for Access only the bracketed name right after "select * from" loses its
  // brackets, and only when it has no space or slash; [x] in the WHERE, a name after "select id
  // from" and every SQLite text stay as written.
  for (const auto& c : cases) {
    // Each case gets its own factory for the database kind, with no environment or open
    // connection.
    TDBObjectFactory factory(c.dbType);
    TSqlForm form;
    form.SetConnection(&factory);
    form.SetTableSql(c.sql);
    EXPECT_EQ(form.Editor()->Text(), c.expected) << c.dbType << ": " << c.sql;
  }
}

TEST(SqlFormSQLite, TheToolButtonsAreReachedWithTab) {
  TQueryWindow w("SQLite");
  for (const char* name : {"tbLoad", "tbSave", "tbClear", "tbRun"}) {
    auto* button = w.Form->findChild<QToolButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    // TabFocus is one bit of the policy, so either Qt::TabFocus or Qt::StrongFocus passes.
    EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << name;
  }
}

TEST(SqlFormSQLite, TheWindowIsAQueryChildThatFreesItselfOnClose) {
  TUiEnvironment env(DacTargetNamed("SQLite"));
  QWidget main;
  // Without a source side the window works on the target's database.
  EXPECT_EQ(QueryDBObjectFactory(), env.DB.get());
  // A QPointer turns null when the object it tracks is deleted, which is what the last check
  // reads.
  QPointer<TSqlForm> form = NewSqlForm(&main);
  EXPECT_EQ(form->windowTitle(), "Query");
  EXPECT_EQ(form->Factory(), env.DB.get());
  EXPECT_EQ(form->parentWidget(), &main);
  for (const char* name : {"tbLoad", "tbSave", "tbClear", "tbRun", "edtSql", "pnlGrid", "dbnvgr1", "SqlGrid", "pnlInfo",
                           "memInfo", "SqlStatusBar"})
    EXPECT_NE(form->findChild<QObject*>(name), nullptr) << name;
  EXPECT_TRUE(form->CloseQuery());
  form->close();
  // Closing only schedules the deletion; delivering the posted DeferredDelete events carries it
  // out now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull());
}

TEST(SqlEditor, HighlightsKeywordsLiteralsCommentsAndNumbers) {
  UiApp();
  TSqlEditor editor;
  editor.SetText("select 'a--b', \"Name\" from t -- note\nwhere x = 12.5e3 /* one\ntwo */ and y = 'open\nstill'");
  auto kind = [&](int line, int pos) {
    return TSqlHighlighter::KindAt(editor.document()->findBlockByNumber(line), pos);
  };
  EXPECT_EQ(kind(0, 0), TSqlHighlighter::hkKeyword);      // select
  // Position 10 is the second hyphen of 'a--b': a -- inside a literal must not start a comment.
  EXPECT_EQ(kind(0, 10), TSqlHighlighter::hkString);      // the -- inside the literal
  EXPECT_EQ(kind(0, 16), TSqlHighlighter::hkQuotedName);  // "Name"
  EXPECT_EQ(kind(0, 23), TSqlHighlighter::hkKeyword);     // from
  EXPECT_EQ(kind(0, 28), TSqlHighlighter::hkPlain);       // t
  EXPECT_EQ(kind(0, 32), TSqlHighlighter::hkComment);
  EXPECT_EQ(kind(1, 10), TSqlHighlighter::hkNumber);      // 12.5e3
  EXPECT_EQ(kind(1, 20), TSqlHighlighter::hkComment);     // /* one
  EXPECT_EQ(kind(2, 1), TSqlHighlighter::hkComment);      // two */ on the next line
  EXPECT_EQ(kind(2, 8), TSqlHighlighter::hkKeyword);      // and
  EXPECT_EQ(kind(3, 1), TSqlHighlighter::hkString);       // a literal over a line break
  EXPECT_TRUE(TSqlHighlighter::IsKeyword("Select"));
  // Keyword matching ignores case but must match the whole word.
  EXPECT_FALSE(TSqlHighlighter::IsKeyword("selection"));
}

TEST(SqlEditor, TheLineNumberAreaWidensWithTheLineCountAndTheSelectionKeepsItsLineBreaks) {
  UiApp();
  TSqlEditor editor;
  EXPECT_EQ(editor.font().family(), "Courier New");
  EXPECT_EQ(editor.font().pointSize(), 13);
  editor.SetText("a");
  int narrow = editor.LineNumberAreaWidth();
  std::string many;
  for (int i = 0; i < 1200; ++i) many += "select 1;\n";
  // 1200 lines with a final break; the area must be wider than for the single line above.
  editor.SetText(many);
  EXPECT_GT(editor.LineNumberAreaWidth(), narrow);
  EXPECT_EQ(editor.SelectedText(), "");
  SelectLines(&editor, 1, 2);
  // QTextCursor::selectedText would put U+2029 between lines; SelectedText must give plain line
  // breaks and no break after the last line.
  EXPECT_EQ(editor.SelectedText(), "select 1;\nselect 1;");
}

TEST(SqlFormHelpers, HexTextAndNumericDisplayFormats) {
  // The string is built with length 4 because of its leading NUL byte; each byte becomes two
  // upper-case hex digits: 00, 0F, AB, FF.
  EXPECT_EQ(TSqlForm::HexText(std::string("\x00\x0f\xab\xff", 4)), "000FABFF");
  EXPECT_EQ(TSqlForm::HexText(""), "");
  struct Case {
    TFieldType type;
    int size, precision;
    const char* format;
  } cases[] = {
      {ftInteger, 0, 0, "#0"}, {ftLargeint, 0, 0, "#0"},     {ftSmallint, 0, 0, "#0"},
      {ftFloat, 0, 15, "#0.###############"}, {ftBCD, 2, 10, "#0.##########"}, {ftFMTBcd, 4, 0, "#0.####"},
      {ftFMTBcd, 0, 0, "#0.###############"}, {ftFloat, 0, 0, "#0.###############"},
      {ftString, 20, 0, ""}, {ftDate, 0, 0, ""},
  };
  // As the cases show: whole-number types get #0; for BCD the precision sets the decimal places
  // (10), else the size does (4), else 15, the same as for floats; strings and dates get none.
  for (const auto& c : cases) {
    TDacFieldDef def;
    def.Name = "f";
    def.DataType = c.type;
    def.Size = c.size;
    def.Precision = c.precision;
    TDacField field(nullptr, 0, def);
    EXPECT_EQ(TSqlForm::NumericDisplayFormat(field), c.format) << c.type;
  }
}

TEST(SqlFormSQLite, CellsOpenTheFieldEditorsAndBytesShowInHexadecimal) {
  TQueryWindow w("SQLite");
  // Columns: memo-like text, short string and var-bytes, one for each kind of cell editor the test
  // opens.
  w.Create("cells", "id INTEGER PRIMARY KEY, body TEXT, name VARCHAR(20), raw VARBINARY(4)");
  w.Env.Exec("INSERT INTO cells VALUES (1, 'first', 'a', x'00abff10')");
  std::string file = w.Env.Folder.File("body.txt");
  SaveFileText(file, "from a file");
  w.Run("select id, body, name, raw from cells");
  ASSERT_TRUE(w.Form->GridShown()) << w.Form->InfoText();
  QAbstractItemModel* m = w.Form->Grid()->model();

  // A memo cell: the text editor; the change waits in the cache for Post.
  w.Form->Grid()->setCurrentIndex(m->index(0, 1));
  w.Env.Prompter.Push(file);  // open dialog
  w.Env.Prompter.Push("1");   // Save Changes? Yes
  std::string caption;
  bool gridEnabled = true;
  // Set before the click because the editor runs modally and blocks the click call until closed.
  InModalWindow([&](QWidget& window) {
    caption = window.windowTitle().toStdString();
    // The grid is disabled while the editor is open and enabled again afterwards.
    gridEnabled = w.Form->Grid()->isEnabled();
    dynamic_cast<TCommonFieldEditForm&>(window).acLoad->trigger();
  });
  w.Form->SqlGridCellClick(1);
  EXPECT_EQ(caption, "Column: body");
  EXPECT_FALSE(gridEnabled);
  EXPECT_TRUE(w.Form->Grid()->isEnabled());
  EXPECT_EQ(w.Cell(0, 1), "from a file");
  // The loaded text waits in the cache; the table still has the old value until Post.
  EXPECT_EQ(w.Env.Query("select body from cells"), (TRows{{"first"}}));
  w.Form->PostClick();
  EXPECT_EQ(w.Env.Query("select body from cells"), (TRows{{"from a file"}}));

  // A var-bytes cell: its bytes as hexadecimal in the text window.
  std::string hex;
  // Registered before the click for the same reason: the text window is modal.
  InModalWindow([&](QWidget& window) {
    hex = window.findChild<QPlainTextEdit*>("memLog")->toPlainText().toStdString();
  });
  w.Form->Grid()->setCurrentIndex(m->index(0, 3));
  w.Form->SqlGridCellClick(3);
  EXPECT_EQ(hex, "00ABFF10");

  // Records of a join cannot be written back: the editor is read-only.
  w.Run("select a.id, a.name from cells a join cells b on a.id = b.id");
  ASSERT_TRUE(w.Form->GridShown());
  w.Form->Grid()->setCurrentIndex(w.Form->Grid()->model()->index(0, 1));
  InModalWindow([&](QWidget& window) { caption = window.windowTitle().toStdString(); });
  w.Form->mniEditCellClick();
  EXPECT_EQ(caption, "Column: name  (ReadOnly)");
  w.Drop("cells");
}

TEST(SqlFormSQLite, ALongScriptShowsItsCountEveryThousandRows) {
  TQueryWindow w("SQLite");
  w.Create("many", "id INTEGER");
  w.Env.Exec("INSERT INTO many VALUES (1), (2), (3), (4), (5), (6), (7), (8), (9), (10)");
  // The window lets events through only when the count reaches a thousand.
  std::string during;
  // The zero-delay timer fires only when the run lets events through, so it catches the text shown
  // at that moment.
  QTimer::singleShot(0, [&] { during = w.Form->InfoText(); });
  // The cross join inserts 10 × 10 × 10 = 1000 rows; the delete then removes ids 6–10, 5 of the 10
  // original rows and 500 of the inserted ones, since each id appears 100 times among those 1000:
  // 1000 + 505 = 1505.
  w.Run("insert into many select a.id from many a, many b, many c;\ndelete from many where id > 5");
  EXPECT_EQ(during, "Executing... 1000 Affected");
  EXPECT_EQ(w.InfoLines()[0], "1505 Affected");
  w.Drop("many");
}
