#pragma once
// The about box: program, version, notice and the home page link.
#include <QDialog>

class QLabel;
class QPushButton;
class TClickLabel;

class TAboutBoxDialog : public QDialog {
  Q_OBJECT
public:
  TAboutBoxDialog();

  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* VersionLabel;
  QLabel* Copyright;
  QLabel* HyperType;
  TClickLabel* HyperLink;
  QPushButton* OKButton;

  void HyperLinkClick();
};
