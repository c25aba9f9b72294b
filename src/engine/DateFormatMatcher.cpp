#include "engine/DateFormatMatcher.h"

#include "engine/DateFormatParser.h"

TDateFormatParser* TDateFormatMatcher::GetParser() { return FParser; }

std::string TDateFormatMatcher::DetectFormat(int columnIndex, const TSampleRows& rows) {
  TDateFormatParser* parser = GetParser();
  return parser ? parser->DetectColumnDatabaseFormat(rows, columnIndex) : std::string();
}

bool TDateFormatMatcher::CanDetect() { return false; }

bool TDateFormatMatcher::IsDateField(const std::string& /*fieldName*/) { return false; }

bool TDateFormatMatcher::IsTimeField(const std::string& /*fieldName*/) { return false; }

std::string TDateFormatMatcher::MatchColumnFormat(const std::string& fieldName, int columnIndex,
                                                  const TSampleRows& rows, bool* orderOpen) {
  if (orderOpen) *orderOpen = false;
  if (!CanDetect() || !IsDateField(fieldName) || !GetParser()) return "";
  bool open = false;
  GetParser()->ProposeColumnFormat(rows, columnIndex, open);
  if (orderOpen) *orderOpen = open;
  if (open) return {};
  // A format the field would not take (times alone for a field of dates)
  // is none to propose: each such value is refused for what it is.
  const std::string format = DetectFormat(columnIndex, rows);
  std::string accepted, reason;
  return GetParser()->AcceptFieldFormat(format, IsTimeField(fieldName), accepted, reason) ? format : std::string();
}

TStringList TDateFormatMatcher::GetDateFormats() {
  TDateFormatParser* parser = GetParser();
  return parser ? parser->GetOfferedFormats() : TStringList();
}
