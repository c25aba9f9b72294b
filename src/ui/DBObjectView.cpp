/*
 * Fills the database panel from a connected factory. Load takes the factory's dictionary and
 * connection, fills the schema combo, builds a root node with "Tables" and "Views" groups, makes
 * the pop-up menu items and reads the object names into the groups. The tree's selection decides
 * which menu items are enabled and is copied into the dictionary's Table; the chosen schema goes
 * into its Schema and into the logon. Menu actions and the double click run the create, drop,
 * structure and data steps, and each step that changes the database reads the tree again.
 * TDBObjectPanel lays out its own controls, builds a view on them and shows the selected object's
 * rows.
 */
#include "ui/DBObjectView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/SysUtils.h"
#include "db/DBDictionary.h"
#include "db/DBLogon.h"
#include "db/DBObjectFactory.h"
#include "db/DacSqlExecutor.h"
#include "db/TableCreator.h"
#include "db/TableInfo.h"
#include "ui/CreateTableDlg.h"
#include "ui/FormHelpers.h"
#include "ui/NewTableCreator.h"
#include "ui/Prompter.h"
#include "ui/ViewDataForm.h"
#include "ui/WizardDlg.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

const char* const TablesNode = "Tables";
const char* const ViewsNode = "Views";
// Indexes into Images, in the order in which DBObjectImages returns the icons and in which the
// constructor expects them.
enum { ImageRoot, ImageTables, ImageViews, ImageTable, ImageView };

// Sets the name, tool tip and status tip on a new action owned by parent; the caller connects its
// trigger.
QAction* NewMenuItem(QObject* parent, const char* name, const char* caption, const char* hint) {
  auto* action = new QAction(caption, parent);
  action->setObjectName(name);
  action->setToolTip(hint);
  action->setStatusTip(hint);
  return action;
}

// True only at the third level: root, then group, then object. A group has one ancestor and the
// root has none, so both give false, and so does null.
bool IsObjectNode(const QTreeWidgetItem* item) {
  return item && item->parent() && item->parent()->parent() && !item->parent()->parent()->parent();
}
}  // namespace

// Five icons in the order of the image enum: a drive for the root, a folder for Tables, a linked
// folder for Views, a file for a table and a linked file for a view.
std::vector<QIcon> DBObjectImages() {
  QStyle* style = QApplication::style();
  return {style->standardIcon(QStyle::SP_DriveNetIcon), style->standardIcon(QStyle::SP_DirIcon),
          style->standardIcon(QStyle::SP_DirLinkIcon), style->standardIcon(QStyle::SP_FileIcon),
          style->standardIcon(QStyle::SP_FileLinkIcon)};
}

TDBObjectView::TDBObjectView(QTreeWidget* tree, QLabel* schemaLabel, QComboBox* schemaCombo, std::vector<QIcon> images,
                             QMenu* popupMenu, QObject* parent)
    : QObject(parent),
      TreeView(tree),
      SchemaLabel(schemaLabel),
      SchemaCombo(schemaCombo),
      Images(std::move(images)),
      PopupMenu(popupMenu),
      SqlExecutor(std::make_unique<TDacSqlExecutor>()),
      TableDialog(std::make_unique<TCreateTableDlg>()) {
  // Pads or cuts the list to exactly five, so Images[ImageView] and the other enum indexes are
  // never out of range; any icon added here is a null icon.
  Images.resize(ImageView + 1);
  TableDialog->SetViewOnly();
}

TDBObjectView::~TDBObjectView() = default;

void TDBObjectView::Load(TDBObjectFactory* factory) {
  // Kept for later actions: the dictionary gives the names and the SQL text, and the factory's
  // connection runs the drop statements.
  DBObjectFactory = factory;
  Dictionary = factory->GetDictionary();
  SqlExecutor->SetConnection(factory->GetConnection());
  // Signals are connected on the first Load only, so a second logon does not make each handler run
  // twice.
  if (!FHooked) {
    connect(SchemaCombo, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { SchemaChanged(); }); });
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] { RunHandler([this] { ViewTableData(); }); });
    TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu->popup(TreeView->viewport()->mapToGlobal(at)); });
    FHooked = true;
  }
  // Order matters: Refresh reads the chosen schema and needs the root that BuildTree makes, and
  // EnableMenu needs the actions that CreateMenu makes.
  FillSchemas();
  BuildTree();
  Refresh();
  EnableMenu(true);
  // EnableMenu turned every item on; this turns off the items the current node does not allow.
  SelectionChanged();
}

// False before any Load, so with no dictionary the structure items stay off.
bool TDBObjectView::ShowsStructure() const { return Dictionary && Dictionary->GetProviderName() != "ODBC"; }

void TDBObjectView::Clear() {
  {
    // Blocked so that emptying the combo does not reach SchemaChanged, which would write to the
    // logon and read the tree again.
    QSignalBlocker block(SchemaCombo);
    SchemaCombo->clear();
  }
  TreeView->clear();
  // Before the first Load there are no menu actions to disable.
  if (mniRefresh) EnableMenu(false);
}

std::string TDBObjectView::GetSchemaName() const { return S(SchemaCombo->currentText()); }

std::string TDBObjectView::GetSelectedObjectName() const {
  QTreeWidgetItem* item = TreeView->currentItem();
  return IsObjectNode(item) ? S(item->text(0)) : std::string();
}

std::string TDBObjectView::GetSelectedTableName() const {
  QTreeWidgetItem* item = TreeView->currentItem();
  // Only an object under "Tables" counts; one under "Views" gives "".
  return IsObjectNode(item) && item->parent()->text(0) == TablesNode ? S(item->text(0)) : std::string();
}

void TDBObjectView::FillSchemas() {
  // Signals stay blocked while filling, so neither the added items nor the chosen index trigger
  // SchemaChanged.
  QSignalBlocker block(SchemaCombo);
  SchemaCombo->clear();
  bool schemas = Dictionary->SupportsSchemas();
  SchemaLabel->setVisible(schemas);
  SchemaCombo->setVisible(schemas);
  // Without schema support both controls are hidden and the combo stays empty, so GetSchemaName
  // gives "" and the dictionary's Schema keeps its old value.
  if (!schemas) return;
  for (const auto& schema : Dictionary->GetSchemas()) SchemaCombo->addItem(Q(schema));
  // If the current schema is not in the list, findText gives -1, the combo shows no item, and
  // Schema below becomes "".
  SchemaCombo->setCurrentIndex(SchemaCombo->findText(Q(Dictionary->GetCurrentSchema())));
  SchemaCombo->setEnabled(true);
  Dictionary->Schema = GetSchemaName();
}

void TDBObjectView::BuildTree() {
  TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  // CreateMenu returns at once after its first call, so the items are added to the pop-up only
  // once.
  CreateMenu();
  TreeView->clear();
  // The root's caption is the database name here; SchemaChanged later replaces it with the schema
  // name.
  auto* root = new QTreeWidgetItem(TreeView, {Q(Dictionary->GetDatabaseName())});
  root->setIcon(0, Images[ImageRoot]);
  for (auto [text, image] : {std::pair{TablesNode, ImageTables}, std::pair{ViewsNode, ImageViews}}) {
    auto* group = new QTreeWidgetItem(root, {text});
    group->setIcon(0, Images[image]);
    // The expand mark shows even while a group has no children yet.
    group->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  }
}

void TDBObjectView::CreateMenu() {
  // Once made, the actions stay for later logons; Clear only disables them.
  if (mniRefresh) return;
  // Each with a letter of its own, beside the owner's items ("Import From &1 ...", "... &N ...").
  mniRefresh = NewMenuItem(this, "mniRefresh", "&Refresh", "Refresh Object Tree");
  mniCreateTable = NewMenuItem(this, "mniCreateTable", "&Create Table", "Create New Table");
  mniDropTable = NewMenuItem(this, "mniDropTable", "&Drop Table", "Drop Table");
  mniViewTableStruct = NewMenuItem(this, "mniViewTableStruct", "View Table &Struct", "View Table Struct");
  mniViewTableData = NewMenuItem(this, "mniViewTableData", "&View Table Data", "View Table Data");
  // In front of the owner's own items, in this order.
  QAction* first = PopupMenu->actions().isEmpty() ? nullptr : PopupMenu->actions().first();
  // Each action goes before the same first action, so they keep this order ahead of the owner's
  // items; with an empty menu they are appended.
  for (QAction* item : {mniRefresh, mniCreateTable, mniDropTable, mniViewTableStruct, mniViewTableData})
    PopupMenu->insertAction(first, item);
  connect(mniRefresh, &QAction::triggered, this, [this] { RunHandler([this] { Refresh(); }); });
  connect(mniCreateTable, &QAction::triggered, this, [this] { RunHandler([this] { CreateTable(); }); });
  connect(mniDropTable, &QAction::triggered, this, [this] { RunHandler([this] { DropTable(); }); });
  connect(mniViewTableStruct, &QAction::triggered, this, [this] { RunHandler([this] { ViewTableStruct(); }); });
  connect(mniViewTableData, &QAction::triggered, this, [this] { RunHandler([this] { ViewTableData(); }); });
}

void TDBObjectView::EnableMenu(bool enabled) {
  for (QAction* item : {mniRefresh, mniCreateTable, mniDropTable, mniViewTableStruct, mniViewTableData})
    item->setEnabled(enabled);
}

QTreeWidgetItem* TDBObjectView::Root() const { return TreeView->topLevelItem(0); }

void TDBObjectView::Refresh() {
  QTreeWidgetItem* root = Root();
  // There is nothing to read before BuildTree or without a dictionary.
  if (!root || !Dictionary) return;
  TWaitCursor wait;
  std::string schema = GetSchemaName();
  for (auto [text, image] : {std::pair{TablesNode, ImageTable}, std::pair{ViewsNode, ImageView}}) {
    // Groups are found by caption, so a group missing from the root is skipped.
    QTreeWidgetItem* group = nullptr;
    for (int i = 0; i < root->childCount() && !group; ++i)
      if (root->child(i)->text(0) == text) group = root->child(i);
    if (!group) continue;
    // Read before anything is removed: a failing read leaves the group as it was.
    TStringList names = text == TablesNode ? Dictionary->GetTables(schema) : Dictionary->GetViews(schema);
    // takeChildren detaches the old nodes and qDeleteAll frees them.
    qDeleteAll(group->takeChildren());
    for (const auto& name : names) {
      auto* node = new QTreeWidgetItem(group, {Q(name)});
      node->setIcon(0, Images[image]);
    }
  }
  TreeView->expandAll();
  // The selected node may have been replaced, so the menu states and the dictionary's Table follow
  // the new current node.
  SelectionChanged();
  emit Refreshed();
}

void TDBObjectView::SchemaChanged() {
  std::string schema = GetSchemaName();
  if (QTreeWidgetItem* root = Root()) root->setText(0, Q(schema));
  // The chosen schema goes to the logon before the groups are read again for it.
  DBObjectFactory->GetLogon()->SetSchema(schema);
  Refresh();
  // The dictionary's Schema is set only after Refresh, which reads the schema from the combo
  // itself.
  Dictionary->Schema = schema;
}

void TDBObjectView::SelectionChanged() {
  std::string table = GetSelectedTableName();
  // Before the menu exists, or after Clear emptied the tree, the item states are left alone.
  if (mniDropTable && TreeView->topLevelItemCount() > 0) {
    // An ODBC source's tables are neither made, dropped nor shown here.
    mniCreateTable->setEnabled(ShowsStructure());
    mniDropTable->setEnabled(!table.empty() && ShowsStructure());
    mniViewTableStruct->setEnabled(!table.empty() && ShowsStructure());
    // A table or a view has data; the folders above them have none.
    mniViewTableData->setEnabled(!GetSelectedObjectName().empty());
  }
  // The dictionary's Table holds the selected table, or "" for a view or a folder.
  if (Dictionary) Dictionary->Table = table;
}

void TDBObjectView::CreateTable() {
  // The creator works on the view's factory; the tree is read again afterwards, whether or not a
  // table was made.
  TNewTableCreator creator;
  creator.DBObjectFactory = DBObjectFactory;
  creator.Execute();
  Refresh();
}

std::string TDBObjectView::SelectedTableOrSay() const {
  std::string table = GetSelectedTableName();
  if (table.empty()) Prompter().ShowMessage("Please select a table.");
  return table;
}

void TDBObjectView::DropTable() {
  std::string table = SelectedTableOrSay();
  if (table.empty()) return;
  if (!Prompter().ConfirmDestructive("Drop table " + table + "?")) return;
  // The dictionary writes the drop statement for the chosen schema, and the executor runs it on
  // the connection set in Load.
  SqlExecutor->Execute(Dictionary->GetDropTableSql(GetSchemaName(), table));
  Refresh();
}

void TDBObjectView::ViewTableStruct() {
  std::string table = SelectedTableOrSay();
  if (table.empty()) return;
  std::unique_ptr<TTableInfo> info = Dictionary->GetTableInfo(GetSchemaName(), table);
  // A creator is made on each call for the factory's database kind; a kind with no creator raises
  // an exception instead of showing the dialog.
  std::unique_ptr<TTableCreator> creator = TDBObjectFactory::NewTableCreator(DBObjectFactory->GetDBType());
  if (!creator) throw Exception("Can not show tables of a " + DBObjectFactory->GetDBType() + " database.");
  TableDialog->SetTableCreator(creator.get());
  TableDialog->SetDictionary(Dictionary);
  TableDialog->LoadTableInfo(*info);
  TableDialog->Run();
  TableDialog->ShowDesign();
  // The creator is freed when this method returns, so the dialog is unhooked from it first.
  TableDialog->SetTableCreator(nullptr);
}

void TDBObjectView::ViewTableData() {
  // Without a handler, the double click and the menu item do nothing.
  if (OnViewData) OnViewData();
}

TDBObjectPanel::TDBObjectPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("DBObjectPanel");
  lblSchema = NewPlainLabel(this, "lblSchema", "Schema");
  cbbSchema = new TFitComboBox(this);
  cbbSchema->setObjectName("cbbSchema");
  tvDB = new QTreeWidget(this);
  tvDB->setObjectName("tvDB");
  tvDB->setHeaderHidden(true);
  pmTree = new QMenu(this);
  pmTree->setObjectName("pmTree");
  auto* schema = new QHBoxLayout;
  schema->addWidget(lblSchema);
  schema->addWidget(cbbSchema, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(schema);
  layout->addWidget(tvDB, 1);
  // The view drives the panel's own controls with the style's icons; FView is destroyed with the
  // panel.
  FView = std::make_unique<TDBObjectView>(tvDB, lblSchema, cbbSchema, DBObjectImages(), pmTree);
  // The owner may replace this handler through View().
  FView->OnViewData = [this] { ShowSelectedData(); };
}

void TDBObjectPanel::ShowSelectedData() {
  TDBObjectView& view = *FView;
  std::string name = view.GetSelectedObjectName();
  if (name.empty()) {
    Prompter().ShowMessage("Please select a table or view.");
    return;
  }
  TDBObjectFactory* factory = view.GetDBObjectFactory();
  // A window local to this call, with the panel's window as its parent, working on the factory's
  // connection.
  TViewDataForm form(window());
  form.setWindowTitle(Q("Table " + name));
  form.SetConnection(factory);
  // The rows come from the dictionary's select-all statement for the schema shown in the combo and
  // the selected name.
  form.ShowData(factory->GetDictionary()->GetSelectAllSql(view.GetSchemaName(), name));
}

TDBObjectPanel::~TDBObjectPanel() = default;
