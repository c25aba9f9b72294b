/*
 * The dialog lists the source and target database information in a read-only memo and can copy it
 * to the clipboard. The text comes from two replaceable std::function providers. By default they
 * read the application object and append the connection's description. The memo is refilled each
 * time the dialog is shown, and copying goes through a hidden second memo.
 */
#include "ui/DBInfoDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/AppGlobals.h"
#include "app/DBConvertApp.h"
#include "app/SysUtils.h"
#include "db/DBLogon.h"
#include "db/DBObjectFactory.h"
#include "ui/FormHelpers.h"

namespace {
// This returns an empty string when there is no application object or it is not a TDBConvertApp.
// The "Database:" line is added only when both the information and the connection description are
// non-empty.
std::string AppDBInfo(bool source) {
  if (!TApp::HasInstance()) return {};
  auto* app = dynamic_cast<TDBConvertApp*>(TApp::Instance());
  if (!app) return {};
  std::string info = source ? app->GetSourceDBInfo() : app->GetDestDBInfo();
  // Which database: the file of an SQLite one, the server and database of the others.
  TDBObjectFactory* side = source ? SourceDBObjectFactory() : DestDBObjectFactory();
  TDBLogon* logon = side ? side->GetLogon() : nullptr;
  std::string database = logon ? logon->GetConnectionDescription() : std::string();
  if (!info.empty() && !database.empty()) info += "\r\nDatabase: " + database;
  return info;
}

// These memos are read-only and do not wrap, and both scroll bars always show.
QPlainTextEdit* NewMemo(QWidget* parent, const char* name) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(name);
  memo->setReadOnly(true);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return memo;
}
}  // namespace

TDBInfoDlg::TDBInfoDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("DBInfoDlg");
  setWindowTitle("Database Information");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  SourceDBInfo = [] { return AppDBInfo(true); };
  DestDBInfo = [] { return AppDBInfo(false); };

  pgcInfo = new QTabWidget(this);
  pgcInfo->setObjectName("pgcInfo");
  auto* tab = new QWidget(pgcInfo);
  auto* tabLayout = new QVBoxLayout(tab);
  memInfo = NewMemo(tab, "memInfo");
  // memHide is never shown; copying goes through it so that memInfo's cursor and selection stay as
  // the user left them.
  memHide = NewMemo(tab, "memHide");
  memHide->hide();
  tabLayout->addWidget(memInfo);
  tabLayout->addWidget(memHide);
  pgcInfo->addTab(tab, " Info");

  btnClose = new QPushButton("Close", this);
  btnClose->setObjectName("btnClose");
  btnCopy = new QPushButton("Copy", this);
  btnCopy->setObjectName("btnCopy");
  connect(btnClose, &QPushButton::clicked, this, [this] { RunHandler([this] { btnCloseClick(); }); });
  connect(btnCopy, &QPushButton::clicked, this, [this] { RunHandler([this] { btnCopyClick(); }); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pgcInfo, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(btnClose);
  bottom->addWidget(btnCopy);
  layout->addLayout(bottom);
  // The height adds the button row to 348, and the dialog is centred on the primary screen's
  // available area when there is one.
  resize(658, 348 + btnClose->sizeHint().height());
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// Filling on every show makes the texts current each time the dialog is opened.
void TDBInfoDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RunHandler([this] { FormShow(); });
}

// A side with empty text gets no section. Otherwise it shows its title, its text with CRLF turned
// into single newlines, and a blank line.
void TDBInfoDlg::FormShow() {
  memInfo->clear();
  auto add = [this](const char* title, const std::string& info) {
    if (info.empty()) return;
    memInfo->appendPlainText(title);
    memInfo->appendPlainText(QString::fromStdString(ReplaceAll(info, "\r\n", "\n")));
    memInfo->appendPlainText(QString());
  };
  add("[Source DB]", SourceDBInfo ? SourceDBInfo() : std::string());
  add("[Target DB]", DestDBInfo ? DestDBInfo() : std::string());
}

void TDBInfoDlg::btnCloseClick() { close(); }

// The whole memo text is put on the clipboard by selecting and copying it in the hidden memo.
void TDBInfoDlg::btnCopyClick() {
  memHide->clear();
  memHide->setPlainText(memInfo->toPlainText());
  memHide->selectAll();
  memHide->copy();
}
