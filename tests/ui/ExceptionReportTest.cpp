// The exception report: how a message is classed, what the dialog shows,
// what it posts to a local server (multipart with the window's picture,
// url-encoded without), that passwords never reach it, and the error
// memory that asks for it after a load.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "app/AppVersion.h"
#include "app/AppSettings.h"
#include "app/DebugHelper.h"
#include "app/IniFile.h"
#include "app/Log.h"
#include "app/MemoryLogAppender.h"
#include "app/Utils.h"
#include "dac/DacError.h"
#include "sheet/SpreadsheetErrors.h"
#include "engine/ExceptionCheck.h"
#include "files/FileDownloader.h"
#include "files/HttpTestServer.h"
#include "support/TempDir.h"
#include "ui/ExceptionReportDlg.h"
#include "ui/ExceptionStat.h"
#include "ui/FailureMessage.h"
#include "ui/DBLogonForm.h"
#include "ui/ModalTestSupport.h"
#include "ui/Prompter.h"
#include "ui/UiTestSupport.h"

namespace {

// Drives the exception report dialog and its helpers against a local THttpTestServer whose address
// SetUp writes into the config file's Web/ReportURL entry, so each click on OK posts to a route
// that the fixture answers with a status chosen by Reply. Message classing and password masking
// are checked as plain function calls. The dialog tests then read back the request the server last
// received. Prompter is installed for every test, so each message the code shows is collected in
// it instead of opening a window, and TDebugHelper is started and stopped around each test because
// the log it keeps is what the dialog offers to send.
std::string Str(const QString& s) { return s.toStdString(); }

// A memo keeps lines, not their CR LF.
std::string WithoutCR(std::string text) {
  // Both sides of a memo comparison lose every CR, so advice joined by CR LF in the expected text
  // matches the memo's plain text.
  std::erase(text, '\r');
  return text;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// gtest builds the members before SetUp runs, so Server already has a port when SetUp asks it for
// Url.
class ExceptionReportTest : public ::testing::Test {
protected:
  void SetUp() override {
    UiApp();
    SetPrompter(&Prompter);
    TDebugHelper::Init();
    // The config folder may not exist in a fresh home, so it is created before the ini file is
    // written there.
    std::filesystem::create_directories(GetConfigFolder());
    TMemIniFile config(GetConfigIniPath());
    // Every report the dialog posts goes to this route, so nothing leaves the machine.
    config.WriteString("Web", "ReportURL", Server.Url("/report_exception.php"));
    config.UpdateFile();
    // Each test starts with a server that accepts, and a test that needs a failure calls Reply
    // again.
    Reply(200);
  }
  void TearDown() override {
    TDebugHelper::Done();
    SetPrompter(nullptr);
  }
  // Replacing the route's handler changes the answer for later posts. The reason text is OK only
  // for 200 and Server Error for any other code, and the body is always the two bytes ok, which is
  // why Content-Length is 2.
  void Reply(int status) {
    Server.Route("/report_exception.php", [status](const std::string&, int socket) {
      THttpTestServer::Send(socket, "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Server Error") +
                                        "\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    });
  }
  // A picture of a small window of the program.
  std::string Picture() {
    // SaveWindowScreenshot needs a real, shown widget. The file is named shot.jpg, which is the
    // filename the multipart test expects in the form.
    QLabel window("a window of the program");
    window.resize(200, 80);
    window.show();
    std::string file = Folder.File("shot.jpg");
    EXPECT_TRUE(SaveWindowScreenshot(&window, file));
    return file;
  }

  // Temporary folder for the pictures made by Picture and for the missing files the tests name.
  TempDir Folder{"tallowin-report"};
  // Records every prompt in order, and Messages() returns just the shown messages.
  TScriptedPrompter Prompter;
  // LastRequest gives the method, target, headers and body of the most recent request the server
  // took.
  THttpTestServer Server;
};

// Each case is checked three ways: the class ClassifyExceptionMessage picks, what the dialog's
// memo and link show, and the five report fields, which keep the raw message.
TEST_F(ExceptionReportTest, MessagesAreClassedWhileTheReportKeepsThemWhole) {
  struct TCase {
    std::string Message, Shown;
    bool Link;
  };
  // Matching depends on case and position: a message that only contains Access violation later on
  // is left whole, and lower-case dataaccess is not recognised. Only the libmongoc load failure
  // without a DataAccess prefix gets the added advice and the link, while libpq gets neither.
  std::vector<TCase> cases = {
      {"Assertion failure in x.cpp", "Assertion failure", false},
      {"Access violation at address 0", "Memory Error", false},
      {"An Access violation later", "An Access violation later", false},
      {"TDataAccess: connection lost", "Database Error", false},
      // The DataAccess test comes first.
      {"DataAccess: Cannot load client library libmongoc", "Database Error", false},
      {"Cannot load client library libmongoc-1.0.so",
       "Cannot load client library libmongoc-1.0.so\r\n\r\nYou need to install the MongoDB C Driver.", true},
      {"Cannot load client library libpq", "Cannot load client library libpq", false},
      {"dataaccess in lower case", "dataaccess in lower case", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    TExceptionClass shown = ClassifyExceptionMessage(c.Message);
    EXPECT_EQ(shown.Text, c.Shown);
    EXPECT_EQ(shown.ShowDriverLink, c.Link);
    TExceptionReportDlg dialog;
    dialog.SetMessage(c.Message);
    EXPECT_EQ(WithoutCR(Str(dialog.memMessage->toPlainText())), WithoutCR(c.Shown));
    // isVisibleTo answers whether the label would show with the dialog, so the dialog never has to
    // appear on screen.
    EXPECT_EQ(dialog.LblLink->isVisibleTo(&dialog), c.Link);
    const auto& fields = dialog.ReportFields();
    // There are exactly five fields while no picture is attached. The send test sees a sixth one
    // once it attaches a picture.
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0], (std::pair<std::string, std::string>{"app_name", "Tallowin"}));
    EXPECT_EQ(fields[1], (std::pair<std::string, std::string>{"os_version", GetOsName()}));
    EXPECT_EQ(fields[2], (std::pair<std::string, std::string>{"app_version", GetAppVersionText()}));
    EXPECT_EQ(fields[3].first, "info");
    // rfind at position 0 is a starts-with check: info must begin with the raw message, a blank
    // line and the system info heading.
    EXPECT_EQ(fields[3].second.rfind("Exception: " + c.Message + "\r\n\r\nSystem Info: ", 0), 0u);
    EXPECT_EQ(fields[4], (std::pair<std::string, std::string>{"msg", c.Message}));
    // What goes besides the message is shown too.
    EXPECT_TRUE(Has(Str(dialog.MemInfo->toPlainText()), "app_version: " + GetAppVersionText()));
  }
}

// The cases cover key=value pairs, braced values that contain semicolons, quoted values with
// spaces, colon lines and query strings. Each value up to its delimiter becomes ***, braces and
// quotes included, while the word password with neither = nor : after it is left alone.
TEST_F(ExceptionReportTest, PasswordsAreMasked) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"password=secret", "password=***"},
      {"Driver={X};UID=scott;PWD=tiger;Server=h", "Driver={X};UID=scott;PWD=***;Server=h"},
      {"PWD={a;b};UID=u", "PWD=***;UID=u"},
      {" oracle_password=\"a b\" oracle_mode=\"\"", " oracle_password=*** oracle_mode=\"\""},
      {"SSHPassword=xyz\nPassword: hunter2", "SSHPassword=***\nPassword: ***"},
      {"?user=a&password=b&x=1", "?user=a&password=***&x=1"},
      {"password authentication failed for user \"scott\"", "password authentication failed for user \"scott\""},
      {"nothing secret", "nothing secret"},
  };
  for (const auto& [text, masked] : cases) EXPECT_EQ(MaskPasswords(text), masked) << text;
}

TEST_F(ExceptionReportTest, SendPostsTheFieldsAndThePictureAsAMultipartForm) {
  // Both lines are logged before the dialog exists, so they are in the log it shows. The second
  // one checks that masking covers the log memo and the posted body alike.
  TLog::GetGlobalLogger()->Debug("Open file orders.xlsx");
  TLog::GetGlobalLogger()->Debug("Logon with password=secret1");
  std::string picture = Picture();
  TExceptionReportDlg dialog;
  // The message carries a PWD value of its own: the memo shows only the class, but the posted msg
  // must still be masked.
  dialog.SetMessage("Access violation; PWD=secret2;");
  // A readable picture ticks the screenshot box and fills the preview.
  dialog.SetScreenshotFile(picture);
  EXPECT_TRUE(dialog.ChkScreenshot->isChecked());
  EXPECT_FALSE(dialog.ImgScreenshot->pixmap().isNull());
  EXPECT_EQ(Str(dialog.memMessage->toPlainText()), "Memory Error");
  std::string shownLog = Str(dialog.MemLog->toPlainText());
  EXPECT_TRUE(Has(shownLog, "Open file orders.xlsx"));
  EXPECT_TRUE(Has(shownLog, "password=***"));
  EXPECT_FALSE(Has(shownLog, "secret1"));
  // The post finishes within the click, so the server's last request can be read as soon as click
  // returns.
  dialog.OKBtn->click();
  EXPECT_TRUE(dialog.Sent());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  THttpTestServer::TRequest request = Server.LastRequest();
  EXPECT_EQ(request.Method, "POST");
  EXPECT_EQ(request.Target, "/report_exception.php");
  // A picture makes the form multipart, and only the header text up to the boundary value is
  // checked.
  EXPECT_TRUE(Has(request.Headers, "Content-Type: multipart/form-data; boundary=")) << request.Headers;
  for (const char* name : {"app_name", "os_version", "app_version", "info", "msg", "log"})
    EXPECT_TRUE(Has(request.Body, std::string("name=\"") + name + "\"")) << name;
  EXPECT_TRUE(Has(request.Body, "name=\"screenshot\"; filename=\"shot.jpg\""));
  // The picture's bytes appear in the body exactly as they are read from the file.
  EXPECT_TRUE(Has(request.Body, ReadFileText(picture)));
  EXPECT_TRUE(Has(request.Body, "Access violation; PWD=***;"));
  EXPECT_TRUE(Has(request.Body, "Open file orders.xlsx"));
  EXPECT_FALSE(Has(request.Body, "secret1"));
  EXPECT_FALSE(Has(request.Body, "secret2"));
  // The sent log is not sent again.
  EXPECT_EQ(TDebugHelper::GetLogText(), "");
  // The attached picture adds the sixth field, screenshot, after the five the first test checks.
  EXPECT_EQ(dialog.ReportFields()[5].first, "screenshot");
}

// With both boxes unticked, the preview and the log memo hide and the form falls back to
// url-encoding. The log value is empty, and the logged line stays in TDebugHelper because it was
// not sent.
TEST_F(ExceptionReportTest, WithoutPictureAndLogTheFormIsUrlEncodedAndTheLogKept) {
  TLog::GetGlobalLogger()->Debug("kept line");
  TExceptionReportDlg dialog;
  dialog.SetMessage("Something & something = else");
  dialog.SetScreenshotFile(Picture());
  dialog.ChkScreenshot->click();
  dialog.ChkLog->click();
  EXPECT_FALSE(dialog.ImgScreenshot->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.MemLog->isVisibleTo(&dialog));
  dialog.OKBtn->click();
  ASSERT_TRUE(dialog.Sent());
  THttpTestServer::TRequest request = Server.LastRequest();
  EXPECT_TRUE(Has(request.Headers, "Content-Type: application/x-www-form-urlencoded")) << request.Headers;
  EXPECT_EQ(request.Body.rfind("app_name=Tallowin&os_version=", 0), 0u) << request.Body;
  // Spaces become %20, not +, and & and = are percent-encoded so they cannot split the fields:
  // "Something & something = else" becomes Something%20%26%20something%20%3D%20else.
  EXPECT_TRUE(Has(request.Body, "&msg=Something%20%26%20something%20%3D%20else&log="));
  // log is the last field and is empty, so the body ends in log=.
  EXPECT_EQ(request.Body.substr(request.Body.size() - 4), "log=");
  EXPECT_FALSE(Has(request.Body, "screenshot"));
  EXPECT_TRUE(Has(TDebugHelper::GetLogText(), "kept line"));
}

// A 500 answer counts as not sent: the dialog stays unaccepted and exactly one message naming the
// status reaches the prompter.
TEST_F(ExceptionReportTest, AFailedPostIsReportedAndCountsAsNotSent) {
  Reply(500);
  TExceptionReportDlg dialog;
  dialog.SetMessage("boom");
  dialog.OKBtn->click();
  EXPECT_FALSE(dialog.Sent());
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(Prompter.Messages().size(), 1u);
  EXPECT_TRUE(Has(Prompter.Messages()[0], "500")) << Prompter.Messages()[0];
}

// ShowExceptionReport runs the dialog modally, so WhenModal acts on it from inside the modal loop.
// Any other modal window is closed so the test cannot hang.
TEST_F(ExceptionReportTest, TheReportPicturesTheProgramsWindowAndThanksWhenSent) {
  QMainWindow window;
  window.setCentralWidget(new QLabel("main window"));
  window.resize(300, 200);
  window.show();
  window.activateWindow();
  bool pictured = false, sentWithPicture = false;
  WhenModal([&](QWidget* modal) {
    auto* dialog = ModalAs<TExceptionReportDlg>(modal);
    if (!dialog) return modal->close(), void();
    pictured = dialog->ChkScreenshot->isChecked() && !dialog->ImgScreenshot->pixmap().isNull();
    dialog->OKBtn->click();
    // When ShowExceptionReport makes the picture itself, the file is named screenshot.jpg. The
    // check runs inside the handler, before the thanks message appears.
    sentWithPicture = Has(Server.LastRequest().Body, "name=\"screenshot\"; filename=\"screenshot.jpg\"");
  });
  ShowExceptionReport("Cannot open file");
  EXPECT_TRUE(pictured);
  EXPECT_TRUE(sentWithPicture);
  // The picture made by the report is kept in the config folder, and its first two bytes show that
  // a real image was written.
  EXPECT_EQ(ReadFileText(GetConfigFolder() + "screenshot.jpg").substr(0, 2), "\xFF\xD8");
  // Only a report that was sent earns the thanks message.
  EXPECT_EQ(Prompter.Messages(), std::vector<std::string>{"Thanks for your report."});
  // Closed without sending: no thanks.
  Prompter.ClearQuestions();
  WhenModal([](QWidget* modal) {
    if (auto* dialog = ModalAs<TExceptionReportDlg>(modal)) dialog->CancelBtn->click();
  });
  ShowExceptionReport("Cannot open file");
  EXPECT_TRUE(Prompter.Messages().empty());
}

// An empty name or a file that does not exist leaves the box unticked, and a null window produces
// no file.
TEST_F(ExceptionReportTest, WithoutAWindowNoPictureIsOffered) {
  TExceptionReportDlg dialog;
  dialog.SetScreenshotFile("");
  EXPECT_FALSE(dialog.ChkScreenshot->isChecked());
  dialog.SetScreenshotFile(Folder.File("missing.jpg"));
  EXPECT_FALSE(dialog.ChkScreenshot->isChecked());
  EXPECT_FALSE(SaveWindowScreenshot(nullptr, Folder.File("none.jpg")));
}

TEST_F(ExceptionReportTest, AfterALoadTheLoggedErrorsAreToldOnlyWhenThereAreAny) {
  // Init sets up the appender that keeps error-level lines. CheckExceptionStat turns what it holds
  // into one message and then empties it.
  TExceptionStat::Init();
  // Nothing logged at error level: nothing shows.
  TLog::GetGlobalLogger()->Info("a quiet load");
  // The returned timer is held in a QPointer, and the check after the error takes its still being
  // there to mean that no modal window came up.
  QPointer<QTimer> watch = WhenModal([](QWidget* modal) { modal->close(); });
  CheckExceptionStat("Convert Has Exception.");
  EXPECT_TRUE(Prompter.Messages().empty());
  // An error: told as a message, not reported; then the memory is empty again.
  TLog::GetGlobalLogger()->Error("row 3 rejected");
  CheckExceptionStat("Convert Has Exception.");
  // One error line makes one message: a fixed heading, a blank line, the line itself, then another
  // blank line.
  ASSERT_EQ(Prompter.Messages().size(), 1u);
  EXPECT_EQ(Prompter.Messages()[0].rfind("The load ended with errors.\n\nrow 3 rejected\n\n", 0), 0u)
      << Prompter.Messages()[0];
  // The kept text is emptied once told, so the same error is never told twice.
  EXPECT_EQ(TExceptionStat::Appender()->GetText(), "");
  QApplication::processEvents();
  EXPECT_TRUE(watch) << "a window came up";
  // Deleting the timer keeps it from closing a window in a later step.
  delete watch.data();
  // While the run page collects them, the errors go to it.
  TLog::GetGlobalLogger()->Error("row 4 rejected");
  {
    // While a TLoadErrors is alive, the check hands the kept errors to it instead of showing them,
    // so the prompter's count stays at one.
    TLoadErrors collected;
    CheckExceptionStat("Convert Has Exception.");
    EXPECT_TRUE(Has(collected.Logged(), "row 4 rejected")) << collected.Logged();
  }
  EXPECT_EQ(Prompter.Messages().size(), 1u);
  // Done removes the appender, so errors logged later are kept nowhere and the check shows
  // nothing.
  TExceptionStat::Done();
  EXPECT_EQ(TExceptionStat::Appender(), nullptr);
  // Without the error memory the check does nothing.
  TLog::GetGlobalLogger()->Error("after the window");
  CheckExceptionStat("Convert Has Exception.");
  EXPECT_EQ(Prompter.Messages().size(), 1u);
}

TEST(FailureMessage, TheLoadsLoggedErrorsAreToldWithoutThePlaceInTheProgram) {
  // Each line loses its time stamp and [error] tag. A leading program place such as In
  // ConvertSession.ConfigOne(1), is dropped too, while In the second file, is kept as part of the
  // text.
  const std::string logged =
      "2024-05-01 10:00:00:000\t[error]\tIn ConvertSession.ConfigOne(1), No Sheet \"Data\" in /d/b.xlsx\n"
      "2024-05-01 10:00:01:000\t[error]\tIn GridDataConverter.Execute, \"/d/c.xlsx\" is not a valid spreadsheet file\n"
      "2024-05-01 10:00:02:000\t[error]\tIn the second file, a text of the file itself\n";
  EXPECT_EQ(LoadFailureMessage("", 0, logged).rfind("The load ended with errors.\n\n"
                                                   "No Sheet \"Data\" in /d/b.xlsx\n"
                                                   "\"/d/c.xlsx\" is not a valid spreadsheet file\n"
                                                   "In the second file, a text of the file itself\n\n",
                                                   0),
            0u)
      << LoadFailureMessage("", 0, logged);
}

// Errors a user can act on (logon, database, file and download) give the exception's text, a blank
// line, then advice. Generic, unsupported, list and standard library errors give an empty string.
TEST(FailureMessage, WhatTheUserCanActOnIsAMessageAndTheProgramsFaultsAreReported) {
  struct TCase {
    std::function<void()> raise;
    std::string advice;  // "" for the report
  } cases[] = {
      {[] {
         // ELogonError carries its own advice as its second argument, and that advice is what the
         // message must contain.
         throw ELogonError("password authentication failed for user \"loader\"",
                           "Check the server, the database, the user name and the password, then connect again.");
       },
       "Check the server, the database, the user name and the password"},
      {[] { throw EDacError("relation \"orders\" does not exist", "42P01"); }, "The database refused this."},
      {[] { throw ESpreadsheetReadError("File \"/data/orders.xlsx\" not found."); }, "Check that the file is there"},
      {[] { throw EInOutError("Cannot open file \"/data/orders.xlsx\""); }, "Check that the file is there"},
      {[] { throw EDownloadError("HTTP 404"); }, "Check the address and the network"},
      {[] { throw Exception("NewWizard Error"); }, ""},
      {[] { throw ENotSupportedError("This action needs the program's windows, which are not available."); }, ""},
      {[] { throw EListError("List index out of bounds (3)"); }, ""},
      {[] { throw std::out_of_range("vector::at"); }, ""},
  };
  for (const TCase& c : cases) {
    try {
      // The case throws inside try, so the catch sees it as std::exception, the type
      // UserFailureMessage takes.
      c.raise();
    } catch (const std::exception& e) {
      SCOPED_TRACE(e.what());
      std::string message = UserFailureMessage(e);
      if (c.advice.empty()) {
        EXPECT_EQ(message, "");
      } else {
        EXPECT_EQ(message.rfind(std::string(e.what()) + "\n\n", 0), 0u) << message;
        EXPECT_TRUE(Has(message, c.advice)) << message;
      }
    }
  }
}

}  // namespace
