/*
 * Answers questions about the sample rows column by column and gathers facts for each column while
 * a source is read. The Is tests pass a column only when it lies within the first row, has some
 * usable text, and every usable text passes a check; the Has tests need one matching text. The two
 * collectors size their vectors on the first value they accept, and callers take the results with
 * TakeLayouts and TakeKinds. Lookups by column give a default layout, nullptr or the empty text
 * when a column lies past what was stored.
 */
#include "engine/SampleRows.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "app/SysUtils.h"
#include "app/TextEncoding.h"

void CapSampleText(std::string& text) {
  if (text.size() <= MaxSampleTextBytes) return;
  // The capped text holds at most MaxSampleTextBytes plus the three bytes of the ellipsis.
  const std::string_view kept(text.data(), MaxSampleTextBytes);
  text.resize(kept.size() - Utf8CutTailLength(kept));
  text += "\xE2\x80\xA6";  // an ellipsis
  text.shrink_to_fit();
}

bool SampleColumnExists(const TSampleRows& rows, int column) {
  // Only the first row's size counts, so the extra cells of a longer later row lie outside every
  // test.
  return !rows.empty() && column >= 0 && column < static_cast<int>(rows.front().size());
}

const std::string& SampleText(const TSampleRow& row, int column) {
  // A static empty string lets a short row's missing cell be returned by reference without a
  // dangling temporary.
  static const std::string empty;
  return column >= 0 && column < static_cast<int>(row.size()) ? row[static_cast<size_t>(column)] : empty;
}

// The whole text is compared, so n/a is skipped but " N/A" with a blank counts as usable.
bool IsUsableSampleText(const std::string& text) { return !text.empty() && UpperCase(text) != "N/A"; }

TDateLayout SampleDateLayout(const TSampleRows& rows, int column) {
  return column >= 0 && static_cast<size_t>(column) < rows.DateLayouts.size()
             ? rows.DateLayouts[static_cast<size_t>(column)]
             : TDateLayout();
}

void TSampleDateLayoutCollector::Add(int column, int columnCount, const TDateLayout& value) {
  // A value of Unknown order counts only when it is a time alone; columns outside 0 to
  // columnCount-1 are ignored.
  if ((value.Order == TDateOrder::Unknown && !value.TimeAlone) || column < 0 || column >= columnCount) return;
  // Sized on the first known layout: most sources know none, and a sheet
  // may have a million columns.
  if (FLayouts.empty()) {
    FLayouts.resize(static_cast<size_t>(columnCount));
    FStates.resize(static_cast<size_t>(columnCount), TState::None);
  }
  const auto c = static_cast<size_t>(column);
  TDateLayout& layout = FLayouts[c];
  // None takes the first layout. Agreed keeps the order and keeps HasTime only while every value
  // has it, so DMY with a time followed by DMY without one gives DMY without. A different order or
  // TimeAlone turns the column into Differ for good.
  switch (FStates[c]) {
    case TState::None:
      layout = value;
      FStates[c] = TState::Agreed;
      break;
    case TState::Agreed:
      if (layout.Order != value.Order || layout.TimeAlone != value.TimeAlone) {
        layout = TDateLayout();
        layout.MixedOrders = true;
        FStates[c] = TState::Differ;
      } else {
        layout.HasTime = layout.HasTime && value.HasTime;
      }
      break;
    case TState::Differ:
      break;
  }
}

std::vector<TDateLayout> TSampleDateLayoutCollector::TakeLayouts() {
  FStates.clear();
  return std::move(FLayouts);
}

const TSampleValueKinds* SampleValueKinds(const TSampleRows& rows, int column) {
  return column >= 0 && static_cast<size_t>(column) < rows.ValueKinds.size()
             ? &rows.ValueKinds[static_cast<size_t>(column)]
             : nullptr;
}

void TSampleValueKindCollector::Add(int column, int columnCount, TValueKind kind, double value) {
  // Empty passes this guard, so it can size FKinds on the first call while setting no flag, which
  // leaves TakeKinds non-empty.
  if (kind == TValueKind::Unknown || column < 0 || column >= columnCount) return;
  if (FKinds.empty()) FKinds.resize(static_cast<size_t>(columnCount));
  TSampleValueKinds& kinds = FKinds[static_cast<size_t>(column)];
  switch (kind) {
    case TValueKind::Text:
      kinds.Texts = true;
      break;
    case TValueKind::Number:
      kinds.Numbers = true;
      // 2147483648 sets NonInt32 only, 2.5 sets both flags, and -2147483648 sets neither.
      if (value != std::trunc(value) || value < std::numeric_limits<int32_t>::min() ||
          value > std::numeric_limits<int32_t>::max())
        kinds.NonInt32 = true;
      // 2^63 itself is beyond: a double holds no integer just below it.
      if (value != std::trunc(value) || value < -9223372036854775808.0 || value >= 9223372036854775808.0)
        kinds.NonInt64 = true;
      break;
    case TValueKind::Date:
      kinds.Dates = true;
      // Days with a fraction carry a time of day: 45000.5 sets Times, and 45000 does not.
      if (value != std::trunc(value)) kinds.Times = true;
      break;
    case TValueKind::Other:
      kinds.Others = true;
      break;
    case TValueKind::Unknown:
    case TValueKind::Empty:
      break;
  }
}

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

namespace {
// The text as IntToStr writes its number: a "-" before digits without a
// leading zero, or "0". Checked in place: the proposal of a table's types
// asks it of every cell.
bool IsCanonicalIntegerText(std::string_view text) {
  const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  // Rejects "", "-", "-0" and "05" but keeps "0", because a zero is allowed only as the whole
  // text.
  if (digits == text.size() || (text[digits] == '0' && (digits == 1 || text.size() > 1))) return false;
  for (size_t i = digits; i < text.size(); ++i)
    if (!IsDigit(text[i])) return false;
  return true;
}
}  // namespace

bool SampleTextIsInteger(std::string_view text) {
  int v = 0;
  // The canonical form is checked first, and whether the value fits in 32 bits is left to
  // TryStrToInt.
  return IsCanonicalIntegerText(text) && TryStrToInt(text, v);
}

bool SampleTextIsInt64(std::string_view text) {
  int64_t v = 0;
  return IsCanonicalIntegerText(text) && TryStrToInt64(text, v);
}

bool SampleTextIsNumber(std::string_view text, const TFormatSettings& fs) {
  double d = 0;
  int64_t v = 0;
  // Only the float read gets the settings; the integer read is tried only when the float read
  // fails.
  return TryStrToFloat(text, d, fs) || TryDecimalStrToInt64(text, v);
}

bool SampleColumnIsInteger(const TSampleRows& rows, int column) {
  return EveryUsableText(rows, column, [](const std::string& s) { return SampleTextIsInteger(s); });
}

bool SampleColumnIsInt64(const TSampleRows& rows, int column) {
  return EveryUsableText(rows, column, [](const std::string& s) { return SampleTextIsInt64(s); });
}

bool SampleColumnIsNumber(const TSampleRows& rows, int column, const TFormatSettings& fs) {
  return EveryUsableText(rows, column, [&fs](const std::string& s) { return SampleTextIsNumber(s, fs); });
}

bool SampleColumnHasLongText(const TSampleRows& rows, int column) {
  if (!SampleColumnExists(rows, column)) return false;
  for (const TSampleRow& row : rows)
    if (Utf8Length(SampleText(row, column)) > 255) return true;
  return false;
}

// The text's digits as a number would keep them: a leading zero before a
// digit is lost, and so is every significant digit past the 15th.
bool SampleTextIsDigitCode(std::string_view s) {
  size_t i = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
  // A zero followed by a digit after an optional sign makes a code: "007" and "-01" are codes,
  // while "0.5" and "0" are not.
  if (i + 1 < s.size() && s[i] == '0' && s[i + 1] >= '0' && s[i + 1] <= '9') return true;
  // Significant digits: from the first non-zero one to the last non-zero one
  // of the mantissa.
  size_t first = std::string_view::npos, last = 0, digits = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    // An exponent ends the mantissa, so digits after e are not counted.
    if (c == 'e' || c == 'E') break;
    if (c < '0' || c > '9') continue;
    if (c != '0') {
      if (first == std::string_view::npos) first = digits;
      last = digits;
    }
    ++digits;
  }
  // 1234567890123456 spans indices 0 to 15, which is 16 significant digits and so a code; 1
  // followed by seventeen zeros has only one.
  return first != std::string_view::npos && last - first + 1 > 15;
}

const std::string* LaterTimeText(const TSampleRows& rows, int column) {
  if (column < 0 || static_cast<size_t>(column) >= rows.LaterTimeTexts.size()) return nullptr;
  const std::string& text = rows.LaterTimeTexts[static_cast<size_t>(column)];
  return text.empty() ? nullptr : &text;
}

const TDayMonthTexts* LaterDayMonthTexts(const TSampleRows& rows, int column) {
  if (column < 0 || static_cast<size_t>(column) >= rows.LaterDayMonthTexts.size()) return nullptr;
  const TDayMonthTexts& texts = rows.LaterDayMonthTexts[static_cast<size_t>(column)];
  return texts.DayFirst.empty() && texts.MonthFirst.empty() ? nullptr : &texts;
}

TDateOrder DayMonthOrderShown(std::string_view text) {
  size_t at = 0;
  // Reads at most `most` digits starting at `at`, returns how many it read, and leaves value at 0
  // when it reads none.
  auto number = [&](size_t most, int& value) {
    const size_t start = at;
    value = 0;
    while (at < text.size() && at - start < most && text[at] >= '0' && text[at] <= '9')
      value = value * 10 + (text[at++] - '0');
    return at - start;
  };
  int first = 0, second = 0, year = 0;
  if (number(2, first) == 0 || at >= text.size() || (text[at] != '/' && text[at] != '-')) return TDateOrder::Unknown;
  const char separator = text[at++];
  if (number(2, second) == 0 || at >= text.size() || text[at++] != separator) return TDateOrder::Unknown;
  const size_t digits = number(4, year);
  // The year takes two or four digits and may be followed only by a blank, as in 03/18/24 10:00.
  if ((digits != 2 && digits != 4) || (at < text.size() && text[at] != ' ')) return TDateOrder::Unknown;
  // 18/03/2024 reads first as 18 and second as 3, so the day stands first; 3/4/2024 stays Unknown
  // because either number could be the month.
  if (first > 12 && first <= 31 && second >= 1 && second <= 12) return TDateOrder::DayMonthYear;
  if (second > 12 && second <= 31 && first >= 1 && first <= 12) return TDateOrder::MonthDayYear;
  return TDateOrder::Unknown;
}

bool SampleColumnHasDigitCodes(const TSampleRows& rows, int column) {
  if (!SampleColumnExists(rows, column)) return false;
  for (const TSampleRow& row : rows) {
    const std::string& text = SampleText(row, column);
    if (IsUsableSampleText(text) && SampleTextIsDigitCode(text)) return true;
  }
  return false;
}
