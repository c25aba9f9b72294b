#pragma once
// Date texts for SQL Server: the layouts it cannot read are rewritten year first with "-".
#include "engine/DateFormatParser.h"

class TMsSqlDateFormatParser : public TDateFormatParser {
public:
  using TDateFormatParser::TDateFormatParser;

  void AddDatabaseFormats() override;
  void ConvertValueText() override;
  void CleanValueText() override;
  std::string TranslateFormat(const std::string& format) override;
};
