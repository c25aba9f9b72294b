// The window as the program starts it: the start-up that main runs, with a
// user played by a driver that answers each window as it comes up. Nothing
// here registers parts of the window itself.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QStyleHints>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleOptionViewItem>
#include <QProgressBar>
#include <QProgressDialog>
#include <QRadioButton>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include <sqlite3.h>

#include "Tallowin.h"
#include "dac/DacQuery.h"
#include "dac/DacTestSupport.h"
#include "db/TestTableName.h"
#include "app/AppSettings.h"
#include "app/DBConvertApp.h"
#include "app/IniFile.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "ui/ClickLabel.h"
#include "files/FolderScanner.h"
#include "ui/DBGrid.h"
#include "ui/DataSetModel.h"
#include "ui/ConvertWizard.h"
#include "ui/CreateTableDlg.h"
#include "ui/DBInfoDlg.h"
#include "ui/DBObjectView.h"
#include "ui/FileNameEdit.h"
#include "ui/FormHelpers.h"
#include "ui/MainForm.h"
#include "ui/MakerPages.h"
#include "ui/OpenExcelDlg.h"
#include "ui/OpenFolderDlg.h"
#include "ui/OutputAllDlg.h"
#include "ui/OutputDlg.h"
#include "ui/ServerLogonForm.h"
#include "ui/SetTableDlg.h"
#include "ui/SimpleBatchFileCreateDlg.h"
#include "ui/SqlEditor.h"
#include "ui/SqlForm.h"
#include "ui/StringGrid.h"
#include "ui/SummaryDlg.h"
#include "ui/ViewDataForm.h"
#include "support/TempDir.h"
#include "support/TestLocale.h"
#include "ui/ProgramUser.h"
#include "ui/UiTestSupport.h"
#include "product/ProgramRun.h"

namespace {

TMainForm& AsMain(QWidget& window) { return dynamic_cast<TMainForm&>(window); }

// The wizard on screen: its page's caption and, for the workbook page, the file it shows.
std::string WizardPage(QWidget& window) {
  auto* dialog = dynamic_cast<TWizardDialog*>(&window);
  if (!dialog) return "not a wizard: " + window.windowTitle().toStdString();
  auto* page = dynamic_cast<TWizardPage*>(dialog->Stack()->currentWidget());
  if (!page) return "no page";
  std::string text = page->Caption();
  if (auto* open = dynamic_cast<TOpenExcelDlg*>(page)) text += " " + open->edtDataFile->FileName();
  return text;
}

// The page the wizard shows, as the page class the step expects.
template <class T>
T& PageOf(QWidget& window) {
  auto* dialog = dynamic_cast<TWizardDialog*>(&window);
  T* page = dialog ? dynamic_cast<T*>(dialog->Stack()->currentWidget()) : nullptr;
  if (!page) throw std::runtime_error("the wizard is not on the expected page but on " + WizardPage(window));
  return *page;
}

// From the summary page: the log file, Next, and the run to its end (the
// user's next step answers "Start Converting?").
TOutputDlg& RunFromSummary(QWidget& wizard, const std::string& logFile) {
  PageOf<TSummaryDlg>(wizard).edtLogFile->SetFileName(logFile);
  PageOf<TSummaryDlg>(wizard).NextButton()->click();
  auto& output = PageOf<TOutputDlg>(wizard);
  if (!QTest::qWaitFor([&] { return !output.IsArmed() && !output.IsRunning(); }, 30000))
    throw std::runtime_error("the load did not end within 30 seconds");
  return output;
}

// Every row of the query, the values joined by "|".
std::vector<std::string> Rows(const std::string& database, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  sqlite3_open(database.c_str(), &db);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const unsigned char* text = sqlite3_column_text(statement, c);
        row += (c ? "|" : "") + (text ? std::string(reinterpret_cast<const char*>(text)) : std::string("<null>"));
      }
      rows.push_back(row);
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

// Whether the view's delegate paints the cell's text whole in the width its
// column gives it (the column less the grid line, as the view paints it):
// the cell then looks as it does in a far wider one, where nothing is cut,
// aligned as the cell aligns its text.
bool PaintsWhole(const QTableView& view, const QModelIndex& index) {
  constexpr int extra = 600;
  const int width = view.columnWidth(index.column()) - (view.showGrid() ? 1 : 0);
  const int height = view.rowHeight(index.row());
  auto paint = [&](int w) {
    QImage image(w, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Selected);
    option.widget = &view;
    option.font = view.font();
    option.fontMetrics = view.fontMetrics();
    option.textElideMode = view.textElideMode();
    option.rect = QRect(0, 0, w, height);
    view.itemDelegateForIndex(index)->paint(&painter, option, index);
    return image;
  };
  const bool right = index.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight;
  return paint(width) == paint(width + extra).copy(right ? extra : 0, 0, width, height);
}

// The cells of rows first..last as the grid paints them: those cut
// ("row:column text"), and those whose tooltip disagrees (a cut cell
// without one, a whole one with one). tip: the grid's tooltip of a cell.
struct TPaintedCells {
  std::vector<std::string> Cut, TipWrong;
};
TPaintedCells PaintedCells(const QTableView& view, int first, int last,
                           const std::function<QString(const QModelIndex&)>& tip, int skipColumn = -1) {
  TPaintedCells cells;
  for (int r = first; r <= last; ++r)
    for (int c = 0; c < view.model()->columnCount(); ++c) {
      if (c == skipColumn || view.isColumnHidden(c)) continue;
      const QModelIndex index = view.model()->index(r, c);
      const std::string text = index.data().toString().toStdString();
      const std::string place = std::to_string(r + 1) + ":" + std::to_string(c + 1) + " " + text.substr(0, 12);
      const bool whole = PaintsWhole(view, index);
      if (!whole) cells.Cut.push_back(place);
      if (whole != tip(index).isEmpty()) cells.TipWrong.push_back(place);
    }
  return cells;
}

void Exec(const std::string& database, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(database.c_str(), &db);
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string text = error ? error : "?";
    sqlite3_free(error);
    sqlite3_close(db);
    throw std::runtime_error(text);
  }
  sqlite3_close(db);
}
}  // namespace

// The program's start for the window as main runs it, with the per-user
// folder set for an SQLite target (the update check off: no network here),
// a target database with the sample tables, and the user's steps.
class ProgramWindow : public ::testing::Test {
protected:
  void SetUp() override {
    // The program makes the application object itself, once per process.
    if (QCoreApplication::instance()) GTEST_SKIP() << "needs a process of its own (ctest runs each test so)";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Database.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, ReadFileText(std::string(TALLOWIN_EXAMPLES) + "/create-tables.sql").c_str(), nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
    WriteAppSetting("NotNotifyUpdate", "True");
    TIniFile(GetConfigIniPath()).WriteString("DBImport", "TargetDBType", "SQLite");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // Runs the program to its end; its exit status.
  int Run() {
    User.Install();
    char name[] = "tallowin";
    char* argv[] = {name, nullptr};
    int status = TallowinMain(1, argv);
    EXPECT_FALSE(User.TimedOut) << ::testing::PrintToString(User.Seen);
    return status;
  }
  void LogOn(const std::string& database) {
    User.OnModal([database](QWidget& logon) {
      ChildOf<TFileNameEdit>(logon, "edtDatabaseFile").SetFileName(database);
      ChildOf<QPushButton>(logon, "btnConnect").click();
    });
  }

  void AnswerStart() { User.OnModal([](QWidget& question) { Answer(question, QMessageBox::Ok); }); }
  // The start task closed, a one-workbook session opened from the main
  // window's menu: its wizard is the user's next step.
  void OpenSavedSession(const std::string& session) {
    User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
    User.OnMain([](QWidget& main) { AsMain(main).actOpen1To1Session->trigger(); });
    User.OnModal([session](QWidget& dialog) {
      auto& files = dynamic_cast<QFileDialog&>(dialog);
      ChildOf<QLineEdit>(files, "fileNameEdit").setText(QString::fromStdString(session));
      static_cast<QDialog&>(files).accept();
    });
  }
  // The session run on the command line into the target database.
  TRunResult RunOnCommandLine(const std::string& session, const std::string& logFile) {
    TempDir home("tallowin-ui-home");
    return RunTallowin({"session=" + session, "dest_dbtype=SQLite", "database=" + Database, "logfile=" + logFile},
                       home.Path());
  }
  // Logged on, the one-workbook wizard from the start task: the source, the
  // table, a run from the summary, and the session saved under its name.
  // onTarget looks at the target page before Next, onRun at the run's page.
  void RunWizardAndSave(const std::string& source, const std::string& table, const std::string& session,
                        std::function<void(TSetTableDlg&)> onTarget, std::function<void(TOutputDlg&)> onRun) {
    LogOn(Database);
    User.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFile").clicked(); });
    User.OnModal([](QWidget& type) { ChildOf<QPushButton>(type, "btnNext").click(); });
    User.OnModal(Step([=, this](QWidget& wizard) {
      auto& open = PageOf<TOpenExcelDlg>(wizard);
      open.edtDataFile->SetFileName(source);
      open.NextButton()->click();
      auto& target = PageOf<TSetTableDlg>(wizard);
      target.cbbDestTable->setCurrentText(QString::fromStdString(table));
      onTarget(target);
      target.NextButton()->click();
      TOutputDlg& output = RunFromSummary(wizard, Work.File("window.log"));
      onRun(output);
      output.btnSaveConfig->click();  // the save dialog is the user's next step
      output.btnClose->click();
    }));
    AnswerStart();
    User.OnModal([session](QWidget& save) {
      ChildOf<TFileNameEdit>(save, "edtSessionFile").SetFileName(session);
      ChildOf<QPushButton>(save, "BtnSave").click();
    });
  }
  // A step that may fail: the failure is noted and the program abandoned.
  TProgramUser::TAct Step(std::function<void(QWidget&)> act) {
    return [this, act](QWidget& window) {
      try {
        act(window);
      } catch (const std::exception& e) {
        Failure = e.what();
        TProgramUser::Abandon();
      }
    };
  }

  TempDir Work{"tallowin-program-window"};
  const std::string Database = Work.File("target.db");
  const std::string Workbook = std::string(TALLOWIN_EXAMPLES) + "/customers.xlsx";
  TProgramUser User;
  std::string Failure;
};

TEST_F(ProgramWindow, TheWizardsAndASavedSessionOpenInTheProgramAsStarted) {
  const std::string session = Work.File("customers.xlf");
  WriteFileText(session, "[Load]\nConvertType=ExcelToTable\nSourceType=Excel\nDestType=Table\nSourceFile=" + Workbook +
                             "\nSheet=Customers\nHeader=1\nDestTable=customers\nLoadType=0\nSaveTo=Database Table\n");
  std::vector<std::string> pages;
  LogOn(Database);
  User.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFile").clicked(); });
  User.OnModal([](QWidget& source) { ChildOf<QPushButton>(source, "btnNext").click(); });
  auto closeWizard = [&](QWidget& wizard) {
    pages.push_back(WizardPage(wizard));
    wizard.close();
  };
  User.OnModal(closeWizard);
  User.OnMain([](QWidget& main) { AsMain(main).actNTo1->trigger(); });
  User.OnModal(closeWizard);
  User.OnMain([](QWidget& main) { AsMain(main).actOpen1To1Session->trigger(); });
  User.OnModal([&](QWidget& dialog) {
    // Typed into the file name box, as a user may.
    auto& files = dynamic_cast<QFileDialog&>(dialog);
    ChildOf<QLineEdit>(files, "fileNameEdit").setText(QString::fromStdString(session));
    static_cast<QDialog&>(files).accept();
  });
  User.OnModal(closeWizard);

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(User.Seen, (std::vector<std::string>{"Logon - Tallowin", "Start a task - Tallowin", "Select Convert Type",
                                                 "Open Source", "Open Source Set", "Open", "Open Source"}));
  EXPECT_EQ(pages, (std::vector<std::string>{"Open Source ", "Open Source Set", "Open Source " + Workbook}));
}

namespace {
// Chooses the item in a combo box as a user does: the list opened, the item clicked.
void PickInCombo(QComboBox& combo, const std::string& item) {
  const int index = combo.findText(QString::fromStdString(item));
  if (index < 0) throw std::runtime_error("no " + item + " in " + combo.objectName().toStdString());
  combo.showPopup();
  QAbstractItemView* view = combo.view();
  if (!QTest::qWaitFor([&] { return view->isVisible(); }, 5000)) throw std::runtime_error("the list did not open");
  const QModelIndex at = view->model()->index(index, 0);
  view->scrollTo(at);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
}
}  // namespace

TEST_F(ProgramWindow, ANewUsersFirstLogonOffersEveryKindAndTheKindChosenIsTheNextStartsToo) {
  // A new user's config.ini names no kind: the first logon is Oracle's, and
  // its Database Kind lists every kind with a logon. SQLite chosen there
  // brings up SQLite's logon, which connects; config.ini keeps the kind.
  WriteFileText(GetConfigIniPath(), "");
  std::vector<std::string> kinds;
  std::string firstKind, secondKind, secondForm;
  User.OnModal(Step([&](QWidget& logon) {
    auto& combo = ChildOf<QComboBox>(logon, "cbbDBType");
    if (!combo.isVisible()) throw std::runtime_error("the logon offers no kind");
    firstKind = combo.currentText().toStdString();
    for (int i = 0; i < combo.count(); ++i) kinds.push_back(combo.itemText(i).toStdString());
    PickInCombo(combo, "SQLite");
  }));
  User.OnModal(Step([&](QWidget& logon) {
    secondKind = ChildOf<QComboBox>(logon, "cbbDBType").currentText().toStdString();
    secondForm = logon.metaObject()->className();
    ChildOf<TFileNameEdit>(logon, "edtDatabaseFile").SetFileName(Database);
    ChildOf<QPushButton>(logon, "btnConnect").click();
  }));
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(firstKind, "Oracle");
  EXPECT_EQ(kinds, (std::vector<std::string>{"Oracle", "SQL Server", "Azure SQL", "MySQL", "PostgreSQL", "SQLite",
                                             "DB2", "Redshift", "ODBC"}));
  EXPECT_EQ(secondKind, "SQLite");
  EXPECT_EQ(secondForm, "TServerLogonForm");
  EXPECT_EQ(User.Seen, (std::vector<std::string>{"Logon - Tallowin", "Logon - Tallowin", "Start a task - Tallowin"}));
  EXPECT_EQ(TIniFile(GetConfigIniPath()).ReadString("DBImport", "TargetDBType", ""), "SQLite");
  EXPECT_EQ(TDBConvertApp::ConfiguredTargetDBType(), "SQLite");
}

TEST_F(ProgramWindow, ARefusedLogonIsToldPlainlyAndTheFormStaysForTheNextTry) {
  QPointer<QWidget> form;
  User.OnModal([&](QWidget& logon) {
    form = &logon;
    ChildOf<TFileNameEdit>(logon, "edtDatabaseFile").SetFileName(Work.File("no/such/folder/target.db"));
    ChildOf<QPushButton>(logon, "btnConnect").click();
  });
  User.OnModal([&](QWidget& message) {
    Answer(message, QMessageBox::Ok);
    QTimer::singleShot(0, form, [&] {
      ChildOf<TFileNameEdit>(*form, "edtDatabaseFile").SetFileName(Database);
      ChildOf<QPushButton>(*form, "btnConnect").click();
    });
  });
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });

  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(User.Seen.size(), 3u) << ::testing::PrintToString(User.Seen);
  EXPECT_EQ(User.Seen[0], "Logon - Tallowin");
  EXPECT_EQ(User.Seen[1].rfind("Tallowin: ", 0), 0u) << User.Seen[1];
  // Of an SQLite logon only the database file can be wrong.
  EXPECT_NE(User.Seen[1].find("Check the database file: its folder must exist and the file be an SQLite database, "
                              "then connect again."),
            std::string::npos)
      << User.Seen[1];
  EXPECT_EQ(User.Seen[2], "Start a task - Tallowin");
}

// The widget that has the focus: typing goes there.
std::string FocusedIn(QWidget& window) {
  QWidget* focus = window.focusWidget();
  for (QWidget* w = focus; w; w = w->parentWidget())
    if (!w->objectName().isEmpty() && w->objectName() != "qt_spinbox_lineedit") return w->objectName().toStdString();
  return "nothing";
}

TEST_F(ProgramWindow, TypingLandsInTheFirstFieldAndAltWithTheUnderlinedLetterPressesTheButton) {
  std::string logonFocus, pageFocus, typed, afterAltN, afterAltB;
  User.OnModal([&](QWidget& logon) {
    logonFocus = FocusedIn(logon);
    QTest::keyClicks(logon.focusWidget(), QString::fromStdString(Database));
    QTest::keyClick(logon.focusWidget(), Qt::Key_Return);
  });
  User.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFile").clicked(); });
  User.OnModal([](QWidget& source) { ChildOf<QPushButton>(source, "btnNext").click(); });
  User.OnModal([&](QWidget& wizard) {
    pageFocus = FocusedIn(wizard);
    QTest::keyClicks(wizard.focusWidget(), QString::fromStdString(Workbook));
    // The first page has no Back: Alt+B is no one's key and types nothing.
    QTest::keyClick(wizard.focusWidget(), Qt::Key_B, Qt::AltModifier);
    typed = WizardPage(wizard);
    // A button pressed by its key is released a moment later.
    QTest::keyClick(wizard.focusWidget(), Qt::Key_N, Qt::AltModifier);
    (void)QTest::qWaitFor([&] { return WizardPage(wizard) == "Set Target"; }, 3000);
    afterAltN = WizardPage(wizard);
    QTest::keyClick(wizard.focusWidget(), Qt::Key_B, Qt::AltModifier);
    (void)QTest::qWaitFor([&] { return WizardPage(wizard) != "Set Target"; }, 3000);
    afterAltB = WizardPage(wizard);
    QTest::keyClick(wizard.focusWidget(), Qt::Key_C, Qt::AltModifier);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(User.Seen, (std::vector<std::string>{"Logon - Tallowin", "Start a task - Tallowin", "Select Convert Type",
                                                 "Open Source"}));
  EXPECT_EQ(logonFocus, "edtDatabaseFile");
  EXPECT_EQ(pageFocus, "edtDataFile");
  EXPECT_EQ(typed, "Open Source " + Workbook);
  EXPECT_EQ(afterAltN, "Set Target");
  EXPECT_EQ(afterAltB, "Open Source " + Workbook);
}

TEST_F(ProgramWindow, TheBatchFileOfToolsOpensASessionAndNamesItsFilesAfterIt) {
  const std::string session = Work.File("orders.xlf");
  WriteFileText(session, "[Load]\nConvertType=ExcelToTable\n");
  bool openDialog = false;
  std::string log, batch;
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  User.OnMain([](QWidget& main) { AsMain(main).actCreateBatchFile->trigger(); });
  User.OnModal([&](QWidget& dialog) {
    // The file dialog is the user's next step.
    ChildOf<TFileNameEdit>(dialog, "edtSessionFile").BrowseButton()->click();
    log = ChildOf<TFileNameEdit>(dialog, "edtLogFile").FileName();
    batch = ChildOf<TFileNameEdit>(dialog, "edtBatchFile").FileName();
    ChildOf<QPushButton>(dialog, "BtnCancel").click();
  });
  User.OnModal([&](QWidget& dialog) {
    auto& files = dynamic_cast<QFileDialog&>(dialog);
    openDialog = files.acceptMode() == QFileDialog::AcceptOpen;
    ChildOf<QLineEdit>(files, "fileNameEdit").setText(QString::fromStdString(session));
    static_cast<QDialog&>(files).accept();
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(openDialog) << "an existing session is opened, not saved over";
  EXPECT_EQ(log, Work.File("orders.log"));
  EXPECT_EQ(batch, Work.File("orders.sh"));
}

TEST_F(ProgramWindow, WindowTitlesAreLeftAsTheProgramSetsThem) {
  // A display name of the application would be appended by the toolkit to
  // every title that does not end with it.
  std::string title;
  bool nameAppended = true;
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  User.OnMain([&](QWidget& main) {
    AsMain(main).actLogoff->trigger();
    title = main.windowTitle().toStdString();
    QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("probe");
    nameAppended = QGuiApplication::applicationDisplayName() != "probe";
    QCoreApplication::setApplicationName(name);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(title, "Tallowin -- Not Logged On");
  EXPECT_FALSE(nameAppended);
}

TEST_F(ProgramWindow, ViewTableDataShowsEveryValueWholeOrInATooltip) {
  // The first row's values are short; longer ones come in rows read later.
  std::string rows;
  for (int id = 1; id <= 120; ++id) {
    std::string city = id == 60 ? "G\xc3\xb6teborg" : "Oslo";
    std::string amount = id == 70 ? "17630.54" : "1";
    std::string name = id == 100 ? std::string(400, 'W') : "Al";
    rows += "INSERT INTO customers VALUES (" + std::to_string(id) + ", 'C', '" + name + "', '" + city + "', " + amount +
            ", '2000-01-01');";
  }
  Exec(Database, rows);
  std::vector<std::string> cut;
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  User.OnMain([&](QWidget& main) {
    TMainForm& window = AsMain(main);
    auto found = window.tvDB->findItems("customers", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    window.tvDB->setCurrentItem(found.front());
    window.actViewTableDataExecute();
    auto* form = window.pgcChild->currentWidget() ? window.pgcChild->currentWidget()->findChild<TSqlForm*>() : nullptr;
    ASSERT_NE(form, nullptr);
    TDBGrid& grid = *form->Grid();
    while (grid.Model()->canFetchMore()) grid.Model()->fetchMore();
    ASSERT_EQ(grid.Model()->rowCount(), 120);
    for (int r = 0; r < grid.Model()->rowCount(); ++r)
      for (int c = 0; c < grid.Model()->columnCount(); ++c) {
        QString whole = grid.CutCellText(grid.Model()->index(r, c));
        if (!whole.isEmpty()) cut.push_back(std::to_string(r + 1) + ": " + whole.left(5).toStdString());
      }
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(cut, (std::vector<std::string>{"100: WWWWW"}));
}

TEST_F(ProgramWindow, DateCellsMapToTheFormatsOfTheirOwnLayoutsAndLoadSoAlsoFromTheSavedSession) {
  // Date cells shown day first, month first, and each with a time, where no
  // day is above 12 (the load tests' workbook): the field map shows the
  // formats their number formats give (the times, which no format of the
  // detector writes as the cells show them here, "05-03-2024 10:11", read
  // by the program in the cells' order), the run loads the dates they hold
  // to the second, also where their format shows no seconds, and so does the
  // command line from the session the window saved.
  const std::string workbook =
      std::filesystem::path(TALLOWIN_TEST_DATA).parent_path().parent_path().string() + "/product/data/datecells.xlsx";
  const std::string session = Work.File("dates.xlf");
  Exec(Database, "CREATE TABLE dates (id INTEGER, dmy DATE, mdy DATE, dmyt TIMESTAMP, mdyt TIMESTAMP);");
  // The dates as SQLite reads them: a text it does not take for a date is NULL.
  const std::string select = "SELECT id, date(dmy), date(mdy), datetime(dmyt), datetime(mdyt) FROM dates ORDER BY id";
  const std::vector<std::string> dates = {"1|2024-03-05|2024-03-05|2024-03-05 10:11:12|2024-03-05 10:11:12",
                                          "2|2023-01-02|2023-01-02|2023-01-02 23:59:58|2023-01-02 23:59:58",
                                          "3|2022-11-12|2022-11-12|2022-11-12 00:00:01|2022-11-12 00:00:01"};
  std::vector<std::string> formats, loaded;
  std::string log;
  RunWizardAndSave(
      workbook, "dates", session,
      [&](TSetTableDlg& target) {
        for (int r = 1; r <= target.grdFieldMap->RowCount(); ++r)
          formats.push_back(target.grdFieldMap->Cell(TSetTableDlg::ColField, r) + " " +
                            target.grdFieldMap->Cell(TSetTableDlg::ColDateFormat, r));
      },
      [&](TOutputDlg& output) {
        log = output.memOutput->toPlainText().toStdString();
        loaded = Rows(Database, select);
      });

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(formats, (std::vector<std::string>{"id ", "dmy dd-mm-yyyy", "mdy mm-dd-yyyy", "dmyt yyyy-mm-dd hh24:mi:ss",
                                               "mdyt yyyy-mm-dd hh24:mi:ss"}));
  EXPECT_EQ(loaded, dates) << log;

  Exec(Database, "DELETE FROM dates;");
  TempDir home("tallowin-ui-home");
  TRunResult run = RunTallowin({"session=" + session, "dest_dbtype=SQLite", "database=" + Database,
                                "logfile=" + Work.File("cli.log")},
                               home.Path(), {"LC_ALL=C"});
  EXPECT_EQ(run.ExitStatus, 0) << run.Err << ReadFileText(Work.File("cli.log"));
  EXPECT_EQ(Rows(Database, select), dates) << ReadFileText(session);
}

TEST_F(ProgramWindow, ASessionSavedByTheWindowKeepsItsDecimalSeparatorAndLoadsTheSameNumbersUnderEveryLocale) {
  // A CSV column of texts that read two ways, made and loaded in the window
  // under the settings of the tests (C: "." marks decimals). The session the
  // window saves keeps that separator, so that its command-line run, as a
  // scheduler starts it under German, French or American settings, loads the
  // same numbers, and says nothing of a guess.
  const std::string source = Work.File("amounts.csv");
  WriteFileText(source, "id;amount\n1;1.234\n2;2.000\n3;3.500\n");
  const std::string session = Work.File("amounts.xlf");
  Exec(Database, "CREATE TABLE amounts (id INTEGER, amount DOUBLE);");
  const std::string select = "SELECT id, amount FROM amounts ORDER BY id";
  const std::vector<std::string> amounts = {"1|1.234", "2|2.0", "3|3.5"};
  std::vector<std::string> loaded;
  RunWizardAndSave(
      source, "amounts", session, [](TSetTableDlg&) {}, [&](TOutputDlg&) { loaded = Rows(Database, select); });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(loaded, amounts);
  EXPECT_NE(ReadFileText(session).find("\nDecimalSeparator=.\n"), std::string::npos) << ReadFileText(session);

  TempDir locales("tallowin-locales");
  WriteFileText(locales.File("lsan.supp"), "leak:__argz_add_sep\n");
  for (const char* locale : {"de_DE", "fr_FR", "en_US"}) {
    SCOPED_TRACE(locale);
    ASSERT_TRUE(BuildTestLocale(locale, locales.Path())) << "no " << locale << " locale can be built here";
    Exec(Database, "DELETE FROM amounts;");
    TempDir home("tallowin-ui-home");
    // glibc's setlocale keeps the list it splits LOCPATH into (a leak report
    // under the sanitizers).
    TRunResult run = RunTallowin({"session=" + session, "dest_dbtype=SQLite", "database=" + Database,
                                  "logfile=" + Work.File("cli.log")},
                                 home.Path(),
                                 {"LOCPATH=" + locales.Path(), "LC_ALL=" + std::string(locale) + ".UTF-8",
                                  "LSAN_OPTIONS=print_suppressions=0:suppressions=" + locales.File("lsan.supp")});
    EXPECT_EQ(run.ExitStatus, 0) << run.Err << ReadFileText(Work.File("cli.log"));
    EXPECT_EQ(Rows(Database, select), amounts) << ReadFileText(session);
    EXPECT_EQ(ReadFileText(Work.File("cli.log")).find("such as"), std::string::npos);
  }
}

TEST_F(ProgramWindow, ASessionWithoutAMapShowsAndLoadsTheColumnsIntoTheFirstFieldsAsItsCommandLineRunDoes) {
  // A table of the workbook's six columns and two more: the target page
  // maps the columns to the first six fields, the other two get none, and
  // the rows take their defaults, as the same session does on the command
  // line.
  const std::string session = Work.File("wide.xlf");
  WriteFileText(session, "[Load]\nConvertType=ExcelToTable\nSourceType=Excel\nDestType=Table\nSourceFile=" + Workbook +
                             "\nSheet=Customers\nHeader=1\nDestTable=wide\nLoadType=0\nSaveTo=Database Table\n");
  Exec(Database, "CREATE TABLE wide (id INTEGER PRIMARY KEY, code TEXT NOT NULL, name TEXT, city TEXT, amount NUMERIC, "
                 "born TEXT, status TEXT DEFAULT 'new', note TEXT);");
  const std::string select = "SELECT count(*), count(code), min(status), max(status), count(note) FROM wide";
  std::vector<std::string> fields, loaded;
  LogOn(Database);
  OpenSavedSession(session);
  User.OnModal(Step([&](QWidget& wizard) {
    PageOf<TOpenExcelDlg>(wizard).NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    for (int r = 1; r <= target.grdFieldMap->RowCount(); ++r)
      fields.push_back(target.grdFieldMap->Cell(TSetTableDlg::ColInclude, r) + " " +
                       target.grdFieldMap->Cell(TSetTableDlg::ColField, r));
    target.NextButton()->click();
    RunFromSummary(wizard, Work.File("window.log")).btnClose->click();
    loaded = Rows(Database, select);
  }));
  AnswerStart();
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the changed map?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(fields, (std::vector<std::string>{"1 id", "1 code", "1 name", "1 city", "1 amount", "1 born"}));
  EXPECT_EQ(loaded, (std::vector<std::string>{"300|300|new|new|0"}));

  Exec(Database, "DELETE FROM wide;");
  TRunResult run = RunOnCommandLine(session, Work.File("cli.log"));
  EXPECT_EQ(run.ExitStatus, 0) << run.Err << ReadFileText(Work.File("cli.log"));
  EXPECT_EQ(Rows(Database, select), loaded);
  EXPECT_NE(ReadFileText(Work.File("cli.log")).find("the fields status, note get no column"), std::string::npos)
      << ReadFileText(Work.File("cli.log"));
}

TEST_F(ProgramWindow, ASessionOfSelectedNamesWithoutAMapShowsAndLoadsEachColumnIntoTheFieldOfItsName) {
  // The session names three of the workbook's six columns (no numbers, in
  // another order) and no map; the table has fields of those names in
  // another order and a note. The target page maps each named column to
  // the field of its name and no other column, and the rows load so, as
  // the same session does on the command line.
  const std::string session = Work.File("picked.xlf");
  WriteFileText(session, "[Load]\nConvertType=ExcelToTable\nSourceType=Excel\nDestType=Table\nSourceFile=" + Workbook +
                             "\nSheet=Customers\nHeader=1\nSelectedColumnNames=code|id|name\nDestTable=picked\n"
                             "LoadType=0\nSaveTo=Database Table\n");
  Exec(Database, "CREATE TABLE picked (note TEXT DEFAULT 'none', name TEXT, code TEXT NOT NULL, id INTEGER PRIMARY KEY);");
  // The workbook's first row as LibreOffice shows it: id, code, name, ...
  const std::string shown = ReadFileText(std::string(TALLOWIN_EXAMPLES) + "/customers.shown.csv");
  const size_t first = shown.find('\n') + 1;
  std::vector<std::string> cells;
  for (size_t at = first, comma; cells.size() < 3; at = comma + 1) {
    comma = shown.find(',', at);
    cells.push_back(shown.substr(at, comma - at));
  }
  const std::string select = "SELECT count(*), count(code), min(note), max(note), sum(id) FROM picked";
  const std::string row = "SELECT id, code, name FROM picked WHERE id = " + cells[0];
  std::vector<std::string> fields, loaded, firstRow;
  LogOn(Database);
  OpenSavedSession(session);
  User.OnModal(Step([&](QWidget& wizard) {
    PageOf<TOpenExcelDlg>(wizard).NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    for (int r = 1; r <= target.grdFieldMap->RowCount(); ++r)
      fields.push_back(target.grdFieldMap->Cell(TSetTableDlg::ColSource, r) + " " +
                       target.grdFieldMap->Cell(TSetTableDlg::ColInclude, r) + " " +
                       target.grdFieldMap->Cell(TSetTableDlg::ColField, r));
    target.NextButton()->click();
    RunFromSummary(wizard, Work.File("window.log")).btnClose->click();
    loaded = Rows(Database, select);
    firstRow = Rows(Database, row);
  }));
  AnswerStart();
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the changed map?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(fields, (std::vector<std::string>{"id 1 id", "code 1 code", "name 1 name", "city 0 ", "amount 0 ",
                                              "born 0 "}));
  EXPECT_EQ(loaded, (std::vector<std::string>{"300|300|none|none|45150"}));
  EXPECT_EQ(firstRow, (std::vector<std::string>{cells[0] + "|" + cells[1] + "|" + cells[2]}));

  Exec(Database, "DELETE FROM picked;");
  TRunResult run = RunOnCommandLine(session, Work.File("cli.log"));
  EXPECT_EQ(run.ExitStatus, 0) << run.Err << ReadFileText(Work.File("cli.log"));
  EXPECT_EQ(Rows(Database, select), loaded);
  EXPECT_EQ(Rows(Database, row), firstRow);
}

TEST_F(ProgramWindow, ASessionWithoutAMapWhoseColumnNamesAnotherFieldThanItsPlacesShowsTheMapInOrderAndSaysSo) {
  // The table (id, city, code) has no field "name": the columns go in
  // order, so "code" would go to city. The target page shows that map and
  // a note naming both, which the command line refuses; the user maps the
  // columns to their fields and the rows load so.
  const std::string session = Work.File("places.xlf");
  WriteFileText(session, "[Load]\nConvertType=ExcelToTable\nSourceType=Excel\nDestType=Table\nSourceFile=" + Workbook +
                             "\nSheet=Customers\nHeader=1\nDestTable=places\nLoadType=0\nSaveTo=Database Table\n");
  Exec(Database, "CREATE TABLE places (id INTEGER PRIMARY KEY, city TEXT, code TEXT NOT NULL);");
  const std::string conflict = "The column \"code\" of sheet Customers of " + Workbook +
                               " would go to the field \"city\" by its place, but table places has a field \"code\"";
  std::vector<std::string> fields;
  std::string note;
  LogOn(Database);
  OpenSavedSession(session);
  User.OnModal(Step([&](QWidget& wizard) {
    PageOf<TOpenExcelDlg>(wizard).NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    TStringGrid& map = *target.grdFieldMap;
    for (int r = 1; r <= map.RowCount(); ++r)
      fields.push_back(map.Cell(TSetTableDlg::ColInclude, r) + " " + map.Cell(TSetTableDlg::ColField, r));
    note = target.lblMapNote->isVisibleTo(&wizard) ? target.lblMapNote->text().toStdString() : "";
    map.SetCell(TSetTableDlg::ColField, 2, "code");
    map.SetCell(TSetTableDlg::ColField, 3, "");
    map.SetCell(TSetTableDlg::ColInclude, 3, "0");
    map.SetCell(TSetTableDlg::ColInclude, 4, "1");
    map.SetCell(TSetTableDlg::ColField, 4, "city");
    target.NextButton()->click();
    RunFromSummary(wizard, Work.File("window.log")).btnClose->click();
  }));
  AnswerStart();
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the changed map?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(fields, (std::vector<std::string>{"1 id", "1 city", "1 code", "0 ", "0 ", "0 "}));
  EXPECT_EQ(note.rfind(conflict, 0), 0u) << note;
  // The codes (five digits) in code, the cities (names) in city.
  EXPECT_EQ(Rows(Database, "SELECT count(*), count(code), min(length(code)), max(length(code)), count(city), "
                           "count(CASE WHEN city GLOB '[0-9]*' THEN 1 END) FROM places"),
            (std::vector<std::string>{"300|300|5|5|300|0"}));

  Exec(Database, "DELETE FROM places;");
  TRunResult run = RunOnCommandLine(session, Work.File("cli.log"));
  EXPECT_EQ(run.ExitStatus, 1) << run.Err;
  EXPECT_NE(run.Err.find(conflict), std::string::npos) << run.Err;
  EXPECT_EQ(Rows(Database, "SELECT count(*) FROM places"), (std::vector<std::string>{"0"}));
}

TEST_F(ProgramWindow, TheRunOfAWorkbookToBeCalculatedOnOpeningSaysOfItsSheetHowManyFormulasWereCalculated) {
  // A workbook whose formulas are to be calculated when it is opened, of
  // sheets whose formulas keep their stored values for reasons of their own:
  // the window's run of one sheet says of that sheet alone, as the command
  // line does, how many were calculated and why the others keep theirs.
  const std::string workbook = std::filesystem::path(TALLOWIN_TEST_DATA).parent_path().parent_path().string() +
                               "/sheet/data/formula/bounds/reasons.xlsx";
  const std::string session = Work.File("circle.xlf");
  WriteFileText(session, "[Load]\nConvertType=ExcelToTable\nSourceType=Excel\nDestType=Table\nSourceFile=" + workbook +
                             "\nSheet=Circle\nHeader=0\nDestTable=t\nLoadType=0\nDestFields=a***|b***\n"
                             "SaveTo=Database Table\n");
  Exec(Database, "CREATE TABLE t (a TEXT, b TEXT);");
  std::string log;
  std::vector<std::string> loaded;
  LogOn(Database);
  OpenSavedSession(session);
  User.OnModal(Step([&](QWidget& wizard) {
    PageOf<TOpenExcelDlg>(wizard).NextButton()->click();
    PageOf<TSetTableDlg>(wizard).NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("window.log"));
    log = output.memOutput->toPlainText().toStdString();
    loaded = Rows(Database, "SELECT a FROM t ORDER BY rowid");
    output.btnClose->click();
  }));
  AnswerStart();
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the changed session?
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(loaded, (std::vector<std::string>{"6", "42", "43", "44"}));
  EXPECT_NE(log.find(workbook + ": Sheet \"Circle\": the workbook asks for its formulas to be calculated when it is "
                                "opened: 1 was calculated here, and 3 keep the values the file holds for them: a "
                                "circle of formulas that refer to each other (2 formulas, the first in cell A2); a "
                                "reference to a formula that keeps its value (cell A4). To load their calculated "
                                "values, open the file in a spreadsheet program and save it there."),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Sheet \"Functions\""), std::string::npos) << log;
}

TEST_F(ProgramWindow, NumberCellsLoadTheNumbersTheyHoldWhateverTheirFormatsShow) {
  // The load tests' number cells (openpyxl's workbook): formats showing
  // fewer decimals than the cells hold, a percentage, 0.1+0.2, and a
  // fraction for an integer field. The window's run loads each numeric
  // field the number its cell holds and the text field the cell as it
  // shows, and refuses the fraction with its row, whose line in the
  // rejected-rows file holds the numbers and the day its cells hold.
  const std::string workbook =
      std::filesystem::path(TALLOWIN_TEST_DATA).parent_path().parent_path().string() + "/product/data/numcells.xlsx";
  Exec(Database, "CREATE TABLE nums (id INTEGER, amount NUMERIC, rate REAL, qty INTEGER, shown TEXT, day DATE);");
  std::vector<std::string> loaded;
  std::string log;
  LogOn(Database);
  User.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFile").clicked(); });
  User.OnModal([](QWidget& type) { ChildOf<QPushButton>(type, "btnNext").click(); });
  User.OnModal(Step([&](QWidget& wizard) {
    auto& source = PageOf<TOpenExcelDlg>(wizard);
    source.edtDataFile->SetFileName(workbook);
    source.NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    target.cbbDestTable->setCurrentText("nums");
    target.NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("window.log"));
    log = output.memOutput->toPlainText().toStdString();
    loaded = Rows(Database, "SELECT id, amount, rate, qty, shown, day FROM nums ORDER BY id");
    output.btnClose->click();
  }));
  AnswerStart();
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });  // the load ended with errors
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(loaded, (std::vector<std::string>{"1|1234.5678|0.075|3|1,234.57|2024-03-05",
                                              "2|0.3|1.234|-7|7.5%|2023-01-02"}))
      << log;
  EXPECT_NE(log.find("'2.5' is not a valid integer value"), std::string::npos) << log;
  const std::string rejected = ReadFileText(GetConfigFolder() + "numcells_bad.csv");
  EXPECT_NE(rejected.find("\r\n\"3\",\"99.9950\",\"2.5\",\"2.5\",\"100.00\",\"2022-11-12\"\r\n"), std::string::npos)
      << rejected;
}

TEST_F(ProgramWindow, ACsvFilesPreviewShowsItsFieldsAsTheFileWritesThemAndTheLoadTakesThemSo) {
  // A CSV file has no number formats: its preview on the workbook page shows
  // each field as the file writes it (its first ten rows), and a text field
  // loads it so.
  const std::vector<std::string> texts = {"1.10", "12.3%", "1E5", "'0123", "€ 12,50", "TRUE", "05.03.2024",
                                          "2.00", "-42.50", "+5", ".5", "12 %"};
  std::string csv = "id;shown\n";
  for (size_t i = 0; i < texts.size(); ++i) csv += std::to_string(i + 1) + ";" + texts[i] + "\n";
  const std::string source = Work.File("texts.csv");
  WriteFileText(source, csv);
  Exec(Database, "CREATE TABLE texts (id INTEGER, shown TEXT);");
  std::vector<std::string> previewed, loaded;
  LogOn(Database);
  User.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFile").clicked(); });
  User.OnModal([](QWidget& type) { ChildOf<QPushButton>(type, "btnNext").click(); });
  User.OnModal(Step([&](QWidget& wizard) {
    auto& open = PageOf<TOpenExcelDlg>(wizard);
    open.edtDataFile->SetFileName(source);
    TStringGrid& sheet = *open.grdSheet;
    for (int row = 1; row <= sheet.RowCount(); ++row) previewed.push_back(sheet.Cell(2, row));
    open.NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    target.cbbDestTable->setCurrentText("texts");
    target.NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("window.log"));
    loaded = Rows(Database, "SELECT shown FROM texts ORDER BY id");
    output.btnClose->click();
  }));
  AnswerStart();
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(previewed, std::vector<std::string>(texts.begin(), texts.begin() + 10));
  EXPECT_EQ(loaded, texts);
}

// A folder of two copies of the sample workbook and a table of its columns
// with one more for the file names.
class ProgramWindowFolder : public ProgramWindow {
protected:
  void SetUp() override {
    ProgramWindow::SetUp();
    if (IsSkipped()) return;
    std::filesystem::create_directory(Folder);
    for (const char* name : {"a.xlsx", "b.xlsx"}) std::filesystem::copy_file(Workbook, Folder + "/" + name);
    Exec(Database, "CREATE TABLE files (id INTEGER, code TEXT, name TEXT, city TEXT, amount NUMERIC, born TEXT, "
                   "FileName VARCHAR(255));");
  }
  // Opens the N-to-1 session from the main window's menu, as a user picks it.
  void OpenSession(const std::string& session) {
    User.OnMain([](QWidget& main) { AsMain(main).actOpenNTo1Session->trigger(); });
    User.OnModal([session](QWidget& dialog) {
      auto& files = dynamic_cast<QFileDialog&>(dialog);
      ChildOf<QLineEdit>(files, "fileNameEdit").setText(QString::fromStdString(session));
      static_cast<QDialog&>(files).accept();
    });
  }
  // After a first run whose page pressed Save Session: the run started, the
  // session saved as Session, the table emptied and the session opened again.
  void SaveEmptyAndReopen(const std::string& table) {
    AnswerStart();
    User.OnModal([this](QWidget& save) {
      ChildOf<TFileNameEdit>(save, "edtSessionFile").SetFileName(Session);
      ChildOf<QPushButton>(save, "BtnSave").click();
    });
    User.OnMain([this, table](QWidget&) { Exec(Database, "DELETE FROM " + table + ";"); });
    OpenSession(Session);
  }
  const std::string Folder = Work.File("in");
  const std::string Session = Work.File("files.xln");
};

TEST_F(ProgramWindowFolder, ASessionSavedWithTheFileNameAsAColumnLoadsTheNamesAgainWhenReopened) {
  LogOn(Database);
  User.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFolder").clicked(); });
  User.OnModal(Step([&](QWidget& wizard) {
    auto& folder = PageOf<TOpenFolderDlg>(wizard);
    folder.edtDataFolder->SetFileName(Folder);
    folder.cbbFilter->setCurrentText("*.xlsx");
    folder.chkFileNameAsColumn->setChecked(true);
    folder.NextButton()->click();
    PageOf<TOpenExcelDlg>(wizard).NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    target.cbbDestTable->setCurrentText("files");
    target.NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("first.log"));
    output.btnSaveConfig->click();  // the save dialog is the user's next step
    output.btnClose->click();
  }));
  SaveEmptyAndReopen("files");
  bool ticked = false;
  User.OnModal(Step([&](QWidget& wizard) {
    auto& folder = PageOf<TOpenFolderDlg>(wizard);
    ticked = folder.chkFileNameAsColumn->isChecked();
    folder.NextButton()->click();
    PageOf<TOpenExcelDlg>(wizard).NextButton()->click();
    PageOf<TSetTableDlg>(wizard).NextButton()->click();
    RunFromSummary(wizard, Work.File("again.log")).btnClose->click();
  }));
  AnswerStart();
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the changed log file?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_TRUE(ticked);
  EXPECT_NE(ReadFileText(Session).find("FileNameAsColumn=1"), std::string::npos) << ReadFileText(Session);
  EXPECT_EQ(Rows(Database, "SELECT FileName, count(*) FROM files GROUP BY FileName ORDER BY FileName"),
            (std::vector<std::string>{"a.xlsx|300", "b.xlsx|300"}));
}

TEST_F(ProgramWindowFolder, AColumnTheSessionMapsButTheFilesLackIsRefusedUntilItsRowIsUnticked) {
  // Saved before the file-name switch was kept: the map names "FileName",
  // the files do not give it. The target page shows the row and Next says
  // why; unticked, the load goes on without it.
  WriteFileText(Session, "[Load]\r\nConvertType=ExcelSetToTable\r\nSourceType=ExcelSet\r\nDestType=Table\r\n"
                         "DataFolder=" + Folder + "\r\nFilter=*.xlsx\r\nColumns=1|2|7\r\n"
                         "SelectedColumnNames=id|code|FileName\r\nMapColumns=1\r\nSheet=Customers\r\nHeader=1\r\n"
                         "DestTable=files\r\nLoadType=0\r\nSaveTo=Database Table\r\n"
                         "DestFields=id***|code***|FileName*varchar(255)**\r\n");
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  OpenSession(Session);
  std::vector<std::string> row;
  std::string tip;
  bool stayed = false;
  User.OnModal(Step([&](QWidget& wizard) {
    PageOf<TOpenFolderDlg>(wizard).NextButton()->click();
    PageOf<TOpenExcelDlg>(wizard).NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    TStringGrid& map = *target.grdFieldMap;
    for (int c = TSetTableDlg::ColInclude; c <= TSetTableDlg::ColField; ++c) row.push_back(map.Cell(c, map.RowCount()));
    tip = map.CutCellText(TSetTableDlg::ColSource, map.RowCount()).toStdString();
    target.NextButton()->click();  // the message is the user's next step
    stayed = &PageOf<TSetTableDlg>(wizard) == &target;
    map.SetCell(TSetTableDlg::ColInclude, map.RowCount(), "0");
    target.NextButton()->click();
    RunFromSummary(wizard, Work.File("run.log")).btnClose->click();
  }));
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });
  AnswerStart();
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the changed map?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(row, (std::vector<std::string>{"1", "FileName (not in the source)", "FileName"}));
  // Wider than its column: the whole of it in the tooltip.
  EXPECT_EQ(tip, "FileName (not in the source)");
  EXPECT_TRUE(stayed);
  const std::string refused = "Tallowin: The column \"FileName\" of the session's map is not in " + Folder +
                              "/a.xlsx sheet: Customers. The column \"FileName\" holds each file's name only when \"FileName As "
                              "Column\" is ticked on the folder page (FileNameAsColumn=1 in the session file). Untick "
                              "its row to load without it.";
  EXPECT_NE(std::find(User.Seen.begin(), User.Seen.end(), refused), User.Seen.end())
      << ::testing::PrintToString(User.Seen);
  EXPECT_EQ(Rows(Database, "SELECT FileName, count(*), count(code) FROM files GROUP BY FileName"),
            (std::vector<std::string>{"<null>|600|600"}));
}

TEST_F(ProgramWindowFolder, AFileThatFailsIsCountedAndToldInPlainWordsAndTheOthersLoad) {
  // The folder page finds every kind the program reads by default; the
  // workbook kinds chosen leave the text files beside them out. The second
  // file is damaged.
  WriteFileText(Folder + "/b.xlsx", std::string("PK\x03\x04", 4) + std::string(200, '\0'));
  WriteFileText(Folder + "/extra.csv", "id;code\n1;x\n");
  WriteFileText(Folder + "/readme.txt", "These files are the orders of the north.\n");
  LogOn(Database);
  User.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFolder").clicked(); });
  std::string mask;
  int position = -1, maximum = -1;
  std::string notice;
  bool told = false;
  User.OnModal(Step([&](QWidget& wizard) {
    auto& folder = PageOf<TOpenFolderDlg>(wizard);
    mask = folder.cbbFilter->currentText().toStdString();
    folder.cbbFilter->setCurrentText("*.xls,*.xlsx,*.xlsm,*.ods");
    folder.edtDataFolder->SetFileName(Folder);
    folder.NextButton()->click();
    PageOf<TOpenExcelDlg>(wizard).NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    target.cbbDestTable->setCurrentText("files");
    target.NextButton()->click();
    auto& output = dynamic_cast<TOutputAllDlg&>(RunFromSummary(wizard, Work.File("run.log")));
    if (!QTest::qWaitFor([&] { return told; }, 10000)) throw std::runtime_error("no message at the end of the load");
    position = output.pbBatch->value();
    maximum = output.pbBatch->maximum();
    notice = output.lblBatchNotify->text().toStdString();
    output.btnClose->click();
  }));
  AnswerStart();
  User.OnModal([&](QWidget& message) {
    told = true;
    Answer(message, QMessageBox::Ok);
  });
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  for (const char* kind : {"*.xlsx", "*.ods", "*.csv"}) EXPECT_NE(mask.find(kind), std::string::npos) << mask;
  EXPECT_EQ(position, 2);
  EXPECT_EQ(maximum, 2);
  EXPECT_EQ(notice, "1 of 2 files failed; the output below says why.");
  ASSERT_GE(User.Seen.size(), 5u) << ::testing::PrintToString(User.Seen);
  const std::string& box = User.Seen[4];
  EXPECT_EQ(box.rfind("Tallowin: The load ended with errors.\n\n", 0), 0u) << box;
  EXPECT_NE(box.find(Folder + "/b.xlsx"), std::string::npos) << box;
  EXPECT_EQ(box.find("\nIn "), std::string::npos) << box;
  EXPECT_EQ(box.find("GridDataConverter"), std::string::npos) << box;
  EXPECT_EQ(box.find("ConvertSession"), std::string::npos) << box;
  EXPECT_EQ(Rows(Database, "SELECT count(*) FROM files"), (std::vector<std::string>{"300"}));
}

TEST_F(ProgramWindowFolder, AReplaceUndoneForAFileThatFailsNamesThatFileAndTheOneBeforeItAsUndone) {
  // a.xlsx loads, b.xlsx is damaged: the Replace is undone, the table keeps
  // its row, and the run page names b as the file that failed and a as
  // undone with the Replace, not as failed.
  WriteFileText(Folder + "/b.xlsx", std::string("PK\x03\x04", 4) + std::string(200, '\0'));
  Exec(Database, "INSERT INTO files (id, code) VALUES (-1, 'old');");
  LogOn(Database);
  User.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFolder").clicked(); });
  std::string notice, output;
  User.OnModal(Step([&](QWidget& wizard) {
    auto& folder = PageOf<TOpenFolderDlg>(wizard);
    folder.edtDataFolder->SetFileName(Folder);
    folder.NextButton()->click();
    PageOf<TOpenExcelDlg>(wizard).NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    target.cbbDestTable->setCurrentText("files");
    target.cbbLoadType->setCurrentText("Replace");
    target.NextButton()->click();
    TOutputDlg& run = RunFromSummary(wizard, Work.File("run.log"));
    notice = run.lblNotify->text().toStdString();
    output = run.memOutput->toPlainText().toStdString();
    run.btnClose->click();
  }));
  AnswerStart();
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });  // the load ended with errors
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(Rows(Database, "SELECT id, code FROM files"), (std::vector<std::string>{"-1|old"}));
  EXPECT_NE(notice.find(Folder + "/b.xlsx"), std::string::npos) << notice;
  EXPECT_EQ(notice.find(Folder + "/a.xlsx"), std::string::npos) << notice;
  EXPECT_NE(output.find("Loaded before the failure and undone with the Replace: " + Folder + "/a.xlsx sheet: Customers"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("Failed: " + Folder + "/a.xlsx"), std::string::npos) << output;
  EXPECT_NE(output.find("Failed: " + Folder + "/b.xlsx"), std::string::npos) << output;
}

TEST_F(ProgramWindowFolder, AFileNotMovedIsToldInTheSummaryAndAnOfficeOwnerFileIsSkipped) {
  // b.xlsx is open in an office program, which keeps its owner file
  // "~$b.xlsx" beside it; the folder the loaded files move to has a b.xlsx
  // already. Both workbooks load, the owner file is skipped and named, and
  // the summary says that a file stayed, as a warning, not as a clean run.
  WriteFileText(Folder + "/~$b.xlsx", std::string("\x05Alice") + std::string(159, '\0'));
  const std::string done = Work.File("done");
  std::filesystem::create_directory(done);
  WriteFileText(done + "/b.xlsx", "an earlier file of that name\n");
  LogOn(Database);
  User.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFolder").clicked(); });
  std::string batchNotify, notify, batchStatus, memo;
  User.OnModal(Step([&](QWidget& wizard) {
    auto& folder = PageOf<TOpenFolderDlg>(wizard);
    folder.edtDataFolder->SetFileName(Folder);
    folder.chkMoveFiles->setChecked(true);
    folder.edtMoveToFolder->SetFileName(done);
    folder.NextButton()->click();
    PageOf<TOpenExcelDlg>(wizard).NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    target.cbbDestTable->setCurrentText("files");
    target.NextButton()->click();
    auto& output = dynamic_cast<TOutputAllDlg&>(RunFromSummary(wizard, Work.File("run.log")));
    batchNotify = output.lblBatchNotify->text().toStdString();
    batchStatus = output.lblBatchMessage->text().toStdString();
    notify = output.lblNotify->text().toStdString();
    memo = output.memOutput->toPlainText().toStdString();
    output.btnClose->click();
  }));
  AnswerStart();
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(batchNotify, "1 file not moved; the output below says why.");
  EXPECT_NE(batchStatus.find("Not moved: 1"), std::string::npos) << batchStatus;
  EXPECT_EQ(notify, "Warning, please see log.    1 file not moved");
  EXPECT_NE(memo.find("File " + Folder + "/~$b.xlsx was skipped: it is the owner file an office program keeps "
                      "beside a workbook it has open, not a workbook.\n"),
            std::string::npos)
      << memo;
  EXPECT_NE(memo.find("Succeeded 2 files\n"), std::string::npos) << memo;
  EXPECT_NE(memo.find("File " + Folder + "/b.xlsx was not moved to " + done +
                      ": a file of that name is there already.\n1 file not moved"),
            std::string::npos)
      << memo;
  EXPECT_EQ(Rows(Database, "SELECT count(*) FROM files"), (std::vector<std::string>{"600"}));
  EXPECT_TRUE(std::filesystem::exists(done + "/a.xlsx"));
  EXPECT_TRUE(std::filesystem::exists(Folder + "/b.xlsx"));
  EXPECT_TRUE(std::filesystem::exists(Folder + "/~$b.xlsx"));
}

TEST_F(ProgramWindowFolder, AFolderOfCsvFilesLoadsEveryFileAndItsSavedSessionDoesSoAgain) {
  // A CSV file's one sheet bears the file's own name; the source page
  // shows the first file's. Every file loads, in the window and from the
  // session it saved, there and on the command line.
  const std::string folder = Work.File("csv");
  std::filesystem::create_directory(folder);
  WriteFileText(folder + "/f1.csv", "id;name;city\n1;Ann;Oslo\n2;Bo;Rome\n");
  WriteFileText(folder + "/f2.csv", "id;name;city\n3;Cy;Bern\n");
  WriteFileText(folder + "/f3.csv", "id;name;city\n4;Di;Lima\n5;Ed;Kiev\n6;Fa;Riga\n");
  Exec(Database, "CREATE TABLE people (id INTEGER, name TEXT, city TEXT);");
  const std::vector<std::string> all = {"1|Ann|Oslo", "2|Bo|Rome", "3|Cy|Bern", "4|Di|Lima", "5|Ed|Kiev", "6|Fa|Riga"};
  const std::string select = "SELECT id, name, city FROM people ORDER BY id";
  std::string sheet, firstNotice, againNotice;
  std::vector<std::string> firstRows, againRows;
  LogOn(Database);
  User.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFolder").clicked(); });
  User.OnModal(Step([&](QWidget& wizard) {
    auto& page = PageOf<TOpenFolderDlg>(wizard);
    page.edtDataFolder->SetFileName(folder);
    page.cbbFilter->setCurrentText("*.csv");
    page.NextButton()->click();
    auto& source = PageOf<TOpenExcelDlg>(wizard);
    sheet = source.cbbSheet->currentText().toStdString();
    source.NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    target.cbbDestTable->setCurrentText("people");
    target.NextButton()->click();
    auto& output = dynamic_cast<TOutputAllDlg&>(RunFromSummary(wizard, Work.File("first.log")));
    firstNotice = output.lblBatchNotify->text().toStdString();
    firstRows = Rows(Database, select);
    output.btnSaveConfig->click();  // the save dialog is the user's next step
    output.btnClose->click();
  }));
  SaveEmptyAndReopen("people");
  User.OnModal(Step([&](QWidget& wizard) {
    PageOf<TOpenFolderDlg>(wizard).NextButton()->click();
    PageOf<TOpenExcelDlg>(wizard).NextButton()->click();
    PageOf<TSetTableDlg>(wizard).NextButton()->click();
    auto& output = dynamic_cast<TOutputAllDlg&>(RunFromSummary(wizard, Work.File("again.log")));
    againNotice = output.lblBatchNotify->text().toStdString();
    againRows = Rows(Database, select);
    output.btnClose->click();
  }));
  AnswerStart();
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the changed log file?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(sheet, "f1");
  EXPECT_EQ(firstRows, all) << firstNotice << ReadFileText(Work.File("first.log"));
  EXPECT_EQ(againRows, all) << againNotice << ReadFileText(Work.File("again.log"));
  EXPECT_NE(ReadFileText(Session).find("\nSheet=f1\n"), std::string::npos) << ReadFileText(Session);

  Exec(Database, "DELETE FROM people;");
  TempDir home("tallowin-ui-home");
  TRunResult run = RunTallowin({"session=" + Session, "dest_dbtype=SQLite", "database=" + Database,
                                "logfile=" + Work.File("cli.log")},
                               home.Path());
  EXPECT_EQ(run.ExitStatus, 0) << run.Err << ReadFileText(Work.File("cli.log"));
  EXPECT_EQ(Rows(Database, select), all) << ReadFileText(Work.File("cli.log"));
}

TEST_F(ProgramWindowFolder, ANoteBesideTheDataFilesIsNoSampleAndFailsAloneWhileTheDataFilesLoad) {
  // README.txt comes first in name order, a text the default mask takes:
  // the source page shows the first file whose first row names fields, the
  // map takes its columns, and the note fails alone.
  const std::string folder = Work.File("notes");
  std::filesystem::create_directory(folder);
  WriteFileText(folder + "/README.txt", "These files are the daily exports of the shop.\n");
  WriteFileText(folder + "/a.csv", "id;name;city\n1;Ann;Oslo\n");
  WriteFileText(folder + "/b.csv", "id;name;city\n2;Bo;Rome\n");
  Exec(Database, "CREATE TABLE people (id INTEGER, name TEXT, city TEXT);");
  std::string sample, output;
  bool header = false;
  LogOn(Database);
  User.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFolder").clicked(); });
  User.OnModal(Step([&](QWidget& wizard) {
    auto& page = PageOf<TOpenFolderDlg>(wizard);
    page.edtDataFolder->SetFileName(folder);
    page.NextButton()->click();
    auto& source = PageOf<TOpenExcelDlg>(wizard);
    sample = source.edtDataFile->FileName();
    header = source.chkHeader->isChecked();
    source.NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    target.cbbDestTable->setCurrentText("people");
    target.NextButton()->click();
    TOutputDlg& run = RunFromSummary(wizard, Work.File("run.log"));
    output = run.memOutput->toPlainText().toStdString();
    run.btnClose->click();
  }));
  AnswerStart();
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });  // the load ended with errors
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(sample, folder + "/a.csv");
  EXPECT_TRUE(header);
  EXPECT_EQ(Rows(Database, "SELECT id, name, city FROM people ORDER BY id"),
            (std::vector<std::string>{"1|Ann|Oslo", "2|Bo|Rome"}));
  EXPECT_NE(output.find("Failed: " + folder + "/README.txt, rows committed before the failure: 0"), std::string::npos)
      << output;
  EXPECT_NE(output.find("Succeeded 2 files"), std::string::npos) << output;
}

TEST_F(ProgramWindowFolder, WorkbooksWhoseSheetsHaveOtherNamesLoadEachFilesFirstSheetAsTheWizardProposesAndSays) {
  // A workbook for each month, each of one sheet named otherwise (Jan, Feb,
  // Sheet1) and an HTML table beside them: the source page proposes each
  // file's first sheet, not the first file's sheet name that the others
  // lack, and says why. Every file loads, in the window and from the session
  // it saved (an empty Sheet), reopened there and on the command line.
  const std::string folder = Work.File("monthly");
  std::filesystem::copy(std::string(TALLOWIN_PRODUCT_DATA) + "/monthly", folder);
  std::vector<std::string> all;
  for (const char* month : {"Jan", "Feb", "Mar", "Apr"}) {
    TStringList lines;
    SplitToStrings(ReadFileText(std::string(TALLOWIN_PRODUCT_DATA) + "/monthly-" + month + ".shown.csv"), '\n', lines);
    for (int i = 1; i < lines.Count(); ++i)
      if (!Trim(lines[i]).empty()) all.push_back(ReplaceAll(Trim(lines[i]), ",", "|"));
  }
  std::sort(all.begin(), all.end());
  Exec(Database, "CREATE TABLE monthly (id INTEGER, name TEXT);");
  const std::string select = "SELECT id, name FROM monthly ORDER BY id";
  std::string sheet, notice, againSheet;
  std::vector<std::string> firstRows, againRows;
  LogOn(Database);
  User.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFolder").clicked(); });
  User.OnModal(Step([&](QWidget& wizard) {
    auto& page = PageOf<TOpenFolderDlg>(wizard);
    page.edtDataFolder->SetFileName(folder);
    page.NextButton()->click();
    auto& source = PageOf<TOpenExcelDlg>(wizard);
    sheet = source.cbbSheet->currentText().toStdString();
    notice = source.lblSheetNotice->isVisibleTo(&wizard) ? source.lblSheetNotice->text().toStdString() : "";
    source.NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    target.cbbDestTable->setCurrentText("monthly");
    target.NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("first.log"));
    firstRows = Rows(Database, select);
    output.btnSaveConfig->click();  // the save dialog is the user's next step
    output.btnClose->click();
  }));
  SaveEmptyAndReopen("monthly");
  User.OnModal(Step([&](QWidget& wizard) {
    PageOf<TOpenFolderDlg>(wizard).NextButton()->click();
    auto& source = PageOf<TOpenExcelDlg>(wizard);
    againSheet = source.cbbSheet->currentText().toStdString();
    source.NextButton()->click();
    PageOf<TSetTableDlg>(wizard).NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("again.log"));
    againRows = Rows(Database, select);
    output.btnClose->click();
  }));
  AnswerStart();
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the changed log file?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(sheet, "First sheet of each file");
  // The sheets shown are those of the first workbook that names its sheets.
  EXPECT_EQ(notice, "Not every file of the folder has a sheet \"Feb\": Apr.html has none. The first sheet of each "
                    "file is proposed.");
  EXPECT_EQ(againSheet, "First sheet of each file");
  EXPECT_EQ(firstRows, all) << ReadFileText(Work.File("first.log"));
  EXPECT_EQ(againRows, all) << ReadFileText(Work.File("again.log"));
  EXPECT_NE(ReadFileText(Session).find("\nSheet=\n"), std::string::npos) << ReadFileText(Session);

  Exec(Database, "DELETE FROM monthly;");
  TRunResult run = RunOnCommandLine(Session, Work.File("cli.log"));
  EXPECT_EQ(run.ExitStatus, 0) << run.Err << ReadFileText(Work.File("cli.log"));
  EXPECT_EQ(Rows(Database, select), all) << ReadFileText(Work.File("cli.log"));
}

namespace {
// Presses Enter where the keyboard is in a question box; the caption of the
// button that did it ("" when none).
std::string PressEnter(QWidget& box) {
  QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Return);
  auto* message = qobject_cast<QMessageBox*>(&box);
  return message && message->clickedButton() ? message->clickedButton()->text().remove('&').toStdString() : "";
}

// Presses the button of that caption ("&" left out) in a question box.
void Press(QWidget& box, const std::string& caption) {
  auto* message = qobject_cast<QMessageBox*>(&box);
  if (!message) throw std::runtime_error("not a question box: " + box.windowTitle().toStdString());
  for (QAbstractButton* button : message->buttons())
    if (button->text().remove('&').toStdString() == caption) return button->click();
  throw std::runtime_error("no button " + caption + " in: " + message->text().toStdString());
}

// Alt and the menu's letter, then the item's letter, in the window the user works in.
void ChooseFromMenu(QWidget& window, Qt::Key menu, Qt::Key item) {
  // The offscreen platform activates no window once a dialog closed.
  window.activateWindow();
  if (!QTest::qWaitFor([&] { return window.isActiveWindow(); }, 5000)) throw std::runtime_error("no active window");
  QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, menu, Qt::AltModifier);
  if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000))
    throw std::runtime_error("Alt opened no menu");
  QTest::keyClick(QApplication::activePopupWidget(), item);
}

// The menu of the window's menu bar clicked, then its item (by the object name of its action).
void ClickInMenu(QMainWindow& window, const QString& menu, const char* item) {
  QMenuBar* bar = window.menuBar();
  QAction* title = nullptr;
  for (QAction* a : bar->actions())
    if (a->text().remove('&') == menu) title = a;
  if (!title) throw std::runtime_error("no menu " + menu.toStdString());
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
  auto* popup = title->menu();
  if (!QTest::qWaitFor([&] { return popup->isVisible(); }, 5000)) throw std::runtime_error("the menu did not open");
  QAction& action = ChildOf<QAction>(window, item);
  QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(&action).center());
}

// Types the name into the file dialog on screen and accepts it.
void ChooseInFileDialog(QWidget& dialog, const std::string& file) {
  auto& files = dynamic_cast<QFileDialog&>(dialog);
  ChildOf<QLineEdit>(files, "fileNameEdit").setText(QString::fromStdString(file));
  static_cast<QDialog&>(files).accept();
}

// The texts of the files in the folder that remember things (the logs,
// which tell what happened, left out).
std::string RememberedText(const std::string& folder) {
  std::string all;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().extension() != ".log") all += ReadFileText(entry.path().string()) + "\n";
  return all;
}

bool Has(const std::vector<std::string>& seen, const std::string& text) {
  return std::find(seen.begin(), seen.end(), text) != seen.end();
}

// The start task's "import a file" and the convert type's Next: the wizard
// is the user's next window.
void StartOneFileWizard(TProgramUser& user) {
  user.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFile").clicked(); });
  user.OnModal([](QWidget& type) { ChildOf<QPushButton>(type, "btnNext").click(); });
}

// From the workbook page to the target page, with the table chosen there.
TSetTableDlg& ChooseSourceAndTable(QWidget& wizard, const std::string& workbook, const std::string& table) {
  auto& source = PageOf<TOpenExcelDlg>(wizard);
  source.edtDataFile->SetFileName(workbook);
  source.NextButton()->click();
  auto& target = PageOf<TSetTableDlg>(wizard);
  target.cbbDestTable->setCurrentText(QString::fromStdString(table));
  return target;
}

// On the folder page: the folder and the mask, then Next to the source page.
TOpenExcelDlg& ChooseFolder(QWidget& wizard, const std::string& folder, const char* mask) {
  auto& files = PageOf<TOpenFolderDlg>(wizard);
  files.edtDataFolder->SetFileName(folder);
  files.cbbFilter->setCurrentText(mask);
  files.NextButton()->click();
  return PageOf<TOpenExcelDlg>(wizard);
}
}  // namespace

TEST_F(ProgramWindow, ASessionGoesOnlyIntoASessionFileAndNoFileOfTheUsersIsWrittenOverUnasked) {
  // Files of the user's own beside the session: a workbook, a CSV, and a
  // session saved before.
  const std::string victim = Work.File("victim.xlsx"), csv = Work.File("data.csv"), other = Work.File("other.xlf");
  std::filesystem::copy_file(Workbook, victim);
  WriteFileText(csv, "id;name\n1;Ann\n");
  // The session there holds the logon of its command-line runs, which stays.
  const std::string otherText =
      "[Load]\r\nConvertType=ExcelToTable\r\nDestTable=payments\r\n[TargetDB]\r\nDatabase=/data/orders.db\r\n";
  WriteFileText(other, otherText);
  const std::string workbookBytes = ReadFileText(victim);
  const std::string sqlFile = Work.File("out.sql");
  bool sqlQuestionKept = false, logQuestionKept = false, replaceKept = false;
  std::vector<std::string> enter;  // the button Enter pressed in each question
  auto refused = [](const std::string& file) {
    return "Tallowin: \"" + file + "\" is not a session file, so the session is not saved into it; the file stays "
           "as it is. Please choose another file.";
  };
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    auto& target = ChooseSourceAndTable(wizard, Workbook, "customers");
    target.rbSqlFile->setChecked(true);
    target.edtSqlFile->SetFileName(csv);
    target.NextButton()->click();  // the question is the user's next step
    sqlQuestionKept = &PageOf<TSetTableDlg>(wizard) == &target;
    target.edtSqlFile->SetFileName(sqlFile);
    target.NextButton()->click();
    auto& summary = PageOf<TSummaryDlg>(wizard);
    summary.edtLogFile->SetFileName(victim);
    summary.NextButton()->click();  // the question
    logQuestionKept = &PageOf<TSummaryDlg>(wizard) == &summary;
    TOutputDlg& output = RunFromSummary(wizard, Work.File("run.log"));
    output.btnSaveConfig->click();  // the save dialog
    output.btnClose->click();       // "Save changed session now?"
  }));
  User.OnModal([&](QWidget& question) { enter.push_back(PressEnter(question)); });
  User.OnModal([&](QWidget& question) { enter.push_back(PressEnter(question)); });
  AnswerStart();
  // Save Session: the workbook chosen with "...", whose dialog asks to
  // replace it; the CSV typed; the other session typed, and Enter at the
  // question; then Cancel.
  User.OnModal(Step([&](QWidget& save) {
    auto& file = ChildOf<TFileNameEdit>(save, "edtSessionFile");
    file.BrowseButton()->click();
    if (file.FileName() != victim) throw std::runtime_error("the file dialog gave " + file.FileName());
    ChildOf<QPushButton>(save, "BtnSave").click();
    file.SetFileName(csv);
    ChildOf<QPushButton>(save, "BtnSave").click();
    file.SetFileName(other);
    ChildOf<QPushButton>(save, "BtnSave").click();
    replaceKept = save.isVisible();
    ChildOf<QPushButton>(save, "BtnCancel").click();
  }));
  User.OnModal([&](QWidget& dialog) { ChooseInFileDialog(dialog, victim); });
  User.OnModal([](QWidget& replace) { Answer(replace, QMessageBox::Yes); });  // the file dialog's own question
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });
  User.OnModal([&](QWidget& question) { enter.push_back(PressEnter(question)); });
  // Close: the session was never saved, so it is offered; the workbook is
  // refused there too, and the other session replaced once agreed.
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::Yes); });
  User.OnModal(Step([&](QWidget& save) {
    auto& file = ChildOf<TFileNameEdit>(save, "edtSessionFile");
    file.SetFileName(victim);
    ChildOf<QPushButton>(save, "BtnSave").click();
    file.SetFileName(other);
    ChildOf<QPushButton>(save, "BtnSave").click();
  }));
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });
  User.OnModal([](QWidget& question) { Press(question, "OK"); });

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_TRUE(sqlQuestionKept);
  EXPECT_TRUE(logQuestionKept);
  EXPECT_TRUE(replaceKept);
  EXPECT_EQ(enter, (std::vector<std::string>{"Cancel", "Cancel", "Cancel"}));
  EXPECT_TRUE(Has(User.Seen, "Tallowin: \"" + csv + "\" is not an SQL script. Replace it with the statements of the "
                             "load? The file as it is now is kept as \"" + csv + ".bak\"."))
      << ::testing::PrintToString(User.Seen);
  EXPECT_TRUE(Has(User.Seen, "Tallowin: \"" + victim + "\" is not a log file. Add the log lines to its end?"));
  EXPECT_EQ(std::count(User.Seen.begin(), User.Seen.end(), refused(victim)), 2) << ::testing::PrintToString(User.Seen);
  EXPECT_TRUE(Has(User.Seen, refused(csv)));
  EXPECT_EQ(std::count(User.Seen.begin(), User.Seen.end(),
                       "Tallowin: \"" + other + "\" already holds a session. Replace it with this one?"),
            2);
  // The user's files are as they were; the session went where agreed.
  EXPECT_EQ(ReadFileText(victim), workbookBytes);
  EXPECT_EQ(ReadFileText(csv), "id;name\n1;Ann\n");
  EXPECT_FALSE(std::filesystem::exists(csv + ".bak"));
  std::string saved = ReadFileText(other);
  EXPECT_NE(saved.find("SourceFile=" + Workbook), std::string::npos) << saved;
  EXPECT_NE(saved.find("DestTable=customers"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("DestTable=payments"), std::string::npos) << saved;
  EXPECT_NE(saved.find("[TargetDB]"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Database=/data/orders.db"), std::string::npos) << saved;
  EXPECT_EQ(ReadFileText(other + ".bak"), otherText);
  EXPECT_TRUE(std::filesystem::exists(sqlFile));
  std::string recent = ReadFileText(GetConfigFolder() + "saved_tasks.txt");
  EXPECT_NE(recent.find(other), std::string::npos) << recent;
  EXPECT_EQ(recent.find(victim), std::string::npos) << recent;
  EXPECT_EQ(recent.find(csv), std::string::npos) << recent;
}

TEST_F(ProgramWindow, ASessionsOwnFileIsReplacedOnlyWhenAgreedOnceItsSourceOrTableChanged) {
  // orders.xlf is saved with its batch file after a run of first.csv into
  // t1; Back to second.csv and t2, a run, then Close, Yes and Enter: the
  // file holds another load now, so the user is asked, and Enter keeps
  // it; the session goes under the name typed then. The batch file still
  // loads first.csv into t1.
  const std::string first = Work.File("first.csv"), second = Work.File("second.csv");
  const std::string orders = Work.File("orders.xlf"), other = Work.File("second.xlf");
  WriteFileText(first, "id;name\n1;Ann\n2;Bob\n");
  WriteFileText(second, "id;name\n7;Eve\n");
  Exec(Database, "CREATE TABLE t1 (id INTEGER, name TEXT); CREATE TABLE t2 (id INTEGER, name TEXT);");
  std::string offered;  // the name the save dialog offers at Close
  bool keptOpen = false;
  std::vector<std::string> enter;
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    ChooseSourceAndTable(wizard, first, "t1").NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("first.log"));
    output.btnSaveConfig->click();  // the save and batch-file dialogs are the user's next steps
    QTest::mouseClick(output.BackButton(), Qt::LeftButton);
    QTest::mouseClick(PageOf<TSummaryDlg>(wizard).BackButton(), Qt::LeftButton);
    QTest::mouseClick(PageOf<TSetTableDlg>(wizard).BackButton(), Qt::LeftButton);
    ChooseSourceAndTable(wizard, second, "t2").NextButton()->click();
    RunFromSummary(wizard, Work.File("second.log")).btnClose->click();  // "Save changed session now?"
  }));
  AnswerStart();
  User.OnModal([&](QWidget& save) {
    ChildOf<TFileNameEdit>(save, "edtSessionFile").SetFileName(orders);
    ChildOf<QPushButton>(save, "BtnBatch").click();
  });
  User.OnModal([](QWidget& batch) {
    dynamic_cast<TSimpleBatchFileCreateDlg&>(batch).Options()->ProgramFile = TALLOWIN_EXE;
    ChildOf<QPushButton>(batch, "BtnOK").click();
  });
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });  // the batch file was created
  User.OnModal([](QWidget& viewer) { static_cast<QDialog&>(viewer).reject(); });
  AnswerStart();
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::Yes); });
  User.OnModal(Step([&](QWidget& save) {
    auto& file = ChildOf<TFileNameEdit>(save, "edtSessionFile");
    offered = file.FileName();
    QTest::keyClick(save.focusWidget(), Qt::Key_Return);  // the question is the user's next step
    keptOpen = save.isVisible();
    file.SetFileName(other);
    ChildOf<QPushButton>(save, "BtnSave").click();
  }));
  User.OnModal([&](QWidget& question) { enter.push_back(PressEnter(question)); });

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(offered, orders);
  EXPECT_TRUE(keptOpen);
  EXPECT_EQ(enter, (std::vector<std::string>{"Cancel"})) << ::testing::PrintToString(User.Seen);
  EXPECT_TRUE(Has(User.Seen, "Tallowin: \"" + orders + "\" holds this session as it was saved, with another source "
                             "or table:\nFrom : " + first + " sheet: first\nTo : DB: " + Database + ", Table: t1\n"
                             "Replace it with this one? Cancel keeps it; choose another name then."))
      << ::testing::PrintToString(User.Seen);
  const std::string kept = ReadFileText(orders), saved = ReadFileText(other);
  EXPECT_NE(kept.find("SourceFile=" + first), std::string::npos) << kept;
  EXPECT_NE(kept.find("DestTable=t1"), std::string::npos) << kept;
  EXPECT_NE(saved.find("SourceFile=" + second), std::string::npos) << saved;
  EXPECT_NE(saved.find("DestTable=t2"), std::string::npos) << saved;
  // The batch file made for orders.xlf runs the first load.
  Exec(Database, "DELETE FROM t1; DELETE FROM t2;");
  TProgramProcess batch("/bin/sh", {Work.File("orders.sh")}, {});
  TRunResult run = batch.Wait();
  EXPECT_EQ(run.ExitStatus, 0) << run.Out << run.Err;
  EXPECT_EQ(Rows(Database, "SELECT id, name FROM t1 ORDER BY id"), (std::vector<std::string>{"1|Ann", "2|Bob"}));
  EXPECT_EQ(Rows(Database, "SELECT count(*) FROM t2"), (std::vector<std::string>{"0"}));
}

TEST_F(ProgramWindow, TheBatchFileDialogWritesNoLogonIntoAWorkbookAndAsksBeforeReplacingAScriptOfTheUsers) {
  const std::string victim = Work.File("victim.xlsx"), session = Work.File("orders.xlf");
  const std::string script = Work.File("orders.sh");
  std::filesystem::copy_file(Workbook, victim);
  const std::string workbookBytes = ReadFileText(victim);
  WriteFileText(session, "[Load]\nConvertType=ExcelToTable\nSourceType=Excel\nDestType=Table\n");
  WriteFileText(script, "#!/bin/bash\necho the user's own\n");
  bool keptAfterCancel = false;
  std::string enter;
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  User.OnMain([](QWidget& main) { AsMain(main).actCreateBatchFile->trigger(); });
  User.OnModal(Step([&](QWidget& dialog) {
    ChildOf<TFileNameEdit>(dialog, "edtSessionFile").BrowseButton()->click();  // the workbook
    ChildOf<QPushButton>(dialog, "BtnOK").click();                               // refused
    ChildOf<TFileNameEdit>(dialog, "edtSessionFile").BrowseButton()->click();  // the session
    ChildOf<QPushButton>(dialog, "BtnOK").click();                               // orders.sh: Enter
    keptAfterCancel = dialog.isVisible() && ReadFileText(script) == "#!/bin/bash\necho the user's own\n";
    ChildOf<QPushButton>(dialog, "BtnOK").click();  // orders.sh: OK
  }));
  User.OnModal([&](QWidget& files) { ChooseInFileDialog(files, victim); });
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });
  User.OnModal([&](QWidget& files) { ChooseInFileDialog(files, session); });
  User.OnModal([&](QWidget& question) { enter = PressEnter(question); });
  User.OnModal([](QWidget& question) { Press(question, "OK"); });
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });  // "File ... Created."

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_TRUE(Has(User.Seen, "Tallowin: \"" + victim + "\" is not a session file, so the session is not saved into "
                             "it; the file stays as it is. Please choose another file."))
      << ::testing::PrintToString(User.Seen);
  EXPECT_TRUE(Has(User.Seen, "Tallowin: \"" + script + "\" is not a batch file made by this program. Replace it?"));
  EXPECT_EQ(enter, "Cancel");
  EXPECT_TRUE(keptAfterCancel);
  EXPECT_EQ(ReadFileText(victim), workbookBytes);
  EXPECT_FALSE(std::filesystem::exists(Work.File("victim.sh")));
  EXPECT_NE(ReadFileText(session).find("[TargetDB]"), std::string::npos);
  EXPECT_NE(ReadFileText(script).find("session="), std::string::npos);
}

TEST_F(ProgramWindow, EditsNotPostedAndStatementsNotSavedAreAskedAboutBeforeATabOrTheLogonGoes) {
  Exec(Database, "INSERT INTO customers VALUES (1, 'C1', 'Ann', 'Oslo', 1, '2000-01-01'), "
                 "(2, 'C2', 'Bo', 'Rome', 2, '2000-01-02');");
  const std::string select = "select id, name from customers order by id";
  std::vector<std::string> questions;
  int tabsAfterCancel = -1, tabsAfterPost = -1, tabsAfterLogoffCancel = -1, tabsAtEnd = -1;
  bool pendingAfterCancel = false, loggedOnAfterCancel = false, loggedOffAtEnd = false;
  std::vector<std::string> afterPost, afterDiscard;
  auto queryTab = [&](TMainForm& window, const std::string& name) -> TSqlForm& {
    window.actQuery->trigger();
    auto* form = window.pgcChild->currentWidget()->findChild<TSqlForm*>();
    if (!form) throw std::runtime_error("no SQL window");
    // Typed, as a user does.
    QTest::keyClicks(form->Editor(), QString::fromStdString(select));
    form->Run();
    TDataSetModel& model = *form->Grid()->Model();
    if (!model.setData(model.index(0, 1), QString::fromStdString(name))) throw std::runtime_error("no edit");
    return *form;
  };
  auto closeButton = [](TMainForm& window) {
    QTabBar* bar = window.pgcChild->tabBar();
    QWidget* side = bar->tabButton(bar->currentIndex(), QTabBar::RightSide);
    auto* button = qobject_cast<QAbstractButton*>(side ? side : bar->tabButton(bar->currentIndex(), QTabBar::LeftSide));
    if (!button) throw std::runtime_error("the tab has no close button");
    return button;
  };
  auto note = [&](QWidget& box) { questions.push_back(dynamic_cast<QMessageBox&>(box).text().toStdString()); };
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  User.OnMain(Step([&](QWidget& main) {
    TMainForm& window = AsMain(main);
    TSqlForm& form = queryTab(window, "Changed");
    closeButton(window)->click();  // Post / Discard / Cancel: Enter
    tabsAfterCancel = window.pgcChild->count();
    pendingAfterCancel = form.Query().UpdatesPending();
    closeButton(window)->click();  // Post, then the statements: Discard
    tabsAfterPost = window.pgcChild->count();
    afterPost = Rows(Database, "SELECT name FROM customers ORDER BY id");
    queryTab(window, "Dropped");
    window.actLogoff->trigger();  // Discard, then the statements: Cancel
    tabsAfterLogoffCancel = window.pgcChild->count();
    loggedOnAfterCancel = window.actLogoff->isEnabled();
    window.actLogoff->trigger();  // the statements: Discard
    tabsAtEnd = window.pgcChild->count();
    loggedOffAtEnd = window.actLogon->isEnabled();
    afterDiscard = Rows(Database, "SELECT name FROM customers ORDER BY id");
  }));
  User.OnModal([&](QWidget& box) {
    note(box);
    questions.push_back(PressEnter(box));
  });
  User.OnModal([&](QWidget& box) { Press(box, "Post"); });
  User.OnModal([&](QWidget& box) {
    note(box);
    Press(box, "Discard");
  });
  User.OnModal([&](QWidget& box) { Press(box, "Discard"); });
  User.OnModal([&](QWidget& box) { Press(box, "Cancel"); });
  User.OnModal([&](QWidget& box) { Press(box, "Discard"); });

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(questions, (std::vector<std::string>{
                           "The grid of \"Query\" holds changed rows not posted to the database yet. Post them now?",
                           "Cancel", "The statements typed in \"Query\" are not saved. Save them now?"}));
  EXPECT_EQ(tabsAfterCancel, 1);
  EXPECT_TRUE(pendingAfterCancel);
  EXPECT_EQ(tabsAfterPost, 0);
  EXPECT_EQ(afterPost, (std::vector<std::string>{"Changed", "Bo"}));
  EXPECT_EQ(tabsAfterLogoffCancel, 1);
  EXPECT_TRUE(loggedOnAfterCancel);
  EXPECT_EQ(tabsAtEnd, 0);
  EXPECT_TRUE(loggedOffAtEnd);
  EXPECT_EQ(afterDiscard, (std::vector<std::string>{"Changed", "Bo"}));
}

TEST_F(ProgramWindow, ExitAsksAboutStatementsNotSavedAndCancelKeepsTheProgramOpen) {
  std::vector<std::string> questions;
  bool openAfterCancel = false;
  std::string kept;
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  User.OnMain(Step([&](QWidget& main) {
    TMainForm& window = AsMain(main);
    window.actQuery->trigger();
    auto* form = window.pgcChild->currentWidget()->findChild<TSqlForm*>();
    if (!form) throw std::runtime_error("no SQL window");
    QTest::keyClicks(form->Editor(), "select count(*) from customers");
    window.actExit->trigger();  // Cancel
    openAfterCancel = window.isVisible() && window.pgcChild->count() == 1;
    kept = form->Editor()->toPlainText().toStdString();
    window.actExit->trigger();  // Discard: the program ends
  }));
  User.OnModal([&](QWidget& box) {
    questions.push_back(dynamic_cast<QMessageBox&>(box).text().toStdString());
    Press(box, "Cancel");
  });
  User.OnModal([&](QWidget& box) { Press(box, "Discard"); });

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(questions, (std::vector<std::string>{"The statements typed in \"Query\" are not saved. Save them now?"}));
  EXPECT_TRUE(openAfterCancel);
  EXPECT_EQ(kept, "select count(*) from customers");
  EXPECT_EQ(User.Seen.size(), 4u) << ::testing::PrintToString(User.Seen);
}

TEST_F(ProgramWindow, EnterAtADestructiveQuestionKeepsTheTableAndTheRecord) {
  Exec(Database, "INSERT INTO payments VALUES (1, 'P1', 'Ann', 'Oslo', 1, '2000-01-01');");
  std::vector<std::string> enter;
  bool recordKept = false;
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  User.OnMain(Step([&](QWidget& main) {
    TMainForm& window = AsMain(main);
    auto found = window.tvDB->findItems("payments", Qt::MatchExactly | Qt::MatchRecursive);
    if (found.size() != 1) throw std::runtime_error("payments is not in the tree");
    window.tvDB->setCurrentItem(found.front());
    ChildOf<QAction>(window, "mniDropTable").trigger();  // "Drop table payments?": Enter
    window.actViewTableDataExecute();
    auto* form = window.pgcChild->currentWidget()->findChild<TSqlForm*>();
    if (!form) throw std::runtime_error("no table data");
    form->Grid()->setCurrentIndex(form->Grid()->Model()->index(0, 0));
    QTest::keyClick(form->Grid(), Qt::Key_Delete, Qt::ControlModifier);  // "Delete record?": Enter
    recordKept = form->Grid()->Model()->rowCount() == 1 && !form->Query().UpdatesPending();
  }));
  User.OnModal([&](QWidget& box) { enter.push_back(PressEnter(box)); });
  User.OnModal([&](QWidget& box) { enter.push_back(PressEnter(box)); });

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(User.Seen, (std::vector<std::string>{"Logon - Tallowin", "Start a task - Tallowin",
                                                 "Tallowin: Drop table payments?", "Tallowin: Delete record?"}));
  EXPECT_EQ(enter, (std::vector<std::string>{"Cancel", "Cancel"}));
  EXPECT_TRUE(recordKept);
  EXPECT_EQ(Rows(Database, "SELECT count(*) FROM payments"), (std::vector<std::string>{"1"}));
}

TEST_F(ProgramWindow, TheExecuteSqlWindowOfCreateTableLetsTheKeyboardOutAndRunsWithCtrlEnter) {
  std::string focusAfterTab, focusAfterBackTab, typedTab, caption;
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  User.OnMain([](QWidget& main) { ChildOf<QAction>(main, "mniCreateTable").trigger(); });
  User.OnModal(Step([](QWidget& dialog) {
    ChildOf<QLineEdit>(dialog, "edtTableName").setText("made");
    ChildOf<QToolButton>(dialog, "btnInsertColumn").click();
    auto& columns = ChildOf<TStringGrid>(dialog, "grdColumns");
    columns.SetCell(1, 1, "a");
    columns.SetCell(2, 1, "integer");
    ChildOf<QPushButton>(dialog, "OKBtn").click();
  }));
  User.OnModal(Step([&](QWidget& execute) {
    auto& editor = ChildOf<QPlainTextEdit>(execute, "edtSql");
    const QString sql = editor.toPlainText();
    editor.setFocus();
    QTest::keyClick(&editor, Qt::Key_Tab);
    focusAfterTab = FocusedIn(execute);
    QTest::keyClick(execute.focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    focusAfterBackTab = FocusedIn(execute);
    editor.moveCursor(QTextCursor::End);
    QTest::keyClick(&editor, Qt::Key_Tab, Qt::ControlModifier);
    typedTab = editor.toPlainText().mid(sql.size()).toStdString();
    editor.setPlainText(sql);
    caption = ChildOf<QPushButton>(execute, "BitBtn1").text().toStdString();
    QTest::keyClick(&editor, Qt::Key_Return, Qt::ControlModifier);
  }));
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(focusAfterTab, "BitBtn1");
  EXPECT_EQ(focusAfterBackTab, "edtSql");
  EXPECT_EQ(typedTab, "\t");
  EXPECT_EQ(caption, "&Execute");
  EXPECT_TRUE(Has(User.Seen, "Tallowin: Table made created.")) << ::testing::PrintToString(User.Seen);
  EXPECT_EQ(Rows(Database, "SELECT count(*) FROM sqlite_master WHERE name = 'made'"), (std::vector<std::string>{"1"}));
}

TEST_F(ProgramWindow, EscapeAndTheWindowsCloseButtonAfterARunAskToSaveTheSessionAsCloseDoes) {
  std::vector<std::string> asked;
  auto runToTheEnd = [this](QWidget& wizard) {
    auto& target = ChooseSourceAndTable(wizard, Workbook, "customers");
    target.rbSqlFile->setChecked(true);
    target.edtSqlFile->SetFileName(Work.File("out.sql"));
    target.NextButton()->click();
    return &RunFromSummary(wizard, Work.File("run.log"));
  };
  auto noteAndSayNo = [&](QWidget& question) {
    asked.push_back(dynamic_cast<QMessageBox&>(question).text().toStdString());
    Answer(question, QMessageBox::No);
  };
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    runToTheEnd(wizard);
    QTest::keyClick(wizard.focusWidget() ? wizard.focusWidget() : &wizard, Qt::Key_Escape);
  }));
  AnswerStart();
  User.OnModal(noteAndSayNo);
  User.OnMain([](QWidget& main) { AsMain(main).act1To1->trigger(); });
  User.OnModal([](QWidget& type) { ChildOf<QPushButton>(type, "btnNext").click(); });
  User.OnModal(Step([&](QWidget& wizard) {
    runToTheEnd(wizard);
    wizard.close();  // what the window's close button and Alt+F4 do
  }));
  AnswerStart();
  User.OnModal(noteAndSayNo);

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  ASSERT_EQ(asked.size(), 2u) << ::testing::PrintToString(User.Seen);
  for (const std::string& question : asked) EXPECT_EQ(question.rfind("Save changed session now?\n", 0), 0u) << question;
  // Both wizards ended there.
  EXPECT_EQ(User.Seen.back().rfind("Tallowin: Save changed session now?", 0), 0u) << User.Seen.back();
}

TEST_F(ProgramWindow, AFileThatIsNoDatabaseIsRefusedAtLogonAndNotRemembered) {
  const std::string notADatabase = Work.File("notadb.xlsx");
  std::filesystem::copy_file(Workbook, notADatabase);
  QPointer<QWidget> form;
  bool stayedOpen = false;
  User.OnModal([&](QWidget& logon) {
    form = &logon;
    ChildOf<TFileNameEdit>(logon, "edtDatabaseFile").SetFileName(notADatabase);
    ChildOf<QPushButton>(logon, "btnConnect").click();
  });
  User.OnModal([&](QWidget& message) {
    Answer(message, QMessageBox::Ok);
    QTimer::singleShot(0, form, [&] {
      stayedOpen = form && form->isVisible();
      ChildOf<TFileNameEdit>(*form, "edtDatabaseFile").SetFileName(Database);
      ChildOf<QPushButton>(*form, "btnConnect").click();
    });
  });
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  std::string title;
  User.OnMain([&](QWidget& main) { title = main.windowTitle().toStdString(); });

  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(User.Seen.size(), 3u) << ::testing::PrintToString(User.Seen);
  EXPECT_EQ(User.Seen[1].rfind("Tallowin: " + notADatabase + " is not an SQLite database", 0), 0u) << User.Seen[1];
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(title, "Tallowin");
  EXPECT_EQ(RememberedText(GetConfigFolder()).find("notadb"), std::string::npos);
  // Nothing was written into it either.
  EXPECT_EQ(ReadFileText(notADatabase), ReadFileText(Workbook));
}

// Another program holds a write lock on the database file (an exclusive
// one keeps out readers too): the test's own connection, with a
// transaction open, until the test lets go.
class TFileLock {
public:
  explicit TFileLock(const std::string& database, bool exclusive = false) : FExclusive(exclusive) {
    sqlite3_open(database.c_str(), &FDb);
    Take();
  }
  ~TFileLock() {
    Release();
    sqlite3_close(FDb);
  }
  void Take() {
    const char* take = FExclusive ? "BEGIN EXCLUSIVE; INSERT INTO payments (id, code) VALUES (99, 'x');"
                                  : "BEGIN IMMEDIATE; INSERT INTO payments (id, code) VALUES (99, 'x');";
    if (!FHeld) FHeld = sqlite3_exec(FDb, take, nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  void Release() {
    if (FHeld) sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    FHeld = false;
  }
  bool Held() const { return FHeld; }

private:
  sqlite3* FDb = nullptr;
  bool FExclusive = false;
  bool FHeld = false;
};

namespace {
// A new SQL window of the main window, as Sql Query opens it, holding the statement.
TSqlForm& NewSqlWindow(TMainForm& window, const std::string& sql) {
  window.actQuery->trigger();
  auto* form = window.pgcChild->currentWidget()->findChild<TSqlForm*>();
  if (!form) throw std::runtime_error("no SQL window");
  form->Editor()->SetText(sql);
  return *form;
}
}  // namespace

TEST_F(ProgramWindow, ADatabaseFileAnotherProgramHoldsKeepsTheWindowPaintedAndIsNamedAsTheCause) {
  TFileLock lock(Database);
  ASSERT_TRUE(lock.Held());
  bool paintedWhileWaiting = false, insertedAfterRelease = false, ran = false;
  std::string loadBox, dropBox, memo;
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    auto& target = ChooseSourceAndTable(wizard, Workbook, "customers");
    target.NextButton()->click();
    RunFromSummary(wizard, Work.File("run.log")).btnClose->click();
  }));
  AnswerStart();
  User.OnModal([&](QWidget& message) {
    loadBox = dynamic_cast<QMessageBox&>(message).text().toStdString();
    Answer(message, QMessageBox::Ok);
  });
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the session?
  User.OnMain(Step([&](QWidget& main) {
    TMainForm& window = AsMain(main);
    auto found = window.tvDB->findItems("payments", Qt::MatchExactly | Qt::MatchRecursive);
    if (found.size() != 1) throw std::runtime_error("payments is not in the tree");
    window.tvDB->setCurrentItem(found.front());
    ChildOf<QAction>(window, "mniDropTable").trigger();
  }));
  User.OnModal([](QWidget& question) { Press(question, "OK"); });
  User.OnModal([&](QWidget& message) {
    dropBox = dynamic_cast<QMessageBox&>(message).text().toStdString();
    Answer(message, QMessageBox::Ok);
  });
  User.OnMain(Step([&](QWidget& main) {
    // The user waits with the window for the statement.
    User.Pause(true);
    TMainForm& window = AsMain(main);
    TSqlForm* form = &NewSqlWindow(window, "insert into customers (id, code) values (7, 'C7')");
    // Posted now, run while the statement waits for the lock: the window
    // handles its events meanwhile. The other program then lets go.
    QTimer::singleShot(0, &window, [&] {
      paintedWhileWaiting = !ran;
      lock.Release();
    });
    form->Run();
    ran = true;
    memo = form->InfoText();
    insertedAfterRelease = Rows(Database, "SELECT code FROM customers WHERE id = 7") == std::vector<std::string>{"C7"};
    User.Pause(false);
  }));

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  const std::string cause = "another program is using the database file " + Database + "; close it or wait, then run again.";
  EXPECT_NE(loadBox.find(cause), std::string::npos) << loadBox;
  EXPECT_NE(loadBox.find("Another program is using the database file: close it or wait, then load again."),
            std::string::npos)
      << loadBox;
  EXPECT_EQ(loadBox.find("Correct the workbook"), std::string::npos) << loadBox;
  EXPECT_EQ(dropBox, "database is locked: " + cause);
  EXPECT_TRUE(paintedWhileWaiting);
  EXPECT_TRUE(insertedAfterRelease) << memo;
  EXPECT_EQ(Rows(Database, "SELECT count(*) FROM customers"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(Rows(Database, "SELECT count(*) FROM payments"), (std::vector<std::string>{"0"}));
}

// A table of the values a grid must show whole: 3-digit ids (4-digit ones
// on the last page), 10-character dates and 98765.4321; one long note.
class ProgramWindowGrids : public ProgramWindow {
protected:
  void SetUp() override {
    ProgramWindow::SetUp();
    if (IsSkipped()) return;
    std::string rows = "CREATE TABLE sized (id INTEGER, born DATE, amount NUMERIC, note TEXT);";
    for (int id = 100; id < 1300; ++id)
      rows += "INSERT INTO sized VALUES (" + std::to_string(id) + ", '1980-01-" + std::to_string(10 + id % 19) +
              "', 98765.4321, '" + (id == 1290 ? std::string(400, 'W') : std::string("n")) + "');";
    Exec(Database, rows);
  }
  // Every painted cell of the rows first..last of the grid.
  static TPaintedCells Cells(const TDBGrid& grid, int first, int last) {
    return PaintedCells(grid, first, last, [&grid](const QModelIndex& index) { return grid.CutCellText(index); });
  }
  // The width the grid's columns leave free in its view.
  static int FreeWidth(const TDBGrid& grid) {
    int free = grid.viewport()->width();
    for (int c = 0; c < grid.Model()->columnCount(); ++c) free -= grid.columnWidth(c);
    return free;
  }
  static TDBGrid& GridOfTab(TMainForm& window) {
    auto* form = window.pgcChild->currentWidget() ? window.pgcChild->currentWidget()->findChild<TSqlForm*>() : nullptr;
    if (!form) throw std::runtime_error("no SQL window on the current tab");
    TDBGrid& grid = *form->Grid();
    // Laid out in the tab, as the user sees it.
    if (!QTest::qWaitFor([&] { return grid.isVisible() && grid.viewport()->width() > 400; }, 5000))
      throw std::runtime_error("the grid was not laid out in its tab");
    return grid;
  }
};

TEST_F(ProgramWindowGrids, TheSqlWindowAndViewTableDataShowTheValuesTheirColumnsWereSizedForEvenOnTheLastPage) {
  TPaintedCells typed, first, last;
  int lastRows = 0, freeWidth = -1;
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  User.OnMain(Step([&](QWidget& main) {
    TMainForm& window = AsMain(main);
    // A statement typed in the SQL window.
    window.actQuery->trigger();
    auto* sql = window.pgcChild->currentWidget()->findChild<TSqlForm*>();
    if (!sql) throw std::runtime_error("no SQL window");
    sql->SetTableSql("select id, born, amount from sized where id < 150");
    sql->Run();
    TDBGrid& typedGrid = GridOfTab(window);
    typed = Cells(typedGrid, 0, typedGrid.Model()->rowCount() - 1);
    // The whole table, its first page and, read to its end, its last.
    auto found = window.tvDB->findItems("sized", Qt::MatchExactly | Qt::MatchRecursive);
    if (found.size() != 1) throw std::runtime_error("no table sized in the tree");
    window.tvDB->setCurrentItem(found.front());
    window.actViewTableDataExecute();
    TDBGrid& grid = GridOfTab(window);
    first = Cells(grid, 0, grid.Model()->rowCount() - 1);
    while (grid.Model()->canFetchMore()) grid.Model()->fetchMore();
    lastRows = grid.Model()->rowCount();
    grid.scrollToBottom();
    last = Cells(grid, lastRows - 50, lastRows - 1);
    freeWidth = FreeWidth(grid);
  }));
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(typed.Cut, std::vector<std::string>{});
  EXPECT_EQ(typed.TipWrong, std::vector<std::string>{});
  EXPECT_EQ(first.Cut, std::vector<std::string>{});
  EXPECT_EQ(first.TipWrong, std::vector<std::string>{});
  EXPECT_EQ(lastRows, 1200);
  // Only the long note is cut, with its tooltip, and its column took what width the tab had free.
  EXPECT_EQ(last.Cut, std::vector<std::string>{"1191:4 WWWWWWWWWWWW"});
  EXPECT_EQ(last.TipWrong, std::vector<std::string>{});
  EXPECT_LE(freeWidth, 0);  // no width left free while a value is cut
}

TEST_F(ProgramWindowGrids, TheWizardsPreviewMapAndViewShowTheValuesWholeAndACutMapRowHasItsTooltip) {
  std::string csv = "id;born;amount;note\n";
  for (int id = 101; id <= 160; ++id)
    csv += std::to_string(id) + ";1980-01-" + std::to_string(10 + id % 19) + ";98765.4321;" +
           (id == 158 ? std::string(400, 'W') : std::string("n")) + "\n";
  const std::string source = Work.File("sized.csv");
  WriteFileText(source, csv);
  Exec(Database, "DELETE FROM sized;");
  TPaintedCells preview, map, viewFirst, viewLast;
  int viewRows = 0;
  LogOn(Database);
  User.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFile").clicked(); });
  User.OnModal([](QWidget& type) { ChildOf<QPushButton>(type, "btnNext").click(); });
  User.OnModal(Step([&](QWidget& wizard) {
    auto& open = PageOf<TOpenExcelDlg>(wizard);
    open.edtDataFile->SetFileName(source);
    TStringGrid& sheet = *open.grdSheet;
    preview = PaintedCells(sheet, 0, sheet.RowCount() - 1,
                           [&](const QModelIndex& i) { return sheet.CutCellText(i.column() + 1, i.row() + 1); });
    open.NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    target.cbbDestTable->setCurrentText("sized");
    TStringGrid& fields = *target.grdFieldMap;
    map = PaintedCells(
        fields, 0, fields.RowCount() - 1,
        [&](const QModelIndex& i) { return fields.CutCellText(i.column() + 1, i.row() + 1); },
        TSetTableDlg::ColInclude - 1);
    target.NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("run.log"));
    output.btnView->click();  // the View window is the user's next step
    output.btnClose->click();
  }));
  AnswerStart();
  User.OnModal(Step([&](QWidget& window) {
    auto& view = dynamic_cast<TViewDataForm&>(window);
    TDBGrid& grid = *view.grdData;
    viewFirst = PaintedCells(grid, 0, grid.Model()->rowCount() - 1,
                             [&](const QModelIndex& i) { return grid.CutCellText(i); });
    view.dbnvgr1->BtnClick(TNavigateBtn::nbLast);
    viewRows = grid.Model()->rowCount();
    viewLast = PaintedCells(grid, viewRows - 10, viewRows - 1,
                            [&](const QModelIndex& i) { return grid.CutCellText(i); });
    view.btnClose->click();
  }));
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(preview.Cut, std::vector<std::string>{});
  EXPECT_EQ(preview.TipWrong, std::vector<std::string>{});
  EXPECT_EQ(map.Cut, std::vector<std::string>{});
  EXPECT_EQ(map.TipWrong, std::vector<std::string>{});
  EXPECT_EQ(viewRows, 60);
  EXPECT_EQ(viewFirst.Cut, std::vector<std::string>{});
  EXPECT_EQ(viewFirst.TipWrong, std::vector<std::string>{});
  EXPECT_EQ(viewLast.Cut, std::vector<std::string>{"58:4 WWWWWWWWWWWW"});
  EXPECT_EQ(viewLast.TipWrong, std::vector<std::string>{});
}

TEST_F(ProgramWindow, DatesWhoseDayAndMonthReadBothWaysGetNoFormatUntilTheUserChoosesOneAndStartWaitsOnThePage) {
  // Neither value has a day above 12, and the running settings (C) give no
  // order: no format is proposed, the page says which column needs one.
  // Declining "Start Converting?" leaves a Start button and idle bars.
  const std::string source = Work.File("dated.csv");
  WriteFileText(source, "id;born\n1;05/03/2024\n2;01/02/2024\n");
  Exec(Database, "CREATE TABLE dated (id INTEGER, born DATE);");
  std::string proposed, notice, after;
  bool noticeShown = false, noticeAfter = true, startShown = false, barIdle = false;
  std::vector<std::string> loaded;
  LogOn(Database);
  User.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFile").clicked(); });
  User.OnModal([](QWidget& type) { ChildOf<QPushButton>(type, "btnNext").click(); });
  User.OnModal(Step([&](QWidget& wizard) {
    auto& open = PageOf<TOpenExcelDlg>(wizard);
    open.edtDataFile->SetFileName(source);
    open.NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    target.cbbDestTable->setCurrentText("dated");
    TStringGrid& map = *target.grdFieldMap;
    proposed = map.Cell(TSetTableDlg::ColField, 2) + " [" + map.Cell(TSetTableDlg::ColDateFormat, 2) + "]";
    noticeShown = target.lblDateOrder->isVisibleTo(&wizard);
    notice = target.lblDateOrder->text().toStdString();
    map.ChooseCell(TSetTableDlg::ColDateFormat, 2, "dd/mm/yyyy");
    noticeAfter = target.lblDateOrder->isVisibleTo(&wizard);
    after = map.Cell(TSetTableDlg::ColDateFormat, 2);
    target.NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("run.log"));  // answered Cancel
    startShown = output.btnStart->isVisible();
    barIdle = output.pbConvert->maximum() > 0 && output.pbConvert->value() <= 0;
    output.btnStart->click();
    if (!QTest::qWaitFor([&] { return !output.IsRunning(); }, 30000))
      throw std::runtime_error("the load did not end within 30 seconds");
    loaded = Rows(Database, "SELECT id, date(born) FROM dated ORDER BY id");
    output.btnClose->click();
  }));
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::Cancel); });  // Start Converting?
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });      // save the new session?
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(proposed, "born []");
  EXPECT_TRUE(noticeShown);
  EXPECT_EQ(notice, "Choose the Date Format of \"born\": the order of day and month in its dates (such as 01/02/2024) "
                    "cannot be told from them.");
  EXPECT_EQ(after, "dd/mm/yyyy");
  EXPECT_FALSE(noticeAfter);
  EXPECT_TRUE(startShown);
  EXPECT_TRUE(barIdle);
  EXPECT_EQ(loaded, (std::vector<std::string>{"1|2024-03-05", "2|2024-02-01"}));
}

TEST_F(ProgramWindow, TheTreeMenuHasALetterForEachItemViewsDataOfTablesOnlyAndTheInformationNamesTheFile) {
  std::vector<std::string> letters, enabled;
  std::string info;
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  User.OnMain(Step([&](QWidget& main) {
    TMainForm& window = AsMain(main);
    std::set<int> keys;
    for (QAction* item : window.pmTree->actions()) {
      if (item->isSeparator()) continue;
      const QKeySequence key = QKeySequence::mnemonic(item->text());
      if (key.isEmpty() || !keys.insert(key[0].toCombined()).second) letters.push_back(item->text().toStdString());
    }
    QAction* viewData = nullptr;
    for (QAction* item : window.pmTree->actions())
      if (item->objectName() == "mniViewTableData") viewData = item;
    if (!viewData) throw std::runtime_error("no View Table Data in the tree menu");
    for (const char* node : {"Tables", "customers", "Views"}) {
      auto found = window.tvDB->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
      if (found.empty()) throw std::runtime_error(std::string("no node ") + node);
      window.tvDB->setCurrentItem(found.front());
      enabled.push_back(std::string(node) + (viewData->isEnabled() ? " on" : " off"));
    }
    // The information window is the user's next step.
    QTimer::singleShot(0, &window, [&window] { ChildOf<QAction>(window, "DatabaseInformation1").trigger(); });
  }));
  User.OnModal([&](QWidget& dialog) {
    for (QPlainTextEdit* memo : dialog.findChildren<QPlainTextEdit*>()) info += memo->toPlainText().toStdString();
    dialog.close();
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(letters, std::vector<std::string>{});
  EXPECT_EQ(enabled, (std::vector<std::string>{"Tables off", "customers on", "Views off"}));
  EXPECT_NE(info.find(Database), std::string::npos) << info;
}

TEST_F(ProgramWindowFolder, WithEveryKindTakenTheSheetIsProposedFromTheFirstWorkbookNotFromATextFilesName) {
  // "0extra.csv" comes first; its one sheet bears its own name, which no
  // workbook of the folder has.
  WriteFileText(Folder + "/0extra.csv", "id;code\n1;x\n");
  std::string sheet;
  LogOn(Database);
  User.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFolder").clicked(); });
  User.OnModal(Step([&](QWidget& wizard) {
    auto& folder = PageOf<TOpenFolderDlg>(wizard);
    folder.cbbFilter->setCurrentText(QString::fromStdString(ReadableFileMask()));
    folder.edtDataFolder->SetFileName(Folder);
    folder.NextButton()->click();
    sheet = PageOf<TOpenExcelDlg>(wizard).cbbSheet->currentText().toStdString();
    wizard.close();
  }));
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(sheet, "Customers");
}

TEST_F(ProgramWindow, TheStartTasksFocusedLinkShowsItsFrameAsTheWindowOpens) {
  // Where Enter goes is framed before any key was pressed.
  std::string focused;
  bool framed = false;
  LogOn(Database);
  User.OnModal(Step([&](QWidget& start) {
    auto* link = qobject_cast<TClickLabel*>(start.focusWidget());
    focused = link ? link->objectName().toStdString() : "no link";
    if (link) {
      const QImage withFocus = link->grab().toImage();
      link->clearFocus();
      framed = withFocus != link->grab().toImage();
    }
    ChildOf<QPushButton>(start, "btnClose").click();
  }));
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(focused, "lblWizardImportFile");
  EXPECT_TRUE(framed);
}

TEST_F(ProgramWindow, HelpSaysSoWhenNoBrowserOrMailProgramStarts) {
  // No program on the path opens an address, and none is named.
  const std::string empty = Work.File("no-programs");
  std::filesystem::create_directory(empty);
  setenv("PATH", empty.c_str(), 1);
  unsetenv("BROWSER");
  unsetenv("DEFAULT_BROWSER");
  std::vector<std::string> told;
  auto tell = [&](QWidget& box) {
    told.push_back(qobject_cast<QMessageBox*>(&box) ? qobject_cast<QMessageBox*>(&box)->text().toStdString() : "?");
    Answer(box, QMessageBox::Ok);
  };
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  for (const char* item : {"Content1", "Home1", "SupportEmail1"}) {
    User.OnMain([item](QWidget& main) {
      QTimer::singleShot(0, &main, [&main, item] { ChildOf<QAction>(main, item).trigger(); });
    });
    User.OnModal(tell);
  }
  EXPECT_EQ(Run(), 0);
  const std::string browser = "No web browser could be started. Open " + HomePageAddress() + " in a browser yourself.";
  EXPECT_EQ(told, (std::vector<std::string>{browser, browser,
                                            "No mail program could be started. Write to " + SupportEmailAddress() +
                                                " with the mail program you use."}));
}

namespace {
// What a user does to a cell of the map before going on with Alt+N: the
// cell's editor is left open.
enum class TCellEdit { KeyboardPick, MousePick, Typed };

struct TMapEditCase {
  const char* Name;
  bool Folder;  // the wizard of a folder of files (else of one file)
  TCellEdit Edit;
  int Column;
  const char* Value;
  std::vector<std::string> Rows;  // the table after the run
  const char* Saved;              // what the saved session's map holds
  // Saved at Escape's question after the run (else by Save Session).
  bool SavedAtEscape = false;
};

void PrintTo(const TMapEditCase& c, std::ostream* os) { *os << c.Name; }

// The editor the grid opened on its current cell (a pick list or a line).
QWidget& CellEditor(TStringGrid& grid) {
  QWidget* editor = grid.indexWidget(grid.currentIndex());
  if (!editor) throw std::runtime_error("no editor open on the map");
  return *editor;
}

// Chooses the entry in the open pick list: by the arrow keys (the list
// closed), or by the mouse in the list it opens. (Alt+Down opens the list to
// the keys too; the offscreen platform makes a list's window the active one
// and gives the activation back when it closes, which a desktop does not,
// and so ends the cell's edit itself: that path shows nothing here.)
void PickInEditor(TStringGrid& grid, const std::string& value, bool keyboard) {
  auto* combo = qobject_cast<QComboBox*>(&CellEditor(grid));
  if (!combo) throw std::runtime_error("the cell's editor is no pick list");
  const int target = combo->findText(QString::fromStdString(value));
  if (target < 0) throw std::runtime_error("no " + value + " in the pick list");
  if (keyboard) {
    // From no entry the first Down goes to the first.
    for (int i = combo->currentIndex(); i < target; ++i) QTest::keyClick(combo, Qt::Key_Down);
    for (int i = combo->currentIndex(); i > target; --i) QTest::keyClick(combo, Qt::Key_Up);
  } else {
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* list = combo->view();
    if (!list->isVisible()) throw std::runtime_error("the pick list did not open");
    // The list takes no release for a double-click's time after it opened
    // (the opening click's own); with no such time, the next round of events ends it.
    QCoreApplication::processEvents();
    const QRect item = list->visualRect(list->model()->index(target, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
  }
  if (combo->currentIndex() != target) throw std::runtime_error("the pick list did not take " + value);
}
}  // namespace

// A table of the choices a user makes in the map of the target page with
// the cell's editor still open when Alt+N goes on: the load and the saved
// session take the value the page shows.
class ProgramWindowMapEdit : public ProgramWindow, public ::testing::WithParamInterface<TMapEditCase> {};

TEST_P(ProgramWindowMapEdit, AChoiceStillInItsCellIsTheOneTheLoadAndTheSessionTake) {
  const TMapEditCase& c = GetParam();
  // No time is waited for: a click into the list just opened counts at once.
  QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
  const std::string folder = Work.File("in"), session = Work.File("dated.xlf");
  std::filesystem::create_directory(folder);
  WriteFileText(folder + "/dated.csv", "id;born;note\n1;05/03/2024;x\n2;01/02/2024;-\n");
  Exec(Database, "CREATE TABLE dated (id INTEGER, born DATE, note TEXT, other TEXT);");
  std::string shown;
  LogOn(Database);
  if (c.Folder)
    User.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFolder").clicked(); });
  else
    StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    if (c.Folder) {
      ChooseFolder(wizard, folder, "*.csv").NextButton()->click();
    } else {
      auto& source = PageOf<TOpenExcelDlg>(wizard);
      source.edtDataFile->SetFileName(folder + "/dated.csv");
      source.NextButton()->click();
    }
    auto& target = PageOf<TSetTableDlg>(wizard);
    target.cbbDestTable->setCurrentText("dated");
    TStringGrid& map = *target.grdFieldMap;
    map.ChooseCell(TSetTableDlg::ColDateFormat, 2, "dd/mm/yyyy");  // chosen before, its editor closed
    const QModelIndex cell = map.model()->index(c.Column == TSetTableDlg::ColDateFormat ? 1 : 2, c.Column - 1);
    // The window the keys go to, as it is once it came up.
    QCoreApplication::processEvents();
    map.setFocus();
    if (c.Edit == TCellEdit::KeyboardPick) {
      map.setCurrentIndex(cell);  // where the arrow keys lead
    } else {
      map.scrollTo(cell);
      QTest::mouseClick(map.viewport(), Qt::LeftButton, {}, map.visualRect(cell).center());
    }
    if (c.Edit == TCellEdit::Typed)
      QTest::keyClicks(&CellEditor(map), c.Value);
    else
      PickInEditor(map, c.Value, c.Edit == TCellEdit::KeyboardPick);
    shown = qvariant_cast<QString>(CellEditor(map).property(c.Edit == TCellEdit::Typed ? "text" : "currentText"))
                .toStdString();
    QCoreApplication::processEvents();
    // As the user left it: the value shown in the cell's editor, not yet in the cell.
    if (map.indexWidget(cell) != wizard.focusWidget() || map.Cell(c.Column, cell.row() + 1) == c.Value)
      throw std::runtime_error("the cell's editor is not open with the value the user chose");
    QTest::keyClick(wizard.focusWidget(), Qt::Key_N, Qt::AltModifier);
    if (!QTest::qWaitFor([&] { return WizardPage(wizard) == "Summary"; }, 5000))
      throw std::runtime_error("Alt+N left the wizard on " + WizardPage(wizard));
    TOutputDlg& output = RunFromSummary(wizard, Work.File("run.log"));
    if (c.SavedAtEscape) {
      QTest::keyClick(wizard.focusWidget() ? wizard.focusWidget() : &wizard, Qt::Key_Escape);  // then the question
    } else {
      output.btnSaveConfig->click();  // the save dialog is the user's next step
      output.btnClose->click();
    }
  }));
  AnswerStart();
  if (c.SavedAtEscape) User.OnModal([](QWidget& question) { Answer(question, QMessageBox::Yes); });
  User.OnModal([&](QWidget& save) {
    ChildOf<TFileNameEdit>(save, "edtSessionFile").SetFileName(c.Folder ? Work.File("dated.xln") : session);
    ChildOf<QPushButton>(save, "BtnSave").click();
  });

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(shown, c.Value);
  EXPECT_EQ(Rows(Database, "SELECT id, date(born), note, other FROM dated ORDER BY id"), c.Rows)
      << ReadFileText(Work.File("run.log"));
  const std::string saved = ReadFileText(c.Folder ? Work.File("dated.xln") : session);
  EXPECT_NE(saved.find(c.Saved), std::string::npos) << saved;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramWindowMapEdit,
    ::testing::Values(
        TMapEditCase{"DateFormatByKeyboard", false, TCellEdit::KeyboardPick, TSetTableDlg::ColDateFormat, "mm/dd/yyyy",
                     {"1|2024-05-03|x|<null>", "2|2024-01-02|-|<null>"}, "born*date*mm/dd/yyyy*"},
        TMapEditCase{"TableFieldByMouseInTheFolderWizard", true, TCellEdit::MousePick, TSetTableDlg::ColField, "other",
                     {"1|2024-03-05|<null>|x", "2|2024-02-01|<null>|-"}, "other*text**"},
        TMapEditCase{"NullIfTyped", false, TCellEdit::Typed, TSetTableDlg::ColNullIf, "-",
                     {"1|2024-03-05|x|<null>", "2|2024-02-01|<null>|<null>"}, "note*text**-"},
        TMapEditCase{"DateFormatByKeyboardInTheFolderWizardSavedAtEscapesQuestion", true, TCellEdit::KeyboardPick,
                     TSetTableDlg::ColDateFormat, "mm/dd/yyyy", {"1|2024-05-03|x|<null>", "2|2024-01-02|-|<null>"},
                     "born*date*mm/dd/yyyy*", true}),
    [](const ::testing::TestParamInfo<TMapEditCase>& info) { return std::string(info.param.Name); });

namespace {
// The file dialog on screen looked at with every one of its filters in a
// folder that holds one file of each kind the filters name: for each filter,
// the files of a kind it names that it does not list ("filter: file").
std::vector<std::string> FilesAFilterHides(QWidget& window, const std::string& folder, std::vector<std::string>& filters) {
  auto& dialog = dynamic_cast<QFileDialog&>(window);
  static const QRegularExpression kind(R"(\*\.(\w+))");
  auto kinds = [](const QString& filter) {
    QStringList found;
    for (const QRegularExpressionMatch& m : kind.globalMatch(filter)) found << m.captured(1).toLower();
    return found;
  };
  std::filesystem::create_directories(folder);
  for (const QString& filter : dialog.nameFilters())
    for (const QString& ext : kinds(filter)) WriteFileText(folder + "/one." + ext.toStdString(), "");
  dialog.setDirectory(QString::fromStdString(folder));
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (!model) throw std::runtime_error("the file dialog has no file list");
  std::vector<std::string> hidden;
  const QStringList files = QDir(QString::fromStdString(folder)).entryList(QDir::Files);
  for (const QString& filter : dialog.nameFilters()) {
    filters.push_back(filter.toStdString());
    dialog.selectNameFilter(filter);
    // The list shows what the dialog's model lets through.
    const QStringList listed = QDir(QString::fromStdString(folder)).entryList(model->nameFilters(), QDir::Files);
    const QStringList named = kinds(filter);
    for (const QString& file : files)
      if ((named.contains("*") || named.contains(QFileInfo(file).suffix().toLower()) || filter.contains("*.*")) &&
          !listed.contains(file))
        hidden.push_back(filter.toStdString() + ": " + file.toStdString());
  }
  dialog.reject();
  return hidden;
}
}  // namespace

TEST_F(ProgramWindow, EveryFileDialogOfTheWindowListsTheFilesOfTheKindsItsFiltersName) {
  const std::string kinds = Work.File("kinds");
  std::vector<std::string> hidden, filters;
  auto look = [&](QWidget& dialog) {
    for (const std::string& h : FilesAFilterHides(dialog, kinds, filters)) hidden.push_back(h);
  };
  User.OnModal([&](QWidget& logon) {
    ChildOf<TFileNameEdit>(logon, "edtDatabaseFile").BrowseButton()->click();  // the dialog is the next step
    ChildOf<TFileNameEdit>(logon, "edtDatabaseFile").SetFileName(Database);
    ChildOf<QPushButton>(logon, "btnConnect").click();
  });
  User.OnModal(Step(look));
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  for (const char* action : {"actOpenSql", "actOpen1To1Session", "actOpenNTo1Session"}) {
    User.OnMain([action](QWidget& main) { ChildOf<QAction>(main, action).trigger(); });
    User.OnModal(Step(look));
  }
  User.OnMain([](QWidget& main) { AsMain(main).actCreateBatchFile->trigger(); });
  User.OnModal([](QWidget& batch) {
    for (const char* edit : {"edtSessionFile", "edtLogFile", "edtBatchFile"})
      ChildOf<TFileNameEdit>(batch, edit).BrowseButton()->click();
    ChildOf<QPushButton>(batch, "BtnCancel").click();
  });
  for (int i = 0; i < 3; ++i) User.OnModal(Step(look));

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(hidden, std::vector<std::string>{});
  // Each dialog was looked at, with the kinds a user looks for.
  for (const char* filter : {"SQLite databases (*.db *.sqlite *.sqlite3)", "Sql File (*.sql)",
                             "1 To 1 Excel Import Session (*.xlf)", "N To 1 Excel Import Session (*.xln)",
                             "Load Sessions (*.xlf *.xln)", "Log Files (*.log)"})
    EXPECT_TRUE(Has(filters, filter)) << filter << " in " << ::testing::PrintToString(filters);
}

TEST_F(ProgramWindow, EveryFileDialogOfTheWizardListsTheFilesOfTheKindsItsFiltersName) {
  const std::string kinds = Work.File("kinds");
  std::vector<std::string> hidden, filters;
  auto look = [&](QWidget& dialog) {
    for (const std::string& h : FilesAFilterHides(dialog, kinds, filters)) hidden.push_back(h);
  };
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    auto& source = PageOf<TOpenExcelDlg>(wizard);
    source.edtDataFile->BrowseButton()->click();  // each dialog is the user's next step
    auto& target = ChooseSourceAndTable(wizard, Workbook, "customers");
    target.rbSqlFile->setChecked(true);
    target.edtSqlFile->BrowseButton()->click();
    target.edtSqlFile->SetFileName(Work.File("out.sql"));
    target.NextButton()->click();
    PageOf<TSummaryDlg>(wizard).edtLogFile->BrowseButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("run.log"));
    output.btnSaveConfig->click();
    output.btnClose->click();
  }));
  User.OnModal(Step(look));
  User.OnModal(Step(look));
  User.OnModal(Step(look));
  AnswerStart();
  User.OnModal([](QWidget& save) {
    ChildOf<TFileNameEdit>(save, "edtSessionFile").BrowseButton()->click();
    ChildOf<QPushButton>(save, "BtnCancel").click();
  });
  User.OnModal(Step(look));
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(hidden, std::vector<std::string>{});
  ASSERT_FALSE(filters.empty());
  EXPECT_EQ(filters.front().rfind("Workbooks (", 0), 0u) << filters.front();
  for (const char* kind : {" *.xls ", " *.xlsx ", " *.ods ", " *.csv "})
    EXPECT_NE((" " + filters.front().substr(11)).find(kind), std::string::npos) << kind << " in " << filters.front();
  for (const char* filter : {"SQL files (*.sql)", "Log files (*.log)", "1 To 1 Excel Load Session (*.xlf)"})
    EXPECT_TRUE(Has(filters, filter)) << filter << " in " << ::testing::PrintToString(filters);
}

TEST_F(ProgramWindow, BackToAnotherFolderKeepsTheHeaderTheMapAndTheFormatsTheUserChose) {
  // "Fieldname in Header" is ticked over the first folder's numbers and
  // dates, and the user types a NULLIF; then goes back for another folder
  // of the same columns whose rows hold texts only (a first row the program
  // would not take for names), and once more for one with a column more,
  // which is loaded.
  const std::string first = Work.File("first"), second = Work.File("second"), third = Work.File("third");
  for (const std::string& folder : {first, second, third}) std::filesystem::create_directory(folder);
  WriteFileText(first + "/a.csv", "code;born;amount\nA1;2024-01-02;5\n");
  WriteFileText(second + "/b.csv", "code;born;amount\nB1;soon;none\n");
  WriteFileText(third + "/c.csv", "code;born;amount;extra\nC1;2024-03-04;9;z\nC2;2024-03-05;-;y\n");
  Exec(Database, "CREATE TABLE stock (code TEXT, born DATE, amount NUMERIC);");
  bool headerAgain = false;
  std::string formatBefore, formatAgain, formatThird, nullIfAgain, tableAgain, note, noteThird, nullIfThird;
  LogOn(Database);
  User.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFolder").clicked(); });
  User.OnModal(Step([&](QWidget& wizard) {
    auto& files = PageOf<TOpenFolderDlg>(wizard);
    auto& source = ChooseFolder(wizard, first, "*.csv");
    if (!source.chkHeader->isChecked()) throw std::runtime_error("the header was not guessed");
    source.NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    target.cbbDestTable->setCurrentText("stock");
    formatBefore = target.grdFieldMap->Cell(TSetTableDlg::ColDateFormat, 2);
    target.grdFieldMap->SetCell(TSetTableDlg::ColNullIf, 3, "-");
    // Back by its key, then by the button.
    QTest::keyClick(wizard.focusWidget(), Qt::Key_B, Qt::AltModifier);
    if (!QTest::qWaitFor([&] { return &PageOf<TWizardPage>(wizard) == &source; }, 5000))
      throw std::runtime_error("Alt+B did not go back");
    source.BackButton()->click();
    files.edtDataFolder->SetFileName(second);
    files.NextButton()->click();
    headerAgain = source.chkHeader->isChecked();
    source.NextButton()->click();
    tableAgain = target.cbbDestTable->currentText().toStdString();
    formatAgain = target.grdFieldMap->Cell(TSetTableDlg::ColDateFormat, 2);
    nullIfAgain = target.grdFieldMap->Cell(TSetTableDlg::ColNullIf, 3);
    note = target.lblMapNote->isVisibleTo(&wizard) ? target.lblMapNote->text().toStdString() : "";
    target.BackButton()->click();
    source.BackButton()->click();
    files.edtDataFolder->SetFileName(third);
    files.NextButton()->click();
    source.NextButton()->click();
    noteThird = target.lblMapNote->isVisibleTo(&wizard) ? target.lblMapNote->text().toStdString() : "";
    formatThird = target.grdFieldMap->Cell(TSetTableDlg::ColDateFormat, 2);
    nullIfThird = target.grdFieldMap->Cell(TSetTableDlg::ColNullIf, 3);
    target.NextButton()->click();
    RunFromSummary(wizard, Work.File("run.log")).btnClose->click();
  }));
  AnswerStart();
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_TRUE(headerAgain);
  EXPECT_EQ(tableAgain, "stock");
  EXPECT_EQ(formatBefore, "yyyy-mm-dd");
  // Each folder's dates propose their own format, as a new wizard does.
  EXPECT_NE(formatAgain, formatBefore);
  EXPECT_EQ(formatThird, "yyyy-mm-dd");
  EXPECT_EQ(nullIfAgain, "-");
  EXPECT_EQ(note, "");
  EXPECT_EQ(noteThird, "Columns new to the map (\"extra\") were mapped by their names: check their rows.");
  EXPECT_EQ(nullIfThird, "-");
  EXPECT_EQ(Rows(Database, "SELECT code, born, amount FROM stock ORDER BY code"),
            (std::vector<std::string>{"C1|2024-03-04|9", "C2|2024-03-05|<null>"}))
      << ReadFileText(Work.File("run.log"));
}

TEST_F(ProgramWindow, HelpSaysSoWhenTheDesktopsOpenerStartsButFindsNoBrowser) {
  // The desktop's opener is there and takes the address, then ends with its
  // failure: there is a mail program but no browser.
  const std::string bin = Work.File("bin"), calls = Work.File("calls.txt");
  std::filesystem::create_directory(bin);
  WriteFileText(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + calls +
                                       "'\ncase \"$1\" in mailto:*) exit 0 ;; esac\necho 'no method available' >&2\nexit 3\n");
  std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
  setenv("PATH", bin.c_str(), 1);
  std::vector<std::string> told;
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  // Content by its keys, Homepage by the mouse.
  User.OnMain(Step([](QWidget& main) { ChooseFromMenu(main, Qt::Key_H, Qt::Key_C); }));
  User.OnModal([&](QWidget& box) {
    told.push_back(dynamic_cast<QMessageBox&>(box).text().toStdString());
    Answer(box, QMessageBox::Ok);
  });
  User.OnMain(Step([](QWidget& main) { ClickInMenu(AsMain(main), "Help", "Home1"); }));
  User.OnModal([&](QWidget& box) {
    told.push_back(dynamic_cast<QMessageBox&>(box).text().toStdString());
    Answer(box, QMessageBox::Ok);
  });
  User.OnMain([](QWidget& main) { ChildOf<QAction>(main, "SupportEmail1").trigger(); });
  // The opener has ended and been heard before the program ends.
  User.OnMain(Step([](QWidget&) {
    if (!QTest::qWaitFor([] { return qApp->findChildren<QProcess*>().isEmpty(); }, 20000))
      throw std::runtime_error("the opener did not end");
  }));

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  const std::string browser = "No web browser could be started. Open " + HomePageAddress() + " in a browser yourself.";
  EXPECT_EQ(told, (std::vector<std::string>{browser, browser}));
  EXPECT_EQ(ReadFileText(calls), HomePageAddress() + "\n" + HomePageAddress() + "\nmailto:" + SupportEmailAddress() + "\n");
  // The mail program started: nothing more was said.
  EXPECT_EQ(User.Seen.size(), 4u) << ::testing::PrintToString(User.Seen);
}

TEST_F(ProgramWindow, SaveSessionOpenedAgainHasItsNameSelectedSoThatANameTypedReplacesIt) {
  const std::string first = Work.File("first.xlf"), second = Work.File("second.xlf");
  std::string typedInto, shownAgain, selected;
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    ChooseSourceAndTable(wizard, Workbook, "customers").NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("run.log"));
    output.btnSaveConfig->click();  // each save dialog is the user's next step
    output.btnSaveConfig->click();
    output.btnClose->click();
  }));
  AnswerStart();
  User.OnModal([&](QWidget& save) {
    ChildOf<TFileNameEdit>(save, "edtSessionFile").SetFileName(first);
    ChildOf<QPushButton>(save, "BtnSave").click();
  });
  User.OnModal(Step([&](QWidget& save) {
    shownAgain = ChildOf<TFileNameEdit>(save, "edtSessionFile").FileName();
    selected = ChildOf<TFileNameEdit>(save, "edtSessionFile").Edit()->selectedText().toStdString();
    typedInto = FocusedIn(save);
    QTest::keyClicks(save.focusWidget(), QString::fromStdString(second));
    QTest::keyClick(save.focusWidget(), Qt::Key_Return);
  }));

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(shownAgain, first);
  EXPECT_EQ(selected, first);
  EXPECT_EQ(typedInto, "edtSessionFile");
  EXPECT_NE(ReadFileText(second).find("DestTable=customers"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(first));
  EXPECT_FALSE(std::filesystem::exists(first + second));
}

TEST_F(ProgramWindow, TwoSqlWindowsAreNumberedAndTheLogoffQuestionNamesEach) {
  std::vector<std::string> tabs, questions;
  bool loggedOff = false;
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  User.OnMain(Step([&](QWidget& main) {
    TMainForm& window = AsMain(main);
    // The window the user works in is the active one (the offscreen platform
    // activates none once the start dialog closed).
    window.activateWindow();
    if (!QTest::qWaitFor([&] { return window.isActiveWindow(); }, 5000)) throw std::runtime_error("no active window");
    for (const char* sql : {"select 1", "select 2"}) {
      if (sql[7] == '1') {
        QTest::mouseClick(&ChildOf<QToolButton>(window, "btnQuery"), Qt::LeftButton);
      } else {
        // File, then its item's letter.
        QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, Qt::Key_F, Qt::AltModifier);
        if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000))
          throw std::runtime_error("Alt+F opened no menu");
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QTest::keyClick(menu, Qt::Key_Q);
      }
      auto* form = window.pgcChild->currentWidget()->findChild<TSqlForm*>();
      if (!form) throw std::runtime_error("no SQL window");
      QTest::keyClicks(form->Editor(), sql);
    }
    for (int i = 0; i < window.pgcChild->count(); ++i) tabs.push_back(window.pgcChild->tabText(i).toStdString());
    window.actLogoff->trigger();  // asked of each, the last tab first
    loggedOff = window.actLogon->isEnabled();
  }));
  for (int i = 0; i < 2; ++i)
    User.OnModal([&](QWidget& box) {
      questions.push_back(dynamic_cast<QMessageBox&>(box).text().toStdString());
      Press(box, "Discard");
    });

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(tabs, (std::vector<std::string>{" Query", " Query 2"}));
  EXPECT_EQ(questions, (std::vector<std::string>{"The statements typed in \"Query 2\" are not saved. Save them now?",
                                                 "The statements typed in \"Query\" are not saved. Save them now?"}));
  EXPECT_TRUE(loggedOff);
}

TEST_F(ProgramWindowFolder, TheFolderTypedAndLeftOrChosenShowsItsFilesWithoutPreview) {
  const std::string other = Work.File("other");
  std::filesystem::create_directory(other);
  std::filesystem::copy_file(Workbook, other + "/c.xlsx");
  std::vector<std::string> shown;
  LogOn(Database);
  User.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFolder").clicked(); });
  User.OnModal(Step([&](QWidget& wizard) {
    auto& page = PageOf<TOpenFolderDlg>(wizard);
    auto labels = [&] { shown.push_back(page.lblFileCount->text().toStdString() + " | " + page.lblFirstFile->text().toStdString()); };
    labels();
    // Typed, then Tab.
    QTest::keyClicks(page.edtDataFolder->Edit(), QString::fromStdString(Folder));
    labels();
    QTest::keyClick(page.edtDataFolder->Edit(), Qt::Key_Tab);
    labels();
    page.edtDataFolder->BrowseButton()->click();  // the folder dialog is the user's next step
    labels();
    wizard.close();
  }));
  User.OnModal([&](QWidget& dialog) { ChooseInFileDialog(dialog, other); });

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(shown, (std::vector<std::string>{"Files: | First File:", "Files: | First File:",
                                             "Files : 2 | First File : " + Folder + "/a.xlsx",
                                             "Files : 1 | First File : " + other + "/c.xlsx"}));
  // Nothing was asked on the way.
  EXPECT_EQ(User.Seen.size(), 4u) << ::testing::PrintToString(User.Seen);
}

TEST_F(ProgramWindow, NextWaitsForTheDateFormatOfDatesWhoseDayAndMonthReadBothWays) {
  const std::string source = Work.File("dated.csv");
  WriteFileText(source, "id;born\n1;05/03/2024\n2;01/02/2024\n");
  Exec(Database, "CREATE TABLE dated (id INTEGER, born DATE);");
  std::string keptOn, wentOn;
  std::vector<std::string> loaded;
  const std::string held = "Tallowin: Choose the Date Format of \"born\": the order of day and month in its dates (such as "
                           "01/02/2024) cannot be told from them. Without it no row can be loaded; untick the row to "
                           "load without the column.";
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    auto& target = ChooseSourceAndTable(wizard, source, "dated");
    QCoreApplication::processEvents();
    QTest::keyClick(wizard.focusWidget(), Qt::Key_N, Qt::AltModifier);  // the message is the user's next step
    // The key's button is released a moment later; its message then comes and goes.
    if (!QTest::qWaitFor([&] { return Has(User.Seen, held) && QApplication::activeModalWidget() == &wizard; }, 10000))
      throw std::runtime_error("Alt+N told nothing");
    keptOn = WizardPage(wizard);
    QTest::mouseClick(target.NextButton(), Qt::LeftButton);  // again
    target.grdFieldMap->ChooseCell(TSetTableDlg::ColDateFormat, 2, "mm/dd/yyyy");
    QTest::mouseClick(target.NextButton(), Qt::LeftButton);
    wentOn = WizardPage(wizard);
    RunFromSummary(wizard, Work.File("run.log")).btnClose->click();
    loaded = Rows(Database, "SELECT id, date(born) FROM dated ORDER BY id");
  }));
  for (int i = 0; i < 2; ++i) User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });
  AnswerStart();
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(std::count(User.Seen.begin(), User.Seen.end(), held), 2) << ::testing::PrintToString(User.Seen);
  EXPECT_EQ(keptOn, "Set Target");
  EXPECT_EQ(wentOn, "Summary");
  EXPECT_EQ(loaded, (std::vector<std::string>{"1|2024-05-03", "2|2024-01-02"}));
}

TEST_F(ProgramWindow, TheProgressBarShowsTheEndOfARunThatRejectedRowsAndOfOneThatFailed) {
  const std::string source = Work.File("amounts.csv");
  WriteFileText(source, "id;amount\n1;5\n2;x\n3;zz\n");
  Exec(Database, "CREATE TABLE amounts (id INTEGER, amount NUMERIC);");
  std::string rejectedEnd, failedEnd;
  auto bar = [](TOutputDlg& output) {
    return std::to_string(output.pbConvert->value()) + " of " + std::to_string(output.pbConvert->minimum()) + ".." +
           std::to_string(output.pbConvert->maximum()) + " " + output.lblPercent->text().toStdString();
  };
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    ChooseSourceAndTable(wizard, source, "amounts").NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("run.log"));
    rejectedEnd = bar(output);
    // Once more, with the workbook gone.
    output.BackButton()->click();
    std::filesystem::remove(source);
    TOutputDlg& again = RunFromSummary(wizard, Work.File("again.log"));
    failedEnd = bar(again);
    again.btnClose->click();
  }));
  AnswerStart();
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });  // the rows rejected
  AnswerStart();
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });  // the run failed
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(rejectedEnd, "3 of 0..3 100 %");
  EXPECT_EQ(failedEnd, "0 of 0..1 ") << ::testing::PrintToString(User.Seen);
  EXPECT_EQ(Rows(Database, "SELECT id, amount FROM amounts"), (std::vector<std::string>{"1|5"}));
}

TEST_F(ProgramWindow, LogoffAndExitNeedNotTheDatabaseFileAnotherProgramHolds) {
  std::optional<TFileLock> lock;
  std::vector<std::string> states;
  bool keptPending = false;
  auto state = [&](TMainForm& window) {
    states.push_back(window.windowTitle().toStdString() + (window.actLogoff->isEnabled() ? " on" : " off") + " " +
                     std::to_string(window.pgcChild->count()) + " tab(s)");
  };
  // A new row not posted yet, in an SQL window whose query read all its rows.
  auto newRow = [](TMainForm& window) -> TSqlForm& {
    QTest::mouseClick(&ChildOf<QToolButton>(window, "btnQuery"), Qt::LeftButton);
    auto* form = window.pgcChild->currentWidget()->findChild<TSqlForm*>();
    if (!form) throw std::runtime_error("no SQL window");
    form->Editor()->SetText("select id, code from payments");
    form->Run();
    TDataSetModel& model = *form->Grid()->Model();
    const int row = model.AppendRecord();
    if (row < 0 || !model.setData(model.index(row, 0), "5") || !model.setData(model.index(row, 1), "P5"))
      throw std::runtime_error("no new row");
    return *form;
  };
  auto takeLock = [&] {
    lock->Take();
    if (!lock->Held()) throw std::runtime_error("the other program has no lock");
  };
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  User.OnMain(Step([&](QWidget& main) {
    TMainForm& window = AsMain(main);
    lock.emplace(Database, true);
    takeLock();
    QTest::mouseClick(&ChildOf<QToolButton>(window, "btnLogoff"), Qt::LeftButton);  // nothing asked
    state(window);
    lock->Release();
    ChooseFromMenu(window, Qt::Key_D, Qt::Key_L);  // Logon: the form is the next step
  }));
  LogOn(Database);
  User.OnMain(Step([&](QWidget& main) {
    TMainForm& window = AsMain(main);
    state(window);
    TSqlForm& form = newRow(window);
    takeLock();
    ChooseFromMenu(window, Qt::Key_D, Qt::Key_O);  // Logoff: Post, then Cancel
    state(window);
    keptPending = form.Query().UpdatesPending();
    QTest::mouseClick(&ChildOf<QToolButton>(window, "btnLogoff"), Qt::LeftButton);  // Post, then Discard
    state(window);
    lock->Release();
    QTest::mouseClick(&ChildOf<QToolButton>(window, "btnLogon"), Qt::LeftButton);
  }));
  User.OnModal([](QWidget& question) { Press(question, "Post"); });
  User.OnModal([](QWidget& refused) { Press(refused, "Cancel"); });
  User.OnModal([](QWidget& question) { Press(question, "Post"); });
  User.OnModal([](QWidget& refused) { Press(refused, "Discard"); });
  LogOn(Database);
  User.OnMain(Step([&](QWidget& main) {
    TMainForm& window = AsMain(main);
    state(window);
    newRow(window);
    takeLock();
    ChooseFromMenu(window, Qt::Key_F, Qt::Key_X);  // Exit: Post, then Discard; the program ends
  }));
  User.OnModal([](QWidget& question) { Press(question, "Post"); });
  User.OnModal([](QWidget& refused) { Press(refused, "Discard"); });

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(states, (std::vector<std::string>{"Tallowin -- Not Logged On off 0 tab(s)", "Tallowin on 0 tab(s)",
                                              "Tallowin on 1 tab(s)", "Tallowin -- Not Logged On off 0 tab(s)",
                                              "Tallowin on 0 tab(s)"}));
  EXPECT_TRUE(keptPending);
  const std::string post = "Tallowin: The grid of \"Query\" holds changed rows not posted to the database yet. Post them now?";
  const std::string refused = "Tallowin: The changed rows of \"Query\" could not be posted: database is locked: another "
                              "program is using the database file " + Database + "; close it or wait, then run again.\n"
                              "Discard them, or Cancel to keep them?";
  EXPECT_EQ(User.Seen, (std::vector<std::string>{"Logon - Tallowin", "Start a task - Tallowin", "Logon - Tallowin", post,
                                                 refused, post, refused, "Logon - Tallowin", post, refused}));
  lock.reset();
  EXPECT_EQ(Rows(Database, "SELECT count(*) FROM payments"), (std::vector<std::string>{"0"}));
}

namespace {
// Opens a saved 1-to-1 session from the main window's menu, as a user picks it.
void OpenOneFileSession(TProgramUser& user, const std::string& session) {
  user.OnMain([](QWidget& main) { AsMain(main).actOpen1To1Session->trigger(); });
  user.OnModal([session](QWidget& dialog) {
    auto& files = dynamic_cast<QFileDialog&>(dialog);
    ChildOf<QLineEdit>(files, "fileNameEdit").setText(QString::fromStdString(session));
    static_cast<QDialog&>(files).accept();
  });
}
}  // namespace

TEST_F(ProgramWindow, TheSummarySaysZeroErrorsAllowNoLimitAndRowsTheDatabaseRefusesCountTowardThem) {
  // A saved Replace whose map names the fields in capitals, of ten rows the
  // last six of which repeat a key. The summary shows 0 errors to allow as
  // no limit, and a 1 typed by keys stays on it when the page is shown
  // again; with 1 allowed, the six rows the database refuses at the end
  // stop the Replace: it fails and is undone, and the page says so. Typed 0
  // again, the same load replaces the table with its four good rows.
  const std::string csv = Work.File("dup.csv");
  WriteFileText(csv, "id;name\n1;a\n2;b\n3;c\n4;d\n1;e\n1;f\n2;g\n2;h\n3;i\n3;j\n");
  const std::string session = Work.File("dup.xlf");
  WriteFileText(session, "[Load]\nConvertType=ExcelToTable\nSourceType=Excel\nDestType=Table\nSourceFile=" + csv +
                             "\nSheet=dup\nHeader=1\nDestTable=dup\nLoadType=1\nSaveTo=Database Table\nErrorsToAllow=0\n"
                             "DestFields=ID***|NAME***\n");
  Exec(Database, "CREATE TABLE dup (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO dup VALUES (100, 'x');");
  std::vector<std::string> shown, memos, tables;
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  OpenOneFileSession(User, session);
  User.OnModal(Step([&](QWidget& wizard) {
    PageOf<TOpenExcelDlg>(wizard).NextButton()->click();
    PageOf<TSetTableDlg>(wizard).NextButton()->click();
    for (const char* typed : {"1", "0"}) {
      auto& summary = PageOf<TSummaryDlg>(wizard);
      QSpinBox& errors = *summary.edtErrorsToAllow;
      shown.push_back(errors.text().toStdString());
      errors.setFocus();
      QTest::keyClick(&errors, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(&errors, typed);
      shown.push_back(std::to_string(errors.value()));
      TOutputDlg& output = RunFromSummary(wizard, Work.File("run.log"));
      memos.push_back(output.memOutput->toPlainText().toStdString());
      std::vector<std::string> rows = Rows(Database, "SELECT id, name FROM dup ORDER BY id");
      tables.push_back(JoinStrings(rows, " "));
      if (std::string(typed) == "1") output.BackButton()->click();
    }
    PageOf<TOutputDlg>(wizard).btnClose->click();
  }));
  AnswerStart();
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });  // the run failed
  AnswerStart();
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });  // the rows rejected
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the changed session?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  // Shown as the page opens, then the value typed.
  EXPECT_EQ(shown, (std::vector<std::string>{"0 (no limit)", "1", "1", "0"}))
      << ::testing::PrintToString(User.Seen);
  ASSERT_EQ(memos.size(), 2u);
  EXPECT_NE(memos[0].find("Maximum error count (1) exceeded."), std::string::npos) << memos[0];
  EXPECT_NE(memos[0].find(" keeps its previous rows: the Replace was undone."), std::string::npos) << memos[0];
  // Where the rows ended: the second refused row, past the one allowed.
  EXPECT_NE(memos[0].find("The load stopped at row 7 of sheet dup in " + csv +
                          ", the row past the errors to allow: the rows after it are not loaded."),
            std::string::npos)
      << memos[0];
  EXPECT_EQ(memos[1].find("Maximum error count"), std::string::npos) << memos[1];
  EXPECT_EQ(tables, (std::vector<std::string>{"100|x", "1|a 2|b 3|c 4|d"}));
}

TEST_F(ProgramWindow, AReplaceOfAHeaderOnlyFileSaysTheTableIsNowEmpty) {
  const std::string csv = Work.File("none.csv");
  WriteFileText(csv, "id;name\n");
  const std::string session = Work.File("none.xlf");
  WriteFileText(session, "[Load]\nConvertType=ExcelToTable\nSourceType=Excel\nDestType=Table\nSourceFile=" + csv +
                             "\nSheet=none\nHeader=1\nDestTable=gone\nLoadType=1\nSaveTo=Database Table\n"
                             "DestFields=id***|name***\n");
  Exec(Database, "CREATE TABLE gone (id INTEGER, name TEXT); INSERT INTO gone VALUES (1, 'old');");
  std::string memo;
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  OpenOneFileSession(User, session);
  User.OnModal(Step([&](QWidget& wizard) {
    PageOf<TOpenExcelDlg>(wizard).NextButton()->click();
    PageOf<TSetTableDlg>(wizard).NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("run.log"));
    memo = output.memOutput->toPlainText().toStdString();
    output.btnClose->click();
  }));
  AnswerStart();
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_NE(memo.find("Warning: the Replace loaded no row: table "), std::string::npos)
      << memo << ::testing::PrintToString(User.Seen);
  EXPECT_NE(memo.find("gone"), std::string::npos) << memo;
  EXPECT_NE(memo.find(" is now empty."), std::string::npos) << memo;
  EXPECT_EQ(Rows(Database, "SELECT count(*) FROM gone"), (std::vector<std::string>{"0"}));
}

namespace {
// The Create Table dialog of the target page: each column's name and type
// as it proposes them, then named and created as the user does it by mouse
// (the execute window's Execute and the message after it are the user's
// next steps).
struct TProposedColumns {
  std::vector<std::string> Names, Types;
};
void CreateProposedTable(QWidget& dialog, const std::string& table, TProposedColumns& proposed) {
  auto& grid = ChildOf<TStringGrid>(dialog, "grdColumns");
  for (int r = 1; r <= grid.RowCount(); ++r) {
    proposed.Names.push_back(grid.Cell(TCreateTableDlg::ColFieldName, r));
    proposed.Types.push_back(grid.Cell(TCreateTableDlg::ColDataType, r));
  }
  ChildOf<QLineEdit>(dialog, "edtTableName").setText(QString::fromStdString(table));
  QTest::mouseClick(&ChildOf<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
}

// The execute window's Execute and the message that the table was made.
void ExecuteAndAcknowledge(TProgramUser& user) {
  user.OnModal([](QWidget& execute) { QTest::mouseClick(&ChildOf<QPushButton>(execute, "BitBtn1"), Qt::LeftButton); });
  user.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });
}

// The workbook chosen on the source page, then Create Table clicked on the
// target page (its dialog is the user's next step).
TSetTableDlg& OpenAndCreateTable(QWidget& wizard, const std::string& workbook) {
  auto& source = PageOf<TOpenExcelDlg>(wizard);
  source.edtDataFile->SetFileName(workbook);
  source.NextButton()->click();
  auto& target = PageOf<TSetTableDlg>(wizard);
  QTest::mouseClick(target.btnNewTable, Qt::LeftButton);
  return target;
}

const std::vector<std::string> ProposalColumns = {"id",  "amount", "rate", "price", "sci",  "cost",
                                                  "day", "stamp",  "note", "code",  "mixed"};
}  // namespace

// The numbers, dates and texts of a LibreOffice workbook, saved as xlsx,
// xls and ods: a number column shown grouped, as a percentage, with fixed
// decimals, in scientific notation or as a currency is proposed a numeric
// type and loads the numbers its cells hold, not the texts they show; date
// cells are proposed a date, or a date-time where one has a time of day;
// texts and codes with leading zeros a text type; numbers beside "n/a" a
// number type, the "n/a" loading NULL.
class ProposalWindow : public ProgramWindow {
protected:
  // The user's next steps once the wizard's step clicked Create Table and
  // closed the run page: the table created as proposed (its columns kept
  // in proposed), the run started, the message of refused rows where the
  // run refuses some acknowledged, the new session not saved.
  void CreateProposedTableAndRun(TProposedColumns& proposed, bool rowsRefused = false) {
    User.OnModal(Step([&](QWidget& dialog) { CreateProposedTable(dialog, "proposed", proposed); }));
    ExecuteAndAcknowledge(User);
    AnswerStart();
    if (rowsRefused) User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });
    User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?
  }
  // The wizard's step: the file chosen, Create Table clicked (its dialog
  // is the user's next step), the run; loaded: the query's rows after it;
  // format, where given: the second row's Date Format once the table was
  // created.
  TProgramUser::TAct ProposeAndLoad(const std::string& file, const std::string& query,
                                    std::vector<std::string>& loaded, std::string* format = nullptr) {
    return Step([this, file, query, &loaded, format](QWidget& wizard) {
      auto& target = OpenAndCreateTable(wizard, file);
      if (format) *format = target.grdFieldMap->Cell(TSetTableDlg::ColDateFormat, 2);
      target.NextButton()->click();
      TOutputDlg& output = RunFromSummary(wizard, Work.File("run.log"));
      loaded = Rows(Database, query);
      output.btnClose->click();
    });
  }
  // What SQLite is proposed for the workbook's columns.
  const std::vector<std::string> SqliteTypes = {"integer", "double",   "double",       "double",
                                                "double",  "double",   "date",         "datetime",
                                                "varchar(255)", "varchar(255)", "integer"};
};

class ProgramWindowProposal : public ProposalWindow, public ::testing::WithParamInterface<std::string> {};

TEST_P(ProgramWindowProposal, CreateTableProposesTheTypesOfWhatTheCellsHoldAndTheLoadKeepsTheirValues) {
  const std::string workbook = std::string(TALLOWIN_TEST_DATA) + "/proposal." + GetParam();
  const std::string shown = ReadFileText(std::string(TALLOWIN_TEST_DATA) + "/proposal.shown.csv");
  TProposedColumns proposed;
  std::string chosen, log;
  std::vector<std::string> loaded, kinds;
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    auto& target = OpenAndCreateTable(wizard, workbook);
    chosen = target.cbbDestTable->currentText().toStdString();
    target.NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("run.log"));
    log = output.memOutput->toPlainText().toStdString();
    loaded = Rows(Database, "SELECT id, amount, rate, price, sci, cost, day, stamp, note, code, mixed FROM proposed "
                            "ORDER BY id");
    kinds = Rows(Database, "SELECT DISTINCT typeof(id) || ' ' || typeof(amount) || ' ' || typeof(rate) || ' ' || "
                           "typeof(price) || ' ' || typeof(sci) || ' ' || typeof(cost) FROM proposed");
    output.btnClose->click();
  }));
  CreateProposedTableAndRun(proposed);

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  // What LibreOffice shows is no number the texts could be read as.
  EXPECT_NE(shown.find("\n1,\"1,234.57\",7.5%,10.50,1.23E+05,\"$1,000.00\",2024-03-05,"), std::string::npos) << shown;
  EXPECT_EQ(proposed.Names, ProposalColumns);
  EXPECT_EQ(proposed.Types, SqliteTypes);
  EXPECT_EQ(chosen, "proposed");
  EXPECT_EQ(loaded,
            (std::vector<std::string>{
                "1|1234.5678|0.075|10.5|123456.0|1000.0|2024-03-05|2024-03-05 10:11:12|first|00037|5",
                "2|123456789.125|0.12|20.25|0.000123|12.5|2023-01-02|2023-01-02 00:00:00|second|00074|<null>",
                "3|0.5|1.0|3.0|10000000000.0|99.99|2022-11-12|2022-11-12 23:59:58|third|00111|7"}))
      << log;
  EXPECT_EQ(kinds, (std::vector<std::string>{"integer real real real real real"}));
}

INSTANTIATE_TEST_SUITE_P(Workbooks, ProgramWindowProposal, ::testing::Values("xlsx", "xls", "ods"),
                         [](const auto& info) { return info.param; });

TEST_F(ProposalWindow, TheFolderWizardsCreateTableProposesTheTypesOfWhatTheFirstWorkbooksCellsHold) {
  // The same workbook in a folder, as ods: the folder wizard proposes the
  // types as the one-file wizard does, and every file loads its numbers.
  const std::string folder = Work.File("books");
  std::filesystem::create_directory(folder);
  for (const char* name : {"one.ods", "two.ods"})
    std::filesystem::copy_file(std::string(TALLOWIN_TEST_DATA) + "/proposal.ods", folder + "/" + name);
  TProposedColumns proposed;
  std::vector<std::string> loaded;
  LogOn(Database);
  User.OnModal([](QWidget& start) { emit ChildOf<TClickLabel>(start, "lblWizardImportFolder").clicked(); });
  User.OnModal(Step([&](QWidget& wizard) {
    ChooseFolder(wizard, folder, "*.ods").NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    QTest::mouseClick(target.btnNewTable, Qt::LeftButton);  // the dialog is the user's next step
    target.NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("run.log"));
    loaded = Rows(Database, "SELECT DISTINCT amount, rate, sci, cost, day, stamp, code FROM proposed ORDER BY code");
    output.btnClose->click();
  }));
  CreateProposedTableAndRun(proposed);

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(proposed.Names, ProposalColumns);
  EXPECT_EQ(proposed.Types, SqliteTypes);
  EXPECT_EQ(loaded, (std::vector<std::string>{"1234.5678|0.075|123456.0|1000.0|2024-03-05|2024-03-05 10:11:12|00037",
                                              "123456789.125|0.12|0.000123|12.5|2023-01-02|2023-01-02 00:00:00|00074",
                                              "0.5|1.0|10000000000.0|99.99|2022-11-12|2022-11-12 23:59:58|00111"}));
  EXPECT_EQ(Rows(Database, "SELECT count(*) FROM proposed"), (std::vector<std::string>{"6"}));
}

// The window over the PostgreSQL fixture server, logged on through its form.
class ProgramWindowPostgres : public ProgramWindow {
protected:
  void SetUp() override {
    ProgramWindow::SetUp();
    if (IsSkipped()) return;
    TIniFile(GetConfigIniPath()).WriteString("DBImport", "TargetDBType", "PostgreSQL");
    Table = TestTableName(Pg) + TableSuffix;
    Server.DropTable(Table);
  }
  void TearDown() override {
    if (!IsSkipped()) Server.DropTable(Table);
  }
  void LogOnServer() {
    User.OnModal([](QWidget& logon) {
      for (auto [edit, setting] : {std::pair{"edtServer", "host"}, std::pair{"edtPort", "port"},
                                   std::pair{"edtDatabase", "dbname"}, std::pair{"edtUsername", "user"},
                                   std::pair{"edtPassword", "password"}})
        ChildOf<QLineEdit>(logon, edit).setText(QString::fromStdString(PgSetting(setting)));
      ChildOf<QPushButton>(logon, "btnConnect").click();
    });
  }
  // Every row of the query on the server, the values joined by "|".
  std::vector<std::string> ServerRows(const std::string& sql) {
    std::vector<std::string> rows;
    TDacQuery q(&Server.Connection);
    q.SetSQL(sql);
    q.Open();
    for (; !q.Eof(); q.Next()) {
      std::string row;
      for (int i = 0; i < q.FieldCount(); ++i)
        row += (i ? "|" : "") + (q.Fields(i).IsNull() ? std::string("<null>") : q.Fields(i).AsString());
      rows.push_back(row);
    }
    return rows;
  }
  // The user's steps from logon: the file chosen, Create Table clicked and
  // the table created as proposed (its columns kept in proposed), the run
  // (the message of refused rows acknowledged where it refuses some), the
  // new session not saved; format: the second row's Date Format once the
  // table was created.
  void ProposeAndLoad(const std::string& file, TProposedColumns& proposed, std::string& format,
                      bool rowsRefused = false) {
    LogOnServer();
    StartOneFileWizard(User);
    User.OnModal(Step([this, file, &format](QWidget& wizard) {
      auto& target = OpenAndCreateTable(wizard, file);
      format = target.grdFieldMap->Cell(TSetTableDlg::ColDateFormat, 2);
      target.NextButton()->click();
      RunFromSummary(wizard, Work.File("run.log")).btnClose->click();
    }));
    User.OnModal(Step([this, &proposed](QWidget& dialog) { CreateProposedTable(dialog, Table, proposed); }));
    ExecuteAndAcknowledge(User);
    AnswerStart();
    if (rowsRefused) User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });
    User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?
  }
  TDacTarget Pg = DacTargetNamed("PostgreSQL");
  TDacTestDb Server{Pg};
  // Of a test run once per value, which may run beside each other: the
  // value's own ending of the table name.
  std::string TableSuffix;
  std::string Table;
};

TEST_F(ProgramWindowPostgres, CreateTableProposesPostgresTypesOfWhatTheCellsHoldTheKeyByKeysAndUpsertTakesIt) {
  // The Create Table dialog by keys: the id row's key ticked with Space
  // after the arrows, which move from cell to cell without opening a
  // name's editor. Upsert then finds each row by that key.
  const std::string workbook = std::string(TALLOWIN_TEST_DATA) + "/proposal.xlsx";
  TProposedColumns proposed;
  std::string key, nameAfterKeys, log;
  bool editingAfterArrows = true;
  LogOnServer();
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    auto& target = OpenAndCreateTable(wizard, workbook);
    target.cbbLoadType->setFocus();
    QTest::keyClick(target.cbbLoadType, Qt::Key_End);  // Upsert, the last load type
    key = target.cbbUpdateKey->currentText().toStdString();
    target.NextButton()->click();
    log = RunFromSummary(wizard, Work.File("run.log")).memOutput->toPlainText().toStdString();
    PageOf<TOutputDlg>(wizard).btnClose->click();
  }));
  User.OnModal(Step([&](QWidget& dialog) {
    auto& grid = ChildOf<TStringGrid>(dialog, "grdColumns");
    // The first name clicked, then by keys to the key column and back down.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(grid.item(0, 0)).center());
    for (int i = 0; i < TCreateTableDlg::ColPrimaryKey - TCreateTableDlg::ColFieldName; ++i)
      QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Space);
    for (int i = 0; i < TCreateTableDlg::ColPrimaryKey - TCreateTableDlg::ColFieldName; ++i)
      QTest::keyClick(&grid, Qt::Key_Left);
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Down);
    editingAfterArrows = grid.indexWidget(grid.currentIndex()) != nullptr;
    QTest::keyClick(&grid, Qt::Key_Space);
    nameAfterKeys = grid.Cell(TCreateTableDlg::ColFieldName, 2);
    CreateProposedTable(dialog, Table, proposed);
  }));
  ExecuteAndAcknowledge(User);
  AnswerStart();
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_FALSE(editingAfterArrows);
  EXPECT_EQ(nameAfterKeys, "amount");
  EXPECT_EQ(proposed.Names, ProposalColumns);
  EXPECT_EQ(proposed.Types,
            (std::vector<std::string>{"integer", "numeric", "numeric", "numeric", "numeric", "numeric", "date",
                                      "timestamp", "varchar(255)", "varchar(255)", "integer"}));
  EXPECT_EQ(key, "id");
  EXPECT_EQ(ServerRows("SELECT column_name || ' ' || data_type FROM information_schema.columns WHERE table_name = '" +
                       Table + "' ORDER BY ordinal_position"),
            (std::vector<std::string>{"id integer", "amount numeric", "rate numeric", "price numeric", "sci numeric",
                                      "cost numeric", "day date", "stamp timestamp without time zone",
                                      "note character varying", "code character varying",
                                      "mixed integer"}));
  EXPECT_EQ(ServerRows("SELECT kcu.column_name FROM information_schema.table_constraints tc JOIN "
                       "information_schema.key_column_usage kcu ON kcu.constraint_name = tc.constraint_name WHERE "
                       "tc.table_name = '" + Table + "' AND tc.constraint_type = 'PRIMARY KEY'"),
            (std::vector<std::string>{"id"}));
  EXPECT_EQ(ServerRows("SELECT id::text, amount::text, rate::text, price::text, sci::text, cost::text, day::text, "
                       "stamp::text, note, code, mixed FROM " + Table + " ORDER BY id"),
            (std::vector<std::string>{
                "1|1234.5678|0.075|10.5|123456|1000|2024-03-05|2024-03-05 10:11:12|first|00037|5",
                // A number of three decimals is written with a fourth, which numeric keeps.
                "2|123456789.1250|0.12|20.25|0.000123|12.5|2023-01-02|2023-01-02 00:00:00|second|00074|<null>",
                "3|0.5|1|3|10000000000|99.99|2022-11-12|2022-11-12 23:59:58|third|00111|7"}))
      << log;
}

TEST_F(ProgramWindow, ATableFieldChosenByHandIncludesItsColumnAndARowLeftOutWithAFieldIsAskedAbout) {
  // The field "when" goes to is chosen by keys, the one "note" goes to by
  // the mouse: each row is ticked and the dates get their format as the
  // automatic map gives them. A row unticked with its field kept is asked
  // about at Next: Cancel stays, OK loads without it.
  // No time is waited for: a click into the list just opened counts at once.
  QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
  const std::string source = Work.File("scores.csv");
  WriteFileText(source, "id;when;score;note\n1;2024-03-05;1.5;a\n2;2023-01-02;2.5;b\n3;2022-11-12;3.5;c\n");
  Exec(Database, "CREATE TABLE td (id INTEGER, day DATE, score DOUBLE, remark VARCHAR(50));");
  std::vector<std::string> before, chosen;
  std::string question;
  bool stayed = false;
  int selectedRow = 0;
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    auto& target = ChooseSourceAndTable(wizard, source, "td");
    TStringGrid& map = *target.grdFieldMap;
    auto rows = [&] {
      std::vector<std::string> all;
      for (int r = 1; r <= map.RowCount(); ++r)
        all.push_back(map.Cell(TSetTableDlg::ColInclude, r) + " " + map.Cell(TSetTableDlg::ColSource, r) + " " +
                      map.Cell(TSetTableDlg::ColField, r) + " [" + map.Cell(TSetTableDlg::ColDateFormat, r) + "]");
      return all;
    };
    before = rows();
    // By keys: to the cell, its list by the first letter, Tab to the next cell.
    map.setFocus();
    map.setCurrentCell(1, TSetTableDlg::ColField - 1);
    QWidget* editor = map.indexWidget(map.currentIndex());
    if (!editor) throw std::runtime_error("no editor in the Table Field cell");
    QTest::keyClick(editor, Qt::Key_D);
    QTest::keyClick(editor, Qt::Key_Tab);
    // By the mouse: the cell, its list and entry, then another cell.
    QTest::mouseClick(map.viewport(), Qt::LeftButton, {}, map.visualItemRect(map.item(3, 2)).center());
    PickInEditor(map, "remark", false);
    QTest::mouseClick(map.viewport(), Qt::LeftButton, {}, map.visualItemRect(map.item(0, 1)).center());
    chosen = rows();
    // "score" unticked by the mouse, its field kept.
    QTest::mouseClick(map.viewport(), Qt::LeftButton, {}, map.visualItemRect(map.item(2, 0)).center());
    QTest::mouseClick(target.NextButton(), Qt::LeftButton);  // the question is the user's next step
    stayed = &PageOf<TSetTableDlg>(wizard) == &target;
    selectedRow = map.CurrentRow();
    QTest::mouseClick(target.NextButton(), Qt::LeftButton);
    RunFromSummary(wizard, Work.File("run.log")).btnClose->click();
  }));
  User.OnModal([&](QWidget& box) {
    question = dynamic_cast<QMessageBox&>(box).text().toStdString();
    QTest::keyClick(&box, Qt::Key_Escape);  // Cancel
  });
  User.OnModal([](QWidget& box) { Press(box, "OK"); });
  AnswerStart();
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(before, (std::vector<std::string>{"1 id id []", "0 when  []", "1 score score []", "0 note  []"}));
  EXPECT_EQ(chosen, (std::vector<std::string>{"1 id id []", "1 when day [yyyy-mm-dd]", "1 score score []",
                                              "1 note remark []"}));
  EXPECT_EQ(question, "Include is not ticked on rows that have a Table Field (\"score\" to \"score\"): their columns "
                      "are not loaded. OK loads without them; Cancel goes back to tick Include.");
  EXPECT_TRUE(stayed);
  EXPECT_EQ(selectedRow, 3);
  EXPECT_EQ(Rows(Database, "SELECT id, date(day), score, remark FROM td ORDER BY id"),
            (std::vector<std::string>{"1|2024-03-05|<null>|a", "2|2023-01-02|<null>|b", "3|2022-11-12|<null>|c"}));
}

TEST_F(ProgramWindow, FieldnameInHeaderIsGuessedForFirstRowsNamingColumnsOfValuesAndThePageSaysWhichRowIsTheHeader) {
  // A workbook of three sheets chosen by keys: first rows that begin with no
  // ID, NAME or DATE over numbers and dates are headers, a sheet of texts
  // keeps its first row as data; so do CSV files by what their texts read
  // as. A CSV written with "," is told of. A file name typed that is not
  // there is said so.
  const std::string workbook = std::string(TALLOWIN_TEST_DATA) + "/headers.xlsx";
  const std::string orders = Work.File("orders.csv"), texts = Work.File("cities.csv"), commas = Work.File("commas.csv");
  const std::string missing = Work.File("missing.xlsx");
  WriteFileText(orders, "order_id;customer;amount;ordered\n101;Ann;12.5;2024-03-05\n102;Bob;7;2024-03-06\n");
  WriteFileText(texts, "Oslo;Norway\nLyon;France\n");
  WriteFileText(commas, "order_id,customer,amount\n101,Ann,12.5\n102,Bob,7\n");
  std::vector<std::string> sheets, files;
  std::string headerText, dataText, notice;
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    auto& open = PageOf<TOpenExcelDlg>(wizard);
    auto state = [&](const std::string& what) {
      return what + " " + (open.chkHeader->isChecked() ? "header" : "data") + " " +
             open.grdSheet->Cell(1, 0) + (open.lblNotice->isVisibleTo(&wizard) ? " notice" : "");
    };
    open.edtDataFile->SetFileName(workbook);
    sheets.push_back(state(open.cbbSheet->currentText().toStdString()));
    headerText = open.lblHeaderRow->text().toStdString();
    open.cbbSheet->setFocus();
    for (int i = 0; i < 2; ++i) {
      QTest::keyClick(open.cbbSheet, Qt::Key_Down);
      sheets.push_back(state(open.cbbSheet->currentText().toStdString()));
    }
    dataText = open.lblHeaderRow->text().toStdString();
    for (const std::string& file : {orders, texts, commas}) {
      open.edtDataFile->SetFileName(file);
      files.push_back(state(std::filesystem::path(file).filename().string()));
    }
    notice = open.lblNotice->text().toStdString();
    // A name typed and left: the message is the user's next step.
    open.edtDataFile->setFocus();
    QLineEdit* edit = open.edtDataFile->findChild<QLineEdit*>();
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(missing));
    QTest::keyClick(edit, Qt::Key_Tab);
    wizard.close();
  }));
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(sheets, (std::vector<std::string>{"Orders header order_id", "Pairs header k", "Texts data "}));
  EXPECT_EQ(headerText, "Row 1 names the fields: its texts title the columns of the preview, and the rows from row 2 "
                        "on are loaded.");
  EXPECT_EQ(dataText, "No row names the fields: row 1 is loaded as the first row, as the preview shows it.");
  EXPECT_EQ(files, (std::vector<std::string>{"orders.csv header order_id", "cities.csv data ",
                                             "commas.csv data  notice"}));
  EXPECT_EQ(notice, "The file seems to use \",\" between its values: CSV files are read with \";\" between values, so "
                    "each line shows as one column. Save it with \";\" between its values (in a spreadsheet program: "
                    "CSV with the field delimiter \";\", the columns of codes such as 00042 imported as text, or "
                    "their leading zeros are lost) and choose it again.");
  EXPECT_TRUE(Has(User.Seen, "Tallowin: Excel File: \"" + missing + "\" does not exist.")) << ::testing::PrintToString(User.Seen);
}

namespace {
// The tree's menu over the node, as a right click or the menu key opens it.
QMenu& OpenTreeMenu(TMainForm& window, QTreeWidgetItem* node, QContextMenuEvent::Reason reason) {
  window.tvDB->scrollToItem(node);
  const QPoint at = window.tvDB->visualItemRect(node).center();
  if (reason == QContextMenuEvent::Mouse) QTest::mouseClick(window.tvDB->viewport(), Qt::RightButton, {}, at);
  QContextMenuEvent event(reason, at, window.tvDB->viewport()->mapToGlobal(at));
  QApplication::sendEvent(window.tvDB->viewport(), &event);
  if (!QTest::qWaitFor([&] { return window.pmTree->isVisible(); }, 5000)) throw std::runtime_error("no tree menu");
  return *window.pmTree;
}

QTreeWidgetItem* TreeNode(TMainForm& window, const char* name) {
  auto found = window.tvDB->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.size() != 1) throw std::runtime_error(std::string(name) + " is not once in the tree");
  return found.front();
}
}  // namespace

TEST_F(ProgramWindowFolder, TheTreeMenuOfATableStartsEachWizardForThatTable) {
  // The workbooks' sheet is "Customers": without the table clicked the
  // wizards propose "customers". The one-file wizard from a right click on
  // "payments" and its item clicked; the folder wizard with "payments"
  // chosen by typing its name, the menu key and the item's letter. The File menu's
  // wizard after them proposes by the sheet again.
  std::string byMouse, byKeys, fromFileMenu;
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  User.OnMain(Step([&](QWidget& main) {
    TMainForm& window = AsMain(main);
    window.tvDB->setCurrentItem(TreeNode(window, "customers"));
    QMenu& menu = OpenTreeMenu(window, TreeNode(window, "payments"), QContextMenuEvent::Mouse);
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(window.MenuItem1).center());
  }));
  User.OnModal([](QWidget& type) { ChildOf<QPushButton>(type, "btnNext").click(); });
  User.OnModal(Step([&](QWidget& wizard) {
    auto& source = PageOf<TOpenExcelDlg>(wizard);
    source.edtDataFile->SetFileName(Workbook);
    source.NextButton()->click();
    byMouse = PageOf<TSetTableDlg>(wizard).cbbDestTable->currentText().toStdString();
    wizard.close();
  }));
  User.OnMain(Step([&](QWidget& main) {
    TMainForm& window = AsMain(main);
    window.activateWindow();
    window.tvDB->setFocus();
    window.tvDB->setCurrentItem(TreeNode(window, "customers"));
    QTest::keyClicks(window.tvDB, "pay");
    if (window.tvDB->currentItem() != TreeNode(window, "payments"))
      throw std::runtime_error("typing did not reach payments");
    QMenu& menu = OpenTreeMenu(window, window.tvDB->currentItem(), QContextMenuEvent::Keyboard);
    QTest::keyClick(&menu, Qt::Key_N);
  }));
  User.OnModal(Step([&](QWidget& wizard) {
    ChooseFolder(wizard, Folder, "*.xlsx").NextButton()->click();
    byKeys = PageOf<TSetTableDlg>(wizard).cbbDestTable->currentText().toStdString();
    wizard.close();
  }));
  User.OnMain([](QWidget& main) { AsMain(main).actNTo1->trigger(); });
  User.OnModal(Step([&](QWidget& wizard) {
    ChooseFolder(wizard, Folder, "*.xlsx").NextButton()->click();
    fromFileMenu = PageOf<TSetTableDlg>(wizard).cbbDestTable->currentText().toStdString();
    wizard.close();
  }));

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(byMouse, "payments");
  EXPECT_EQ(byKeys, "payments");
  EXPECT_EQ(fromFileMenu, "customers");
}

TEST_F(ProgramWindow, AReopenedSessionWithoutTheDateFormatOfDatesThatReadBothWaysIsToldAndWaitsForOne) {
  // Saved with no Date Format for "born", whose dates have no day above 12:
  // reopened, the page says which column needs one and Next waits for it,
  // as for a map made in the wizard; chosen by keys, the rows load.
  const std::string source = Work.File("dated.csv");
  const std::string session = Work.File("dated.xlf");
  WriteFileText(source, "id;born\n1;05/03/2024\n2;01/02/2024\n");
  Exec(Database, "CREATE TABLE dated (id INTEGER, born DATE);");
  WriteFileText(session, "[Load]\nConvertType=ExcelToTable\nSourceType=Excel\nDestType=Table\nSourceFile=" + source +
                             "\nSheet=dated\nHeader=1\nDestTable=dated\nLoadType=0\nSaveTo=Database Table\n"
                             "MapColumns=1\nColumns=1|2\nSelectedColumnNames=id|born\nDestFields=id*INTEGER**|born*DATE**\n");
  std::string notice, refused, format;
  bool shown = false, stayed = false, shownAfter = true;
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  User.OnMain([](QWidget& main) { AsMain(main).actOpen1To1Session->trigger(); });
  User.OnModal([session](QWidget& dialog) { ChooseInFileDialog(dialog, session); });
  User.OnModal(Step([&](QWidget& wizard) {
    PageOf<TOpenExcelDlg>(wizard).NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    shown = target.lblDateOrder->isVisibleTo(&wizard);
    notice = target.lblDateOrder->text().toStdString();
    QTest::mouseClick(target.NextButton(), Qt::LeftButton);  // the refusal is the user's next step
    stayed = &PageOf<TSetTableDlg>(wizard) == &target;
    // By keys: the cell, its entry by the arrows, Enter.
    TStringGrid& map = *target.grdFieldMap;
    QCoreApplication::processEvents();
    map.setFocus();
    map.setCurrentIndex(map.model()->index(1, TSetTableDlg::ColDateFormat - 1));
    PickInEditor(map, "dd/mm/yyyy", true);
    QTest::keyClick(&CellEditor(map), Qt::Key_Return);
    QCoreApplication::processEvents();  // Enter leaves the cell once the editor had the key
    format = map.Cell(TSetTableDlg::ColDateFormat, 2);
    shownAfter = target.lblDateOrder->isVisibleTo(&wizard);
    target.NextButton()->click();
    RunFromSummary(wizard, Work.File("run.log")).btnClose->click();
  }));
  User.OnModal([&](QWidget& message) {
    refused = dynamic_cast<QMessageBox&>(message).text().toStdString();
    Answer(message, QMessageBox::Ok);
  });
  AnswerStart();
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the changed map?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "") << ::testing::PrintToString(User.Seen);
  EXPECT_TRUE(shown);
  EXPECT_EQ(notice, "Choose the Date Format of \"born\": the order of day and month in its dates (such as 01/02/2024) "
                    "cannot be told from them.");
  EXPECT_EQ(refused, notice + " Without it no row can be loaded; untick the row to load without the column.");
  EXPECT_TRUE(stayed);
  EXPECT_EQ(format, "dd/mm/yyyy");
  EXPECT_FALSE(shownAfter);
  EXPECT_EQ(Rows(Database, "SELECT id, date(born) FROM dated ORDER BY id"),
            (std::vector<std::string>{"1|2024-03-05", "2|2024-02-01"}));
}

TEST_F(ProgramWindow, ShowLogOfTheHelpMenuShowsTheLogOfTheLoadThatSaidPleaseSeeLog) {
  // A load that rejects a row says "Error, please see log."; Help > Show
  // Log then shows that run's log, its end in view, named in the caption.
  const std::string workbook = std::string(TALLOWIN_PRODUCT_DATA) + "/numcells.xlsx";
  const std::string runLog = Work.File("run.log");
  Exec(Database, "CREATE TABLE nums (id INTEGER, amount NUMERIC, rate REAL, qty INTEGER, shown TEXT, day DATE);");
  std::string notify, caption, shown;
  bool atEnd = false;
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    ChooseSourceAndTable(wizard, workbook, "nums").NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, runLog);
    notify = output.lblNotify->text().toStdString();
    output.btnClose->click();
  }));
  AnswerStart();
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });  // the load ended with errors
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?
  User.OnMain(Step([](QWidget& main) { ChooseFromMenu(main, Qt::Key_H, Qt::Key_L); }));
  User.OnModal([&](QWidget& log) {
    caption = log.windowTitle().toStdString();
    auto& memo = ChildOf<QPlainTextEdit>(log, "memLog");
    shown = memo.toPlainText().toStdString();
    atEnd = memo.textCursor().atEnd();
    log.close();
  });

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(notify.rfind("Error, please see log.", 0), 0u) << notify;
  EXPECT_EQ(caption, "Log - " + runLog);
  auto lines = [](std::string text) {
    std::erase(text, '\r');
    return text;
  };
  EXPECT_EQ(lines(shown), lines(ReadFileText(runLog)));
  EXPECT_NE(shown.find("'2.5' is not a valid integer value"), std::string::npos) << shown;
  EXPECT_TRUE(atEnd);
}

TEST_F(ProgramWindow, TheStartTaskKeepsTheRecentSessionsOfEachKindWhateverTheOtherKindSaves) {
  // A folder session saved earlier, then six sessions of one file saved
  // from the run page: the start task lists the five newest of these and
  // the folder session still.
  const std::string folderSession = Work.File("earlier.xln");
  WriteFileText(folderSession, "[Load]\nConvertType=ExcelSetToTable\n");
  WriteFileText(GetConfigFolder() + "saved_tasks.txt", folderSession + "\n");
  std::vector<std::string> fileMenu, folderMenu;
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    ChooseSourceAndTable(wizard, Workbook, "customers").NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("run.log"));  // answered Cancel: nothing runs
    for (int i = 1; i <= 6; ++i) output.btnSaveConfig->click();     // each save dialog is the user's next step
    output.btnClose->click();
  }));
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::Cancel); });  // Start Converting?
  for (int i = 1; i <= 6; ++i)
    User.OnModal([this, i](QWidget& save) {
      ChildOf<TFileNameEdit>(save, "edtSessionFile").SetFileName(Work.File("s" + std::to_string(i) + ".xlf"));
      ChildOf<QPushButton>(save, "BtnSave").click();
    });
  User.OnMain([](QWidget& main) { AsMain(main).btnTaskList->click(); });
  User.OnModal([&](QWidget& start) {
    for (auto [menu, names] : {std::pair{"pmFileSessions", &fileMenu}, std::pair{"pmFolderSessions", &folderMenu}})
      for (QAction* item : ChildOf<QMenu>(start, menu).actions())
        names->push_back(std::filesystem::path(item->text().toStdString()).filename().string());
    ChildOf<QPushButton>(start, "btnClose").click();
  });

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(fileMenu, (std::vector<std::string>{"s6.xlf", "s5.xlf", "s4.xlf", "s3.xlf", "s2.xlf"}));
  EXPECT_EQ(folderMenu, (std::vector<std::string>{"earlier.xln"}));
}

TEST_F(ProgramWindow, CancelAtSaveChangedSessionOrInTheSaveDialogAfterItGoesBackToTheWizard) {
  // Close after a run: Cancel (Escape) at the question stays on the run
  // page; Yes, then Cancel in the Save Session dialog, stays too; No ends
  // the wizard.
  std::vector<std::string> pages;
  bool closed = false;
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    ChooseSourceAndTable(wizard, Workbook, "customers").NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("run.log"));
    QPointer<QWidget> still = &wizard;
    for (int i = 0; i < 3 && still && still->isVisible(); ++i) {
      QTest::mouseClick(output.btnClose, Qt::LeftButton);  // the questions are the user's next steps
      pages.push_back(still && still->isVisible() ? WizardPage(*still) : "closed");
    }
    closed = !still || !still->isVisible();
  }));
  AnswerStart();
  User.OnModal([](QWidget& question) { QTest::keyClick(&question, Qt::Key_Escape); });
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::Yes); });
  User.OnModal([](QWidget& save) { ChildOf<QPushButton>(save, "BtnCancel").click(); });
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(pages, (std::vector<std::string>{"Convert Data", "Convert Data", "closed"}));
  EXPECT_TRUE(closed);
  const std::vector<std::string> questions = {User.Seen.end() - 4, User.Seen.end()};
  EXPECT_EQ(questions[0].rfind("Tallowin: Save changed session now?\n", 0), 0u) << questions[0];
  EXPECT_EQ(questions[2], "Save Session");
  EXPECT_EQ(Rows(Database, "SELECT count(*) FROM customers"), (std::vector<std::string>{"300"}));
}

TEST_F(ProgramWindow, ReplaceSaysBeforeTheRunThatTheRowsAreDeletedAndAfterItHowManyAndUpdateProposesThePrimaryKey) {
  // The customers table holds three rows; its primary key is id. By keys:
  // Update proposes the key; Replace's question names the rows it deletes,
  // and the run's output says how many it deleted.
  Exec(Database, "INSERT INTO customers (id, code) VALUES (1, 'a'), (2, 'b'), (3, 'c');");
  std::string updateKey, upsertKey, question, output;
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    auto& target = ChooseSourceAndTable(wizard, Workbook, "customers");
    target.cbbLoadType->setFocus();
    QTest::keyClick(target.cbbLoadType, Qt::Key_Down);
    QTest::keyClick(target.cbbLoadType, Qt::Key_Down);  // Update
    updateKey = target.cbbLoadType->currentText().toStdString() + " " + target.cbbUpdateKey->currentText().toStdString();
    QTest::keyClick(target.cbbLoadType, Qt::Key_Down);  // Upsert
    upsertKey = target.cbbLoadType->currentText().toStdString() + " " + target.cbbUpdateKey->currentText().toStdString();
    QTest::keyClick(target.cbbLoadType, Qt::Key_Home);
    QTest::keyClick(target.cbbLoadType, Qt::Key_Down);  // Replace
    target.NextButton()->click();
    TOutputDlg& run = RunFromSummary(wizard, Work.File("run.log"));
    output = run.memOutput->toPlainText().toStdString();
    run.btnClose->click();
  }));
  User.OnModal([&](QWidget& box) {
    question = dynamic_cast<QMessageBox&>(box).text().toStdString();
    Press(box, "OK");
  });
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(updateKey, "Update id");
  EXPECT_EQ(upsertKey, "Upsert id");
  EXPECT_EQ(question, "Start Converting?\nThe load type is Replace: every row of table customers (3 rows) is deleted "
                      "before the new rows are loaded.");
  EXPECT_NE(output.find("Replace: 3 rows of table customers deleted before the load"), std::string::npos) << output;
  EXPECT_EQ(Rows(Database, "SELECT count(*), min(code) FROM customers"), (std::vector<std::string>{"300|00000"}));
}

TEST_F(ProgramWindow, TheSqlWindowShowsNullGreyedAndItsStatusLineNoLongerBlamesALockOnceAPostWent) {
  // A row whose name is NULL and one whose name is empty look different.
  // An edit posted while another program holds the database file is
  // refused with the lock named on the status line; posted again once it
  // let go, the line shows the results again.
  Exec(Database, "INSERT INTO customers (id, code, name) VALUES (1, 'a', NULL), (2, 'b', '');");
  std::vector<std::string> cells, colours;
  std::string resultStatus, refusedStatus, postedStatus;
  std::optional<TFileLock> lock;
  LogOn(Database);
  User.OnModal([](QWidget& start) { ChildOf<QPushButton>(start, "btnClose").click(); });
  User.OnMain(Step([&](QWidget& main) {
    // The user waits with the window for each post.
    User.Pause(true);
    TSqlForm* form = &NewSqlWindow(AsMain(main), "select id, code, name from customers order by id");
    form->Run();
    TDataSetModel& model = *form->Grid()->Model();
    while (model.canFetchMore()) model.fetchMore();
    for (int r = 0; r < model.rowCount(); ++r) {
      const QModelIndex name = model.index(r, 2);
      cells.push_back(name.data().toString().toStdString());
      const QVariant brush = name.data(Qt::ForegroundRole);
      colours.push_back(brush.isValid() ? brush.value<QBrush>().color().name().toStdString() : "default");
    }
    resultStatus = form->StatusText();
    if (!model.setData(model.index(1, 1), "z")) throw std::runtime_error("the cell took no edit");
    lock.emplace(Database);
    form->PostClick();
    refusedStatus = form->StatusText();
    lock.reset();
    form->PostClick();
    postedStatus = form->StatusText();
    User.Pause(false);
  }));

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(cells, (std::vector<std::string>{"NULL", ""}));
  EXPECT_EQ(colours, (std::vector<std::string>{QColor(Qt::gray).name().toStdString(), "default"}));
  EXPECT_EQ(refusedStatus.rfind("database is locked", 0), 0u) << refusedStatus;
  EXPECT_EQ(postedStatus, resultStatus);
  EXPECT_EQ(Rows(Database, "SELECT code FROM customers WHERE id = 2"), (std::vector<std::string>{"z"}));
}

namespace {
// A CSV file of 13 rows whose zip codes with leading zeros come only in
// rows 11 to 13, beside dates without a time of day.
std::string LateZipCodes(const std::string& path) {
  std::string text = "id;city;zip;born\n";
  for (int i = 1; i <= 10; ++i)
    text += std::to_string(i) + ";Town " + std::to_string(i) + ";" + std::to_string(10000 + i) + ";1980-01-" +
            (i < 10 ? "0" : "") + std::to_string(i) + "\n";
  text += "11;Boston;02134;1980-01-11\n12;Hoboken;07030;1980-01-12\n13;Holtsville;00501;1980-01-13\n";
  WriteFileText(path, text);
  return path;
}

// The note above the Create Table dialog's columns, empty when hidden.
std::string TypeNotesOf(QWidget& dialog) {
  auto& notes = ChildOf<QLabel>(dialog, "lblTypeNotes");
  return notes.isVisibleTo(&dialog) ? notes.text().toStdString() : std::string();
}
}  // namespace

TEST_F(ProposalWindow, ZipCodesPastTheTenthRowAreProposedAsTextAndDatesWithoutATimeAsDates) {
  // By mouse: the CSV file chosen, Create Table, its columns as proposed.
  const std::string file = LateZipCodes(Work.File("zips.csv"));
  TProposedColumns proposed;
  std::vector<std::string> loaded;
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(ProposeAndLoad(file, "SELECT id, zip, born FROM proposed WHERE id >= 10 ORDER BY id", loaded));
  CreateProposedTableAndRun(proposed);

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(proposed.Names, (std::vector<std::string>{"id", "city", "zip", "born"}));
  EXPECT_EQ(proposed.Types, (std::vector<std::string>{"integer", "varchar(255)", "varchar(255)", "date"}));
  EXPECT_EQ(loaded, (std::vector<std::string>{"10|10010|1980-01-10", "11|02134|1980-01-11", "12|07030|1980-01-12",
                                              "13|00501|1980-01-13"}))
      << ReadFileText(Work.File("run.log"));
}

TEST_F(ProposalWindow, RemarksAmongNumbersAreNamedCodesUnderZeroPaddedFormatsLoadAsShownAndNaCountsAreLogged) {
  // LibreOffice's workbook: "n/a" and "-" load NULL and their count is in
  // the run's log; "TBD" beside two numbers makes a text column, which
  // loads it; zip codes and staff numbers load as the sheet shows them.
  const std::string workbook = std::string(TALLOWIN_TEST_DATA) + "/remarks.xlsx";
  const std::string shown = ReadFileText(std::string(TALLOWIN_TEST_DATA) + "/remarks.shown.csv");
  TProposedColumns proposed;
  std::string notes;
  std::vector<std::string> loaded;
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(
      ProposeAndLoad(workbook, "SELECT id, amount, rate, qty, zip, staff FROM proposed ORDER BY id", loaded));
  User.OnModal(Step([&](QWidget& dialog) {
    notes = TypeNotesOf(dialog);
    CreateProposedTable(dialog, "proposed", proposed);
  }));
  ExecuteAndAcknowledge(User);
  AnswerStart();
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_NE(shown.find("\n1,\"1,234.57\",7.5%,3,01234,000042\n"), std::string::npos) << shown;
  EXPECT_EQ(proposed.Types, (std::vector<std::string>{"integer", "double", "double", "varchar(255)", "varchar(255)",
                                                      "varchar(255)"}));
  EXPECT_EQ(notes, "");
  EXPECT_EQ(loaded, (std::vector<std::string>{"1|1234.5678|0.075|3|01234|000042", "2|<null>|<null>|TBD|02345|000007",
                                              "3|20.25|0.12345|4|90210|123456"}))
      << ::testing::PrintToString(User.Seen);
  const std::string log = ReadFileText(Work.File("run.log"));
  EXPECT_NE(log.find("held a text for no number (NA, N/A, -, --, null) and was read as NULL."), std::string::npos)
      << log;
}

namespace {
// The settings Create Table runs under: the running settings the program
// starts with, config.ini's DecimalSeparator, and that of the session the
// window opened (0: none).
struct TNumberSettings {
  const char* Name;
  const char* Locale;
  char ConfigSeparator;
  char SessionSeparator;
  bool CommaMarksDecimals;  // what reads the texts of two ways
};
void PrintTo(const TNumberSettings& s, std::ostream* os) { *os << s.Name; }
}  // namespace

// Create Table under the running settings the program starts with (C, or
// German ones built for the test), config.ini's and a session's
// DecimalSeparator: a CSV file's number texts are proposed as its load
// reads them. Texts of two ways ("1.011") in a column whose values show no
// decimal mark read by the session's separator, else config.ini's, else
// the running settings' (1.011 under C, 1011 under German settings): a
// fraction column, or a whole-number one; a column whose later value shows
// its mark ("0,5", "1.000.000") reads by that under all of them. Each
// column loads the numbers the proposal read.
class ProposalWindowUnder : public ProposalWindow, public ::testing::WithParamInterface<TNumberSettings> {};

TEST_P(ProposalWindowUnder, NumberTextsAreProposedAsTheLoadReadsThemAndLoadSo) {
  const TNumberSettings& settings = GetParam();
  if (std::string(settings.Locale) != "C") {
    const std::string locales = Work.File("locales");
    std::filesystem::create_directory(locales);
    ASSERT_TRUE(BuildTestLocale(settings.Locale, locales)) << "no " << settings.Locale << " locale can be built here";
    setenv("LOCPATH", locales.c_str(), 1);
    setenv("LC_ALL", (std::string(settings.Locale) + ".UTF-8").c_str(), 1);
  }
  if (settings.ConfigSeparator)
    TIniFile(GetConfigIniPath()).WriteString("DBImport", "DecimalSeparator", std::string(1, settings.ConfigSeparator));
  std::string text = "id;qty;price;amount\n";
  for (int r = 1; r <= 10; ++r) text += Format("%d;%d.%03d;%d,%03d;%d.%03d\n", r, r, r * 11, r, r * 250, r, r * 2);
  text += "11;5;0,5;7\n12;6;7;1.000.000\n";
  const std::string file = Work.File("numbers.csv");
  WriteFileText(file, text);
  const std::string query = "SELECT id, qty, price, amount FROM proposed WHERE id IN (1, 2, 11, 12) ORDER BY id";
  TProposedColumns proposed;
  std::vector<std::string> loaded;
  LogOn(Database);
  if (settings.SessionSeparator) {
    const std::string session = Work.File("numbers.xlf");
    Exec(Database, "CREATE TABLE other (id INTEGER);");
    WriteFileText(session, "[Load]\nConvertType=ExcelToTable\nSourceType=Excel\nDestType=Table\nSourceFile=" + file +
                               "\nSheet=numbers\nHeader=1\nDestTable=other\nLoadType=0\nSaveTo=Database Table\n"
                               "DecimalSeparator=" + std::string(1, settings.SessionSeparator) + "\n");
    OpenSavedSession(session);
    User.OnModal(Step([&](QWidget& wizard) {
      PageOf<TOpenExcelDlg>(wizard).NextButton()->click();
      auto& target = PageOf<TSetTableDlg>(wizard);
      QTest::mouseClick(target.btnNewTable, Qt::LeftButton);  // the dialog is the user's next step
      target.NextButton()->click();
      TOutputDlg& output = RunFromSummary(wizard, Work.File("run.log"));
      loaded = Rows(Database, query);
      output.btnClose->click();
    }));
  } else {
    StartOneFileWizard(User);
    User.OnModal(ProposeAndLoad(file, query, loaded));
  }
  CreateProposedTableAndRun(proposed);

  EXPECT_EQ(Run(), 0);
  unsetenv("LC_ALL");
  unsetenv("LOCPATH");
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(proposed.Names, (std::vector<std::string>{"id", "qty", "price", "amount"}));
  const bool comma = settings.CommaMarksDecimals;
  EXPECT_EQ(proposed.Types, (std::vector<std::string>{"integer", comma ? "integer" : "double", "double", "integer"}));
  EXPECT_EQ(loaded, comma ? (std::vector<std::string>{"1|1011|1.25|1002", "2|2022|2.5|2004", "11|5|0.5|7",
                                                      "12|6|7.0|1000000"})
                          : (std::vector<std::string>{"1|1.011|1.25|1002", "2|2.022|2.5|2004", "11|5.0|0.5|7",
                                                      "12|6.0|7.0|1000000"}))
      << ReadFileText(Work.File("run.log")) << ::testing::PrintToString(User.Seen);
}

INSTANTIATE_TEST_SUITE_P(Settings, ProposalWindowUnder,
                         ::testing::Values(TNumberSettings{"C", "C", 0, 0, false},
                                           TNumberSettings{"German", "de_DE", 0, 0, true},
                                           TNumberSettings{"GermanWithConfigIniPoint", "de_DE", '.', 0, false},
                                           TNumberSettings{"CWithTheSessionsComma", "C", 0, ',', true},
                                           TNumberSettings{"GermanWithTheSessionsPointOverConfigIni", "de_DE", ',',
                                                           '.', false}),
                         [](const ::testing::TestParamInfo<TNumberSettings>& info) { return std::string(info.param.Name); });

TEST_F(ProposalWindow, TheOneDateWithATimeInRow1900MakesADateTimeColumnAndKeepsItsTime) {
  // openpyxl's 2,000 rows.
  const std::string workbook = std::string(TALLOWIN_TEST_DATA) + "/longrows.xlsx";
  const std::string shown = ReadFileText(std::string(TALLOWIN_TEST_DATA) + "/longrows.shown.csv");
  TProposedColumns proposed;
  std::vector<std::string> loaded;
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(
      ProposeAndLoad(workbook, "SELECT id, day, zip FROM proposed WHERE id IN (1, 1899) ORDER BY id", loaded));
  CreateProposedTableAndRun(proposed, true);  // the TBD row is refused

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_NE(shown.find("\n1899,2024-01-01 13:45:10,02899,"), std::string::npos);
  EXPECT_EQ(proposed.Types,
            (std::vector<std::string>{"integer", "datetime", "varchar(255)", "integer", "double"}));
  EXPECT_EQ(loaded, (std::vector<std::string>{"1|2020-01-02 00:00:00|01001", "1899|2024-01-01 13:45:10|02899"}))
      << ::testing::PrintToString(User.Seen);
}

// Gnumeric's sheet of 101 rows, as the CSV file it was made from and as
// xlsx: Create Table keeps the quantities numeric beside their one "TBD",
// which the dialog names and the run refuses; sizes (38, 40, M, 42, XL),
// house numbers (12, 12a), references (1001, A-17) and grades (1, 2, A, 3)
// are proposed as text, and every one of their rows loads as the sheet
// shows it.
class ProposalWindowColumns : public ProposalWindow, public ::testing::WithParamInterface<std::string> {};

TEST_P(ProposalWindowColumns, NumbersKeepAFewRemarksAndOtherTextsAmongNumbersMakeTextColumnsThatLoadEveryRow) {
  const std::string file = std::string(TALLOWIN_TEST_DATA) + "/columns." + GetParam();
  const TRows shown = ReadShownCsv(std::string(TALLOWIN_TEST_DATA) + "/columns.shown.csv");
  TProposedColumns proposed;
  std::string notes;
  std::vector<std::string> loaded;
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(ProposeAndLoad(
      file, "SELECT id, qty, size, house, ref, grade FROM proposed WHERE id <= 7 OR id BETWEEN 49 AND 51 ORDER BY id",
      loaded));
  User.OnModal(Step([&](QWidget& dialog) {
    notes = TypeNotesOf(dialog);
    CreateProposedTable(dialog, "proposed", proposed);
  }));
  ExecuteAndAcknowledge(User);
  AnswerStart();
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });  // the TBD row was refused
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(proposed.Names, (std::vector<std::string>{"id", "qty", "size", "house", "ref", "grade"}));
  EXPECT_EQ(proposed.Types, (std::vector<std::string>{"integer", "integer", "varchar(255)", "varchar(255)",
                                                      "varchar(255)", "varchar(255)"}));
  EXPECT_EQ(notes, "qty: 1 text among numbers, \"TBD\" in row 51: its row will be refused; choose a text type to "
                   "keep it");
  // The sheet's rows as shown; row 50 (the TBD) refused.
  std::vector<std::string> expected;
  for (int r : {1, 2, 3, 4, 5, 6, 7, 49, 51}) expected.push_back(JoinStrings(shown.at(static_cast<size_t>(r)), "|"));
  ASSERT_EQ(shown.at(50).at(1), "TBD");
  EXPECT_EQ(expected.at(2), "3|3|M|7|1002|A");
  EXPECT_EQ(loaded, expected) << ReadFileText(Work.File("run.log"));
}

INSTANTIATE_TEST_SUITE_P(Sources, ProposalWindowColumns, ::testing::Values("csv", "xlsx"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST_F(ProposalWindow, TheDateFormatOfACsvColumnWhoseRow11TellsDayFromMonthIsProposedFromEveryRowAndLoadsSo) {
  // The first ten dates read both ways (02/06/2024); row 11 (03/18/2024)
  // puts the month first. Create Table reads every row, so the map proposes
  // mm/dd/yyyy instead of asking, and every row loads by it.
  const std::string file = Work.File("days.csv");
  std::string text = "id;day\n";
  for (int r = 1; r <= 10; ++r) text += Format("%d;%02d/06/2024\n", r, r);
  text += "11;03/18/2024\n12;07/07/2024\n";
  WriteFileText(file, text);
  TProposedColumns proposed;
  std::string format;
  std::vector<std::string> loaded;
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(
      ProposeAndLoad(file, "SELECT id, day FROM proposed WHERE id IN (1, 2, 11, 12) ORDER BY id", loaded, &format));
  CreateProposedTableAndRun(proposed);

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(proposed.Types, (std::vector<std::string>{"integer", "date"}));
  EXPECT_EQ(format, "mm/dd/yyyy");
  EXPECT_EQ(loaded, (std::vector<std::string>{"1|2024-01-06", "2|2024-02-06", "11|2024-03-18", "12|2024-07-07"}))
      << ReadFileText(Work.File("run.log")) << ::testing::PrintToString(User.Seen);
}

TEST_F(ProgramWindowPostgres, ZipCodesPastTheTenthRowAreProposedAsTextAndLoadWithTheirZeros) {
  const std::string file = LateZipCodes(Work.File("zips.csv"));
  TProposedColumns proposed;
  std::string format;
  ProposeAndLoad(file, proposed, format);

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(proposed.Types, (std::vector<std::string>{"integer", "varchar(255)", "varchar(255)", "date"}));
  EXPECT_EQ(ServerRows("SELECT id::text, zip, born::text FROM " + Table + " WHERE id >= 11 ORDER BY id"),
            (std::vector<std::string>{"11|02134|1980-01-11", "12|07030|1980-01-12", "13|00501|1980-01-13"}))
      << ReadFileText(Work.File("run.log"));
}

TEST_F(ProgramWindowPostgres, TheOneDateWithATimeInRow1900MakesATimestampColumnAndKeepsItsTime) {
  // openpyxl's 2,000 rows: the first rows' date cells show no time of day,
  // yet the Date Format proposed once every row was read writes one, or
  // the server would read the time-less text it makes of row 1900.
  const std::string workbook = std::string(TALLOWIN_TEST_DATA) + "/longrows.xlsx";
  TProposedColumns proposed;
  std::string format;
  ProposeAndLoad(workbook, proposed, format, true);  // the TBD row is refused

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(format, "YYYY-MM-DD HH24:MI:SS");
  EXPECT_EQ(proposed.Types, (std::vector<std::string>{"integer", "timestamp", "varchar(255)", "integer", "numeric"}));
  EXPECT_EQ(ServerRows("SELECT id::text, day::text, zip FROM " + Table + " WHERE id IN (1, 1899) ORDER BY id"),
            (std::vector<std::string>{"1|2020-01-02 00:00:00|01001", "1899|2024-01-01 13:45:10|02899"}))
      << ReadFileText(Work.File("run.log"));
}

// A CSV date with a time of day past the tenth row, written with its
// seconds and without them.
struct TLateStamp {
  const char* Name;
  const char* Tag;     // ends the table's name
  const char* Time;    // as row 11 writes it
  const char* Format;  // the Date Format proposed
  const char* Loaded;  // the time the server holds
};
void PrintTo(const TLateStamp& s, std::ostream* os) { *os << s.Name; }
class ProgramWindowPostgresLateStamp : public ProgramWindowPostgres,
                                       public ::testing::WithParamInterface<TLateStamp> {
protected:
  ProgramWindowPostgresLateStamp() { TableSuffix = std::string("_") + GetParam().Tag; }
};

TEST_P(ProgramWindowPostgresLateStamp, ACsvDateWithATimePastTheTenthRowMakesATimestampColumnAndKeepsItsTime) {
  // The first ten dates have no time of day; the Date Format proposed once
  // every row was read reads the time of row 11 too.
  const TLateStamp& stamp = GetParam();
  const std::string file = Work.File("stamps.csv");
  std::string text = "id;stamp\n";
  for (int i = 1; i <= 10; ++i) text += std::to_string(i) + ";2024-03-" + (i < 10 ? "0" : "") + std::to_string(i) + "\n";
  text += std::string("11;2024-03-11 ") + stamp.Time + "\n";
  WriteFileText(file, text);
  TProposedColumns proposed;
  std::string format;
  ProposeAndLoad(file, proposed, format);

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(format, stamp.Format);
  EXPECT_EQ(proposed.Types, (std::vector<std::string>{"integer", "timestamp"}));
  EXPECT_EQ(ServerRows("SELECT id::text, stamp::text FROM " + Table + " WHERE id >= 10 ORDER BY id"),
            (std::vector<std::string>{"10|2024-03-10 00:00:00", std::string("11|2024-03-11 ") + stamp.Loaded}))
      << ReadFileText(Work.File("run.log"));
}

INSTANTIATE_TEST_SUITE_P(
    Times, ProgramWindowPostgresLateStamp,
    ::testing::Values(TLateStamp{"WithSeconds", "ss", "13:45:10", "YYYY-MM-DD HH24:MI:SS", "13:45:10"},
                      TLateStamp{"WithoutSeconds", "mi", "13:45", "YYYY-MM-DD HH24:MI", "13:45:00"}),
    [](const ::testing::TestParamInfo<TLateStamp>& info) { return std::string(info.param.Name); });

TEST_F(ProgramWindowPostgres, ADateWithATimePastTheTenthRowKeepsItsTimeInATableThatIsThereAlsoFromTheSavedSession) {
  // A table that is there: no Create Table, so the map's Date Formats come
  // from the first ten rows, which hold no time of day. The server still
  // gets the time of row 11 into the timestamp field and its day into the
  // date field, in the window's run and in the command line's run of the
  // session the window saved; a day-first text is refused with its row.
  const std::string file = Work.File("stamps.csv"), session = Work.File("stamps.xlf");
  std::string text = "id;ts;d\n";
  for (int i = 1; i <= 10; ++i) text += Format("%d;2024-03-%02d;2024-03-%02d\n", i, i, i);
  text += "11;2024-03-11 13:45:10;2024-03-11 13:45:10\n12;25.03.2024;2024-03-12\n";
  WriteFileText(file, text);
  Server.Connection.ExecSQL("CREATE TABLE " + Table + " (id integer PRIMARY KEY, ts timestamp, d date)");
  const std::string select = "SELECT id::text, ts::text, d::text FROM " + Table + " WHERE id >= 10 ORDER BY id";
  const std::vector<std::string> stamps = {"10|2024-03-10 00:00:00|2024-03-10", "11|2024-03-11 13:45:10|2024-03-11"};
  std::vector<std::string> formats, loaded;
  LogOnServer();
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    auto& target = ChooseSourceAndTable(wizard, file, Table);
    for (int r = 2; r <= 3; ++r) formats.push_back(target.grdFieldMap->Cell(TSetTableDlg::ColDateFormat, r));
    target.NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("window.log"));
    loaded = ServerRows(select);
    output.btnSaveConfig->click();  // the save dialog is the user's next step
    output.btnClose->click();
  }));
  AnswerStart();
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });  // a row was refused
  User.OnModal([session](QWidget& save) {
    ChildOf<TFileNameEdit>(save, "edtSessionFile").SetFileName(session);
    ChildOf<QPushButton>(save, "BtnSave").click();
  });

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(formats, (std::vector<std::string>{"YYYY-MM-DD", "YYYY-MM-DD"}));
  EXPECT_EQ(loaded, stamps) << ReadFileText(Work.File("window.log")) << ::testing::PrintToString(User.Seen);
  EXPECT_NE(ReadFileText(Work.File("window.log")).find("'25.03.2024' is not a date of the format YYYY-MM-DD of the "
                                                       "field ts."),
            std::string::npos)
      << ReadFileText(Work.File("window.log"));

  Server.Connection.ExecSQL("DELETE FROM " + Table);
  TempDir home("tallowin-ui-home");
  TRunResult run = RunTallowin({"session=" + session, "dest_dbtype=PostgreSQL", "server=" + PgSetting("host"),
                                "port=" + PgSetting("port"), "database=" + PgSetting("dbname"),
                                "username=" + PgSetting("user"), "password=" + PgSetting("password"),
                                "logfile=" + Work.File("cli.log")},
                               home.Path(), {"LC_ALL=C"});
  EXPECT_EQ(run.ExitStatus, 2) << run.Err << ReadFileText(Work.File("cli.log"));
  EXPECT_EQ(ServerRows(select), stamps) << ReadFileText(session);
}

TEST_F(ProgramWindow, ASessionsDateFormatTheTargetWouldReadOtherwiseIsRefusedAtNextAndTheSpellingItNamesLoads) {
  // A session written by hand whose Date Format gives mm for the minutes:
  // opened in the window, Next on the target page says so before anything
  // runs, naming the spelling that reads the dates, and stays; with that
  // spelling chosen the dates load as written (the day-first text is still
  // refused with its row). The same session on the command line fails
  // before any row, saying the same.
  const std::string file = Work.File("stamps.csv"), session = Work.File("stamps.xlf");
  WriteFileText(file, "id;ts\n1;2024-03-01\n2;2024-03-02 13:45:10\n3;25.03.2024\n");
  WriteFileText(session, "[Load]\nConvertType=ExcelToTable\nSourceType=Excel\nDestType=Table\nSourceFile=" + file +
                             "\nSheet=stamps\nHeader=1\nDestTable=stamps\nLoadType=0\nSaveTo=Database Table\n"
                             "DestFields=id***|ts**yyyy-mm-dd hh:mm:ss*\n");
  Exec(Database, "CREATE TABLE stamps (id INTEGER, ts TIMESTAMP);");
  const std::string select = "SELECT id, ts FROM stamps ORDER BY id";
  const std::string reason = "The Date Format \"yyyy-mm-dd hh:mm:ss\" of the field \"ts\": the month is given twice "
                             "(\"mm\" and \"mm\"), so its dates would be read otherwise. Write it "
                             "\"yyyy-mm-dd hh24:mi:ss\", which reads them.";
  std::string keptOn;
  std::vector<std::string> loaded;
  LogOn(Database);
  OpenSavedSession(session);
  User.OnModal(Step([&](QWidget& wizard) {
    PageOf<TOpenExcelDlg>(wizard).NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    target.NextButton()->click();  // the refusal is the user's next step
    keptOn = WizardPage(wizard);
    target.grdFieldMap->ChooseCell(TSetTableDlg::ColDateFormat, 2, "yyyy-mm-dd hh24:mi:ss");
    target.NextButton()->click();
    RunFromSummary(wizard, Work.File("window.log")).btnClose->click();
    loaded = Rows(Database, select);
  }));
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });  // the refusal
  AnswerStart();
  User.OnModal([](QWidget& message) { Answer(message, QMessageBox::Ok); });  // a row was refused
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the changed session?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_TRUE(Has(User.Seen, "Tallowin: " + reason)) << ::testing::PrintToString(User.Seen);
  EXPECT_EQ(keptOn, "Set Target");
  EXPECT_EQ(loaded, (std::vector<std::string>{"1|2024-03-01 00:00:00", "2|2024-03-02 13:45:10"}))
      << ReadFileText(Work.File("window.log"));

  Exec(Database, "DELETE FROM stamps;");
  TRunResult run = RunOnCommandLine(session, Work.File("cli.log"));
  EXPECT_EQ(run.ExitStatus, 1) << run.Err << ReadFileText(Work.File("cli.log"));
  EXPECT_EQ(Rows(Database, select), std::vector<std::string>{});
  EXPECT_NE(run.Err.find("the date format \"yyyy-mm-dd hh:mm:ss\": the month is given twice"), std::string::npos)
      << run.Err;
}

TEST_F(ProgramWindow, BackToANewSourceProposesItsOwnDateFormats) {
  // The first file's dates are day first; back on the source page another
  // file of year-first dates is chosen: its own format is proposed, as a
  // new wizard proposes it, and every row loads.
  const std::string first = Work.File("first.csv"), second = Work.File("second.csv");
  WriteFileText(first, "id;born\n1;25.03.1980\n2;26.03.1980\n");
  WriteFileText(second, "id;born\n1;1980-01-02\n2;1980-01-03\n");
  Exec(Database, "CREATE TABLE births (id INTEGER, born DATE);");
  std::string before, after;
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    auto& target = ChooseSourceAndTable(wizard, first, "births");
    before = target.grdFieldMap->Cell(TSetTableDlg::ColDateFormat, 2);
    QTest::mouseClick(target.BackButton(), Qt::LeftButton);
    auto& source = PageOf<TOpenExcelDlg>(wizard);
    source.edtDataFile->SetFileName(second);
    QTest::mouseClick(source.NextButton(), Qt::LeftButton);
    after = target.grdFieldMap->Cell(TSetTableDlg::ColDateFormat, 2);
    target.NextButton()->click();
    RunFromSummary(wizard, Work.File("run.log")).btnClose->click();
  }));
  AnswerStart();
  User.OnModal([](QWidget& question) { Answer(question, QMessageBox::No); });  // save the new session?

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(before, "dd.mm.yyyy");
  EXPECT_EQ(after, "yyyy-mm-dd");
  EXPECT_EQ(Rows(Database, "SELECT id, born FROM births ORDER BY id"),
            (std::vector<std::string>{"1|1980-01-02", "2|1980-01-03"}))
      << ReadFileText(Work.File("run.log"));
}

namespace {
// Acts on the progress window of Create Table's read of every row once it
// shows, from the first events the read handles: the act is queued before
// the click that starts the read, and queued again until the window is
// there.
void OnProposalProgress(std::function<void(QProgressDialog&)> act, std::string& failure, int tries = 100) {
  QMetaObject::invokeMethod(
      qApp,
      [act, &failure, tries] {
        for (QWidget* window : QApplication::topLevelWidgets())
          if (auto* progress = qobject_cast<QProgressDialog*>(window);
              progress && progress->objectName() == "ProposalProgress" && progress->isVisible())
            return act(*progress);
        if (tries > 0)
          OnProposalProgress(act, failure, tries - 1);
        else
          failure = "no progress window of the read";
      },
      Qt::QueuedConnection);
}
}  // namespace

TEST_F(ProposalWindow, ALongReadForTheTypesShowsItsProgressAndItsCancelCreatesNothing) {
  // openpyxl's 2,000 rows: the read shows its window past its first
  // thousand rows; Cancel there ends it without the Create Table dialog,
  // and Create Table again proposes and creates the table.
  const std::string workbook = std::string(TALLOWIN_TEST_DATA) + "/longrows.xlsx";
  std::string label, progressFailure, tablesAfterCancel = "?";
  int value = -1, maximum = -1;
  bool progressLeft = true;
  TProposedColumns proposed;
  std::vector<std::string> loaded;
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    auto& source = PageOf<TOpenExcelDlg>(wizard);
    source.edtDataFile->SetFileName(workbook);
    source.NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    OnProposalProgress(
        [&](QProgressDialog& progress) {
          label = progress.labelText().toStdString();
          value = progress.value();
          maximum = progress.maximum();
          QTest::mouseClick(progress.findChild<QPushButton*>(), Qt::LeftButton);
        },
        progressFailure);
    QTest::mouseClick(target.btnNewTable, Qt::LeftButton);
    progressLeft = false;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == "ProposalProgress") progressLeft = true;
    tablesAfterCancel = JoinStrings(Rows(Database, "SELECT name FROM sqlite_master WHERE name = 'proposed'"), ",");
    // Again, read through: the Create Table dialog is the user's next step.
    QTest::mouseClick(target.btnNewTable, Qt::LeftButton);
    target.NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("run.log"));
    loaded = Rows(Database, "SELECT count(*) FROM proposed");
    output.btnClose->click();
  }));
  CreateProposedTableAndRun(proposed, true);  // the TBD row is refused

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(progressFailure, "");
  EXPECT_EQ(label, "Reading every row of longrows.xlsx to propose the column types...");
  EXPECT_EQ(value, 1000);
  EXPECT_EQ(maximum, 1999);
  EXPECT_FALSE(progressLeft);
  EXPECT_EQ(tablesAfterCancel, "");
  EXPECT_EQ(std::count(User.Seen.begin(), User.Seen.end(), "Create Table"), 1) << ::testing::PrintToString(User.Seen);
  EXPECT_EQ(proposed.Types, (std::vector<std::string>{"integer", "datetime", "varchar(255)", "integer", "double"}));
  EXPECT_EQ(loaded, (std::vector<std::string>{"1998"}));
}

TEST_F(ProposalWindow, ASheetOfTextsWithoutAHeaderNamesItsFieldsByPlaceAndLoadsRow1AsThePreviewShows) {
  // LibreOffice's sheet of texts: "Fieldname in Header" stays unticked, so
  // the map and Create Table name the columns by their places and row 1 is
  // loaded.
  const std::string workbook = std::string(TALLOWIN_TEST_DATA) + "/headers.xlsx";
  TProposedColumns proposed;
  std::vector<std::string> sources, loaded;
  LogOn(Database);
  StartOneFileWizard(User);
  User.OnModal(Step([&](QWidget& wizard) {
    auto& source = PageOf<TOpenExcelDlg>(wizard);
    source.edtDataFile->SetFileName(workbook);
    source.cbbSheet->setCurrentText("Texts");
    if (source.chkHeader->isChecked()) throw std::runtime_error("a header was guessed over texts only");
    source.NextButton()->click();
    auto& target = PageOf<TSetTableDlg>(wizard);
    for (int r = 1; r <= target.grdFieldMap->RowCount(); ++r)
      sources.push_back(target.grdFieldMap->Cell(TSetTableDlg::ColSource, r));
    QTest::mouseClick(target.btnNewTable, Qt::LeftButton);
    target.NextButton()->click();
    TOutputDlg& output = RunFromSummary(wizard, Work.File("run.log"));
    loaded = Rows(Database, "SELECT * FROM proposed");
    output.btnClose->click();
  }));
  CreateProposedTableAndRun(proposed);

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Failure, "");
  EXPECT_EQ(sources, (std::vector<std::string>{"Column 1", "Column 2"}));
  EXPECT_EQ(proposed.Names, (std::vector<std::string>{"Column_1", "Column_2"}));
  EXPECT_EQ(loaded, (std::vector<std::string>{"Oslo|Norway", "Lyon|France", "Graz|Austria"}))
      << ReadFileText(Work.File("run.log"));
}
