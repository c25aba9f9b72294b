/*
 * Keeps the palette's colour values in a vector whose positions are the colour indices. Colours
 * can be added singly, as fixed sets or as a whole array, and read or replaced by index with a
 * range check. Values given as 0xRRGGBB become the stored 0x00BBGGRR when swapBytes is set.
 */
#include "sheet/Palette.h"

#include <iterator>

namespace {

// Swaps the low and high bytes and keeps the middle byte, dropping any top byte: 0xFF8000 becomes
// 0x0080FF.
constexpr TsColor SwapRedBlue(TsColor c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

}  // namespace

int TsPalette::AppendColor(TsColor color, bool swapBytes) {
  FColors.push_back(swapBytes ? SwapRedBlue(color) : color);
  return ColorCount() - 1;
}

void TsPalette::AddBuiltinColors(bool twice) {
  // Already in the stored 0x00BBGGRR order, so they are inserted without swapping: 0x0000FF is
  // red.
  static constexpr TsColor kBuiltin[] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00,
                                         0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00};
  for (int round = 0; round < (twice ? 2 : 1); ++round) {
    FColors.insert(FColors.end(), std::begin(kBuiltin), std::end(kBuiltin));
  }
}

void TsPalette::AppendStandardExcelColors() {
  // As the file format lists them, 0xRRGGBB.
  static constexpr TsColor kExcel[56] = {
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,  // 8..15
      0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,  // 16..23
      0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,  // 24..31
      0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,  // 32..39
      0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,  // 40..47
      0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,  // 48..55
      0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,  // 56..63
  };
  for (TsColor c : kExcel) {
    // Appends after any colours already present, so the table lands at indices 8 to 63 only after
    // eight colours, such as one AddBuiltinColors call.
    AppendColor(c, true);
  }
}

TsColor TsPalette::ColorAt(int index) const {
  return index >= 0 && index < ColorCount() ? FColors[static_cast<size_t>(index)] : NotDefined;
}

void TsPalette::ReplaceColor(int index, TsColor color) {
  if (index >= 0 && index < ColorCount()) {
    FColors[static_cast<size_t>(index)] = color;
  }
}

void TsPalette::LoadColorArray(const TsColor* colors, int highestIndex, bool swapBytes) {
  FColors.clear();
  // highestIndex is inclusive: colors must hold highestIndex + 1 entries, and a negative value
  // leaves the palette empty.
  for (int i = 0; i <= highestIndex; ++i) {
    AppendColor(colors[i], swapBytes);
  }
}
