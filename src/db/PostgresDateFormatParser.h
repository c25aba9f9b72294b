/*
 * Declares the PostgreSQL date parser: it takes the base constructors and overrides value cleanup,
 * mask translation and the SQL mask.
 */
#pragma once
// Date texts for PostgreSQL: masks for to_timestamp.
#include "engine/DateFormatParser.h"

class TPostgresDateFormatParser : public TDateFormatParser {
public:
  using TDateFormatParser::TDateFormatParser;

  void CleanValueText() override;
  std::string TranslateFormat(const std::string& format) override;
  std::string GetSqlDateFormat(const std::string& format, TFieldType fieldType) override;
};
