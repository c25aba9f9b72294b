#pragma once
// Texts of the user's data inside messages and log lines.
#include <string>
#include <string_view>
#include <vector>

// A text from the user's data (a cell, a sheet name, a database's message
// quoting one) as a message or the log shows it: whole up to maxLength code
// points, else its head and tail (AbbreviateText) and its length
// ("   (10485760 characters)"), so that no message carries megabytes.
inline constexpr int ReadableTextLength = 200;
std::string ReadableText(std::string_view text, int maxLength = ReadableTextLength);

// The first `shown` items joined by ", ", then " and N more" for the rest: a
// list of names a message can hold (a source may have a million columns).
// total: the list's length when items holds only its first ones.
std::string ShortList(const std::vector<std::string>& items, size_t shown, size_t total = 0);
