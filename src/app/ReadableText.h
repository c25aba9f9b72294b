#pragma once
// Texts of the user's data inside messages and log lines.
#include <string>
#include <string_view>

// A text from the user's data (a cell, a sheet name, a database's message
// quoting one) as a message or the log shows it: whole up to maxLength code
// points, else its head and tail (AbbreviateText) and its length
// ("   (10485760 characters)"), so that no message carries megabytes.
inline constexpr int ReadableTextLength = 200;
std::string ReadableText(std::string_view text, int maxLength = ReadableTextLength);
