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

}  // namespace

void AddBuiltInBiffFormats(std::vector<std::string>& list, const TFormatSettings& settings, int lastIndex) {
  list.clear();
  list.reserve(static_cast<size_t>(std::max(lastIndex + 1, 50)));
  list.emplace_back();  // 0: General
  for (const char* s : {"0", "0.00", "#,##0", "#,##0.00"}) list.emplace_back(s);
  for (int decimals : {0, 2}) {
    for (TsNumberFormat kind : {nfCurrency, nfCurrencyRed})
      list.push_back(MakeCurrencyFormatString(kind, settings, decimals, -1, -1, "?"));
  }
  for (const char* s : {"0%", "0.00%", "0.00E+00", "# ?/?", "# ?\?/?\?"}) list.emplace_back(s);
  for (TsNumberFormat kind : {nfShortDate, nfLongDate, nfDayMonth, nfMonthYear, nfShortTimeAM, nfLongTimeAM,
                              nfShortTime, nfLongTime, nfShortDateTime})
    list.push_back(BuildDateTimeFormatSstring(kind, settings));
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
  for (const char* s : {"nn:ss", "[h]:nn:ss", "nn:ss.z", "##0.0E+00", "@"}) list.emplace_back(s);
  while (static_cast<int>(list.size()) <= lastIndex) list.emplace_back();
}
