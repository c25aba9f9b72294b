#pragma once
// Recognising numbers, currencies, fractions, dates and booleans in text, for
// typed cell entry and the delimited-text reader. Failure is the result; none
// of these raises.
#include <string>
#include <string_view>

#include "app/FormatSettings.h"
#include "sheet/NumFormat.h"

// A number, percentage or currency amount (the settings' currency string) and
// the kind and decimals it was written with. With autoSeparators the
// separators are guessed from the text (warning set when the guess is weak).
bool TryTextToNumberWithKind(std::string_view text, bool autoSeparators, const TFormatSettings& settings,
                             double& value, TsNumberFormat& kind, int& decimals, std::string& currencySymbol,
                             std::string& warning);
// A number whose decimal and thousand separators are guessed from the text.
bool TryTextToFloatAutoSeparators(std::string_view text, double& value, char& decimalSeparator,
                                  char& thousandSeparator, std::string& warning);
// '3/4' or '1 3/4'.
bool TryFractionTextToNumber(std::string_view text, double& value, bool& mixed, int& denominatorDigits);
// An amount with a registered currency symbol, negative in parentheses or with '-'.
bool TryTextToCurrency(std::string_view text, const TFormatSettings& settings, double& value,
                       std::string& currencySymbol);
// Deletes the first occurrence of the symbol and trims; false when absent.
bool RemoveCurrencySymbol(std::string_view symbol, std::string& text);
// Removes surrounding parentheses, or a leading or trailing '-'; false when none.
bool TakeNegativeMarks(std::string& text);
// A date/time under the settings and the standard kind that shows it back as written.
bool TryTextToDateTimeKind(std::string_view text, const TFormatSettings& settings, double& value,
                           TsNumberFormat& kind);
bool TryTextToBoolean(std::string_view text, std::string_view trueText, std::string_view falseText, bool& value);
// The character occurs exactly twice.
bool OccursTwice(std::string_view text, char c);
// A number text that a double would change: a digit string with a leading
// zero (zip codes, phone numbers, "007") or more significant digits than a
// double keeps (ids, card numbers). Readers keep such texts as texts so that
// no digit is lost.
bool NumberWouldLoseDigits(std::string_view text, char decimalSeparator);
// More significant digits in the number a text writes than a cell shows
// (15): "1,234,567,890,123,456", "1.2345678901234567E5". Zeros before the
// first and after the last other digit do not count, nor do the exponent's
// digits; characters other than digits are passed over.
bool NumberTextHasTooManyDigits(std::string_view text);
// Digits after the decimal separator, up to the first other character.
int DecimalsWritten(std::string_view text, char decimalSeparator);
// The layout of a text that holds a date, a time or both under the settings
// (the date's parts in the short date's order, one separator between them;
// hours and minutes with optional seconds, fraction and AM/PM word) as a
// number format that shows such a value in that layout again: "5-Mar-2024"
// gives "d\-mmm\-yyyy". Empty for any other text, and for a year the
// settings leave open: one of one or three digits, or of two digits where
// the short date has four.
std::string DateTimeLayoutFormat(std::string_view text, const TFormatSettings& settings);
// A plain decimal number, the commonest entry of a delimited file: an
// optional '-', digits without a leading zero (a lone "0" aside), optionally
// the decimal separator and more digits; at most 15 significant digits and
// 40 characters. The value is the one TryStrToFloat reads from the text.
// Anything else (a '+', an exponent, blanks, thousand separators, symbols)
// gives false and is left to the general recognisers.
bool TryPlainDecimalToNumber(std::string_view text, char decimalSeparator, double& value);
