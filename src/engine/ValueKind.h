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

// What a number text shows of the mark of its decimals: "2,5", "1.234,56",
// "12,50 €" and "0.075" show theirs; "1.234" and "1,250" (one "." or ","
// followed by exactly three digits) read two ways, as a decimal mark or a
// thousands separator; "12" and a text that is no number show nothing.
struct TDecimalMarkShown {
  enum TKind : uint8_t { None, Shows, TwoWays } Kind = None;
  char Mark = 0;  // Shows: the decimal mark; TwoWays: the text's one separator
};
