/*
 * Builds the rename dialog as a two-row grid, holding the current name and the new-name editor,
 * above a right-aligned OK/Cancel row. OK and Cancel set the public OK flag before closing, so a
 * caller can read either exec()'s result or OK once the dialog returns.
 */
#include "ui/TabRenameDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/WizardDlg.h"

TTabRenameDlg::TTabRenameDlg() {
  setObjectName("TabRenameDlg");
  setWindowTitle("Rename Tab Name");
  auto* grid = new QGridLayout;
  grid->addWidget(NewPlainLabel(this, "Label1", "Current Tab name: "), 0, 0);
  lblCurrentName = NewPlainLabel(this, "lblCurrentName", "");
  grid->addWidget(lblCurrentName, 0, 1);
  grid->addWidget(NewPlainLabel(this, "Label2", "New Tab name: "), 1, 0);
  edtNewName = new QLineEdit(this);
  edtNewName->setObjectName("edtNewName");
  edtNewName->setMinimumWidth(220);
  grid->addWidget(edtNewName, 1, 1);

  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  // Fixed at the hint of the finished layout, so the dialog is as large as its rows and buttons
  // need and cannot be resized.
  setFixedSize(sizeHint());

  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
}

void TTabRenameDlg::OKBtnClick() {
  OK = true;
  accept();
}

void TTabRenameDlg::CancelBtnClick() {
  OK = false;
  reject();
}
