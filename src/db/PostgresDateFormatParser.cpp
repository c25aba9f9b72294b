/*
 * Turns the app's date masks and value texts into the forms PostgreSQL's to_timestamp reads.
 * TranslateFormat rewrites a mask, GetSqlDateFormat maps named and Excel formats to masks, and
 * CleanValueText runs the base class's value cleanups in a fixed order.
 */
#include "db/PostgresDateFormatParser.h"

#include "app/SysUtils.h"
#include "db/DBDateFormatParser.h"

std::string TPostgresDateFormatParser::TranslateFormat(const std::string& format) {
  // A fraction run of more than three digits becomes "US" and a shorter one "MS": a run of 6 gives
  // "US", a run of 3 gives "MS".
  std::string result = ReplaceFractionRuns(format, [](int n) { return std::string(n > 3 ? "US" : "MS"); });
  // TZ and Time are lowered first so that the quoting below leaves their T alone; the final
  // UpperCase turns them back.
  result = ReplaceAll(ReplaceAll(result, "TZ", "tz"), "Time", "time");
  if (!ContainsText(format, "DETECT")) result = ReplaceAll(result, "T", "\"T\"");
  // A mask that already held a quoted "T" keeps one pair.
  return UpperCase(ReplaceAll(result, "\"\"T\"\"", "\"T\""));
}

void TPostgresDateFormatParser::CleanValueText() {
  TranslateAmPmIfNeeded();
  TranslateMonthNamesIfNeeded();
  UnwrapIsoDateLiteral();
  RemoveTimeZoneSuffix();
}

std::string TPostgresDateFormatParser::GetSqlDateFormat(const std::string& format, TFieldType /*fieldType*/) {
  std::string result = format;
  if (UpperCase(format).find("EXCEL") == std::string::npos) result = TranslateFormatName(format);
  result = ReplaceAll(result, "EXCEL DATETIME", "YYYY-MM-DD HH24:MI:SS", true);
  result = ReplaceAll(result, "EXCEL DATE", "YYYY-MM-DD", true);
  result = ReplaceAll(result, "EXCEL TIME", "HH24:MI:SS", true);
  return ReplaceAll(ReplaceAll(result, " TZR", ""), "TZR", "");
}
