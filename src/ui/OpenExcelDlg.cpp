#include "ui/OpenExcelDlg.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include <filesystem>

#include "app/AppSettings.h"
#include "app/SysUtils.h"
#include "engine/ConvertSession.h"
#include "files/ExcelReader.h"
#include "files/ExcelSourceOptions.h"
#include "ui/FieldMap.h"
#include "ui/FileNameEdit.h"
#include "ui/FormHelpers.h"
#include "ui/Prompter.h"
#include "ui/StringGrid.h"

namespace {
bool FileExists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

std::string NotExists(const std::string& name) { return "Excel File: \"" + name + "\" not exists."; }
}  // namespace

TOpenExcelDlg::TOpenExcelDlg() : TWizardPage("OpenExcelDlg") {
  auto* top = new QWidget(WorkPanel());
  top->setObjectName("pnlWorkTop");
  auto* grid = new QGridLayout(top);
  grid->addWidget(NewPlainLabel(top, "lblDataFile", "Open an Excel file"), 0, 0);
  edtDataFile = new TFileNameEdit(top);
  edtDataFile->setObjectName("edtDataFile");
  edtDataFile->SetFilter("Excel files (*.xls,*.xlsx,*.xlsb,*.xlsm)|*.xls;*.xlsx;*.xlsb;*.xlsm");
  edtDataFile->SetInitialDir(GetLastOpenFolder());
  grid->addWidget(edtDataFile, 0, 1, 1, 3);
  grid->addWidget(NewPlainLabel(top, "lblSheet", "Sheet"), 1, 0);
  cbbSheet = new TFitComboBox(top);
  cbbSheet->setObjectName("cbbSheet");
  grid->addWidget(cbbSheet, 1, 1);
  chkHeader = new QCheckBox("Fieldname in Header", top);
  chkHeader->setObjectName("chkHeader");
  grid->addWidget(chkHeader, 1, 2);
  lblRows = NewPlainLabel(top, "lblRows", "");
  grid->addWidget(lblRows, 1, 3);
  grid->setColumnStretch(1, 1);
  grdSheet = new TStringGrid(WorkPanel());
  grdSheet->setObjectName("grdSheet");
  grdSheet->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdSheet->verticalHeader()->setDefaultSectionSize(16);
  auto* layout = new QVBoxLayout(WorkPanel());
  layout->addWidget(top);
  layout->addWidget(grdSheet, 1);

  connect(edtDataFile, &TFileNameEdit::Changed, this, [this] { RunHandler([this] { DataFileChanged(); }); });
  connect(cbbSheet, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { SheetChanged(); }); });
  connect(chkHeader, &QCheckBox::toggled, this, [this] { RunHandler([this] { HeaderChanged(); }); });
}

std::string TOpenExcelDlg::FileName() const { return edtDataFile->FileName(); }

void TOpenExcelDlg::LoadFromSession() {
  edtDataFile->SetReadOnly(!FirstPage);
  FOptions = dynamic_cast<TExcelSourceOptions*>(Session->CurrentSourceOptions());
  if (!FOptions) throw Exception("TOpenExcelDlg: the session has no workbook source.");
  FReader = dynamic_cast<TExcelReader*>(FOptions->GetPlainDataReader());
  if (!FOptions->SourceFile.empty()) edtDataFile->SetFileName(FOptions->SourceFile);
  if (Loaded) {
    cbbSheet->setCurrentText(QString::fromStdString(FOptions->Sheet));
    chkHeader->setChecked(FOptions->Header);
  }
}

void TOpenExcelDlg::SaveToSession() {
  FOptions->SetSourceFile(FileName());
  FOptions->SetSheetName(cbbSheet->currentText().toStdString());
  FOptions->Header = chkHeader->isChecked();
  FOptions->AfterLoad();
}

void TOpenExcelDlg::NextClick() {
  if (!edtDataFile->IsReadOnly()) {
    if (FileName().empty()) {
      Prompter().ShowMessage("Please select data file.");
      FocusIfPossible(edtDataFile);
      return;
    }
    if (!FileExists(FileName())) {
      Prompter().ShowMessage(NotExists(FileName()));
      FocusIfPossible(edtDataFile);
      return;
    }
  }
  Next();
}

void TOpenExcelDlg::DataFileChanged() {
  std::string name = FileName();
  if (Trim(name).empty() || !FReader) return;
  if (!FileExists(name)) {
    Prompter().ShowMessage(NotExists(name));
    return;
  }
  {
    TWaitCursor wait;
    FReader->OpenWorkbook(name);
    QSignalBlocker block(cbbSheet);
    cbbSheet->clear();
    for (const auto& sheet : FReader->GetSheetNames()) cbbSheet->addItem(QString::fromStdString(sheet));
    if (cbbSheet->count() > 0) {
      cbbSheet->insertItem(0, QStringLiteral("All"));
      cbbSheet->setCurrentIndex(1);
    }
  }
  if (cbbSheet->count() > 0) SheetChanged();
  RememberFileFolder(edtDataFile);
}

void TOpenExcelDlg::SheetChanged() {
  TWaitCursor wait;
  lblRows->clear();
  grdSheet->SetSize(0, 0);
  if (!FReader || cbbSheet->count() == 0) return;
  FReader->OpenSheet(cbbSheet->currentText().toStdString());
  bool guess = FReader->GuessHeaderRow();
  if (chkHeader->isChecked() == guess)
    Preview();
  else
    chkHeader->setChecked(guess);  // its handler shows the preview
}

void TOpenExcelDlg::HeaderChanged() {
  TWaitCursor wait;
  Preview();
}

void TOpenExcelDlg::Preview() {
  if (!FReader || cbbSheet->count() == 0) return;
  FReader->SetFileName(FileName());
  FReader->SetSheetName(cbbSheet->currentText().toStdString());
  FReader->SetHasHeader(chkHeader->isChecked());
  FReader->Open();
  try {
    lblRows->setText(QString::number(FReader->GetRowCount()) + " Rows");
    ShowRowPreview(*grdSheet, *FReader, 10);
  } catch (...) {
    FReader->Close();
    throw;
  }
  FReader->Close();
}
