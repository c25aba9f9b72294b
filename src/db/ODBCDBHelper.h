#pragma once
// The SQL dialect of an ODBC source of unknown kind: names as written, no upsert.
#include "db/DBHelper.h"

class TODBCDBHelper : public TDBHelper {
public:
};
