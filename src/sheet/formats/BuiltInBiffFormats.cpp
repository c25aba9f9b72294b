/*
 * Builds Excel's built-in number format codes by index, and resolves the format ids that some East
 * Asian and Thai files save without a code. AddBuiltInBiffFormats fills indexes 0 to 49 in order,
 * mixing fixed codes with currency and date codes built from the TFormatSettings. The helpers in
 * the first anonymous namespace reshape the currency and accounting codes. ImpliedKind and the
 * language tables of the second namespace serve ImpliedBuiltInFormat, and the two
 * ImpliedFormatLanguageOf functions supply its language.
 */
#include "sheet/formats/BuiltInBiffFormats.h"

#include <algorithm>
#include <iterator>

#include "sheet/NumFormatStrings.h"

namespace {

// Inserts the currency symbol, in double quotes, after each of the first
// three "_(" of an accounting format.
std::string WithCurrencySymbol(std::string format, const std::string& symbol) {
  // The symbol goes in verbatim between quotes. With "$", "_(* #,##0_);_(* (#,##0);…" becomes
  // "_(\"$\"* #,##0_);_(\"$\"* (#,##0);…". The fourth "_(" of the accounting codes, the one in the
  // text section, lies past the limit of three and stays bare.
  const std::string quoted = "\"" + symbol + "\"";
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    pos = format.find("_(", pos);
    if (pos == std::string::npos) break;
    // The insert lands right after the two characters. Moving pos past the inserted text as well
    // keeps the next search from starting inside it.
    pos += 2;
    format.insert(pos, quoted);
    pos += quoted.size();
  }
  return format;
}

// Excel's currency formats 5 to 8 show negatives in parentheses, the symbol
// on the side the settings put it.
int ParenthesesNegativeCurrencyCode(const TFormatSettings& settings) {
  switch (settings.CurrencyFormat) {
    case 1: return 4;   // (1$)
    case 2: return 14;  // ($ 1)
    case 3: return 15;  // (1 $)
    default: return 0;  // ($1)
  }
}

// Excel's currency formats 5 to 8 leave a closing bracket's room after a
// positive or zero amount where negatives show in brackets
// ('"$"#,##0_);("$"#,##0)' shows '$1,235 '), so that the amounts of a
// column line up.
std::string WithRoomForBracket(const std::string& format) {
  // Splits at ';' only outside double quotes and outside [...] groups, so a ';' in a quoted
  // literal or a bracketed condition stays in its section. Quotes are tested first, so brackets
  // inside quotes don't count, and a stray ']' never takes depth below 0.
  std::vector<std::string> sections(1);
  bool quoted = false;
  int depth = 0;
  for (char c : format) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && c == '[') ++depth;
    else if (!quoted && c == ']' && depth > 0) --depth;
    if (c == ';' && !quoted && depth == 0) sections.emplace_back();
    else sections.back() += c;
  }
  // Only a code whose second (negative) section ends with ')' is changed; "[Red](…)" counts too.
  // '"$"#,##0;("$"#,##0)' becomes '"$"#,##0_);("$"#,##0)', and a third section also gets "_)". A
  // one-section code, or one whose negatives show with a minus, comes back unchanged.
  if (sections.size() < 2 || !sections[1].ends_with(')')) return format;
  std::string out;
  for (size_t i = 0; i < sections.size(); ++i) {
    if (i > 0) out += ';';
    out += sections[i];
    if (i != 1) out += "_)";
  }
  return out;
}

}  // namespace

// The position in the list is the format index, so the pushes must keep this order. 0 is General
// (empty), 1-4 plain numbers, 5-8 currency, 9-13 percents, scientific and fractions, 14 the short
// date, 15-21 fixed dates and times, 22 the short date with time, 23-36 empty, 37-44 bracketed and
// accounting numbers, and 45-49 fixed codes.
void AddBuiltInBiffFormats(std::vector<std::string>& list, const TFormatSettings& settings, int lastIndex) {
  list.clear();
  // With a small or negative lastIndex, the list still ends with exactly 50 entries.
  list.reserve(static_cast<size_t>(std::max(lastIndex + 1, 50)));
  list.emplace_back();  // 0: General
  for (const char* s : {"0", "0.00", "#,##0", "#,##0.00"}) list.emplace_back(s);
  const int negative = ParenthesesNegativeCurrencyCode(settings);
  // Decimals outer and kind inner give 5 = no decimals, 6 = no decimals in red, 7 = two decimals,
  // 8 = two decimals in red.
  for (int decimals : {0, 2}) {
    for (TsNumberFormat kind : {nfCurrency, nfCurrencyRed})
      list.push_back(WithRoomForBracket(MakeCurrencyFormatString(kind, settings, decimals, -1, negative, "?")));
  }
  for (const char* s : {"0%", "0.00%", "0.00E+00", "# ?/?", "# ?\?/?\?"}) list.emplace_back(s);
  // Only the short date (14) and the short date with time (22) follow the
  // settings; the formats between them are the same codes everywhere.
  list.push_back(BuildDateTimeFormatSstring(nfShortDate, settings));
  for (const char* s : {"d-mmm-yy", "d-mmm", "mmm-yy", "h:mm AM/PM", "h:mm:ss AM/PM", "h:mm", "h:mm:ss"})
    list.emplace_back(s);
  list.push_back(BuildDateTimeFormatSstring(nfShortDateTime, settings));
  while (list.size() < 37) list.emplace_back();
  for (const char* s : {"#,##0 ;(#,##0)", "#,##0 ;[Red](#,##0)", "#,##0.00_);(#,##0.00)", "#,##0.00_);[Red](#,##0.00)"})
    list.emplace_back(s);
  // The accounting formats: 41 and 43 without a currency symbol, 42 and 44
  // with the settings' one.
  const std::string f41 = "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)";
  const std::string f43 = "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)";
  list.push_back(f41);
  list.push_back(WithCurrencySymbol(f41, settings.CurrencyString));
  list.push_back(f43);
  list.push_back(WithCurrencySymbol(f43, settings.CurrencyString));
  for (const char* s : {"nn:ss", "[h]:nn:ss", "nn:ss.0", "##0.0E+0", "@"}) list.emplace_back(s);
  while (static_cast<int>(list.size()) <= lastIndex) list.emplace_back();
}

namespace {

enum TImpliedKind : uint8_t { ikNone, ikDate, ikTime, ikDateTime, ikNumber };

// What an implied id shows without a language to define it: LibreOffice and
// Excel elsewhere show 27-36 and 50-58 as the short date, 32-35 as the time.
TImpliedKind ImpliedKind(int id) {
  if ((id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 58)) return ikDate;
  if (id >= 32 && id <= 35) return ikTime;
  if ((id >= 59 && id <= 62) || (id >= 67 && id <= 70)) return ikNumber;
  if ((id >= 71 && id <= 74) || id == 81) return ikDate;
  if (id == 77) return ikDateTime;
  if (id == 75 || id == 76 || (id >= 78 && id <= 80)) return ikTime;
  return ikNone;
}

// The definitions by language of ids 27-36 and 50-58, and the Thai ones of
// 59-81 (their Thai digits and letters written as the usual codes).
const char* const ChineseTraditional[] = {
    "[$-404]e/m/d", "[$-404]e\"\u5E74\"m\"\u6708\"d\"\u65E5\"", "[$-404]e\"\u5E74\"m\"\u6708\"d\"\u65E5\"", "m/d/yy",
    "yyyy\"\u5E74\"m\"\u6708\"d\"\u65E5\"", "hh\"\u6642\"mm\"\u5206\"", "hh\"\u6642\"mm\"\u5206\"ss\"\u79D2\"",
    "\u4E0A\u5348/\u4E0B\u5348hh\"\u6642\"mm\"\u5206\"", "\u4E0A\u5348/\u4E0B\u5348hh\"\u6642\"mm\"\u5206\"ss\"\u79D2\"",
    "[$-404]e/m/d",
    // 50-58
    "[$-404]e/m/d", "[$-404]e\"\u5E74\"m\"\u6708\"d\"\u65E5\"", "\u4E0A\u5348/\u4E0B\u5348hh\"\u6642\"mm\"\u5206\"",
    "\u4E0A\u5348/\u4E0B\u5348hh\"\u6642\"mm\"\u5206\"ss\"\u79D2\"", "[$-404]e\"\u5E74\"m\"\u6708\"d\"\u65E5\"",
    "\u4E0A\u5348/\u4E0B\u5348hh\"\u6642\"mm\"\u5206\"", "\u4E0A\u5348/\u4E0B\u5348hh\"\u6642\"mm\"\u5206\"ss\"\u79D2\"",
    "[$-404]e/m/d", "[$-404]e\"\u5E74\"m\"\u6708\"d\"\u65E5\""};
const char* const ChineseSimplified[] = {
    "yyyy\"\u5E74\"m\"\u6708\"", "m\"\u6708\"d\"\u65E5\"", "m\"\u6708\"d\"\u65E5\"", "m-d-yy",
    "yyyy\"\u5E74\"m\"\u6708\"d\"\u65E5\"", "h\"\u65F6\"mm\"\u5206\"", "h\"\u65F6\"mm\"\u5206\"ss\"\u79D2\"",
    "\u4E0A\u5348/\u4E0B\u5348h\"\u65F6\"mm\"\u5206\"", "\u4E0A\u5348/\u4E0B\u5348h\"\u65F6\"mm\"\u5206\"ss\"\u79D2\"",
    "yyyy\"\u5E74\"m\"\u6708\"",
    // 50-58
    "yyyy\"\u5E74\"m\"\u6708\"", "m\"\u6708\"d\"\u65E5\"", "yyyy\"\u5E74\"m\"\u6708\"", "m\"\u6708\"d\"\u65E5\"",
    "m\"\u6708\"d\"\u65E5\"", "\u4E0A\u5348/\u4E0B\u5348h\"\u65F6\"mm\"\u5206\"",
    "\u4E0A\u5348/\u4E0B\u5348h\"\u65F6\"mm\"\u5206\"ss\"\u79D2\"", "yyyy\"\u5E74\"m\"\u6708\"", "m\"\u6708\"d\"\u65E5\""};
const char* const Japanese[] = {
    "[$-411]ge.m.d", "[$-411]ggge\"\u5E74\"m\"\u6708\"d\"\u65E5\"", "[$-411]ggge\"\u5E74\"m\"\u6708\"d\"\u65E5\"", "m/d/yy",
    "yyyy\"\u5E74\"m\"\u6708\"d\"\u65E5\"", "h\"\u6642\"mm\"\u5206\"", "h\"\u6642\"mm\"\u5206\"ss\"\u79D2\"",
    "yyyy\"\u5E74\"m\"\u6708\"", "m\"\u6708\"d\"\u65E5\"", "[$-411]ge.m.d",
    // 50-58
    "[$-411]ge.m.d", "[$-411]ggge\"\u5E74\"m\"\u6708\"d\"\u65E5\"", "yyyy\"\u5E74\"m\"\u6708\"", "m\"\u6708\"d\"\u65E5\"",
    "[$-411]ggge\"\u5E74\"m\"\u6708\"d\"\u65E5\"", "yyyy\"\u5E74\"m\"\u6708\"", "m\"\u6708\"d\"\u65E5\"", "[$-411]ge.m.d",
    "[$-411]ggge\"\u5E74\"m\"\u6708\"d\"\u65E5\""};
const char* const Korean[] = {
    "yyyy\"\u5E74\" mm\"\u6708\" dd\"\u65E5\"", "mm-dd", "mm-dd", "mm-dd-yy",
    "yyyy\"\uB144\" mm\"\uC6D4\" dd\"\uC77C\"", "h\"\uC2DC\" mm\"\uBD84\"", "h\"\uC2DC\" mm\"\uBD84\" ss\"\uCD08\"",
    "yyyy-mm-dd", "yyyy-mm-dd", "yyyy\"\u5E74\" mm\"\u6708\" dd\"\u65E5\"",
    // 50-58
    "yyyy\"\u5E74\" mm\"\u6708\" dd\"\u65E5\"", "mm-dd", "yyyy-mm-dd", "yyyy-mm-dd", "mm-dd", "yyyy-mm-dd", "yyyy-mm-dd",
    "yyyy\"\u5E74\" mm\"\u6708\" dd\"\u65E5\"", "mm-dd"};
// 59-81; 63-66 are no implied format.
const char* const Thai[] = {"0", "0.00", "#,##0", "#,##0.00", "", "", "", "", "0%", "0.00%", "# ?/?", "# ?\?/?\?",
                            "d/m/yyyy", "d-mmm-yy", "d-mmm", "mmm-yy", "h:mm", "h:mm:ss", "d/m/yyyy h:mm", "mm:ss",
                            "[h]:mm:ss", "mm:ss.0", "d/m/bb"};

// Ties the table sizes to the index arithmetic of ImpliedBuiltInFormat: 19 entries for ids 27-36
// and 50-58, and 23 for ids 59-81. A table that gains or loses an entry fails to compile.
static_assert(std::size(ChineseTraditional) == 19 && std::size(ChineseSimplified) == 19 && std::size(Japanese) == 19 &&
              std::size(Korean) == 19 && std::size(Thai) == 23);

}  // namespace

// Code page 1361 maps to Korean, as 949 does.
TImpliedFormatLanguage ImpliedFormatLanguageOfCodePage(int codePage) {
  switch (codePage) {
    case 874: return TImpliedFormatLanguage::Thai;
    case 932: return TImpliedFormatLanguage::Japanese;
    case 936: return TImpliedFormatLanguage::ChineseSimplified;
    case 949: case 1361: return TImpliedFormatLanguage::Korean;
    case 950: return TImpliedFormatLanguage::ChineseTraditional;
    default: return TImpliedFormatLanguage::None;
  }
}

TImpliedFormatLanguage ImpliedFormatLanguageOfCountry(int country) {
  switch (country) {
    case 66: return TImpliedFormatLanguage::Thai;
    case 81: return TImpliedFormatLanguage::Japanese;
    case 82: return TImpliedFormatLanguage::Korean;
    case 86: return TImpliedFormatLanguage::ChineseSimplified;
    case 886: return TImpliedFormatLanguage::ChineseTraditional;
    default: return TImpliedFormatLanguage::None;
  }
}

std::string ImpliedBuiltInFormat(int id, TImpliedFormatLanguage language, const TFormatSettings& settings) {
  const TImpliedKind kind = ImpliedKind(id);
  if (kind == ikNone) return {};
  // The two East Asian ranges share one 19-entry index: id 27 → 0, 36 → 9, 50 → 10, 58 → 18. For
  // other ids, at is computed but never used.
  const bool eastAsian = (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
  const int at = id <= 36 ? id - 27 : id - 50 + 10;
  switch (language) {
    case TImpliedFormatLanguage::ChineseTraditional: if (eastAsian) return ChineseTraditional[at]; break;
    case TImpliedFormatLanguage::ChineseSimplified: if (eastAsian) return ChineseSimplified[at]; break;
    case TImpliedFormatLanguage::Japanese: if (eastAsian) return Japanese[at]; break;
    case TImpliedFormatLanguage::Korean: if (eastAsian) return Korean[at]; break;
    // Thai covers only ids outside those ranges: id 71 → Thai[12], "d/m/yyyy". A language whose
    // table lacks the id (Thai for id 30, Japanese for id 60) breaks out to the fallbacks below.
    case TImpliedFormatLanguage::Thai: if (!eastAsian) return Thai[id - 59]; break;
    case TImpliedFormatLanguage::None: break;
  }
  // Dates and times come from the settings, except id 79, which gets a fixed code. The default
  // branch is reached only by ikNumber ids (59-62, 67-70), since ikNone has already returned;
  // their Thai entries are plain codes, so id 60 → "0.00".
  switch (kind) {
    case ikDate: return BuildDateTimeFormatSstring(nfShortDate, settings);
    case ikTime: return id == 79 ? std::string("[h]:nn:ss") : BuildDateTimeFormatSstring(nfLongTime, settings);
    case ikDateTime: return BuildDateTimeFormatSstring(nfShortDateTime, settings);
    default: return Thai[id - 59];
  }
}
