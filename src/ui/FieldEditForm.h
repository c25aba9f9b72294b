#pragma once
// The "Field Data Editor" window of the field editors: one field of the
// current record in the views of its kind, loaded from and saved to a file,
// with stepping to the prior and next record.
#include <QDialog>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTabWidget;
class QToolButton;
class TDBViewFormSelector;
class TFieldDataLink;

class TFieldEditForm : public QDialog {
  Q_OBJECT
public:
  explicit TFieldEditForm(QWidget* parent = nullptr);

  virtual void SetDataLink(TFieldDataLink* link) { FLink = link; }
  TFieldDataLink* DataLink() const { return FLink; }
  void SetSelector(TDBViewFormSelector* selector) { FSelector = selector; }
  TDBViewFormSelector* Selector() const { return FSelector; }
  QTabWidget* PageControl() const { return pgcData; }

  QTabWidget* pgcData = nullptr;
  QAction* actPrior = nullptr;
  QAction* actNext = nullptr;
  // The Find, Find Next and Replace buttons and menu items.
  QToolButton* FindButton = nullptr;
  QToolButton* FindNextButton = nullptr;
  QToolButton* ReplaceButton = nullptr;
  QAction* FindMenuItem = nullptr;
  QAction* FindNextMenuItem = nullptr;
  QAction* ReplaceMenuItem = nullptr;

protected:
  TFieldDataLink* FLink = nullptr;
  TDBViewFormSelector* FSelector = nullptr;
};

class TCommonFieldEditForm : public TFieldEditForm {
  Q_OBJECT
public:
  explicit TCommonFieldEditForm(QWidget* parent = nullptr);

  void SetDataLink(TFieldDataLink* link) override;

  void FormShow();
  void acLoadExecute();
  void acSaveExecute();
  void mniFontClick();
  void actPriorExecute();
  void actNextExecute();
  // "Save Changes?" when the record is being edited: Yes posts it, No
  // drops its changes.
  void SavePrompt();

  QAction* acLoad;
  QAction* acSave;
  QToolButton* tbOpen;
  QToolButton* tbSave;
  QToolButton* tbPrior;
  QToolButton* tbNext;
  QStatusBar* StatusBar;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void BindCurrentView();
  void UpdateState();
  void Step(bool forward);
  void SetSearchAction(QToolButton* button, QAction* item, QAction* viewAction);
  int FCurrentTab = -1;
  int FRecordCount = 0;
};
