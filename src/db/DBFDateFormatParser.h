#pragma once
// Date texts for DBF tables: as Access, with fewer layouts to rewrite.
#include "db/AccessDateFormatParser.h"

class TDBFDateFormatParser : public TAccessDateFormatParser {
public:
  using TAccessDateFormatParser::TAccessDateFormatParser;

  void AddDatabaseFormats() override;
};
