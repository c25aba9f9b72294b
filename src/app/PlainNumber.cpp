/*
 * Turns a double into plain decimal text without an exponent by taking its scientific digits from
 * to_chars and placing the point by the exponent; MarkThreeDecimals then appends a zero to texts
 * that could pass for a thousands group.
 */
#include "app/PlainNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>

bool FloatToPlainText(double v, std::string& text) {
  text.clear();
  if (!std::isfinite(v)) return false;
  if (v == 0) {
    text = "0";
    return true;
  }
  // The shortest digits that read back as v, or v rounded to 15 digits
  // where those are more: "d.ddde-05".
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const char* e = std::find(static_cast<const char*>(buf), static_cast<const char*>(r.ptr), 'e');
  // More than 15 digits in the shortest form: write it again with 14 digits after the point, that
  // is 15 significant.
  if (std::count_if(static_cast<const char*>(buf), e, [](char c) { return c >= '0' && c <= '9'; }) > 15) {
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    e = std::find(static_cast<const char*>(buf), static_cast<const char*>(r.ptr), 'e');
  }
  char digits[20];
  int count = 0;
  for (const char* p = buf; p < e; ++p)
    if (*p >= '0' && *p <= '9') digits[count++] = *p;
  while (count > 1 && digits[count - 1] == '0') --count;
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
  if (v < 0) text += '-';
  // A negative exponent, e.g. 1.5e-07 with digits 15, gives "0." plus six zeros and the digits:
  // "0.00000015".
  if (exponent < 0) {
    text += "0.";
    text.append(static_cast<size_t>(-exponent - 1), '0');
    text.append(digits, static_cast<size_t>(count));
    return true;
  }
  // Exponent 3 with digits 12345 gives "1234" then ".5"; digits 5 with exponent 2 are padded to
  // "500".
  for (int i = 0; i <= exponent; ++i) text += i < count ? digits[i] : '0';
  if (count > exponent + 1) {
    text += '.';
    text.append(digits + exponent + 1, static_cast<size_t>(count - exponent - 1));
  }
  return true;
}

void MarkThreeDecimals(std::string& text) {
  const size_t point = text.find('.');
  if (point == std::string::npos || text.size() - point - 1 != 3) return;
  for (size_t i = point + 1; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return;
  const size_t whole = point - (!text.empty() && text[0] == '-' ? 1 : 0);
  if (!(whole == 1 && text[point - 1] == '0')) text += '0';
}
