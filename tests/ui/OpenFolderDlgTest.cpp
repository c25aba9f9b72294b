// The folder page of the N-files-to-1-table wizard: its masks, the preview,
// its checks in order over temporary folders, and a load of a folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "app/SysUtils.h"
#include "engine/ConvertSession.h"
#include "engine/ConvertTypeOptions.h"
#include "files/FolderScanner.h"
#include "ui/ConvertWizard.h"
#include "ui/FileNameEdit.h"
#include "ui/FormHelpers.h"
#include "ui/OpenExcelDlg.h"
#include "ui/OpenFolderDlg.h"
#include "ui/OutputAllDlg.h"
#include "ui/SetTableDlg.h"
#include "ui/SummaryDlg.h"
#include "ui/UiTestSupport.h"

namespace fs = std::filesystem;

namespace {
// Every test gets a UI environment with an SQLite target and builds its folders inside that
// environment's folder.
class FolderPage : public ::testing::Test {
protected:
  TUiEnvironment Env{DacTargetNamed("SQLite")};

  // A folder of the test's own with copies of the fixture workbook.
  std::string Folder(const std::string& name, const std::vector<std::string>& files) {
    std::string folder = Env.Folder.File(name);
    fs::create_directories(folder);
    // All files are copies of the same workbook, so only their names differ.
    for (const std::string& file : files) fs::copy_file(UiData("wizard.xlsx"), folder + "/" + file);
    return folder;
  }
  std::unique_ptr<TConvertWizard> NewFolderWizard() {
    // The ExcelSetToTable convert type gives a wizard whose first page is the folder page.
    return TConvertWizardFactory::NewWizard(TConvertTypeOptions::CreateByConvertType("ExcelSetToTable"));
  }
  // Returns "" when nothing was shown, so comparing against "" means "no message".
  std::string LastMessage() { return Env.Prompter.Messages().empty() ? "" : Env.Prompter.Messages().back(); }
};
}  // namespace

TEST_F(FolderPage, AnExcelSetOffersItsMasksAndStartsWithoutBack) {
  auto wizard = NewFolderWizard();
  auto* page = dynamic_cast<TOpenFolderDlg*>(wizard->Pages().at(0));
  ASSERT_NE(page, nullptr);
  std::vector<std::string> steps;
  for (const std::string& step : wizard->StepNames()) steps.push_back(step);
  EXPECT_EQ(steps, (std::vector<std::string>{"Open Source Set", "Config Source", "Set Target", "Summary", "Convert Data"}));
  // Every kind the program reads first (here the formats the tests register), then each, then all files.
  std::vector<std::string> masks;
  for (int i = 0; i < page->cbbFilter->count(); ++i) masks.push_back(page->cbbFilter->itemText(i).toStdString());
  // The combo lists WorkbookFileMasks split on ';', in the same order, with "*.*" last and the
  // first mask selected.
  EXPECT_EQ(masks, SplitString(WorkbookFileMasks(), ";"));
  EXPECT_EQ(masks.back(), "*.*");
  EXPECT_EQ(page->cbbFilter->currentText().toStdString(), masks.front());
  EXPECT_EQ(page->BackButton(), nullptr);
  EXPECT_NE(dynamic_cast<TOutputAllDlg*>(wizard->Pages().back()), nullptr);
  // chkWithoutExt follows chkFileNameAsColumn, and edtMoveToFolder follows chkMoveFiles. Each is
  // disabled until its box is ticked.
  EXPECT_FALSE(page->chkWithoutExt->isEnabled());
  page->chkFileNameAsColumn->setChecked(true);
  EXPECT_TRUE(page->chkWithoutExt->isEnabled());
  EXPECT_FALSE(page->edtMoveToFolder->isEnabled());
  page->chkMoveFiles->setChecked(true);
  EXPECT_TRUE(page->edtMoveToFolder->isEnabled());
}

TEST_F(FolderPage, PreviewCountsTheFilesOrSaysThereAreNone) {
  TOpenFolderDlg page;
  page.SetFileFilters("*.xlsx;*.*");
  // b.xlsx is copied before a.xlsx, yet the preview reports a.xlsx as the first file.
  std::string folder = Folder("two", {"b.xlsx", "a.xlsx"});
  // The file in "sub" counts only once the page is recursive, so the count goes from 2 to 3.
  fs::create_directories(folder + "/sub");
  fs::copy_file(UiData("wizard.xlsx"), folder + "/sub/c.xlsx");
  page.edtDataFolder->SetFileName(folder);
  page.btnPreview->click();
  EXPECT_EQ(page.lblFileCount->text(), "Files : 2");
  EXPECT_EQ(page.lblFirstFile->text().toStdString(), "First File : " + folder + "/a.xlsx");
  page.chkRecursive->setChecked(true);
  page.btnPreview->click();
  EXPECT_EQ(page.lblFileCount->text(), "Files : 3");
  EXPECT_TRUE(Env.Prompter.Messages().empty());
  // A mask that matches nothing gives a count of 0, an empty first file and a message that names
  // the mask.
  page.cbbFilter->setCurrentText("*.csv");
  page.btnPreview->click();
  EXPECT_EQ(page.lblFileCount->text(), "Files : 0");
  EXPECT_EQ(page.lblFirstFile->text(), "First File : ");
  EXPECT_EQ(LastMessage(), "No *.csv file in this folder.");
}

TEST_F(FolderPage, TheChecksRunInOrderWithTheirMessages) {
  std::string data = Folder("data", {"a.xlsx"});
  std::string empty = Folder("empty", {});
  std::string moveTo = Folder("done", {});
  struct TCase {
    std::string DataFolder;
    bool Move;
    std::string MoveTo;
    std::string Mask;
    std::string Message;  // "" when the page passes
  };
  // The cases follow the order of the checks. Each one passes every check before the one its
  // message names. A move-to folder written as the data folder plus "/" or "/./" still counts as
  // the same folder.
  const std::vector<TCase> cases = {
      {"", true, "", "*.xlsx", "Please select data folder."},
      {data, true, "", "*.xlsx", "Please select Move To Folder."},
      {data, true, data + "/missing", "*.xlsx", "The Move To Folder \"" + data + "/missing\" does not exist."},
      {data, true, data + "/", "*.xlsx", "The Move To Folder can not same to Data Folder."},
      {data, true, data + "/./", "*.xlsx", "The Move To Folder can not same to Data Folder."},
      // Unticked, the move-to folder is not looked at.
      {empty, false, data + "/missing", "*.xlsx", "No *.xlsx files in " + empty},
      {data, false, "", "*.xls", "No *.xls files in " + data},
      {data, true, moveTo, "*.xlsx", ""},
  };
  for (const TCase& c : cases) {
    TOpenFolderDlg page;
    // With "*.xls" the page finds nothing, although a.xlsx is present.
    page.SetFileFilters("*.xls;*.xlsx");
    page.edtDataFolder->SetFileName(c.DataFolder);
    page.cbbFilter->setCurrentText(QString::fromStdString(c.Mask));
    page.chkMoveFiles->setChecked(c.Move);
    page.edtMoveToFolder->SetFileName(c.MoveTo);
    // Cleared before each case, so the last case, which expects no message, does not see one from
    // an earlier case.
    Env.Prompter.ClearQuestions();
    // CheckPage passes exactly when no message is expected. The message is printed to show which
    // case failed.
    EXPECT_EQ(page.CheckPage(), c.Message.empty()) << c.Message;
    EXPECT_EQ(LastMessage(), c.Message);
  }
}

// The preview found one file in "full". CheckPage must not reuse that count once the folder or the
// mask has changed.
TEST_F(FolderPage, NextScansAgainWhenTheFolderOrMaskChangedSinceThePreview) {
  std::string full = Folder("full", {"a.xlsx"});
  std::string empty = Folder("none", {});
  TOpenFolderDlg page;
  page.SetFileFilters("*.xlsx;*.*");
  page.edtDataFolder->SetFileName(full);
  page.btnPreview->click();
  ASSERT_EQ(page.lblFileCount->text(), "Files : 1");
  page.edtDataFolder->SetFileName(empty);
  EXPECT_FALSE(page.CheckPage());
  EXPECT_EQ(LastMessage(), "No *.xlsx files in " + empty);
  page.edtDataFolder->SetFileName(full);
  page.btnPreview->click();
  page.cbbFilter->setCurrentText("*.ods");
  EXPECT_FALSE(page.CheckPage());
  EXPECT_EQ(LastMessage(), "No *.ods files in " + full);
  page.cbbFilter->setCurrentText("*.xlsx");
  // Back on the previewed folder and mask, the page passes.
  EXPECT_TRUE(page.CheckPage());
}

TEST_F(FolderPage, AFolderOfWorkbooksLoadsIntoOneTableAndTheFilesMove) {
  // The table's name and columns are laid out for the fixture workbook's sheet "Orders Sheet",
  // which the target page proposes as "Orders_Sheet".
  Env.Exec("CREATE TABLE Orders_Sheet (id INTEGER, order_no_eur VARCHAR(20), customer_name VARCHAR(50), "
           "shipped VARCHAR(20), extra VARCHAR(10))");
  std::string data = Folder("in", {"first.xlsx", "second.xlsx"});
  std::string done = Folder("loaded", {});
  auto wizard = NewFolderWizard();
  wizard->Start();
  auto* folderPage = dynamic_cast<TOpenFolderDlg*>(wizard->CurrentPage());
  ASSERT_NE(folderPage, nullptr);
  folderPage->edtDataFolder->SetFileName(data);
  folderPage->cbbFilter->setCurrentText("*.xlsx");
  folderPage->chkMoveFiles->setChecked(true);
  folderPage->edtMoveToFolder->SetFileName(done);
  // Next runs the folder checks, then opens the sheet page on a.xlsx's counterpart here,
  // first.xlsx, by name.
  folderPage->NextButton()->click();

  // The sheet page reads the first file of the folder.
  auto* open = dynamic_cast<TOpenExcelDlg*>(wizard->CurrentPage());
  ASSERT_NE(open, nullptr) << LastMessage();
  EXPECT_EQ(open->edtDataFile->FileName(), data + "/first.xlsx");
  EXPECT_EQ(open->cbbSheet->currentText(), "Orders Sheet");
  open->NextButton()->click();
  auto* target = dynamic_cast<TSetTableDlg*>(wizard->CurrentPage());
  ASSERT_NE(target, nullptr) << LastMessage();
  EXPECT_EQ(target->cbbDestTable->currentText(), "Orders_Sheet");
  target->NextButton()->click();
  auto* summary = dynamic_cast<TPreviewSummaryDlg*>(wizard->CurrentPage());
  ASSERT_NE(summary, nullptr) << LastMessage();
  // The log goes into the test's own folder.
  summary->edtLogFile->SetFileName(Env.Folder.File("set.log"));
  summary->NextButton()->click();
  auto* output = dynamic_cast<TOutputAllDlg*>(wizard->CurrentPage());
  ASSERT_NE(output, nullptr) << LastMessage();
  // Waits up to 60 s until the output page is neither armed nor running.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !output->IsArmed() && !output->IsRunning(); }, 60000));
  // 14 rows from the two identical copies.
  EXPECT_EQ(Env.Query("SELECT COUNT(*) FROM Orders_Sheet"), (TRows{{"14"}}));
  EXPECT_EQ(output->pbBatch->value(), output->pbBatch->maximum());
  EXPECT_NE(output->lblBatchMessage->text().indexOf("files"), -1) << output->lblBatchMessage->text().toStdString();
  // With moving ticked, both files end up in "loaded" and leave the data folder.
  EXPECT_TRUE(fs::exists(done + "/first.xlsx"));
  EXPECT_TRUE(fs::exists(done + "/second.xlsx"));
  EXPECT_FALSE(fs::exists(data + "/first.xlsx"));
  wizard->Close();
}

TEST_F(FolderPage, AReopenedSessionShowsItsFolderAndAFreshCount) {
  Env.Exec("CREATE TABLE Orders_Sheet (id INTEGER)");
  std::string data = Folder("again", {"a.xlsx", "b.xlsx"});
  std::string file = Env.Folder.File("set.xln");
  // A session file with CRLF line ends: recursive on, moving off.
  WriteFileText(file, "[Load]\r\nConvertType=ExcelSetToTable\r\nSourceType=ExcelSet\r\nDestType=Table\r\nDataFolder=" +
                          data + "\r\nFilter=*.xlsx\r\nRecursive=1\r\nMoveFiles=0\r\nDestTable=Orders_Sheet\r\n");
  auto wizard = NewFolderWizard();
  wizard->Session()->LoadFromFile(file);
  // Start(true) starts from the loaded session. The page shows its stored folder, mask and
  // recursive flag, and counts the two files afresh.
  wizard->Start(true);
  auto* page = dynamic_cast<TOpenFolderDlg*>(wizard->CurrentPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->edtDataFolder->FileName(), data);
  EXPECT_EQ(page->cbbFilter->currentText(), "*.xlsx");
  EXPECT_TRUE(page->chkRecursive->isChecked());
  EXPECT_EQ(page->lblFileCount->text(), "Files : 2");
  wizard->Close();
}
