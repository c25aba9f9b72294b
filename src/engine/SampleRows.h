#pragma once
// Sample rows: a few source rows (the source options collect at most ten),
// each the row's cell texts in source column order; the column count of the
// samples is the number of texts in the first row. Detection of date formats
// and the column tests below read them.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/FormatSettings.h"
#include "engine/DateLayout.h"
#include "engine/ValueKind.h"

using TSampleRow = std::vector<std::string>;

// Date texts whose day and month tell which stands first: the first that
// shows its day first and the first that shows its month first (empty: none).
struct TDayMonthTexts {
  std::string DayFirst, MonthFirst;
  bool operator==(const TDayMonthTexts&) const = default;
};

// The kinds of the values a source column's samples hold, where the source
// knows them (a workbook's cells): which kinds met, and of the numbers
// whether each is a whole number of 32 or 64 bits.
struct TSampleValueKinds {
  bool Texts = false;
  bool Numbers = false;
  bool Dates = false;
  bool Times = false;   // a date with a time of day
  bool Others = false;  // a value of no kind the proposal of a type reads (a time alone)
  bool NonInt32 = false;  // a number that is no whole number of 32 bits
  bool NonInt64 = false;  // the same of 64 bits
  bool operator==(const TSampleValueKinds&) const = default;
};

// The rows, and for each source column the layout of the dates behind its
// texts where the source knows it (the date cells of a spreadsheet). Most
// sources know none: DateLayouts is then empty.
class TSampleRows : public std::vector<TSampleRow> {
public:
  using std::vector<TSampleRow>::vector;
  TSampleRows() = default;
  // Rows of a source that knows no layout.
  TSampleRows(std::vector<TSampleRow> rows) : std::vector<TSampleRow>(std::move(rows)) {}  // NOLINT: implicit

  std::vector<TDateLayout> DateLayouts;  // by source column; may be shorter than a row
  // By source column, where the source knows the kinds of its values; empty
  // for a source of texts (CSV, HTML, wiki, a database's rows as texts).
  std::vector<TSampleValueKinds> ValueKinds;
  // By source column, where a read of every row found it: the first text
  // with a time of day of a column whose samples show none. The column's
  // date format is detected from it, so that it reads the time too.
  std::vector<std::string> LaterTimeTexts;
  // By source column, where a read of every row found them: the first date
  // text that puts its day first past doubt ("18/03/2024") and the first
  // that puts its month first ("03/18/2024"). The order of the column's day
  // and month is settled by them as by the samples' own.
  std::vector<TDayMonthTexts> LaterDayMonthTexts;
};

// The column's text with a time of day from past the samples; nullptr
// where there is none.
const std::string* LaterTimeText(const TSampleRows& rows, int column);

// The column's date texts from past the samples that tell its day and month
// apart; nullptr where a read of every row found none.
const TDayMonthTexts* LaterDayMonthTexts(const TSampleRows& rows, int column);

// Which of day and month a date text of two numbers before its year puts
// first ("18/03/2024": the day, "03/18/2024": the month, separated by "/" or
// "-"); Unknown where both could be either, or the text is no such date.
TDateOrder DayMonthOrderShown(std::string_view text);

// The kinds the source knows of a column of the samples; nullptr where it
// knows none.
const TSampleValueKinds* SampleValueKinds(const TSampleRows& rows, int column);

// Gathers the kinds of the sample values by column. value: the number, or
// the date (days, the time of day its fraction), of a Number or Date value.
class TSampleValueKindCollector {
public:
  void Add(int column, int columnCount, TValueKind kind, double value);
  // The columns' kinds; empty when the source knew none.
  std::vector<TSampleValueKinds> TakeKinds() { return std::move(FKinds); }

private:
  std::vector<TSampleValueKinds> FKinds;
};

// The date layout the source knows for a column of the samples; Unknown
// order when it knows none.
TDateLayout SampleDateLayout(const TSampleRows& rows, int column);

// Gathers the layouts of the sample values into each column's: the order
// all its values of a known layout agree on (none where two differ), with a
// time when every one of them has one. Values of no known layout (a text
// cell, an empty one) do not count.
class TSampleDateLayoutCollector {
public:
  void Add(int column, int columnCount, const TDateLayout& value);
  // The columns' layouts; empty when no value had a known one.
  std::vector<TDateLayout> TakeLayouts();

private:
  enum class TState : uint8_t { None, Agreed, Differ };
  std::vector<TDateLayout> FLayouts;
  std::vector<TState> FStates;
};

// A sample keeps at most this many bytes of a cell's text: the column tests
// and a view of the samples need no more, and a sheet of huge texts is not
// held again whole by its samples.
constexpr size_t MaxSampleTextBytes = size_t(64) << 10;
// Cuts a longer text to its first whole characters within the limit and an
// ellipsis, which no number or date has: the tests below answer for it as
// for the whole text. Other texts stay as they are.
void CapSampleText(std::string& text);

// Whether the column lies within the first row (false when there are no rows).
bool SampleColumnExists(const TSampleRows& rows, int column);
// The row's text in the column; a row shorter than the first has the empty text there.
const std::string& SampleText(const TSampleRow& row, int column);
// Whether a text counts for a column test: neither empty nor "N/A" (any case).
bool IsUsableSampleText(const std::string& text);

// The tests of one text the column tests below make of each usable text.
// A 32-bit integer written the canonical way ("+5", "05", " 5" are not).
bool SampleTextIsInteger(std::string_view text);
// The same with a 64-bit integer.
bool SampleTextIsInt64(std::string_view text);
// A number under the settings' decimal separator, or a 64-bit integer.
bool SampleTextIsNumber(std::string_view text, const TFormatSettings& fs = DefaultFormatSettings());
// A code written with digits that a number would change: a leading zero
// before a digit ("01968", "-007"), or more than 15 significant digits.
bool SampleTextIsDigitCode(std::string_view text);

// Column tests. Each answers false when there are no rows or the column lies
// beyond the first row's last column. Texts that are empty or "N/A" (any
// case) are skipped, and a column of nothing but skipped texts is false.
// Every text is a decimal number with "." as the decimal point (optional
// exponent, no blanks around) that a double holds.
bool SampleColumnIsFloat(const TSampleRows& rows, int column);
// Every text is a 32-bit integer written the canonical way ("+5", "05", " 5" are not).
bool SampleColumnIsInteger(const TSampleRows& rows, int column);
// The same with 64-bit integers.
bool SampleColumnIsInt64(const TSampleRows& rows, int column);
// Every text is a number under the settings' decimal separator, or a 64-bit integer.
bool SampleColumnIsNumber(const TSampleRows& rows, int column,
                          const TFormatSettings& fs = DefaultFormatSettings());
// Some text is a code written with digits that a number would change: a
// leading zero before a digit ("01968", "-007"), or more than 15
// significant digits (a double keeps 15).
bool SampleColumnHasDigitCodes(const TSampleRows& rows, int column);
// Some text (nothing skipped) is longer than 255 characters.
bool SampleColumnHasLongText(const TSampleRows& rows, int column);
