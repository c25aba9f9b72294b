#include "db/PostgresDateFormatParser.h"

void TPostgresDateFormatParser::CleanValueText() {}

std::string TPostgresDateFormatParser::TranslateFormat(const std::string& format) { return format; }

std::string TPostgresDateFormatParser::GetSqlDateFormat(const std::string& format, TFieldType /*fieldType*/) { return format; }
