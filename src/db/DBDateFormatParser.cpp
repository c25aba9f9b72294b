#include "db/DBDateFormatParser.h"

#include <charconv>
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

namespace {
// The number zero-padded to width digits, as "%0*d" writes it: every date
// value of a load passes here, so no formatting call per part.
void AppendPadded(std::string& out, int value, int width) {
  if (value < 0) {
    out += Format(width == 4 ? "%04d" : "%02d", value);
    return;
  }
  char buf[16];
  auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  for (auto n = end - buf; n < width; ++n) out += '0';
  out.append(buf, end);
}

void AppendPart(std::string& out, char separator, int value) {
  if (!out.empty()) out += separator;
  AppendPadded(out, value, 2);
}
}  // namespace

void WriteDatePartsText(std::string& text, const TDateParts& parts, bool twoDigitYear) {
  text.clear();
  if (parts.HasYear) AppendPadded(text, twoDigitYear ? parts.Year % 100 : parts.Year, twoDigitYear ? 2 : 4);
  if (parts.HasMonth) AppendPart(text, '-', parts.Month);
  if (parts.HasDay || (parts.HasYear && parts.HasMonth)) AppendPart(text, '-', parts.Day);
  const bool date = !text.empty();
  bool time = false;
  // The first time part follows the date after a blank, the others their separator.
  auto timePart = [&](bool has, char separator, int value) {
    if (!has) return;
    if (time)
      text += separator;
    else if (date)
      text += ' ';
    AppendPadded(text, value, 2);
    time = true;
  };
  timePart(parts.HasHour, ':', parts.Hour);
  timePart(parts.HasMinute, ':', parts.Minute);
  timePart(parts.HasSecond, ':', parts.Second);
  if (!parts.Fraction.empty() && time) (text += '.') += parts.Fraction;
}

std::string DatePartsText(const TDateParts& parts, bool twoDigitYear) {
  std::string text;
  WriteDatePartsText(text, parts, twoDigitYear);
  return text;
}

void RegisterDBDateFormatParsers() { RegisterDateFormatParserMaker(NewDBDateFormatParser); }
