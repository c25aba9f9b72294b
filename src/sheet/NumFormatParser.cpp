/*
 * Scans a spreadsheet number format string into sections of typed elements, which the
 * classification step then reads. The constructor copies the text, puts a cursor on its first
 * byte, runs the scanner and then classifies the result. All scanners share one cursor, FCurrent
 * with its byte FToken: each scanner leaves it on the last byte it consumed, and the calling loop
 * steps past that byte with NextChar. A ';' starts a new section, and elements are appended to the
 * current one. Any error is stored in FStatus, which stops the scanning loops.
 */
#include "sheet/NumFormatParser.h"

#include "app/SysUtils.h"
#include "sheet/CurrencyRegistry.h"

TsNumFormatParser::TsNumFormatParser(std::string_view formatString, const TFormatSettings& settings)
    : FFormatSettings(settings), FText(formatString) {
  // The pointers point into the member copy, so the caller's view need not outlive the parser.
  // FToken is the first byte, or the terminating zero when the text is empty.
  FStart = FText.c_str();
  FEnd = FStart + FText.size();
  FCurrent = FStart;
  FToken = *FCurrent;
  Parse();
  ClassifySections();
}

// --- reading primitives ---

char TsNumFormatParser::NextChar() {
  // Stops at FEnd: past the end it returns 0 and leaves the cursor where it is.
  if (FCurrent < FEnd) {
    ++FCurrent;
    FToken = *FCurrent;  // the terminating 0 at FEnd
    return FToken;
  }
  return 0;
}

char TsNumFormatParser::PrevChar() {
  // Never moves before the start. Scanners use it to step back onto the last byte of a run, so
  // that the caller's NextChar lands on the byte after the run.
  if (FCurrent > FStart) --FCurrent;
  FToken = *FCurrent;
  return FToken;
}

int TsNumFormatParser::CountRun(char c) {
  // Counts the run and leaves the cursor on the first byte after it: for 'yyyy-' it returns 4,
  // with the cursor on '-'.
  int n = 0;
  while (FCurrent < FEnd && FToken == c) {
    ++n;
    NextChar();
  }
  return n;
}

void TsNumFormatParser::AddSection() {
  FSections.emplace_back();
  // Later elements go to the new section through FCurrSection.
  FCurrSection = static_cast<int>(FSections.size()) - 1;
}

void TsNumFormatParser::AddElement(TsNumFormatToken kind, int32_t intValue, std::string text, double floatValue) {
  FSections[static_cast<size_t>(FCurrSection)].Elements.emplace_back(kind, intValue, std::move(text), floatValue);
}

// The whole UTF-8 sequence starting at the current byte; the current byte
// ends on its last byte.
std::string TsNumFormatParser::ReadUtf8Char() {
  std::string s(1, FToken);
  auto lead = static_cast<unsigned char>(FToken);
  // The lead byte gives the number of continuation bytes: 0xE0 to 0xEF has two more. Reading stops
  // early at the end of the text or at a byte that is not of the form 10xxxxxx.
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  for (; more > 0 && FCurrent + 1 < FEnd && (static_cast<unsigned char>(FCurrent[1]) & 0xC0) == 0x80; --more)
    s += NextChar();
  return s;
}

// --- scanner ---

void TsNumFormatParser::Parse() {
  AddSection();
  // An empty format becomes one section holding only General.
  if (FText.empty()) {
    AddElement(feGeneral);
    return;
  }
  // At the top level, ':' and ';' are handled here. 'G' only chooses between an era and General,
  // and every other byte goes to ScanFormat.
  while (FCurrent < FEnd && FStatus == psOK) {
    switch (FToken) {
      case '"': ScanQuotedText(); break;
      case ':': AddElement(feDateTimeSep, 0, ":"); break;
      case ';': AddSection(); break;
      case 'G': case 'g':
        if (StartsEra()) ScanFormat();
        else ScanGeneral();
        break;
      case '[': ScanBracket(); break;
      default: ScanFormat(); break;
    }
    NextChar();
  }
}

// Scans elements until the end, an error or a ';'. The ';' adds a section and returns with the
// cursor on it, so Parse's NextChar moves past it.
void TsNumFormatParser::ScanFormat() {
  while (FCurrent < FEnd && FStatus == psOK) {
    switch (FToken) {
      case ' ': AddElement(feSpace, 0, " "); break;
      case '"': ScanQuotedText(); break;
      case '.':
        // The decimals of elapsed seconds ('[ss].000'): the bracket has
        // ended the date/time run, but the point still belongs to it.
        if (AfterSeconds()) ScanMilliseconds();
        else ScanNumber();
        break;
      case '#': case ',': case '-': case '0': case '?': ScanNumber(); break;
      case '%': AddElement(fePercent, 0, "%"); break;
      case '(': case ')': AddElement(feSignBracket, 0, std::string(1, FToken)); break;
      // '*' repeats the following character as fill, '_' reserves the width of the following
      // character, and '\' makes the following character literal. Each of them reads a whole UTF-8
      // character.
      case '*':
        NextChar();
        if (FCurrent < FEnd) AddElement(feFill, 0, ReadUtf8Char());
        break;
      case ';': AddSection(); return;
      case '@': AddElement(feTextAt, 0, "@"); break;
      case 'A': case 'a': ScanAmPm(); break;
      case 'D': case 'H': case 'M': case 'N': case 'S': case 'Y':
      case 'd': case 'h': case 'm': case 'n': case 's': case 'y':
      case 'B': case 'E': case 'b': case 'e': ScanDateTime(); break;
      case 'G': case 'g':
        if (StartsEra()) ScanDateTime();
        else ScanGeneral();
        break;
      case '[': ScanBracket(); break;
      case '\\':
        NextChar();
        if (FCurrent < FEnd) AddElement(feText, 0, ReadUtf8Char());
        break;
      case '_':
        NextChar();
        if (FCurrent < FEnd) AddElement(feCharWidth, 0, ReadUtf8Char());
        break;
      default:
        // Any other byte is a literal character, unless it starts one of the East Asian AM/PM
        // words.
        if (!ScanAmPmWord()) AddElement(feText, 0, ReadUtf8Char());
        break;
    }
    NextChar();
  }
}

// 'General' in any letter case starts at the current character.
bool TsNumFormatParser::StartsGeneral() const {
  static constexpr char rest[] = "eneral";
  // Each read is bounded by FEnd and case-insensitive: 'GENERAL' matches, while a 'Gen' at the end
  // of the text does not.
  for (size_t i = 0; i < 6; ++i)
    if (FCurrent + 1 + i >= FEnd || UpCase(FCurrent[1 + i]) != UpCase(rest[i])) return false;
  return true;
}

// A 'g' that is no 'General' in a section that names its locale
// ('[$-411]ggge"年"'): the era of an East Asian calendar.
bool TsNumFormatParser::StartsEra() const {
  if (StartsGeneral()) return false;
  // Only a locale element that was scanned earlier in the current section counts.
  for (const auto& e : FSections[static_cast<size_t>(FCurrSection)].Elements)
    if (e.Kind == feLocale) return true;
  return false;
}

// The AM/PM markers of Chinese, Japanese and Korean formats ('上午/下午hh"時"'):
// the part before the '/' shows before noon, the part after it from noon.
bool TsNumFormatParser::ScanAmPmWord() {
  static constexpr std::string_view words[] = {"\u4E0A\u5348/\u4E0B\u5348", "\u5348\u524D/\u5348\u5F8C",
                                               "\uC624\uC804/\uC624\uD6C4"};
  const std::string_view rest(FCurrent, static_cast<size_t>(FEnd - FCurrent));
  for (std::string_view w : words) {
    if (!rest.starts_with(w)) continue;
    // Advances w.size() - 1 bytes onto the word's last byte, leaving the cursor where the other
    // scanners leave it.
    for (size_t i = 1; i < w.size(); ++i) NextChar();
    AddElement(feAmPm, 0, std::string(w));
    return true;
  }
  return false;
}

void TsNumFormatParser::ScanGeneral() {
  // The status is set to the error first and cleared only when all six following letters match.
  // Any mismatch, including the end of the text, leaves the error in place.
  FStatus = psErrGeneralExpected;
  static constexpr char rest[] = "eneral";
  for (int i = 0; i < 6; ++i)
    if (UpCase(NextChar()) != UpCase(rest[i])) return;
  AddElement(feGeneral);
  FStatus = psOK;
}

void TsNumFormatParser::ScanQuotedText() {
  std::string text;
  NextChar();
  // Bytes between the quotes are kept as they are; there are no escapes inside quotes.
  while (FCurrent < FEnd && FToken != '"') {
    text += FToken;
    NextChar();
  }
  // A quote that is never closed is an error.
  if (FCurrent >= FEnd) {
    FStatus = psErrQuoteExpected;
    return;
  }
  // Quoted text that is a registered symbol counts as currency only when the settings have a
  // non-empty currency string.
  if (!FFormatSettings.CurrencyString.empty() && CurrencyRegistered(text))
    AddElement(feCurrency, 0, std::move(text));
  else
    AddElement(feText, 0, std::move(text));
}

void TsNumFormatParser::ScanAmPm() {
  std::string text;
  while (FCurrent < FEnd) {
    char c = FToken;
    // Gathers 'A', 'M' and 'P' in either case, and '/', so 'AM/PM' and 'A/P' each become one
    // marker.
    if (c != 'A' && c != 'M' && c != 'P' && c != 'a' && c != 'm' && c != 'p' && c != '/') break;
    text += c;
    NextChar();
  }
  // Steps back onto the last gathered byte.
  PrevChar();
  // 'aaa' and 'aaaa' are the weekday of Japanese formats ('m/d(aaa)'), no
  // AM/PM marker.
  if ((text.size() == 3 || text.size() == 4) && text.find_first_not_of("aA") == std::string::npos)
    AddElement(feWeekday, static_cast<int32_t>(text.size()));
  else
    AddElement(feAmPm, 0, std::move(text));
}

// A '.' followed by '0', 'Z' or 'z': the decimals of the seconds.
bool TsNumFormatParser::StartsMilliseconds() const {
  return FCurrent + 1 < FEnd && (FCurrent[1] == '0' || FCurrent[1] == 'Z' || FCurrent[1] == 'z');
}

// The current '.' follows the section's seconds and starts their decimals.
bool TsNumFormatParser::AfterSeconds() const {
  const auto& elements = FSections[static_cast<size_t>(FCurrSection)].Elements;
  // Applies only when the last element of the section so far is a seconds run.
  return !elements.empty() && elements.back().Kind == feSecond && StartsMilliseconds();
}

// The decimal point and the digits of the seconds' decimals.
void TsNumFormatParser::ScanMilliseconds() {
  AddElement(feDecimalSep, 0, ".");
  char digit = NextChar();
  // Counts the repeats of the first decimal digit: '.000' gives 3. The cursor then steps back onto
  // the last digit.
  int n = CountRun(digit);
  PrevChar();
  AddElement(feMilliseconds, n);
}

void TsNumFormatParser::ScanDateTime() {
  // Scans one date/time run. An unknown byte ends the run with the cursor stepped back, so the
  // caller's NextChar returns to that byte and the caller's own scanner reads it.
  while (FCurrent < FEnd && FStatus == psOK) {
    char c = FToken;
    switch (c) {
      case ',': case '-': AddElement(feText, 0, std::string(1, c)); break;
      case '.':
        if (StartsMilliseconds()) ScanMilliseconds();
        else AddElement(feDateTimeSep, 0, ".");
        break;
      case '/': case ':': AddElement(feDateTimeSep, 0, std::string(1, c)); break;
      case 'A': case 'a': ScanAmPm(); break;
      case 'D': case 'd': case 'H': case 'h': case 'M': case 'N': case 'm': case 'n':
      case 'S': case 's': case 'Y': case 'y': {
        // Each same-letter run is one element: 'yyyy' gives feYear with length 4. 'm' and 'n' runs
        // stay undecided and keep their letter for FixMonthMinuteToken.
        int n = CountRun(c);
        PrevChar();
        switch (UpCase(c)) {
          case 'D': AddElement(feDay, n); break;
          case 'H': AddElement(feHour, n); break;
          case 'S': AddElement(feSecond, n); break;
          case 'Y': AddElement(feYear, n); break;
          default: AddElement(feMonthOrMinute, n, std::string(1, c)); break;
        }
        break;
      }
      case 'E': case 'e': case 'G': case 'g': {
        // Any other 'g' is General's; the caller's scanner takes it.
        if ((c == 'G' || c == 'g') && !StartsEra()) {
          PrevChar();
          return;
        }
        // 'ee' gives feEraYear with length 2, marked "e"; 'ggg' gives feEra with length 3.
        const int n = CountRun(c);
        PrevChar();
        if (c == 'E' || c == 'e') AddElement(feEraYear, n, "e");
        else AddElement(feEra, n);
        break;
      }
      case 'B': case 'b': {
        // 'bb' and 'bbbb' are the Buddhist year; other runs are text.
        const int n = CountRun(c);
        PrevChar();
        if (n == 2 || n == 4) AddElement(feEraYear, n, "b");
        else AddElement(feText, 0, std::string(static_cast<size_t>(n), c));
        break;
      }
      case '[': ScanBracket(); break;
      case '\\':
        NextChar();
        if (FCurrent < FEnd) AddElement(feEscaped, 0, ReadUtf8Char());
        break;
      default:
        if (!ScanAmPmWord()) {
          PrevChar();
          return;
        }
        break;
    }
    NextChar();
  }
}

namespace {
// Length of the integer placeholder pattern at p: '#', '0' and ',' where every
// ',' stands between two placeholders ('##,##0', '0,000'). Commas that end the
// pattern are scaling commas and not part of it. Sets hasComma when the
// pattern groups.
size_t GroupedPatternLength(const char* p, const char* end, bool& hasComma) {
  // '#,##0.00' gives 5 and sets hasComma. '0,' gives 1, which leaves the trailing comma for
  // scaling.
  size_t n = 0;
  hasComma = false;
  while (p + n < end) {
    char c = p[n];
    if (c == '#' || c == '0') {
      ++n;
    } else if (c == ',' && p + n + 1 < end && (p[n + 1] == '#' || p[n + 1] == '0')) {
      hasComma = true;
      ++n;
    } else {
      break;
    }
  }
  return n;
}
}  // namespace

void TsNumFormatParser::ScanNumber() {
  // These flags choose what a placeholder run becomes: an integer, decimal or denominator run.
  bool afterDecimal = false;
  bool afterFraction = false;
  while (FCurrent < FEnd && FStatus == psOK) {
    char c = FToken;
    if ((c == '#' || c == '0') && !afterDecimal && !afterFraction) {
      // An integer pattern with grouping commas anywhere in it ('#,##0',
      // '##,##0', '0,000') is one grouped run: the value is printed once.
      bool grouped;
      size_t len = GroupedPatternLength(FCurrent, FEnd, grouped);
      if (grouped) {
        // '#,##0' gives zeros 1 and places 4. The element stores 1 as IntValue and 4 as
        // FloatValue.
        int zeros = 0, places = 0;
        for (size_t i = 0; i < len; ++i) {
          zeros += FCurrent[i] == '0';
          places += FCurrent[i] != ',';
        }
        for (size_t i = 0; i < len; ++i) NextChar();
        // The placeholder count steps the exponent of a scientific format.
        AddElement(feIntGrouped, zeros, ",", places);
        // Commas that end the pattern scale the value: '#,##0,,' adds feScale with 2.
        int k = CountRun(',');
        if (k > 0) AddElement(feScale, k, ",");
        // Stepping back and forth leaves the cursor on the byte after the commas. The continue
        // skips the loop's NextChar, so that byte is scanned next.
        PrevChar();
        NextChar();
        continue;
      }
    }
    switch (c) {
      case '#': {
        int n = CountRun('#');
        PrevChar();
        AddElement(afterFraction ? feDenOptional : afterDecimal ? feDecOptional : feIntOptional, n);
        break;
      }
      case '%': AddElement(fePercent, 0, "%"); break;
      case '+': case '-': AddElement(feSign, 0, std::string(1, c)); break;
      case ',': AddElement(feGroupSep, 0, ","); break;
      case '.':
        AddElement(feDecimalSep, 0, ".");
        afterDecimal = true;
        break;
      case '/': {
        AddElement(feFractionBar, 0, "/");
        afterFraction = true;
        // The digit run just before the bar is the numerator.
        auto& elements = FSections[static_cast<size_t>(FCurrSection)].Elements;
        // Walks back from the element before the bar and turns the nearest integer run into the
        // numerator. In '0 ?/?', the '?' becomes feNumSpace, while the '0' stays the integer part.
        for (size_t i = elements.size() - 1; i-- > 0;) {
          TsNumFormatToken& k = elements[i].Kind;
          if (k == feIntOptional) k = feNumOptional;
          else if (k == feIntZero) k = feNumZero;
          else if (k == feIntSpace) k = feNumSpace;
          else continue;
          break;
        }
        break;
      }
      case '0': {
        int n = CountRun('0');
        // Commas right after a zero run scale the value: '0,' gives feIntZero 1 and feScale 1.
        int k = CountRun(',');
        PrevChar();
        AddElement(afterDecimal ? feDecZero : afterFraction ? feDenZero : feIntZero, n);
        if (k > 0) AddElement(feScale, k, ",");
        break;
      }
      case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
        if (afterFraction) {
          // Digits after the bar form a fixed denominator: '?/16' gives 16. The value stops
          // growing once it reaches 100000000, though further digits are still consumed.
          int64_t d = 0;
          while (FCurrent < FEnd && FToken >= '0' && FToken <= '9') {
            if (d < 100000000) d = d * 10 + (FToken - '0');
            NextChar();
          }
          PrevChar();
          AddElement(feDenFixed, static_cast<int32_t>(d));
        } else {
          // Outside a denominator, a nonzero digit is literal text.
          AddElement(feText, 0, std::string(1, c));
        }
        break;
      case '?': {
        int n = CountRun('?');
        PrevChar();
        AddElement(afterDecimal ? feDecSpace : afterFraction ? feDenSpace : feIntSpace, n);
        break;
      }
      case 'E': case 'e': {
        // 'E+00' gives feExpChar, then feExpSign '+', then feExpDigits 2.
        AddElement(feExpChar, 0, std::string(1, c));
        char s = NextChar();
        if (s == '+' || s == '-') {
          AddElement(feExpSign, 0, std::string(1, s));
          NextChar();
        }
        // '#' and '?' give the exponent's digits as '0' does ('#.##E+##' is
        // scientific, its exponent of at least two digits).
        int n = 0;
        while (FCurrent < FEnd && (FToken == '0' || FToken == '#' || FToken == '?')) {
          ++n;
          NextChar();
        }
        if (n > 0) AddElement(feExpDigits, n);
        PrevChar();
        break;
      }
      case 'G': case 'g': ScanGeneral(); break;
      // Any other byte ends the number. Stepping back lets the caller scan that byte again.
      default: PrevChar(); return;
    }
    NextChar();
  }
}

void TsNumFormatParser::ScanBracket() {
  std::string word;
  // Reads from the byte after '['. Reaching the end before ']' is an error.
  while (FStatus == psOK) {
    char c = NextChar();
    if (FCurrent >= FEnd) {
      FStatus = psErrBracket;
      return;
    }
    switch (c) {
      // In '[$sym-code]', the text up to '-' or ']' is a currency symbol and the text after '-' is
      // a locale. An empty part is not added.
      case '$': {
        std::string symbol;
        NextChar();
        while (FCurrent < FEnd && FToken != '-' && FToken != ']') {
          symbol += FToken;
          NextChar();
        }
        if (!symbol.empty()) AddElement(feCurrency, 0, std::move(symbol));
        if (FToken == '-' && FCurrent < FEnd) {
          std::string locale;
          NextChar();
          while (FCurrent < FEnd && FToken != ']') {
            locale += FToken;
            NextChar();
          }
          if (!locale.empty()) AddElement(feLocale, 0, std::move(locale));
        }
        // The currency or locale part must end on ']'.
        if (FCurrent >= FEnd || FToken != ']') FStatus = psErrBracket;
        return;
      }
      case '<': case '=': case '>': {
        // The operator is kept as the element's text: conditional sections
        // are chosen by it.
        std::string op(1, c);
        NextChar();
        // Accepts two-byte operators such as '<=', '>=' and '<>'.
        if (FToken == '<' || FToken == '=' || FToken == '>') {
          op += FToken;
          NextChar();
        }
        while (FCurrent < FEnd && FToken == ' ') NextChar();
        std::string number;
        while (FCurrent < FEnd && (FToken == '+' || FToken == '-' || FToken == '.' || (FToken >= '0' && FToken <= '9'))) {
          number += FToken;
          NextChar();
        }
        while (FCurrent < FEnd && FToken == ' ') NextChar();
        double value = 0;
        // The number is parsed with ISO settings, so '.' is its decimal point in any locale.
        // '[<=100]' gives the operator '<=' and the value 100.
        if (FCurrent >= FEnd || FToken != ']' || !TryStrToFloat(number, value, TFormatSettings::Iso())) {
          FStatus = psErrBracket;
          return;
        }
        AddElement(feCondition, 0, std::move(op), value);
        return;
      }
      case 'H': case 'M': case 'N': case 'S': case 'h': case 'm': case 'n': case 's':
        // A time letter first in the bracket: a run closed by ']' is an elapsed unit stored with a
        // negative length, so '[hh]' gives feHour -2. Otherwise the run starts a word, such as a
        // color name.
        if (word.empty()) {
          int n = CountRun(c);
          if (FCurrent >= FEnd || FToken == ']') {
            if (FCurrent >= FEnd) {
              FStatus = psErrBracket;
              return;
            }
            char u = UpCase(c);
            // Both 'm' and 'n' mean minutes inside brackets.
            AddElement(u == 'H' ? feHour : u == 'S' ? feSecond : feMinute, -n);
            return;
          }
          word.append(static_cast<size_t>(n), c);
          PrevChar();  // the character after the run is read again
          break;
        }
        word += c;
        break;
      case ']':
        // '[DBNum1]' to '[DBNum4]' ask for East Asian numerals; the digits
        // show as they are, by the rest of the format.
        if (word.size() == 6 && SameText(std::string_view(word).substr(0, 5), "DBNum") && word[5] >= '1' &&
            word[5] <= '4')
          return;
        // Any other bracketed word must name a color.
        ScanColorWord(word);
        return;
      default: word += c; break;
    }
  }
}

void TsNumFormatParser::ScanColorWord(const std::string& word) {
  static const struct {
    const char* Name;
    TsColor Color;
  } colors[] = {{"red", 0x0000FF},   {"black", 0x000000}, {"blue", 0xFF0000},    {"white", 0xFFFFFF},
                {"green", 0x00FF00}, {"cyan", 0xFFFF00},  {"magenta", 0xFF00FF}, {"yellow", 0x00FFFF}};
  // Names are compared lower-cased, so 'Red' and 'RED' both match.
  std::string w = LowerCase(word);
  for (const auto& c : colors) {
    if (w == c.Name) {
      AddElement(feColor, static_cast<int32_t>(c.Color));
      return;
    }
  }
  // 'color' followed by an index, with spaces trimmed: 'Color 10' gives feColor 10. A missing or
  // invalid number is an index error.
  if (StartsStr("color", w)) {
    int n;
    if (TryStrToInt(Trim(std::string_view(w).substr(5)), n)) AddElement(feColor, n);
    else FStatus = psErrNoValidColorIndex;
    return;
  }
  // Any other word is a bracket error.
  FStatus = psErrBracket;
}
