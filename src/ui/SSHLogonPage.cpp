/*
 * Builds the SSH tab of a logon form and moves a TSSHConnectionOption into and out of its
 * controls. The constructor creates the controls under this page, and chkUseSSHChange keeps the
 * edits' enabled state in step with the checkbox. FromOption fills the controls, ToOption reads
 * them back trimmed, and Validate reports the first empty required field while the tunnel is on.
 */
#include "ui/SSHLogonPage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/SysUtils.h"
#include "db/SSHConnectionOption.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
// Every text read from an edit passes through here, so leading and trailing blanks never reach the
// option or the checks.
std::string Text(const QLineEdit* edit) { return Trim(edit->text().toStdString()); }
}  // namespace

TSSHLogonPage::TSSHLogonPage(QWidget* parent) : QWidget(parent) {
  setObjectName("tsSSH");
  chkUseSSH = new QCheckBox("Use SSH Tunneling", this);
  chkUseSSH->setObjectName("chkUseSSH");
  edSSHHost = new QLineEdit(this);
  edSSHHost->setObjectName("edSSHHost");
  seSSHPort = new QSpinBox(this);
  seSSHPort->setObjectName("seSSHPort");
  // The spin box cannot hold a value outside 0 to 65535, so the port needs no check in Validate.
  seSSHPort->setRange(0, 65535);
  seSSHPort->setValue(22);
  edSSHUserName = new QLineEdit(this);
  edSSHUserName->setObjectName("edSSHUserName");
  edSSHPassword = new QLineEdit(this);
  edSSHPassword->setObjectName("edSSHPassword");
  edSSHPassword->setEchoMode(QLineEdit::Password);
  chkSSHSavePassword = new QCheckBox("Save Password", this);
  chkSSHSavePassword->setObjectName("chkSSHSavePassword");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(chkUseSSH);
  auto* form = new QFormLayout;
  form->addRow("SSH Host Address", edSSHHost);
  form->addRow("SSH Port", seSSHPort);
  form->addRow("User name", edSSHUserName);
  form->addRow("Password", edSSHPassword);
  form->addRow("", chkSSHSavePassword);
  layout->addLayout(form);
  layout->addStretch();
  connect(chkUseSSH, &QCheckBox::toggled, this, [this] { chkUseSSHChange(); });
  // Run once here so the edits start disabled, matching the unchecked box.
  chkUseSSHChange();
}

void TSSHLogonPage::chkUseSSHChange() {
  bool on = chkUseSSH->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{edSSHHost, seSSHPort, edSSHUserName, edSSHPassword,
                                                    chkSSHSavePassword})
    w->setEnabled(on);
}

void TSSHLogonPage::FromOption(bool useSSH, const TSSHConnectionOption& option) {
  chkUseSSH->setChecked(useSSH);
  edSSHHost->setText(Q(option.Host));
  seSSHPort->setValue(option.Port);
  edSSHUserName->setText(Q(option.UserName));
  edSSHPassword->setText(Q(option.Password));
  chkSSHSavePassword->setChecked(option.SavePassword);
  // setChecked emits toggled only when the state changes, so this call also covers the case where
  // the box already had the wanted state.
  chkUseSSHChange();
}

void TSSHLogonPage::ToOption(bool& useSSH, TSSHConnectionOption& option) const {
  useSSH = chkUseSSH->isChecked();
  option.Host = Text(edSSHHost);
  option.Port = seSSHPort->value();
  option.UserName = Text(edSSHUserName);
  option.Password = Text(edSSHPassword);
  option.SavePassword = chkSSHSavePassword->isChecked();
}

std::string TSSHLogonPage::Validate(QWidget*& control) const {
  control = nullptr;
  if (!chkUseSSH->isChecked()) return {};
  // Checked in this order: with host and user name both blank, the host's message and edit are
  // returned.
  const std::pair<QLineEdit*, const char*> rules[] = {{edSSHHost, "Please input SSH Host Address."},
                                                      {edSSHUserName, "Please input SSH Username."},
                                                      {edSSHPassword, "Please input SSH Password."}};
  for (const auto& [edit, message] : rules) {
    if (Text(edit).empty()) {
      control = edit;
      return message;
    }
  }
  return {};
}
