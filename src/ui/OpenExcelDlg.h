#pragma once
// The wizard page that picks the workbook, the sheet and whether the first
// row names the fields, with a preview of the first rows.
#include <string>
#include <vector>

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
  // For a folder: that its files do not all have the sheet of the first.
  QLabel* lblSheetNotice;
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
  // The sheet the page stands for: the chosen one's name, "" for the first
  // sheet of each file of a folder.
  std::string SheetName() const;
  // For the files of a folder: the choice of each file's own first sheet
  // (an empty Sheet), added to the list once and chosen.
  void ChooseFirstSheetOfEachFile();
  // For the files of a folder whose files do not all have the sheet shown
  // (a workbook of each month, its one sheet named after it), each file's
  // first sheet is proposed, and the page says why.
  void ProposeSheetForEveryFile();
  // The files of the folder the page's source stands for (none for one file).
  std::vector<std::string> FolderFiles() const;
  std::string FileName() const;
  void SetProblem(const std::string& text);
  // Of the sheet the reader has open.
  void ShowHeaderRow();
  void ShowNotice();

  TExcelSourceOptions* FOptions = nullptr;
  TExcelReader* FReader = nullptr;
  bool FLoading = false;
};
