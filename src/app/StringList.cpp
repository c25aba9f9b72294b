/*
 * Implements TStringList over a vector of strings. Lookups follow CaseSensitive through Same and
 * the sort comparisons, and Add keeps the list in order when Sorted is set. The name=value calls
 * take an item's text before its first '=' as its name. The text, delimited and file forms turn
 * the whole list into one string and back.
 */
#include "StringList.h"

#include <algorithm>

#include "FileUtils.h"
#include "SysUtils.h"

bool TStringList::Same(std::string_view a, std::string_view b) const {
  return CaseSensitive ? a == b : SameText(a, b);
}

int TStringList::Add(std::string s) {
  if (Sorted) {
    // upper_bound places a new item after any equal ones, so equal items keep the order they were
    // added in. The returned index is where the item landed.
    auto it = std::upper_bound(FItems.begin(), FItems.end(), s, [this](const std::string& x, const std::string& y) {
      return CaseSensitive ? x < y : CompareText(x, y) < 0;
    });
    auto pos = it - FItems.begin();
    FItems.insert(it, std::move(s));
    return static_cast<int>(pos);
  }
  FItems.push_back(std::move(s));
  return Count() - 1;
}

void TStringList::Insert(int index, std::string s) {
  if (index < 0 || index > Count()) throw EListError(Format("List index out of bounds (%d)", index));
  FItems.insert(FItems.begin() + index, std::move(s));
}

void TStringList::Delete(int index) {
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
  FItems.erase(FItems.begin() + index);
}

void TStringList::AddStrings(const TStringList& other) {
  // Goes through Add, so a Sorted list stays in order while taking other's items.
  for (const auto& s : other.FItems) Add(s);
}

int TStringList::IndexOf(std::string_view s) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (Same(FItems[i], s)) return static_cast<int>(i);
  return -1;
}

void TStringList::Sort() {
  // The sort is stable, so items equal without case, such as "a" and "A", keep their relative
  // order.
  std::stable_sort(FItems.begin(), FItems.end(), [this](const std::string& x, const std::string& y) {
    return CaseSensitive ? x < y : CompareText(x, y) < 0;
  });
}

std::string TStringList::Names(int index) const {
  const std::string& s = (*this)[index];
  auto p = s.find('=');
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(int index) const {
  const std::string& s = (*this)[index];
  auto p = s.find('=');
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

int TStringList::IndexOfName(std::string_view name) const {
  for (size_t i = 0; i < FItems.size(); ++i) {
    const std::string& s = FItems[i];
    auto p = s.find('=');
    // Items without '=' have no name and are never found here.
    if (p != std::string::npos && Same(std::string_view(s).substr(0, p), name)) return static_cast<int>(i);
  }
  return -1;
}

std::string TStringList::Values(std::string_view name) const {
  int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
  int i = IndexOfName(name);
  // An empty value deletes the first entry with the name. An empty value for an absent name
  // changes nothing.
  if (value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  std::string line = std::string(name) + "=" + std::string(value);
  if (i >= 0)
    FItems[static_cast<size_t>(i)] = std::move(line);
  else
    Add(std::move(line));
}

std::string TStringList::Text() const {
  std::string out;
  for (const auto& s : FItems) {
    out += s;
    out += "\r\n";
  }
  return out;
}

void TStringList::SetText(std::string_view text) {
  FItems.clear();
  size_t i = 0, start = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      FItems.emplace_back(text.substr(start, i - start));
      // CR LF is one break, and a lone CR or LF is one break each. So "a\r\nb\n\nc" gives a, b, ""
      // and c, and "\r\r" gives two empty items.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
    ++i;
  }
  // A trailing break adds no empty last item: "a\n" gives only a.
  if (start < text.size()) FItems.emplace_back(text.substr(start));
}

std::string TStringList::DelimitedText(char delimiter) const {
  std::string out;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (i) out += delimiter;
    const std::string& s = FItems[i];
    // Empty items are not quoted, so they show as nothing between two delimiters.
    bool quote = s.find_first_of(std::string{delimiter, '"', ' ', '\t', '\r', '\n'}) != std::string::npos;
    if (quote) {
      out += '"';
      for (char c : s) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
    } else {
      out += s;
    }
  }
  return out;
}

void TStringList::SetDelimitedText(std::string_view text, char delimiter) {
  FItems.clear();
  // An empty text gives an empty list, not one empty item.
  if (text.empty()) return;
  size_t i = 0;
  while (true) {
    std::string item;
    // A leading quote starts a quoted item, in which a doubled quote gives one quote. Text after
    // the closing quote, up to the delimiter, is kept as it stands: "ab"cd gives abcd.
    if (i < text.size() && text[i] == '"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
      while (i < text.size() && text[i] != delimiter) item += text[i++];
    } else {
      while (i < text.size() && text[i] != delimiter) item += text[i++];
    }
    FItems.push_back(std::move(item));
    if (i >= text.size()) break;
    ++i;  // delimiter
    // A delimiter at the very end stands for one more, empty item: "a," gives a and "".
    if (i == text.size()) {
      FItems.emplace_back();
      break;
    }
  }
}

void TStringList::LoadFromFile(const std::string& path) {
  std::string text = LoadFileText(path);
  // The byte-order mark is removed before the text is split into lines.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  SetText(text);
}

void TStringList::SaveToFile(const std::string& path) const { SaveFileText(path, Text()); }
