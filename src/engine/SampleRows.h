#pragma once
// Sample rows: a few source rows (the source options collect at most ten),
// each the row's cell texts in source column order; the column count of the
// samples is the number of texts in the first row. Detection of date formats
// and the column tests below read them.
#include <string>
#include <vector>

#include "app/FormatSettings.h"

using TSampleRow = std::vector<std::string>;
using TSampleRows = std::vector<TSampleRow>;

// Whether the column lies within the first row (false when there are no rows).
bool SampleColumnExists(const TSampleRows& rows, int column);
// The row's text in the column; a row shorter than the first has the empty text there.
const std::string& SampleText(const TSampleRow& row, int column);
// Whether a text counts for a column test: neither empty nor "N/A" (any case).
bool IsUsableSampleText(const std::string& text);

// Column tests. Each answers false when there are no rows or the column lies
// beyond the first row's last column. Texts that are empty or "N/A" (any
// case) are skipped, and a column of nothing but skipped texts is false.
// Every text is a decimal number with "." as the decimal point (optional
// exponent, no blanks around) that a double holds.
bool SampleColumnIsFloat(const TSampleRows& rows, int column);
// Every text is a 32-bit integer written the canonical way ("+5", "05", " 5" are not).
bool SampleColumnIsInteger(const TSampleRows& rows, int column);
// The same with 64-bit integers.
bool SampleColumnIsInt64(const TSampleRows& rows, int column);
// Every text is a number under the settings' decimal separator, or a 64-bit integer.
bool SampleColumnIsNumber(const TSampleRows& rows, int column,
                          const TFormatSettings& fs = DefaultFormatSettings());
// Some text is a code written with digits that a number would change: a
// leading zero before a digit ("01968", "-007"), or more than 15
// significant digits (a double keeps 15).
bool SampleColumnHasDigitCodes(const TSampleRows& rows, int column);
// Some text (nothing skipped) is longer than 255 characters.
bool SampleColumnHasLongText(const TSampleRows& rows, int column);
