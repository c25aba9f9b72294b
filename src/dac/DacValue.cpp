/*
 * Stores one value as a kind tag plus three slots: a 64-bit integer, a double and a string. Each
 * setter changes the tag and only the slot its kind uses, so the other slots may keep old
 * contents, and readers must go by the tag. The As... readers switch on the kind and parse text
 * with the helpers here. When no conversion exists they raise EConvertError through NotA. The
 * writer and reader at the end handle the fixed "yyyy-mm-dd hh:nn:ss.zzz" text that date-times are
 * sent and received as.
 */
#include "dac/DacValue.h"

#include <charconv>
#include <cmath>

#include "app/SysUtils.h"

// Resets every slot, not just the tag, so a cleared value reads and compares like a fresh one.
void TDacValue::Clear() {
  FKind = TKind::Null;
  FInt = 0;
  FFloat = 0;
  // A slot reused row after row keeps an ordinary text's room, not a huge one's.
  if (FText.capacity() > KeptTextCapacity)
    std::string().swap(FText);
  else
    FText.clear();
}

void TDacValue::SetBoolean(bool v) {
  FKind = TKind::Boolean;
  FInt = v ? 1 : 0;
}

void TDacValue::SetInteger(int64_t v) {
  FKind = TKind::Integer;
  FInt = v;
}

void TDacValue::SetFloat(double v) {
  FKind = TKind::Float;
  FFloat = v;
}

void TDacValue::SetText(std::string v) {
  FKind = TKind::Text;
  FText = std::move(v);
}

void TDacValue::SetBytes(std::string v) {
  FKind = TKind::Bytes;
  FText = std::move(v);
}

// assign copies into the buffer this value already owns, reusing its capacity when v fits; SetText
// instead moves the caller's string in and drops the old buffer.
void TDacValue::AssignText(std::string_view v) {
  FKind = TKind::Text;
  FText.assign(v.data(), v.size());
}

void TDacValue::AssignBytes(std::string_view v) {
  FKind = TKind::Bytes;
  FText.assign(v.data(), v.size());
}

void TDacValue::SetDateTime(TDateTime v) {
  FKind = TKind::DateTime;
  FFloat = v;
}

namespace {
std::string ShortestFloat(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// from_chars takes no leading '+' and ignores the locale, so one '+' is skipped by hand. The whole
// trimmed text must be used: " +2.5 " gives 2.5, but "1.5x" fails.
bool ParseIsoFloat(std::string_view s, double& v) {
  std::string t = Trim(s);
  if (t.empty()) return false;
  const char* b = t.data();
  if (*b == '+') ++b;
  auto r = std::from_chars(b, t.data() + t.size(), v);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

[[noreturn]] void NotA(const char* what, const std::string& text) {
  throw EConvertError(Format("'%s' is not a valid %s", text, what));
}
}  // namespace

// Text first goes through TryStrToBool, then the short forms t/y/yes and f/n/no in any case, so
// "maybe" raises. Bytes always raise.
bool TDacValue::AsBoolean() const {
  switch (FKind) {
    case TKind::Null: return false;
    case TKind::Boolean:
    case TKind::Integer: return FInt != 0;
    case TKind::Float:
    case TKind::DateTime: return FFloat != 0;
    case TKind::Text: {
      bool b = false;
      std::string t = Trim(FText);
      if (TryStrToBool(t, b)) return b;
      if (SameText(t, "t") || SameText(t, "y") || SameText(t, "yes")) return true;
      if (SameText(t, "f") || SameText(t, "n") || SameText(t, "no")) return false;
      NotA("boolean value", FText);
    }
    case TKind::Bytes: break;
  }
  NotA("boolean value", FText);
}

int64_t TDacValue::AsInt64() const {
  switch (FKind) {
    case TKind::Null: return 0;
    case TKind::Boolean:
    case TKind::Integer: return FInt;
    case TKind::Float:
    case TKind::DateTime: {
      // Rounds to the nearest integer, with ties to even under the default rounding mode: 2.5
      // gives 2 and 3.5 gives 4. NaN, infinities and values outside the int64 range raise instead
      // of reaching the cast.
      double r = std::nearbyint(FFloat);
      if (!std::isfinite(r) || r < -9.2233720368547758e18 || r >= 9.2233720368547758e18)
        NotA("integer value", ShortestFloat(FFloat));
      return static_cast<int64_t>(r);
    }
    case TKind::Text: {
      int64_t v = 0;
      std::string t = Trim(FText);
      if (TryDecimalStrToInt64(t, v)) return v;
      // "12.0" from a decimal column is still a whole number.
      double d = 0;
      // Only whole numbers pass: "12.0" gives 12 and "12.5" raises. The bound keeps d below 2^53,
      // where a double holds every whole number exactly.
      if (ParseIsoFloat(t, d) && std::trunc(d) == d && std::fabs(d) < 9.007199254740992e15)
        return static_cast<int64_t>(d);
      NotA("integer value", FText);
    }
    case TKind::Bytes: break;
  }
  NotA("integer value", FText);
}

double TDacValue::AsFloat() const {
  switch (FKind) {
    case TKind::Null: return 0;
    case TKind::Boolean:
    case TKind::Integer: return static_cast<double>(FInt);
    case TKind::Float:
    case TKind::DateTime: return FFloat;
    case TKind::Text: {
      double d = 0;
      if (ParseIsoFloat(FText, d)) return d;
      NotA("floating point value", FText);
    }
    case TKind::Bytes: break;
  }
  NotA("floating point value", FText);
}

// Numbers are taken as TDateTime day counts as they stand. A boolean has no date meaning and
// raises, as bytes do.
TDateTime TDacValue::AsDateTime() const {
  switch (FKind) {
    case TKind::Null: return 0;
    case TKind::Float:
    case TKind::DateTime: return FFloat;
    case TKind::Integer: return static_cast<double>(FInt);
    case TKind::Text: {
      TDateTime d = 0;
      if (TryDacTextToDateTime(FText, d)) return d;
      NotA("date and time", FText);
    }
    case TKind::Boolean:
    case TKind::Bytes: break;
  }
  NotA("date and time", AsText());
}

std::string TDacValue::AsText() const {
  switch (FKind) {
    case TKind::Null: return std::string();
    case TKind::Boolean: return FInt ? "True" : "False";
    case TKind::Integer: return IntToStr(FInt);
    case TKind::Float: return ShortestFloat(FFloat);
    case TKind::Text:
    case TKind::Bytes: return FText;
    // Only an exact midnight drops the clock: a whole day count gives just the date, and a value
    // ending in .5 adds " 12:00:00".
    case TKind::DateTime: {
      int h, n, s, z;
      DecodeTime(FFloat, h, n, s, z);
      return DacDateTimeText(FFloat, (h || n || s || z) ? ftDateTime : ftDate);
    }
  }
  return std::string();
}

// Different kinds are never equal, so integer 1 differs from float 1.0. Floats use ==, so a NaN
// never equals itself.
bool TDacValue::operator==(const TDacValue& o) const {
  if (FKind != o.FKind) return false;
  switch (FKind) {
    case TKind::Null: return true;
    case TKind::Boolean:
    case TKind::Integer: return FInt == o.FInt;
    case TKind::Float:
    case TKind::DateTime: return FFloat == o.FFloat;
    case TKind::Text:
    case TKind::Bytes: return FText == o.FText;
  }
  return false;
}

namespace {
// Two digits of v (0..99) at p; returns the end.
char* Put2(char* p, int v) {
  p[0] = static_cast<char>('0' + v / 10);
  p[1] = static_cast<char>('0' + v % 10);
  return p + 2;
}
}  // namespace

// The year is written as two 2-digit halves, so it always has four digits (year 7 gives "0007").
// Nonzero milliseconds get three digits (z=45 gives ".045"). The longest text is 10+1+8+4 = 23
// characters.
size_t WriteDacDateTimeText(char* out, TDateTime v, TFieldType type) {
  int y, m, d, h, n, s, z;
  DecodeDateTime(v, y, m, d, h, n, s, z);
  char* p = out;
  if (type != ftTime) {
    p = Put2(p, y / 100);
    p = Put2(p, y % 100);
    *p++ = '-';
    p = Put2(p, m);
    *p++ = '-';
    p = Put2(p, d);
    if (type == ftDate) return static_cast<size_t>(p - out);
    *p++ = ' ';
  }
  p = Put2(p, h);
  *p++ = ':';
  p = Put2(p, n);
  *p++ = ':';
  p = Put2(p, s);
  if (z) {
    *p++ = '.';
    *p++ = static_cast<char>('0' + z / 100);
    p = Put2(p, z % 100);
  }
  return static_cast<size_t>(p - out);
}

std::string DacDateTimeText(TDateTime v, TFieldType type) {
  char buf[kDacDateTimeTextMax];
  return std::string(buf, WriteDacDateTimeText(buf, v, type));
}

namespace {
// Reads exactly count digits and advances i past each one. On failure i may stop midway, but every
// caller then gives up.
bool Digits(std::string_view s, size_t& i, int count, int& out) {
  out = 0;
  for (int k = 0; k < count; ++k, ++i) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

// hh:nn[:ss[.fff...]] from i; i ends after it.
bool ParseTime(std::string_view s, size_t& i, int& h, int& n, int& sec, int& ms) {
  h = n = sec = ms = 0;
  if (!Digits(s, i, 2, h) || i >= s.size() || s[i] != ':') return false;
  ++i;
  if (!Digits(s, i, 2, n)) return false;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!Digits(s, i, 2, sec)) return false;
    if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
      ++i;
      size_t start = i;
      // Digits past the milliseconds are kept and rounded: ".1234" gives 123. ".9996" rounds to
      // 1000 and is clamped to 999 so the second does not roll over.
      double frac = 0, unit = 0.1;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        frac += (s[i] - '0') * unit;
        unit /= 10;
        ++i;
      }
      if (i == start) return false;
      ms = static_cast<int>(std::lround(frac * 1000));
      if (ms >= 1000) ms = 999;
    }
  }
  // Ranges are checked only after parsing, so "24:00" and a leap second of 60 are refused.
  return h < 24 && n < 60 && sec < 60;
}

// A zone suffix after a time: "Z", "+hh", "+hhmm", "+hh:mm", optional blank first.
bool ZoneSuffix(std::string_view s, size_t i) {
  while (i < s.size() && s[i] == ' ') ++i;
  if (i == s.size()) return true;
  if (s[i] == 'Z' || s[i] == 'z') return i + 1 == s.size();
  if (s[i] != '+' && s[i] != '-') return false;
  ++i;
  size_t digits = 0;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') ++digits;
    else if (s[i] != ':') return false;
  }
  // Two to six digits allows +hh, +hhmm, +hh:mm and also +hh:mm:ss. The offset is only checked,
  // never applied.
  return digits >= 2 && digits <= 6;
}
}  // namespace

bool TryDacTextToDateTime(std::string_view text, TDateTime& out) {
  std::string t = Trim(text);
  std::string_view s(t);
  size_t i = 0;
  int h, n, sec, ms;
  // A colon at index 2 marks a time-only text such as "08:30" or "08:30:15.5". Anything else must
  // start with a four-digit year.
  if (s.size() >= 5 && s[2] == ':') {
    if (!ParseTime(s, i, h, n, sec, ms) || !ZoneSuffix(s, i)) return false;
    return TryEncodeTime(h, n, sec, ms, out);
  }
  int y, m, d;
  if (!Digits(s, i, 4, y) || i >= s.size() || s[i] != '-') return false;
  ++i;
  if (!Digits(s, i, 2, m) || i >= s.size() || s[i] != '-') return false;
  ++i;
  if (!Digits(s, i, 2, d)) return false;
  h = n = sec = ms = 0;
  if (i < s.size()) {
    // Both the SQL blank and the ISO 'T' may separate date and time. Any other character after the
    // day fails.
    if (s[i] != ' ' && s[i] != 'T') return false;
    ++i;
    if (!ParseTime(s, i, h, n, sec, ms) || !ZoneSuffix(s, i)) return false;
  }
  return TryEncodeDateTime(y, m, d, h, n, sec, ms, out);
}
