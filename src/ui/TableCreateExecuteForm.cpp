/*
 * Shows the creator's statements in an editable fixed-pitch editor and runs the text as it stands.
 * Run clears the result, has the creator build its SQL, fills the editor and waits on the modal
 * window. Execute marks the result "failed", and only a successful run makes it "created" and
 * closes the window. Cancel marks it "canceled".
 */
#include "ui/TableCreateExecuteForm.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "db/TableCreator.h"
#include "ui/FormHelpers.h"

namespace {
// Tab and Shift+Tab move the focus out of a dialog's SQL editor, as in every
// other field; Ctrl+Tab types a tab where one is wanted.
class TDialogSqlEditor : public QPlainTextEdit {
public:
  using QPlainTextEdit::QPlainTextEdit;

protected:
  bool event(QEvent* event) override {
    // Only for an editable editor and only for Ctrl alone: plain Tab and Shift+Tab reach the base
    // class, where the tab-changes-focus setting moves the focus.
    if (event->type() == QEvent::KeyPress && !isReadOnly()) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
        insertPlainText(QStringLiteral("\t"));
        return true;
      }
    }
    return QPlainTextEdit::event(event);
  }
};
}  // namespace

QPlainTextEdit* NewTableSqlEditor(QWidget* parent, const char* name, bool readOnly) {
  auto* editor = new TDialogSqlEditor(parent);
  editor->setObjectName(name);
  editor->setReadOnly(readOnly);
  editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  editor->setTabChangesFocus(true);
  return editor;
}

TTableCreateExecuteForm::TTableCreateExecuteForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TableCreateExecuteForm");
  setWindowTitle("Execute SQL");
  setModal(true);
  resize(560, 360);
  edtSql = NewTableSqlEditor(this, "edtSql", false);
  // Alt+E presses it, and Ctrl+Enter from anywhere in the window (Enter
  // itself breaks a line of the statement).
  BitBtn1 = new QPushButton("&Execute", this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setDefault(true);
  BitBtn1->setToolTip("Execute (Ctrl+Enter)");
  // Both the main Return key and the keypad Enter. The shortcuts belong to the dialog, so they
  // fire from inside the editor too, and clicking the button keeps a single path into
  // ExecuteClick.
  for (QKeySequence keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, BitBtn1, &QPushButton::click);
  }
  BitBtn2 = new QPushButton("&Cancel", this);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edtSql, 1);
  layout->addLayout(buttons);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { ExecuteClick(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { CancelClick(); });
}

const std::string& TTableCreateExecuteForm::Run() {
  // Cleared first, so a window closed by Escape or its close box, which goes through neither
  // button, returns an empty result.
  FExecuteResult.clear();
  TableCreator->BuildSql();
  edtSql->setPlainText(QString::fromStdString(TableCreator->GetSqlText()));
  exec();
  return FExecuteResult;
}

void TTableCreateExecuteForm::ExecuteClick() {
  // Set before the run, so any run that does not report success leaves "failed" and the window
  // open for another try.
  FExecuteResult = "failed";
  RunHandler([this] {
    if (TableCreator->Execute(edtSql->toPlainText().toStdString())) {
      FExecuteResult = "created";
      accept();
    }
  });
}

void TTableCreateExecuteForm::CancelClick() {
  FExecuteResult = "canceled";
  reject();
}
