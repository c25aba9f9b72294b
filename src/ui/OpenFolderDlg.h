#pragma once
// The first page of a load of N files into one table: the data folder, the
// file mask and sub-folders, a preview of what they cover, and what happens
// to a file after a successful load (moved to another folder, its name as a
// column). The first file found becomes the source the next page reads.
#include <memory>
#include <string>

#include "ui/WizardDlg.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TFileNameEdit;
class TFileSourceOptions;
class TFolderChoiceOptions;
class TFolderScanner;

class TOpenFolderDlg : public TWizardPage {
  Q_OBJECT
public:
  TOpenFolderDlg();
  ~TOpenFolderDlg() override;

  // The ";"-separated masks become the filter's items, the first one chosen.
  void SetFileFilters(const std::string& filters);
  void LoadFromSession() override;
  void SaveToSession() override;
  QWidget* FirstInput() const override;
  // Scans and shows the count and the first file.
  void Preview();
  // The page's checks in order; a failure shows its message.
  bool CheckPage();
  const TFolderScanner& Scanner() const { return *FScanner; }

  TFileNameEdit* edtDataFolder;
  QComboBox* cbbFilter;
  QCheckBox* chkRecursive;
  QPushButton* btnPreview;
  QLabel* lblFileCount;
  QLabel* lblFirstFile;
  QCheckBox* chkFileNameAsColumn;
  QCheckBox* chkWithoutExt;
  QCheckBox* chkMoveFiles;
  QLabel* lblMoveToFolder;
  TFileNameEdit* edtMoveToFolder;

protected:
  void NextClick() override;

private:
  void Scan();
  // Scans and shows the count and the first file.
  void ShowScan();
  // The count and the first file of the folder as now named, when one is.
  void ShowFolderFiles();
  bool ScanIsCurrent() const;
  std::string DataFolder() const;
  std::string Mask() const;
  // The file whose sheets the next page shows: the first of the folder that
  // names its sheets, else the first whose first row names fields, else the
  // first file.
  std::string SampleFile() const;

  std::unique_ptr<TFolderScanner> FScanner;
  TFolderChoiceOptions* FChoice = nullptr;
  TFileSourceOptions* FFileOptions = nullptr;
  // What the last scan covered (a change asks for a new scan at Next).
  bool FScanned = false;
  std::string FScannedFolder;
  std::string FScannedMask;
  bool FScannedRecursive = false;
  // The controls are being filled from a saved session.
  bool FFilling = false;
};
