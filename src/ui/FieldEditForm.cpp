/*
 * Builds the field editor window: File, Edit, View and Search menus, a toolbar, one tab per view,
 * and a status bar. FormShow binds the current tab's view to the field link. Changing tabs saves
 * and unbinds the view being left before binding the new one. Prior and Next save the view, ask
 * about posting, move the data set, then bind again. The search buttons and items forward to
 * whichever view is current when they are triggered, and they stay disabled until a view supplies
 * its own actions.
 */
#include "ui/FieldEditForm.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "dac/DacDataSet.h"
#include "ui/DBViewForm.h"
#include "ui/FormHelpers.h"
#include "ui/Prompter.h"

TFieldEditForm::TFieldEditForm(QWidget* parent) : QDialog(parent) {}

namespace {
QToolButton* ToolButton(QToolBar* bar, QAction* action, const char* name) {
  bar->addAction(action);
  // The toolbar makes its own button for the action; it gets a name so the button can be looked up
  // by object name.
  auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(action));
  b->setObjectName(name);
  return b;
}

QAction* NewAction(QObject* owner, const char* name, const char* text, const char* hint = nullptr) {
  auto* a = new QAction(text, owner);
  a->setObjectName(name);
  if (hint) a->setToolTip(hint);
  return a;
}

// The text command of the focused editor (cut, copy, paste, selectAll, undo).
void ToFocusedEditor(const char* slot) {
  // Calls the slot by name on whatever widget has focus. A widget without such a slot is left as
  // it is, so the Edit items reach any editor without knowing its type.
  if (QWidget* w = QApplication::focusWidget()) QMetaObject::invokeMethod(w, slot);
}
}  // namespace

TCommonFieldEditForm::TCommonFieldEditForm(QWidget* parent) : TFieldEditForm(parent) {
  setObjectName("CommonFieldEditForm");
  setWindowTitle("Field Data Editor");
  resize(688, 426);

  acLoad = NewAction(this, "acLoad", "Load", "Load form file");
  acSave = NewAction(this, "acSave", "Save", "Save to file");
  actPrior = NewAction(this, "actPrior", "Prior");
  actNext = NewAction(this, "actNext", "Next");
  auto* find = NewAction(this, "tbFindAction", "Find");
  auto* findNext = NewAction(this, "tbFindNextAction", "Find Next");
  auto* replace = NewAction(this, "tbReplaceAction", "Replace");

  auto* menu = new QMenuBar(this);
  menu->setObjectName("MainMenu");
  QMenu* file = menu->addMenu("File");
  file->addAction(acLoad);
  file->addAction(acSave);
  QMenu* edit = menu->addMenu("Edit");
  // Each Edit item only carries a slot name; the focused widget is looked up each time the item is
  // triggered, not when the menu is built.
  for (auto [text, slot] : {std::pair{"Cut", "cut"}, std::pair{"Copy", "copy"}, std::pair{"Paste", "paste"},
                            std::pair{"Select All", "selectAll"}, std::pair{"Undo", "undo"}})
    connect(edit->addAction(text), &QAction::triggered, this, [slot] { ToFocusedEditor(slot); });
  QMenu* view = menu->addMenu("View");
  QAction* fontItem = view->addAction("Font");
  fontItem->setObjectName("mniFont");
  QMenu* search = menu->addMenu("Search");
  FindMenuItem = search->addAction("Find");
  FindNextMenuItem = search->addAction("Find Next");
  ReplaceMenuItem = search->addAction("Replace");

  auto* bar = new QToolBar(this);
  bar->setObjectName("ToolBar");
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  tbOpen = ToolButton(bar, acLoad, "tbOpen");
  tbSave = ToolButton(bar, acSave, "tbSave");
  bar->addSeparator();
  FindButton = ToolButton(bar, find, "tbFind");
  FindNextButton = ToolButton(bar, findNext, "tbFindNext");
  ReplaceButton = ToolButton(bar, replace, "tbReplace");
  bar->addSeparator();
  tbPrior = ToolButton(bar, actPrior, "tbPrior");
  tbNext = ToolButton(bar, actNext, "tbNext");

  pgcData = new QTabWidget(this);
  pgcData->setObjectName("pgcData");
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(menu);
  layout->addWidget(bar);
  layout->addWidget(pgcData, 1);
  layout->addWidget(StatusBar);

  // Every command handler is passed through RunHandler, the same way the forwarded search actions
  // below are.
  connect(acLoad, &QAction::triggered, this, [this] { RunHandler([this] { acLoadExecute(); }); });
  connect(acSave, &QAction::triggered, this, [this] { RunHandler([this] { acSaveExecute(); }); });
  connect(fontItem, &QAction::triggered, this, [this] { RunHandler([this] { mniFontClick(); }); });
  connect(actPrior, &QAction::triggered, this, [this] { RunHandler([this] { actPriorExecute(); }); });
  connect(actNext, &QAction::triggered, this, [this] { RunHandler([this] { actNextExecute(); }); });
  // The search buttons and items run the current view's actions.
  auto forward = [this](QAction* trigger, int which) {
    // The view is looked up each time the action fires, so after a tab change the buttons reach
    // the new view. Here 0 means Find, 1 means Find Next and 2 means Replace.
    connect(trigger, &QAction::triggered, this, [this, which] {
      TDBViewForm* v = FSelector ? FSelector->CurrentView() : nullptr;
      QAction* a = !v ? nullptr : which == 0 ? v->FindAction() : which == 1 ? v->FindNextAction() : v->ReplaceAction();
      if (a) RunHandler([a] { a->trigger(); });
    });
  };
  forward(find, 0);
  forward(findNext, 1);
  forward(replace, 2);
  forward(FindMenuItem, 0);
  forward(FindNextMenuItem, 1);
  forward(ReplaceMenuItem, 2);
  // No view is bound yet, so all three searches start disabled; BindCurrentView enables them.
  SetSearchAction(FindButton, FindMenuItem, nullptr);
  SetSearchAction(FindNextButton, FindNextMenuItem, nullptr);
  SetSearchAction(ReplaceButton, ReplaceMenuItem, nullptr);
  // Before another tab shows, the one left saves its change; the new one is bound.
  connect(pgcData, &QTabWidget::currentChanged, this, [this](int index) {
    // Before the window shows, or with no link, only the index is noted, and FormShow binds that
    // tab later.
    if (!FSelector || !FLink || !isVisible()) {
      FCurrentTab = index;
      return;
    }
    // FCurrentTab starts at -1, so the first switch has no view to save.
    if (FCurrentTab >= 0 && FCurrentTab < static_cast<int>(FSelector->Views().size())) {
      TDBViewForm* left = FSelector->Views()[static_cast<size_t>(FCurrentTab)].second;
      if (left->IsModified()) left->SaveToField();
      left->UnbindField();
    }
    FCurrentTab = index;
    BindCurrentView();
  });
}

void TCommonFieldEditForm::SetDataLink(TFieldDataLink* link) {
  TFieldEditForm::SetDataLink(link);
  // Load writes into the field, so it is off for a read-only link. With no link, Load stays on.
  acLoad->setEnabled(!link || !link->ReadOnly);
}

void TCommonFieldEditForm::SetSearchAction(QToolButton* button, QAction* item, QAction* viewAction) {
  // The toolbar button is enabled through its default action. The menu item takes the view's
  // shortcut, so the key works from the menu bar.
  button->defaultAction()->setEnabled(viewAction != nullptr);
  item->setEnabled(viewAction != nullptr);
  if (viewAction) item->setShortcut(viewAction->shortcut());
}

void TCommonFieldEditForm::showEvent(QShowEvent* event) {
  TFieldEditForm::showEvent(event);
  RunHandler([this] { FormShow(); });
}

void TCommonFieldEditForm::FormShow() {
  // Without a link or a data set, showing the window does nothing.
  if (!FLink || !FLink->DataSet()) return;
  // Setting the link again refreshes the Load action for the link's current ReadOnly.
  SetDataLink(FLink);
  TDacDataSet* ds = FLink->DataSet();
  // Pending edits of the record are dropped before the view reads the field.
  FLink->Cancel();
  FRecordCount = ds->RecordCount();
  FCurrentTab = pgcData->currentIndex();
  BindCurrentView();
}

void TCommonFieldEditForm::BindCurrentView() {
  TDBViewForm* view = FSelector ? FSelector->CurrentView() : nullptr;
  if (view) {
    // Unbinding first means a view that is already bound is never bound twice.
    view->UnbindField();
    view->BindField(FLink);
  }
  SetSearchAction(FindButton, FindMenuItem, view ? view->FindAction() : nullptr);
  SetSearchAction(FindNextButton, FindNextMenuItem, view ? view->FindNextAction() : nullptr);
  SetSearchAction(ReplaceButton, ReplaceMenuItem, view ? view->ReplaceAction() : nullptr);
  UpdateState();
}

void TCommonFieldEditForm::UpdateState() {
  TDacDataSet* ds = FLink ? FLink->DataSet() : nullptr;
  // The title and the Prior/Next state are left as they are while the data set is closed.
  if (!ds || !ds->Active()) return;
  setWindowTitle(QString::fromStdString("Column: " + FLink->FieldName + (FLink->ReadOnly ? "  (ReadOnly)" : "")));
  // The count noted on showing may be of the records read so far only.
  actPrior->setEnabled(ds->RecNo() > 1 && std::max(FRecordCount, ds->RecordCount()) > 1);
  // At the end when no record follows this one (looked for one ahead).
  bool atEnd = ds->RecNo() >= ds->FetchedCount() && (ds->AllFetched() || ds->FetchMore(1) == 0);
  // Example: RecNo 5 of 5 fetched, not all fetched, and FetchMore(1) returns 1, so there is a next
  // record and Next stays enabled. If FetchMore returns 0, Next is disabled.
  actNext->setEnabled(!atEnd);
}

void TCommonFieldEditForm::SavePrompt() {
  // Only a record in edit mode is asked about; otherwise nothing is posted or cancelled.
  if (!FLink || !FLink->Editing()) return;
  if (Prompter().AskYesNo("Save Changes?")) FLink->Post();
  else FLink->Cancel();
}

void TCommonFieldEditForm::acLoadExecute() {
  if (TDBViewForm* v = FSelector ? FSelector->CurrentView() : nullptr) v->LoadFromFile();
}

void TCommonFieldEditForm::acSaveExecute() {
  if (TDBViewForm* v = FSelector ? FSelector->CurrentView() : nullptr) v->SaveToFile();
}

void TCommonFieldEditForm::mniFontClick() {
  if (TDBViewForm* v = FSelector ? FSelector->CurrentView() : nullptr) v->ChooseFont();
}

void TCommonFieldEditForm::actPriorExecute() { Step(false); }

void TCommonFieldEditForm::actNextExecute() { Step(true); }

// The order matters: save the view to the field, ask, unbind, move, then bind. If the view were
// unbound before saving, its change would be lost.
void TCommonFieldEditForm::Step(bool forward) {
  TDBViewForm* view = FSelector ? FSelector->CurrentView() : nullptr;
  // With no current view, link or data set, nothing moves.
  if (!view || !FLink || !FLink->DataSet()) return;
  // The view's change goes to the field first, so that Yes posts what shows.
  FSelector->SaveCurrentIfModified();
  SavePrompt();
  view->UnbindField();
  if (forward) FLink->DataSet()->Next();
  else FLink->DataSet()->Prior();
  // Binding again also refreshes the search actions and the Prior/Next state for the new record.
  BindCurrentView();
}
