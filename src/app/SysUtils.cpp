/*
 * Implements the string, number, encoding and error-text helpers declared in SysUtils.h.
 * Case-insensitive work folds through UpCase and the ASCII-only Low, and FindFrom is the one
 * substring search behind ContainsText and the Replace functions. Number parsing checks the text's
 * shape itself before std::from_chars reads it, so the result does not depend on the process
 * locale. Utf8SeqLen is the single test of a valid UTF-8 sequence, shared by validation, repair
 * and conversion to UTF-16.
 */
#include "SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <filesystem>
#include <ios>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>

namespace {
inline char Low(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

size_t FindFrom(std::string_view s, std::string_view part, size_t from, bool ignoreCase) {
  if (!ignoreCase) return s.find(part, from);
  // As with std::string_view::find, an empty part is found at from itself, unless from is past the
  // end.
  if (part.empty()) return from <= s.size() ? from : std::string_view::npos;
  if (s.size() < part.size()) return std::string_view::npos;
  // Every start position is tried and its bytes compared after UpCase, so at worst the cost is the
  // product of the two lengths.
  for (size_t i = from; i + part.size() <= s.size(); ++i) {
    size_t k = 0;
    while (k < part.size() && UpCase(s[i + k]) == UpCase(part[k])) ++k;
    if (k == part.size()) return i;
  }
  return std::string_view::npos;
}
}  // namespace

bool IsOutOfMemory(const std::exception& error) {
  // A container asked for more than it can hold is the same shortage.
  return dynamic_cast<const std::bad_alloc*>(&error) || dynamic_cast<const std::length_error*>(&error);
}

std::string ErrorReason(const std::exception& error) {
  // Order matters here. filesystem_error and ios_base::failure both derive from std::system_error,
  // so they must be tested before it or its bare message would be used. The program's own
  // Exception already carries a message meant for the user.
  if (const auto* own = dynamic_cast<const Exception*>(&error)) return own->Message();
  if (IsOutOfMemory(error)) return "Not enough memory is available.";
  if (const auto* file = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
    // The library's text names its own operation ("filesystem error: cannot ..."):
    // the paths and the system's reason say it plainly.
    const std::string reason = file->code().message();
    // No path gives only the system's reason, one path names it, and two paths describe a copy or
    // move between them.
    if (file->path1().empty()) return "A file or folder could not be used: " + reason + ".";
    if (file->path2().empty())
      return "The file or folder " + file->path1().string() + " could not be used: " + reason + ".";
    return "The file or folder " + file->path1().string() + " could not be copied or moved to " +
           file->path2().string() + ": " + reason + ".";
  }
  if (dynamic_cast<const std::ios_base::failure*>(&error)) return "A file could not be read or written.";
  if (const auto* system = dynamic_cast<const std::system_error*>(&error)) return system->code().message();
  return "The program met an internal error.";
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpCase(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = Low(c);
  return r;
}

int CompareText(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Bytes compare unsigned after folding, so bytes above 0x7F sort after all ASCII. When one
    // text is a prefix of the other, the shorter comes first.
    unsigned char x = static_cast<unsigned char>(UpCase(a[i])), y = static_cast<unsigned char>(UpCase(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

bool StartsText(std::string_view prefix, std::string_view s) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view suffix, std::string_view s) {
  return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

// substr stops at the end, so a prefix longer than s simply compares unequal.
bool StartsStr(std::string_view prefix, std::string_view s) { return s.substr(0, prefix.size()) == prefix; }

bool EndsStr(std::string_view suffix, std::string_view s) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool ContainsText(std::string_view s, std::string_view part) {
  return FindFrom(s, part, 0, true) != std::string_view::npos;
}

// Every byte up to and including the space counts as blank, control characters too. UTF-8
// multi-byte bytes are all above it and are never trimmed.
std::string TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
  return std::string(s.substr(0, n));
}

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  return s;
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to, bool ignoreCase) {
  // An empty from would match at every position without advancing, so the text is returned
  // unchanged.
  if (from.empty()) return std::string(s);
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t hit = FindFrom(s, from, pos, ignoreCase);
    if (hit == std::string_view::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(to);
    // Matches do not overlap, and inserted text is not searched again: replacing "aa" by "a" in
    // "aaaa" gives "aa".
    pos = hit + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

std::string ReplaceFirst(std::string_view s, std::string_view from, std::string_view to, bool ignoreCase) {
  if (from.empty()) return std::string(s);
  size_t hit = FindFrom(s, from, 0, ignoreCase);
  if (hit == std::string_view::npos) return std::string(s);
  std::string out(s.substr(0, hit));
  out.append(to);
  out.append(s.substr(hit + from.size()));
  return out;
}

size_t Pos(std::string_view part, std::string_view s) {
  // The result is 1-based: Pos("b", "abc") is 2. Zero means not found, and an empty part also
  // gives 0.
  if (part.empty()) return 0;
  size_t p = s.find(part);
  return p == std::string_view::npos ? 0 : p + 1;
}

std::vector<std::string> SplitString(std::string_view s, std::string_view sep) {
  std::vector<std::string> out;
  if (sep.empty()) {
    out.emplace_back(s);
    return out;
  }
  size_t pos = 0;
  while (true) {
    // Every separator splits, so "a,,b" gives a, "" and b, and an empty s gives one empty item.
    size_t hit = s.find(sep, pos);
    if (hit == std::string_view::npos) break;
    out.emplace_back(s.substr(pos, hit - pos));
    pos = hit + sep.size();
  }
  out.emplace_back(s.substr(pos));
  return out;
}

std::string JoinStrings(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out.append(sep);
    out.append(parts[i]);
  }
  return out;
}

std::string QuotedStr(std::string_view s, char quote) {
  std::string out(1, quote);
  for (char c : s) {
    // A quote inside is doubled: it's with ' gives 'it''s'.
    if (c == quote) out += quote;
    out += c;
  }
  out += quote;
  return out;
}

std::string IntToStr(int64_t v) { return std::to_string(v); }

namespace {
bool ParseInt64(std::string_view s, int64_t& v, bool hexPrefixes) {
  std::string_view t = TrimView(s);
  // t is the trimmed text. d loses the sign and then the hex prefix, which is "$" or "0x",
  // accepted only with hexPrefixes.
  std::string_view d = t;
  bool neg = false;
  if (!d.empty() && (d[0] == '+' || d[0] == '-')) {
    neg = d[0] == '-';
    d.remove_prefix(1);
  }
  if (d.empty()) return false;
  int base = 10;
  if (hexPrefixes && d[0] == '$') {
    base = 16;
    d.remove_prefix(1);
  } else if (hexPrefixes && d.size() > 2 && d[0] == '0' && (d[1] == 'x' || d[1] == 'X')) {
    base = 16;
    d.remove_prefix(2);
  }
  if (d.empty()) return false;
  uint64_t u = 0;
  auto [p, ec] = std::from_chars(d.data(), d.data() + d.size(), u, base);
  // from_chars must consume all of d, and it reports out_of_range above 64 bits.
  if (ec != std::errc() || p != d.data() + d.size()) return false;
  if (neg) {
    // A negative magnitude may be one past INT64_MAX. 0 - u in unsigned arithmetic then gives
    // INT64_MIN without signed overflow.
    if (u > static_cast<uint64_t>(INT64_MAX) + 1) return false;
    v = static_cast<int64_t>(0 - u);
  } else {
    // Only decimal is limited to INT64_MAX. A hex text may fill all 64 bits and is read as a bit
    // pattern, so $FFFFFFFFFFFFFFFF gives -1.
    if (base == 10 && u > static_cast<uint64_t>(INT64_MAX)) return false;
    v = static_cast<int64_t>(u);
  }
  return true;
}
}  // namespace

bool TryStrToInt64(std::string_view s, int64_t& v) { return ParseInt64(s, v, true); }

bool TryDecimalStrToInt64(std::string_view s, int64_t& v) { return ParseInt64(s, v, false); }

bool TryStrToInt(std::string_view s, int& v) {
  int64_t w;
  // The int range is checked on the 64-bit value, so $FFFFFFFF (4294967295) is rejected rather
  // than read as -1.
  if (!TryStrToInt64(s, w) || w < INT32_MIN || w > INT32_MAX) return false;
  v = static_cast<int>(w);
  return true;
}

int StrToIntDef(std::string_view s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(std::string_view s, int64_t def) {
  int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

int StrToInt(std::string_view s) {
  int v;
  if (!TryStrToInt(s, v)) throw EConvertError(Format("'%s' is not a valid integer value", std::string(s)));
  return v;
}

bool TryStrToFloat(std::string_view s, double& v, const TFormatSettings& fs) {
  const std::string_view t = TrimView(s);
  if (t.empty()) return false;
  // Check the shape ourselves, so that neither the process locale nor
  // "inf"/"nan"/hex forms slip through.
  size_t i = 0;
  // The accepted shape is an optional sign, then digits with at most one DecimalSeparator and at
  // least one digit in all, then an optional exponent with at least one digit. "1." and ".5" pass;
  // "e5" and "1e" do not.
  if (t[i] == '+' || t[i] == '-') ++i;
  size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  size_t point = std::string_view::npos;
  if (i < t.size() && t[i] == fs.DecimalSeparator) {
    point = i++;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  size_t e = std::string_view::npos;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    e = i++;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t ed = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++ed;
    if (ed == 0) return false;
  }
  if (i != t.size()) return false;
  // The C form has a '.' decimal point: only a text with another separator
  // is read from a copy. Typed entry calls this for every cell, so an
  // ordinary number is read where it is, or from the stack.
  char local[64];
  std::string large;
  std::string_view norm = t;
  if (point != std::string_view::npos && t[point] != '.') {
    // A text of up to 64 bytes is copied into the stack buffer, and a longer one into large.
    char* const c = t.size() <= sizeof local ? local : (large.resize(t.size()), large.data());
    std::copy(t.begin(), t.end(), c);
    c[point] = '.';
    norm = std::string_view(c, t.size());
  }
  const char* b = norm.data();
  const char* const end = norm.data() + norm.size();
  // from_chars accepts a leading '-' but not '+', so a plus sign is stepped over here.
  if (*b == '+') ++b;
  double r = 0;
  auto [p, ec] = std::from_chars(b, end, r);
  if (p != end) return false;
  if (ec == std::errc::result_out_of_range) {
    // Underflow becomes 0; overflow is not a number we can hold.
    std::string_view intPart = norm.substr(0, std::min(norm.find('.'), e));
    bool tiny = (e != std::string_view::npos && norm[e + 1] == '-') ||
                (e == std::string_view::npos && intPart.find_first_of("123456789") == std::string_view::npos);
    if (!tiny) return false;
    r = 0;
  } else if (ec != std::errc()) {
    return false;
  }
  v = r;
  return true;
}

double StrToFloatDef(std::string_view s, double def, const TFormatSettings& fs) {
  double v;
  return TryStrToFloat(s, v, fs) ? v : def;
}

double StrToFloat(std::string_view s, const TFormatSettings& fs) {
  double v;
  if (!TryStrToFloat(s, v, fs)) throw EConvertError(Format("'%s' is not a valid floating point value", std::string(s)));
  return v;
}

std::string FloatToStr(double v, const TFormatSettings& fs) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  char buf[64];
  // %.15g keeps 15 significant digits and drops trailing zeros, so 0.1 prints as 0.1 and not with
  // its binary error.
  std::snprintf(buf, sizeof buf, "%.15g", v);
  std::string s = buf;
  // "1e+20" -> "1E20", "1.5e-05" -> "1.5E-5"
  auto e = s.find('e');
  if (e != std::string::npos) {
    std::string mant = s.substr(0, e);
    std::string ex = s.substr(e + 1);
    bool neg = !ex.empty() && ex[0] == '-';
    // The exponent loses its '+' and its leading zeros, but always keeps at least one digit.
    size_t k = (!ex.empty() && (ex[0] == '-' || ex[0] == '+')) ? 1 : 0;
    while (k + 1 < ex.size() && ex[k] == '0') ++k;
    s = mant + "E" + (neg ? "-" : "") + ex.substr(k);
  }
  if (s == "-0") s = "0";
  // The separator is swapped last, after the exponent rewrite, so a ',' setting turns 1.5e-05 into
  // "1,5E-5".
  if (fs.DecimalSeparator != '.') std::replace(s.begin(), s.end(), '.', fs.DecimalSeparator);
  return s;
}

bool TryStrToBool(std::string_view s, bool& v, bool wholeOnly) {
  std::string_view t = TrimView(s);
  // Words are tried first, without case. Integers come next, hex forms included, and any non-zero
  // value is true. Last, unless wholeOnly, come decimals read with TFormatSettings::Iso(): "0.0"
  // is false and "2.5" is true.
  if (SameText(t, "True")) {
    v = true;
    return true;
  }
  if (SameText(t, "False")) {
    v = false;
    return true;
  }
  int64_t n;
  if (TryStrToInt64(t, n)) {
    v = n != 0;
    return true;
  }
  double d;
  if (!wholeOnly && TryStrToFloat(t, d, TFormatSettings::Iso())) {
    v = d != 0;
    return true;
  }
  return false;
}

std::string BoolToStr(bool v, bool useBoolStrs) {
  if (useBoolStrs) return v ? "True" : "False";
  // Without the words, true is "-1", the integer with all bits set, and false is "0". TryStrToBool
  // reads both back.
  return v ? "-1" : "0";
}

namespace {
// Length of the valid UTF-8 sequence at s[i], 0 when invalid.
size_t Utf8SeqLen(std::string_view s, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t n;
  uint32_t cp;
  // Lead bytes C0, C1 and F5 to FF are refused outright. C0 and C1 could only begin overlong
  // two-byte forms.
  if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
  else return 0;
  // A sequence cut off by the end of the text is invalid.
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Overlong three- and four-byte forms, code points above U+10FFFF and the surrogate range are
  // all refused. E0 80 80 decodes to 0 and ED A0 80 to D800, and both give 0.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}
}  // namespace

bool IsValidUtf8(std::string_view s) {
  // Runs of plain ASCII, most of any text, are passed eight bytes at a time.
  constexpr uint64_t highBits = 0x8080808080808080ull;
  size_t i = 0;
  while (i < s.size()) {
    uint64_t w;
    // The word loop stops at the first block with a high bit set, leaving i at that block's start.
    // Utf8SeqLen then walks the block byte by byte, taking ASCII as length 1, until the fast loop
    // resumes.
    for (; i + 8 <= s.size(); i += 8) {
      std::memcpy(&w, s.data() + i, 8);
      if ((w & highBits) != 0) break;
    }
    // When fewer than eight bytes are left, they are copied into a zeroed word. If none of them
    // has the high bit set, the text is done.
    if (i + 8 > s.size()) {
      w = 0;
      std::memcpy(&w, s.data() + i, s.size() - i);
      if ((w & highBits) == 0) break;
    }
    size_t n = Utf8SeqLen(s, i);
    if (!n) return false;
    i += n;
  }
  return true;
}

std::string RepairUtf8(std::string_view s) {
  if (IsValidUtf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size();) {
    size_t n = Utf8SeqLen(s, i);
    if (n) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      // Each byte that starts no valid sequence becomes one U+FFFD. Valid sequences around it are
      // kept.
      out.append("\xEF\xBF\xBD");
      ++i;
    }
  }
  return out;
}

size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  // Counts the bytes that IsUtf8LeadByte accepts. The text is not validated first.
  for (char c : s)
    if (IsUtf8LeadByte(c)) ++n;
  return n;
}

size_t Utf8PrefixBytes(std::string_view s, size_t n) {
  size_t i = 0;
  // Each step passes one byte and then every byte IsUtf8LeadByte refuses, so a step covers what
  // Utf8Length counts as one. The whole text is covered when it holds fewer than n.
  for (size_t k = 0; k < n && i < s.size(); ++k) {
    ++i;
    while (i < s.size() && !IsUtf8LeadByte(s[i])) ++i;
  }
  return i;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t n = Utf8SeqLen(s, i);
    if (!n) {
      // Invalid bytes become U+FFFD one at a time, as in RepairUtf8.
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    auto c = static_cast<unsigned char>(s[i]);
    uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1Fu) : n == 3 ? (c & 0x0Fu) : (c & 0x07u);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
    // A code point above U+FFFF becomes a surrogate pair. For U+1F600, minus 0x10000 gives 0xF600,
    // whose top ten bits 0x3D give D83D and whose low ten bits 0x200 give DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += n;
  }
  return out;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    // Only a high surrogate followed by a low one forms a pair, reversing the split in
    // Utf8ToUtf16. A lone or reversed surrogate becomes U+FFFD.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::string ClassNameOf(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns memory from malloc, which the unique_ptr frees with std::free. If
  // demangling fails, the mangled name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = (status == 0 && demangled) ? std::string(demangled.get()) : std::string(type.name());
  // Drop namespaces (including "(anonymous namespace)::") but not template arguments.
  size_t depth = 0, cut = 0;
  // Only a "::" outside angle brackets and parentheses cuts. So ns::TList<ns::TItem> becomes
  // TList<ns::TItem>, and (anonymous namespace)::TBar becomes TBar.
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '<' || c == '(') ++depth;
    else if ((c == '>' || c == ')') && depth > 0) --depth;
    else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') cut = i + 2;
  }
  return name.substr(cut);
}
