/*
 * Builds the wizard's summary page: a read-only summary text, the rows to convert, rows to skip,
 * the error limit and the log file, with an optional read-only preview grid. LoadFromSession takes
 * the session's row-selection and miscellaneous option objects into FRows and FMisc, and
 * SaveToSession writes the controls back through those pointers, so a LoadFromSession must come
 * first. NextClick moves on only when MayWriteFile accepts the log file; the preview page first
 * refuses a log file that is the source file or the SQL output file.
 */
#include "ui/SummaryDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <ctime>

#include "app/FileUtils.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "db/TableDestOptions.h"
#include "engine/ConvertMiscOptions.h"
#include "engine/ConvertRowsSelectOptions.h"
#include "engine/ConvertSession.h"
#include "engine/DestOptions.h"
#include "engine/SourceOptions.h"
#include "files/FileSourceOptions.h"
#include "ui/FieldMap.h"
#include "ui/FileNameEdit.h"
#include "ui/FormHelpers.h"
#include "ui/OutputFileCheck.h"
#include "ui/Prompter.h"
#include "ui/StringGrid.h"

namespace {
QSpinBox* NewSpin(QWidget* parent, const char* name) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  // Without this range the spin boxes would stop at Qt's default maximum of 99.
  spin->setRange(0, INT_MAX);
  return spin;
}

}  // namespace

std::string TSummaryDlg::DefaultLogFile() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char day[16];
  // The name is the local date as eight digits, year then month then day, followed by ".log", in
  // the configuration folder.
  std::strftime(day, sizeof day, "%Y%m%d", &local);
  return GetConfigFolder() + day + ".log";
}

TSummaryDlg::TSummaryDlg(const std::string& name, bool withPreview) : TWizardPage(name) {
  auto* layout = new QVBoxLayout(WorkPanel());
  auto* top = new QWidget(WorkPanel());
  top->setObjectName("pnlWorkTop");
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  topLayout->addWidget(NewPlainLabel(top, "lbl1", "Summary"));
  memSummary = new QPlainTextEdit(top);
  memSummary->setObjectName("memSummary");
  memSummary->setReadOnly(true);
  topLayout->addWidget(memSummary);
  // Summary and preview both take stretch 1, so they split the spare height equally, and the
  // bottom controls take none.
  layout->addWidget(top, 1);

  if (withPreview) {
    auto* preview = new QWidget(WorkPanel());
    preview->setObjectName("pnlWorkPreview");
    auto* previewLayout = new QVBoxLayout(preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(NewPlainLabel(preview, "Label2", "Preview"));
    grdPreview = new TStringGrid(preview);
    grdPreview->setObjectName("grdPreview");
    grdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    previewLayout->addWidget(grdPreview);
    layout->addWidget(preview, 1);
  }

  auto* bottom = new QWidget(WorkPanel());
  bottom->setObjectName("pnlWorkBottom");
  auto* grid = new QGridLayout(bottom);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(NewPlainLabel(bottom, "lbl2", "Convert Rows"), 0, 0);
  cbbConvertRows = new QComboBox(bottom);
  cbbConvertRows->setObjectName("cbbConvertRows");
  cbbConvertRows->addItems({"All", "Part"});
  grid->addWidget(cbbConvertRows, 0, 1);
  edtConvertRows = NewSpin(bottom, "edtConvertRows");
  // Hidden at first because the combo box starts on "All"; the connection below shows it only for
  // "Part".
  edtConvertRows->hide();
  grid->addWidget(edtConvertRows, 0, 2);
  grid->addWidget(NewPlainLabel(bottom, "lblSkipRows", "Skip Rows"), 1, 0);
  edtSkipRows = NewSpin(bottom, "edtSkipRows");
  grid->addWidget(edtSkipRows, 1, 1);
  grid->addWidget(NewPlainLabel(bottom, "lblErrorsToAllow", "Errors to allow"), 1, 2);
  edtErrorsToAllow = NewSpin(bottom, "edtErrorsToAllow");
  // 0 stops no load: the box says so where the 0 would stand.
  edtErrorsToAllow->setSpecialValueText("0 (no limit)");
  edtErrorsToAllow->setToolTip("The rejected rows after which a load stops; 0: no limit.");
  grid->addWidget(edtErrorsToAllow, 1, 3);
  grid->addWidget(NewPlainLabel(bottom, "Label1", "Log File"), 2, 0);
  edtLogFile = new TFileNameEdit(bottom, TFileNameEdit::TDialogKind::Save);
  edtLogFile->setObjectName("edtLogFile");
  edtLogFile->SetFilter("Log files (*.log)|*.log|All Files (*.*)|*.*");
  edtLogFile->SetInitialDir(GetDocumentsFolder());
  edtLogFile->SetFileName(DefaultLogFile());
  grid->addWidget(edtLogFile, 2, 1, 1, 3);
  layout->addWidget(bottom);

  connect(cbbConvertRows, &QComboBox::currentTextChanged, this,
          [this](const QString& text) { edtConvertRows->setVisible(text == "Part"); });
}

void TSummaryDlg::LoadFromSession() {
  FRows = Session->RowsSelectOptions();
  FMisc = Session->MiscOptions();
  memSummary->setPlainText(QString::fromStdString(Session->GetSummary()));
  // The summary text is refreshed on every load; the controls are filled only when Loaded is set,
  // and otherwise they keep their values.
  if (!Loaded) return;
  cbbConvertRows->setCurrentText(QString::fromStdString(FRows->LoadRowsType));
  // Set here as well because currentTextChanged fires only when the text changes, and
  // setCurrentText with an unchanged or unknown text changes nothing.
  edtConvertRows->setVisible(cbbConvertRows->currentText() == "Part");
  edtConvertRows->setValue(FRows->LoadRows);
  edtSkipRows->setValue(FRows->SkipRows);
  edtErrorsToAllow->setValue(FMisc->ErrorsToAllow);
  edtLogFile->SetFileName(FMisc->LogFile);
}

void TSummaryDlg::SaveToSession() {
  FRows->LoadRowsType = cbbConvertRows->currentText().toStdString();
  // A row count is stored only for a type other than "All": "All" with 500 in the box saves 0.
  FRows->LoadRows = FRows->LoadRowsType != "All" ? edtConvertRows->value() : 0;
  FRows->SkipRows = edtSkipRows->value();
  FMisc->ErrorsToAllow = edtErrorsToAllow->value();
  FMisc->LogFile = edtLogFile->FileName();
}

void TSummaryDlg::NextClick() {
  if (!MayWriteFile(edtLogFile->FileName(), TOutputFileKind::Log)) {
    FocusIfPossible(edtLogFile);
    return;
  }
  Next();
}

TSimpleSummaryDlg::TSimpleSummaryDlg() : TSummaryDlg("SimpleSummaryDlg", false) {}

TPreviewSummaryDlg::TPreviewSummaryDlg() : TSummaryDlg("PreviewSummaryDlg", true) {}

void TPreviewSummaryDlg::LoadFromSession() {
  TSummaryDlg::LoadFromSession();
  BuildPreview();
}

void TPreviewSummaryDlg::BuildPreview() {
  TSourceOptions* source = Session->CurrentSourceOptions();
  TDestOptions* dest = Session->CurrentDestOptions();
  int columns = source->OriginColumnCount();
  // At most 10 sample rows are shown, and with no source columns no rows are made.
  int rows = static_cast<int>(std::min<size_t>(source->SampleRows.size(), 10));
  grdPreview->SetSize(columns, columns > 0 ? rows : 0);
  int items = dest->DestFieldCount();
  for (int i = 0; i < columns; ++i) {
    int column = i + 1;
    grdPreview->SetColWidth(column, 64);
    int k = source->IndexOfSelectedColumn(i);
    std::string title = k >= 0 && k < items ? dest->GetDestFieldName(k) : std::string();
    // When the field and column counts match, each column gets the name of field k, or "" when k
    // is outside the fields. When they differ and both are non-zero, a column with negative k is
    // hidden instead. With no fields the titles stay empty.
    if (items == columns) {
      grdPreview->SetCell(column, 0, title);
      FitColumnToText(*grdPreview, column, title);
    } else if (items > 0 && columns > 0) {
      grdPreview->SetCell(column, 0, title);
      if (k < 0)
        grdPreview->SetColHidden(column, true);
      else
        FitColumnToText(*grdPreview, column, title);
    }
  }
  if (columns == 0) return;
  for (int r = 1; r <= rows; ++r) {
    grdPreview->SetCell(0, r, IntToStr(r));
    // A sample row shorter than the column count leaves its later cells empty, and unselected
    // columns get no sample text.
    const TSampleRow& sample = source->SampleRows[static_cast<size_t>(r) - 1];
    for (int i = 0; i < columns; ++i) {
      if (!source->IsColumnSelected(i) || static_cast<size_t>(i) >= sample.size()) continue;
      grdPreview->SetCell(i + 1, r, sample[static_cast<size_t>(i)]);
      FitColumnToText(*grdPreview, i + 1, sample[static_cast<size_t>(i)]);
    }
  }
}

// Returns "" when the log file passes; each check runs only when the session's source or
// destination is of the matching type.
std::string TPreviewSummaryDlg::CheckLogFile() const {
  std::string log = edtLogFile->FileName();
  if (auto* file = dynamic_cast<TFileSourceOptions*>(Session->CurrentSourceOptions());
      file && SameFilePath(file->SourceFile, log))
    return "Log file can not same as source data file.";
  if (auto* table = dynamic_cast<TTableDestOptions*>(Session->CurrentDestOptions());
      table && table->IsSaveToSqlFile() && SameFilePath(table->GetSqlFileName(), log))
    return "Log file can not same as SQL file.";
  return {};
}

void TPreviewSummaryDlg::NextClick() {
  // These path checks come before the base check, so MayWriteFile is reached only for a log file
  // that differs from both paths.
  std::string message = CheckLogFile();
  if (!message.empty()) {
    Prompter().ShowMessage(message);
    FocusIfPossible(edtLogFile);
    return;
  }
  TSummaryDlg::NextClick();
}
