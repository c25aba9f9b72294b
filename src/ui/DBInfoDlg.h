#pragma once
// The "Database Information" dialog: the kind and server version of the
// logged-on source and target databases, and a button copying that text.
#include <functional>
#include <string>

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TDBInfoDlg : public QDialog {
  Q_OBJECT
public:
  explicit TDBInfoDlg(QWidget* parent = nullptr);

  // Where the texts come from (the application object's source and target
  // information by default; "" when there is no application object).
  std::function<std::string()> SourceDBInfo;
  std::function<std::string()> DestDBInfo;

  void FormShow();
  void btnCloseClick();
  void btnCopyClick();

  QTabWidget* pgcInfo;
  QPlainTextEdit* memInfo;
  QPlainTextEdit* memHide;
  QPushButton* btnClose;
  QPushButton* btnCopy;

protected:
  void showEvent(QShowEvent* event) override;
};
