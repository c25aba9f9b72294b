// The batch-file dialog: the names it proposes, its checks, and the task
// scheduler started with one argument only when it is installed.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>

#include "app/FileUtils.h"
#include "app/SysUtils.h"
#include "db/LogonBatchOptions.h"
#include "db/ServerDBLogonOption.h"
#include "engine/BatchOptions.h"
#include "ui/FileNameEdit.h"
#include "ui/LogonBatchFileCreator.h"
#include "ui/ModalDriver.h"
#include "ui/SimpleBatchFileCreateDlg.h"
#include "ui/UiTestSupport.h"

namespace fs = std::filesystem;

namespace {
// Each test gets a UI environment on an SQLite target and a dialog whose options name /bin/true as
// the program.
class BatchDialog : public ::testing::Test {
protected:
  TUiEnvironment Env{DacTargetNamed("SQLite")};
  TSimpleBatchFileCreateDlg Dialog;
  // The folder name holds a space, $(...) and quotes, so any script line that leaves it unquoted
  // would break or expand it.
  std::string Folder = Env.Folder.File("a $(b) 'c' dir");

  BatchDialog() {
    fs::create_directories(Folder);
    auto options = std::make_unique<TBatchOptions>();
    options->ProgramFile = "/bin/true";
    Dialog.SetOptions(std::move(options));
  }
  // A scheduler of the test's own that writes its arguments and ends with the code.
  std::string FakeScheduler(int exitCode) {
    std::string bin = Env.Folder.File("bin");
    fs::create_directories(bin);
    std::string program = bin + "/Tickmoor";
    // The script prints each argument on its own line into scheduled.txt, so the test can see how
    // many arguments arrived and what they were.
    SaveFileText(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " +
                              ShellQuote(Env.Folder.File("scheduled.txt")) + "\nexit " + IntToStr(exitCode) + "\n");
    // owner_all makes the script executable for the test user, which a PATH lookup needs in order
    // to run it.
    fs::permissions(program, fs::perms::owner_all);
    return bin;
  }
};

// PATH for the scope.
class TPathScope {
public:
  // An unset PATH is saved as empty, so the destructor leaves PATH set but empty rather than
  // unset.
  explicit TPathScope(const std::string& path) : FOld(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", path.c_str(), 1);
  }
  ~TPathScope() { setenv("PATH", FOld.c_str(), 1); }

private:
  std::string FOld;
};
}  // namespace

TEST_F(BatchDialog, TheNamesComeFromTheSessionFile) {
  EXPECT_EQ(Dialog.windowTitle(), "Create Batch File");
  EXPECT_EQ(Dialog.LblBatchFile->text(), "Batch File");
  EXPECT_EQ(Dialog.BtnScheduleTask->text(), "Create && Schedule Task");
  EXPECT_FALSE(Dialog.BtnScheduleTask->isHidden());
  // The log and batch names replace only the last extension of the session file; the '.xlf.d'
  // folder part is left as it is.
  Dialog.SetSessionFile("/d/a.xlf.d/b.xlf");
  EXPECT_EQ(Dialog.edtLogFile->FileName(), "/d/a.xlf.d/b.log");
  EXPECT_EQ(Dialog.edtBatchFile->FileName(), "/d/a.xlf.d/b.sh");
  EXPECT_EQ(Dialog.edtSessionFile->Filter(), "Session File (*.xlf)|*.xlf");
  EXPECT_EQ(Dialog.edtBatchFile->Filter(), "Batch File (*.sh)|*.sh");
  EXPECT_EQ(Dialog.edtLogFile->InitialDir(), "/d/a.xlf.d");
  // The names are chosen in the file dialog, not typed.
  EXPECT_TRUE(Dialog.edtLogFile->Edit()->isReadOnly());
  EXPECT_TRUE(Dialog.edtLogFile->BrowseButton()->isEnabled());
}

TEST_F(BatchDialog, TheTaskKindNamesTheFileAndTheParameter) {
  Dialog.SetKind("TASK");
  EXPECT_EQ(Dialog.lblSessionFile->text(), "Task File");
  EXPECT_EQ(Dialog.Options()->Kind, "task");
  Dialog.SetSessionFile(Folder + "/nightly.xlt");
  // OK shows the written script in a viewer; the viewer is closed as soon as it appears, so the
  // click returns.
  CloseWhenShown("TextViewerForm");
  Dialog.BtnOK->click();
  // The session path is passed as a task= parameter, shell-quoted because the folder name holds
  // special characters.
  EXPECT_NE(LoadFileText(Folder + "/nightly.sh").find(" task=" + ShellQuote(Folder + "/nightly.xlt")),
            std::string::npos);
}

TEST_F(BatchDialog, AMissingNameIsReportedAndNothingWritten) {
  Dialog.SetSessionFile(Folder + "/s.xlf");
  Dialog.edtLogFile->SetFileName("");
  Dialog.BtnOK->click();
  EXPECT_EQ(Env.Prompter.Messages(), (std::vector<std::string>{"Please enter log file name."}));
  // The missing log name stops the dialog before any script is written.
  EXPECT_FALSE(fs::exists(Folder + "/s.sh"));
  EXPECT_FALSE(Dialog.Result());
}

TEST_F(BatchDialog, OKWritesTheScriptAndShowsIt) {
  Dialog.SetSessionFile(Folder + "/s.xlf");
  std::string shown;
  WhenShown("TextViewerForm", [&](QWidget* viewer) {
    shown = viewer->windowTitle().toStdString();
    viewer->close();
  });
  Dialog.BtnOK->click();
  EXPECT_TRUE(Dialog.Result());
  EXPECT_EQ(Env.Prompter.Messages().back(), "File " + Folder + "/s.sh Created.");
  EXPECT_NE(shown.find("s.sh"), std::string::npos) << shown;
}

TEST_F(BatchDialog, TheSchedulerGetsTheBatchFileAsOneArgument) {
  Dialog.SetSessionFile(Folder + "/s.xlf");
  {
    // The fake scheduler comes first on PATH, and the scope restores PATH before the checks.
    TPathScope path(FakeScheduler(0) + ":/usr/bin:/bin");
    Dialog.BtnScheduleTask->click();
  }
  EXPECT_TRUE(Dialog.Result());
  EXPECT_TRUE(fs::exists(Folder + "/s.sh"));
  // A single line proves the batch path reached the scheduler as one argument despite the spaces
  // in the folder name.
  EXPECT_EQ(LoadFileText(Env.Folder.File("scheduled.txt")), "application=" + Folder + "/s.sh\n");
  {
    TPathScope path(FakeScheduler(3) + ":/usr/bin:/bin");
    Dialog.BtnScheduleTask->click();
  }
  // A nonzero exit code from the scheduler makes the dialog's result false.
  EXPECT_FALSE(Dialog.Result());
}

TEST_F(BatchDialog, WithoutTheSchedulerTheActionSaysSo) {
  Dialog.SetSessionFile(Folder + "/s.xlf");
  {
    // PATH names a folder that the test never creates, so no scheduler can be found.
    TPathScope path(Env.Folder.File("empty-bin"));
    Dialog.BtnScheduleTask->click();
  }
  EXPECT_FALSE(Dialog.Result());
  ASSERT_FALSE(Env.Prompter.Messages().empty());
  EXPECT_TRUE(StartsStr("The task scheduler Tickmoor is not installed", Env.Prompter.Messages().back()))
      << Env.Prompter.Messages().back();
  // The script is still written even though no scheduler is found.
  EXPECT_TRUE(fs::exists(Folder + "/s.sh"));
}

TEST_F(BatchDialog, TheWindowsCreatorTakesTheTargetConnectionsLogon) {
  std::string database;
  bool hasSource = true;
  WhenShown("SimpleBatchFileCreateDlg", [&](QWidget* widget) {
    // The dialog that the action opens is inspected from within, then cancelled so that
    // ShowBatchFileDialog returns.
    auto* dialog = static_cast<TSimpleBatchFileCreateDlg*>(widget);
    auto* options = dynamic_cast<TLogonBatchOptions*>(dialog->Options());
    if (options && options->TargetLogonOptions) {
      if (auto* server = dynamic_cast<TServerDBLogonOption*>(options->TargetLogonOptions)) database = server->Database;
      hasSource = options->SourceLogonOptions != nullptr;
    }
    dialog->BtnCancel->click();
  });
  ShowBatchFileDialog();
  // The test's connection was opened without the logon form: its settings come from the connection.
  EXPECT_EQ(database, Env.Folder.File("test.db"));
  // hasSource starts true, so this check fails if the options were never inspected.
  EXPECT_FALSE(hasSource);
}

TEST(BatchFileOfTheWindow, StartsTheCommandLineProgramBuiltBesideTheWindows) {
  // The window's batch file names the program beside it that runs without
  // the window's libraries.
  const fs::path commandLine = TALLOWIN_EXE;
  // The window program is expected next to the command-line one, with '-window' appended to its
  // file name.
  const fs::path window = commandLine.parent_path() / (commandLine.filename().string() + "-window");
  ASSERT_TRUE(fs::exists(window)) << window;
  EXPECT_EQ(CommandLineProgramOf(window.string()), commandLine.string());
}
