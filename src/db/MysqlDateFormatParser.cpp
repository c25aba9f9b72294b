#include "db/MysqlDateFormatParser.h"

void TMysqlDateFormatParser::AddDatabaseFormats() { TDateFormatParser::AddDatabaseFormats(); }

void TMysqlDateFormatParser::ConvertValueText() {}

void TMysqlDateFormatParser::CleanValueText() {}

std::string TMysqlDateFormatParser::TranslateFormat(const std::string& format) { return format; }

std::string TMysqlDateFormatParser::GetSqlDateFormat(const std::string& format, TFieldType /*fieldType*/) { return format; }
