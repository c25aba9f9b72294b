#pragma once
// Where the workbook of a 1-to-1 load comes from: a file or an address.
#include <QDialog>

#include <string>

#include "engine/SessionUI.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TConvertTypeOptions;

class TSelectSourceFileTypeDlg : public QDialog, public TWizardDlg {
  Q_OBJECT
public:
  TSelectSourceFileTypeDlg();

  QGroupBox* rgSourceFrom;
  QGroupBox* rgSourceFormat;
  QPushButton* btnNext;

  void LoadFromSession(TConvertTypeOptions* options) { FOptions = options; }
  // The chosen "From" item into the options' SourceStoreType.
  void SaveToSession();
  void HideFormat();
  // "File" or "Url".
  std::string ChosenSource() const;
  void SelectSource(const std::string& item);
  bool Confirmed() const { return FConfirmed; }
  void ClearConfirmed() { FConfirmed = false; }
  void btnNextClick();

private:
  QButtonGroup* FFrom;
  QButtonGroup* FFormat;
  TConvertTypeOptions* FOptions = nullptr;
  bool FConfirmed = false;
};
