#pragma once
// Small shared helpers: well-known folders, text helpers and regular
// expressions (PCRE2 syntax, UTF-8). Positions are 1-based; "characters" are
// bytes except where a helper says code points.
#include <cstdint>
#include <string>
#include <string_view>

#include "Regex.h"
#include "StringList.h"
#include "SysUtils.h"

// Unit start and end, called by main: the shared cache of compiled expressions.
// Without it every regular-expression call compiles its pattern afresh.
void InitUtilsUnit();
void DoneUtilsUnit();

// --- folders and system values ---
// The application name used in the per-user folder; start-up sets it from the
// executable's name. Defaults to "tallowin".
void SetApplicationName(const std::string& name);
const std::string& GetApplicationName();
// "Linux64" on a 64-bit build, else "Linux32".
std::string GetOsName();
// The decimal separator of the process format settings.
char GetLocaleDecimalSeparator();
// The per-user folder, ending in "/": $TALLOWIN_HOME when set, else
// $XDG_DATA_HOME/<application name>/, else ~/.local/share/<application name>/.
// Not created here.
std::string GetConfigFolder();
// $HOME/Documents/
std::string GetDocumentsFolder();
// GetConfigFolder() + "exception.log"
std::string GetExceptionLogPath();

// --- text ---
// Clears the list; trims blanks and control characters from the ends of the
// whole text; adds every part between separators (parts are not trimmed).
// An empty text gives one empty item; a trailing separator a last empty item.
void SplitToStrings(std::string_view text, char separator, TStringList& list);
// Removes one enclosing pair of quotes and undoes doubled inner quotes; then a
// single unmatched quote at the start or the end; a result of just two quote
// characters becomes empty.
std::string StripQuotes(std::string_view text, char quote);
// Non-overlapping occurrences, searched left to right; 0 for an empty part.
int CountOccurrences(std::string_view part, std::string_view text);
bool TextContains(std::string_view text, std::string_view part);
// The text after / before the first occurrence of the marker; empty when absent.
std::string TextAfter(std::string_view text, std::string_view marker);
std::string TextBefore(std::string_view text, std::string_view marker);
// TextBefore(TextAfter(text, startMarker), endMarker)
std::string TextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker);
// Fill characters in front up to the width (bytes).
std::string PadLeft(std::string_view text, int width, char fill);
// Every CR and every LF becomes a blank.
std::string ReplaceLineBreaks(std::string_view text);
// The last n code points (never splits a UTF-8 sequence).
std::string LastChars(std::string_view text, int n);
// The text without its last n code points.
std::string DropLastChars(std::string_view text, int n);
std::string RemoveTrailingChar(std::string_view text, char c);
// When the text has more than maxLength code points: the first headLength
// code points + "   ......   " + the last tailLength; else unchanged.
std::string AbbreviateText(std::string_view text, int maxLength, int headLength, int tailLength);
// Two upper-case hexadecimal digits, high nibble first.
std::string ByteToHex(uint8_t b);
// ByteToHex of every byte, concatenated.
std::string TextToHex(std::string_view bytes);

// --- regular expressions (PCRE2, UTF-8; ERegexError for a bad pattern) ---
// The whole first match; empty when the text is empty or nothing matches.
std::string RegexFirstMatch(std::string_view text, const std::string& pattern);
// Clears the list; adds capture group 1 of every successive match (empty when unset).
void RegexAllMatches(std::string_view text, const std::string& pattern, TStringList& list);
// Clears the list; adds capture groups 1 to n of the first match.
void RegexSubMatches(std::string_view text, const std::string& pattern, TStringList& list);
