#pragma once
// The load options: the column type for columns that have none and the
// decimal separator, saved to config.ini.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class TLoadOptionDlg : public QDialog {
  Q_OBJECT
public:
  TLoadOptionDlg();

  QLabel* lblDefaultFieldType;
  QComboBox* cbbDefaultFieldType;
  QLabel* lblDecimalSeparator;
  QComboBox* cbbDecimalSeparator;
  QPushButton* btnOKBtn;
  QPushButton* btnCancelBtn;

  void btnOKBtnClick();
};
