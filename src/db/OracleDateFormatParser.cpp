#include "db/OracleDateFormatParser.h"

void TOracleDateFormatParser::AddDatabaseFormats() { TDateFormatParser::AddDatabaseFormats(); }

void TOracleDateFormatParser::ConvertValueText() {}

void TOracleDateFormatParser::CleanValueText() {}

std::string TOracleDateFormatParser::TranslateFormat(const std::string& format) { return format; }

std::string TOracleDateFormatParser::GetSqlDateFormat(const std::string& format, TFieldType /*fieldType*/) { return format; }
