// Wraps PCRE2 behind TRegex and TRegexMatch. The constructor compiles the pattern once, with JIT
// where available, and in Utf8 mode it also makes a second compilation that tolerates invalid
// UTF-8. Every search goes through Run, which fills a TRegexMatch that the caller owns. The match
// keeps PCRE2 match data sized for the most groups it has needed, the text it searched, and
// whether that text proved to be valid UTF-8, so SearchNext can go on without a new allocation or
// a repeated UTF check.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "Regex.h"

#include <pcre2.h>

namespace {
// A negative return means the library has no text for this code, so the number itself is reported.
std::string PcreMessage(int code) {
  PCRE2_UCHAR buf[256];
  if (pcre2_get_error_message(code, buf, sizeof buf) < 0) return Format("PCRE2 error %d", code);
  return reinterpret_cast<const char*>(buf);
}

pcre2_code* Compile(const std::string& pattern, uint32_t options) {
  int err = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &err, &offset, nullptr);
  if (!code)
    throw ERegexError(Format("Invalid regular expression \"%s\": %s at offset %d", pattern, PcreMessage(err),
                             static_cast<int>(offset)));
  return code;
}

bool IsUtfError(int rc) {
  // PCRE2's UTF-8 error codes are negative and run downward from ERR1 to ERR21, hence the <= and
  // >= test. A start offset inside a character counts as well.
  return (rc <= PCRE2_ERROR_UTF8_ERR1 && rc >= PCRE2_ERROR_UTF8_ERR21) || rc == PCRE2_ERROR_BADUTFOFFSET;
}
}  // namespace

// ---------------------------------------------------------------- TRegexMatch

void TRegexMatch::TDataFree::operator()(pcre2_real_match_data_8* data) const { pcre2_match_data_free(data); }

TRegexMatch::TRegexMatch() = default;
TRegexMatch::~TRegexMatch() = default;
TRegexMatch::TRegexMatch(TRegexMatch&&) noexcept = default;
TRegexMatch& TRegexMatch::operator=(TRegexMatch&&) noexcept = default;

bool TRegexMatch::GroupSet(int i) const { return Start(i) != std::string_view::npos; }

size_t TRegexMatch::Start(int i) const {
  // The output vector holds one start/end pair per group, group 0 first. An unset group holds
  // PCRE2_UNSET, which is mapped to npos here.
  if (!FFound || i < 0 || i > FGroupCount) return std::string_view::npos;
  PCRE2_SIZE start = pcre2_get_ovector_pointer(FData.get())[2 * i];
  return start == PCRE2_UNSET ? std::string_view::npos : start;
}

size_t TRegexMatch::End(int i) const {
  if (!GroupSet(i)) return std::string_view::npos;
  return pcre2_get_ovector_pointer(FData.get())[2 * i + 1];
}

std::string_view TRegexMatch::GroupView(int i) const {
  size_t start = Start(i);
  if (start == std::string_view::npos) return std::string_view();
  return FText.substr(start, End(i) - start);
}

// ---------------------------------------------------------------- TRegex

void TRegex::TCodeFree::operator()(pcre2_real_code_8* code) const { pcre2_code_free(code); }

TRegex::TRegex(const std::string& pattern, TRegexMode mode) : FPattern(pattern), FMode(mode) {
  const uint32_t options = mode == TRegexMode::Utf8 ? PCRE2_UTF : 0;
  FCode.reset(Compile(pattern, options));
  // Only a speed-up: without a JIT compiler PCRE2 interprets the pattern.
  pcre2_jit_compile(FCode.get(), PCRE2_JIT_COMPLETE);
  // The JIT code is not used for texts with invalid UTF-8: with that
  // tolerance on, PCRE2 10.42's JIT lets \S, \D and \W skip every
  // multi-byte character.
  if (mode == TRegexMode::Utf8) FTolerantCode.reset(Compile(pattern, options | PCRE2_MATCH_INVALID_UTF));
  // The tolerant code is compiled from the same pattern, so this count holds for both
  // compilations.
  uint32_t groups = 0;
  pcre2_pattern_info(FCode.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
  FGroupCount = static_cast<int>(groups);
}

TRegex::~TRegex() = default;
TRegex::TRegex(TRegex&&) noexcept = default;
TRegex& TRegex::operator=(TRegex&&) noexcept = default;

bool TRegex::Run(std::string_view text, size_t start, uint32_t options, bool sameText, TRegexMatch& match) const {
  using TTextCheck = TRegexMatch::TTextCheck;
  // A new text loses what was learned about the old one's validity. Only SearchNext passes
  // sameText.
  if (!sameText) match.FTextCheck = TTextCheck::Unknown;
  match.FFound = false;
  match.FText = text;
  match.FGroupCount = FGroupCount;
  if (start > text.size()) return false;
  const uint32_t needed = static_cast<uint32_t>(FGroupCount) + 1;
  // Match data only grows, so a match reused with an expression of fewer groups keeps its larger
  // block. FCapacity is set before the throw, so after a failed allocation it is 0 and the next
  // call tries again.
  if (match.FCapacity < needed) {
    match.FData.reset(pcre2_match_data_create(needed, nullptr));
    match.FCapacity = match.FData ? needed : 0;
    if (!match.FData) throw ERegexError("Out of memory for a regular expression match");
  }
  // An empty view may have no data pointer, which PCRE2 refuses.
  auto subject = reinterpret_cast<PCRE2_SPTR>(text.data() ? text.data() : "");
  auto run = [&](pcre2_code* code, uint32_t extra) {
    int rc = pcre2_match(code, subject, text.size(), start, options | extra, match.FData.get(), nullptr);
    // The JIT code runs on a small fixed stack; the interpreter grows its own.
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
      rc = pcre2_match(code, subject, text.size(), start, options | extra | PCRE2_NO_JIT, match.FData.get(), nullptr);
    return rc;
  };
  int rc;
  // There are three routes. Bytes mode has no tolerant code. A text known to be invalid goes
  // straight to the tolerant code. Otherwise FCode runs first, and it skips PCRE2's UTF scan when
  // the text is already known to be valid.
  if (!FTolerantCode) {
    rc = run(FCode.get(), 0);
  } else if (match.FTextCheck == TTextCheck::Invalid) {
    rc = run(FTolerantCode.get(), 0);
  } else {
    rc = run(FCode.get(), match.FTextCheck == TTextCheck::Valid ? PCRE2_NO_UTF_CHECK : 0);
    // A bad start offset says nothing about the text, so only real encoding errors mark it
    // Invalid. Either way this call is retried with the tolerant code.
    if (IsUtfError(rc)) {
      // Invalid UTF-8 in the text (or an offset inside a character).
      if (rc != PCRE2_ERROR_BADUTFOFFSET) match.FTextCheck = TTextCheck::Invalid;
      rc = run(FTolerantCode.get(), 0);
    } else if (rc >= 0 || rc == PCRE2_ERROR_NOMATCH) {
      // A match or a no-match got past PCRE2's UTF check, so later calls on the same text may skip
      // it. Other errors leave the state Unknown.
      match.FTextCheck = TTextCheck::Valid;
    }
  }
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) throw ERegexError(Format("Regular expression match failed: %s", PcreMessage(rc)));
  match.FFound = true;
  return true;
}

bool TRegex::Search(std::string_view text, size_t start, TRegexMatch& match) const {
  return Run(text, start, 0, false, match);
}

bool TRegex::MatchAt(std::string_view text, size_t start, TRegexMatch& match) const {
  return Run(text, start, PCRE2_ANCHORED, false, match);
}

bool TRegex::SearchNext(TRegexMatch& match) const {
  if (!match.Found()) return false;
  const std::string_view text = match.FText;
  size_t start = match.End(0);
  // After an empty match, searching again from its end would find it forever. Trace for a* in
  // "ba": an empty match at 0; no non-empty match anchored at 0; the search restarts at 1 and
  // finds "a" (1 to 2); then an empty match at 2, where start equals the size and the walk ends.
  if (match.Start(0) == start) {
    if (Run(text, start, PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED, true, match)) return true;
    if (start >= text.size()) return false;
    // In Utf8 mode the step covers a whole character, so the next start never falls inside one.
    start += FMode == TRegexMode::Utf8 ? Utf8PrefixBytes(text.substr(start), 1) : 1;
  }
  return Run(text, start, 0, true, match);
}

bool TRegex::Contains(std::string_view text) const {
  // One match per thread lets threads share a TRegex through Contains without sharing match data.
  thread_local TRegexMatch match;
  return Search(text, 0, match);
}
