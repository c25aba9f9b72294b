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
  TDateParts parts;
  if (DecodeDateParts(FValueText, FResolvedFormat, parts)) FValueText = DatePartsText(parts, false);
}

void TSqliteDateFormatParser::CleanValueText() { FValueText = Trim(FValueText); }
