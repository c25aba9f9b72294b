#pragma once
// The date-text parser of a database kind name.
#include <functional>
#include <memory>
#include <string>

#include "engine/DateFormatParser.h"

// "Access", "DB2", "DBF", "MySQL", "Oracle", "PostgreSQL", "SQL Server",
// "SQLite" and "Redshift" (exact comparison) get their own parser; any other
// kind ("ODBC", "Azure SQL", "") the base parser.
std::unique_ptr<TDateFormatParser> NewDBDateFormatParser(const std::string& dbType);
// For n from 12 down to 1, the first run of n lower-case "f" becomes
// replacement(n); longer runs go first, so "fff" is one run of three.
std::string ReplaceFractionRuns(const std::string& format, const std::function<std::string(int)>& replacement);
// The parts as "yyyy-mm-dd hh:nn:ss.f": the date parts joined by "-", the
// time parts by ":", each part only when the format had it; a year given with
// two digits is written with two when twoDigitYear is set.
std::string DatePartsText(const TDateParts& parts, bool twoDigitYear);
// The same text written over text (whose storage is reused).
void WriteDatePartsText(std::string& text, const TDateParts& parts, bool twoDigitYear);

// Makes NewDBDateFormatParser the maker the table structure asks when its
// kind changes. Called once at start-up.
void RegisterDBDateFormatParsers();
