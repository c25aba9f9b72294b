#include "db/MsSqlDateFormatParser.h"

void TMsSqlDateFormatParser::AddDatabaseFormats() { TDateFormatParser::AddDatabaseFormats(); }

void TMsSqlDateFormatParser::ConvertValueText() {}

void TMsSqlDateFormatParser::CleanValueText() {}

std::string TMsSqlDateFormatParser::TranslateFormat(const std::string& format) { return format; }

