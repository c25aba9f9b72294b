/*
 * Lays out the Oracle logon window as two tabs, Oracle settings at index 0 and the SSH page at
 * index 1, and moves values between the controls and a TOracleLogonInput record. ControlsToInput
 * is the single path from controls to data: validation and ControlsToOption both go through it.
 * OptionToControls converts a stored option into the same record before filling the controls. The
 * protocol radio buttons decide, through rgProtocolClick, whether the server, port and SID
 * controls or the alias list are visible; every path here that sets the protocol ends by calling
 * it.
 */
#include "ui/OracleLogonForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/StringList.h"
#include "db/OracleClient.h"
#include "db/OracleDBLogonOption.h"
#include "db/OracleLogonInput.h"
#include "ui/FormHelpers.h"
#include "ui/SSHLogonPage.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

}  // namespace

TOracleLogonForm::TOracleLogonForm(QWidget* parent) : TDBLogonForm(parent) {
  setObjectName("OracleLogonForm");
  setWindowTitle("Oracle Logon");
  // pcMain is the tab widget the base builds; the order the tabs are added below is what the page
  // index 0 or 1 in ValidateInput refers to.
  pcMain = BuildLogonFrame();

  auto* oracle = new QWidget;
  oracle->setObjectName("tsOracle");
  rgProtocol = new QGroupBox("Connect Protocol", oracle);
  rgProtocol->setObjectName("rgProtocol");
  rgProtocol->setToolTip("\"OCI Connect\" need Oracle client.\r\n\"TCP/IP Connect\" not need.");
  rbOCIConnect = new QRadioButton(OracleProtocolOCI, rgProtocol);
  rbTCPConnect = new QRadioButton(OracleProtocolTCP, rgProtocol);
  rbOCIConnect->setChecked(true);
  auto* protocols = new QHBoxLayout(rgProtocol);
  protocols->addWidget(rbOCIConnect);
  protocols->addWidget(rbTCPConnect);

  lblServer = new QLabel("Server", oracle);
  // Defaults for TCP/IP: the local host and the usual Oracle listener port 1521.
  edtServer = NewEdit(oracle, "edtServer", "127.0.0.1");
  edtServer->setToolTip("Server hostname or IP");
  lblPort = new QLabel("Port", oracle);
  edtPort = NewEdit(oracle, "edtPort", "1521");
  edtDatabase = NewEdit(oracle, "edtDatabase");
  edtDatabase->setToolTip("SID");
  cbbAliases = new TFitComboBox(oracle);
  cbbAliases->setObjectName("cbbAliases");
  cbbAliases->setEditable(true);
  // The SID edit and the alias combo share the Database row and rgProtocolClick shows only one of
  // them, so this row's label stays visible for both protocols.
  auto* database = new QHBoxLayout;
  database->setContentsMargins(0, 0, 0, 0);
  database->addWidget(edtDatabase);
  database->addWidget(cbbAliases);
  edtUsername = NewEdit(oracle, "edtUsername");
  edtPassword = NewEdit(oracle, "edtPassword");
  edtPassword->setEchoMode(QLineEdit::Password);
  chkSavePassword = new QCheckBox("Save Password", oracle);
  chkSavePassword->setObjectName("chkSavePassword");
  cbbConnectAs = new QComboBox(oracle);
  cbbConnectAs->setObjectName("cbbConnectAs");
  // The modes come from OracleConnectAsModes, and the first one is selected by default.
  for (std::string_view mode : OracleConnectAsModes) cbbConnectAs->addItem(Q(std::string(mode)));
  cbbConnectAs->setCurrentIndex(0);
  chkUseUnicode = new QCheckBox("Use Unicode", oracle);
  chkUseUnicode->setObjectName("chkUseUnicode");
  chkUseUnicode->setChecked(true);

  auto* form = new QFormLayout;
  form->addRow(rgProtocol);
  form->addRow(lblServer, edtServer);
  form->addRow(lblPort, edtPort);
  form->addRow("Database", database);
  form->addRow("Username", edtUsername);
  form->addRow("Password", edtPassword);
  form->addRow("", chkSavePassword);
  form->addRow("Connect as", cbbConnectAs);
  form->addRow("", chkUseUnicode);
  oracle->setLayout(form);
  pcMain->addTab(oracle, "Oracle");
  tsSSH = new TSSHLogonPage;
  pcMain->addTab(tsSSH, "SSH");

  // Connected to clicked rather than toggled, so a setChecked in code does not update the visible
  // controls; code that sets the radio calls rgProtocolClick itself.
  connect(rbOCIConnect, &QRadioButton::clicked, this, [this] { rgProtocolClick(); });
  connect(rbTCPConnect, &QRadioButton::clicked, this, [this] { rgProtocolClick(); });
  // OCI is checked at this point, so the window opens with the alias list shown and server, port
  // and SID hidden.
  rgProtocolClick();
}

void TOracleLogonForm::InitForm() {
  TStringList aliases;
  // The aliases are reread on each InitForm, and the clear() below keeps repeated calls from
  // duplicating entries.
  FillTnsAliases(aliases);
  cbbAliases->clear();
  for (int i = 0; i < aliases.Count(); ++i) cbbAliases->addItem(Q(aliases[i]));
  // Index -1 leaves the editable combo with no alias chosen until the user picks or types one.
  cbbAliases->setCurrentIndex(-1);
  InitRecentDatabases();
  repaint();
}

std::string TOracleLogonForm::SelectedProtocol() const {
  // Any state other than TCP/IP checked counts as OCI.
  return rbTCPConnect->isChecked() ? OracleProtocolTCP : OracleProtocolOCI;
}

void TOracleLogonForm::rgProtocolClick() {
  bool tcp = rbTCPConnect->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{lblServer, edtServer, lblPort, edtPort, edtDatabase})
    w->setVisible(tcp);
  cbbAliases->setVisible(!tcp);
}

TOracleLogonInput TOracleLogonForm::ControlsToInput() const {
  // Every control is copied, hidden ones included, so both the alias and the SID travel whatever
  // the protocol; the SSH fields are read from the SSH page's controls.
  TOracleLogonInput in;
  in.Username = S(edtUsername->text());
  in.Password = S(edtPassword->text());
  in.SavePassword = chkSavePassword->isChecked();
  in.Protocol = SelectedProtocol();
  in.Server = S(edtServer->text());
  in.Port = S(edtPort->text());
  in.Sid = S(edtDatabase->text());
  in.Alias = S(cbbAliases->currentText());
  in.ConnectAs = S(cbbConnectAs->currentText());
  in.UseUnicode = chkUseUnicode->isChecked();
  in.UseSSH = tsSSH->chkUseSSH->isChecked();
  in.SSHHost = S(tsSSH->edSSHHost->text());
  in.SSHPort = tsSSH->seSSHPort->value();
  in.SSHUserName = S(tsSSH->edSSHUserName->text());
  in.SSHPassword = S(tsSSH->edSSHPassword->text());
  in.SSHSavePassword = tsSSH->chkSSHSavePassword->isChecked();
  return in;
}

bool TOracleLogonForm::ValidateInput() {
  // An empty message means the input passed; otherwise Field names the control to point the user
  // at.
  TOracleLogonInputError error = ValidateOracleLogonInput(ControlsToInput());
  if (error.Message.empty()) return true;
  QWidget* control = nullptr;
  switch (error.Field) {
    case TOracleLogonField::Username: control = edtUsername; break;
    case TOracleLogonField::Password: control = edtPassword; break;
    case TOracleLogonField::Server: control = edtServer; break;
    case TOracleLogonField::Port: control = edtPort; break;
    case TOracleLogonField::Sid: control = edtDatabase; break;
    case TOracleLogonField::Alias: control = cbbAliases; break;
    case TOracleLogonField::SSHHost: control = tsSSH->edSSHHost; break;
    case TOracleLogonField::SSHUserName: control = tsSSH->edSSHUserName; break;
    case TOracleLogonField::SSHPassword: control = tsSSH->edSSHPassword; break;
    // With no field to point at, InputFailed gets a null control.
    case TOracleLogonField::None: break;
  }
  // Page 1 is the SSH tab and page 0 the Oracle tab, matching the order the tabs were added in the
  // constructor.
  return InputFailed(error.Message, pcMain, error.OnSSHPage ? 1 : 0, control);
}

std::string TOracleLogonForm::ConnectFailureHint() const { return OracleConnectFailureHint(SelectedProtocol()); }

void TOracleLogonForm::OptionToControls(const TDBLogonOption& option) {
  const auto* oracle = dynamic_cast<const TOracleDBLogonOption*>(&option);
  // An option of another database kind is ignored, and the controls keep their values.
  if (!oracle) return;
  TOracleLogonInput in = OracleLogonInputFromOption(*oracle);
  edtUsername->setText(Q(in.Username));
  (in.Protocol == OracleProtocolTCP ? rbTCPConnect : rbOCIConnect)->setChecked(true);
  edtServer->setText(Q(in.Server));
  edtPort->setText(Q(in.Port));
  edtPassword->setText(Q(in.Password));
  chkSavePassword->setChecked(in.SavePassword);
  // Only the current protocol's target is written; the other control keeps whatever it held.
  if (in.Protocol == OracleProtocolOCI) {
    int index = cbbAliases->findText(Q(in.Alias));
    // An alias found among the listed entries is selected; otherwise it goes into the edit text,
    // so a name missing from the current list is kept rather than lost.
    if (index >= 0)
      cbbAliases->setCurrentIndex(index);
    else
      cbbAliases->setEditText(Q(in.Alias));
  } else {
    edtDatabase->setText(Q(in.Sid));
  }
  cbbConnectAs->setCurrentText(Q(in.ConnectAs));
  chkUseUnicode->setChecked(in.UseUnicode);
  // The SSH page takes UseSSH and SSHOption from the option itself, not from the converted input
  // record.
  tsSSH->FromOption(oracle->UseSSH, oracle->SSHOption);
  // Needed because the setChecked above emits no clicked signal.
  rgProtocolClick();
}

void TOracleLogonForm::ControlsToOption(TDBLogonOption& option) {
  auto* oracle = dynamic_cast<TOracleDBLogonOption*>(&option);
  // A non-Oracle option is left unchanged.
  if (oracle) OracleLogonInputToOption(ControlsToInput(), *oracle);
}

std::vector<QWidget*> TOracleLogonForm::InputFields() const {
  // A net service name (OCI) or the server and its SID (TCP/IP); the port has its default.
  return {edtServer, edtDatabase, cbbAliases, edtUsername, edtPassword};
}
