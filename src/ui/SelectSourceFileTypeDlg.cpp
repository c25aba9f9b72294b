/*
 * Builds the dialog that asks whether a load's source is a file or an address, with a format group
 * that HideFormat can remove. ChosenSource reads the "From" choice back by its caption and
 * SelectSource presets it. SaveToSession writes the choice into the options given to
 * LoadFromSession. OK sets the confirmed flag before accepting.
 */
#include "ui/SelectSourceFileTypeDlg.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engine/ConvertTypeOptions.h"
#include "ui/FormHelpers.h"
#include "ui/WizardDlg.h"

namespace {
// A titled group of radio buttons in the given number of columns, the first checked.
QGroupBox* NewRadioGroup(QWidget* parent, const char* name, const char* title, const QStringList& items, int columns,
                         QButtonGroup*& buttons) {
  auto* box = new QGroupBox(title, parent);
  box->setObjectName(name);
  buttons = new QButtonGroup(box);
  auto* grid = new QGridLayout(box);
  // Button ids are the item indexes. With 6 columns the six formats fill one row, and with 2
  // columns so do the two sources.
  for (int i = 0; i < items.size(); ++i) {
    auto* radio = new QRadioButton(items[i], box);
    buttons->addButton(radio, i);
    grid->addWidget(radio, i / columns, i % columns);
  }
  // Checking the first item leaves the exclusive group with a checked button, which ChosenSource
  // dereferences.
  buttons->button(0)->setChecked(true);
  return box;
}
}  // namespace

TSelectSourceFileTypeDlg::TSelectSourceFileTypeDlg() {
  setObjectName("SelectSourceFileTypeDlg");
  setWindowTitle("Select Convert Type");
  auto* caption = NewPlainLabel(this, "lbl2", "Source Type");
  rgSourceFrom = NewRadioGroup(this, "rgSourceFrom", "From", {"File", "Url"}, 2, FFrom);
  rgSourceFormat = NewRadioGroup(this, "rgSourceFormat", "Format", {"TXT", "CSV", "TSV", "Excel", "XML", "JSON"}, 6,
                                 FFormat);
  btnNext = new QPushButton("OK", this);
  btnNext->setObjectName("btnNext");
  btnNext->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnNext);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption);
  layout->addWidget(rgSourceFrom);
  layout->addWidget(rgSourceFormat);
  layout->addLayout(buttons);
  // However narrow the content, the window's frame shows the whole title.
  setMinimumWidth(TitleFitWidth(*this));
  resize(360, sizeHint().height());
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
}

void TSelectSourceFileTypeDlg::SaveToSession() {
  // Does nothing until LoadFromSession has supplied options.
  if (FOptions) FOptions->SourceStoreType = ChosenSource();
}

void TSelectSourceFileTypeDlg::HideFormat() {
  rgSourceFormat->setVisible(false);
  adjustSize();
}

std::string TSelectSourceFileTypeDlg::ChosenSource() const {
  // '&' is removed so that a mnemonic in a caption does not change the returned "File" or "Url".
  return FFrom->checkedButton()->text().remove('&').toStdString();
}

void TSelectSourceFileTypeDlg::SelectSource(const std::string& item) {
  for (QAbstractButton* b : FFrom->buttons())
    if (b->text().remove('&').toStdString() == item) b->setChecked(true);
}

void TSelectSourceFileTypeDlg::btnNextClick() {
  // Set before accept(), so the flag is already true when the dialog's exec returns.
  FConfirmed = true;
  accept();
}
