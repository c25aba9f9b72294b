#pragma once
// The program's one top-level window: the target database's objects on the
// left, the child windows (SQL windows, table data) as tabs on the right,
// and the actions that start everything the user can do.
#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/DBFacade.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TDBDictionary;
class TDBObjectFactory;
class TDBConvertFormManager;
class TDialogFactory;
class TSelectSourceFileTypeDlg;

// What the window needs of the database object tree it shows on the left.
class TMainObjectView {
public:
  virtual ~TMainObjectView() = default;
  // Fills the schema list and the tree from the factory's dictionary.
  virtual void Load(TDBObjectFactory* factory) = 0;
  virtual void Clear() = 0;
  // Reads the tables and views again (after a wizard or statements that may have made some).
  virtual void Refresh() {}
  // The selected table or view; "" for any other node.
  virtual std::string SelectedObjectName() const = 0;
  // The selected table; "" for any other node (a view too).
  virtual std::string SelectedTableName() const { return {}; }
};

class TMainForm : public QMainWindow {
  Q_OBJECT
public:
  // The parts the window is built with; the program's start sets them, a
  // test or the screenshot tool may replace them.
  struct THooks {
    // Makes the object view over the window's tree, schema label and list and
    // tree menu; it calls back for "View Table Data".
    std::function<std::unique_ptr<TMainObjectView>(TMainForm&)> MakeObjectView;
    // The load-option dialog of this product (the generic one when unset).
    std::function<std::unique_ptr<QDialog>()> MakeLoadOptionDlg;
    // Runs the start-of-run update check (nothing when unset).
    bool AutoCheckUpdate = true;
    // Makes the target another database kind, chosen in the logon window,
    // for the run and the next start; returns why the next start cannot
    // keep it ("" when it can). Unset: the logon window offers no kind.
    std::function<std::string(const std::string&)> ChangeTargetKind;
  };

  TMainForm();
  explicit TMainForm(THooks hooks);
  ~TMainForm() override;

  // Carries out a start-task choice.
  void Dispatch(const std::string& choice);
  // The first activation: logs on when not connected, then offers the start task.
  void FormActivate();

  void actLogonExecute();
  void actLogoffExecute();
  void actQueryExecute();
  void actOpenSqlExecute();
  void actOpen1To1SessionExecute();
  void actOpenNTo1SessionExecute();
  void act1To1Execute();
  void actNTo1Execute();
  void actViewTableDataExecute();
  void actCreateBatchFileExecute();
  void btnTaskListClick();
  void DatabaseInformation1Click();
  void ScheduledTasks1Click();
  void Settings1Click();
  void ShowLog1Click();
  void About1Click();
  void mniCheckUpdate1Click();
  void Home1Click();
  void SupportEmail1Click();

  // The window's parts, for the object view, the tests and the screenshots.
  QToolBar* tlbMain;
  QToolButton* btnTaskList;
  QLabel* lblSchema;
  QComboBox* cbbSchema;
  QTreeWidget* tvDB;
  QSplitter* Splitter2;
  QTabWidget* pgcChild;
  QMenu* pmWizard;
  QMenu* pmSession;
  QMenu* pmTree;
  // The tree menu's wizard items: as act1To1 and actNTo1, for the table clicked.
  QAction* MenuItem1;
  QAction* MenuItem2;
  QAction* actQuery;
  QAction* actLogon;
  QAction* actLogoff;
  QAction* actOpenSql;
  QAction* actExit;
  QAction* act1To1;
  QAction* actNTo1;
  QAction* actOpen1To1Session;
  QAction* actOpenNTo1Session;
  QAction* actCreateBatchFile;
  QAction* actViewTableData;
  QAction* actSelectTask;  // the task button's, also in the File menu
  QAction* About1;

  TDBConvertFormManager* FormManager() const { return FFormManager.get(); }
  TDialogFactory* DialogFactory() const { return FDialogFactory.get(); }
  TMainObjectView* ObjectView() const { return FObjectView.get(); }
  TSelectSourceFileTypeDlg* SelectSourceDlg() const { return FSelectSourceDlg.get(); }
  TDBFacade& Facade() { return FFacade; }
  bool Activated() const { return FActivated; }

  // The log-on step of actLogon (the facade's logon dialog unless replaced).
  std::function<bool()> OnLogon;
  // Opens a saved session of that convert type in the wizard.
  std::function<void(const std::string& fileName, const std::string& convertType)> OnOpenSession;
  // Runs the wizard for new convert-type options.
  std::function<void(std::unique_ptr<class TConvertTypeOptions>)> OnRunWizard;
  // The table the wizard being run proposes as its target (the tree's table
  // whose menu started it); empty names for none.
  struct TWizardTarget {
    std::string Schema, Table;
  };
  const TWizardTarget& WizardTarget() const { return FWizardTarget; }

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateLayout();
  QAction* NewAction(const char* name, const char* caption, void (TMainForm::*handler)(), bool enabled);
  QAction* NewMenuItem(QMenu* menu, const char* name, const char* caption, void (TMainForm::*handler)());
  // Enables the controls that need a connection, or disables them.
  void SetLoggedOn(bool on);
  void OpenSession(const std::string& filter, const std::string& ext, const std::string& convertType);
  // The hooks, then the object tree read again.
  void RunWizard(std::unique_ptr<class TConvertTypeOptions> options, TWizardTarget target = {});
  void Import1To1(TWizardTarget target);
  // The tree's selected table as the target, for its menu's wizard items.
  TWizardTarget TreeTable() const;
  void OpenSessionFile(const std::string& fileName, const std::string& convertType);
  void RefreshObjects();

  THooks FHooks;
  std::unique_ptr<TDialogFactory> FDialogFactory;
  std::unique_ptr<TDBConvertFormManager> FFormManager;
  TDBFacade FFacade;
  TDBObjectFactory* FTargetFactory = nullptr;  // not owned
  TDBDictionary* FDictionary = nullptr;         // not owned
  std::unique_ptr<TMainObjectView> FObjectView;
  std::unique_ptr<TSelectSourceFileTypeDlg> FSelectSourceDlg;
  std::vector<std::unique_ptr<class TSqlChild>> FSqlChildren;
  TWizardTarget FWizardTarget;
  bool FActivated = false;
  bool FActivationQueued = false;
};

// The window start: the toolkit's application, the main window, the message
// loop until the window closes. Exceptions escaping an event go to onError.
int RunMainWindow(TMainForm::THooks hooks, std::function<void(const std::exception&)> onError);
