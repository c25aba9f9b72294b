#pragma once
// Asks for a new name of a child-window tab.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TTabRenameDlg : public QDialog {
  Q_OBJECT
public:
  TTabRenameDlg();

  QLabel* lblCurrentName;
  QLineEdit* edtNewName;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  // Set by OK, cleared by Cancel.
  bool OK = false;

  void OKBtnClick();
  void CancelBtnClick();
};
