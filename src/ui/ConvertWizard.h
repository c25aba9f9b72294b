#pragma once
// One run of the load wizard: the session, its pages in step order and the
// dialog that shows them beside the step tree, in one modal loop. Next saves
// the page and shows the following one (loading it from the session), Back
// shows the previous one as it was left, and Cancel or closing the dialog
// ends the whole wizard; while a load runs the wizard refuses to close.
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "app/StringList.h"

class QStackedWidget;
class TConvertSession;
class TConvertSessionObjectFactory;
class TConvertTypeOptions;
class TWizardPage;
class TWizardTree;
class TConvertWizard;

class TWizardDialog : public QDialog {
  Q_OBJECT
public:
  explicit TWizardDialog(TConvertWizard* wizard);
  TWizardTree* Tree() const { return FTree; }
  QStackedWidget* Stack() const { return FStack; }
  void reject() override;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  TConvertWizard* FWizard;
  TWizardTree* FTree;
  QStackedWidget* FStack;
};

class TConvertWizard {
public:
  explicit TConvertWizard(std::unique_ptr<TConvertTypeOptions> options);
  virtual ~TConvertWizard();
  TConvertWizard(const TConvertWizard&) = delete;
  TConvertWizard& operator=(const TConvertWizard&) = delete;

  // Shows the first page and runs the wizard's one modal loop until it closes.
  void Execute();
  // Loads the session file, then as Execute with the pages filled from it;
  // a source that cannot be read is the first page's problem to show.
  void LoadSession(const std::string& fileName);
  // Shows the wizard and its first page without waiting (tests and walks
  // drive it through its controls and the prompter).
  void Start(bool loaded = false);
  // The table a new session's target page proposes before any other (the
  // table the wizard was started for).
  void ProposeTargetTable(const std::string& schema, const std::string& table);

  TConvertSession* Session() const { return FSession.get(); }
  TWizardDialog* Dialog() const { return FDialog.get(); }
  const std::vector<TWizardPage*>& Pages() const { return FPages; }
  const TStringList& StepNames() const { return FStepNames; }
  TWizardPage* CurrentPage() const;
  bool IsLoaded() const { return FLoaded; }
  // True once the wizard has ended (every page closed).
  bool IsClosed() const { return FClosed; }
  // False while a page refuses to close (a load runs).
  bool CanClose() const;
  // Ends the wizard unless a page refuses; true when it ended.
  bool Close();

protected:
  // Fill the step names and create the pages in the same order; the
  // constructor of the final class calls Init.
  virtual void InitStepNames() = 0;
  virtual void CreatePages() = 0;
  void Init();
  void AddPage(std::unique_ptr<class TWizardDlg> page);
  TConvertTypeOptions& Options() const { return *FOptions; }
  TConvertSessionObjectFactory& Factory() const { return *FFactory; }
  TStringList FStepNames;
  std::vector<TWizardPage*> FPages;  // owned by the dialog

private:
  void NextHandler(TWizardPage* sender);
  void BackHandler(TWizardPage* sender);
  int IndexOf(TWizardPage* page) const;

  TConvertTypeOptions* FOptions;  // the session's
  TConvertSessionObjectFactory* FFactory;
  std::unique_ptr<TConvertSession> FSession;
  std::unique_ptr<TWizardDialog> FDialog;
  bool FLoaded = false;
  bool FClosed = false;
};

// 1 file to 1 table: "Open Source", "Set Target", "Summary", "Convert Data";
// a source kept at a URL starts with "Open Url" and "Config Source".
class T1To1Wizard : public TConvertWizard {
public:
  explicit T1To1Wizard(std::unique_ptr<TConvertTypeOptions> options);

protected:
  void InitStepNames() override;
  void CreatePages() override;

private:
  bool IsUrlSource() const;
};

// N files to 1 table: "Open Source Set", "Config Source" (for a set of
// files), "Set Target", "Summary", "Convert Data".
class TNTo1Wizard : public TConvertWizard {
public:
  explicit TNTo1Wizard(std::unique_ptr<TConvertTypeOptions> options);

protected:
  // For a subclass that makes its own pages (init false).
  TNTo1Wizard(std::unique_ptr<TConvertTypeOptions> options, bool init);
  void InitStepNames() override;
  void CreatePages() override;
  // The set's items are files, whose sheet and header are chosen.
  bool NeedConfigSource() const;
};

// N sources to N targets: as N To 1 with "Set Target Set" and "Map Items".
// This product's factory has no page for the target set.
class TNToNWizard : public TNTo1Wizard {
public:
  explicit TNToNWizard(std::unique_ptr<TConvertTypeOptions> options);

protected:
  void InitStepNames() override;
  void CreatePages() override;
};

class TConvertWizardFactory {
public:
  // The wizard for the options' convert type; "NewWizard Error" for a type
  // this window has no wizard for.
  static std::unique_ptr<TConvertWizard> NewWizard(std::unique_ptr<TConvertTypeOptions> options);
  // Runs a wizard on a new session, then brings the window to the front;
  // a table named is the target proposed.
  static void Run(std::unique_ptr<TConvertTypeOptions> options, QWidget* window, const std::string& schema = {},
                  const std::string& table = {});
  static void RunByName(const std::string& convertType, QWidget* window);
  static void OpenSession(const std::string& fileName, std::unique_ptr<TConvertTypeOptions> options, QWidget* window);
  static void OpenSessionFile(const std::string& fileName, const std::string& convertType, QWidget* window);
};
