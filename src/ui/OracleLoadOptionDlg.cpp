/*
 * Builds the options dialog from three editable combo boxes, fills them from the stored settings,
 * and writes them back on OK. The target database kind is resolved once in the constructor. It
 * decides whether the date-language row shows and which field-type names are offered.
 * btnOKBtnClick reads the separator first, then checks and saves the Oracle language, then saves
 * the import settings, so a refusal at either check comes before anything is written.
 */
#include "ui/OracleLoadOptionDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppGlobals.h"
#include "app/DBConvertApp.h"
#include "app/DBTypes.h"
#include "app/StringList.h"
#include "app/SysUtils.h"
#include "db/DBImportSettings.h"
#include "db/DBObjectFactory.h"
#include "db/OracleSettings.h"
#include "db/TableCreator.h"
#include "ui/FormHelpers.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Editable, so a value outside the offered items, such as a language or field type typed by hand,
// can still be entered and read back through currentText.
QComboBox* NewCombo(QWidget* parent, const char* name) {
  auto* combo = new TFitComboBox(parent);
  combo->setObjectName(name);
  combo->setEditable(true);
  combo->setMinimumWidth(220);
  return combo;
}

// Prefers the kind of the open target factory; with no target factory, the configured target kind
// is used, so the dialog always has a kind to work from.
std::string TargetDBType() {
  TDBObjectFactory* target = DestDBObjectFactory();
  return target ? target->GetDBType() : TDBConvertApp::ConfiguredTargetDBType();
}
}  // namespace

TOracleLoadOptionDlg::TOracleLoadOptionDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("OracleLoadOptionDlg");
  setWindowTitle("Options");
  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::StyledPanel);
  cbbNLS_DATE_LANGUAGE = NewCombo(bevel, "cbbNLS_DATE_LANGUAGE");
  for (const char* language : {"AMERICAN", "ENGLISH", "FRENCH", "GERMAN", "JAPANESE", "KOREAN", "RUSSIAN", "SPANISH",
                               "SIMPLIFIED CHINESE", "TRADITIONAL CHINESE"})
    cbbNLS_DATE_LANGUAGE->addItem(language);
  cbbDefaultFieldType = NewCombo(bevel, "cbbDefaultFieldType");
  cbbDecimalSeparator = NewCombo(bevel, "cbbDecimalSeparator");
  cbbDecimalSeparator->addItems({".", ","});
  auto* form = new QFormLayout(bevel);
  form->addRow("NLS_DATE_LANGUAGE", cbbNLS_DATE_LANGUAGE);
  form->addRow("Default Field Type", cbbDefaultFieldType);
  form->addRow("Decimal Separator", cbbDecimalSeparator);
  // The date language is an Oracle session's setting; other targets have none.
  FOracle = TargetDBType() == DBTypeOracle;
  // setRowVisible hides the label together with the combo; the combo is still filled below, but
  // btnOKBtnClick reads it only when FOracle is set.
  form->setRowVisible(cbbNLS_DATE_LANGUAGE, FOracle);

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
  layout->addWidget(bevel);
  layout->addLayout(buttons);
  // OK runs inside RunHandler, which receives the exception rethrown for a refused language;
  // Cancel rejects directly and saves nothing.
  connect(btnOKBtn, &QPushButton::clicked, this, [this] { RunHandler([this] { btnOKBtnClick(); }); });
  connect(btnCancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  // FormCreate: the current settings.
  cbbNLS_DATE_LANGUAGE->setCurrentIndex(cbbNLS_DATE_LANGUAGE->findText(Q(TOracleSettings::NLS_DATE_LANGUAGE())));
  // When no table creator is returned for the kind, the field-type list stays empty and no current
  // type is shown.
  if (std::unique_ptr<TTableCreator> creator = TDBObjectFactory::NewTableCreator(TargetDBType())) {
    const TStringList& types = creator->GetFieldTypeNames();
    for (int i = 0; i < types.Count(); ++i) cbbDefaultFieldType->addItem(Q(types[i]));
    // setCurrentText on an editable combo puts the default into the edit text even when it is not
    // among the listed names.
    cbbDefaultFieldType->setCurrentText(Q(creator->GetDefaultFieldType()));
  }
  // The stored separator is a single char, shown as a one-letter text so it matches the "." and
  // "," items.
  cbbDecimalSeparator->setCurrentText(QString(QChar(TDBImportSettings::DecimalSeparator())));
}

void TOracleLoadOptionDlg::btnOKBtnClick() {
  // "comma" is refused before anything is saved, not saved as its first letter.
  const char separator = TDBImportSettings::DecimalSeparatorOfText(cbbDecimalSeparator->currentText().toStdString());
  // The language is touched only for an Oracle target, in step with the hidden row.
  if (FOracle) {
    std::string language = cbbNLS_DATE_LANGUAGE->currentText().toStdString();
    std::string previous = TOracleSettings::NLS_DATE_LANGUAGE();
    // The language goes into a statement of every Oracle session: check it now.
    TOracleSettings::SetNLS_DATE_LANGUAGE(language);
    // The new language is stored first because DateLanguageSql takes no argument and works from
    // the stored value. If it throws, the previous value is put back before rethrowing, so a
    // refused name leaves the setting as it was.
    try {
      TOracleSettings::DateLanguageSql();
    } catch (...) {
      TOracleSettings::SetNLS_DATE_LANGUAGE(previous);
      throw;
    }
    // Reached only after the check passed.
    TOracleSettings::Save();
  }
  TDBImportSettings::SetDefaultFieldType(cbbDefaultFieldType->currentText().toStdString());
  // A zero separator leaves the stored one unchanged, while the default field type above is still
  // saved.
  if (separator) TDBImportSettings::SetDecimalSeparator(separator);
  TDBImportSettings::Save();
  accept();
}
