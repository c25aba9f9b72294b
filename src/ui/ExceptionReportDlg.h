#pragma once
// The "Error Message" dialog of the window: the message (or its class), a
// picture of the program's window taken just before, the recent debug log,
// and a button that posts them to the maker's report page. The dialog shows
// everything it will send; the picture and the log go only when ticked, and
// passwords are masked in every text.
#include <QDialog>

#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// What the message box shows for a message, and whether the driver link shows.
struct TExceptionClass {
  std::string Text;
  bool ShowDriverLink = false;
};
TExceptionClass ClassifyExceptionMessage(const std::string& message);

// The text with the value of every password setting ("password=...",
// "PWD=...", "Password: ...") replaced by "***".
std::string MaskPasswords(const std::string& text);

// Saves a picture of the window (its own pixels, never the screen) as JPEG
// with quality 70; false when there is no window or the file cannot be written.
bool SaveWindowScreenshot(QWidget* window, const std::string& fileName);

class TExceptionReportDlg : public QDialog {
  Q_OBJECT
public:
  explicit TExceptionReportDlg(QWidget* parent = nullptr);

  // Shows the message as classified and fills the report fields.
  void SetMessage(const std::string& message);
  // The picture to offer (empty: none, "Include Screenshot" off).
  void SetScreenshotFile(const std::string& fileName);

  // Posts the report; raises when the post fails (nothing counts as sent then).
  void Send();
  bool Sent() const { return FSent; }
  // The fields the post carries, in order (after Send also "screenshot"
  // and "log").
  const std::vector<std::pair<std::string, std::string>>& ReportFields() const { return FReportFields; }

  QPlainTextEdit* memMessage;
  QLabel* LblLink;
  QLabel* LblNotify;
  QCheckBox* ChkScreenshot;
  QLabel* ImgScreenshot;
  QCheckBox* ChkLog;
  QPlainTextEdit* MemLog;
  // The other fields the report carries: program, system and the whole message.
  QPlainTextEdit* MemInfo;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

private:
  void OKBtnClick();
  void LblNotifyClick();
  void ImgScreenshotClick();
  void ShowInfo();

  bool FSent = false;
  std::string FScreenshotFile;
  std::string FMessage;
  std::vector<std::pair<std::string, std::string>> FReportFields;
};

// The window's report of an error: takes the picture of the active window
// (the main window when none is active) into the per-user folder, shows the
// dialog, and thanks the user when the report was sent.
void ShowExceptionReport(const std::string& message);
