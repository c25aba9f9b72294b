#pragma once
// The columns of a result set or in-memory table: name, field kind (the ft*
// enumeration), size and precision, and typed access to the current row's value.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/FieldTypes.h"
#include "dac/DacValue.h"

class TDacDataSet;

// What a client library reports about one column.
struct TDacFieldDef {
  std::string Name;
  TFieldType DataType = ftUnknown;
  // Characters for text kinds, bytes for byte kinds, the number of decimals
  // for ftBCD and ftFMTBcd; 0 when not known or not meaningful.
  int Size = 0;
  // Total digits of ftBCD, ftFMTBcd and ftFloat fields; 0 when not known.
  int Precision = 0;
  bool Required = false;  // NOT NULL, where the client says so
};

class TDacField {
public:
  TDacField(TDacDataSet* dataSet, int index, TDacFieldDef def);

  const std::string& FieldName() const { return FDef.Name; }
  TFieldType DataType() const { return FDef.DataType; }
  int Size() const { return FDef.Size; }
  int Precision() const { return FDef.Precision; }
  bool Required() const { return FDef.Required; }
  int Index() const { return FIndex; }
  const TDacFieldDef& Def() const { return FDef; }

  // The display format a grid applies ("#0", "#0.##"); stored only.
  const std::string& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(std::string f) { FDisplayFormat = std::move(f); }

  // The value of the current record (NULL when there is none).
  const TDacValue& Value() const;
  bool IsNull() const { return Value().IsNull(); }
  // Text as a grid shows it, under the process format settings: dates by the
  // short date format, date-times with the long time (midnight left out),
  // floats in their shortest form, decimals exactly with the settings'
  // decimal separator, booleans "True"/"False", bytes as they are; NULL "".
  std::string AsString() const;
  // The same text of any value of this field (a buffered record's).
  std::string TextOf(const TDacValue& v) const;
  // The text under the display format: "#0" shows a number without
  // decimals, "#0." followed by n "#" with at most n (rounded, no trailing
  // zeros); other values and formats as TextOf.
  std::string DisplayTextOf(const TDacValue& v) const;
  int32_t AsInteger() const;  // EConvertError outside the 32-bit range
  int64_t AsLargeInt() const;
  double AsFloat() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  std::string AsBytes() const;

  // Setting a value works only while the record is edited or inserted
  // (TVirtualTable); the value is converted to the field's kind.
  void SetValue(const TDacValue& v);
  void SetAsString(const std::string& v);
  void SetAsInteger(int32_t v);
  void SetAsLargeInt(int64_t v);
  void SetAsFloat(double v);
  void SetAsBoolean(bool v);
  void SetAsDateTime(TDateTime v);
  void SetAsBytes(const std::string& v);
  void Clear();  // NULL

private:
  TDacDataSet* FDataSet;
  int FIndex;
  TDacFieldDef FDef;
  std::string FDisplayFormat;
};

// The value converted to the class of a field kind: integers for integer
// kinds, floats for ftFloat/ftCurrency, exact decimal text for ftBCD/ftFMTBcd,
// date-times for date and time kinds, booleans, bytes for byte and blob kinds,
// text otherwise. NULL stays NULL; impossible conversions raise EConvertError.
TDacValue ConvertDacValue(const TDacValue& v, TFieldType to);

// Field kind classes the clients use when binding.
bool IsDacIntegerKind(TFieldType t);   // ftSmallint ftInteger ftWord ftAutoInc ftLargeint ftShortint ftByte ftLongWord
bool IsDacFloatKind(TFieldType t);     // ftFloat ftCurrency ftExtended ftSingle
bool IsDacDecimalKind(TFieldType t);   // ftBCD ftFMTBcd
bool IsDacDateTimeKind(TFieldType t);  // ftDate ftTime ftDateTime ftTimeStamp ftOraTimeStamp
bool IsDacBytesKind(TFieldType t);     // ftBytes ftVarBytes ftBlob ftGraphic ftOraBlob ftTypedBinary
