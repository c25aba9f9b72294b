// The "Save Session" dialog and "Save && Make Batch File": the file check,
// the save, and the batch file run as a separate process.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <sys/stat.h>

#include "app/SysUtils.h"
#include "app/Utils.h"
#include "engine/ConvertSession.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/ConvertTypeOptions.h"
#include "engine/CorbeloSessionObjectFactory.h"
#include "engine/LogConvertOutputer.h"
#include "engine/SessionManager.h"
#include "product/ProgramRun.h"
#include "ui/FileNameEdit.h"
#include "ui/ModalDriver.h"
#include "ui/SessionSaveDlg.h"
#include "ui/SessionSaver.h"
#include "ui/UiTestSupport.h"

namespace fs = std::filesystem;

namespace {
std::unique_ptr<TConvertSession> NewExcelSession(TUiEnvironment& env) {
  return env.Sessions->NewSession(TConvertTypeOptions::CreateByConvertType("ExcelToTable"));
}

// A session over the window fixture into Orders_Sheet, as a user saved it.
std::string WriteOrdersSession(TUiEnvironment& env, const std::string& file) {
  WriteFileText(file, "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nSourceFile=" +
                          UiData("wizard.xlsx") +
                          "\r\nDestTable=Orders_Sheet\r\nSheet=Orders Sheet\r\nHeader=1\r\nLoadType=0\r\n"
                          "DestFields=id***|order_no_eur***|customer_name***|shipped***|extra***\r\nLogFile=" +
                          env.Folder.File("run.log") + "\r\n");
  return file;
}

void CreateOrdersTable(TUiEnvironment& env) {
  env.Exec("CREATE TABLE Orders_Sheet (id INTEGER, order_no_eur VARCHAR(20), customer_name VARCHAR(50), "
           "shipped VARCHAR(20), extra VARCHAR(10))");
}

TRows OrdersRows(TUiEnvironment& env) {
  return env.Query("SELECT id, order_no_eur, customer_name, shipped, extra FROM Orders_Sheet ORDER BY id");
}

// The per-user folder of a command-line run: its target kind is SQLite, as
// the window's configuration says for these tests.
void WriteSqliteConfig(const TempDir& home) {
  WriteFileText(home.File("config.ini"), "[DBImport]\r\nTargetDBType=SQLite\r\n");
}

class SessionSave : public ::testing::Test {
protected:
  TUiEnvironment Env{DacTargetNamed("SQLite")};
};

// A session whose save fails half-way, as a full disk would make it.
class TFailingSession : public TTaskSession {
public:
  void SaveToFile(const std::string& fileName) override {
    TTaskSession::SaveToFile(fileName);
    throw EInOutError("No space left on device");
  }
  bool IsEqual(const TTaskSession&) override { return false; }
  void SaveModels(const std::string&) override {}
  bool IsEmpty() override { return false; }
  std::unique_ptr<TTaskSession> Clone() override { return std::make_unique<TFailingSession>(); }
  std::string GetSummary() override { return "From : a\r\nTo : b"; }
};
}  // namespace

TEST_F(SessionSave, TheFileCheckCompletesOrRefusesTheName) {
  struct TCase {
    std::string Typed;
    std::string Message;  // "" when the check passes
    std::string Name;     // the edit's name afterwards
  };
  std::string missing = Env.Folder.File("no such folder/s.xlf");
  // Files there before: a CSV, one of another extension, a session (replaced
  // once agreed: the scripted user agrees).
  std::string csv = Env.Folder.File("data.csv"), notes = Env.Folder.File("notes.xlf"), other = Env.Folder.File("other.xlf");
  WriteFileText(csv, "id;name\n1;Ann\n");
  WriteFileText(notes, "to do: load the orders\n");
  WriteFileText(other, "[Load]\r\nConvertType=ExcelToTable\r\n");
  const std::vector<TCase> cases = {
      {"   ", "Please choose/enter Session file.", "   "},
      {"my load", "", GetConfigFolder() + "my_load.xlf"},
      {Env.Folder.File("orders"), "", Env.Folder.File("orders.xlf")},
      {Env.Folder.File("orders.session"),
       "A session file ends with .xlf, and \"" + Env.Folder.File("orders.session") + "\" does not.",
       Env.Folder.File("orders.session")},
      {csv, "\"" + csv + "\" is not a session file, so the session is not saved into it", csv},
      {notes, "\"" + notes + "\" is not a session file", notes},
      {other, "", other},
      {missing, "Can not create Session file \"" + missing + "\": ", missing},
  };
  for (const TCase& c : cases) {
    TSessionSaveDlg dialog;
    dialog.edtSessionFile->SetDefaultExt("xlf");
    dialog.edtSessionFile->SetFileName(c.Typed);
    Env.Prompter.ClearQuestions();
    bool passed = dialog.CheckFile();
    EXPECT_EQ(passed, c.Message.empty()) << c.Typed;
    EXPECT_EQ(dialog.edtSessionFile->FileName(), c.Name) << c.Typed;
    if (c.Message.empty()) {
      EXPECT_TRUE(Env.Prompter.Messages().empty()) << c.Typed;
      EXPECT_TRUE(fs::exists(c.Name)) << c.Typed;
      // Another session there is the user's question, with Cancel as its default.
      bool asked = !Env.Prompter.Questions().empty() && Env.Prompter.Questions()[0].CancelIsDefault &&
                   Env.Prompter.Questions()[0].Text == "\"" + other + "\" already holds a session. Replace it with this one?";
      EXPECT_EQ(asked, c.Typed == other) << c.Typed;
      continue;
    }
    ASSERT_EQ(Env.Prompter.Messages().size(), 1u) << c.Typed;
    std::string shown = Env.Prompter.Messages()[0];
    EXPECT_TRUE(StartsStr(c.Message, shown)) << shown;
    // The system's reason stands between the name and the advice.
    if (c.Typed == missing) {
      EXPECT_TRUE(EndsStr(", please select another file.", shown)) << shown;
      EXPECT_GT(shown.size(), c.Message.size() + std::string(", please select another file.").size()) << shown;
    }
  }
  // What was refused is as it was, and no file was made for it.
  EXPECT_EQ(ReadFileText(csv), "id;name\n1;Ann\n");
  EXPECT_EQ(ReadFileText(notes), "to do: load the orders\n");
  EXPECT_FALSE(fs::exists(Env.Folder.File("orders.session")));
}

TEST_F(SessionSave, ABareNameIsSavedInTheConfigFolder) {
  auto session = NewExcelSession(Env);
  std::string file = GetConfigFolder() + "my_load.xlf";
  fs::remove(file);
  AnswerSaveDialogs("my load", "BtnSave");
  TSessionSaver saver(*session);
  saver.ShowSaveDialog();
  EXPECT_EQ(session->FileName, file);
  EXPECT_NE(ReadFileText(file).find("ConvertType=ExcelToTable"), std::string::npos);
  // The check's empty file is not kept as a backup of itself.
  EXPECT_FALSE(fs::exists(file + ".bak"));
  EXPECT_FALSE(saver.MakeBatchFile());
}

TEST_F(SessionSave, TheDialogShowsTheSessionAndItsFileKind) {
  auto session = NewExcelSession(Env);
  std::string description, filter, ext;
  WhenShown("SessionSaveDlg", [&](QWidget* widget) {
    auto* dialog = static_cast<TSessionSaveDlg*>(widget);
    description = dialog->LblSessionDesc->text().toStdString();
    filter = dialog->edtSessionFile->Filter();
    ext = dialog->edtSessionFile->DefaultExt();
    EXPECT_EQ(dialog->windowTitle(), "Save Session");
    EXPECT_EQ(dialog->BtnBatch->text(), "Save && Make Batch File");
    EXPECT_EQ(dialog->LblSessionDesc->textFormat(), Qt::PlainText);
    dialog->BtnCancel->click();
  });
  TSessionSaver(*session).ShowSaveDialog();
  EXPECT_EQ(description, "Save Session (" + ReplaceAll(session->GetSummary(), "\r\n", "  ") + ")");
  EXPECT_EQ(filter, "1 To 1 Excel Load Session (*.xlf)|*.xlf");
  EXPECT_EQ(ext, "xlf");
}

TEST_F(SessionSave, CancelSavesNothingAndAsksForNoBatchFile) {
  auto session = NewExcelSession(Env);
  std::string file = Env.Folder.File("cancelled.xlf");
  AnswerSaveDialogs(file, "BtnCancel");
  EXPECT_FALSE(Env.Manager->SaveSessionAs(*session));
  EXPECT_TRUE(session->FileName.empty());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(Env.Folder.File("cancelled.sh")));
}

TEST_F(SessionSave, AFailedSaveLeavesNoFileTheCheckCreated) {
  TFailingSession session;
  std::string file = Env.Folder.File("full.xlf");
  AnswerSaveDialogs(file, "BtnSave");
  EXPECT_THROW(TSessionSaver(session).ShowSaveDialog(), EInOutError);
  EXPECT_FALSE(fs::exists(file));
  // A file that was there before the dialog is the user's and stays.
  WriteFileText(file, "[Load]\r\n");
  AnswerSaveDialogs(file, "BtnSave");
  EXPECT_THROW(TSessionSaver(session).ShowSaveDialog(), EInOutError);
  EXPECT_EQ(ReadFileText(file), "[Load]\r\n");
}

TEST_F(SessionSave, TheBatchFileOfAStrangePathRunsTheSessionAndNothingElse) {
  CreateOrdersTable(Env);
  // A folder whose name would run commands if the script did not quote it.
  std::string folder = Env.Folder.File("it's $(touch pwned) `touch pwned2` \"q\" dir");
  fs::create_directories(folder);
  auto session = NewExcelSession(Env);
  session->LoadFromFile(WriteOrdersSession(Env, Env.Folder.File("orders.xlf")));

  // The rows as a run in the window loads them.
  TConvertSessionExecutor executor;
  TLogConvertOutputer outputer;
  executor.SetOutputer(&outputer);
  executor.SetSession(session.get());
  executor.Run();
  TRows loaded = OrdersRows(Env);
  ASSERT_EQ(loaded.size(), 7u) << (executor.GetItemResults().empty() ? "no item" : executor.GetItemResults()[0].Result)
                               << ReadFileText(Env.Folder.File("run.log"));
  Env.Exec("DELETE FROM Orders_Sheet");

  std::string sessionFile = folder + "/my orders.xlf";
  AnswerSaveDialogs(sessionFile, "BtnBatch", TALLOWIN_EXE);
  ASSERT_TRUE(Env.Manager->SaveSessionAs(*session));
  std::string script = folder + "/my orders.sh";
  ASSERT_TRUE(fs::exists(script));
  EXPECT_EQ(Env.Prompter.Messages().back(), "File " + script + " Created.");
  struct stat st {};
  ASSERT_EQ(::stat(script.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IXUSR, 0u);
  std::string text = ReadFileText(script);
  EXPECT_TRUE(StartsStr("#!/bin/sh\n", text)) << text;
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // The logon went into the session file, for the run to log on by itself.
  EXPECT_NE(ReadFileText(sessionFile).find("[TargetDB]"), std::string::npos);

  TempDir home("tallowin-ui-home");
  WriteSqliteConfig(home);
  TempDir scratch("tallowin-ui-run");
  TRunResult run = RunProgram(script, {}, {"TALLOWIN_HOME=" + home.Path()}, scratch);
  EXPECT_EQ(run.ExitStatus, 0) << run.Out << run.Err;
  EXPECT_EQ(OrdersRows(Env), loaded);
  EXPECT_TRUE(fs::exists(folder + "/my orders.log"));
  std::string programFolder = fs::path(TALLOWIN_EXE).parent_path().string();
  for (const std::string& dir : {programFolder, Env.Folder.Path(), folder, scratch.Path(), home.Path()})
    for (const char* marker : {"pwned", "pwned2"}) EXPECT_FALSE(fs::exists(dir + "/" + marker)) << dir << marker;
}
