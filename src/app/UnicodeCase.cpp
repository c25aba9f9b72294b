#include "UnicodeCase.h"

#include "app/SysUtils.h"

#include <cwctype>
#include <locale.h>

namespace {
locale_t CaseLocale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return loc;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code point at text[i] and its length; 0 for an invalid sequence.
char32_t DecodeAt(std::string_view text, size_t i, size_t& length) {
  const auto b = static_cast<unsigned char>(text[i]);
  size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  length = 1;
  if (n == 0 || i + n > text.size()) return n == 1 ? b : 0;
  char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (size_t k = 1; k < n; ++k) {
    const auto cont = static_cast<unsigned char>(text[i + k]);
    if ((cont & 0xC0) != 0x80) return 0;
    c = (c << 6) | (cont & 0x3F);
  }
  length = n;
  return c;
}
}  // namespace

std::string FoldCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const locale_t loc = CaseLocale();
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    char32_t c = DecodeAt(text, i, length);
    if (c == 0 && text[i] != '\0') {
      out += text[i];  // not UTF-8: kept as it is
    } else if (c < 0x80) {
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    } else if (c == 0xDF || c == 0x1E9E) {
      out += "ss";  // sharp s folds to two letters
    } else {
      // Upper then lower takes the letters with more than one lower form
      // (final sigma, long s) to the one they fold to.
      auto upper = static_cast<wint_t>(towupper_l(static_cast<wint_t>(c), loc));
      AppendUtf8(out, static_cast<char32_t>(towlower_l(upper, loc)));
    }
    i += length;
  }
  return out;
}

bool SameTextFolded(std::string_view a, std::string_view b) { return a == b || FoldCase(a) == FoldCase(b); }

namespace {
// The bytes of the space that text begins with (atEnd: ends with), 0 for none.
size_t SpaceBytes(std::string_view text, bool atEnd) {
  if (text.empty()) return 0;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[atEnd ? text.size() - 1 - i : i]); };
  if (byte(0) <= ' ') return 1;
  // U+00A0, U+1680, U+2000-U+200A, U+202F, U+205F, U+3000 and U+FEFF.
  static constexpr std::string_view spaces[] = {
      "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
      "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
      "\xE2\x80\x8A", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80", "\xEF\xBB\xBF"};
  if (byte(0) < 0x80) return 0;
  for (std::string_view space : spaces)
    if (atEnd ? text.ends_with(space) : text.starts_with(space)) return space.size();
  return 0;
}
}  // namespace

std::string_view TrimName(std::string_view text) {
  while (size_t n = SpaceBytes(text, false)) text.remove_prefix(n);
  while (size_t n = SpaceBytes(text, true)) text.remove_suffix(n);
  return text;
}

std::string FoldName(std::string_view text) { return FoldCase(TrimName(text)); }
