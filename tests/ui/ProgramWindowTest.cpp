// The window as the program starts it: the start-up that main runs, with a
// user played by a driver that answers each window as it comes up. Nothing
// here registers parts of the window itself.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QStackedWidget>

#include <cstdlib>

#include <sqlite3.h>

#include "Tallowin.h"
#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "app/SysUtils.h"
#include "ui/ClickLabel.h"
#include "ui/ConvertWizard.h"
#include "ui/FileNameEdit.h"
#include "ui/MainForm.h"
#include "ui/OpenExcelDlg.h"
#include "ui/ServerLogonForm.h"
#include "support/TempDir.h"
#include "ui/ProgramUser.h"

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
    EXPECT_FALSE(User.TimedOut);
    return status;
  }
  void LogOn(const std::string& database) {
    User.OnModal([database](QWidget& logon) {
      ChildOf<TFileNameEdit>(logon, "edtDatabaseFile").SetFileName(database);
      ChildOf<QPushButton>(logon, "btnConnect").click();
    });
  }

  TempDir Work{"tallowin-program-window"};
  const std::string Database = Work.File("target.db");
  const std::string Workbook = std::string(TALLOWIN_EXAMPLES) + "/customers.xlsx";
  TProgramUser User;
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
  EXPECT_NE(User.Seen[1].find("Check the server, the database, the user name and the password"), std::string::npos)
      << User.Seen[1];
  EXPECT_EQ(User.Seen[2], "Start a task - Tallowin");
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
