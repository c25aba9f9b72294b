/*
 * Shows one field map as a modal grid, one row per source field. Load applies the map text to the
 * source and destination options the owner set, then fills the grid from those options. OK commits
 * any pending cell edit and runs Check over the rows; only when Check passes does it store the
 * grid as map text, set FOK and close. Cancel clears FOK. Run resets FOK before exec, so MapText
 * holds this run's result only when Run returned true. SourceOptions and DestOptions must be set
 * before Load, which throws without them.
 */
#include "ui/MapFieldsDlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/SysUtils.h"
#include "engine/DestOptions.h"
#include "engine/SourceOptions.h"
#include "ui/FieldMap.h"
#include "ui/FormHelpers.h"
#include "ui/Prompter.h"
#include "ui/StringGrid.h"

namespace {
QPushButton* NewButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  // With auto-default off, Enter in the grid does not press whichever button last had focus; OK is
  // the only default button.
  button->setAutoDefault(false);
  return button;
}
}  // namespace

TMapFieldsDlg::TMapFieldsDlg() {
  setObjectName("MapFieldsDlg");
  setWindowTitle("Map Fields");
  setModal(true);
  grdFieldMap = new TStringGrid(this);
  grdFieldMap->setObjectName("grdFieldMap");
  grdFieldMap->SetColumns({{"Include", TGridColumnKind::Check, 60},
                           {"Source Field", TGridColumnKind::ReadOnly, 100},
                           {"Destination Field", TGridColumnKind::PickList, 120},
                           {"Date Format", TGridColumnKind::PickList, 100},
                           {"NULLIF", TGridColumnKind::Text, 64},
                           {"Is Numeric", TGridColumnKind::Check, 64}});
  // Both columns are still created, so the column constants keep their places, and GridMapText
  // still reads Is Numeric from its hidden cells.
  grdFieldMap->SetColHidden(ColNullIf, true);
  grdFieldMap->SetColHidden(ColIsNumeric, true);
  btnSelectAll = NewButton(this, "btnSelectAll", "Select All");
  btnSelectNone = NewButton(this, "btnSelectNone", "Select None");
  OKBtn = NewButton(this, "OKBtn", "OK");
  OKBtn->setDefault(true);
  CancelBtn = NewButton(this, "CancelBtn", "Cancel");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnSelectAll);
  buttons->addWidget(btnSelectNone);
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grdFieldMap, 1);
  layout->addLayout(buttons);
  connect(btnSelectAll, &QPushButton::clicked, this, [this] { SetCheckColumn(*grdFieldMap, ColInclude, true); });
  connect(btnSelectNone, &QPushButton::clicked, this, [this] { SetCheckColumn(*grdFieldMap, ColInclude, false); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { RunHandler([this] { OKClick(); }); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelClick(); });
}

void TMapFieldsDlg::Load(const std::string& mapText) {
  if (!SourceOptions || !DestOptions) throw Exception("TMapFieldsDlg: no options to map.");
  // The pick list is set before the grid is filled, so every row's Destination cell offers the
  // target's field names.
  grdFieldMap->SetPickList(ColDest, DestOptions->GetTargetFieldList());
  TFieldsMapStringTranslator translator;
  translator.SourceOptions = SourceOptions;
  translator.DestOptions = DestOptions;
  // The map text is applied to the options first, so the grid shows the options as the map leaves
  // them.
  translator.Apply(mapText);
  // The list passes 0 in the place where ColNullIf could go, so the hidden NULLIF column is not
  // given a column here.
  FillGridFromOptions(*grdFieldMap, *SourceOptions, *DestOptions,
                      {ColSource, ColInclude, ColDest, ColDateFormat, 0, ColIsNumeric});
}

bool TMapFieldsDlg::Run() {
  // Reset so that an OK from an earlier run does not count; only OKClick sets it.
  FOK = false;
  exec();
  return FOK;
}

// Runs three passes over the grid, whose rows are numbered from 1: every included row needs a
// destination; then each date format must be one the target accepts; then no two included rows may
// share a destination. The first failure stops the check.
bool TMapFieldsDlg::Check() {
  auto fail = [this](const std::string& message, int row) {
    Prompter().ShowMessage(message);
    FocusIfPossible(grdFieldMap);
    if (row > 0) grdFieldMap->SelectRow(row);
    return false;
  };
  std::vector<int> rows;
  for (int r = 1; r <= grdFieldMap->RowCount(); ++r) {
    // Only a cell that is exactly "0" excludes its row; any other text, an empty cell too, counts
    // as included here.
    if (grdFieldMap->Cell(ColInclude, r) == "0") continue;
    if (grdFieldMap->Cell(ColDest, r).empty()) return fail("please config Destination field #" + IntToStr(r), r);
    rows.push_back(r);
  }
  // Row 0 makes fail select no row, because fail selects a row only when it is above 0.
  if (rows.empty()) return fail("please select fields.", 0);
  // A format the target would read otherwise loads nothing right.
  for (int r : rows)
    if (const std::string why =
            DateFormatRefusal(*DestOptions, grdFieldMap->Cell(ColDest, r), grdFieldMap->Cell(ColDateFormat, r));
        !why.empty())
      return fail(why, r);
  // Compares every ordered pair. If rows 2 and 5 both name ID, the pair a=2, b=5 is met first, so
  // row 5 is selected and the message reads "Destination field #5 should not same as Destination
  // field #2".
  for (int a : rows)
    for (int b : rows)
      if (a != b && grdFieldMap->Cell(ColDest, a) == grdFieldMap->Cell(ColDest, b))
        return fail("Destination field #" + IntToStr(b) + " should not same as Destination field #" + IntToStr(a) +
                        " please change it.",
                    b);
  return true;
}

// Every row goes into the map with its include flag, so an unchecked field keeps its destination
// in the text.
std::string TMapFieldsDlg::GridMapText() const {
  std::vector<TFieldMapItem> items;
  for (int r = 1; r <= grdFieldMap->RowCount(); ++r)
    items.push_back({grdFieldMap->Cell(ColInclude, r) == "1", grdFieldMap->Cell(ColSource, r),
                     grdFieldMap->Cell(ColDest, r), grdFieldMap->Cell(ColDateFormat, r),
                     grdFieldMap->Cell(ColIsNumeric, r) == "1"});
  return FormatFieldMap(items);
}

void TMapFieldsDlg::OKClick() {
  // Commits first, so a cell still being edited counts in both Check and the map text.
  grdFieldMap->CommitEdit();
  if (!Check()) return;
  FMapText = GridMapText();
  FOK = true;
  accept();
}

void TMapFieldsDlg::CancelClick() {
  FOK = false;
  reject();
}
