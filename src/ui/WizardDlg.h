#pragma once
// The base of every wizard page: its work area and its Back/Next/Cancel
// buttons, the step it stands for, and the two operations that move data
// between the page and the session. The pages live in one wizard dialog
// (ConvertWizard.h) that shows one page at a time.
#include <QWidget>

#include <functional>
#include <string>

#include "app/StringList.h"
#include "engine/SessionUI.h"

class QFrame;
class QHBoxLayout;
class QPushButton;
class TConvertSession;
class TWizardTree;

class TWizardPage : public QWidget, public TWizardDlg {
  Q_OBJECT
public:
  // name: the page's object name ("OpenExcelDlg"); withBack/withNext: which
  // of the standard buttons the page has.
  TWizardPage(const std::string& name, bool withBack = true, bool withNext = true);
  ~TWizardPage() override;

  using TPageEvent = std::function<void(TWizardPage*)>;
  TPageEvent OnBack;
  TPageEvent OnNext;
  TPageEvent OnClose;

  TConvertSession* Session = nullptr;  // not owned
  bool ShownByBack = false;
  bool ReturnedTo = false;
  bool Loaded = false;
  bool AlreadyShown = false;
  bool FirstPage = false;

  // Takes the page's option models from the session; fills the controls
  // from them when the session came from a file.
  virtual void LoadFromSession() = 0;
  virtual void SaveToSession() = 0;
  // The page has come to the front (the run page offers its run here).
  virtual void Activated() {}
  // The control a user fills first on this page: it has the focus when the
  // page comes up (none: the toolkit's choice).
  virtual QWidget* FirstInput() const { return nullptr; }
  // The session opened with a source that cannot be read (the reason): a
  // message, unless the page shows it where the source is chosen.
  virtual void ShowLoadProblem(const std::string& problem);
  // False while the page may not be closed (a run in progress).
  virtual bool CanClose() const { return true; }
  // Escape or the window's close button on this page: what its closing
  // button does (Cancel here).
  virtual void CloseRequested() { Cancel(); }

  // SaveToSession, then OnNext; the default cursor comes back however it ends.
  void Next();
  void Back();
  // Ends the wizard (from any page, also one reached by Back).
  void Cancel();
  // The page's caption and the step tree's items and highlight.
  void SetStep(const TStringList& names, int index);
  void HideBackButton();
  // The wizard's step tree (set by the wizard; not owned).
  void SetWizardTree(TWizardTree* tree) { FWizardTree = tree; }
  TWizardTree* WizardTree() const { return FWizardTree; }
  const std::string& Caption() const { return FCaption; }

  // Takes the open cell editors of the wizard's grids into their cells: a
  // button pressed by its Alt key leaves the editor open, and what it shows
  // is what the page's values are read from.
  void CommitEdits();

  // The wizard's side of showing: first page, or by Next/Back.
  void ShowFirstPage(bool loaded);
  void ShowPage(bool isBack, bool loaded);

  QFrame* WorkPanel() const { return FWork; }
  QWidget* BottomPanel() const { return FBottom; }
  QPushButton* BackButton() const { return FBack; }
  QPushButton* NextButton() const { return FNext; }
  QPushButton* CancelButton() const { return FCancel; }

protected:
  // The Next button: the page's checks, then Next.
  virtual void NextClick() { Next(); }
  // Adds a button to the bottom panel (before the stretch when leftSide).
  QPushButton* AddBottomButton(const std::string& name, const std::string& caption, bool leftSide = false);
  // Makes the page the current one of its wizard.
  void BringToFront();

private:
  TWizardTree* FWizardTree = nullptr;
  std::string FCaption;
  QFrame* FWork;
  QWidget* FBottom;
  QHBoxLayout* FBottomLayout;
  QPushButton* FBack = nullptr;
  QPushButton* FNext = nullptr;
  QPushButton* FCancel = nullptr;
};

// The page's own label (plain text: it may show outside text).
class QLabel;
QLabel* NewPlainLabel(QWidget* parent, const std::string& name, const std::string& text);
