/*
 * This is the shared part of the database logon dialogs. It builds the common frame, fills the
 * recent-databases list, shows the connect status and runs the connect. The Oracle and server
 * forms returned by NewLogonForm add their own pages, and their fields and checks come in through
 * InputFields, ValidateInput, ControlsToOption and OptionToControls. LogonWithForm sets the call
 * order: SetLogon, InitForm, SetMode, optionally OfferDBTypes, then exec. The connection's state,
 * not the dialog's result, decides success.
 */
#include "ui/DBLogonForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "app/AppGlobals.h"
#include "app/DBTypes.h"
#include "app/ScopeExit.h"
#include "app/StringList.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "db/DBLogon.h"
#include "db/DBLogonOption.h"
#include "db/DBObjectFactory.h"
#include "ui/FormHelpers.h"
#include "ui/MakerPages.h"
#include "ui/OracleLogonForm.h"
#include "ui/Prompter.h"
#include "ui/ServerLogonForm.h"

TDBLogonForm::TDBLogonForm(QWidget* parent) : QDialog(parent) {}

TDBLogonForm::~TDBLogonForm() = default;

QLineEdit* TDBLogonForm::NewEdit(QWidget* parent, const char* name, const char* text) {
  auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
  edit->setObjectName(name);
  return edit;
}

// The tab widget is returned so the caller can add the kind's pages. Each control gets an object
// name, which FindControls later looks them up by.
QTabWidget* TDBLogonForm::BuildLogonFrame() {
  cbbRecentDatabases = new TFitComboBox(this);
  cbbRecentDatabases->setObjectName("cbbRecentDatabases");
  cbbRecentDatabases->setMinimumWidth(320);
  auto* pages = new QTabWidget(this);
  pages->setObjectName("pcMain");
  lblConnect = new QLabel(this);
  lblConnect->setObjectName("lblConnect");
  lblConnect->setTextFormat(Qt::PlainText);
  btnHelp = new QPushButton("Help", this);
  btnHelp->setObjectName("btnHelp");
  btnHelp->setAutoDefault(false);
  btnConnect = new QPushButton("Connect", this);
  btnConnect->setObjectName("btnConnect");
  btnConnect->setDefault(true);

  // The kind of the database, offered where the form may change it.
  lblDBType = new QLabel("Database Kind", this);
  lblDBType->setObjectName("lblDBType");
  cbbDBType = new QComboBox(this);
  cbbDBType->setObjectName("cbbDBType");
  cbbDBType->setToolTip("The kind of the target database. config.ini's [DBImport] TargetDBType keeps the "
                        "choice for the next start.");
  lblDBType->setBuddy(cbbDBType);
  lblDBType->hide();
  cbbDBType->hide();
  // Choosing a different kind records it and closes the form with reject; LogonWithForm hands it
  // back through otherKind. Choosing the same kind, or having no logon, does nothing.
  connect(cbbDBType, &QComboBox::activated, this, [this](int index) {
    RunHandler([this, index] {
      const std::string kind = cbbDBType->itemText(index).toStdString();
      if (!FLogon || kind == FLogon->DBType()) return;
      FChosenDBType = kind;
      reject();
    });
  });

  auto* layout = new QVBoxLayout(this);
  auto* recent = new QFormLayout;
  recent->addRow(lblDBType, cbbDBType);
  recent->addRow("Recent Databases", cbbRecentDatabases);
  layout->addLayout(recent);
  layout->addWidget(pages);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(lblConnect, 1);
  bottom->addWidget(btnHelp);
  bottom->addWidget(btnConnect);
  layout->addLayout(bottom);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  return pages;
}

TDBLogonOption* TDBLogonForm::LogonOption() const { return FLogon ? FLogon->GetLogonOption() : nullptr; }

void TDBLogonForm::FindControls() {
  lblConnect = FindComponentOrRaise<QLabel>(this, "lblConnect");
  btnConnect = FindComponentOrRaise<QPushButton>(this, "btnConnect");
  btnHelp = FindComponentOrRaise<QPushButton>(this, "btnHelp");
  cbbRecentDatabases = FindComponentOrRaise<QComboBox>(this, "cbbRecentDatabases");
}

// The handlers are connected only once, although the list can be refilled on later calls. When
// items exist, the first one is selected and loaded into the controls.
void TDBLogonForm::InitRecentDatabases() {
  FindControls();
  if (!FHooked) {
    FHooked = true;
    connect(btnConnect, &QPushButton::clicked, this, [this] { RunHandler([this] { ConnectClick(); }); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { RunHandler([this] { HelpClick(); }); });
    connect(cbbRecentDatabases, &QComboBox::activated, this, [this](int index) {
      RunHandler([this, index] { LoadRecentLogon(cbbRecentDatabases->itemText(index).toStdString()); });
    });
  }
  TDBLogonOption* option = LogonOption();
  if (!option) return;
  // The source and the target keep lists of their own while both exist.
  std::string sideKey;
  if (HasDistinctSourceAndDest()) {
    TDBObjectFactory* source = SourceDBObjectFactory();
    // The key is "Source" when this logon uses the source side's connection and "Dest" otherwise.
    // It stays empty when only one side exists, so there is then one shared list.
    sideKey = source && source->GetConnection() == FLogon->Connection() ? "Source" : "Dest";
  }
  option->CreateRecentList(sideKey);
  TStringList items;
  option->FillRecentItems(items);
  QSignalBlocker block(cbbRecentDatabases);
  cbbRecentDatabases->clear();
  for (int i = 0; i < items.Count(); ++i) cbbRecentDatabases->addItem(QString::fromStdString(items[i]));
  if (items.Count() > 0) {
    cbbRecentDatabases->setCurrentIndex(0);
    LoadRecentLogon(items[0]);
  }
}

void TDBLogonForm::LoadRecentLogon(const std::string& description) {
  TDBLogonOption* option = LogonOption();
  if (!option) return;
  option->LoadRecent(description);
  OptionToControls(*option);
}

// The logon's current kind is preselected, and the kind row shows only when there are kinds to
// offer.
void TDBLogonForm::OfferDBTypes(const std::vector<std::string>& kinds) {
  QSignalBlocker block(cbbDBType);
  cbbDBType->clear();
  for (const std::string& kind : kinds) cbbDBType->addItem(QString::fromStdString(kind));
  cbbDBType->setCurrentText(QString::fromStdString(FLogon ? FLogon->DBType() : std::string()));
  lblDBType->setVisible(!kinds.empty());
  cbbDBType->setVisible(!kinds.empty());
}

// Embedded mode hides the connect button, help and status. Test mode widens the button, relabels
// it and starts with an empty status. Logon mode sets the window title.
void TDBLogonForm::SetMode(int mode) {
  FindControls();
  FMode = mode;
  if (mode == TestMode) btnConnect->setMinimumWidth(btnConnect->sizeHint().width() + 16);
  if (mode == LogonMode) setWindowTitle("Logon - Tallowin");
  bool embedded = mode == EmbeddedMode;
  btnConnect->setVisible(!embedded);
  btnHelp->setVisible(!embedded);
  lblConnect->setVisible(!embedded);
  SetStatus(mode == TestMode ? "" : "Not Connected.", palette().color(QPalette::WindowText));
  btnConnect->setText(mode == TestMode ? "Test Connection" : "Connect");
}

void TDBLogonForm::SetStatus(const std::string& text, const QColor& colour) {
  QPalette p = lblConnect->palette();
  p.setColor(QPalette::WindowText, colour);
  lblConnect->setPalette(p);
  lblConnect->setText(QString::fromStdString(text));
}

// This always returns false so that a check can end with return InputFailed(...).
bool TDBLogonForm::InputFailed(const std::string& message, QTabWidget* pages, int page, QWidget* control) {
  Prompter().ShowMessage(message);
  if (pages) pages->setCurrentIndex(page);
  FocusIfPossible(control);
  return false;
}

void TDBLogonForm::Connect() { FLogon->ConnectWithOption(); }

// Focus goes to the first visible, enabled field whose input, or its focus proxy, is blank after
// trimming. If none is blank, it goes to the first such field: with the server filled in and the
// user name empty, the user name gets focus.
void TDBLogonForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  QWidget* first = nullptr;
  for (QWidget* field : InputFields()) {
    if (!field || !field->isVisibleTo(this) || !field->isEnabled()) continue;
    if (!first) first = field;
    QWidget* input = field->focusProxy() ? field->focusProxy() : field;
    bool empty = true;
    if (auto* edit = qobject_cast<QLineEdit*>(input))
      empty = edit->text().trimmed().isEmpty();
    else if (auto* combo = qobject_cast<QComboBox*>(input))
      empty = combo->currentText().trimmed().isEmpty();
    if (empty) {
      first = field;
      break;
    }
  }
  if (first) first->setFocus(Qt::OtherFocusReason);
}

// Input is checked before anything changes, and repaint shows "Connecting ..." before the blocking
// connect. The controls are written to the option inside the try block, so a failure there is also
// reported as a logon error.
void TDBLogonForm::ConnectClick() {
  FindControls();
  if (!FLogon || !LogonOption()) throw Exception("The logon form has no logon.");
  if (!ValidateInput()) return;
  BeforeConnect();
  SetStatus("Connecting ...", palette().color(QPalette::WindowText));
  repaint();
  TWaitCursor wait;
  AfterConnecting();
  // A host key not seen before is the user's question; Enter trusts no key.
  TSSHConnection& ssh = *FLogon->SSHConnection();
  auto previous = ssh.OnConfirmHostKey;
  // During this connect, an unknown SSH host key is put to the user as a destructive confirmation.
  // The previous handler comes back through TScopeExit even when the connect throws.
  ssh.OnConfirmHostKey = [](const std::string& question) { return Prompter().ConfirmDestructive(question); };
  TScopeExit restore([&] { ssh.OnConfirmHostKey = previous; });
  try {
    ControlsToOption(*LogonOption());
    Connect();
    SetStatus(FMode == TestMode ? "Successful!" : "Connected.", QColor(0, 128, 0));
  } catch (const std::exception& e) {
    SetStatus("Cannot Connect.", Qt::red);
    // The failure is raised again as ELogonError, with the connect-failure hint appended and the
    // check advice attached, after the status turns red.
    throw ELogonError(std::string(e.what()) + ConnectFailureHint(), CheckAdvice());
  }
  // Only logon mode closes the form, and only once the connection is really connected.
  if (FMode == LogonMode && FLogon->Connection()->Connected()) accept();
}

// The kind is lowercased and "sql server" becomes "mssql", so a kind "MySQL" gives the maker page
// URL followed by "mysql_logon.html".
std::string TDBLogonForm::HelpUrl() const {
  std::string name = LowerCase(FLogon ? FLogon->DBType() : std::string());
  if (name == "sql server") name = "mssql";
  return MakerPageUrl(LogonHelpUrlKey) + name + "_logon.html";
}

void TDBLogonForm::HelpClick() { OpenUrlInBrowser(HelpUrl()); }

// Oracle has a form of its own. Any other kind gets a server form only when the factory yields a
// logon option for it, and nullptr otherwise.
std::unique_ptr<TDBLogonForm> NewLogonForm(const std::string& dbType, QWidget* parent) {
  if (dbType == DBTypeOracle) return std::make_unique<TOracleLogonForm>(parent);
  if (!TDBObjectFactory::NewLogonOption(dbType)) return nullptr;
  return std::make_unique<TServerLogonForm>(dbType, parent);
}

// Kinds follow DBTypeNames order and keep only those with a logon option. Azure SQL is added right
// after SQL Server whether or not SQL Server itself qualifies.
std::vector<std::string> DBTypesWithLogon() {
  std::vector<std::string> kinds;
  for (std::string_view name : DBTypeNames) {
    if (TDBObjectFactory::NewLogonOption(std::string(name))) kinds.emplace_back(name);
    if (name == DBTypeSqlServer) kinds.emplace_back(DBTypeAzureSql);
  }
  return kinds;
}

// This throws when the kind has no form or the logon has no option. The kind choice is offered,
// and otherKind filled from the form, only when otherKind is given. AfterConnect runs only on a
// live connection, which is also the result returned.
bool LogonWithForm(TDBLogon& logon, QWidget* parent, std::string* otherKind) {
  std::unique_ptr<TDBLogonForm> form = NewLogonForm(logon.DBType(), parent);
  if (!form || !logon.GetLogonOption())
    throw Exception(Format("The database kind \"%s\" has no logon.", logon.DBType()));
  form->SetLogon(&logon);
  form->InitForm();
  form->SetMode(TDBLogonForm::LogonMode);
  if (otherKind) {
    otherKind->clear();
    form->OfferDBTypes(DBTypesWithLogon());
  }
  form->exec();
  if (otherKind) *otherKind = form->ChosenDBType();
  bool connected = logon.Connection()->Connected();
  if (connected) logon.GetLogonOption()->AfterConnect(*logon.Connection());
  return connected;
}
