#pragma once
// The Oracle logon window: "OCI Connect" with a net service name of the
// Oracle client (the aliases of its tnsnames.ora offered), or "TCP/IP
// Connect" with server, port and SID; user, password, connect-as mode,
// Unicode; and the SSH tunnel on a page of its own.
#include "ui/DBLogonForm.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class TSSHLogonPage;
struct TOracleLogonInput;

class TOracleLogonForm : public TDBLogonForm {
  Q_OBJECT
public:
  explicit TOracleLogonForm(QWidget* parent = nullptr);

  void InitForm() override;
  // The protocol's controls: server, port and SID for TCP/IP, the alias
  // list for OCI.
  void rgProtocolClick();

  QTabWidget* pcMain;
  QGroupBox* rgProtocol;
  QRadioButton* rbOCIConnect;
  QRadioButton* rbTCPConnect;
  QLabel* lblServer;
  QLineEdit* edtServer;
  QLabel* lblPort;
  QLineEdit* edtPort;
  QLineEdit* edtDatabase;
  QComboBox* cbbAliases;
  QLineEdit* edtUsername;
  QLineEdit* edtPassword;
  QCheckBox* chkSavePassword;
  QComboBox* cbbConnectAs;
  QCheckBox* chkUseUnicode;
  TSSHLogonPage* tsSSH;

  bool ValidateInput() override;
  std::string ConnectFailureHint() const override;
  void OptionToControls(const TDBLogonOption& option) override;
  void ControlsToOption(TDBLogonOption& option) override;

protected:
  std::vector<QWidget*> InputFields() const override;

private:
  TOracleLogonInput ControlsToInput() const;
  std::string SelectedProtocol() const;
};
