#pragma once
// The SQL dialect of an ODBC source of unknown kind: names as written, no
// upsert statement (an upsert updates by key and inserts when no row was
// updated).
#include "db/DBHelper.h"

class TODBCDBHelper : public TDBHelper {
public:
};
