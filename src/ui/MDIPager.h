#pragma once
// Child windows as tabs of a tab widget: each child lives in a tab of its
// own, made for it and freed with it; a pop-up menu on the tabs closes or
// renames the tab under the mouse.
#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QMenu;
class QPoint;
class QTabWidget;
class QWidget;
class TTabRenameDlg;

// A child window that holds what would be lost with it asks before its tab
// goes (the SQL window's edits not posted and statements not saved).
class TCloseQueryChild {
public:
  virtual ~TCloseQueryChild() = default;
  // Whether the window holds anything closing would lose.
  virtual bool HasUnsavedWork() = 0;
  // Asks about it; false keeps the window (the user chose Cancel, or a post
  // or save did not happen).
  virtual bool ConfirmClose() = 0;
};

class TMDIPager : public QObject {
  Q_OBJECT
public:
  // The menu belongs to the owner window; the pager hooks the tabs' pop-up.
  TMDIPager(QWidget* owner, QTabWidget* pageControl);
  ~TMDIPager() override;

  // Makes the child inside the given tab (its parent: freeing the tab frees it).
  using TChildMaker = std::function<QWidget*(QWidget* tab)>;
  // A new tab "TabSheet<index>" with the caption, the child filling it, shown.
  // A failure is reported as one message and gives null; the window goes on.
  QWidget* NewChild(const TChildMaker& make, const std::string& caption);
  void SelectPage(int index);
  // Asks the child of the tab whether it may go (the tab shown first); true
  // for a child with nothing to lose.
  bool ConfirmClose(int index);
  // Asks every child, from the last tab to the first; false at the first
  // that stays (no tab is closed here).
  bool ConfirmCloseAll();
  // Asks every child, then frees the tabs from the last to the first; false,
  // with every tab kept, when one of them stays.
  bool CloseAll();
  // Asks the child, then frees the tab (and its child); false when it stays.
  bool CloseTab(int index);
  // Whether a tab bears the caption (blanks around either not counted).
  bool HasCaption(const std::string& caption) const;
  // Asks for a new caption of the tab; kept as typed unless blank.
  void RenameTab(int index);

  // The tab under the position (tab bar coordinates) becomes the remembered
  // one and is selected; -1 when no tab is there.
  int PopupAt(const QPoint& pos);
  int PopupIndex() const { return FPopupIndex; }
  QMenu* Menu() const { return FMenu; }
  QAction* CloseAction() const { return FClose; }
  QAction* RenameAction() const { return FRename; }
  TTabRenameDlg* RenameDialog() const { return FRenameDlg.get(); }
  QTabWidget* PageControl() const { return FPageControl; }

protected:
  // The menu key on the tab bar opens the menu for the current tab.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* FOwner;
  QTabWidget* FPageControl;
  QMenu* FMenu;
  QAction* FClose;
  QAction* FRename;
  std::unique_ptr<TTabRenameDlg> FRenameDlg;
  void FreeTab(int index);
  int FPopupIndex = -1;
};
