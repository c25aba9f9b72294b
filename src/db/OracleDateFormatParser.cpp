/*
 * Adapts the shared date-text parser to Oracle. It supplies two seven-digit-fraction masks, trims
 * their values to the six digits Oracle reads, and turns the value "sysdate" into the current
 * time. It also rewrites masks into Oracle's element syntax and wraps them in TO_DATE,
 * TO_TIMESTAMP or TO_TIMESTAMP_TZ expressions. The base parser drives these overrides.
 * FResolvedFormat, FValueText and FFormat are the state they share with it.
 */
#include "db/OracleDateFormatParser.h"

#include "app/DateUtils.h"
#include "app/SysUtils.h"
#include "db/DBDateFormatParser.h"

namespace {
constexpr const char* SevenDigitFraction = "yyyy-mm-dd hh24:mi:ss.fffffff";
constexpr const char* SevenDigitFractionZone = "yyyy-mm-dd hh24:mi:ss.fffffff TZR";
constexpr const char* DateTimeMask = "YYYY-MM-DD HH24:MI:SS";
constexpr const char* TimeStampMask = "YYYY-MM-DD HH24:MI:SS.FF6";

// Zone names written in a value are matched as quoted literals of the mask;
// as bare letters Oracle would read them as format elements. Stand-ins keep
// them out of the other translation steps.
struct TZoneName {
  const char* Name;
  const char* StandIn;
};
constexpr TZoneName ZoneNames[] = {{"UTC", "\x01"}, {"GMT", "\x02"}};

// A mask inside the expression's literal.
std::string MaskLiteral(const std::string& mask) { return "'" + ReplaceAll(mask, "'", "''") + "'"; }
}  // namespace

void TOracleDateFormatParser::AddDatabaseFormats() {
  FDatabaseFormats.Add(SevenDigitFraction);
  FDatabaseFormats.Add(SevenDigitFractionZone);
}

std::string TOracleDateFormatParser::TranslateFormat(const std::string& format) {
  // HH24 precludes a meridian indicator: with an AM/PM word the hour is a 12-hour clock's.
  std::string result = format.find("AM") != std::string::npos ? ReplaceAll(format, "hh24", "hh") : format;
  for (const TZoneName& zone : ZoneNames) {
    result = ReplaceAll(result, std::string("\"") + zone.Name + "\"", zone.StandIn);
    result = ReplaceAll(result, zone.Name, zone.StandIn);
  }
  result = ReplaceAll(result, "TZR", "TZH:TZM");
  result = ReplaceFractionRuns(result, [](int n) { return "FF" + IntToStr(n); });
  // Zone and "Time" letters are lowercased before every remaining capital T is quoted, so only a
  // separator T is quoted. With the final uppercasing, "yyyy-mm-ddThh24:mi:ssZ" ends as
  // YYYY-MM-DD"T"HH24:MI:SS"Z".
  result = ReplaceAll(ReplaceAll(result, "TZ", "tz"), "Time", "time");
  if (UpperCase(format).find("DETECT") == std::string::npos) result = ReplaceAll(result, "T", "\"T\"");
  // A T that was already quoted in the input gets quoted a second time by the previous step; this
  // collapses it back to a single "T".
  result = ReplaceAll(result, "\"\"T\"\"", "\"T\"");
  if (EndsStr("Z", result)) result = ReplaceAll(result, "Z", "\"Z\"");
  result = UpperCase(result);
  for (const TZoneName& zone : ZoneNames) result = ReplaceAll(result, zone.StandIn, std::string("\"") + zone.Name + "\"");
  return result;
}

void TOracleDateFormatParser::ConvertValueText() {
  // Oracle reads at most six fraction digits.
  if (FResolvedFormat == SevenDigitFraction) {
    // The last of seven fraction digits is dropped, so "...ss.1234567" becomes "...ss.123456".
    if (!FValueText.empty()) FValueText.pop_back();
  } else if (FResolvedFormat == SevenDigitFractionZone) {
    size_t point = FValueText.find('.');
    if (point == std::string::npos) return;
    std::string rest = FValueText.substr(point + 1);
    size_t blank = rest.find(' ');
    std::string zone = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
    // The fraction is cut to six digits and the zone is kept: ".1234567 +02:00" becomes ".123456
    // +02:00". Without a blank after the fraction the zone is empty, and the text ends in a blank.
    FValueText = FValueText.substr(0, point) + "." + rest.substr(0, 6) + " " + zone;
  }
}

void TOracleDateFormatParser::CleanValueText() {
  TranslateAmPmIfNeeded();
  TranslateMonthNamesIfNeeded();
  UnwrapIsoDateLiteral();
  if (SameText(FValueText, "sysdate")) {
    // The mask's tokens read as those of the date-time formatter.
    std::string format = FFormat.empty() ? std::string("YYYY-MM-DD HH:NN:SS") : FFormat;
    // MI and mi become NN and "24" is removed, so HH24 reads as HH. FF6 becomes six literal zeros.
    // The current time is thus printed in the very mask that later parses it.
    format = ReplaceAll(ReplaceAll(format, "MI", "NN"), "mi", "NN");
    format = ReplaceAll(ReplaceAll(format, "24", ""), "FF6", "\"000000\"");
    FValueText = FormatDateTime(format, Now());
  }
}

std::string TOracleDateFormatParser::GetSqlDateFormat(const std::string& format, TFieldType fieldType) {
  std::string result = format;
  if (UpperCase(format).find("EXCEL") == std::string::npos) result = TranslateFormatName(format);
  result = ReplaceAll(result, "EXCEL DATETIME", DateTimeMask, true);
  result = ReplaceAll(result, "EXCEL DATE", "YYYY-MM-DD", true);
  result = ReplaceAll(result, "EXCEL TIME", "HH24:MI:SS", true);
  const bool timeStamp = fieldType == ftTimeStamp;
  if (result.find("TZH:TZM") != std::string::npos) {
    result = "TO_TIMESTAMP_TZ(ParamName," + MaskLiteral(result) + ")";
    // For a timestamp column, the zoned value is printed without its zone under the FF6 mask and
    // parsed back with TO_TIMESTAMP. This keeps six fraction digits and drops the offset.
    if (timeStamp)
      return "TO_TIMESTAMP(to_char(" + result + "," + MaskLiteral(TimeStampMask) + ")," + MaskLiteral(TimeStampMask) +
             ")";
  } else if (result.find("FF") != std::string::npos && !timeStamp) {
    // A mask with a fraction on a non-timestamp column is parsed as a timestamp first. It then
    // falls through to the TO_DATE wrapper, which drops the fraction.
    result = "TO_TIMESTAMP(ParamName," + MaskLiteral(result) + ")";
  } else {
    return result;
  }
  // Zoned and fractional values meant for date columns are printed as whole seconds and parsed
  // back with TO_DATE. A mask with neither element was already returned unchanged above.
  return "TO_DATE(to_char(" + result + "," + MaskLiteral(DateTimeMask) + ")," + MaskLiteral(DateTimeMask) + ")";
}

bool TOracleDateFormatParser::IsCurrentTimeWord(std::string_view value) const { return SameText(value, "sysdate"); }
