#pragma once
// The program's own text of a number, the one notation every target and
// every running setting reads the same.
#include <string>

// The value to 15 significant digits (as a spreadsheet keeps it) as a plain
// decimal with a point, never an exponent ("1234.5678", "0.3",
// "-0.00000015", "100000000000000000000"), into text (its capacity reused),
// whatever the running settings. False, text empty, for NaN and infinities.
bool FloatToPlainText(double v, std::string& text);

// A plain decimal with three decimals after a whole part other than 0
// ("1.234", "-12.500") reads as a thousands group where the point groups
// them: a fourth decimal, 0, makes it read the same under every setting
// ("1.2340"). Any other text (an exponent, other decimals) stays as it is.
void MarkThreeDecimals(std::string& text);
