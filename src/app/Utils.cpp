/*
 * Gives the program its folder locations from the environment, UTF-8-aware text helpers and
 * regular-expression helpers. Config and log paths are rebuilt on every call from the environment
 * and the application name, so changing either moves them. The regex helpers share one pattern
 * cache, which exists only between InitUtilsUnit and DoneUtilsUnit. Without it, each call compiles
 * its pattern for itself. Every call on a thread also reuses that thread's single match object.
 */
#include "Utils.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include <pwd.h>
#include <unistd.h>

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

// HOME first, then the user's password entry. When both fail the result is empty, and WithSlash
// turns it into "/", so GetDocumentsFolder gives "/Documents/".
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

// A non-empty override variable is used as it is, with only a slash added and no application
// subfolder. Otherwise the base is XDG_DATA_HOME or home + ".local/share". Example: with
// HOME=/home/u and no XDG variable, the result is "/home/u/.local/share/<name>/".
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
// Byte offset where the last n code points start.
size_t OffsetOfLast(std::string_view s, int n) {
  // Each step backs up to the previous lead byte. Example: for "aé" (61 C3 A9) and n=1, i goes
  // 3→2, skips the continuation byte A9 and stops at C3, giving 1. When n exceeds the code points,
  // the result is 0.
  size_t i = s.size();
  for (int k = 0; k < n && i > 0; ++k) {
    --i;
    while (i > 0 && !IsUtf8LeadByte(s[i])) --i;
  }
  return i;
}
}  // namespace

// Trims the whole text once; the parts themselves keep their blanks.
void SplitToStrings(std::string_view text, char separator, TStringList& list) {
  list.Clear();
  for (auto& part : SplitString(Trim(text), std::string_view(&separator, 1))) list.Add(std::move(part));
}

// A fully quoted text is unquoted and its doubled quotes halved: "'it''s'" gives "it's". A quote
// left at only one end is then dropped.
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
  // The search resumes after each match, so matches don't overlap: "aa" occurs once in "aaa".
  for (size_t p = text.find(part); p != std::string_view::npos; p = text.find(part, p + part.size())) ++n;
  return n;
}

bool TextContains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string TextAfter(std::string_view text, std::string_view marker) {
  // Pos is 1-based, so p - 1 is the byte offset. An absent marker gives an empty result, not the
  // whole text.
  size_t p = Pos(marker, text);
  return p ? std::string(text.substr(p - 1 + marker.size())) : std::string();
}

std::string TextBefore(std::string_view text, std::string_view marker) {
  size_t p = Pos(marker, text);
  return p ? std::string(text.substr(0, p - 1)) : std::string();
}

std::string TextBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker) {
  // The end marker is searched only after the start marker; if either is missing, the result is
  // empty.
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
  // Lengths count code points, not bytes. Example: maxLength 10, head 3, tail 2 on "abcdefghijkl"
  // gives "abc   ......   kl".
  if (static_cast<int64_t>(Utf8Length(text)) <= static_cast<int64_t>(maxLength)) return std::string(text);
  std::string head(text.substr(0, Utf8PrefixBytes(text, static_cast<size_t>(std::max(headLength, 0)))));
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
// Compiled patterns by pattern text; the system uses a handful of fixed
// patterns, so the cache is simply emptied when it grows large.
using TRegexCache = std::map<std::string, TRegex, std::less<>>;
constexpr size_t RegexCacheLimit = 256;
std::unique_ptr<TRegexCache> RegexCache;

// The compiled pattern for one call: from the cache when the unit runs, else
// compiled into own for this call alone.
const TRegex& CompiledRegex(const std::string& pattern, std::optional<TRegex>& own) {
  // own lives in the caller's frame, so the returned reference lasts for that call.
  if (!RegexCache) return own.emplace(pattern);
  auto it = RegexCache->find(pattern);
  if (it == RegexCache->end()) {
    // The pattern is compiled before the cache is touched, so a pattern that fails to compile
    // leaves the cache as it was. Reaching the limit empties the whole cache.
    TRegex fresh(pattern);
    if (RegexCache->size() >= RegexCacheLimit) RegexCache->clear();
    it = RegexCache->emplace(pattern, std::move(fresh)).first;
  }
  return it->second;
}

// One match result per thread, reused by every call.
TRegexMatch& CallMatch() {
  // Each call overwrites this match, so groups must be read before the next regex call on the same
  // thread.
  thread_local TRegexMatch match;
  return match;
}
}  // namespace

void InitUtilsUnit() { RegexCache = std::make_unique<TRegexCache>(); }

void DoneUtilsUnit() { RegexCache.reset(); }

std::string RegexFirstMatch(std::string_view text, const std::string& pattern) {
  // Empty text returns empty without compiling, even for a pattern that matches nothing.
  if (text.empty()) return std::string();
  std::optional<TRegex> own;
  TRegexMatch& m = CallMatch();
  return CompiledRegex(pattern, own).Search(text, 0, m) ? m.Group(0) : std::string();
}

void RegexAllMatches(std::string_view text, const std::string& pattern, TStringList& list) {
  list.Clear();
  std::optional<TRegex> own;
  const TRegex& re = CompiledRegex(pattern, own);
  TRegexMatch& m = CallMatch();
  // Each match adds its first capture group, not the whole match.
  for (bool found = re.Search(text, 0, m); found; found = re.SearchNext(m)) list.Add(m.Group(1));
}

void RegexSubMatches(std::string_view text, const std::string& pattern, TStringList& list) {
  list.Clear();
  std::optional<TRegex> own;
  const TRegex& re = CompiledRegex(pattern, own);
  TRegexMatch& m = CallMatch();
  // Only the first match is used; its groups from 1 up are listed and group 0 is left out.
  if (!re.Search(text, 0, m)) return;
  for (int i = 1; i <= re.GroupCount(); ++i) list.Add(m.Group(i));
}
