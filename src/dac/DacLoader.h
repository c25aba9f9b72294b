#pragma once
// Bulk load of a record set into a table through the fastest road each
// client has: COPY for PostgreSQL, parameter arrays for ODBC, one prepared
// insert inside one transaction for SQLite and MySQL.
#include <cstdint>
#include <string>

#include "dac/DacConnection.h"

class TDacDataSet;

class TDacLoader : private TDacConnectionClient {
public:
  TDacLoader();
  explicit TDacLoader(TDacConnection* connection);

  using TDacConnectionClient::Connection;
  using TDacConnectionClient::SetConnection;  // not owned

  // The destination as SQL names it (possibly qualified and quoted already).
  const std::string& TableName() const { return FTableName; }
  void SetTableName(std::string name) { FTableName = std::move(name); }

  // Loads every record of the set, from its first, into the columns named
  // like its fields. All records or none: on an error nothing of this call
  // stays and EDacError carries the server's message. Returns the rows loaded.
  int64_t LoadFromDataSet(TDacDataSet& data);

private:
  std::string FTableName;
};
