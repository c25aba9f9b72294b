#pragma once
// Tells the user the result of an update check: where to get a newer
// version, or that this one is the latest.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class TNotifyUpdateDlg : public QDialog {
  Q_OBJECT
public:
  explicit TNotifyUpdateDlg(QWidget* parent = nullptr);

  // The start-up check: asks at most once a day (never with "Do not remind
  // me again" ticked) and shows a dialog only when there is an update.
  static void AutoCheckUpdate(QWidget* parent = nullptr);
  // The user's check: always asks, and shows the update or the
  // latest-version notice.
  static void CheckUpdate(QWidget* parent = nullptr);

  // Fill the labels for the checker's last result.
  void SetUpdateNotice();
  void SetLatestVersionNotice();

  QLabel* lblHeader;
  QLabel* lblNotify;
  QLabel* lblLink;
  QCheckBox* chkNotShow;
  QPushButton* btnClose;

private:
  void lblLinkClick();
  void chkNotShowClick();
};
