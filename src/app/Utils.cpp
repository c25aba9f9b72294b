#include "Utils.h"

#include <cstdlib>
#include <map>
#include <memory>

#include <pwd.h>
#include <unistd.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

// ---------------------------------------------------------------- folders

namespace {
std::string& ApplicationName() {
  static std::string name = "tallowin";
  return name;
}

std::string EnvValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HomeFolder() {
  std::string home = EnvValue("HOME");
  if (home.empty()) {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  }
  return home;
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}
}  // namespace

void SetApplicationName(const std::string& name) { ApplicationName() = name; }

const std::string& GetApplicationName() { return ApplicationName(); }

std::string GetOsName() { return sizeof(void*) == 8 ? "Linux64" : "Linux32"; }

char GetLocaleDecimalSeparator() { return DefaultFormatSettings().DecimalSeparator; }

std::string GetConfigFolder() {
  std::string home = EnvValue("TALLOWIN_HOME");
  if (!home.empty()) return WithSlash(home);
  std::string data = EnvValue("XDG_DATA_HOME");
  if (data.empty()) data = WithSlash(HomeFolder()) + ".local/share";
  return WithSlash(data) + GetApplicationName() + "/";
}

std::string GetDocumentsFolder() { return WithSlash(HomeFolder()) + "Documents/"; }

std::string GetExceptionLogPath() { return GetConfigFolder() + "exception.log"; }

// ---------------------------------------------------------------- text

namespace {
bool IsLeadByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Byte offset just after the first n code points.
size_t OffsetAfterFirst(std::string_view s, int n) {
  size_t i = 0;
  for (int k = 0; k < n && i < s.size(); ++k) {
    ++i;
    while (i < s.size() && !IsLeadByte(s[i])) ++i;
  }
  return i;
}

// Byte offset where the last n code points start.
size_t OffsetOfLast(std::string_view s, int n) {
  size_t i = s.size();
  for (int k = 0; k < n && i > 0; ++k) {
    --i;
    while (i > 0 && !IsLeadByte(s[i])) --i;
  }
  return i;
}
}  // namespace

void SplitToStrings(std::string_view text, char separator, TStringList& list) {
  list.Clear();
  for (auto& part : SplitString(Trim(text), std::string_view(&separator, 1))) list.Add(std::move(part));
}

std::string StripQuotes(std::string_view text, char quote) {
  std::string r(text);
  if (r.size() >= 2 && r.front() == quote && r.back() == quote) {
    std::string inner = r.substr(1, r.size() - 2);
    r = ReplaceAll(inner, std::string(2, quote), std::string(1, quote));
  }
  bool starts = !r.empty() && r.front() == quote;
  bool ends = !r.empty() && r.back() == quote;
  if (r.size() == 1 && starts) return std::string();
  if (starts && !ends) return r.substr(1);
  if (ends && !starts) return r.substr(0, r.size() - 1);
  if (r.size() == 2 && starts && ends) return std::string();
  return r;
}

int CountOccurrences(std::string_view part, std::string_view text) {
  if (part.empty()) return 0;
  int n = 0;
  for (size_t p = text.find(part); p != std::string_view::npos; p = text.find(part, p + part.size())) ++n;
  return n;
}

bool TextContains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string TextAfter(std::string_view text, std::string_view marker) {
  size_t p = Pos(marker, text);
  return p ? std::string(text.substr(p - 1 + marker.size())) : std::string();
}

std::string TextBefore(std::string_view text, std::string_view marker) {
  size_t p = Pos(marker, text);
  return p ? std::string(text.substr(0, p - 1)) : std::string();
}

std::string TextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker) {
  return TextBefore(TextAfter(text, startMarker), endMarker);
}

std::string PadLeft(std::string_view text, int width, char fill) {
  size_t w = width > 0 ? static_cast<size_t>(width) : 0;
  if (text.size() >= w) return std::string(text);
  return std::string(w - text.size(), fill) + std::string(text);
}

std::string ReplaceLineBreaks(std::string_view text) {
  std::string r(text);
  for (char& c : r)
    if (c == '\r' || c == '\n') c = ' ';
  return r;
}

std::string LastChars(std::string_view text, int n) {
  if (n <= 0) return std::string();
  return std::string(text.substr(OffsetOfLast(text, n)));
}

std::string DropLastChars(std::string_view text, int n) {
  if (n <= 0) return std::string(text);
  return std::string(text.substr(0, OffsetOfLast(text, n)));
}

std::string RemoveTrailingChar(std::string_view text, char c) {
  if (!text.empty() && text.back() == c) text.remove_suffix(1);
  return std::string(text);
}

std::string AbbreviateText(std::string_view text, int maxLength, int headLength, int tailLength) {
  if (static_cast<int64_t>(Utf8Length(text)) <= static_cast<int64_t>(maxLength)) return std::string(text);
  std::string head(text.substr(0, OffsetAfterFirst(text, headLength)));
  std::string tail = LastChars(text, tailLength);
  return head + "   ......   " + tail;
}

std::string ByteToHex(uint8_t b) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string{digits[b >> 4], digits[b & 0x0F]};
}

std::string TextToHex(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) out += ByteToHex(static_cast<uint8_t>(c));
  return out;
}

// ---------------------------------------------------------------- regular expressions

namespace {
struct TCodeFree {
  void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct TMatchDataFree {
  void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};
using TCodePtr = std::unique_ptr<pcre2_code, TCodeFree>;
using TMatchDataPtr = std::unique_ptr<pcre2_match_data, TMatchDataFree>;

// Compiled patterns by pattern text; the system uses a handful of fixed
// patterns, so the cache is simply emptied when it grows large.
struct TRegexCache {
  std::map<std::string, TCodePtr> Codes;
};
constexpr size_t RegexCacheLimit = 256;
std::unique_ptr<TRegexCache> RegexCache;

std::string PcreMessage(int code) {
  PCRE2_UCHAR buf[256];
  if (pcre2_get_error_message(code, buf, sizeof buf) < 0) return Format("PCRE2 error %d", code);
  return reinterpret_cast<const char*>(buf);
}

TCodePtr Compile(const std::string& pattern) {
  int err = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &err, &offset, nullptr);
  if (!code)
    throw ERegexError(Format("Invalid regular expression \"%s\": %s at offset %d", pattern, PcreMessage(err),
                             static_cast<int>(offset)));
  return TCodePtr(code);
}

// One compiled pattern for the length of a call: from the cache when the unit
// runs, else compiled for this call alone.
class TCompiled {
public:
  explicit TCompiled(const std::string& pattern) {
    if (RegexCache) {
      auto it = RegexCache->Codes.find(pattern);
      if (it == RegexCache->Codes.end()) {
        TCodePtr fresh = Compile(pattern);
        if (RegexCache->Codes.size() >= RegexCacheLimit) RegexCache->Codes.clear();
        it = RegexCache->Codes.emplace(pattern, std::move(fresh)).first;
      }
      FCode = it->second.get();
    } else {
      FOwned = Compile(pattern);
      FCode = FOwned.get();
    }
    FMatch.reset(pcre2_match_data_create_from_pattern(FCode, nullptr));
    if (!FMatch) throw ERegexError("Out of memory for a regular expression match");
  }

  // Matches from the byte offset; false when nothing matches.
  bool Match(std::string_view text, size_t start, uint32_t options = 0) {
    int rc = pcre2_match(FCode, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start, options,
                         FMatch.get(), nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) throw ERegexError(Format("Regular expression match failed: %s", PcreMessage(rc)));
    FText = text;
    return true;
  }

  uint32_t GroupCount() const {
    uint32_t n = 0;
    pcre2_pattern_info(FCode, PCRE2_INFO_CAPTURECOUNT, &n);
    return n;
  }

  // The text of group i of the last match; empty when unset or absent.
  std::string Group(uint32_t i) const {
    if (i >= pcre2_get_ovector_count(FMatch.get())) return std::string();
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(FMatch.get());
    if (ov[2 * i] == PCRE2_UNSET) return std::string();
    return std::string(FText.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]));
  }
  size_t MatchStart() const { return pcre2_get_ovector_pointer(FMatch.get())[0]; }
  size_t MatchEnd() const { return pcre2_get_ovector_pointer(FMatch.get())[1]; }

private:
  TCodePtr FOwned;
  pcre2_code* FCode = nullptr;
  TMatchDataPtr FMatch;
  std::string_view FText;
};
}  // namespace

void InitUtilsUnit() { RegexCache = std::make_unique<TRegexCache>(); }

void DoneUtilsUnit() { RegexCache.reset(); }

std::string RegexFirstMatch(std::string_view text, const std::string& pattern) {
  if (text.empty()) return std::string();
  TCompiled re(pattern);
  return re.Match(text, 0) ? re.Group(0) : std::string();
}

void RegexAllMatches(std::string_view text, const std::string& pattern, TStringList& list) {
  list.Clear();
  TCompiled re(pattern);
  size_t start = 0;
  uint32_t options = 0;
  while (start <= text.size()) {
    if (!re.Match(text, start, options)) {
      if (options == 0) break;
      // No non-empty match where the last one was empty: step one character on.
      options = 0;
      ++start;
      while (start < text.size() && !IsLeadByte(text[start])) ++start;
      continue;
    }
    list.Add(re.Group(1));
    start = re.MatchEnd();
    // After an empty match, first look for a non-empty one at the same place.
    options = re.MatchStart() == re.MatchEnd() ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
  }
}

void RegexSubMatches(std::string_view text, const std::string& pattern, TStringList& list) {
  list.Clear();
  TCompiled re(pattern);
  if (!re.Match(text, 0)) return;
  for (uint32_t i = 1, n = re.GroupCount(); i <= n; ++i) list.Add(re.Group(i));
}
