#include "db/MysqlDateFormatParser.h"

#include "app/SysUtils.h"
#include "db/DBDateFormatParser.h"
#include "engine/DateFormatDetector.h"

namespace {
constexpr const char* SevenDigitFraction = "yyyy-mm-dd hh24:mi:ss.fffffff";
constexpr const char* ZoneBeforeYear = "dy mon dd hh24:mi:ss TZR yyyy";
}  // namespace

void TMysqlDateFormatParser::AddDatabaseFormats() {
  const TDateFormatDetector detector;
  for (int i = 0; i < detector.Count(); ++i) {
    std::string name = detector.GetFormatName(i);
    if (name.find("TZR") != std::string::npos) FDatabaseFormats.Add(name);
  }
  for (const char* format : {SevenDigitFraction, "yyyy/mm/dd AM hh:mi:ss", "yyyy-mm-dd AM hh:mi:ss", "dy, dd mon yyyy",
                             "yyyy-mm", "yyyymm"})
    FDatabaseFormats.Add(format);
}

std::string TMysqlDateFormatParser::TranslateFormat(const std::string& format) {
  static const std::pair<const char*, const char*> tokens[] = {
      {"yyyy", "%Y"}, {"yy", "%y"}, {"mm", "%m"}, {"mon", "%M"}, {"dy", "%w"}, {"dd", "%d"},
      {"hh24", "%H"}, {"hh", "%h"}, {"mi", "%i"}, {"ss", "%s"},  {"AM", "%p"}};
  // With an AM/PM word the hour is one of a 12-hour clock, which %H would
  // not read together with %p.
  std::string result = format.find("AM") != std::string::npos ? ReplaceAll(format, "hh24", "hh") : format;
  for (const auto& [from, to] : tokens) result = ReplaceAll(result, from, to);
  result = ReplaceFractionRuns(result, [](int) { return std::string("%f"); });
  return ReplaceAll(result, "%%f", "%f");
}

void TMysqlDateFormatParser::ConvertValueText() {
  const std::string& format = FResolvedFormat;
  if (format.find("fffffff") != std::string::npos) {
    // MySQL reads at most six fraction digits.
    if (format.find("TZR") != std::string::npos) {
      RemoveTimeZoneSuffix();
      FValueText = Trim(FValueText);
    }
    if (!FValueText.empty()) FValueText.pop_back();
  } else if (format.find("AM hh") != std::string::npos) {
    // The AM/PM word between date and time goes to the end.
    std::vector<std::string> words = SplitString(FValueText, " ");
    if (words.size() == 3) FValueText = words[0] + " " + words[2] + " " + words[1];
  } else if ((format == "yyyy-mm" && FValueText.size() == 7) || (format == "yyyymm" && FValueText.size() == 6)) {
    // A month is its first day (the statement's format goes on with the
    // day): MySQL would read day 0.
    FValueText += format == "yyyy-mm" ? "-01" : "01";
  } else if (format == ZoneBeforeYear) {
    // "Tue Mar 05 10:11:12 +0100 2024": the year goes before the zone.
    size_t last = FValueText.rfind(' ');
    size_t zone = last == std::string::npos ? std::string::npos : FValueText.rfind(' ', last - 1);
    if (zone != std::string::npos)
      FValueText = FValueText.substr(0, zone) + " " + FValueText.substr(last + 1) + " " +
                   FValueText.substr(zone + 1, last - zone - 1);
  }
}

void TMysqlDateFormatParser::CleanValueText() {
  TranslateMonthNamesIfNeeded();
  TranslateAmPmIfNeeded();
  UnwrapIsoDateLiteral();
  RemoveTimeZoneSuffix();
  RemoveWeekdayPrefix();
}

std::string TMysqlDateFormatParser::GetSqlDateFormat(const std::string& format, TFieldType /*fieldType*/) {
  std::string result = TranslateFormatName(format);
  result = ReplaceAll(result, "Excel DateTime", "%Y-%m-%d %H:%i:%s");
  result = ReplaceAll(result, "Excel Date", "%Y-%m-%d");
  result = ReplaceAll(result, "Excel Time", "%H:%i:%s");
  result = ReplaceAll(result, "%p %h:%i:%s", "%h:%i:%s %p");
  for (const char* part : {" TZR", "TZR", "GMT,", "%w,", "%w "}) result = ReplaceAll(result, part, "");
  // %Y reads a two-digit year as %y does, and a year of four digits (a date
  // the program writes in the format) whole; only right before the digits
  // of the next part it would read those too.
  for (size_t at = result.find("%y"); at != std::string::npos; at = result.find("%y", at + 2))
    if (at + 2 >= result.size() || result[at + 2] != '%') result[at + 1] = 'Y';
  return Trim(result);
}

bool TMysqlDateFormatParser::KeepsFraction(TFieldType fieldType) const {
  return fieldType == ftDateTime || TDateFormatParser::KeepsFraction(fieldType);
}
