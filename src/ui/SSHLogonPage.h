#pragma once
// The "SSH" page of the logon forms: the tunnel's server, port, login and
// password, enabled only while "Use SSH Tunneling" is checked.
#include <QWidget>

#include <string>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class TSSHConnectionOption;

class TSSHLogonPage : public QWidget {
public:
  explicit TSSHLogonPage(QWidget* parent = nullptr);

  QCheckBox* chkUseSSH;
  QLineEdit* edSSHHost;
  QSpinBox* seSSHPort;
  QLineEdit* edSSHUserName;
  QLineEdit* edSSHPassword;
  QCheckBox* chkSSHSavePassword;

  // The SSH edits are enabled exactly while "Use SSH Tunneling" is checked.
  void chkUseSSHChange();
  void FromOption(bool useSSH, const TSSHConnectionOption& option);
  // Host, user name and password trimmed.
  void ToOption(bool& useSSH, TSSHConnectionOption& option) const;
  // With the tunnel on, the first of host, user name and password that is
  // empty (trimmed): its message and control; an empty message otherwise.
  std::string Validate(QWidget*& control) const;
};
