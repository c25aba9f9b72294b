#include "engine/SampleRows.h"

#include <cstdint>

#include "app/SysUtils.h"

bool SampleColumnExists(const TSampleRows& rows, int column) {
  return !rows.empty() && column >= 0 && column < static_cast<int>(rows.front().size());
}

const std::string& SampleText(const TSampleRow& row, int column) {
  static const std::string empty;
  return column >= 0 && column < static_cast<int>(row.size()) ? row[static_cast<size_t>(column)] : empty;
}

bool IsUsableSampleText(const std::string& text) { return !text.empty() && UpperCase(text) != "N/A"; }

namespace {
// Runs the test over the column's usable texts; false when nothing is left
// or a text fails.
template <typename Test>
bool EveryUsableText(const TSampleRows& rows, int column, Test test) {
  if (!SampleColumnExists(rows, column)) return false;
  bool any = false;
  for (const TSampleRow& row : rows) {
    const std::string& text = SampleText(row, column);
    if (!IsUsableSampleText(text)) continue;
    if (!test(text)) return false;
    any = true;
  }
  return any;
}

// "." as the decimal point whatever the settings, and no blanks around (the
// number reader itself would trim them).
bool IsDotDecimal(const std::string& s) {
  double value = 0;
  return Trim(s).size() == s.size() && TryStrToFloat(s, value, TFormatSettings::Iso());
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
    return TryStrToFloat(s, d, fs) || TryDecimalStrToInt64(s, v);
  });
}

bool SampleColumnHasLongText(const TSampleRows& rows, int column) {
  if (!SampleColumnExists(rows, column)) return false;
  for (const TSampleRow& row : rows)
    if (Utf8Length(SampleText(row, column)) > 255) return true;
  return false;
}
