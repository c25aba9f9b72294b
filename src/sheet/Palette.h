#pragma once
// The colour palette that turns the colour indices of the Excel formats into
// colour values (0x00BBGGRR, red in the low byte).
#include <cstdint>
#include <vector>

using TsColor = uint32_t;

class TsPalette {
public:
  static constexpr TsColor NotDefined = 0x40000000;

  TsPalette() = default;
  virtual ~TsPalette() = default;

  // With swap the colour is taken as 0x00RRGGBB. Returns the new index.
  int AppendColor(TsColor color, bool swapBytes = false);
  // Black, white, red, green, blue, yellow, magenta, cyan; twice with
  // twice true.
  virtual void AddBuiltinColors(bool twice = false);
  // The 56 colours of the default palette of Excel 97-2003 (its indices 8 to
  // 63).
  void AppendStandardExcelColors();
  // NotDefined for an index out of range.
  TsColor ColorAt(int index) const;
  int ColorCount() const { return static_cast<int>(FColors.size()); }
  // Does nothing for an index out of range.
  void ReplaceColor(int index, TsColor color);
  void RemoveAll() { FColors.clear(); }
  // The palette becomes exactly colors[0..highestIndex].
  void LoadColorArray(const TsColor* colors, int highestIndex, bool swapBytes = false);

private:
  std::vector<TsColor> FColors;
};
