#include "db/SqliteDateFormatParser.h"

#include "app/SysUtils.h"
#include "db/DBDateFormatParser.h"
#include "engine/DateFormatDetector.h"

void TSqliteDateFormatParser::AddDatabaseFormats() {
  // SQLite keeps dates as text: every layout is rebuilt into one that sorts.
  const TDateFormatDetector detector;
  for (int i = 0; i < detector.Count(); ++i) {
    std::string name = detector.GetFormatName(i);
    if (!ContainsText(name, "excel") && name != "yyyymm") FDatabaseFormats.Add(name);
  }
}

std::string TSqliteDateFormatParser::TranslateFormat(const std::string& format) { return format; }

void TSqliteDateFormatParser::ConvertValueText() {
  if (FResolvedFormat == "ISODate") return;
  TranslateAmPmIfNeeded();
  TranslateMonthNamesIfNeeded();
  // Most values already come as the text they would be rebuilt into.
  if (IsSortableDateText(FValueText, FResolvedFormat)) return;
  TDateParts parts;
  if (DecodeDateParts(FValueText, FResolvedFormat, parts)) WriteDatePartsText(FValueText, parts, false);
}

void TSqliteDateFormatParser::CleanValueText() {
  // Trimmed in place: every date value of a load passes here.
  std::string_view kept = TrimView(FValueText);
  size_t from = static_cast<size_t>(kept.data() - FValueText.data());
  FValueText.erase(from + kept.size());
  FValueText.erase(0, from);
}
