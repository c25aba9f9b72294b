/*
 * Gives the date parser the layouts that Access values come in, converts their format codes into
 * the parser's own, and rewrites matched values into text Access reads. AddDatabaseFormats
 * registers the table. CleanValueText strips decorations from the value text, and ConvertValueText
 * rebuilds the date from its parts. Both read FResolvedFormat, so they expect a layout to have
 * been resolved already.
 */
#include "db/AccessDateFormatParser.h"

#include "app/SysUtils.h"
#include "db/DBDateFormatParser.h"

namespace {
// The entries are written with the hh24 and f codes, which TranslateFormat rewrites before use.
const char* const AccessFormats[] = {"yyyy.mm.dd",
                                     "dd.mm.yyyy",
                                     "yyyymmdd",
                                     "yyyymm",
                                     "yymmdd",
                                     "dd/mm/yy",
                                     "dd.mm.yy",
                                     "dd-mm-yy",
                                     "yy.mm.dd",
                                     "yy/mm/dd",
                                     "dd mon yy",
                                     "mon dd, yy",
                                     "yyyy-mm-ddThh24:mi:ss.fff",
                                     "mm.dd.yyyy hh24.mi.ss",
                                     "dd.mm.yyyy hh24:mi:ss",
                                     "yyyy_mm_dd_hh24:mi:ss",
                                     "yyyy_mm_dd hh24:mi:ss",
                                     "yyyy_mm_dd hh24_mi_ss",
                                     "yyyymmdd hh24:mi:ss",
                                     "yyyy-mm-dd-hh24.mi.ss.ffffff",
                                     "yyyy-mm-dd hh24.mi.ss.ff",
                                     "yyyy.mm.dd hh24:mi:ss.fff",
                                     "yyyymmddhh24miss",
                                     "dd.mm.yyyy.",
                                     "dd.mm.yyyy. hh24:mi:ss",
                                     "yyyy:mm:dd",
                                     "yyyy:mm:dd hh24:mi:ss",
                                     "yyyy:mm:dd hh24:mi:ssTZR",
                                     "dy mon dd hh24:mi:ss TZR yyyy",
                                     "dd/mon/yyyy:hh24:mi:ss TZR",
                                     "yyyy-mm-dd hh24:mi:ss UTC"};
}  // namespace

void TAccessDateFormatParser::AddDatabaseFormats() {
  for (const char* format : AccessFormats) FDatabaseFormats.Add(format);
}

std::string TAccessDateFormatParser::TranslateFormat(const std::string& format) {
  // Every "f" becomes "n", not only those in fractions; for example "yyyy.mm.dd hh24:mi:ss.fff"
  // becomes "yyyy.mm.dd hh:mi:ss.nnn".
  return ReplaceAll(ReplaceAll(format, "hh24", "hh"), "f", "n");
}

void TAccessDateFormatParser::ConvertValueText() {
  // The layouts Access cannot read become year-month-day with "-"; a
  // two-digit year stays two digits, written first.
  TDateParts parts;
  // When the text does not decode under the resolved layout, it is left as it was.
  if (!DecodeDateParts(FValueText, FResolvedFormat, parts)) return;
  // "yyyymm" has no day field, so the day is marked present and DatePartsText writes a complete
  // date.
  if (FResolvedFormat == "yyyymm") parts.HasDay = true;
  // "dd/mm/yy" gives true; "yyyymmdd" gives false because it contains "yyyy".
  bool twoDigitYear = FResolvedFormat.find("yy") != std::string::npos && FResolvedFormat.find("yyyy") == std::string::npos;
  FValueText = DatePartsText(parts, twoDigitYear);
}

void TAccessDateFormatParser::CleanValueText() {
  // The month names and AM/PM marks are translated first, then the wrappers and suffixes are
  // removed in this fixed order.
  TranslateMonthNamesIfNeeded();
  TranslateAmPmIfNeeded();
  UnwrapIsoDateLiteral();
  RemoveTimeZoneSuffix();
  RemoveTrailingZ();
  RemoveFractionSuffix();
  // Only the separator between date and time; a weekday's "T" stays.
  if (FResolvedFormat.find("ddT") != std::string::npos) ReplaceTSeparator();
  RemoveWeekdayPrefix();
}
