/*
 * Builds the frame every page shares: a work panel above a fixed-height bottom panel of buttons.
 * Each button's click runs inside RunHandler and first commits the window's open grid edits. It
 * then calls Back, NextClick or Cancel, which hand the page to the wizard through OnBack, OnNext
 * and OnClose. ShowFirstPage and ShowPage set the page's flags, load from the session (ShowPage
 * skips this on Back), bring the page to the front and focus its first input, and only then call
 * Activated.
 */
#include "ui/WizardDlg.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/ScopeExit.h"
#include "ui/FormHelpers.h"
#include "ui/Prompter.h"
#include "ui/StringGrid.h"
#include "ui/WizardTree.h"

QLabel* NewPlainLabel(QWidget* parent, const std::string& name, const std::string& text) {
  auto* label = new QLabel(QString::fromStdString(text), parent);
  label->setObjectName(QString::fromStdString(name));
  label->setTextFormat(Qt::PlainText);
  return label;
}

TWizardPage::TWizardPage(const std::string& name, bool withBack, bool withNext)
    : FWork(new QFrame(this)), FBottom(new QWidget(this)), FBottomLayout(new QHBoxLayout(FBottom)) {
  setObjectName(QString::fromStdString(name));
  FWork->setObjectName("pnlWork");
  FWork->setFrameShape(QFrame::StyledPanel);
  FBottom->setObjectName("pnlBottom");
  FBottom->setFixedHeight(45);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FWork, 1);
  layout->addWidget(FBottom);
  // The stretch comes first: right-side buttons are appended after it, and AddBottomButton inserts
  // left-side ones before it.
  FBottomLayout->addStretch(1);
  if (withBack) {
    FBack = AddBottomButton("btnBack", "&Back", true);
    connect(FBack, &QPushButton::clicked, this, [this] {
      RunHandler([this] {
        CommitEdits();
        Back();
      });
    });
  }
  if (withNext) {
    FNext = AddBottomButton("btnNext", "&Next");
    FNext->setDefault(true);
    connect(FNext, &QPushButton::clicked, this, [this] {
      RunHandler([this] {
        CommitEdits();
        NextClick();
      });
    });
  }
  FCancel = AddBottomButton("btnCancel", "&Cancel");
  connect(FCancel, &QPushButton::clicked, this, [this] {
    RunHandler([this] {
      CommitEdits();
      Cancel();
    });
  });
}

TWizardPage::~TWizardPage() = default;

QPushButton* TWizardPage::AddBottomButton(const std::string& name, const std::string& caption, bool leftSide) {
  auto* button = new QPushButton(QString::fromStdString(caption), FBottom);
  button->setObjectName(QString::fromStdString(name));
  // So a focused button does not take Enter away from the default button, which is Next on pages
  // that have one.
  button->setAutoDefault(false);
  if (leftSide) {
    // Left-side buttons go before the stretch, in the order they are added.
    int stretch = 0;
    while (stretch < FBottomLayout->count() && !FBottomLayout->itemAt(stretch)->spacerItem()) ++stretch;
    FBottomLayout->insertWidget(stretch, button);
  } else {
    FBottomLayout->addWidget(button);
  }
  return button;
}

void TWizardPage::CommitEdits() { CommitGridEdits(window()); }

void TWizardPage::Next() {
  TScopeExit restore([] { RestoreDefaultCursor(); });
  SaveToSession();
  if (OnNext) OnNext(this);
}

void TWizardPage::Back() {
  if (OnBack) OnBack(this);
}

void TWizardPage::Cancel() {
  if (OnClose) OnClose(this);
}

void TWizardPage::ShowLoadProblem(const std::string& problem) {
  Prompter().ShowMessage(problem + "\n\nCorrect it on the pages of the wizard, then save the session again.");
}

void TWizardPage::SetStep(const TStringList& names, int index) {
  // An index outside the names gives an empty caption rather than a read past the list.
  FCaption = index >= 0 && index < names.Count() ? names[index] : std::string();
  setWindowTitle(QString::fromStdString(FCaption));
  if (FWizardTree) {
    FWizardTree->SetItems(names);
    FWizardTree->SetItemIndex(index);
  }
}

void TWizardPage::HideBackButton() { FindComponentOrRaise<QWidget>(this, "btnBack")->hide(); }

void TWizardPage::BringToFront() {
  if (auto* stack = qobject_cast<QStackedWidget*>(parentWidget())) stack->setCurrentWidget(this);
  if (window()) window()->setWindowTitle(QString::fromStdString(FCaption));
}

void TWizardPage::ShowFirstPage(bool loaded) {
  FirstPage = true;
  ShownByBack = false;
  Loaded = loaded;
  LoadFromSession();
  AlreadyShown = true;
  BringToFront();
  FocusIfPossible(FirstInput());
  Activated();
}

void TWizardPage::ShowPage(bool isBack, bool loaded) {
  ShownByBack = isBack;
  // ReturnedTo stays set from the first return by Back onward, while ShownByBack tells only how
  // the latest showing came about.
  if (isBack) ReturnedTo = true;
  Loaded = loaded;
  // A page reached by Back keeps its controls as the user left them.
  if (!isBack) LoadFromSession();
  AlreadyShown = true;
  BringToFront();
  FocusIfPossible(FirstInput());
  Activated();
}
