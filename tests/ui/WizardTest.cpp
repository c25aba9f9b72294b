// The 1-file-to-1-table wizard driven headless through every page into
// SQLite and the PostgreSQL fixture, with the prompter answering; the table
// then holds what the built program loads from the saved session.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFocusEvent>
#include <QLayout>
#include <QLineEdit>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "db/TestTableName.h"
#include "app/Utils.h"
#include "engine/ConvertMiscOptions.h"
#include "engine/ConvertRowsSelectOptions.h"
#include "engine/ConvertSession.h"
#include "engine/GridDataConverter.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/ConvertTypeOptions.h"
#include "engine/SessionManager.h"
#include "engine/SourceOptions.h"
#include "db/DBLogon.h"
#include "db/DBLogonOption.h"
#include "db/DBObjectFactory.h"
#include "product/ProgramRun.h"
#include "ui/ConvertWizard.h"
#include "ui/FieldMap.h"
#include "ui/FileNameEdit.h"
#include "ui/ExceptionReportDlg.h"
#include "ui/ExceptionStat.h"
#include "ui/FormHelpers.h"
#include "ui/ModalDriver.h"
#include "ui/ModalTestSupport.h"
#include "ui/OpenExcelDlg.h"
#include "ui/OutputDlg.h"
#include "ui/SetTableDlg.h"
#include "ui/StringGrid.h"
#include "ui/SummaryDlg.h"
#include "ui/UiTestSupport.h"
#include "ui/WizardTree.h"

namespace {
// The table's columns in order, used both to create it and to read rows back; extra is never
// mapped, so it reads as "<null>".
const char* const Columns = "id, order_no_eur, customer_name, shipped, extra";

// Drives one wizard over the test table: creates the table, builds an Excel-to-table wizard, and
// names its four pages by their index.
struct TWalk {
  TUiEnvironment& Env;
  std::string Table;
  std::unique_ptr<TConvertWizard> Wizard;

  TWalk(TUiEnvironment& env, std::string table) : Env(env), Table(std::move(table)) {
    // The table must not exist yet; the loop tests drop it after each case before the next TWalk
    // is built.
    Env.Exec("CREATE TABLE " + Table +
             " (id INTEGER, order_no_eur VARCHAR(20), customer_name VARCHAR(50), shipped VARCHAR(20), "
             "extra VARCHAR(10))");
    Wizard = TConvertWizardFactory::NewWizard(TConvertTypeOptions::CreateByConvertType("ExcelToTable"));
  }
  template <class T>
  T* Page(int i) const {
    // Null when page i is not a T, so a changed page order fails the comparisons of the page
    // accessors; at() throws for an index past the last page.
    return dynamic_cast<T*>(Wizard->Pages().at(static_cast<size_t>(i)));
  }
  TOpenExcelDlg* Open() const { return Page<TOpenExcelDlg>(0); }
  TSetTableDlg* Target() const { return Page<TSetTableDlg>(1); }
  TPreviewSummaryDlg* Summary() const { return Page<TPreviewSummaryDlg>(2); }
  TOutputDlg* Output() const { return Page<TOutputDlg>(3); }
  TWizardPage* Current() const { return Wizard->CurrentPage(); }

  void ChooseWorkbook() { Open()->edtDataFile->SetFileName(UiData("wizard.xlsx")); }
  // Starts the wizard over the fixture and clicks Next up to page `index`.
  void StartAndGoTo(int index) {
    Wizard->Start();
    ChooseWorkbook();
    // A page that refuses Next stays current, and the remaining clicks go to it again.
    for (int i = 0; i < index; ++i) Current()->NextButton()->click();
  }
  void ChooseTable() {
    QComboBox* tables = Target()->cbbDestTable;
    // MatchFixedString without MatchCaseSensitive compares case-insensitively.
    int index = tables->findText(QString::fromStdString(Table), Qt::MatchFixedString);
    ASSERT_GE(index, 0) << Table;
    tables->setCurrentIndex(index);
  }
  void SetLogFile() { Summary()->edtLogFile->SetFileName(Env.Folder.File("run.log")); }
  // On the summary page, every row of the run counting as a second later:
  // the window handles its events after each row.
  void ToSummaryRowByRow() {
    StartAndGoTo(2);
    SetLogFile();
    // Clock += 2000 returns the new value, so the ticks read 2000, 4000, 6000 and so on.
    Output()->Executor().GetConverter().SetTickSource([this] { return Clock += 2000; });
  }
  uint64_t Clock = 0;
  // Waits until the run page has asked and its run (if any) has ended.
  void WaitForRun() {
    // Waits up to 60 seconds; the run page counts as armed until it has asked, so a run refused at
    // the question also ends the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Output()->IsArmed() && !Output()->IsRunning(); }, 60000));
  }
  // Ordered by id, so comparisons do not depend on the insert order.
  TRows Rows() { return Env.Query(std::string("SELECT ") + Columns + " FROM " + Table + " ORDER BY id"); }
  // A saved session over the fixture into the table; keys: the rest of its section.
  std::string WriteSession(const std::string& name, const std::string& keys) const {
    std::string file = Env.Folder.File(name);
    // keys are appended after the DestTable line, so each of them must end with "\r\n" itself.
    WriteFileText(file, "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nSourceFile=" +
                            UiData("wizard.xlsx") + "\r\nDestTable=" + Table + "\r\n" + keys);
    return file;
  }
};

// The shown texts of the fixture, as the mapped columns receive them.
TRows ExpectedRows() {
  // Skips the CSV's header line and keeps the first four texts of each row; the unmapped extra
  // column is expected NULL.
  TRows shown = ReadShownCsv(UiData("wizard.shown.csv"));
  TRows rows;
  for (size_t i = 1; i < shown.size(); ++i)
    rows.push_back({shown[i][0], shown[i][1], shown[i][2], shown[i][3], "<null>"});
  return rows;
}

class WizardLoad : public ::testing::TestWithParam<std::string> {};
}  // namespace

TEST_P(WizardLoad, EveryPageIntoTheTableAsTheCommandLineLoadsIt) {
  TDacTarget target = DacTargetNamed(GetParam());
  TUiEnvironment env(target);
  // SQLite keeps the name's letter case, so the sheet "Orders Sheet" finds
  // its table by name; the server's table is the test's own.
  std::string table = target.Name == "SQLite" ? "Orders_Sheet" : TestTableName(target);
  // The server's table may be left from an earlier run.
  if (target.Name != "SQLite") env.Exec("DROP TABLE IF EXISTS " + table);
  TWalk walk(env, table);
  walk.Wizard->Start();
  ASSERT_EQ(walk.Current(), walk.Open());
  EXPECT_TRUE(walk.Open()->BackButton()->isHidden());
  EXPECT_EQ(walk.Wizard->Dialog()->windowTitle(), "Open Source");

  // Workbook, sheet and header with the preview.
  walk.ChooseWorkbook();
  QComboBox* sheets = walk.Open()->cbbSheet;
  // The list holds All plus the workbook's one sheet, and the sheet, not All, is preselected.
  ASSERT_EQ(sheets->count(), 2);
  EXPECT_EQ(sheets->itemText(0), "All");
  EXPECT_EQ(sheets->currentText(), "Orders Sheet");
  EXPECT_TRUE(walk.Open()->chkHeader->isChecked());
  EXPECT_EQ(walk.Open()->lblRows->text(), "7 Rows");
  EXPECT_EQ(walk.Open()->grdSheet->Cell(2, 0), "Order No.(EUR)");
  EXPECT_EQ(walk.Open()->grdSheet->Cell(3, 1), "Ærøskøbing");
  // With the header off, the header line counts as data: 7 rows become 8.
  walk.Open()->chkHeader->setChecked(false);
  EXPECT_EQ(walk.Open()->lblRows->text(), "8 Rows");
  walk.Open()->chkHeader->setChecked(true);
  walk.Open()->NextButton()->click();

  // Target table and the automatic map with the cleaned names.
  ASSERT_EQ(walk.Current(), walk.Target());
  if (target.Name == "SQLite")
    EXPECT_EQ(walk.Target()->cbbDestTable->currentText().toStdString(), table);
  else
    walk.ChooseTable();
  TStringGrid* map = walk.Target()->grdFieldMap;
  ASSERT_EQ(map->RowCount(), 5);
  const std::vector<std::vector<std::string>> mapped = {{"1", "Id", "id"},
                                                        {"1", "Order No.(EUR)", "order_no_eur"},
                                                        {"1", "Customer Name", "customer_name"},
                                                        {"1", "Shipped", "shipped"},
                                                        {"0", "Note", ""}};
  for (int r = 1; r <= 5; ++r)
    EXPECT_EQ((std::vector<std::string>{map->Cell(1, r), map->Cell(2, r), map->Cell(3, r)}), mapped[r - 1]) << r;
  // Upsert shows the update key list; Next with no key picked is refused with a message and the
  // page stays.
  walk.Target()->cbbLoadType->setCurrentText("Upsert");
  EXPECT_TRUE(walk.Target()->cbbUpdateKey->isVisible());
  walk.Target()->NextButton()->click();
  EXPECT_EQ(env.Prompter.Messages().back(),
            "Select the update key: pick the column that finds each row in the \"Update Key\" list.");
  EXPECT_EQ(walk.Current(), walk.Target());
  // Append needs no key, so Next goes on.
  walk.Target()->cbbLoadType->setCurrentText("Append");
  walk.Target()->NextButton()->click();

  // Summary with the preview under the table's field names.
  ASSERT_EQ(walk.Current(), walk.Summary());
  EXPECT_NE(walk.Summary()->memSummary->toPlainText().indexOf("From : "), -1);
  TStringGrid* preview = walk.Summary()->grdPreview;
  EXPECT_EQ(preview->Cell(2, 0), "order_no_eur");
  // The leading zeros of "00037" survive: the preview shows the cell's shown text, not a number.
  EXPECT_EQ(preview->Cell(2, 1), "00037");
  // Column 5, the unmapped Note, is hidden.
  EXPECT_TRUE(preview->IsColHidden(5));
  // Another spelling of the workbook's own path, through .. and ., is still refused, so the
  // comparison is on the file and not on the text.
  walk.Summary()->edtLogFile->SetFileName(std::filesystem::path(UiData("wizard.xlsx")).parent_path().string() +
                                          "/../data/./wizard.xlsx");
  walk.Summary()->NextButton()->click();
  EXPECT_EQ(env.Prompter.Messages().back(), "Log file can not same as source data file.");
  EXPECT_EQ(walk.Current(), walk.Summary());
  walk.SetLogFile();
  walk.Summary()->NextButton()->click();

  // The run, its progress and its result.
  ASSERT_EQ(walk.Current(), walk.Output());
  walk.WaitForRun();
  // The run page asks this question before it runs.
  EXPECT_EQ(env.Prompter.Questions().back().Text, "Start Converting?");
  EXPECT_EQ(walk.Rows(), ExpectedRows());
  // Progress counts the seven data rows.
  EXPECT_EQ(walk.Output()->pbConvert->value(), 7);
  EXPECT_NE(walk.Output()->memOutput->toPlainText().indexOf("End Convert"), -1);
  EXPECT_TRUE(walk.Output()->lblMessage->text().startsWith("7 records")) << walk.Output()->lblMessage->text().toStdString();
  EXPECT_TRUE(walk.Output()->btnClose->isEnabled());
  EXPECT_FALSE(walk.Output()->btnStop->isEnabled());
  ASSERT_EQ(walk.Wizard->Session()->MiscOptions()->LogFile, env.Folder.File("run.log"));

  // Saved with a batch file, then closed without a question: nothing
  // changed since the save. The logon goes into the session with its
  // password (encrypted), as a user who saves passwords has it.
  std::string session = env.Folder.File("orders.xlf");
  // SavePassword on the logon option makes the saved session carry the password.
  env.DB->GetLogon()->GetLogonOption()->SavePassword = true;
  // Scripts the dialogs the save button opens with the session path, the batch choice and the
  // built program; the batch file lands next to the session as orders.sh.
  AnswerSaveDialogs(session, "BtnBatch", TALLOWIN_EXE);
  walk.Output()->btnSaveConfig->click();
  ASSERT_TRUE(std::filesystem::exists(session));
  std::string script = env.Folder.File("orders.sh");
  ASSERT_TRUE(std::filesystem::exists(script));
  if (target.Name != "SQLite") {
    // The password is in the session file only as the cipher keeps it, never in the script.
    EXPECT_EQ(ReadFileText(script).find(PgSetting("password")), std::string::npos);
    EXPECT_EQ(ReadFileText(session).find("Password=" + PgSetting("password")), std::string::npos);
  }
  size_t asked = env.Prompter.Questions().size();
  walk.Output()->btnClose->click();
  EXPECT_TRUE(walk.Wizard->IsClosed());
  EXPECT_EQ(env.Prompter.Questions().size(), asked);

  // The command line loads the same rows from the saved session.
  TRows loaded = walk.Rows();
  env.Exec("DELETE FROM " + table);
  std::vector<std::string> args = env.ProgramLogonArgs();
  args.push_back("session=" + session);
  args.push_back("logfile=" + env.Folder.File("cli.log"));
  // The program runs with a separate, empty home folder.
  TempDir home("tallowin-ui-home");
  TRunResult run = RunTallowin(args, home.Path());
  EXPECT_EQ(run.ExitStatus, 0) << run.Err << ReadFileText(env.Folder.File("cli.log"));
  EXPECT_EQ(walk.Rows(), loaded);

  // So does the batch file, started on its own with the window's configuration.
  env.Exec("DELETE FROM " + table);
  TempDir batchHome("tallowin-ui-home");
  // TALLOWIN_HOME points the script's program at this folder, whose config.ini holds only the
  // target type.
  WriteFileText(batchHome.File("config.ini"), "[DBImport]\r\nTargetDBType=" + target.Name + "\r\n");
  TRunResult batch = RunProgram(script, {}, {"TALLOWIN_HOME=" + batchHome.Path()}, batchHome);
  // On failure the batch's own log, orders.log, is printed.
  EXPECT_EQ(batch.ExitStatus, 0) << batch.Out << batch.Err << ReadFileText(env.Folder.File("orders.log"));
  EXPECT_EQ(walk.Rows(), loaded);
  if (target.Name != "SQLite") env.Exec("DROP TABLE " + table);
}

INSTANTIATE_TEST_SUITE_P(Targets, WizardLoad, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& info) { return info.param; });

TEST(Wizard, CancelOnAPageReachedByBackEndsTheWizard) {
  TUiEnvironment env(DacTargetNamed("SQLite"));
  TWalk walk(env, "Orders_Sheet");
  walk.StartAndGoTo(1);
  ASSERT_EQ(walk.Current(), walk.Target());
  walk.Target()->BackButton()->click();
  ASSERT_EQ(walk.Current(), walk.Open());
  // ReturnedTo marks a page reached by Back, and the wizard's tree selects the first page again.
  EXPECT_TRUE(walk.Open()->ReturnedTo);
  EXPECT_EQ(walk.Wizard->Dialog()->Tree()->ItemIndex(), 0);
  walk.Open()->CancelButton()->click();
  EXPECT_TRUE(walk.Wizard->IsClosed());
  EXPECT_FALSE(walk.Wizard->Dialog()->isVisible());
}

TEST(Wizard, BackKeepsThePageAndNextReloadsTheFollowingOne) {
  TUiEnvironment env(DacTargetNamed("SQLite"));
  TWalk walk(env, "Orders_Sheet");
  walk.StartAndGoTo(1);
  TStringGrid* map = walk.Target()->grdFieldMap;
  // Row 1 left out and NULLIF "N/A" on row 2; both must survive Back and Next although Next
  // reloads the page.
  map->SetCell(TSetTableDlg::ColInclude, 1, "0");
  map->SetCell(TSetTableDlg::ColNullIf, 2, "N/A");
  walk.Target()->BackButton()->click();
  EXPECT_TRUE(walk.Open()->ReturnedTo);
  EXPECT_EQ(walk.Open()->cbbSheet->currentText(), "Orders Sheet");
  EXPECT_EQ(walk.Open()->lblRows->text(), "7 Rows");
  walk.Open()->NextButton()->click();
  // The map keeps what the user chose for each column: the row left out and the NULLIF typed.
  ASSERT_EQ(walk.Current(), walk.Target());
  EXPECT_EQ(map->Cell(TSetTableDlg::ColInclude, 1), "0");
  EXPECT_EQ(map->Cell(TSetTableDlg::ColNullIf, 2), "N/A");
  // With every row unticked, Next is refused with a message.
  SetCheckColumn(*map, TSetTableDlg::ColInclude, false);
  walk.Target()->NextButton()->click();
  ASSERT_FALSE(env.Prompter.Messages().empty());
  EXPECT_EQ(env.Prompter.Messages().back(),
            "No column goes to the table: tick Include on the rows to load and pick a Table Field for each.");
  // Rows 1 and 3 both go to field id: Next is refused naming both rows and moves the cursor to the
  // later one, row 3.
  map->SetCell(TSetTableDlg::ColInclude, 1, "1");
  map->SetCell(TSetTableDlg::ColInclude, 3, "1");
  map->SetCell(TSetTableDlg::ColField, 3, "id");
  walk.Target()->NextButton()->click();
  EXPECT_EQ(env.Prompter.Messages().back(), "field #3 should not same as field #1 please change it.");
  EXPECT_EQ(map->CurrentRow(), 3);
  EXPECT_EQ(walk.Current(), walk.Target());
  walk.Wizard->Close();
}

TEST(Wizard, StopEndsTheRunAndOnlyStopWorksWhileItRuns) {
  TUiEnvironment env(DacTargetNamed("SQLite"));
  TWalk walk(env, "Orders_Sheet");
  // The first time the window handles its events, the test presses Stop.
  walk.ToSummaryRowByRow();
  bool closeEnabled = true, backEnabled = true, closeRefused = false, closeAfterStop = false;
  // The answer to the start question is a function: it queues the checks and the Stop click on a
  // zero-delay timer and answers "1" so the run starts; the timer fires the first time the running
  // load lets events through.
  env.Prompter.Push([&](const TScriptedPrompter::TQuestion&) {
    QTimer::singleShot(0, [&] {
      closeEnabled = walk.Output()->btnClose->isEnabled();
      backEnabled = walk.Output()->BackButton()->isEnabled();
      // During the run Close and Back are disabled and closing the wizard returns false.
      closeRefused = !walk.Wizard->Close();
      walk.Output()->btnStop->click();
      // Close is enabled again at once after Stop.
      closeAfterStop = walk.Output()->btnClose->isEnabled();
    });
    return std::string("1");
  });
  walk.Summary()->NextButton()->click();
  walk.WaitForRun();
  EXPECT_FALSE(closeEnabled);
  EXPECT_FALSE(backEnabled);
  EXPECT_TRUE(closeRefused);
  EXPECT_TRUE(closeAfterStop);
  EXPECT_FALSE(walk.Wizard->IsClosed());
  EXPECT_NE(walk.Output()->memOutput->toPlainText().indexOf("Stopped"), -1);
  // Fewer than seven rows reached the table, and the item counts as partly done.
  EXPECT_LT(walk.Rows().size(), 7u);
  EXPECT_EQ(walk.Output()->Executor().GetItemResults().at(0).Result, ItemResultPartly);
  // Back and Next again ask again.
  walk.Output()->BackButton()->click();
  // "0" answers the second start question so that nothing runs.
  env.Prompter.Push("0");
  walk.Summary()->NextButton()->click();
  walk.WaitForRun();
  EXPECT_EQ(env.Prompter.Questions().back().Text, "Start Converting?");
  EXPECT_TRUE(walk.Wizard->Close());
}

TEST(Wizard, OnlyALoadThatEmptiesTheTableFirstHasCancelAsTheDefaultOfStartConverting) {
  TUiEnvironment env(DacTargetNamed("SQLite"));
  TWalk walk(env, "Orders_Sheet");
  walk.StartAndGoTo(1);
  struct TCase {
    const char* LoadType;
    bool SqlFile;
    bool CancelIsDefault;
    std::string Question;
  };
  // The table is still empty, hence "0 rows" in the text.
  const std::string replace = "Start Converting?\nThe load type is Replace: every row of table Orders_Sheet (0 rows) "
                              "is deleted before the new rows are loaded.";
  for (const TCase& c : {TCase{"Append", false, false, "Start Converting?"}, TCase{"Replace", false, true, replace},
                         TCase{"Replace", true, false, "Start Converting?"}}) {
    // Replace into the table gets the warning text and Cancel as the default; Replace into a SQL
    // file gets the plain question, as Append does.
    walk.Target()->cbbLoadType->setCurrentText(c.LoadType);
    (c.SqlFile ? walk.Target()->rbSqlFile : walk.Target()->rbDatabaseTable)->setChecked(true);
    walk.Target()->edtSqlFile->SetFileName(env.Folder.File("out.sql"));
    walk.Target()->NextButton()->click();
    walk.SetLogFile();
    env.Prompter.Push("0");  // nothing runs
    walk.Summary()->NextButton()->click();
    walk.WaitForRun();
    ASSERT_FALSE(env.Prompter.Questions().empty());
    EXPECT_EQ(env.Prompter.Questions().back().Text, c.Question) << c.LoadType;
    EXPECT_EQ(env.Prompter.Questions().back().CancelIsDefault, c.CancelIsDefault) << c.LoadType << c.SqlFile;
    // Back twice returns to the target page for the next case.
    walk.Output()->BackButton()->click();
    walk.Summary()->BackButton()->click();
  }
  // No case ran, so the table stays empty.
  EXPECT_TRUE(walk.Rows().empty());
  walk.Wizard->Close();
}

TEST(Wizard, CloseRightAfterStopEndsTheWizardOnceTheRunHasEnded) {
  TUiEnvironment env(DacTargetNamed("SQLite"));
  TWalk walk(env, "Orders_Sheet");
  walk.ToSummaryRowByRow();
  // Stop and Close are clicked in the same timer call; the wizard ends once the run has ended,
  // after asking whether to save the changed session, answered No.
  env.Prompter.Push([&](const TScriptedPrompter::TQuestion&) {
    QTimer::singleShot(0, [&] {
      walk.Output()->btnStop->click();
      env.Prompter.Push("0");  // "Save changed session now?": No
      walk.Output()->btnClose->click();
    });
    return std::string("1");
  });
  walk.Summary()->NextButton()->click();
  walk.WaitForRun();
  EXPECT_TRUE(walk.Wizard->IsClosed());
  EXPECT_FALSE(walk.Wizard->Dialog()->isVisible());
  // The start question and the save question, in that order.
  ASSERT_EQ(env.Prompter.Questions().size(), 2u);
  EXPECT_EQ(env.Prompter.Questions()[1].Text.rfind("Save changed session now?", 0), 0u);
}

TEST(Wizard, WithoutSchemasTheTableStandsInTheLabelsColumn) {
  TUiEnvironment env(DacTargetNamed("SQLite"));
  TWalk walk(env, "Orders_Sheet");
  walk.StartAndGoTo(1);
  TSetTableDlg& target = *walk.Target();
  // Forces the layout to place the widgets now and lets pending layout events run, so positions
  // can be compared.
  target.layout()->activate();
  QApplication::processEvents();
  // The table's label and the load type's label, found by object name, must start at the same x,
  // as must their combo boxes.
  auto* table = target.findChild<QLabel*>("lbl3");
  auto* loadType = target.findChild<QLabel*>("lbl1");
  ASSERT_TRUE(table && loadType);
  EXPECT_TRUE(target.lblDestSchema->isHidden());
  EXPECT_EQ(table->mapTo(&target, QPoint()).x(), loadType->mapTo(&target, QPoint()).x());
  EXPECT_EQ(target.cbbDestTable->mapTo(&target, QPoint()).x(), target.cbbLoadType->mapTo(&target, QPoint()).x());
  // Shown again (Back, Next) it stays there.
  target.BackButton()->click();
  walk.Open()->NextButton()->click();
  QApplication::processEvents();
  EXPECT_EQ(table->mapTo(&target, QPoint()).x(), loadType->mapTo(&target, QPoint()).x());
  walk.Wizard->Close();
}

TEST(Wizard, ARunLeavesASavedSessionUnmodified) {
  // A session saved without a column selection: the run selects every
  // column for itself, which must not count as a change of the session.
  TUiEnvironment env(DacTargetNamed("SQLite"));
  TWalk walk(env, "Orders_Sheet");
  // DestFields lists field***NULLIF entries joined by |; here every column goes to its own name
  // with no NULLIF.
  std::string file = walk.WriteSession("plain.xlf", "Sheet=Orders Sheet\r\nHeader=1\r\nLoadType=0\r\n"
                                                    "DestFields=id***|order_no_eur***|customer_name***|shipped***|extra***\r\n"
                                                    "LogFile=" + env.Folder.File("run.log") + "\r\n");
  TConvertSession& session = *walk.Wizard->Session();
  session.LoadFromFile(file);
  ASSERT_FALSE(session.IsModified());
  TOutputDlg& output = *walk.Output();
  // The run is started directly on the output page with the session, without walking the pages.
  output.Session = &session;
  output.StartRun();
  EXPECT_EQ(walk.Rows().size(), 7u);
  // The run selected all five columns in the session, yet that does not mark the session modified.
  EXPECT_EQ(session.CurrentSourceOptions()->SelectedColumnCount(), 5);
  EXPECT_FALSE(session.IsModified());
  session.SaveToFile(file);
  // The saved file still has no column selection.
  EXPECT_EQ(ReadFileText(file).find("SelectedColumnNames=Id"), std::string::npos);
}

TEST(Wizard, AReopenedSessionFillsThePagesFromTheFile) {
  TUiEnvironment env(DacTargetNamed("SQLite"));
  TWalk walk(env, "Orders_Sheet");
  // Sheet All without a header, LoadType 3 shown as Upsert keyed on id, columns 1 and 3 selected,
  // and NULLIF "N/A" on customer_name.
  std::string file = walk.WriteSession("saved.xlf", "Sheet=All\r\nHeader=0\r\nLoadType=3\r\nUpdateKey=id\r\n"
                                                    "Columns=1|3\r\nSelectedColumnNames=Id|Customer Name\r\n"
                                                    "MapColumns=1\r\nDestFields=id***|customer_name***N/A\r\n");
  walk.Wizard->Session()->LoadFromFile(file);
  // Start(true) fills the pages from the session loaded above.
  walk.Wizard->Start(true);
  EXPECT_EQ(walk.Open()->cbbSheet->currentText(), "All");
  EXPECT_FALSE(walk.Open()->chkHeader->isChecked());
  // The header is ticked before Next; on the target page row 3 then carries the saved
  // customer_name with its NULLIF, and row 2 stays unticked.
  walk.Open()->chkHeader->setChecked(true);
  walk.Open()->NextButton()->click();
  TSetTableDlg& target = *walk.Target();
  EXPECT_EQ(target.cbbLoadType->currentText(), "Upsert");
  EXPECT_EQ(target.cbbUpdateKey->currentText(), "id");
  EXPECT_EQ(target.grdFieldMap->Cell(TSetTableDlg::ColInclude, 3), "1");
  EXPECT_EQ(target.grdFieldMap->Cell(TSetTableDlg::ColField, 3), "customer_name");
  EXPECT_EQ(target.grdFieldMap->Cell(TSetTableDlg::ColNullIf, 3), "N/A");
  EXPECT_EQ(target.grdFieldMap->Cell(TSetTableDlg::ColInclude, 2), "0");
  walk.Wizard->Close();
}

TEST(Wizard, AnItemTheRunFailedShowsFailedOnTheRunPage) {
  // The table goes away between the target page and the run: the item
  // fails, and the page says so instead of showing the counts alone.
  TUiEnvironment env(DacTargetNamed("SQLite"));
  TWalk walk(env, "Orders_Sheet");
  walk.StartAndGoTo(2);
  walk.SetLogFile();
  // Dropped after the target page has read the table, so the failure only shows at run time.
  env.Exec("DROP TABLE Orders_Sheet");
  walk.Summary()->NextButton()->click();
  walk.WaitForRun();
  TOutputDlg* output = walk.Output();
  ASSERT_EQ(output->Executor().GetItemResults().size(), 1u);
  EXPECT_EQ(output->Executor().GetItemResults()[0].Result, ItemResultFailed);
  EXPECT_TRUE(output->lblNotify->text().startsWith("Error, please see log.")) << output->lblNotify->text().toStdString();
  EXPECT_TRUE(output->lblNotify->text().endsWith(": Failed"));
  EXPECT_NE(output->memOutput->toPlainText().indexOf("Convert Failed"), -1);
  EXPECT_TRUE(output->btnClose->isEnabled());
  walk.Wizard->Close();
}

TEST(Wizard, ARejectedRowIsToldWithItsRowAndReasonNotReportedAsAFault) {
  // The window's error memory is on, as in the program; the table refuses the row of id 3.
  TUiEnvironment env(DacTargetNamed("SQLite"));
  // Init turns the window's error memory on; Done at the end turns it off for the tests that
  // follow.
  TExceptionStat::Init();
  TWalk walk(env, "Orders_Sheet");
  env.Exec("DROP TABLE Orders_Sheet");
  env.Exec("CREATE TABLE Orders_Sheet (id INTEGER CHECK (id <> 3), order_no_eur VARCHAR(20), "
           "customer_name VARCHAR(50), shipped VARCHAR(20), extra VARCHAR(10))");
  walk.StartAndGoTo(2);
  walk.SetLogFile();
  // The report window would come up modally over the wizard.
  std::string reported;
  // A 5 ms timer polls for the report window, as a modal dialog would otherwise hold the run; it
  // records the text if one appears, and the test expects none.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* report = dynamic_cast<TExceptionReportDlg*>(QApplication::activeModalWidget())) {
      reported = report->memMessage->toPlainText().toStdString();
      report->close();
    }
  });
  watch.start(5);
  walk.Summary()->NextButton()->click();
  walk.WaitForRun();
  // Six of the seven rows land: only id 3 is refused.
  EXPECT_EQ(walk.Rows().size(), 6u);
  std::vector<std::string> messages = env.Prompter.Messages();
  ASSERT_EQ(messages.size(), 1u);
  const std::string& told = messages[0];
  // rfind at position 0 checks a prefix.
  EXPECT_EQ(told.rfind("The load ended with errors: 1 row was rejected.\n\nThe first: ", 0), 0u) << told;
  // The row as the workbook shows it, and the server's reason; not the statement.
  EXPECT_NE(told.find("Row 4 of sheet "), std::string::npos) << told;
  EXPECT_NE(told.find("wizard.xlsx was rejected by the database:\nCHECK constraint failed: id <> 3\n"),
            std::string::npos)
      << told;
  EXPECT_EQ(told.find("insert into"), std::string::npos) << told;
  EXPECT_NE(told.find("Bad File"), std::string::npos) << told;
  // No triple newline: sections are separated by one blank line at most.
  EXPECT_EQ(told.find("\n\n\n"), std::string::npos) << told;
  EXPECT_EQ(reported, "");
  walk.Wizard->Close();
  TExceptionStat::Done();
}

TEST(Wizard, ASessionWhoseWorkbookMovedOrSheetWasRenamedOpensOnTheWorkbookPageToFixIt) {
  struct TCase {
    std::string name, workbook, sheet, problem, advice;
  };
  TUiEnvironment env(DacTargetNamed("SQLite"));
  const TCase cases[] = {
      {"moved", env.Folder.File("gone/wizard.xlsx"), "Orders Sheet",
       "Can not find file: " + env.Folder.File("gone/wizard.xlsx"), "Choose the workbook where it is now, then Next."},
      {"renamed", UiData("wizard.xlsx"), "Renamed", "No Sheet \"Renamed\" in " + UiData("wizard.xlsx"),
       "Choose the sheet to load, then Next."},
  };
  TWalk walk(env, "Orders_Sheet");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = env.Folder.File(c.name + ".xlf");
    WriteFileText(file, "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nSourceFile=" +
                            c.workbook + "\r\nSheet=" + c.sheet + "\r\nHeader=1\r\nDestTable=Orders_Sheet\r\nLoadType=3\r\n"
                            "UpdateKey=id\r\nDestFields=id***|order_no_eur***|customer_name***|shipped***|extra***\r\n");
    std::string shownFile, problem, table, loadType;
    bool opened = false, problemGone = false;
    // Everything happens inside the modal wizard's loop, from reading the problem label to fixing
    // the choice and clicking Next; "return modal->close(), void()" closes and leaves the lambda
    // in one step.
    QPointer<QTimer> watch = WhenModal([&](QWidget* modal) {
      opened = true;
      auto* wizard = dynamic_cast<TWizardDialog*>(modal);
      if (!wizard) return modal->close(), void();
      auto* open = dynamic_cast<TOpenExcelDlg*>(wizard->Stack()->currentWidget());
      if (!open) return modal->close(), void();
      shownFile = open->edtDataFile->FileName();
      problem = open->lblProblem->isVisible() ? open->lblProblem->text().toStdString() : "";
      // Fixed where it was chosen: the workbook where it is now, or the sheet it has.
      if (open->edtDataFile->FileName() != UiData("wizard.xlsx")) open->edtDataFile->SetFileName(UiData("wizard.xlsx"));
      open->cbbSheet->setCurrentText("Orders Sheet");
      // setCurrentText does not emit activated, so the signal is sent by hand as a user's pick
      // would send it.
      open->cbbSheet->activated(open->cbbSheet->currentIndex());
      problemGone = open->lblProblem->isHidden();
      open->NextButton()->click();
      if (auto* target = dynamic_cast<TSetTableDlg*>(wizard->Stack()->currentWidget())) {
        table = target->cbbDestTable->currentText().toStdString();
        loadType = target->cbbLoadType->currentText().toStdString();
      }
      modal->close();
    });
    TConvertWizardFactory::OpenSessionFile(file, "ExcelToTable", nullptr);
    // If no window opened, the watch timer never fired and is deleted here.
    if (!opened) delete watch.data();
    EXPECT_TRUE(opened) << "no page opened";
    EXPECT_EQ(shownFile, c.workbook);
    EXPECT_EQ(problem, c.problem + "\n" + c.advice);
    EXPECT_TRUE(problemGone);
    // The rest of the session came with it.
    EXPECT_EQ(table, "Orders_Sheet");
    EXPECT_EQ(loadType, "Upsert");
    // A session that needed fixing is not added to the recent tasks.
    EXPECT_FALSE(env.Manager->RecentTasks().Contains(file));
  }
  EXPECT_TRUE(env.Prompter.Messages().empty()) << env.Prompter.Messages()[0];
  // A session that opens whole is offered again.
  std::string whole = walk.WriteSession("whole.xlf", "Sheet=Orders Sheet\r\nHeader=1\r\n");
  WhenModal([](QWidget* modal) { modal->close(); });
  TConvertWizardFactory::OpenSessionFile(whole, "ExcelToTable", nullptr);
  EXPECT_TRUE(env.Manager->RecentTasks().Contains(whole));
}

TEST(Wizard, AWorkbookNameIsTypedInPeaceAndCheckedWhenLeftOrAtNext) {
  struct TCase {
    std::string typed;
    std::string finish;  // "leave" (the field loses the focus) or "next"
    std::vector<std::string> messages;
    std::string sheet;  // the sheet offered afterwards
    bool passed;        // Next reached the target page
  };
  TUiEnvironment env(DacTargetNamed("SQLite"));
  const std::string missing = env.Folder.File("no-such.xlsx");
  const TCase cases[] = {
      {UiData("wizard.xlsx"), "leave", {}, "Orders Sheet", false},
      {UiData("wizard.xlsx"), "next", {}, "Orders Sheet", true},
      {missing, "leave", {"Excel File: \"" + missing + "\" does not exist."}, "", false},
      {missing, "next", {"Excel File: \"" + missing + "\" does not exist."}, "", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.typed + " " + c.finish);
    TWalk walk(env, "Orders_Sheet");
    walk.Wizard->Start();
    // Each case starts with the prompter's record empty, as the cases share one environment.
    env.Prompter.ClearQuestions();
    // Typed key by key, so every keystroke reaches the edit's handlers as a user's would.
    QTest::keyClicks(walk.Open()->edtDataFile->Edit(), QString::fromStdString(c.typed));
    // Nothing is checked while the name is being typed.
    EXPECT_TRUE(env.Prompter.Messages().empty()) << env.Prompter.Messages()[0];
    EXPECT_EQ(walk.Open()->cbbSheet->count(), 0);
    if (c.finish == "leave") {
      // A FocusOut sent directly makes the edit act as if it lost the focus, with no other widget
      // taking it.
      QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
      QApplication::sendEvent(walk.Open()->edtDataFile->Edit(), &out);
    } else {
      walk.Open()->NextButton()->click();
    }
    EXPECT_EQ(env.Prompter.Messages(), c.messages);
    EXPECT_EQ(walk.Open()->cbbSheet->currentText().toStdString(), c.sheet);
    EXPECT_EQ(walk.Current() == walk.Target(), c.passed);
    walk.Wizard->Close();
    // The next case's TWalk creates the table again.
    env.Exec("DROP TABLE Orders_Sheet");
  }
}

TEST(Wizard, TheLogFileMayNotBeTheSqlFileTheRunWrites) {
  TUiEnvironment env(DacTargetNamed("SQLite"));
  TWalk walk(env, "Orders_Sheet");
  walk.StartAndGoTo(1);
  TSetTableDlg& target = *walk.Target();
  // The SQL file edit is enabled only while the SQL file output is chosen.
  EXPECT_FALSE(target.edtSqlFile->isEnabled());
  target.rbSqlFile->setChecked(true);
  EXPECT_TRUE(target.edtSqlFile->isEnabled());
  target.NextButton()->click();
  EXPECT_EQ(env.Prompter.Messages().back(), "enter SQL file name");
  std::string sql = env.Folder.File("out.sql");
  target.edtSqlFile->SetFileName(sql);
  target.NextButton()->click();
  ASSERT_EQ(walk.Current(), walk.Summary());
  std::filesystem::create_directory(env.Folder.File("sub"));
  // "sub/../out.sql" names the same file as the SQL file; sub is created first so the path exists
  // to resolve.
  walk.Summary()->edtLogFile->SetFileName(env.Folder.File("sub/../out.sql"));
  walk.Summary()->NextButton()->click();
  EXPECT_EQ(env.Prompter.Messages().back(), "Log file can not same as SQL file.");
  ASSERT_EQ(walk.Current(), walk.Summary());
  walk.SetLogFile();
  walk.Summary()->NextButton()->click();
  walk.WaitForRun();
  // Output went to the SQL file, so the file holds the workbook's text while the table stays
  // empty.
  EXPECT_NE(ReadFileText(sql).find("Ærøskøbing"), std::string::npos);
  EXPECT_TRUE(walk.Rows().empty());
  walk.Wizard->Close();
}

TEST(Wizard, TheSummaryStoresTheRowsToTakeAndPresetsADatedLogFile) {
  TUiEnvironment env(DacTargetNamed("SQLite"));
  TWalk walk(env, "Orders_Sheet");
  walk.StartAndGoTo(2);
  TSummaryDlg& summary = *walk.Summary();
  std::string log = summary.edtLogFile->FileName();
  std::string folder = GetConfigFolder();
  // The preset name is the configuration folder followed by eight digits and ".log": 8 + 4 = 12
  // characters more.
  ASSERT_EQ(log.size(), folder.size() + 12) << log;
  EXPECT_EQ(log.substr(0, folder.size()), folder);
  EXPECT_EQ(log.find_first_not_of("0123456789", folder.size()), folder.size() + 8);
  EXPECT_EQ(log.substr(folder.size() + 8), ".log");
  EXPECT_FALSE(summary.edtConvertRows->isVisible());
  // Part shows the row count edit; All hides it again.
  summary.cbbConvertRows->setCurrentText("Part");
  EXPECT_TRUE(summary.edtConvertRows->isVisible());
  summary.edtConvertRows->setValue(3);
  summary.edtSkipRows->setValue(2);
  summary.edtErrorsToAllow->setValue(5);
  summary.SaveToSession();
  TConvertRowsSelectOptions& rows = *walk.Wizard->Session()->RowsSelectOptions();
  EXPECT_EQ(rows.LoadRowsType, "Part");
  EXPECT_EQ(rows.LoadRows, 3);
  EXPECT_EQ(rows.SkipRows, 2);
  EXPECT_EQ(walk.Wizard->Session()->MiscOptions()->ErrorsToAllow, 5);
  summary.cbbConvertRows->setCurrentText("All");
  EXPECT_FALSE(summary.edtConvertRows->isVisible());
  summary.SaveToSession();
  // Back on All, the stored row count goes to 0.
  EXPECT_EQ(rows.LoadRows, 0);
  walk.Wizard->Close();
}
