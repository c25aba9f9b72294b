#include "engine/ColumnProfile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/DBTypes.h"
#include "app/SysUtils.h"
#include "engine/DataReader.h"

namespace {
// A time of day written in the text: a digit, ":" and two digits ("13:45").
bool HasTimeOfDay(std::string_view text) {
  for (size_t at = text.find(':'); at != std::string_view::npos; at = text.find(':', at + 1))
    if (at > 0 && at + 2 < text.size() && IsDigit(text[at - 1]) && IsDigit(text[at + 1]) && IsDigit(text[at + 2]))
      return true;
  return false;
}

bool HasDigit(std::string_view text) {
  for (char c : text)
    if (IsDigit(c)) return true;
  return false;
}

// A text that counts as a value: the first is kept with its row. digit:
// whether it holds a digit.
void AddText(TColumnProfile& column, std::string_view text, int64_t row, bool digit) {
  if (++column.Texts == 1) {
    column.FirstText.assign(text);
    CapSampleText(column.FirstText);
    column.FirstTextRow = row;
  }
  if (!column.LongText && text.size() > 255 && Utf8Length(text) > 255) column.LongText = true;
  if (!digit) return;
  if (!column.DigitCodes && SampleTextIsDigitCode(text)) column.DigitCodes = true;
  column.MixedCodes = true;
  // A date whose day or month is above 12 tells the order of the column's
  // dates where its first rows leave it open ("02/06/2024").
  TDayMonthTexts& told = column.DayMonthTexts;
  if ((told.DayFirst.empty() || told.MonthFirst.empty()) && IsDigit(text[0])) {
    const TDateOrder order = DayMonthOrderShown(text);
    std::string& first = order == TDateOrder::DayMonthYear ? told.DayFirst : told.MonthFirst;
    if (order != TDateOrder::Unknown && first.empty()) {
      first.assign(text);
      CapSampleText(first);
    }
  }
}

void AddNumber(TColumnProfile& column, double value, TNumberShow show) {
  ++column.Numbers;
  if (value != std::trunc(value) || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max())
    column.NonInt32 = true;
  // 2^63 itself is beyond: a double holds no integer just below it.
  if (value != std::trunc(value) || value < -9223372036854775808.0 || value >= 9223372036854775808.0)
    column.NonInt64 = true;
  if (show == TNumberShow::Dressed) column.Dressed = true;
  if (show == TNumberShow::ZeroPadded) ++column.PaddedNumbers;
}

// Reads a text as the load reads it into a numeric field, into the column's
// marks and kinds of numbers; false for a text that shows no number, and
// for a yes/no word, which the load reads as 1 or 0 but a text field keeps.
// digit: whether the text holds a digit.
bool ReadNumberText(TColumnProfile& column, std::string_view text, const TNumberTextReader& numbers,
                    std::string& number, bool digit) {
  // Most number texts are told by their shape: a sign at most and digits
  // with one mark at most.
  TDecimalMarkShown shown;
  const bool plain = DecimalMarkShownByPlainShape(text, shown);
  // A text without a digit shows no number, and no decimal mark.
  if (!digit) return false;
  if (plain) {
    // Its one mark, where it is not of two ways, marks decimals.
    number.assign(text.substr(text[0] == '+' ? 1 : 0));
    if (shown.Kind == TDecimalMarkShown::Shows) std::replace(number.begin(), number.end(), ',', '.');
  } else {
    // A text that shows no number shows no decimal mark either.
    if (!numbers.ReadNumber(text, number, '.')) return false;
    shown = numbers.ShownDecimalMark(text);
  }
  if (shown.Kind == TDecimalMarkShown::Shows) (shown.Mark == '.' ? column.ShowsPoint : column.ShowsComma) = true;
  // Read two ways: the column's mark settles it once every text is in.
  if (shown.Kind == TDecimalMarkShown::TwoWays) {
    ++(shown.Mark == '.' ? column.TwoWayPoints : column.TwoWayCommas);
    return true;
  }
  // A number written with decimals, an exponent or as a percentage is one
  // of a column of fractions, as a number cell shown so is.
  if (number.find_first_of(".eE") != std::string::npos) {
    column.NonInt32 = column.NonInt64 = true;
    return true;
  }
  int small = 0;
  int64_t big = 0;
  if (!column.NonInt32 && !TryStrToInt(number, small)) column.NonInt32 = true;
  if (!column.NonInt64 && !TryStrToInt64(number, big)) column.NonInt64 = true;
  return true;
}

// A workbook's text cell: an NA text counts as empty; one the load reads as
// a number counts among the column's number cells.
void AddKnownText(TColumnProfile& column, std::string_view text, int64_t row, const TNumberTextReader& numbers,
                  std::string& number) {
  if (IsNoNumberText(text)) {
    ++column.NaTexts;
    return;
  }
  const bool digit = HasDigit(text);
  if (ReadNumberText(column, text, numbers, number, digit)) {
    ++column.NumberTexts;
    if (!column.DigitCodes && SampleTextIsDigitCode(text)) column.DigitCodes = true;
    return;
  }
  AddText(column, text, row, digit);
}
}  // namespace

bool IsNoNumberText(std::string_view text) { return IsNullText(text) || IsEmptyNumberText(TrimView(text)); }

void AddProfileText(TColumnProfile& column, std::string_view text, int64_t row, const TNumberTextReader& numbers,
                    std::string& number) {
  if (text.empty()) return;
  if (IsNoNumberText(text)) {
    ++column.NaTexts;
    return;
  }
  const bool digit = HasDigit(text);
  if (ReadNumberText(column, text, numbers, number, digit)) {
    ++column.Numbers;
    if (!column.DigitCodes && SampleTextIsDigitCode(text)) column.DigitCodes = true;
    return;
  }
  AddText(column, text, row, digit);
  if (digit && !column.Times && HasTimeOfDay(text)) {
    column.Times = true;
    column.FirstTimeText.assign(text);
    CapSampleText(column.FirstTimeText);
  }
}

void SettleTwoWayTexts(TColumnProfile& column, const TNumberTextReader& numbers) {
  if (column.TwoWayPoints + column.TwoWayCommas == 0) return;
  const char mark = column.ShowsPoint != column.ShowsComma ? (column.ShowsPoint ? '.' : ',') : numbers.TwoWayMark();
  // Read as thousands they are whole numbers below a million.
  if ((mark == '.' ? column.TwoWayPoints : column.TwoWayCommas) > 0) column.NonInt32 = column.NonInt64 = true;
}

bool ReadSourceProfile(TDataReader& reader, int columnCount, const TNumberTextReader& numbers,
                       TSourceProfile& profile, const TProfileProgress& progress) {
  profile = TSourceProfile();
  profile.Columns.resize(static_cast<size_t>(std::max(columnCount, 0)));
  const int64_t total = reader.GetRowCount();
  std::string text, number;
  while (reader.HasNext()) {
    if (progress && profile.Rows > 0 && profile.Rows % ProfileProgressRows == 0 && !progress(profile.Rows, total))
      return false;
    reader.Next();
    ++profile.Rows;
    const int64_t row = reader.SourceRowNumber();
    for (int c = 0; c < columnCount; ++c) {
      TColumnProfile& column = profile.Columns[static_cast<size_t>(c)];
      double value = 0;
      switch (reader.GetValueKind(c)) {
        case TValueKind::Unknown:
          AddProfileText(column, reader.FilteredValueView(c, text), row, numbers, number);
          break;
        case TValueKind::Empty:
          break;
        case TValueKind::Text:
          profile.KnowsKinds = true;
          AddKnownText(column, reader.FilteredValueView(c, text), row, numbers, number);
          break;
        case TValueKind::Number:
          profile.KnowsKinds = true;
          if (reader.GetValueNumber(c, value)) AddNumber(column, value, reader.GetValueNumberShow(c));
          break;
        case TValueKind::Date:
          profile.KnowsKinds = true;
          ++column.Dates;
          if (reader.GetValueDateTime(c, value) && value != std::trunc(value)) column.Times = true;
          break;
        case TValueKind::Other:
          profile.KnowsKinds = true;
          column.Others = true;
          break;
      }
    }
  }
  for (TColumnProfile& column : profile.Columns) SettleTwoWayTexts(column, numbers);
  if (progress) progress(profile.Rows, total);
  return true;
}

TSourceProfile ProfileOfSamples(const TSampleRows& rows, const TNumberTextReader& numbers) {
  TSourceProfile profile;
  const int count = rows.empty() ? 0 : static_cast<int>(rows.front().size());
  profile.Columns.resize(static_cast<size_t>(count));
  profile.Rows = static_cast<int64_t>(rows.size());
  profile.KnowsKinds = !rows.ValueKinds.empty();
  for (int c = 0; c < count; ++c) {
    TColumnProfile& column = profile.Columns[static_cast<size_t>(c)];
    column.LongText = SampleColumnHasLongText(rows, c);
    const TSampleValueKinds* kinds = SampleValueKinds(rows, c);
    if (!kinds) {
      std::string number;
      for (const TSampleRow& row : rows) AddProfileText(column, SampleText(row, c), 0, numbers, number);
      SettleTwoWayTexts(column, numbers);
      continue;
    }
    // Each kind met counts once: a number and a text are a mix.
    column.Numbers = kinds->Numbers ? 1 : 0;
    column.Dates = kinds->Dates ? 1 : 0;
    column.Texts = kinds->Texts ? 1 : 0;
    column.Times = kinds->Times;
    column.Others = kinds->Others;
    column.NonInt32 = kinds->NonInt32;
    column.NonInt64 = kinds->NonInt64;
    // A whole number shown with decimals, a percentage or grouped.
    column.Dressed = !SampleColumnIsInt64(rows, c);
  }
  return profile;
}
