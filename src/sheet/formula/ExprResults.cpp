// Result setters and operand conversions of the formula engine.
#include "sheet/formula/ExprResults.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/DateUtils.h"
#include "app/SysUtils.h"
#include "sheet/Cell.h"
#include "sheet/Workbook.h"
#include "sheet/Worksheet.h"
#include "sheet/formula/ExpressionParser.h"

namespace {

// The workbook of the evaluation running on this thread, for its serials.
thread_local const TsWorkbook* DatesWorkbook = nullptr;

const TFormatSettings& WorkbookSettingsOf(const TsExpressionResult& r) {
  const TsWorkbook* book = r.Worksheet ? r.Worksheet->Workbook() : nullptr;
  return book ? book->FormatSettings() : DefaultFormatSettings();
}

int32_t TextAsInteger(std::string_view text) {
  int v = 0;
  return TryStrToInt(text, v) ? v : 0;
}

int32_t ClampToInt32(double x) {
  int32_t v = 0;
  if (TruncToInt32(x, v)) return v;
  if (std::isnan(x)) return 0;
  return x < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
}

// The value of a boolean, integer, float or date/time result (its serial).
bool PlainNumber(const TsExpressionResult& r, double& v) {
  switch (r.ResultType) {
    case rtBoolean: v = r.ResBoolean ? 1.0 : 0.0; return true;
    case rtInteger: v = static_cast<double>(r.ResInteger); return true;
    case rtFloat: v = r.ResFloat; return true;
    case rtDateTime: v = EngineSerial(r.ResFloat); return true;
    default: return false;
  }
}

std::string_view HyperlinkShownText(std::string_view s) {
  const size_t p = s.find(HyperlinkNameMarker);
  return p == std::string_view::npos ? s : s.substr(p + HyperlinkNameMarker.size());
}

}  // namespace

TsEngineDatesScope::TsEngineDatesScope(const TsWorkbook* workbook) : FSaved(DatesWorkbook) {
  DatesWorkbook = workbook && workbook->ShiftsSerials() ? workbook : nullptr;
}

TsEngineDatesScope::~TsEngineDatesScope() { DatesWorkbook = FSaved; }

double EngineSerial(double dateTime) {
  return DatesWorkbook ? DatesWorkbook->SerialOfDateTime(dateTime, nullptr) : dateTime;
}

double EngineDateTime(double serial) { return serial + EngineDateShift(serial); }

double EngineDateShift(double serial) { return DatesWorkbook ? DatesWorkbook->DateShiftOfSerial(serial) : 0; }

double CellNumber(const TCell& cell) {
  if (cell.ContentKind != ckDateTime || !DatesWorkbook) return cell.NumberValue;
  const TsWorkbook& book = *DatesWorkbook;
  return book.SerialOfDateTime(cell.NumberValue,
                               book.NumberFormatAt(book.GetPointerToCellFormat(cell.FormatIndex)->NumberFormatIndex));
}

bool TruncToInt32(double x, int32_t& out) {
  const double t = std::trunc(x);
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) return false;  // also NaN
  out = static_cast<int32_t>(t);
  return true;
}

std::string NumberResultText(double value) { return FloatToStr(value, DefaultFormatSettings()); }

void SetBooleanResult(TsExpressionResult& r, bool value) {
  r.ResultType = rtBoolean;
  r.ResBoolean = value;
}

void SetIntegerResult(TsExpressionResult& r, int64_t value) {
  r.ResultType = rtInteger;
  r.ResInteger = value;
}

void SetFloatResult(TsExpressionResult& r, double value) {
  if (std::isnan(value)) return SetErrorResult(r, errWrongType);
  if (std::isinf(value)) return SetErrorResult(r, errOverflow);
  r.ResultType = rtFloat;
  r.ResFloat = value;
}

void SetDateTimeResult(TsExpressionResult& r, double value) {
  r.ResultType = rtDateTime;
  r.ResFloat = value;
}

void SetStringResult(TsExpressionResult& r, std::string value) {
  // A code point takes at least one byte: only a long text is counted.
  if (value.size() > MaxResultTextLength && Utf8Length(value) > MaxResultTextLength)
    return SetErrorResult(r, errWrongType);
  r.ResultType = rtString;
  r.ResString = std::move(value);
}

void SetErrorResult(TsExpressionResult& r, TsErrorValue value) {
  r.ResultType = rtError;
  r.ResError = value;
}

void SetEmptyResult(TsExpressionResult& r) { r.ResultType = rtEmpty; }

TCell* ResultCell(const TsExpressionResult& r) {
  if (r.ResultType != rtCell || !r.Worksheet) return nullptr;
  return r.Worksheet->LookupCell(r.ResRow, r.ResCol);
}

bool ResultIsEmpty(const TsExpressionResult& r) {
  switch (r.ResultType) {
    case rtEmpty: return true;
    case rtString: return r.ResString.empty();
    case rtCell: {
      const TCell* cell = ResultCell(r);
      return !cell || cell->ContentKind == ckEmpty || (cell->ContentKind == ckText && cell->Text().empty());
    }
    default: return false;
  }
}

bool ResultIsString(const TsExpressionResult& r) {
  if (r.ResultType == rtString) return true;
  const TCell* cell = ResultCell(r);
  return cell && cell->ContentKind == ckText;
}

bool ResultAsBoolean(const TsExpressionResult& r) {
  if (r.ResultType == rtBoolean) return r.ResBoolean;
  const TCell* cell = ResultCell(r);
  return cell && cell->ContentKind == ckBoolean && cell->BoolValue;
}

int32_t ResultAsInteger(const TsExpressionResult& r) {
  switch (r.ResultType) {
    case rtBoolean: return r.ResBoolean ? 1 : 0;
    case rtInteger:
      return static_cast<int32_t>(std::clamp<int64_t>(r.ResInteger, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
    case rtFloat: return ClampToInt32(r.ResFloat);
    case rtDateTime: return ClampToInt32(EngineSerial(r.ResFloat));
    case rtString: return TextAsInteger(r.ResString);
    case rtHyperlink: return TextAsInteger(r.ResString);
    case rtCell: {
      const TCell* cell = ResultCell(r);
      if (!cell) return 0;
      switch (cell->ContentKind) {
        case ckNumber:
        case ckDateTime: return ClampToInt32(CellNumber(*cell));
        case ckText: return TextAsInteger(cell->Text());
        case ckBoolean: return cell->BoolValue ? 1 : 0;
        default: return 0;
      }
    }
    default: return 0;
  }
}

bool TryResultAsInteger(const TsExpressionResult& r, int32_t& value) {
  double x = 0;
  switch (r.ResultType) {
    case rtInteger: x = static_cast<double>(r.ResInteger); break;
    case rtFloat: x = r.ResFloat; break;
    case rtDateTime: x = EngineSerial(r.ResFloat); break;
    case rtCell: {
      const TCell* cell = ResultCell(r);
      if (!cell || (cell->ContentKind != ckNumber && cell->ContentKind != ckDateTime)) {
        value = ResultAsInteger(r);
        return true;
      }
      x = CellNumber(*cell);
      break;
    }
    default: value = ResultAsInteger(r); return true;
  }
  return TruncToInt32(x, value);
}

double ResultAsFloat(const TsExpressionResult& r) {
  double plain = 0;
  if (PlainNumber(r, plain)) return plain;
  switch (r.ResultType) {
    case rtString:
    case rtHyperlink: {
      double v = 0;
      return TryStrToFloat(r.ResString, v, DefaultFormatSettings()) ? v : 0.0;
    }
    case rtCell: {
      const TCell* cell = ResultCell(r);
      if (!cell) return 0.0;
      switch (cell->ContentKind) {
        case ckNumber:
        case ckDateTime: return CellNumber(*cell);
        case ckText: {
          double v = 0;
          return TryStrToFloat(cell->Text(), v, WorkbookSettingsOf(r)) ? v : std::nan("");
        }
        case ckBoolean: return cell->BoolValue ? 1.0 : 0.0;
        case ckError: return std::nan("");
        default: return 0.0;
      }
    }
    case rtError: return std::nan("");
    default: return 0.0;
  }
}

double ResultAsDateTime(const TsExpressionResult& r) {
  if (r.ResultType == rtDateTime) return r.ResFloat;
  double plain = 0;
  if (PlainNumber(r, plain)) return EngineDateTime(plain);
  switch (r.ResultType) {
    case rtString:
    case rtHyperlink: {
      TDateTime v = 0;
      return TryStrToDateTime(r.ResString, v, EngineFormatSettings()) ? v : std::nan("");
    }
    case rtCell: {
      const TCell* cell = ResultCell(r);
      return cell && cell->ContentKind == ckDateTime ? cell->NumberValue : 0.0;
    }
    default: return 0.0;
  }
}

std::string ResultAsString(const TsExpressionResult& r) {
  switch (r.ResultType) {
    case rtBoolean: return r.ResBoolean ? "1" : "0";
    case rtInteger: return std::to_string(r.ResInteger);
    case rtFloat: return NumberResultText(r.ResFloat);
    // A date or time joined to a text shows as its day serial, not as nothing.
    case rtDateTime: return NumberResultText(EngineSerial(r.ResFloat));
    case rtString: return r.ResString;
    case rtHyperlink: return std::string(HyperlinkShownText(r.ResString));
    case rtCell: {
      const TCell* cell = ResultCell(r);
      if (!cell) return {};
      switch (cell->ContentKind) {
        case ckNumber: return NumberResultText(cell->NumberValue);
        case ckText: return std::string(cell->Text());
        case ckDateTime: {
          const double v = cell->NumberValue;
          const TFormatSettings& fs = WorkbookSettingsOf(r);
          if (v == std::trunc(v)) return FormatDateTime(fs.ShortDateFormat, v, fs);
          if (std::trunc(v) == 0) return FormatDateTime(fs.LongTimeFormat, v, fs);
          return FormatDateTime("cc", v, fs);
        }
        case ckBoolean: return cell->BoolValue ? "1" : "0";
        default: return {};
      }
    }
    default: return {};
  }
}

bool ResultsToFloatArray(const TsExprParameterArray& args, std::vector<double>& values, TsErrorValue& error) {
  error = errOK;
  values.clear();
  values.reserve(128);
  for (const TsExpressionResult& a : args) {
    switch (a.ResultType) {
      case rtError: error = a.ResError; return false;
      case rtCellRange: {
        const TsWorkbook* book = a.Worksheet ? a.Worksheet->Workbook() : nullptr;
        if (!book) break;
        for (int32_t s = a.ResSheet; s <= a.ResSheet2; ++s) {
          const TsWorksheet* sheet = book->WorksheetAt(s);
          if (!sheet) continue;
          for (const TCell* cell : sheet->Cells().RangeEnumerator(a.ResRow, a.ResCol, a.ResRow2, a.ResCol2))
            if (cell->ContentKind == ckNumber || cell->ContentKind == ckDateTime) values.push_back(CellNumber(*cell));
        }
        break;
      }
      case rtBoolean:
      case rtInteger:
      case rtFloat:
      case rtDateTime:
      case rtCell: values.push_back(ResultAsFloat(a)); break;
      default: break;
    }
  }
  return true;
}
