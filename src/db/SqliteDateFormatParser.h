#pragma once
// Date texts for SQLite, which has no date type: every value is rebuilt as yyyy-mm-dd hh:nn:ss.fff text.
#include "engine/DateFormatParser.h"

class TSqliteDateFormatParser : public TDateFormatParser {
public:
  using TDateFormatParser::TDateFormatParser;

  void AddDatabaseFormats() override;
  void ConvertValueText() override;
  void CleanValueText() override;
  std::string TranslateFormat(const std::string& format) override;
};
