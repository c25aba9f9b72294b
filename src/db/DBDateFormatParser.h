#pragma once
// The date-text parser of a database kind name.
#include <memory>
#include <string>

#include "engine/DateFormatParser.h"

// "Access", "DB2", "DBF", "MySQL", "Oracle", "PostgreSQL", "SQL Server",
// "SQLite" and "Redshift" (exact comparison) get their own parser; any other
// kind ("ODBC", "Azure SQL", "") the base parser.
std::unique_ptr<TDateFormatParser> NewDBDateFormatParser(const std::string& dbType);
// Makes NewDBDateFormatParser the maker the table structure asks when its
// kind changes. Called once at start-up.
void RegisterDBDateFormatParsers();
