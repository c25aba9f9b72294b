#pragma once
// The field editors: one field of the current record of a data source,
// edited in the "Field Data Editor" window (a text editor for long texts and
// numbers, a date editor for dates and times).
#include <memory>
#include <string>

#include <QObject>

class TDacDataSource;
class TDBViewFormSelector;
class TFieldDataLink;
class TFieldEditForm;

class TFieldEditor : public QObject {
  Q_OBJECT
public:
  ~TFieldEditor() override;

  const std::string& FieldName() const;
  void SetFieldName(const std::string& name);
  TDacDataSource* DataSource() const;
  void SetDataSource(TDacDataSource* source);  // not owned
  bool ReadOnly() const;
  void SetReadOnly(bool v);

  // Shows the window modally on the current record; false when no data
  // source is bound. After the window closes a changed view goes to the
  // field, then "Save Changes?" decides whether the record is posted.
  bool Edit();

  TFieldEditForm* EditForm() const { return FForm.get(); }
  TDBViewFormSelector* Selector() const { return FSelector.get(); }
  TFieldDataLink* DataLink() const { return FLink.get(); }

protected:
  explicit TFieldEditor(QObject* owner);
  // Makes the link, the selector and the window, and joins them (called by
  // the constructors of the kinds, whose makers are then in place).
  void Setup();
  virtual std::unique_ptr<TFieldEditForm> CreateEditForm() = 0;
  virtual std::unique_ptr<TDBViewFormSelector> CreateViewSelector() = 0;

private:
  std::unique_ptr<TFieldDataLink> FLink;
  std::unique_ptr<TDBViewFormSelector> FSelector;
  std::unique_ptr<TFieldEditForm> FForm;
};

class TStringEditor : public TFieldEditor {
  Q_OBJECT
public:
  explicit TStringEditor(QObject* owner = nullptr);

protected:
  std::unique_ptr<TFieldEditForm> CreateEditForm() override;
  std::unique_ptr<TDBViewFormSelector> CreateViewSelector() override;
};

class TDateEditor : public TFieldEditor {
  Q_OBJECT
public:
  explicit TDateEditor(QObject* owner = nullptr);

protected:
  std::unique_ptr<TFieldEditForm> CreateEditForm() override;
  std::unique_ptr<TDBViewFormSelector> CreateViewSelector() override;
};
