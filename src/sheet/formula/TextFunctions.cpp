// The text functions. Lengths, positions and counts are in Unicode code
// points. TEXT formats with the workbook model's number formats only: its
// format argument is never used as a formatting template.
#include <clocale>
#include <cmath>
#include <cwctype>
#include <locale.h>

#include "app/DateUtils.h"
#include "app/SysUtils.h"
#include "sheet/Cell.h"
#include "sheet/NumFormat.h"
#include "sheet/NumFormatRender.h"
#include "sheet/formula/BuiltinRoutines.h"
#include "sheet/formula/ExprResults.h"
#include "sheet/formula/ExpressionParser.h"

namespace {

constexpr auto MaxTextLength = static_cast<int64_t>(MaxResultTextLength);
// A text of more bytes than this has more code points than a result may hold.
constexpr size_t MaxTextBytes = 4 * MaxResultTextLength;

std::u32string CodePoints(std::string_view s) {
  const std::u16string u = Utf8ToUtf16(s);
  std::u32string out;
  out.reserve(u.size());
  for (size_t i = 0; i < u.size(); ++i) {
    const char32_t c = u[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
      out.push_back(0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00));
      ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string Utf8Of(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

// count code points from the zero-based position (clipped to the text).
std::u32string_view Slice(std::u32string_view s, int64_t start, int64_t count) {
  if (start < 0) start = 0;
  if (count <= 0 || static_cast<size_t>(start) >= s.size()) return {};
  return s.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

// Language-neutral Unicode case mapping.
locale_t Utf8Locale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return loc;
}

std::string MapCase(std::string_view s, bool upper) {
  std::u32string cps = CodePoints(s);
  const locale_t loc = Utf8Locale();
  for (char32_t& c : cps)
    c = static_cast<char32_t>(upper ? towupper_l(static_cast<wint_t>(c), loc) : towlower_l(static_cast<wint_t>(c), loc));
  return Utf8Of(cps);
}

// The system code page of CHAR and CODE: Windows-1252, whose bytes 0x80 to
// 0x9F differ from Latin-1.
constexpr char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Cp1252ToCodePoint(int byte) { return byte >= 0x80 && byte < 0xA0 ? Cp1252High[byte - 0x80] : byte; }

int CodePointToCp1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (Cp1252High[i] == c) return 0x80 + i;
  return '?';
}

// A count or position argument: the number truncated toward zero; false
// with errWrongType set when it is none or below the least allowed.
bool CountArg(const TsExprParameterArray& args, size_t index, int64_t least, TsExpressionResult& result,
              int64_t& n) {
  const double x = index < args.size() ? ResultAsFloat(args[index]) : 0.0;
  if (std::isnan(x) || std::trunc(x) < static_cast<double>(least)) {
    SetErrorResult(result, errWrongType);
    return false;
  }
  // Beyond the longest text every count is as good as this one.
  n = static_cast<int64_t>(std::min(std::trunc(x), 1e15));
  return true;
}

// LEFT and RIGHT: one character without a count.
void SideOfText(TsExpressionResult& result, const TsExprParameterArray& args, bool left) {
  if (args.size() >= 3) return SetErrorResult(result, errArgError);
  int64_t n = 1;
  if (args.size() >= 2 && args[1].ResultType != rtMissingArg && !CountArg(args, 1, 0, result, n)) return;
  const std::string s = args.empty() ? std::string() : ResultAsString(args[0]);
  const std::u32string cps = CodePoints(s);
  const int64_t len = static_cast<int64_t>(cps.size());
  const int64_t take = std::min(n, len);
  SetStringResult(result, Utf8Of(Slice(cps, left ? 0 : len - take, take)));
}

std::string StringArg(const TsExprParameterArray& args, size_t index) {
  return index < args.size() ? ResultAsString(args[index]) : std::string();
}

}  // namespace

void fpLeft(TsExpressionResult& result, const TsExprParameterArray& args) { SideOfText(result, args, true); }
void fpRight(TsExpressionResult& result, const TsExprParameterArray& args) { SideOfText(result, args, false); }

void fpLen(TsExpressionResult& result, const TsExprParameterArray& args) {
  SetIntegerResult(result, static_cast<int64_t>(CodePoints(StringArg(args, 0)).size()));
}

void fpLower(TsExpressionResult& result, const TsExprParameterArray& args) {
  SetStringResult(result, MapCase(StringArg(args, 0), false));
}

void fpUpper(TsExpressionResult& result, const TsExprParameterArray& args) {
  SetStringResult(result, MapCase(StringArg(args, 0), true));
}

void fpMid(TsExpressionResult& result, const TsExprParameterArray& args) {
  if (args.size() < 3) return SetErrorResult(result, errArgError);
  int64_t start = 0, count = 0;
  if (!CountArg(args, 1, 1, result, start) || !CountArg(args, 2, 0, result, count)) return;
  SetStringResult(result, Utf8Of(Slice(CodePoints(ResultAsString(args[0])), start - 1, count)));
}

void fpExact(TsExpressionResult& result, const TsExprParameterArray& args) {
  SetBooleanResult(result, StringArg(args, 0) == StringArg(args, 1));
}

void fpConcatenate(TsExpressionResult& result, const TsExprParameterArray& args) {
  std::string s;
  for (const TsExpressionResult& a : args) {
    if (a.ResultType == rtError) return SetErrorResult(result, a.ResError);
    s += ResultAsString(a);
    if (s.size() > MaxTextBytes) return SetErrorResult(result, errWrongType);
  }
  SetStringResult(result, std::move(s));
}

// Blanks go at both ends, and a run of them between words becomes one.
void fpTrim(TsExpressionResult& result, const TsExprParameterArray& args) {
  const std::string s = StringArg(args, 0);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != ' ') {
      out += s[i];
      continue;
    }
    while (i + 1 < s.size() && s[i + 1] == ' ') ++i;
    if (!out.empty() && i + 1 < s.size()) out += ' ';
  }
  SetStringResult(result, std::move(out));
}

void fpRept(TsExpressionResult& result, const TsExprParameterArray& args) {
  const std::string s = StringArg(args, 0);
  int64_t n = 0;
  if (!CountArg(args, 1, 0, result, n)) return;
  if (s.empty() || n == 0) return SetStringResult(result, {});
  if (static_cast<int64_t>(Utf8Length(s)) * n > MaxTextLength) return SetErrorResult(result, errWrongType);
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) out += s;
  SetStringResult(result, std::move(out));
}

void fpReplace(TsExpressionResult& result, const TsExprParameterArray& args) {
  if (args.size() < 4) return SetErrorResult(result, errArgError);
  int64_t start = 0, count = 0;
  if (!CountArg(args, 1, 1, result, start) || !CountArg(args, 2, 0, result, count)) return;
  const std::u32string old = CodePoints(ResultAsString(args[0]));
  const auto len = static_cast<int64_t>(old.size());
  std::string out = Utf8Of(Slice(old, 0, start - 1));
  out += ResultAsString(args[3]);
  out += Utf8Of(Slice(old, start - 1 + count, len));
  SetStringResult(result, std::move(out));
}

void fpSubstitute(TsExpressionResult& result, const TsExprParameterArray& args) {
  if (args.size() < 3) return SetErrorResult(result, errArgError);
  const std::string text = ResultAsString(args[0]), old = ResultAsString(args[1]), repl = ResultAsString(args[2]);
  if (args.size() < 4) {
    if (old.empty()) return SetStringResult(result, text);
    // The length is known before the text is built: a result beyond the
    // bound is never made.
    if (repl.size() > old.size()) {
      size_t count = 0;
      for (size_t p = text.find(old); p != std::string::npos; p = text.find(old, p + old.size())) ++count;
      if (text.size() + count * (repl.size() - old.size()) > MaxTextBytes) return SetErrorResult(result, errWrongType);
    }
    return SetStringResult(result, ReplaceAll(text, old, repl));
  }
  int64_t k = 0;
  if (!CountArg(args, 3, 1, result, k)) return;
  if (old.empty()) return SetStringResult(result, text);
  // The occurrences are counted as the replacing of all of them finds them,
  // one after the other: in "aaa" there is one "aa".
  size_t p = text.find(old);
  for (int64_t i = 1; i < k && p != std::string::npos; ++i) p = text.find(old, p + old.size());
  if (p == std::string::npos) return SetStringResult(result, text);
  SetStringResult(result, text.substr(0, p) + repl + text.substr(p + old.size()));
}

void fpChar(TsExpressionResult& result, const TsExprParameterArray& args) {
  int64_t n = 0;
  if (!CountArg(args, 0, 1, result, n)) return;
  if (n > 255) return SetErrorResult(result, errWrongType);
  std::string s;
  AppendUtf8(s, Cp1252ToCodePoint(static_cast<int>(n)));
  SetStringResult(result, std::move(s));
}

void fpCode(TsExpressionResult& result, const TsExprParameterArray& args) {
  const std::u32string cps = CodePoints(StringArg(args, 0));
  if (cps.empty()) return SetErrorResult(result, errWrongType);
  SetIntegerResult(result, CodePointToCp1252(cps[0]));
}

namespace {

bool StartsWithText(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

// The bytes of the UTF-8 character at p (at least one).
size_t CharBytes(std::string_view s, size_t p) {
  size_t n = 1;
  while (p + n < s.size() && !IsUtf8LeadByte(s[p + n])) ++n;
  return n;
}

// The format with every letter that is no code of a spreadsheet format
// escaped, so that it shows as itself: "a" alone is no AM/PM marker (only
// "AM/PM" and "A/P" are), "g" no start of "General".
std::string EscapeLiteralLetters(std::string_view f) {
  std::string out;
  out.reserve(f.size() + 8);
  size_t i = 0;
  while (i < f.size()) {
    const char c = f[i];
    size_t take = 1;
    if (c == '"') {
      const size_t close = f.find('"', i + 1);
      take = (close == std::string_view::npos ? f.size() : close + 1) - i;
    } else if (c == '[') {
      const size_t close = f.find(']', i + 1);
      take = (close == std::string_view::npos ? f.size() : close + 1) - i;
    } else if (c == '\\' || c == '_' || c == '*') {
      take = i + 1 < f.size() ? 1 + CharBytes(f, i + 1) : 1;
    } else if (c == 'A' || c == 'a') {
      if (StartsWithText(f.substr(i), "AM/PM")) take = 5;
      else if (StartsWithText(f.substr(i), "A/P")) take = 3;
      else out += '\\';
    } else if (c == 'G' || c == 'g') {
      if (StartsWithText(f.substr(i), "General")) take = 7;
      else out += '\\';
    }
    out.append(f.substr(i, take));
    i += take;
  }
  return out;
}

// A text by the format's text section: the section that holds "@" shows
// the text in its place with the section's literals; without one the text
// stays as it is.
std::string FormatTextBySection(std::string_view f, const std::string& text) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '"') quoted = !quoted;
    else if (!quoted && f[i] == '\\') ++i;
    else if (!quoted && f[i] == ';') {
      sections.push_back(f.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(f.substr(start));
  for (std::string_view sec : sections) {
    std::string out;
    bool hasAt = false;
    for (size_t i = 0; i < sec.size(); ++i) {
      const char c = sec[i];
      if (c == '"') {
        const size_t close = sec.find('"', i + 1);
        const size_t end = close == std::string_view::npos ? sec.size() : close;
        out.append(sec.substr(i + 1, end - i - 1));
        i = end;
      } else if ((c == '\\' || c == '_' || c == '*') && i + 1 < sec.size()) {
        const size_t n = CharBytes(sec, i + 1);
        if (c == '\\') out.append(sec.substr(i + 1, n));
        else if (c == '_') out += ' ';
        i += n;
      } else if (c == '@') {
        out += text;
        hasAt = true;
      } else {
        out += c;
      }
    }
    if (hasAt) return out;
  }
  return text;
}

}  // namespace

void fpText(TsExpressionResult& result, const TsExprParameterArray& args) {
  if (args.size() < 2) return SetErrorResult(result, errArgError);
  if (args[0].ResultType == rtError) return SetErrorResult(result, args[0].ResError);
  const std::string format = ResultAsString(args[1]);
  if (format.empty()) return SetStringResult(result, {});
  double x = 0;
  if (ResultIsString(args[0])) {
    // A text that is no number shows by the format's text section.
    const std::string text = ResultAsString(args[0]);
    if (!TryStrToFloat(text, x, DefaultFormatSettings())) return SetStringResult(result, FormatTextBySection(format, text));
  } else {
    x = ResultAsFloat(args[0]);
  }
  if (std::isnan(x)) return SetErrorResult(result, errWrongType);
  // The format is a spreadsheet number format (date and time codes
  // included); a text that is none shows as General would.
  TsNumFormatList formats(DefaultFormatSettings(), true);
  const TsNumFormatParams* params = formats.Items(formats.AddFormatString(EscapeLiteralLetters(format)));
  SetStringResult(result, FormatNumberByParams(x, params, DefaultFormatSettings(), EngineDateShift(x)));
}

// A number stays itself; a text is read as a number, a percentage, a date or
// a time; anything else is #VALUE!.
void fpValue(TsExpressionResult& result, const TsExprParameterArray& args) {
  if (args.empty()) return SetErrorResult(result, errWrongType);
  const TsExpressionResult& a = args[0];
  if (a.ResultType == rtBoolean) return SetErrorResult(result, errWrongType);
  if (const TCell* cell = ResultCell(a); cell && cell->ContentKind == ckBoolean)
    return SetErrorResult(result, errWrongType);
  if (!ResultIsString(a) && a.ResultType != rtHyperlink) return SetFloatResult(result, ResultAsFloat(a));
  const std::string s = ResultAsString(a);
  int64_t i = 0;
  if (TryDecimalStrToInt64(s, i)) return SetIntegerResult(result, i);
  double x = 0;
  if (TextAsNumber(s, x)) return SetFloatResult(result, x);
  SetErrorResult(result, errWrongType);
}
