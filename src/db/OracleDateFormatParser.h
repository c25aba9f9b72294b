#pragma once
// Date texts for Oracle: masks in Oracle's syntax, seven-digit fractions cut to six, "sysdate" as the current time, and the TO_DATE/TO_TIMESTAMP expression of a mask.
#include "engine/DateFormatParser.h"

class TOracleDateFormatParser : public TDateFormatParser {
public:
  using TDateFormatParser::TDateFormatParser;

  void AddDatabaseFormats() override;
  void ConvertValueText() override;
  void CleanValueText() override;
  std::string TranslateFormat(const std::string& format) override;
  std::string GetSqlDateFormat(const std::string& format, TFieldType fieldType) override;
  bool IsCurrentTimeWord(std::string_view value) const override;  // "sysdate" in any letter case
};
