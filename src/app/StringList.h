#pragma once
// An ordered list of texts with the classic name=value access. Names and
// IndexOf compare without ASCII case unless CaseSensitive is set.
#include <string>
#include <string_view>
#include <vector>

class TStringList {
public:
  TStringList() = default;
  TStringList(std::initializer_list<std::string> items) : FItems(items) {}
  explicit TStringList(std::vector<std::string> items) : FItems(std::move(items)) {}

  bool CaseSensitive = false;
  // Kept in order by Add when set; IndexOf then still scans (lists are short).
  bool Sorted = false;

  int Count() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  const std::string& operator[](int i) const { return FItems.at(static_cast<size_t>(i)); }
  std::string& operator[](int i) { return FItems.at(static_cast<size_t>(i)); }
  const std::vector<std::string>& Items() const { return FItems; }
  std::vector<std::string>& Items() { return FItems; }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  int Add(std::string s);
  void Insert(int index, std::string s);
  void Delete(int index);
  void Clear() { FItems.clear(); }
  void Assign(const TStringList& other) { FItems = other.FItems; }
  void AddStrings(const TStringList& other);
  int IndexOf(std::string_view s) const;
  bool Contains(std::string_view s) const { return IndexOf(s) >= 0; }
  void Sort();

  // name=value access: the name is the text before the first '='.
  std::string Names(int index) const;
  std::string ValueFromIndex(int index) const;
  int IndexOfName(std::string_view name) const;
  std::string Values(std::string_view name) const;  // "" when absent
  // Sets or appends name=value; an empty value removes the entry.
  void SetValue(std::string_view name, std::string_view value);

  // Lines joined, each followed by "\r\n"; setting splits on CR LF, LF or CR.
  std::string Text() const;
  void SetText(std::string_view text);
  // Items joined with the delimiter; items containing the delimiter, a quote
  // or blanks are double-quoted (quotes doubled).
  std::string DelimitedText(char delimiter = ',') const;
  // Splits on the delimiter, honouring double-quoted items.
  void SetDelimitedText(std::string_view text, char delimiter = ',');
  std::string CommaText() const { return DelimitedText(','); }
  void SetCommaText(std::string_view text) { SetDelimitedText(text, ','); }

  bool operator==(const TStringList& o) const { return FItems == o.FItems; }

  // File I/O, one item a line (UTF-8, a byte-order mark is skipped).
  void LoadFromFile(const std::string& path);  // EInOutError
  void SaveToFile(const std::string& path) const;  // EInOutError

private:
  bool Same(std::string_view a, std::string_view b) const;
  std::vector<std::string> FItems;
};
