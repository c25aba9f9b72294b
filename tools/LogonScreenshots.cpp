// Pictures of the logon forms, the options dialog, the update notice and
// the exception report.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <functional>

#include "Screenshots.h"
#include "app/DebugHelper.h"
#include "app/Log.h"
#include "app/Utils.h"
#include "db/DBLogon.h"
#include "ui/ExceptionReportDlg.h"
#include "ui/FileNameEdit.h"
#include "ui/FormHelpers.h"
#include "ui/NotifyUpdateDlg.h"
#include "ui/OracleLoadOptionDlg.h"
#include "ui/OracleLogonForm.h"
#include "ui/SSHLogonPage.h"
#include "ui/ServerLogonForm.h"

namespace {

// The widget is hidden again after the picture, so the same object can be shot a second time in
// another state, as the Oracle form is.
void Show(QWidget& widget, const TScreenshotContext& ctx, const std::string& name) {
  widget.show();
  SaveScreenshot(widget, ctx.out, name);
  widget.hide();
}

// A server kind's form, filled by the function, in the mode.
void ShootServerForm(const TScreenshotContext& ctx, const std::string& kind, int mode, const std::string& name,
                     const std::function<void(TServerLogonForm&)>& fill) {
  // The form keeps a pointer to this logon. Because the logon is declared first, it is destroyed
  // after the form.
  TDBLogon logon(kind);
  TServerLogonForm form(kind);
  form.SetLogon(&logon);
  form.InitForm();
  form.SetMode(mode);
  // The filler runs after InitForm and SetMode, so the values it sets are the ones pictured.
  fill(form);
  Show(form, ctx, name);
}

void ShootLogonForms(const TScreenshotContext& ctx) {
  // SQLite, after "Test Connection" to the demo database.
  ShootServerForm(ctx, "SQLite", TDBLogonForm::TestMode, "logon-sqlite", [&](TServerLogonForm& form) {
    // This points at demo.db in the output folder, the program's target database. The lambda
    // captures the context by reference, which holds because the filler runs before
    // ShootServerForm returns.
    form.edtDatabaseFile->SetFileName((ctx.out / "demo.db").string());
    RunHandler([&] { form.ConnectClick(); });
  });
  ShootServerForm(ctx, "PostgreSQL", TDBLogonForm::LogonMode, "logon-postgresql", [](TServerLogonForm& form) {
    form.edtServer->setText("db.example.com");
    form.edtDatabase->setText("sales");
    form.edtUsername->setText("loader");
    form.edtPassword->setText("password");
  });
  ShootServerForm(ctx, "PostgreSQL", TDBLogonForm::LogonMode, "logon-postgresql-ssh", [](TServerLogonForm& form) {
    form.pcMain->setCurrentIndex(1);
    form.tsSSH->chkUseSSH->setChecked(true);
    form.tsSSH->edSSHHost->setText("gateway.example.com");
    form.tsSSH->edSSHUserName->setText("tunnel");
  });
  ShootServerForm(ctx, "ODBC", TDBLogonForm::LogonMode, "logon-odbc", [](TServerLogonForm& form) {
    // ODBC takes its connection string in the database field.
    form.edtDatabase->setText("Driver={PostgreSQL Unicode};Server=db.example.com;Database=sales;");
    form.edtUsername->setText("loader");
  });
  {
    // The Oracle form is built by hand because it has its own type rather than TServerLogonForm.
    // It is pictured once with an alias, then again with a TCP connection.
    TDBLogon logon("Oracle");
    TOracleLogonForm form;
    form.SetLogon(&logon);
    form.InitForm();
    form.SetMode(TDBLogonForm::LogonMode);
    form.cbbAliases->setEditText("ORCL");
    form.edtUsername->setText("scott");
    Show(form, ctx, "logon-oracle-oci");
    // Unlike setChecked, click() emits the button's clicked signal, so any handlers connected to
    // it run before the second picture.
    form.rbTCPConnect->click();
    form.edtDatabase->setText("XE");
    Show(form, ctx, "logon-oracle-tcp");
  }
}

void ShootDialogs(const TScreenshotContext& ctx) {
  {
    TOracleLoadOptionDlg options;
    Show(options, ctx, "options");
  }
  {
    TNotifyUpdateDlg notice;
    notice.setWindowTitle("Upgrade Notify");
    // The header is set after SetUpdateNotice, so this text is the one pictured, whatever that
    // call put there.
    notice.SetUpdateNotice();
    notice.lblHeader->setText("Updates are available for Tallowin, version 0.2");
    Show(notice, ctx, "update-notice");
  }
  {
    TDebugHelper::Init();
    TLog::GetGlobalLogger()->Debug("Open file customers.xlsx");
    TLog::GetGlobalLogger()->Error("Can not via ini login database sales. password authentication failed");
    // Another window's picture is saved to a file first, because the report is then given that
    // file's path.
    TOracleLoadOptionDlg window;
    window.show();
    std::string picture = GetConfigFolder() + "screenshot.jpg";
    SaveWindowScreenshot(&window, picture);
    window.hide();
    TExceptionReportDlg report;
    report.SetMessage("Can not via ini login database sales. password authentication failed for user \"loader\"");
    report.SetScreenshotFile(picture);
    Show(report, ctx, "exception-report");
    // This pairs with the Init above and comes only after the report has been pictured.
    TDebugHelper::Done();
  }
}

void ShootLogon(const TScreenshotContext& ctx) {
  ShootLogonForms(ctx);
  ShootDialogs(ctx);
}

bool registered = RegisterScreenshots("logon", &ShootLogon);

}  // namespace
