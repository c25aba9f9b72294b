#include "engine/DateFormatCodes.h"

#include <cctype>

#include "app/SysUtils.h"

namespace {
using K = TDateCodeKind;

bool IsSeparator(char c) {
  return c == '-' || c == '/' || c == '.' || c == ':' || c == '_' || c == ',' || c == ' ';
}

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Whether the text at i starts with the word, in any letter case.
bool At(std::string_view s, size_t i, std::string_view word) {
  return s.size() - i >= word.size() && SameText(s.substr(i, word.size()), word);
}

// The run of the same letter (in any case) at i.
size_t RunAt(std::string_view s, size_t i) {
  size_t n = 1;
  while (i + n < s.size() && Lower(s[i + n]) == Lower(s[i])) ++n;
  return n;
}

// The part of a date or time a kind of code names, for "given twice".
const char* PartOf(K kind) {
  switch (kind) {
    case K::Year4: case K::Year2: return "year";
    case K::Month: case K::MonthName: return "month";
    case K::Day: return "day";
    case K::Weekday: return "day of the week";
    case K::Hour24: case K::Hour12: return "hour";
    case K::Minute: return "minute";
    case K::Second: return "second";
    case K::Fraction: return "fraction of a second";
    case K::AmPm: return "AM/PM word";
    case K::Zone: return "time zone";
    default: return nullptr;
  }
}

TDateCode Code(K kind, std::string text, int digits = 0) { return TDateCode{kind, std::move(text), digits}; }

// The code at i of a format of the codes; false where none starts there.
bool ReadCode(std::string_view s, size_t& i, TDateCode& code) {
  const char c = s[i];
  if (IsSeparator(c)) return code = Code(K::Literal, std::string(1, c)), ++i, true;
  // The literal letters stand as written: a lower-case "t" or "z" is none.
  for (const char* literal : {"GMT", "UTC"})
    if (s.compare(i, 3, literal) == 0) return code = Code(K::Literal, literal), i += 3, true;
  static const std::pair<const char*, K> words[] = {
      {"yyyy", K::Year4}, {"yy", K::Year2},   {"mon", K::MonthName}, {"mm", K::Month},   {"mi", K::Minute},
      {"dd", K::Day},     {"dy", K::Weekday}, {"hh24", K::Hour24},   {"hh", K::Hour12}, {"ss", K::Second},
      {"tzr", K::Zone},   {"am", K::AmPm},    {"pm", K::AmPm}};
  for (const auto& [word, kind] : words)
    if (At(s, i, word)) {
      std::string text = kind == K::AmPm ? "AM" : kind == K::Zone ? "TZR" : word;
      i += std::char_traits<char>::length(word);
      // "yyy" and "yyyyy" hold a letter too many, which the next round finds.
      return code = Code(kind, std::move(text)), true;
    }
  if (Lower(c) == 'f') {
    const size_t n = RunAt(s, i);
    code = Code(K::Fraction, std::string(n, 'f'), static_cast<int>(n));
    i += n;
    return true;
  }
  if (c == 'T' || c == 'Z') return code = Code(K::Literal, std::string(1, c)), ++i, true;
  return false;
}

// The text of what stands at i and is no code: a run of one letter, or one character.
std::string NoCodeAt(std::string_view s, size_t i) {
  if (IsLetter(s[i])) return std::string(s.substr(i, RunAt(s, i)));
  size_t n = 1;
  while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;  // a whole UTF-8 character
  return std::string(s.substr(i, n));
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The problems of a list of codes: a part given twice, hh without AM, AM
// without an hour, no code at all; "" where there is none.
std::string ProblemOf(const std::vector<TDateCode>& codes) {
  bool any = false, hour24 = false, hour12 = false, am = false;
  std::vector<const TDateCode*> seen;
  for (const TDateCode& code : codes) {
    const char* part = PartOf(code.Kind);
    if (!part) continue;
    any = true;
    for (const TDateCode* before : seen)
      if (PartOf(before->Kind) == std::string_view(part))
        return "the " + std::string(part) + " is given twice (" + Quoted(before->Text) + " and " + Quoted(code.Text) +
               ")";
    seen.push_back(&code);
    hour24 = hour24 || code.Kind == K::Hour24;
    hour12 = hour12 || code.Kind == K::Hour12;
    am = am || code.Kind == K::AmPm;
  }
  if (!any) return "it has no code of a date or a time";
  if (hour12 && !am) return "\"hh\" is the hour of a 12-hour clock, which needs \"AM\" after it";
  if (am && !hour12 && !hour24) return "\"AM\" has no hour to go with";
  return {};
}

std::string SpellingOf(const std::vector<TDateCode>& codes) {
  std::string text;
  for (const TDateCode& code : codes) text += code.Text;
  return text;
}
}  // namespace

TDateFormatCodes ReadDateFormatCodes(std::string_view format) {
  TDateFormatCodes result;
  for (size_t i = 0; i < format.size();) {
    TDateCode code;
    if (!ReadCode(format, i, code)) {
      result.Codes.clear();
      result.Problem = Quoted(NoCodeAt(format, i)) + " is no code of a date format";
      return result;
    }
    result.Codes.push_back(std::move(code));
  }
  result.Problem = ProblemOf(result.Codes);
  result.Valid = result.Problem.empty();
  if (result.Valid) result.Spelling = SpellingOf(result.Codes);
  return result;
}

namespace {
// A code of a spreadsheet's format, or of one of the other spellings, on
// its way into the codes: what it stands for, the month or the minute
// where m alone cannot tell.
struct TForeignCode {
  K Kind = K::Literal;
  std::string Text;  // of a literal
  int Digits = 0;
  bool MonthOrMinute = false;  // m or mm
  bool HourAsWritten = false;  // hh24 or hh12 as such: the clock is the writer's
};

bool ReadForeignCode(std::string_view s, size_t& i, std::vector<TForeignCode>& out) {
  auto push = [&](K kind, size_t length, int digits = 0) {
    TForeignCode code;
    code.Kind = kind;
    code.Digits = digits;
    out.push_back(code);
    i += length;
    return true;
  };
  const char c = s[i];
  if (IsSeparator(c)) {
    TForeignCode code;
    code.Text = std::string(1, c);
    out.push_back(code);
    ++i;
    return true;
  }
  // A database's own specifiers.
  if (c == '%' && i + 1 < s.size()) {
    switch (s[i + 1]) {
      case 'Y': return push(K::Year4, 2);
      case 'y': return push(K::Year2, 2);
      case 'm': case 'c': return push(K::Month, 2);
      case 'M': case 'b': return push(K::MonthName, 2);
      case 'd': case 'e': return push(K::Day, 2);
      case 'a': case 'W': return push(K::Weekday, 2);
      case 'H': case 'k': return push(K::Hour24, 2);
      case 'h': case 'I': case 'l': return push(K::Hour12, 2);
      case 'i': return push(K::Minute, 2);
      case 's': case 'S': return push(K::Second, 2);
      case 'f': return push(K::Fraction, 2, 6);
      case 'p': return push(K::AmPm, 2);
      default: return false;
    }
  }
  for (const char* literal : {"GMT", "UTC"})
    if (s.compare(i, 3, literal) == 0) {
      TForeignCode code;
      code.Text = literal;
      out.push_back(code);
      i += 3;
      return true;
    }
  if (At(s, i, "am/pm")) return push(K::AmPm, 5);
  if (At(s, i, "a/p")) return push(K::AmPm, 3);
  if (At(s, i, "ampm")) return push(K::AmPm, 4);
  if (At(s, i, "am") || At(s, i, "pm")) return push(K::AmPm, 2);
  if (At(s, i, "tzh:tzm")) return push(K::Zone, 7);
  if (At(s, i, "tzr")) return push(K::Zone, 3);
  if (At(s, i, "hh24")) {
    push(K::Hour24, 4);
    out.back().HourAsWritten = true;
    return true;
  }
  if (At(s, i, "hh12")) {
    push(K::Hour12, 4);
    out.back().HourAsWritten = true;
    return true;
  }
  if (At(s, i, "mon")) return push(K::MonthName, 3);
  if (At(s, i, "mi")) return push(K::Minute, 2);
  if (At(s, i, "dy")) return push(K::Weekday, 2);
  if (At(s, i, "ms") && !out.empty() && out.back().Text == ".") return push(K::Fraction, 2, 3);
  if (At(s, i, "us") && !out.empty() && out.back().Text == ".") return push(K::Fraction, 2, 6);
  if (At(s, i, "ff") && i + 2 < s.size() && s[i + 2] >= '1' && s[i + 2] <= '9') return push(K::Fraction, 3, s[i + 2] - '0');
  if (At(s, i, "rrrr")) return push(K::Year4, 4);
  if (At(s, i, "rr")) return push(K::Year2, 2);
  const size_t n = RunAt(s, i);
  switch (Lower(c)) {
    case 'y': return push(n <= 2 ? K::Year2 : K::Year4, n);
    case 'd': return n > 4 ? false : push(n <= 2 ? K::Day : K::Weekday, n);
    case 'm':
      if (n > 2) return push(K::MonthName, n);
      push(K::Month, n);
      out.back().MonthOrMinute = true;
      return true;
    case 'h': return n > 2 ? false : push(K::Hour24, n);
    case 'n': return n > 2 ? false : push(K::Minute, n);
    case 's': return n > 2 ? false : push(K::Second, n);
    case 'z': return push(K::Fraction, n, n == 1 ? 3 : static_cast<int>(n));
    case 'f': return push(K::Fraction, n, static_cast<int>(n));
    case '0':
      // A spreadsheet's fraction of a second: "ss.000".
      if (out.empty() || out.back().Text != ".") return false;
      return push(K::Fraction, n, static_cast<int>(n));
    case 't':
      if (c != 'T') return false;
      {
        TForeignCode code;
        code.Text = "T";
        out.push_back(code);
        ++i;
        return true;
      }
    default: return false;
  }
}

// The previous and the next code that is no literal, from k.
const TForeignCode* Neighbour(const std::vector<TForeignCode>& codes, size_t k, int step) {
  for (size_t j = k; step < 0 ? j-- > 0 : ++j < codes.size();)
    if (codes[j].Kind != K::Literal) return &codes[j];
  return nullptr;
}

std::string CodeText(const TForeignCode& code) {
  switch (code.Kind) {
    case K::Literal: return code.Text;
    case K::Year4: return "yyyy";
    case K::Year2: return "yy";
    case K::Month: return "mm";
    case K::MonthName: return "mon";
    case K::Day: return "dd";
    case K::Weekday: return "dy";
    case K::Hour24: return "hh24";
    case K::Hour12: return "hh";
    case K::Minute: return "mi";
    case K::Second: return "ss";
    case K::Fraction: return std::string(static_cast<size_t>(code.Digits), 'f');
    case K::AmPm: return "AM";
    case K::Zone: return "TZR";
  }
  return {};
}
}  // namespace

std::string DateFormatInCodes(std::string_view format) {
  std::vector<TForeignCode> codes;
  for (size_t i = 0; i < format.size();)
    if (!ReadForeignCode(format, i, codes)) return {};
  bool am = false;
  for (const TForeignCode& code : codes) am = am || code.Kind == K::AmPm;
  for (size_t k = 0; k < codes.size(); ++k) {
    TForeignCode& code = codes[k];
    // As a spreadsheet reads m: the minute right after an hour or right
    // before a second, else the month.
    if (code.MonthOrMinute) {
      const TForeignCode* before = Neighbour(codes, k, -1);
      const TForeignCode* after = Neighbour(codes, k, 1);
      if ((before && (before->Kind == K::Hour24 || before->Kind == K::Hour12)) || (after && after->Kind == K::Second))
        code.Kind = K::Minute;
    }
    // The clock a spreadsheet's h follows is told by its AM/PM word.
    if ((code.Kind == K::Hour24 || code.Kind == K::Hour12) && !code.HourAsWritten)
      code.Kind = am ? K::Hour12 : K::Hour24;
  }
  std::string text;
  for (const TForeignCode& code : codes) text += CodeText(code);
  // Only a spelling the codes take is one.
  const TDateFormatCodes read = ReadDateFormatCodes(text);
  return read.Valid ? read.Spelling : std::string();
}

std::string DateFormatProblemText(std::string_view format, const TDateFormatCodes& codes) {
  std::string text = codes.Problem + ", so its dates would be read otherwise. ";
  const std::string spelling = DateFormatInCodes(format);
  if (!spelling.empty()) return text + "Write it " + Quoted(spelling) + ", which reads them.";
  return text + "Write it in the codes of a date format: yyyy, yy, mm (the month), mon, dd, dy, hh24, hh with AM, mi "
                "(the minute), ss, f for each digit of a fraction, TZR, and the separators between them.";
}

std::string MonthFormatDay(const std::vector<TDateCode>& codes) {
  // year, month; or year, one separator, month.
  const size_t n = codes.size();
  if (n < 2 || codes[n - 1].Kind != K::Month) return {};
  const bool year = codes[0].Kind == K::Year4 || codes[0].Kind == K::Year2;
  if (n == 2 && year) return "dd";
  if (n == 3 && year && codes[1].Kind == K::Literal && codes[1].Text.size() == 1 && codes[1].Text != " ")
    return codes[1].Text + "dd";
  return {};
}

std::string WidenedDateFormat(const std::string& codes, bool withTime, bool fraction, bool timeAlone) {
  TDateFormatCodes read = ReadDateFormatCodes(codes);
  if (!read.Valid) return codes;
  std::string result = codes;
  // A month of a year is its first day.
  if (!timeAlone) {
    if (const std::string day = MonthFormatDay(read.Codes); !day.empty()) {
      result += day;
      read = ReadDateFormatCodes(result);
    }
  }
  if (!withTime && !timeAlone) return result;
  bool hour = false, minute = false, second = false;
  for (const TDateCode& code : read.Codes) {
    hour = hour || code.Kind == K::Hour24 || code.Kind == K::Hour12;
    minute = minute || code.Kind == K::Minute;
    second = second || code.Kind == K::Second;
  }
  const K last = read.Codes.back().Kind;
  const std::string tail = fraction ? ".ffffff" : "";
  switch (last) {
    case K::Year4: case K::Year2: case K::Month: case K::MonthName: case K::Day:
      return hour || timeAlone ? result : result + " hh24:mi:ss" + tail;
    case K::Minute:
      return hour && !second ? result + ":ss" + tail : result;
    case K::Second:
      return hour && minute ? result + tail : result;
    default:
      return result;
  }
}

std::string DateFormatDatesProblem(const TDateFormatCodes& codes) {
  bool year = false, month = false, day = false;
  for (const TDateCode& code : codes.Codes) {
    year = year || code.Kind == K::Year4 || code.Kind == K::Year2;
    month = month || code.Kind == K::Month || code.Kind == K::MonthName;
    day = day || code.Kind == K::Day;
  }
  if (!year && !month && !day)
    return "it reads a time without a date, which a field of dates does not take (a time field does). Give it the "
           "day, month and year of the field's texts, such as \"yyyy-mm-dd hh24:mi:ss\".";
  if (year && month && (day || !MonthFormatDay(codes.Codes).empty())) return {};
  const char* lacks = !year ? "year" : !month ? "month" : "day";
  return std::string("it has no ") + lacks + ", which the database would make up. Give it the day, month and year " +
         "of the field's texts, such as \"dd.mm.yyyy\".";
}
