#pragma once
// The views of one field of the current record that the field editor's
// window shows as tabs: a text view and a date view, each bound to the field
// through a field data link, with file, font and search commands; and the
// selectors that choose the views for a kind of field.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QFont>
#include <QWidget>

class QAction;
class QDateTimeEdit;
class QPlainTextEdit;
class QTabWidget;
class TDacDataSet;
class TDacDataSource;
class TDacField;
class TDacQuery;

// The link between a window and one field of a data source's current record.
class TFieldDataLink {
public:
  TDacDataSource* DataSource = nullptr;  // not owned
  std::string FieldName;
  bool ReadOnly = false;

  TDacDataSet* DataSet() const;
  // The field of the name, none when unbound or missing.
  TDacField* Field() const;
  // The record is being edited or inserted.
  bool Editing() const;
  // Puts the current record into edit mode (EDacError when the set refuses).
  void Edit();
  void Post();
  void Cancel();

private:
  TDacQuery* Query() const;
};

class TDBViewForm : public QWidget {
  Q_OBJECT
public:
  explicit TDBViewForm(QWidget* parent = nullptr);

  virtual std::string GetFileFilter() const { return "All (*.*)|*.*"; }
  virtual bool IsModified() const { return false; }
  virtual void SaveToField() {}
  virtual void BindField(TFieldDataLink* link) { FLink = link; }
  virtual void UnbindField() { FLink = nullptr; }
  // Save dialog; the field's text is written as a text file and the user
  // told so.
  virtual void SaveToFile();
  // Open dialog; the record goes into edit mode and the field takes the
  // file's text (a file that cannot be read leaves the record in edit mode).
  virtual void LoadFromFile();
  virtual void ChooseFont() {}

  TFieldDataLink* Link() const { return FLink; }
  // The view's search actions; none in the base.
  QAction* FindAction() const { return FFind; }
  QAction* FindNextAction() const { return FFindNext; }
  QAction* ReplaceAction() const { return FReplace; }

protected:
  // Shows the field's value again (after the field was set from a file).
  virtual void ShowFieldValue() {}
  // Puts the record into edit mode for a change the user makes; false (the
  // reason shown) when the set refuses.
  bool BeginChange();
  TFieldDataLink* FLink = nullptr;
  QAction* FFind = nullptr;
  QAction* FFindNext = nullptr;
  QAction* FReplace = nullptr;
};

// "Text": the field in a memo.
class TMemoDBViewForm : public TDBViewForm {
  Q_OBJECT
public:
  explicit TMemoDBViewForm(QWidget* parent = nullptr);

  std::string GetFileFilter() const override;
  bool IsModified() const override;
  void SaveToField() override;
  void BindField(TFieldDataLink* link) override;
  void UnbindField() override;
  void ChooseFont() override;

  // The font dialog (the toolkit's by default); false when cancelled.
  std::function<bool(QFont&)> dlgFontText;

  void SearchFind();
  void SearchFindNext();
  void SearchReplace();

  QPlainTextEdit* DBMemo;
  QAction* SearchFind1;
  QAction* SearchFindNext1;
  QAction* SearchReplace1;

protected:
  void ShowFieldValue() override;

private:
  void FormCreate();
  void MemoChanged();
  bool FShowing = false;
  bool FChanged = false;  // typed into since the field was shown
  std::string FFindText;
};

// "DateTime": the field in a date and time picker; "NULL" for no date.
class TDateDBViewForm : public TDBViewForm {
  Q_OBJECT
public:
  explicit TDateDBViewForm(QWidget* parent = nullptr);

  std::string GetFileFilter() const override;
  bool IsModified() const override;
  void BindField(TFieldDataLink* link) override;
  void UnbindField() override;

  void DateTimePickerChange();
  QDateTimeEdit* DateTimePicker;

protected:
  void ShowFieldValue() override;

private:
  bool FShowing = false;
};

// Chooses the views of a kind of field and keeps them on the tabs of the
// edit window's page control.
class TDBViewFormSelector {
public:
  virtual ~TDBViewFormSelector() = default;
  TDBViewFormSelector(const TDBViewFormSelector&) = delete;
  TDBViewFormSelector& operator=(const TDBViewFormSelector&) = delete;

  QTabWidget* PageControl() const { return FPageControl; }
  void SetPageControl(QTabWidget* pages) { FPageControl = pages; }
  TFieldDataLink* DataLink() const { return FLink; }
  void SetDataLink(TFieldDataLink* link) { FLink = link; }

  virtual void CreateViews() = 0;
  // A new tab holding the view (owned by the page control), captioned with
  // the view's caption, and the view's entry in the list.
  void AddView(int imageIndex, TDBViewForm* view);
  // The view of the active tab (none before CreateViews).
  TDBViewForm* CurrentView() const;
  // The current view's changes go to the field.
  virtual void SaveCurrentIfModified();
  const std::vector<std::pair<std::string, TDBViewForm*>>& Views() const { return FViews; }

protected:
  TDBViewFormSelector() = default;

private:
  QTabWidget* FPageControl = nullptr;
  TFieldDataLink* FLink = nullptr;
  std::vector<std::pair<std::string, TDBViewForm*>> FViews;
};

class TStringDBViewFormSelector : public TDBViewFormSelector {
public:
  void CreateViews() override;
};

class TDateDBViewFormSelector : public TDBViewFormSelector {
public:
  void CreateViews() override;
};
