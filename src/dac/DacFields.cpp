/*
 * Classifies field kinds, converts values to a kind's class, and gives TDacField its typed reads,
 * writes and display text. Reads go through the owning set's CurrentValue for the field's index,
 * so a field always follows the set's current record. Writes wrap the value in a fresh TDacValue
 * and hand it to the set's SetEditValue, which decides whether editing is allowed. TextOf formats
 * by the process default format settings, and DisplayTextOf applies a "#0"/"#0.##" display format
 * on top of it.
 */
#include "dac/DacFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "app/SysUtils.h"
#include "dac/DacDataSet.h"

bool IsDacIntegerKind(TFieldType t) {
  switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
    case ftShortint: case ftByte: case ftLongWord: return true;
    default: return false;
  }
}

// ftCurrency counts as a float kind, so ConvertDacValue turns currency into a double; only ftBCD
// and ftFMTBcd stay as exact decimal text.
bool IsDacFloatKind(TFieldType t) {
  return t == ftFloat || t == ftCurrency || t == ftExtended || t == ftSingle;
}

bool IsDacDecimalKind(TFieldType t) { return t == ftBCD || t == ftFMTBcd; }

bool IsDacDateTimeKind(TFieldType t) {
  return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp || t == ftOraTimeStamp;
}

bool IsDacBytesKind(TFieldType t) {
  switch (t) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftOraBlob: case ftTypedBinary: return true;
    default: return false;
  }
}

namespace {
// Optional sign, digits with at most one ".", optional exponent.
bool IsDecimalText(std::string_view s) {
  // digits counts the mantissa's digits only, so "." or "-." fail, while ".5" and "5." pass.
  size_t i = 0, digits = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool dot = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') ++digits;
    else if (s[i] == '.' && !dot) dot = true;
    else break;
  }
  if (!digits) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t e = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) ++e;
    // An "e" needs at least one digit after its optional sign: "1.5e" and "1e+" fail here.
    if (!e) return false;
  }
  // Any other trailing character fails: for "1.5x" the loop stops at 'x'.
  return i == s.size();
}
}  // namespace

TDacValue ConvertDacValue(const TDacValue& v, TFieldType to) {
  TDacValue r;
  // NULL values and ftUnknown targets come back unchanged as a copy of the input.
  if (v.IsNull() || to == ftUnknown) return v;
  if (IsDacIntegerKind(to)) {
    r.SetInteger(v.AsInt64());
  } else if (IsDacFloatKind(to)) {
    r.SetFloat(v.AsFloat());
  } else if (IsDacDecimalKind(to)) {
    if (v.Kind() == TDacValue::TKind::Text) {
      std::string t = Trim(v.TextValue());
      // Trimming and dropping one leading '+' makes " +12.50 " into "12.50". A lone "+" is kept
      // and then fails the check.
      if (t.size() > 1 && t[0] == '+') t.erase(0, 1);
      // The message quotes the original, untrimmed text.
      if (!IsDecimalText(t)) throw EConvertError(Format("'%s' is not a valid decimal value", v.TextValue()));
      r.SetText(t);
    } else if (v.Kind() == TDacValue::TKind::Boolean) {
      // Booleans become the decimal text "1" or "0".
      r.SetText(v.AsBoolean() ? "1" : "0");
    } else if (v.Kind() == TDacValue::TKind::Integer || v.Kind() == TDacValue::TKind::Float) {
      r.SetText(v.AsText());
    } else {
      // Any other value kind, such as a date-time or bytes, cannot become a decimal.
      throw EConvertError(Format("'%s' is not a valid decimal value", v.AsText()));
    }
  } else if (IsDacDateTimeKind(to)) {
    r.SetDateTime(v.AsDateTime());
  } else if (to == ftBoolean) {
    r.SetBoolean(v.AsBoolean());
  } else if (IsDacBytesKind(to)) {
    r.SetBytes(v.AsText());
  } else {
    // Every remaining kind, strings and memos among them, takes the value's text form.
    r.SetText(v.AsText());
  }
  return r;
}

namespace {
// Builds a new value through a setter lambda, which lets each typed setter below stay one
// expression.
template <typename F>
TDacValue Made(F&& fill) {
  TDacValue x;
  fill(x);
  return x;
}
}  // namespace

TDacField::TDacField(TDacDataSet* dataSet, int index, TDacFieldDef def)
    : FDataSet(dataSet), FIndex(index), FDef(std::move(def)) {}

const TDacValue& TDacField::Value() const { return FDataSet->CurrentValue(FIndex); }

std::string TDacField::AsString() const { return TextOf(Value()); }

std::string TDacField::TextOf(const TDacValue& v) const {
  const TFormatSettings& fs = DefaultFormatSettings();
  switch (v.Kind()) {
    case TDacValue::TKind::DateTime:
      // A date-time value is formatted by the field's declared kind: ftDate shows the date only,
      // ftTime the time only, and any other kind both.
      if (FDef.DataType == ftDate) return DateToStr(v.FloatValue(), fs);
      if (FDef.DataType == ftTime) return TimeToStr(v.FloatValue(), fs);
      return DateTimeToStr(v.FloatValue(), fs);
    case TDacValue::TKind::Float: return FloatToStr(v.FloatValue(), fs);
    case TDacValue::TKind::Text:
      // Decimal text is stored with '.', so with ',' as the separator "12.50" shows as "12,50".
      // Other text is returned as stored.
      if (IsDacDecimalKind(FDef.DataType) && fs.DecimalSeparator != '.')
        return ReplaceAll(v.TextValue(), ".", std::string(1, fs.DecimalSeparator));
      return v.TextValue();
    default: return v.AsText();
  }
}

int32_t TDacField::AsInteger() const {
  int64_t v = Value().AsInt64();
  // The range check comes before narrowing, so 3000000000 raises an error instead of wrapping.
  if (v < INT32_MIN || v > INT32_MAX) throw EConvertError(Format("'%d' is not a valid integer value", v));
  return static_cast<int32_t>(v);
}

int64_t TDacField::AsLargeInt() const { return Value().AsInt64(); }
double TDacField::AsFloat() const { return Value().AsFloat(); }
bool TDacField::AsBoolean() const { return Value().AsBoolean(); }
TDateTime TDacField::AsDateTime() const { return Value().AsDateTime(); }
std::string TDacField::AsBytes() const { return Value().AsText(); }

void TDacField::SetValue(const TDacValue& v) { FDataSet->SetEditValue(FIndex, v); }

void TDacField::SetAsString(const std::string& v) { SetValue(Made([&](TDacValue& x) { x.SetText(v); })); }
// Widens to 64 bits and stores the same integer value that SetAsLargeInt would.
void TDacField::SetAsInteger(int32_t v) { SetAsLargeInt(v); }

void TDacField::SetAsLargeInt(int64_t v) { SetValue(Made([&](TDacValue& x) { x.SetInteger(v); })); }
void TDacField::SetAsFloat(double v) { SetValue(Made([&](TDacValue& x) { x.SetFloat(v); })); }
void TDacField::SetAsBoolean(bool v) { SetValue(Made([&](TDacValue& x) { x.SetBoolean(v); })); }
void TDacField::SetAsDateTime(TDateTime v) { SetValue(Made([&](TDacValue& x) { x.SetDateTime(v); })); }
void TDacField::SetAsBytes(const std::string& v) { SetValue(Made([&](TDacValue& x) { x.SetBytes(v); })); }

void TDacField::Clear() { SetValue(TDacValue()); }

namespace {
// A number under "#0" or "#0." plus n "#": at most n decimals, no trailing
// zeros, no separator when none is left. digits holds the number in plain
// decimal text with "." as its separator.
std::string TrimDecimals(std::string digits, size_t maxDecimals, char separator) {
  size_t dot = digits.find('.');
  if (dot == std::string::npos) return digits;
  // Cuts extra decimals without rounding, so callers round first: "3.14159" with 2 becomes "3.14".
  if (digits.size() - dot - 1 > maxDecimals) digits.resize(dot + 1 + maxDecimals);
  while (digits.back() == '0') digits.pop_back();
  // With nothing left after the dot it is dropped, otherwise it becomes the separator: "2.50" ends
  // as "2,5" and "2.00" as "2".
  if (digits.back() == '.') digits.pop_back();
  else digits[dot] = separator;
  return digits;
}
}  // namespace

std::string TDacField::DisplayTextOf(const TDacValue& v) const {
  if (v.IsNull()) return {};
  const std::string& f = FDisplayFormat;
  // Only formats that start with "#0" and contain nothing but '#', '0' and '.' are applied.
  // "#,##0" falls back to TextOf.
  if (f.size() < 2 || f.compare(0, 2, "#0") != 0 || f.find_first_not_of("#0.") != std::string::npos)
    return TextOf(v);
  size_t dot = f.find('.');
  // Decimals are the characters after the dot: "#0.##" gives 2, while "#0" and "#0." give 0.
  size_t decimals = dot == std::string::npos ? 0 : f.size() - dot - 1;
  char separator = DefaultFormatSettings().DecimalSeparator;
  switch (v.Kind()) {
    case TDacValue::TKind::Integer: return v.AsText();
    case TDacValue::TKind::Float: {
      double d = v.FloatValue();
      // Infinities, NaN and magnitudes of 1e18 or more fall back to TextOf instead of a long
      // fixed-point string.
      if (!std::isfinite(d) || std::fabs(d) >= 1e18) return TextOf(v);
      char buf[400];
      // The shortest text that reads back as the same number, unless it needs
      // more decimals than the format allows: then rounded to those.
      auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
      const char* dot = std::find(buf, r.ptr, '.');
      // Under "#0.##", 2.5 keeps its shortest text "2.5", but 3.14159 exceeds 2 decimals and is
      // rewritten rounded as "3.14". Under "#0", 2.7 becomes "3".
      if (r.ec != std::errc() || (dot != r.ptr && static_cast<size_t>(r.ptr - dot - 1) > decimals))
        r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, static_cast<int>(decimals));
      std::string s(buf, r.ptr);
      // A result made only of zeros, '.' and '-' (such as -0.001 rounded to "-0.00") becomes plain
      // zero, so a negative rounded away never shows as "-0".
      if (s == "-0" || s.find_first_not_of("-0.") == std::string::npos) s = decimals ? "0.0" : "0";
      return TrimDecimals(std::move(s), decimals, separator);
    }
    case TDacValue::TKind::Text:
      // Exact decimal text is never rounded; only its trailing zeros go: "12.500" shows as "12.5"
      // with the local separator.
      if (IsDacDecimalKind(FDef.DataType)) return TrimDecimals(v.TextValue(), SIZE_MAX, separator);
      return TextOf(v);
    default: return TextOf(v);
  }
}
