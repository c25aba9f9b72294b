#pragma once
// The logon window of the kinds other than Oracle. A database server
// (PostgreSQL, MySQL, SQL Server, DB2, Redshift): server, port, database,
// user and password, and the SSH tunnel. SQLite: the database file only.
// ODBC: a data source name or a whole connection string, user and password.
#include <string>

#include "ui/DBLogonForm.h"

class QCheckBox;
class QLineEdit;
class TFileNameEdit;
class TSSHLogonPage;

class TServerLogonForm : public TDBLogonForm {
  Q_OBJECT
public:
  explicit TServerLogonForm(std::string dbType, QWidget* parent = nullptr);

  void InitForm() override;

  QTabWidget* pcMain;
  QLabel* lblServer;
  QLineEdit* edtServer;
  QLabel* lblPort;
  QLineEdit* edtPort;
  QLabel* lblDatabase;
  // The database (a data source or connection string for ODBC); for
  // SQLite the file, in edtDatabaseFile.
  QLineEdit* edtDatabase;
  TFileNameEdit* edtDatabaseFile;
  QLabel* lblUsername;
  QLineEdit* edtUsername;
  QLabel* lblPassword;
  QLineEdit* edtPassword;
  QCheckBox* chkSavePassword;
  QCheckBox* chkUseUnicode;
  TSSHLogonPage* tsSSH;

  bool ValidateInput() override;
  std::string CheckAdvice() const override;
  void OptionToControls(const TDBLogonOption& option) override;
  void ControlsToOption(TDBLogonOption& option) override;

protected:
  std::vector<QWidget*> InputFields() const override;

private:
  bool IsSQLite() const;
  bool IsODBC() const;
  std::string DatabaseText() const;
  std::string FDBType;
};
