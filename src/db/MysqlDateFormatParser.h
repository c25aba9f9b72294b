#pragma once
// Date texts for MySQL: masks in str_to_date's % syntax.
#include "engine/DateFormatParser.h"

class TMysqlDateFormatParser : public TDateFormatParser {
public:
  using TDateFormatParser::TDateFormatParser;

  void AddDatabaseFormats() override;
  void ConvertValueText() override;
  void CleanValueText() override;
  std::string TranslateFormat(const std::string& format) override;
  std::string GetSqlDateFormat(const std::string& format, TFieldType fieldType) override;
  // A DATETIME column keeps fractions too (DATETIME(3)).
  bool KeepsFraction(TFieldType fieldType) const override;
};
