#include "engine/DateFormatMatcher.h"

#include "engine/DateFormatParser.h"

TDateFormatParser* TDateFormatMatcher::GetParser() { return FParser; }

std::string TDateFormatMatcher::DetectFormat(int columnIndex, const TSampleRows& rows) {
  TDateFormatParser* parser = GetParser();
  return parser ? parser->DetectColumnDatabaseFormat(rows, columnIndex) : std::string();
}

bool TDateFormatMatcher::CanDetect() { return false; }

bool TDateFormatMatcher::IsDateField(const std::string& /*fieldName*/) { return false; }

std::string TDateFormatMatcher::MatchColumnFormat(const std::string& fieldName, int columnIndex,
                                                  const TSampleRows& rows, bool* orderOpen) {
  if (orderOpen) *orderOpen = false;
  if (!CanDetect() || !IsDateField(fieldName) || !GetParser()) return "";
  bool open = false;
  GetParser()->ProposeColumnFormat(rows, columnIndex, open);
  if (orderOpen) *orderOpen = open;
  return open ? std::string() : DetectFormat(columnIndex, rows);
}

TStringList TDateFormatMatcher::GetDateFormats() {
  TDateFormatParser* parser = GetParser();
  return parser ? parser->GetOfferedFormats() : TStringList();
}
