/*
 * Builds a logon window for the database kind given as dbType and moves a TServerDBLogonOption
 * into and out of its controls. It tells three kinds apart. SQLite shows a file picker only; ODBC
 * shows a data source, user and password; every other type adds server, port and the SSH tab.
 * OptionToControls and ControlsToOption map the fields per kind. ValidateInput checks a fresh
 * option filled from the controls before it checks the SSH page.
 */
#include "ui/ServerLogonForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "app/DBTypes.h"
#include "app/SysUtils.h"
#include "db/DBObjectFactory.h"
#include "db/ServerDBLogonOption.h"
#include "ui/FileNameEdit.h"
#include "ui/SSHLogonPage.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
}  // namespace

TServerLogonForm::TServerLogonForm(std::string dbType, QWidget* parent)
    : TDBLogonForm(parent), FDBType(std::move(dbType)) {
  setObjectName("ServerLogonForm");
  setWindowTitle(Q(FDBType + " Logon"));
  pcMain = BuildLogonFrame();

  auto* page = new QWidget;
  page->setObjectName("tsDatabase");
  lblServer = new QLabel("Server", page);
  edtServer = NewEdit(page, "edtServer");
  edtServer->setToolTip("Server hostname or IP");
  lblPort = new QLabel("Port", page);
  edtPort = NewEdit(page, "edtPort");
  lblDatabase = new QLabel(IsODBC() ? "Data Source" : "Database", page);
  edtDatabase = NewEdit(page, "edtDatabase");
  if (IsODBC()) edtDatabase->setToolTip("A data source name, or a connection string such as Driver={...};Database=...;");
  // Both the plain database edit and the file picker are created for every kind; only one goes
  // into the layout, and the other is hidden below.
  edtDatabaseFile = new TFileNameEdit(page);
  edtDatabaseFile->setObjectName("edtDatabaseFile");
  edtDatabaseFile->SetFilter("SQLite databases (*.db *.sqlite *.sqlite3)|*.db;*.sqlite;*.sqlite3|All Files (*.*)|*.*");
  lblUsername = new QLabel("Username", page);
  edtUsername = NewEdit(page, "edtUsername");
  lblPassword = new QLabel("Password", page);
  edtPassword = NewEdit(page, "edtPassword");
  edtPassword->setEchoMode(QLineEdit::Password);
  chkSavePassword = new QCheckBox("Save Password", page);
  chkSavePassword->setObjectName("chkSavePassword");
  chkUseUnicode = new QCheckBox("Use Unicode", page);
  chkUseUnicode->setObjectName("chkUseUnicode");
  chkUseUnicode->setChecked(true);

  auto* form = new QFormLayout(page);
  form->addRow(lblServer, edtServer);
  form->addRow(lblPort, edtPort);
  form->addRow(lblDatabase, IsSQLite() ? static_cast<QWidget*>(edtDatabaseFile) : edtDatabase);
  form->addRow(lblUsername, edtUsername);
  form->addRow(lblPassword, edtPassword);
  form->addRow("", chkSavePassword);
  form->addRow("", chkUseUnicode);
  pcMain->addTab(page, Q(FDBType));
  tsSSH = new TSSHLogonPage;
  // The database page is tab 0 and the SSH page tab 1; ValidateInput refers to them by these
  // indexes.
  pcMain->addTab(tsSSH, "SSH");

  // What the kind has no use for stays out of sight: an SQLite file has no
  // server or login, and neither it nor an ODBC source is reached through
  // a tunnel.
  bool server = !IsSQLite() && !IsODBC();
  for (QWidget* w : std::initializer_list<QWidget*>{lblServer, edtServer, lblPort, edtPort}) w->setVisible(server);
  for (QWidget* w : std::initializer_list<QWidget*>{lblUsername, edtUsername, lblPassword, edtPassword,
                                                    chkSavePassword, chkUseUnicode})
    w->setVisible(!IsSQLite());
  (IsSQLite() ? static_cast<QWidget*>(edtDatabase) : edtDatabaseFile)->setVisible(false);
  pcMain->setTabVisible(1, server);
  if (server) {
    auto option = TDBObjectFactory::NewLogonOption(FDBType);
    // The default port shows only as grey hint text, so an empty port edit is still saved as an
    // empty string. There is no hint when the kind reports no port above 0.
    if (option && option->DefaultPort() > 0) edtPort->setPlaceholderText(Q(IntToStr(option->DefaultPort())));
  }
}

bool TServerLogonForm::IsSQLite() const { return FDBType == DBTypeSQLite; }

std::vector<QWidget*> TServerLogonForm::InputFields() const {
  if (IsSQLite()) return {edtDatabaseFile};
  // The port has its default.
  return {edtServer, edtDatabase, edtUsername, edtPassword};
}

std::string TServerLogonForm::CheckAdvice() const {
  if (IsSQLite()) return "Check the database file: its folder must exist and the file be an SQLite database, then connect again.";
  if (IsODBC()) return "Check the data source, the user name and the password, then connect again.";
  return TDBLogonForm::CheckAdvice();
}
bool TServerLogonForm::IsODBC() const { return FDBType == DBTypeODBC; }

std::string TServerLogonForm::DatabaseText() const {
  return Trim(IsSQLite() ? edtDatabaseFile->FileName() : S(edtDatabase->text()));
}

void TServerLogonForm::InitForm() {
  InitRecentDatabases();
  repaint();
}

bool TServerLogonForm::ValidateInput() {
  // The option's own check names what is missing.
  std::unique_ptr<TDBLogonOption> probe = TDBObjectFactory::NewLogonOption(FDBType);
  if (probe) {
    ControlsToOption(*probe);
    if (!probe->Check()) {
      // The message text decides the focus. One naming "Username" leads to the user edit; any
      // other leads to the database control, which is the file picker's inner edit for SQLite.
      bool user = probe->CheckMessage.find("Username") != std::string::npos;
      QWidget* control = user ? static_cast<QWidget*>(edtUsername)
                              : IsSQLite() ? static_cast<QWidget*>(edtDatabaseFile->Edit()) : edtDatabase;
      return InputFailed(probe->CheckMessage, pcMain, 0, control);
    }
  }
  QWidget* control = nullptr;
  // SSH is checked only when its tab is visible, that is for server kinds, and only after the
  // option's own check passes.
  std::string message = pcMain->isTabVisible(1) ? tsSSH->Validate(control) : std::string();
  return message.empty() || InputFailed(message, pcMain, 1, control);
}

void TServerLogonForm::OptionToControls(const TDBLogonOption& option) {
  const auto* server = dynamic_cast<const TServerDBLogonOption*>(&option);
  // An option of another class leaves the controls unchanged.
  if (!server) return;
  edtServer->setText(Q(server->Server));
  edtPort->setText(Q(server->Port));
  edtDatabase->setText(Q(server->Database));
  edtDatabaseFile->SetFileName(server->Database);
  edtUsername->setText(Q(server->Username));
  edtPassword->setText(Q(server->Password));
  chkSavePassword->setChecked(server->SavePassword);
  bool unicode = false;
  // UseUnicode is stored as text: "True" checks the box, while "False" or text that TryStrToBool
  // cannot parse clears it.
  chkUseUnicode->setChecked(TryStrToBool(server->UseUnicode, unicode) && unicode);
  tsSSH->FromOption(server->UseSSH, server->SSHOption);
}

void TServerLogonForm::ControlsToOption(TDBLogonOption& option) {
  auto* server = dynamic_cast<TServerDBLogonOption*>(&option);
  if (!server) return;
  bool serverKind = !IsSQLite() && !IsODBC();
  // Fields the kind does not show are written empty rather than read from hidden controls, so an
  // SQLite option carries no server, port, user or password.
  server->Server = serverKind ? Trim(S(edtServer->text())) : std::string();
  server->Port = serverKind ? Trim(S(edtPort->text())) : std::string();
  server->Database = DatabaseText();
  server->Username = IsSQLite() ? std::string() : Trim(S(edtUsername->text()));
  // The password is kept as typed, without trimming.
  server->Password = IsSQLite() ? std::string() : S(edtPassword->text());
  server->SavePassword = !IsSQLite() && chkSavePassword->isChecked();
  // Written as "True" or "False", the form OptionToControls reads back.
  server->UseUnicode = chkUseUnicode->isChecked() ? "True" : "False";
  if (serverKind) {
    tsSSH->ToOption(server->UseSSH, server->SSHOption);
  } else {
    // Kinds without the tunnel always store UseSSH as false; SSHOption is left as it was.
    server->UseSSH = false;
  }
}
