#pragma once
// Statement parameters: found by name (":name" in the SQL text) or by
// position, each with a data type, a parameter type and one value, or an
// array of values for array execution.
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/FieldTypes.h"
#include "dac/DacValue.h"

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TDacParam {
public:
  explicit TDacParam(std::string name);

  const std::string& Name() const { return FName; }

  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType t) { FDataType = t; }
  TParamType ParamType() const { return FParamType; }
  void SetParamType(TParamType t) { FParamType = t; }

  // The scalar value (item 0). Each typed setter also sets the data type:
  // AsString ftString, AsWideString ftWideString, AsInteger ftInteger,
  // AsLargeInt ftLargeint, AsFloat ftFloat, AsBoolean ftBoolean, AsDateTime
  // ftDateTime (AsDate ftDate, AsTime ftTime), AsMemo ftMemo, AsWideMemo
  // ftWideMemo, AsBytes ftBlob. Clear makes the value NULL and keeps the type.
  void SetAsString(std::string v);
  void SetAsWideString(std::string v);
  void SetAsInteger(int32_t v);
  void SetAsLargeInt(int64_t v);
  void SetAsFloat(double v);
  void SetAsBoolean(bool v);
  void SetAsDateTime(TDateTime v);
  void SetAsDate(TDateTime v);
  void SetAsTime(TDateTime v);
  void SetAsMemo(std::string v);
  void SetAsWideMemo(std::string v);
  void SetAsBytes(std::string v);
  // Decimal kept exactly: the text (e.g. "12345678901234567890.12") with ftFMTBcd.
  void SetAsDecimalText(std::string v);
  // Reads the whole stream as the value, with the given data type: a text type
  // (ftMemo, ftWideMemo, ftString ...) takes it as text, anything else as bytes.
  void LoadFromStream(std::istream& stream, TFieldType dataType);
  void Clear();

  bool IsNull() const { return FItems[0].IsNull(); }
  const TDacValue& Value() const { return FItems[0]; }
  TDacValue& Value() { return FItems[0]; }
  std::string AsString() const { return FItems[0].AsText(); }
  int32_t AsInteger() const;
  int64_t AsLargeInt() const { return FItems[0].AsInt64(); }
  double AsFloat() const { return FItems[0].AsFloat(); }
  bool AsBoolean() const { return FItems[0].AsBoolean(); }
  TDateTime AsDateTime() const { return FItems[0].AsDateTime(); }

  // Array values: ArraySize items (at least 1), all NULL after a resize;
  // setting an item leaves the data type alone (set it first).
  int ArraySize() const { return static_cast<int>(FItems.size()); }
  void SetArraySize(int n);
  // EListError outside 0..ArraySize-1. Inline: array execution reads every
  // item of every row through here.
  TDacValue& Item(int index) {
    if (index < 0 || index >= ArraySize()) ItemOutOfBounds(index);
    return FItems[static_cast<size_t>(index)];
  }
  const TDacValue& Item(int index) const { return const_cast<TDacParam*>(this)->Item(index); }

private:
  [[noreturn]] void ItemOutOfBounds(int index) const;
  TDacValue& Assign(TFieldType t);  // sets the data type, returns item 0
  std::string FName;
  TFieldType FDataType = ftUnknown;
  TParamType FParamType = ptUnknown;
  std::vector<TDacValue> FItems;
};

class TDacParams {
public:
  int Count() const { return static_cast<int>(FItems.size()); }
  // EListError outside the range.
  TDacParam& operator[](int index) {
    if (index < 0 || index >= Count()) IndexOutOfBounds(index);
    return *FItems[static_cast<size_t>(index)];
  }
  const TDacParam& operator[](int index) const { return const_cast<TDacParams&>(*this)[index]; }
  // Names compare without ASCII case. ParamByName raises EDacError
  // "Parameter 'name' not found" when there is none.
  TDacParam* FindParam(std::string_view name) const;
  TDacParam& ParamByName(std::string_view name) const;
  // The same array size for every parameter.
  void SetArraySize(int n);

  // Replaces the list by these names (in order, each once), keeping the type
  // and values of parameters whose names survive.
  void Rebuild(const std::vector<std::string>& names);
  void Clear() { FItems.clear(); }

private:
  [[noreturn]] static void IndexOutOfBounds(int index);
  std::vector<std::unique_ptr<TDacParam>> FItems;
};
