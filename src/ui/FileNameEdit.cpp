/*
 * Puts a line edit and a browse button on one row. Each keystroke emits Changed. Leaving the
 * field, a dialog choice and SetFileName all go through Commit, which emits Committed only when
 * the name differs from the last committed one, kept in FCommitted. Browse opens the folder, open
 * or save dialog, chosen by the kind fixed at construction, and also keeps a save dialog's choice
 * as the confirmed name.
 */
#include "ui/FileNameEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "ui/FormHelpers.h"
#include "ui/Prompter.h"

TFileNameEdit::TFileNameEdit(QWidget* parent, TDialogKind kind)
    : QWidget(parent), FEdit(new QLineEdit(this)), FBrowse(new QToolButton(this)), FKind(kind) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(FEdit, 1);
  layout->addWidget(FBrowse);
  FBrowse->setText(QStringLiteral("..."));
  // FocusIfPossible and tab order focus the proxy, so focusing this compound widget puts the caret
  // in its text field.
  setFocusProxy(FEdit);
  connect(FEdit, &QLineEdit::textChanged, this, [this] { emit Changed(); });
  // RunHandler turns an exception raised by a Committed listener into one message instead of
  // letting it cross the event loop.
  connect(FEdit, &QLineEdit::editingFinished, this, [this] { RunHandler([this] { Commit(); }); });
  connect(FBrowse, &QToolButton::clicked, this, [this] { RunHandler([this] { Browse(); }); });
}

// The edit loses the focus while the window goes: no commit from a half-destroyed field.
TFileNameEdit::~TFileNameEdit() { FEdit->disconnect(this); }

std::string TFileNameEdit::FileName() const { return FEdit->text().toStdString(); }

void TFileNameEdit::SetFileName(const std::string& name) {
  FEdit->setText(QString::fromStdString(name));
  Commit();
}

void TFileNameEdit::Commit() {
  std::string name = FileName();
  // Leaving the field without editing commits nothing, because the text still equals FCommitted.
  if (name == FCommitted) return;
  FCommitted = name;
  emit Committed();
}

void TFileNameEdit::SetReadOnly(bool readOnly) {
  FReadOnly = readOnly;
  FEdit->setReadOnly(readOnly);
  FBrowse->setEnabled(!readOnly);
}

void TFileNameEdit::Browse() {
  if (FReadOnly) return;
  if (FKind == TDialogKind::Folder) {
    // The folder dialog starts at the typed name, or at FInitialDir when the field is empty.
    std::string folder = Prompter().FolderName("", FileName().empty() ? FInitialDir : FileName());
    if (!folder.empty()) SetFileName(folder);
    return;
  }
  TFileDialogRequest request{"", FFilter, FInitialDir, FileName(), FDefaultExt};
  std::string chosen =
      FKind == TDialogKind::Open ? Prompter().OpenFileName(request) : Prompter().SaveFileName(request);
  if (chosen.empty()) return;
  // FConfirmed is set before SetFileName, so Committed listeners already read the new
  // ConfirmedName.
  if (FKind == TDialogKind::Save) FConfirmed = chosen;
  SetFileName(chosen);
}
