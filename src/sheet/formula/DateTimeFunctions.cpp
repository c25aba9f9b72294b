// The date and time functions, on date-times of this program (day 0 =
// 1899-12-30) that stand for the workbook's serials. A date before the
// workbook's first day or after 9999-12-31 is #NUM!.
#include <cmath>
#include <string>

#include "app/DateUtils.h"
#include "app/SysUtils.h"
#include "sheet/formula/BuiltinRoutines.h"
#include "sheet/formula/ExprResults.h"
#include "sheet/formula/ExpressionParser.h"

namespace {

// The argument as a date-time; false with the error value set.
bool DateArg(const TsExprParameterArray& args, size_t index, TsExpressionResult& result, double& x) {
  x = index < args.size() ? ResultAsDateTime(args[index]) : std::nan("");
  if (std::isnan(x)) {
    SetErrorResult(result, errWrongType);
    return false;
  }
  if (EngineSerial(x) < 0 || !IsDateTimeInRange(x)) {
    SetErrorResult(result, errOverflow);
    return false;
  }
  return true;
}

// The argument as a number truncated toward zero; false with errWrongType set.
bool WholeArg(const TsExprParameterArray& args, size_t index, TsExpressionResult& result, double& x) {
  x = index < args.size() ? std::trunc(ResultAsFloat(args[index])) : std::nan("");
  if (!std::isnan(x)) return true;
  SetErrorResult(result, errWrongType);
  return false;
}

enum TDatePart { dpYear, dpMonth, dpDay, dpHour, dpMinute, dpSecond };

void DatePart(TsExpressionResult& result, const TsExprParameterArray& args, TDatePart part) {
  double x = 0;
  if (!DateArg(args, 0, result, x)) return;
  int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
  DecodeDateTime(x, y, m, d, h, n, s, ms);
  // Excel's 1900 date system shows its day 0 as 1900-01-00.
  if (EngineExcelDayZero(x)) {
    y = 1900;
    m = 1;
    d = 0;
  }
  const int values[] = {y, m, d, h, n, s};
  SetIntegerResult(result, values[part]);
}

// The date-time of a year, a month and a day that may run past their
// ranges: month 13 is January of the next year, day 0 the last day of the
// month before. False when the date lies outside years 1 to 9999.
bool RolledDate(double year, double month, double day, double& out) {
  const double months = year * 12 + (month - 1);
  const double y = std::floor(months / 12);
  if (y < 1 || y > 9999) return false;
  TDateTime first = 0;
  if (!TryEncodeDate(static_cast<int>(y), static_cast<int>(months - y * 12) + 1, 1, first)) return false;
  out = first + (day - 1);
  return IsDateTimeInRange(out) && out >= 0;
}

}  // namespace

void fpYear(TsExpressionResult& result, const TsExprParameterArray& args) { DatePart(result, args, dpYear); }
void fpMonth(TsExpressionResult& result, const TsExprParameterArray& args) { DatePart(result, args, dpMonth); }
void fpDay(TsExpressionResult& result, const TsExprParameterArray& args) { DatePart(result, args, dpDay); }
void fpHour(TsExpressionResult& result, const TsExprParameterArray& args) { DatePart(result, args, dpHour); }
void fpMinute(TsExpressionResult& result, const TsExprParameterArray& args) { DatePart(result, args, dpMinute); }
void fpSecond(TsExpressionResult& result, const TsExprParameterArray& args) { DatePart(result, args, dpSecond); }

// 1 (Sunday) to 7 (Saturday); type 2 counts from Monday, 3 from Monday as 0,
// 11 to 17 from Monday to Sunday as 1.
void fpWeekday(TsExpressionResult& result, const TsExprParameterArray& args) {
  double x = 0, type = 1;
  if (!DateArg(args, 0, result, x)) return;
  if (args.size() > 1 && args[1].ResultType != rtMissingArg && !WholeArg(args, 1, result, type)) return;
  int64_t w = (static_cast<int64_t>(std::floor(x)) - 1) % 7 + 1;
  if (w <= 0) w += 7;
  if (type == 1) return SetIntegerResult(result, w);
  if (type == 2) return SetIntegerResult(result, (w + 5) % 7 + 1);
  if (type == 3) return SetIntegerResult(result, (w + 5) % 7);
  if (type < 11 || type > 17) return SetErrorResult(result, errOverflow);
  const int64_t start = (static_cast<int64_t>(type) - 10) % 7 + 1;
  SetIntegerResult(result, (w - start + 7) % 7 + 1);
}

// A year from 0 to 1899 is that many years after 1900; months and days roll
// over into the next or the previous year and month.
void fpDate(TsExpressionResult& result, const TsExprParameterArray& args) {
  double y = 0, m = 0, d = 0;
  if (!WholeArg(args, 0, result, y) || !WholeArg(args, 1, result, m) || !WholeArg(args, 2, result, d)) return;
  if (y < 0 || y >= 10000 || std::fabs(m) > 1e6 || std::fabs(d) > 1e8) return SetErrorResult(result, errOverflow);
  if (y < 1900) y += 1900;
  double v = 0;
  if (!RolledDate(y, m, d, v) || EngineSerial(v) < 0) return SetErrorResult(result, errOverflow);
  SetDateTimeResult(result, v);
}

// Past 24 hours the time of day that many seconds give.
void fpTime(TsExpressionResult& result, const TsExprParameterArray& args) {
  double h = 0, n = 0, s = 0;
  if (!WholeArg(args, 0, result, h) || !WholeArg(args, 1, result, n) || !WholeArg(args, 2, result, s)) return;
  if (h > 32767 || n > 32767 || s > 32767) return SetErrorResult(result, errOverflow);
  const double seconds = h * 3600 + n * 60 + s;
  if (seconds < 0) return SetErrorResult(result, errOverflow);
  SetDateTimeResult(result, std::fmod(seconds, 86400.0) / 86400.0);
}

namespace {

// A date, time or date and time given as text (or held by a text cell).
bool DateTimeText(const TsExpressionResult& a, double& v) {
  if (!ResultIsString(a) && a.ResultType != rtHyperlink) return false;
  const std::string text = ResultAsString(a);
  double serial = 0;
  if (!TextAsNumber(text, serial)) return false;
  // A plain number is no date text.
  double plain = 0;
  if (TryStrToFloat(text, plain, DefaultFormatSettings()) || TryStrToFloat(text, plain, EngineFormatSettings()))
    return false;
  v = EngineDateTime(serial);
  return true;
}

}  // namespace

void fpDatevalue(TsExpressionResult& result, const TsExprParameterArray& args) {
  double v = 0;
  if (args.empty() || !DateTimeText(args[0], v)) return SetErrorResult(result, errWrongType);
  SetDateTimeResult(result, std::floor(v));
}

void fpTimevalue(TsExpressionResult& result, const TsExprParameterArray& args) {
  double v = 0;
  if (args.empty() || !DateTimeText(args[0], v)) return SetErrorResult(result, errWrongType);
  SetDateTimeResult(result, v - std::floor(v));
}

void fpNow(TsExpressionResult& result, const TsExprParameterArray&) { SetDateTimeResult(result, Now()); }
void fpToday(TsExpressionResult& result, const TsExprParameterArray&) { SetDateTimeResult(result, Date()); }

// The whole years ("Y"), months ("M") or days ("D") from the start date to
// the end date; "YM" the months past the whole years, "MD" the days past the
// whole months, "YD" the days past the whole years. The end must not come
// before the start.
void fpDatedif(TsExpressionResult& result, const TsExprParameterArray& args) {
  double x1 = 0, x2 = 0;
  if (args.size() < 3 || !DateArg(args, 0, result, x1) || !DateArg(args, 1, result, x2)) return;
  const double start = std::floor(x1), end = std::floor(x2);
  if (start > end) return SetErrorResult(result, errOverflow);
  const std::string unit = UpperCase(ResultAsString(args[2]));
  int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
  DecodeDate(start, y1, m1, d1);
  DecodeDate(end, y2, m2, d2);
  const int months = (y2 - y1) * 12 + (m2 - m1) - (d2 < d1 ? 1 : 0);
  double v = 0;
  if (unit == "D") return SetFloatResult(result, end - start);
  if (unit == "M") return SetFloatResult(result, months);
  if (unit == "Y") return SetFloatResult(result, months / 12);
  if (unit == "YM") return SetFloatResult(result, months % 12);
  if (unit == "MD") {
    if (d2 >= d1) return SetFloatResult(result, d2 - d1);
    if (!RolledDate(y2, m2 - 1, d1, v)) return SetErrorResult(result, errOverflow);
    return SetFloatResult(result, end - v);
  }
  if (unit == "YD") {
    if (!RolledDate(y2, m1, d1, v)) return SetErrorResult(result, errOverflow);
    if (v > end && !RolledDate(y2 - 1, m1, d1, v)) return SetErrorResult(result, errOverflow);
    return SetFloatResult(result, end - v);
  }
  SetErrorResult(result, errOverflow);
}
