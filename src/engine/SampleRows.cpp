#include "engine/SampleRows.h"

#include <cctype>
#include <cstdint>

#include "app/SysUtils.h"

namespace {
// Runs the test over the column's usable texts: empty and "N/A" texts are
// skipped; false when nothing is left or a text fails.
template <typename Test>
bool EveryUsableText(const TSampleRows& rows, int column, Test test) {
  if (rows.empty() || column < 0 || column >= static_cast<int>(rows.front().size())) return false;
  bool any = false;
  for (const TSampleRow& row : rows) {
    if (column >= static_cast<int>(row.size())) continue;
    const std::string& text = row[static_cast<size_t>(column)];
    if (text.empty() || UpperCase(text) == "N/A") continue;
    if (!test(text)) return false;
    any = true;
  }
  return any;
}

// [sign] digits [. digits] [e|E [sign] digits], at least one digit in the mantissa.
bool IsDotDecimal(const std::string& s) {
  size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == n;
}
}  // namespace

bool SampleColumnIsFloat(const TSampleRows& rows, int column) { return EveryUsableText(rows, column, IsDotDecimal); }

bool SampleColumnIsInteger(const TSampleRows& rows, int column) {
  return EveryUsableText(rows, column, [](const std::string& s) {
    int v = 0;
    return TryStrToInt(s, v) && IntToStr(v) == s;
  });
}

bool SampleColumnIsInt64(const TSampleRows& rows, int column) {
  return EveryUsableText(rows, column, [](const std::string& s) {
    int64_t v = 0;
    return TryStrToInt64(s, v) && IntToStr(v) == s;
  });
}

bool SampleColumnIsNumber(const TSampleRows& rows, int column, const TFormatSettings& fs) {
  return EveryUsableText(rows, column, [&fs](const std::string& s) {
    double d = 0;
    int64_t v = 0;
    return TryStrToFloat(s, d, fs) || TryStrToInt64(s, v);
  });
}

bool SampleColumnHasLongText(const TSampleRows& rows, int column) {
  if (rows.empty() || column < 0 || column >= static_cast<int>(rows.front().size())) return false;
  for (const TSampleRow& row : rows)
    if (column < static_cast<int>(row.size()) && Utf8Length(row[static_cast<size_t>(column)]) > 255) return true;
  return false;
}
