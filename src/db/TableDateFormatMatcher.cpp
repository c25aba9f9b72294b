/*
 * Answers a table destination's date questions from the TTableStruct it borrows, reading the
 * parser and column types at each call. With no struct there is no parser and no date field.
 */
#include "db/TableDateFormatMatcher.h"

#include "app/DBTypes.h"
#include "engine/TableStruct.h"

TTableDateFormatMatcher::TTableDateFormatMatcher(TTableStruct* tableStruct) : FTableStruct(tableStruct) {}

TDateFormatParser* TTableDateFormatMatcher::GetParser() {
  return FTableStruct ? FTableStruct->GetDateFormatParser() : nullptr;
}

bool TTableDateFormatMatcher::CanDetect() { return true; }

bool TTableDateFormatMatcher::IsDateField(const std::string& fieldName) {
  if (!FTableStruct) return false;
  auto it = FTableStruct->FieldTypes.find(fieldName);
  // Field names match exactly, and a field absent from FieldTypes is not a date field.
  return it != FTableStruct->FieldTypes.end() && IsDateTimeFieldType(it->second);
}

bool TTableDateFormatMatcher::IsTimeField(const std::string& fieldName) {
  if (!FTableStruct) return false;
  auto it = FTableStruct->FieldTypes.find(fieldName);
  return it != FTableStruct->FieldTypes.end() && it->second == ftTime;
}
