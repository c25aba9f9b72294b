#pragma once
// What a source knows of the dates behind a column's texts beyond the texts
// themselves: a spreadsheet's date cell holds a day number and shows it
// through its number format, which says where the day, the month and the
// year stand. A text that only looks like a date ("05/03/2024" typed as
// text, a CSV field) carries no such knowledge.
#include <cstdint>

// The order of the day, the month and the year in a date text.
enum class TDateOrder : uint8_t { Unknown, DayMonthYear, MonthDayYear, YearMonthDay };

struct TDateLayout {
  TDateOrder Order = TDateOrder::Unknown;
  bool HasTime = false;  // a time of day follows the date
  // Of a column's samples: date cells whose orders differ, or date cells
  // and time cells (Order is then Unknown).
  bool MixedOrders = false;
  // A time cell: a time of day or an elapsed time, without a date (Order
  // Unknown); of a column's samples, all of them are.
  bool TimeAlone = false;
  bool operator==(const TDateLayout&) const = default;
};
