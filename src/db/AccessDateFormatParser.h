#pragma once
// Date texts for Access: the layouts it cannot read are rewritten into ones it can.
#include "engine/DateFormatParser.h"

class TAccessDateFormatParser : public TDateFormatParser {
public:
  using TDateFormatParser::TDateFormatParser;

  void AddDatabaseFormats() override;
  void ConvertValueText() override;
  void CleanValueText() override;
  std::string TranslateFormat(const std::string& format) override;
};
