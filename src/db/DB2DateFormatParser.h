/*
 * Inherits the base parser's constructors and overrides, for DB2, the mask translation, the SQL
 * mask and the cleanup of value texts.
 */
#pragma once
// Date texts for DB2: masks for TIMESTAMP_FORMAT.
#include "engine/DateFormatParser.h"

class TDB2DateFormatParser : public TDateFormatParser {
public:
  using TDateFormatParser::TDateFormatParser;

  void CleanValueText() override;
  std::string TranslateFormat(const std::string& format) override;
  std::string GetSqlDateFormat(const std::string& format, TFieldType fieldType) override;
};
