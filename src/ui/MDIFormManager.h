#pragma once
#include <memory>

#include "ui/FormManager.h"

class QTabWidget;
class QWidget;
class TMDIPager;

class TMDIFormManager : public TFormManager {
public:
  TMDIFormManager(QWidget* owner, QTabWidget* pageControl);
  ~TMDIFormManager() override;

  void ActivateChild(int index) override;
  int ChildCount() const override;
  // Asks each tab's child, then frees the tabs from the last to the first.
  bool CloseAllChildren() override;
  // Asks each tab's child whether it may go; closes nothing.
  bool ConfirmCloseAllChildren();

  TMDIPager* Pager() const { return FPager.get(); }
  QWidget* Owner() const { return FOwner; }

private:
  QWidget* FOwner;
  QTabWidget* FPageControl;
  std::unique_ptr<TMDIPager> FPager;
};
