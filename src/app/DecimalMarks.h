#pragma once
// What a number text shows of the mark of its decimals: a column of texts
// whose values show one reads its texts of two ways ("1.234") by it.
#include <cstddef>
#include <cstdint>
#include <string_view>

// What a number text shows of the mark of its decimals: "2,5", "1.234,56",
// "12,50 €" and "0.075" show theirs; "1.234" and "1,250" (one "." or ","
// followed by exactly three digits) read two ways, as a decimal mark or a
// thousands separator; "12" and a text that is no number show nothing.
struct TDecimalMarkShown {
  enum TKind : uint8_t { None, Shows, TwoWays } Kind = None;
  char Mark = 0;  // Shows: the decimal mark; TwoWays: the text's one separator
};

// What the text shows, told by its shape alone (as the number parser reads
// it) where it is a "-" or "+" at most and digits with "." and "," between
// them ("2,5", "-1.234", "1.234,56", "1,000,000", "1.2.3"), or holds no "."
// or "," at all (it shows nothing): true. False for any other text that
// holds one ("1.234 €", " 2,5", "1.5e3"), which only the parser can tell.
bool DecimalMarkShownByShape(std::string_view text, TDecimalMarkShown& shown);

// The same as bits, which or-ed over the texts of a column tell what its
// values show.
enum TDecimalMarkBit : uint8_t {
  dmShowsPoint = 1,  // a text shows "." as its decimal mark
  dmShowsComma = 2,  // a text shows ","
  dmTwoWays = 4,     // a text reads two ways
  dmUnplain = 8,     // a text holds "." or "," in a shape only the parser tells
  // Not of the marks: the text is a "-" or "+" at most and digits with one
  // "." or "," at most ("12", "-2,5", "-").
  dmPlainNumber = 16,
};

// DecimalMarkShownByShape of a text of the plainest shape, a "-" or "+" at
// most and digits with one "." or "," at most (as most number texts are);
// false for any other text. Told at once, for the loops over every cell.
inline bool DecimalMarkShownByPlainShape(std::string_view text, TDecimalMarkShown& shown) {
  const char* p = text.data();
  const char* const end = p + text.size();
  if (p != end && (*p == '-' || *p == '+')) ++p;
  const char* const whole = p;
  while (p != end && static_cast<unsigned char>(*p - '0') < 10) ++p;
  if (p == end) {
    shown = {};
    return true;
  }
  const char mark = *p;
  if (mark != '.' && mark != ',') return false;
  const char* const point = p++;
  while (p != end && static_cast<unsigned char>(*p - '0') < 10) ++p;
  if (p != end) return false;
  const auto before = static_cast<size_t>(point - whole), after = static_cast<size_t>(end - point - 1);
  if (before + after == 0) {
    shown = {};
  } else {
    // A thousands separator only where three digits follow it, after one
    // to three digits other than a lone 0.
    const bool twoWays = after == 3 && before - 1 < 3 && !(before == 1 && *whole == '0');
    shown = {twoWays ? TDecimalMarkShown::TwoWays : TDecimalMarkShown::Shows, mark};
  }
  return true;
}

// DecimalMarkBits of a text of any other shape than the plainest.
uint8_t DecimalMarkBitsOfOtherShape(std::string_view text);

// What the text shows as bits (TDecimalMarkBit).
inline uint8_t DecimalMarkBits(std::string_view text) {
  TDecimalMarkShown shown;
  if (!DecimalMarkShownByPlainShape(text, shown)) return DecimalMarkBitsOfOtherShape(text);
  const int mark = shown.Kind == TDecimalMarkShown::TwoWays ? dmTwoWays
                   : shown.Kind == TDecimalMarkShown::None  ? 0
                   : shown.Mark == '.'                      ? dmShowsPoint
                                                            : dmShowsComma;
  return static_cast<uint8_t>(dmPlainNumber | mark);
}
