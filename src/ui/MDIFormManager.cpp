/*
 * Implements the form manager over a tab widget by passing each call to a TMDIPager it owns, built
 * on the same owner and tab widget. The child count is the tab count.
 */
#include "ui/MDIFormManager.h"

#include <QTabWidget>

#include "ui/MDIPager.h"

TMDIFormManager::TMDIFormManager(QWidget* owner, QTabWidget* pageControl)
    : FOwner(owner), FPageControl(pageControl), FPager(std::make_unique<TMDIPager>(owner, pageControl)) {}

TMDIFormManager::~TMDIFormManager() = default;

void TMDIFormManager::ActivateChild(int index) { FPager->SelectPage(index); }

int TMDIFormManager::ChildCount() const { return FPageControl->count(); }

bool TMDIFormManager::CloseAllChildren() { return FPager->CloseAll(); }

bool TMDIFormManager::ConfirmCloseAllChildren() { return FPager->ConfirmCloseAll(); }
