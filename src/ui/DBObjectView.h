#pragma once
// The database panel of the main window: a schema chooser and a tree of
// the connected database's tables and views, with the tree's context menu
// (refresh, create table, drop table, view table structure, view table data).
//
// TDBObjectView drives controls its owner made: the main window hands it its
// tree, schema label and combo box, the five node images and its pop-up menu,
// calls Load(target factory) after each logon and Clear() after log-off, and
// sets OnViewData to its own view-table-data action. TDBObjectPanel is a
// ready widget holding those controls and a view; its view's OnViewData
// shows the selected table or view in the "View Data" window until the owner
// sets its own.
#include <QIcon>
#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TCreateTableDlg;
class TDBDictionary;
class TDBObjectFactory;
class TDacSqlExecutor;

class TDBObjectView : public QObject {
  Q_OBJECT
public:
  // images: the root, "Tables", "Views", a table and a view.
  TDBObjectView(QTreeWidget* tree, QLabel* schemaLabel, QComboBox* schemaCombo, std::vector<QIcon> images,
                QMenu* popupMenu, QObject* parent = nullptr);
  ~TDBObjectView() override;

  // After a logon: the schemas, the tree, the menu.
  void Load(TDBObjectFactory* factory);
  // After log-off: empty combo and tree, the menu items disabled.
  void Clear();
  std::string GetSchemaName() const;
  // The selected table or view; "" for any other node.
  std::string GetSelectedObjectName() const;
  // The selected table; "" for a view or any other node.
  std::string GetSelectedTableName() const;
  // Reads both groups again.
  void Refresh();

  // Called for "View Table Data" and a double click in the tree.
  std::function<void()> OnViewData;

  // The menu actions, public for the owner's tool bars and the tests.
  void CreateTable();
  void DropTable();
  void ViewTableStruct();
  void ViewTableData();
  void SchemaChanged();

  TDBObjectFactory* GetDBObjectFactory() const { return DBObjectFactory; }
  TCreateTableDlg* GetTableDialog() const { return TableDialog.get(); }
  QAction* mniRefresh = nullptr;
  QAction* mniCreateTable = nullptr;
  QAction* mniDropTable = nullptr;
  QAction* mniViewTableStruct = nullptr;
  QAction* mniViewTableData = nullptr;

signals:
  // After the tree was filled again (refresh, schema change, create, drop).
  void Refreshed();

private:
  void FillSchemas();
  void BuildTree();
  void CreateMenu();
  void SelectionChanged();
  // Whether the tables of this database can be made, dropped and shown here (not through ODBC).
  bool ShowsStructure() const;
  QTreeWidgetItem* Root() const;
  void EnableMenu(bool enabled);
  // The selected table; "" after telling the user that none is selected.
  std::string SelectedTableOrSay() const;

  QTreeWidget* TreeView;
  QLabel* SchemaLabel;
  QComboBox* SchemaCombo;
  std::vector<QIcon> Images;
  QMenu* PopupMenu;
  TDBObjectFactory* DBObjectFactory = nullptr;
  TDBDictionary* Dictionary = nullptr;
  std::unique_ptr<TDacSqlExecutor> SqlExecutor;
  std::unique_ptr<TCreateTableDlg> TableDialog;
  bool FHooked = false;
};

// The five node images of the tree, from the style's standard icons.
std::vector<QIcon> DBObjectImages();

class TDBObjectPanel : public QWidget {
  Q_OBJECT
public:
  explicit TDBObjectPanel(QWidget* parent = nullptr);
  ~TDBObjectPanel() override;
  TDBObjectView& View() const { return *FView; }
  // The view's data action unless the owner sets its own: the selected
  // table or view in the "View Data" window.
  void ShowSelectedData();

  QLabel* lblSchema;
  QComboBox* cbbSchema;
  QTreeWidget* tvDB;
  QMenu* pmTree;

private:
  std::unique_ptr<TDBObjectView> FView;
};
