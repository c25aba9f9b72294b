/*
 * Builds the "Save Session" dialog and checks its file name when OK or "Save && Make Batch File"
 * is pressed. CheckFile completes the name, refuses an unusable one and creates a new file. Only
 * when it passes do the button handlers set FSaved (and FMakeBatchFile for the batch button) and
 * accept. Cancel clears FSaved and rejects. A caller sets the name, filter, extension and
 * SetOwnFile before exec, then reads Saved, MakeBatchFile, CreatedFile and the edit's completed
 * name afterwards.
 */
#include "ui/SessionSaveDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

#include "app/FileUtils.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "engine/OutputFileKinds.h"
#include "ui/FileNameEdit.h"
#include "ui/FormHelpers.h"
#include "ui/Prompter.h"
#include "ui/WizardDlg.h"

namespace fs = std::filesystem;

TSessionSaveDlg::TSessionSaveDlg() {
  setObjectName("SessionSaveDlg");
  setWindowTitle("Save Session");
  setModal(true);
  setStyleSheet("#SessionSaveDlg { background-color: #FFFBF0; }");

  // Starts empty; the text naming the session is set by whoever shows the dialog.
  LblSessionDesc = NewPlainLabel(this, "LblSessionDesc", "");
  LblSessionDesc->setWordWrap(true);
  lblSessionFile = NewPlainLabel(this, "lblSessionFile", "Session File");
  edtSessionFile = new TFileNameEdit(this, TFileNameEdit::TDialogKind::Save);
  edtSessionFile->setObjectName("edtSessionFile");
  // Only a starting folder for the file dialog; a caller may set another before exec.
  edtSessionFile->SetInitialDir(GetDocumentsFolder());
  edtSessionFile->setMinimumWidth(420);
  BtnSave = NewDialogButton(this, "BtnSave", "OK");
  BtnSave->setDefault(true);
  // A doubled ampersand shows as one.
  BtnBatch = NewDialogButton(this, "BtnBatch", "Save && Make Batch File");
  BtnCancel = NewDialogButton(this, "BtnCancel", "Cancel");

  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(lblSessionFile);
  fileRow->addWidget(edtSessionFile, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BtnSave);
  buttons->addWidget(BtnBatch);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LblSessionDesc);
  layout->addLayout(fileRow);
  layout->addStretch(1);
  layout->addLayout(buttons);

  // Each button handler runs inside RunHandler, so what RunHandler does with a throwing handler
  // applies to all three.
  connect(BtnSave, &QPushButton::clicked, this, [this] { RunHandler([this] { BtnSaveClick(); }); });
  connect(BtnBatch, &QPushButton::clicked, this, [this] { RunHandler([this] { BtnBatchClick(); }); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { RunHandler([this] { BtnCancelClick(); }); });
}

void TSessionSaveDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The base showEvent runs first so the dialog is shown before focus moves into the edit's inner
  // line edit.
  edtSessionFile->Edit()->setFocus(Qt::OtherFocusReason);
  edtSessionFile->Edit()->selectAll();
}

bool TSessionSaveDlg::CheckFile() {
  // Returns false so that each check can end with "return fail(...)"; the edit gets focus so the
  // user can retype at once.
  auto fail = [this](const std::string& message) {
    Prompter().ShowMessage(message);
    FocusIfPossible(edtSessionFile);
    return false;
  };
  std::string name = Trim(edtSessionFile->FileName());
  if (name.empty()) return fail("Please choose/enter Session file.");
  // A name without '/' counts as bare: "my load" becomes the config folder plus "my_load". A
  // failure to create the folder is kept in ec and shows up later, when TryCreateFile fails.
  if (name.find('/') == std::string::npos) {
    // A bare name goes into the per-user folder, which may not exist yet.
    name = GetConfigFolder() + ReplaceAll(name, " ", "_");
    std::error_code ec;
    fs::create_directories(GetConfigFolder(), ec);
  }
  // The default extension is added only when the name has none, so "a.txt" keeps ".txt" and is
  // then refused by HasSessionExt. The completed name is written back into the edit, where the
  // caller reads it.
  if (ExtractFileExt(name).empty()) name += "." + edtSessionFile->DefaultExt();
  edtSessionFile->SetFileName(name);
  // A session goes only into a session file; another session is replaced
  // only when the user says so (here, or in the file dialog that chose it).
  std::error_code ec;
  // symlink_status makes a link whose target is missing count as existing. On an error the status
  // is "none", which reads as not existing.
  bool exists = fs::exists(fs::symlink_status(name, ec));
  // SessionFileRefusal is consulted only for an existing file; a non-empty text refuses the name.
  if (std::string refusal = exists ? SessionFileRefusal(name) : ""; !refusal.empty()) return fail(refusal);
  if (!HasSessionExt(name))
    return fail("A session file ends with " + SessionExtText() + ", and \"" + name +
                "\" does not. Please choose another name.");
  if (exists) {
    // A name equal to ConfirmedName was already agreed to, so it is not asked again.
    bool asked = name == edtSessionFile->ConfirmedName();
    bool own = !FOwnFile.empty() && SameFilePath(name, FOwnFile);
    // The session's own file, once its source or table changed, holds
    // another load, which the batch file made for it still runs.
    std::string question =
        !own ? "\"" + name + "\" already holds a session. Replace it with this one?"
             : "\"" + name + "\" holds this session as it was saved, with another source or table:\n" +
                   ReplaceAll(FOtherLoad, "\r\n", "\n") +
                   "\nReplace it with this one? Cancel keeps it; choose another name then.";
    // Traced: another session's file asks unless already agreed; the own file with no other load
    // asks nothing; the own file holding another load asks. A No answer keeps the dialog open with
    // focus on the name.
    if (!asked && (!own || !FOtherLoad.empty()) && !Prompter().ConfirmDestructive(question)) {
      FocusIfPossible(edtSessionFile);
      return false;
    }
    return true;
  }
  // An empty TryCreateFile result means the file was created. Recording it in FCreatedFile lets
  // the saver remove it before saving and again after a failed save.
  std::string error = TryCreateFile(name);
  if (!error.empty())
    return fail("Can not create Session file \"" + name + "\": " + error + ", please select another file.");
  FCreatedFile = name;
  return true;
}

// The session's own extension; either of this product's two when it has none.
bool TSessionSaveDlg::HasSessionExt(const std::string& name) const {
  // The comparison ignores case: with DefaultExt "xlf", "A.XLF" passes and "a.xlg" does not.
  std::string ext = LowerCase(ExtractFileExt(name));
  std::string own = LowerCase(edtSessionFile->DefaultExt());
  if (!own.empty()) return ext == "." + own;
  return ext == ".xlf" || ext == ".xln";
}

// Gives the text used in the refusal message, matching what HasSessionExt accepts.
std::string TSessionSaveDlg::SessionExtText() const {
  std::string own = edtSessionFile->DefaultExt();
  return own.empty() ? std::string(".xlf or .xln") : "." + own;
}

// FSaved is set only after CheckFile passes, so a refused name leaves the dialog open and Saved
// false.
void TSessionSaveDlg::BtnSaveClick() {
  if (!CheckFile()) return;
  FSaved = true;
  accept();
}

void TSessionSaveDlg::BtnBatchClick() {
  if (!CheckFile()) return;
  FMakeBatchFile = true;
  FSaved = true;
  accept();
}

void TSessionSaveDlg::BtnCancelClick() {
  FSaved = false;
  reject();
}
