/*
 * A wizard page that downloads a file from a URL to a local path and then passes that path on as
 * the session's file source. A downloader reports through a progress monitor bound to the page's
 * bar and labels. It pumps the event loop while it runs, so the Stop button works during a
 * download. Next requires the file to exist and the bar to stand at its maximum. LoadFromSession
 * must run first, because it sets FOptions, which SaveToSession writes to.
 */
#include "ui/OpenUrlDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

#include "app/FileUtils.h"
#include "app/ScopeExit.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "engine/ConvertSession.h"
#include "engine/GUIProgressMonitor.h"
#include "files/FileDownloader.h"
#include "files/FileSourceOptions.h"
#include "ui/FileNameEdit.h"
#include "ui/FormHelpers.h"
#include "ui/ProgressWidgets.h"
#include "ui/Prompter.h"

TOpenUrlDlg::TOpenUrlDlg() : TWizardPage("OpenUrlDlg") {
  auto* top = new QWidget(WorkPanel());
  top->setObjectName("pnlWorkTop");
  auto* grid = new QGridLayout(top);
  lblUrl = NewPlainLabel(top, "lblUrl", "Url:");
  edtUrl = new QLineEdit(top);
  edtUrl->setObjectName("edtUrl");
  lblSaveTo = NewPlainLabel(top, "lblSaveTo", "Save To: ");
  edtSaveToFileName = new TFileNameEdit(top, TFileNameEdit::TDialogKind::Save);
  edtSaveToFileName->setObjectName("edtSaveToFileName");
  grid->addWidget(lblUrl, 0, 0);
  grid->addWidget(edtUrl, 0, 1);
  grid->addWidget(lblSaveTo, 1, 0);
  grid->addWidget(edtSaveToFileName, 1, 1);
  auto* buttons = new QHBoxLayout;
  btnSaveFile = new QPushButton("Save File", top);
  btnSaveFile->setObjectName("btnSaveFile");
  btnSaveFile->setAutoDefault(false);
  btnStopSave = new QPushButton("Stop", top);
  btnStopSave->setObjectName("btnStopSave");
  btnStopSave->setAutoDefault(false);
  btnStopSave->setToolTip("Stop Save");
  btnStopSave->setEnabled(false);
  buttons->addWidget(btnSaveFile);
  buttons->addWidget(btnStopSave);
  buttons->addStretch(1);
  grid->addLayout(buttons, 2, 1);
  pgSaveFile = new QProgressBar(top);
  pgSaveFile->setObjectName("pgSaveFile");
  pgSaveFile->setTextVisible(false);
  pgSaveFile->setRange(0, 100);
  pgSaveFile->setValue(0);
  lblPercent = NewPlainLabel(top, "lblPercent", "");
  lblMessage = NewPlainLabel(top, "lblMessage", "");
  lblMessage->setWordWrap(true);
  lblNotify = NewPlainLabel(top, "lblNotify", "");
  lblNotify->setWordWrap(true);
  grid->addWidget(pgSaveFile, 3, 0, 1, 2);
  grid->addWidget(lblPercent, 4, 0, 1, 2);
  grid->addWidget(lblMessage, 5, 0, 1, 2);
  grid->addWidget(lblNotify, 6, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(WorkPanel());
  layout->addWidget(top);
  layout->addStretch(1);

  // The page owns the label and bar wrappers, the monitor and the downloader; the monitor and the
  // downloader only get raw pointers to them.
  FBar = std::make_unique<TProgressBarWidget>(pgSaveFile);
  FPercent = std::make_unique<TLabelWidget>(lblPercent);
  FMessage = std::make_unique<TLabelWidget>(lblMessage);
  FNotify = std::make_unique<TLabelWidget>(lblNotify);
  FMonitor = std::make_unique<TGUIProgressMonitor>();
  FMonitor->BindControls(FBar.get(), FMessage.get(), FNotify.get(), FPercent.get());
  FMonitor->SetUnitWord("bytes");
  FDownloader = std::make_unique<TFileDownloader>();
  FDownloader->SetProgressMonitor(FMonitor.get());
  // Events are processed during the download so the page can repaint and deliver a Stop click.
  FDownloader->SetProcessMessages([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });

  // Every change to the URL replaces the Save To name with a new proposal, including one the user
  // typed.
  connect(edtUrl, &QLineEdit::textChanged, this, [this](const QString& url) {
    edtSaveToFileName->SetFileName(ProposedFileName(url.toStdString()));
  });
  connect(btnSaveFile, &QPushButton::clicked, this, [this] { RunHandler([this] { SaveFileClick(); }); });
  connect(btnStopSave, &QPushButton::clicked, this, [this] { RunHandler([this] { StopSaveClick(); }); });
}

TOpenUrlDlg::~TOpenUrlDlg() = default;

QWidget* TOpenUrlDlg::FirstInput() const { return edtUrl; }

void TOpenUrlDlg::LoadFromSession() {
  // FOptions is set even when Loaded is false, since SaveToSession writes through it.
  FOptions = dynamic_cast<TFileSourceOptions*>(Session->CurrentSourceOptions());
  if (!FOptions) throw Exception("TOpenUrlDlg: the session has no file source.");
  if (!Loaded) return;
  edtUrl->setText(QString::fromStdString(FOptions->SourceUrl));
  // setText above has already proposed a name through textChanged. The saved file name replaces it
  // only when a URL was saved.
  if (!FOptions->SourceUrl.empty()) edtSaveToFileName->SetFileName(FOptions->SourceFile);
}

void TOpenUrlDlg::SaveToSession() {
  FOptions->SourceUrl = Trim(edtUrl->text().toStdString());
  FOptions->SetSourceFile(Trim(edtSaveToFileName->FileName()));
}

// If the extracted name is "sales.csv?x=1", the query is cut to give "sales.csv", the extension is
// dropped to give "sales", and an "Excel" source type gives "sales.xls" in the config folder.
// Other types are lowercased, so "Csv" gives "csv". An empty name becomes "a".
std::string TOpenUrlDlg::ProposedFileName(const std::string& url) const {
  std::string name = ExtractUrlFileName(url);
  size_t query = name.find('?');
  if (query != std::string::npos) name = name.substr(0, query);
  if (name.empty()) name = "a";
  name = RemoveFileExt(name);
  std::string ext = FSourceType == "Excel" ? std::string("xls") : LowerCase(FSourceType);
  return GetConfigFolder() + name + "." + ext;
}

bool TOpenUrlDlg::CheckInput() {
  // The URL is checked before the file name, and the first empty one takes focus.
  if (Trim(edtUrl->text().toStdString()).empty()) {
    Prompter().ShowMessage("Please enter URL.");
    FocusIfPossible(edtUrl);
    return false;
  }
  if (Trim(edtSaveToFileName->FileName()).empty()) {
    Prompter().ShowMessage("Please enter \"Save To\" filename.");
    FocusIfPossible(edtSaveToFileName);
    return false;
  }
  return true;
}

void TOpenUrlDlg::SaveFileClick() {
  // Download pumps events, so a second click could arrive mid-download; FDownloading turns it
  // away.
  if (FDownloading || !CheckInput()) return;
  std::string fileName = Trim(edtSaveToFileName->FileName());
  // The proposed file lies in the per-user folder, which may not exist yet.
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
  // This is a plain text comparison: the parent path plus "/" must equal the config folder string
  // exactly. Only that folder is created, and any error is ignored through ec.
  bool ownFolder = !folder.empty() && folder.string() + "/" == GetConfigFolder();
  if (ownFolder) std::filesystem::create_directories(folder, ec);
  // A file of the user's own there is replaced only when the user says so
  // (here, or in the save dialog that chose it); the per-user folder holds
  // the program's earlier downloads.
  if (!ownFolder && fileName != edtSaveToFileName->ConfirmedName() &&
      std::filesystem::exists(std::filesystem::symlink_status(fileName, ec)) &&
      !Prompter().ConfirmDestructive("\"" + fileName + "\" is there already. Replace it with the download?")) {
    FocusIfPossible(edtSaveToFileName);
    return;
  }
  FDownloading = true;
  btnSaveFile->setEnabled(false);
  btnStopSave->setEnabled(true);
  TWaitCursor wait;
  // Whether Download returns or throws, the flag is cleared and the buttons swap back.
  TScopeExit done([this] {
    FDownloading = false;
    btnSaveFile->setEnabled(true);
    btnStopSave->setEnabled(false);
  });
  FDownloader->Download(Trim(edtUrl->text().toStdString()), fileName);
}

// Reached through the event processing that runs inside Download, while that download is still
// running.
void TOpenUrlDlg::StopSaveClick() { FDownloader->Stop(); }

void TOpenUrlDlg::NextClick() {
  if (!CheckInput()) return;
  std::string fileName = Trim(edtSaveToFileName->FileName());
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec)) {
    Prompter().ShowMessage("File " + fileName + " does not exist.");
    FocusIfPossible(edtSaveToFileName);
    return;
  }
  // The bar runs from 0 to 100, so only a bar at 100 passes; a file already on disk with the bar
  // below full is refused.
  if (pgSaveFile->value() < pgSaveFile->maximum()) {
    Prompter().ShowMessage("Download not complete, please try again.");
    FocusIfPossible(edtSaveToFileName);
    return;
  }
  Next();
}
