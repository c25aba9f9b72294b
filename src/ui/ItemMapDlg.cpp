/*
 * Shows one grid row per source item of the item map options, with the grid's data rows numbered
 * 1..RowCount() while the options count pairs from 0, hence row - 1 in PreparePair. When the
 * options have a destination file set, only the source names show and saving writes a plain source
 * selection. Otherwise each row picks an existing destination item or ToBeCreatedDestName. Field
 * maps are kept in the options under the source name; they are built by name matching through
 * TFieldsMapper or edited in TMapFieldsDlg. CheckPage must pass before Next is taken.
 */
#include "ui/ItemMapDlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/SysUtils.h"
#include "engine/ConvertSession.h"
#include "engine/ItemMapPageOptions.h"
#include "ui/FieldMap.h"
#include "ui/FormHelpers.h"
#include "ui/MapFieldsDlg.h"
#include "ui/Prompter.h"
#include "ui/StringGrid.h"

TItemMapDlg::TItemMapDlg()
    : TWizardPage("ItemMapDlg"), FMapper(std::make_unique<TFieldsMapper>()),
      FMapFieldsDlg(std::make_unique<TMapFieldsDlg>()) {
  grdItems = new TStringGrid(WorkPanel());
  grdItems->setObjectName("grdItems");
  grdItems->SetColumns({{"Include", TGridColumnKind::Check, 60},
                        {"Source Item", TGridColumnKind::ReadOnly, 140},
                        {"Destination Item", TGridColumnKind::Text, 160},
                        {"Fields", TGridColumnKind::Button, 120},
                        {"Result", TGridColumnKind::ReadOnly, 64},
                        {"Rows", TGridColumnKind::ReadOnly, 64}});
  grdItems->SetColHidden(ColResult, true);
  grdItems->SetColHidden(ColRows, true);
  FBottomPanel = new QWidget(WorkPanel());
  FBottomPanel->setObjectName("pnlWorkBottom");
  btnSelectAll = new QPushButton("Select All", FBottomPanel);
  btnSelectAll->setObjectName("btnSelectAll");
  btnSelectAll->setAutoDefault(false);
  btnSelectNone = new QPushButton("Select None", FBottomPanel);
  btnSelectNone->setObjectName("btnSelectNone");
  btnSelectNone->setAutoDefault(false);
  auto* bottom = new QHBoxLayout(FBottomPanel);
  bottom->addWidget(btnSelectAll);
  bottom->addWidget(btnSelectNone);
  bottom->addStretch(1);
  auto* layout = new QVBoxLayout(WorkPanel());
  layout->addWidget(grdItems, 1);
  layout->addWidget(FBottomPanel);

  connect(btnSelectAll, &QPushButton::clicked, this, [this] { RunHandler([this] { SelectAll(true); }); });
  connect(btnSelectNone, &QPushButton::clicked, this, [this] { RunHandler([this] { SelectAll(false); }); });
  connect(grdItems, &TStringGrid::ButtonClicked, this, [this](int column, int row) {
    if (column == ColFields) RunHandler([this, row] { FieldsButtonClick(row); });
  });
  connect(grdItems, &TStringGrid::PickListSelected, this, [this](int column, int row) {
    if (column == ColDest) RunHandler([this, row] { DestPicked(row); });
  });
}

TItemMapDlg::~TItemMapDlg() = default;

bool TItemMapDlg::HasPickList() const { return grdItems->Kind(ColDest) == TGridColumnKind::PickList; }

void TItemMapDlg::LoadFromSession() {
  // Options given through SetOptions win. Otherwise the session's item map is used, and
  // dynamic_cast yields null when it is another type, which raises the exception below.
  if (!FOptions && Session) FOptions = dynamic_cast<TItemMapPageOptions*>(Session->ItemMapOptions());
  if (!FOptions) throw Exception("TItemMapDlg: the session has no item map.");
  FillGrid();
  // Default maps are built only on a load with no destination file and only when Loaded is not
  // set; otherwise the grid alone is refilled.
  if (Loaded || FOptions->IsDestFileSet()) return;
  for (int row = 1; row <= grdItems->RowCount(); ++row)
    if (grdItems->Cell(ColDest, row) != ToBeCreatedDestName) BuildDefaultMap(row);
}

void TItemMapDlg::FillGrid() {
  bool fileSet = FOptions->IsDestFileSet();
  // With a destination file the include, destination and fields columns are hidden, and the Select
  // All and Select None panel is hidden too.
  for (int column : {ColInclude, ColDest, ColFields}) grdItems->SetColHidden(column, fileSet);
  FBottomPanel->setVisible(!fileSet);
  TStringList destItems;
  if (!fileSet) {
    destItems = FOptions->GetDestItems();
    // "To Be Created" is appended after the existing destination items, so it is always the last
    // choice in the pick list.
    destItems.Add(ToBeCreatedDestName);
    grdItems->SetKind(ColDest, TGridColumnKind::PickList);
    grdItems->SetPickList(ColDest, destItems);
    grdItems->SetKind(ColFields, TGridColumnKind::Button);
  } else {
    grdItems->SetKind(ColDest, TGridColumnKind::Text);
    grdItems->SetKind(ColFields, TGridColumnKind::Text);
  }
  TStringList sources = FOptions->GetSourceItems();
  // Row count equals the number of source items. FillGrid sets every include cell to "1", so after
  // a refill all items start checked.
  grdItems->SetRowCount(sources.Count());
  for (int i = 0; i < sources.Count(); ++i) {
    int row = i + 1;
    grdItems->SetCell(ColInclude, row, "1");
    grdItems->SetCell(ColSource, row, sources[i]);
    if (HasPickList()) {
      std::string dest = FOptions->GetDestItem(sources[i]);
      // A stored destination is kept only while it is still among the listed items. Example: a
      // source stored as going to "Orders", when the destination no longer lists "Orders", shows
      // "To Be Created".
      grdItems->SetCell(ColDest, row, !dest.empty() && destItems.IndexOf(dest) >= 0 ? dest : ToBeCreatedDestName);
    }
    if (grdItems->Kind(ColFields) == TGridColumnKind::Button) grdItems->SetCell(ColFields, row, "Click To Config");
  }
}

void TItemMapDlg::SaveToSession() {
  // The items are cleared first, so each save rebuilds them from the grid alone.
  FOptions->ClearItems();
  if (FOptions->IsDestFileSet()) {
    TStringList selected;
    for (int row = 1; row <= grdItems->RowCount(); ++row)
      if (grdItems->Cell(ColInclude, row) == "1") selected.Add(grdItems->Cell(ColSource, row));
    // The second argument is true only when every row is checked.
    FOptions->SetSourceSelection(selected, selected.Count() == grdItems->RowCount());
    return;
  }
  for (int row = 1; row <= grdItems->RowCount(); ++row) {
    TItemMapItem item;
    item.Selected = grdItems->Cell(ColInclude, row) == "1";
    item.SourceName = grdItems->Cell(ColSource, row);
    item.DestName = grdItems->Cell(ColDest, row);
    FOptions->AddItem(item);
  }
}

void TItemMapDlg::SelectAll(bool include) { SetCheckColumn(*grdItems, ColInclude, include); }

void TItemMapDlg::PreparePair(int row) { FOptions->PreparePair(row - 1, grdItems->Cell(ColDest, row)); }

void TItemMapDlg::BuildDefaultMap(int row) {
  PreparePair(row);
  // A pair without options gets no default map and no message here, while FieldsButtonClick raises
  // an exception in that case.
  if (!FOptions->PairSourceOptions() || !FOptions->PairDestOptions()) return;
  FMapper->SourceOptions = FOptions->PairSourceOptions();
  FMapper->DestOptions = FOptions->PairDestOptions();
  FMapper->BuildDefault();
  // The map is stored under the source item's name, the key that GetFieldMap and RemoveFieldMap
  // use elsewhere on this page.
  FOptions->SetFieldMap(grdItems->Cell(ColSource, row), FMapper->MapText());
}

void TItemMapDlg::FieldsButtonClick(int row) {
  std::string dest = grdItems->Cell(ColDest, row);
  if (dest.empty() || dest == ToBeCreatedDestName) {
    Prompter().ShowMessage("Please enter existing Destination Item");
    return;
  }
  PreparePair(row);
  if (!FOptions->PairSourceOptions() || !FOptions->PairDestOptions())
    throw Exception("TItemMapDlg: the item pair at " + IntToStr(row) + " has no options.");
  std::string source = grdItems->Cell(ColSource, row);
  FMapFieldsDlg->SourceOptions = FOptions->PairSourceOptions();
  FMapFieldsDlg->DestOptions = FOptions->PairDestOptions();
  FMapFieldsDlg->Load(FOptions->GetFieldMap(source));
  // Only an accepted dialog replaces the stored map; cancelling keeps the earlier one.
  if (FMapFieldsDlg->Run()) FOptions->SetFieldMap(source, FMapFieldsDlg->MapText());
}

void TItemMapDlg::DestPicked(int row) {
  if (grdItems->Cell(ColDest, row) == ToBeCreatedDestName)
    BuildDefaultMap(row);
  else
    FOptions->RemoveFieldMap(grdItems->Cell(ColSource, row));
}

// Three checks in order: at least one row is checked; then each checked row has a source, and with
// a pick list also a destination, plus a usable field map when that destination already exists;
// finally no two included rows share an existing destination. The first failure stops the run.
bool TItemMapDlg::CheckPage() {
  auto fail = [this](int row, const std::string& message) {
    Prompter().ShowMessage(message);
    if (row > 0) grdItems->SelectRow(row);
    FocusIfPossible(grdItems);
    return false;
  };
  int rows = grdItems->RowCount();
  bool any = false;
  for (int row = 1; row <= rows; ++row) any = any || grdItems->Cell(ColInclude, row) == "1";
  // Row 0 selects no row, because the failure concerns no single row.
  if (!any) return fail(0, "please select map items");
  bool pickList = HasPickList();
  for (int row = 1; row <= rows; ++row) {
    if (grdItems->Cell(ColInclude, row) != "1") continue;
    std::string source = grdItems->Cell(ColSource, row);
    std::string dest = grdItems->Cell(ColDest, row);
    if (source.empty()) return fail(row, "please select Source Item at " + IntToStr(row));
    if (!pickList) continue;
    if (dest.empty()) return fail(row, "please select Destination Item at " + IntToStr(row));
    if (dest == ToBeCreatedDestName) continue;
    // ValidateFieldMap returns its first finding, or "" for a usable map. An empty stored map goes
    // through the same check.
    std::string finding = ValidateFieldMap(FOptions->GetFieldMap(source));
    if (!finding.empty())
      return fail(row, finding + " at " + IntToStr(row) + " - " + source + " - " + dest);
  }
  if (!pickList) return true;
  // Pairwise comparison, each later row against each earlier one. Example: rows 2 and 5 both
  // included and both "Orders" gives "Destination item #5 should not same as Destination item #2",
  // with row 5 selected. "To Be Created" may repeat.
  for (int a = 1; a <= rows; ++a) {
    std::string dest = grdItems->Cell(ColDest, a);
    if (grdItems->Cell(ColInclude, a) == "0" || dest == ToBeCreatedDestName) continue;
    for (int b = a + 1; b <= rows; ++b)
      if (grdItems->Cell(ColInclude, b) != "0" && grdItems->Cell(ColDest, b) == dest)
        return fail(b, "Destination item #" + IntToStr(b) + " should not same as Destination item #" + IntToStr(a) +
                           " please change it.");
  }
  return true;
}

void TItemMapDlg::NextClick() {
  // A failed check keeps the page as it is; its message and focus come from CheckPage.
  if (CheckPage()) Next();
}
