#pragma once
// The small runtime library the rest of the program leans on: the exception
// base, printf-style messages, and text/number conversions.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <fmt/printf.h>

#include "FormatSettings.h"

// Base of every error the program raises; carries the English message.
class Exception : public std::exception {
public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }
  const std::string& Message() const noexcept { return FMessage; }
  void SetMessage(std::string message) { FMessage = std::move(message); }

private:
  std::string FMessage;
};

// The silent abort: callers stop what they do, nothing is shown or logged.
class EAbort : public Exception {
public:
  EAbort() : Exception("Operation aborted") {}
};

class EConvertError : public Exception { using Exception::Exception; };
class EInOutError : public Exception { using Exception::Exception; };
class EArgumentError : public Exception { using Exception::Exception; };
class EListError : public Exception { using Exception::Exception; };
class ENotSupportedError : public Exception { using Exception::Exception; };

// The reason a user reads for an error: the message of the program's own
// exceptions; for a failure inside the C++ library (memory exhausted, a size
// beyond what a container holds, a fault of the program) a plain sentence in
// place of the library's text, which names its own internals.
std::string ErrorReason(const std::exception& error);
// Whether the error is the C++ library's report of memory exhausted.
bool IsOutOfMemory(const std::exception& error);

// printf-style message ("%s", "%d", "%.2f").
template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
  return fmt::sprintf(format, args...);
}

// --- text (ASCII case rules unless the name says otherwise) ---
constexpr char UpCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);  // <0, 0, >0, ignoring ASCII case
bool StartsText(std::string_view prefix, std::string_view s);  // ignoring case
bool EndsText(std::string_view suffix, std::string_view s);    // ignoring case
bool StartsStr(std::string_view prefix, std::string_view s);
bool EndsStr(std::string_view suffix, std::string_view s);
bool ContainsText(std::string_view s, std::string_view part);  // ignoring case
// Removes blanks and control characters (<= ' ') from the ends.
std::string Trim(std::string_view s);
// Trim as a view into s (no copy).
std::string_view TrimView(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// All occurrences; ignoreCase compares ASCII letters without case.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to, bool ignoreCase = false);
std::string ReplaceFirst(std::string_view s, std::string_view from, std::string_view to, bool ignoreCase = false);
// 1-based position of part in s, 0 when absent (as the classic Pos).
size_t Pos(std::string_view part, std::string_view s);
// Splits on every occurrence of the separator; never trims.
std::vector<std::string> SplitString(std::string_view s, std::string_view sep);
std::string JoinStrings(const std::vector<std::string>& parts, std::string_view sep);
std::string QuotedStr(std::string_view s, char quote = '\'');

// --- numbers ---
std::string IntToStr(int64_t v);
bool TryStrToInt(std::string_view s, int& v);
// Settings values: decimal, or hexadecimal after "$" or "0x"; blanks around allowed.
bool TryStrToInt64(std::string_view s, int64_t& v);
// Data values: decimal only ("$10" and "0x1F" are no numbers); blanks around allowed.
bool TryDecimalStrToInt64(std::string_view s, int64_t& v);
int StrToIntDef(std::string_view s, int def);
int64_t StrToInt64Def(std::string_view s, int64_t def);
int StrToInt(std::string_view s);  // raises EConvertError "'%s' is not a valid integer value"
// Decimal text under the settings' decimal separator (no thousands separators),
// optional sign and exponent; surrounding blanks allowed.
bool TryStrToFloat(std::string_view s, double& v, const TFormatSettings& fs = DefaultFormatSettings());
double StrToFloatDef(std::string_view s, double def, const TFormatSettings& fs = DefaultFormatSettings());
double StrToFloat(std::string_view s, const TFormatSettings& fs = DefaultFormatSettings());  // EConvertError
// Shortest text of up to 15 significant digits, as the classic FloatToStr.
std::string FloatToStr(double v, const TFormatSettings& fs = DefaultFormatSettings());
// "True"/"False" in any case, or a number (not 0 is true): a whole one, or
// with a fraction too unless wholeOnly.
bool TryStrToBool(std::string_view s, bool& v, bool wholeOnly = false);
std::string BoolToStr(bool v, bool useBoolStrs = false);  // "-1"/"0" or "True"/"False"

// --- UTF-8 ---
// Invalid bytes become U+FFFD.
std::string RepairUtf8(std::string_view s);
bool IsValidUtf8(std::string_view s);
// Number of code points.
size_t Utf8Length(std::string_view s);
// True for a byte that starts a code point (ASCII included), false for a
// continuation byte.
constexpr bool IsUtf8LeadByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }
// Bytes taken by the first n code points (the whole text when it has fewer).
size_t Utf8PrefixBytes(std::string_view s, size_t n);
// UTF-16 (surrogate pairs for code points above U+FFFF) and back; invalid
// UTF-8 bytes and unpaired surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);
// Appends the UTF-8 bytes of a code point (at most U+10FFFF).
void AppendUtf8(std::string& out, uint32_t codePoint);

// --- objects ---
// The class name of a dynamic type without namespaces ("TExcelReader"), as
// descriptions and log lines print it.
std::string ClassNameOf(const std::type_info& type);
