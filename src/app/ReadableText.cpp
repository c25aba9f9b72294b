/*
 * Shortens long text for display with its character count appended, and joins a list to its first
 * few items and a count of the rest.
 */
#include "app/ReadableText.h"

#include <algorithm>
#include <cstdint>

#include "app/SysUtils.h"
#include "app/Utils.h"

std::string ReadableText(std::string_view text, int maxLength) {
  const size_t limit = static_cast<size_t>(std::max(maxLength, 0));
  // Bytes are never fewer than characters: a short text is not counted.
  if (text.size() <= limit) return std::string(text);
  const size_t length = Utf8Length(text);
  if (length <= limit) return std::string(text);
  return AbbreviateText(text, maxLength, maxLength * 3 / 4, maxLength / 8) + "   (" +
         IntToStr(static_cast<int64_t>(length)) + " characters)";
}

std::string ShortList(const std::vector<std::string>& items, size_t shown, size_t total) {
  std::string text;
  for (size_t i = 0; i < items.size() && i < shown; ++i) text += (i > 0 ? ", " : "") + items[i];
  total = std::max(total, items.size());
  // A total below items.size() is raised to it; e.g. five items, shown 2, total 0 give "a, b and 3
  // more".
  if (total > shown) text += " and " + std::to_string(total - shown) + " more";
  return text;
}
