/*
 * Builds the "Create Batch File" dialog on top of TBatchFileCreateDlg: three read-only file
 * pickers in a framed grid, with OK, "Create && Schedule Task" and Cancel below. Each button and
 * the session picker's Changed signal run their handler through RunHandler. OK and Schedule both
 * call Apply first and stop if it returns false. FResult records each handler's outcome and
 * Execute returns it after the modal exec ends. PrepareDialog bases the filters and starting
 * folders on the names already in the edits, so it has effect only once they are filled.
 */
#include "ui/SimpleBatchFileCreateDlg.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

#include "app/FileUtils.h"
#include "app/Log.h"
#include "app/ProcessRunner.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "ui/FileNameEdit.h"
#include "ui/FormHelpers.h"
#include "ui/Prompter.h"
#include "ui/TextViewerForm.h"
#include "ui/WizardDlg.h"

namespace {

// Names are chosen in the file dialog only: no typing. The session is one
// that exists (an open dialog); the log and the batch file are written.
TFileNameEdit* NewFileEdit(QWidget* parent, const char* name,
                           TFileNameEdit::TDialogKind kind = TFileNameEdit::TDialogKind::Save) {
  // The read-only line edit means a name can only come from the browse dialog; kind defaults to
  // Save, so only the session picker passes Open.
  auto* edit = new TFileNameEdit(parent, kind);
  edit->setObjectName(name);
  edit->Edit()->setReadOnly(true);
  edit->SetInitialDir(GetDocumentsFolder());
  edit->setMinimumWidth(420);
  return edit;
}

// Example: "/home/u/run.xlf" gives "/home/u"; a bare "run.xlf" gives an empty string.
std::string FolderOf(const std::string& fileName) {
  return std::filesystem::path(fileName).parent_path().string();
}
}  // namespace

TSimpleBatchFileCreateDlg::TSimpleBatchFileCreateDlg() {
  setObjectName("SimpleBatchFileCreateDlg");
  setWindowTitle("Create Batch File");
  setModal(true);
  Bevel1 = new QFrame(this);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameShape(QFrame::StyledPanel);
  lblSessionFile = NewPlainLabel(Bevel1, "lblSessionFile", "Session File");
  edtSessionFile = NewFileEdit(Bevel1, "edtSessionFile", TFileNameEdit::TDialogKind::Open);
  edtSessionFile->SetFilter("Load Sessions (*.xlf *.xln)|*.xlf;*.xln|All Files (*.*)|*.*");
  lblLogFile = NewPlainLabel(Bevel1, "lblLogFile", "Log File");
  edtLogFile = NewFileEdit(Bevel1, "edtLogFile");
  edtLogFile->SetFilter("Log Files (*.log)|*.log");
  edtLogFile->SetDefaultExt("log");
  LblBatchFile = NewPlainLabel(Bevel1, "LblBatchFile", "Batch File");
  edtBatchFile = NewFileEdit(Bevel1, "edtBatchFile");
  BtnOK = NewDialogButton(this, "BtnOK", "OK");
  BtnOK->setDefault(true);
  BtnScheduleTask = NewDialogButton(this, "BtnScheduleTask", "Create && Schedule Task");
  BtnCancel = NewDialogButton(this, "BtnCancel", "Cancel");

  auto* grid = new QGridLayout(Bevel1);
  grid->addWidget(lblSessionFile, 0, 0);
  grid->addWidget(edtSessionFile, 0, 1);
  grid->addWidget(lblLogFile, 1, 0);
  grid->addWidget(edtLogFile, 1, 1);
  grid->addWidget(LblBatchFile, 2, 0);
  grid->addWidget(edtBatchFile, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnScheduleTask);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Bevel1);
  layout->addLayout(buttons);

  // These base-class handles are pointed at this dialog's own widgets so the base code works on
  // them.
  FSessionLabel = lblSessionFile;
  FSessionEdit = edtSessionFile;
  FLogEdit = edtLogFile;
  FBatchEdit = edtBatchFile;

  // A session chosen here names the log and the batch file after it.
  connect(edtSessionFile, &TFileNameEdit::Changed, this,
          [this] { RunHandler([this] { SessionFileChosen(); }); });
  connect(BtnOK, &QPushButton::clicked, this, [this] { RunHandler([this] { BtnOKClick(); }); });
  connect(BtnScheduleTask, &QPushButton::clicked, this, [this] { RunHandler([this] { BtnScheduleTaskClick(); }); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { RunHandler([this] { BtnCancelClick(); }); });
}

void TSimpleBatchFileCreateDlg::PrepareDialog() {
  // The extension carries its leading dot: "load.xlf" gives ".xlf", the filter "Session File
  // (*.xlf)|*.xlf" and the default extension "xlf". An empty session name gives an empty
  // extension, and the guard keeps substr(1) from throwing on it.
  std::string ext = ExtractFileExt(edtSessionFile->FileName());
  edtSessionFile->SetFilter(Format("Session File (*%s)|*%s", ext, ext));
  edtSessionFile->SetDefaultExt(ext.empty() ? std::string() : ext.substr(1));
  // BatchFileExt is taken to start with a dot, the same as the session extension.
  edtBatchFile->SetFilter(Format("%s File (*%s)|*%s", "Batch", BatchFileExt, BatchFileExt));
  edtBatchFile->SetDefaultExt(std::string(BatchFileExt).substr(1));
  // An edit with no name keeps the Documents folder set in NewFileEdit.
  for (TFileNameEdit* edit : {edtSessionFile, edtLogFile, edtBatchFile})
    if (!edit->FileName().empty()) edit->SetInitialDir(FolderOf(edit->FileName()));
}

// exec blocks until a handler calls accept or reject; closing the window any other way leaves
// FResult as it was.
bool TSimpleBatchFileCreateDlg::Execute() {
  exec();
  return FResult;
}

// The message comes first, then the batch file's text is shown, and the dialog closes only after
// that viewer call returns.
void TSimpleBatchFileCreateDlg::BtnOKClick() {
  if (!Apply()) return;
  std::string batchFile = edtBatchFile->FileName();
  Prompter().ShowMessage("File " + batchFile + " Created.");
  FResult = true;
  ShowTextFile(batchFile);
  accept();
}

void TSimpleBatchFileCreateDlg::BtnScheduleTaskClick() {
  if (!Apply()) return;
  std::string scheduler = FindProgramOnPath(SchedulerProgram);
  // An empty result means the program was not found on PATH.
  if (scheduler.empty()) {
    // The batch file is written; only the scheduling cannot happen here.
    Prompter().ShowMessage("The task scheduler " + SchedulerProgram + " is not installed; the batch file " +
                           edtBatchFile->FileName() + " was created.");
    // Execute reports true only when scheduling succeeds, even though the batch file exists here.
    FResult = false;
    accept();
    return;
  }
  // One argument, never a command line: the file name stays a name.
  TProgramResult run = RunProgramAndWait(scheduler, {"application=" + edtBatchFile->FileName()});
  TLog::GetGlobalLogger()->Debug(SchedulerProgram + " exit code " + IntToStr(run.ExitCode) + ": " + run.Output);
  // Success needs both a started process and exit code 0; the details of a failure reach only the
  // debug log.
  FResult = run.Started && run.ExitCode == 0;
  accept();
}

void TSimpleBatchFileCreateDlg::BtnCancelClick() {
  FResult = false;
  reject();
}
