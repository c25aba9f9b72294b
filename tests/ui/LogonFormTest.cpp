// The logon windows against SQLite, the throwaway PostgreSQL and MariaDB
// servers and ODBC: a logon that works, a wrong password, a cancelled form,
// the recent logons, the input checks, the Oracle form's protocol switch and
// hint, and the SSH host-key question.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/DebugHelper.h"
#include "app/IniFile.h"
#include "app/PasswordCipher.h"
#include "app/StringList.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "dac/DacTestSupport.h"
#include "dac/ScFileStorage.h"
#include "dac/SshTestServer.h"
#include "db/DBLogon.h"
#include "db/OracleDBLogonOption.h"
#include "db/ServerDBLogonOption.h"
#include "support/TempDir.h"
#include "ui/FileNameEdit.h"
#include "ui/FormHelpers.h"
#include "ui/ModalTestSupport.h"
#include "ui/OracleLogonForm.h"
#include "ui/Prompter.h"
#include "ui/SSHLogonPage.h"
#include "ui/ServerLogonForm.h"
#include "ui/UiTestSupport.h"

namespace {

// One parameter of the logon tests: the data-access target to set up, the logon kind given to
// TDBLogon and the form, and whether there is a password to type.
struct TFormTarget {
  std::string Name;  // the data-access target
  std::string Kind;
  bool HasPassword;
  // Part of the client's reason for a wrong password (or, without a
  // password, for a database file that cannot be opened).
  std::string FailureReason;
};

// Lets gtest show the parameter by its target name in failure output.
void PrintTo(const TFormTarget& t, std::ostream* os) { *os << t.Name; }

// The SQLite and ODBC SQLite targets have no password, so their failing logon uses a database file
// in a folder that does not exist, and the reason checked is the one for that.
std::vector<TFormTarget> FormTargets() {
  return {{"SQLite", "SQLite", false, "unable to open database file"},
          {"PostgreSQL", "PostgreSQL", true, "password authentication failed"},
          {"MySQL", "MySQL", true, "Access denied"},
          {"OdbcSQLite", "ODBC", false, "connect failed"},
          {"OdbcPostgreSQL", "ODBC", true, "password authentication failed"}};
}

// What a user types for the target.
struct TTyped {
  std::string Server, Port, Database, Username, Password;
};

// Lets the target fill a scratch connection for the folder and copies its settings as text; a port
// of 0 or less becomes "", leaving the port edit empty.
TTyped TypedFor(const TFormTarget& t, const std::string& folder) {
  TDacConnection c;
  DacTargetNamed(t.Name).Setup(c, folder);
  TTyped typed{c.Server(), c.Port() > 0 ? IntToStr(c.Port()) : "", c.Database(), c.Username(), c.Password()};
  // An ODBC logon is one text: a data source name or a connection string.
  if (t.Kind == "ODBC" && typed.Database.empty()) std::swap(typed.Database, typed.Server);
  return typed;
}

// Fills every edit whether or not the kind shows it; the database text goes into both the plain
// edit and the file edit, because SQLite reads the file edit and the other kinds read the plain
// one.
void Type(TServerLogonForm& form, const TTyped& typed, bool savePassword = false) {
  form.edtServer->setText(QString::fromStdString(typed.Server));
  form.edtPort->setText(QString::fromStdString(typed.Port));
  form.edtDatabase->setText(QString::fromStdString(typed.Database));
  form.edtDatabaseFile->SetFileName(typed.Database);
  form.edtUsername->setText(QString::fromStdString(typed.Username));
  form.edtPassword->setText(QString::fromStdString(typed.Password));
  form.chkSavePassword->setChecked(savePassword);
}

std::string Str(const QString& s) { return s.toStdString(); }

// Shared setup for the form tests: calls UiApp, routes prompts to a scripted prompter the test can
// read, and starts the debug log so tests can search it; the destructor undoes the last two in
// reverse order.
class LogonFormFixture {
protected:
  LogonFormFixture() {
    UiApp();
    SetPrompter(&Prompter);
    TDebugHelper::Init();
  }
  ~LogonFormFixture() {
    TDebugHelper::Done();
    SetPrompter(nullptr);
  }
  // The only file of the saved logons in the per-user folder.
  static std::string SavedLogonFile(const TDBLogon& logon) {
    // The ini file name of the first entry in the logon's recent list.
    return logon.GetLogonOption()->RecentList()->GetItem(0).IniFileName;
  }
  // Folder for database files and other per-test files.
  TempDir Folder{"tallowin-logon-form"};
  TScriptedPrompter Prompter;
};

class LogonFormTest : public LogonFormFixture, public ::testing::TestWithParam<TFormTarget> {
protected:
  // Skips the test, with DacTargetMissing's reason, when that target cannot be used here.
  void SetUp() override {
    TDacTarget target;
    target.Name = GetParam().Name;
    std::string missing = DacTargetMissing(target);
    if (!missing.empty()) GTEST_SKIP() << missing;
  }
};

// The modal handler records the caption and status the form first shows, types the target's
// settings and clicks Connect; a form still visible afterwards has its status recorded and is
// rejected, so LogonWithForm returns instead of waiting.
TEST_P(LogonFormTest, AWorkingLogonConnectsIsSavedWithoutItsPasswordAndClosesTheForm) {
  const TFormTarget& t = GetParam();
  TTyped typed = TypedFor(t, Folder.Path());
  TDBLogon logon(t.Kind);
  std::string caption, status;
  WhenModal([&](QWidget* modal) {
    auto* form = ModalAs<TServerLogonForm>(modal);
    // Any other modal window is closed so the test cannot hang on it.
    if (!form) return modal->close(), void();
    caption = Str(form->windowTitle());
    status = Str(form->lblConnect->text());
    Type(*form, typed);
    form->btnConnect->click();
    if (form->isVisible()) {
      status = "still open: " + Str(form->lblConnect->text());
      form->reject();
    }
  });
  ASSERT_TRUE(LogonWithForm(logon)) << status << " " << ::testing::PrintToString(Prompter.Messages());
  EXPECT_EQ(caption, "Logon - Tallowin");
  EXPECT_EQ(status, "Not Connected.");
  // A query through the logon's connection shows the connection still works after the form has
  // closed.
  TDacQuery q(logon.Connection());
  q.SetSQL("SELECT 1");
  q.Open();
  EXPECT_EQ(q.Fields(0).AsInteger(), 1);
  // Saved in the recent list, without the password: "Save Password" was off.
  ASSERT_EQ(logon.GetLogonOption()->RecentList()->Count(), 1);
  TMemIniFile saved(SavedLogonFile(logon));
  std::string section = logon.GetLogonOption()->RecentSection();
  // The "?" default tells a missing key apart from a stored empty value.
  EXPECT_EQ(saved.ReadString(section, "SavePassword", "?"), "0");
  EXPECT_EQ(saved.ReadString(section, "Password", "?"), "");
  // The typed password is logged nowhere.
  std::string log = TDebugHelper::GetLogText();
  // The log does record the kind, so the password search below runs over a log that was written.
  EXPECT_NE(log.find("DBType: " + t.Kind), std::string::npos) << log;
  // Only targets with a password are searched, since an empty password would be found in any text.
  if (t.HasPassword) {
    EXPECT_EQ(log.find(typed.Password), std::string::npos) << log;
    EXPECT_EQ(ReadFileText(SavedLogonFile(logon)).find(typed.Password), std::string::npos);
  }
}

TEST_P(LogonFormTest, AFailedLogonKeepsTheFormOpenAndClosingItCancels) {
  const TFormTarget& t = GetParam();
  TTyped typed = TypedFor(t, Folder.Path());
  // Makes the logon fail by kind: a changed password where there is one, otherwise a database file
  // in a folder that does not exist, which ODBC gets as a SQLite3 driver connection string.
  if (t.HasPassword)
    typed.Password = "wrong-" + typed.Password;
  else if (t.Kind == "SQLite")
    typed.Database = Folder.File("no/such/folder/x.db");
  else
    typed.Database = "Driver={SQLite3};Database=" + Folder.File("no/such/folder/x.db") + ";";
  TDBLogon logon(t.Kind);
  std::string status;
  bool openAfterFailure = false;
  // After Connect the status and visibility are read, then the form is rejected so LogonWithForm
  // returns false.
  WhenModal([&](QWidget* modal) {
    auto* form = ModalAs<TServerLogonForm>(modal);
    if (!form) return modal->close(), void();
    Type(*form, typed);
    form->btnConnect->click();
    status = Str(form->lblConnect->text());
    openAfterFailure = form->isVisible();
    form->reject();
  });
  EXPECT_FALSE(LogonWithForm(logon));
  EXPECT_FALSE(logon.Connection()->Connected());
  EXPECT_TRUE(openAfterFailure);
  EXPECT_EQ(status, "Cannot Connect.");
  // Exactly one message is shown, and it carries the client's reason from FailureReason.
  ASSERT_EQ(Prompter.Messages().size(), 1u);
  EXPECT_NE(Prompter.Messages()[0].find(t.FailureReason), std::string::npos) << Prompter.Messages()[0];
  if (t.HasPassword) {
    EXPECT_EQ(Prompter.Messages()[0].find(typed.Password), std::string::npos);
  }
  // Nothing is saved for a logon that failed.
  EXPECT_EQ(logon.GetLogonOption()->RecentList()->Count(), 0);
}

TEST_P(LogonFormTest, ClosingTheFormWithoutConnectingCancels) {
  TDBLogon logon(GetParam().Kind);
  // Closing the modal without typing must cancel without asking any question.
  WhenModal([](QWidget* modal) { modal->close(); });
  EXPECT_FALSE(LogonWithForm(logon));
  EXPECT_FALSE(logon.Connection()->Connected());
  EXPECT_TRUE(Prompter.Questions().empty());
}

// The last argument names each instance after its target, so a failure reads as, for example,
// Targets/LogonFormTest.ClosingTheFormWithoutConnectingCancels/PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Targets, LogonFormTest, ::testing::ValuesIn(FormTargets()),
                         [](const auto& info) { return info.param.Name; });

class LogonFormRecentTest : public LogonFormFixture, public ::testing::Test {};

// Logs on through the form with what was typed; returns the form's recent
// list and the controls as the form showed them first.
struct TShown {
  // The descriptions in the recent combo, in the combo's order.
  std::vector<std::string> Recent;
  TTyped Typed;
  bool SavePassword = false;
};

// Records what the form showed before the callback types into it, then clicks Connect and rejects
// a form still open; LogonWithForm's result is not returned, so callers check the connection
// itself.
TShown LogOnOnce(TDBLogon& logon, const std::function<void(TServerLogonForm&)>& type) {
  TShown shown;
  WhenModal([&](QWidget* modal) {
    auto* form = ModalAs<TServerLogonForm>(modal);
    if (!form) return modal->close(), void();
    for (int i = 0; i < form->cbbRecentDatabases->count(); ++i)
      shown.Recent.push_back(Str(form->cbbRecentDatabases->itemText(i)));
    shown.Typed = {Str(form->edtServer->text()), Str(form->edtPort->text()), Str(form->edtDatabase->text()),
                   Str(form->edtUsername->text()), Str(form->edtPassword->text())};
    shown.SavePassword = form->chkSavePassword->isChecked();
    type(*form);
    form->btnConnect->click();
    if (form->isVisible()) form->reject();
  });
  LogonWithForm(logon);
  return shown;
}

// Three logons in a row: the first starts with no recent entry and saves without the password; the
// second finds the settings filled in but the password empty and saves it; the third finds the
// same single entry with the password and "Save Password" checked.
TEST_F(LogonFormRecentTest, TheNextFormShowsTheNewestLogonAndThePasswordOnlyWhenSaved) {
  TDacTarget target = DacTargetNamed("PostgreSQL");
  std::string missing = DacTargetMissing(target);
  if (!missing.empty()) GTEST_SKIP() << missing;
  // An empty reason, as this test never fails a logon on purpose.
  TFormTarget pg{"PostgreSQL", "PostgreSQL", true, ""};
  TTyped typed = TypedFor(pg, Folder.Path());
  {
    // Each logon lives in its own block, so only what it saved, not the object, reaches the next
    // one.
    TDBLogon logon("PostgreSQL");
    TShown first = LogOnOnce(logon, [&](TServerLogonForm& f) { Type(f, typed, false); });
    EXPECT_TRUE(first.Recent.empty());
    ASSERT_TRUE(logon.Connection()->Connected()) << ::testing::PrintToString(Prompter.Messages());
  }
  std::string description;
  {
    TDBLogon logon("PostgreSQL");
    TShown second = LogOnOnce(logon, [&](TServerLogonForm& f) {
      // The password was not saved, so it is typed again; this time it is saved.
      EXPECT_TRUE(f.edtPassword->text().isEmpty());
      f.edtPassword->setText(QString::fromStdString(typed.Password));
      f.chkSavePassword->setChecked(true);
    });
    ASSERT_EQ(second.Recent.size(), 1u);
    description = second.Recent[0];
    EXPECT_EQ(second.Typed.Server, typed.Server);
    EXPECT_EQ(second.Typed.Port, typed.Port);
    EXPECT_EQ(second.Typed.Database, typed.Database);
    EXPECT_EQ(second.Typed.Username, typed.Username);
    EXPECT_EQ(second.Typed.Password, "");
    ASSERT_TRUE(logon.Connection()->Connected());
    // Saved through the cipher.
    TMemIniFile saved(SavedLogonFile(logon));
    std::string stored = saved.ReadString(logon.GetLogonOption()->RecentSection(), "Password", "");
    EXPECT_NE(stored, "");
    EXPECT_EQ(stored.find(typed.Password), std::string::npos);
    // The stored text does not contain the password yet decrypts back to it.
    EXPECT_EQ(DecryptPassword(stored), typed.Password);
  }
  TDBLogon logon("PostgreSQL");
  TShown third = LogOnOnce(logon, [](TServerLogonForm&) {});
  // The same description once, now with its password.
  EXPECT_EQ(third.Recent, std::vector<std::string>{description});
  EXPECT_EQ(third.Typed.Password, typed.Password);
  EXPECT_TRUE(third.SavePassword);
  EXPECT_TRUE(logon.Connection()->Connected());
}

TEST_F(LogonFormRecentTest, ChoosingAnotherRecentLogonShowsIt) {
  // Two saved SQLite logons, the newer shown first; choosing the older shows it.
  for (const char* name : {"a.db", "b.db"}) {
    TSQLiteDBLogonOption option;
    option.CreateRecentList("");
    option.Database = Folder.File(name);
    option.SaveRecent(Folder.File(name));
  }
  TDBLogon logon("SQLite");
  TServerLogonForm form("SQLite");
  form.SetLogon(&logon);
  form.InitForm();
  ASSERT_EQ(form.cbbRecentDatabases->count(), 2);
  EXPECT_EQ(form.edtDatabaseFile->FileName(), Folder.File("b.db"));
  // After setting the index the test emits activated, the signal a user's pick sends, and expects
  // the file edit to follow it.
  form.cbbRecentDatabases->setCurrentIndex(1);
  emit form.cbbRecentDatabases->activated(1);
  EXPECT_EQ(form.edtDatabaseFile->FileName(), Folder.File("a.db"));
}

class LogonFormInputTest : public LogonFormFixture, public ::testing::Test {};

// Each case builds a fresh logon and form, types into it and expects ValidateInput to pass exactly
// when no message is expected, with only that message shown and the tab left on the case's page: 1
// for SSH errors, 0 otherwise.
TEST_F(LogonFormInputTest, TheServerFormNamesWhatIsMissingOnItsPage) {
  struct TCase {
    std::string Kind;
    std::function<void(TServerLogonForm&)> Type;
    std::string Message;  // "" when the input is complete
    int Page;
  };
  auto full = [](TServerLogonForm& f) {
    f.edtServer->setText("db.example");
    f.edtDatabase->setText("sales");
    f.edtUsername->setText("scott");
    f.edtPassword->setText("tiger");
  };
  // Makes a typing step that first fills the full input and then applies one change on top of it.
  auto with = [full](std::function<void(TServerLogonForm&)> change) {
    return [full, change](TServerLogonForm& f) {
      full(f);
      change(f);
    };
  };
  // Turns SSH tunnelling on and fills its three edits; a single space counts as missing for host
  // and password.
  auto ssh = [](const char* host, const char* user, const char* password) {
    return [=](TServerLogonForm& f) {
      f.tsSSH->chkUseSSH->setChecked(true);
      f.tsSSH->edSSHHost->setText(host);
      f.tsSSH->edSSHUserName->setText(user);
      f.tsSSH->edSSHPassword->setText(password);
    };
  };
  std::vector<TCase> cases = {
      {"PostgreSQL", full, "", 0},
      {"PostgreSQL", with([](TServerLogonForm& f) { f.edtUsername->setText(""); }), "Please enter Username.", 0},
      {"MySQL", with([](TServerLogonForm& f) { f.edtDatabase->setText(""); }), "Please enter Database.", 0},
      {"PostgreSQL", with(ssh(" ", "u", "p")), "Please input SSH Host Address.", 1},
      {"PostgreSQL", with(ssh("h", "", "p")), "Please input SSH Username.", 1},
      {"PostgreSQL", with(ssh("h", "u", " ")), "Please input SSH Password.", 1},
      {"PostgreSQL", with(ssh("h", "u", "p")), "", 0},
      {"SQLite", [](TServerLogonForm&) {}, "Please enter Database.", 0},
      {"SQLite", [](TServerLogonForm& f) { f.edtDatabaseFile->SetFileName("/tmp/x.db"); }, "", 0},
      {"ODBC", [](TServerLogonForm&) {}, "Please enter Database.", 0},
      {"ODBC", [](TServerLogonForm& f) { f.edtDatabase->setText("MyDsn"); }, "", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Kind + ": " + c.Message);
    Prompter.ClearQuestions();
    TDBLogon logon(c.Kind);
    TServerLogonForm form(c.Kind);
    form.SetLogon(&logon);
    c.Type(form);
    EXPECT_EQ(form.ValidateInput(), c.Message.empty());
    std::vector<std::string> expected;
    if (!c.Message.empty()) expected.push_back(c.Message);
    EXPECT_EQ(Prompter.Messages(), expected);
    EXPECT_EQ(form.pcMain->currentIndex(), c.Page);
  }
}

TEST_F(LogonFormInputTest, EachKindShowsOnlyWhatItUses) {
  struct TCase {
    std::string Kind;
    bool Server, Login, Ssh;
    std::string DatabaseLabel;
  };
  // ODBC hides server and port but keeps username and password, labels its database edit "Data
  // Source" and has no SSH tab.
  for (const TCase& c : std::vector<TCase>{{"PostgreSQL", true, true, true, "Database"},
                                           {"MySQL", true, true, true, "Database"},
                                           {"SQLite", false, false, false, "Database"},
                                           {"ODBC", false, true, false, "Data Source"}}) {
    SCOPED_TRACE(c.Kind);
    TServerLogonForm form(c.Kind);
    EXPECT_EQ(form.edtServer->isVisibleTo(&form), c.Server);
    EXPECT_EQ(form.edtPort->isVisibleTo(&form), c.Server);
    EXPECT_EQ(form.edtUsername->isVisibleTo(&form), c.Login);
    EXPECT_EQ(form.edtPassword->isVisibleTo(&form), c.Login);
    // Tab 1 of pcMain is the SSH page.
    EXPECT_EQ(form.pcMain->isTabVisible(1), c.Ssh);
    EXPECT_EQ(form.edtDatabaseFile->isVisibleTo(&form), c.Kind == "SQLite");
    EXPECT_EQ(form.edtDatabase->isVisibleTo(&form), c.Kind != "SQLite");
    EXPECT_EQ(Str(form.lblDatabase->text()), c.DatabaseLabel);
    EXPECT_EQ(form.edtPassword->echoMode(), QLineEdit::Password);
  }
}

// Each mode sets the button text, status and caption; embedded mode hides the connect button, help
// and status.
TEST_F(LogonFormInputTest, ModesSetTheCaptionTheButtonAndTheStatus) {
  TDBLogon logon("SQLite");
  TServerLogonForm form("SQLite");
  form.SetLogon(&logon);
  form.InitForm();
  form.SetMode(TDBLogonForm::TestMode);
  EXPECT_EQ(Str(form.btnConnect->text()), "Test Connection");
  EXPECT_EQ(Str(form.lblConnect->text()), "");
  form.SetMode(TDBLogonForm::LogonMode);
  EXPECT_EQ(Str(form.windowTitle()), "Logon - Tallowin");
  EXPECT_EQ(Str(form.btnConnect->text()), "Connect");
  EXPECT_EQ(Str(form.lblConnect->text()), "Not Connected.");
  form.SetMode(TDBLogonForm::EmbeddedMode);
  EXPECT_FALSE(form.btnConnect->isVisibleTo(&form));
  EXPECT_FALSE(form.btnHelp->isVisibleTo(&form));
  EXPECT_FALSE(form.lblConnect->isVisibleTo(&form));
  // Test mode stays open after a working connect and says so.
  form.SetMode(TDBLogonForm::TestMode);
  // A new file in the test folder, which SQLite creates, so the connect in test mode succeeds.
  form.edtDatabaseFile->SetFileName(Folder.File("test-mode.db"));
  form.ConnectClick();
  EXPECT_EQ(Str(form.lblConnect->text()), "Successful!");
  EXPECT_TRUE(logon.Connection()->Connected());
  // A result of 0 means the dialog was not accepted and stays open after the working connect.
  EXPECT_EQ(form.result(), 0);
}

// Only the end of each help URL is compared; "Access" gets no form at all.
TEST_F(LogonFormInputTest, HelpPagesByKind) {
  for (const auto& [kind, page] : std::vector<std::pair<std::string, std::string>>{
           {"PostgreSQL", "postgresql_logon.html"}, {"SQL Server", "mssql_logon.html"}, {"Oracle", "oracle_logon.html"}}) {
    TDBLogon logon(kind);
    std::unique_ptr<TDBLogonForm> form = NewLogonForm(kind);
    ASSERT_TRUE(form);
    form->SetLogon(&logon);
    std::string url = form->HelpUrl();
    EXPECT_EQ(url.substr(url.size() - page.size()), page) << url;
  }
  EXPECT_FALSE(NewLogonForm("Access"));
}

// --- the Oracle form ---

class OracleLogonFormTest : public LogonFormFixture, public ::testing::Test {
protected:
  // The form needs its logon before InitForm fills it.
  void SetUp() override {
    form.SetLogon(&logon);
    form.InitForm();
  }
  TDBLogon logon{"Oracle"};
  TOracleLogonForm form;
};

TEST_F(OracleLogonFormTest, TheProtocolSwitchesBetweenAliasAndServerPortSid) {
  auto shown = [&](QWidget* w) { return w->isVisibleTo(&form); };
  EXPECT_TRUE(form.rbOCIConnect->isChecked());
  EXPECT_TRUE(shown(form.cbbAliases));
  EXPECT_FALSE(shown(form.edtServer) || shown(form.edtPort) || shown(form.edtDatabase) || shown(form.lblServer));
  form.rbTCPConnect->click();
  EXPECT_FALSE(shown(form.cbbAliases));
  EXPECT_TRUE(shown(form.edtServer) && shown(form.edtPort) && shown(form.edtDatabase) && shown(form.lblPort));
  EXPECT_EQ(Str(form.edtServer->text()), "127.0.0.1");
  EXPECT_EQ(Str(form.edtPort->text()), "1521");
  form.rbOCIConnect->click();
  EXPECT_TRUE(shown(form.cbbAliases));
  EXPECT_FALSE(shown(form.edtServer));
  // The SSH edits follow "Use SSH Tunneling".
  EXPECT_FALSE(form.tsSSH->edSSHHost->isEnabled());
  form.tsSSH->chkUseSSH->setChecked(true);
  EXPECT_TRUE(form.tsSSH->edSSHHost->isEnabled() && form.tsSSH->seSSHPort->isEnabled() &&
              form.tsSSH->chkSSHSavePassword->isEnabled());
}

// The order: username, password, then the database for the chosen protocol (the alias for OCI, the
// SID for TCP), then a proxy user in brackets, which only OCI accepts.
TEST_F(OracleLogonFormTest, InputChecksInOrder) {
  struct TCase {
    bool Tcp;
    std::string User, Password, Sid, Alias;
    std::string Message;
    int Page;
  };
  std::vector<TCase> cases = {
      {false, "", "p", "", "ORCL", "Please enter Oracle Username", 0},
      {false, "scott", "", "", "ORCL", "Please enter Oracle Password", 0},
      {false, "scott", "p", "", "", "Please select or input Database", 0},
      {true, "scott", "p", "", "", "Please enter Oracle Database", 0},
      {true, "scott[hr]", "p", "orcl", "", "Only \"OCI Connect\" suport Proxy User", 0},
      {false, "scott[hr]", "p", "", "ORCL", "", 0},
      {true, "scott", "p", "orcl", "", "", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    Prompter.ClearQuestions();
    (c.Tcp ? form.rbTCPConnect : form.rbOCIConnect)->click();
    form.edtUsername->setText(QString::fromStdString(c.User));
    form.edtPassword->setText(QString::fromStdString(c.Password));
    form.edtDatabase->setText(QString::fromStdString(c.Sid));
    form.cbbAliases->setEditText(QString::fromStdString(c.Alias));
    EXPECT_EQ(form.ValidateInput(), c.Message.empty());
    EXPECT_EQ(Prompter.Messages(), c.Message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Message});
  }
  // The SSH group is checked on its own page.
  Prompter.ClearQuestions();
  // Every other field is valid from the last case, so turning SSH on with its edits empty fails on
  // the host and moves to page 1.
  form.tsSSH->chkUseSSH->setChecked(true);
  EXPECT_FALSE(form.ValidateInput());
  EXPECT_EQ(Prompter.Messages(), std::vector<std::string>{"Please input SSH Host Address."});
  EXPECT_EQ(form.pcMain->currentIndex(), 1);
}

// Fills the controls from an option and reads them back: "sysdba" returns upper case, and a TCP
// logon's server, port and SID return as one database text, e.g. "db.example", "1522", "SALES"
// give "db.example:1522:SALES".
TEST_F(OracleLogonFormTest, ControlsAndOptionRoundTrip) {
  TOracleDBLogonOption option;
  option.Username = "scott";
  option.Password = "tiger";
  option.SavePassword = true;
  option.Protocol = OracleProtocolTCP;
  option.Server = "db.example";
  option.Port = "1522";
  option.Database = "SALES";
  option.Mode = "sysdba";
  option.UseUnicode = "False";
  option.UseSSH = true;
  option.SSHOption.Host = "gate";
  option.SSHOption.Port = 2222;
  option.SSHOption.UserName = "tunnel";
  option.SSHOption.Password = "pw";
  form.OptionToControls(option);
  EXPECT_TRUE(form.rbTCPConnect->isChecked());
  EXPECT_TRUE(form.edtServer->isVisibleTo(&form));
  EXPECT_EQ(Str(form.cbbConnectAs->currentText()), "SYSDBA");
  EXPECT_FALSE(form.chkUseUnicode->isChecked());
  EXPECT_EQ(form.tsSSH->seSSHPort->value(), 2222);
  TOracleDBLogonOption back;
  form.ControlsToOption(back);
  EXPECT_EQ(back.Username, "scott");
  EXPECT_EQ(back.Password, "tiger");
  EXPECT_TRUE(back.SavePassword);
  EXPECT_EQ(back.GetDatabaseText(), "db.example:1522:SALES");
  EXPECT_EQ(back.Mode, "SYSDBA");
  EXPECT_EQ(back.UseUnicode, "False");
  EXPECT_TRUE(back.UseSSH);
  EXPECT_EQ(back.SSHOption.Host, "gate");
  EXPECT_EQ(back.SSHOption.Port, 2222);
  // An OCI logon carries the net service name only.
  option.Protocol = OracleProtocolOCI;
  option.Database = "ORCL";
  form.OptionToControls(option);
  EXPECT_EQ(Str(form.cbbAliases->currentText()), "ORCL");
  form.ControlsToOption(back);
  EXPECT_EQ(back.Protocol, OracleProtocolOCI);
  EXPECT_EQ(back.Server, "");
  EXPECT_EQ(back.GetDatabaseText(), "ORCL");
}

// Both protocols fail with "Cannot Connect." and a message without the password; only the OCI
// failure ends with the hint to try TCP/IP, compared as a suffix.
TEST_F(OracleLogonFormTest, AFailedOciConnectSuggestsTcpIp) {
  // No Oracle client here: every connect fails, and the OCI one says what to try.
  for (bool tcp : {false, true}) {
    SCOPED_TRACE(tcp);
    Prompter.ClearQuestions();
    (tcp ? form.rbTCPConnect : form.rbOCIConnect)->click();
    form.edtUsername->setText("scott");
    form.edtPassword->setText("tiger");
    form.edtDatabase->setText("orcl");
    form.cbbAliases->setEditText("ORCL");
    std::string message;
    try {
      form.ConnectClick();
    } catch (const Exception& e) {
      message = e.what();
    }
    const std::string hint = "\r\nCannot connect. You can try with protocol \"TCP/IP Connect\".";
    ASSERT_FALSE(message.empty());
    // The size comparison comes first so substr is never taken from a message shorter than the
    // hint.
    EXPECT_EQ(message.size() > hint.size() && message.substr(message.size() - hint.size()) == hint, !tcp) << message;
    EXPECT_EQ(Str(form.lblConnect->text()), "Cannot Connect.");
    EXPECT_EQ(message.find("tiger"), std::string::npos);
  }
}

// --- the SSH host-key question ---

int FreeLocalPort() {
  // Binds a loopback socket to port 0 so the system picks a free port, reads that port back and
  // closes the socket; the tunnel then uses it as its local end.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// Three logons through an SSH test server: the host key is declined, then accepted, then already
// known; the key's name comes from the host and the server's port.
TEST_F(LogonFormInputTest, AnUnknownHostKeyIsShownAndKeptOnlyWhenAccepted) {
  TDacTarget target = DacTargetNamed("PostgreSQL");
  std::string missing = DacTargetMissing(target);
  if (!missing.empty()) GTEST_SKIP() << missing;
  TSshTestServer server("tunnel", "s3cret");
  TTyped typed = TypedFor({"PostgreSQL", "PostgreSQL", true, ""}, Folder.Path());
  const std::string keyName = SshHostKeyName("127.0.0.1", server.Port());
  // Builds a new form in test mode, types the database and SSH settings, gives the tunnel a free
  // local port and runs Connect through RunHandler; returns the status label's text.
  auto logOn = [&](TDBLogon& logon) {
    TServerLogonForm form("PostgreSQL");
    form.SetLogon(&logon);
    form.InitForm();
    form.SetMode(TDBLogonForm::TestMode);
    Type(form, typed);
    form.tsSSH->chkUseSSH->setChecked(true);
    form.tsSSH->edSSHHost->setText("127.0.0.1");
    form.tsSSH->seSSHPort->setValue(server.Port());
    form.tsSSH->edSSHUserName->setText("tunnel");
    form.tsSSH->edSSHPassword->setText("s3cret");
    logon.SSHConnection()->LocalPort = FreeLocalPort();
    RunHandler([&] { form.ConnectClick(); });
    return Str(form.lblConnect->text());
  };
  {
    // Declined: no connection, no key kept.
    TDBLogon logon("PostgreSQL");
    // "0" answers the host-key confirm question; two questions are recorded, the confirm first.
    Prompter.Push("0");
    EXPECT_EQ(logOn(logon), "Cannot Connect.");
    ASSERT_EQ(Prompter.Questions().size(), 2u);
    EXPECT_EQ(Prompter.Questions()[0].Kind, "confirm");
    EXPECT_EQ(Prompter.Questions()[0].Text.rfind("The authenticity of server can not be verified.\r\n"
                                                 "Fingerprint for the key received from server: ",
                                                 0),
              0u);
    EXPECT_NE(Prompter.Questions()[0].Text.find("Are you sure you want to continue connecting?"), std::string::npos);
    EXPECT_FALSE(logon.Connection()->Connected());
    EXPECT_TRUE(logon.SSHConnection()->KeyStorage().FindKey(keyName).IsEmpty());
  }
  {
    // Accepted: connected through the tunnel, the key kept.
    Prompter.ClearQuestions();
    TDBLogon logon("PostgreSQL");
    // "1" accepts the key, which is then kept in the key storage.
    Prompter.Push("1");
    EXPECT_EQ(logOn(logon), "Successful!") << ::testing::PrintToString(Prompter.Messages());
    EXPECT_TRUE(logon.Connection()->Connected());
    EXPECT_EQ(logon.Connection()->Server(), "127.0.0.1");
    EXPECT_FALSE(logon.SSHConnection()->KeyStorage().FindKey(keyName).IsEmpty());
  }
  {
    // Known now: no question.
    Prompter.ClearQuestions();
    TDBLogon logon("PostgreSQL");
    // The key kept by the accepted logon is found, so no question is asked.
    EXPECT_EQ(logOn(logon), "Successful!");
    EXPECT_TRUE(Prompter.Questions().empty());
  }
}

}  // namespace
