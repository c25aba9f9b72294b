#pragma once
// A table as the conversion sees it: field names in write order, column
// types, per-field date formats and NULLIF texts, numeric fields, and the
// table's name, schema, load type and key. Its own logic guesses date formats
// and column types from a few sample rows of the source.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/FieldTypes.h"
#include "app/StringList.h"
#include "engine/ColumnProfile.h"
#include "engine/SampleRows.h"

class TDateFormatParser;

// The date-format value that asks for detection from the samples (compared in lower case).
inline constexpr const char* AutoDetectDateFormat = "auto detect";

// Which field of a table a name given by a user (a session's column map, a
// header) stands for: the field of exactly that name, else the one field
// that is that name in another letter case of any script ("Name" for
// "name", "STRASSE" for "Straße"). A name that two fields are in other
// letter cases ("Strasse" for "straße" and "STRASSE") stands for neither.
// Built once for a table's field list, which must outlive it.
class TTableFieldMatcher {
public:
  static constexpr int NoField = -1;
  static constexpr int SeveralFields = -2;

  explicit TTableFieldMatcher(const TStringList& fields);
  // The field's index in the list, NoField or SeveralFields.
  int Find(std::string_view name) const;
  // The fields that are the name in another letter case, in table order.
  std::vector<std::string> OtherCaseFields(std::string_view name) const;

private:
  const TStringList& FFields;
  std::unordered_map<std::string, int> FExact;
  std::unordered_map<std::string, int> FFolded;  // SeveralFields when more than one
};

class TTableStruct {
public:
  TTableStruct();  // empty, with the base date-format parser
  virtual ~TTableStruct();
  TTableStruct(const TTableStruct&) = delete;
  TTableStruct& operator=(const TTableStruct&) = delete;

  // Empties names, key and every list; load type "Replace". Kind and parser stay.
  void Clear();
  const std::string& GetDBType() const { return FDBType; }
  // A new kind replaces the parser by that kind's parser (the base parser for "").
  void SetDBType(const std::string& dbType);
  // The field names become a copy of the list.
  void SetFieldNames(const TStringList& names);
  // One "name=ftType" entry per field name in order; "name=" for an untyped field.
  TStringList GetFieldTypeList() const;
  // Whether the field's type is a date or time type; EListError for an untyped field.
  bool IsDateTimeField(const std::string& fieldName) const;
  bool HasAutoDetectDateFormat() const;
  TDateFormatParser* GetDateFormatParser() const { return FDateFormatParser.get(); }

  // Keeps the samples' date orders of the fields, then fills the "auto
  // detect" date formats in the target database's syntax.
  void ReadSourceSample(const TSampleRows& rows);
  // Keeps the samples' date orders of the fields, then finds the date
  // formats and numeric fields for a file or SQL-script target; a date
  // format the session gives a field (not "auto detect") stays its own.
  void ReadSourceSampleForToFile(const TSampleRows& rows);
  // The order in which the source writes the dates of the field at the
  // index (a spreadsheet column of date cells), as the last samples read
  // told; Unknown where the source does not know it.
  TDateOrder SourceDateOrder(int fieldIndex) const;
  // Whether the field at the index holds dates with a day (date, date-time
  // and timestamp types): it takes a source's date values (a spreadsheet's
  // date cells) as the dates they are, never their shown texts.
  bool TakesDateValue(int fieldIndex) const;
  // The text a date value goes to the field as, whatever its date format
  // (TDateFormatParser::CellDateText): in that format where it holds the
  // whole date, else year first (with the time where the value has one and
  // the field keeps it); the shown text for a date out of the years 1 to 9999.
  std::string DateValueText(int fieldIndex, double value, const std::string& shown) const;
  // Whether the field at the index is a time field: it takes a source's
  // date and time values (a spreadsheet's date and time cells) as the times
  // they hold, to the millisecond, never their shown texts.
  bool TakesTimeValue(int fieldIndex) const;
  // The text a time value goes to the field as: for a time field the time
  // of day of a date or time (an elapsed time as its hours, minutes and
  // seconds), in the field's date format where that holds the whole of it,
  // else as hh:nn:ss with milliseconds where there are any
  // (TDateFormatParser::CellTimeText). A date field takes no time without a
  // date: EConvertError saying so.
  std::string TimeValueText(int fieldIndex, double value, bool duration, const std::string& shown) const;
  // The text a value of the field at the index goes into the rejected-rows
  // file as, where the field holds dates with a day (TakesDateValue): the
  // date read as the field reads it, year first, with its time where it
  // has one (TDateFormatParser::YearFirstValueText). False for any other
  // field and for a value the field reads as no date.
  bool YearFirstDateText(int fieldIndex, const std::string& value, std::string& text) const;
  // The field's NULLIF text (empty: none).
  std::string NullIfText(int fieldIndex) const;
  // Whether the field at the index is numeric (integer, decimal, float,
  // money types): it takes a source's numbers (a spreadsheet's number cells)
  // as the numbers they are, never their shown texts.
  bool TakesNumberValue(int fieldIndex) const;
  // Column types for a table to be created from a file source: from what
  // every row of the source holds (the profile), where the source knows
  // them by the kinds of its values (a workbook's number, date and text
  // cells), else by its texts; the samples give the date formats of texts.
  // A number column whose other texts are a few remarks (five at most, one
  // for every ten numbers at most, none with a digit) stays numeric, and
  // FieldTypeNotes says which texts its rows hold; more texts make a text
  // column.
  void ReadSourceSampleForFieldTypes(const TSampleRows& rows, const TSourceProfile& profile);
  // The same from the samples alone, as far as they tell (ProfileOfSamples).
  void ReadSourceSampleForFieldTypes(const TSampleRows& rows, const TNumberTextReader& numbers);
  // What the last proposal of column types found that a load would refuse:
  // one sentence per column.
  const std::vector<std::string>& FieldTypeNotes() const { return FFieldTypeNotes; }
  // Whether the Key column alone holds a unique key of the table (its primary
  // key or a unique index the target settles conflicting inserts on); none
  // when the structure cannot tell (no database table behind it).
  virtual std::optional<bool> KeyIsUnique() const;
  // The columns a new row cannot do without (NOT NULL, no default, not
  // numbered or computed by the server); empty when the structure cannot
  // tell.
  virtual std::vector<std::string> RequiredColumns() const;
  // The table's field (of SourceFieldNames) that a name names, as the table
  // spells it: the field of exactly that name, else the one field of that
  // name in another letter case; "" when none (or when several differ from
  // the name only in their letter case).
  std::string TableFieldNamed(const std::string& name) const;

  // The lists, filled by the destination options and the database table structure.
  TStringList DateFormats;        // field name=date format ("auto detect" asks for detection)
  TStringList NullIfs;            // field name=text that stands for NULL
  TStringList NumericFieldNames;  // fields whose samples are numeric
  TStringList SourceFieldNames;   // filled from the database
  TStringList FieldNativeTypes;   // field name=database type text
  std::map<std::string, TFieldType> FieldTypes;  // field name -> column type
  TStringList FieldNames;         // destination field names, in write order
  std::string SchemaName;
  std::string TableName;
  std::string LoadType;  // "Append", "Replace" (after Clear), "Update", "Upsert", "Struct Only"
  std::string Key;

private:
  // The k-th field's date order is the samples' k-th column's.
  void KeepSourceDateOrders(const TSampleRows& rows);

  std::vector<TDateOrder> FSourceDateOrders;  // by field index; empty when none is known
  std::vector<std::string> FFieldTypeNotes;
  std::string FDBType;
  std::unique_ptr<TDateFormatParser> FDateFormatParser;
};
