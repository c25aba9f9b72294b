#include "db/DB2DateFormatParser.h"

void TDB2DateFormatParser::CleanValueText() {}

std::string TDB2DateFormatParser::TranslateFormat(const std::string& format) { return format; }

std::string TDB2DateFormatParser::GetSqlDateFormat(const std::string& format, TFieldType /*fieldType*/) { return format; }
