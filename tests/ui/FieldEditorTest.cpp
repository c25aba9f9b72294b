// The field editors: a record's field in the "Field Data Editor" window,
// through a file and back, the save question, record stepping, dates and
// the stored font.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>

#include <cstdlib>
#include <functional>

#include "app/AppSettings.h"
#include "app/FileUtils.h"
#include "app/SysUtils.h"
#include "dac/DacDataSource.h"
#include "dac/DacQuery.h"
#include "dac/DacTestSupport.h"
#include "ui/DBViewForm.h"
#include "ui/FieldEditForm.h"
#include "ui/FieldEditor.h"
#include "ui/Prompter.h"
#include "ui/UiTestSupport.h"

namespace {

// Exercises the field editors against an SQLite table of three notes, opened through a
// cached-updates query, so edits stay in Query until ApplyUpdates while DbBody reads what is
// really stored. Each test binds an editor to a field and queues the prompter's answers in the
// order the window will ask for them. InWindow then acts on the modal editor window that Edit
// opens, and Edit returns only after that callback closes the window. The test then checks the
// prompts asked, the query's state and the table.
class FieldEditorTest : public ::testing::Test {
protected:
  void SetUp() override {
    UiApp();
    SetPrompter(&Answers);
    Db = std::make_unique<TDacTestDb>(DacTargetNamed("SQLite"));
    Db->Connection.ExecSQL("CREATE TABLE notes (id integer primary key, body text, due datetime)");
    Db->Connection.ExecSQL("INSERT INTO notes VALUES (1, 'first', '2024-03-05 14:07:09'), (2, 'second', NULL), "
                           "(3, 'third', NULL)");
    Query.SetConnection(&Db->Connection);
    Query.SpecificOptions().SetValue("FetchAll", "False");
    // Cached updates keep posted edits in Query until ApplyUpdates, which the round-trip and date
    // tests rely on.
    Query.SetCachedUpdates(true);
    Source.SetDataSet(&Query);
  }
  void TearDown() override { SetPrompter(nullptr); }
  void OpenQuery(const std::string& where = "") {
    // Rows are ordered by id, so record numbers 1 to 3 match ids 1 to 3 unless a where clause
    // narrows them.
    Query.SetSQL("select * from notes " + where + " order by id");
    Query.Open();
  }
  // Runs act inside the editor's window once it shows, then closes it.
  static void InWindow(const std::function<void(TCommonFieldEditForm&)>& act) {
    // The zero-delay timer fires once an event loop runs, and that first happens inside Edit's
    // modal window, so by then activeModalWidget is the editor.
    QTimer::singleShot(0, [act] {
      auto* form = dynamic_cast<TCommonFieldEditForm*>(QApplication::activeModalWidget());
      if (!form) {
        ADD_FAILURE() << "no editor window";
        return;
      }
      act(*form);
      // Closing ends Edit. With an unsaved change the close asks Save Changes?, and the queue
      // answers it.
      form->close();
    });
  }
  void Bind(TFieldEditor& editor, const std::string& field) {
    editor.SetFieldName(field);
    editor.SetDataSource(&Source);
  }
  // The cast gives null when the current view is not the memo view, for example the date view.
  static TMemoDBViewForm* Memo(TFieldEditor& e) { return dynamic_cast<TMemoDBViewForm*>(e.Selector()->CurrentView()); }
  std::string DbBody(int id) {
    // A separate query reads the table as stored, so edits still cached in Query do not show up
    // here.
    TDacQuery q(&Db->Connection);
    q.SetSQL(Format("SELECT body FROM notes WHERE id = %d", id));
    q.Open();
    return q.Fields(0).AsString();
  }
  TScriptedPrompter Answers;
  std::unique_ptr<TDacTestDb> Db;
  TDacQuery Query;
  TDacDataSource Source;
};

TEST_F(FieldEditorTest, AFieldsTextRoundTripsThroughAFile) {
  // The text mixes CR LF, bare LF, non-ASCII letters and a tab, so the file round trip must keep
  // every byte and every line end.
  const std::string text = "line one\r\nÄnderung — zwei\n\tindented\n";
  Db->Connection.ExecSQL("UPDATE notes SET body = '" + text + "' WHERE id = 2");
  OpenQuery();
  ASSERT_TRUE(Query.SetRecNo(2));
  TStringEditor editor;
  Bind(editor, "body");
  const std::string saved = Db->Folder.File("saved.txt");
  const std::string other = Db->Folder.File("other.txt");
  SaveFileText(other, "from a file\nsecond line");
  // Answers are taken in the order they are asked: the save dialog's file, the open dialog's file,
  // then Yes when the close asks to save.
  Answers.Push(saved);  // save dialog
  Answers.Push(other);  // open dialog
  Answers.Push("1");    // Save Changes? Yes
  std::string caption, shownAfterLoad;
  InWindow([&](TCommonFieldEditForm& form) {
    caption = form.windowTitle().toStdString();
    form.acSave->trigger();
    form.acLoad->trigger();
    shownAfterLoad = Memo(editor)->DBMemo->toPlainText().toStdString();
  });
  ASSERT_TRUE(editor.Edit());
  EXPECT_EQ(caption, "Column: body");
  EXPECT_EQ(LoadFileText(saved), text);
  EXPECT_EQ(shownAfterLoad, "from a file\nsecond line");
  std::vector<std::string> asked;
  for (const auto& q : Answers.Questions()) asked.push_back(q.Kind + ":" + q.Text);
  // Saving reports the file name in a message, while opening adds no message of its own.
  EXPECT_EQ(asked, (std::vector<std::string>{"save:", "message:File " + saved + " saved.", "open:", "yesno:Save Changes?"}));
  // The loaded text was posted only to the cached query, so the stored body is still the original
  // until ApplyUpdates.
  EXPECT_EQ(DbBody(2), text);  // in the cache until applied
  Query.ApplyUpdates();
  EXPECT_EQ(DbBody(2), "from a file\nsecond line");
}

// Loading a missing file shows a message but keeps the field in edit mode. No on close then
// cancels the edit, leaving the query in browse mode with nothing pending.
TEST_F(FieldEditorTest, AnUnreadableFileLeavesTheRecordInEditMode) {
  OpenQuery();
  TStringEditor editor;
  Bind(editor, "body");
  Answers.Push(Db->Folder.File("missing.txt"));
  Answers.Push("0");  // Save Changes? No
  bool editing = false;
  InWindow([&](TCommonFieldEditForm& form) {
    form.acLoad->trigger();
    editing = editor.DataLink()->Editing();
  });
  editor.Edit();
  EXPECT_TRUE(editing);
  // The open dialog comes first, so the failure message is the second prompt.
  EXPECT_EQ(Answers.Questions().at(1).Kind, "message");
  EXPECT_EQ(Query.State(), TDataSetState::dsBrowse);
  EXPECT_FALSE(Query.UpdatesPending());
}

TEST_F(FieldEditorTest, ReadOnlyShowsInTheCaptionAndDisablesLoad) {
  OpenQuery();
  TStringEditor editor;
  Bind(editor, "body");
  editor.SetReadOnly(true);
  std::string caption;
  bool loadEnabled = true, memoReadOnly = false;
  InWindow([&](TCommonFieldEditForm& form) {
    caption = form.windowTitle().toStdString();
    loadEnabled = form.acLoad->isEnabled();
    memoReadOnly = Memo(editor)->DBMemo->isReadOnly();
  });
  editor.Edit();
  EXPECT_EQ(caption, "Column: body  (ReadOnly)");
  EXPECT_FALSE(loadEnabled);
  EXPECT_TRUE(memoReadOnly);
  TStringEditor unbound;
  // An editor with no field or data source returns false from Edit without showing a window.
  EXPECT_FALSE(unbound.Edit());
}

// Typing and then Next asks once, and No drops the typed text. The second Next moves on without
// asking because nothing changed on record 2.
TEST_F(FieldEditorTest, NextAsksToSaveAndNoDiscardsTheChange) {
  OpenQuery();
  TStringEditor editor;
  Bind(editor, "body");
  Answers.Push("0");  // Save Changes? No
  bool priorAtFirst = true, nextAtLast = true, priorOnSecond = false;
  std::string shownOnSecond;
  InWindow([&](TCommonFieldEditForm& form) {
    priorAtFirst = form.actPrior->isEnabled();
    Memo(editor)->DBMemo->setPlainText("typed");
    form.actNext->trigger();
    shownOnSecond = Memo(editor)->DBMemo->toPlainText().toStdString();
    priorOnSecond = form.actPrior->isEnabled();
    form.actNext->trigger();
    nextAtLast = form.actNext->isEnabled();
  });
  editor.Edit();
  EXPECT_EQ(Answers.Questions().at(0).Text, "Save Changes?");
  EXPECT_EQ(Answers.Questions().size(), 1u);
  EXPECT_FALSE(priorAtFirst);
  EXPECT_EQ(shownOnSecond, "second");
  EXPECT_TRUE(priorOnSecond);
  EXPECT_FALSE(nextAtLast);
  EXPECT_FALSE(Query.UpdatesPending());
  // Record 3 is the last one, which is why Next is disabled there.
  EXPECT_EQ(Query.RecNo(), 3);
}

// Yes on Next posts the memo's text to record 1 before moving on.
TEST_F(FieldEditorTest, YesOnNextPostsWhatTheMemoShows) {
  OpenQuery();
  TStringEditor editor;
  Bind(editor, "body");
  Answers.Push("1");
  InWindow([&](TCommonFieldEditForm& form) {
    Memo(editor)->DBMemo->setPlainText("typed");
    form.actNext->trigger();
  });
  editor.Edit();
  Query.ApplyUpdates();
  EXPECT_EQ(DbBody(1), "typed");
}

TEST_F(FieldEditorTest, OneRecordHasNeitherPriorNorNext) {
  OpenQuery("where id = 2");
  TStringEditor editor;
  Bind(editor, "body");
  bool prior = true, next = true;
  InWindow([&](TCommonFieldEditForm& form) {
    prior = form.actPrior->isEnabled();
    next = form.actNext->isEnabled();
  });
  editor.Edit();
  EXPECT_FALSE(prior);
  EXPECT_FALSE(next);
}

// A stored value shows in the long date format and a NULL field shows as NULL. The date picked on
// record 2 is posted by Yes when the window closes.
TEST_F(FieldEditorTest, DateViewShowsNullAndPostsAPickedDate) {
  OpenQuery();
  TDateEditor editor;
  Bind(editor, "due");
  Answers.Push("1");  // Save Changes? Yes
  std::string first, second, tab;
  InWindow([&](TCommonFieldEditForm& form) {
    auto* view = dynamic_cast<TDateDBViewForm*>(editor.Selector()->CurrentView());
    tab = form.pgcData->tabText(0).toStdString();
    first = view->DateTimePicker->text().toStdString();
    form.actNext->trigger();  // unchanged: nothing to ask
    second = view->DateTimePicker->text().toStdString();
    view->DateTimePicker->setDateTime(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
  });
  editor.Edit();
  EXPECT_EQ(tab, "DateTime");
  EXPECT_EQ(first, "05 March 2024 14:07:09");
  EXPECT_EQ(second, "NULL");
  Query.ApplyUpdates();
  TDacQuery q(&Db->Connection);
  q.SetSQL("SELECT due FROM notes WHERE id = 2");
  q.Open();
  // Formatting the value read back confirms that the picked date and time reached the table
  // unchanged.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", q.Fields(0).AsDateTime()), "2025-01-02 03:04:05");
}

// The setting is stored under the folder named by TALLOWIN_HOME, so the test points that variable
// at a temporary folder. At the end it puts back the old value or unsets it.
TEST_F(FieldEditorTest, TheStoredFontComesBackAndAChosenOneIsStored) {
  TempDir home("tallowin-font");
  const char* old = std::getenv("TALLOWIN_HOME");
  std::string saved = old ? old : "";
  setenv("TALLOWIN_HOME", (home.Path() + "/").c_str(), 1);
  // The stored form is a leading 0, the quoted family, the size, the style set in brackets and the
  // colour in brackets.
  WriteAppSetting("Font", "0, \"Courier New\", 12, [Bold|Italic], [clBlack]");
  {
    TMemoDBViewForm view;
    QFont f = view.DBMemo->font();
    EXPECT_EQ(f.family().toStdString(), "Courier New");
    EXPECT_EQ(f.pointSize(), 12);
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.italic());
    EXPECT_FALSE(f.underline());
    EXPECT_EQ(view.DBMemo->palette().color(QPalette::Text), QColor(Qt::black));
    // dlgFontText is used in place of the font dialog, and returning true accepts the font it set.
    view.dlgFontText = [](QFont& font) {
      font = QFont("DejaVu Sans", 9);
      font.setUnderline(true);
      return true;
    };
    view.ChooseFont();
    EXPECT_EQ(view.DBMemo->font().pointSize(), 9);
  }
  // Read after the view is gone: DejaVu Sans 9 is neither bold nor italic, so only Underline is in
  // the style set, and the colour stays as it was.
  EXPECT_EQ(ReadAppSetting("Font"), "0, \"DejaVu Sans\", 9, [Underline], [clBlack]");
  if (old) setenv("TALLOWIN_HOME", saved.c_str(), 1);
  else unsetenv("TALLOWIN_HOME");
}

}  // namespace
