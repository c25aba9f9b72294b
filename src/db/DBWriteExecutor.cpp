#include "db/DBWriteExecutor.h"

#include "app/Log.h"
#include "app/SysUtils.h"
#include "app/Utils.h"
#include "dac/DacQuery.h"
#include "db/SqlCreator.h"

namespace {
constexpr int MaxDetailedErrors = 50;

const TFormatSettings& PointSettings() {
  static const TFormatSettings settings = [] {
    TFormatSettings fs = DefaultFormatSettings();
    fs.DecimalSeparator = '.';
    fs.ThousandSeparator = ',';
    return fs;
  }();
  return settings;
}
}  // namespace

bool IsIntegerColumnType(TFieldType t) { return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc; }

bool IsFloatColumnType(TFieldType t) {
  return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftLargeint || t == ftFMTBcd;
}

void TDBWriteExecutor::AddError(int rowNumber, const std::string& message, const std::string& value) {
  if (FRecordedErrorCount == MaxDetailedErrors) {
    FErrors.Add("Write Error Count>50");
    FRecordedErrorCount = MaxDetailedErrors + 1;
  }
  if (FRecordedErrorCount > MaxDetailedErrors) return;
  std::string text = "At: " + IntToStr(rowNumber) + ", " + message;
  if (message.find("ORA-12899") == std::string::npos) text += "\r\n" + value;
  FErrors.Add(text);
  TLog::GetGlobalLogger()->Error(text);
  ++FRecordedErrorCount;
}

bool TDBWriteExecutor::ReadWideTextFlag() const {
  return FQuery && FQuery->Connection() && FQuery->Connection()->UseUnicode();
}

const std::string& TDBWriteExecutor::FieldName(int columnIndex) const { return (*FFieldNames)[columnIndex]; }

TFieldType TDBWriteExecutor::NumberParamType(TFieldType columnType) {
  if (IsIntegerColumnType(columnType)) return ftInteger;
  if (columnType == ftLargeint) return ftLargeint;
  if (columnType == ftBCD || columnType == ftFMTBcd || columnType == ftCurrency) return ftFMTBcd;
  return ftFloat;
}

void TDBWriteExecutor::SetNumberValue(TDacValue& value, TFieldType paramType, const std::string& text,
                                      bool strictInteger) {
  switch (paramType) {
    case ftInteger: {
      int n = 0;
      if (TryStrToInt(text, n)) {
        value.SetInteger(n);
      } else if (strictInteger) {
        throw EConvertError("'" + text + "' is not a valid integer value");
      } else {
        value.SetText(text);
      }
      return;
    }
    case ftLargeint: {
      int64_t n = 0;
      if (TryStrToInt64(text, n))
        value.SetInteger(n);
      else
        value.SetText(text);
      return;
    }
    case ftFMTBcd: {
      double check = 0;
      if (!TryStrToFloat(text, check, PointSettings())) throw EConvertError("'" + text + "' is not a valid number");
      value.SetText(text);
      return;
    }
    default: {
      double d = 0;
      if (!TryStrToFloat(text, d, PointSettings()))
        throw EConvertError("'" + text + "' is not a valid floating point value");
      value.SetFloat(d);
    }
  }
}

std::string TDBWriteExecutor::NumberText(int columnIndex, std::string value) {
  value = Trim(value);
  if (value.find('(') != std::string::npos) value = TextBetween(value, "(", ")");
  std::string s = FSqlCreator->ParseNumber(columnIndex, value, "DB");
  char separator = GetLocaleDecimalSeparator();
  if (separator != '.') {
    for (char& c : s)
      if (c == separator) c = '.';
  }
  return s;
}
