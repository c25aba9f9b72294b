/*
 * Maps a database kind name to its date-text parser and writes parsed date parts back as
 * "yyyy-mm-dd hh:nn:ss.f" text. Each writer fills a fixed stack buffer through a digit writer that
 * skips a formatting call for non-negative values. The fraction-run helper rewrites runs of "f" in
 * a format. Registration hands the kind-to-parser function to the engine, so that later kind
 * changes reach these parsers.
 */
#include "db/DBDateFormatParser.h"

#include <algorithm>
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
  // The table is built once, on the first call, and searched in order. The first exact name match
  // makes the parser, and a name not listed falls through to the base parser.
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
  // Longest runs go first, so in "ss.fff" the n=3 pass replaces all of "fff" before the n=1 pass
  // could take its first "f". Each pass replaces only the first run of its length.
  for (int n = 12; n >= 1; --n) {
    size_t at = result.find(std::string(static_cast<size_t>(n), 'f'));
    if (at != std::string::npos) result.replace(at, static_cast<size_t>(n), replacement(n));
  }
  return result;
}

namespace {
// The number zero-padded to width digits at out, as "%0*d" writes it; the
// end of what was written. Every date value of a load passes here, so no
// formatting call per part.
char* PutPadded(char* out, int value, int width) {
  // Negative values go through Format so the sign sits where "%0*d" puts it: -5 at width 2 gives
  // "-5".
  if (value < 0) {
    std::string text = Format(width == 4 ? "%04d" : "%02d", value);
    return std::copy(text.begin(), text.end(), out);
  }
  // This is the common two-digit case without any conversion call: 7 gives "07" and 42 gives "42".
  if (width == 2 && value < 100) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
  }
  // Sixteen bytes hold any int's digits. Padding only widens, so 5 at width 4 gives "0005" and
  // 12345 at width 4 stays "12345".
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  for (auto n = end - digits; n < width; ++n) *out++ = '0';
  return std::copy(digits, end, out);
}
}  // namespace

void WriteDatePartsText(std::string& text, const TDateParts& parts, bool twoDigitYear) {
  // Six parts of at most 11 characters each, and their separators.
  char buf[96];
  char* out = buf;
  // With twoDigitYear set, the year is reduced modulo 100: 2024 gives "24" and 2005 gives "05".
  if (parts.HasYear) out = PutPadded(out, twoDigitYear ? parts.Year % 100 : parts.Year, twoDigitYear ? 2 : 4);
  auto datePart = [&](int value) {
    if (out != buf) *out++ = '-';
    out = PutPadded(out, value, 2);
  };
  if (parts.HasMonth) datePart(parts.Month);
  // A day is written when the format had one, or when both year and month were present. In that
  // second case Day is written even without HasDay, so year and month alone still give a
  // three-part date.
  if (parts.HasDay || (parts.HasYear && parts.HasMonth)) datePart(parts.Day);
  // This records whether any date text was written, so that the first time part knows whether a
  // blank must precede it.
  const bool date = out != buf;
  bool time = false;
  // The first time part follows the date after a blank, the others their separator.
  auto timePart = [&](bool has, char separator, int value) {
    if (!has) return;
    if (time)
      *out++ = separator;
    else if (date)
      *out++ = ' ';
    out = PutPadded(out, value, 2);
    time = true;
  };
  timePart(parts.HasHour, ':', parts.Hour);
  timePart(parts.HasMinute, ':', parts.Minute);
  timePart(parts.HasSecond, ':', parts.Second);
  text.assign(buf, static_cast<size_t>(out - buf));
  // The fraction is appended only after a time part, so a date-only value drops it. Parts with a
  // time give "2024-03-05 10:20:30.123".
  if (!parts.Fraction.empty() && time) (text += '.') += parts.Fraction;
}

std::string DatePartsText(const TDateParts& parts, bool twoDigitYear) {
  std::string text;
  WriteDatePartsText(text, parts, twoDigitYear);
  return text;
}

// Registration must happen before a table structure changes kind, or that change does not reach
// these parsers.
void RegisterDBDateFormatParsers() { RegisterDateFormatParserMaker(NewDBDateFormatParser); }
