#pragma once
// One typed value as it travels between the program and a database client:
// NULL, a boolean, an integer (up to 64 bits), a floating-point number, text
// (UTF-8; also decimals kept exactly as text), bytes, or a date-time.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/DateUtils.h"
#include "app/FieldTypes.h"
#include "app/FormatSettings.h"

class TDacValue {
public:
  enum class TKind : uint8_t { Null, Boolean, Integer, Float, Text, Bytes, DateTime };

  TDacValue() = default;

  TKind Kind() const { return FKind; }
  bool IsNull() const { return FKind == TKind::Null; }

  void Clear();  // NULL
  void SetBoolean(bool v);
  void SetInteger(int64_t v);
  void SetFloat(double v);
  void SetText(std::string v);
  void SetBytes(std::string v);
  // As SetText/SetBytes, copying into the storage this value already has: a
  // value reused row after row (an array parameter's item) allocates nothing.
  void AssignText(std::string_view v);
  void AssignBytes(std::string_view v);
  void SetDateTime(TDateTime v);

  // Conversions; an impossible one (text "abc" as a number, NULL as anything
  // but text) raises EConvertError. NULL reads as "" / 0 / false.
  bool AsBoolean() const;
  int64_t AsInt64() const;
  double AsFloat() const;
  TDateTime AsDateTime() const;
  // Text form: integers in decimal, floats in their shortest round-trip form,
  // booleans "True"/"False", date-times as "yyyy-mm-dd hh:nn:ss[.zzz]" (the
  // time left out when it is midnight), bytes as they are.
  std::string AsText() const;

  // Direct access to the stored parts (no conversion).
  int64_t IntegerValue() const { return FInt; }
  double FloatValue() const { return FFloat; }
  const std::string& TextValue() const { return FText; }  // Text and Bytes

  bool operator==(const TDacValue& o) const;

private:
  static constexpr size_t KeptTextCapacity = size_t(1) << 20;
  TKind FKind = TKind::Null;
  int64_t FInt = 0;       // Boolean (0/1) and Integer
  double FFloat = 0;      // Float and DateTime
  std::string FText;      // Text and Bytes
};

// The text a date-time travels as for a value of a data type, as databases
// take it: "yyyy-mm-dd" for ftDate, "hh:nn:ss[.zzz]" for ftTime (the
// milliseconds when there are any), the date, a blank and the time otherwise.
constexpr size_t kDacDateTimeTextMax = 23;
// Writes the text to out (room for kDacDateTimeTextMax characters); returns its length.
size_t WriteDacDateTimeText(char* out, TDateTime v, TFieldType type);
std::string DacDateTimeText(TDateTime v, TFieldType type = ftDateTime);
// Reads the ISO texts databases give back: "yyyy-mm-dd", "hh:nn:ss[.f...]",
// "yyyy-mm-dd[ T]hh:nn[:ss[.f...]]" with an optional zone suffix, which is
// ignored. False when the text is none of these.
bool TryDacTextToDateTime(std::string_view s, TDateTime& out);
