#pragma once
// The product's "Options" dialog: the Oracle date language (for an Oracle
// target only), the column type a created table gives text fields, and the
// decimal separator number texts are read with; all kept in config.ini.
#include <QDialog>

class QComboBox;
class QPushButton;

class TOracleLoadOptionDlg : public QDialog {
  Q_OBJECT
public:
  // Shows the current settings; the field types are those of the target
  // database kind (the target side's, else the configured one).
  explicit TOracleLoadOptionDlg(QWidget* parent = nullptr);

  QComboBox* cbbNLS_DATE_LANGUAGE;
  QComboBox* cbbDefaultFieldType;
  QComboBox* cbbDecimalSeparator;
  QPushButton* btnOKBtn;
  QPushButton* btnCancelBtn;

  // Saves the three settings and closes. A date language that is not a
  // language name is refused and nothing is saved.
  void btnOKBtnClick();
  // Whether the dialog offers the date language (the target is Oracle).
  bool OffersDateLanguage() const { return FOracle; }

private:
  bool FOracle = true;
};
