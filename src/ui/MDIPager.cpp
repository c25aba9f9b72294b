/*
 * Hosts each child window in a tab of its own within the given tab widget. The constructor wires a
 * Close/Rename pop-up menu to the tab bar: the mouse reaches it through the custom context-menu
 * signal and the menu key through the event filter. The tabs' close buttons go to CloseTab. Both
 * menu actions act on FPopupIndex, which PopupAt sets. Closing asks the child first through
 * TCloseQueryChild; FreeTab then removes and deletes the tab, which deletes the child with it.
 */
#include "ui/MDIPager.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/Log.h"
#include "app/SysUtils.h"
#include "ui/MakerPages.h"
#include "ui/Prompter.h"
#include "ui/TabRenameDlg.h"

TMDIPager::TMDIPager(QWidget* owner, QTabWidget* pageControl)
    : FOwner(owner), FPageControl(pageControl), FRenameDlg(std::make_unique<TTabRenameDlg>()) {
  FMenu = new QMenu(owner);
  FMenu->setObjectName("pmPager");
  FClose = FMenu->addAction("Close");
  FRename = FMenu->addAction("Rename");
  // The index is read when the action fires, so it is the tab that PopupAt last recorded.
  connect(FClose, &QAction::triggered, this, [this] { CloseTab(FPopupIndex); });
  connect(FRename, &QAction::triggered, this, [this] { RenameTab(FPopupIndex); });

  QTabBar* bar = FPageControl->tabBar();
  bar->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(bar, &QTabBar::customContextMenuRequested, this, [this, bar](const QPoint& pos) {
    // A right-click off every tab opens no menu, because PopupAt returns -1 there.
    if (PopupAt(pos) >= 0) FMenu->popup(bar->mapToGlobal(pos));
  });
  bar->installEventFilter(this);
  FPageControl->setTabsClosable(true);
  connect(FPageControl, &QTabWidget::tabCloseRequested, this, [this](int index) { CloseTab(index); });
}

bool TMDIPager::eventFilter(QObject* watched, QEvent* event) {
  auto* menuEvent = event->type() == QEvent::ContextMenu ? static_cast<QContextMenuEvent*>(event) : nullptr;
  // Mouse requests pass on to the signal handled in the constructor; only a keyboard request on
  // the tab bar is handled here.
  if (!menuEvent || menuEvent->reason() != QContextMenuEvent::Keyboard || watched != FPageControl->tabBar())
    return QObject::eventFilter(watched, event);
  QTabBar* bar = FPageControl->tabBar();
  int index = bar->currentIndex();
  if (index >= 0) {
    QPoint at = bar->tabRect(index).center();
    PopupAt(at);
    FMenu->popup(bar->mapToGlobal(at));
  }
  // The keyboard request is consumed even when there is no current tab.
  return true;
}

TMDIPager::~TMDIPager() = default;

QWidget* TMDIPager::NewChild(const TChildMaker& make, const std::string& caption) {
  QWidget* tab = nullptr;
  try {
    tab = new QWidget;
    tab->setObjectName(QString("TabSheet%1").arg(FPageControl->count()));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* child = make(tab);
    // A null child becomes an exception, so it takes the same cleanup path as a maker that throws.
    if (!child) throw Exception("no window was made");
    layout->addWidget(child);
    int index = FPageControl->addTab(tab, QString::fromStdString(caption));
    FPageControl->setCurrentIndex(index);
    child->show();
    return child;
  } catch (const std::exception& e) {
    // The tab is deleted, together with any child already made inside it. The error goes to the
    // global log and the user sees one message.
    delete tab;
    TLog::GetGlobalLogger()->Error(e.what());
    Prompter().ShowMessage("Form create error, please send mail to " + SupportEmailAddress() + "!");
    return nullptr;
  }
}

void TMDIPager::SelectPage(int index) { FPageControl->setCurrentIndex(index); }

bool TMDIPager::ConfirmClose(int index) {
  if (index < 0 || index >= FPageControl->count()) return true;
  QWidget* tab = FPageControl->widget(index);
  QLayoutItem* item = tab && tab->layout() ? tab->layout()->itemAt(0) : nullptr;
  // Only the first layout item is examined, which NewChild fills with the child. A widget that is
  // not a TCloseQueryChild closes without asking.
  auto* child = item ? dynamic_cast<TCloseQueryChild*>(item->widget()) : nullptr;
  if (!child || !child->HasUnsavedWork()) return true;
  // The question is about the tab the user sees.
  FPageControl->setCurrentIndex(index);
  return child->ConfirmClose();
}

bool TMDIPager::ConfirmCloseAll() {
  // Questions run from the last tab to the first. The first refusal stops the loop, so the tabs
  // before it are not asked.
  for (int i = FPageControl->count() - 1; i >= 0; --i)
    if (!ConfirmClose(i)) return false;
  return true;
}

bool TMDIPager::CloseAll() {
  if (!ConfirmCloseAll()) return false;
  // Freeing from the highest index down keeps the lower indices valid as tabs go: with 3 tabs it
  // frees 2, then 1, then 0.
  for (int i = FPageControl->count() - 1; i >= 0; --i) FreeTab(i);
  return true;
}

bool TMDIPager::CloseTab(int index) {
  if (index < 0 || index >= FPageControl->count()) return true;
  if (!ConfirmClose(index)) return false;
  FreeTab(index);
  return true;
}

void TMDIPager::FreeTab(int index) {
  QWidget* tab = FPageControl->widget(index);
  // The page is taken out of the tab widget first, then deleted together with its child.
  FPageControl->removeTab(index);
  delete tab;
}

bool TMDIPager::HasCaption(const std::string& caption) const {
  // Both sides are trimmed, so " Query1 " matches "Query1".
  const QString wanted = QString::fromStdString(caption).trimmed();
  for (int i = 0; i < FPageControl->count(); ++i)
    if (FPageControl->tabText(i).trimmed() == wanted) return true;
  return false;
}

void TMDIPager::RenameTab(int index) {
  if (index < 0 || index >= FPageControl->count()) return;
  QString current = FPageControl->tabText(index);
  FRenameDlg->lblCurrentName->setText(current);
  FRenameDlg->edtNewName->setText(current);
  // OK is reset before each run, so a dialog closed without confirming keeps the old caption.
  FRenameDlg->OK = false;
  FRenameDlg->exec();
  QString name = FRenameDlg->edtNewName->text();
  // The typed name is stored untrimmed. An empty or all-blank name leaves the caption unchanged.
  if (FRenameDlg->OK && !name.trimmed().isEmpty()) FPageControl->setTabText(index, name);
}

int TMDIPager::PopupAt(const QPoint& pos) {
  int index = FPageControl->tabBar()->tabAt(pos);
  if (index < 0) return -1;
  FPopupIndex = index;
  FPageControl->setCurrentIndex(index);
  return index;
}
