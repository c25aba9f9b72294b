#pragma once
// Date texts for Redshift: as PostgreSQL.
#include "db/PostgresDateFormatParser.h"

class TRedshiftDateFormatParser : public TPostgresDateFormatParser {
public:
  using TPostgresDateFormatParser::TPostgresDateFormatParser;

};
