/*
 * The wizard page that sets where a load goes: the schema and table, the load type with its update
 * key, a database table or an SQL script, and the grid mapping each source column to a table field
 * with date format and NULLIF. LoadFromSession fills the controls from the session's table
 * destination, or maps a table by names when Loaded is false. TableChosen reloads the table's
 * fields and remaps the grid. SaveToSession writes the controls and the ticked rows back.
 * FMissingRows, FOpenOrderRows and FProposedFormats are kept by row or title across these steps,
 * and CheckPage must pass before Next.
 */
#include "ui/SetTableDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppGlobals.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "db/DBDictionary.h"
#include "db/DBObjectFactory.h"
#include "db/TableDestOptions.h"
#include "db/DBHelper.h"
#include "dac/DacConnection.h"
#include "dac/DacSession.h"
#include "engine/ConvertMiscOptions.h"
#include "engine/ConvertSession.h"
#include "engine/DateFormatMatcher.h"
#include "engine/SampleRows.h"
#include "engine/SourceOptions.h"
#include "engine/TimeTexts.h"
#include "ui/FieldMap.h"
#include "ui/DestTableCreator.h"
#include "ui/FileNameEdit.h"
#include "ui/FormHelpers.h"
#include "ui/OutputFileCheck.h"
#include "ui/Prompter.h"
#include "ui/StringGrid.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Items are added in the given order, so an item's index is its position; for cbbLoadType, 0 is
// Append and 3 is Upsert.
TFitComboBox* NewList(QWidget* parent, const char* name, std::initializer_list<const char*> items) {
  auto* combo = new TFitComboBox(parent);
  combo->setObjectName(name);
  for (const char* item : items) combo->addItem(item);
  return combo;
}

void SetItems(QComboBox* combo, const TStringList& items) {
  combo->clear();
  for (const auto& item : items) combo->addItem(Q(item));
}

// The column's last usable sample: a date the page names as an example.
std::string LastSampleText(const TSampleRows& rows, int column) {
  // Walks the rows from last to first, so the newest usable sample wins; it is empty when no row
  // has one.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row)
    if (IsUsableSampleText(SampleText(*row, column))) return SampleText(*row, column);
  return std::string();
}

// Selects the entry of that text; with none, the combo box shows no entry.
void SelectText(QComboBox* combo, const std::string& text) { combo->setCurrentIndex(combo->findText(Q(text))); }
}  // namespace

// The controls are built and their signals connected before the last part fills the schema and
// table lists. The signals are connected first, so the lists must be filled with signals blocked
// where no handler should run.
TSetTableDlg::TSetTableDlg() : TWizardPage("SetTableDlg") {
  auto* top = new QWidget(WorkPanel());
  top->setObjectName("pnlWorkTop");
  auto* grid = new QGridLayout(top);
  lblDestSchema = NewPlainLabel(top, "lblDestSchema", "Schema");
  cbbDestSchema = NewList(top, "cbbDestSchema", {});
  grid->addWidget(lblDestSchema, 0, 0);
  grid->addWidget(cbbDestSchema, 0, 1);
  FTopGrid = grid;
  // The label, the table combo and FTableButtons are kept, with FTopGrid, so TableInFirstColumn
  // can move them to column 0.
  FTableLabel = NewPlainLabel(top, "lbl3", "Table");
  grid->addWidget(FTableLabel, 0, 2);
  cbbDestTable = NewList(top, "cbbDestTable", {});
  grid->addWidget(cbbDestTable, 0, 3);
  btnNewTable = new QToolButton(top);
  btnNewTable->setObjectName("btnNewTable");
  btnNewTable->setText("+");
  btnNewTable->setToolTip("Create New Table");
  btnRefreshTables = new QToolButton(top);
  btnRefreshTables->setObjectName("btnRefreshTables");
  btnRefreshTables->setText("\u21bb");
  btnRefreshTables->setToolTip("Refresh Tables");
  FTableButtons = new QHBoxLayout;
  FTableButtons->addWidget(btnNewTable);
  FTableButtons->addWidget(btnRefreshTables);
  grid->addLayout(FTableButtons, 0, 4);
  grid->addWidget(NewPlainLabel(top, "lbl1", "Load Type"), 1, 0);
  cbbLoadType = NewList(top, "cbbLoadType", {"Append", "Replace", "Update", "Upsert"});
  grid->addWidget(cbbLoadType, 1, 1);
  lblUpdateKey = NewPlainLabel(top, "lblUpdateKey", "Update Key");
  cbbUpdateKey = NewList(top, "cbbUpdateKey", {});
  // Hidden until LoadTypeChanged sees Update or Upsert.
  lblUpdateKey->hide();
  cbbUpdateKey->hide();
  grid->addWidget(lblUpdateKey, 1, 2);
  grid->addWidget(cbbUpdateKey, 1, 3);
  grid->addWidget(NewPlainLabel(top, "Label1", "Save To"), 2, 0);
  rgSaveTo = new QGroupBox(top);
  rgSaveTo->setObjectName("rgSaveTo");
  // The radio texts are the same constants SaveToText returns and SetSaveToText compares against,
  // so the stored SaveTo value must be one of these two texts.
  rbDatabaseTable = new QRadioButton(SaveToDatabaseTable, rgSaveTo);
  rbDatabaseTable->setObjectName("rbDatabaseTable");
  rbSqlFile = new QRadioButton(SaveToSqlFileText, rgSaveTo);
  rbSqlFile->setObjectName("rbSqlFile");
  rbDatabaseTable->setChecked(true);
  auto* saveTo = new QHBoxLayout(rgSaveTo);
  saveTo->setContentsMargins(4, 2, 4, 2);
  saveTo->addWidget(rbDatabaseTable);
  saveTo->addWidget(rbSqlFile);
  grid->addWidget(rgSaveTo, 2, 1, 1, 3);
  lblSqlFile = NewPlainLabel(top, "lblSqlFile", "SQL File");
  edtSqlFile = new TFileNameEdit(top, TFileNameEdit::TDialogKind::Save);
  edtSqlFile->setObjectName("edtSqlFile");
  edtSqlFile->SetFilter("SQL files (*.sql)|*.sql");
  edtSqlFile->SetDefaultExt("sql");
  edtSqlFile->SetInitialDir(GetDocumentsFolder());
  lblEncoding = NewPlainLabel(top, "lblEncoding", "Encoding");
  cbbEncoding = NewList(top, "cbbEncoding", {"ANSI", "UTF-8", "UTF-8 + BOM", "Unicode"});
  grid->addWidget(lblSqlFile, 3, 0);
  grid->addWidget(edtSqlFile, 3, 1);
  grid->addWidget(lblEncoding, 3, 2);
  grid->addWidget(cbbEncoding, 3, 3);
  grid->addWidget(NewPlainLabel(top, "lbl4", "Columns Map"), 4, 0);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  // Run once so the SQL-file controls start disabled, matching the checked "database table"
  // button.
  SaveToChanged();

  grdFieldMap = new TStringGrid(WorkPanel());
  grdFieldMap->setObjectName("grdFieldMap");
  // Grid rows here are 1-based: row r stands for source column r-1 in every method below.
  grdFieldMap->SetColumns({{"Include", TGridColumnKind::Check, 60},
                           {"Source Column", TGridColumnKind::ReadOnly, 120},
                           {"Table Field", TGridColumnKind::PickList, 100},
                           {"Date Format", TGridColumnKind::PickList, 160},
                           {"NULLIF", TGridColumnKind::Text, 80}});
  btnSelectAll = new QPushButton("Select All", WorkPanel());
  btnSelectAll->setObjectName("btnSelectAll");
  btnSelectNone = new QPushButton("Select None", WorkPanel());
  btnSelectNone->setObjectName("btnSelectNone");
  auto* select = new QHBoxLayout;
  select->addWidget(btnSelectAll);
  select->addWidget(btnSelectNone);
  select->addStretch(1);
  lblDateOrder = NewPlainLabel(WorkPanel(), "lblDateOrder", "");
  lblDateOrder->setWordWrap(true);
  QPalette red = lblDateOrder->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  lblDateOrder->setPalette(red);
  lblDateOrder->hide();
  lblMapNote = NewPlainLabel(WorkPanel(), "lblMapNote", "");
  lblMapNote->setWordWrap(true);
  lblMapNote->hide();
  auto* layout = new QVBoxLayout(WorkPanel());
  layout->addWidget(top);
  layout->addWidget(grdFieldMap, 1);
  layout->addWidget(lblDateOrder);
  layout->addWidget(lblMapNote);
  layout->addLayout(select);

  // activated fires only on the user's choice, so setting the schema in code does not come back
  // through this handler.
  connect(cbbDestSchema, &QComboBox::activated, this, [this] {
    RunHandler([this] { SelectSchema(S(cbbDestSchema->currentText())); });
  });
  // currentIndexChanged also fires on changes made in code, which is why table selections in code
  // block the combo and call TableChosen themselves.
  connect(cbbDestTable, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { TableChosen(); }); });
  // LoadTypeChanged runs directly; only its key proposal goes through RunHandler.
  connect(cbbLoadType, &QComboBox::currentIndexChanged, this, [this] { LoadTypeChanged(); });
  connect(rbSqlFile, &QRadioButton::toggled, this, [this] { SaveToChanged(); });
  connect(btnNewTable, &QToolButton::clicked, this, [this] { RunHandler([this] { CreateNewTable(); }); });
  connect(btnRefreshTables, &QToolButton::clicked, this, [this] { RunHandler([this] { RefreshTables(); }); });
  connect(btnSelectAll, &QPushButton::clicked, this, [this] { SetCheckColumn(*grdFieldMap, ColInclude, true); });
  connect(btnSelectNone, &QPushButton::clicked, this, [this] { SetCheckColumn(*grdFieldMap, ColInclude, false); });
  // Any cell change refreshes the date notice. Methods that set many cells block the grid and
  // refresh it once at the end.
  connect(grdFieldMap, &QTableWidget::itemChanged, this, [this] { ShowDateOrderNotice(); });
  connect(grdFieldMap, &TStringGrid::PickListSelected, this, [this](int column, int row) {
    if (column == ColField) RunHandler([this, row] { FieldChosen(row); });
  });

  // Without a target factory, FDictionary stays null: the schema row is hidden and the table list
  // stays empty.
  TDBObjectFactory* target = DestDBObjectFactory();
  FDictionary = target ? target->GetDictionary() : nullptr;
  if (FDictionary && FDictionary->SupportsSchemas()) {
    QSignalBlocker block(cbbDestSchema);
    SetItems(cbbDestSchema, FDictionary->GetSchemas());
    // SelectSchema also loads the tables of the schema it selects.
    SelectSchema(FDictionary->GetCurrentSchema());
  } else {
    lblDestSchema->hide();
    cbbDestSchema->hide();
    // Without schemas the table controls take the schema's place in column 0.
    TableInFirstColumn();
    LoadTables();
  }
}

void TSetTableDlg::TableInFirstColumn() {
  // Reads the label's current column, so a second call returns early instead of moving the widgets
  // again.
  int index = FTopGrid->indexOf(FTableLabel), row = 0, column = 0, rows = 0, columns = 0;
  FTopGrid->getItemPosition(index, &row, &column, &rows, &columns);
  if (column == 0) return;
  FTopGrid->removeWidget(FTableLabel);
  FTopGrid->removeWidget(cbbDestTable);
  // The button layout is removed as an item and added back, so it keeps its two tool buttons.
  FTopGrid->removeItem(FTableButtons);
  FTopGrid->addWidget(FTableLabel, 0, 0);
  FTopGrid->addWidget(cbbDestTable, 0, 1);
  FTopGrid->addLayout(FTableButtons, 0, 2);
}

QWidget* TSetTableDlg::FirstInput() const { return cbbDestTable; }

// Separators become '_' and brackets are dropped. For example, "Sales.Total (USD)" becomes
// "Sales_Total USD", which AutoMap then matches as "sales_total usd" or "sales_total_usd".
std::string TSetTableDlg::CleanColumnName(const std::string& name) {
  std::string cleaned;
  for (char c : name) {
    if (c == '.' || c == ':' || c == '\\' || c == '/')
      cleaned += '_';
    else if (c != '(' && c != ')' && c != '[' && c != ']' && c != '{' && c != '}')
      cleaned += c;
  }
  return cleaned;
}

std::string TSetTableDlg::SaveToText() const { return rbSqlFile->isChecked() ? SaveToSqlFileText : SaveToDatabaseTable; }

void TSetTableDlg::SetSaveToText(const std::string& text) {
  // A text matching neither constant leaves the radio buttons unchanged.
  if (text == SaveToSqlFileText)
    rbSqlFile->setChecked(true);
  else if (text == SaveToDatabaseTable)
    rbDatabaseTable->setChecked(true);
}

void TSetTableDlg::SelectSchema(const std::string& name) {
  QSignalBlocker block(cbbDestSchema);
  int index = cbbDestSchema->findText(Q(name));
  // An unknown non-empty name falls back to the first schema. An empty name with no match keeps
  // the current selection.
  if (index < 0 && !name.empty() && cbbDestSchema->count() > 0) index = 0;
  if (index >= 0) cbbDestSchema->setCurrentIndex(index);
  // Runs even when the selection did not change, so the table list always belongs to the schema
  // shown.
  LoadTables();
}

void TSetTableDlg::LoadTables() {
  // Signals are blocked so that clearing and refilling does not run TableChosen. The list ends
  // with no table selected.
  QSignalBlocker block(cbbDestTable);
  cbbDestTable->clear();
  // With the schema hidden and never filled, the schema text is empty.
  if (FDictionary) SetItems(cbbDestTable, FDictionary->GetTables(S(cbbDestSchema->currentText())));
  cbbDestTable->setCurrentIndex(-1);
}

void TSetTableDlg::LoadFromSession() {
  FSource = Session->CurrentSourceOptions();
  FDest = dynamic_cast<TTableDestOptions*>(Session->CurrentDestOptions());
  // The page works only on a table destination; any other kind stops here.
  if (!FSource || !FDest) throw Exception("TSetTableDlg: the session has no table destination.");
  // When Loaded is false, nothing is read from the stored options. A page shown again keeps the
  // user's map, and a first showing picks a table and maps by names.
  if (!Loaded) {
    if (AlreadyShown)
      MapAgain();
    else
      ChooseDefaultTable();
    return;
  }
  // Selecting the schema reloads the tables. The table is then set with signals blocked, so
  // TableChosen's AutoMap does not overwrite the stored map.
  if (!cbbDestSchema->isHidden()) SelectSchema(FDest->GetSchemaName());
  {
    QSignalBlocker block(cbbDestTable);
    SelectText(cbbDestTable, FDest->GetTableName());
  }
  SelectText(cbbLoadType, FDest->GetLoadType());
  SetSaveToText(FDest->GetSaveTo());
  edtSqlFile->SetFileName(FDest->GetSqlFileName());
  SelectText(cbbEncoding, FDest->GetSqlEncoding());
  // The table as the session names it: its fields, keys and the stored map.
  FSchema = FDest->GetSchemaName();
  FTable = FDest->GetTableName();
  FFields = FDest->GetTargetFieldList();
  FLowerFields.Clear();
  for (const auto& f : FFields) FLowerFields.Add(LowerCase(f));
  FillUpdateKeys();
  cbbUpdateKey->setCurrentText(Q(FDest->GetUpdateKey()));
  // A stored key that is no longer in the key list is added, so it is kept and saved again.
  if (cbbUpdateKey->currentText().isEmpty() && !FDest->GetUpdateKey().empty()) {
    cbbUpdateKey->addItem(Q(FDest->GetUpdateKey()));
    cbbUpdateKey->setCurrentText(Q(FDest->GetUpdateKey()));
  }
  grdFieldMap->SetPickList(ColField, FFields);
  // The map as a run takes it: the selection by its names, every column in
  // order when the session names none.
  if (!FSource->SelectedColumnNames.Empty())
    FSource->ResolveSelectedColumns();
  else if (FSource->Columns.Empty() && FDest->DestFieldCount() > 0)
    FSource->SelectAllColumns();
  // Cleared before the fill, so no row keeps a notice from an earlier table.
  FOpenOrderRows.clear();
  FillGridFromOptions(*grdFieldMap, *FSource, *FDest, {ColSource, ColInclude, ColField, ColDateFormat, ColNullIf, 0});
  // With no stored fields, the grid shows the mapping that a run would make.
  if (FDest->DestFieldCount() == 0) MapColumnsAsTheRunDoes();
  // Rows the session's map names but the source lacks are appended after the filled rows.
  AddMissingMapRows();
  FindOpenDateOrders();
  ShowDateOrderNotice();
}

std::string TSetTableDlg::MatchDateFormat(int row, bool& orderOpen) const {
  orderOpen = false;
  const std::string field = grdFieldMap->Cell(ColField, row);
  TDateFormatMatcher* matcher = FDest ? FDest->GetDateFormatMatcher() : nullptr;
  // There is no format without a matcher or a field, for a missing row, or past the origin
  // columns. Row r matches against sample column r-1.
  if (!matcher || field.empty() || FMissingRows.count(row) || row > FSource->OriginColumnCount()) return {};
  return matcher->MatchColumnFormat(field, row - 1, FSource->SampleRows, &orderOpen);
}

void TSetTableDlg::ProposeDateFormat(int row, bool& orderOpen) {
  const std::string format = MatchDateFormat(row, orderOpen);
  grdFieldMap->SetCell(ColDateFormat, row, format);
  // Keyed by source title, so MapAgain can tell a format the page proposed from one the user
  // typed, even when rows move.
  FProposedFormats[grdFieldMap->Cell(ColSource, row)] = format;
}

void TSetTableDlg::FindOpenDateOrders() {
  FOpenOrderRows.clear();
  for (int r = 1; r <= grdFieldMap->RowCount(); ++r) {
    // Rows that are unticked or already have a format cannot be open. For the rest, LastSampleText
    // gives the example shown in the notice.
    if (grdFieldMap->Cell(ColInclude, r) == "0" || !grdFieldMap->Cell(ColDateFormat, r).empty()) continue;
    bool orderOpen = false;
    MatchDateFormat(r, orderOpen);
    if (orderOpen) FOpenOrderRows[r] = LastSampleText(FSource->SampleRows, r - 1);
  }
}

// A field chosen by hand loads its column: the row is included and gets the
// date format the automatic map would give it.
void TSetTableDlg::FieldChosen(int row) {
  // Does nothing for a row out of range or a row whose field was cleared.
  if (row < 1 || row > grdFieldMap->RowCount() || grdFieldMap->Cell(ColField, row).empty()) return;
  {
    // Signals are blocked so the ticking does not fire itemChanged for each cell; the notice is
    // refreshed once below.
    QSignalBlocker block(grdFieldMap);
    grdFieldMap->SetCell(ColInclude, row, "1");
    // A missing row has no source samples, so no format is proposed for it.
    if (!FMissingRows.count(row)) {
      bool orderOpen = false;
      ProposeDateFormat(row, orderOpen);
      if (orderOpen)
        FOpenOrderRows[row] = LastSampleText(FSource->SampleRows, row - 1);
      else
        FOpenOrderRows.erase(row);
    }
  }
  // Repaints, since the blocked grid did not signal the cell changes.
  grdFieldMap->viewport()->update();
  ShowDateOrderNotice();
}

void TSetTableDlg::MapColumnsAsTheRunDoes() {
  // As a run takes a session without a map: the selected columns (every
  // column when none is selected) go to the table's fields of their names
  // when each names one of its own, else to the fields of their places; the
  // fields past the columns get none, and a column past the fields none
  // either.
  std::vector<int> delivered;  // the source column of each column the run reads
  // Each entry of Columns is an origin index as text. For example, with 5 origin columns, Columns
  // {"2","0","9"} gives delivered {2,0}, because "9" is out of range.
  if (FSource->Columns.Empty()) {
    for (int i = 0; i < FSource->OriginColumnCount(); ++i) delivered.push_back(i);
  } else {
    for (const std::string& column : FSource->Columns) {
      const int origin = StrToIntDef(column, -1);
      if (origin >= 0 && origin < FSource->OriginColumnCount()) delivered.push_back(origin);
    }
  }
  TStringList names;
  // Without a header, names stays empty.
  if (FSource->HasHeader())
    for (int origin : delivered) names.Add(FSource->OriginColumnNames[origin]);
  const TDestOptions::TColumnFields fit = FDest->FieldsForColumns(
      FFields, static_cast<int>(delivered.size()), names, FSource->GetSourcePlaceText());
  // Every row is reset first, so only the rows of delivered columns end up ticked.
  for (int r = 1; r <= grdFieldMap->RowCount(); ++r) {
    grdFieldMap->SetCell(ColInclude, r, "0");
    grdFieldMap->SetCell(ColField, r, "");
    grdFieldMap->SetCell(ColDateFormat, r, "");
  }
  // The kth delivered column gets the kth field, up to the shorter list. With delivered {2,0} and
  // fields {"id","name"}, row 3 gets "id" and row 1 gets "name".
  for (size_t k = 0; k < delivered.size() && static_cast<int>(k) < fit.Fields.Count(); ++k) {
    const int row = delivered[k] + 1;
    grdFieldMap->SetCell(ColInclude, row, "1");
    grdFieldMap->SetCell(ColField, row, fit.Fields[static_cast<int>(k)]);
  }
  // An empty Conflict hides the note.
  ShowMapNote(fit.Conflict);
}

void TSetTableDlg::AddMissingMapRows() {
  FMissingRows.clear();
  // Rows are appended for two cases: selected entries with no origin column, and dest fields past
  // the selected count. With 3 selected and 5 fields, rows are added for fields 3 and 4 with no
  // source.
  const int origin = FSource->OriginColumnCount();
  const int selected = FSource->SelectedColumnCount();
  const int fields = FDest->DestFieldCount();
  const std::string untick = " Untick its row to load without it.";
  // Each added row is ticked, so CheckPage refuses the page until the user unticks it.
  // FMissingRows keeps the reason shown then.
  auto add = [&](const std::string& source, int k, const std::string& why) {
    int row = grdFieldMap->RowCount() + 1;
    grdFieldMap->SetRowCount(row);
    grdFieldMap->SetCell(ColSource, row, source);
    grdFieldMap->SetCell(ColInclude, row, "1");
    grdFieldMap->SetCell(ColField, row, k < fields ? FDest->GetDestFieldName(k) : "");
    grdFieldMap->SetCell(ColDateFormat, row, k < fields ? FDest->GetDestDateFormat(k) : "");
    grdFieldMap->SetCell(ColNullIf, row, k < fields ? FDest->GetDestNullIf(k) : "");
    FMissingRows[row] = why + untick;
  };
  for (int k = 0; k < selected; ++k) {
    int index = StrToIntDef(FSource->Columns[k], -1);
    // Entries that name an existing origin column already have their row.
    if (index >= 0 && index < origin) continue;
    // The stored name is used when there is one; otherwise the name is "Column" plus the one-based
    // index.
    std::string name = k < FSource->SelectedColumnNames.Count() && !FSource->SelectedColumnNames[k].empty()
                           ? FSource->SelectedColumnNames[k]
                           : "Column " + IntToStr(index + 1);
    add(name + " (not in the source)", k,
        "The column \"" + name + "\" of the session's map is not in " + FSource->GetSourceText() + "." +
            FSource->MissingColumnHint(name));
  }
  for (int k = selected; k < fields; ++k)
    add("", k,
        "The table field \"" + FDest->GetDestFieldName(k) + "\" of the session's map gets no column: " +
            FSource->GetSourceText() + " has only " + IntToStr(selected) + " columns for it.");
}

// Shown again after the pages before it (a new folder, another workbook):
// the table, the key and each column's row as the user left them; only the
// rows of columns the map has not seen are mapped from their names.
void TSetTableDlg::MapAgain() {
  // Holds one row's choices, keyed below by source title, so they can be put back on whatever row
  // that title lands on after the remap.
  struct TRowChoice {
    std::string Include, Field, Format, NullIf;
    bool Proposed = false;  // the format is the one the page proposed, not the user's
  };
  std::map<std::string, TRowChoice> chosen;
  for (int r = 1; r <= grdFieldMap->RowCount(); ++r) {
    // Missing rows are rebuilt from the session's options, so they are not carried over.
    if (FMissingRows.count(r)) continue;
    const std::string source = grdFieldMap->Cell(ColSource, r), format = grdFieldMap->Cell(ColDateFormat, r);
    const auto proposed = FProposedFormats.find(source);
    const bool asProposed = proposed != FProposedFormats.end() && proposed->second == format;
    // With duplicate source titles, the later row's choices replace the earlier ones.
    chosen[source] = {grdFieldMap->Cell(ColInclude, r), grdFieldMap->Cell(ColField, r), format,
                      grdFieldMap->Cell(ColNullIf, r), asProposed};
  }
  // The key is read before TableChosen, because FillUpdateKeys clears the key list.
  const std::string key = S(cbbUpdateKey->currentText());
  // Either call ends in AutoMap, which rebuilds the grid for the new source before the saved
  // choices are put back.
  if (Trim(S(cbbDestTable->currentText())).empty())
    ChooseDefaultTable();
  else
    TableChosen();
  if (!key.empty()) SelectText(cbbUpdateKey, key);
  std::string mappedAnew;
  {
    QSignalBlocker block(grdFieldMap);
    for (int r = 1; r <= grdFieldMap->RowCount(); ++r) {
      auto found = chosen.find(grdFieldMap->Cell(ColSource, r));
      // A title not seen before keeps AutoMap's mapping by name and is listed in the note.
      if (found == chosen.end()) {
        mappedAnew += (mappedAnew.empty() ? "\"" : ", \"") + grdFieldMap->Cell(ColSource, r) + "\"";
        continue;
      }
      const TRowChoice& row = found->second;
      grdFieldMap->SetCell(ColInclude, r, row.Include);
      grdFieldMap->SetCell(ColField, r, row.Field);
      grdFieldMap->SetCell(ColNullIf, r, row.NullIf);
      // A new source proposes its own formats, as a new wizard does.
      bool orderOpen = false;
      // A proposed format is proposed again from the new samples; a format the user typed is kept
      // as it was.
      if (row.Proposed)
        ProposeDateFormat(r, orderOpen);
      else
        grdFieldMap->SetCell(ColDateFormat, r, row.Format);
    }
  }
  FindOpenDateOrders();
  ShowDateOrderNotice();
  // Without earlier choices, every row is new and no note is shown.
  if (!chosen.empty() && !mappedAnew.empty())
    ShowMapNote("Columns new to the map (" + mappedAnew + ") were mapped by their names: check their rows.");
}

void TSetTableDlg::ShowMapNote(const std::string& text) {
  lblMapNote->setText(Q(text));
  lblMapNote->setVisible(!text.empty());
}

// Tries, in order: the table the destination names (after switching to its schema), then the
// source item's name, then that name with blanks as '_'. For example, "Order Lines" is tried, then
// "Order_Lines", all ignoring case.
void TSetTableDlg::ChooseDefaultTable() {
  // The table the wizard was started for (a table's menu in the tree) comes first.
  int index = -1;
  if (const std::string proposed = FDest->GetTableName(); !proposed.empty()) {
    if (!cbbDestSchema->isHidden() && !FDest->GetSchemaName().empty() &&
        S(cbbDestSchema->currentText()) != FDest->GetSchemaName())
      SelectSchema(FDest->GetSchemaName());
    index = cbbDestTable->findText(Q(proposed), Qt::MatchFixedString);
  }
  std::string item = FSource->ItemName;
  // Table names are looked up as list entries are: without regard to case.
  if (index < 0) index = cbbDestTable->findText(Q(item), Qt::MatchFixedString);
  if (index < 0) index = cbbDestTable->findText(Q(ReplaceAll(item, " ", "_")), Qt::MatchFixedString);
  if (index >= 0) {
    // Blocked, so TableChosen runs once, through the explicit call below.
    QSignalBlocker block(cbbDestTable);
    cbbDestTable->setCurrentIndex(index);
  }
  if (index >= 0) {
    TableChosen();
    return;
  }
  // With no table found, the fields are cleared, so AutoMap leaves every row unticked.
  FFields.Clear();
  FLowerFields.Clear();
  AutoMap();
}

void TSetTableDlg::TableChosen() {
  // Before LoadFromSession sets FDest, a table signal does nothing.
  if (!FDest) return;
  FSchema = cbbDestSchema->isHidden() ? std::string() : S(cbbDestSchema->currentText());
  FTable = S(cbbDestTable->currentText());
  // The schema and table are stored in FDest before AfterLoad runs and before the field list is
  // read from it.
  FDest->SchemaOptions.DestSchema = FSchema;
  FDest->TableOptions.Schema = FSchema;
  FDest->TableOptions.DestTable = FTable;
  FDest->AfterLoad();
  FFields = FDest->GetTargetFieldList();
  FLowerFields.Clear();
  for (const auto& f : FFields) FLowerFields.Add(LowerCase(f));
  FillUpdateKeys();
  AutoMap();
}

// Unique columns come first, then the remaining fields not already listed. With no table, the list
// stays empty.
void TSetTableDlg::FillUpdateKeys() {
  cbbUpdateKey->clear();
  cbbUpdateKey->setCurrentIndex(-1);
  if (Trim(FTable).empty()) return;
  TStringList keys;
  if (FDictionary) keys = FDictionary->GetUniqueColumns(FSchema, FTable);
  for (const auto& field : FFields)
    if (!keys.Contains(field)) keys.Add(field);
  SetItems(cbbUpdateKey, keys);
  // Left unselected so ProposeUpdateKey can fill in the primary key.
  cbbUpdateKey->setCurrentIndex(-1);
  ProposeUpdateKey();
}

// Update and Upsert find each row by the table's primary key when it is
// one column: it is proposed where no key is chosen yet.
void TSetTableDlg::ProposeUpdateKey() {
  const std::string type = S(cbbLoadType->currentText());
  // Proposes only for Update or Upsert, only when no key is chosen, and only with a dictionary and
  // a table.
  if ((type != "Update" && type != "Upsert") || !cbbUpdateKey->currentText().isEmpty() || !FDictionary ||
      Trim(FTable).empty())
    return;
  TDBObjectFactory* target = DestDBObjectFactory();
  TDacConnection* connection = target ? target->GetConnection() : nullptr;
  std::unique_ptr<TDBHelper> helper = target ? TDBObjectFactory::NewDBHelper(target->GetDBType()) : nullptr;
  // The key is read only through a connected connection and a helper for the target's type;
  // otherwise nothing is proposed.
  if (!connection || !connection->Connected() || !helper) return;
  // A key of several columns is not one column to find a row by: the user chooses.
  const std::vector<std::string> key =
      connection->Session().PrimaryKeyColumns(helper->QualifiedName(FSchema, FTable));
  if (key.size() != 1) return;
  // The key is matched ignoring case; a key not in the list leaves the choice empty.
  int index = cbbUpdateKey->findText(Q(key.front()), Qt::MatchFixedString);
  if (index >= 0) cbbUpdateKey->setCurrentIndex(index);
}

// Rebuilds the grid with one row per origin column and clears the notes and missing rows of the
// previous map.
void TSetTableDlg::AutoMap() {
  ShowMapNote("");
  FMissingRows.clear();
  FOpenOrderRows.clear();
  grdFieldMap->SetPickList(ColField, FFields);
  SetDateFormatPickList(*grdFieldMap, *FDest, ColDateFormat);
  int columns = FSource->OriginColumnCount();
  // The NULLIF texts typed so far stay with their rows.
  std::vector<std::string> nullIfs;
  // The NULLIF texts are kept by position before the rows are reset, so row i keeps its text when
  // another table is chosen.
  for (int r = 1; r <= grdFieldMap->RowCount(); ++r) nullIfs.push_back(grdFieldMap->Cell(ColNullIf, r));
  grdFieldMap->SetRowCount(columns);
  for (int i = 0; i < columns; ++i) {
    int row = i + 1;
    const std::string name = FSource->ColumnTitle(i);
    grdFieldMap->SetCell(ColSource, row, name);
    grdFieldMap->SetCell(ColNullIf, row, static_cast<size_t>(i) < nullIfs.size() ? nullIfs[static_cast<size_t>(i)] : "");
    std::string cleaned = CleanColumnName(name);
    // The cleaned title is matched lower-cased, then with blanks as '_'. For example, "Order Date"
    // tries "order date", then "order_date".
    int k = FLowerFields.IndexOf(LowerCase(cleaned));
    if (k < 0) k = FLowerFields.IndexOf(LowerCase(ReplaceAll(cleaned, " ", "_")));
    if (k >= 0) {
      grdFieldMap->SetCell(ColInclude, row, "1");
      grdFieldMap->SetCell(ColField, row, FFields[k]);
      bool orderOpen = false;
      ProposeDateFormat(row, orderOpen);
      if (orderOpen) FOpenOrderRows[row] = LastSampleText(FSource->SampleRows, i);
    } else {
      grdFieldMap->SetCell(ColInclude, row, "0");
      grdFieldMap->SetCell(ColField, row, "");
      grdFieldMap->SetCell(ColDateFormat, row, "");
      // An unmatched row records an empty proposal, so MapAgain treats an empty format there as
      // the page's, not the user's.
      FProposedFormats[name] = "";
    }
  }
  ShowDateOrderNotice();
}

// A row stays open only while it is listed, inside the grid, ticked and without a format. Choosing
// a format or unticking the row closes it.
bool TSetTableDlg::DateOrderOpen(int row) const {
  return FOpenOrderRows.count(row) && row <= grdFieldMap->RowCount() && grdFieldMap->Cell(ColInclude, row) != "0" &&
         grdFieldMap->Cell(ColDateFormat, row).empty();
}

// at() is reached only for rows in FOpenOrderRows: ShowDateOrderNotice iterates that map, and
// CheckPage checks DateOrderOpen first.
std::string TSetTableDlg::DateOrderText(int row) const {
  return "Choose the Date Format of \"" + grdFieldMap->Cell(ColSource, row) +
         "\": the order of day and month in its dates (such as " + FOpenOrderRows.at(row) +
         ") cannot be told from them.";
}

void TSetTableDlg::ShowDateOrderNotice() {
  std::string text;
  // One line per row that is still open; listed rows already closed by the user are skipped.
  for (const auto& [row, sample] : FOpenOrderRows) {
    if (!DateOrderOpen(row)) continue;
    if (!text.empty()) text += "\n";
    text += DateOrderText(row);
  }
  lblDateOrder->setText(Q(text));
  lblDateOrder->setVisible(!text.empty());
}

void TSetTableDlg::LoadTypeChanged() {
  std::string type = S(cbbLoadType->currentText());
  bool keyed = type == "Update" || type == "Upsert";
  lblUpdateKey->setVisible(keyed);
  cbbUpdateKey->setVisible(keyed);
  // Through RunHandler, since the proposal queries the database.
  if (keyed) RunHandler([this] { ProposeUpdateKey(); });
}

void TSetTableDlg::SaveToChanged() {
  bool sqlFile = rbSqlFile->isChecked();
  lblSqlFile->setEnabled(sqlFile);
  edtSqlFile->setEnabled(sqlFile);
  cbbEncoding->setEnabled(sqlFile);
  lblEncoding->setEnabled(sqlFile);
}

void TSetTableDlg::RefreshTables() {
  // The table's text is kept across the reload. If the table is gone, nothing is selected and the
  // grid keeps its old map.
  std::string table = S(cbbDestTable->currentText());
  LoadTables();
  int index = cbbDestTable->findText(Q(table));
  if (index < 0) return;
  {
    QSignalBlocker block(cbbDestTable);
    cbbDestTable->setCurrentIndex(index);
  }
  TableChosen();
}

void TSetTableDlg::CreateNewTable() {
  if (!FSource) return;
  // The creator gets the shown schema, the source options and the session's decimal separator. On
  // success, the new table is found again ignoring case and chosen.
  TDestTableCreator creator(DestDBObjectFactory());
  creator.SchemaName = cbbDestSchema->isHidden() ? std::string() : S(cbbDestSchema->currentText());
  creator.SetSourceOptions(FSource);
  if (TConvertMiscOptions* misc = Session ? Session->MiscOptions() : nullptr)
    creator.DecimalSeparator = misc->DecimalSeparator;
  if (!creator.Execute()) return;
  LoadTables();
  int index = cbbDestTable->findText(Q(Trim(creator.GetTableName())), Qt::MatchFixedString);
  if (index < 0) return;
  {
    QSignalBlocker block(cbbDestTable);
    cbbDestTable->setCurrentIndex(index);
  }
  TableChosen();
}

// The map is rebuilt from scratch. Each ticked, non-missing row adds its column (r-1) and its dest
// item in the same order, so the kth selected column pairs with the kth dest item.
void TSetTableDlg::SaveToSession() {
  FDest->SchemaOptions.DestSchema = cbbDestSchema->isHidden() ? std::string() : S(cbbDestSchema->currentText());
  FDest->TableOptions.Schema = FDest->SchemaOptions.DestSchema;
  FDest->TableOptions.DestTable = S(cbbDestTable->currentText());
  FDest->TableOptions.LoadType = S(cbbLoadType->currentText());
  FDest->TableOptions.UpdateKey = S(cbbUpdateKey->currentText());
  FDest->TableOptions.SaveTo = SaveToText();
  FDest->TableOptions.SaveToSqlFile = edtSqlFile->FileName();
  FDest->TableOptions.SqlToSqlEncoding = S(cbbEncoding->currentText());
  FSource->MapColumns = true;
  FSource->ClearSelectedColumns();
  FDest->ClearDestItems();
  for (int r = 1; r <= grdFieldMap->RowCount(); ++r) {
    if (grdFieldMap->Cell(ColInclude, r) != "1" || FMissingRows.count(r)) continue;
    FSource->AddSelectedColumn(r - 1, grdFieldMap->Cell(ColSource, r));
    FDest->AddDestItem(TDestItemInfo{grdFieldMap->Cell(ColField, r), grdFieldMap->Cell(ColDateFormat, r),
                                     grdFieldMap->Cell(ColNullIf, r), false});
  }
  FDest->AfterLoad();
}

// A positive row is selected before the control gets focus.
void TSetTableDlg::Fail(const std::string& message, QWidget* control, int row) {
  Prompter().ShowMessage(message);
  if (row > 0) grdFieldMap->SelectRow(row);
  FocusIfPossible(control);
}

bool TSetTableDlg::CheckPage() {
  // Fail returns nothing, so the comma operator makes each of these returns yield false.
  if (Trim(S(cbbDestTable->currentText())).empty()) return Fail("select table name", cbbDestTable), false;
  std::string loadType = Trim(S(cbbLoadType->currentText()));
  if (loadType.empty()) return Fail("select load type", cbbLoadType), false;
  if ((loadType == "Update" || loadType == "Upsert") && S(cbbUpdateKey->currentText()).empty())
    return Fail("Select the update key: pick the column that finds each row in the \"Update Key\" list.", cbbUpdateKey),
           false;
  if (rbSqlFile->isChecked() && edtSqlFile->FileName().empty()) return Fail("enter SQL file name", edtSqlFile), false;
  // A missing row still ticked is refused with the reason stored for it.
  for (const auto& [row, why] : FMissingRows)
    if (grdFieldMap->Cell(ColInclude, row) != "0") return Fail(why, grdFieldMap, row), false;
  std::vector<int> rows;
  for (int r = 1; r <= grdFieldMap->RowCount(); ++r) {
    if (grdFieldMap->Cell(ColInclude, r) == "0") continue;
    if (grdFieldMap->Cell(ColField, r).empty())
      return Fail("please config field #" + IntToStr(r), grdFieldMap, r), false;
    rows.push_back(r);
  }
  if (rows.empty())
    return Fail("No column goes to the table: tick Include on the rows to load and pick a Table Field for each.",
                grdFieldMap),
           false;
  // The first pair found always has a before b. For example, rows 2 and 5 both set to "id" report
  // "field #5 ... field #2" and select row 5.
  for (int a : rows)
    for (int b : rows)
      if (a != b && grdFieldMap->Cell(ColField, a) == grdFieldMap->Cell(ColField, b))
        return Fail("field #" + IntToStr(b) + " should not same as field #" + IntToStr(a) + " please change it.",
                    grdFieldMap, b),
               false;
  // A format the target would read otherwise loads nothing right.
  for (int row : rows)
    if (const std::string why = DateFormatRefusal(*FDest, grdFieldMap->Cell(ColField, row),
                                                  grdFieldMap->Cell(ColDateFormat, row));
        !why.empty())
      return Fail(why, grdFieldMap, row), false;
  // Without the order every row's date would be refused by the load.
  for (int row : rows)
    if (DateOrderOpen(row))
      return Fail(DateOrderText(row) + " Without it no row can be loaded; untick the row to load without the column.",
                  grdFieldMap, row),
             false;
  // The two questions come last, so they are asked only of a page that passed every refusal above.
  return MayLeaveOutMappedRows() && MaySaveToSqlFile();
}

// A column given a Table Field but not ticked would be left out without a
// word: the user says whether that is meant.
bool TSetTableDlg::MayLeaveOutMappedRows() {
  std::string rows;
  int first = 0;
  for (int r = 1; r <= grdFieldMap->RowCount(); ++r) {
    // Counted rows are unticked, have a field and are not missing rows; the first one is selected
    // if the user goes back.
    if (grdFieldMap->Cell(ColInclude, r) != "0" || grdFieldMap->Cell(ColField, r).empty() || FMissingRows.count(r))
      continue;
    if (!first) first = r;
    rows += std::string(rows.empty() ? "" : ", ") + "\"" + grdFieldMap->Cell(ColSource, r) + "\" to \"" +
            grdFieldMap->Cell(ColField, r) + "\"";
  }
  if (!first) return true;
  if (Prompter().ConfirmDestructive("Include is not ticked on rows that have a Table Field (" + rows +
                                    "): their columns are not loaded. OK loads without them; Cancel goes back to "
                                    "tick Include."))
    return true;
  grdFieldMap->SelectRow(first);
  FocusIfPossible(grdFieldMap);
  return false;
}

// A file named for the script that is there and is no SQL script is
// replaced only when the user says so (asked last, of an otherwise right page).
bool TSetTableDlg::MaySaveToSqlFile() {
  if (!rbSqlFile->isChecked()) return true;
  std::string typed = edtSqlFile->FileName();
  // The typed name is passed through ExpandDateTimeTemplate. The last argument is true when the
  // typed name equals the edit's ConfirmedName.
  if (MayWriteFile(ExpandDateTimeTemplate(typed), TOutputFileKind::SqlScript, typed == edtSqlFile->ConfirmedName()))
    return true;
  FocusIfPossible(edtSqlFile);
  return false;
}

void TSetTableDlg::NextClick() {
  // The page moves on only after CheckPage passes, so every refusal and question above comes
  // before Next.
  if (CheckPage()) Next();
}
