#include "db/DBFDateFormatParser.h"

void TDBFDateFormatParser::AddDatabaseFormats() { TAccessDateFormatParser::AddDatabaseFormats(); }

