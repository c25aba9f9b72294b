#include "app/DecimalMarks.h"

namespace {
bool HoldsMark(const char* p, const char* end) {
  for (; p != end; ++p)
    if (*p == '.' || *p == ',') return true;
  return false;
}

// DecimalMarkShownByShape of a text that is not of the plainest shape.
bool ShownByOtherShape(std::string_view text, TDecimalMarkShown& shown) {
  shown = {};
  const char* p = text.data();
  const char* const end = p + text.size();
  if (p != end && (*p == '-' || *p == '+')) ++p;
  // Runs of digits between the marks, as many as the parser takes.
  constexpr int MaxGroups = 32;
  size_t length[MaxGroups];
  char separator[MaxGroups];
  int groups = 0;
  size_t digits = 0;
  const char* first = p;
  for (;;) {
    const char* q = p;
    while (q != end && static_cast<unsigned char>(*q - '0') < 10) ++q;
    length[groups] = static_cast<size_t>(q - p);
    digits += length[groups];
    ++groups;
    if (q == end) break;
    // Any other character: the parser reads the text, unless nothing in it
    // can show a mark.
    if (*q != '.' && *q != ',') return groups == 1 && !HoldsMark(q, end);
    if (groups == MaxGroups) return false;
    separator[groups - 1] = *q;
    p = q + 1;
  }
  const int separators = groups - 1;
  if (separators == 0 || digits == 0) return true;

  int dots = 0;
  for (int k = 0; k < separators; ++k) dots += separator[k] == '.';
  const int commas = separators - dots;
  const char last = separator[separators - 1];
  const int lastCount = last == '.' ? dots : commas;
  int integerGroups = groups;
  char mark;
  if (dots > 0 && commas > 0) {
    // "1.234,5", "1,234.5": the last one marks the decimals, once.
    if (lastCount != 1) return true;
    integerGroups = groups - 1;
    mark = last;
  } else if (lastCount > 1) {
    // "1.000.000": thousands grouped by one mark; the other marks decimals.
    mark = last == '.' ? ',' : '.';
  } else {
    // One mark alone: a thousands separator only where three digits follow
    // it, after one to three digits other than a lone 0.
    const bool twoWays = length[1] == 3 && length[0] >= 1 && length[0] <= 3 && !(length[0] == 1 && *first == '0');
    shown = {twoWays ? TDecimalMarkShown::TwoWays : TDecimalMarkShown::Shows, last};
    return true;
  }
  // Thousands groups: one to three digits first, three last, two or three between.
  if (length[0] < 1 || length[0] > 3) return true;
  for (int k = 1; k < integerGroups; ++k)
    if (k == integerGroups - 1 ? length[k] != 3 : length[k] < 2 || length[k] > 3) return true;
  shown = {TDecimalMarkShown::Shows, mark};
  return true;
}

}  // namespace

bool DecimalMarkShownByShape(std::string_view text, TDecimalMarkShown& shown) {
  return DecimalMarkShownByPlainShape(text, shown) || ShownByOtherShape(text, shown);
}

uint8_t DecimalMarkBitsOfOtherShape(std::string_view text) {
  // Most such texts (words, dates) hold no mark: they show nothing.
  if (!HoldsMark(text.data(), text.data() + text.size())) return 0;
  TDecimalMarkShown shown;
  if (!ShownByOtherShape(text, shown)) return dmUnplain;
  switch (shown.Kind) {
    case TDecimalMarkShown::Shows:
      return shown.Mark == '.' ? dmShowsPoint : dmShowsComma;
    case TDecimalMarkShown::TwoWays:
      return dmTwoWays;
    default:
      return 0;
  }
}
