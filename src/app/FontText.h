#pragma once
// A font stored as one line of text in the settings, e.g.
//   0, "Courier New", 12, [Bold|Italic], [clBlack]
// character set, name, size, styles joined by "|", colour name (a named
// colour "clRed", or "$00BBGGRR" hexadecimal for any other).
#include <cstdint>
#include <string>
#include <string_view>

struct TFontText {
  int Charset = 0;
  std::string Name;
  int Size = 0;
  bool Bold = false, Italic = false, Underline = false, Strikeout = false;
  uint32_t Color = 0;  // 0x00BBGGRR
  bool operator==(const TFontText&) const = default;
};

std::string FontToText(const TFontText& font);
// False (font untouched) when the text does not have that form.
bool TextToFont(std::string_view text, TFontText& font);
