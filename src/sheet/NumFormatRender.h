#pragma once
// Numbers and dates to text by a parsed number format: what every number and
// date cell shows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/FormatSettings.h"
#include "sheet/NumFormat.h"

// The value by the format's sections (none: General). NaN gives empty text.
// The section is chosen on the value; the date and time sections show it
// moved by dateShift days (the 1904 date system's 1462: its serial 0 is
// 1904-01-01), number sections show it as it is.
std::string FormatNumberByParams(double value, const TsNumFormatParams* params, const TFormatSettings& settings,
                                 double dateShift = 0);
// The same into out (replacing its text, reusing its capacity): for callers
// that turn many cells into text one after the other.
void FormatNumberByParams(double value, const TsNumFormatParams* params, const TFormatSettings& settings,
                          std::string& out, double dateShift = 0);
// The section of the format the value takes shows a date or a time.
bool TakesDateOrTimeSection(double value, const TsNumFormatParams* params);

// A text by the format's text section: the fourth section, or else the first
// that holds '@' ('"Name: "@', '_(@_)'), whose '@' stands for the text. False,
// and out untouched, when the format has none or it shows the text as it is.
// The text is held to the read's limit of a cell (TsReadLimits::
// MaxTextCellSize); a longer one raises ESpreadsheetError.
bool FormatTextByParams(std::string_view text, const TsNumFormatParams* params, std::string& out);
// What the text section makes of a text: repeats times the text and added
// bytes of its own. False when the format has none or it shows the text as
// it is.
bool TextSectionShape(const TsNumFormatParams* params, uint64_t& repeats, uint64_t& added);
// The length of that text for a text of textBytes bytes (UINT64_MAX when
// it would not fit).
uint64_t TextSectionLength(uint64_t repeats, uint64_t added, uint64_t textBytes);

// General: at most 15 significant digits, positional for exponents -5..14,
// else scientific ('1E+20', '1.5E-07'); the settings' decimal separator.
std::string FormatGeneralNumber(double value, const TFormatSettings& settings);
// The same into a buffer of at least GeneralNumberBufSize bytes (not
// terminated); returns the length. For callers that must not allocate.
constexpr size_t GeneralNumberBufSize = 32;
size_t FormatGeneralNumberTo(char* buf, double value, char decimalSeparator);

// Best fraction with a denominator below maxDenominator (continued fractions).
// Raises ESpreadsheetError "Range error" beyond the 64-bit range.
void ApproximateFraction(double value, int64_t maxDenominator, int64_t& numerator, int64_t& denominator);

// x > 0: trunc(x + 0.5), else trunc(x - 0.5).
int64_t RoundAwayFromZero(double x);
