/*
 * Shows a table design for creating a new table, or read-only once SetViewOnly is called. The
 * design panel holds the schema, table name, a field type mode and grids of columns and indexes,
 * and the SQL panel replaces it when the view switches. FillColumns (a name=type list) and
 * LoadTableInfo (a description) both add column rows through AddColumnRow, so names are normalized
 * and made unique. OK commits cell edits, checks the grids and turns them into a TTableInfo for
 * the table creator and the execute form. It closes only when the form reports the table created,
 * which is what Run returns.
 */
#include "ui/CreateTableDlg.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/SysUtils.h"
#include "db/DBDictionary.h"
#include "db/DataStructUtil.h"
#include "db/TableCreator.h"
#include "db/TableInfo.h"
#include "ui/FormHelpers.h"
#include "ui/Prompter.h"
#include "ui/StringGrid.h"
#include "ui/TableCreateExecuteForm.h"
#include "ui/WizardDlg.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

QToolButton* NewGridButton(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  button->setToolTip(hint);
  return button;
}

QComboBox* NewDropDown(QWidget* parent, const char* name) {
  auto* combo = new TFitComboBox(parent);
  combo->setObjectName(name);
  return combo;
}

// A page of the table's grids: its insert and delete buttons above the grid.
QWidget* NewGridPage(QWidget* parent, const char* name, TStringGrid* grid, QToolButton* insert, QToolButton* remove) {
  auto* page = new QWidget(parent);
  page->setObjectName(name);
  grid->setParent(page);
  insert->setParent(page);
  remove->setParent(page);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(insert);
  buttons->addWidget(remove);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addLayout(buttons);
  layout->addWidget(grid, 1);
  return page;
}

// Any value TableInfoFlag accepts becomes "1" and any other becomes "0"; these are the only two
// texts the grid's check columns hold.
std::string Flag(const std::string& value) { return TableInfoFlag(value) ? "1" : "0"; }
}  // namespace

TCreateTableDlg::TCreateTableDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("CreateTableDlg");
  setWindowTitle("Create Table");
  setModal(true);

  pnlDesign = new QWidget(this);
  pnlDesign->setObjectName("pnlDesign");
  auto* top = new QGridLayout;
  lblSchema = NewPlainLabel(pnlDesign, "lblSchema", "Schema");
  cbbSchema = NewDropDown(pnlDesign, "cbbSchema");
  lblTableName = NewPlainLabel(pnlDesign, "lblTableName", "Table Name");
  edtTableName = new QLineEdit(pnlDesign);
  edtTableName->setObjectName("edtTableName");
  lblFieldType = NewPlainLabel(pnlDesign, "lblFieldType", "Field Type ");
  cbbFieldTypeMode = NewDropDown(pnlDesign, "cbbFieldTypeMode");
  top->addWidget(lblSchema, 0, 0);
  top->addWidget(cbbSchema, 0, 1);
  top->addWidget(lblTableName, 0, 2);
  top->addWidget(edtTableName, 0, 3);
  top->addWidget(lblFieldType, 1, 0);
  top->addWidget(cbbFieldTypeMode, 1, 1);
  top->setColumnStretch(1, 1);
  top->setColumnStretch(3, 2);

  grdColumns = new TStringGrid;
  grdColumns->setObjectName("grdColumns");
  grdColumns->SetColumns({{"Field Name", TGridColumnKind::Text, 150},
                          {"Data Type", TGridColumnKind::PickList, 140},
                          {"Default", TGridColumnKind::Text, 80},
                          {"Not Null", TGridColumnKind::Check, 60},
                          {"Primary Key", TGridColumnKind::Check, 75},
                          {"Auto Increament", TGridColumnKind::Check, 100}});
  grdIndexes = new TStringGrid;
  grdIndexes->setObjectName("grdIndexes");
  grdIndexes->SetColumns({{"Index Name", TGridColumnKind::Text, 160},
                          {"Columns", TGridColumnKind::Text, 220},
                          {"Index Type", TGridColumnKind::PickList, 110}});
  // GridsToTableInfo writes any text other than UNIQUE as NON_UNIQUE, so these two are the only
  // kinds a description receives.
  grdIndexes->SetPickList(ColIndexType, {"UNIQUE", "NON_UNIQUE"});
  // Moving by keys goes from cell to cell; typing, F2, Enter or a double
  // click opens a cell's editor.
  for (TStringGrid* grid : {grdColumns, grdIndexes})
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  // Like the grids, the buttons get no parent here; NewGridPage reparents each grid and its two
  // buttons onto their tab page.
  btnInsertColumn = NewGridButton(nullptr, "btnInsertColumn", "+", "Insert Column");
  btnDeleteColumn = NewGridButton(nullptr, "btnDeleteColumn", "\u2212", "Delete Column");
  btnInsertIndex = NewGridButton(nullptr, "btnInsertIndex", "+", "Insert Column");
  btnDeleteIndex = NewGridButton(nullptr, "btnDeleteIndex", "\u2212", "Delete Column");
  pcTable = new QTabWidget(pnlDesign);
  pcTable->setObjectName("pcTable");
  tsColumns = NewGridPage(pcTable, "tsColumns", grdColumns, btnInsertColumn, btnDeleteColumn);
  tsIndexes = NewGridPage(pcTable, "tsIndexes", grdIndexes, btnInsertIndex, btnDeleteIndex);
  pcTable->addTab(tsColumns, "Columns");
  pcTable->addTab(tsIndexes, "Indexes");
  lblTypeNotes = NewPlainLabel(pnlDesign, "lblTypeNotes", "");
  lblTypeNotes->setWordWrap(true);
  lblTypeNotes->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Hidden until SetTypeNotes receives at least one note.
  lblTypeNotes->hide();
  auto* design = new QVBoxLayout(pnlDesign);
  design->setContentsMargins(0, 0, 0, 0);
  design->addLayout(top);
  design->addWidget(lblTypeNotes);
  design->addWidget(pcTable, 1);

  pnlSql = new QWidget(this);
  pnlSql->setObjectName("pnlSql");
  synSql = NewTableSqlEditor(pnlSql, "synSql", true);
  auto* sql = new QVBoxLayout(pnlSql);
  sql->setContentsMargins(0, 0, 0, 0);
  sql->addWidget(synSql);
  // The SQL panel starts hidden and ChangeView swaps it with the design panel. Both take the same
  // stretch, so whichever is shown fills the space.
  pnlSql->hide();

  cbbChangeView = NewDropDown(this, "cbbChangeView");
  cbbChangeView->addItems({"View Form", "View SQL"});
  // Index 0 is the form and index 1 the SQL; ChangeView treats every index except 1 as the form.
  cbbChangeView->setCurrentIndex(0);
  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  // Cancel never becomes the Enter button, even when it has focus, so Enter means OK.
  CancelBtn->setAutoDefault(false);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(cbbChangeView);
  bottom->addStretch(1);
  bottom->addWidget(OKBtn);
  bottom->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pnlDesign, 1);
  layout->addWidget(pnlSql, 1);
  layout->addLayout(bottom);
  setFixedSize(680, 460);

  // The execute form is a child of this dialog and receives the same table creator in
  // SetTableCreator.
  ExecuteForm = new TTableCreateExecuteForm(this);

  // This also fires when SetTableCreator or FillColumns change the index; SetTableCreator blocks
  // it while the list is rebuilt.
  connect(cbbFieldTypeMode, &QComboBox::currentIndexChanged, this, [this] { FieldTypeModeChanged(); });
  connect(cbbChangeView, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { ChangeView(); }); });
  connect(btnInsertColumn, &QToolButton::clicked, this, [this] { InsertRow(grdColumns); });
  connect(btnDeleteColumn, &QToolButton::clicked, this, [this] { DeleteRow(grdColumns); });
  connect(btnInsertIndex, &QToolButton::clicked, this, [this] { InsertRow(grdIndexes); });
  connect(btnDeleteIndex, &QToolButton::clicked, this, [this] { DeleteRow(grdIndexes); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { RunHandler([this] { OKClick(); }); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelClick(); });
}

TCreateTableDlg::~TCreateTableDlg() = default;

// A null creator is still passed to the execute form, but the grid's type list, hidden columns and
// mode list stay as they were.
void TCreateTableDlg::SetTableCreator(TTableCreator* creator) {
  TableCreator = creator;
  ExecuteForm->SetTableCreator(creator);
  if (!creator) return;
  grdColumns->SetPickList(ColDataType, creator->GetFieldTypeNames());
  // Columns for features the creator lacks are hidden, not removed, so GridsToTableInfo still
  // writes their "0" and empty values.
  grdColumns->SetColHidden(ColAutoIncrement, !creator->SupportsAutoIncrement());
  grdColumns->SetColHidden(ColDefault, !creator->SupportsDefault());
  grdColumns->SetColHidden(ColNotNull, !creator->SupportsNotNull());
  pcTable->setTabVisible(pcTable->indexOf(tsIndexes), creator->SupportsIndexes());
  // Without the blocker, rebuilding the list would run FieldTypeModeChanged on the grid for each
  // index change.
  QSignalBlocker block(cbbFieldTypeMode);
  cbbFieldTypeMode->clear();
  // AutoDetect is always first, so index 0 means each row keeps its detected type.
  cbbFieldTypeMode->addItem(AutoDetect);
  for (const auto& mode : creator->GetFieldTypeModes()) cbbFieldTypeMode->addItem(Q(mode));
  cbbFieldTypeMode->setCurrentIndex(0);
}

void TCreateTableDlg::SetDictionary(TDBDictionary* dictionary) {
  // Without a dictionary or schema support, the schema controls are hidden and the list keeps its
  // old items. GridsToTableInfo then takes whatever schema text the list still shows.
  bool schemas = dictionary && dictionary->SupportsSchemas();
  lblSchema->setVisible(schemas);
  cbbSchema->setVisible(schemas);
  if (!schemas) return;
  cbbSchema->clear();
  for (const auto& schema : dictionary->GetSchemas()) cbbSchema->addItem(Q(schema));
  // The dictionary's own Schema wins, and the connection's current schema is used only when Schema
  // is empty. A name not in the list gives index -1, which leaves no selection and an empty schema
  // text.
  std::string schema = dictionary->Schema.empty() ? dictionary->GetCurrentSchema() : dictionary->Schema;
  cbbSchema->setCurrentIndex(cbbSchema->findText(Q(schema)));
}

void TCreateTableDlg::SetSchemaName(const std::string& name) {
  int index = cbbSchema->findText(Q(name));
  // An unknown name keeps the schema already selected, such as the one SetDictionary chose.
  if (index >= 0) cbbSchema->setCurrentIndex(index);
}

void TCreateTableDlg::SetTableName(const std::string& name) {
  edtTableName->setText(Q(TableCreator ? TableCreator->NormalizeTableName(name) : name));
}

std::string TCreateTableDlg::GetTableName() const { return S(edtTableName->text()); }

void TCreateTableDlg::AddColumnRow(const std::string& name, const std::string& type) {
  // Requires a table creator. The normalized name is compared with the raw text of every existing
  // row and passed through MakeUniqueName until it matches none, bounded by the creator's maximum
  // field name length.
  std::string unique = TableCreator->NormalizeFieldName(name);
  TStringList names;
  for (int r = 1; r <= grdColumns->RowCount(); ++r) names.Add(grdColumns->Cell(ColFieldName, r));
  while (names.Contains(unique)) unique = MakeUniqueName(unique, TableCreator->GetMaxFieldNameLength(), 4);
  // The row is appended after the last one. Its three check cells start as "0", so
  // GridsToTableInfo never sees an empty flag.
  int row = grdColumns->RowCount() + 1;
  grdColumns->SetRowCount(row);
  grdColumns->SetCell(ColFieldName, row, unique);
  grdColumns->SetCell(ColDataType, row, type.empty() ? TableCreator->GetDefaultFieldType() : type);
  grdColumns->SetCell(ColDefault, row, "");
  for (int c : {ColNotNull, ColPrimaryKey, ColAutoIncrement}) grdColumns->SetCell(c, row, "0");
}

void TCreateTableDlg::FillColumns() {
  grdColumns->SetRowCount(0);
  grdIndexes->SetRowCount(0);
  DetectedTypes.Clear();
  // With no list set, the grids are left empty. Each entry goes through AddColumnRow, and the
  // row's final name and type (after normalizing, making unique or defaulting an empty type) are
  // remembered in DetectedTypes for the AutoDetect mode.
  if (FieldTypes) {
    for (int i = 0; i < FieldTypes->Count(); ++i) {
      AddColumnRow(FieldTypes->Names(i), FieldTypes->ValueFromIndex(i));
      int row = grdColumns->RowCount();
      DetectedTypes.Add(grdColumns->Cell(ColFieldName, row) + "=" + grdColumns->Cell(ColDataType, row));
    }
  }
  // Switching back to AutoDetect restores the types just remembered. If AutoDetect is already
  // selected, no signal fires, and the grid already holds those types.
  cbbFieldTypeMode->setCurrentIndex(cbbFieldTypeMode->findText(AutoDetect));
  pcTable->setCurrentWidget(tsColumns);
}

void TCreateTableDlg::SetTypeNotes(const std::vector<std::string>& notes) {
  lblTypeNotes->setText(Q(JoinStrings(notes, "\n")));
  lblTypeNotes->setVisible(!notes.empty());
}

void TCreateTableDlg::LoadTableInfo(const TTableInfo& info) {
  SetSchemaName(info.SchemaName);
  SetTableName(info.TableName);
  // The title includes the table name only when SetViewOnly ran before this call.
  if (ViewOnly) setWindowTitle(Q("Table Structure - " + GetTableName()));
  grdColumns->SetRowCount(0);
  grdIndexes->SetRowCount(0);
  // DetectedTypes is not refilled here, so AutoDetect restores only types remembered by an earlier
  // FillColumns.
  for (const auto& field : info.FieldNames) {
    AddColumnRow(field, info.FieldTypes.Values(field));
    int row = grdColumns->RowCount();
    grdColumns->SetCell(ColDefault, row, info.DefaultValues.Values(field));
    // The grid's check boxes hold "1"/"0"; the description may say "-1".
    grdColumns->SetCell(ColNotNull, row, Flag(info.NotNulls.Values(field)));
    grdColumns->SetCell(ColPrimaryKey, row, Flag(info.PrimaryKeys.Values(field)));
    grdColumns->SetCell(ColAutoIncrement, row, Flag(info.AutoIncrements.Values(field)));
  }
  for (int i = 0; i < info.IndexColumns.Count(); ++i) {
    std::string name = info.IndexColumns.Names(i);
    int row = grdIndexes->RowCount() + 1;
    grdIndexes->SetRowCount(row);
    grdIndexes->SetCell(ColIndexName, row, name);
    // Index names are kept as given while their column lists are normalized; the kind is looked up
    // by the index name.
    grdIndexes->SetCell(ColIndexColumns, row, TableCreator->NormalizeName(info.IndexColumns.ValueFromIndex(i)));
    grdIndexes->SetCell(ColIndexType, row, info.IndexKinds.Values(name));
  }
}

void TCreateTableDlg::SetViewOnly() {
  ViewOnly = true;
  setWindowTitle("Table Structure");
  cbbSchema->setEnabled(false);
  // The name is what the window shows, readable as any other text.
  edtTableName->setReadOnly(true);
  cbbFieldTypeMode->setEnabled(false);
  // Cancel is hidden too; OK then just accepts, and Run returns false.
  for (QWidget* w : std::initializer_list<QWidget*>{btnInsertColumn, btnDeleteColumn, btnInsertIndex, btnDeleteIndex,
                                                    CancelBtn})
    w->hide();
  grdColumns->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdIndexes->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TCreateTableDlg::ShowDesign() {
  cbbChangeView->setCurrentIndex(0);
  pnlSql->hide();
  pnlDesign->show();
}

bool TCreateTableDlg::Run() {
  FCreated = false;
  // exec blocks in the dialog's modal loop. FCreated is set only by ExecuteDesign, when the
  // execute form reports the table created.
  exec();
  return FCreated;
}

void TCreateTableDlg::FieldTypeModeChanged() {
  std::string mode = S(cbbFieldTypeMode->currentText());
  // An empty text, as while the list is cleared, changes nothing.
  if (mode.empty()) return;
  for (int r = 1; r <= grdColumns->RowCount(); ++r) {
    if (mode != AutoDetect) {
      // A chosen mode is written as every row's data type, including rows added by hand.
      grdColumns->SetCell(ColDataType, r, mode);
      continue;
    }
    // A row added since the fill has no remembered type: it keeps its own.
    int remembered = DetectedTypes.IndexOfName(grdColumns->Cell(ColFieldName, r));
    // The lookup is by the current field name, so a row renamed since the fill also keeps its
    // type.
    if (remembered >= 0) grdColumns->SetCell(ColDataType, r, DetectedTypes.ValueFromIndex(remembered));
  }
}

void TCreateTableDlg::ChangeView() {
  if (cbbChangeView->currentIndex() != 1) {
    ShowDesign();
    return;
  }
  pnlDesign->hide();
  pnlSql->show();
  // The SQL is built from the grids without CheckInput, so it can show an incomplete design.
  // FTableInfo is kept as a member because the creator is given only its raw pointer; each view
  // switch or execute replaces it.
  FTableInfo = GridsToTableInfo();
  TableCreator->SetTableInfo(FTableInfo.get());
  TableCreator->BuildSql();
  synSql->setPlainText(Q(TableCreator->GetSqlText()));
}

void TCreateTableDlg::InsertRow(TStringGrid* grid) {
  // CurrentRow is 1-based, with 0 for no row. Inserting at that 0-based position puts the new row
  // just below the current one, at 1-based row + 1. For example, with current row 3 of 5 the
  // insert is at Qt index 3, which becomes row 4.
  int row = std::min(grid->CurrentRow(), grid->RowCount());
  // With rows present but nothing current, the row goes at the end; with an empty grid it goes
  // first.
  if (row == 0 && grid->RowCount() > 0 && grid->currentRow() < 0) row = grid->RowCount();
  grid->insertRow(row);
  // Syncs RowCount with Qt's count after inserting.
  grid->SetRowCount(grid->rowCount());
  if (grid == grdColumns)
    for (int c : {ColNotNull, ColPrimaryKey, ColAutoIncrement}) grid->SetCell(c, row + 1, "0");
  grid->SelectRow(row + 1);
}

void TCreateTableDlg::DeleteRow(TStringGrid* grid) {
  if (grid->RowCount() == 0) return;
  int row = std::min(grid->CurrentRow(), grid->RowCount());
  // With no current row, nothing is deleted and the user is asked to select one.
  if (row == 0) {
    Prompter().ShowMessage(grid == grdColumns ? "Please select the COLUMN you want to delete."
                                              : "Please select the INDEX you want to delete.");
    return;
  }
  grid->removeRow(row - 1);
  grid->SetRowCount(grid->rowCount());
}

std::unique_ptr<TTableInfo> TCreateTableDlg::GridsToTableInfo() const {
  // Text cells are trimmed and check cells are copied as "1" or "0". Each grid row adds one
  // name=value entry to each list, keyed by the trimmed field name.
  auto info = std::make_unique<TTableInfo>(S(cbbSchema->currentText()), Trim(GetTableName()));
  for (int r = 1; r <= grdColumns->RowCount(); ++r) {
    std::string name = Trim(grdColumns->Cell(ColFieldName, r));
    info->FieldNames.Add(name);
    info->FieldTypes.Add(name + "=" + Trim(grdColumns->Cell(ColDataType, r)));
    info->NotNulls.Add(name + "=" + grdColumns->Cell(ColNotNull, r));
    info->PrimaryKeys.Add(name + "=" + grdColumns->Cell(ColPrimaryKey, r));
    info->AutoIncrements.Add(name + "=" + grdColumns->Cell(ColAutoIncrement, r));
    info->DefaultValues.Add(name + "=" + Trim(grdColumns->Cell(ColDefault, r)));
  }
  for (int r = 1; r <= grdIndexes->RowCount(); ++r) {
    std::string name = Trim(grdIndexes->Cell(ColIndexName, r));
    info->IndexColumns.Add(name + "=" + Trim(grdIndexes->Cell(ColIndexColumns, r)));
    info->IndexKinds.Add(name + "=" + (Trim(grdIndexes->Cell(ColIndexType, r)) == "UNIQUE" ? "UNIQUE" : "NON_UNIQUE"));
  }
  return info;
}

// Shows the message, opens the given tab, selects the offending row of a grid and focuses the
// control. It always returns false, so checks can return it directly.
bool TCreateTableDlg::Fail(const std::string& message, QWidget* page, QWidget* focus, int row) {
  Prompter().ShowMessage(message);
  if (page) pcTable->setCurrentWidget(page);
  if (auto* grid = dynamic_cast<TStringGrid*>(focus); grid && row > 0) grid->SelectRow(row);
  FocusIfPossible(focus);
  return false;
}

// Checks stop at the first failure, in this order: table name, then each column row, then each
// index row. Duplicates are found against earlier rows, so with the same name in rows 2 and 5 the
// message names row 2 and row 5, and row 5 is selected.
bool TCreateTableDlg::CheckInput() {
  std::string table = Trim(GetTableName());
  if (table.empty()) return Fail("Please input Table Name", nullptr, edtTableName);
  if (std::string message = TableCreator->CheckTableName(table); !message.empty())
    return Fail(message, nullptr, edtTableName);
  if (grdColumns->RowCount() == 0) return Fail("No Field, Please add", tsColumns, grdColumns);
  for (int r = 1; r <= grdColumns->RowCount(); ++r) {
    std::string row = IntToStr(r);
    std::string name = Trim(grdColumns->Cell(ColFieldName, r));
    std::string type = Trim(grdColumns->Cell(ColDataType, r));
    auto fail = [&](const std::string& message) { return Fail(message, tsColumns, grdColumns, r); };
    if (name.empty()) return fail("Please input Field Name, Row: " + row);
    if (std::string message = TableCreator->CheckFieldName(name); !message.empty())
      return fail(message + " Row: " + row);
    if (type.empty()) return fail("Please select Data Type, Row: " + row);
    // A LOB type named by the creator cannot be part of the primary key.
    if (TableCreator->GetLobTypeNames().Contains(type) && grdColumns->Cell(ColPrimaryKey, r) == "1")
      return fail("can not set primary key to data type " + type);
    for (int earlier = 1; earlier < r; ++earlier)
      if (Trim(grdColumns->Cell(ColFieldName, earlier)) == name)
        return fail("Duplicate column name \"" + name + "\" at row " + IntToStr(earlier) + " and row " + row);
  }
  for (int r = 1; r <= grdIndexes->RowCount(); ++r) {
    std::string row = IntToStr(r);
    std::string name = Trim(grdIndexes->Cell(ColIndexName, r));
    auto fail = [&](const std::string& message) { return Fail(message, tsIndexes, grdIndexes, r); };
    if (name.empty()) return fail("Please input Index Name, Row: " + row);
    if (std::string message = TableCreator->CheckIndexName(name); !message.empty())
      return fail(message + " Row: " + row);
    if (Trim(grdIndexes->Cell(ColIndexColumns, r)).empty()) return fail("Please input Columns, Row: " + row);
    for (int earlier = 1; earlier < r; ++earlier)
      if (Trim(grdIndexes->Cell(ColIndexName, earlier)) == name)
        return fail("Duplicate index name \"" + name + "\" at row " + IntToStr(earlier) + " and row " + row);
  }
  return true;
}

void TCreateTableDlg::ExecuteDesign() {
  FTableInfo = GridsToTableInfo();
  TableCreator->SetTableInfo(FTableInfo.get());
  // The execute form's result decides the outcome. "created" marks success and "failed" is
  // reported; any other result shows nothing and leaves the dialog open.
  std::string result = ExecuteForm->Run();
  std::string table = Trim(GetTableName());
  if (result == "created") {
    FCreated = true;
    Prompter().ShowMessage("Table " + table + " created.");
  } else if (result == "failed") {
    Prompter().ShowMessage("Table " + table + " create failed.");
  }
}

void TCreateTableDlg::OKClick() {
  // Commits any open cell editor first, so the text being typed is what gets checked and created.
  CommitGridEdits(this);
  if (ViewOnly) {
    accept();
    return;
  }
  FCreated = false;
  // A failed check, or a table not created, keeps the dialog open for correction.
  if (!CheckInput()) return;
  ExecuteDesign();
  if (FCreated) accept();
}

void TCreateTableDlg::CancelClick() {
  // Cancel never counts as created, so Run returns false.
  FCreated = false;
  reject();
}
