/*
 * A wizard page where the user picks a workbook, one of its sheets, and whether row 1 names the
 * fields, with the sheet previewed in a grid. Committing a file name opens it through the
 * session's reader and lists its sheets behind an "All" entry. Choosing a sheet opens it, guesses
 * the header row and previews it; toggling the header box previews again. LoadFromSession binds
 * the page to the session's workbook options and reader, then restores or proposes the choices,
 * and SaveToSession writes them back. For a folder of files the combo can also hold an entry for
 * each file's own first sheet, which is saved as an empty sheet name.
 */
#include "ui/OpenExcelDlg.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include <filesystem>

#include "app/AppSettings.h"
#include "app/ScopeExit.h"
#include "app/SysUtils.h"
#include "engine/ConvertSession.h"
#include "engine/SourceSetOptions.h"
#include "files/ExcelReader.h"
#include "files/ExcelSourceOptions.h"
#include "files/FolderChoiceOptions.h"
#include "files/FolderScanner.h"
#include "ui/FieldMap.h"
#include "ui/FileNameEdit.h"
#include "ui/FormHelpers.h"
#include "ui/Prompter.h"
#include "ui/StringGrid.h"

namespace {
// The choice of the list that stands for each file's own first sheet.
const QString FirstSheetOfEachFile = QStringLiteral("First sheet of each file");

// The error_code overload returns false for a bad or unreachable path instead of throwing.
bool FileExists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

std::string NotExists(const std::string& name) { return "Excel File: \"" + name + "\" does not exist."; }
}  // namespace

TOpenExcelDlg::TOpenExcelDlg() : TWizardPage("OpenExcelDlg") {
  auto* top = new QWidget(WorkPanel());
  top->setObjectName("pnlWorkTop");
  auto* grid = new QGridLayout(top);
  grid->addWidget(NewPlainLabel(top, "lblDataFile", "Open an Excel file"), 0, 0);
  edtDataFile = new TFileNameEdit(top);
  edtDataFile->setObjectName("edtDataFile");
  // Every kind of workbook the program reads.
  std::string kinds = ReadableFileMask();
  // The mask is comma-separated: "*.xls,*.csv" gives "Workbooks (*.xls *.csv)|*.xls;*.csv|All
  // Files (*.*)|*.*".
  edtDataFile->SetFilter("Workbooks (" + ReplaceAll(kinds, ",", " ") + ")|" + ReplaceAll(kinds, ",", ";") +
                         "|All Files (*.*)|*.*");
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
  lblProblem = NewPlainLabel(top, "lblProblem", "");
  lblProblem->setWordWrap(true);
  QPalette red = lblProblem->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  lblProblem->setPalette(red);
  lblProblem->hide();
  grid->addWidget(lblProblem, 2, 0, 1, 4);
  lblNotice = NewPlainLabel(top, "lblNotice", "");
  lblNotice->setWordWrap(true);
  lblNotice->setPalette(red);
  lblNotice->hide();
  grid->addWidget(lblNotice, 3, 0, 1, 4);
  lblSheetNotice = NewPlainLabel(top, "lblSheetNotice", "");
  lblSheetNotice->setWordWrap(true);
  lblSheetNotice->hide();
  // The grid rows run, whatever the creation order: 2 the problem, 3 the CSV notice, 4 the header
  // explanation, 5 the folder sheet notice.
  grid->addWidget(lblSheetNotice, 5, 0, 1, 4);
  lblHeaderRow = NewPlainLabel(top, "lblHeaderRow", "");
  lblHeaderRow->setWordWrap(true);
  grid->addWidget(lblHeaderRow, 4, 0, 1, 4);
  grid->setColumnStretch(1, 1);
  grdSheet = new TStringGrid(WorkPanel());
  grdSheet->setObjectName("grdSheet");
  // The preview can only be looked at; the cells are never edited.
  grdSheet->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdSheet->verticalHeader()->setDefaultSectionSize(16);
  auto* layout = new QVBoxLayout(WorkPanel());
  layout->addWidget(top);
  layout->addWidget(grdSheet, 1);

  // The workbook is opened (or found missing) once the name is meant, not at every keystroke.
  connect(edtDataFile, &TFileNameEdit::Committed, this, [this] { RunHandler([this] { DataFileChanged(); }); });
  connect(cbbSheet, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { SheetChanged(); }); });
  // activated fires on every user pick, even of the entry already shown, where currentIndexChanged
  // does not, so any pick clears a problem left by ShowLoadProblem or KeepChoices.
  connect(cbbSheet, &QComboBox::activated, this, [this] { SetProblem(""); });
  connect(chkHeader, &QCheckBox::toggled, this, [this] { RunHandler([this] { HeaderChanged(); }); });
}

std::string TOpenExcelDlg::FileName() const { return edtDataFile->FileName(); }

void TOpenExcelDlg::SetProblem(const std::string& text) {
  lblProblem->setText(QString::fromStdString(text));
  lblProblem->setVisible(!text.empty());
}

void TOpenExcelDlg::LoadFromSession() {
  // Only the first page lets the user change the workbook; later pages show it read-only.
  edtDataFile->SetReadOnly(!FirstPage);
  SetProblem("");
  FOptions = dynamic_cast<TExcelSourceOptions*>(Session->CurrentSourceOptions());
  if (!FOptions) throw Exception("TOpenExcelDlg: the session has no workbook source.");
  // The reader may not be a workbook reader, and then FReader is null; DataFileChanged,
  // SheetChanged and Preview then do nothing.
  FReader = dynamic_cast<TExcelReader*>(FOptions->GetPlainDataReader());
  // Shown again (the folder or the download before it changed): the sheet
  // and the header switch stay as the user left them.
  const bool again = AlreadyShown;
  // Read before the file name is set, because setting it can run DataFileChanged, which rebuilds
  // the sheet list and may change the header box.
  const std::string sheet = SheetName();
  const bool header = chkHeader->isChecked();
  {
    // A saved session's workbook that is gone is the page's problem to show, not a question.
    FLoading = Loaded;
    TScopeExit loaded([this] { FLoading = false; });
    if (!FOptions->SourceFile.empty()) edtDataFile->SetFileName(FOptions->SourceFile);
  }
  lblSheetNotice->hide();
  // Three cases: shown again keeps what the user had, a saved session restores its sheet and
  // header, and a new session may propose a sheet for the whole folder.
  if (again)
    KeepChoices(sheet, header);
  else if (Loaded)
    KeepChoices(FOptions->Sheet, FOptions->Header);
  else
    ProposeSheetForEveryFile();
}

std::string TOpenExcelDlg::SheetName() const {
  // Only the each-file entry carries the data true; every other entry, "All" included, has none,
  // so it gives its own text.
  return cbbSheet->currentData().toBool() ? std::string() : cbbSheet->currentText().toStdString();
}

std::vector<std::string> TOpenExcelDlg::FolderFiles() const {
  auto* set = dynamic_cast<TNItemSourceSetOptions*>(Session->SourceSetOptions());
  // Only an N-to-1 set whose choice is a folder has files; any other set gives an empty list.
  auto* folder = set && set->GetSetType() == SetTypeNTo1 ? dynamic_cast<TFolderChoiceOptions*>(set->GetChoiceOptions())
                                                          : nullptr;
  return folder ? folder->Scanner.GetFiles().Items() : std::vector<std::string>();
}

void TOpenExcelDlg::ChooseFirstSheetOfEachFile() {
  // Reuses the entry when it is already there, so repeated calls add at most one.
  int index = cbbSheet->findData(true);
  if (index < 0) {
    cbbSheet->addItem(FirstSheetOfEachFile, true);
    index = cbbSheet->count() - 1;
  }
  cbbSheet->setCurrentIndex(index);
}

void TOpenExcelDlg::ProposeSheetForEveryFile() {
  const std::string sheet = SheetName();
  // Nothing is proposed for no sheet or for "All" (in any case). With one file there is no other
  // file to compare, since the shown file is skipped below.
  if (sheet.empty() || SameText(sheet, "All")) return;
  const std::vector<std::string> files = FolderFiles();
  if (files.size() < 2) return;
  TWaitCursor wait;
  // A text file reads its own one sheet whatever the session names; a file
  // that cannot be read fails in its turn of the load.
  std::string lacking;
  for (const std::string& file : files) {
    if (file == FileName()) continue;
    try {
      TExcelReader reader;
      reader.SetFileName(file);
      // Stops at the first file that lacks the sheet, and only that file is named in the notice.
      if (reader.IsSheetNamedAfterFile() || reader.HasSheet(sheet)) continue;
      lacking = file;
      break;
    } catch (const std::exception&) {
    }
  }
  if (lacking.empty()) return;
  ChooseFirstSheetOfEachFile();
  // Only the file part is shown: "/data/q1.xlsx" shows as "q1.xlsx".
  const std::string name = std::filesystem::path(lacking).filename().string();
  lblSheetNotice->setText(QString::fromStdString("Not every file of the folder has a sheet \"" + sheet + "\": " + name +
                                                 " has none. The first sheet of each file is proposed."));
  lblSheetNotice->show();
}

void TOpenExcelDlg::KeepChoices(const std::string& sheet, bool header) {
  // A folder's empty Sheet takes each file's first sheet.
  if (sheet.empty() && !FolderFiles().empty() && cbbSheet->count() > 0) {
    ChooseFirstSheetOfEachFile();
    chkHeader->setChecked(header);
    return;
  }
  if (SheetName() != sheet) {
    int index = cbbSheet->findText(QString::fromStdString(sheet));
    // A listed sheet is selected. A sheet gone from a workbook with named sheets is reported, and
    // the first sheet stays selected. Otherwise the name is set as the combo's text.
    if (index >= 0)
      cbbSheet->setCurrentIndex(index);
    else if (AlreadyShown && !sheet.empty() && HasNamedSheets(FileName()))
      SetProblem("The sheet \"" + sheet + "\" chosen before is not in " + FileName() + ": the sheet shown is its first.");
    else
      cbbSheet->setCurrentText(QString::fromStdString(sheet));
  }
  // The header box is set on every path after the sheet.
  chkHeader->setChecked(header);
}

QWidget* TOpenExcelDlg::FirstInput() const {
  return FirstPage ? static_cast<QWidget*>(edtDataFile) : static_cast<QWidget*>(cbbSheet);
}

void TOpenExcelDlg::ShowLoadProblem(const std::string& problem) {
  // The advice and the focus depend on whether the workbook is still at its path: the sheet combo
  // when it is there, the file field when it is gone.
  bool workbookThere = FileExists(FileName());
  SetProblem(problem + "\n" +
             (workbookThere ? "Choose the sheet to load, then Next." : "Choose the workbook where it is now, then Next."));
  FocusIfPossible(workbookThere ? static_cast<QWidget*>(cbbSheet) : edtDataFile);
}

void TOpenExcelDlg::SaveToSession() {
  FOptions->SetSourceFile(FileName());
  FOptions->SetSheetName(SheetName());
  FOptions->Header = chkHeader->isChecked();
  FOptions->AfterLoad();
}

void TOpenExcelDlg::NextClick() {
  // The file checks run only while the name can be edited; on later pages Next goes straight on.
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
    // A name typed and not yet left: Next opens it as leaving the field would.
    edtDataFile->Commit();
  }
  Next();
}

void TOpenExcelDlg::DataFileChanged() {
  std::string name = FileName();
  // A blank name or a missing reader does nothing; a missing file is reported unless a saved
  // session is loading.
  if (Trim(name).empty() || !FReader) return;
  if (!FileExists(name)) {
    if (!FLoading) Prompter().ShowMessage(NotExists(name));
    return;
  }
  SetProblem("");
  {
    TWaitCursor wait;
    FReader->OpenWorkbook(name);
    // Signals are blocked while the list is rebuilt, so clearing and refilling do not run
    // SheetChanged once per entry; it runs once afterwards.
    QSignalBlocker block(cbbSheet);
    cbbSheet->clear();
    for (const auto& sheet : FReader->GetSheetNames()) cbbSheet->addItem(QString::fromStdString(sheet));
    if (cbbSheet->count() > 0) {
      // "All" goes in front and index 1 is chosen, so the first real sheet is shown: sheets Jan
      // and Feb give the list All, Jan, Feb with Jan selected.
      cbbSheet->insertItem(0, QStringLiteral("All"));
      cbbSheet->setCurrentIndex(1);
    }
  }
  if (cbbSheet->count() > 0) SheetChanged();
  RememberFileFolder(edtDataFile);
}

void TOpenExcelDlg::SheetChanged() {
  TWaitCursor wait;
  SetProblem("");
  lblRows->clear();
  lblHeaderRow->clear();
  lblNotice->hide();
  // The old preview is cleared before the sheet is opened, so a failing OpenSheet leaves empty
  // labels and an empty grid.
  grdSheet->SetSize(0, 0);
  if (!FReader || cbbSheet->count() == 0) return;
  FReader->OpenSheet(SheetName());
  bool guess = FReader->GuessHeaderRow();
  // When the guess matches the box, the preview is shown here; otherwise setting the box fires
  // HeaderChanged, so the preview is built only once.
  if (chkHeader->isChecked() == guess)
    Preview();
  else
    chkHeader->setChecked(guess);  // its handler shows the preview
}

void TOpenExcelDlg::HeaderChanged() {
  TWaitCursor wait;
  Preview();
}

void TOpenExcelDlg::ShowHeaderRow() {
  // No columns gives no explanation at all.
  const bool rows = FReader->GetColumnCount() > 0;
  lblHeaderRow->setText(!rows ? QString()
                        : chkHeader->isChecked()
                            ? QStringLiteral("Row 1 names the fields: its texts title the columns of the preview, and "
                                             "the rows from row 2 on are loaded.")
                            : QStringLiteral("No row names the fields: row 1 is loaded as the first row, as the "
                                             "preview shows it."));
}

// A CSV file is read with ";" between values: one written with "," shows
// as one column of whole lines, which the map cannot place.
void TOpenExcelDlg::ShowNotice() {
  const TStringList& first = FReader->GetExcelObject().GetCurrentFirstRow();
  // A delimited file whose first row is the single value "a,b,c" shows the notice.
  const bool commas = FReader->ReadsDelimitedText() && first.Count() == 1 &&
                      first[0].find(',') != std::string::npos;
  lblNotice->setText(commas ? QStringLiteral("The file seems to use \",\" between its values: CSV files are read "
                                             "with \";\" between values, so each line shows as one column. Save "
                                             "it with \";\" between its values (in a spreadsheet program: CSV with "
                                             "the field delimiter \";\", the columns of codes such as 00042 "
                                             "imported as text, or their leading zeros are lost) and choose it "
                                             "again.")
                            : QString());
  lblNotice->setVisible(commas);
}

void TOpenExcelDlg::Preview() {
  // The reader is set from the page's current choices before each open. The catch-and-rethrow
  // closes it on failure as the last line does on success, and at most 10 rows are previewed.
  if (!FReader || cbbSheet->count() == 0) return;
  FReader->SetFileName(FileName());
  FReader->SetSheetName(SheetName());
  FReader->SetHasHeader(chkHeader->isChecked());
  FReader->Open();
  try {
    lblRows->setText(QString::number(FReader->GetRowCount()) + " Rows");
    ShowRowPreview(*grdSheet, *FReader, 10);
    ShowHeaderRow();
    ShowNotice();
  } catch (...) {
    FReader->Close();
    throw;
  }
  FReader->Close();
}
