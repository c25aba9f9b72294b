// The URL page: the proposed file, its checks, and downloads from a test
// HTTP server on 127.0.0.1 that complete, are stopped or fail.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/SysUtils.h"
#include "app/Utils.h"
#include "engine/ConvertSession.h"
#include "engine/ConvertTypeOptions.h"
#include "files/FileDownloader.h"
#include "files/FileSourceOptions.h"
#include "files/HttpTestServer.h"
#include "ui/ConvertWizard.h"
#include "ui/FileNameEdit.h"
#include "ui/FormHelpers.h"
#include "ui/OpenExcelDlg.h"
#include "ui/OpenUrlDlg.h"
#include "ui/UiTestSupport.h"

namespace fs = std::filesystem;

namespace {
// Each test gets an SQLite UI environment and a local HTTP server. Book holds the fixture
// workbook's bytes, to serve and to compare against.
class UrlPage : public ::testing::Test {
protected:
  TUiEnvironment Env{DacTargetNamed("SQLite")};
  THttpTestServer Server;
  std::string Book = ReadFileText(UiData("wizard.xlsx"));

  std::unique_ptr<TConvertWizard> NewUrlWizard() {
    auto options = TConvertTypeOptions::CreateByConvertType("ExcelToTable");
    // With the "Url" store type, the wizard's first page is the URL page.
    options->SourceStoreType = "Url";
    return TConvertWizardFactory::NewWizard(std::move(options));
  }
  static TOpenUrlDlg* UrlDlg(TConvertWizard& wizard) { return dynamic_cast<TOpenUrlDlg*>(wizard.Pages().at(0)); }
  std::string LastMessage() { return Env.Prompter.Messages().empty() ? "" : Env.Prompter.Messages().back(); }
  // Files of the folder other than the one named.
  static std::vector<std::string> Others(const std::string& folder, const std::string& name) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename() != name) others.push_back(entry.path().filename().string());
    return others;
  }
};
}  // namespace

TEST_F(UrlPage, TheProposedFileComesFromTheUrlsLastPart) {
  TOpenUrlDlg page;
  // The name is the URL's last path segment without its query, with ".xls" in place of any
  // extension, or added when there is none. An empty segment gives "a.xls". Every name lies in the
  // config folder.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://example.com/data/report.xlsx?id=7", "report.xls"},
      {"http://example.com/data/", "a.xls"},
      {"http://example.com/get?id=7", "get.xls"},
      {"http://example.com/?x=1", "a.xls"},
      {"http://example.com/data/book", "book.xls"},
  };
  for (const auto& [url, name] : cases) EXPECT_EQ(page.ProposedFileName(url), GetConfigFolder() + name) << url;
  // Typing a URL fills the "Save To" edit with the proposed name.
  page.edtUrl->setText("http://example.com/data/report.xlsx?id=7");
  EXPECT_EQ(page.edtSaveToFileName->FileName(), GetConfigFolder() + "report.xls");
  // For a Csv source the proposed extension is ".csv".
  page.SetSourceType("Csv");
  EXPECT_EQ(page.ProposedFileName("http://example.com/a.txt"), GetConfigFolder() + "a.csv");
}

TEST_F(UrlPage, TheInputIsCheckedBeforeAnyDownload) {
  TOpenUrlDlg page;
  // Whitespace alone counts as no URL, and likewise as no filename.
  page.edtUrl->setText("   ");
  page.btnSaveFile->click();
  EXPECT_EQ(LastMessage(), "Please enter URL.");
  page.edtUrl->setText(QString::fromStdString(Server.Url("/book.xlsx")));
  page.edtSaveToFileName->SetFileName(" ");
  page.btnSaveFile->click();
  EXPECT_EQ(LastMessage(), "Please enter \"Save To\" filename.");
  // Neither refusal reached the server, not even with a HEAD request.
  EXPECT_EQ(Server.Requests("HEAD", "/book.xlsx"), 0);
}

TEST_F(UrlPage, ACompleteDownloadLeadsToTheSheetPage) {
  // The server answers /book.xlsx with the workbook's bytes.
  Server.File("/book.xlsx", Book);
  auto wizard = NewUrlWizard();
  std::vector<std::string> steps(wizard->StepNames().begin(), wizard->StepNames().end());
  EXPECT_EQ(steps, (std::vector<std::string>{"Open Url", "Config Source", "Set Target", "Summary", "Convert Data"}));
  wizard->Start();
  TOpenUrlDlg* page = UrlDlg(*wizard);
  ASSERT_EQ(wizard->CurrentPage(), page);
  EXPECT_TRUE(page->BackButton()->isHidden());
  page->edtUrl->setText(QString::fromStdString(Server.Url("/book.xlsx")));
  std::string target = Env.Folder.File("book.xls");
  page->edtSaveToFileName->SetFileName(target);
  // Next before the download: there is no file yet.
  page->NextButton()->click();
  EXPECT_EQ(LastMessage(), "File " + target + " does not exist.");
  // The click returns once the download has ended, so the file is read straight after it.
  page->btnSaveFile->click();
  EXPECT_EQ(ReadFileText(target), Book);
  EXPECT_EQ(page->pgSaveFile->value(), page->pgSaveFile->maximum());
  EXPECT_EQ(page->lblMessage->text(), "Download Complete.");
  EXPECT_TRUE(page->btnSaveFile->isEnabled());
  EXPECT_FALSE(page->btnStopSave->isEnabled());
  page->NextButton()->click();
  auto* open = dynamic_cast<TOpenExcelDlg*>(wizard->CurrentPage());
  ASSERT_NE(open, nullptr) << LastMessage();
  EXPECT_EQ(open->edtDataFile->FileName(), target);
  EXPECT_EQ(open->cbbSheet->currentText(), "Orders Sheet");
  // The session's source options keep the URL the file came from.
  auto* options = dynamic_cast<TFileSourceOptions*>(wizard->Session()->CurrentSourceOptions());
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->SourceUrl, Server.Url("/book.xlsx"));
  wizard->Close();
}

TEST_F(UrlPage, StopEndsTheDownloadAndKeepsNoPartialFile) {
  // Two kilobytes every 40 ms of an announced megabyte: the download runs
  // for seconds unless stopped.
  Server.Route("/slow.xlsx", [](const std::string& method, int socket) {
    // Announces 1,000,000 bytes but sends at most 80 × 2000 = 160,000, over about 3.2 s of pauses,
    // so the body never reaches its announced length.
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\nConnection: close\r\n\r\n";
    THttpTestServer::Send(socket, head);
    // A HEAD request gets the header alone.
    if (method == "HEAD") return;
    for (int i = 0; i < 80; ++i) {
      THttpTestServer::Send(socket, std::string(2000, 'x'));
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
  });
  TOpenUrlDlg page;
  page.edtUrl->setText(QString::fromStdString(Server.Url("/slow.xlsx")));
  std::string target = Env.Folder.File("slow.xls");
  page.edtSaveToFileName->SetFileName(target);
  bool stopEnabled = false, saveEnabled = true;
  // Fires 1.2 s in, while the click below is still downloading. It records the buttons' states in
  // mid-download, then presses Stop.
  QTimer::singleShot(1200, [&] {
    stopEnabled = page.btnStopSave->isEnabled();
    saveEnabled = page.btnSaveFile->isEnabled();
    page.btnStopSave->click();
  });
  page.btnSaveFile->click();
  EXPECT_TRUE(stopEnabled);
  EXPECT_FALSE(saveEnabled);
  EXPECT_TRUE(page.Downloader().IsStopped());
  EXPECT_EQ(page.lblMessage->text(), "Download Stopped.");
  // Neither the target nor any other file whose name contains "slow.xls" remains.
  EXPECT_FALSE(fs::exists(target));
  for (const std::string& name : Others(Env.Folder.Path(), ""))
    EXPECT_EQ(name.find("slow.xls"), std::string::npos) << name;
  EXPECT_LT(page.pgSaveFile->value(), page.pgSaveFile->maximum());
  EXPECT_TRUE(page.btnSaveFile->isEnabled());
  EXPECT_FALSE(page.btnStopSave->isEnabled());
  // A file there from before stays, and Next still wants a whole download.
  WriteFileText(target, "earlier");
  page.NextButton()->click();
  EXPECT_EQ(LastMessage(), "Download not complete, please try again.");
}

TEST_F(UrlPage, AFailedDownloadSaysWhyAndLeavesNoFile) {
  TOpenUrlDlg page;
  page.edtUrl->setText(QString::fromStdString(Server.Url("/missing.xlsx")));
  std::string target = Env.Folder.File("missing.xls");
  page.edtSaveToFileName->SetFileName(target);
  page.btnSaveFile->click();
  // A path the server has no route for fails, and the message carries the 404 status.
  EXPECT_NE(LastMessage().find("404"), std::string::npos) << LastMessage();
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(page.btnSaveFile->isEnabled());
  EXPECT_FALSE(page.btnStopSave->isEnabled());
  EXPECT_FALSE(page.IsDownloading());
}

TEST_F(UrlPage, AReopenedSessionFillsTheEditsAndWantsANewDownload) {
  Env.Exec("CREATE TABLE Orders_Sheet (id INTEGER)");
  std::string target = Env.Folder.File("kept.xls");
  WriteFileText(target, Book);
  std::string file = Env.Folder.File("url.xlf");
  WriteFileText(file, "[Load]\r\nConvertType=ExcelToTable\r\nSourceType=Excel\r\nDestType=Table\r\nSourceStoreType=Url\r\n"
                      "SourceUrl=" + Server.Url("/book.xlsx") + "\r\nSourceFile=" + target + "\r\nDestTable=Orders_Sheet\r\n");
  // The store type is read from the session file before the wizard is built, so that its first
  // page is the URL page.
  auto wizard = TConvertWizardFactory::NewWizard([&] {
    auto options = TConvertTypeOptions::CreateByConvertType("ExcelToTable");
    options->ReadSourceStoreType(file);
    return options;
  }());
  TOpenUrlDlg* page = UrlDlg(*wizard);
  ASSERT_NE(page, nullptr);
  wizard->Session()->LoadFromFile(file);
  wizard->Start(true);
  EXPECT_EQ(page->edtUrl->text().toStdString(), Server.Url("/book.xlsx"));
  EXPECT_EQ(page->edtSaveToFileName->FileName(), target);
  // A file already at the target is not enough: Next wants a download finished on this page.
  page->NextButton()->click();
  EXPECT_EQ(LastMessage(), "Download not complete, please try again.");
  EXPECT_EQ(wizard->CurrentPage(), page);
  wizard->Close();
}
