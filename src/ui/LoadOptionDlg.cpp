/*
 * Edits two import settings in a fixed-size dialog: the default field type and the decimal
 * separator. The field type list comes from the table creator for the destination factory's
 * database type, and both combo boxes stay editable for values not listed. On OK the separator
 * text is parsed first, and a text it refuses keeps the dialog open with the focus on it.
 * Otherwise both settings are written, saved together and the dialog is accepted. Cancel only
 * rejects and saves nothing.
 */
#include "ui/LoadOptionDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppGlobals.h"
#include "db/DBImportSettings.h"
#include "db/DBObjectFactory.h"
#include "db/TableCreator.h"
#include "ui/Prompter.h"
#include "ui/WizardDlg.h"

TLoadOptionDlg::TLoadOptionDlg() {
  setObjectName("LoadOptionDlg");
  setWindowTitle("Options");
  lblDefaultFieldType = NewPlainLabel(this, "lblDefaultFieldType", "Default Field Type");
  cbbDefaultFieldType = new QComboBox(this);
  cbbDefaultFieldType->setObjectName("cbbDefaultFieldType");
  cbbDefaultFieldType->setEditable(true);
  lblDecimalSeparator = NewPlainLabel(this, "lblDecimalSeparator", "Decimal Separator");
  cbbDecimalSeparator = new QComboBox(this);
  cbbDecimalSeparator->setObjectName("cbbDecimalSeparator");
  cbbDecimalSeparator->setEditable(true);
  cbbDecimalSeparator->addItems({".", ","});

  auto* grid = new QGridLayout;
  grid->addWidget(lblDefaultFieldType, 0, 0);
  grid->addWidget(cbbDefaultFieldType, 0, 1);
  grid->addWidget(lblDecimalSeparator, 1, 0);
  grid->addWidget(cbbDecimalSeparator, 1, 1);
  grid->setColumnMinimumWidth(1, 180);

  btnOKBtn = new QPushButton("OK", this);
  btnOKBtn->setObjectName("btnOKBtn");
  btnOKBtn->setDefault(true);
  btnCancelBtn = new QPushButton("Cancel", this);
  btnCancelBtn->setObjectName("btnCancelBtn");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOKBtn);
  buttons->addWidget(btnCancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  // The target kind's column types; the configured one chosen when listed.
  TDBObjectFactory* target = DestDBObjectFactory();
  // With no destination factory there is no creator, so the field type list stays empty but can
  // still be typed into.
  std::unique_ptr<TTableCreator> creator = target ? TDBObjectFactory::NewTableCreator(target->GetDBType()) : nullptr;
  if (creator) {
    const TStringList& names = creator->GetFieldTypeNames();
    for (int i = 0; i < names.Count(); ++i) cbbDefaultFieldType->addItem(QString::fromStdString(names[i]));
  }
  // findText gives -1 for a configured type that is not listed. Index -1 clears the selection, and
  // the edit text is emptied, so such a type shows as blank rather than as the first item.
  int configured = cbbDefaultFieldType->findText(QString::fromStdString(TDBImportSettings::DefaultFieldType()));
  cbbDefaultFieldType->setCurrentIndex(configured);
  if (configured < 0) cbbDefaultFieldType->setEditText("");
  // The stored separator character is shown as a one-character text, for example ",".
  cbbDecimalSeparator->setEditText(QString(QChar(TDBImportSettings::DecimalSeparator())));
  // The size is fixed from the layout's hint after all items are added, so the box widths already
  // account for the listed type names.
  setFixedSize(sizeHint());

  connect(btnOKBtn, &QPushButton::clicked, this, [this] { btnOKBtnClick(); });
  connect(btnCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TLoadOptionDlg::btnOKBtnClick() {
  // An empty text keeps the separator there is: a number cannot be read
  // without one; "comma" is refused, not saved as its first letter.
  char separator = 0;
  try {
    // The conversion may throw for text it cannot take as a separator, such as a word. The catch
    // below stops the OK before anything is written.
    separator = TDBImportSettings::DecimalSeparatorOfText(cbbDecimalSeparator->currentText().toStdString());
  } catch (const std::exception& e) {
    Prompter().ShowMessage(e.what());
    cbbDecimalSeparator->setFocus();
    return;
  }
  // The field type is written as typed, including "" or a name the creator does not list.
  TDBImportSettings::SetDefaultFieldType(cbbDefaultFieldType->currentText().toStdString());
  if (separator) TDBImportSettings::SetDecimalSeparator(separator);
  // One save after both values are set, so the two settings are stored together.
  TDBImportSettings::Save();
  accept();
}
