/*
 * Builds and runs the program's main window: its actions, menus and toolbar, and a splitter with
 * the database tree on the left and a tab widget of child windows on the right. Each action's
 * handler runs through RunHandler. Logon goes through OnLogon, which shows the target's logon
 * form; on success the actions are enabled, the tree is loaded and the title changes, while Logoff
 * asks the SQL tabs first. Wizards and session files run through OnRunWizard and OnOpenSession,
 * and the tree is refreshed after them. RunMainWindow creates the application object, which passes
 * exceptions from event handlers to a reporter, and runs the event loop.
 */
#include "ui/MainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/AppGlobals.h"
#include "app/ProcessRunner.h"
#include "app/ScopeExit.h"
#include "app/SysUtils.h"
#include "dac/DacConnection.h"
#include "db/DBDictionary.h"
#include "db/DBObjectFactory.h"
#include "engine/BatchFileCreator.h"
#include "engine/ConvertTypeOptions.h"
#include "engine/SessionManager.h"
#include "ui/ConvertWizard.h"
#include "ui/DBConvertFormManager.h"
#include "ui/DBInfoDlg.h"
#include "ui/DBLogonForm.h"
#include "ui/DBObjectView.h"
#include "ui/DialogFactory.h"
#include "ui/FailureMessage.h"
#include "ui/FormHelpers.h"
#include "ui/LoadOptionDlg.h"
#include "ui/MakerPages.h"
#include "ui/Prompter.h"
#include "ui/LogonBatchFileCreator.h"
#include "ui/SelectSourceFileTypeDlg.h"
#include "ui/SessionUI.h"
#include "ui/SqlForm.h"
#include "ui/StartTaskDlg.h"
#include "ui/WizardDlg.h"

namespace {
// The database panel's tree over the window's controls.
class TObjectViewOfWindow : public TMainObjectView {
public:
  // Wraps a TDBObjectView built over the window's tree, schema label, schema combo box and tree
  // menu. Each TMainObjectView call is passed straight to it.
  explicit TObjectViewOfWindow(TMainForm& window)
      : FView(window.tvDB, window.lblSchema, window.cbbSchema, TreeImages(window), window.pmTree, &window) {
    // View Data from the tree goes through RunHandler like the window's actions, so an exception
    // there is handled the same way.
    FView.OnViewData = [&window] { RunHandler([&window] { window.actViewTableDataExecute(); }); };
  }
  void Load(TDBObjectFactory* factory) override { FView.Load(factory); }
  void Clear() override { FView.Clear(); }
  void Refresh() override { FView.Refresh(); }
  std::string SelectedObjectName() const override { return FView.GetSelectedObjectName(); }
  std::string SelectedTableName() const override { return FView.GetSelectedTableName(); }

private:
  // The tree's icons come from the window style's standard icons.
  static std::vector<QIcon> TreeImages(QWidget& window) {
    QStyle* s = window.style();
    return {s->standardIcon(QStyle::SP_DriveNetIcon), s->standardIcon(QStyle::SP_DirIcon),
            s->standardIcon(QStyle::SP_DirIcon), s->standardIcon(QStyle::SP_FileIcon),
            s->standardIcon(QStyle::SP_FileLinkIcon)};
  }
  TDBObjectView FView;
};

// The query window as a tab.
class TSqlFormChild : public TSqlChild {
public:
  // The form is created with the tab as its parent, so it is freed with the tab and not by this
  // adapter.
  TSqlFormChild(QWidget* tab, std::function<void()> statementsRun) : FForm(new TSqlForm(tab)) {
    FForm->OnStatementsRun = std::move(statementsRun);
  }
  QWidget* Widget() override { return FForm; }
  void SetConnection(TDBObjectFactory* side) override { FForm->SetConnection(side); }
  void LoadFromFile(const std::string& fileName) override { FForm->LoadSqlFile(fileName); }
  // The statement is placed in the form and run at once.
  void RunStatement(const std::string& sql) override {
    FForm->SetTableSql(sql);
    FForm->Run();
  }

private:
  TSqlForm* FForm;  // owned by its tab
};

// Appended to the product name in the window title while no logon is active.
const char* const NotLoggedOnCaption = " -- Not Logged On";
// Convert type names passed to TConvertTypeOptions::CreateByConvertType and used when opening
// session files: ExcelToTable for 1 to 1 imports, ExcelSetToTable for N to 1.
const char* const ExcelToTable = "ExcelToTable";
const char* const ExcelSetToTable = "ExcelSetToTable";
}  // namespace

// Makes an action owned by the window. A null handler leaves it unconnected, so the caller wires
// it itself, as it does for actExit and the tree menu items.
QAction* TMainForm::NewAction(const char* name, const char* caption, void (TMainForm::*handler)(), bool enabled) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  // The underlined letter (after "&") opens the item from its menu.
  action->setToolTip(QString(caption).remove('&'));
  action->setEnabled(enabled);
  // The member handler is called through RunHandler, like the window's other event handlers.
  if (handler) connect(action, &QAction::triggered, this, [this, handler] { RunHandler([&] { (this->*handler)(); }); });
  return action;
}

// Adds an enabled action to the menu and returns it, so the caller can keep or rewire it.
QAction* TMainForm::NewMenuItem(QMenu* menu, const char* name, const char* caption, void (TMainForm::*handler)()) {
  QAction* item = NewAction(name, caption, handler, true);
  menu->addAction(item);
  return item;
}

void TMainForm::CreateActions() {
  // Actions that need a connection start disabled and SetLoggedOn enables them; Logon and Exit
  // start enabled.
  actQuery = NewAction("actQuery", "Sql &Query", &TMainForm::actQueryExecute, false);
  actLogon = NewAction("actLogon", "&Logon", &TMainForm::actLogonExecute, true);
  actLogoff = NewAction("actLogoff", "Log&off", &TMainForm::actLogoffExecute, false);
  actOpenSql = NewAction("actOpenSql", "&Open Sql File", &TMainForm::actOpenSqlExecute, false);
  actExit = NewAction("actExit", "E&xit", nullptr, true);
  connect(actExit, &QAction::triggered, this, &QWidget::close);
  act1To1 = NewAction("act1To1", "Import From &1 File To 1 Table", &TMainForm::act1To1Execute, false);
  actNTo1 = NewAction("actNTo1", "Import From &N Files To 1 Table", &TMainForm::actNTo1Execute, false);
  actOpen1To1Session = NewAction("actOpen1To1Session", "Open 1 To 1 &Session", &TMainForm::actOpen1To1SessionExecute, false);
  actOpenNTo1Session = NewAction("actOpenNTo1Session", "Open N &To 1 Session", &TMainForm::actOpenNTo1SessionExecute, false);
  actCreateBatchFile = NewAction("actCreateBatchFile", "Create &Batch File", &TMainForm::actCreateBatchFileExecute, false);
  actViewTableData = NewAction("actViewTableData", "View Table Data", &TMainForm::actViewTableDataExecute, false);
  actSelectTask = NewAction("actSelectTask", "Se&lect Task", &TMainForm::btnTaskListClick, false);

  QStyle* s = style();
  actLogon->setIcon(s->standardIcon(QStyle::SP_DialogYesButton));
  actLogoff->setIcon(s->standardIcon(QStyle::SP_DialogNoButton));
  actQuery->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
  actOpenSql->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
  act1To1->setIcon(s->standardIcon(QStyle::SP_FileIcon));
  actNTo1->setIcon(s->standardIcon(QStyle::SP_DirIcon));
  actExit->setIcon(s->standardIcon(QStyle::SP_DialogCloseButton));

  // The standard edit actions act on the focused control.
  struct TEdit {
    const char* name;
    const char* caption;
    QKeySequence::StandardKey key;
    const char* slot;
  };
  for (const TEdit& e : {TEdit{"EditCut1", "Cu&t", QKeySequence::Cut, "cut"},
                         TEdit{"EditCopy1", "&Copy", QKeySequence::Copy, "copy"},
                         TEdit{"EditPaste1", "&Paste", QKeySequence::Paste, "paste"},
                         TEdit{"EditSelectAll1", "Select &All", QKeySequence::SelectAll, "selectAll"},
                         TEdit{"EditUndo1", "&Undo", QKeySequence::Undo, "undo"},
                         TEdit{"EditDelete1", "&Delete", QKeySequence::Delete, "del"}}) {
    // Each edit action invokes the named slot on whichever widget has focus when it fires. If the
    // focused widget has no such slot, invokeMethod fails and the widget is left alone.
    auto* action = new QAction(e.caption, this);
    action->setObjectName(e.name);
    action->setShortcut(e.key);
    action->setShortcutContext(Qt::WidgetShortcut);
    std::string slot = e.slot;
    connect(action, &QAction::triggered, this, [slot] {
      if (QWidget* focused = QApplication::focusWidget()) QMetaObject::invokeMethod(focused, slot.c_str());
    });
  }
}

void TMainForm::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("mmMain");
  // Alt and the underlined letter open a menu; every action is in one.
  QMenu* file = bar->addMenu("&File");
  // The same action objects appear in menus, the toolbar and the pop-ups, so enabling or disabling
  // one action changes it everywhere it is shown.
  for (QAction* action : {act1To1, actNTo1, actQuery, actOpenSql, actOpen1To1Session, actOpenNTo1Session})
    file->addAction(action);
  file->addAction(actSelectTask);
  file->addAction(actExit);
  QMenu* database = bar->addMenu("&Database");
  database->addAction(actLogon);
  database->addAction(actLogoff);
  NewMenuItem(database, "DatabaseInformation1", "Database &Information", &TMainForm::DatabaseInformation1Click);
  QMenu* tools = bar->addMenu("&Tools");
  tools->addAction(actCreateBatchFile);
  NewMenuItem(tools, "ScheduledTasks1", "&Scheduled Tasks", &TMainForm::ScheduledTasks1Click);
  QMenu* options = bar->addMenu("&Options");
  NewMenuItem(options, "Settings1", "&Settings", &TMainForm::Settings1Click);
  QMenu* help = bar->addMenu("&Help");
  NewMenuItem(help, "Content1", "&Content", &TMainForm::Home1Click);
  help->addSeparator();
  NewMenuItem(help, "ShowLog1", "Show &Log", &TMainForm::ShowLog1Click);
  help->addSeparator();
  NewMenuItem(help, "Home1", "&Homepage", &TMainForm::Home1Click);
  NewMenuItem(help, "SupportEmail1", "Support &Email", &TMainForm::SupportEmail1Click);
  help->addSeparator();
  NewMenuItem(help, "mniCheckUpdate1", "Check &Update", &TMainForm::mniCheckUpdate1Click);
  // About1 is kept so the constructor can give it the product name.
  About1 = NewMenuItem(help, "About1", "&About", &TMainForm::About1Click);

  pmWizard = new QMenu(this);
  pmWizard->setObjectName("pmWizard");
  pmWizard->addAction(act1To1);
  pmWizard->addAction(actNTo1);
  pmSession = new QMenu(this);
  pmSession->setObjectName("pmSession");
  pmSession->addAction(actOpen1To1Session);
  pmSession->addAction(actOpenNTo1Session);
  pmTree = new QMenu(this);
  pmTree->setObjectName("pmTree");
  // Opened on a table, the wizard loads into that table.
  MenuItem1 = NewMenuItem(pmTree, "MenuItem1", "", nullptr);
  MenuItem2 = NewMenuItem(pmTree, "MenuItem2", "", nullptr);
  // Unlike act1To1 and actNTo1, these pass TreeTable(), so the wizard loads into the table
  // selected in the tree.
  connect(MenuItem1, &QAction::triggered, this, [this] { RunHandler([this] { Import1To1(TreeTable()); }); });
  connect(MenuItem2, &QAction::triggered, this, [this] {
    RunHandler([this] { RunWizard(TConvertTypeOptions::CreateByConvertType(ExcelSetToTable), TreeTable()); });
  });
  // follow runs once now and again on each change of the action. For example, SetLoggedOn(true)
  // enables act1To1, which then enables MenuItem1.
  for (auto [item, action] : {std::pair{MenuItem1, act1To1}, std::pair{MenuItem2, actNTo1}}) {
    auto follow = [item, action] {
      item->setText(action->text());
      item->setToolTip(action->toolTip());
      item->setIcon(action->icon());
      item->setEnabled(action->isEnabled());
    };
    follow();
    // The item is the context object, so the connection ends when the menu item is deleted.
    connect(action, &QAction::changed, item, follow);
  }
}

void TMainForm::CreateToolBar() {
  tlbMain = addToolBar("Main");
  tlbMain->setObjectName("tlbMain");
  tlbMain->setMovable(false);
  tlbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Names the button that the toolbar creates for the action.
  auto addButton = [this](const char* name, QAction* action) {
    tlbMain->addAction(action);
    tlbMain->widgetForAction(action)->setObjectName(name);
  };
  addButton("btnLogon", actLogon);
  addButton("btnLogoff", actLogoff);
  // A button that opens its menu on click, with no action of its own.
  auto dropDown = [this](const char* name, const char* caption, QMenu* menu, QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(tlbMain);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(caption);
    button->setIcon(style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    tlbMain->addWidget(button);
  };
  dropDown("btnImport", "Import Excel", pmWizard, QStyle::SP_ArrowDown);
  addButton("btnQuery", actQuery);
  dropDown("btnOpenSession", "Open  Session", pmSession, QStyle::SP_DialogOpenButton);
  // The task-list button takes actSelectTask as its default action, so it follows that action's
  // enabled state and shows only its icon.
  btnTaskList = new QToolButton(tlbMain);
  btnTaskList->setObjectName("btnTaskList");
  actSelectTask->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
  btnTaskList->setDefaultAction(actSelectTask);
  btnTaskList->setToolButtonStyle(Qt::ToolButtonIconOnly);
  tlbMain->addWidget(btnTaskList);
}

void TMainForm::CreateLayout() {
  Splitter2 = new QSplitter(Qt::Horizontal, this);
  Splitter2->setObjectName("Splitter2");
  auto* pnlBg = new QWidget(Splitter2);
  pnlBg->setObjectName("pnlBg");
  auto* pnlSchema = new QWidget(pnlBg);
  pnlSchema->setObjectName("pnlSchema");
  lblSchema = NewPlainLabel(pnlSchema, "lblSchema", "Schema");
  cbbSchema = new TFitComboBox(pnlSchema);
  cbbSchema->setObjectName("cbbSchema");
  cbbSchema->setEnabled(false);
  auto* strip = new QHBoxLayout(pnlSchema);
  strip->setContentsMargins(4, 4, 4, 4);
  strip->addWidget(lblSchema);
  strip->addWidget(cbbSchema, 1);
  tvDB = new QTreeWidget(pnlBg);
  tvDB->setObjectName("tvDB");
  tvDB->setHeaderHidden(true);
  tvDB->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tvDB, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // The menu is the clicked node's, whatever was selected before.
    if (QTreeWidgetItem* item = tvDB->itemAt(pos)) tvDB->setCurrentItem(item);
    // The menu opens even over empty space; whether its items are enabled comes from the actions
    // they follow.
    pmTree->popup(tvDB->viewport()->mapToGlobal(pos));
  });
  auto* left = new QVBoxLayout(pnlBg);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  left->addWidget(pnlSchema);
  left->addWidget(tvDB, 1);
  pgcChild = new QTabWidget(Splitter2);
  pgcChild->setObjectName("pgcChild");
  pgcChild->setDocumentMode(true);
  Splitter2->addWidget(pnlBg);
  Splitter2->addWidget(pgcChild);
  // Only the tab side stretches on resize; the tree panel starts at 233 pixels against 560 for the
  // tabs.
  Splitter2->setStretchFactor(1, 1);
  Splitter2->setSizes({233, 560});
  setCentralWidget(Splitter2);
  statusBar()->setObjectName("StatusBar1");
}

// Empty hooks: the window makes its own object view and load-option dialog and offers no change of
// target kind.
TMainForm::TMainForm() : TMainForm(THooks{}) {}

// The widgets are created first because the object view uses tvDB, lblSchema, cbbSchema and
// pmTree, and About1 must exist before its caption is set.
TMainForm::TMainForm(THooks hooks) : FHooks(std::move(hooks)) {
  setObjectName("MainForm");
  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateLayout();
  resize(1000, 680);

  // FormCreate
  FDialogFactory = std::make_unique<TDialogFactory>();
  // The facade works on this factory; OnLogon reads it again after the target kind changes.
  FTargetFactory = DestDBObjectFactory();
  FFacade.SetDBObjectFactory(FTargetFactory);
  FFormManager = std::make_unique<TDBConvertFormManager>(this, pgcChild);
  // A hook may supply another object view; otherwise the view over this window's tree is used.
  FObjectView = FHooks.MakeObjectView ? FHooks.MakeObjectView(*this) : std::make_unique<TObjectViewOfWindow>(*this);
  // The adapters of the tabs are kept with the window; each window is its tab's.
  FFormManager->SetSqlChildMaker([this](QWidget* tab) {
    // Statements may have made or dropped tables: the tree shows them at once.
    FSqlChildren.push_back(std::make_unique<TSqlFormChild>(tab, [this] { RefreshObjects(); }));
    // The adapter lives in FSqlChildren until the destructor clears it; the maker hands back its
    // raw pointer. Each SQL window refreshes the tree after its statements run.
    return FSqlChildren.back().get();
  });
  About1->setText(QString::fromStdString("&About " + AppProductName()));
  // Not logged on reads the same before the first logon as after Logoff.
  setWindowTitle(QString::fromStdString(AppProductName() + NotLoggedOnCaption));
  FSelectSourceDlg = std::make_unique<TSelectSourceFileTypeDlg>();
  // The target's logon form until it connects or is closed.
  // The target's logon form until it connects or is closed; another kind
  // chosen there brings up that kind's form.
  OnLogon = [this] {
    // Any current connection is dropped before the form is shown.
    FFacade.Logoff();
    // Each pass shows the logon form. Success returns true, and closing the form with no other
    // kind chosen returns false. If another kind is chosen, it goes to ChangeTargetKind and the
    // next pass shows the new target's form.
    while (FTargetFactory) {
      std::string kind;
      // Without the ChangeTargetKind hook no kind pointer is passed, so kind stays empty and a
      // failed logon ends the loop.
      if (LogonWithForm(*FTargetFactory->GetLogon(), this, FHooks.ChangeTargetKind ? &kind : nullptr)) return true;
      if (kind.empty()) return false;
      // A non-empty result is the reason config.ini cannot keep the new kind; the target still
      // changes for this run.
      const std::string unkept = FHooks.ChangeTargetKind(kind);
      // The factory is read again after the change and given to the facade, so the next pass logs
      // on to the new kind.
      FTargetFactory = DestDBObjectFactory();
      FFacade.SetDBObjectFactory(FTargetFactory);
      if (!unkept.empty())
        Prompter().ShowMessage("The target is " + kind + " until the program ends: config.ini cannot keep it for "
                               "the next start (" + unkept + ").");
    }
    // Reached only when DestDBObjectFactory gives null.
    return false;
  };
  OnOpenSession = [this](const std::string& fileName, const std::string& convertType) {
    TConvertWizardFactory::OpenSessionFile(fileName, convertType, this);
  };
  OnRunWizard = [this](std::unique_ptr<TConvertTypeOptions> options) {
    // FWizardTarget carries the schema and table chosen in the tree; both are empty for a wizard
    // started from a menu or the toolbar.
    TConvertWizardFactory::Run(std::move(options), this, FWizardTarget.Schema, FWizardTarget.Table);
  };
  // The automatic update check runs only when the hooks ask for it.
  if (FHooks.AutoCheckUpdate) FDialogFactory->AutoCheckUpdate();
}

TMainForm::~TMainForm() {
  // The order the parts depend on each other: the tabs' windows use the
  // connection the facade and the object view share.
  FSelectSourceDlg.reset();
  FObjectView.reset();
  FDialogFactory.reset();
  FFormManager.reset();
  // The SQL adapters go last, after the form manager they were handed to.
  FSqlChildren.clear();
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Showing the window again later does not repeat the activation.
  if (FActivated || FActivationQueued) return;
  // After the window is on screen, so that the logon and start-task dialogs
  // come up in front of it.
  FActivationQueued = true;
  // The zero-delay timer runs FormActivate once control returns to the event loop after the show.
  QTimer::singleShot(0, this, [this] { RunHandler([this] { FormActivate(); }); });
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // The program's end closes the SQL windows too: what they hold is asked about first.
  if (!FFormManager->ConfirmCloseAllChildren()) {
    // Ignoring the event keeps the window and every tab open.
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void TMainForm::FormActivate() {
  // Runs once for the window's life, even if the timer fired more than once.
  if (FActivated) return;
  FActivated = true;
  // At launch an unconnected window asks for a logon. The start-task dialog follows only a
  // successful logon, so closing the logon form skips it.
  if (!FFacade.IsConnected()) actLogonExecute();
  if (FFacade.IsConnected()) Dispatch(FDialogFactory->ShowStartTaskOnLaunch());
}

// The four constants run the matching action. A choice that starts with Session1To1 or SessionNTo1
// and carries a file after "|" opens that session file with the matching convert type. An empty or
// unknown choice does nothing.
void TMainForm::Dispatch(const std::string& choice) {
  if (choice.empty()) return;
  // Exact matches are tested first, so the bare constant runs the action rather than opening a
  // session with an empty file name.
  if (choice == TStartTaskDlg::Import1To1) return act1To1Execute();
  if (choice == TStartTaskDlg::ImportNTo1) return actNTo1Execute();
  if (choice == TStartTaskDlg::Session1To1) return actOpen1To1SessionExecute();
  if (choice == TStartTaskDlg::SessionNTo1) return actOpenNTo1SessionExecute();
  auto bar = choice.find('|');
  // With no "|" the file name is empty and is still passed on.
  std::string fileName = bar == std::string::npos ? "" : choice.substr(bar + 1);
  if (StartsStr(TStartTaskDlg::Session1To1, choice)) return OpenSessionFile(fileName, ExcelToTable);
  if (StartsStr(TStartTaskDlg::SessionNTo1, choice)) return OpenSessionFile(fileName, ExcelSetToTable);
}

void TMainForm::RefreshObjects() {
  // The tree is refreshed only while connected; after Logoff it stays cleared.
  if (FObjectView && FFacade.IsConnected()) FObjectView->Refresh();
}

void TMainForm::RunWizard(std::unique_ptr<TConvertTypeOptions> options, TWizardTarget target) {
  FWizardTarget = std::move(target);
  // The target is cleared on every exit from RunWizard, including an exception, so a later wizard
  // from the menus gets no table.
  TScopeExit forget([this] { FWizardTarget = {}; });
  OnRunWizard(std::move(options));
  RefreshObjects();  // the wizard may have made the table
}

TMainForm::TWizardTarget TMainForm::TreeTable() const {
  TWizardTarget target;
  if (FObjectView) target.Table = FObjectView->SelectedTableName();
  // The schema is taken only with a table and only while the schema combo is visible; otherwise it
  // stays empty.
  if (!target.Table.empty() && cbbSchema->isVisible()) target.Schema = cbbSchema->currentText().toStdString();
  return target;
}

void TMainForm::OpenSessionFile(const std::string& fileName, const std::string& convertType) {
  OnOpenSession(fileName, convertType);
  RefreshObjects();
}

void TMainForm::SetLoggedOn(bool on) {
  // Logon is enabled exactly when the other listed actions are not.
  actLogon->setEnabled(!on);
  for (QAction* a : {actLogoff, actQuery, actOpen1To1Session, actOpenNTo1Session, actOpenSql, act1To1, actNTo1,
                     actCreateBatchFile, actSelectTask})
    a->setEnabled(on);
}

void TMainForm::actLogonExecute() {
  if (!OnLogon()) return;
  SetLoggedOn(true);
  // The dictionary is kept for the qualified name that View Table Data builds.
  FDictionary = FTargetFactory ? FTargetFactory->GetDictionary() : nullptr;
  if (FObjectView) FObjectView->Load(FTargetFactory);
  setWindowTitle(QString::fromStdString(AppProductName()));
}

void TMainForm::actLogoffExecute() {
  // Edits of the SQL windows not yet posted (and statements not saved) are
  // asked about while the connection is there to post them; Cancel keeps
  // the logon and every window.
  if (!FFormManager->ConfirmCloseAllChildren()) return;
  // A failed logoff keeps the logon, the actions and every window.
  if (!FFacade.Logoff()) return;
  SetLoggedOn(false);
  if (FObjectView) FObjectView->Clear();
  setWindowTitle(QString::fromStdString(AppProductName() + NotLoggedOnCaption));
  // The tabs close only after the logoff succeeded, following the answers already given above.
  FFormManager->CloseAllChildren();
}

void TMainForm::actQueryExecute() { FFormManager->NewQuery(); }

void TMainForm::actOpenSqlExecute() {
  TFileDialogRequest request;
  request.DefaultExt = "sql";
  // Filters take the form "description (*.ext)|*.ext".
  request.Filter = "Sql File (*.sql)|*.sql";
  std::string fileName = Prompter().OpenFileName(request);
  if (!fileName.empty()) FFormManager->OpenSqlFile(fileName);
}

void TMainForm::OpenSession(const std::string& filter, const std::string& ext, const std::string& convertType) {
  TFileDialogRequest request;
  request.DefaultExt = ext;
  request.Filter = filter;
  std::string fileName = Prompter().OpenFileName(request);
  if (!fileName.empty()) OpenSessionFile(fileName, convertType);
}

void TMainForm::actOpen1To1SessionExecute() {
  OpenSession("1 To 1 Excel Import Session (*.xlf)|*.xlf", "xlf", ExcelToTable);
}

void TMainForm::actOpenNTo1SessionExecute() {
  OpenSession("N To 1 Excel Import Session (*.xln)|*.xln", "xln", ExcelSetToTable);
}

void TMainForm::act1To1Execute() { Import1To1({}); }

void TMainForm::Import1To1(TWizardTarget target) {
  auto options = TConvertTypeOptions::CreateByConvertType(ExcelToTable);
  // The confirmation is cleared before each show, so an earlier confirmed choice is not taken for
  // this one.
  FSelectSourceDlg->ClearConfirmed();
  FSelectSourceDlg->HideFormat();
  FSelectSourceDlg->exec();
  // Cancelling the source dialog ends here without a wizard.
  if (!FSelectSourceDlg->Confirmed()) return;
  options->SourceStoreType = FSelectSourceDlg->ChosenSource();
  RunWizard(std::move(options), std::move(target));
}

// Starts with no target table, unlike MenuItem2 in the tree menu.
void TMainForm::actNTo1Execute() { RunWizard(TConvertTypeOptions::CreateByConvertType(ExcelSetToTable)); }

void TMainForm::actViewTableDataExecute() {
  std::string name = FObjectView ? FObjectView->SelectedObjectName() : "";
  // Both a selected name and the dictionary from logon are needed.
  if (name.empty() || !FDictionary) {
    Prompter().ShowMessage("Please select a table or view.");
    return;
  }
  std::string schema = cbbSchema->currentText().toStdString();
  // The schema is the combo's current text, and the dictionary builds the qualified name from it
  // and the selected name.
  FFormManager->ViewTableData("select * from " + FDictionary->GetQualifiedName(schema, name));
}

void TMainForm::DatabaseInformation1Click() {
  TDBInfoDlg dialog(this);
  dialog.exec();
}

void TMainForm::actCreateBatchFileExecute() {
  ShowBatchFileDialog();
}

void TMainForm::ScheduledTasks1Click() {
  // The scheduler is looked up on the program path; an empty result means it is not installed.
  const std::string scheduler = FindProgramOnPath("Tickmoor");
  if (scheduler.empty()) {
    Prompter().ShowMessage("The task scheduler Tickmoor is not installed.");
    return;
  }
  // Started detached, so it runs apart from this window.
  QProcess::startDetached(QString::fromStdString(scheduler), {});
}

void TMainForm::Settings1Click() {
  std::unique_ptr<QDialog> dialog =
      FHooks.MakeLoadOptionDlg ? FHooks.MakeLoadOptionDlg() : std::make_unique<TLoadOptionDlg>();
  dialog->exec();
}

void TMainForm::ShowLog1Click() { FFormManager->ShowLog(); }

void TMainForm::About1Click() { FDialogFactory->ShowAbout(); }

void TMainForm::mniCheckUpdate1Click() { FDialogFactory->CheckUpdate(); }

// The task list goes through the same Dispatch as the start-task dialog at launch.
void TMainForm::btnTaskListClick() { Dispatch(FDialogFactory->ShowStartTask()); }

void TMainForm::Home1Click() { OpenUrl(HomePageAddress()); }

void TMainForm::SupportEmail1Click() { OpenUrl("mailto:" + SupportEmailAddress()); }

namespace {
// Exceptions escaping an event handler reach the program's handler instead
// of unwinding through the toolkit.
class TGuiApplication : public QApplication {
public:
  TGuiApplication(int& argc, char** argv, std::function<void(const std::exception&)> onError)
      : QApplication(argc, argv), FOnError(std::move(onError)) {}

  bool notify(QObject* receiver, QEvent* event) override {
    // No button or menu took Alt and the letter: it types nothing either.
    if (IsAltLetterForTextField(receiver, *event)) return true;
    try {
      return QApplication::notify(receiver, event);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
      FOnError(e);
    }
    // After a caught exception, notify reports the event as not handled.
    return false;
  }

private:
  std::function<void(const std::exception&)> FOnError;
};
}  // namespace

int RunMainWindow(TMainForm::THooks hooks, std::function<void(const std::exception&)> onError) {
  // Without a display the toolkit would end the process on its own; say why instead.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    throw Exception("The window needs a display: DISPLAY is not set. Run with name=value parameters to load "
                    "without the window.");
  // argc and argv are static because QApplication refers to them for its whole life; argv[0] is
  // the product name.
  static int argc = 1;
  static std::string name = AppProductName();
  static char* argv[] = {name.data(), nullptr};
  // A failure the user can act on is told plainly; the report is for the program's own faults.
  auto report = [onError](const std::exception& error) {
    // ShowUserFailure returns true when it has told the user; otherwise the error goes to onError.
    if (!ShowUserFailure(error)) onError(error);
  };
  TGuiApplication app(argc, argv, report);
  // The name only: a display name would be appended to every window title
  // that does not end with it ("Tallowin -- Not Logged On — Tallowin").
  QApplication::setApplicationName(QString::fromStdString(AppProductName()));
  // The same reporter serves as the unhandled-exception handler until the event loop ends.
  SetUnhandledExceptionHandler(report);
  // A statement waiting for another program's lock on the database file
  // runs on this thread: the window keeps painting meanwhile, and what the
  // user does is taken once the statement is done.
  SetDacLockWaitHook([] {
    // Runs only on the GUI thread. User input is excluded, so clicks are not handled in the middle
    // of a statement.
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  // The hook is removed on every exit from this function, including a throw.
  TScopeExit noHook([] { SetDacLockWaitHook(nullptr); });
  int status = 0;
  {
    // The wizards' pages, the data viewer and the session questions are the
    // window's for as long as it runs.
    TSessionUIRegistration sessionUI;
    // The window lives in the inner block, so it is destroyed before the session UI registration
    // ends and before the exception handler is cleared.
    TMainForm window(std::move(hooks));
    window.show();
    status = app.exec();
  }
  // Cleared after the window is gone, so nothing reports to a reporter that belongs to this
  // function.
  SetUnhandledExceptionHandler(nullptr);
  return status;
}
