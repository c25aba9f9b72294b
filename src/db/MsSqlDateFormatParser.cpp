/*
 * Fills the parser's list of SQL Server date layouts, maps masks to the parser's tokens, and
 * rewrites and cleans value texts. AddDatabaseFormats copies the mask table into FDatabaseFormats.
 * CleanValueText strips month names, AM/PM words, ISO literal wrappers, zone suffixes and weekday
 * prefixes from FValueText. ConvertValueText decodes FValueText by FResolvedFormat and writes the
 * parts back.
 */
#include "db/MsSqlDateFormatParser.h"

#include "app/SysUtils.h"
#include "db/DBDateFormatParser.h"

namespace {
// Masks in the parser's token language: hh24 for a 24-hour clock, mi for minutes, mon and dy for
// names, TZR for a zone, f for each fraction digit.
const char* const MsSqlFormats[] = {"dd/mm/yyyy",
                                    "dd.mm.yyyy",
                                    "dd-mm-yyyy",
                                    "dd.mm.yyyy.",
                                    "yy.mm.dd",
                                    "yy/mm/dd",
                                    "dd/mm/yy",
                                    "dd.mm.yy",
                                    "dd-mm-yy",
                                    "mm/dd/yy",
                                    "mm-dd-yy",
                                    "mm.dd.yyyy hh24.mi.ss",
                                    "dd.mm.yyyy hh24:mi:ss",
                                    "yyyy_mm_dd_hh24:mi:ss",
                                    "yyyy_mm_dd hh24:mi:ss",
                                    "yyyy_mm_dd hh24_mi_ss",
                                    "yyyy mm dd hh24:mi:ss",
                                    "dd.mm.yyyy. hh24:mi:ss",
                                    "dd/mm/yyyy hh24.mi",
                                    "dd-mm-yy hh24:mi",
                                    "yyyymmddhh24miss",
                                    "yyyymm",
                                    "yyyy-mm",
                                    "yyyy:mm:dd",
                                    "yyyy:mm:dd hh24:mi:ss",
                                    "yyyy:mm:dd hh24:mi:ssTZR",
                                    "yyyy-mm-dd-hh24.mi.ss.ffffff",
                                    "yyyy/mm/dd AM hh:mi:ss",
                                    "dd/mm/yyyy hh:mi:ss AM",
                                    "mm/dd/yy hh:mi AM",
                                    "mm/dd/yy hh:mi:ss AM",
                                    "mm/dd/yy hh24:mi:ss",
                                    "dd mon yy",
                                    "dd-mon-yy",
                                    "dd mon yyyy",
                                    "dd mon yyyy hh24:mi:ss:fff",
                                    "dy, dd mon yyyy",
                                    "dy, dd mon yyyy hh24:mi:ss TZR",
                                    "dy mon dd yyyy hh24:mi:ss GMTTZR",
                                    "dy mon dd hh24:mi:ss TZR yyyy",
                                    "dd/mon/yyyy:hh24:mi:ss TZR",
                                    "yyyy-mm-dd hh24:mi:ss UTC"};
}  // namespace

void TMsSqlDateFormatParser::AddDatabaseFormats() {
  // Each mask is appended in table order.
  for (const char* format : MsSqlFormats) FDatabaseFormats.Add(format);
}

std::string TMsSqlDateFormatParser::TranslateFormat(const std::string& format) {
  // hh24 becomes hh and every f becomes n, so "dd mon yyyy hh24:mi:ss:fff" turns into "dd mon yyyy
  // hh:mi:ss:nnn".
  return ReplaceAll(ReplaceAll(format, "hh24", "hh"), "f", "n");
}

void TMsSqlDateFormatParser::ConvertValueText() {
  // Year first with "-" whatever the server's date order; a two-digit year
  // gets the century "20".
  TDateParts parts;
  // A text that does not decode by the resolved format keeps its old value.
  if (!DecodeDateParts(FValueText, FResolvedFormat, parts)) return;
  // The two month-only formats name no day in their text, so HasDay is forced on for them before
  // the parts are written.
  if (FResolvedFormat == "yyyymm" || FResolvedFormat == "yyyy-mm") parts.HasDay = true;
  WriteDatePartsText(FValueText, parts, false);
}

void TMsSqlDateFormatParser::CleanValueText() {
  // The steps run in this fixed order; month names are translated before MonthNamesToNumbers works
  // on them.
  TranslateMonthNamesIfNeeded();
  MonthNamesToNumbers();
  TranslateAmPmIfNeeded();
  UnwrapIsoDateLiteral();
  RemoveTimeZoneSuffix();
  RemoveWeekdayPrefix();
}
