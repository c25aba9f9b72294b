/*
 * A wizard page where the user names a folder of files, a file mask and whether sub-folders count,
 * previews what that covers, and chooses what happens to each file after a successful load. The
 * page scans with its own scanner and remembers what each scan covered, so repeated signals and
 * the Next check rescan only when the folder, mask or sub-folder switch has changed.
 * LoadFromSession must run first: it takes the session's folder-choice and file-source options,
 * which SaveToSession later fills. Saving also picks the sample file that the next page reads.
 */
#include "ui/OpenFolderDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

#include "app/AppSettings.h"
#include "app/FileUtils.h"
#include "app/ScopeExit.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "engine/ConvertSession.h"
#include "engine/SourceSetOptions.h"
#include "files/ExcelReader.h"
#include "files/FileSourceOptions.h"
#include "files/FolderChoiceOptions.h"
#include "files/FolderScanner.h"
#include "ui/FileNameEdit.h"
#include "ui/FormHelpers.h"
#include "ui/Prompter.h"

namespace fs = std::filesystem;

namespace {
// With the error_code overload, a missing or unreadable path gives false instead of throwing.
bool IsFolder(const std::string& name) {
  std::error_code ec;
  return fs::is_directory(name, ec);
}

// "/d" and "/d/" (and "/d/./") are one folder.
bool SameFolder(const std::string& a, const std::string& b) {
  std::error_code ec;
  // When both paths exist, fs::equivalent compares the file system entries themselves, so a link
  // to the folder counts as the same folder; on error the text comparison below decides.
  if (IsFolder(a) && IsFolder(b)) {
    bool same = fs::equivalent(a, b, ec);
    if (!ec) return same;
  }
  // Makes the path absolute and normal, then drops trailing slashes while keeping at least one
  // character, so the root "/" survives: "/d/./" becomes "/d/" and then "/d".
  auto normal = [](const std::string& name) {
    std::error_code error;
    fs::path path = fs::absolute(name, error).lexically_normal();
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
  };
  return normal(a) == normal(b);
}
}  // namespace

// The "Without File Ext" switch and the move-to folder start disabled, and the connections at the
// end enable each one only while its checkbox is on.
TOpenFolderDlg::TOpenFolderDlg() : TWizardPage("OpenFolderDlg", false, true), FScanner(std::make_unique<TFolderScanner>()) {
  auto* top = new QWidget(WorkPanel());
  top->setObjectName("pnlWorkTop");
  auto* grid = new QGridLayout(top);
  grid->addWidget(NewPlainLabel(top, "lbl1", "Data Folder"), 0, 0);
  edtDataFolder = new TFileNameEdit(top, TFileNameEdit::TDialogKind::Folder);
  edtDataFolder->setObjectName("edtDataFolder");
  edtDataFolder->SetInitialDir(GetLastOpenFolder());
  grid->addWidget(edtDataFolder, 0, 1, 1, 3);
  grid->addWidget(NewPlainLabel(top, "lbl5", "Filter"), 1, 0);
  cbbFilter = new QComboBox(top);
  cbbFilter->setObjectName("cbbFilter");
  cbbFilter->setEditable(true);
  // These masks are the defaults; SetFileFilters replaces them.
  cbbFilter->addItems({"*.*", "*.txt", "*.csv", "*.tsv", "*.dat"});
  grid->addWidget(cbbFilter, 1, 1);
  chkRecursive = new QCheckBox("Recursive Folders", top);
  chkRecursive->setObjectName("chkRecursive");
  grid->addWidget(chkRecursive, 1, 2);
  btnPreview = new QPushButton("Preview", top);
  btnPreview->setObjectName("btnPreview");
  btnPreview->setAutoDefault(false);
  grid->addWidget(btnPreview, 1, 3);
  lblFileCount = NewPlainLabel(top, "lblFileCount", "Files:");
  grid->addWidget(lblFileCount, 2, 0, 1, 4);
  lblFirstFile = NewPlainLabel(top, "lblFirstFile", "First File:");
  grid->addWidget(lblFirstFile, 3, 0, 1, 4);
  chkFileNameAsColumn = new QCheckBox("FileName As Column", top);
  chkFileNameAsColumn->setObjectName("chkFileNameAsColumn");
  grid->addWidget(chkFileNameAsColumn, 4, 0, 1, 2);
  chkWithoutExt = new QCheckBox("Without File Ext", top);
  chkWithoutExt->setObjectName("chkWithoutExt");
  chkWithoutExt->setEnabled(false);
  grid->addWidget(chkWithoutExt, 4, 2, 1, 2);
  chkMoveFiles = new QCheckBox("After Converting, move successful files", top);
  chkMoveFiles->setObjectName("chkMoveFiles");
  grid->addWidget(chkMoveFiles, 5, 0, 1, 4);
  lblMoveToFolder = NewPlainLabel(top, "lblMoveToFolder", "To Folder");
  grid->addWidget(lblMoveToFolder, 6, 0);
  edtMoveToFolder = new TFileNameEdit(top, TFileNameEdit::TDialogKind::Folder);
  edtMoveToFolder->setObjectName("edtMoveToFolder");
  edtMoveToFolder->setEnabled(false);
  grid->addWidget(edtMoveToFolder, 6, 1, 1, 3);
  grid->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(WorkPanel());
  layout->addWidget(top);
  layout->addStretch(1);

  connect(btnPreview, &QPushButton::clicked, this, [this] { RunHandler([this] { Preview(); }); });
  // What the folder holds is shown once it is named (typed and left, or
  // chosen), and again when the mask or the sub-folders change.
  connect(edtDataFolder, &TFileNameEdit::Committed, this, [this] { RunHandler([this] { ShowFolderFiles(); }); });
  // Picking a mask from the list sends activated, and typing one sends editingFinished. Both can
  // fire for one change, but ShowFolderFiles returns when the scan is already current, so only one
  // scan runs.
  connect(cbbFilter, &QComboBox::activated, this, [this] { RunHandler([this] { ShowFolderFiles(); }); });
  connect(cbbFilter->lineEdit(), &QLineEdit::editingFinished, this,
          [this] { RunHandler([this] { ShowFolderFiles(); }); });
  connect(chkRecursive, &QCheckBox::toggled, this, [this] { RunHandler([this] { ShowFolderFiles(); }); });
  connect(chkFileNameAsColumn, &QCheckBox::toggled, this, [this](bool on) { chkWithoutExt->setEnabled(on); });
  connect(chkMoveFiles, &QCheckBox::toggled, this, [this](bool on) { edtMoveToFolder->setEnabled(on); });
}

TOpenFolderDlg::~TOpenFolderDlg() = default;

void TOpenFolderDlg::SetFileFilters(const std::string& filters) {
  TStringList items;
  // The old items are cleared, so "*.xls;*.xlsx" leaves exactly those two items, with "*.xls"
  // chosen. If the split yields nothing, the list stays empty and no item is chosen.
  SplitToStrings(filters, ';', items);
  cbbFilter->clear();
  for (const std::string& item : items) cbbFilter->addItem(QString::fromStdString(item));
  if (cbbFilter->count() > 0) cbbFilter->setCurrentIndex(0);
}

QWidget* TOpenFolderDlg::FirstInput() const { return edtDataFolder; }

// Trimmed, so " /d " matches a scan recorded for "/d".
std::string TOpenFolderDlg::DataFolder() const { return Trim(edtDataFolder->FileName()); }

std::string TOpenFolderDlg::Mask() const { return cbbFilter->currentText().toStdString(); }

void TOpenFolderDlg::LoadFromSession() {
  // The session's source set must be an N-item set whose choice is a folder and whose source is a
  // file; otherwise the page throws. The two pointers are taken even when Loaded is false, because
  // SaveToSession writes through them.
  auto* sourceSet = dynamic_cast<TNItemSourceSetOptions*>(Session->SourceSetOptions());
  FChoice = sourceSet ? dynamic_cast<TFolderChoiceOptions*>(sourceSet->GetChoiceOptions()) : nullptr;
  FFileOptions = sourceSet ? dynamic_cast<TFileSourceOptions*>(sourceSet->GetSourceOptions()) : nullptr;
  if (!FChoice || !FFileOptions) throw Exception("TOpenFolderDlg: the session has no folder of files as its source.");
  if (!Loaded) return;
  {
    // One scan, once all three are set.
    TScopeExit filled([this] { FFilling = false; });
    // Setting the recursive box fires toggled, which would start a scan before all three values
    // are in place. ShowFolderFiles returns while FFilling is set, and TScopeExit clears the flag
    // even if a setter throws. Preview below then runs the one scan.
    FFilling = true;
    edtDataFolder->SetFileName(FChoice->DataFolder);
    cbbFilter->setCurrentText(QString::fromStdString(FChoice->Filter));
    chkRecursive->setChecked(FChoice->Recursive);
  }
  // The file-name column switches are kept with the files' source options.
  chkFileNameAsColumn->setChecked(FChoice->FileNameAsColumn || FFileOptions->FileNameColumn);
  chkWithoutExt->setChecked(FChoice->WithoutFileExt || FFileOptions->WithoutExtension);
  chkMoveFiles->setChecked(FChoice->MoveFiles);
  edtMoveToFolder->SetFileName(FChoice->MoveToFolder);
  Preview();
}

void TOpenFolderDlg::SaveToSession() {
  FChoice->DataFolder = DataFolder();
  FChoice->Filter = Mask();
  FChoice->Recursive = chkRecursive->isChecked();
  FChoice->FileNameAsColumn = chkFileNameAsColumn->isChecked();
  FChoice->WithoutFileExt = chkWithoutExt->isChecked();
  FChoice->MoveFiles = chkMoveFiles->isChecked();
  FChoice->MoveToFolder = Trim(edtMoveToFolder->FileName());
  // AfterLoad runs after every field is set. It comes before the file options copy from FChoice
  // and before SampleFile reads FChoice's scanner.
  FChoice->AfterLoad();
  FFileOptions->FileNameColumn = FChoice->FileNameAsColumn;
  FFileOptions->WithoutExtension = FChoice->WithoutFileExt;
  FFileOptions->SetSourceFile(SampleFile());
}

std::string TOpenFolderDlg::SampleFile() const {
  // The sheet the next page proposes holds for every file: it comes from the
  // first workbook that names its sheets, not from a text file's own name.
  const TStringList& files = FChoice->Scanner.GetFiles();
  for (const std::string& file : files) {
    std::error_code ec;
    // On error, file_size returns the largest uintmax_t value, which is above 0, so the !ec test
    // is what skips unreadable files.
    if (HasNamedSheets(file) && fs::file_size(file, ec) > 0 && !ec) return file;
  }
  // Of text files, the first whose first row reads as field names: a note
  // beside the data files (a README first in name order) would set the
  // columns of the load. A few are looked at; a folder of files without
  // field names takes its first.
  constexpr int LookedAt = 10;
  int looked = 0;
  for (const std::string& file : files) {
    std::error_code ec;
    // Only files that are non-empty and whose size can be read count toward the ten. Once an
    // eleventh such file is reached, the search stops and falls back to the first item.
    if (fs::file_size(file, ec) == 0 || ec) continue;
    if (++looked > LookedAt) break;
    // Each candidate is opened with the "" sheet name and asked to guess a header row; the first
    // file where one is found is the sample.
    try {
      TExcelReader reader;
      reader.OpenWorkbook(file);
      reader.OpenSheet("");
      if (reader.GuessHeaderRow()) return file;
    } catch (const std::exception&) {
      // A file that cannot be read is no sample; its load fails in its turn.
    }
  }
  // Reached when no workbook names its sheets and no text file among those looked at has a header
  // row.
  return FChoice->GetFirstItem();
}

void TOpenFolderDlg::Scan() {
  // Cleared first, so nothing from the previous folder's scan carries into this one.
  FScanner->Clear();
  FScanner->SetFolder(DataFolder());
  FScanner->SetFileMask(Mask());
  FScanner->SetRecursive(chkRecursive->isChecked());
  FScanner->Scan();
  // Records exactly the inputs this scan used, for ScanIsCurrent to compare against.
  FScanned = true;
  FScannedFolder = DataFolder();
  FScannedMask = Mask();
  FScannedRecursive = chkRecursive->isChecked();
}

bool TOpenFolderDlg::ScanIsCurrent() const {
  // False until the first scan. After that it is true only while the trimmed folder, the mask text
  // and the recursive switch all equal what that scan used.
  return FScanned && FScannedFolder == DataFolder() && FScannedMask == Mask() &&
         FScannedRecursive == chkRecursive->isChecked();
}

void TOpenFolderDlg::ShowScan() {
  // The wait cursor lasts for the scan and the label updates.
  TWaitCursor wait;
  Scan();
  lblFileCount->setText(QString::fromStdString("Files : " + IntToStr(FScanner->GetFileCount())));
  lblFirstFile->setText(QString::fromStdString("First File : " + FScanner->GetFirstFile()));
}

void TOpenFolderDlg::Preview() {
  // Unlike ShowFolderFiles, this always rescans and tells the user when nothing matches.
  ShowScan();
  if (FScanner->GetFileCount() == 0) Prompter().ShowMessage("No " + Mask() + " file in this folder.");
}

// Without a message: the user is still filling the page.
void TOpenFolderDlg::ShowFolderFiles() {
  // Skipped while the session is filling the controls, while no folder is named, and when the last
  // scan already covers these inputs.
  if (FFilling || DataFolder().empty() || ScanIsCurrent()) return;
  ShowScan();
}

bool TOpenFolderDlg::CheckPage() {
  // Shows the message, moves focus to the control at fault and returns false, so each check can
  // end the page check in one line.
  auto fail = [](QWidget* control, const std::string& message) {
    Prompter().ShowMessage(message);
    FocusIfPossible(control);
    return false;
  };
  std::string folder = DataFolder();
  if (folder.empty()) return fail(edtDataFolder, "Please select data folder.");
  // The move-to folder is checked only when moving is on: it must be named, must exist, and must
  // not be the data folder itself.
  if (chkMoveFiles->isChecked()) {
    std::string moveTo = Trim(edtMoveToFolder->FileName());
    if (moveTo.empty()) return fail(edtMoveToFolder, "Please select Move To Folder.");
    if (!IsFolder(moveTo)) return fail(edtMoveToFolder, "The Move To Folder \"" + moveTo + "\" does not exist.");
    if (SameFolder(moveTo, folder)) return fail(edtMoveToFolder, "The Move To Folder can not same to Data Folder.");
  }
  // A scan of another folder or mask says nothing about this one.
  if (!ScanIsCurrent() || FScanner->GetFileCount() == 0) Scan();
  if (FScanner->GetFileCount() == 0) return fail(edtDataFolder, "No " + Mask() + " files in " + folder);
  return true;
}

void TOpenFolderDlg::NextClick() {
  // The wizard moves on only when every check in CheckPage passes.
  if (CheckPage()) Next();
}
