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
  // Frees the tabs from the last to the first.
  void CloseAllChildren() override;

  TMDIPager* Pager() const { return FPager.get(); }
  QWidget* Owner() const { return FOwner; }

private:
  QWidget* FOwner;
  QTabWidget* FPageControl;
  std::unique_ptr<TMDIPager> FPager;
};
