#include "db/SqliteDateFormatParser.h"

void TSqliteDateFormatParser::AddDatabaseFormats() { TDateFormatParser::AddDatabaseFormats(); }

void TSqliteDateFormatParser::ConvertValueText() {}

void TSqliteDateFormatParser::CleanValueText() {}

std::string TSqliteDateFormatParser::TranslateFormat(const std::string& format) { return format; }

