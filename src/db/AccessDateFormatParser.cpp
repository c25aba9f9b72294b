#include "db/AccessDateFormatParser.h"

void TAccessDateFormatParser::AddDatabaseFormats() { TDateFormatParser::AddDatabaseFormats(); }

void TAccessDateFormatParser::ConvertValueText() {}

void TAccessDateFormatParser::CleanValueText() {}

std::string TAccessDateFormatParser::TranslateFormat(const std::string& format) { return format; }

