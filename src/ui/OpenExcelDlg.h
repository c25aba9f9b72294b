#pragma once
// The wizard page that picks the workbook, the sheet and whether the first
// row names the fields, with a preview of the first rows.
#include "ui/WizardDlg.h"

class QCheckBox;
class QLabel;
class TExcelReader;
class TExcelSourceOptions;
class TFileNameEdit;
class TFitComboBox;
class TStringGrid;

class TOpenExcelDlg : public TWizardPage {
  Q_OBJECT
public:
  TOpenExcelDlg();

  void LoadFromSession() override;
  void SaveToSession() override;
  // Shown on the page, under the workbook, with what to choose.
  void ShowLoadProblem(const std::string& problem) override;
  // The workbook on the first page; the sheet where the workbook is given.
  QWidget* FirstInput() const override;

  TFileNameEdit* edtDataFile;
  TFitComboBox* cbbSheet;
  QCheckBox* chkHeader;
  QLabel* lblRows;
  QLabel* lblProblem;
  // Says which row the preview takes for the field names, if any.
  QLabel* lblHeaderRow;
  // A hint about how the file reads (a CSV file written with ",").
  QLabel* lblNotice;
  TStringGrid* grdSheet;

protected:
  void NextClick() override;

private:
  void DataFileChanged();
  void SheetChanged();
  void HeaderChanged();
  void Preview();
  // The sheet (when the workbook has it) and the header switch as given.
  void KeepChoices(const std::string& sheet, bool header);
  std::string FileName() const;
  void SetProblem(const std::string& text);
  // Of the sheet the reader has open.
  void ShowHeaderRow();
  void ShowNotice();

  TExcelSourceOptions* FOptions = nullptr;
  TExcelReader* FReader = nullptr;
  bool FLoading = false;
};
