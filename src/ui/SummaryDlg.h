#pragma once
// The "Summary" step: the session's summary, the rows to load and skip,
// the errors to allow and the log file. The preview page (table targets)
// adds the first rows under their table field names and refuses a log file
// that is the source workbook or the SQL file being written. A log file
// that is there and is no log is written to only when the user says so.
#include "ui/WizardDlg.h"

class QComboBox;
class QPlainTextEdit;
class QSpinBox;
class TConvertMiscOptions;
class TConvertRowsSelectOptions;
class TFileNameEdit;
class TStringGrid;

class TSummaryDlg : public TWizardPage {
  Q_OBJECT
public:
  explicit TSummaryDlg(const std::string& name, bool withPreview);

  void LoadFromSession() override;
  void SaveToSession() override;

  QPlainTextEdit* memSummary;
  QComboBox* cbbConvertRows;
  QSpinBox* edtConvertRows;
  QSpinBox* edtSkipRows;
  QSpinBox* edtErrorsToAllow;
  TFileNameEdit* edtLogFile;
  TStringGrid* grdPreview = nullptr;

  // The preset log file: the per-user folder + today as yyyymmdd + ".log".
  static std::string DefaultLogFile();

protected:
  // The log lines go to the end of the log file: another kind of file there
  // is the user's question.
  void NextClick() override;
  TConvertRowsSelectOptions* FRows = nullptr;
  TConvertMiscOptions* FMisc = nullptr;
};

class TSimpleSummaryDlg : public TSummaryDlg {
  Q_OBJECT
public:
  TSimpleSummaryDlg();
};

class TPreviewSummaryDlg : public TSummaryDlg {
  Q_OBJECT
public:
  TPreviewSummaryDlg();
  void LoadFromSession() override;
  // "" when the log file may be used, else the message.
  std::string CheckLogFile() const;

protected:
  void NextClick() override;

private:
  void BuildPreview();
};
