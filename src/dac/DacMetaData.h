#pragma once
// Catalog reads as a record set: kind "Tables", "Columns", "Indexes" or
// "IndexColumns", narrowed by name=value restrictions.
//
// Columns of each kind (numbers are integer fields, the rest text):
// - Tables: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE ("TABLE" or "VIEW").
// - Columns: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME,
//   COLUMN_POSITION, DATA_TYPE (the server's type name), DATA_LENGTH,
//   DATA_PRECISION, DATA_SCALE, NULLABLE (1/0), DEFAULT_VALUE.
// - Indexes: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_CATALOG,
//   INDEX_SCHEMA, INDEX_NAME, UNIQUE (1/0).
// - IndexColumns: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_CATALOG,
//   INDEX_SCHEMA, INDEX_NAME, COLUMN_NAME, COLUMN_POSITION, SORT_ORDER ("ASC"/"DESC").
// Restrictions: TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE (Tables), INDEX_NAME
// (Indexes, IndexColumns); names match exactly (SQLite: without letter case,
// as SQLite compares them), empty values restrict nothing. TABLE_CATALOG is
// taken and ignored: a connection sees one catalog, whose name callers do not
// always know (the connection's Database is a file name for SQLite, a
// connection string for ODBC). Without a schema the user's schemas are read
// (MySQL: the current database), not the server's own catalogs.
#include <string>

#include "app/StringList.h"
#include "dac/DacConnection.h"
#include "dac/DacDataSet.h"

class TDacMetaData : public TDacDataSet, private TDacConnectionClient {
public:
  TDacMetaData();
  explicit TDacMetaData(TDacConnection* connection);
  ~TDacMetaData() override;

  using TDacConnectionClient::Connection;
  using TDacConnectionClient::SetConnection;  // not owned

  const std::string& MetaDataKind() const { return FKind; }
  void SetMetaDataKind(std::string kind);
  TStringList& Restrictions() { return FRestrictions; }

protected:
  void InternalOpen() override;
  void InternalClose() override;
  bool FetchRow(std::vector<TDacValue>& row) override;
  bool FetchAllOnOpen() const override { return !UniDirectional(); }  // read whole anyway

private:
  void ConnectionClosing() override { Close(); }
  std::string FKind;
  TStringList FRestrictions;
  std::unique_ptr<class TDacMemCursor> FCursor;
};
