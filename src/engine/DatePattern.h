#pragma once
// A compiled regular expression for the date logic: compiled once, matched
// byte-wise (date texts may hold local month names in any encoding), with
// the captures and the match position the cleaning steps need.
#include <string>
#include <string_view>
#include <vector>

class TDatePattern {
public:
  // Raises Exception with the engine's message for a pattern it cannot compile.
  explicit TDatePattern(const std::string& pattern);
  ~TDatePattern();
  TDatePattern(const TDatePattern&) = delete;
  TDatePattern& operator=(const TDatePattern&) = delete;

  const std::string& Pattern() const { return FPattern; }

  // Leftmost match anywhere in the text.
  bool Matches(std::string_view text) const;
  // Leftmost match: its offset and length, and every capture group (an unset group is empty).
  bool Search(std::string_view text, size_t& offset, size_t& length, std::vector<std::string>* captures = nullptr) const;

private:
  std::string FPattern;
  void* FCode = nullptr;  // pcre2_code_8, kept out of this header
  int FCaptureCount = 0;
};
