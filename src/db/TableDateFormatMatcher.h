#pragma once
// The date-format matcher of a database-table destination: the parser is the
// one of its table structure's kind, and date fields are those whose column
// type is a date or time type.
#include "engine/DateFormatMatcher.h"

class TTableStruct;

class TTableDateFormatMatcher : public TDateFormatMatcher {
public:
  explicit TTableDateFormatMatcher(TTableStruct* tableStruct);  // borrowed

  TDateFormatParser* GetParser() override;  // looked up on every call
  bool CanDetect() override;                // true
  bool IsDateField(const std::string& fieldName) override;
  bool IsTimeField(const std::string& fieldName) override;  // of a time type

private:
  TTableStruct* FTableStruct;
};
