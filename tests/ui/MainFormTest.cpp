// The main window: action states and caption after logon and logoff, the
// start-up logon and start-task dialog, the start-task choices, the tabs of
// its child windows, and its small dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QWidgetAction>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QToolButton>

#include <algorithm>
#include <deque>
#include <set>
#include <functional>

#include "app/AppSettings.h"
#include "app/DebugHelper.h"
#include "app/IniFile.h"
#include "app/Log.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "db/DBImportSettings.h"
#include "db/DBObjectFactory.h"
#include "engine/ConvertTypeOptions.h"
#include "engine/SessionManager.h"
#include "ui/AboutBoxDialog.h"
#include "ui/DBConvertFormManager.h"
#include "ui/DialogFactory.h"
#include "ui/ClickLabel.h"
#include "ui/LoadOptionDlg.h"
#include "ui/LogViewerForm.h"
#include "ui/MDIPager.h"
#include "ui/MainForm.h"
#include "ui/MakerPages.h"
#include "ui/SelectSourceFileTypeDlg.h"
#include "ui/SqlEditor.h"
#include "ui/SqlForm.h"
#include "ui/StartTaskDlg.h"
#include "ui/TabRenameDlg.h"
#include "product/ProgramRun.h"
#include "ui/UiTestSupport.h"

namespace {

// Acts on the modal dialogs as they come up, one step per dialog, inside
// their own event loops.
class TModalDriver : public QObject {
public:
  using TStep = std::function<void(QDialog&)>;
  // Polls every 5 ms for the active modal dialog. A QTimer keeps firing inside a dialog's nested
  // event loop, so Tick runs while the call that showed the dialog is still blocked, and the test
  // code that opened it continues only once a step has closed it.
  TModalDriver() {
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
    FTimer.start(5);
  }
  // Steps are used strictly in the order queued, one per dialog. A step must be queued before the
  // call that shows its dialog, since that call returns only after the dialog is gone; a dialog
  // that appears with no step left is not touched.
  void Then(TStep step) { FSteps.push_back(std::move(step)); }
  // Counts dialogs a step was run on, not dialogs shown. With a step queued and no dialog coming
  // up, this stays 0, which is how the tests check that nothing was shown.
  int Handled() const { return FHandled; }
  // The captions of the dialogs handled, in order.
  const std::vector<std::string>& Titles() const { return FTitles; }

protected:
  // A dialog handled once is handled again only after it was hidden (a
  // dialog shown twice, one right after the other).
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Clearing FLast on the dialog's hide lets the same object be handled again when it is
    // reshown. Returning false passes every event on unchanged.
    if (event->type() == QEvent::Hide && watched == FLast) FLast = nullptr;
    return false;
  }

private:
  // Skips when no modal dialog is active, when it is the one already handled and not yet hidden,
  // or when no step is left. FLast and the title are recorded before the step runs, because the
  // step usually closes the dialog.
  void Tick() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog == FLast || FSteps.empty()) return;
    FLast = dialog;
    dialog->installEventFilter(this);
    TStep step = std::move(FSteps.front());
    FSteps.pop_front();
    ++FHandled;
    FTitles.push_back(dialog->windowTitle().toStdString());
    // Runs inside the timer callback, within the dialog's own event loop. Accepting, rejecting or
    // clicking a closing button there ends that loop.
    step(*dialog);
  }
  QTimer FTimer;
  std::deque<TStep> FSteps;
  // A QPointer turns null when the dialog is deleted, so a later dialog created at the same
  // address is not mistaken for the one already handled.
  QPointer<QDialog> FLast;
  int FHandled = 0;
  std::vector<std::string> FTitles;
};

// findChild searches the whole subtree by object name. A missing name throws with that name, so a
// renamed widget fails the test with a readable reason instead of a null dereference.
template <class T>
T* Child(QObject& owner, const char* name) {
  T* found = owner.findChild<T*>(name);
  if (!found) throw std::runtime_error(std::string("no ") + name);
  return found;
}

// Throws through Child when the dialog has no push button with that object name.
void Click(QDialog& dialog, const char* button) { Child<QPushButton>(dialog, button)->click(); }

// An object tree that only knows which object is selected.
class TFakeObjectView : public TMainObjectView {
public:
  // Points at the fixture's ViewCalls and is not owned; the vector must outlive the view.
  std::vector<std::string>* Calls;
  // What SelectedObjectName returns; an empty name stands for no selection, which makes the
  // view-table-data action report instead of opening a tab.
  std::string Selected;
  explicit TFakeObjectView(std::vector<std::string>* calls) : Calls(calls) {}
  // Records "load <db type>", or bare "load" for a null factory, so tests can compare the exact
  // order of loads and clears.
  void Load(TDBObjectFactory* factory) override { Calls->push_back(factory ? "load " + factory->GetDBType() : "load"); }
  void Clear() override { Calls->push_back("clear"); }
  std::string SelectedObjectName() const override { return Selected; }
};

// A SQL window that records what the manager asks of it.
class TFakeSqlChild : public TSqlChild {
public:
  // The editor is parented to the tab, so it is freed when the tab is destroyed.
  explicit TFakeSqlChild(QWidget* tab) : FEditor(new QPlainTextEdit(tab)) {}
  QWidget* Widget() override { return FEditor; }
  void SetConnection(TDBObjectFactory* side) override { Side = side; }
  // The file name itself becomes the text, which lets a test see which file the window was asked
  // to load.
  void LoadFromFile(const std::string& fileName) override { FEditor->setPlainText(QString::fromStdString(fileName)); }
  // The text becomes "ran " plus the statement, so a test can tell which statement was run.
  void RunStatement(const std::string& sql) override { FEditor->setPlainText(QString::fromStdString("ran " + sql)); }
  // The connection last handed to this window, or null if none was.
  TDBObjectFactory* Side = nullptr;
  std::string Text() const { return FEditor->toPlainText().toStdString(); }

private:
  QPlainTextEdit* FEditor;
};

struct TWindowFixture {
  // Env is declared first and so is built first, before the window; Window is declared last. The
  // default target is SQLite.
  explicit TWindowFixture(const std::string& target = "SQLite") : Env(DacTargetNamed(target)) {
    TMainForm::THooks hooks;
    // The window gets the fake view, and View keeps a raw pointer to it so tests can set the
    // selection.
    hooks.MakeObjectView = [this](TMainForm&) {
      auto view = std::make_unique<TFakeObjectView>(&ViewCalls);
      View = view.get();
      return view;
    };
    hooks.AutoCheckUpdate = false;
    Window = std::make_unique<TMainForm>(std::move(hooks));
    // Each new tab gets a fresh fake appended to Children. The tab's destroyed signal records the
    // 1-based number it was made under: n is captured after push_back, so the first tab records 1
    // and the third records 3.
    Window->FormManager()->SetSqlChildMaker([this](QWidget* tab) {
      Children.push_back(new TFakeSqlChild(tab));
      QObject::connect(tab, &QObject::destroyed, [this, n = Children.size()] { Freed.push_back(n); });
      return Children.back();
    });
    // The settings the connection holds, without the logon form.
    Window->OnLogon = [this] { return Window->Facade().Logon(); };
    Window->OnOpenSession = [this](const std::string& file, const std::string& type) {
      // For example "session ExcelToTable /data/one.xlf".
      Started.push_back("session " + type + " " + file);
    };
    Window->OnRunWizard = [this](std::unique_ptr<TConvertTypeOptions> options) {
      // An empty source store type leaves a trailing space, as in "wizard ExcelSetToTable ".
      Started.push_back("wizard " + options->ConvertType + " " + options->SourceStoreType);
    };
  }
  // The window is reset before the fakes are deleted.
  ~TWindowFixture() {
    Window.reset();
    for (TFakeSqlChild* c : Children) delete c;
  }

  // Only these of the actions and controls that need a connection are enabled.
  std::vector<std::string> EnabledControls() const {
    // Collected in the fixed order below, with btnTaskList last, so the result matches
    // LoggedOffControls and LoggedOnControls only when those keep the same order.
    std::vector<std::string> names;
    for (QAction* a : {Window->actLogon, Window->actLogoff, Window->actQuery, Window->actOpen1To1Session,
                       Window->actOpenNTo1Session, Window->actOpenSql, Window->act1To1, Window->actNTo1,
                       Window->actCreateBatchFile, Window->actExit})
      if (a->isEnabled()) names.push_back(a->objectName().toStdString());
    if (Window->btnTaskList->isEnabled()) names.push_back("btnTaskList");
    return names;
  }
  std::string Caption() const { return Window->windowTitle().toStdString(); }

  TUiEnvironment Env;
  std::vector<std::string> ViewCalls;
  TFakeObjectView* View = nullptr;
  std::vector<TFakeSqlChild*> Children;  // owned by their tabs; deleted only if never docked
  std::vector<size_t> Freed;
  std::vector<std::string> Started;
  std::unique_ptr<TMainForm> Window;
};

// Logged off, only logon and exit are enabled.
const std::vector<std::string> LoggedOffControls = {"actLogon", "actExit"};
// Logged on, every listed control except logon is enabled, in the order EnabledControls checks
// them.
const std::vector<std::string> LoggedOnControls = {
    "actLogoff", "actQuery", "actOpen1To1Session", "actOpenNTo1Session", "actOpenSql", "act1To1",
    "actNTo1",   "actCreateBatchFile", "actExit", "btnTaskList"};

}  // namespace

// Run once for each target name given to INSTANTIATE_TEST_SUITE_P below.
class MainFormLogon : public ::testing::TestWithParam<std::string> {};

TEST_P(MainFormLogon, LogonAndLogoffSetTheActionsCaptionTreeAndTabs) {
  TDacTarget target = DacTargetNamed(GetParam());
  // DacTargetMissing gives a non-empty reason when the target can't be used here, and the test is
  // then skipped rather than failed.
  if (std::string why = DacTargetMissing(target); !why.empty()) GTEST_SKIP() << why;
  TWindowFixture f(GetParam());
  EXPECT_EQ(f.Caption(), "Tallowin -- Not Logged On");
  EXPECT_EQ(f.EnabledControls(), LoggedOffControls);
  EXPECT_EQ(f.Window->About1->text().toStdString(), "&About Tallowin");

  f.Window->actLogon->trigger();
  EXPECT_TRUE(f.Window->Facade().IsConnected());
  EXPECT_EQ(f.EnabledControls(), LoggedOnControls);
  EXPECT_EQ(f.Caption(), "Tallowin");
  // One load with the factory whose DB type is the target's name.
  EXPECT_EQ(f.ViewCalls, (std::vector<std::string>{"load " + GetParam()}));

  f.Window->actQuery->trigger();
  f.Window->actQuery->trigger();
  f.Window->actQuery->trigger();
  ASSERT_EQ(f.Window->pgcChild->count(), 3);
  // Each SQL window is handed the environment's database as its connection.
  EXPECT_EQ(f.Children[0]->Side, f.Env.DB.get());

  f.Window->actLogoff->trigger();
  EXPECT_FALSE(f.Window->Facade().IsConnected());
  EXPECT_EQ(f.EnabledControls(), LoggedOffControls);
  EXPECT_EQ(f.Caption(), "Tallowin -- Not Logged On");
  EXPECT_EQ(f.ViewCalls, (std::vector<std::string>{"load " + GetParam(), "clear"}));
  EXPECT_EQ(f.Window->pgcChild->count(), 0);
  // The numbers are positions in Children. Closing three tabs on logoff frees tab 3, then 2, then
  // 1.
  EXPECT_EQ(f.Freed, (std::vector<size_t>{3, 2, 1}));  // the last tab first

  // Logging on again brings back the logged-on state and the caption.
  f.Window->actLogon->trigger();
  EXPECT_EQ(f.EnabledControls(), LoggedOnControls);
  EXPECT_EQ(f.Caption(), "Tallowin");
}

// The name generator makes the parameter the test's name suffix, giving
// Targets/MainFormLogon.….SQLite and ….PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Targets, MainFormLogon, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

TEST(MainForm, AFailedLogonChangesNothingAndIsReported) {
  TWindowFixture f;
  // Disconnects and points the database at a path inside a folder that doesn't exist, so the next
  // logon fails.
  f.Env.DB->GetConnection()->Disconnect();
  f.Env.DB->GetConnection()->SetDatabase(f.Env.Folder.Path() + "/missing/folder/test.db");
  f.Window->actLogon->trigger();
  EXPECT_FALSE(f.Window->Facade().IsConnected());
  EXPECT_EQ(f.EnabledControls(), LoggedOffControls);
  EXPECT_TRUE(f.ViewCalls.empty());
  // Exactly one message tells the user of the failure.
  EXPECT_EQ(f.Env.Prompter.Messages().size(), 1u);

  // A logon the user cancels (the logon step answers false) is no error.
  f.Env.Prompter.ClearQuestions();
  // Replaces the fixture's logon with one that answers false, as a cancelled logon form would.
  f.Window->OnLogon = [] { return false; };
  f.Window->actLogon->trigger();
  EXPECT_EQ(f.EnabledControls(), LoggedOffControls);
  EXPECT_TRUE(f.Env.Prompter.Messages().empty());
}

TEST(MainForm, FirstActivationLogsOnThenOffersTheStartTaskOnce) {
  TWindowFixture f;
  // Disconnected first, so the activation really has to log on.
  f.Env.DB->GetConnection()->Disconnect();
  TModalDriver driver;
  // Clicking the folder-wizard link chooses ImportNTo1, which the window runs as an
  // ExcelSetToTable wizard.
  driver.Then([](QDialog& d) { Child<TClickLabel>(d, "lblWizardImportFolder")->clicked(); });
  f.Window->FormActivate();
  EXPECT_TRUE(f.Window->Activated());
  EXPECT_EQ(f.EnabledControls(), LoggedOnControls);
  EXPECT_EQ(driver.Titles(), (std::vector<std::string>{"Start a task - Tallowin"}));
  EXPECT_EQ(f.Started, (std::vector<std::string>{"wizard ExcelSetToTable "}));

  // Once per run: a second activation does nothing; the task button still asks.
  f.Window->FormActivate();
  // The second FormActivate showed nothing, so the driver's count stays 1.
  EXPECT_EQ(driver.Handled(), 1);
  driver.Then([](QDialog& d) { Click(d, "btnClose"); });
  // The task button shows the dialog again even after the launch showing; closing it with btnClose
  // starts nothing new.
  f.Window->btnTaskList->click();
  EXPECT_EQ(driver.Handled(), 2);
  EXPECT_EQ(f.Started.size(), 1u);
}

TEST(MainForm, FirstActivationWithAFailedLogonShowsNoStartTask) {
  TWindowFixture f;
  f.Env.DB->GetConnection()->Disconnect();
  // A logon that answers false must keep the start-task dialog from showing at all.
  f.Window->OnLogon = [] { return false; };
  TModalDriver driver;
  driver.Then([](QDialog& d) { Click(d, "btnClose"); });
  f.Window->FormActivate();
  // Gives the driver's timer a chance to run. Handled staying 0 means no dialog was active.
  QApplication::processEvents();
  EXPECT_EQ(driver.Handled(), 0);
  EXPECT_EQ(f.EnabledControls(), LoggedOffControls);
}

TEST(MainForm, StartTaskChoicesAreCarriedOutAsTheyAreNamed) {
  // choice is a task name, optionally followed by "|" and a path.
  struct TCase {
    std::string choice;
    std::string fileAnswer;  // the file dialog's answer, when one is asked
    std::vector<std::string> started;
    int fileQuestions;
  };
  // Traced through the table: "Session1To1" with no path asks for a file, and the answer
  // "/data/one.xlf" opens an ExcelToTable session. An empty answer (cancelled) starts nothing.
  // With a "|path" part nothing is asked, and everything after the first "|" is the path, so
  // "/data/a|b.xln" stays whole. An empty choice, a wrong case, a longer name and an unknown name
  // do nothing and ask nothing.
  const TCase cases[] = {
      {"", "", {}, 0},
      {"ImportNTo1", "", {"wizard ExcelSetToTable "}, 0},
      {"Session1To1", "/data/one.xlf", {"session ExcelToTable /data/one.xlf"}, 1},
      {"SessionNTo1", "/data/set.xln", {"session ExcelSetToTable /data/set.xln"}, 1},
      {"Session1To1", "", {}, 1},  // the file dialog cancelled
      {"Session1To1|C:\\data\\load.xlf", "", {"session ExcelToTable C:\\data\\load.xlf"}, 0},
      {"SessionNTo1|/data/a|b.xln", "", {"session ExcelSetToTable /data/a|b.xln"}, 0},
      {"session1to1", "", {}, 0},  // compared with case
      {"Import1To1Now", "", {}, 0},
      {"Other|x.xlf", "", {}, 0},
  };
  TWindowFixture f;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.choice);
    f.Started.clear();
    // Each case starts with no questions recorded. An answer is queued only for cases that ask for
    // a file.
    f.Env.Prompter.ClearQuestions();
    if (c.fileQuestions) f.Env.Prompter.Push(c.fileAnswer);
    f.Window->Dispatch(c.choice);
    EXPECT_EQ(f.Started, c.started);
    int asked = 0;
    // Counts only the file-open questions.
    for (const auto& q : f.Env.Prompter.Questions()) asked += q.Kind == "open";
    EXPECT_EQ(asked, c.fileQuestions);
  }
}

TEST(MainForm, OneToOneImportAsksWhereFromAndRemembersTheAnswer) {
  TWindowFixture f;
  TModalDriver driver;
  // The format choice is hidden for this dialog. The step picks the "Url" radio button before
  // going on.
  driver.Then([](QDialog& d) {
    EXPECT_FALSE(Child<QWidget>(d, "rgSourceFormat")->isVisible());
    for (auto* radio : d.findChildren<QRadioButton*>())
      if (radio->text() == "Url") radio->setChecked(true);
    Click(d, "btnNext");
  });
  driver.Then([](QDialog& d) { Click(d, "btnNext"); });  // "Url" still chosen
  driver.Then([](QDialog& d) { d.reject(); });           // closed without OK
  // Three Select Convert Type dialogs follow: one from the dispatched choice and one from each
  // direct call. The second opens with "Url" already chosen, and the third is rejected, so only
  // two wizards start.
  f.Window->Dispatch("Import1To1");
  f.Window->act1To1Execute();
  f.Window->act1To1Execute();
  EXPECT_EQ(driver.Titles(), (std::vector<std::string>(3, "Select Convert Type")));
  EXPECT_EQ(f.Started, (std::vector<std::string>{"wizard ExcelToTable Url", "wizard ExcelToTable Url"}));
}

TEST(MainForm, ViewTableDataNeedsATableOrViewAndOpensItsRows) {
  TWindowFixture f;
  f.Window->actLogon->trigger();
  // Enabled by hand, so the handler runs with nothing selected in the fake view.
  f.Window->actViewTableData->setEnabled(true);
  f.Window->actViewTableData->trigger();
  EXPECT_EQ(f.Env.Prompter.Messages(), (std::vector<std::string>{"Please select a table or view."}));
  EXPECT_EQ(f.Window->pgcChild->count(), 0);

  f.View->Selected = "order lines";
  // Called directly once a name is selected. The statement brackets the name, which here contains
  // a space, and the tab is named after the statement with a leading space.
  f.Window->actViewTableDataExecute();
  ASSERT_EQ(f.Window->pgcChild->count(), 1);
  EXPECT_EQ(f.Window->pgcChild->tabText(0).toStdString(), " select * from [order lines]");
  // The same statement was run in the new window.
  EXPECT_EQ(f.Children[0]->Text(), "ran select * from [order lines]");
}

TEST(MainForm, SqlWindowsOpenAsTabsNamedAfterTheirContent) {
  TWindowFixture f;
  f.Window->actLogon->trigger();
  // The answer the file dialog gives to the open-SQL action.
  f.Env.Prompter.Push(std::string("/tmp/queries/report.sql"));
  f.Window->actOpenSql->trigger();
  f.Window->actQuery->trigger();
  f.Window->actQuery->trigger();
  ASSERT_EQ(f.Window->pgcChild->count(), 3);
  // A loaded file's tab shows the file's base name, while the window loaded the full path.
  EXPECT_EQ(f.Window->pgcChild->tabText(0).toStdString(), " report.sql");
  EXPECT_EQ(f.Children[0]->Text(), "/tmp/queries/report.sql");
  EXPECT_EQ(f.Window->pgcChild->tabText(1).toStdString(), " Query");
  // A second empty window is told apart by its number.
  EXPECT_EQ(f.Window->pgcChild->tabText(2).toStdString(), " Query 2");
  // Tab widgets are named after their index, and the newest tab becomes the current one.
  EXPECT_EQ(f.Window->pgcChild->widget(2)->objectName().toStdString(), "TabSheet2");
  EXPECT_EQ(f.Window->pgcChild->currentIndex(), 2);
  // The file dialog asked for SQL files.
  EXPECT_EQ(f.Env.Prompter.Questions().at(0).Kind, "open");
}

namespace {
struct TPagerFixture {
  // Pages is parented to Owner, which deletes it. Pager is declared after Owner, so it is
  // destroyed before Owner and Pages.
  TPagerFixture() {
    Owner.resize(600, 300);
    Pages = new QTabWidget(&Owner);
    Pages->resize(600, 300);
    Pager = std::make_unique<TMDIPager>(&Owner, Pages);
  }
  QWidget* Add(const std::string& caption) {
    // Each child is a plain label parented to the tab.
    return Pager->NewChild([](QWidget* tab) { return new QLabel("child", tab); }, caption);
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (int i = 0; i < Pages->count(); ++i) captions.push_back(Pages->tabText(i).toStdString());
    return captions;
  }
  // Centre of a tab in the tab bar's own coordinates, where PopupAt looks for the tab.
  QPoint TabCentre(int index) const { return Pages->tabBar()->tabRect(index).center(); }
  // Members are built in declaration order, so the application exists before Owner is constructed.
  QApplication& App = UiApp();  // before any widget
  TScriptedPrompter Prompter;
  QWidget Owner;
  QTabWidget* Pages;
  std::unique_ptr<TMDIPager> Pager;
};
}  // namespace

TEST(TabPager, RenameKeepsTheNameAsTypedUnlessItIsBlank) {
  struct TCase {
    std::string typed;
    bool ok;
    std::string caption;
  };
  // Typed text is kept exactly, spaces included. Blank or whitespace-only text keeps " Query", and
  // Cancel keeps it whatever was typed.
  const TCase cases[] = {
      {"  Orders  ", true, "  Orders  "},
      {"   ", true, " Query"},
      {"", true, " Query"},
      {"Orders", false, " Query"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("'" + c.typed + "'");
    TPagerFixture p;
    // Two tabs with the same caption check that only the tab under the popup point, index 1, is
    // renamed.
    p.Add(" Query");
    p.Add(" Query");
    // PopupAt returns the index of the tab under the point and remembers it for the menu's
    // actions.
    ASSERT_EQ(p.Pager->PopupAt(p.TabCentre(1)), 1);
    TModalDriver driver;
    driver.Then([&](QDialog& d) {
      EXPECT_EQ(Child<QLabel>(d, "lblCurrentName")->text().toStdString(), " Query");
      EXPECT_EQ(Child<QLineEdit>(d, "edtNewName")->text().toStdString(), " Query");
      Child<QLineEdit>(d, "edtNewName")->setText(QString::fromStdString(c.typed));
      Click(d, c.ok ? "OKBtn" : "CancelBtn");
    });
    p.Pager->RenameAction()->trigger();
    EXPECT_EQ(driver.Titles(), (std::vector<std::string>{"Rename Tab Name"}));
    EXPECT_EQ(p.Captions(), (std::vector<std::string>{" Query", c.caption}));
  }
}

TEST(TabPager, CloseFromTheMenuClosesTheTabUnderTheMouse) {
  TPagerFixture p;
  p.Add(" first");
  p.Add(" second");
  p.Add(" third");
  ASSERT_EQ(p.Pages->currentIndex(), 2);
  QPointer<QWidget> middle = p.Pages->widget(1);
  EXPECT_EQ(p.Pager->PopupAt(p.TabCentre(1)), 1);
  // Popping up over a tab also makes it the current tab.
  EXPECT_EQ(p.Pages->currentIndex(), 1);  // the right-click selected it
  p.Pager->CloseAction()->trigger();
  // Close destroys the tab's widget, so the guarded pointer is null.
  EXPECT_TRUE(middle.isNull());
  EXPECT_EQ(p.Captions(), (std::vector<std::string>{" first", " third"}));
  // Right-clicking beside the tabs remembers nothing.
  EXPECT_EQ(p.Pager->PopupAt(QPoint(590, 5)), -1);
  // A popup beside the tabs returns -1 and leaves the remembered index at 1.
  EXPECT_EQ(p.Pager->PopupIndex(), 1);
  EXPECT_EQ(p.Pager->Menu()->actions().size(), 2);
  EXPECT_EQ(p.Pager->Menu()->actions()[0]->text().toStdString(), "Close");
  EXPECT_EQ(p.Pager->Menu()->actions()[1]->text().toStdString(), "Rename");
}

TEST(TabPager, AChildThatCannotBeMadeIsReportedAndLeavesNoTab) {
  TPagerFixture p;
  // Routes the error message to the fixture's prompter for this call only.
  SetPrompter(&p.Prompter);
  // A maker that throws makes NewChild return null without adding a tab.
  QWidget* child = p.Pager->NewChild([](QWidget*) -> QWidget* { throw Exception("no driver"); }, " Query");
  SetPrompter(nullptr);
  EXPECT_EQ(child, nullptr);
  EXPECT_EQ(p.Pages->count(), 0);
  EXPECT_EQ(p.Prompter.Messages(),
            (std::vector<std::string>{"Form create error, please send mail to " + SupportEmailAddress() + "!"}));
  // The next child gets the tab name its index gives.
  p.Add(" Query");
  // The failed attempt used up no index, so the next tab is TabSheet0.
  EXPECT_EQ(p.Pages->widget(0)->objectName().toStdString(), "TabSheet0");
}

TEST(StartTask, RecentSessionsAreOfferedByTheirExactExtension) {
  TUiEnvironment env(DacTargetNamed("SQLite"));
  for (const char* entry : {"/s/other.txt", "/s/ORDERS.XLF", "/s/set & more.xln", "/s/one.xlf"})
    env.Manager->RecentTasks().Add(entry);
  TStartTaskDlg dialog;
  auto texts = [](QMenu* menu) {
    std::vector<std::string> t;
    for (QAction* a : menu->actions()) t.push_back(a->text().toStdString());
    return t;
  };
  EXPECT_EQ(texts(dialog.pmFileSessions), (std::vector<std::string>{"/s/one.xlf"}));
  // The "&" is doubled in the menu text so it shows as one character and is not taken as a
  // shortcut marker. The choice keeps the real path, as "SessionNTo1|" plus the path.
  EXPECT_EQ(texts(dialog.pmFolderSessions), (std::vector<std::string>{"/s/set && more.xln"}));
  dialog.pmFolderSessions->actions()[0]->trigger();
  EXPECT_EQ(dialog.Choice(), "SessionNTo1|/s/set & more.xln");
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Start a task - Tallowin");
}

TEST(StartTask, ShownOnLaunchUntilTheUserSaysNotTo) {
  TUiEnvironment env(DacTargetNamed("SQLite"));
  // With no setting stored, the dialog is shown on launch.
  EXPECT_TRUE(ShowTaskListOnLaunch());  // missing: on
  TModalDriver driver;
  driver.Then([](QDialog& d) {
    auto* box = Child<QCheckBox>(d, "chkNotShow");
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(box->text().toStdString(), "Do not show on start");
    // Ticking "Do not show on start" and closing returns an empty choice and stores "0".
    box->click();
    Click(d, "btnClose");
  });
  TDialogFactory run1;
  EXPECT_EQ(run1.ShowStartTaskOnLaunch(), "");
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(ReadAppSetting("ShowTaskListOnLaunch"), "0");
  EXPECT_EQ(run1.ShowStartTaskOnLaunch(), "");  // once per run anyway

  TDialogFactory run2;
  // The stored "0" keeps the launch showing away, so Handled is unchanged after events are
  // processed.
  EXPECT_EQ(run2.ShowStartTaskOnLaunch(), "");
  QApplication::processEvents();
  EXPECT_EQ(driver.Handled(), 1);

  // Asked for, it still comes; unticking turns the launch showing back on.
  driver.Then([](QDialog& d) {
    auto* box = Child<QCheckBox>(d, "chkNotShow");
    // Asked for directly, the dialog shows the box ticked to match the stored "0". Unticking
    // stores "-1", and clicking the file-session link returns Session1To1.
    EXPECT_TRUE(box->isChecked());
    box->click();
    Child<TClickLabel>(d, "lblOpenFileSession")->clicked();
  });
  EXPECT_EQ(run2.ShowStartTask(), "Session1To1");
  EXPECT_EQ(ReadAppSetting("ShowTaskListOnLaunch"), "-1");
  driver.Then([](QDialog& d) { d.reject(); });  // the window frame's close
  // With "-1" stored, a new run shows the dialog on launch again. Rejecting it returns an empty
  // choice.
  TDialogFactory run3;
  EXPECT_EQ(run3.ShowStartTaskOnLaunch(), "");
  EXPECT_EQ(driver.Handled(), 3);
}

TEST(LoadOptions, OkSavesTheFieldTypeAndSeparatorCancelDoesNot) {
  TUiEnvironment env(DacTargetNamed("SQLite"));
  // The import settings are shared by the whole program, so the old values are saved here and
  // restored after the block.
  std::string oldType = TDBImportSettings::DefaultFieldType();
  char oldSeparator = TDBImportSettings::DecimalSeparator();
  {
    TLoadOptionDlg dialog;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Options");
    ASSERT_GT(dialog.cbbDefaultFieldType->count(), 1);
    dialog.cbbDefaultFieldType->setCurrentIndex(1);
    dialog.cbbDecimalSeparator->setCurrentIndex(1);
    std::string chosen = dialog.cbbDefaultFieldType->currentText().toStdString();
    // Cancel leaves the stored field type as it was.
    dialog.btnCancelBtn->click();
    EXPECT_EQ(TDBImportSettings::DefaultFieldType(), oldType);
    TLoadOptionDlg again;
    again.cbbDefaultFieldType->setCurrentIndex(1);
    again.cbbDecimalSeparator->setCurrentIndex(1);
    again.btnOKBtn->click();
    EXPECT_EQ(TDBImportSettings::DefaultFieldType(), chosen);
    // Index 1 of the separator box is the comma. OK stores both values in the settings and in the
    // DBImport section of the config file.
    EXPECT_EQ(TDBImportSettings::DecimalSeparator(), ',');
    TIniFile ini(GetConfigIniPath());
    EXPECT_EQ(ini.ReadString("DBImport", "DefaultFieldType", ""), chosen);
    EXPECT_EQ(ini.ReadString("DBImport", "DecimalSeparator", ""), ",");
    // The dialog shows what is configured.
    TLoadOptionDlg shown;
    EXPECT_EQ(shown.cbbDefaultFieldType->currentText().toStdString(), chosen);
    EXPECT_EQ(shown.cbbDecimalSeparator->currentText().toStdString(), ",");
  }
  // Restored after the dialogs have been destroyed, so later tests see the values from before.
  TDBImportSettings::SetDefaultFieldType(oldType);
  TDBImportSettings::SetDecimalSeparator(oldSeparator);
}

TEST(AboutBox, ShowsTheProductAndOpensItsHomePage) {
  UiApp();
  std::vector<std::string> opened;
  // Addresses are recorded instead of opened; the opener is reset afterwards.
  SetUrlOpener([&](const std::string& address) { opened.push_back(address); });
  TAboutBoxDialog dialog;
  EXPECT_EQ(dialog.windowTitle().toStdString(), "About");
  EXPECT_EQ(dialog.ProductName->text().toStdString(), "Tallowin");
  EXPECT_EQ(dialog.HyperType->text().toStdString(), "HomePage:");
  EXPECT_EQ(dialog.HyperLink->text().toStdString(), HomePageAddress());
  dialog.HyperLink->clicked();
  SetUrlOpener(nullptr);
  EXPECT_EQ(opened, (std::vector<std::string>{HomePageAddress()}));
}

TEST(MainForm, HelpItemsOpenTheHomePageAndAMailToSupport) {
  TWindowFixture f;
  std::vector<std::string> opened;
  SetUrlOpener([&](const std::string& address) { opened.push_back(address); });
  // Home and Contents both open the home page; the support item opens a mailto address.
  for (const char* item : {"Home1", "Content1", "SupportEmail1"}) Child<QAction>(*f.Window, item)->trigger();
  SetUrlOpener(nullptr);
  EXPECT_EQ(opened, (std::vector<std::string>{HomePageAddress(), HomePageAddress(), "mailto:" + SupportEmailAddress()}));
}

TEST(MainForm, ScheduledTasksSaysWhenTheSchedulerIsNotInstalled) {
  TWindowFixture f;
  TempDir nothing("tallowin-path");
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // PATH points at an empty folder so the scheduler's program can't be found, and it is restored
  // right after the action.
  setenv("PATH", nothing.Path().c_str(), 1);
  f.Window->findChild<QAction*>("ScheduledTasks1")->trigger();
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(f.Env.Prompter.Messages(), (std::vector<std::string>{"The task scheduler Tickmoor is not installed."}));
}

TEST(MainForm, ShowLogShowsTheDebugLog) {
  TWindowFixture f;
  // The helper is started before the line is written, so the line reaches the log the Log dialog
  // shows.
  TDebugHelper::Init();
  TLog::GetGlobalLogger()->Debug("a line for the log window");
  TModalDriver driver;
  std::string shown;
  driver.Then([&](QDialog& d) {
    shown = Child<QPlainTextEdit>(d, "memLog")->toPlainText().toStdString();
    d.accept();
  });
  Child<QAction>(*f.Window, "ShowLog1")->trigger();
  EXPECT_EQ(driver.Titles(), (std::vector<std::string>{"Log"}));
  TDebugHelper::Done();
  EXPECT_NE(shown.find("a line for the log window"), std::string::npos);
}

TEST(MainForm, TheTreeShowsTheTargetsTablesAfterLogonAndIsEmptyAfterLogoff) {
  TUiEnvironment env(DacTargetNamed("SQLite"));
  env.Exec("create table main_tree_orders (id integer primary key, name varchar(20))");
  // Without a MakeObjectView hook the window builds its real tree, filled from the target's
  // tables.
  TMainForm::THooks hooks;
  hooks.AutoCheckUpdate = false;
  TMainForm window(std::move(hooks));
  window.OnLogon = [&window] { return window.Facade().Logon(); };
  window.actLogon->trigger();
  std::vector<std::string> names;
  // Walks every item at every depth, so both the "Tables" node and the table beneath it are found.
  for (QTreeWidgetItemIterator it(window.tvDB); *it; ++it) names.push_back((*it)->text(0).toStdString());
  EXPECT_NE(std::find(names.begin(), names.end(), "main_tree_orders"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Tables"), names.end());
  window.actLogoff->trigger();
  EXPECT_EQ(window.tvDB->topLevelItemCount(), 0);
}

TEST(MainForm, LogonShowsTheTargetsLogonFormAndAClosedFormLogsNothingOn) {
  TUiEnvironment env(DacTargetNamed("SQLite"));
  env.DB->GetConnection()->Disconnect();
  TMainForm::THooks hooks;
  hooks.AutoCheckUpdate = false;
  // No OnLogon is set, so the logon action shows the target's own logon form. Rejecting it leaves
  // everything logged off and reports nothing.
  TMainForm window(std::move(hooks));
  TModalDriver driver;
  driver.Then([](QDialog& d) { d.reject(); });
  window.actLogon->trigger();
  EXPECT_EQ(driver.Titles(), (std::vector<std::string>{"Logon - Tallowin"}));
  EXPECT_FALSE(window.Facade().IsConnected());
  EXPECT_TRUE(window.actLogon->isEnabled());
  EXPECT_FALSE(window.actLogoff->isEnabled());
  EXPECT_TRUE(env.Prompter.Messages().empty());
}

TEST(MainForm, EveryActionIsReachableFromTheKeyboard) {
  TWindowFixture f;
  // Each menu of the bar opens with Alt and a letter of its own.
  std::set<int> letters;
  std::set<QAction*> inMenus;
  // Gathers every action of a menu and its submenus, at any depth.
  std::function<void(QMenu*)> collect = [&](QMenu* menu) {
    for (QAction* a : menu->actions()) {
      inMenus.insert(a);
      if (a->menu()) collect(a->menu());
    }
  };
  for (QAction* top : f.Window->menuBar()->actions()) {
    SCOPED_TRACE(top->text().toStdString());
    // QKeySequence::mnemonic gives Alt plus the letter after "&", or an empty sequence when the
    // text has none.
    QKeySequence key = QKeySequence::mnemonic(top->text());
    ASSERT_FALSE(key.isEmpty());
    EXPECT_TRUE(letters.insert(key[0].toCombined()).second);
    collect(top->menu());
  }
  // What the tool bar offers, its drop-down menus and the task button
  // included, is in the menus too (tool bars take no keyboard focus).
  std::vector<QAction*> offered;
  // Actions that embed widgets are not counted as offered items.
  for (QAction* a : f.Window->tlbMain->actions())
    if (!qobject_cast<QWidgetAction*>(a)) offered.push_back(a);
  // Tool buttons add their own action and the items of their drop-down menus.
  for (QToolButton* button : f.Window->tlbMain->findChildren<QToolButton*>()) {
    if (button->defaultAction()) offered.push_back(button->defaultAction());
    if (button->menu())
      for (QAction* a : button->menu()->actions()) offered.push_back(a);
  }
  for (QAction* a : offered) EXPECT_TRUE(inMenus.count(a)) << a->text().toStdString();
  EXPECT_TRUE(inMenus.count(f.Window->btnTaskList->defaultAction()));
  // Every item of a menu, and of the tool bar's drop-down menus, has a letter
  // of its own there; the tips show no "&".
  std::vector<QMenu*> menus{f.Window->pmWizard, f.Window->pmSession};
  for (QAction* top : f.Window->menuBar()->actions()) menus.push_back(top->menu());
  for (QMenu* menu : menus) {
    std::set<int> items;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      SCOPED_TRACE(a->text().toStdString());
      QKeySequence key = QKeySequence::mnemonic(a->text());
      ASSERT_FALSE(key.isEmpty());
      EXPECT_TRUE(items.insert(key[0].toCombined()).second);
      EXPECT_FALSE(a->toolTip().contains('&'));
    }
  }
}

TEST(StartTask, TheTasksAreReachedWithTabAndChosenWithEnterOrSpace) {
  TUiEnvironment env(DacTargetNamed("SQLite"));
  TStartTaskDlg dialog;
  dialog.show();
  std::vector<std::string> chain;
  // Walks the focus chain once round, back to the dialog, keeping the enabled, visible widgets
  // that take Tab focus.
  for (QWidget* w = dialog.nextInFocusChain(); w && w != &dialog; w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&dialog) && w->isEnabled())
      chain.push_back(w->objectName().toStdString());
  std::vector<std::string> links;
  for (const std::string& name : chain)
    if (name.rfind("lbl", 0) == 0) links.push_back(name);
  EXPECT_EQ(links, (std::vector<std::string>{"lblWizardImportFile", "lblWizardImportFolder", "lblOpenFileSession",
                                             "lblOpenFolderSession"}))
      << ::testing::PrintToString(chain);
  struct TCase {
    TClickLabel* link;
    Qt::Key key;
    std::string choice;
  } cases[] = {{dialog.lblWizardImportFolder, Qt::Key_Return, "ImportNTo1"},
               {dialog.lblOpenFileSession, Qt::Key_Space, "Session1To1"},
               {dialog.lblWizardImportFile, Qt::Key_Enter, "Import1To1"}};
  for (const TCase& c : cases) {
    dialog.show();
    QTest::keyClick(c.link, c.key);
    EXPECT_EQ(dialog.Choice(), c.choice);
  }
}

TEST(TabPager, TheMenuKeyOpensTheMenuOfTheCurrentTab) {
  TPagerFixture p;
  p.Add(" first");
  p.Add(" second");
  p.Pages->setCurrentIndex(0);
  // A keyboard-raised context menu at a point beside the tabs still opens for the current tab,
  // index 0.
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(590, 5), p.Pages->tabBar()->mapToGlobal(QPoint(590, 5)));
  QApplication::sendEvent(p.Pages->tabBar(), &key);
  EXPECT_TRUE(p.Pager->Menu()->isVisible());
  EXPECT_EQ(p.Pager->PopupIndex(), 0);
  p.Pager->Menu()->hide();
}

TEST(MainForm, TheTreeShowsTheTablesAWizardOrTheSqlWindowMade) {
  TUiEnvironment env(DacTargetNamed("SQLite"));
  TMainForm::THooks hooks;
  hooks.AutoCheckUpdate = false;
  TMainForm window(std::move(hooks));
  window.OnLogon = [&window] { return window.Facade().Logon(); };
  window.actLogon->trigger();
  auto shown = [&window](const std::string& name) {
    for (QTreeWidgetItemIterator it(window.tvDB); *it; ++it)
      if ((*it)->text(0).toStdString() == name) return true;
    return false;
  };
  // The wizard made its table.
  window.OnRunWizard = [&](std::unique_ptr<TConvertTypeOptions>) { env.Exec("create table tree_by_wizard (id integer)"); };
  window.actNTo1->trigger();
  EXPECT_TRUE(shown("tree_by_wizard"));
  // The SQL window made one, and dropped the other.
  window.actQuery->trigger();
  // With no child maker set, the tab holds the real SQL form.
  auto* query = window.pgcChild->currentWidget()->findChild<TSqlForm*>();
  ASSERT_NE(query, nullptr);
  // Both statements run as one script, so the tree must gain one table and lose the other.
  query->Editor()->SetText("create table tree_by_sql (id integer);\ndrop table tree_by_wizard;");
  query->Run();
  EXPECT_TRUE(shown("tree_by_sql"));
  EXPECT_FALSE(shown("tree_by_wizard"));
}

TEST(MainForm, TheSelectConvertTypeDialogIsWideEnoughForItsTitle) {
  UiApp();
  TSelectSourceFileTypeDlg dialog;
  dialog.HideFormat();
  dialog.show();
  QFont bold = dialog.font();
  bold.setBold(true);
  // The dialog must be at least 150 pixels wider than its title in bold.
  EXPECT_GE(dialog.width(), QFontMetrics(bold).horizontalAdvance("Select Convert Type") + 150);
}

TEST(MainWindowStart, WithoutADisplayTheProgramSaysSoInsteadOfAborting) {
  TempDir home{"tallowin-no-display"};
  // The display variables are emptied, so the program finds no display; it must exit with status 1
  // and say why on stderr.
  TRunResult run = RunTallowin({}, home.Path(), {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_NE(run.Err.find("The window needs a display"), std::string::npos) << run.Err;
}
