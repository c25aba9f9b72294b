#pragma once
// The SQL dialect of Redshift: that of PostgreSQL.
#include "db/PostgresDBHelper.h"

class TRedshiftDBHelper : public TPostgresDBHelper {
public:
};
