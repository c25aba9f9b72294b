#include "db/DBDateFormatParser.h"

#include <functional>
#include <string_view>
#include <utility>

#include "app/DBTypes.h"
#include "app/SysUtils.h"
#include "db/AccessDateFormatParser.h"
#include "db/DB2DateFormatParser.h"
#include "db/DBFDateFormatParser.h"
#include "db/MsSqlDateFormatParser.h"
#include "db/MysqlDateFormatParser.h"
#include "db/OracleDateFormatParser.h"
#include "db/PostgresDateFormatParser.h"
#include "db/RedshiftDateFormatParser.h"
#include "db/SqliteDateFormatParser.h"

std::unique_ptr<TDateFormatParser> NewDBDateFormatParser(const std::string& dbType) {
  using TMaker = std::function<std::unique_ptr<TDateFormatParser>()>;
  static const std::pair<std::string_view, TMaker> makers[] = {
      {DBTypeAccess, [] { return std::make_unique<TAccessDateFormatParser>(); }},
      {DBTypeDB2, [] { return std::make_unique<TDB2DateFormatParser>(); }},
      {DBTypeDBF, [] { return std::make_unique<TDBFDateFormatParser>(); }},
      {DBTypeMySQL, [] { return std::make_unique<TMysqlDateFormatParser>(); }},
      {DBTypeOracle, [] { return std::make_unique<TOracleDateFormatParser>(); }},
      {DBTypePostgreSQL, [] { return std::make_unique<TPostgresDateFormatParser>(); }},
      {DBTypeSqlServer, [] { return std::make_unique<TMsSqlDateFormatParser>(); }},
      {DBTypeSQLite, [] { return std::make_unique<TSqliteDateFormatParser>(); }},
      {DBTypeRedshift, [] { return std::make_unique<TRedshiftDateFormatParser>(); }},
  };
  for (const auto& [name, make] : makers)
    if (name == dbType) return make();
  return std::make_unique<TDateFormatParser>();
}

std::string ReplaceFractionRuns(const std::string& format, const std::function<std::string(int)>& replacement) {
  std::string result = format;
  for (int n = 12; n >= 1; --n) {
    size_t at = result.find(std::string(static_cast<size_t>(n), 'f'));
    if (at != std::string::npos) result.replace(at, static_cast<size_t>(n), replacement(n));
  }
  return result;
}

std::string DatePartsText(const TDateParts& parts, bool twoDigitYear) {
  std::string date;
  if (parts.HasYear) date = twoDigitYear ? Format("%02d", parts.Year % 100) : Format("%04d", parts.Year);
  if (parts.HasMonth) date += (date.empty() ? "" : "-") + Format("%02d", parts.Month);
  if (parts.HasDay || (parts.HasYear && parts.HasMonth)) date += (date.empty() ? "" : "-") + Format("%02d", parts.Day);
  std::string time;
  if (parts.HasHour) time = Format("%02d", parts.Hour);
  if (parts.HasMinute) time += (time.empty() ? "" : ":") + Format("%02d", parts.Minute);
  if (parts.HasSecond) time += (time.empty() ? "" : ":") + Format("%02d", parts.Second);
  if (!parts.Fraction.empty() && !time.empty()) time += "." + parts.Fraction;
  if (date.empty()) return time;
  return time.empty() ? date : date + " " + time;
}

void RegisterDBDateFormatParsers() { RegisterDateFormatParserMaker(NewDBDateFormatParser); }
