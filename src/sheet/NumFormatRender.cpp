#include "sheet/NumFormatRender.h"

#include <cmath>

std::string FormatNumberByParams(double, const TsNumFormatParams*, const TFormatSettings&) { return {}; }
std::string FormatGeneralNumber(double, const TFormatSettings&) { return {}; }
size_t FormatGeneralNumberTo(char*, double, char) { return 0; }
void ApproximateFraction(double, int64_t, int64_t& numerator, int64_t& denominator) {
  numerator = 0;
  denominator = 1;
}
int64_t RoundAwayFromZero(double x) { return static_cast<int64_t>(x > 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5)); }
