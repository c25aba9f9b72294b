/*
 * Adapts date masks and value texts to DB2's TIMESTAMP_FORMAT. Fraction runs become FFn, the Excel
 * format names become fixed masks, and time-zone parts are dropped from both the mask and the
 * value.
 */
#include "db/DB2DateFormatParser.h"

#include "app/SysUtils.h"
#include "db/DBDateFormatParser.h"

std::string TDB2DateFormatParser::TranslateFormat(const std::string& format) {
  // The lambda turns a run's length n into FFn, e.g. 3 into FF3, before the whole mask is
  // uppercased.
  return UpperCase(ReplaceFractionRuns(format, [](int n) { return "FF" + IntToStr(n); }));
}

void TDB2DateFormatParser::CleanValueText() {
  TranslateAmPmIfNeeded();
  TranslateMonthNamesIfNeeded();
  UnwrapIsoDateLiteral();
  RemoveTimeZoneSuffix();
  // The value's T separator is replaced only when the resolved mask puts a T right after the day.
  if (FResolvedFormat.find("ddT") != std::string::npos) ReplaceTSeparator();
  RemoveTrailingZ();
}

std::string TDB2DateFormatParser::GetSqlDateFormat(const std::string& format, TFieldType /*fieldType*/) {
  std::string result = TranslateFormatName(format);
  result = ReplaceAll(result, "EXCEL DATETIME", "YYYY-MM-DD HH24:MI:SS");
  result = ReplaceAll(result, "EXCEL DATE", "YYYY-MM-DD");
  result = ReplaceAll(result, "EXCEL TIME", "HH24:MI:SS");
  result = ReplaceAll(ReplaceAll(result, " TZR", ""), "TZR", "");
  // Outside DETECT formats only the first T becomes a blank; a trailing Z is then cut.
  if (!ContainsText(format, "DETECT")) result = ReplaceFirst(result, "T", " ");
  if (EndsStr("Z", result)) result.pop_back();
  return result;
}
