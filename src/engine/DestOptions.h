#pragma once
// Base of every destination's options: the destination fields with their
// date formats and NULLIF texts, and the writer the conversion writes to.
// The k-th field receives the k-th column the source delivers.
#include <memory>
#include <string>

#include "app/StringList.h"
#include "engine/DataConvertModel.h"

class TDataWriter;
class TDateFormatMatcher;

// One destination field.
struct TDestItemInfo {
  std::string FieldName;
  std::string DateFormat;  // empty when none; "auto detect" asks for detection
  std::string NullIf;      // empty when none
  bool IsNumeric = false;
};

class TDestOptions : public TDataConvertModel {
public:
  TDestOptions();
  ~TDestOptions() override;

  TStringList FieldNames;         // in item order
  TStringList DateFormats;        // field name=date format, only fields that have one
  TStringList NullIfs;            // field name=NULLIF text, only fields that have one
  TStringList NumericFieldNames;  // fields flagged numeric

  // Set by the item map before each item of a multi-item load.
  bool IsNToNMode = false;
  bool IsNTo1Mode = false;
  bool IsFirstItem = false;
  bool IsLastItem = false;

  // The writer chosen by ConfigDataWriter (none before).
  TDataWriter* GetDataWriter() const { return FDataWriter; }
  TDateFormatMatcher* GetDateFormatMatcher() const { return FDateFormatMatcher.get(); }

  // The destination's own field list (base: empty).
  virtual TStringList GetTargetFieldList();
  // Creates the writers the subclass may use; run once, before the first
  // ConfigDataWriter (see EnsureDataWriters).
  virtual void CreateDataWriters() = 0;
  // Frees the writers; the base frees a writer handed over with SetOwnedDataWriter.
  virtual void FreeDataWriters();
  // Chooses and configures the writer for the current settings.
  virtual void ConfigDataWriter() = 0;
  virtual bool NeedRefreshAfterNTo1First() { return false; }
  virtual void RefreshAfterNTo1First(const TStringList& originColumnNames);
  // False when the run creates the structure only and converts no rows.
  virtual bool NeedWriteData() { return true; }
  // The table whose rows the load replaces, as the writer names it; "" when
  // it replaces none (another load type, a script instead of the database).
  virtual std::string GetReplacedTable() { return {}; }
  virtual std::string GetDestText() = 0;
  virtual std::string GetDestShortName() = 0;
  // Fills the items from the destination's field list.
  virtual void InitDestItemsFromFields() = 0;
  // The destination's own field that a source column of that name feeds
  // when the session has no column map (letter case aside); "" when none
  // (base: none).
  virtual std::string FieldNamed(const std::string& name);
  // Without items (no column map): the fields, of the destination's own
  // list, that the source's columns feed, in the columns' order, become the
  // fields the writer writes; the others get no column and are left out of
  // every statement, so that they keep their defaults and values. The names
  // left out, in the list's order (base: none).
  virtual TStringList WriteOnlyFields(const TStringList& fields);

  // Without items (no column map): the fields, of `fields` (the
  // destination's own list), that `count` delivered columns feed, in the
  // columns' order. names: the columns' names where a header gives them,
  // else empty. When each name is that of a field of its own (FieldNamed),
  // the fields of their names; otherwise the fields in order, where a column
  // that names another field than the one at its place sets Conflict, a
  // sentence naming both (place: where the columns come from).
  struct TColumnFields {
    TStringList Fields;
    std::string Conflict;
  };
  TColumnFields FieldsForColumns(const TStringList& fields, int count, const TStringList& names,
                                 const std::string& place);

  void ClearDestItems();
  // Keeps the date format only when the matcher takes the field for a date field.
  void AddDestItem(const TDestItemInfo& item);
  // As AddDestItem, without asking the matcher (items read from a session file).
  void AddLoadedDestItem(const TDestItemInfo& item);
  std::string GetDestFieldName(int index) const;
  std::string GetDestDateFormat(int index) const;
  std::string GetDestNullIf(int index) const;
  bool IsDestItemFlagged(int index) const;
  int DestFieldCount() const { return FieldNames.Count(); }
  // AfterLoad, then ConfigDataWriter.
  void PrepareConvert();

  // Field names, date formats and NULLIF texts; numeric flags and item flags are not compared.
  bool IsEqual(const TDataConvertModel& other) const override;

protected:
  // Calls CreateDataWriters once.
  void EnsureDataWriters();
  // The chosen writer, owned by the subclass.
  void SetDataWriter(TDataWriter* writer) { FDataWriter = writer; }
  // The chosen writer, owned by these options from now on.
  void SetOwnedDataWriter(std::unique_ptr<TDataWriter> writer);
  void SetDateFormatMatcher(std::unique_ptr<TDateFormatMatcher> matcher);

private:
  void AddItem(const TDestItemInfo& item, bool askMatcher);

  TDataWriter* FDataWriter = nullptr;
  std::unique_ptr<TDataWriter> FOwnedWriter;
  std::unique_ptr<TDateFormatMatcher> FDateFormatMatcher;
  bool FWritersCreated = false;
};
