#pragma once
// The SQL dialect of an ODBC source of unknown kind: names quoted by the
// identifier quote its driver gives (as written until a connection gives
// it, where the driver has none, and on SQLite, which takes a double-quoted
// name no column bears for a text, so that a misspelt field would pass the
// check before a Replace clears the table), no upsert statement (an upsert updates
// by key and inserts when no row was updated).
#include "db/DBHelper.h"

class TODBCDBHelper : public TDBHelper {
public:
  void TakeQuoteOf(TDacConnection* connection) override;
};
