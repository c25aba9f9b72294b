#include "ui/TableCreateExecuteForm.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/TableCreator.h"
#include "ui/FormHelpers.h"

QPlainTextEdit* NewTableSqlEditor(QWidget* parent, const char* name, bool readOnly) {
  auto* editor = new QPlainTextEdit(parent);
  editor->setObjectName(name);
  editor->setReadOnly(readOnly);
  editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  return editor;
}

TTableCreateExecuteForm::TTableCreateExecuteForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TableCreateExecuteForm");
  setWindowTitle("Execute SQL");
  setModal(true);
  resize(560, 360);
  edtSql = NewTableSqlEditor(this, "edtSql", false);
  BitBtn1 = new QPushButton("Execute", this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton("Cancel", this);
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
  FExecuteResult.clear();
  TableCreator->BuildSql();
  edtSql->setPlainText(QString::fromStdString(TableCreator->GetSqlText()));
  exec();
  return FExecuteResult;
}

void TTableCreateExecuteForm::ExecuteClick() {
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
