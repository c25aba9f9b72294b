/*
 * Builds a notice dialog with a bold header, a message, a clickable address and a "Do not remind
 * me again" box. It fills these from the shared update checker's last result. The static
 * AutoCheckUpdate and CheckUpdate run the check first, then show the dialog through ShowNotice,
 * which chooses the update text or the latest-version text. The box writes its setting as soon as
 * it is clicked, not when the dialog closes.
 */
#include "ui/NotifyUpdateDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppSettings.h"
#include "ui/FormHelpers.h"
#include "ui/ClickLabel.h"
#include "ui/MakerPages.h"
#include "ui/UpdateChecker.h"

namespace {
QLabel* PlainLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  // Plain text, so a version answer or a configured address is shown as it is and never read as
  // markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

// The caption replaces the title the constructor sets, and update chooses which of the two Set
// methods fills the labels.
void ShowNotice(QWidget* parent, const char* caption, bool update) {
  TNotifyUpdateDlg dialog(parent);
  dialog.setWindowTitle(caption);
  if (update)
    dialog.SetUpdateNotice();
  else
    dialog.SetLatestVersionNotice();
  dialog.exec();
}
}  // namespace

TNotifyUpdateDlg::TNotifyUpdateDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("NotifyUpdateDlg");
  setWindowTitle("Upgrade Notify");
  // A cream background, as a notice.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(255, 251, 240));
  setPalette(p);
  lblHeader = PlainLabel(this, "lblHeader");
  QFont bold = lblHeader->font();
  bold.setBold(true);
  lblHeader->setFont(bold);
  lblNotify = PlainLabel(this, "lblNotify");
  {
    // Created with empty texts; SetUpdateNotice or SetLatestVersionNotice puts the address in, so
    // the link stays blank until one of them runs.
    auto* label = new TClickLabel(this, QString(), QString());
    QObject::connect(label, &TClickLabel::clicked, this, [this] { RunHandler([this] { lblLinkClick(); }); });
    lblLink = label;
  }
  lblLink->setObjectName("lblLink");
  chkNotShow = new QCheckBox("Do not remind me again", this);
  chkNotShow->setObjectName("chkNotShow");
  btnClose = new QPushButton("Close", this);
  btnClose->setObjectName("btnClose");
  btnClose->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblHeader);
  layout->addWidget(lblNotify);
  layout->addWidget(lblLink);
  layout->addSpacing(8);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(chkNotShow);
  bottom->addStretch();
  bottom->addWidget(btnClose);
  layout->addLayout(bottom);
  setMinimumWidth(440);

  // Starts unticked whatever is stored; a tick writes "-1" and an untick writes "0" at once.
  chkNotShow->setChecked(false);
  connect(chkNotShow, &QCheckBox::clicked, this, [this] { RunHandler([this] { chkNotShowClick(); }); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TNotifyUpdateDlg::SetUpdateNotice() {
  TUpdateChecker& checker = TUpdateChecker::Instance();
  lblHeader->setText(QString::fromStdString("Updates are available for Tallowin, version " + checker.Answer()));
  lblNotify->setText("Please download and install latest version from ");
  lblLink->setText(QString::fromStdString(MakerPageUrl(DownloadUrlKey)));
}

void TNotifyUpdateDlg::SetLatestVersionNotice() {
  TUpdateChecker& checker = TUpdateChecker::Instance();
  lblHeader->setText(QString::fromStdString("This is the latest version (" + checker.CurrentVersion() + ") of " +
                                            ProductName));
  lblNotify->setText("You can see update news on this page: ");
  // Adds a product field to the configured news address: an address without "?" gets "?product="
  // and the percent-encoded name, one that already has a query gets "&product=".
  lblLink->setText(QString::fromStdString(AddUrlQuery(MakerPageUrl(UpdateNewsUrlKey), {{"product", ProductName}})));
}

// The label's own text is opened, and only when it is http or https, so a configured address of
// another scheme does nothing on click.
void TNotifyUpdateDlg::lblLinkClick() { OpenUrlInBrowser(lblLink->text().toStdString()); }

void TNotifyUpdateDlg::chkNotShowClick() { WriteAppSetting("NotNotifyUpdate", chkNotShow->isChecked() ? "-1" : "0"); }

void TNotifyUpdateDlg::AutoCheckUpdate(QWidget* parent) {
  TUpdateChecker& checker = TUpdateChecker::Instance();
  // Only a check made now is told: an earlier result was told then.
  if (!checker.NeedCheck()) return;
  checker.Check();
  if (checker.HasUpdate()) ShowNotice(parent, "Upgrade Notify", true);
}

void TNotifyUpdateDlg::CheckUpdate(QWidget* parent) {
  TUpdateChecker& checker = TUpdateChecker::Instance();
  checker.Check();
  // Shows a notice whatever the result, unlike AutoCheckUpdate.
  ShowNotice(parent, "Check Update", checker.HasUpdate());
}
