#pragma once
// Format-string builders: the standard format text of each number-format kind
// under the locale settings, the composer that turns a parsed section back
// into text, and helpers for settings records whose fields may be unset.
#include <string>
#include <string_view>

#include "app/FormatSettings.h"
#include "sheet/NumFormat.h"

// The section's format text, element by element.
std::string ComposeSectionFormatString(const TsNumFormatSection& section);
// The sections' texts joined by ';'.
std::string ComposeSectionsFormatString(const TsNumFormatSections& sections);

// Standard format of a number kind. decimals -1 takes the settings' currency
// decimals; minIntDigits < 1 gives an optional integer digit. Date/time kinds
// raise ESpreadsheetError.
std::string BuildNumberFormatString(TsNumberFormat kind, const TFormatSettings& settings, int decimals = -1,
                                    int minIntDigits = 1);
// Standard format of a date/time kind; the hint shapes nfTimeInterval.
std::string BuildDateTimeFormatSstring(TsNumberFormat kind, const TFormatSettings& settings,
                                       std::string_view intervalHint = {});
// Three-section currency format. decimals, positive and negative code < 0 take
// the settings'; symbol "?" takes the settings' currency string.
std::string MakeCurrencyFormatString(TsNumberFormat kind, const TFormatSettings& settings, int decimals,
                                     int positiveCurrencyFormat, int negativeCurrencyFormat,
                                     std::string_view currencySymbol, bool accounting = false);
// '?/?'-style fraction; a negative denominator count is a fixed denominator.
std::string MakeFractionFormatString(bool mixed, int numeratorDigits, int denominatorDigits);

// The bracketed name of one of the eight named colours ("[red]"), empty for
// any other colour (0xBBGGRR).
std::string_view NamedColorCode(uint32_t color);

// Drops every AM/PM marker ('a' with the run of '/', 'm', 'p' after it).
std::string StripAmPmMarkers(std::string_view format);
// The stripped format followed by " AM/PM".
std::string AppendAmPmMarker(std::string_view format);
// 'h:mm' becomes '[h]:mm' (elapsed leading unit).
std::string BracketLeadingTimePart(std::string_view format);

// Marks every field unset (codes 255, characters 0, texts empty, window 0xFFFF).
void ResetFormatSettingsToUnset(TFormatSettings& settings);
// Fills every unset field from the defaults.
void MergeUnsetFormatSettings(TFormatSettings& settings, const TFormatSettings& defaults);
