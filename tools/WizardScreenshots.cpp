// Starts the program as a user does (the start-up main runs), logs on to an
// SQLite database of its own, walks the 1-file-to-1-table wizard over
// examples/customers.xlsx from the start-task dialog and writes a PNG of each
// window on the way and of each page; then the other areas' pictures:
//   tallowin-screenshots <examples folder> <output folder>
#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Screenshots.h"
#include "Tallowin.h"
#include "app/AppGlobals.h"
#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "dac/DacConnection.h"
#include "db/DBObjectFactory.h"
#include "ui/ClickLabel.h"
#include "ui/ConvertWizard.h"
#include "ui/FileNameEdit.h"
#include "ui/MainForm.h"
#include "ui/OpenExcelDlg.h"
#include "ui/OutputDlg.h"
#include "ui/ProgramUser.h"
#include "ui/SqlEditor.h"
#include "ui/SqlForm.h"
#include "ui/SummaryDlg.h"
#include "ui/WizardDlg.h"

namespace fs = std::filesystem;

namespace {
std::map<std::string, TScreenshotFunction>& Registered() {
  static std::map<std::string, TScreenshotFunction> functions;
  return functions;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TWizardPage& CurrentPage(QWidget& wizard) {
  auto* page = dynamic_cast<TWizardPage*>(dynamic_cast<TWizardDialog&>(wizard).Stack()->currentWidget());
  if (!page) throw std::runtime_error("the wizard shows no page");
  return *page;
}

// The pages of the 1-to-1 load, each pictured, into the demo database; the
// run page asks "Start Converting?" and at Close "Save changed session now?".
void WalkWizard(QWidget& wizard, const fs::path& examples, const fs::path& out) {
  auto* open = dynamic_cast<TOpenExcelDlg*>(&CurrentPage(wizard));
  if (!open) throw std::runtime_error("the wizard did not start on the workbook page");
  open->edtDataFile->SetFileName((examples / "customers.xlsx").string());
  SaveScreenshot(wizard, out, "1-Open-Source");
  open->NextButton()->click();
  SaveScreenshot(wizard, out, "2-Set-Target");
  CurrentPage(wizard).NextButton()->click();
  auto* summary = dynamic_cast<TSummaryDlg*>(&CurrentPage(wizard));
  if (!summary) throw std::runtime_error("the target page did not pass");
  summary->edtLogFile->SetFileName((out / "run.log").string());
  SaveScreenshot(wizard, out, "3-Summary");
  summary->NextButton()->click();
  auto* output = dynamic_cast<TOutputDlg*>(&CurrentPage(wizard));
  if (!output) throw std::runtime_error("the summary page did not pass");
  if (!QTest::qWaitFor([&] { return !output->IsArmed() && !output->IsRunning(); }, 60000))
    throw std::runtime_error("the load did not end");
  SaveScreenshot(wizard, out, "4-Convert-Data");
  output->btnClose->click();
}

// The window after the load: the tree open, the loaded rows in a query tab.
void ShootMainWindow(TMainForm& window, const fs::path& out) {
  window.tvDB->expandAll();
  window.actQuery->trigger();
  auto* query = window.pgcChild->currentWidget() ? window.pgcChild->currentWidget()->findChild<TSqlForm*>() : nullptr;
  if (!query) throw std::runtime_error("no query window");
  query->Editor()->SetText("SELECT id, code, name, city, amount\n  FROM customers\n ORDER BY id");
  query->Run();
  SaveScreenshot(window, out, "main-window");
}
}  // namespace

bool RegisterScreenshots(const char* name, TScreenshotFunction function) {
  Registered()[name] = function;
  return true;
}

void SaveScreenshot(QWidget& widget, const fs::path& out, const std::string& name) {
  QTest::qWait(200);
  std::string file_name = name + ".png";
  for (char& c : file_name)
    if (c == ' ') c = '-';
  fs::path file = out / file_name;
  if (!widget.grab().save(QString::fromStdString(file.string()))) throw std::runtime_error("cannot write " + file.string());
  std::printf("%s\n", file.string().c_str());
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <examples folder> <output folder>\n", argv[0]);
    return 2;
  }
  fs::path examples = fs::absolute(argv[1]);
  fs::path out = fs::absolute(argv[2]);
  fs::remove_all(out);
  fs::create_directories(out / "home");
  setenv("TALLOWIN_HOME", (out / "home").c_str(), 1);
  const fs::path database = out / "demo.db";
  try {
    // The demo database as a user has it: the sample tables created.
    TDBObjectFactory db("SQLite");
    db.GetConnection()->SetDatabase(database.string());
    db.GetConnection()->Connect();
    std::string script = ReadText(examples / "create-tables.sql");
    for (size_t start = 0, end; (end = script.find(';', start)) != std::string::npos; start = end + 1)
      db.GetConnection()->ExecSQL(script.substr(start, end - start));
    WriteAppSetting("NotNotifyUpdate", "True");  // no update check over the network
    TIniFile(GetConfigIniPath()).WriteString("DBImport", "TargetDBType", "SQLite");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tallowin-screenshots: %s\n", e.what());
    return 1;
  }

  TProgramUser user(600000);
  std::string failure;
  // A walk that goes wrong ends the program.
  auto step = [&failure](std::function<void(QWidget&)> act) {
    return [act, &failure](QWidget& window) {
      try {
        act(window);
      } catch (const std::exception& e) {
        failure = e.what();
        TProgramUser::Abandon();
      }
    };
  };
  user.OnModal(step([&](QWidget& logon) {
    ChildOf<TFileNameEdit>(logon, "edtDatabaseFile").SetFileName(database.string());
    SaveScreenshot(logon, out, "main-logon");
    ChildOf<QPushButton>(logon, "btnConnect").click();
  }));
  user.OnModal(step([&](QWidget& start) {
    SaveScreenshot(start, out, "main-start-task");
    emit ChildOf<TClickLabel>(start, "lblWizardImportFile").clicked();
  }));
  user.OnModal(step([&](QWidget& source) {
    SaveScreenshot(source, out, "main-select-source");
    ChildOf<QPushButton>(source, "btnNext").click();
  }));
  user.OnModal(step([&](QWidget& wizard) { WalkWizard(wizard, examples, out); }));
  user.OnModal(step([&](QWidget& question) {
    SaveScreenshot(question, out, "4-Convert-Data-question");
    Answer(question, QMessageBox::Ok);
  }));
  user.OnModal(step([&](QWidget& question) { Answer(question, QMessageBox::No); }));
  user.OnMain(step([&](QWidget& main) {
    auto& window = dynamic_cast<TMainForm&>(main);
    ShootMainWindow(window, out);
    // The other areas' pictures drive their dialogs themselves.
    user.Pause(true);
    TScreenshotContext context{examples, out, DestDBObjectFactory(), &window};
    for (const auto& [name, function] : Registered()) function(context);
    user.Pause(false);
  }));
  user.Install();

  char name[] = "tallowin";
  char* programArgs[] = {name, nullptr};
  int status = TallowinMain(1, programArgs);
  for (const std::string& seen : user.Seen) std::printf("seen: %s\n", seen.c_str());
  if (!failure.empty()) std::fprintf(stderr, "tallowin-screenshots: %s\n", failure.c_str());
  if (user.TimedOut) std::fprintf(stderr, "tallowin-screenshots: the walk did not end\n");
  return failure.empty() && !user.TimedOut && status == 0 ? 0 : 1;
}
