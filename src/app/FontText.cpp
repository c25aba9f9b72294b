/*
 * Converts a TFontText to and from its one-line settings form. FontToText writes the character
 * set, the quoted name, the size, the styles and the colour. TextToFont reads the quoted name
 * first, then the two bracketed lists around it, and fills a local copy that is assigned to the
 * output only when every part parses. Both directions use one table of sixteen named colours in
 * 0x00BBGGRR order.
 */
#include "app/FontText.h"

#include <cstdio>

#include "app/SysUtils.h"

namespace {
struct TNamedColor {
  const char* Name;
  uint32_t Value;
};
// Values are in BGR byte order, so clRed is 0x0000FF; no two values are equal, so a colour has at
// most one name.
const TNamedColor kColors[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000},  {"clOlive", 0x008080},
    {"clNavy", 0x800000},  {"clPurple", 0x800080}, {"clTeal", 0x808000},   {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},   {"clLime", 0x00FF00},   {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},  {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
};

// The text between the first open and its close character, or false.
bool Between(std::string_view s, char open, char close, std::string_view& inner, std::string_view& rest) {
  size_t b = s.find(open);
  if (b == std::string_view::npos) return false;
  // The close is searched for after the open; with '"' for both, the name is the text up to the
  // second quote.
  size_t e = s.find(close, b + 1);
  if (e == std::string_view::npos) return false;
  inner = s.substr(b + 1, e - b - 1);
  rest = s.substr(e + 1);
  return true;
}
}  // namespace

std::string FontToText(const TFontText& font) {
  std::string styles;
  // Styles come in the fixed order Bold, Italic, Underline, Strikeout; a font with none gives
  // "[]".
  for (auto [on, name] : {std::pair{font.Bold, "Bold"}, std::pair{font.Italic, "Italic"},
                          std::pair{font.Underline, "Underline"}, std::pair{font.Strikeout, "Strikeout"}})
    if (on) styles += (styles.empty() ? "" : "|") + std::string(name);
  std::string color;
  for (const auto& c : kColors)
    if (c.Value == font.Color) color = c.Name;
  if (color.empty()) {
    char buf[16];
    // A colour without a name is written as "$" and eight hex digits: 0x123456 gives "$00123456".
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(font.Color));
    color = buf;
  }
  return IntToStr(font.Charset) + ", \"" + font.Name + "\", " + IntToStr(font.Size) + ", [" + styles + "], [" +
         color + "]";
}

bool TextToFont(std::string_view text, TFontText& font) {
  // The name may hold commas, so it is taken between its quotes first.
  std::string_view name, afterName, styles, afterStyles, color, afterColor;
  if (!Between(text, '"', '"', name, afterName)) return false;
  // head is the text before the first quote, "0, " in the example, and the character set is the
  // part before its first comma.
  std::string_view head = text.substr(0, text.find('"'));
  size_t comma = head.find(',');
  if (comma == std::string_view::npos) return false;
  TFontText f;
  if (!TryStrToInt(Trim(head.substr(0, comma)), f.Charset)) return false;
  if (!Between(afterName, '[', ']', styles, afterStyles)) return false;
  std::string size = Trim(afterName.substr(0, afterName.find('[')));
  // The size must sit between two commas: ", 12, [" trims to ", 12," and gives 12.
  if (size.empty() || size.front() != ',' || size.back() != ',') return false;
  if (!TryStrToInt(Trim(size.substr(1, size.size() - 2)), f.Size)) return false;
  if (!Between(afterStyles, '[', ']', color, afterColor)) return false;
  f.Name = std::string(name);
  // An empty list and blanks between bars are allowed; any unknown word rejects the whole text.
  for (const std::string& s : SplitString(styles, "|")) {
    std::string st = Trim(s);
    if (SameText(st, "Bold")) f.Bold = true;
    else if (SameText(st, "Italic")) f.Italic = true;
    else if (SameText(st, "Underline")) f.Underline = true;
    else if (SameText(st, "Strikeout")) f.Strikeout = true;
    else if (!st.empty()) return false;
  }
  std::string c = Trim(color);
  bool known = false;
  for (const auto& named : kColors)
    if (SameText(c, named.Name)) {
      f.Color = named.Value;
      known = true;
    }
  if (!known) {
    // Both names are read as 0, black, as the table has no entry for them.
    if (SameText(c, "clWindowText") || SameText(c, "clDefault")) {
      f.Color = 0;
    } else if (c.size() > 1 && c.front() == '$') {
      unsigned v = 0;
      if (std::sscanf(c.c_str() + 1, "%x", &v) != 1) return false;
      // Masked to 24 bits, so "$FF123456" reads as 0x123456.
      f.Color = v & 0xFFFFFF;
    } else {
      return false;
    }
  }
  font = f;
  return true;
}
