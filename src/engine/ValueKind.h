#pragma once
// What a source knows of a value beyond its text: a workbook's cell holds a
// number, a date or a text whatever its format shows ("1,234.57" is a
// number cell, "05/03/2024" typed as text is a text cell). A source of texts
// (CSV, HTML, wiki) knows nothing of the kind: its texts are all it has.
#include <cstdint>

enum class TValueKind : uint8_t {
  Unknown,  // the source holds texts only
  Empty,    // no value (an empty cell, an error, a formula without a result)
  Text,     // a text (a boolean too: it loads as its text)
  Number,
  Date,   // a date, with or without a time of day
  Other,  // a value of no kind above (a time of day alone, a date beyond 9999)
};

// How a number's own format shows it, where the source knows (a workbook's
// number cell): its plain digits (the general format, or whole numbers
// without grouping), dressed (decimals, grouping, a percentage, an
// exponent, a currency), or padded to a width by leading zeros ("00000"
// shows 1234 as 01234): a code, whose zeros a number would lose.
enum class TNumberShow : uint8_t { Unknown, Plain, Dressed, ZeroPadded };
