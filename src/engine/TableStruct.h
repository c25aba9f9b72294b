#pragma once
// A table as the conversion sees it: field names in write order, column
// types, per-field date formats and NULLIF texts, numeric fields, and the
// table's name, schema, load type and key. Its own logic guesses date formats
// and column types from a few sample rows of the source.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/FieldTypes.h"
#include "app/StringList.h"
#include "engine/SampleRows.h"

class TDateFormatParser;

// The date-format value that asks for detection from the samples (compared in lower case).
inline constexpr const char* AutoDetectDateFormat = "auto detect";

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
  // formats and numeric fields for a file or SQL-script target.
  void ReadSourceSampleForToFile(const TSampleRows& rows);
  // The order in which the source writes the dates of the field at the
  // index (a spreadsheet column of date cells), as the last samples read
  // told; Unknown where the source does not know it.
  TDateOrder SourceDateOrder(int fieldIndex) const;
  // Whether the field at the index holds dates with a day (date, date-time
  // and timestamp types): it takes a source's date values (a spreadsheet's
  // date cells) as the dates they are, never their shown texts.
  bool TakesDateValue(int fieldIndex) const;
  // The text a date value goes to the field as: in the field's date format
  // where the program writes that format, else year first (with the time
  // where the value has one and the field keeps it); the shown text where
  // the format is one the program does not write (a mask of the database's own).
  std::string DateValueText(int fieldIndex, double value, const std::string& shown) const;
  // Whether the field at the index is numeric (integer, decimal, float,
  // money types): it takes a source's numbers (a spreadsheet's number cells)
  // as the numbers they are, never their shown texts.
  bool TakesNumberValue(int fieldIndex) const;
  // Column types for a table to be created from a file source: from the
  // kinds of the values where the source knows them (a workbook's number,
  // date and text cells), else from the texts.
  void ReadSourceSampleForFieldTypes(const TSampleRows& rows);
  // Whether the Key column alone holds a unique key of the table (its primary
  // key or a unique index the target settles conflicting inserts on); none
  // when the structure cannot tell (no database table behind it).
  virtual std::optional<bool> KeyIsUnique() const;
  // The columns a new row cannot do without (NOT NULL, no default, not
  // numbered or computed by the server); empty when the structure cannot
  // tell.
  virtual std::vector<std::string> RequiredColumns() const;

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
  std::string FDBType;
  std::unique_ptr<TDateFormatParser> FDateFormatParser;
};
