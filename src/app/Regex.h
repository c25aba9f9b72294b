#pragma once
// Regular expressions (PCRE2 syntax) compiled once and matched many times,
// with PCRE2's JIT compiler where the library has one. Matching never changes
// a TRegex, so one compiled expression may be shared, also between threads;
// each match's result goes to a TRegexMatch that its user keeps and reuses.
// Offsets are 0-based byte offsets into the searched text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "SysUtils.h"

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

// Raised for a regular expression PCRE2 cannot compile or match; carries PCRE2's message.
class ERegexError : public Exception {
  using Exception::Exception;
};

enum class TRegexMode {
  Utf8,   // code points; invalid UTF-8 in a text is tolerated (it matches nothing)
  Bytes,  // single bytes, for texts in any encoding
};

// The result of the last search made with it: the whole match (group 0) and
// the capture groups. The searched text must outlive the reads of its groups.
class TRegexMatch {
public:
  TRegexMatch();
  ~TRegexMatch();
  TRegexMatch(TRegexMatch&&) noexcept;
  TRegexMatch& operator=(TRegexMatch&&) noexcept;
  TRegexMatch(const TRegexMatch&) = delete;
  TRegexMatch& operator=(const TRegexMatch&) = delete;

  // Whether the last search found a match; the rest means something only then.
  bool Found() const { return FFound; }
  // The capture groups of the expression last searched with.
  int GroupCount() const { return FGroupCount; }
  // Whether group i took part in the match (false beyond the groups).
  bool GroupSet(int i) const;
  // Where group i starts and ends; npos when it is not set.
  size_t Start(int i = 0) const;
  size_t End(int i = 0) const;
  // The text of group i; empty when it is not set.
  std::string_view GroupView(int i = 0) const;
  std::string Group(int i = 0) const { return std::string(GroupView(i)); }
  // The text last searched.
  std::string_view Text() const { return FText; }

private:
  friend class TRegex;
  struct TDataFree {
    void operator()(pcre2_real_match_data_8* data) const;
  };
  std::unique_ptr<pcre2_real_match_data_8, TDataFree> FData;
  uint32_t FCapacity = 0;  // groups the match data has room for, group 0 included
  std::string_view FText;
  int FGroupCount = 0;
  bool FFound = false;
  // Whether the text is valid UTF-8, once a search has found out; later
  // searches in the same text need not check again.
  enum class TTextCheck : uint8_t { Unknown, Valid, Invalid } FTextCheck = TTextCheck::Unknown;
};

class TRegex {
public:
  // ERegexError "Invalid regular expression ..." when PCRE2 cannot compile it.
  explicit TRegex(const std::string& pattern, TRegexMode mode = TRegexMode::Utf8);
  ~TRegex();
  TRegex(TRegex&&) noexcept;
  TRegex& operator=(TRegex&&) noexcept;
  TRegex(const TRegex&) = delete;
  TRegex& operator=(const TRegex&) = delete;

  const std::string& Pattern() const { return FPattern; }
  TRegexMode Mode() const { return FMode; }
  int GroupCount() const { return FGroupCount; }

  // The leftmost match at or after the offset (what lies before it still
  // counts for look-behinds and \b); false when there is none, also for an
  // offset beyond the text. ERegexError when the match itself fails.
  bool Search(std::string_view text, size_t start, TRegexMatch& match) const;
  // A match beginning exactly at the offset.
  bool MatchAt(std::string_view text, size_t start, TRegexMatch& match) const;
  // The match after the one in match, in the same text. After an empty match
  // a non-empty one at the same place comes first, else the search goes on
  // one character later, so successive calls walk every match once.
  bool SearchNext(TRegexMatch& match) const;
  // Whether the expression matches anywhere in the text.
  bool Contains(std::string_view text) const;

private:
  bool Run(std::string_view text, size_t start, uint32_t options, bool sameText, TRegexMatch& match) const;

  struct TCodeFree {
    void operator()(pcre2_real_code_8* code) const;
  };
  std::string FPattern;
  TRegexMode FMode;
  std::unique_ptr<pcre2_real_code_8, TCodeFree> FCode;
  // Utf8 mode: FCode reads valid UTF-8 only; a text that is not goes to this
  // second compilation, which tolerates invalid bytes and is interpreted.
  std::unique_ptr<pcre2_real_code_8, TCodeFree> FTolerantCode;
  int FGroupCount = 0;
};
