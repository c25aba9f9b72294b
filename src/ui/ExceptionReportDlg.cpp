/*
 * Reports an error to the maker's page. ShowExceptionReport pictures the window the user saw
 * before the dialog opens, then sets the message and the screenshot and runs the dialog.
 * SetMessage masks passwords, classifies the message for display and builds five report fields.
 * Send posts those fields, the log and any screenshot, then keeps what it sent.
 */
#include "ui/ExceptionReportDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>

#include "app/App.h"
#include "app/AppVersion.h"
#include "app/DebugHelper.h"
#include "app/Utils.h"
#include "files/FileDownloader.h"
#include "ui/FormHelpers.h"
#include "ui/ClickLabel.h"
#include "ui/MakerPages.h"
#include "ui/Prompter.h"

namespace {
const char* const DriverInstallPage = "https://mongoc.org/libmongoc/current/installing.html";

QString Q(const std::string& s) { return QString::fromStdString(s); }

QPlainTextEdit* ReadOnlyMemo(QWidget* parent, const char* name) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(name);
  memo->setReadOnly(true);
  return memo;
}

std::string SystemInfo() {
  // Without an application instance, only the OS name is reported.
  return TApp::HasInstance() ? TApp::Instance()->GetSystemInfo() : GetOsName();
}

// The picture: a click opens the file with the system's viewer.
class TClickImage : public QLabel {
public:
  TClickImage(QWidget* parent, std::function<void()> onClick) : QLabel(parent), FOnClick(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignCenter);
  }

protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) RunHandler(FOnClick);
  }

private:
  std::function<void()> FOnClick;
};

// The window the user saw: the active one, else the main window.
QWidget* WindowToPicture() {
  // Falls back to a visible main window; with none, there is no picture, since
  // SaveWindowScreenshot refuses null.
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && qobject_cast<QMainWindow*>(top)) return top;
  return nullptr;
}
}  // namespace

TExceptionClass ClassifyExceptionMessage(const std::string& message) {
  // The first test that matches wins: "Access violation ... DataAccess" is a Memory Error.
  if (StartsStr("Assertion failure", message)) return {"Assertion failure"};
  if (StartsStr("Access violation", message)) return {"Memory Error"};
  if (message.find("DataAccess") != std::string::npos) return {"Database Error"};
  // The driver link is shown only when both texts are in the message.
  if (message.find("Cannot load client library") != std::string::npos && message.find("libmongoc") != std::string::npos)
    return {message + "\r\n\r\nYou need to install the MongoDB C Driver.", true};
  return {message};
}

std::string MaskPasswords(const std::string& text) {
  // A key naming a password, then "=" or ":", then the value: quoted, in
  // braces, or up to the next blank, ";", "&" or ",".
  static const QRegularExpression pattern(
      R"((\b[\w-]*(?:password|passwd|pwd)[\w-]*\s*[=:]\s*)("[^"]*"|'[^']*'|\{[^}]*\}|[^\s;&,"']*))",
      QRegularExpression::CaseInsensitiveOption);
  QString masked = Q(text);
  // \1 keeps the key and its separator: "User=a;Password=secret" becomes "User=a;Password=***",
  // and pwd: "a b" becomes pwd: ***.
  masked.replace(pattern, QStringLiteral("\\1***"));
  return masked.toStdString();
}

bool SaveWindowScreenshot(QWidget* window, const std::string& fileName) {
  if (!window) return false;
  QPixmap picture = window->grab();
  if (picture.isNull()) return false;
  std::error_code ec;
  // A directory error is ignored here; the save then fails and returns false.
  std::filesystem::create_directories(std::filesystem::path(fileName).parent_path(), ec);
  return picture.save(Q(fileName), "JPG", 70);
}

TExceptionReportDlg::TExceptionReportDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("ExceptionReportDlg");
  setWindowTitle("Error Message");
  memMessage = ReadOnlyMemo(this, "memMessage");
  memMessage->setMaximumHeight(90);
  {
    auto* label = new TClickLabel(this, QString(), QString());
    // The link opens its own text, which SetMessage sets.
    QObject::connect(label, &TClickLabel::clicked, this, [this] { RunHandler([this] { OpenUrlInBrowser(LblLink->text().toStdString()); }); });
    LblLink = label;
  }
  LblLink->setObjectName("LblLink");
  LblLink->setVisible(false);
  {
    auto* label = new TClickLabel(this, QString(), QString());
    QObject::connect(label, &TClickLabel::clicked, this, [this] { RunHandler([this] { LblNotifyClick(); }); });
    LblNotify = label;
  }
  LblNotify->setObjectName("LblNotify");
  LblNotify->setText("Report error and search the solution");
  MemInfo = ReadOnlyMemo(this, "MemInfo");
  MemInfo->setMaximumHeight(90);
  ChkScreenshot = new QCheckBox("Include Screenshot", this);
  ChkScreenshot->setObjectName("ChkScreenshot");
  ChkScreenshot->setChecked(true);
  ImgScreenshot = new TClickImage(this, [this] { ImgScreenshotClick(); });
  ImgScreenshot->setObjectName("ImgScreenshot");
  ImgScreenshot->setFixedHeight(150);
  ChkLog = new QCheckBox("Include Log", this);
  ChkLog->setObjectName("ChkLog");
  ChkLog->setChecked(true);
  MemLog = ReadOnlyMemo(this, "MemLog");
  MemLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  OKBtn = new QPushButton("Send Report", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Close", this);
  CancelBtn->setObjectName("CancelBtn");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(memMessage);
  layout->addWidget(LblLink);
  layout->addWidget(LblNotify);
  layout->addWidget(MemInfo);
  layout->addWidget(ChkScreenshot);
  layout->addWidget(ImgScreenshot);
  layout->addWidget(ChkLog);
  layout->addWidget(MemLog, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  resize(560, 620);

  // The log as it will be sent.
  MemLog->setPlainText(Q(MaskPasswords(TDebugHelper::GetLogText())));
  connect(ChkScreenshot, &QCheckBox::toggled, ImgScreenshot, &QWidget::setVisible);
  // Unticking only hides the preview; Send reads the boxes themselves.
  connect(ChkLog, &QCheckBox::toggled, MemLog, &QWidget::setVisible);
  connect(OKBtn, &QPushButton::clicked, this, [this] { RunHandler([this] { OKBtnClick(); }); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TExceptionReportDlg::SetMessage(const std::string& message) {
  // Masked before it is shown or put into any report field.
  FMessage = MaskPasswords(message);
  TExceptionClass shown = ClassifyExceptionMessage(FMessage);
  memMessage->setPlainText(Q(shown.Text));
  LblLink->setText(DriverInstallPage);
  LblLink->setVisible(shown.ShowDriverLink);
  // Send relies on these five fields coming first, in this order.
  FReportFields = {{"app_name", ProductName},
                   {"os_version", GetOsName()},
                   {"app_version", GetAppVersionText()},
                   {"info", "Exception: " + FMessage + "\r\n\r\nSystem Info: " + MaskPasswords(SystemInfo())},
                   {"msg", FMessage}};
  ShowInfo();
}

void TExceptionReportDlg::ShowInfo() {
  std::string text;
  for (const auto& [name, value] : FReportFields)
    if (name != "msg") text += name + ": " + value + "\n";
  MemInfo->setPlainText(Q(text));
}

void TExceptionReportDlg::SetScreenshotFile(const std::string& fileName) {
  FScreenshotFile = fileName;
  QPixmap picture;
  // An empty name or a picture that fails to load clears the file and disables the box, so nothing
  // is attached.
  if (!fileName.empty() && picture.load(Q(fileName)))
    ImgScreenshot->setPixmap(
        picture.scaled(QSize(520, ImgScreenshot->height()), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  else
    FScreenshotFile.clear();
  ChkScreenshot->setChecked(!FScreenshotFile.empty());
  ChkScreenshot->setEnabled(!FScreenshotFile.empty());
  ImgScreenshot->setVisible(!FScreenshotFile.empty());
}

void TExceptionReportDlg::Send() {
  auto fields = FReportFields;
  // Cutting back to five fields drops the log and screenshot entries kept by an earlier Send.
  fields.resize(5);
  THttpFormFields files;
  if (ChkScreenshot->isChecked() && !FScreenshotFile.empty()) files.emplace_back("screenshot", FScreenshotFile);
  bool withLog = ChkLog->isChecked();
  // The log field is always sent: the masked text shown, or empty when unticked.
  fields.emplace_back("log", withLog ? MemLog->toPlainText().toStdString() : std::string());
  std::string url = MakerPageUrl(ReportUrlKey);
  if (files.empty())
    HttpPostForm(url, fields);
  else
    HttpPostMultipart(url, fields, files);
  // The log is cleared only once it has been sent.
  if (withLog) TDebugHelper::ClearLog();
  FReportFields = fields;
  // Placed at index 5, so the kept fields read: the five, the screenshot, then the log.
  if (!files.empty()) FReportFields.insert(FReportFields.begin() + 5, files.front());
  FSent = true;
}

void TExceptionReportDlg::OKBtnClick() {
  Send();
  accept();
}

void TExceptionReportDlg::LblNotifyClick() {
  {
    // The wait cursor lasts only while sending and is restored before the dialog closes.
    TWaitCursor wait;
    Send();
  }
  accept();
}

void TExceptionReportDlg::ImgScreenshotClick() {
  if (!FScreenshotFile.empty()) QDesktopServices::openUrl(QUrl::fromLocalFile(Q(FScreenshotFile)));
}

void ShowExceptionReport(const std::string& message) {
  // Taken before the dialog exists, so the picture shows the user's window, not the report.
  std::string screenshot = GetConfigFolder() + "screenshot.jpg";
  if (!SaveWindowScreenshot(WindowToPicture(), screenshot)) screenshot.clear();
  TExceptionReportDlg dialog;
  dialog.SetMessage(message);
  dialog.SetScreenshotFile(screenshot);
  dialog.exec();
  if (dialog.Sent()) Prompter().ShowMessage("Thanks for your report.");
}
