// The update check against a local HTTP server with a clock of the test's:
// when it runs, how the answer is compared, what is stored, and what the
// notice dialog shows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include <filesystem>

#include "app/AppSettings.h"
#include "app/AppVersion.h"
#include "app/DateUtils.h"
#include "app/IniFile.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "files/HttpTestServer.h"
#include "ui/ModalTestSupport.h"
#include "ui/NotifyUpdateDlg.h"
#include "ui/UiTestSupport.h"
#include "ui/UpdateChecker.h"

namespace {

std::string Str(const QString& s) { return s.toStdString(); }

// Each test starts with no stored app settings, a configuration whose three web addresses point at
// the local server, and the shared checker reading the fixed Clock.
class UpdateCheckTest : public ::testing::Test {
protected:
  void SetUp() override {
    UiApp();
    // The folder is made before any setting or configuration is written.
    std::filesystem::create_directories(GetConfigFolder());
    ResetState();
    TMemIniFile config(GetConfigIniPath());
    config.WriteString("Web", "VersionCheckURL", Server.Url("/versioncheck.php"));
    config.WriteString("Web", "DownloadURL", Server.Url("/download.html"));
    config.WriteString("Web", "UpdateNewsURL", Server.Url("/update_news.php"));
    config.UpdateFile();
    // The singleton outlives the test, so it gets the test's clock here and Now() back in
    // TearDown; the lambda reads Clock on each call, so a later Clock += moves it.
    TUpdateChecker::Instance().SetClock([this] { return Clock; });
  }
  void TearDown() override { TUpdateChecker::Instance().SetClock([] { return Now(); }); }
  // Removing the settings file keeps values written by an earlier case, such as CheckUpdateDate or
  // NotNotifyUpdate, from carrying over.
  static void ResetState() { std::filesystem::remove(GetConfIniPath()); }
  // The version page answers with the status and the body.
  void Answer(int status, const std::string& body) {
    // Each call replaces the route; any status other than 200 gets the reason "Not Found", and the
    // connection is closed after the body.
    Server.Route("/versioncheck.php", [status, body](const std::string&, int socket) {
      THttpTestServer::Send(socket, "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Not Found") +
                                        "\r\nContent-Length: " + std::to_string(body.size()) +
                                        "\r\nConnection: close\r\n\r\n" + body);
    });
  }
  // Counts GET requests for exactly this query string, so a request with other parameters or
  // another order would not count.
  int Asked() { return Server.Requests("GET", VersionPath()); }
  static std::string VersionPath() {
    return "/versioncheck.php?product=Tallowin&os=" + GetOsName() + "&version=" + GetAppVersionText();
  }

  THttpTestServer Server;
  // A fixed clock makes the stored check date predictable; tests move it forward in whole days.
  TDateTime Clock = EncodeDate(2024, 2, 12) + EncodeTime(9, 30, 0, 0);
};

TEST_F(UpdateCheckTest, TheAnswerIsAnUpdateOnlyWhenItIsAHigherVersion) {
  TAppVersion v = GetAppVersion();
  std::string shortVersion = GetAppShortVersion();
  // Versions built around the running one: for 3.4 release 5 build 6, newerMinor is "3.5",
  // newerBuild is the short version followed by ".5.7", and older is "3.3.9"; at minor 0, older
  // drops to the previous major, e.g. "2.9".
  std::string newerMinor = IntToStr(v.Major) + "." + IntToStr(v.Minor + 1);
  std::string newerBuild = GetAppShortVersion() + "." + IntToStr(v.Release) + "." + IntToStr(v.Build + 1);
  std::string older = v.Minor > 0 ? IntToStr(v.Major) + "." + IntToStr(v.Minor - 1) + ".9" : IntToStr(v.Major - 1) + ".9";
  struct TCase {
    int Status;
    std::string Body;
    bool Update;
    std::string Answer;  // as kept
  };
  // Answer is what the checker keeps: on success the body trimmed of surrounding whitespace, as
  // the padded newerBuild case shows, or the short version when the request failed; a suffix, text
  // or an out-of-range number is never an update.
  std::vector<TCase> cases = {
      {200, newerMinor, true, newerMinor},
      {200, " " + newerBuild + "\r\n", true, newerBuild},
      {200, IntToStr(v.Major + 1), true, IntToStr(v.Major + 1)},
      {200, shortVersion, false, shortVersion},
      {200, GetAppVersionText(), false, GetAppVersionText()},
      // An older version is never announced.
      {200, older, false, older},
      {200, "0", false, "0"},
      {200, "", false, ""},
      {200, "not a version", false, "not a version"},
      {200, newerMinor + "-beta", false, newerMinor + "-beta"},
      {200, "99999999999999999999", false, "99999999999999999999"},
      // A failed request counts as this version.
      {404, newerMinor, false, shortVersion},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Body);
    ResetState();
    Answer(c.Status, c.Body);
    // A fresh checker per case after ResetState, so each stored date comes from that case's own
    // check.
    TUpdateChecker checker;
    checker.SetClock([this] { return Clock; });
    checker.Check();
    EXPECT_EQ(checker.HasUpdate(), c.Update);
    EXPECT_EQ(checker.Answer(), c.Answer);
    EXPECT_EQ(checker.CurrentVersion(), shortVersion);
    // The check date is written whatever the answer.
    EXPECT_EQ(ReadAppSetting("CheckUpdateDate"), "20240212");
  }
  // The page is asked with product, operating system and version, in that order.
  EXPECT_EQ(Asked(), static_cast<int>(cases.size()));
}

TEST_F(UpdateCheckTest, AnUnreachablePageIsNoUpdate) {
  TMemIniFile config(GetConfigIniPath());
  // Port 1 on localhost is expected to refuse the connection, which must end like the 404 case:
  // the short version as the answer and the date still stored.
  config.WriteString("Web", "VersionCheckURL", "http://127.0.0.1:1/versioncheck.php");
  config.UpdateFile();
  TUpdateChecker checker;
  checker.SetClock([this] { return Clock; });
  checker.Check();
  EXPECT_FALSE(checker.HasUpdate());
  EXPECT_EQ(checker.Answer(), GetAppShortVersion());
  EXPECT_EQ(ReadAppSetting("CheckUpdateDate"), "20240212");
}

TEST_F(UpdateCheckTest, TheCheckIsDueOnTheFirstRunAndThenOnceADay) {
  // NotNotify "-1" or "True" turns the automatic check off whatever the date, while "0" or "False"
  // leaves it on; in these cases FirstRun is true only when NotNotifyUpdate was never stored, and
  // that case writes "False".
  struct TCase {
    std::string NotNotify, Date;  // "<none>": not stored
    TDateTime Now;
    bool Due, FirstRun;
  };
  const TDateTime midnight = EncodeDate(2024, 2, 12);
  // Date-times count days, so one second is a small fraction of a day and midnight + 0.5 is noon.
  const TDateTime oneSecond = EncodeTime(0, 0, 1, 0);
  std::vector<TCase> cases = {
      {"<none>", "20240211", midnight + 0.5, true, true},
      {"-1", "20200101", midnight, false, false},
      {"True", "<none>", midnight, false, false},
      // Checked on 11 February: exactly one day later is not yet due, a second more is.
      {"0", "20240211", midnight, false, false},
      {"0", "20240211", midnight + oneSecond, true, false},
      {"False", "20240212", midnight + 0.9, false, false},
      // Never checked, or a date that is not one: due, never a failure.
      {"0", "<none>", midnight, true, false},
      {"0", "", midnight, true, false},
      {"0", "2024021", midnight, true, false},
      {"0", "20240231", midnight, true, false},
      {"0", "2024-02-11", midnight, true, false},
      {"0", "abcdefgh", midnight, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.NotNotify + " " + c.Date);
    ResetState();
    if (c.NotNotify != "<none>") WriteAppSetting("NotNotifyUpdate", c.NotNotify);
    if (c.Date != "<none>") WriteAppSetting("CheckUpdateDate", c.Date);
    TUpdateChecker checker;
    // Captures c by reference; the checker lives only within this iteration, so the reference
    // stays valid.
    checker.SetClock([&] { return c.Now; });
    EXPECT_EQ(checker.NeedCheck(), c.Due);
    EXPECT_EQ(checker.FirstRun(), c.FirstRun);
    if (c.NotNotify == "<none>") {
      EXPECT_EQ(ReadAppSetting("NotNotifyUpdate"), "False");
    }
  }
}

TEST_F(UpdateCheckTest, TheStartUpCheckShowsOnlyAnUpdate) {
  TAppVersion v = GetAppVersion();
  std::string newer = IntToStr(v.Major + 1) + ".0";
  // First start, an update: the notice.
  Answer(200, newer);
  std::string caption, header, notify, link;
  // WhenModal runs the callback on the next modal window; the texts are copied out before the
  // close, so the assertions can run after AutoCheckUpdate returns.
  WhenModal([&](QWidget* modal) {
    auto* dialog = ModalAs<TNotifyUpdateDlg>(modal);
    if (dialog) {
      caption = Str(dialog->windowTitle());
      header = Str(dialog->lblHeader->text());
      notify = Str(dialog->lblNotify->text());
      link = Str(dialog->lblLink->text());
    }
    modal->close();
  });
  TNotifyUpdateDlg::AutoCheckUpdate();
  EXPECT_EQ(caption, "Upgrade Notify");
  EXPECT_EQ(header, "Updates are available for Tallowin, version " + newer);
  EXPECT_EQ(notify, "Please download and install latest version from ");
  EXPECT_EQ(link, Server.Url("/download.html"));
  EXPECT_EQ(Asked(), 1);
  // The same day: no check, no dialog.
  QPointer<QTimer> watch = WhenModal([](QWidget* modal) { modal->close(); });
  TNotifyUpdateDlg::AutoCheckUpdate();
  EXPECT_EQ(Asked(), 1);
  // A day later without an update: a check, and no dialog.
  Answer(200, GetAppShortVersion());
  // Two days on, so the once-a-day check is due again.
  Clock += 2;
  TNotifyUpdateDlg::AutoCheckUpdate();
  EXPECT_EQ(Asked(), 2);
  EXPECT_TRUE(watch) << "a dialog showed";
  delete watch.data();
}

TEST_F(UpdateCheckTest, DoNotRemindStopsTheStartUpCheckButNotTheUsersCheck) {
  Answer(200, GetAppShortVersion());
  std::string caption, header, link;
  bool ticked = false;
  WhenModal([&](QWidget* modal) {
    auto* dialog = ModalAs<TNotifyUpdateDlg>(modal);
    if (dialog) {
      caption = Str(dialog->windowTitle());
      header = Str(dialog->lblHeader->text());
      link = Str(dialog->lblLink->text());
      // The click stores the setting at once; it is read back after the dialog has closed.
      dialog->chkNotShow->click();
      ticked = dialog->chkNotShow->isChecked();
    }
    modal->close();
  });
  TNotifyUpdateDlg::CheckUpdate();
  EXPECT_EQ(caption, "Check Update");
  EXPECT_EQ(header, "This is the latest version (" + GetAppShortVersion() + ") of Tallowin");
  EXPECT_EQ(link, Server.Url("/update_news.php?product=Tallowin"));
  EXPECT_TRUE(ticked);
  // "-1" is the stored form of the ticked box.
  EXPECT_EQ(ReadAppSetting("NotNotifyUpdate"), "-1");
  // Thirty days later the start-up check still does not ask.
  Clock += 30;
  TNotifyUpdateDlg::AutoCheckUpdate();
  EXPECT_EQ(Asked(), 1);
  // The user's own check still asks.
  WhenModal([](QWidget* modal) { modal->close(); });
  TNotifyUpdateDlg::CheckUpdate();
  EXPECT_EQ(Asked(), 2);
  // Unticking writes "0".
  TNotifyUpdateDlg dialog;
  dialog.chkNotShow->setChecked(true);
  dialog.chkNotShow->click();
  EXPECT_EQ(ReadAppSetting("NotNotifyUpdate"), "0");
}

}  // namespace
