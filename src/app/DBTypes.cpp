/*
 * Maps database-kind texts between abbreviation, short and display forms through small exact or
 * substring tables. It also classifies field types, recognizes texts that stand for an empty or
 * null value, derives SQL parameter names from column names, and masks passwords in connection
 * texts. The kind helpers are chained: ExpandDBTypeAbbreviation first, then NormalizeDBTypeCase,
 * as TDBConvertApp does.
 */
#include "DBTypes.h"

#include <algorithm>
#include <utility>

#include "SysUtils.h"

namespace {
using TNamePair = std::pair<std::string_view, std::string_view>;

// Linear search in which the first exact, case-sensitive match wins. An unmatched text comes back
// as a copy.
template <size_t N>
std::string MapExact(std::string_view text, const TNamePair (&map)[N]) {
  for (const auto& [from, to] : map)
    if (text == from) return std::string(to);
  return std::string(text);
}

bool IsAsciiSafeNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
}  // namespace

std::string ExpandDBTypeAbbreviation(std::string_view code) {
  static constexpr TNamePair map[] = {
      {"My", DBTypeShortMysql}, {"Ora", DBTypeOracle}, {"PG", DBTypeShortPostgres},
      {"Sql", DBTypeShortMsSql}, {"Mdb", DBTypeAccess}};
  return MapExact(code, map);
}

std::string NormalizeDBTypeCase(std::string_view kind) {
  static constexpr TNamePair map[] = {{DBTypeShortMsSql, DBTypeSqlServer},
                                      {DBTypeShortMysql, DBTypeMySQL},
                                      {DBTypeShortPostgres, DBTypePostgreSQL},
                                      {DBTypeShortSqlite, DBTypeSQLite},
                                      {DBTypeShortDbf, DBTypeDBF}};
  return MapExact(kind, map);
}

std::string NormalizeDBTypeName(std::string_view text) {
  static constexpr TNamePair map[] = {{"postgres", DBTypeShortPostgres},
                                      {"sql server", DBTypeShortMsSql},
                                      {"mysql", DBTypeShortMysql},
                                      {"sqlite", DBTypeShortSqlite},
                                      {"dbf", DBTypeDBF}};
  // Table order decides between several hits: a text holding both "postgres" and "mysql" maps to
  // "Postgres". "dbf" maps straight to the display form "DBF", not the short one.
  for (const auto& [part, kind] : map)
    if (ContainsText(text, part)) return std::string(kind);
  return std::string(text);
}

bool IsBlobFieldType(TFieldType t) { return t == ftVarBytes || t == ftBlob || t == ftGraphic || t == ftOraBlob; }

bool IsMemoFieldType(TFieldType t) { return t == ftMemo || t == ftFmtMemo || t == ftOraClob || t == ftWideMemo; }

bool IsLobFieldType(TFieldType t) { return IsBlobFieldType(t) || IsMemoFieldType(t); }

bool IsDateTimeFieldType(TFieldType t) { return IsPlainDateTimeFieldType(t) || t == ftTimeStamp; }

bool IsPlainDateTimeFieldType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime; }

bool IsNumericFieldType(TFieldType t) {
  switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
    case ftLargeint:
      return true;
    default:
      return false;
  }
}

bool IsStringFieldType(TFieldType t) { return t == ftString || t == ftFixedChar || t == ftWideString; }

bool IsVarcharWithLength(std::string_view columnType) {
  return columnType.find("varchar") != std::string_view::npos && columnType.find('(') != std::string_view::npos &&
         columnType.find(')') != std::string_view::npos;
}

bool IsNullText(std::string_view value) { return value == "null" || value == "(null)"; }

bool IsNullWord(std::string_view value) {
  return (value.size() == 4 && SameText(value, "null")) || (value.size() == 6 && SameText(value, "(null)"));
}

bool IsEmptyNumberText(std::string_view value) {
  return value.empty() || value == "-" || value == "--" || SameText(value, "N/A") || SameText(value, "NA") ||
         IsNullWord(value);
}

bool IsNoBooleanText(std::string_view value) { return value.empty() || SameText(value, "N/A") || IsNullWord(value); }

bool IsEmptyDateText(std::string_view value) { return IsEmptyNumberText(value); }

bool IsNoDateText(std::string_view text) {
  // Compared exactly, so "1900-1-1" or "1900-01-01 00:00:00.000" are real dates here.
  static constexpr std::string_view noDates[] = {"",
                                                 "-",
                                                 "--",
                                                 "1899-12-31",
                                                 "1899-12-31 00:00:00",
                                                 "1900-01-01",
                                                 "1900-01-01 00:00:00",
                                                 "0000-00-00 00:00:00.0",
                                                 "00-00-0000",
                                                 "0/0/0 0:0:0.0"};
  for (std::string_view t : noDates)
    if (text == t) return true;
  return SameText(text, "N/A") || IsNullWord(text);
}

std::string MakeParamName(std::string_view columnName) {
  std::string name;
  name.reserve(columnName.size());
  for (char c : columnName) {
    // Line breaks vanish and everything from the first '/' on is dropped ("a/b" gives "p_a_0").
    // Bytes of 0x80 and above are kept, so UTF-8 letters stay whole.
    if (c == '\n' || c == '\r') continue;
    if (c == '/') break;
    name += (static_cast<unsigned char>(c) >= 0x80 || IsAsciiSafeNameChar(c)) ? c : '_';
  }
  std::string param = "p_" + name;
  // The cut applies to "p_" plus the name, so with "_0" added the result stays within 30
  // characters. Example: a 40-letter ASCII name keeps 26 of its letters.
  param.resize(Utf8PrefixBytes(param, 28));
  return param + "_0";
}

std::string MaskConnectionPasswords(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // An attribute starts the text or follows a ";" (blanks before its name allowed).
    size_t name = i;
    while (name < text.size() && (text[name] == ' ' || text[name] == '\t')) ++name;
    size_t eq = text.find('=', name);
    size_t semi = text.find(';', name);
    // A segment without an '=' before its ';', or with no '=' at all, is copied unchanged up to
    // and including that ';'.
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      size_t end = semi == std::string_view::npos ? text.size() : semi + 1;
      out.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    // Only the trimmed key decides masking, so " pwd =x" is masked as well.
    std::string key = Trim(text.substr(name, eq - name));
    out.append(text.substr(i, eq + 1 - i));
    // The value: braced (a "}}" inside stands for "}"), or up to the next ";".
    size_t v = eq + 1;
    size_t end = v;
    while (end < text.size() && text[end] == ' ') ++end;
    // A braced value may hold ';'. The scan first skips to the closing '}', where "}}" counts as
    // an escaped brace, and only then looks for the ';' that ends the attribute. An unclosed brace
    // runs to the end of the text.
    if (end < text.size() && text[end] == '{') {
      ++end;
      while (end < text.size()) {
        if (text[end] == '}') {
          if (end + 1 < text.size() && text[end + 1] == '}') {
            end += 2;
            continue;
          }
          ++end;
          break;
        }
        ++end;
      }
    }
    // The ';' that ends the value is not consumed here. The next round copies it as a segment
    // without '='.
    end = std::min(text.size(), text.find(';', end));
    // The mask replaces the whole value, braces and blanks included. Trace: "UID=a;PWD={x;y};"
    // copies "UID=a", then ";", then "PWD=***", then ";", giving "UID=a;PWD=***;".
    if (SameText(key, "PWD") || SameText(key, "Password")) out.append("***");
    else out.append(text.substr(v, end - v));
    i = end;
  }
  return out;
}

std::string ConnectionDisplayText(std::string_view user, std::string_view server, int port, std::string_view database) {
  std::string text;
  if (!user.empty()) text.append(user).append("@");
  if (!server.empty()) text.append(MaskConnectionPasswords(server)).append(":");
  if (port > 0) text.append(std::to_string(port)).append(":");
  text.append(MaskConnectionPasswords(database));
  // Only one ':' is removed, the one left when the database is empty: "sa@host:1433:" becomes
  // "sa@host:1433".
  if (!text.empty() && text.back() == ':') text.pop_back();
  return text;
}
