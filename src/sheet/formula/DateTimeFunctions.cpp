// The date and time functions, on day serials (day 0 = 1899-12-30). An
// invalid date or time and a serial outside the calendar give error values.
#include <cmath>

#include "app/DateUtils.h"
#include "sheet/formula/BuiltinRoutines.h"
#include "sheet/formula/ExprResults.h"

namespace {

bool DateKind(const TsExpressionResult& a) {
  switch (a.ResultType) {
    case rtInteger:
    case rtFloat:
    case rtDateTime:
    case rtString:
    case rtCell: return true;
    default: return false;
  }
}

enum TDatePart { dpYear, dpMonth, dpDay, dpHour, dpMinute, dpSecond };

void DatePart(TsExpressionResult& result, const TsExprParameterArray& args, TDatePart part) {
  SetErrorResult(result, errWrongType);
  if (args.empty() || !DateKind(args[0])) return;
  const double x = ResultAsDateTime(args[0]);
  if (std::isnan(x)) return;
  if (!IsDateTimeInRange(x)) return SetErrorResult(result, errOverflow);
  int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
  DecodeDateTime(x, y, m, d, h, n, s, ms);
  const int values[] = {y, m, d, h, n, s};
  SetIntegerResult(result, values[part]);
}

// The argument as an integer; errOverflow when it does not fit.
bool IntArg(const TsExprParameterArray& args, size_t index, TsExpressionResult& result, int32_t& value) {
  if (index < args.size() && TryResultAsInteger(args[index], value)) return true;
  SetErrorResult(result, errOverflow);
  return false;
}

}  // namespace

void fpYear(TsExpressionResult& result, const TsExprParameterArray& args) { DatePart(result, args, dpYear); }
void fpMonth(TsExpressionResult& result, const TsExprParameterArray& args) { DatePart(result, args, dpMonth); }
void fpDay(TsExpressionResult& result, const TsExprParameterArray& args) { DatePart(result, args, dpDay); }
void fpHour(TsExpressionResult& result, const TsExprParameterArray& args) { DatePart(result, args, dpHour); }
void fpMinute(TsExpressionResult& result, const TsExprParameterArray& args) { DatePart(result, args, dpMinute); }
void fpSecond(TsExpressionResult& result, const TsExprParameterArray& args) { DatePart(result, args, dpSecond); }

void fpWeekday(TsExpressionResult& result, const TsExprParameterArray& args) {
  SetErrorResult(result, errWrongType);
  const int32_t mode = args.size() == 2 ? ResultAsInteger(args[1]) : 1;
  if (args.empty() || !DateKind(args[0])) return;
  const double x = ResultAsDateTime(args[0]);
  if (std::isnan(x)) return;
  if (std::fabs(x) > 1.0e15) return SetErrorResult(result, errOverflow);
  int64_t w = (static_cast<int64_t>(std::trunc(x)) - 1) % 7 + 1;
  if (w <= 0) w += 7;
  if (mode == 2) w = w == 1 ? 7 : w - 1;
  else if (mode == 3) w = w == 1 ? 6 : w - 2;
  SetIntegerResult(result, w);
}

void fpDate(TsExpressionResult& result, const TsExprParameterArray& args) {
  int32_t y = 0, m = 0, d = 0;
  if (!IntArg(args, 0, result, y) || !IntArg(args, 1, result, m) || !IntArg(args, 2, result, d)) return;
  TDateTime v = 0;
  if (!TryEncodeDate(y, m, d, v)) return SetErrorResult(result, errOverflow);
  SetDateTimeResult(result, v);
}

void fpTime(TsExpressionResult& result, const TsExprParameterArray& args) {
  int32_t h = 0, n = 0, s = 0;
  if (!IntArg(args, 0, result, h) || !IntArg(args, 1, result, n) || !IntArg(args, 2, result, s)) return;
  TDateTime v = 0;
  if (!TryEncodeTime(h, n, s, 0, v)) return SetErrorResult(result, errOverflow);
  SetDateTimeResult(result, v);
}

void fpDatevalue(TsExpressionResult& result, const TsExprParameterArray& args) {
  TDateTime v = 0;
  if (args.empty() || !TryStrToDate(args[0].ResString, v, DefaultFormatSettings()))
    return SetErrorResult(result, errWrongType);
  SetDateTimeResult(result, v);
}

void fpTimevalue(TsExpressionResult& result, const TsExprParameterArray& args) {
  TDateTime v = 0;
  if (args.empty() || !TryStrToTime(args[0].ResString, v, DefaultFormatSettings()))
    return SetErrorResult(result, errWrongType);
  SetDateTimeResult(result, v);
}

void fpNow(TsExpressionResult& result, const TsExprParameterArray&) { SetDateTimeResult(result, Now()); }
void fpToday(TsExpressionResult& result, const TsExprParameterArray&) { SetDateTimeResult(result, Date()); }

void fpDatedif(TsExpressionResult& result, const TsExprParameterArray& args) {
  if (args.size() < 3) return SetErrorResult(result, errArgError);
  const double d1 = ResultAsDateTime(args[0]), d2 = ResultAsDateTime(args[1]);
  if (std::isnan(d1) || std::isnan(d2)) return SetErrorResult(result, errWrongType);
  const std::string unit = ResultAsString(args[2]);
  // The second date must not be later than the first.
  if (d2 > d1) return SetErrorResult(result, errOverflow);
  const double span = std::fabs(d2 - d1) + 5.787037037037037e-9;
  if (unit == "Y") return SetFloatResult(result, std::trunc(span / 365.25));
  if (unit == "M") return SetFloatResult(result, std::trunc(span / 30.4375));
  if (unit == "D") return SetFloatResult(result, std::trunc(span));
  SetErrorResult(result, errFormulaNotSupported);
}
