#include "sheet/formats/BuiltInBiffFormats.h"

#include <algorithm>

#include "sheet/NumFormatStrings.h"

namespace {

// Inserts the currency symbol, in double quotes, after each of the first
// three "_(" of an accounting format.
std::string WithCurrencySymbol(std::string format, const std::string& symbol) {
  const std::string quoted = "\"" + symbol + "\"";
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    pos = format.find("_(", pos);
    if (pos == std::string::npos) break;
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

}  // namespace

void AddBuiltInBiffFormats(std::vector<std::string>& list, const TFormatSettings& settings, int lastIndex) {
  list.clear();
  list.reserve(static_cast<size_t>(std::max(lastIndex + 1, 50)));
  list.emplace_back();  // 0: General
  for (const char* s : {"0", "0.00", "#,##0", "#,##0.00"}) list.emplace_back(s);
  const int negative = ParenthesesNegativeCurrencyCode(settings);
  for (int decimals : {0, 2}) {
    for (TsNumberFormat kind : {nfCurrency, nfCurrencyRed})
      list.push_back(MakeCurrencyFormatString(kind, settings, decimals, -1, negative, "?"));
  }
  for (const char* s : {"0%", "0.00%", "0.00E+00", "# ?/?", "# ?\?/?\?"}) list.emplace_back(s);
  // Only the short date (14) and the short date with time (22) follow the
  // settings; the formats between them are the same codes everywhere.
  list.push_back(BuildDateTimeFormatSstring(nfShortDate, settings));
  for (const char* s : {"d-mmm-yy", "d-mmm", "mmm-yy", "h:mm AM/PM", "h:mm:ss AM/PM", "h:mm", "h:mm:ss"})
    list.emplace_back(s);
  list.push_back(BuildDateTimeFormatSstring(nfShortDateTime, settings));
  while (list.size() < 37) list.emplace_back();
  for (const char* s : {"_(#,##0_);(#,##0)", "_(#,##0_);[Red](#,##0)", "_(#,##0.00_);(#,##0.00)",
                        "_(#,##0.00_);[Red](#,##0.00)"})
    list.emplace_back(s);
  const std::string f42 = "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)";
  const std::string f44 = "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)";
  list.push_back(WithCurrencySymbol(f42, settings.CurrencyString));
  list.push_back(f42);
  list.push_back(WithCurrencySymbol(f44, settings.CurrencyString));
  list.push_back(f44);
  for (const char* s : {"nn:ss", "[h]:nn:ss", "nn:ss.z", "##0.0E+0", "@"}) list.emplace_back(s);
  while (static_cast<int>(list.size()) <= lastIndex) list.emplace_back();
}
